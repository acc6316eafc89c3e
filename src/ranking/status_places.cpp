// Places of a heat following its rows' statuses; see status_places.h.

#include "ranking/status_places.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "core/fault_plant.h"
#include "core/result_values.h"
#include "core/schema.h"

namespace ryvale::ranking {
namespace {

using HeatKey = std::tuple<int64_t, int64_t, int64_t>;  // [種目ID], [ラウンド], [組]

struct HeatRow {
  int64_t id = 0;
  int64_t place = 0;
  int64_t stored = 0;
  bool status = false;     // has a status as stored now
  bool placeless = false;  // has a status as far as the places are moved yet
  bool gained = false;     // took its status in the save
  bool lost = false;       // lost its status in the save
  bool given = false;      // its place is the save's
  bool had_place = true;   // false: it lost its status and never had a place
  bool nobody = false;     // holds no lane: it moves with the others but places nobody
  // A runner put onto a row of nobody that no status left, in a place a runner holds: he stands
  // there beside him, and those behind move down as far as the tie makes them.
  bool beside = false;
  // Its hidden place was its own alone when it took its status: a runner of its time holding
  // it now moved up onto it, and is no tie of his.
  bool alone = false;
  // A runner put onto a row of nobody a status left ([保留_返上着順]): the place was given up by
  // that status alone, so no runner of another time holding it now shared it.
  bool left_by_status = false;
  std::optional<int64_t> time, finer, lane;
};

// The heat of each row with a heat, placed or not.
std::map<HeatKey, std::set<int64_t>> HeatsOf(Database& db, const std::vector<int64_t>& ids) {
  std::map<HeatKey, std::set<int64_t>> heats;
  Statement st = db.Prepare(
      "SELECT [種目ID], [ラウンド], [組] FROM [マスタ_トラック記録]"
      " WHERE [ID] = ? AND [種目ID] IS NOT NULL AND [ラウンド] IS NOT NULL AND [組] IS NOT NULL");
  for (const int64_t id : ids) {
    st.Reset();
    st.BindAll(id);
    if (st.Step()) heats[{st.Int64(0), st.Int64(1), st.Int64(2)}].insert(id);
  }
  return heats;
}

// The placed rows of the heat, and those that lost their status without a place (a file's status
// line leaves its row none, and no time either); a row that gained its status counts as one
// without until its turn, one that lost it as one with.
std::vector<HeatRow> ReadHeat(Database& db, const HeatKey& heat, const std::set<int64_t>& gained,
                              const std::set<int64_t>& lost, const std::set<int64_t>& given,
                              const std::set<int64_t>& beside = {}) {
  Statement st = db.Prepare(
      "SELECT [ID], [着順], [失格棄権], [記録], [記録詳細], [レーン] FROM [マスタ_トラック記録]"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?");
  st.BindAll(std::get<0>(heat), std::get<1>(heat), std::get<2>(heat));
  std::vector<HeatRow> rows;
  while (st.Step()) {
    // A status on a row of nobody is nobody's: it gives up no place and is behind no one. The
    // row moves as the other rows of nobody do, so that whoever comes onto it takes its status
    // at a place no other row of nobody stands at.
    const bool nobodys = st.IsNull(5) && HasStatus(st.Text(2));
    if (st.IsNull(1) && (nobodys || !lost.count(st.Int64(0)))) continue;
    HeatRow& r = rows.emplace_back();
    r.id = st.Int64(0);
    r.had_place = !st.IsNull(1);
    r.nobody = st.IsNull(5);
    r.lane = st.OptInt64(5);
    r.place = r.stored = st.OptInt64(1).value_or(0);
    r.time = st.OptInt64(3);
    r.finer = st.OptInt64(4);
    r.status = HasStatus(st.Text(2)) && !nobodys;
    r.gained = !nobodys && gained.count(r.id) > 0;
    r.beside = !nobodys && beside.count(r.id) > 0;
    r.lost = !nobodys && (lost.count(r.id) > 0 || r.beside);
    r.placeless = r.lost || (!r.gained && r.status);
    r.given = given.count(r.id) > 0;
  }
  // Read as `PlaceGivenUp` reads it: the note holds for the row's times as they are now.
  if (schema::Keeps(db, schema::LaterPart::kPlaceGivenUp) && !::ryvale::fault_plant::Planted(15)) {
    Statement left = db.Prepare(
        "SELECT 1 FROM [保留_返上着順] WHERE [記録ID] = ? AND [記録] IS ? AND [記録詳細] IS ?");
    for (HeatRow& r : rows) {
      if (!r.lost || r.nobody) continue;
      left.Reset();
      left.BindAll(r.id, r.time, r.finer);
      r.left_by_status = left.Step();
    }
  }
  if (!schema::Keeps(db, schema::LaterPart::kAloneHiddenPlace)) return rows;
  // Kept for the athlete (his lane), place and times it was written for: a row written over
  // since is told nothing.
  Statement alone = db.Prepare(
      "SELECT 1 FROM [保留_単独着順] WHERE [記録ID] = ? AND [レーン] IS ? AND [着順] = ?"
      " AND [記録] IS ? AND [記録詳細] IS ?");
  for (HeatRow& r : rows) {
    if (!r.placeless || !r.had_place) continue;
    alone.Reset();
    alone.BindAll(r.id, r.lane, r.stored, r.time, r.finer);
    r.alone = alone.Step();
  }
  return rows;
}

// Keeps, for the rows whose status came, went or was given, whether the hidden place each
// keeps now was its own alone.
void KeepAlone(Database& db, const HeatKey& heat, const std::vector<HeatRow>& rows) {
  if (!schema::Keeps(db, schema::LaterPart::kAloneHiddenPlace)) return;
  for (const HeatRow& r : rows) {
    if (!r.gained && !r.lost && !(r.given && r.status)) continue;
    db.Execute("DELETE FROM [保留_単独着順] WHERE [記録ID] = ?", r.id);
    if (!r.placeless || !r.alone || !r.had_place) continue;
    db.Execute(
        "INSERT INTO [保留_単独着順] ([種目ID], [ラウンド], [組], [記録ID], [レーン], [着順],"
        " [記録], [記録詳細]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        std::get<0>(heat), std::get<1>(heat), std::get<2>(heat), r.id, r.lane, r.place, r.time,
        r.finer);
  }
}

// Whether a's time is better than b's; a row without one is behind every time.
bool Faster(const HeatRow& a, const HeatRow& b) {
  if (!a.time || !b.time) return a.time.has_value() && !b.time;
  if (*a.time != *b.time) return *a.time < *b.time;
  return a.finer && b.finer && *a.finer < *b.finer;
}
bool SameTime(const HeatRow& a, const HeatRow& b) { return a.time == b.time && a.finer == b.finer; }
// Two rows at one place tied there when they ran one time; one placed there only because the
// other gave the place up ran another, or has none to tell.
bool TiedOn(const HeatRow& a, const HeatRow& b) { return a.time && b.time && SameTime(a, b); }

// The places the runners hold (a tie as many as it has rows), and those a paste kept free
// between them for statuses that crossed beside them: the place after a runner's tie that no
// runner holds, a runner behind it (a place behind the last runner tells nothing).
class RunnerGaps {
 public:
  RunnerGaps(const std::vector<HeatRow>& rows, const HeatRow* except) {
    // A row of nobody a paste placed holds its place as a runner's.
    for (const HeatRow& r : rows)
      if (!r.placeless && (!r.nobody || r.given) && &r != except) ++ties_[r.place];
    for (const auto& [at, count] : ties_)
      for (int64_t i = 0; i < count; ++i) taken_.insert(at + i);
  }
  // How many runners hold `at` together.
  int64_t TieAt(int64_t at) const {
    const auto tie = ties_.find(at);
    return tie == ties_.end() ? 0 : tie->second;
  }
  // Whether the status, placed among the runners at `at`, crossed beside their tie and keeps the
  // free place after it (claimed for it, so that the next beside them keeps the one after).
  bool Holds(const HeatRow& s, int64_t at) {
    const int64_t tie = TieAt(at);
    if (!s.had_place || s.alone || tie == 0) return false;
    int64_t gap = at + tie;
    while (held_.count(gap)) ++gap;
    if (taken_.count(gap) || gap >= *taken_.rbegin()) return false;
    held_.insert(gap);
    return true;
  }
  int64_t Held() const { return static_cast<int64_t>(held_.size()); }
  // The place after every runner's.
  int64_t After() const { return taken_.empty() ? 1 : *taken_.rbegin() + 1; }

 private:
  std::map<int64_t, int64_t> ties_;
  std::set<int64_t> taken_, held_;
};

// The row, placed at `place` among the rows without a status, gives it up; its own place
// becomes the one it crossed the line in: each status ahead of it counts one, but for one that
// keeps a place free among the runners' ahead of his (`RunnerGaps`), which their places count
// already.
void GiveUp(std::vector<HeatRow>& rows, HeatRow& row) {
  const int64_t place = row.place;
  std::vector<const HeatRow*> ahead;  // the rows with a status, by the place they crossed in
  for (const HeatRow& r : rows)
    if (r.placeless && &r != &row) ahead.push_back(&r);
  std::sort(ahead.begin(), ahead.end(),
            [](const HeatRow* a, const HeatRow* b) { return a->place < b->place; });
  // One of his time ahead crossed beside him, unless its place was its own alone.
  const auto beside = [&](const HeatRow& r) { return TiedOn(r, row) && !r.alone; };
  int64_t crossed = place;
  RunnerGaps gaps(rows, nullptr);
  for (const HeatRow* r : ahead) {
    if (r->place > crossed || (r->place == crossed && beside(*r))) continue;
    // Beside his own place a status crossed ahead of him, in the paste's order.
    const int64_t at = r->place - (crossed - place);
    if (at >= place || !gaps.Holds(*r, at)) ++crossed;
  }
  const bool tie_ahead = std::any_of(ahead.begin(), ahead.end(), [&](const HeatRow* r) {
    return r->place == crossed && beside(*r);
  });
  // Held by him alone among the rows without a status, his place is the next row's: those behind
  // close up onto it, past the places statuses pasted beside him held; else they move up one.
  int64_t shift = 1;
  const bool alone = std::none_of(rows.begin(), rows.end(), [&](const HeatRow& r) {
    return !r.placeless && &r != &row && r.place == place;
  });
  // The place he crossed in was his alone unless another of his time crossed in it too.
  row.alone = alone && !tie_ahead;
  if (alone) {
    std::optional<int64_t> next;
    for (const HeatRow& r : rows)
      if (!r.placeless && &r != &row && r.place > place && (!next || r.place < *next))
        next = r.place;
    if (next) shift = *next - place;
  }
  for (HeatRow& r : rows)
    if (!r.placeless && &r != &row && r.place > place) r.place -= shift;
  row.place = crossed;
  row.placeless = true;
}

// The place among the runners of the one the row crossed in: each status ahead of it moved the
// runners behind up one, but for one that keeps a place free among theirs (`RunnerGaps`).
struct Among {
  int64_t place = 0;
  int64_t held = 0;  // the places statuses ahead keep free between the runners' ones
};
Among AmongRunners(const std::vector<HeatRow>& rows, const HeatRow& row) {
  RunnerGaps gaps(rows, &row);
  std::vector<const HeatRow*> ahead;
  for (const HeatRow& r : rows)
    if (r.placeless && &r != &row && r.place < row.place) ahead.push_back(&r);
  std::sort(ahead.begin(), ahead.end(),
            [](const HeatRow* a, const HeatRow* b) { return a->place < b->place; });
  int64_t place = row.place;
  // Statuses of other times in one place were given it beside the runners there (a paste's
  // place, its next not skipped; a status given alone takes a place of its own): he crossed
  // behind those runners, never ahead of or among them.
  const auto given_beside = [&](const HeatRow* s) {
    return std::any_of(ahead.begin(), ahead.end(), [&](const HeatRow* o) {
      return o != s && o->place == s->place && !TiedOn(*o, *s);
    });
  };
  int64_t behind = 1;
  for (const HeatRow* s : ahead) {
    const int64_t at = s->place - (row.place - place);
    if (s->had_place && !s->alone && gaps.TieAt(at) > 0 && given_beside(s))
      behind = std::max(behind, at + gaps.TieAt(at));
    if (!gaps.Holds(*s, at)) --place;
  }
  return {std::max(place, behind), gaps.Held()};
}

// The row takes back its place among the rows without a status: the one it crossed the line in,
// or, when it never had one, the one its time gives it (after every faster row). Beside those
// that hold it and ran its time or a faster one, a tie, the places it takes skipped; ahead of
// any slower one that holds it. Only the rows behind it move down, as far as they must to make
// room.
void TakeBack(std::vector<HeatRow>& rows, HeatRow& row) {
  const auto placed = [&](const HeatRow& r) { return !r.placeless && !r.nobody && &r != &row; };
  int64_t place = row.place, held = 0;
  if (row.beside) {
    // His row's place counts among the runners' already: nothing was given up there.
  } else if (row.had_place) {
    const Among among = AmongRunners(rows, row);
    place = among.place;
    held = among.held;
  } else {
    place = 1;
    for (const HeatRow& r : rows)
      if (placed(r) && Faster(r, row)) ++place;
    row.place = place;
  }
  row.placeless = false;
  const bool alone = std::exchange(row.alone, false);
  // A tie ahead holds as many places as it has rows: none of them is a free place for a row
  // that did not run its time. One that did, in a place nobody else holds, crossed beside them
  // (`join`).
  const auto past_ties = [&](int64_t at, bool join) {
    for (bool inside = true; inside;) {
      std::map<int64_t, std::vector<const HeatRow*>> ties;
      for (const HeatRow& r : rows)
        if (placed(r) && r.place < at) ties[r.place].push_back(&r);
      inside = false;
      for (const auto& [tie, group] : ties) {
        if (tie + static_cast<int64_t>(group.size()) <= at) continue;
        if (std::any_of(group.begin(), group.end(),
                        [&](const HeatRow* r) { return TiedOn(*r, row); }))
          return join ? tie : at;
        at = tie + static_cast<int64_t>(group.size());
        inside = true;
      }
    }
    return at;
  };
  place = past_ties(place, false);
  int64_t holders = 0, ahead = 0;
  bool tied = false, behind_all = true;
  for (const HeatRow& r : rows) {
    if (!placed(r)) continue;
    if (r.place == place) {
      ++holders;
      // A faster one was not behind him: the place was theirs together, as given, unless a status
      // left the row with its athlete (the faster one moved up onto it). One of his time is
      // beside him unless the place was his alone.
      tied = tied || (!alone && TiedOn(r, row)) ||
             (!row.left_by_status && r.time && row.time && Faster(r, row)) || row.beside;
    }
    if (r.place < place) ++ahead;
    if (r.place >= place) behind_all = false;
  }
  if (holders == 0) {
    // Behind every row without a status: the place after theirs, a tie among them taking as
    // many as it has rows, a status a paste kept beside one of them the place it holds. A place
    // free between theirs belongs to a heat whose rows never moved up and is taken back as it is.
    // The places statuses and rows of nobody hold ahead of a runner count: never ahead of one.
    int64_t after = 1;
    for (const HeatRow& r : rows) {
      if (!placed(r)) continue;
      const int64_t tie = std::count_if(rows.begin(), rows.end(), [&](const HeatRow& o) {
        return placed(o) && o.place == r.place;
      });
      after = std::max(after, r.place + tie);
    }
    if (behind_all) row.place = std::min(row.place, std::max(ahead + held + 1, after));
    const int64_t crossed = row.place;
    place = row.place = past_ties(crossed, true);
    if (place < crossed)
      holders = std::count_if(rows.begin(), rows.end(),
                              [&](const HeatRow& r) { return placed(r) && r.place == place; });
    tied = place < crossed;
  } else {
    row.place = place;
  }
  // The statuses tied beside the runners at `at`: each crossed in their place (his hidden one,
  // counting the statuses ahead of him), unless it was his alone.
  const auto tied_beside = [&](int64_t at) {
    int64_t count = 0;
    for (const HeatRow& s : rows) {
      if (!s.placeless || !s.had_place || s.alone || &s == &row) continue;
      const int64_t ahead = std::count_if(rows.begin(), rows.end(), [&](const HeatRow& q) {
        return q.placeless && q.had_place && &q != &s && &q != &row && q.place < s.place;
      });
      if (s.place - ahead == at) ++count;
    }
    return count;
  };
  // Rows of nobody moved up with the others when the status came; they move back down too,
  // also when no runner holds the place, so that the next athlete typed onto one takes his own.
  // A runner moves only as far as the runners ahead of him make him: a row of nobody holds none
  // of their places, nor, standing at a runner's, one after it.
  // Where the runners' own pass puts each runner behind him: the rows of nobody go with them.
  std::map<const HeatRow*, int64_t> runner_to;
  const auto behind_of = [&](bool runners) {
    std::map<int64_t, std::vector<HeatRow*>> behind;  // by place
    for (HeatRow& r : rows) {
      if (r.placeless || &r == &row || (runners && r.nobody)) continue;
      if (r.place > place || (r.place == place && (!tied || r.nobody)))
        behind[r.place].push_back(&r);
    }
    // The places the runners stand at once moved.
    std::set<int64_t> runners_at = {place};
    for (const HeatRow& r : rows) {
      if (!placed(r)) continue;
      const auto to = runner_to.find(&r);
      runners_at.insert(to == runner_to.end() ? r.place : to->second);
    }
    std::vector<std::pair<HeatRow*, int64_t>> moves;
    int64_t next = place + 1 + (tied ? holders : 0);
    // The places the statuses tied beside the group ahead hold behind it: a gap a paste left
    // there moves down with the group, as far as they fill it.
    int64_t ahead_end = 0, held = 0;
    for (auto& [at, group] : behind) {
      const int64_t holding =
          std::count_if(group.begin(), group.end(), [](const HeatRow* r) { return !r->nobody; });
      const int64_t size = holding > 0 ? holding : static_cast<int64_t>(group.size());
      if (ahead_end > 0) next += std::min(held, std::max<int64_t>(0, at - ahead_end));
      int64_t moved = std::max(at, next);
      for (const HeatRow* r : group) {
        const auto to = runner_to.find(r);
        if (!runners && to != runner_to.end()) moved = to->second;
      }
      for (HeatRow* r : group) {
        if (r->nobody != runners) moves.emplace_back(r, moved);
        if (runners) runner_to[r] = moved;
      }
      // A row of nobody that comes to stand at a runner's place holds none after it.
      next = moved + (!runners && holding == 0 && runners_at.count(moved) ? 0 : size);
      ahead_end = at + size;
      held = tied_beside(moved);
    }
    return moves;
  };
  const auto runners_moved = behind_of(true);
  for (const auto& [r, moved] : behind_of(false)) r->place = moved;
  for (const auto& [r, moved] : runners_moved) r->place = moved;
}

// A row of nobody fills no hole the runners' places leave (a tie's, one a status hides): the
// next athlete typed onto it takes its place, so the rows of nobody follow them all, in the
// order they stand; `close` closes them up onto the runners, else only those standing on a
// runner's place move, and as far as they must, after each moved up one for every place in
// `emptied` ahead of it.
void NobodyFollows(std::vector<HeatRow>& rows, bool close,
                   const std::vector<int64_t>& emptied = {}) {
  int64_t next = RunnerGaps(rows, nullptr).After();
  std::vector<HeatRow*> nobody;
  for (HeatRow& r : rows)
    if (r.nobody && !r.placeless && !r.given && !r.time) nobody.push_back(&r);
  std::stable_sort(nobody.begin(), nobody.end(),
                   [](const HeatRow* a, const HeatRow* b) { return a->place < b->place; });
  for (HeatRow* r : nobody) {
    r->place -=
        std::count_if(emptied.begin(), emptied.end(), [&](int64_t p) { return p < r->place; });
    if (close || r->place < next) r->place = next;
    next = r->place + 1;
  }
}

// The places the save gave stand, but for those behind a status, gained or kept, on a row it
// placed where none of its rows without a status stands (a tie stands on as many places as it
// has rows): it did not close them up, and they move up one for each such status ahead of them.
// A kept one counts too, else a tie of two statuses, one kept, would leave a hole behind them.
// The heat's other rows without a status keep their order and ties and take the places left,
// from 1 on, a tie taking as many as it has rows.
void CloseUpAroundGiven(std::vector<HeatRow>& rows) {
  // The places the given rows without a status cover, a tie as many as it has rows.
  std::map<int64_t, int64_t> ties;
  for (const HeatRow& r : rows)
    if (r.given && !r.status) ++ties[r.place];
  std::vector<int64_t> unplaced;
  for (HeatRow& r : rows) {
    r.placeless = r.status;
    if (!r.given || !r.status) continue;
    const bool placed = std::any_of(ties.begin(), ties.end(), [&](const auto& t) {
      return t.first <= r.place && r.place < t.first + t.second;
    });
    r.alone = !placed;
    if (!placed) unplaced.push_back(r.place);
  }
  for (HeatRow& r : rows) {
    if (!r.given || r.status) continue;
    const int64_t place = r.place;
    for (const int64_t p : unplaced)
      if (p < place) --r.place;
  }
  std::set<int64_t> taken;
  std::map<int64_t, int> given;
  std::map<int64_t, std::vector<HeatRow*>> others;
  for (HeatRow& r : rows) {
    if (r.placeless || (r.nobody && !r.given)) continue;
    if (r.given) {
      ++given[r.place];
    } else {
      others[r.place].push_back(&r);
    }
  }
  for (const auto& [place, count] : given)
    for (int i = 0; i < count; ++i) taken.insert(place + i);
  int64_t next = 1;
  for (auto& [place, group] : others) {
    int64_t at = 0;
    for (size_t i = 0; i < group.size(); ++i) {
      while (taken.count(next)) ++next;
      if (i == 0) at = next;
      taken.insert(next);
    }
    for (HeatRow* r : group) r->place = at;
  }
  NobodyFollows(rows, true);
}

}  // namespace

bool FollowStatuses(Database& db, const std::vector<int64_t>& gained,
                    const std::vector<int64_t>& lost, const std::vector<int64_t>& given,
                    std::vector<std::pair<int64_t, int64_t>>* moved,
                    const std::vector<int64_t>& beside) {
  const std::set<int64_t> gained_ids(gained.begin(), gained.end());
  const std::set<int64_t> lost_ids(lost.begin(), lost.end());
  const std::set<int64_t> given_ids(given.begin(), given.end());
  const std::set<int64_t> beside_ids(beside.begin(), beside.end());
  std::vector<int64_t> all = gained;
  all.insert(all.end(), lost.begin(), lost.end());
  all.insert(all.end(), beside.begin(), beside.end());
  bool changed = false;
  Transaction tx(db);
  const std::map<HeatKey, std::set<int64_t>> given_heats = HeatsOf(db, given);
  std::map<HeatKey, std::set<int64_t>> heats = HeatsOf(db, all);
  // A status kept beside a place the save gave closes up the rows behind it too.
  for (const auto& [heat, ids] : given_heats) heats[heat];
  for (const auto& [heat, ids] : heats) {
    std::vector<HeatRow> rows = ReadHeat(db, heat, gained_ids, lost_ids, given_ids, beside_ids);
    if (ids.empty() && std::none_of(rows.begin(), rows.end(),
                                    [](const HeatRow& r) { return r.given && r.status; }))
      continue;
    if (given_heats.count(heat)) {
      // The save gave those rows no place.
      std::erase_if(rows, [](const HeatRow& r) { return !r.had_place; });
      CloseUpAroundGiven(rows);
    } else {
      // Those that never had a place first: a place of 0 would count as one crossed ahead.
      for (const bool had_place : {false, true}) {
        for (HeatRow& r : rows)
          if (r.lost && r.had_place == had_place) TakeBack(rows, r);
      }
      // From the front: each place given up is counted in those behind it.
      std::vector<HeatRow*> giving;
      for (HeatRow& r : rows)
        if (r.gained) giving.push_back(&r);
      std::sort(giving.begin(), giving.end(),
                [](const HeatRow* a, const HeatRow* b) { return a->place < b->place; });
      for (HeatRow* r : giving) GiveUp(rows, *r);
    }
    KeepAlone(db, heat, rows);
    for (const HeatRow& r : rows) {
      if (r.place == r.stored) continue;
      db.Execute("UPDATE [マスタ_トラック記録] SET [着順] = ? WHERE [ID] = ?", r.place, r.id);
      if (moved && r.had_place) moved->emplace_back(r.id, r.stored);
      changed = true;
    }
  }
  tx.Commit();
  return changed;
}

void RowsOfNobodyFollow(Database& db, int64_t event_id, int64_t round, int64_t heat,
                        const std::vector<int64_t>& emptied) {
  Transaction tx(db);
  std::vector<HeatRow> rows = ReadHeat(db, {event_id, round, heat}, {}, {}, {});
  for (HeatRow& r : rows) r.placeless = r.status;
  NobodyFollows(rows, false, emptied);
  for (const HeatRow& r : rows)
    if (r.place != r.stored)
      db.Execute("UPDATE [マスタ_トラック記録] SET [着順] = ? WHERE [ID] = ?", r.place, r.id);
  tx.Commit();
}

namespace {

// Another row (as `o`) of the heat of `r` in its place, a runner's: a lane and no status.
constexpr const char* kRunnerInItsPlace =
    " o.[種目ID] = r.[種目ID] AND o.[ラウンド] = r.[ラウンド] AND o.[組] = r.[組]"
    " AND o.[ID] <> r.[ID] AND o.[着順] = r.[着順] AND o.[レーン] IS NOT NULL"
    " AND IFNULL(o.[失格棄権], '') = ''";

// A timed row of nobody (as `r`) in a place a runner of another time holds (as `o`).
std::string BesideAnotherTime() {
  return std::string(" r.[記録] IS NOT NULL AND") + kRunnerInItsPlace +
         " AND IFNULL(o.[記録], -1) <> r.[記録]";
}

// A timed row (as `r`) in its place beside a row of nobody (as `o`) of another time or of none,
// no status on it: one that moved up onto the place when a status left `r` (its runner gone, or
// an empty row behind).
std::string NobodyOfAnotherTimeInItsPlace() {
  return " r.[記録] IS NOT NULL AND o.[種目ID] = r.[種目ID] AND o.[ラウンド] = r.[ラウンド]"
         " AND o.[組] = r.[組] AND o.[ID] <> r.[ID] AND o.[着順] = r.[着順]"
         " AND o.[レーン] IS NULL AND IFNULL(o.[失格棄権], '') = ''"
         " AND IFNULL(o.[記録], -1) <> r.[記録]";
}

// An untimed row (as `r`) in a place a runner holds (as `o`).
std::string UntimedOnARunnersPlace() {
  return std::string(" r.[記録] IS NULL AND") + kRunnerInItsPlace;
}

// Whether the file's note of the places given up is read: a file made before it keeps none.
// (Put back: every such place taken for one a status gave up, as a file that kept nothing.)
bool NoteRead(Database& db) {
  return schema::Keeps(db, schema::LaterPart::kPlaceGivenUp) && !::ryvale::fault_plant::Planted(15);
}

}  // namespace

void KeepPlaceGivenUp(Database& db, int64_t row_id, bool given_up) {
  if (!schema::Keeps(db, schema::LaterPart::kPlaceGivenUp)) return;
  db.Execute("DELETE FROM [保留_返上着順] WHERE [記録ID] = ?", row_id);
  if (!given_up) return;
  db.Execute(
      "INSERT INTO [保留_返上着順] ([種目ID], [ラウンド], [組], [記録ID], [記録], [記録詳細])"
      " SELECT [種目ID], [ラウンド], [組], [ID], [記録], [記録詳細] FROM [マスタ_トラック記録]"
      " WHERE [ID] = ? AND [レーン] IS NULL",
      row_id);
}

void PlaceGivenUpFollowsTimes(Database& db, int64_t row_id, std::optional<int64_t> time,
                              std::optional<int64_t> finer) {
  if (!schema::Keeps(db, schema::LaterPart::kPlaceGivenUp)) return;
  db.Execute(
      "UPDATE [保留_返上着順] SET ([記録], [記録詳細]) = (SELECT r.[記録], r.[記録詳細] FROM"
      " [マスタ_トラック記録] AS r WHERE r.[ID] = [保留_返上着順].[記録ID]) WHERE [記録ID] = ?"
      " AND [記録] IS ? AND [記録詳細] IS ? AND EXISTS (SELECT 1 FROM [マスタ_トラック記録] AS r"
      " WHERE r.[ID] = ? AND r.[レーン] IS NULL)",
      row_id, time, finer, row_id);
}

bool GiveUpUntimedPlace(Database& db, int64_t row_id) {
  // Where the file keeps its note, the place a status gave up is given up whoever holds it now
  // (the runners ahead, or nobody: a place behind theirs would stand as a gap once he leaves).
  const bool given_up =
      NoteRead(db)
          ? db.QueryInt(
                  "SELECT 1 FROM [マスタ_トラック記録] AS r, [保留_返上着順] AS k"
                  " WHERE r.[ID] = ? AND r.[記録] IS NULL AND r.[着順] IS NOT NULL"
                  " AND IFNULL(r.[失格棄権], '') = '' AND k.[記録ID] = r.[ID]"
                  " AND k.[記録] IS NULL LIMIT 1",
                  row_id)
                .has_value()
          : db.QueryInt(
                  std::string("SELECT 1 FROM [マスタ_トラック記録] AS r, [マスタ_トラック記録] AS o"
                              " WHERE r.[ID] = ? AND IFNULL(r.[失格棄権], '') = '' AND") +
                      UntimedOnARunnersPlace() + " LIMIT 1",
                  row_id)
                .has_value();
  if (!given_up) return false;
  db.Execute("UPDATE [マスタ_トラック記録] SET [着順] = NULL WHERE [ID] = ?", row_id);
  KeepPlaceGivenUp(db, row_id, false);
  return true;
}

bool PlaceGivenUp(Database& db, int64_t row_id) {
  // Behind every runner nobody holds the place a status gave up there, and it counts the
  // statuses ahead of it: a runner put onto it takes the place after the runners'.
  const bool kept = NoteRead(db);
  const std::string runner_at =
      " SELECT 1 FROM [マスタ_トラック記録] AS o WHERE o.[種目ID] = r.[種目ID] AND"
      " o.[ラウンド] = r.[ラウンド] AND o.[組] = r.[組] AND o.[ID] <> r.[ID] AND"
      " o.[レーン] IS NOT NULL AND IFNULL(o.[失格棄権], '') = '' AND o.[着順] ";
  return db
      .QueryInt(std::string("SELECT 1 FROM [マスタ_トラック記録] AS r WHERE r.[ID] = ? AND"
                            " r.[記録] IS NOT NULL AND (EXISTS (SELECT 1 FROM"
                            " [マスタ_トラック記録] AS o WHERE") +
                    BesideAnotherTime() + ")" +
                    (kept ? " OR EXISTS (SELECT 1 FROM [マスタ_トラック記録] AS o WHERE" +
                                NobodyOfAnotherTimeInItsPlace() + ") OR (EXISTS (" + runner_at +
                                "< r.[着順]) AND NOT EXISTS (" + runner_at +
                                ">= r.[着順])))"
                                " AND EXISTS (SELECT 1 FROM [保留_返上着順] AS k WHERE"
                                " k.[記録ID] = r.[ID] AND k.[記録] IS r.[記録] AND"
                                " k.[記録詳細] IS r.[記録詳細])"
                          : std::string(")")) +
                    " LIMIT 1",
                row_id)
      .has_value();
}

bool TieCrowdsThoseBehind(Database& db, int64_t row_id) {
  // The rows of the row's heat other than it without a status (`o`): how many runners stand at
  // the row's place, and whether any row stands in the places the tie would take after it. An
  // untimed row stands beside untimed runners only: no time set it among them, and it holds no
  // place of its own there (the runners ahead of one moved back down past it).
  return db
      .QueryInt(
          "WITH r AS (SELECT * FROM [マスタ_トラック記録] WHERE [ID] = ?),"
          " o AS (SELECT x.[着順], x.[レーン], x.[記録] FROM [マスタ_トラック記録] AS x, r"
          " WHERE x.[種目ID] = r.[種目ID] AND x.[ラウンド] = r.[ラウンド] AND x.[組] = r.[組]"
          " AND x.[ID] <> r.[ID] AND IFNULL(x.[失格棄権], '') = '' AND x.[着順] IS NOT NULL)"
          " SELECT 1 FROM r, (SELECT COUNT(*) AS n FROM o, r WHERE o.[着順] = r.[着順]"
          " AND o.[レーン] IS NOT NULL AND (r.[記録] IS NOT NULL OR o.[記録] IS NULL)) AS h"
          " WHERE h.n > 0 AND EXISTS (SELECT 1 FROM o"
          " WHERE o.[着順] > r.[着順] AND o.[着順] <= r.[着順] + h.n)",
          row_id)
      .has_value();
}

bool OnARunnersPlace(Database& db, int64_t row_id) {
  return db
      .QueryInt(std::string("SELECT 1 FROM [マスタ_トラック記録] AS r, [マスタ_トラック記録] AS o"
                            " WHERE r.[ID] = ? AND") +
                    kRunnerInItsPlace + " LIMIT 1",
                row_id)
      .has_value();
}

void WorkOutPlacesGivenUp(Database& db) {
  if (!schema::Keeps(db, schema::LaterPart::kPlaceGivenUp)) return;
  db.Execute(
      std::string("INSERT INTO [保留_返上着順] ([種目ID], [ラウンド], [組], [記録ID], [記録],"
                  " [記録詳細]) SELECT r.[種目ID], r.[ラウンド], r.[組], r.[ID], r.[記録],"
                  " r.[記録詳細] FROM [マスタ_トラック記録] AS r WHERE r.[レーン] IS NULL"
                  " AND NOT EXISTS (SELECT 1 FROM [保留_返上着順] AS k WHERE k.[記録ID] ="
                  " r.[ID]) AND EXISTS (SELECT 1 FROM [マスタ_トラック記録] AS o WHERE (") +
      BesideAnotherTime() + ") OR (" + UntimedOnARunnersPlace() + ")) ORDER BY r.[ID]");
}

}  // namespace ryvale::ranking
