// The steps an operator takes in the results and entry grids: a time, a status or a remark typed
// on an athlete, a bib or lane typed over, a whole heat typed down the grid, blocks pasted with
// and without the place and status columns, undo, the wind, the photo-finish device's heat, an
// entrant's bib retyped, and F5.

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "devices/frame_parser.h"
#include "devices/photo_finish.h"
#include "devices/photo_finish_dialogs.h"
#include "soak/soak_step_support.h"
#include "views/entry_view.h"
#include "views/individual_entry_grid.h"
#include "views/track_result_view.h"

namespace ryvale::soak {
namespace {

const std::vector<std::string> kGridKinds = {"time",    "status", "remark",      "bib",     "lane",
                                             "heat",    "paste",  "pastestatus", "undo",    "wind",
                                             "receive", "entry",  "redraw",      "finetime"};

const std::vector<std::string> kStatusWords = {"失格", "棄権", "途棄", "欠場", "記ﾅｼ",
                                               "",     "dq",   "dns",  ""};
const std::vector<std::string> kRemarks = {"追参", "PB", "参考記録", "オーバーゾーン", ""};

// "10.52" for 1052.
std::string TimeText(int hundredths) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d.%02d", hundredths / 100, hundredths % 100);
  return buf;
}

// A time of the event: 100m about 10 to 12 s, 200m 21 to 24 s, the relay 40 to 43 s.
int DrawTime(Rng& rng, const World& w, int32_t event) {
  if (event == w.ids.relay) return 4000 + rng.Below(300);
  if (event == w.ids.m200) return 2100 + rng.Below(300);
  return 1000 + rng.Below(200);
}

struct Heat {
  int32_t event;
  int round, heat;
};

// A heat of a track event holding result rows.
std::optional<Heat> DrawHeat(Rng& rng, const World& w, const MeetState& m) {
  std::vector<Heat> heats;
  for (int32_t ev : TrackEvents(m, w)) {
    for (const auto& [round, heat] : HeatsOf(m, ev)) heats.push_back({ev, round, heat});
  }
  if (heats.empty()) return std::nullopt;
  return heats[static_cast<size_t>(rng.Below(static_cast<int>(heats.size())))];
}

// The lanes of a heat whose slot holds somebody.
std::vector<int> EnteredLanes(const MeetState& m, const Heat& h) {
  std::vector<int> out;
  for (const Slot* s : EnteredSlots(m, h.event, h.round, h.heat)) out.push_back(s->lane);
  return out;
}

// The lanes of a heat's result rows, in screen order (0 for a row of nobody).
std::vector<int> RowLanes(const MeetState& m, const Heat& h) {
  std::vector<int> out;
  for (const ResultRow* r : HeatRows(m, h.event, h.round, h.heat)) {
    out.push_back(r->lane ? static_cast<int>(*r->lane) : 0);
  }
  return out;
}

Step Make(const std::string& kind, const World& w, const Heat& h, std::vector<std::string> more) {
  Step s{kind, 1, {EventName(w, h.event), std::to_string(h.round), std::to_string(h.heat)}};
  for (std::string& a : more) s.args.push_back(std::move(a));
  return s;
}

// The bib of the individual slot in `lane`; nothing for a relay team or an empty slot.
std::optional<int64_t> BibOfLane(const MeetState& m, const Heat& h, int lane) {
  const Slot* s = m.SlotOf(h.event, h.round, h.heat, lane);
  return s ? s->bib : std::nullopt;
}

}  // namespace

bool IsGridStep(const std::string& kind) {
  return std::find(kGridKinds.begin(), kGridKinds.end(), kind) != kGridKinds.end();
}

// ---- drawing ---------------------------------------------------------------------------------

std::optional<Step> DrawGridStep(Rng& rng, const World& w, const MeetState& m,
                                 const std::string& kind) {
  if (kind == "undo" || kind == "redraw") return Step{kind, 1, {}};
  const std::optional<Heat> h = DrawHeat(rng, w, m);
  if (!h) return std::nullopt;
  const bool relay = IsRelay(m, h->event);
  const std::vector<int> entered = EnteredLanes(m, *h);
  const std::vector<int> rows = RowLanes(m, *h);
  std::vector<int> placed;  // lanes on rows
  for (int l : rows) {
    if (l) placed.push_back(l);
  }
  if (kind == "finetime") {
    // A time in hundredths, as an electronic backup gives it, typed into a hand-timed round.
    if (placed.empty() || !m.events.at(h->event).units[h->round]) return std::nullopt;
    return Make(kind, w, *h,
                {std::to_string(rng.Pick(placed)), TimeText(DrawTime(rng, w, h->event))});
  }
  if (kind == "time" || kind == "status" || kind == "remark" || kind == "pastestatus") {
    if (placed.empty()) return std::nullopt;
    const int lane = rng.Pick(placed);
    std::string value;
    if (kind == "time") {
      value = rng.Chance(15) ? rng.Pick(std::vector<std::string>{"DNS", "dq", "0"})
                             : TypedTime(m, h->event, h->round, DrawTime(rng, w, h->event),
                                         rng.Chance(50), rng.Below(8));
    } else if (kind == "remark") {
      value = rng.Pick(kRemarks);
    } else {
      value = rng.Pick(kStatusWords);
    }
    return Make(kind, w, *h, {std::to_string(lane), value});
  }
  if (kind == "bib" || kind == "lane") {
    if (entered.empty() || rows.empty()) return std::nullopt;
    if (kind == "bib" && relay) return std::nullopt;
    const auto who = [&](int lane) {
      return kind == "bib" ? std::to_string(BibOfLane(m, *h, lane).value_or(0))
                           : std::to_string(lane);
    };
    std::vector<int> off;  // entered, on no row
    for (int l : entered) {
      if (std::find(rows.begin(), rows.end(), l) == rows.end()) off.push_back(l);
    }
    int first_free = 0;  // the first row of nobody after the last athlete
    for (size_t i = rows.size(); i > 0 && !rows[i - 1]; --i) first_free = static_cast<int>(i);
    std::vector<std::string> typed;
    const int way = rng.Below(3);
    if (way == 0 && placed.size() >= 2) {
      // Two runners' order corrected: each typed on the other's row.
      std::vector<int> at;
      for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]) at.push_back(static_cast<int>(i) + 1);
      }
      const int a = rng.Pick(at);
      int b = rng.Pick(at);
      if (a == b) b = at[(std::find(at.begin(), at.end(), a) - at.begin() + 1) % at.size()];
      typed = {std::to_string(a) + ":" + who(rows[size_t(b - 1)]),
               std::to_string(b) + ":" + who(rows[size_t(a - 1)])};
    } else if (!off.empty() && (way == 1 || placed.empty()) && first_free > 0) {
      // The next finisher, on the first row of nobody.
      typed = {std::to_string(first_free) + ":" + who(rng.Pick(off))};
    } else if (!off.empty() && !placed.empty()) {
      // Another runner in place of the one on a row, who leaves the heat's rows.
      std::vector<int> at;
      for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]) at.push_back(static_cast<int>(i) + 1);
      }
      typed = {std::to_string(rng.Pick(at)) + ":" + who(rng.Pick(off))};
    } else {
      return std::nullopt;
    }
    return Make(kind, w, *h, {Join(typed, ',')});
  }
  if (kind == "heat" || kind == "receive") {
    if (entered.empty()) return std::nullopt;
    std::vector<int> lanes = entered;
    // A row whose lane's slot holds nobody any more: the sheet has nobody there.
    if (!relay) {
      for (int& l : lanes)
        if (!BibOfLane(m, *h, l)) l = 0;
    }
    for (size_t i = lanes.size(); i > 1; --i) std::swap(lanes[i - 1], lanes[rng.Below(int(i))]);
    if (kind == "receive" && lanes.size() > 2 && rng.Chance(30)) lanes.pop_back();
    int t = DrawTime(rng, w, h->event);
    std::vector<std::string> parts;
    for (int lane : lanes) {
      // The device sends hundredths; the operator types the round's form.
      parts.push_back(std::to_string(lane) + ":" +
                      (kind == "receive"
                           ? TimeText(t)
                           : TypedTime(m, h->event, h->round, t, false, rng.Below(8))));
      t += rng.Chance(10) ? 0 : 1 + rng.Below(20);
    }
    return Make(kind, w, *h, {Join(parts, ',')});
  }
  if (kind == "paste") {
    if (rows.empty()) return std::nullopt;
    // The finish as the official sheet has it, pasted from the heat's first row over every row
    // holding somebody: the athletes on them and some not yet on a row, in a new order, and blank
    // lines where the sheet has nobody.
    std::vector<int> lanes = placed;
    for (int l : entered) {
      if (std::find(placed.begin(), placed.end(), l) == placed.end() && rng.Chance(50)) {
        lanes.push_back(l);
      }
    }
    // A row whose lane's slot holds nobody any more: the sheet has nobody there.
    if (!relay) {
      for (int& l : lanes)
        if (!BibOfLane(m, *h, l)) l = 0;
    }
    for (size_t i = lanes.size(); i > 1; --i) std::swap(lanes[i - 1], lanes[rng.Below(int(i))]);
    size_t last = 0;  // rows the block must cover
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i]) last = i + 1;
    }
    lanes.resize(std::min(rows.size(), std::max(lanes.size(), last)), 0);
    if (lanes.empty()) return std::nullopt;
    const bool with_place = rng.Chance(60);
    const bool with_status = rng.Chance(60);
    // The places as an official sheet gives them (a status's place empty or the next
    // finisher's, ties), or in the order they crossed the line, a status's row numbered with the
    // rest (the program moves those behind it up).
    const bool crossing = rng.Chance(30);
    std::vector<std::string> block;
    int t = DrawTime(rng, w, h->event);
    int place = 0;
    int given = 0;  // places given so far to rows without a status (crossing: to every row)
    bool after_status = false;
    for (size_t i = 0; i < lanes.size(); ++i) {
      std::vector<std::string> cells;
      if (!lanes[i]) {
        // A blank line.
        cells.assign((with_place ? 1 : 0) + (relay ? 0 : 1) + 2 + (with_status ? 1 : 0), "");
        block.push_back(Join(cells, ','));
        continue;
      }
      const std::string status = with_status && rng.Chance(20) ? rng.Pick(kStatusWords) : "";
      const bool placeless = !StatusOf(status).empty();
      if (with_place) {
        if (crossing) {
          cells.push_back(std::to_string(++given));
        } else if (placeless) {
          cells.push_back(rng.Chance(50) ? "" : std::to_string(given + 1));
        } else {
          // Ties now and then between two finishers: the next place after a tie is skipped.
          const bool tie = given > 0 && !after_status && rng.Chance(15);
          ++given;
          if (!tie) place = given;
          cells.push_back(std::to_string(place));
        }
      }
      after_status = placeless;
      if (!relay) cells.push_back(std::to_string(BibOfLane(m, *h, lanes[i]).value_or(0)));
      cells.push_back(std::to_string(lanes[i]));
      cells.push_back(TypedTime(m, h->event, h->round, t, false, rng.Below(8)));
      if (with_status) cells.push_back(status);
      t += 1 + rng.Below(20);
      block.push_back(Join(cells, ','));
    }
    return Make(kind, w, *h,
                {"1",
                 with_place ? "CHAKU"
                 : relay    ? "LANE"
                            : "NUMBER",
                 Join(block, '|')});
  }
  if (kind == "wind") {
    if (IsRelay(m, h->event) || !m.events.at(h->event).wind) return std::nullopt;
    const int wind = rng.Below(41) - 20;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%+.1f", wind / 10.0);
    return Make(kind, w, *h, {buf});
  }
  if (kind == "entry") {
    if (relay) return std::nullopt;
    // A competitor of the master not entered in the round into a slot, or two entrants' slots
    // exchanged.
    std::vector<int> bibs;
    for (int lane = 1; lane <= kLanes; ++lane) {
      bibs.push_back(static_cast<int>(BibOfLane(m, *h, lane).value_or(0)));
    }
    const int a = 1 + rng.Below(kLanes);
    std::vector<std::string> typed;
    if (rng.Chance(50)) {
      std::set<int64_t> taken;
      for (const Slot& s : m.slots) {
        if (s.event == h->event && s.round == h->round && s.bib) taken.insert(*s.bib);
      }
      const int first = h->event == w.ids.m200 ? 401 : 101;
      const int last = h->event == w.ids.m200 ? 408 : 124;
      for (int bib = first + rng.Below(last - first + 1), n = 0; n <= last - first;
           ++n, bib = bib == last ? first : bib + 1) {
        if (!taken.count(bib)) {
          typed = {std::to_string(a) + ":" + std::to_string(bib)};
          break;
        }
      }
      if (typed.empty()) return std::nullopt;
    } else {
      // Named by the lanes, so that a replay whose earlier steps were dropped exchanges whoever
      // stands in them then, never a bib into a second slot.
      const int b = 1 + (a + rng.Below(kLanes - 1)) % kLanes;
      if (!bibs[size_t(a - 1)] || !bibs[size_t(b - 1)]) return std::nullopt;
      typed = {"swap:" + std::to_string(a) + ":" + std::to_string(b)};
    }
    return Make(kind, w, *h, {Join(typed, ',')});
  }
  return std::nullopt;
}

// ---- running ---------------------------------------------------------------------------------

namespace {

struct Target {
  int32_t event = 0;
  int round = 0, heat = 0;
  bool relay = false;
};

std::optional<Target> TargetOf(StepRun& run) {
  Target t;
  t.event = EventByName(run.world, run.arg(0));
  t.round = run.num(1);
  t.heat = run.num(2);
  const int kind = EventKind(run.before, t.event);
  if (t.event == 0 || (kind != 0 && kind != 1)) return std::nullopt;
  t.relay = kind == 1;
  return t;
}

std::string RoundKey(const Target& t, const char* what) {
  return std::to_string(t.event) + "/" + std::to_string(t.round) + "/" + what;
}
std::string HeatKey(const Target& t) {
  return std::to_string(t.event) + "/" + std::to_string(t.round) + "/H" + std::to_string(t.heat);
}

void FollowEntries(StepRun& run, const Target& t, const std::vector<std::pair<int, Opt>>& saves,
                   bool undo);

// The heat's athletes as the step found them, for undo once the save is made.
void KeepForUndo(StepRun& run, const Target& t, int presses = 1) {
  if (run.expect.refused || !run.expect.applied) return;
  UndoEntry e;
  e.before = HeatAthletes(run.before, t.event, t.round, t.heat);
  e.heat = HeatKey(t);
  e.presses = presses;
  run.expect.undo = std::move(e);
}

// Whether a box came up during the step: a refusal the operator reads before typing on.
bool StoppedByABox(StepRun& run) { return !run.world.prompter.messages.empty(); }

// A save the operator types into the heat's results: the round on screen, and the save expected
// to be refused when the view went stale, else to write the heat.
void PrepareResultSave(StepRun& run, const Target& t) {
  ShowResults(run, t.event, t.round);
  if (SaveExpected(run, RoundKey(t, "R"))) run.expect.writes.insert(HeatKey(t));
}

int Col(StepRun& run, const char* key) { return run.op().Grid().ColIndex(key); }

void TypeOnAthlete(StepRun& run, const Target& t) {
  const int lane = run.num(3);
  const ResultRow* row = RowOfLane(run.before, t.event, t.round, t.heat, lane);
  if (!row) {
    run.expect.applied = false;
    return;
  }
  const AthleteKey key = TrackKey(t.event, t.round, t.heat, lane);
  const std::string& value = run.arg(4);
  const std::string& kind = run.step.kind;
  PrepareResultSave(run, t);
  if (!run.expect.refused) {
    Expect::Given& g = Give(run, key);
    if (kind == "finetime") {
      // Rounded up to the round's tenths as the device's time is, or refused by name. A road
      // race reads it as any time typed there: its point parts minutes from seconds, as the
      // results page documents, so 23.37 is 23:37 (and 21.75 refused), never 23.37 s.
      g.time = StoredTime(run.before, t.event, t.round, value, !RoadRace(run.before, t.event));
      run.expect.refusal_allowed = true;
    } else if (kind == "time") {
      g.time = StoredTime(run.before, t.event, t.round, value);
      if (!g.time->has_value()) g.status = StatusOf(value);
      // Digits alone take from the time shown above them in the heat the places they lack (a
      // road time typed under a finer time read there as minutes).
      const editing::GridModel& grid = run.op().Grid();
      const int at = run.op().RowOfId(row->id);
      const int kumi = Col(run, "KUMI");
      if (g.time->has_value() && value.find_first_not_of("0123456789") == std::string::npos &&
          at - 1 >= grid.FixedRows() && kumi >= 0 &&
          grid.TextMatrix(at - 1, kumi) == grid.TextMatrix(at, kumi)) {
        std::string above;
        for (const char c : grid.TextMatrix(at - 1, Col(run, "REC")))
          if (std::isdigit(static_cast<unsigned char>(c))) above += c;
        if (above.size() > value.size())
          g.time = std::stoll(above.substr(0, above.size() - value.size()) + value);
      }
    } else if (kind == "remark") {
      g.remark = value;
    } else {
      g.status = StatusOf(value);
    }
  }
  const int grid_row = run.op().RowOfId(row->id);
  const int col = Col(run, kind == "time" || kind == "finetime" ? "REC"
                           : kind == "remark"                   ? "BIKO"
                                                                : "SK");
  if (kind == "pastestatus") {
    run.op().Paste(grid_row, col, value + "\r");
  } else {
    run.op().Type(grid_row, col, value);
  }
  KeepForUndo(run, t);
}

// "a:b,c:d": pairs of numbers (a row's position and what is typed on it, a lane and a time ...).
std::vector<std::pair<int, std::string>> Pairs(const std::string& text) {
  std::vector<std::pair<int, std::string>> out;
  for (const std::string& part : Split(text, ',')) {
    const size_t colon = part.find(':');
    if (colon == std::string::npos) continue;
    try {
      out.push_back({std::stoi(part.substr(0, colon)), part.substr(colon + 1)});
    } catch (...) {
    }
  }
  return out;
}

// Bibs or lanes typed over rows, one after another: each athlete named comes onto his row with
// his own status and remark and takes the row's time and place; whoever stood on a row and stands
// on none afterwards has left the heat's rows.
void TypeOverRows(StepRun& run, const Target& t) {
  const bool bib = run.step.kind == "bib";
  const auto typed = Pairs(run.arg(3));
  const auto rows = HeatRows(run.before, t.event, t.round, t.heat);
  if (typed.empty() || (bib && t.relay)) {
    run.expect.applied = false;
    return;
  }
  // The heat's rows as the typing leaves them: position -> lane.
  std::map<int, int64_t> lane_at;
  for (const ResultRow* r : rows) lane_at[r->position] = r->lane.value_or(0);
  // A road race's lane column holds the runners' rows, no lanes.
  const auto ev = run.before.events.find(t.event);
  if (!bib && (ev == run.before.events.end() || ev->second.time_display == 3)) {
    run.expect.applied = false;
    return;
  }
  for (const auto& [position, what] : typed) {
    if (!lane_at.count(position)) {
      run.expect.applied = false;
      return;
    }
    // A row of nobody takes the next finisher: every row above it holds somebody.
    for (int above = 1; !lane_at[position] && above < position; ++above) {
      if (!lane_at[above]) {
        run.expect.applied = false;
        return;
      }
    }
    int64_t lane = -1;
    if (bib) {
      for (const Slot* s : EnteredSlots(run.before, t.event, t.round, t.heat)) {
        if (s->bib && std::to_string(*s->bib) == what) lane = s->lane;
      }
    } else {
      try {
        lane = std::stoll(what);
      } catch (...) {
      }
      if (!run.before.SlotOf(t.event, t.round, t.heat, lane)) lane = -1;
    }
    if (lane < 0) {
      run.expect.applied = false;
      return;
    }
    lane_at[position] = lane;
  }
  // The program keeps a runner typed onto a second row on both until one is typed over, and the
  // heat/lane checker shows it; a step drawn as a correction but replayed on other rows (a run
  // shrunk) would leave him there, which is the operator's unfinished typing, not a result.
  std::set<int64_t> once;
  for (const auto& [position, lane] : lane_at) {
    if (lane && !once.insert(lane).second) {
      run.expect.applied = false;
      return;
    }
  }
  PrepareResultSave(run, t);
  if (!run.expect.refused) {
    for (const ResultRow* r : rows) {
      const int64_t now = lane_at[r->position];
      if (r->lane && *r->lane != now) {
        run.expect.displaced.insert(TrackKey(t.event, t.round, t.heat, *r->lane));
      }
      if (!now || r->lane == now) continue;
      Expect::Given& g = GiveKeepingHisOwn(run, TrackKey(t.event, t.round, t.heat, now));
      g.time = r->time;
      // A status or remark typed on a row of nobody (no lane, or a lane whose slot is empty)
      // is for whoever is typed onto it next (docs/results-and-device.md).
      const Slot* slot = r->lane ? run.before.SlotOf(t.event, t.round, t.heat, *r->lane) : nullptr;
      if (!slot || (t.relay ? slot->team.empty() : !slot->bib)) {
        if (!r->status.empty()) g.status = r->status;
        const std::string words = OperatorsWords(r->remark, run.before.records);
        if (!words.empty()) g.remark = words;
      }
    }
  }
  const int col = Col(run, bib ? "NUMBER" : "LANE");
  for (const auto& [position, what] : typed) {
    const ResultRow* row = RowAt(run.before, t.event, t.round, t.heat, position);
    run.op().Type(run.op().RowOfId(row->id), col, what);
    // A refusal draws the view again: the operator reads it and types nothing more.
    if (StoppedByABox(run)) break;
  }
  KeepForUndo(run, t, static_cast<int>(typed.size()));
}

// "lane:time,lane:time": the lanes and the times they are given.
std::vector<std::pair<int, std::string>> LaneTimes(const std::string& text) { return Pairs(text); }

// Every athlete of the heat typed down the grid in the order he finished, then the times: each
// keeps his status and remark, and takes the time typed beside him.
void TypeHeat(StepRun& run, const Target& t) {
  const auto lanes = LaneTimes(run.arg(3));
  const auto rows = HeatRows(run.before, t.event, t.round, t.heat);
  // A lane of nobody (a replay whose steps drew a heat other than the one it names) types no
  // one onto its row.
  const bool nobody = std::any_of(lanes.begin(), lanes.end(), [&](const auto& lt) {
    const Slot* s = run.before.SlotOf(t.event, t.round, t.heat, lt.first);
    return !t.relay && (!s || !s->bib);
  });
  if (lanes.empty() || lanes.size() > rows.size() || nobody) {
    run.expect.applied = false;
    return;
  }
  PrepareResultSave(run, t);
  if (!run.expect.refused) {
    for (const auto& [lane, time] : lanes) {
      GiveKeepingHisOwn(run, TrackKey(t.event, t.round, t.heat, lane)).time =
          StoredTime(run.before, t.event, t.round, time);
    }
    for (const ResultRow* r : rows) {
      if (r->lane) run.expect.displaced.insert(TrackKey(t.event, t.round, t.heat, *r->lane));
    }
  }
  const int id_col = t.relay ? Col(run, "LANE") : Col(run, "NUMBER");
  for (size_t i = 0; i < lanes.size(); ++i) {
    const int grid_row = run.op().RowOfId(rows[i]->id);
    std::string who = std::to_string(lanes[i].first);
    if (!t.relay) {
      const Slot* s = run.before.SlotOf(t.event, t.round, t.heat, lanes[i].first);
      who = s && s->bib ? std::to_string(*s->bib) : "";
    }
    if (!run.op().Type(grid_row, id_col, who) || StoppedByABox(run)) break;
  }
  if (!StoppedByABox(run)) {
    // The rows after the last finisher hold nobody.
    for (size_t i = lanes.size(); i < rows.size(); ++i) {
      if (rows[i]->lane) run.op().Type(run.op().RowOfId(rows[i]->id), id_col, "");
    }
    for (size_t i = 0; i < lanes.size(); ++i) {
      run.op().Type(run.op().RowOfId(rows[i]->id), Col(run, "REC"), lanes[i].second);
    }
  }
  // Undo takes back the last save only: the heat is no longer what one undo restores.
  run.view().undo.clear();
}

// A block pasted from the first row of the heat on, from the place column or from the bib (lane)
// column, with or without the status column: each athlete it names takes its time, the status
// it gives when it has that column, else keeps his own; his remark stays his.
void PasteBlock(StepRun& run, const Target& t) {
  const int position = run.num(3);
  const std::string& first = run.arg(4);
  const std::vector<std::string> lines = Split(run.arg(5), '|');
  const auto rows = HeatRows(run.before, t.event, t.round, t.heat);
  const ResultRow* top = RowAt(run.before, t.event, t.round, t.heat, position);
  if (!top || lines.empty() || position - 1 + lines.size() > rows.size()) {
    run.expect.applied = false;
    return;
  }
  const int lead = first == "CHAKU" ? 1 : 0;  // the place cell before the bib or lane
  const int who = t.relay ? 0 : 1;            // the bib cell
  // A bib not that of its lane's slot (a replay whose steps left the slot another athlete or
  // none) names nobody the block means.
  for (const std::string& line : lines) {
    const std::vector<std::string> cells = Split(line, ',');
    const size_t lane_at = static_cast<size_t>(lead + who);
    if (t.relay || cells.size() <= lane_at || cells[lane_at].empty()) continue;
    const Slot* s = run.before.SlotOf(t.event, t.round, t.heat, std::stoi(cells[lane_at]));
    if (!s || !s->bib || std::to_string(*s->bib) != cells[lane_at - 1]) {
      run.expect.applied = false;
      return;
    }
  }
  PrepareResultSave(run, t);
  std::string clip;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> cells = Split(lines[i], ',');
    const size_t lane_at = static_cast<size_t>(lead + who);
    if (cells.size() < lane_at + 2) {
      run.expect.applied = false;
      return;
    }
    const bool with_status = cells.size() > lane_at + 2;
    const ResultRow* under = rows[static_cast<size_t>(position - 1) + i];
    if (cells[lane_at].empty()) {
      // A blank line: whoever stood on the row leaves it.
      if (under->lane)
        run.expect.displaced.insert(TrackKey(t.event, t.round, t.heat, *under->lane));
      clip += Join(cells, '\t') + "\r";
      continue;
    }
    if (!run.expect.refused) {
      const int lane = std::stoi(cells[lane_at]);
      Expect::Given& g = GiveKeepingHisOwn(run, TrackKey(t.event, t.round, t.heat, lane));
      g.time = StoredTime(run.before, t.event, t.round, cells[lane_at + 1]);
      if (with_status) g.status = StatusOf(cells[lane_at + 2]);
      if (under->lane && *under->lane != lane) {
        run.expect.displaced.insert(TrackKey(t.event, t.round, t.heat, *under->lane));
      }
    }
    clip += Join(cells, '\t') + "\r";
  }
  // An athlete the block names twice, or names on one row while he stands on another outside
  // it, is the operator's muddle: drawn blocks never do that.
  run.op().Paste(run.op().RowOfId(top->id), Col(run, first.c_str()), clip);
  KeepForUndo(run, t);
}

void UndoLast(StepRun& run) {
  OperatorModel& v = run.view();
  if (v.undo.empty() || v.node.empty()) {
    // Nothing this operator changed since his view was drawn.
    run.expect.applied = false;
    return;
  }
  UndoEntry e = v.undo.back();
  v.undo.pop_back();
  if (e.heat.size() > 2 && e.heat.compare(e.heat.size() - 2, 2, "/F") == 0) {
    // The field event: every jumper as he was before the change.
    if (!SaveExpected(run, e.heat)) {
      run.op().Undo();
      return;
    }
    if (run.model.generation[e.heat] != e.generation) {
      run.expect.rebuilt.insert(e.heat);
    } else {
      GiveBack(run, e.before);
    }
    for (int i = 0; i < e.presses; ++i) run.op().Undo();
    return;
  }
  // "event/round/Hheat"
  const int32_t event = std::stoi(e.heat);
  const size_t s1 = e.heat.find('/');
  const int round = std::stoi(e.heat.substr(s1 + 1));
  const int heat = std::stoi(e.heat.substr(e.heat.find("/H") + 2));
  const Target t{event, round, heat, IsRelay(run.before, event)};
  const bool entries = !e.slot_bibs.empty();
  if (!SaveExpected(run, RoundKey(t, entries ? "E" : "R"))) {
    run.op().Undo();
    return;
  }
  run.expect.writes.insert(e.heat);
  if (run.model.generation[e.heat] != e.generation) {
    // Written since by somebody: what the undo puts back is not the model's to say.
    run.expect.rebuilt.insert(std::to_string(event) + "/" + std::to_string(round));
  } else if (entries) {
    run.expect.slot_bibs = e.slot_bibs;
    if (!e.entries_undone.empty()) FollowEntries(run, t, e.entries_undone, true);
  } else {
    // Every athlete of the heat as he was before the change.
    GiveBack(run, e.before);
    for (const auto& [key, values] : HeatAthletes(run.before, event, round, heat)) {
      if (!e.before.count(key)) run.expect.displaced.insert(key);
    }
  }
  for (int i = 0; i < e.presses; ++i) run.op().Undo();
}

// The heat's wind typed into the wind grid beside the results: no athlete's value changes.
void TypeWind(StepRun& run, const Target& t) {
  const auto ev = run.before.events.find(t.event);
  if (t.relay || ev == run.before.events.end() || !ev->second.wind) {
    run.expect.applied = false;
    return;
  }
  PrepareResultSave(run, t);
  editing::GridModel& w = run.op().Grid(1);
  for (int r = w.FixedRows(); r < w.Rows(); ++r) {
    if (std::atoi(w.TextMatrix(r, views::wind_col::kKumi).c_str()) == t.heat) {
      run.op().Type(r, views::wind_col::kWind, run.arg(3), 1);
      run.view().undo.clear();
      return;
    }
  }
  run.expect.failure = "the wind grid shows no row of heat " + std::to_string(t.heat);
}

}  // namespace

bool MakeNextRace(StepRun& run, int32_t event, int round, int heat) {
  Database& db = run.op().db();
  devices::RunningOrder order(db);
  order.ListRefresh(0);
  int at = -1;
  const std::vector<devices::StraightRound> rounds = devices::StraightRounds(db, 0);
  for (size_t i = 0; i < rounds.size(); ++i) {
    if (rounds[i].event_id == event && rounds[i].round == round) at = static_cast<int>(i);
  }
  if (at < 0) return false;
  const int64_t status_id = rounds[static_cast<size_t>(at)].status_id;
  while (at > 0) at = order.MoveUp(at);
  order.Apply();
  devices::ReceptionStatus status(db);
  status.RefreshScreen(0);
  std::vector<int> earlier, target;
  for (size_t i = 0; i < status.lines().size(); ++i) {
    const devices::HeatLine& l = status.lines()[i];
    if (l.id != status_id) continue;
    if (l.heat < heat) earlier.push_back(static_cast<int>(i));
    if (l.heat == heat) target.push_back(static_cast<int>(i));
  }
  if (!earlier.empty()) status.JokyoSet(earlier, 1);
  status.RefreshScreen(0);
  status.JokyoSet(target, 0);
  return true;
}

void SendToDevice(StepRun& run, int32_t event, int round, int heat,
                  const devices::ReceivedBlock& block) {
  devices::PhotoFinishLink link(run.op().db());
  link.straight = 0;
  link.GetNextShumoku();
  if (link.next.EventId != event || link.next.Round != round || link.next.Heat != heat) {
    run.expect.failure =
        "the next race is not the heat made next: " + std::to_string(link.next.EventId) + " " +
        std::to_string(link.next.Round) + " " + std::to_string(link.next.Heat);
    return;
  }
  Operator& op = run.op();
  link.ResultsStored = [&](int32_t shown) {
    if (!devices::ShowsTrackResultsOf(op.editor().view.CurrentNodeKey, shown)) return;
    op.editor().RedrawForReception([&] { op.Redraw(); });
  };
  link.ctlSlitVideo1_DataGet(block);
  // The receiving operator's view is drawn again; his undo no longer holds.
  if (run.view().node == NodeKey('4', event)) run.view().Drawn();
}

namespace {

// What the device sends a road race for a time of the step ("s.hh"): with its minutes, and its
// hours past the hour, written ("0:23.36", "1:02:05.50"), as a road race reads a time typed or
// received, where a point alone parts minutes from seconds (23.36 is 23:36).
std::string RoadDeviceTime(const std::string& text) {
  const size_t dot = text.find('.');
  try {
    const int64_t secs = std::stoll(text.substr(0, dot));
    const std::string fraction =
        dot == std::string::npos ? std::string() : "." + text.substr(dot + 1);
    char buf[48];
    if (secs >= 3600) {
      std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(secs / 3600),
                    static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
    } else {
      std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(secs / 60),
                    static_cast<long long>(secs % 60));
    }
    return buf + fraction;
  } catch (...) {
    return text;
  }
}

// The photo-finish device sends the heat: the round put first in the running order, the heats
// before it marked received and this one not, as the operator does in the photo-finish dialogs.
void Receive(StepRun& run, const Target& t) {
  const auto lanes = LaneTimes(run.arg(3));
  if (lanes.empty() || !MakeNextRace(run, t.event, t.round, t.heat)) {
    run.expect.applied = false;
    return;
  }

  const bool road = RoadRace(run.before, t.event);
  std::string frames = "S\n";
  for (size_t i = 0; i < lanes.size(); ++i) {
    frames += "R," + std::to_string(i + 1) + "," + std::to_string(lanes[i].first) + ",," +
              (road ? RoadDeviceTime(lanes[i].second) : lanes[i].second) + "\n";
  }
  frames += "E," + std::to_string(lanes.size()) + "\n";
  devices::LineFrameParser parser;
  parser.Feed(frames);
  devices::ReceivedBlock block;
  if (!parser.TakeBlock(block)) {
    run.expect.applied = false;
    return;
  }
  // Each athlete the device sends takes his place and time and keeps his remark and his status,
  // but for a status a time contradicts (欠場, 棄権, 途棄, 記ﾅｼ): a disqualified runner crosses the
  // line. Those on rows it does not send stay on the rows after them, without a time.
  // One it brings back from no row (held aside) is as one on his row: he brings what he owns. One
  // held aside it does not send stays aside.
  const auto own = [&](const AthleteKey& key) -> const AthleteValues* {
    const auto his = run.before.athletes.find(key);
    if (his != run.before.athletes.end()) return &his->second;
    const auto held = run.model.aside.find(key);
    return held != run.model.aside.end() ? &held->second : nullptr;
  };
  for (const auto& [lane, time] : lanes) {
    const AthleteKey key = TrackKey(t.event, t.round, t.heat, lane);
    Expect::Given& g = Give(run, key);
    const AthleteValues* his = own(key);
    g.status = his ? his->status : "";
    g.remark = his ? his->remark : "";
    g.time = StoredTime(run.before, t.event, t.round, time, true);
    if (*g.status != "失格") g.status = "";
  }
  for (const ResultRow* r : HeatRows(run.before, t.event, t.round, t.heat)) {
    if (!r->lane) continue;
    const AthleteKey key = TrackKey(t.event, t.round, t.heat, *r->lane);
    if (run.expect.given.count(key)) continue;
    Expect::Given& g = Give(run, key);
    g.time = Opt();
    g.status = r->status;
    // One called present at the roll call is no longer absent.
    const Slot* slot = run.before.SlotOf(t.event, t.round, t.heat, *r->lane);
    if (slot && slot->roll_call == "出場" && r->status == "欠場") g.status = "";
    g.remark = OperatorsWords(r->remark, run.before.records);
  }
  run.expect.writes.insert(RoundKey(t, "R"));
  run.expect.writes.insert(HeatKey(t));
  SendToDevice(run, t.event, t.round, t.heat, block);
}

// "swap:a:b", the entrants of lanes a and b exchanged: each typed into the other's slot.
std::vector<std::pair<int, std::string>> Exchanged(const MeetState& m, const Target& t,
                                                   const std::string& text) {
  const std::vector<std::string> parts = Split(text, ':');
  if (parts.size() != 3 || parts[0] != "swap") return {};
  std::vector<std::pair<int, std::string>> typed;
  try {
    const int a = std::stoi(parts[1]), b = std::stoi(parts[2]);
    const Slot* sa = m.SlotOf(t.event, t.round, t.heat, a);
    const Slot* sb = m.SlotOf(t.event, t.round, t.heat, b);
    if (a == b || !sa || !sb || !sa->bib || !sb->bib) return {};
    typed = {{a, std::to_string(*sb->bib)}, {b, std::to_string(*sa->bib)}};
  } catch (...) {
  }
  return typed;
}

// What the entries' saves of one heat give its athletes, one save after another (a bib typed
// into a slot, or put back by an undo), as a bib typed over a row of the results does: each
// athlete's status and remark go with him (to each row he is put on while another still shows
// him), one coming from no row brings what the file holds aside for him or nothing, one left on no
// row holds his aside; times stay on the rows. A bib typed over an entrant from outside the
// master (マスタ外) that finds nobody in the event's master (and any an undo puts back there)
// corrects his bib: the same athlete, holding what he holds under his new bib. Each row's values
// are given, and what is held aside in the heat afterwards is noted for NoteAside.
void FollowEntries(StepRun& run, const Target& t, const std::vector<std::pair<int, Opt>>& saves,
                   bool undo) {
  struct Own {
    std::string status, remark;
  };
  std::map<int, Opt> slot;      // lane -> bib
  std::map<int, bool> outside;  // lane -> the entrant is from outside the master
  Database& db = run.op().db();
  for (const Slot& s : run.before.slots) {
    if (s.relay || s.event != t.event || s.round != t.round || s.heat != t.heat) continue;
    slot[s.lane] = s.bib;
    outside[s.lane] =
        db.QueryInt("SELECT IFNULL([マスタ外], 0) FROM [マスタ_エントリー] WHERE [ID] = ?", s.id)
            .value_or(0) != 0;
  }
  const auto in_master = [&](const Opt& bib) {
    return bib && db.QueryInt(
                        "SELECT 1 FROM [マスタ_競技者詳細] WHERE [マスタID] = (SELECT"
                        " [使用マスタID] FROM [マスタ_実施競技] WHERE [ID] = ?) AND"
                        " [ナンバー] = ? AND [無効] = 0",
                        t.event, *bib)
                      .has_value();
  };
  std::vector<int> lanes;  // the lanes of the heat's rows, in screen order
  std::map<int, Own> row;  // by lane
  for (const ResultRow* r : HeatRows(run.before, t.event, t.round, t.heat)) {
    if (!r->lane) continue;
    const AthleteKey key = TrackKey(t.event, t.round, t.heat, *r->lane);
    const AthleteValues& v = run.before.athletes.at(key);
    if (v.rows > 1) {
      // One lane on two rows: not the model's to follow.
      run.expect.rebuilt.insert(std::to_string(t.event) + "/" + std::to_string(t.round));
      return;
    }
    lanes.push_back(static_cast<int>(*r->lane));
    row[static_cast<int>(*r->lane)] = {v.status, v.remark};
  }
  // What the file holds aside in the heat, by bib: kept under his bib, or on a slot of no row.
  const std::string prefix =
      std::to_string(t.event) + "/" + std::to_string(t.round) + "/" + std::to_string(t.heat) + "/";
  std::map<int64_t, Own> held;
  for (const auto& [key, values] : run.model.aside) {
    if (key.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = key.substr(prefix.size());
    Opt bib;
    if (rest.rfind('#', 0) == 0) {
      bib = std::stoll(rest.substr(1));
    } else if (const auto s = slot.find(std::stoi(rest)); s != slot.end()) {
      bib = s->second;
    }
    if (bib) held[*bib] = {values.status, values.remark};
  }
  const auto on_rows = [&] {
    std::map<int64_t, std::vector<int>> on;  // bib -> lanes of his rows, in screen order
    for (const int lane : lanes)
      if (slot[lane]) on[*slot[lane]].push_back(lane);
    return on;
  };
  // His values on `rows` of `values`: those of the first with a status, else of the first.
  const auto carried = [](const std::map<int, Own>& values, const std::vector<int>& rows,
                          int* from) {
    *from = rows.front();
    for (const int lane : rows) {
      if (!values.at(lane).status.empty()) {
        *from = lane;
        break;
      }
    }
    return values.at(*from);
  };
  for (const auto& [lane, bib] : saves) {
    const std::map<int64_t, std::vector<int>> was_on = on_rows();
    const std::map<int, Own> row_was = row;
    const Opt named_before = slot[lane];
    slot[lane] = bib;
    const std::map<int64_t, std::vector<int>> is_on = on_rows();
    if (named_before != bib && outside[lane] && (undo || !in_master(bib))) {
      // His bib corrected: the rows stay as they are.
      if (named_before && bib && held.count(*named_before)) {
        held[*bib] = held[*named_before];
        held.erase(*named_before);
      }
      for (const auto& [who, now] : is_on) held.erase(who);
      continue;
    }
    if (!undo) outside[lane] = false;
    const auto holds = [](const std::vector<int>& v, int lane) {
      return std::find(v.begin(), v.end(), lane) != v.end();
    };
    for (const auto& [who, now] : is_on) {
      const auto w = was_on.find(who);
      const std::vector<int> had = w == was_on.end() ? std::vector<int>{} : w->second;
      if (had == now) continue;
      std::optional<Own> own;
      int from = 0;
      if (!had.empty()) {
        own = carried(row_was, had, &from);
      } else if (const auto h = held.find(who); h != held.end()) {
        own = h->second;
      }
      std::vector<int> onto;
      for (const int l : now)
        if (!holds(had, l)) onto.push_back(l);
      if (onto.empty() && from != 0 && !holds(now, from) &&
          std::none_of(now.begin(), now.end(), [&](int l) { return !row[l].status.empty(); })) {
        onto.push_back(now.front());
      }
      for (const int l : onto) {
        // A status or remark typed on a row of nobody is for whoever comes onto it.
        const bool nobodys = l == lane ? !named_before : !slot[l];
        if (!(nobodys && !row_was.at(l).status.empty())) row[l].status = own ? own->status : "";
        if (!(nobodys && !row_was.at(l).remark.empty())) row[l].remark = own ? own->remark : "";
      }
    }
    // A row left to nobody holds none of its athlete's.
    if (named_before && !bib && row.count(lane)) row[lane] = {};
    for (const auto& [who, had] : was_on) {
      if (is_on.count(who)) continue;
      int from = 0;
      held[who] = carried(row_was, had, &from);
    }
    for (const auto& [who, now] : is_on) held.erase(who);
  }
  for (const int lane : lanes) {
    const AthleteKey key = TrackKey(t.event, t.round, t.heat, lane);
    Expect::Given& g = Give(run, key);
    g.time = run.before.athletes.at(key).time;
    g.status = row[lane].status;
    g.remark = row[lane].remark;
  }
  std::map<AthleteKey, AthleteValues> aside;
  for (const auto& [bib, own] : held) {
    if (own.status.empty() && own.remark.empty()) continue;
    AthleteValues v;
    v.status = own.status;
    v.remark = own.remark;
    v.rows = 1;
    aside[prefix + "#" + std::to_string(bib)] = v;
  }
  run.expect.heat_aside = {prefix, aside};
}

// Entrants' bibs retyped in the entry grid, one slot after another: each slot takes another
// competitor, the results stay the slot's rows', and what each athlete owns goes with him. Typing
// that would leave a bib in two slots of the round (a step replayed on slots it was not drawn on)
// is not played.
void TypeEntries(StepRun& run, const Target& t) {
  const bool exchange = run.arg(3).rfind("swap:", 0) == 0;
  const auto typed = exchange ? Exchanged(run.before, t, run.arg(3)) : Pairs(run.arg(3));
  if (typed.empty() || t.relay) {
    run.expect.applied = false;
    return;
  }
  std::vector<int64_t> ids;
  std::map<int64_t, std::string> bibs_after;  // slot id -> bib
  for (const Slot& s : run.before.slots) {
    if (s.event == t.event && s.round == t.round && s.bib) {
      bibs_after[s.id] = std::to_string(*s.bib);
    }
  }
  for (const auto& [lane, bib] : typed) {
    const Slot* slot = run.before.SlotOf(t.event, t.round, t.heat, lane);
    if (!slot) {
      run.expect.applied = false;
      return;
    }
    ids.push_back(slot->id);
    bibs_after[slot->id] = bib;
  }
  std::set<std::string> seen;
  for (const auto& [id, bib] : bibs_after) {
    if (!bib.empty() && !seen.insert(bib).second) {
      run.expect.applied = false;
      return;
    }
  }
  ShowEntries(run, t.event, t.round);
  if (SaveExpected(run, RoundKey(t, "E"))) {
    run.expect.writes.insert(HeatKey(t));
    UndoEntry e;
    e.heat = HeatKey(t);
    e.presses = static_cast<int>(typed.size());
    std::vector<std::pair<int, Opt>> saves;
    std::map<int, Opt> now;  // lane -> bib, as the saves leave it
    for (size_t i = 0; i < typed.size(); ++i) {
      const Slot* slot = run.before.SlotOf(t.event, t.round, t.heat, typed[i].first);
      if (!now.count(typed[i].first)) now[typed[i].first] = slot->bib;
      e.slot_bibs[ids[i]] = slot->bib;
      // An undo takes the saves back last first.
      e.entries_undone.insert(e.entries_undone.begin(), {typed[i].first, now[typed[i].first]});
      const int64_t bib = std::stoll(typed[i].second);
      run.expect.slot_bibs[ids[i]] = bib;
      saves.push_back({typed[i].first, bib});
      now[typed[i].first] = bib;
    }
    FollowEntries(run, t, saves, false);
    run.expect.undo = std::move(e);
  }
  for (size_t i = 0; i < typed.size(); ++i) {
    const int row = run.op().RowOfId(ids[i]);
    if (row < 0) {
      run.expect.failure = "the entry grid shows no row of slot " + std::to_string(ids[i]);
      return;
    }
    run.op().Type(row, views::entry_col::kNumber, typed[i].second);
    if (StoppedByABox(run)) break;
  }
}

}  // namespace

void RunGridStep(StepRun& run) {
  const std::string& kind = run.step.kind;
  if (kind == "undo") return UndoLast(run);
  if (kind == "redraw") {
    if (run.view().node.empty()) {
      run.expect.applied = false;
      return;
    }
    run.op().Redraw();
    run.view().Drawn();
    return;
  }
  const std::optional<Target> t = TargetOf(run);
  if (!t || !RowAt(run.before, t->event, t->round, t->heat, 1)) {
    run.expect.applied = false;
    return;
  }
  if (kind == "time" || kind == "status" || kind == "remark" || kind == "pastestatus" ||
      kind == "finetime") {
    TypeOnAthlete(run, *t);
  } else if (kind == "bib" || kind == "lane") {
    TypeOverRows(run, *t);
  } else if (kind == "heat") {
    TypeHeat(run, *t);
  } else if (kind == "paste") {
    PasteBlock(run, *t);
  } else if (kind == "wind") {
    TypeWind(run, *t);
  } else if (kind == "receive") {
    Receive(run, *t);
  } else if (kind == "entry") {
    TypeEntries(run, *t);
  }
}

}  // namespace ryvale::soak
