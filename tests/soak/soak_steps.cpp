// The soak's steps as text, the generator, the kinds and their weights, and what the step
// families share: events by name, heats, views and what makes another operator's view stale.

#include "soak/soak_steps.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

#include "editing/undo_ring.h"
#include "soak/soak_step_support.h"

namespace ryvale::soak {

// ---- text ------------------------------------------------------------------------------------

std::string StepText(const Step& step) {
  std::string out = step.kind + "@" + std::to_string(step.op);
  for (const std::string& a : step.args) out += " " + (a.empty() ? std::string("~") : a);
  return out;
}

std::optional<Step> ParseStep(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string head;
  if (!(in >> head)) return std::nullopt;
  Step step;
  const size_t at = head.find('@');
  step.kind = head.substr(0, at);
  if (at != std::string::npos) {
    const std::string op = head.substr(at + 1);
    if (op != "1" && op != "2") return std::nullopt;
    step.op = op[0] - '0';
  }
  const auto& kinds = StepKinds();
  if (std::find(kinds.begin(), kinds.end(), step.kind) == kinds.end()) return std::nullopt;
  for (std::string a; in >> a;) step.args.push_back(a == "~" ? "" : a);
  return step;
}

std::optional<std::vector<Step>> ParseSteps(std::string_view text, std::string* bad) {
  std::vector<Step> out;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find_first_of(";\n", from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(from, end - from);
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\r'))
      piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\r')) piece.remove_suffix(1);
    if (!piece.empty()) {
      std::optional<Step> s = ParseStep(piece);
      if (!s) {
        if (bad) *bad = std::string(piece);
        return std::nullopt;
      }
      out.push_back(*s);
    }
    from = end + 1;
  }
  return out;
}

// ---- generator -------------------------------------------------------------------------------

uint64_t Rng::Next() {
  // splitmix64
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int Rng::Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }

namespace {

struct KindWeight {
  const char* kind;
  int weight;
};

// How often each kind is drawn.
const KindWeight kWeights[] = {
    {"time", 10},
    {"status", 10},
    {"remark", 4},
    {"bib", 4},
    {"lane", 3},
    {"heat", 3},
    {"paste", 7},
    {"pastestatus", 4},
    {"undo", 6},
    {"wind", 2},
    {"receive", 4},
    {"entry", 3},
    {"redraw", 2},
    {"mark", 5},
    {"fieldstatus", 3},
    {"fieldrank", 2},
    {"csv", 2},
    {"federation", 2},
    {"mark5", 1},
    {"nans", 1},
    {"sheet", 1},
    {"output", 3},
    {"readback", 1},
    {"reopen", 1},
    {"rank", 3},
    {"kind", 1},
    {"timing", 1},
    {"build", 2},
    {"finetime", 1},
    {"road", 1},
    {"badfile", 1},
    {"record", 1},
    {"move", 2},
    // The writers of the facts a settle reads that the families above do not play.
    {"group", 2},
    {"order", 1},
    {"windblock", 1},
    {"dialog", 2},
    {"clear", 1},
    {"master", 1},
    // What a result earns and where it is ranked, set by the office.
    {"recmaster", 1},
    {"rename", 1},
    {"exclude", 1},
    {"teamgroup", 1},
    {"entrycsv", 2},
    {"official", 2},
    {"recrow", 1},
    {"prefecture", 2},
};

}  // namespace

const std::vector<std::string>& StepKinds() {
  static const std::vector<std::string> kinds = [] {
    std::vector<std::string> out;
    for (const KindWeight& w : kWeights) out.push_back(w.kind);
    return out;
  }();
  return kinds;
}

Step DrawStep(Rng& rng, const World& world, const MeetState& state,
              const std::set<std::string>& skipped) {
  int total = 0;
  for (const KindWeight& w : kWeights) {
    if (!skipped.count(w.kind)) total += w.weight;
  }
  for (int attempt = 0; attempt < 200 && total > 0; ++attempt) {
    int pick = rng.Below(total);
    std::string kind;
    for (const KindWeight& w : kWeights) {
      if (skipped.count(w.kind)) continue;
      if (pick < w.weight) {
        kind = w.kind;
        break;
      }
      pick -= w.weight;
    }
    std::optional<Step> s;
    if (IsGridStep(kind)) {
      s = DrawGridStep(rng, world, state, kind);
    } else if (IsFieldStep(kind)) {
      s = DrawFieldStep(rng, world, state, kind);
    } else if (IsFileStep(kind)) {
      s = DrawFileStep(rng, world, state, kind);
    } else if (IsWriterStep(kind)) {
      s = DrawWriterStep(rng, world, state, kind);
    } else if (IsOfficeStep(kind)) {
      s = DrawOfficeStep(rng, world, state, kind);
    } else {
      s = DrawSettingStep(rng, world, state, kind);
    }
    // Reading the federation files into a fresh meet is federation work: left out with it.
    if (s && s->kind == "readback" && skipped.count("federation") && !s->args.empty() &&
        s->args[0] == "federation") {
      continue;
    }
    if (s) {
      // A quarter of the steps are the second operator's: his writes make the first one's view
      // stale, and the first one's his.
      if (s->kind != "reopen" && rng.Chance(25)) s->op = 2;
      return *s;
    }
  }
  return Step{"redraw", 1, {}};
}

void AfterStep(RunModel& model, const Step& step, Expect& expect, bool wrote,
               const std::set<std::string>& changed, bool refused_seen) {
  if (expect.refusal_allowed && refused_seen) {
    // Refused after all: the view drawn again, nothing given.
    expect.refused = true;
    expect.given.clear();
    expect.slot_bibs.clear();
    expect.undo.reset();
    model.of(step.op).Drawn();
    return;
  }
  if (!wrote || !expect.applied || expect.refused) return;
  MarkOtherViews(model, step.op, expect.writes, changed);
  RaiseGenerations(model, expect.writes);
  if (expect.undo && expect.undo->presses > 0) {
    expect.undo->generation = model.generation[expect.undo->heat];
    auto& stack = model.of(step.op).undo;
    stack.push_back(*expect.undo);
    // The ring holds nine changes.
    int presses = 0;
    for (const UndoEntry& e : stack) presses += e.presses;
    while (presses > editing::clsUndo::kMaxCount - 1 && !stack.empty()) {
      presses -= stack.front().presses;
      stack.erase(stack.begin());
    }
  }
}

Expect RunStep(World& world, RunModel& model, const MeetState& before, const Step& step) {
  Expect expect;
  StepRun run{world, model, before, step, expect};
  // The changes the step leaves on its operator's undo ring, counted on the ring itself: a paste
  // of what a cell holds is a change to take back, a cell typed over with its own text none.
  const editing::clsUndo& ring = world.op(step.op).editor().GridUndo();
  const int mark = ring.WritePosition();
  const OperatorModel view_before = model.of(step.op);
  if (IsGridStep(step.kind)) {
    RunGridStep(run);
  } else if (IsFieldStep(step.kind)) {
    RunFieldStep(run);
  } else if (IsFileStep(step.kind)) {
    RunFileStep(run);
  } else if (IsWriterStep(step.kind)) {
    RunWriterStep(run);
  } else if (IsOfficeStep(step.kind)) {
    RunOfficeStep(run);
  } else {
    RunSettingStep(run);
  }
  if (expect.undo) {
    const OperatorModel& view = model.of(step.op);
    // A view drawn for the step started the ring again.
    const bool drawn = view.node != view_before.node || view.tab != view_before.tab;
    const int now = ring.WritePosition();
    const int size = editing::clsUndo::kMaxCount;
    expect.undo->presses = !ring.BakEnabled() ? 0 : drawn ? now : (now - mark + size) % size;
  }
  return expect;
}

// ---- shared ----------------------------------------------------------------------------------

int StepRun::num(size_t i) const {
  try {
    return std::stoi(arg(i));
  } catch (...) {
    return -1;
  }
}

int32_t EventByName(const World& world, const std::string& name) {
  if (name == "m100") return world.ids.m100;
  if (name == "relay") return world.ids.relay;
  if (name == "jump") return world.ids.jump;
  if (name == "m200") return world.ids.m200;
  return 0;
}

std::string EventName(const World& world, int32_t id) {
  if (id == world.ids.m100) return "m100";
  if (id == world.ids.relay) return "relay";
  if (id == world.ids.jump) return "jump";
  if (id == world.ids.m200) return "m200";
  return "";
}

int EventKind(const MeetState& m, int32_t event) {
  const auto it = m.events.find(event);
  return it == m.events.end() ? -1 : it->second.kind;
}

std::vector<int32_t> TrackEvents(const MeetState& m, const World& world) {
  std::vector<int32_t> out;
  for (int32_t id : {world.ids.m100, world.ids.relay, world.ids.m200}) {
    const int kind = EventKind(m, id);
    if (kind == 0 || kind == 1) out.push_back(id);
  }
  return out;
}

const ResultRow* RowAt(const MeetState& m, int32_t event, int round, int heat, int position) {
  for (const ResultRow& r : m.results) {
    if (r.event == event && r.round == round && r.heat == heat && r.position == position) return &r;
  }
  return nullptr;
}

const ResultRow* RowOfLane(const MeetState& m, int32_t event, int round, int heat, int64_t lane) {
  for (const ResultRow& r : m.results) {
    if (r.event == event && r.round == round && r.heat == heat && r.lane == lane) return &r;
  }
  return nullptr;
}

std::vector<const ResultRow*> HeatRows(const MeetState& m, int32_t event, int round, int heat) {
  std::vector<const ResultRow*> out;
  for (const ResultRow& r : m.results) {
    if (r.event == event && r.round == round && r.heat == heat) out.push_back(&r);
  }
  return out;
}

std::vector<const Slot*> EnteredSlots(const MeetState& m, int32_t event, int round, int heat) {
  std::vector<const Slot*> out;
  for (const Slot& s : m.slots) {
    if (s.event == event && s.round == round && s.heat == heat && (s.bib || !s.team.empty())) {
      out.push_back(&s);
    }
  }
  return out;
}

std::map<AthleteKey, AthleteValues> HeatAthletes(const MeetState& m, int32_t event, int round,
                                                 int heat) {
  std::map<AthleteKey, AthleteValues> out;
  const std::string prefix = TrackKey(event, round, heat, 0);
  const std::string stem = prefix.substr(0, prefix.size() - 1);
  for (const auto& [key, values] : m.athletes) {
    if (key.rfind(stem, 0) == 0) out[key] = values;
  }
  return out;
}

std::vector<std::pair<int, int>> HeatsOf(const MeetState& m, int32_t event) {
  std::set<std::pair<int, int>> seen;
  for (const ResultRow& r : m.results) {
    if (r.event == event) seen.insert({r.round, r.heat});
  }
  return {seen.begin(), seen.end()};
}

namespace {

// The operator's view of `node` and `tab` drawn by `draw`, unless it is on screen already.
void Show(StepRun& run, const std::string& node, const std::string& tab,
          const std::function<void()>& draw) {
  OperatorModel& v = run.view();
  if (v.node == node && v.tab == tab) return;
  draw();
  v.node = node;
  v.tab = tab;
  v.Drawn();
}

}  // namespace

void ShowResults(StepRun& run, int32_t event, int round) {
  const std::string tab = "K" + std::to_string(round);
  Show(run, NodeKey('4', event), tab, [&] { run.op().ShowTrack(event, tab); });
}

void ShowField(StepRun& run, int32_t event) {
  Show(run, NodeKey('5', event), "F0", [&] { run.op().ShowField(event); });
}

void ShowEntries(StepRun& run, int32_t event, int round) {
  const std::string tab = "K" + std::to_string(round);
  Show(run, NodeKey('2', event), tab, [&] { run.op().ShowEntries(event, tab); });
}

bool SaveExpected(StepRun& run, const std::string& writes) {
  OperatorModel& v = run.view();
  if (v.stale == OperatorModel::kStale) {
    // Refused, told, and drawn again from the file.
    run.expect.refused = true;
    v.Drawn();
    return false;
  }
  if (v.stale == OperatorModel::kTouched) run.expect.refusal_allowed = true;
  v.stale = OperatorModel::kFresh;
  run.expect.writes.insert(writes);
  return true;
}

namespace {

// What a view shows, in the terms of Expect::writes: "event/round/R" for a result tab,
// "event/round/E" for an entry tab, "event/F" for the field view.
std::string ViewShows(const OperatorModel& v) {
  if (v.node.size() < 8) return "";
  const int32_t event = std::stoi(v.node.substr(2));
  const char digit = v.node[1];
  if (digit == '5') return std::to_string(event) + "/F";
  if (v.tab.size() != 2 || v.tab[0] != 'K') return "";
  const std::string round = v.tab.substr(1);
  return std::to_string(event) + "/" + round + (digit == '4' ? "/R" : "/E");
}

}  // namespace

void MarkOtherViews(RunModel& model, int writer, const std::set<std::string>& writes,
                    const std::set<std::string>& changed) {
  OperatorModel& other = model.of(writer == 2 ? 1 : 2);
  const std::string shows = ViewShows(other);
  if (shows.empty() || !writes.count(shows)) return;
  const OperatorModel::Staleness level =
      changed.count(shows) ? OperatorModel::kStale : OperatorModel::kTouched;
  other.stale = std::max(other.stale, level);
}

namespace {

// The file keeps what it sets aside by athlete (his bib, his team) within his heat, the model by
// slot: an entry that moves him to another slot of the heat takes it with him; one that takes him
// out of the heat leaves it kept for his bib ("event/round/heat/#bib"), and one that brings him
// back into the heat (an undo) puts it on his slot again.
void FollowSlots(std::map<AthleteKey, AthleteValues>& aside, const MeetState& before,
                 const MeetState& after) {
  if (aside.empty()) return;
  const auto who = [](const Slot& s) {
    return s.relay ? s.team : s.bib ? std::to_string(*s.bib) : std::string();
  };
  const auto out_of_heat = [&](const Slot& s) {
    return std::to_string(s.event) + "/" + std::to_string(s.round) + "/" + std::to_string(s.heat) +
           "/#" + who(s);
  };
  std::map<std::tuple<int32_t, int, int, std::string>, AthleteKey> now;
  for (const Slot& s : after.slots) {
    if (!who(s).empty())
      now[{s.event, s.round, s.heat, who(s)}] = TrackKey(s.event, s.round, s.heat, s.lane);
  }
  std::map<AthleteKey, AthleteValues> followed = aside;
  for (const Slot& s : before.slots) {
    const AthleteKey key = TrackKey(s.event, s.round, s.heat, s.lane);
    const auto held = aside.find(key);
    if (held == aside.end()) continue;
    followed.erase(key);
    if (who(s).empty()) continue;
    const auto to = now.find({s.event, s.round, s.heat, who(s)});
    followed[to != now.end() ? to->second : out_of_heat(s)] = held->second;
  }
  for (const Slot& s : after.slots) {
    if (who(s).empty()) continue;
    const auto back = followed.find(out_of_heat(s));
    if (back == followed.end()) continue;
    followed[TrackKey(s.event, s.round, s.heat, s.lane)] = back->second;
    followed.erase(back);
  }
  aside = std::move(followed);
}

}  // namespace

void NoteAside(RunModel& model, const Step& step, const Expect& expect, const MeetState& before,
               const MeetState& after) {
  // What the entries' saves left held aside in their heat, by bib: FollowSlots puts each on the
  // slot holding him.
  if (!expect.heat_aside.first.empty() && expect.applied && !expect.refused) {
    const std::string& heat = expect.heat_aside.first;
    std::erase_if(model.aside,
                  [&](const auto& held) { return held.first.compare(0, heat.size(), heat) == 0; });
    for (const auto& [key, values] : expect.heat_aside.second) model.aside[key] = values;
  }
  FollowSlots(model.aside, before, after);
  static const std::set<std::string> kSaves = {"time", "status", "remark", "pastestatus", "bib",
                                               "lane", "heat",   "paste",  "finetime",    "undo"};
  const OperatorModel& v = model.of(step.op);
  // An undo puts athletes back on rows and takes nobody aside.
  if (expect.applied && !expect.refused && v.node.size() >= 2 && v.node[1] == '4' &&
      kSaves.count(step.kind) && step.kind != "undo") {
    for (const auto& [key, values] : before.athletes) {
      if (values.rows > 0 && !after.athletes.count(key)) model.aside[key] = values;
    }
  }
  for (const auto& [key, values] : after.athletes) model.aside.erase(key);
}

void BackOnHisView(StepRun& run) {
  OperatorModel& v = run.view();
  Operator& op = run.op();
  if (v.node.size() >= 8) {
    const int32_t shown = std::stoi(v.node.substr(2));
    if (v.node[1] == '4') op.ShowTrack(shown, v.tab);
    if (v.node[1] == '2') op.ShowEntries(shown, v.tab);
    if (v.node[1] == '5') op.ShowField(shown);
  }
  v.Drawn();
}

void RaiseGenerations(RunModel& model, const std::set<std::string>& keys) {
  for (const std::string& k : keys) ++model.generation[k];
}

void WroteOutsideTheGrid(StepRun& run) {
  OperatorModel& v = run.view();
  if (!v.node.empty()) {
    run.op().Redraw();
    v.Drawn();
  }
}

namespace {

struct RoundForm {
  bool road = false;
  bool hand = false;
};

RoundForm FormOf(const MeetState& m, int32_t event, int round) {
  const auto it = m.events.find(event);
  if (it == m.events.end()) return {};
  const bool relay = it->second.kind == 1;
  return {!relay && it->second.time_display == 3,
          round >= 0 && round <= 2 && it->second.units[round] == 1};
}

}  // namespace

namespace {

// A typed time with its marks read as separators: ′ and ' as the minutes mark, ″ and 秒 as ",
// 時間 and 分 as ':'.
std::string MarksRead(const std::string& text) {
  static const std::pair<const char*, const char*> kMarks[] = {
      {"′", "'"}, {"″", "\""}, {"時間", ":"}, {"分", ":"}, {"秒", "\""}};
  std::string out = text;
  for (const auto& [mark, as] : kMarks) {
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at)) {
      out.replace(at, std::strlen(mark), as);
    }
  }
  return out;
}

// The hundredths of a time written with its marks (10"52, 0'10"52, 23:37"5): the groups before
// its last separator are hours, minutes and seconds, what follows it the fraction. nullopt for a
// time without a mark.
std::optional<int64_t> MarkedHundredths(const std::string& text) {
  const size_t last = text.find_last_of(":'\"");
  if (last == std::string::npos) return std::nullopt;
  int64_t seconds = 0;
  size_t from = 0;
  while (from < last) {
    const size_t end = text.find_first_of(":'\"", from);
    seconds = seconds * 60 + std::stoll(text.substr(from, end - from));
    from = end + 1;
  }
  const std::string fraction = text.substr(last + 1) + "00";
  return seconds * 100 + std::stoll(fraction.substr(0, 2));
}

}  // namespace

Opt StoredTime(const MeetState& m, int32_t event, int round, const std::string& typed,
               bool received) {
  if (typed.empty() || typed == "0" || !std::isdigit(static_cast<unsigned char>(typed[0]))) {
    return std::nullopt;
  }
  const RoundForm form = FormOf(m, event, round);
  std::string text = received ? typed : MarksRead(typed);
  try {
    // A time with its marks is read in hundredths, whatever the round's form.
    const std::optional<int64_t> marked = received ? std::nullopt : MarkedHundredths(text);
    if (marked) {
      char buf[24];
      std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(*marked / 100),
                    static_cast<long long>(*marked % 100));
      text = buf;
      if (form.road) received = true;  // its digits are no h mm ss
    }
    const size_t dot = text.find('.');
    if (form.road && !received) {
      // A typed road time's point parts minutes from seconds: its digits are h mm ss.
      std::string digits;
      for (char c : text) {
        if (c != '.') digits += c;
      }
      return std::stoll(digits);
    }
    if (form.hand && !received && dot != std::string::npos && text.size() - dot == 2) {
      // "s.t": seconds and tenths.
      const int64_t tenths = std::stoll(text.substr(0, dot)) * 10 + (text[dot + 1] - '0');
      const int64_t secs = tenths / 10;
      return secs / 60 * 1000 + secs % 60 * 10 + tenths % 10;
    }
    int64_t hundredths = 0;
    if (dot == std::string::npos) {
      hundredths = std::stoll(text);
    } else {
      const std::string fraction = text.substr(dot + 1) + "00";
      hundredths = std::stoll(text.substr(0, dot)) * 100 + std::stoll(fraction.substr(0, 2));
    }
    if (form.road) {
      const int64_t secs = (hundredths + 99) / 100;
      return secs / 3600 * 10000 + secs / 60 % 60 * 100 + secs % 60;
    }
    if (form.hand) {
      const int64_t tenths = (hundredths + 9) / 10;
      const int64_t secs = tenths / 10;
      return secs / 60 * 1000 + secs % 60 * 10 + tenths % 10;
    }
    const int64_t secs = hundredths / 100;
    return secs / 60 * 10000 + secs % 60 * 100 + hundredths % 100;
  } catch (...) {
    return std::nullopt;
  }
}

std::string TypedTime(const MeetState& m, int32_t event, int round, int hundredths, bool digits,
                      int marks) {
  const RoundForm form = FormOf(m, event, round);
  char buf[48];
  if (form.road) {
    const int secs = (hundredths + 99) / 100;
    const int tenths = (hundredths + 9) / 10;
    if (marks % 4 == 1) {
      std::snprintf(buf, sizeof buf, "%d分%02d秒", secs / 60, secs % 60);
    } else if (marks % 4 == 2) {
      std::snprintf(buf, sizeof buf, "%d時間%02d分%02d秒", secs / 3600, secs / 60 % 60, secs % 60);
    } else if (marks % 4 == 3) {
      // Tenths, which the race rounds up to its whole seconds.
      std::snprintf(buf, sizeof buf, "%d分%02d秒%d", tenths / 600, tenths / 10 % 60, tenths % 10);
    } else {
      std::snprintf(buf, sizeof buf, "%d", secs / 3600 * 10000 + secs / 60 % 60 * 100 + secs % 60);
    }
  } else if (form.hand) {
    const int tenths = (hundredths + 9) / 10;
    const int secs = tenths / 10, t = tenths % 10;
    static const char* const kForms[] = {"%d.%d", "%d″%d", "%d秒%d", "%d\"%d"};
    if (marks % 6 >= 4) {
      std::snprintf(buf, sizeof buf, marks % 6 == 4 ? "%d′%02d″%d" : "%d分%02d秒%d", secs / 60,
                    secs % 60, t);
    } else {
      std::snprintf(buf, sizeof buf, kForms[marks % 6], secs, t);
    }
  } else if (digits && DigitsTyped(m, event, round)) {
    std::snprintf(buf, sizeof buf, "%d", hundredths);
  } else {
    const int secs = hundredths / 100, f = hundredths % 100;
    static const char* const kForms[] = {"%d.%02d", "%d″%02d", "%d秒%02d", "%d\"%02d"};
    if (marks % 6 >= 4) {
      std::snprintf(buf, sizeof buf, marks % 6 == 4 ? "%d′%02d″%02d" : "%d分%02d秒%02d", secs / 60,
                    secs % 60, f);
    } else {
      std::snprintf(buf, sizeof buf, kForms[marks % 6], secs, f);
    }
  }
  return buf;
}

bool RoadRace(const MeetState& m, int32_t event) { return FormOf(m, event, 0).road; }

bool DigitsTyped(const MeetState& m, int32_t event, int round) {
  const auto it = m.events.find(event);
  return it != m.events.end() && it->second.time_display == 0 && round >= 0 && round <= 2 &&
         it->second.units[round] == 0;
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at = text.find(sep); at != std::string::npos; at = text.find(sep, from)) {
    out.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  out.push_back(text.substr(from));
  return out;
}

std::string Join(const std::vector<std::string>& parts, char sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(1, sep) : "") + parts[i];
  return out;
}

std::string StatusOf(const std::string& typed) {
  std::string t;
  for (char c : typed) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t.find_first_not_of(' ') == std::string::npos) return "";
  if (t == "dq" || t == "dsq") return "失格";
  if (t == "dns" || t == "-") return "欠場";
  if (t == "dnf" || t == "/") return "途棄";
  if (t == "--") return "棄権";
  if (t == "0" || t == "nm") return "記ﾅｼ";
  return typed;
}

Expect::Given& Give(StepRun& run, const AthleteKey& key) { return run.expect.given[key]; }

Expect::Given& GiveKeepingHisOwn(StepRun& run, const AthleteKey& key) {
  Expect::Given& g = Give(run, key);
  // One on no row brings back what the file kept aside for him, or nothing.
  const auto it = run.before.athletes.find(key);
  const auto& aside = run.model.aside;
  const auto kept = aside.find(key);
  const AthleteValues none;
  const AthleteValues& his = it != run.before.athletes.end() ? it->second
                             : kept != aside.end()           ? kept->second
                                                             : none;
  g.status = his.status;
  g.remark = his.remark;
  return g;
}

void GiveBack(StepRun& run, const std::map<AthleteKey, AthleteValues>& before) {
  for (const auto& [key, values] : before) {
    Expect::Given& g = Give(run, key);
    g.time = values.time;
    g.mark = values.mark;
    g.wind = values.wind;
    g.status = values.status;
    g.remark = values.remark;
  }
}

}  // namespace ryvale::soak
