// The window soak's meet as stored: the rows of a heat, the lanes of an athlete, the settings a
// dialog cancelled leaves alone, what is held aside, and the invariants judged on the whole meet
// after every action.

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "gui/window_soak.h"
#include "views/athlete_rows.h"

namespace ryvale::test::window_soak {

using ryvale::Database;

// Qt's keyword `slots` would eat the soak state's member of that name.
#pragma push_macro("slots")
#undef slots
const std::vector<soak::Slot>& EntrySlots(const soak::MeetState& m) { return m.slots; }
#pragma pop_macro("slots")

std::string WindowSoak::Heat(int event, int round, int heat) {
  Database db(file_);
  std::string out;
  ryvale::Statement st = db.Prepare(
      "SELECT IFNULL([レーン], '-'), IFNULL([着順], '-'), IFNULL([記録], '-'),"
      " IFNULL([失格棄権], '-'), IFNULL([備考], '-') FROM [マスタ_トラック記録]"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? ORDER BY [画面表示順], [ID]");
  st.BindAll(event, round, heat);
  while (st.Step()) {
    out += st.Text(0) + ":" + st.Text(1) + ":" + st.Text(2) + ":" + st.Text(3) + ":" + st.Text(4) +
           " ";
  }
  return out;
}

std::set<int64_t> WindowSoak::LanesOfItsAthlete(int event, int round, int heat, int64_t lane) {
  if (event == kRelay) return {lane};  // two teams of one name are two
  Database db(file_);
  ryvale::Statement st = db.Prepare(
      "SELECT e.[ID], e.[レーン], EXISTS (SELECT 1 FROM [マスタ_トラック記録] AS r WHERE"
      " r.[種目ID] = e.[種目ID] AND r.[ラウンド] = e.[ラウンド] AND r.[組] = e.[組] AND"
      " r.[レーン] = e.[レーン]) FROM [マスタ_エントリー] AS e WHERE e.[種目ID] = ? AND"
      " e.[ラウンド] = ? AND e.[組] = ? AND e.[レーン] IS NOT NULL");
  st.BindAll(event, round, heat);
  std::vector<std::tuple<int64_t, std::string, bool>> entries;  // lane, athlete, on a row
  std::string his;
  while (st.Step()) {
    entries.emplace_back(st.Int64(1), ryvale::views::EntryAthlete(db, st.Int64(0)), st.Int64(2));
    if (st.Int64(1) == lane) his = std::get<1>(entries.back());
  }
  std::set<int64_t> out = {lane};
  for (const auto& [other, athlete, on_row] : entries)
    if (!his.empty() && athlete == his && on_row) out.insert(other);
  return out;
}

bool WindowSoak::OnFirstFreeRowWhenOff(int event, int round, int heat, const std::string& lane) {
  Database db(file_);
  ryvale::Statement st = db.Prepare(
      "SELECT [レーン] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ? AND"
      " [組] = ? ORDER BY [画面表示順], [ID]");
  st.BindAll(event, round, heat);
  int holders = 0;
  bool free_above = false, judged = false;
  std::set<int64_t> lanes;
  bool twice = false;
  while (st.Step()) {
    if (st.IsNull(0)) {
      free_above = free_above || holders == 0;
      continue;
    }
    twice = twice || !lanes.insert(st.Int64(0)).second;
    if (std::to_string(st.Int64(0)) == lane) judged = ++holders == 1 && !free_above;
  }
  return judged && holders == 1 && !twice &&
         LanesOfItsAthlete(event, round, heat, std::stoll(lane)).size() == 1;
}

std::string WindowSoak::Settings() {
  Database db(file_);
  std::string out;
  for (const char* sql : {"SELECT * FROM [マスタ_実施競技] ORDER BY [ID]",
                          "SELECT * FROM [マスタ_プロパティ] ORDER BY [プロパティ名], [値]"}) {
    ryvale::Statement st = db.Prepare(sql);
    while (st.Step()) {
      for (int c = 0; c < st.ColumnCount(); ++c) out += st.Text(c) + "|";
      out += "\n";
    }
  }
  return out;
}

std::map<WindowSoak::Held, std::string> WindowSoak::HeldAside() {
  Database db(file_);
  std::map<Held, std::string> held;
  // A hold that keeps nothing (no status, place or remark) loses nothing when it ends.
  ryvale::Statement st = db.Prepare(
      "SELECT [種目ID], [ラウンド], [組], [選手], IFNULL([失格棄権], '') FROM [保留_組外選手]"
      " WHERE IFNULL([失格棄権], '') <> '' OR [着順] IS NOT NULL OR IFNULL([備考], '') <> ''");
  while (st.Step()) held[{st.Int64(0), st.Int(1), st.Int64(2), st.Text(3)}] = st.Text(4);
  return held;
}

std::map<int64_t, std::string> WindowSoak::NobodysStatuses() {
  Database db(file_);
  std::map<int64_t, std::string> out;
  ryvale::Statement st = db.Prepare(
      "SELECT [ID], [失格棄権] FROM [マスタ_トラック記録] WHERE [レーン] IS NULL AND"
      " IFNULL([失格棄権], '') <> ''");
  while (st.Step()) out[st.Int64(0)] = st.Text(1);
  return out;
}

std::string WindowSoak::LostAside(const std::map<Held, std::string>& before,
                                  const std::set<int64_t>& typed_on,
                                  const std::set<int64_t>& device_rows,
                                  const std::map<int64_t, std::string>& nobodys) {
  const std::map<Held, std::string> now = HeldAside();
  Database db(file_);
  for (const auto& [h, status] : before) {
    if (now.count(h)) continue;
    const auto& [event, round, heat, athlete] = h;
    bool back = false;
    for (const auto& [id, who] :
         ryvale::views::HeatAthletes(db, event == kRelay, event, round, heat)) {
      if (who != athlete) continue;
      back = true;
      const std::string has =
          db.QueryText("SELECT IFNULL([失格棄権], '') FROM [マスタ_トラック記録] WHERE [ID] = ?",
                       id)
              .value_or("");
      std::string want = status;
      if (device_rows.count(id)) {
        const bool timed =
            db.QueryInt("SELECT [記録] IS NOT NULL FROM [マスタ_トラック記録] WHERE [ID] = ?", id)
                .value_or(0) != 0;
        const std::string called =
            db.QueryText("SELECT IFNULL(e.[参考記録], '') FROM [マスタ_トラック記録] AS r JOIN " +
                             std::string(event == kRelay ? "[マスタ_Rエントリー]"
                                                         : "[マスタ_エントリー]") +
                             " AS e ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド] AND"
                             " e.[組] = r.[組] AND e.[レーン] = r.[レーン] WHERE r.[ID] = ?",
                         id)
                .value_or("");
        if (timed && want != "失格") want.clear();
        // Not sent, he is on a row left over only by his roll call, which decides his status.
        if (!timed) want = called == "欠場" ? "欠場" : "";
      }
      const auto row = nobodys.find(id);
      if (!status.empty() && has != want && !typed_on.count(id) &&
          !(row != nobodys.end() && row->second == has))
        return athlete + " (back with '" + has + "' for his " + status + ")";
    }
    // A bib corrected in the entries carries what he holds aside over to his new bib.
    bool renamed = false;
    for (const auto& [h2, status2] : now) {
      renamed =
          renamed || (!before.count(h2) && std::get<0>(h2) == event && std::get<1>(h2) == round &&
                      std::get<2>(h2) == heat && status2 == status);
    }
    // A round built again takes whoever was aside in it away with it.
    if (!back && !renamed && !rebuilt_.count({event, round})) return athlete;
  }
  return {};
}

std::set<soak::AthleteKey> WindowSoak::Touched(const std::vector<OpenCell>& cells,
                                               const soak::MeetState& before,
                                               const soak::MeetState& after) {
  std::set<soak::AthleteKey> out;
  for (const OpenCell& c : cells) {
    if (c.node.rfind("C2", 0) == 0 && c.grid == 0) {
      // An entry retyped: the athlete of the slot's lane.
      for (const soak::MeetState* m : {&before, &after}) {
        for (const soak::Slot& s : EntrySlots(*m)) {
          if (s.id == c.id && !s.relay)
            out.insert(soak::TrackKey(s.event, s.round, s.heat, s.lane));
        }
      }
      continue;
    }
    for (const soak::MeetState* m : {&before, &after}) {
      if (c.node.rfind("C5", 0) == 0) {
        for (const soak::FieldRow& r : m->field) {
          if (r.id == c.id && r.order) out.insert(soak::FieldKey(r.event, *r.order));
        }
        continue;
      }
      for (const soak::ResultRow& r : m->results) {
        if (r.id != c.id) continue;
        if (r.lane) out.insert(soak::TrackKey(r.event, r.round, r.heat, *r.lane));
        // The athlete a lane or bib typed put on the row, though the next entry typed there took
        // him off again: what the row held came to him.
        const int typed = std::atoi(c.text.c_str());
        if (c.escape || typed <= 0) continue;
        if (c.key == "LANE") out.insert(soak::TrackKey(r.event, r.round, r.heat, typed));
        if (c.key != "NUMBER") continue;
        for (const soak::Slot& s : EntrySlots(*m)) {
          if (s.event == r.event && s.round == r.round && s.heat == r.heat && s.bib == typed)
            out.insert(soak::TrackKey(r.event, r.round, r.heat, s.lane));
        }
      }
    }
  }
  return out;
}

void WindowSoak::CheckTheMeet(const soak::MeetState& before, const soak::MeetState& after,
                              const std::set<soak::AthleteKey>& touched, std::string& why) {
  if (!why.empty()) return;
  ++tally_.checks["every athlete not typed on keeps his results"];
  for (const auto& [key, was] : before.athletes) {
    if (touched.count(key)) continue;
    // A round built again (the notice answered yes) holds whoever the build put there.
    bool rebuilt = false;
    for (const auto& [event, round] : rebuilt_) {
      rebuilt =
          rebuilt || key.rfind(std::to_string(event) + "/" + std::to_string(round) + "/", 0) == 0;
    }
    if (rebuilt) continue;
    const auto it = after.athletes.find(key);
    soak::AthleteValues now = it == after.athletes.end() ? soak::AthleteValues{} : it->second;
    soak::AthleteValues then = was;
    then.place = now.place = std::nullopt;
    if (!(then == now)) {
      why = "athlete " + key + " was " + soak::Describe(was) + " and is " +
            (it == after.athletes.end() ? std::string("gone") : soak::Describe(it->second));
      return;
    }
  }
  // Heats where the operator typed a lane onto a second row hold no ranking of their own.
  std::set<std::string> doubled;
  std::map<std::string, std::set<int64_t>> lanes;
  for (const soak::ResultRow& r : after.results) {
    const std::string where = "event " + std::to_string(r.event) + " round " +
                              std::to_string(r.round) + " heat " + std::to_string(r.heat);
    if (r.lane && !lanes[where].insert(*r.lane).second) doubled.insert(where + ":");
  }
  soak::CheckReport report;
  soak::CheckMeet(after, report, true);
  {
    Database db(file_);
    soak::CheckSettled(db, after, report);
  }
  tally_.checks["places as the rules give them, every round settled"] += report.checks;
  for (const std::string& broken : report.broken) {
    bool skip = false;
    for (const std::string& heat : doubled) skip = skip || broken.rfind(heat, 0) == 0;
    // A heat (or the settle) a failure of the run named already stays broken as the run goes on.
    const std::string where = broken.substr(0, broken.find(':'));
    // An entry may name a bib twice while the operator retypes the entries.
    if (!skip && !reported_.count(where) && broken.find(" in two slots") == std::string::npos) {
      why = broken;
      reported_.insert(where);
      return;
    }
  }
}

void WindowSoak::CheckEntriesFollowAthletes(const std::vector<OpenCell>& closed,
                                            const soak::MeetState& before,
                                            const soak::MeetState& after,
                                            const std::map<Held, std::string>& held_before,
                                            const std::set<soak::AthleteKey>& written,
                                            std::string& why) {
  if (!why.empty()) return;
  const std::map<Held, std::string> held_now = HeldAside();
  Database db(file_);
  const auto slot_of = [](const soak::MeetState& m, int64_t id) -> const soak::Slot* {
    for (const soak::Slot& s : EntrySlots(m))
      if (s.id == id && !s.relay) return &s;
    return nullptr;
  };
  // Whether `bib` stands in a slot of the heat whose lane is on a row, and that row's athlete.
  const auto on_a_row = [](const soak::MeetState& m, const soak::Slot& in,
                           int64_t bib) -> std::optional<soak::AthleteKey> {
    for (const soak::Slot& s : EntrySlots(m)) {
      if (s.relay || s.event != in.event || s.round != in.round || s.heat != in.heat ||
          s.bib != bib)
        continue;
      const soak::AthleteKey key = soak::TrackKey(s.event, s.round, s.heat, s.lane);
      if (m.athletes.count(key)) return key;
    }
    return std::nullopt;
  };
  for (const OpenCell& c : closed) {
    if (c.node.rfind("C2", 0) != 0 || c.grid != 0 || c.escape) continue;
    const soak::Slot* was = slot_of(before, c.id);
    const soak::Slot* is = slot_of(after, c.id);
    if (!was || !is || !was->bib || !is->bib || was->bib == is->bib || was->lane != is->lane)
      continue;
    const soak::AthleteKey key = soak::TrackKey(is->event, is->round, is->heat, is->lane);
    if (written.count(key)) continue;
    // A status the action typed onto his row after the entry is his own, and a time it typed
    // there, before or after, is the row's: each is judged as typed.
    const auto on_his_row = [&](const OpenCell& t) {
      if (t.node.rfind("C4", 0) != 0 || t.grid != 0 || t.escape) return false;
      for (const soak::ResultRow& r : after.results)
        if (r.id == t.id && r.event == is->event && r.round == is->round && r.heat == is->heat &&
            r.lane && *r.lane == is->lane)
          return true;
      return false;
    };
    bool status_typed = false, time_typed = false;
    for (auto t_at = closed.begin(); t_at != closed.end(); ++t_at) {
      if (!on_his_row(*t_at)) continue;
      const bool status = t_at->key == "SK" || (t_at->key == "REC" && IsStatusTyped(t_at->text));
      if (status && t_at > closed.begin() + (&c - closed.data())) status_typed = true;
      if (!status && t_at->key == "REC") time_typed = true;
    }
    if (status_typed) continue;
    const auto row_before = before.athletes.find(key);
    const auto row_after = after.athletes.find(key);
    if (row_before == before.athletes.end() || row_after == after.athletes.end() ||
        row_before->second.rows != 1 || row_after->second.rows != 1)
      continue;
    ++tally_.checks["an entry's athletes take what they own"];
    const std::string who = ryvale::views::EntryAthlete(db, c.id);
    std::string his;
    if (const auto on = on_a_row(before, *is, *is->bib)) {
      his = before.athletes.at(*on).status;
    } else if (const auto h = held_before.find({is->event, is->round, is->heat, who});
               h != held_before.end()) {
      his = h->second;
    }
    const soak::AthleteValues& now = row_after->second;
    if ((!time_typed && now.time != row_before->second.time) || now.status != his) {
      why = "the entry " + c.text + " in slot " + std::to_string(c.id) + " left its row " +
            soak::Describe(now) + " for " + soak::Describe(row_before->second) +
            (his.empty() ? " without a status" : " with his " + his);
      return;
    }
    // The one it named, on no row of the heat now, holds his status aside.
    const std::string& left = row_before->second.status;
    if (left.empty() || on_a_row(after, *is, *was->bib)) continue;
    bool kept = false;
    for (const auto& [h, status] : held_now) {
      kept = kept || (std::get<0>(h) == is->event && std::get<1>(h) == is->round &&
                      std::get<2>(h) == is->heat && !held_before.count(h) && status == left);
    }
    if (!kept) {
      why = "the entry " + c.text + " in slot " + std::to_string(c.id) + " took bib " +
            std::to_string(*was->bib) + " off his row, and nothing holds his " + left;
      return;
    }
  }
}

std::set<soak::AthleteKey> WindowSoak::HeatAthletes(const soak::MeetState& m, int event, int round,
                                                    int heat) {
  std::set<soak::AthleteKey> out;
  for (const soak::Slot& s : EntrySlots(m))
    if (s.event == event && s.round == round && s.heat == heat)
      out.insert(soak::TrackKey(event, round, heat, s.lane));
  for (const soak::ResultRow& r : m.results)
    if (r.event == event && r.round == round && r.heat == heat && r.lane)
      out.insert(soak::TrackKey(event, round, heat, *r.lane));
  return out;
}

}  // namespace ryvale::test::window_soak
