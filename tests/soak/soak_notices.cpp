// The next-round notice held to the round as built; see soak_notices.h.

#include "soak/soak_notices.h"

#include <algorithm>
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

// A heat showing one athlete on two rows.
bool UnderWay(const MeetState& m, int32_t event, int round) {
  std::set<std::pair<int, int64_t>> lanes;
  for (const ResultRow& r : m.results) {
    if (r.event == event && r.round == round && r.lane && !lanes.insert({r.heat, *r.lane}).second) {
      return true;
    }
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

// A notice as told, or nothing when its text is none the program tells.
std::optional<Named> Parse(const std::string& text) {
  const size_t of = text.find("の");
  const size_t changed = text.find("が変わり、");
  const size_t going = text.find("に進む競技者が変わりました。");
  const std::string tail = "はすでに編成されています。編成し直しますか？";
  if (of == std::string::npos || changed == std::string::npos || going == std::string::npos ||
      text.size() < tail.size() || text.compare(text.size() - tail.size(), tail.size(), tail)) {
    return std::nullopt;
  }
  Named n;
  n.source = text.substr(0, of);
  const size_t target_at = changed + std::string("が変わり、").size();
  n.target = text.substr(target_at, going - target_at);
  size_t line = text.find('\n');
  while (line != std::string::npos) {
    const size_t next = text.find('\n', line + 1);
    const std::string l =
        text.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1);
    line = next;
    const size_t colon = l.find("：");
    if (colon == std::string::npos) continue;
    const std::string head = l.substr(0, colon);
    const std::set<int64_t> bibs = BibsOf(l.substr(colon + std::string("：").size()));
    if (head == n.target + "に加わる") {
      n.came = bibs;
    } else if (head == n.target + "から外れる") {
      n.went = bibs;
    } else if (head == n.target + "の抽選になる") {
      n.drawn = bibs;
    } else {
      return std::nullopt;
    }
  }
  return n;
}

}  // namespace

bool TellsNotices(const std::string& kind) {
  static const std::set<std::string> kTelling = {
      "time",      "status",  "remark",    "pastestatus", "bib",    "lane", "heat",
      "paste",     "undo",    "wind",      "receive",     "entry",  "csv",  "federation",
      "mark5",     "nans",    "finetime",  "kind",        "timing", "road", "group",
      "windblock", "dialog",  "clear",     "master",      "order",  "move", "recmaster",
      "rename",    "exclude", "teamgroup", "entrycsv",    "recrow"};
  return kTelling.count(kind) > 0;
}

void CheckNotices(const MeetState& before, const MeetState& after, bool tells, OwedNotices& owed,
                  const SoakPrompter& prompter, CheckReport& report) {
  ++report.checks;
  // The changes the step made of who goes on into a round built before it.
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
  }
  // Each notice names the difference as the meet stood when it was told: who comes in, who goes
  // out, and, where it names a draw, everyone drawing.
  std::set<std::pair<int32_t, int>> told_of;
  for (size_t i = 0; i < prompter.next_round_notices.size(); ++i) {
    const std::string& text = prompter.next_round_notices[i];
    const MeetState& then = prompter.notice_states.at(i);
    const std::optional<Named> told = Parse(text);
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
      due += "\n  due: " + Describe(n);
      if (!told) continue;
      if (!told->drawn.empty()) {
        n.drawn.clear();
        for (const auto& [bib, going] : GoingOn(then, key.first, key.second)) {
          if (going == kDraw) n.drawn.insert(bib);
        }
      } else {
        n.drawn.clear();
      }
      // A change of the built round's own heats and lanes is told as that round's.
      if (told->source == n.target) n.source = n.target;
      if (n == *told) {
        right = true;
        told_of.insert(key);
        break;
      }
    }
    if (!right) {
      report.broken.push_back(
          "a next-round notice that is not the difference between who goes "
          "on and the round as built: " +
          text + (told ? "\n  told: " + Describe(*told) : "") + due);
    }
  }
  if (!tells) return;
  // Once told, a change is told; one no notice followed must leave the round as built matching.
  for (auto it = owed.begin(); it != owed.end();) {
    const auto [event, round] = it->first;
    const auto info = after.events.find(event);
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
