// The steps of the event settings and the heat building: the 200m's kind changed in 種目設定
// (its results go, after a question that counts them), a round's timing or time form changed
// (a stored time keeps what it means: converted, or deleted after the question), a meet record
// typed, changed or deleted in the meet-record master's view, and 自動番組編成 building the 100m
// final from its heats.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/globals.h"
#include "programme/heat_dialog_model.h"
#include "setup/event_dialog_model.h"
#include "setup/time_form_change.h"
#include "soak/soak_checks.h"
#include "soak/soak_meet.h"
#include "soak/soak_step_support.h"
#include "views/meet_record_view.h"

namespace ryvale::soak {
namespace {

// The hundredths a stored time stands for, by the round's time display and timing.
std::optional<int64_t> Hundredths(const Opt& stored, int time_display, int unit) {
  if (!stored) return std::nullopt;
  if (time_display == 3) return TimeSteps(*stored, 0) * 100;  // road: whole seconds
  return unit == 1 ? TimeSteps(*stored, 1) * 10 : TimeSteps(*stored, 2);
}

// The hundredths of the last digit of a stored time: whole seconds in a road race, tenths in a
// hand-timed round.
int64_t Resolution(int time_display, int unit) {
  return time_display == 3 ? 100 : unit == 1 ? 10 : 1;
}

// The athletes of an event with their values.
std::map<AthleteKey, AthleteValues> EventAthletes(const MeetState& m, int32_t event) {
  std::map<AthleteKey, AthleteValues> out;
  const std::string stem = std::to_string(event) + "/";
  for (const auto& [key, v] : m.athletes) {
    if (key.rfind(stem, 0) == 0) out[key] = v;
  }
  return out;
}

bool Holds(const AthleteValues& v) {
  return v.time || v.mark || !v.status.empty() || !v.remark.empty();
}

// Whether a box the step brought up holds the first line of `text` (the question may carry other
// lines between it and its last, such as the meet records a change of form deletes).
bool Asked(const SoakPrompter& p, const std::string& text) {
  const std::string line = text.substr(0, text.find('\r'));
  for (const auto& m : p.messages) {
    if (m.text.find(line) != std::string::npos) return true;
  }
  return false;
}

int RoundOfKey(const AthleteKey& key) {
  const size_t a = key.find('/');
  return std::stoi(key.substr(a + 1));
}

}  // namespace

// A record as the operator types it: s.hh, or m:ss.hh from a minute on; in tenths (rounded up)
// for a master of hand-timed records.
std::string RecordText(int64_t hundredths, bool tenths) {
  char buf[32];
  if (tenths) {
    const int64_t t = (hundredths + 9) / 10;
    if (t < 600) {
      std::snprintf(buf, sizeof buf, "%lld.%lld", static_cast<long long>(t / 10),
                    static_cast<long long>(t % 10));
    } else {
      std::snprintf(buf, sizeof buf, "%lld:%02lld.%lld", static_cast<long long>(t / 600),
                    static_cast<long long>(t / 10 % 60), static_cast<long long>(t % 10));
    }
    return buf;
  }
  if (hundredths < 6000) {
    std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
  } else {
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", static_cast<long long>(hundredths / 6000),
                  static_cast<long long>(hundredths / 100 % 60),
                  static_cast<long long>(hundredths % 100));
  }
  return buf;
}

namespace {

// The record of `event_name` for the record group in the soak's master, 0 when there is none.
int64_t RecordRow(Database& db, const std::string& event_name) {
  return db
      .QueryInt(
          "SELECT [ID] FROM [マスタ_大会記録本体] WHERE [マスタID] = ? AND [種目名] = ?"
          " AND [適用部門] = ? ORDER BY [ID]",
          kRecordMaster, event_name, kRecordGroup)
      .value_or(0);
}

// A meet record typed (a time near one the event holds, so that rows beat or equal it), or
// deleted ("-") in the master's view, the operator then back on his own view, as after a
// dialog. The remarks of every round of the event are the save's to work out again.
void ChangeMeetRecord(StepRun& run, int32_t event) {
  const EventInfo& info = run.before.events.at(event);
  Operator& op = run.op();
  const int64_t id = RecordRow(op.db(), info.name);
  if (id == 0 || info.kind < 0 || info.kind > 2 || (info.kind != 2 && info.time_display > 1)) {
    run.expect.applied = false;
    return;
  }
  for (int r = 0; r < 3; ++r)
    run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(r) + "/R");
  run.expect.writes.insert(std::to_string(event) + "/F");
  op.ShowMeetRecords(kRecordMaster);
  const int row = op.RowOfId(id);
  ++run.expect.own_checks;
  if (row < 0) {
    run.expect.failure = "the record of " + info.name + " is not in the master's view";
  } else {
    const std::string typed = run.arg(1) == "-" ? "" : run.arg(1);
    op.Type(row, views::gamerec_col::kRecord, typed);
  }
  BackOnHisView(run);
}

}  // namespace

// Every time of the event, before and after a change of its settings: each means what it meant
// (a coarser unit rounds it up: hundredths to a hand time's tenths, to a road race's whole
// seconds), or it was in a round whose unit became finer and went after the question that
// counted exactly the rows whose times and finer times went. Only the rounds whose unit changed
// lose theirs: the heats keep their times when the final alone goes back to electronic timing.
// Every time gone after the kind's question is its own matter.
std::string CheckTimesKept(const MeetState& before, const MeetState& after, int32_t event,
                           const SoakPrompter& prompter) {
  const EventInfo& was = before.events.at(event);
  const EventInfo& now = after.events.at(event);
  const auto b = EventAthletes(before, event);
  const auto a = EventAthletes(after, event);
  bool all_gone = true;
  int dropped = 0;
  std::string wrong;
  for (const auto& [key, v] : b) {
    if (!v.time) continue;
    const auto it = a.find(key);
    const Opt time = it == a.end() ? Opt() : it->second.time;
    if (time) all_gone = false;
    const int r = RoundOfKey(key);
    std::optional<int64_t> want = Hundredths(v.time, was.time_display, was.units[r]);
    const int64_t step = Resolution(now.time_display, now.units[r]);
    const int64_t was_step = Resolution(was.time_display, was.units[r]);
    if (step > was_step) want = (*want + step - 1) / step * step;
    const std::optional<int64_t> got = Hundredths(time, now.time_display, now.units[r]);
    if (got == want) continue;
    if (!time && step < was_step) continue;
    wrong +=
        " " + key + " " + std::to_string(*v.time) + " -> " + (time ? std::to_string(*time) : "-");
  }
  // The question counts rows: one holding only a finer time (beside a status) loses it too.
  std::map<int64_t, const ResultRow*> kept;
  for (const ResultRow& r : after.results) kept[r.id] = &r;
  for (const ResultRow& r : before.results) {
    if (r.event != event || (!r.time && !r.detail)) continue;
    if (Resolution(now.time_display, now.units[r.round]) >=
        Resolution(was.time_display, was.units[r.round])) {
      continue;
    }
    const auto it = kept.find(r.id);
    if (it == kept.end() || (!it->second->time && !it->second->detail)) ++dropped;
  }
  if (all_gone && Asked(prompter, setup::kEventMsgDropData)) return "";
  if (!wrong.empty()) return "times that mean other times:" + wrong;
  if (dropped > 0 && !Asked(prompter, setup::CountedLine(setup::kEventMsgTimesDropped, dropped))) {
    return std::to_string(dropped) + " rows' times deleted without a question counting them";
  }
  return "";
}

std::optional<Step> DrawSettingStep(Rng& rng, const World& w, const MeetState& m,
                                    const std::string& kind) {
  if (kind == "kind") {
    // Another kind of slot than the 200m's own (a road race is a track race in this).
    std::vector<std::string> classes;
    const int now = EventKind(m, w.ids.m200);
    for (const auto& [name, slot] : {std::pair{"track", 0}, {"relay", 1}, {"field", 2}}) {
      if (slot != now) classes.push_back(name);
    }
    return Step{kind, 1, {"m200", rng.Pick(classes)}};
  }
  if (kind == "road") {
    // The 200m a road race, or a track race again: the kind of slot stays, what a time means
    // changes.
    const bool road = m.events.count(w.ids.m200) && m.events.at(w.ids.m200).time_display == 3;
    return Step{kind, 1, {"m200", road ? "track" : "road"}};
  }
  if (kind == "timing") {
    const int32_t event = rng.Chance(50) ? w.ids.m100 : w.ids.m200;
    const int k = EventKind(m, event);
    if (k != 0 && k != 1) return std::nullopt;
    std::vector<int> rounds;
    for (int r = 0; r < 3; ++r) {
      if (m.events.at(event).heats[r] > 0) rounds.push_back(r);
    }
    if (rounds.empty()) return std::nullopt;
    return Step{
        kind,
        1,
        {EventName(w, event), rng.Chance(50) ? "hand" : "form", std::to_string(rng.Pick(rounds))}};
  }
  if (kind == "build") {
    // The answer is drawn beside the run's draws, which stay as they were.
    Rng aside = rng;
    const int answer = static_cast<int>(aside.Next() % 5);
    return Step{kind, 1, {"m100", answer < 2 ? "no" : answer < 4 ? "yes" : "keep"}};
  }
  if (kind == "record") {
    const int32_t event =
        rng.Pick(std::vector<int32_t>{w.ids.m100, w.ids.relay, w.ids.m200, w.ids.jump});
    const auto e = m.events.find(event);
    if (event == w.ids.jump && e != m.events.end() && e->second.kind == 2) {
      // A long jump record in metres, near a mark or a legal mark the event holds.
      if (rng.Chance(20)) return Step{kind, 1, {"jump", "-"}};
      std::vector<int64_t> marks;
      for (const FieldRow& r : m.field) {
        if (r.event != event) continue;
        if (r.mark && *r.mark > 0) marks.push_back(*r.mark);
        if (r.official && *r.official > 0) marks.push_back(*r.official);
      }
      const int64_t near = marks.empty() ? 600 + rng.Below(150) : rng.Pick(marks);
      const int64_t cm = std::max<int64_t>(near + rng.Pick(std::vector<int64_t>{-2, 0, 0, 1}), 1);
      char text[24];
      std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cm / 100),
                    static_cast<long long>(cm % 100));
      return Step{kind, 1, {"jump", text}};
    }
    if (e == m.events.end() || (e->second.kind != 0 && e->second.kind != 1) ||
        e->second.time_display > 1) {
      return std::nullopt;
    }
    if (rng.Chance(20)) return Step{kind, 1, {EventName(w, event), "-"}};
    std::vector<int64_t> times;
    for (const ResultRow& r : m.results) {
      if (r.event != event || !r.time || !r.status.empty()) continue;
      const int unit = r.round >= 0 && r.round <= 2 ? e->second.units[r.round] : 0;
      times.push_back(*Hundredths(r.time, e->second.time_display, unit));
    }
    const int64_t near = !times.empty()         ? rng.Pick(times)
                         : event == w.ids.relay ? 4150 + rng.Below(100)
                         : event == w.ids.m200  ? 2100 + rng.Below(100)
                                                : 1030 + rng.Below(80);
    const int64_t by = rng.Pick(std::vector<int64_t>{-10, -1, 0, 0, 1, 10});
    // A master of hand-timed records takes tenths (a finer record is refused by name).
    const bool tenths = !m.records.empty() && m.records.front().unit == 1;
    return Step{
        kind, 1, {EventName(w, event), RecordText(std::max<int64_t>(near + by, 1), tenths)}};
  }
  return std::nullopt;
}

void RunSettingStep(StepRun& run) {
  const int32_t event = EventByName(run.world, run.arg(0));
  if (event == 0 || !run.before.events.count(event)) {
    run.expect.applied = false;
    return;
  }
  Database& db = run.op().db();
  const std::string& kind = run.step.kind;
  for (int r = 0; r < 3; ++r) {
    run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(r) + "/R");
    run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(r) + "/E");
  }
  if (kind == "record") {
    ChangeMeetRecord(run, event);
    return;
  }
  run.expect.writes.insert(std::to_string(event) + "/F");
  run.expect.messages_allowed = true;
  run.world.prompter.yes = true;
  if (kind == "kind" || kind == "road" || kind == "timing") {
    setup::EventDialogModel dialog(db, event, SchemaVersion, std::chrono::year{2024});
    if (!dialog.Form_Load()) {
      run.expect.failure = "種目設定 did not open";
      return;
    }
    setup::EventForm& f = dialog.form();
    const setup::EventClass was = f.fraTorF;
    if (kind == "kind" || kind == "road") {
      const std::string& to = run.arg(1);
      const setup::EventClass cls = to == "relay"   ? setup::EventClass::Relay
                                    : to == "field" ? setup::EventClass::Field
                                    : to == "road"  ? setup::EventClass::Road
                                                    : setup::EventClass::TrackIndividual;
      const bool road_change = (cls == setup::EventClass::Road) != (was == setup::EventClass::Road);
      if (cls == was ||
          (kind == "kind" && road_change &&
           setup::StoreClass(cls, 0).slot_kind == setup::StoreClass(was, 0).slot_kind)) {
        run.expect.applied = false;
        return;
      }
      dialog.optTorF_Click(cls);
      // A track round again: one heat of eight lanes.
      if (cls != setup::EventClass::Field) {
        f.txtKumi[2] = "1";
        f.txtLanes[2] = "8";
      }
    } else {
      const int r = run.num(2);
      if (r < 0 || r > 2) {
        run.expect.applied = false;
        return;
      }
      if (run.arg(1) == "hand") {
        f.chkHand[static_cast<size_t>(r)] = !f.chkHand[static_cast<size_t>(r)];
      } else if (was == setup::EventClass::TrackIndividual || was == setup::EventClass::Relay) {
        dialog.optFormat_Click(f.fraFormat == setup::kFormatSeconds ? setup::kFormatMinutes
                                                                    : setup::kFormatSeconds);
      } else {
        run.expect.applied = false;
        return;
      }
    }
    const auto out = dialog.cmdOK_Click();
    if (!out.close || dialog.Result().outcome != setup::EventDialogOutcome::kSaved) {
      run.expect.failure = "種目設定 did not save";
      return;
    }
    // The event's athletes are the dialog's to keep or delete; the checks below judge it.
    run.expect.rebuilt.insert(std::to_string(event) + "/0");
    run.expect.rebuilt.insert(std::to_string(event) + "/1");
    run.expect.rebuilt.insert(std::to_string(event) + "/2");
    run.expect.rebuilt.insert(std::to_string(event) + "/F");
    WroteOutsideTheGrid(run);
    const MeetState after = ReadState(db);
    // The question that deletes them: the kind's, or the unit's, which counts the times.
    int timed = 0;
    for (const auto& [key, v] : EventAthletes(run.before, event)) timed += v.time ? 1 : 0;
    const bool asked =
        Asked(run.world.prompter, setup::kEventMsgDropData) ||
        Asked(run.world.prompter, setup::CountedLine(setup::kEventMsgTimesDropped, timed));
    // What the question counts: results, and entrants in slots of the old kind.
    bool held = false;
    for (const auto& [key, v] : EventAthletes(run.before, event)) held = held || Holds(v);
    for (const Slot& s : run.before.slots) {
      held = held || (s.event == event && (s.bib || !s.team.empty()));
    }
    for (const FieldRow& r : run.before.field) held = held || (r.event == event && r.bib);
    ++run.expect.own_checks;
    const EventInfo& now = after.events.at(event);
    const EventInfo& then = run.before.events.at(event);
    if (kind == "kind" && then.kind != now.kind) {
      // Another kind of slot: every result of the event goes, asked first when there was any.
      bool left = false;
      for (const auto& [key, v] : EventAthletes(after, event)) left = left || Holds(v);
      if (left) run.expect.failure = "results left after the kind changed";
      if (held && !asked) run.expect.failure += " results deleted without the question";
      if (!held && asked) run.expect.failure += " asked about results there were not";
      // Nobody is left to come back with what was kept aside for him.
      const std::string prefix = std::to_string(event) + "/";
      std::erase_if(run.model.aside, [&](const auto& held_aside) {
        return held_aside.first.compare(0, prefix.size(), prefix) == 0;
      });
    } else {
      run.expect.failure = CheckTimesKept(run.before, after, event, run.world.prompter);
    }
    return;
  }
  if (kind == "build") {
    // From now on the operator answers a notice that names the final so: はい and 上書き はい
    // (yes), はい and then いいえ (keep), or いいえ (no, as without the argument).
    const std::string answer = run.arg(1);
    run.model.round_answer_of(run.step.op) = answer == "yes" ? SoakPrompter::RoundAnswer::kRebuild
                                             : answer == "keep" ? SoakPrompter::RoundAnswer::kKeep
                                                                : SoakPrompter::RoundAnswer::kNo;
    run.world.prompter.round_answer = run.model.round_answer_of(run.step.op);
    const auto ev = Mod4000::LoadHeatDialogEvent(db, event);
    if (!ev || EventKind(run.before, event) != 0) {
      run.expect.applied = false;
      return;
    }
    Mod4000::HeatBuildChoice choice;
    choice.step = 0;
    choice.rule_index = ev->proposed_rule;
    const Mod4000::HeatBuildOutcome out = Mod4000::BuildNextRound(db, &*ev, choice, [] {});
    run.expect.rebuilt.insert(std::to_string(event) + "/2");
    if (out.close) {
      // The final built again keeps nothing aside of the athletes of the one it replaced.
      const std::string prefix = std::to_string(event) + "/2/";
      std::erase_if(run.model.aside, [&](const auto& held_aside) {
        return held_aside.first.compare(0, prefix.size(), prefix) == 0;
      });
    }
    WroteOutsideTheGrid(run);
    // The final holds athletes of the heats only, once each, of the group the event builds from,
    // each with a time and no status, and every clear heat winner of that group; a build that
    // stops places nobody such a winner.
    const MeetState after = ReadState(db);
    const std::string& builds_from = after.events.at(event).target_group;
    ++run.expect.own_checks;
    std::map<int64_t, const Slot*> heat_bibs;
    for (const Slot& s : after.slots) {
      if (s.event == event && s.round == 0 && s.bib) heat_bibs[*s.bib] = &s;
    }
    std::set<int64_t> finalists;
    std::string wrong;
    for (const Slot& s : after.slots) {
      if (!out.close || s.event != event || s.round != 2 || !s.bib) continue;
      finalists.insert(*s.bib);
      const auto it = heat_bibs.find(*s.bib);
      if (it == heat_bibs.end()) {
        wrong += " " + std::to_string(*s.bib) + " ran no heat;";
        continue;
      }
      const Slot& h = *it->second;
      const auto a = after.athletes.find(TrackKey(event, 0, h.heat, h.lane));
      if (a == after.athletes.end() || !a->second.time || !a->second.status.empty() ||
          h.group != builds_from) {
        wrong += " " + std::to_string(*s.bib) + " reached the final without a qualifying run;";
      }
    }
    for (int heat = 1; heat <= after.events.at(event).heats[0]; ++heat) {
      std::vector<std::pair<int64_t, int64_t>> runs;  // place, bib
      for (const auto& [bib, s] : heat_bibs) {
        if (s->heat != heat || s->group != builds_from) continue;
        const auto a = after.athletes.find(TrackKey(event, 0, heat, s->lane));
        if (a != after.athletes.end() && a->second.time && a->second.place &&
            a->second.status.empty()) {
          runs.push_back({*a->second.place, bib});
        }
      }
      std::sort(runs.begin(), runs.end());
      // The group left out of the ranking (集計除外部門) goes on nowhere.
      if (builds_from == after.excluded_group) runs.clear();
      if (!runs.empty() && (runs.size() == 1 || runs[0].first < runs[1].first) &&
          !finalists.count(runs[0].second)) {
        wrong += " heat " + std::to_string(heat) + "'s winner " + std::to_string(runs[0].second) +
                 (out.close ? " is not in the final;" : " qualifies, but nothing was built;");
      }
    }
    if (!wrong.empty()) run.expect.failure = "自動番組編成:" + wrong;
    return;
  }
  run.expect.applied = false;
}

}  // namespace ryvale::soak
