// The values of a heat's athletes following them from row to row; see track_result_save_athletes.h.

#include "views/track_result_save_athletes.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/result_values.h"
#include "core/schema.h"
#include "ranking/status_places.h"
#include "views/athlete_rows.h"

namespace ryvale::views {
namespace {

bool Holds(const std::vector<int64_t>& rows, int64_t id) {
  return std::find(rows.begin(), rows.end(), id) != rows.end();
}

// What the athlete holding `rows` (in screen order) holds: the status of the first with one,
// with its hidden place, else what the first holds.
Carried CarriedFrom(const std::map<int64_t, const HeatRowState*>& rows_by_id,
                    const std::vector<int64_t>& rows, const MeetRecords& records, int64_t* from) {
  *from = rows.front();
  for (const int64_t id : rows) {
    if (rows_by_id.at(id)->status) {
      *from = id;
      break;
    }
  }
  const HeatRowState& r = *rows_by_id.at(*from);
  // The record words are his time's on that row, not his: they follow the time he has next.
  std::string remark = records.StripNewRecRemarks(r.remark);
  remark.erase(0, remark.find_first_not_of(' '));
  remark.erase(remark.find_last_not_of(' ') + 1);
  return Carried{r.status, r.status ? r.place : std::nullopt, remark};
}

// Words the operator typed into a remark, beside the record words its row's time earns.
bool HasTypedWords(const MeetRecords& records, const std::string& remark) {
  return records.StripNewRecRemarks(remark).find_first_not_of(' ') != std::string::npos;
}

}  // namespace

std::vector<HeatRowState> ReadHeatState(Database& db, bool relay, int64_t event_id, int round,
                                        int64_t heat) {
  const std::map<int64_t, std::string> who = HeatAthletes(db, relay, event_id, round, heat);
  Statement st = db.Prepare(
      "SELECT [ID], IFNULL([失格棄権], ''), [着順], IFNULL([備考], ''), [レーン] IS NOT NULL"
      " FROM [マスタ_トラック記録]"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? ORDER BY [画面表示順], [ID]");
  st.BindAll(event_id, round, heat);
  std::vector<HeatRowState> rows;
  while (st.Step()) {
    HeatRowState& r = rows.emplace_back();
    r.id = st.Int64(0);
    const auto it = who.find(r.id);
    if (it != who.end()) r.athlete = it->second;
    if (HasStatus(st.Text(1))) r.status = st.Text(1);
    r.place = st.OptInt64(2);
    r.remark = st.Text(3);
    r.lane = st.Int64(4) != 0;
  }
  return rows;
}

std::optional<AwayFromHeat> ReadHeldAside(Database& db, int64_t event_id, int round, int64_t heat) {
  if (!schema::Keeps(db, schema::LaterPart::kHeldAside)) return std::nullopt;
  Statement st = db.Prepare(
      "SELECT [選手], [失格棄権], [着順], IFNULL([備考], '') FROM [保留_組外選手]"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? ORDER BY [ID]");
  st.BindAll(event_id, round, heat);
  AwayFromHeat away;
  while (st.Step()) {
    away[st.Text(0)] = Carried{st.OptText(1), st.OptInt64(2), st.Text(3)};
  }
  return away;
}

std::map<int64_t, Carried> HeldAsideOffRows(Database& db, bool relay, int64_t event_id, int round,
                                            int64_t heat) {
  std::map<int64_t, Carried> by_lane;
  const std::optional<AwayFromHeat> away = ReadHeldAside(db, event_id, round, heat);
  if (!away || away->empty()) return by_lane;
  std::set<int64_t> on_rows;
  {
    Statement st = db.Prepare(
        "SELECT DISTINCT [レーン] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?"
        " AND [組] = ? AND [レーン] IS NOT NULL");
    st.BindAll(event_id, round, heat);
    while (st.Step()) on_rows.insert(st.Int64(0));
  }
  for (const auto& [lane, athlete] : HeatSlotAthletes(db, relay, event_id, round, heat)) {
    const auto held = away->find(athlete);
    if (held != away->end() && !on_rows.count(lane)) by_lane.emplace(lane, held->second);
  }
  return by_lane;
}

bool WriteHeldAside(Database& db, int64_t event_id, int round, int64_t heat,
                    const AwayFromHeat& away) {
  if (!schema::Keeps(db, schema::LaterPart::kHeldAside)) return false;
  if (ReadHeldAside(db, event_id, round, heat) == away) return true;
  db.Execute("DELETE FROM [保留_組外選手] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?",
             event_id, round, heat);
  Statement st = db.Prepare(
      "INSERT INTO [保留_組外選手] ([種目ID], [ラウンド], [組], [選手], [失格棄権], [着順], [備考])"
      " VALUES (?, ?, ?, ?, ?, ?, ?)");
  for (const auto& [athlete, held] : away) {
    st.BindAll(event_id, round, heat, athlete, held.status, held.place,
               held.remark.empty() ? std::nullopt : std::optional<std::string>(held.remark));
    st.Run();
    st.Reset();
  }
  return true;
}

void EndHeldAsideOnRows(Database& db, int64_t event_id, std::optional<int> round) {
  if (!schema::Keeps(db, schema::LaterPart::kHeldAside)) return;
  std::vector<std::pair<int, int64_t>> heats;
  {
    Statement st = db.Prepare(
        "SELECT DISTINCT [ラウンド], [組] FROM [保留_組外選手] WHERE [種目ID] = ?"
        " AND IFNULL(?, [ラウンド]) = [ラウンド]");
    st.BindAll(event_id, round);
    while (st.Step()) heats.emplace_back(static_cast<int>(st.Int64(0)), st.Int64(1));
  }
  if (heats.empty()) return;
  const bool relay =
      db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", event_id) == 1;
  Statement end = db.Prepare(
      "DELETE FROM [保留_組外選手] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
      " AND [選手] = ?");
  for (const auto& [at, heat] : heats) {
    std::set<std::string> on_rows;
    for (const auto& [id, athlete] : HeatAthletes(db, relay, event_id, at, heat))
      if (!athlete.empty()) on_rows.insert(athlete);
    for (const std::string& athlete : on_rows) {
      end.Reset();
      end.BindAll(event_id, at, heat, athlete);
      end.Run();
    }
  }
}

void FollowEntryRenamed(Database& db, int64_t entry_id, const std::string& was) {
  if (was.empty() || !schema::Keeps(db, schema::LaterPart::kHeldAside)) return;
  const std::string now = EntryAthlete(db, entry_id);
  if (now.empty() || now == was) return;
  db.Execute(
      "UPDATE [保留_組外選手] SET [選手] = ? WHERE [選手] = ? AND EXISTS (SELECT 1 FROM"
      " [マスタ_エントリー] AS e WHERE e.[ID] = ? AND e.[種目ID] = [保留_組外選手].[種目ID] AND"
      " e.[ラウンド] = [保留_組外選手].[ラウンド] AND e.[組] = [保留_組外選手].[組])",
      now, was, entry_id);
}

std::optional<EntryBefore> ReadEntryBefore(Database& db, int64_t entry_id) {
  if (!schema::Keeps(db, schema::LaterPart::kHeldAside)) return std::nullopt;
  EntryBefore out;
  Statement st =
      db.Prepare("SELECT [種目ID], [ラウンド], [組] FROM [マスタ_エントリー] WHERE [ID] = ?");
  st.BindAll(entry_id);
  if (!st.Step()) return std::nullopt;
  out.event_id = st.Int64(0);
  out.round = static_cast<int>(st.Int64(1));
  out.heat = st.Int64(2);
  out.rows = ReadHeatState(db, false, out.event_id, out.round, out.heat);
  return out;
}

void FollowWhoTheEntryNames(Database& db, const EntryBefore& before, const MeetRecords& records) {
  std::optional<AwayFromHeat> away = ReadHeldAside(db, before.event_id, before.round, before.heat);
  if (!away) return;
  // One another writer has put back on a row since comes back no more.
  for (const HeatRowState& r : before.rows) away->erase(r.athlete);
  const std::vector<HeatRowState> after =
      ReadHeatState(db, false, before.event_id, before.round, before.heat);
  const std::vector<FollowedRow> followed = FollowAthletes(before.rows, after, {}, records, *away);
  WriteHeldAside(db, before.event_id, before.round, before.heat, *away);
  std::set<int64_t> own_place;
  for (const FollowedRow& f : followed) {
    if (f.own_place) own_place.insert(f.id);
    if (f.status)
      db.Execute("UPDATE [マスタ_トラック記録] SET [失格棄権] = ? WHERE [ID] = ?", *f.status, f.id);
    if (f.place)
      db.Execute("UPDATE [マスタ_トラック記録] SET [着順] = ? WHERE [ID] = ?", *f.place, f.id);
    // The settle gives the row the record words of its time, and none beside a status.
    if (f.remark) {
      db.Execute("UPDATE [マスタ_トラック記録] SET [備考] = ? WHERE [ID] = ?",
                 f.remark->empty() ? std::nullopt : std::optional<std::string>(*f.remark), f.id);
    }
  }
  // The rows keep their lanes and the places their times crossed in: a status that came hides
  // its row's place, one that went gives it back, as one typed there or cleared.
  std::map<int64_t, const HeatRowState*> was;
  for (const HeatRowState& r : before.rows) was[r.id] = &r;
  std::vector<int64_t> gained, lost;
  for (const HeatRowState& r :
       ReadHeatState(db, false, before.event_id, before.round, before.heat)) {
    const auto it = was.find(r.id);
    if (it == was.end() || !r.lane || !it->second->lane || own_place.count(r.id)) continue;
    if (it->second->status.has_value() != r.status.has_value())
      (r.status ? gained : lost).push_back(r.id);
  }
  if (!gained.empty() || !lost.empty()) ranking::FollowStatuses(db, gained, lost);
}

std::vector<FollowedRow> FollowAthletes(const std::vector<HeatRowState>& before,
                                        const std::vector<HeatRowState>& after,
                                        const std::map<int64_t, BlockWrote>& block,
                                        const MeetRecords& records, AwayFromHeat& away) {
  std::map<int64_t, const HeatRowState*> was, now;
  std::map<std::string, std::vector<int64_t>> rows_before, rows_after;
  for (const HeatRowState& r : before) {
    was[r.id] = &r;
    if (!r.athlete.empty()) rows_before[r.athlete].push_back(r.id);
  }
  for (const HeatRowState& r : after) {
    now[r.id] = &r;
    if (!r.athlete.empty()) rows_after[r.athlete].push_back(r.id);
  }
  const auto wrote = [&](int64_t id) {
    const auto it = block.find(id);
    return it == block.end() ? BlockWrote{} : it->second;
  };
  std::vector<FollowedRow> out;

  for (const auto& [athlete, held] : rows_after) {
    const auto found = rows_before.find(athlete);
    const std::vector<int64_t> no_rows;
    const std::vector<int64_t>& had = found == rows_before.end() ? no_rows : found->second;
    if (had == held) continue;
    // His own values: from the rows he held, else from the save that took him off them.
    std::optional<Carried> own;
    int64_t from = 0;
    if (!had.empty()) {
      own = CarriedFrom(was, had, records, &from);
    } else if (const auto a = away.find(athlete); a != away.end()) {
      own = a->second;
    }
    // They go to every row the block put him on, and stay on those he kept: a row the block
    // took him off then leaves nothing of his behind, whichever of his rows is typed over last.
    std::vector<int64_t> onto;
    for (const int64_t id : held)
      if (!Holds(had, id) && was.count(id)) onto.push_back(id);
    // Off the row his values stood on and still on another: they come to it, unless a status
    // stands there already, typed while he stood on both, which is his now.
    if (onto.empty() && from != 0 && !Holds(held, from) &&
        std::none_of(held.begin(), held.end(), [&](int64_t id) { return now.at(id)->status; })) {
      onto.push_back(held.front());
    }
    for (const int64_t id : onto) {
      const HeatRowState& row = *now.at(id);
      const HeatRowState& row_was = *was.at(id);
      const bool nobodys = row_was.athlete.empty();
      const BlockWrote w = wrote(id);
      const bool his = own.has_value();
      FollowedRow c;
      c.id = id;
      // A status or remark typed on a row of nobody is for whoever is typed onto it; the record
      // words the row's time earned there (before the block or by it) are no remark typed.
      std::optional<std::string> status = row.status;
      if (!w.status && !(nobodys && row_was.status)) {
        status = his ? own->status : std::nullopt;
        if (status != row.status) c.status = status;
        c.brought = status.has_value();
      }
      if (!w.remark && !(nobodys && HasTypedWords(records, row_was.remark))) {
        const std::string remark = his ? own->remark : std::string();
        if (remark != row.remark) c.remark = remark;
      }
      const bool own_hidden = status && own && own->status;
      std::optional<int64_t> place = row.place;
      if (w.place_column) {
        if (!w.place) place = own_hidden ? own->place : std::nullopt;
      } else if (own_hidden && own->place &&
                 (!row.place || (had.empty() && nobodys && row.place == own->place))) {
        // Back from aside onto the row of nobody left at his hidden place (his lane clicked off
        // and on in the checker): the others were closed up around his status when he took it
        // and stayed so while he was away.
        place = own->place;
        c.own_place = true;
      }
      if (place != row.place) c.place = place;
      if (c.status || c.remark || c.place || c.own_place || c.brought) out.push_back(c);
    }
  }

  // A row the block leaves to nobody: its athlete took his values with him.
  for (const HeatRowState& row : after) {
    if (!row.athlete.empty() || !was.count(row.id) || was.at(row.id)->athlete.empty()) continue;
    const BlockWrote w = wrote(row.id);
    FollowedRow c;
    c.id = row.id;
    if (!w.status && row.status) c.status = std::optional<std::string>();
    if (!w.remark && !row.remark.empty()) c.remark = std::string();
    if (w.place_column && !w.place && row.place) c.place = std::optional<int64_t>();
    if (c.status || c.remark || c.place) out.push_back(c);
  }

  for (const auto& [athlete, had] : rows_before) {
    if (rows_after.count(athlete)) continue;
    int64_t from = 0;
    away[athlete] = CarriedFrom(was, had, records, &from);
  }
  for (const auto& [athlete, held] : rows_after) away.erase(athlete);
  return out;
}

}  // namespace ryvale::views
