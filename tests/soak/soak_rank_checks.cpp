// The overall ranks and the next-round codes, judged from the rules on the stored rows: a model of
// their own, not the settle's, so that a settle that ranks or qualifies wrongly is caught even
// where settling again agrees with it.

#include <map>
#include <string>
#include <vector>

#include "ranking/qualification.h"
#include "soak/soak_checks.h"

namespace ryvale::soak {
namespace {

namespace Code = Mod0110::NextRoundCode;

std::string Text(const Opt& v) { return v ? std::to_string(*v) : "-"; }

std::string GroupOf(const MeetState& m, const ResultRow& r) {
  const Slot* slot = r.lane ? m.SlotOf(r.event, r.round, r.heat, *r.lane) : nullptr;
  return slot ? slot->group : "";
}

// A row ranked: a time and no status, in a lane the round has a slot for (a row of no slot has
// no group to be ranked in).
bool Ranked(const MeetState& m, const ResultRow& r) {
  return r.lane && m.SlotOf(r.event, r.round, r.heat, *r.lane) && r.status.empty() && r.time;
}

bool GoesOn(const Opt& code) { return code && *code < Code::Out; }
bool ByPlace(const Opt& code) {
  return code && (*code == Code::ByPlace || *code == Code::BByPlace);
}
bool Draws(const Opt& code) {
  return code && (*code == Code::DrawAtCut || *code == Code::BDrawAtCut);
}
bool ByPlaceOrDraw(const Opt& code) { return ByPlace(code) || Draws(code); }
bool ByTime(const Opt& code) {
  return code && ((*code >= Code::FirstByTime && *code < Code::DrawAtCut) ||
                  (*code >= Code::BFirstByTime && *code < Code::BDrawAtCut));
}

}  // namespace

std::string CheckOverall(const MeetState& m, int32_t event, int round) {
  std::map<std::string, std::vector<const ResultRow*>> groups;
  std::string wrong;
  for (const ResultRow& r : m.results) {
    if (r.event != event || r.round != round || !r.lane) continue;
    const std::string group = GroupOf(m, r);
    if (!Ranked(m, r) || (!m.excluded_group.empty() && group == m.excluded_group)) {
      if (r.overall) {
        wrong += " lane " + std::to_string(*r.lane) + " of heat " + std::to_string(r.heat) +
                 " ranked " + std::to_string(*r.overall) +
                 (Ranked(m, r) ? " in the group left out of the ranking;"
                               : " without a time, with a status or without a slot;");
      }
      continue;
    }
    groups[group].push_back(&r);
  }
  for (const auto& [group, rows] : groups) {
    for (const ResultRow* r : rows) {
      int64_t faster = 0, equal = 0;
      for (const ResultRow* o : rows) {
        if (*o->time < *r->time) ++faster;
        if (*o->time == *r->time) ++equal;
      }
      if (!r->overall || *r->overall < faster + 1 || *r->overall > faster + equal) {
        wrong += " heat " + std::to_string(r->heat) + " lane " + std::to_string(*r->lane) + " (" +
                 std::to_string(*r->time) + ") ranked " + Text(r->overall) + " in group '" + group +
                 "' where " + std::to_string(faster) + " ran faster;";
      }
    }
  }
  return wrong;
}

void CheckRanksAndQualifiers(const MeetState& m, CheckReport& report) {
  std::map<std::pair<int32_t, int>, std::vector<const ResultRow*>> rounds;
  for (const ResultRow& r : m.results) {
    const auto e = m.events.find(r.event);
    if (e == m.events.end() || (e->second.kind != 0 && e->second.kind != 1)) continue;
    rounds[{r.event, r.round}].push_back(&r);
  }
  for (const auto& [key, rows] : rounds) {
    const auto [event, round] = key;
    ++report.checks;
    if (const std::string wrong = CheckOverall(m, event, round); !wrong.empty()) {
      report.broken.push_back("event " + std::to_string(event) + " round " + std::to_string(round) +
                              ": overall ranks not by time:" + wrong);
    }
    // Who may go on: a runner of the group the event builds from with a time and no status;
    // nobody where that group is the one left out of the ranking.
    const std::string& builds_from = m.events.at(event).target_group;
    const bool left_out = !m.excluded_group.empty() && builds_from == m.excluded_group;
    std::vector<const ResultRow*> eligible;
    std::string wrong;
    for (const ResultRow* r : rows) {
      const bool may = Ranked(m, *r) && GroupOf(m, *r) == builds_from && !left_out;
      if (may) {
        eligible.push_back(r);
      } else if (GoesOn(r->next)) {
        wrong += " heat " + std::to_string(r->heat) + " lane " + Text(r->lane) + " goes on (" +
                 Text(r->next) + ") with " + (r->status.empty() ? "no time" : r->status) +
                 " or of group '" + GroupOf(m, *r) + "';";
      }
    }
    for (const ResultRow* a : eligible) {
      for (const ResultRow* b : eligible) {
        if (a == b) continue;
        // Who crossed ahead of one going on by place goes on by place too (or draws with him);
        // who crossed ahead of one drawing goes on, by place or, where the draw is for the last
        // place by time, by time: one placed ahead in a slower time (places typed against the
        // times) is ranked by his time there, as he is behind one in by time. A row of nobody
        // between them changes neither.
        const bool ahead = a->heat == b->heat && a->place && b->place && *b->place < *a->place;
        const bool slower = *b->time > *a->time;
        if (ahead && ((ByPlace(a->next) && !ByPlaceOrDraw(b->next)) ||
                      (Draws(a->next) && !slower && !GoesOn(b->next)))) {
          wrong += " heat " + std::to_string(b->heat) + " lane " + Text(b->lane) + " placed " +
                   Text(b->place) + " stays (" + Text(b->next) + ") where " + Text(a->place) +
                   (ByPlace(a->next) ? " goes on by place;" : " draws;");
        }
        // Who ran faster than one going on by time goes on, by place or by time.
        if (ByTime(a->next) && *b->time < *a->time && !GoesOn(b->next)) {
          wrong += " heat " + std::to_string(b->heat) + " lane " + Text(b->lane) + " in " +
                   Text(b->time) + " stays where " + Text(a->time) + " goes on by time;";
        }
      }
    }
    if (!wrong.empty()) {
      report.broken.push_back("event " + std::to_string(event) + " round " + std::to_string(round) +
                              ": next-round codes against the rules:" + wrong);
    }
  }
}

}  // namespace ryvale::soak
