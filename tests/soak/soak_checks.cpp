// The soak's invariants on the stored rows.

#include "soak/soak_checks.h"

#include <algorithm>
#include <map>
#include <set>

#include "views/round_settle.h"

namespace ryvale::soak {
namespace {

std::string Where(const ResultRow& r) {
  return "event " + std::to_string(r.event) + " round " + std::to_string(r.round) + " heat " +
         std::to_string(r.heat);
}

std::string Show(const Opt& v) { return v ? std::to_string(*v) : "-"; }

// Places as the rules give them: ties share a place and the next is skipped (1 1 3 4, never
// 1 2 2 3 or 2 3); the only other gap is a place an athlete with a status keeps hidden, which a
// file may leave as it stands (1 2 4 beside a disqualified 3rd), or the place after a tie he
// crossed in (a pasted 3 3 5, the second 3 disqualified). Athletes with a status who keep one
// hidden place crossed in it tied, and take as many places as a tie does: a pasted 1 2 3 4 4 4 7
// whose 3 and two of the 4s hold statuses shows 1 2 3 6, the statuses keeping the 3 4 4 they
// crossed in while the runner beside the two moved up to 3.
std::string RankingFault(std::vector<int64_t> places, std::vector<int64_t> hidden) {
  std::sort(places.begin(), places.end());
  std::multiset<int64_t> held(hidden.begin(), hidden.end());
  int64_t next = 1;  // the place the next athlete takes
  for (size_t i = 0; i < places.size();) {
    size_t tied = i;
    while (tied < places.size() && places[tied] == places[i]) ++tied;
    while (places[i] > next) {
      const int64_t at = next;
      if (!held.count(at)) break;
      for (auto it = held.find(at); it != held.end() && places[i] > next; it = held.find(at)) {
        held.erase(it);
        ++next;
      }
    }
    if (places[i] != next) {
      std::string all;
      for (int64_t p : places) all += " " + std::to_string(p);
      std::string statuses;
      for (int64_t p : hidden) statuses += " " + std::to_string(p);
      return "places" + all + (hidden.empty() ? "" : " (with statuses at" + statuses + ")");
    }
    next += static_cast<int64_t>(tied - i);
    // An athlete with a status who crossed in a place of this tie may have tied with them: the
    // place after the tie may be skipped for him too. He crossed in a later place of its span
    // when a status alone ahead moved the tie up (a pasted 1 2 2 4 4 4 7 8 whose 1st, second 2
    // and a 4 hold statuses shows 1 3 3 6 7: the 4 kept behind the 3 3).
    int64_t beside = 0;
    for (auto it = held.lower_bound(places[i]); it != held.end() && *it < next;
         it = held.lower_bound(places[i])) {
      held.erase(it);
      held.insert(next + beside++);
    }
    i = tied;
  }
  return "";
}

// The round ("event/round") or field event ("event/F") of an athlete key.
std::string RoundOf(const AthleteKey& key) {
  const size_t first = key.find('/');
  const size_t second = key.find('/', first + 1);
  return key.substr(0, second);
}

// What is wrong with a row's finer time, or "": it stands only beside a time, one digit finer
// than the round keeps its times, and rounds up to that time (as the device's time and a finer
// time typed with 自動切り上げ do; the soak types none without it). A status may stand beside
// both: a time typed or received beside a status is kept (docs/results-and-device.md), and its
// finer time with it.
std::string FinerTimeFault(const MeetState& m, const ResultRow& r) {
  if (!r.detail) return "";
  const std::string what = "lane " + Show(r.lane) + " finer time " + Show(r.detail);
  if (!r.time) return what + " without a time";
  const auto e = m.events.find(r.event);
  const EventInfo info = e == m.events.end() ? EventInfo{} : e->second;
  const bool hand = r.round >= 0 && r.round <= 2 && info.units[r.round] == 1;
  const int digits = info.time_display == 3 ? 0 : hand ? 1 : 2;
  const int64_t fine = TimeSteps(*r.detail, digits + 1), coarse = TimeSteps(*r.time, digits) * 10;
  if (fine > coarse || fine <= coarse - 10) return what + " beside the time " + Show(r.time);
  return "";
}

}  // namespace

int64_t TimeSteps(int64_t stored, int digits) {
  int64_t unit = 1;
  for (int i = 0; i < digits; ++i) unit *= 10;
  const int64_t whole = stored / unit;
  return ((whole / 10000 * 60 + whole / 100 % 100) * 60 + whole % 100) * unit + stored % unit;
}

void CheckMeet(const MeetState& m, CheckReport& report, bool nobody_holds) {
  // Track heats: lanes once, places ranked.
  std::map<std::string, std::vector<const ResultRow*>> heats;
  for (const ResultRow& r : m.results) heats[Where(r)].push_back(&r);
  for (const auto& [where, rows] : heats) {
    ++report.checks;
    std::set<int64_t> lanes;
    std::vector<int64_t> places, hidden, nobody;
    for (const ResultRow* r : rows) {
      if (const std::string fault = FinerTimeFault(m, *r); !fault.empty()) {
        report.broken.push_back(where + ": " + fault);
      }
      if (!r->lane) {
        // A row of nobody a status left keeps its place hidden, as the status did; any other
        // crossed where it stands, the runners' places running on over it.
        if (nobody_holds && r->place)
          (m.given_up.count(r->id) ? hidden : nobody).push_back(*r->place);
        continue;
      }
      if (!lanes.insert(*r->lane).second) {
        report.broken.push_back(where + ": lane " + std::to_string(*r->lane) + " on two rows");
      }
      if (!r->status.empty()) {
        if (r->place) hidden.push_back(*r->place);
        continue;
      }
      if (r->place) {
        places.push_back(*r->place);
      } else if (r->time) {
        report.broken.push_back(where + ": lane " + std::to_string(*r->lane) + " timed " +
                                Show(r->time) + " without a place");
      }
    }
    // Standing in a runner's place, it holds none of theirs, nor the one after it.
    for (const int64_t p : nobody)
      (std::find(places.begin(), places.end(), p) != places.end() ? hidden : places).push_back(p);
    if (const std::string fault = RankingFault(places, hidden); !fault.empty()) {
      report.broken.push_back(where + ": " + fault);
    }
  }
  // Field events: each trial order and bib once, places ranked within each group.
  std::map<int32_t, std::vector<const FieldRow*>> events;
  for (const FieldRow& r : m.field) events[r.event].push_back(&r);
  for (const auto& [event, rows] : events) {
    ++report.checks;
    std::set<int64_t> orders, bibs;
    std::map<std::string, std::vector<int64_t>> places, hidden;
    for (const FieldRow* r : rows) {
      const std::string where = "field event " + std::to_string(event);
      if (r->order && !orders.insert(*r->order).second) {
        report.broken.push_back(where + ": trial order " + std::to_string(*r->order) + " twice");
      }
      if (r->bib && !bibs.insert(*r->bib).second) {
        report.broken.push_back(where + ": bib " + std::to_string(*r->bib) + " twice");
      }
      if (r->status.empty() && r->place) places[r->group].push_back(*r->place);
      if (!r->status.empty() && r->place) hidden[r->group].push_back(*r->place);
    }
    for (const auto& [group, p] : places) {
      if (const std::string fault = RankingFault(p, hidden[group]); !fault.empty()) {
        report.broken.push_back("field event " + std::to_string(event) + " group '" + group +
                                "': " + fault);
      }
    }
  }
  CheckRecordRemarks(m, report);
  CheckFieldRecordRemarks(m, report);
  CheckRanksAndQualifiers(m, report);
  // Entries: one bib once in a round.
  std::map<std::string, std::set<int64_t>> entered;
  for (const Slot& s : m.slots) {
    if (!s.bib) continue;
    const std::string round = std::to_string(s.event) + "/" + std::to_string(s.round);
    if (!entered[round].insert(*s.bib).second) {
      report.broken.push_back("round " + round + ": bib " + std::to_string(*s.bib) +
                              " in two slots");
    }
  }
  ++report.checks;
}

void CheckStep(const MeetState& before, const MeetState& after, const Expect& expect,
               const SoakPrompter& prompter, CheckReport& report) {
  ++report.checks;
  if (!expect.error_box_expected) {
    for (const std::string& e : prompter.error_boxes) {
      report.broken.push_back("error box: " + e);
    }
  } else if (prompter.error_boxes.empty()) {
    report.broken.push_back("no error box where the step held the write up past the wait");
  }
  if (!expect.failure.empty()) report.broken.push_back(expect.failure);
  report.checks += expect.own_checks;
  const bool unchanged = before.tables == after.tables;
  if (expect.refused) {
    ++report.checks;
    if (prompter.messages.empty()) report.broken.push_back("refused without a word");
    // The view drawn again after the refusal may bring its copies of the competitor master up
    // to date; nothing else may change.
    if (before.data != after.data) {
      report.broken.push_back("a refused step wrote:\n" + TableDifference(before.data, after.data));
    }
  } else if (!expect.messages_allowed) {
    for (const auto& m : prompter.messages) {
      report.broken.push_back("a box nobody asked for: " + m.text);
    }
  }
  if (!expect.applied && !unchanged) {
    ++report.checks;
    report.broken.push_back("a step that found nothing to do wrote:\n" +
                            TableDifference(before.tables, after.tables));
  }
  if (expect.writes_nothing && before.data != after.data) {
    ++report.checks;
    report.broken.push_back("a step that writes nothing wrote:\n" +
                            TableDifference(before.data, after.data));
  }
  if (expect.same_file && !unchanged) {
    ++report.checks;
    report.broken.push_back("the file is not the same:\n" +
                            TableDifference(before.tables, after.tables));
  }

  for (const auto& [id, bib] : expect.slot_bibs) {
    ++report.checks;
    for (const Slot& slot : after.slots) {
      if (!slot.relay && slot.id == id && slot.bib != bib) {
        report.broken.push_back("entry slot " + std::to_string(id) + " holds bib " +
                                Show(slot.bib) + " for " + Show(bib));
      }
    }
  }
  if (expect.values_kept && before.data != after.data) {
    ++report.checks;
    auto strip = [](std::map<std::string, std::vector<std::string>> t) {
      for (const char* counter : {"マスタ_実施競技_更新回数", "マスタ_タイムテーブル更新回数",
                                  "マスタ_競技者M名称", "ログ_チェック日時"}) {
        t.erase(counter);
      }
      return t;
    };
    const auto a = strip(before.data), b = strip(after.data);
    if (a != b) {
      report.broken.push_back("the meet's own file read back changed it:\n" +
                              TableDifference(a, b));
    }
  }
  // Every athlete's values where they were given, or where they were.
  std::set<AthleteKey> keys;
  for (const auto& [k, v] : before.athletes) keys.insert(k);
  for (const auto& [k, v] : after.athletes) keys.insert(k);
  for (const auto& [k, g] : expect.given) keys.insert(k);
  for (const AthleteKey& key : keys) {
    ++report.checks;
    if (expect.rebuilt.count(RoundOf(key))) continue;
    const auto b = before.athletes.find(key);
    const auto a = after.athletes.find(key);
    const AthleteValues none;
    const AthleteValues& was = b == before.athletes.end() ? none : b->second;
    const AthleteValues& now = a == after.athletes.end() ? none : a->second;
    const auto g = expect.given.find(key);
    if (g != expect.given.end()) {
      const Expect::Given& given = g->second;
      if (a == after.athletes.end()) {
        report.broken.push_back("athlete " + key + " given a value has no row");
        continue;
      }
      std::string wrong;
      if (given.time && *given.time != now.time) {
        wrong += " time " + Show(now.time) + " for " + Show(*given.time);
      }
      if (given.mark && *given.mark != now.mark) {
        wrong += " mark " + Show(now.mark) + " for " + Show(*given.mark);
      }
      if (given.wind && *given.wind != now.wind) {
        wrong += " wind " + Show(now.wind) + " for " + Show(*given.wind);
      }
      if (given.status && *given.status != now.status) {
        wrong += " status '" + now.status + "' for '" + *given.status + "'";
      }
      if (given.remark && *given.remark != now.remark) {
        wrong += " remark '" + now.remark + "' for '" + *given.remark + "'";
      }
      // What the step did not give stays as it was.
      if (!given.time && !given.status && was.time != now.time) {
        wrong += " time " + Show(now.time) + " for " + Show(was.time) + " (not given)";
      }
      if (!given.status && was.status != now.status) {
        wrong += " status '" + now.status + "' for '" + was.status + "' (not given)";
      }
      if (given.remark_or_none && now.remark != was.remark && !now.remark.empty()) {
        wrong += " remark '" + now.remark + "' for '" + was.remark + "' or none";
      }
      if (!given.remark && !given.remark_or_none && was.remark != now.remark) {
        wrong += " remark '" + now.remark + "' for '" + was.remark + "' (not given)";
      }
      if (expect.placeless.count(key) && now.place) {
        wrong += " place " + Show(now.place) + " from a status line that gave none";
      }
      if (!wrong.empty()) report.broken.push_back("athlete " + key + ":" + wrong);
      continue;
    }
    if (expect.displaced.count(key)) continue;
    if (was.rows > 0 && now.rows == 0 &&
        (was.time || was.mark || !was.status.empty() || !was.remark.empty())) {
      report.broken.push_back("athlete " + key + " lost: he had " + Describe(was));
      continue;
    }
    if (was.time != now.time || was.mark != now.mark || was.wind != now.wind ||
        was.status != now.status || was.remark != now.remark) {
      report.broken.push_back("athlete " + key + " changed by a step that gave him nothing: " +
                              Describe(was) + " -> " + Describe(now));
    }
  }
}

void CheckRecordRemarks(const MeetState& m, CheckReport& report) {
  for (const ResultRow& r : m.results) {
    const auto e = m.events.find(r.event);
    if (e == m.events.end() || (e->second.kind != 0 && e->second.kind != 1)) continue;
    const EventInfo& info = e->second;
    const bool road = info.time_display == 3 && info.kind == 0;
    if (!road && info.time_display != 0 && info.time_display != 1) continue;
    const bool hand = r.round >= 0 && r.round <= 2 && info.units[r.round] == 1;
    // Hundredths of a second.
    const auto time_of = [&](int64_t stored, bool hand_digits) {
      return road          ? TimeSteps(stored, 0) * 100
             : hand_digits ? TimeSteps(stored, 1) * 10
                           : TimeSteps(stored, 2);
    };
    std::string group;
    if (r.lane) {
      if (const Slot* s = m.SlotOf(r.event, r.round, r.heat, *r.lane)) group = s->group;
    }
    if (group.empty()) group = info.division;
    bool wind_ok = true;
    if (info.wind && info.kind == 0) {
      const auto w = m.winds.find(std::to_string(r.event) + "/" + std::to_string(r.round) + "/" +
                                  std::to_string(r.heat));
      wind_ok = w != m.winds.end() && w->second && *w->second <= 20;
    }
    ++report.checks;
    // The words the row's time earns against the records of its event and group; every other
    // record word is one it must not say.
    std::set<std::string> earned, words;
    for (const MeetRecord& rec : m.records) {
      for (const std::string* word : {&rec.new_word, &rec.tie_word})
        if (!word->empty()) words.insert(*word);
      if (rec.event_name != info.name || rec.pattern != group || !rec.mark || !r.time ||
          *r.time == 0 || !r.status.empty() || !(wind_ok || rec.ignore_wind)) {
        continue;
      }
      const int64_t mine = time_of(*r.time, hand), theirs = time_of(*rec.mark, rec.unit == 1);
      const std::string& word = mine < theirs ? rec.new_word : rec.tie_word;
      if (mine <= theirs && !word.empty()) earned.insert(word);
    }
    for (const std::string& word : words) {
      const bool says = r.remark.find(word) != std::string::npos;
      if (says == (earned.count(word) > 0)) continue;
      report.broken.push_back(Where(r) + ": lane " + Show(r.lane) + " time " + Show(r.time) +
                              (r.status.empty() ? "" : " " + r.status) + " remark '" + r.remark +
                              (says ? "' says " : "' lacks ") + word);
    }
  }
}

void CheckFieldRecordRemarks(const MeetState& m, CheckReport& report) {
  for (const FieldRow& r : m.field) {
    const auto e = m.events.find(r.event);
    if (e == m.events.end() || e->second.kind != 2 || !r.order) continue;
    const EventInfo& info = e->second;
    const std::string group = r.group.empty() ? info.division : r.group;
    ++report.checks;
    std::set<std::string> earned, words;
    for (const MeetRecord& rec : m.records) {
      for (const std::string* word : {&rec.new_word, &rec.tie_word})
        if (!word->empty()) words.insert(*word);
      if (rec.event_name != info.name || rec.pattern != group || !rec.mark || !r.status.empty()) {
        continue;
      }
      // The best mark, where the master counts no wind, the event measures none or the best's
      // wind is legal; else the legal (公認) mark.
      const bool best_counts = rec.ignore_wind || !info.wind || !r.wind || *r.wind <= 20;
      const int64_t mine = best_counts ? r.mark.value_or(0) : r.official.value_or(0);
      if (mine <= 0) continue;
      const std::string& word = mine > *rec.mark ? rec.new_word : rec.tie_word;
      if (mine >= *rec.mark && !word.empty()) earned.insert(word);
    }
    for (const std::string& word : words) {
      const bool says = r.remark.find(word) != std::string::npos;
      if (says == (earned.count(word) > 0)) continue;
      report.broken.push_back("field event " + std::to_string(r.event) + ": order " +
                              Show(r.order) + " mark " + Show(r.mark) + " wind " + Show(r.wind) +
                              " legal " + Show(r.official) +
                              (r.status.empty() ? "" : " " + r.status) + " remark '" + r.remark +
                              (says ? "' says " : "' lacks ") + word);
    }
  }
}

void CheckPlacesPerAthlete(const MeetState& before, const MeetState& after, CheckReport& report) {
  using Heat = std::map<int64_t, const ResultRow*>;  // by lane
  const auto heats_of = [](const MeetState& m) {
    std::map<std::string, Heat> heats;
    for (const ResultRow& r : m.results)
      if (r.lane) heats[Where(r)].emplace(*r.lane, &r);
    return heats;
  };
  const std::map<std::string, Heat> was = heats_of(before), is = heats_of(after);
  for (const auto& [where, now] : is) {
    const auto then = was.find(where);
    if (then == was.end() || then->second.size() != now.size()) continue;
    const ResultRow* who = nullptr;  // the one athlete whose status came or went
    bool other_change = false;
    for (const auto& [lane, r] : now) {
      const auto b = then->second.find(lane);
      // An athlete on another row takes that row's place: not the status's doing alone.
      if (b == then->second.end() || b->second->id != r->id || b->second->time != r->time ||
          b->second->detail != r->detail) {
        other_change = true;
        break;
      }
      if (b->second->status.empty() == r->status.empty()) continue;
      if (who) other_change = true;
      who = r;
    }
    if (!who || other_change || !who->lane) continue;
    ++report.checks;
    const ResultRow& old = *then->second.at(*who->lane);
    const bool back = who->status.empty();
    const Opt place = back ? who->place : old.place;
    if (!place) continue;
    // Faster than he. One of his time may have crossed behind him (the photo told them apart,
    // an undo puts the order back): the rows cannot tell, and he may come back ahead of him.
    const auto faster = [&](const ResultRow& r) {
      if (!r.time || !who->time) return false;
      if (*r.time != *who->time) return *r.time < *who->time;
      return r.detail && who->detail && *r.detail < *who->detail;
    };
    for (const auto& [lane, r] : now) {
      const ResultRow& b = *then->second.at(lane);
      if (r == who || !b.status.empty() || !r->status.empty() || !b.place) continue;
      const bool ahead = *b.place < *place || (back && *b.place == *place && faster(b));
      if (ahead && b.place != r->place) {
        report.broken.push_back(where + ": lane " + std::to_string(lane) + " moved from " +
                                Show(b.place) + " to " + Show(r->place) + " when lane " +
                                std::to_string(*who->lane) + (back ? " took back " : " gave up ") +
                                std::to_string(*place));
      }
    }
  }
}

void CheckSettled(Database& db, const MeetState& after, CheckReport& report) {
  ++report.checks;
  std::set<std::pair<int32_t, int>> rounds;
  for (const ResultRow& r : after.results) rounds.insert({r.event, r.round});
  std::map<std::string, std::vector<std::string>> settled;
  {
    Transaction tx(db);
    for (const auto& [event, round] : rounds)
      views::SettleRound(db, event, static_cast<int16_t>(round));
    settled = ReadTables(db);
    tx.Rollback();
  }
  if (settled != after.tables) {
    report.broken.push_back("a round settled again changed:\n" +
                            TableDifference(after.tables, settled, 40));
  }
}

}  // namespace ryvale::soak
