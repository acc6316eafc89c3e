// The next-round notice held to the round as built; see soak_notices.h.

#include "soak/soak_notices.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <vector>

#include "programme/heat_building.h"
#include "ranking/qualification.h"

namespace ryvale::soak {
namespace {

namespace Code = Mod0110::NextRoundCode;
constexpr int kIn = 0, kDraw = 1;

// The round a build from `round` fills: the next one held (a final straight from the heats).
std::optional<int> TargetOf(const EventInfo& e, int round) {
  if (e.kind != 0 || round < 0 || round > 1) return std::nullopt;
  for (int t = round + 1; t <= 2; ++t) {
    if (e.heats[t] > 0 && e.lanes[t] > 0) return t;
  }
  return std::nullopt;
}

std::map<int64_t, int> GoingOn(const MeetState& m, int32_t event, int round) {
  std::map<int64_t, int> going;
  for (const ResultRow& r : m.results) {
    if (r.event != event || r.round != round || !r.lane || !r.next || *r.next > Code::DrawAtCut) {
      continue;
    }
    const Slot* s = m.SlotOf(event, round, r.heat, *r.lane);
    if (s && s->bib) going[*s->bib] = *r.next < Code::DrawAtCut ? kIn : kDraw;
  }
  return going;
}

struct Built {
  std::set<int64_t> held;
  int empty = 0;
};

Built BuiltRound(const MeetState& m, int32_t event, int round) {
  Built b;
  for (const Slot& s : m.slots) {
    if (s.event != event || s.round != round) continue;
    if (s.bib) {
      b.held.insert(*s.bib);
    } else {
      ++b.empty;
    }
  }
  return b;
}

// A round showing one athlete on two rows: a heat with a lane on two rows, or the entries with a
// bib in two slots (an exchange typed slot by slot, half done).
bool UnderWay(const MeetState& m, int32_t event, int round) {
  std::set<std::pair<int, int64_t>> lanes;
  for (const ResultRow& r : m.results) {
    if (r.event == event && r.round == round && r.lane && !lanes.insert({r.heat, *r.lane}).second) {
      return true;
    }
  }
  std::set<int64_t> bibs;
  for (const Slot& s : m.slots) {
    if (s.event == event && s.round == round && s.bib && !bibs.insert(*s.bib).second) return true;
  }
  return false;
}

// What a notice names: who comes into the round built, who goes out, and who draws.
struct Named {
  std::string source, target;  // round names
  std::set<int64_t> came, went, drawn;
  bool operator==(const Named&) const = default;
};

std::string Bibs(const std::set<int64_t>& bibs) {
  std::string out;
  for (int64_t b : bibs) out += " " + std::to_string(b);
  return out;
}

std::string Describe(const Named& n) {
  return n.source + " -> " + n.target + ": in" + Bibs(n.came) + "; out" + Bibs(n.went) +
         "; drawing" + Bibs(n.drawn);
}

// The difference between who goes on now and the round as built; `before`: who went on before
// the saves being told.
Named Difference(const MeetState& m, int32_t event, int round, int target,
                 const std::map<int64_t, int>& before) {
  const EventInfo& e = m.events.at(event);
  Named n;
  n.source = Mod4000::ShownRoundName(e.round_names[round], round);
  n.target = Mod4000::ShownRoundName(e.round_names[target], target);
  const std::map<int64_t, int> now = GoingOn(m, event, round);
  const Built built = BuiltRound(m, event, target);
  bool draw_begun = false;
  std::set<int64_t> drawing;
  for (const auto& [bib, going] : now) {
    if (going == kIn && !built.held.count(bib)) n.came.insert(bib);
    if (going != kDraw) continue;
    drawing.insert(bib);
    const auto was = before.find(bib);
    const bool drew = was != before.end() && was->second == kDraw;
    if (!drew && (built.held.count(bib) || built.empty == 0)) draw_begun = true;
  }
  for (int64_t bib : built.held) {
    if (!now.count(bib)) n.went.insert(bib);
  }
  if (draw_begun) n.drawn = drawing;
  return n;
}

// ---- the 県出場＋ list ----------------------------------------------------------------------

// bib -> place on the list.
using ListPlaces = std::map<int64_t, int>;

// The round the list of the event is built from: the round before the one a build filled, while
// that one holds an entrant.
std::optional<int> ListSource(const MeetState& m, int32_t event) {
  const auto it = m.events.find(event);
  if (it == m.events.end()) return std::nullopt;
  for (int round : {1, 0}) {
    if (round == 1 && (it->second.heats[1] == 0 || it->second.lanes[1] == 0)) continue;
    const std::optional<int> target = TargetOf(it->second, round);
    if (target && !BuiltRound(m, event, *target).held.empty()) return round;
  }
  return std::nullopt;
}

// The list the rules give: the runners ranked overall in the round built from are placed in
// order, those going on first (by place or time), then those drawing for the last lanes, then the
// rest, each class by its overall rank; a place is one more than the runners ahead of it (a tie
// shares it). Listed: those not going on whose place lies within 県出場人数.
ListPlaces ListByRules(const MeetState& m, int32_t event) {
  ListPlaces out;
  const std::optional<int> source = ListSource(m, event);
  const int quota = m.events.at(event).quota;
  if (!source || quota <= 0) return out;
  struct Ranked {
    int order;  // 0 going on, 1 drawing, 2 out
    int64_t overall;
    Opt bib;
  };
  std::vector<Ranked> ranked;
  for (const ResultRow& r : m.results) {
    if (r.event != event || r.round != *source || !r.lane || !r.overall) continue;
    const Slot* slot = m.SlotOf(event, r.round, r.heat, *r.lane);
    const int order = r.next && *r.next < Code::DrawAtCut ? 0 : r.next == Code::DrawAtCut ? 1 : 2;
    ranked.push_back({order, *r.overall, slot ? slot->bib : std::nullopt});
  }
  for (const Ranked& a : ranked) {
    if (a.order == 0 || !a.bib) continue;
    int place = 1;
    for (const Ranked& b : ranked) {
      place += std::pair{b.order, b.overall} < std::pair{a.order, a.overall} ? 1 : 0;
    }
    if (place <= quota) out[*a.bib] = place;
  }
  return out;
}

// The list as stored (round 9).
ListPlaces ListStored(const MeetState& m, int32_t event) {
  ListPlaces out;
  for (const Slot& s : m.slots) {
    if (s.event == event && s.round == kListRound && s.bib) {
      out[*s.bib] = static_cast<int>(s.place.value_or(0));
    }
  }
  return out;
}

// What a notice names of the list: who comes onto it, who leaves it, whose place changes (bib ->
// place as stored, place the rules give).
struct ListNamed {
  std::set<int64_t> came, went;
  std::map<int64_t, std::pair<int64_t, int64_t>> moved;
  bool operator==(const ListNamed&) const = default;
  bool empty() const { return came.empty() && went.empty() && moved.empty(); }
};

// The difference between the list the rules give and the list as stored.
ListNamed ListDifference(const MeetState& m, int32_t event) {
  ListNamed n;
  const ListPlaces rules = ListByRules(m, event);
  const ListPlaces stored = ListStored(m, event);
  for (const auto& [bib, place] : rules) {
    const auto was = stored.find(bib);
    if (was == stored.end()) {
      n.came.insert(bib);
    } else if (was->second != place) {
      n.moved[bib] = {was->second, place};
    }
  }
  for (const auto& [bib, place] : stored) {
    if (!rules.count(bib)) n.went.insert(bib);
  }
  return n;
}

std::string Describe(const ListNamed& n) {
  std::string moved;
  for (const auto& [bib, places] : n.moved) {
    moved += " " + std::to_string(bib) + " " + std::to_string(places.first) + "->" +
             std::to_string(places.second);
  }
  return "県出場＋: on" + Bibs(n.came) + "; off" + Bibs(n.went) + "; places" + moved;
}

// The bibs of a line's names ("104 選手104（陸上部）、105 選手105（陸上部）").
std::set<int64_t> BibsOf(const std::string& names) {
  std::set<int64_t> bibs;
  size_t at = 0;
  while (at < names.size()) {
    size_t end = names.find("、", at);
    if (end == std::string::npos) end = names.size();
    try {
      bibs.insert(std::stoll(names.substr(at, end - at)));
    } catch (...) {
      bibs.insert(-1);
    }
    at = end + std::string("、").size();
  }
  return bibs;
}

// A notice as told: the rounds' part (`target` empty where it names the list alone) and the
// list's.
struct Told {
  Named rounds;
  ListNamed list;
};

// "204 選手204（陸上部）8位→7位、...": bib -> (from, to).
std::optional<std::map<int64_t, std::pair<int64_t, int64_t>>> MovesOf(const std::string& names) {
  static const std::string kSep = "、", kArrow = "位→";
  std::map<int64_t, std::pair<int64_t, int64_t>> moves;
  size_t at = 0;
  while (at < names.size()) {
    size_t end = names.find(kSep, at);
    if (end == std::string::npos) end = names.size();
    const std::string item = names.substr(at, end - at);
    const size_t arrow = item.rfind(kArrow);
    if (arrow == std::string::npos) return std::nullopt;
    size_t from = arrow;
    while (from > 0 && std::isdigit(static_cast<unsigned char>(item[from - 1]))) --from;
    try {
      moves[std::stoll(item)] = {std::stoll(item.substr(from, arrow - from)),
                                 std::stoll(item.substr(arrow + kArrow.size()))};
    } catch (...) {
      return std::nullopt;
    }
    at = end + kSep.size();
  }
  return moves;
}

// A notice as told, or nothing when its text is none the program tells.
std::optional<Told> Parse(const std::string& text) {
  static const std::string kList = "県出場＋", kAndList = "と県出場＋";
  const size_t changed = text.find("が変わり、");
  const size_t going = text.find("に進む競技者が変わりました。");
  const std::string tail = "はすでに編成されています。編成し直しますか？";
  if (changed == std::string::npos || going == std::string::npos || going < changed ||
      text.size() < tail.size() || text.compare(text.size() - tail.size(), tail.size(), tail)) {
    return std::nullopt;
  }
  Told told;
  Named& n = told.rounds;
  // A change of 県出場人数 alone names no round.
  const size_t of = text.substr(0, changed).find("の");
  n.source = of == std::string::npos ? "" : text.substr(0, of);
  const size_t target_at = changed + std::string("が変わり、").size();
  n.target = text.substr(target_at, going - target_at);
  if (n.target == kList) {
    n.target.clear();
  } else if (n.target.size() > kAndList.size() &&
             n.target.compare(n.target.size() - kAndList.size(), kAndList.size(), kAndList) == 0) {
    n.target.resize(n.target.size() - kAndList.size());
  }
  size_t line = text.find('\n');
  while (line != std::string::npos) {
    const size_t next = text.find('\n', line + 1);
    const std::string l =
        text.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1);
    line = next;
    const size_t colon = l.find("：");
    if (colon == std::string::npos) continue;
    const std::string head = l.substr(0, colon);
    const std::string names = l.substr(colon + std::string("：").size());
    if (head == kList + "の順位が変わる") {
      const auto moves = MovesOf(names);
      if (!moves) return std::nullopt;
      told.list.moved = *moves;
      continue;
    }
    const std::set<int64_t> bibs = BibsOf(names);
    if (head == kList + "に加わる") {
      told.list.came = bibs;
    } else if (head == kList + "から外れる") {
      told.list.went = bibs;
    } else if (!n.target.empty() && head == n.target + "に加わる") {
      n.came = bibs;
    } else if (!n.target.empty() && head == n.target + "から外れる") {
      n.went = bibs;
    } else if (!n.target.empty() && head == n.target + "の抽選になる") {
      n.drawn = bibs;
    } else {
      return std::nullopt;
    }
  }
  return told;
}

// ---- a notice answered はい: the round built again --------------------------------------------

// The event and the round built from that a notice naming a round built tells of: the built round
// carrying the name it gives.
std::optional<std::pair<int32_t, int>> NoticeSource(const MeetState& then,
                                                    const std::string& text) {
  const std::optional<Told> told = Parse(text);
  if (!told || told->rounds.target.empty()) return std::nullopt;
  for (const auto& [event, info] : then.events) {
    for (int round = 0; round <= 1; ++round) {
      const std::optional<int> target = TargetOf(info, round);
      if (target && !BuiltRound(then, event, *target).held.empty() &&
          Mod4000::ShownRoundName(info.round_names[*target], *target) == told->rounds.target) {
        return std::make_pair(event, round);
      }
    }
  }
  return std::nullopt;
}

// The rows of a round holding a result as the rebuild's question counts them: a time, a finer
// time or a status.
int64_t ResultsHeld(const MeetState& m, int32_t event, int round) {
  int64_t held = 0;
  for (const ResultRow& r : m.results) {
    if (r.event == event && r.round == round && (r.time || r.detail || !r.status.empty())) ++held;
  }
  return held;
}

// The count of results a question names (記録（n件）), 0 where it names none.
int64_t CountNamed(const std::string& question) {
  static const std::string kResults = "記録（";
  const size_t at = question.find(kResults);
  if (at == std::string::npos) return 0;
  try {
    return std::stoll(question.substr(at + kResults.size()));
  } catch (...) {
    return -1;
  }
}

// A round's slots and its athletes' values, to see it left as it was.
std::string RoundAsItStands(const MeetState& m, int32_t event, int round) {
  std::string out;
  for (const Slot& s : m.slots) {
    if (s.event != event || s.round != round) continue;
    out += " " + std::to_string(s.heat) + "/" + std::to_string(s.lane) + ":" +
           (s.bib ? std::to_string(*s.bib) : s.team) + " " + s.roll_call;
  }
  const std::string prefix = std::to_string(event) + "/" + std::to_string(round) + "/";
  for (const auto& [key, v] : m.athletes) {
    if (key.compare(0, prefix.size(), prefix) == 0) out += " " + key + " " + Describe(v);
  }
  return out;
}

}  // namespace

bool TellsNotices(const std::string& kind) {
  static const std::set<std::string> kTelling = {
      "time",      "status",  "remark",    "pastestatus", "bib",    "lane",      "heat",
      "paste",     "undo",    "wind",      "receive",     "entry",  "csv",       "federation",
      "mark5",     "nans",    "finetime",  "kind",        "timing", "road",      "group",
      "windblock", "dialog",  "clear",     "master",      "order",  "move",      "recmaster",
      "rename",    "exclude", "teamgroup", "entrycsv",    "recrow", "prefecture"};
  return kTelling.count(kind) > 0;
}

void CheckNotices(const MeetState& before, const MeetState& after, bool tells, OwedNotices& owed,
                  const SoakPrompter& prompter, CheckReport& report) {
  ++report.checks;
  // The changes the step made of who goes on into a round built before it, and of the 県出場＋
  // list the rules give from it.
  std::vector<std::pair<int32_t, int>> watched;
  for (const auto& [event, info] : after.events) {
    const auto was = before.events.find(event);
    if (was == before.events.end()) continue;
    for (int round = 0; round <= 1; ++round) {
      const std::optional<int> target = TargetOf(was->second, round);
      if (!target || BuiltRound(before, event, *target).held.empty()) continue;
      watched.push_back({event, round});
      std::map<int64_t, int> then = GoingOn(before, event, round);
      if (then != GoingOn(after, event, round)) owed.emplace(std::make_pair(event, round), then);
    }
    if (ListSource(before, event)) {
      ListPlaces then = ListByRules(before, event);
      if (then != ListByRules(after, event)) owed.emplace(std::make_pair(event, kListRound), then);
    }
  }
  // Each notice names the difference as the meet stood when it was told: who comes in, who goes
  // out, and, where it names a draw, everyone drawing; of the list, who comes onto it, who leaves
  // it and whose place changes, against the list as stored.
  std::set<std::pair<int32_t, int>> told_of;
  for (size_t i = 0; i < prompter.next_round_notices.size(); ++i) {
    const std::string& text = prompter.next_round_notices[i];
    const MeetState& then = prompter.notice_states.at(i);
    const std::optional<Told> told = Parse(text);
    std::string due;
    bool right = false;
    for (const auto& key : watched) {
      const auto info = then.events.find(key.first);
      const std::optional<int> target =
          info == then.events.end() ? std::nullopt : TargetOf(info->second, key.second);
      if (!target) continue;
      const auto held = owed.find(key);
      Named n =
          Difference(then, key.first, key.second, *target,
                     held != owed.end() ? held->second : GoingOn(before, key.first, key.second));
      const bool listed = ListSource(then, key.first) == key.second;
      const ListNamed list = listed ? ListDifference(then, key.first) : ListNamed{};
      due += "\n  due: " + Describe(n) + "; " + Describe(list);
      if (!told) continue;
      bool rounds_right = false;
      if (told->rounds.target.empty()) {
        // The list alone: the round as built matches who goes on.
        rounds_right = n.came.empty() && n.went.empty() && n.drawn.empty() &&
                       (told->rounds.source.empty() || told->rounds.source == n.source);
      } else {
        if (!told->rounds.drawn.empty()) {
          n.drawn.clear();
          for (const auto& [bib, going] : GoingOn(then, key.first, key.second)) {
            if (going == kDraw) n.drawn.insert(bib);
          }
        } else {
          n.drawn.clear();
        }
        // A change of the built round's own heats and lanes is told as that round's; one of
        // 県出場人数 names no round.
        if (told->rounds.source == n.target || told->rounds.source.empty()) {
          n.source = told->rounds.source;
        }
        rounds_right = n == told->rounds;
      }
      if (rounds_right && list == told->list) {
        right = true;
        told_of.insert(key);
        if (!list.empty()) told_of.insert({key.first, kListRound});
        // Half a correction is no result to tell of: the save that completes it is told.
        if (UnderWay(then, key.first, key.second)) {
          report.broken.push_back("a next-round notice told halfway through a correction: " + text);
        }
        break;
      }
    }
    if (!right) {
      report.broken.push_back(
          "a next-round notice that is not the difference between who goes on and the round as "
          "built, or the 県出場＋ list the rules give and the list as stored: " +
          text + (told ? "\n  told: " + Describe(told->rounds) + "; " + Describe(told->list) : "") +
          due);
    }
  }
  if (!tells) return;
  // Once told, a change is told; one no notice followed must leave the round as built (the list
  // as stored) matching.
  for (auto it = owed.begin(); it != owed.end();) {
    const auto [event, round] = it->first;
    const auto info = after.events.find(event);
    if (round == kListRound) {
      const std::optional<int> source =
          info == after.events.end() ? std::nullopt : ListSource(after, event);
      if (source && UnderWay(after, event, *source)) {
        ++it;
        continue;
      }
      if (!told_of.count(it->first)) {
        const ListNamed n = ListDifference(after, event);
        if (!n.empty()) {
          report.broken.push_back("no next-round notice of a change of the 県出場＋ list: " +
                                  Describe(n));
        }
      }
      it = owed.erase(it);
      continue;
    }
    const std::optional<int> target =
        info == after.events.end() ? std::nullopt : TargetOf(info->second, round);
    if (target && UnderWay(after, event, round)) {
      ++it;
      continue;
    }
    if (target && !told_of.count(it->first)) {
      const Named n = Difference(after, event, round, *target, it->second);
      if (!n.came.empty() || !n.went.empty() || !n.drawn.empty()) {
        report.broken.push_back("no next-round notice of a change of who goes on: " + Describe(n));
      }
    }
    it = owed.erase(it);
  }
}

void CheckPrefectureList(const MeetState& before, const MeetState& after,
                         const SoakPrompter& prompter, CheckReport& report) {
  // The last notice that names the list or built it again decides what the list holds: a save
  // told later may have changed the rules' list after an earlier はい.
  std::optional<size_t> last;
  for (size_t i = 0; i < prompter.next_round_notices.size(); ++i) {
    if (prompter.Rebuilt(i) ||
        prompter.next_round_notices[i].find("\n県出場＋") != std::string::npos) {
      last = i;
    }
  }
  const bool yes = last && prompter.Rebuilt(*last);
  const bool no = last && !yes;
  for (const auto& [event, info] : after.events) {
    if (info.kind != 0) continue;
    ++report.checks;
    const ListPlaces stored = ListStored(after, event);
    const ListPlaces was = ListStored(before, event);
    const ListNamed wrong = ListDifference(after, event);
    const std::string name = "event " + std::to_string(event) + ": ";
    if (yes && !wrong.empty()) {
      report.broken.push_back(name + "after はい to the notice the 県出場＋ list is not the one " +
                              "the rules give: " + Describe(wrong));
    } else if (!no && stored != was && !wrong.empty()) {
      report.broken.push_back(
          name + "the 県出場＋ list written is not the one the rules give: " + Describe(wrong));
    }
    const ListPlaces told = no && *last < prompter.notice_states.size()
                                ? ListStored(prompter.notice_states[*last], event)
                                : was;
    if (no && stored != told) {
      report.broken.push_back(name + "the 県出場＋ list changed after いいえ to the notice");
    }
  }
}

std::set<std::string> NoteNoticeRebuilds(const SoakPrompter& prompter, Expect& expect) {
  std::set<std::string> rounds;
  for (size_t i = 0; i < prompter.next_round_notices.size(); ++i) {
    if (!prompter.Rebuilt(i) || i >= prompter.notice_states.size()) continue;
    const MeetState& then = prompter.notice_states[i];
    const auto source = NoticeSource(then, prompter.next_round_notices[i]);
    if (!source) continue;
    const auto [event, round] = *source;
    const EventInfo& info = then.events.at(event);
    const int target = *TargetOf(info, round);
    const std::string key = std::to_string(event) + "/" + std::to_string(target);
    rounds.insert(key);
    expect.rebuilt.insert(key);
    expect.writes.insert(key + "/E");
    expect.writes.insert(key + "/R");
    // What an undo would take back of its heats is gone with them.
    for (int heat = 1; heat <= info.heats[target]; ++heat) {
      expect.writes.insert(key + "/H" + std::to_string(heat));
    }
    expect.writes.insert(std::to_string(event) + "/" + std::to_string(kListRound) + "/E");
  }
  return rounds;
}

void CheckNoticeRebuilds(const MeetState& after, const SoakPrompter& prompter,
                         CheckReport& report) {
  // The last notice of each round built is what the round shows after the step.
  std::map<std::pair<int32_t, int>, std::pair<size_t, int>> last;  // notice, round built from
  for (size_t i = 0; i < prompter.next_round_notices.size(); ++i) {
    if (i >= prompter.notice_yes.size() || !prompter.notice_yes[i] ||
        i >= prompter.notice_states.size() || NamesTheListAlone(prompter.next_round_notices[i])) {
      continue;
    }
    const MeetState& then = prompter.notice_states[i];
    const auto source = NoticeSource(then, prompter.next_round_notices[i]);
    if (!source) continue;
    const auto [event, round] = *source;
    const int target = *TargetOf(then.events.at(event), round);
    last[{event, target}] = {i, round};
    ++report.checks;
    if (i < prompter.rebuild_stopped.size() && prompter.rebuild_stopped[i]) {
      // Stopped, told why, before any question: only where nobody goes on.
      for (const auto& [bib, going] : GoingOn(then, event, round)) {
        if (going == kIn) {
          report.broken.push_back("the rebuild stopped as if nobody went on, though " +
                                  std::to_string(bib) + " does");
          break;
        }
      }
      continue;
    }
    // The question names what the round holds as it stands: its entries, and each result row.
    const std::string question =
        i < prompter.rebuild_questions.size() ? prompter.rebuild_questions[i] : "";
    const int64_t held = ResultsHeld(then, event, target);
    const bool entries = !BuiltRound(then, event, target).held.empty();
    const bool names_entries = question.rfind("すでにエントリー", 0) == 0;
    if (CountNamed(question) != held || names_entries != entries ||
        question.empty() != (held == 0 && !entries)) {
      report.broken.push_back("the rebuild's question does not name what the round holds (" +
                              std::to_string(held) + " results" + (entries ? ", entries" : "") +
                              "): " + question);
    }
  }
  for (const auto& [key, told] : last) {
    const auto [event, target] = key;
    const auto [i, source] = told;
    ++report.checks;
    const MeetState& then = prompter.notice_states[i];
    const std::string name =
        "event " + std::to_string(event) + " round " + std::to_string(target) + ": ";
    if (!prompter.Rebuilt(i)) {
      if (RoundAsItStands(then, event, target) != RoundAsItStands(after, event, target)) {
        report.broken.push_back(name +
                                "the round built changed after いいえ to the rebuild's "
                                "question");
      }
      continue;
    }
    // Built again from the results now: those the rules send on by place or by time, each once,
    // and nobody else (a draw waits for the office); every result deleted, as the question said.
    std::set<int64_t> due;
    for (const auto& [bib, going] : GoingOn(after, event, source)) {
      if (going == kIn) due.insert(bib);
    }
    const Built built = BuiltRound(after, event, target);
    std::set<int64_t> missing, extra;
    std::set_difference(due.begin(), due.end(), built.held.begin(), built.held.end(),
                        std::inserter(missing, missing.end()));
    std::set_difference(built.held.begin(), built.held.end(), due.begin(), due.end(),
                        std::inserter(extra, extra.end()));
    const int64_t left = ResultsHeld(after, event, target);
    if (due.empty()) {
      report.broken.push_back(name +
                              "a rebuild that places nobody emptied the round built, "
                              "where it should stop and say why");
    } else if (!missing.empty() || !extra.empty() || left != 0) {
      report.broken.push_back(name +
                              "after はい to the notice and to the rebuild's question the "
                              "round is not the one the rules build: missing" +
                              Bibs(missing) + "; not going on" + Bibs(extra) + "; " +
                              std::to_string(left) + " results kept of " +
                              std::to_string(ResultsHeld(then, event, target)) + " deleted");
    }
  }
}

void CheckTargetGroupNotices(Database& db, const MeetState& after, const SoakPrompter& prompter,
                             CheckReport& report) {
  for (const std::string& text : prompter.target_group_notices) {
    ++report.checks;
    bool true_now = false;
    for (const auto& [event, info] : after.events) {
      for (int round = 0; round <= 1 && !true_now; ++round) {
        true_now = ranking::TargetGroupNotice(db, event, round) == text;
      }
    }
    if (!true_now) report.broken.push_back("a notice that nobody goes on that is not so: " + text);
  }
}

}  // namespace ryvale::soak
