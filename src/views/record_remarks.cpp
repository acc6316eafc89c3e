#include "views/record_remarks.h"

#include <map>
#include <optional>
#include <utility>

#include "core/globals.h"
#include "core/result_values.h"
#include "core/schema_limits.h"
#include "views/meet_records.h"

namespace ryvale::views {
namespace {

struct EventFacts {
  int kind = -1;  // [種目種類]: 0 track, 1 relay, 2 field
  int time_display = 0;
  bool wind_measured = false;
  int unit = 0;  // the round's timing
};

std::optional<EventFacts> ReadEvent(Database& db, int32_t event_id, int16_t round) {
  const std::string r = std::to_string(round >= 0 && round <= 2 ? round : 2);
  Statement st =
      db.Prepare("SELECT [種目種類], IFNULL([タイム表示], 0), IFNULL([風計測], 0), [計測単位" + r +
                 "] FROM [マスタ_実施競技] WHERE [ID] = ?");
  st.BindAll(event_id);
  if (!st.Step() || st.IsNull(0)) return std::nullopt;
  EventFacts e;
  e.kind = static_cast<int>(st.Int64(0));
  e.time_display = static_cast<int>(st.Int64(1));
  e.wind_measured = st.Int64(2) != 0;
  e.unit = static_cast<int>(st.OptInt64(3).value_or(0));
  return e;
}

int Write(Database& db, const char* table,
          const std::vector<std::pair<int64_t, std::string>>& changed) {
  const std::string sql = std::string("UPDATE [") + table + "] SET [備考] = ? WHERE [ID] = ?";
  for (const auto& [id, remark] : changed) {
    const std::optional<std::string> fitted = schema::FitToColumn(table, "備考", remark);
    db.Execute(sql, fitted && !fitted->empty() ? DbValue(*fitted) : DbValue(kNull), id);
  }
  return static_cast<int>(changed.size());
}

int TrackRemarks(Database& db, int32_t event_id, int16_t round, const EventFacts& e,
                 const MeetRecords& records) {
  const bool relay = e.kind == 1;
  // Where no word can be earned, a row's group and wind change nothing, and a row without a
  // remark has none to lose.
  const bool earns = !records.EarnsNothing();
  // A relay's heats measure no wind, as its result view judges them.
  const bool wind = earns && e.wind_measured && !relay;
  // The round's slots and winds read once, each row's found by its heat and lane: the first
  // slot of a lane and the first wind of a heat (by [ID]) count.
  std::map<std::pair<int64_t, int64_t>, std::string> groups;
  if (earns) {
    Statement slots =
        db.Prepare(std::string("SELECT [組], [レーン], IFNULL([集計部門], '') FROM ") +
                   (relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
                   " WHERE [種目ID] = ? AND [ラウンド] = ? AND typeof([組]) = 'integer'"
                   " AND typeof([レーン]) = 'integer' ORDER BY [ID]");
    slots.BindAll(event_id, round);
    while (slots.Step()) groups.try_emplace({slots.Int64(0), slots.Int64(1)}, slots.Text(2));
  }
  std::map<int64_t, std::optional<int64_t>> winds;
  if (wind) {
    Statement heats = db.Prepare(
        "SELECT [組], [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ?"
        " AND typeof([組]) = 'integer' ORDER BY [ID]");
    heats.BindAll(event_id, round);
    while (heats.Step()) winds.try_emplace(heats.Int64(0), heats.OptInt64(1));
  }
  Statement st = db.Prepare(
      "SELECT [ID], IFNULL([備考], ''), [記録], [失格棄権],"
      " CASE WHEN typeof([組]) = 'integer' THEN [組] END,"
      " CASE WHEN typeof([レーン]) = 'integer' THEN [レーン] END"
      " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?" +
      std::string(earns ? "" : " AND IFNULL([備考], '') <> ''") + " ORDER BY [ID]");
  st.BindAll(event_id, round);
  std::vector<std::pair<int64_t, std::string>> changed;
  while (st.Step()) {
    const std::string old = st.Text(1);
    // A time kept beside a status is no result and earns no record.
    const int64_t mark = HasStatus(st.Text(3))
                             ? 0
                             : RecordMarkOfTime(st.OptInt64(2).value_or(0), e.time_display, e.unit);
    const std::optional<int64_t> heat = st.OptInt64(4);
    const std::optional<int64_t> lane = st.OptInt64(5);
    std::string group;
    if (heat && lane) {
      const auto slot = groups.find({*heat, *lane});
      if (slot != groups.end()) group = slot->second;
    }
    if (group.empty()) group = records.CurrentDivisionName;
    int64_t heat_wind = 0;
    if (wind) {
      const auto w = heat ? winds.find(*heat) : winds.end();
      heat_wind = w != winds.end() && w->second ? *w->second : kNoWind;
    }
    const std::string remark =
        records.RebuildRemark(old, group, mark, heat_wind, static_cast<int16_t>(e.kind));
    if (remark != old) changed.emplace_back(st.Int64(0), remark);
  }
  st = Statement();
  return Write(db, "マスタ_トラック記録", changed);
}

int FieldRemarks(Database& db, int32_t event_id, const EventFacts& e, const MeetRecords& records) {
  Statement st = db.Prepare(
      "SELECT [ID], IFNULL([備考], ''), [記録], [風], [公認記録], [公認風], [失格棄権],"
      " IFNULL([集計部門], '') FROM [マスタ_フィールド] WHERE [種目ID] = ?" +
      std::string(records.EarnsNothing() ? " AND IFNULL([備考], '') <> ''" : "") +
      " ORDER BY [ID]");
  st.BindAll(event_id);
  std::vector<std::pair<int64_t, std::string>> changed;
  while (st.Step()) {
    const std::string old = st.Text(1);
    // A mark kept beside a status is no result and earns none.
    FieldMarks marks;
    if (!HasStatus(st.Text(6))) {
      marks = {st.OptInt64(2).value_or(0), st.OptInt64(3), st.OptInt64(4).value_or(0),
               st.OptInt64(5)};
    }
    std::string group = st.Text(7);
    if (group.empty()) group = records.CurrentDivisionName;
    const std::string remark = records.RebuildFieldRemark(old, group, marks, e.wind_measured);
    if (remark != old) changed.emplace_back(st.Int64(0), remark);
  }
  st = Statement();
  return Write(db, "マスタ_フィールド", changed);
}

}  // namespace

int WorkOutRecordRemarks(Database& db, int32_t event_id, int16_t round,
                         const std::vector<std::string>& former_words) {
  const std::optional<EventFacts> e = ReadEvent(db, event_id, round);
  if (!e || e->kind < 0 || e->kind > 2) return 0;
  // Rows with neither a time or mark nor a remark earn no words and lose none: an event of
  // entries alone is left without reading its records.
  const bool anything =
      e->kind == 2
          ? db.QueryInt(
                  "SELECT 1 FROM [マスタ_フィールド] WHERE [種目ID] = ? AND ([記録] IS NOT"
                  " NULL OR [公認記録] IS NOT NULL OR IFNULL([備考], '') <> '') LIMIT 1",
                  event_id)
                .has_value()
          : db.QueryInt(
                  "SELECT 1 FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?"
                  " AND ([記録] IS NOT NULL OR IFNULL([備考], '') <> '') LIMIT 1",
                  event_id, round)
                .has_value();
  if (!anything) return 0;
  MeetRecords records;
  records.GetNewRecs(db, event_id, static_cast<int16_t>(e->kind), SchemaVersion);
  records.AlsoStrip(former_words);
  Transaction tx(db);
  const int written = e->kind == 2 ? FieldRemarks(db, event_id, *e, records)
                                   : TrackRemarks(db, event_id, round, *e, records);
  tx.Commit();
  return written;
}

}  // namespace ryvale::views
