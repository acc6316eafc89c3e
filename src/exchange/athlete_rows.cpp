#include "exchange/athlete_rows.h"

#include <utility>

#include "core/globals.h"
#include "core/result_values.h"
#include "exchange/import_support.h"
#include "ranking/field_ranking.h"
#include "ranking/status_places.h"
#include "views/meet_records.h"

namespace ryvale::exchange {
namespace {

// Who holds a row: the bib, or the name without one, of the slot of its lane (the team of a
// relay slot), or of the field row itself; "" for nobody.
constexpr const char* kWho = "IFNULL('#' || e.[ナンバー], IFNULL(e.[競技者名], ''))";

std::string TrackAthletesSql(int kind, const char* where) {
  const bool relay = kind == 1;
  return std::string("SELECT r.[ID], ") + (relay ? "IFNULL(e.[チーム名], '')" : kWho) +
         " FROM [マスタ_トラック記録] AS r JOIN " +
         (relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
         " AS e ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組]"
         " AND e.[レーン] = r.[レーン] WHERE " +
         where + " ORDER BY e.[ID]";
}

std::string FieldAthletesSql(const char* where) {
  return std::string("SELECT e.[ID], ") + kWho + " FROM [マスタ_フィールド] AS e WHERE " + where;
}

// The first athlete each row names, rows of nobody left out.
template <class... Args>
void ReadAthletes(Database& db, const std::string& sql, std::map<int64_t, std::string>& into,
                  const Args&... args) {
  Statement st = db.Prepare(sql);
  st.BindAll(args...);
  while (st.Step()) {
    if (!st.Text(1).empty()) into.emplace(st.Int64(0), st.Text(1));
  }
}

int EventKind(Database& db, int64_t event_id) {
  return static_cast<int>(
      db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", event_id)
          .value_or(-1));
}

// The meet records of an event, loaded once for all its heats.
struct EventRecords {
  int64_t event_id = 0;
  int kind = 0;
  bool wind_measured = false;
  views::MeetRecords records;
};

void LoadEventRecords(Database& db, int64_t event_id, EventRecords& e) {
  e.event_id = event_id;
  Statement ev =
      db.Prepare("SELECT [種目種類], IFNULL([風計測], 0) FROM [マスタ_実施競技] WHERE [ID] = ?");
  ev.BindAll(event_id);
  if (ev.Step()) {
    e.kind = static_cast<int>(ev.OptInt64(0).value_or(0));
    e.wind_measured = ev.Int64(1) != 0;
  }
  ev = Statement();
  e.records.GetNewRecs(db, static_cast<int32_t>(event_id), static_cast<int16_t>(e.kind),
                       SchemaVersion);
}

void RebuildHeatRemarks(Database& db, const EventRecords& e, int round, int64_t heat) {
  // A hand-timed round stores tenths; meet records compare in hundredths.
  const int64_t scale = db.QueryInt("SELECT [計測単位" + std::to_string(round) +
                                        "] FROM [マスタ_実施競技] WHERE [ID] = ?",
                                    e.event_id)
                                    .value_or(0) == 1
                            ? 10
                            : 1;
  int64_t wind = 0;
  if (e.wind_measured) {
    wind = db.QueryInt(
                 "SELECT [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ?"
                 " AND [組] = ?",
                 e.event_id, round, heat)
               .value_or(views::kNoWind);
  }
  const std::string slots = e.kind == 1 ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]";
  Statement st = db.Prepare(
      "SELECT r.[ID], IFNULL(r.[備考], ''), r.[記録], r.[失格棄権],"
      " IFNULL((SELECT s.[集計部門] FROM " +
      slots +
      " AS s WHERE s.[種目ID] = r.[種目ID] AND s.[ラウンド] = r.[ラウンド] AND s.[組] = r.[組]"
      " AND s.[レーン] = r.[レーン] ORDER BY s.[ID] LIMIT 1), '')"
      " FROM [マスタ_トラック記録] AS r WHERE r.[種目ID] = ? AND r.[ラウンド] = ? AND r.[組] = ?");
  st.BindAll(e.event_id, round, heat);
  std::vector<std::pair<int64_t, std::string>> changed;
  while (st.Step()) {
    const std::string old = st.Text(1);
    // A time kept beside a status is no result and earns no record.
    const int64_t mark = HasStatus(st.Text(3)) ? 0 : st.OptInt64(2).value_or(0) * scale;
    std::string group = st.Text(4);
    if (group.empty()) group = e.records.CurrentDivisionName;
    const std::string remark =
        e.records.RebuildRemark(old, group, mark, wind, static_cast<int16_t>(e.kind));
    if (remark != old) changed.emplace_back(st.Int64(0), remark);
  }
  for (const auto& [id, remark] : changed) {
    db.Execute("UPDATE [マスタ_トラック記録] SET [備考] = ? WHERE [ID] = ?",
               FitToColumn("マスタ_トラック記録", "備考", remark), id);
  }
}

void RebuildFieldRemarks(Database& db, int64_t event_id) {
  const bool wind_measured =
      db.QueryInt("SELECT IFNULL([風計測], 0) FROM [マスタ_実施競技] WHERE [ID] = ?", event_id)
          .value_or(0) != 0;
  views::MeetRecords records;
  records.GetNewRecs(db, static_cast<int32_t>(event_id), 2, SchemaVersion);
  Statement st = db.Prepare(
      "SELECT [ID], IFNULL([備考], ''), [記録], [風], [公認記録], [失格棄権],"
      " IFNULL([集計部門], '') FROM [マスタ_フィールド] WHERE [種目ID] = ?");
  st.BindAll(event_id);
  std::vector<std::pair<int64_t, std::string>> changed;
  while (st.Step()) {
    const std::string old = st.Text(1);
    int64_t mark = 0;
    int64_t wind = 0;
    // An official mark earns the remark with no wind; else the mark with its wind. A mark kept
    // beside a status is no result and earns none.
    if (!HasStatus(st.Text(5))) {
      mark = wind_measured ? st.OptInt64(4).value_or(0) : 0;
      if (mark == 0) {
        mark = st.OptInt64(2).value_or(0);
        if (wind_measured) wind = st.OptInt64(3).value_or(0);
      }
    }
    std::string group = st.Text(6);
    if (group.empty()) group = records.CurrentDivisionName;
    const std::string remark = records.RebuildRemark(old, group, mark, wind, 2);
    if (remark != old) changed.emplace_back(st.Int64(0), remark);
  }
  for (const auto& [id, remark] : changed) {
    db.Execute("UPDATE [マスタ_フィールド] SET [備考] = ? WHERE [ID] = ?",
               FitToColumn("マスタ_フィールド", "備考", remark), id);
  }
}

}  // namespace

AthleteRows::AthleteRows(Database& db) : db_(db) {}

void AthleteRows::Hold(int64_t event_id) {
  if (!held_events_.insert(event_id).second) return;
  const int kind = EventKind(db_, event_id);
  if (kind == 0 || kind == 1) {
    ReadAthletes(db_, TrackAthletesSql(kind, "r.[種目ID] = ?"), held_track_, event_id);
  } else if (kind == 2) {
    ReadAthletes(db_, FieldAthletesSql("e.[種目ID] = ?"), held_field_, event_id);
  }
}

std::optional<TrackResult> AthleteRows::FindTrack(int64_t event_id, int round, int64_t heat,
                                                  std::optional<int64_t> lane, int position) {
  Statement st = db_.Prepare(
      "SELECT [ID], [着順], [失格棄権], [備考], [レーン], [記録], IFNULL([画面表示順], 0)"
      " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
      " ORDER BY [画面表示順], [ID]");
  st.BindAll(event_id, round, heat);
  std::vector<TrackResult> left;
  while (st.Step()) {
    if (taken_.count(st.Int64(0))) continue;
    left.push_back(TrackResult{st.Int64(0), st.OptInt64(1), st.OptText(2), st.OptText(3),
                               st.OptInt64(4), st.OptInt64(5), st.Int64(6)});
  }
  const auto first = [&](auto&& fits) -> const TrackResult* {
    for (const TrackResult& r : left)
      if (fits(r)) return &r;
    return nullptr;
  };
  const TrackResult* found = nullptr;
  if (lane) found = first([&](const TrackResult& r) { return r.lane == lane; });
  if (!found) found = first([&](const TrackResult& r) { return !r.lane && r.order == position; });
  if (!found) found = first([&](const TrackResult& r) { return !r.lane; });
  if (!found) found = first([&](const TrackResult& r) { return r.order == position; });
  if (!found && !left.empty()) found = &left.front();
  if (!found) return std::nullopt;
  TrackResult r = *found;
  r.position = position;
  if (r.lane && r.lane != lane) {
    // Another athlete's row: nothing of his goes to the line's athlete.
    r.taken_over = true;
    r.status.reset();
    r.remark.reset();
  }
  return r;
}

void AthleteRows::TakeTrack(const TrackResult& row) {
  const int64_t position = row.position;
  taken_.insert(row.id);
  if (row.order != position) {
    Statement there = db_.Prepare(
        "SELECT o.[ID] FROM [マスタ_トラック記録] AS o, [マスタ_トラック記録] AS r"
        " WHERE r.[ID] = ? AND o.[種目ID] = r.[種目ID] AND o.[ラウンド] = r.[ラウンド]"
        " AND o.[組] = r.[組] AND o.[画面表示順] = ? AND o.[ID] <> r.[ID]");
    there.BindAll(row.id, position);
    std::vector<int64_t> moved;
    while (there.Step()) {
      if (!taken_.count(there.Int64(0))) moved.push_back(there.Int64(0));
    }
    for (const int64_t id : moved) {
      db_.Execute("UPDATE [マスタ_トラック記録] SET [画面表示順] = ? WHERE [ID] = ?", row.order,
                  id);
    }
    db_.Execute("UPDATE [マスタ_トラック記録] SET [画面表示順] = ? WHERE [ID] = ?", position,
                row.id);
  }
  if (row.taken_over) {
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [失格棄権] = NULL, [備考] = NULL, [記録詳細] = NULL"
        " WHERE [ID] = ?",
        row.id);
  }
}

void AthleteRows::WroteTrack(int64_t id, LineSays says) { wrote_track_[id] = says; }

void AthleteRows::WroteField(int64_t id, LineSays says) { wrote_field_[id] = says; }

void AthleteRows::Settle(bool remarks) {
  // A status no line stated stays only with the athlete it was given to.
  const auto kept_by_another = [&](const std::map<int64_t, LineSays>& wrote,
                                   const std::map<int64_t, std::string>& held, bool field) {
    std::vector<int64_t> gone;
    for (const auto& [id, says] : wrote) {
      auto h = held.find(id);
      if (says.status || h == held.end()) continue;
      std::map<int64_t, std::string> now;
      if (field) {
        ReadAthletes(db_, FieldAthletesSql("e.[ID] = ?"), now, id);
      } else {
        const int64_t event_id =
            db_.QueryInt("SELECT [種目ID] FROM [マスタ_トラック記録] WHERE [ID] = ?", id)
                .value_or(0);
        ReadAthletes(db_, TrackAthletesSql(EventKind(db_, event_id), "r.[ID] = ?"), now, id);
      }
      if (!now.empty() && now.begin()->second != h->second) gone.push_back(id);
    }
    return gone;
  };
  for (const int64_t id : kept_by_another(wrote_track_, held_track_, false))
    db_.Execute("UPDATE [マスタ_トラック記録] SET [失格棄権] = NULL WHERE [ID] = ?", id);
  for (const int64_t id : kept_by_another(wrote_field_, held_field_, true))
    db_.Execute("UPDATE [マスタ_フィールド] SET [失格棄権] = NULL WHERE [ID] = ?", id);

  // The file placed an athlete it did not know had a status: those behind him move up.
  std::vector<int64_t> gained;
  std::set<HeatKey> heats;
  for (const auto& [id, says] : wrote_track_) {
    Statement st = db_.Prepare(
        "SELECT [種目ID], [ラウンド], [組], [失格棄権] FROM [マスタ_トラック記録] WHERE [ID] = ?");
    st.BindAll(id);
    if (!st.Step()) continue;
    if (!st.IsNull(0) && !st.IsNull(1) && !st.IsNull(2))
      heats.insert({st.Int64(0), static_cast<int>(st.Int64(1)), st.Int64(2)});
    if (!says.status && says.place && HasStatus(st.Text(3))) gained.push_back(id);
  }
  ranking::FollowStatuses(db_, gained, {});
  std::map<int64_t, std::vector<int64_t>> gained_fields;
  std::set<int64_t> field_events;
  for (const auto& [id, says] : wrote_field_) {
    Statement st =
        db_.Prepare("SELECT [種目ID], [失格棄権] FROM [マスタ_フィールド] WHERE [ID] = ?");
    st.BindAll(id);
    if (!st.Step() || st.IsNull(0)) continue;
    field_events.insert(st.Int64(0));
    if (!says.status && says.place && HasStatus(st.Text(1)))
      gained_fields[st.Int64(0)].push_back(id);
  }
  for (const auto& [event_id, ids] : gained_fields) Mod0110::FollowFieldStatuses(db_, ids, {});

  if (remarks) {
    EventRecords records;
    for (const auto& [event_id, round, heat] : heats) {
      if (records.event_id != event_id) LoadEventRecords(db_, event_id, records);
      RebuildHeatRemarks(db_, records, round, heat);
    }
    for (const int64_t event_id : field_events) RebuildFieldRemarks(db_, event_id);
  }
  wrote_track_.clear();
  wrote_field_.clear();
}

}  // namespace ryvale::exchange
