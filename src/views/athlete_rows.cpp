#include "views/athlete_rows.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "core/cp932.h"
#include "core/fault_plant.h"
#include "core/globals.h"
#include "core/result_values.h"
#include "core/schema_limits.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "ranking/field_ranking.h"
#include "ranking/status_places.h"
#include "views/meet_records.h"
#include "views/record_remarks.h"
#include "views/round_settle.h"

namespace ryvale::views {
namespace {

// Who holds a row: the bib, or the name without one, of the slot of its lane (the team of a
// relay slot), or of the field row itself; "" for nobody.
constexpr const char* kWho = "IFNULL('#' || e.[ナンバー], IFNULL(e.[競技者名], ''))";

// A relay team: its name, and its slot where another slot of the round holds a team of that
// name, so that two teams of one name are two athletes.
constexpr const char* kTeamWho =
    "IFNULL(e.[チーム名], '') || IIF(EXISTS (SELECT 1 FROM [マスタ_Rエントリー] AS o"
    " WHERE o.[種目ID] = e.[種目ID] AND o.[ラウンド] = e.[ラウンド] AND o.[ID] <> e.[ID]"
    " AND TRIM(o.[チーム名]) = TRIM(e.[チーム名])), ' @' || e.[組] || '-' || e.[レーン], '')";

// One athlete whichever width his name or team is written in: the reader widens a short team
// name that the entry holds as it was typed.
std::string AthleteKey(std::string_view who) { return widthkana::ToWide(Mod0000::TrimSpaces(who)); }

// Whether the athlete a row held (as the rows name him) is the one a line names: a relay team of
// a name two teams of the round share is known by its slot too, which the line's lane names.
bool SameAthlete(const std::string& held, std::string_view who) {
  return held == AthleteKey(who) || held.rfind(AthleteKey(std::string(who) + " @"), 0) == 0;
}

// A relay team held by its name and slot: another team of the round shares the name.
bool KnownBySlot(const std::string& held) {
  static const std::string kMark = widthkana::ToWide(" @");
  return held.find(kMark) != std::string::npos;
}

// Each row with its athlete, its round, heat and status.
std::string TrackAthletesSql(int kind, const char* where) {
  const bool relay = kind == 1;
  return std::string("SELECT r.[ID], ") + (relay ? kTeamWho : kWho) +
         ", r.[ラウンド], r.[組], r.[失格棄権], r.[レーン], IFNULL(r.[画面表示順], 0), " +
         (relay ? "NULL" : "e.[マスタ外]") +
         ", r.[着順], r.[備考], r.[記録], r.[記録詳細] FROM [マスタ_トラック記録] AS r JOIN " +
         (relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
         " AS e ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組]"
         " AND e.[レーン] = r.[レーン] WHERE " +
         where + " ORDER BY e.[ID]";
}

std::string FieldAthletesSql(const char* where) {
  return std::string("SELECT e.[ID], ") + kWho +
         ", NULL, NULL, e.[失格棄権], NULL, NULL, e.[マスタ外], NULL, e.[備考]"
         " FROM [マスタ_フィールド] AS e"
         " WHERE " +
         where;
}

// The first athlete each row names, rows of nobody left out; each row read with its athlete is
// handed to `status_of` too.
template <class Status, class... Args>
void ReadAthletes(Database& db, const std::string& sql, std::map<int64_t, std::string>& into,
                  Status&& status_of, const Args&... args) {
  Statement st = db.Prepare(sql);
  st.BindAll(args...);
  while (st.Step()) {
    if (st.Text(1).empty()) continue;
    const std::string who = AthleteKey(st.Text(1));
    into.emplace(st.Int64(0), who);
    status_of(st, who);
  }
}

// Whether any row of the event holds a lane, or any slot or field row of it names anybody: an
// event of entries not made yet holds no athlete anywhere.
bool HoldsAnybody(Database& db, int64_t event_id) {
  return db.QueryInt(
               "SELECT EXISTS (SELECT 1 FROM [マスタ_トラック記録] WHERE [種目ID] = ?1"
               "  AND [レーン] IS NOT NULL)"
               " OR EXISTS (SELECT 1 FROM [マスタ_エントリー] WHERE [種目ID] = ?1"
               "  AND ([ナンバー] IS NOT NULL OR IFNULL([競技者名], '') <> ''))"
               " OR EXISTS (SELECT 1 FROM [マスタ_Rエントリー] WHERE [種目ID] = ?1"
               "  AND IFNULL([チーム名], '') <> '')"
               " OR EXISTS (SELECT 1 FROM [マスタ_フィールド] WHERE [種目ID] = ?1"
               "  AND ([ナンバー] IS NOT NULL OR IFNULL([競技者名], '') <> ''))",
               event_id)
             .value_or(1) != 0;
}

int EventKind(Database& db, int64_t event_id) {
  return static_cast<int>(
      db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", event_id)
          .value_or(-1));
}

// The result of a track row, and what stood in its heat before an import: nothing of it stays
// in the lane once its athlete has gone.
constexpr const char* kEmptyTrackRow =
    "UPDATE [マスタ_トラック記録] SET [着順] = [画面表示順], [レーン] = NULL, [記録] = NULL,"
    " [失格棄権] = NULL, [備考] = NULL, [記録詳細] = NULL, [次ラウンド進出] = NULL,"
    " [総合順位] = NULL, [順位集計部門] = NULL, [番組編成着順] = NULL WHERE [ID] = ?";

// The [記録詳細] assignment of an UPDATE of a track result row that writes the SQL value `time`
// (a parameter such as "?3") with the file's finer time `finer`: the file's finer time where it
// gives one, else the row's own while its time stays, none without a time; so a finer time
// always rounds to its time, and a file that carries none (the meet's own read back) keeps what
// the row holds, beside a status too, as the time is kept beside it.
std::string FinerTimeSet(std::string_view time, std::string_view finer) {
  const std::string t(time), f(finer);
  return "[記録詳細] = CASE WHEN " + t + " IS NULL THEN NULL WHEN " + f + " IS NOT NULL THEN " + f +
         " WHEN [記録] = " + t + " THEN [記録詳細] END";
}

// The result columns of a field row: they belong to the athlete the row holds.
constexpr const char* kFieldResult =
    "[記録], [風], [公認記録], [公認風], [順位], [推定順位], [失格棄権], [備考]";
constexpr int kFieldResultColumns = 8;

// One row of a heat or field group whose place runs with the others'.
struct Placed {
  int64_t id = 0;
  int64_t place = 0;
  std::optional<int64_t> mark;
  bool written = false;  // a line of the import placed it
  int64_t order = 0;     // screen position or trial order
};

// Places 1..n over the rows, in the order of their places: a tie shares its place and the next
// skips. Of a row a line placed and one it did not at one place, the better mark goes first and
// they tie only on one mark: the kept row's place was given beside other athletes than the
// file's. Returns the rows whose place changes, with the new place.
std::vector<std::pair<int64_t, int64_t>> RunPlaces(std::vector<Placed> rows, bool lower_better) {
  const auto better = [&](const std::optional<int64_t>& a, const std::optional<int64_t>& b) {
    if (!a || !b) return a.has_value() && !b.has_value();
    return lower_better ? *a < *b : *a > *b;
  };
  std::sort(rows.begin(), rows.end(), [&](const Placed& a, const Placed& b) {
    if (a.place != b.place) return a.place < b.place;
    if (better(a.mark, b.mark) || better(b.mark, a.mark)) return better(a.mark, b.mark);
    if (a.written != b.written) return a.written;
    return a.order < b.order;
  });
  std::vector<std::pair<int64_t, int64_t>> changed;
  int64_t place = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Placed& r = rows[i];
    const bool tie = i > 0 && rows[i - 1].place == r.place &&
                     (rows[i - 1].written == r.written || rows[i - 1].mark == r.mark);
    if (!tie) place = static_cast<int64_t>(i) + 1;
    if (place != r.place) changed.emplace_back(r.id, place);
  }
  return changed;
}

}  // namespace

AthleteRows::AthleteRows(Database& db) : db_(db) {}

AthleteRows::~AthleteRows() = default;

void AthleteRows::Tell() { TellNextRound(db_); }

void AthleteRows::Hold(int64_t event_id) {
  if (!held_events_.insert(event_id).second) return;
  const int kind = EventKind(db_, event_id);
  if (kind < 0 || kind > 2) return;
  // Nobody stood anywhere in an event of entries not made yet: only its rows' places are noted.
  const bool anybody = HoldsAnybody(db_, event_id);
  // Result rows of lanes even for a field event: one read by its name may hold them.
  const size_t rows_before = held_track_.size();
  if (anybody) {
    ReadAthletes(
        db_, TrackAthletesSql(kind, "r.[種目ID] = ?"), held_track_,
        [&](const Statement& st, const std::string& who) {
          if (st.IsNull(2) || st.IsNull(3)) return;
          track_status_.try_emplace({event_id, static_cast<int>(st.Int64(2)), st.Int64(3), who},
                                    HeldResult{st.OptText(4), st.OptText(9), st.OptInt64(8),
                                               st.OptInt64(10), st.OptInt64(11)});
          if (!st.IsNull(5)) {
            held_lanes_.try_emplace(
                {event_id, static_cast<int>(st.Int64(2)), st.Int64(3), st.Int64(5)},
                HeldLane{who, st.Int64(6),
                         st.IsNull(7) ? std::nullopt : std::optional<bool>(st.Int64(7) != 0),
                         st.OptInt64(8), HasStatus(st.Text(4))});
          }
        },
        event_id);
  }
  if (held_track_.size() != rows_before) events_with_athletes_on_rows_.insert(event_id);
  if (kind < 2) {
    Statement places = db_.Prepare(
        "SELECT [ID], [着順], [失格棄権] FROM [マスタ_トラック記録] WHERE [種目ID] = ?"
        " AND [着順] IS NOT NULL");
    places.BindAll(event_id);
    while (places.Step()) {
      if (!HasStatus(places.Text(2))) held_place_.emplace(places.Int64(0), places.Int64(1));
    }
  }
  if (kind < 2 && anybody) {
    // A row of a lane whose slot names nobody (a time the device brought for an empty lane)
    // stood in its place on the screen too.
    const std::string slots = kind == 1 ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]";
    Statement st = db_.Prepare(
        "SELECT r.[ラウンド], r.[組], r.[レーン], IFNULL(r.[画面表示順], 0), r.[着順],"
        " r.[失格棄権] FROM [マスタ_トラック記録] AS r WHERE r.[種目ID] = ?"
        " AND r.[ラウンド] IS NOT NULL AND r.[組] IS NOT NULL AND r.[レーン] IS NOT NULL"
        " AND NOT EXISTS (SELECT 1 FROM " +
        slots +
        " AS e WHERE e.[種目ID] = r.[種目ID]"
        " AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]"
        " AND " +
        (kind == 1 ? kTeamWho : kWho) + " <> '')");
    st.BindAll(event_id);
    while (st.Step()) {
      held_lanes_.try_emplace(
          {event_id, static_cast<int>(st.Int64(0)), st.Int64(1), st.Int64(2)},
          HeldLane{"", st.Int64(3), std::nullopt, st.OptInt64(4), HasStatus(st.Text(5))});
    }
  }
  if (!anybody) return;
  HoldOwn(kind, event_id);
  if (kind == 2) {
    ReadAthletes(
        db_, FieldAthletesSql("e.[種目ID] = ?"), held_field_,
        [&](const Statement& st, const std::string& who) {
          HeldResult held;
          held.status = st.OptText(4);
          held.remark = st.OptText(9);
          field_status_.try_emplace({event_id, who}, held);
          field_outside_.try_emplace(st.Int64(0), st.Int64(7) != 0);
        },
        event_id);
  }
}

void AthleteRows::Emptied(int64_t event_id, int round) {
  Statement st =
      db_.Prepare("SELECT [ID] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?");
  st.BindAll(event_id, round);
  while (st.Step()) {
    held_track_.erase(st.Int64(0));
    held_place_.erase(st.Int64(0));
  }
  const auto of_round = [&](const auto& held) {
    return std::get<0>(held.first) == event_id && std::get<1>(held.first) == round;
  };
  std::erase_if(track_status_, of_round);
  std::erase_if(held_lanes_, of_round);
}

std::optional<TrackResult> AthleteRows::FindTrack(int64_t event_id, int round, int64_t heat,
                                                  std::optional<int64_t> lane, int position,
                                                  std::optional<std::string_view> who) {
  Statement st = db_.Prepare(
      "SELECT [ID], [着順], [失格棄権], [備考], [レーン], [記録], IFNULL([画面表示順], 0)"
      " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
      " ORDER BY [画面表示順], [ID]");
  st.BindAll(event_id, round, heat);
  std::vector<TrackResult> left;
  while (st.Step()) {
    if (taken_.count(st.Int64(0))) continue;
    TrackResult r;
    r.id = st.Int64(0);
    r.place = st.OptInt64(1);
    r.status = st.OptText(2);
    r.remark = st.OptText(3);
    r.lane = st.OptInt64(4);
    r.time = st.OptInt64(5);
    r.order = st.Int64(6);
    left.push_back(r);
  }
  const auto first = [&](auto&& fits) -> const TrackResult* {
    for (const TrackResult& r : left)
      if (fits(r)) return &r;
    return nullptr;
  };
  const TrackResult* found = nullptr;
  if (lane) found = first([&](const TrackResult& r) { return r.lane == lane; });
  if (!found) found = first([&](const TrackResult& r) { return !r.lane && r.order == position; });
  if (!found) found = first([&](const TrackResult& r) { return !r.lane; });
  if (!found) found = first([&](const TrackResult& r) { return r.order == position; });
  if (!found && !left.empty()) found = &left.front();
  if (!found) return std::nullopt;
  TrackResult r = *found;
  r.position = position;
  if (r.lane != lane) {
    // Another athlete's row, or nobody's: nothing of what it held goes to the line's athlete.
    r.taken_over = true;
    r.status.reset();
    r.remark.reset();
    return r;
  }
  r.own = true;
  r.crossed = r.place && (r.time || HasStatus(r.status.value_or("")));
  if (who && held_events_.count(event_id)) {
    // The lane's row held another athlete, or nobody: the newcomer takes none of it.
    const auto held = held_track_.find(r.id);
    if (held == held_track_.end() || !SameAthlete(held->second, *who)) {
      r.taken_over = true;
      const auto own = track_status_.find({event_id, round, heat, AthleteKey(*who)});
      r.own = own != track_status_.end();
      const HeldResult mine = r.own ? own->second : HeldResult{};
      r.status = mine.status;
      r.remark = mine.remark;
      r.place = mine.place;
      r.time = r.own_time = mine.time;
      r.own_finer = mine.finer;
      r.crossed = r.place && (r.time || HasStatus(r.status.value_or("")));
    }
  }
  return r;
}

std::vector<std::pair<int64_t, int64_t>> AthleteRows::ScreenKeys(
    int64_t event_id, int round, int64_t heat, const std::vector<ScreenLine>& lines) const {
  constexpr int64_t kAfter = std::numeric_limits<int64_t>::max();
  std::vector<std::pair<int64_t, int64_t>> keys(lines.size(), {kAfter, kAfter});
  std::vector<std::pair<int64_t, size_t>> stood;  // screen position before, line
  bool as_held = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ScreenLine& l = lines[i];
    if (l.place) keys[i].first = *l.place;
    if (!l.lane) continue;
    const auto held = held_lanes_.find({event_id, round, heat, *l.lane});
    if (held == held_lanes_.end()) continue;
    const HeldLane& h = held->second;
    if (!l.who && !l.refused) {
      // A line of a lane that names nobody: the row of that lane that held nobody.
      if (!h.who.empty()) continue;
    } else if (!l.refused && !SameAthlete(h.who, *l.who)) {
      continue;
    }
    keys[i].second = h.order;
    stood.emplace_back(h.order, i);
    const bool same = l.refused || (l.place ? !h.status && h.place == l.place
                                            : (l.status ? h.status : !h.status && !h.place));
    as_held = as_held && same;
  }
  std::sort(stood.begin(), stood.end());
  if (as_held && !stood.empty()) {
    for (const auto& [order, i] : stood) keys[i].first = 0;
    return keys;
  }
  int64_t above = 0;
  for (const auto& [order, i] : stood) {
    if (lines[i].place) {
      above = *lines[i].place;
    } else {
      keys[i].first = above;
    }
  }
  return keys;
}

std::optional<bool> AthleteRows::KeptOutside(std::string_view table, int64_t id,
                                             std::string_view who) const {
  if (table == "マスタ_フィールド") {
    const auto held = held_field_.find(id);
    if (held == held_field_.end() || held->second != AthleteKey(who)) return std::nullopt;
    return field_outside_.at(id);
  }
  if (table != "マスタ_エントリー") return std::nullopt;
  Statement st = db_.Prepare(
      "SELECT [種目ID], [ラウンド], [組], [レーン] FROM [マスタ_エントリー] WHERE [ID] = ?");
  st.BindAll(id);
  if (!st.Step() || st.IsNull(1) || st.IsNull(2) || st.IsNull(3)) return std::nullopt;
  const auto held =
      held_lanes_.find({st.Int64(0), static_cast<int>(st.Int64(1)), st.Int64(2), st.Int64(3)});
  if (held == held_lanes_.end() || held->second.who != AthleteKey(who)) return std::nullopt;
  return held->second.outside;
}

void AthleteRows::TakeTrack(const TrackResult& row) {
  const int64_t position = row.position;
  taken_.insert(row.id);
  if (row.order != position) {
    Statement there = db_.Prepare(
        "SELECT o.[ID] FROM [マスタ_トラック記録] AS o, [マスタ_トラック記録] AS r"
        " WHERE r.[ID] = ? AND o.[種目ID] = r.[種目ID] AND o.[ラウンド] = r.[ラウンド]"
        " AND o.[組] = r.[組] AND o.[画面表示順] = ? AND o.[ID] <> r.[ID]");
    there.BindAll(row.id, position);
    std::vector<int64_t> moved;
    while (there.Step()) {
      if (!taken_.count(there.Int64(0))) moved.push_back(there.Int64(0));
    }
    for (const int64_t id : moved) {
      db_.Execute("UPDATE [マスタ_トラック記録] SET [画面表示順] = ? WHERE [ID] = ?", row.order,
                  id);
    }
    db_.Execute("UPDATE [マスタ_トラック記録] SET [画面表示順] = ? WHERE [ID] = ?", position,
                row.id);
  }
  if (row.taken_over) {
    // Nothing of the row stays for the athlete coming onto it; his own time, with its finer
    // time, is what the line's time is held to.
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [失格棄権] = NULL, [備考] = NULL, [記録] = ?,"
        " [記録詳細] = ? WHERE [ID] = ?",
        row.own_time, row.own_finer, row.id);
  }
}

void AthleteRows::Names(int64_t event_id, int round, int64_t heat, std::optional<int64_t> lane,
                        std::optional<std::string_view> who) {
  Named& n = named_[{event_id, round}];
  n.heats.insert(heat);
  if (lane) n.lanes.insert({heat, *lane});
  if (who && !AthleteKey(*who).empty()) n.who.insert(AthleteKey(*who));
}

KeptSlots AthleteRows::KeepUnnamed(int64_t event_id, int kind, int round, bool emptied) {
  KeptSlots kept;
  if (kind != 0 && kind != 1) return kept;
  const Named& n = named_[{event_id, round}];
  // Named elsewhere in the round: he goes where the file puts him. A team one of several of its
  // name is known by its slot alone.
  const auto named_elsewhere = [&](const std::string& who) {
    return !who.empty() && !KnownBySlot(who) &&
           std::any_of(n.who.begin(), n.who.end(),
                       [&](const std::string& named) { return SameAthlete(who, named); });
  };
  const bool relay = kind == 1;
  // A file that leaves the round's slots as they are needs none kept.
  Statement slots;
  if (emptied) {
    slots = db_.Prepare(
        std::string("SELECT e.[組], e.[レーン], ") + (relay ? kTeamWho : kWho) +
        ", EXISTS (SELECT 1 FROM [マスタ_トラック記録] AS r WHERE r.[種目ID] = e.[種目ID]"
        " AND r.[ラウンド] = e.[ラウンド] AND r.[組] = e.[組] AND r.[レーン] = e.[レーン]) FROM " +
        (relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
        " AS e WHERE e.[種目ID] = ? AND e.[ラウンド] = ? AND e.[組] IS NOT NULL"
        " AND e.[レーン] IS NOT NULL ORDER BY e.[ID]");
  }
  std::vector<std::pair<int64_t, int64_t>> keep;
  if (emptied) slots.BindAll(event_id, round);
  while (emptied && slots.Step()) {
    const std::string who = AthleteKey(slots.Text(2));
    if (who.empty()) continue;
    const std::pair<int64_t, int64_t> at{slots.Int64(0), slots.Int64(1)};
    const bool unnamed = !n.lanes.count(at) && !named_elsewhere(who);
    // A slot whose lane has no result row: no file of the meet names its athlete.
    if (unnamed || slots.Int64(3) == 0) keep.push_back(at);
    if (unnamed) kept.lanes.push_back(at);
  }
  slots = Statement();
  for (const auto& [heat, lane] : keep) KeepSlot(event_id, kind, round, heat, lane);
  // The rows of the heats the lines name that hold an athlete, or a result on a lane nobody
  // held, whom no line names: they stay where they stand, and no line takes them.
  Statement rows = db_.Prepare(
      "SELECT [ID], [組], [レーン], IFNULL([画面表示順], 0), [記録] IS NOT NULL OR"
      " [着順] IS NOT NULL OR [失格棄権] IS NOT NULL FROM [マスタ_トラック記録]"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] IS NOT NULL AND [レーン] IS NOT NULL"
      " ORDER BY [ID]");
  rows.BindAll(event_id, round);
  while (rows.Step()) {
    const int64_t heat = rows.Int64(1), lane = rows.Int64(2);
    if (!n.heats.count(heat) || n.lanes.count({heat, lane}) || taken_.count(rows.Int64(0))) {
      continue;
    }
    const auto held = held_lanes_.find({event_id, round, heat, lane});
    const std::string who = held == held_lanes_.end() ? std::string() : held->second.who;
    if (who.empty() ? rows.Int64(4) == 0 : named_elsewhere(who)) continue;
    taken_.insert(rows.Int64(0));
    kept.positions.emplace_back(heat, static_cast<int>(rows.Int64(3)));
  }
  return kept;
}

namespace {

// Who an entry slot holds: its bib, else its name; a relay slot's team in one width; "" for
// nobody.
const char* SlotWho(int kind) {
  return kind == 1 ? "IFNULL([チーム名], '')" : "IFNULL('#' || [ナンバー], IFNULL([競技者名], ''))";
}

}  // namespace

void AthleteRows::KeepSlot(int64_t event_id, int kind, int round, int64_t heat, int64_t lane) {
  if (kind != 0 && kind != 1) return;
  const auto key = std::make_tuple(event_id, round, heat, lane);
  if (kept_slots_.count(key)) return;
  Statement st = db_.Prepare(std::string("SELECT ") + SlotWho(kind) + ", * FROM " +
                             (kind == 1 ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
                             " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
                             " AND [レーン] = ? ORDER BY [ID] LIMIT 1");
  st.BindAll(event_id, round, heat, lane);
  if (!st.Step() || st.Text(0).empty()) return;
  KeptSlot k;
  k.kind = kind;
  k.who = AthleteKey(st.Text(0));
  for (int i = 1; i < st.ColumnCount(); ++i) {
    const std::string column = st.ColumnName(i);
    if (column == "ID" || column == "種目ID" || column == "ラウンド" || column == "組" ||
        column == "レーン")
      continue;
    k.columns.push_back("[" + column + "]");
    k.values.push_back(st.Value(i));
  }
  kept_slots_.emplace(key, std::move(k));
}

void AthleteRows::RestoreSlots() {
  for (const auto& [key, k] : kept_slots_) {
    const auto& [event_id, round, heat, lane] = key;
    const std::string table = k.kind == 1 ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]";
    // The slot as it stands, and where its athlete stands in the round now.
    Statement st =
        db_.Prepare(std::string("SELECT [ID], [組], [レーン], ") + SlotWho(k.kind) + " FROM " +
                    table + " WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [ID]");
    st.BindAll(event_id, round);
    std::optional<int64_t> slot;
    bool empty = false, elsewhere = false;
    while (st.Step()) {
      const std::string who = AthleteKey(st.Text(3));
      if (!slot && st.OptInt64(1) == heat && st.OptInt64(2) == lane) {
        slot = st.Int64(0);
        empty = who.empty();
      } else if (who == k.who) {
        elsewhere = true;
      }
    }
    st = Statement();
    if (!slot || !empty || elsewhere) continue;
    std::string sets;
    for (const std::string& column : k.columns)
      sets += (sets.empty() ? "" : ", ") + column + " = ?";
    Statement put = db_.Prepare("UPDATE " + table + " SET " + sets + " WHERE [ID] = ?");
    int i = 0;
    for (const DbValue& v : k.values) put.Bind(++i, v);
    put.Bind(++i, *slot);
    put.Run();
  }
  kept_slots_.clear();
}

void AthleteRows::WriteTrack(const TrackResult& row, LineSays says,
                             std::optional<int64_t> finer_time) {
  TakeTrack(row);
  if (!write_track_) {
    write_track_ = db_.Prepare(
        "UPDATE [マスタ_トラック記録] SET [着順] = ?1, [失格棄権] = ?2, [レーン] = ?3,"
        " [記録] = ?4, [備考] = IIF(?6, ?7, [備考]), " +
        FinerTimeSet("?4", "?8") + " WHERE [ID] = ?5");
  }
  // Plant 1: the row's preset place kept beside the status line, as if he had crossed there.
  const bool placeless = says.status && !says.place && HasStatus(row.status.value_or("")) &&
                         !row.crossed && !fault_plant::Planted(1);
  Statement& up = *write_track_;
  up.Reset();
  up.BindAll(
      placeless ? std::nullopt : row.place, row.status, row.lane, row.time, row.id, says.remark,
      schema::FitToColumn("マスタ_トラック記録", "備考", row.remark.value_or("")), finer_time);
  up.Run();
  WroteTrack(row.id, says);
  // The athlete's own row: what the line does not state is his already.
  if (row.own && !row.taken_over) held_own_.insert(row.id);
}

void AthleteRows::WriteField(int64_t id, const FieldLine& line) {
  // A row left without a mark is ranked nowhere: no provisional place stays on it.
  db_.Execute(
      "UPDATE [マスタ_フィールド] SET [記録] = IIF(?1, ?2, [記録]), [風] = IIF(?1, ?3, [風]),"
      " [公認記録] = IIF(?1 AND ?4, ?5, [公認記録]), [公認風] = IIF(?1 AND ?4, ?6, [公認風]),"
      " [順位] = ?7, [推定順位] = IIF(IIF(?1, ?2, [記録]) IS NULL, NULL, [推定順位]),"
      " [失格棄権] = IIF(?8, ?9, [失格棄権]), [備考] = IIF(?10, ?11, [備考]) WHERE [ID] = ?12",
      line.marks, line.mark, line.wind, line.official, line.official_mark, line.official_wind,
      line.place, line.says.status, line.status, line.says.remark, line.remark, id);
  WroteField(id, line.says);
}

namespace {

// The table of each kind of entry row, and the columns in it that are its athlete's own beyond
// his competitor data: they are not read from the master, and a slot emptied for a file keeps
// them (Mod0120::Entry_Clear0).
constexpr const char* kEntryTables[3] = {"マスタ_エントリー", "マスタ_Rエントリー",
                                         "マスタ_フィールド"};
constexpr std::array<std::array<const char*, 3>, 3> kOwnColumns = {{
    {"集計部門", "参考記録", "所属カナ"},
    {"集計部門", "参考記録", "チーム名カナ"},
    {"集計部門", "所属カナ", nullptr},
}};

}  // namespace

void AthleteRows::HoldOwn(int kind, int64_t event_id) {
  std::vector<std::string>& columns = own_columns_[kind];
  if (columns.empty()) {
    for (const char* c : kOwnColumns[static_cast<size_t>(kind)]) {
      if (c && db_.ColumnExists(kEntryTables[kind], c)) columns.push_back(c);
    }
    if (kind == 1 && runner_readings_.empty() &&
        db_.ColumnExists(kEntryTables[1], "競技者名カナ1")) {
      for (int n = 1; n <= 8; ++n) runner_readings_.push_back("競技者名カナ" + std::to_string(n));
    }
  }
  if (columns.empty()) return;
  std::string list;
  for (const std::string& c : columns) list += ", e.[" + c + "]";
  Statement st = db_.Prepare(std::string("SELECT e.[ID], ") + (kind == 2 ? "-1" : "e.[ラウンド]") +
                             ", " + (kind == 1 ? "IFNULL(e.[チーム名], '')" : kWho) + list +
                             " FROM [" + kEntryTables[kind] + "] AS e WHERE e.[種目ID] = ?");
  st.BindAll(event_id);
  while (st.Step()) {
    if (st.IsNull(1) || Mod0000::TrimSpaces(st.Text(2)).empty()) continue;
    const std::string who = AthleteKey(st.Text(2));
    Own own{st.Int64(0), {}};
    for (size_t i = 0; i < columns.size(); ++i)
      own.values.push_back(st.Value(static_cast<int>(i) + 3));
    own_held_.emplace(std::make_pair(kind, own.row), who);
    own_[{kind, event_id, static_cast<int>(st.Int64(1)), who}].push_back(std::move(own));
  }
}

void AthleteRows::Enter(EntryRow kind, int64_t row, std::string_view who) {
  const int k = static_cast<int>(kind);
  const std::string key = AthleteKey(who);
  if (key.empty() || own_columns_[k].empty()) return;
  const auto held = own_held_.find({k, row});
  if (held != own_held_.end() && held->second == key) return;
  Statement at = db_.Prepare(std::string("SELECT [種目ID], ") + (k == 2 ? "-1" : "[ラウンド]") +
                             " FROM [" + kEntryTables[k] + "] WHERE [ID] = ?");
  at.BindAll(row);
  if (!at.Step() || at.IsNull(0) || at.IsNull(1) || !held_events_.count(at.Int64(0))) return;
  const auto own = own_.find({k, at.Int64(0), static_cast<int>(at.Int64(1)), key});
  at = Statement();
  // Two teams of one name, neither of which held this slot: which one comes is not known.
  const Own* from = own != own_.end() && own->second.size() == 1 ? &own->second.front() : nullptr;
  std::string sets;
  for (const std::string& c : own_columns_[k]) sets += (sets.empty() ? "[" : ", [") + c + "] = ?";
  if (kind == EntryRow::kRelay) {
    for (const std::string& c : runner_readings_) sets += ", [" + c + "] = NULL";
  }
  Statement put =
      db_.Prepare("UPDATE [" + std::string(kEntryTables[k]) + "] SET " + sets + " WHERE [ID] = ?");
  int i = 0;
  for (size_t c = 0; c < own_columns_[k].size(); ++c) {
    put.Bind(++i, from ? from->values[c] : DbValue{});
  }
  put.Bind(++i, row);
  put.Run();
}

void AthleteRows::VacateOwn() {
  if (own_held_.empty()) return;
  for (const int64_t event_id : held_events_) {
    const int k = EventKind(db_, event_id);
    if (k < 0 || k > 2) continue;
    std::vector<std::string> columns = own_columns_[k];
    if (k == 1) columns.insert(columns.end(), runner_readings_.begin(), runner_readings_.end());
    if (columns.empty()) continue;
    std::string sets, any;
    for (const std::string& c : columns) {
      sets += (sets.empty() ? "[" : ", [") + c + "] = NULL";
      any += (any.empty() ? "[" : " OR [") + c + "] IS NOT NULL";
    }
    const std::string table = "[" + std::string(kEntryTables[k]) + "]";
    // The rows of nobody that hold something of an athlete's own: those he left.
    std::vector<int64_t> left;
    Statement st = db_.Prepare("SELECT [ID] FROM " + table + " WHERE [種目ID] = ? AND TRIM(" +
                               SlotWho(k) + ") = '' AND (" + any + ")");
    st.BindAll(event_id);
    while (st.Step()) {
      if (own_held_.count({k, st.Int64(0)})) left.push_back(st.Int64(0));
    }
    st = Statement();
    for (const int64_t id : left)
      db_.Execute("UPDATE " + table + " SET " + sets + " WHERE [ID] = ?", id);
  }
}

void AthleteRows::WroteTrack(int64_t id, LineSays says) { wrote_track_[id] = says; }

void AthleteRows::WroteField(int64_t id, LineSays says) { wrote_field_[id] = says; }

bool AthleteRows::Settle(bool remarks) {
  RestoreSlots();
  VacateOwn();
  // A status or remark no line stated is the athlete's own from before the import, wherever the
  // file put him in his heat or field event: a row that held nobody, or another athlete, gives
  // none.
  const auto own = [&](const std::map<int64_t, LineSays>& wrote, bool field) {
    struct Change {
      int64_t id;
      bool status, remark;
      HeldResult held;
    };
    std::vector<Change> changed;
    Statement stands = db_.Prepare(
        field ? "SELECT [種目ID], [失格棄権], [備考] FROM [マスタ_フィールド] WHERE [ID] = ?"
              : "SELECT [種目ID], [失格棄権], [備考] FROM [マスタ_トラック記録] WHERE [ID] = ?");
    // Who holds a row, by the kind of its event: the first slot of its lane, or the field row.
    std::map<int64_t, int> kinds;
    std::map<int, Statement> athlete_of;
    for (const auto& [id, says] : wrote) {
      if ((says.status && says.remark) || (!field && held_own_.count(id))) continue;
      stands.Reset();
      stands.BindAll(id);
      if (!stands.Step()) continue;
      const int64_t event_id = stands.Int64(0);
      if (!held_events_.count(event_id)) continue;
      auto kind = kinds.find(event_id);
      if (kind == kinds.end()) kind = kinds.emplace(event_id, EventKind(db_, event_id)).first;
      auto athlete = athlete_of.find(kind->second);
      if (athlete == athlete_of.end()) {
        athlete = athlete_of
                      .emplace(kind->second,
                               db_.Prepare(field ? FieldAthletesSql("e.[ID] = ?")
                                                 : TrackAthletesSql(kind->second, "r.[ID] = ?")))
                      .first;
      }
      Statement& st = athlete->second;
      st.Reset();
      st.BindAll(id);
      // None for nobody, or for an athlete the event did not hold before.
      HeldResult held;
      while (st.Step()) {
        if (st.Text(1).empty()) continue;
        const std::string who = AthleteKey(st.Text(1));
        if (field) {
          const auto it = field_status_.find({event_id, who});
          if (it != field_status_.end()) held = it->second;
        } else if (!st.IsNull(2) && !st.IsNull(3)) {
          const auto it =
              track_status_.find({event_id, static_cast<int>(st.Int64(2)), st.Int64(3), who});
          if (it != track_status_.end()) held = it->second;
        }
        break;
      }
      st.Reset();
      const bool status = !says.status && stands.OptText(1) != held.status;
      const bool remark = !says.remark && stands.OptText(2) != held.remark;
      if (status || remark) changed.push_back({id, status, remark, held});
    }
    return changed;
  };
  for (const bool field : {false, true}) {
    const std::string table = field ? "[マスタ_フィールド]" : "[マスタ_トラック記録]";
    for (const auto& c : own(field ? wrote_field_ : wrote_track_, field)) {
      db_.Execute("UPDATE " + table +
                      " SET [失格棄権] = IIF(?1, ?2, [失格棄権]), [備考] = IIF(?3, ?4, [備考])"
                      " WHERE [ID] = ?5",
                  c.status, c.held.status, c.remark, c.held.remark, c.id);
    }
  }

  // The file placed an athlete it did not know had a status: those behind him move up.
  std::vector<int64_t> gained;
  std::set<HeatKey> heats;
  for (const auto& [id, says] : wrote_track_) {
    Statement st = db_.Prepare(
        "SELECT [種目ID], [ラウンド], [組], [失格棄権] FROM [マスタ_トラック記録] WHERE [ID] = ?");
    st.BindAll(id);
    if (!st.Step()) continue;
    if (!st.IsNull(0) && !st.IsNull(1) && !st.IsNull(2))
      heats.insert({st.Int64(0), static_cast<int>(st.Int64(1)), st.Int64(2)});
    if (!says.status && says.place && HasStatus(st.Text(3))) gained.push_back(id);
  }
  ranking::FollowStatuses(db_, gained, {});
  std::map<int64_t, std::vector<int64_t>> gained_fields;
  std::set<int64_t> field_events;
  for (const auto& [id, says] : wrote_field_) {
    Statement st =
        db_.Prepare("SELECT [種目ID], [失格棄権] FROM [マスタ_フィールド] WHERE [ID] = ?");
    st.BindAll(id);
    if (!st.Step() || st.IsNull(0)) continue;
    field_events.insert(st.Int64(0));
    if (!says.status && says.place && HasStatus(st.Text(1)))
      gained_fields[st.Int64(0)].push_back(id);
  }
  for (const auto& [event_id, ids] : gained_fields) Mod0110::FollowFieldStatuses(db_, ids, {});

  std::set<HeatKey> emptied_heats;
  std::set<int64_t> emptied_fields;
  FollowTrack(emptied_heats);
  FollowField(emptied_fields);
  heats.insert(emptied_heats.begin(), emptied_heats.end());
  field_events.insert(emptied_fields.begin(), emptied_fields.end());
  for (const HeatKey& heat : heats) RunTrackPlaces(heat, emptied_heats.count(heat) > 0);
  for (const int64_t event_id : field_events) {
    // Plant 4: a field group a file took jumpers out of left with the places it had.
    if (fault_plant::Planted(4) && emptied_fields.count(event_id)) continue;
    RunFieldPlaces(event_id, emptied_fields.count(event_id) > 0);
  }

  // A track round written is settled, its remarks with it, by the import's commit.
  if (remarks) {
    for (const int64_t event_id : field_events)
      WorkOutRecordRemarks(db_, static_cast<int32_t>(event_id), 2);
  }
  wrote_track_.clear();
  wrote_field_.clear();
  held_own_.clear();
  return !emptied_heats.empty() || !emptied_fields.empty();
}

void AthleteRows::FollowTrack(std::set<HeatKey>& heats) {
  // Only a row that held an athlete before the import can have lost him.
  for (const int64_t event_id : events_with_athletes_on_rows_) {
    const int kind = EventKind(db_, event_id);
    if (kind < 0 || kind > 2) continue;
    const bool relay = kind == 1;
    const std::string slots = relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]";
    const std::string who = relay ? kTeamWho : kWho;
    // Every row of the event with the athlete of its lane now.
    Statement rows = db_.Prepare(
        "SELECT r.[ID], r.[ラウンド], r.[組], r.[レーン], (SELECT " + who + " FROM " + slots +
        " AS e WHERE e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組]"
        " AND e.[レーン] = r.[レーン] ORDER BY e.[ID] LIMIT 1) FROM [マスタ_トラック記録] AS r"
        " WHERE r.[種目ID] = ? AND r.[ラウンド] IS NOT NULL AND r.[組] IS NOT NULL");
    rows.BindAll(event_id);
    std::map<HeatKey, std::vector<std::pair<int64_t, std::string>>> left;  // row, its athlete
    std::map<HeatKey, std::set<int64_t>> held_lanes;  // lanes rows hold after the import
    while (rows.Step()) {
      const int64_t id = rows.Int64(0);
      const HeatKey heat{event_id, static_cast<int>(rows.Int64(1)), rows.Int64(2)};
      const auto before = held_track_.find(id);
      if (before != held_track_.end() && !wrote_track_.count(id) &&
          AthleteKey(rows.Text(4)) != before->second) {
        left[heat].emplace_back(id, before->second);
      } else if (!rows.IsNull(3)) {
        held_lanes[heat].insert(rows.Int64(3));
      }
    }
    rows = Statement();
    if (left.empty()) continue;
    // Where each athlete of the event's slots stands now.
    std::map<std::tuple<int, int64_t, std::string>, std::vector<int64_t>> lanes_of;
    Statement st = db_.Prepare("SELECT e.[ラウンド], e.[組], e.[レーン], " + who + " FROM " +
                               slots + " AS e WHERE e.[種目ID] = ? AND e.[レーン] IS NOT NULL");
    st.BindAll(event_id);
    while (st.Step()) {
      if (st.IsNull(0) || st.IsNull(1) || st.Text(3).empty()) continue;
      lanes_of[{static_cast<int>(st.Int64(0)), st.Int64(1), AthleteKey(st.Text(3))}].push_back(
          st.Int64(2));
    }
    st = Statement();
    for (const auto& [heat, moved] : left) {
      heats.insert(heat);
      std::set<int64_t>& taken = held_lanes[heat];
      for (const auto& [id, athlete] : moved) {
        const auto at = lanes_of.find({std::get<1>(heat), std::get<2>(heat), athlete});
        // One lane of the heat that no other row holds: the result goes there with him.
        if (at != lanes_of.end() && at->second.size() == 1 && taken.insert(at->second[0]).second) {
          db_.Execute("UPDATE [マスタ_トラック記録] SET [レーン] = ? WHERE [ID] = ?", at->second[0],
                      id);
        } else {
          db_.Execute(kEmptyTrackRow, id);
        }
      }
    }
  }
}

void AthleteRows::FollowField(std::set<int64_t>& events) {
  for (const int64_t event_id : held_events_) {
    if (EventKind(db_, event_id) != 2) continue;
    Statement st = db_.Prepare(std::string("SELECT e.[ID], ") + kWho + ", " + kFieldResult +
                               " FROM [マスタ_フィールド] AS e WHERE e.[種目ID] = ?");
    st.BindAll(event_id);
    // The rows whose athlete changed, with the result each holds yet; and the row each athlete
    // left.
    std::vector<std::pair<int64_t, std::string>> changed;  // row, its athlete now
    std::map<int64_t, std::vector<DbValue>> results;
    std::map<std::string, std::vector<int64_t>> left_by;
    while (st.Step()) {
      const int64_t id = st.Int64(0);
      const auto before = held_field_.find(id);
      const std::string now = AthleteKey(st.Text(1));
      if (before == held_field_.end() || wrote_field_.count(id) || now == before->second) continue;
      changed.emplace_back(id, now);
      std::vector<DbValue>& values = results[id];
      for (int c = 0; c < kFieldResultColumns; ++c) values.push_back(st.Value(2 + c));
      left_by[before->second].push_back(id);
    }
    st = Statement();
    if (changed.empty()) continue;
    events.insert(event_id);
    for (const auto& [id, athlete] : changed) {
      // The result of the one row the athlete left, else none.
      const auto from = left_by.find(athlete);
      const bool follows = !athlete.empty() && from != left_by.end() && from->second.size() == 1;
      Statement set = db_.Prepare(
          "UPDATE [マスタ_フィールド] SET [記録] = ?, [風] = ?, [公認記録] = ?, [公認風] = ?,"
          " [順位] = ?, [推定順位] = ?, [失格棄権] = ?, [備考] = ? WHERE [ID] = ?");
      for (int c = 0; c < kFieldResultColumns; ++c) {
        if (follows) {
          set.Bind(c + 1, results[from->second[0]][static_cast<size_t>(c)]);
        } else {
          set.Bind(c + 1, DbValue());
        }
      }
      set.Bind(kFieldResultColumns + 1, id);
      set.Run();
    }
  }
}

void AthleteRows::RunTrackPlaces(const HeatKey& heat, bool emptied) {
  Statement st = db_.Prepare(
      "SELECT [ID], [着順], [記録], [失格棄権], IFNULL([画面表示順], 0), [レーン]"
      " FROM [マスタ_トラック記録]"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [着順] IS NOT NULL");
  st.BindAll(std::get<0>(heat), std::get<1>(heat), std::get<2>(heat));
  std::vector<Placed> rows;
  while (st.Step()) {
    if (HasStatus(st.Text(3))) continue;
    const auto says = wrote_track_.find(st.Int64(0));
    const bool written = says != wrote_track_.end();
    // A row a line wrote without a place holds its screen position; a row of nobody (no lane)
    // no line names keeps its place (where the athlete typed off it crossed, or the next
    // finisher's). A runner placed without a time (the device's last) stays behind every time.
    if (written ? !says->second.place : st.IsNull(5)) continue;
    rows.push_back({st.Int64(0), st.Int64(1), st.OptInt64(2), written, st.Int64(4)});
  }
  st = Statement();
  if (emptied ||
      !std::all_of(rows.begin(), rows.end(), [](const Placed& r) { return r.written; })) {
    for (const auto& [id, place] : RunPlaces(rows, true))
      db_.Execute("UPDATE [マスタ_トラック記録] SET [着順] = ? WHERE [ID] = ?", place, id);
  }
  // The places of the runners the file gave a status (his row left none, or the place he crossed
  // in hidden beside it): the rows of nobody behind them move up, as behind a status typed.
  std::vector<int64_t> freed;
  Statement statused = db_.Prepare(
      "SELECT [ID], [失格棄権] FROM [マスタ_トラック記録]"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [失格棄権] IS NOT NULL");
  statused.BindAll(std::get<0>(heat), std::get<1>(heat), std::get<2>(heat));
  while (statused.Step()) {
    const auto had = held_place_.find(statused.Int64(0));
    if (had != held_place_.end() && HasStatus(statused.Text(1))) freed.push_back(had->second);
  }
  statused = Statement();
  ranking::RowsOfNobodyFollow(db_, std::get<0>(heat), std::get<1>(heat), std::get<2>(heat), freed);
}

void AthleteRows::RunFieldPlaces(int64_t event_id, bool emptied) {
  Statement st = db_.Prepare(
      "SELECT [ID], [順位], [記録], [失格棄権], IFNULL([試技順], 0), IFNULL([集計部門], '')"
      " FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [順位] IS NOT NULL");
  st.BindAll(event_id);
  // Each ranking group places its own rows (one list before groups were kept).
  const bool grouped = SchemaVersion.empty() || SchemaVersion >= "2007/01/02";
  std::map<std::string, std::vector<Placed>> groups;
  while (st.Step()) {
    if (HasStatus(st.Text(3))) continue;
    const auto says = wrote_field_.find(st.Int64(0));
    const bool written = says != wrote_field_.end();
    if (written ? !says->second.place : st.IsNull(2)) continue;
    groups[grouped ? cp932::JetKey(st.Text(5)) : std::string()].push_back(
        {st.Int64(0), st.Int64(1), st.OptInt64(2), written, st.Int64(4)});
  }
  st = Statement();
  for (const auto& [group, rows] : groups) {
    if (!emptied &&
        std::all_of(rows.begin(), rows.end(), [](const Placed& r) { return r.written; }))
      continue;
    for (const auto& [id, place] : RunPlaces(rows, false))
      db_.Execute("UPDATE [マスタ_フィールド] SET [順位] = ? WHERE [ID] = ?", place, id);
  }
}

std::map<int64_t, std::string> HeatAthletes(Database& db, bool relay, int64_t event_id, int round,
                                            int64_t heat) {
  std::map<int64_t, std::string> who;
  ReadAthletes(
      db, TrackAthletesSql(relay ? 1 : 0, "r.[種目ID] = ? AND r.[ラウンド] = ? AND r.[組] = ?"),
      who, [](const Statement&, const std::string&) {}, event_id, round, heat);
  return who;
}

std::map<int64_t, std::string> HeatSlotAthletes(Database& db, bool relay, int64_t event_id,
                                                int round, int64_t heat) {
  Statement st = db.Prepare(std::string("SELECT e.[レーン], ") + (relay ? kTeamWho : kWho) +
                            " FROM " + (relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
                            " AS e WHERE e.[種目ID] = ? AND e.[ラウンド] = ? AND e.[組] = ?"
                            " AND e.[レーン] IS NOT NULL ORDER BY e.[ID]");
  st.BindAll(event_id, round, heat);
  std::map<int64_t, std::string> who;
  while (st.Step()) {
    if (!st.Text(1).empty()) who.emplace(st.Int64(0), AthleteKey(st.Text(1)));
  }
  return who;
}

std::string EntryAthlete(Database& db, int64_t entry_id) {
  return AthleteKey(db.QueryText(std::string("SELECT ") + kWho +
                                     " FROM [マスタ_エントリー] AS e WHERE e.[ID] = ?",
                                 entry_id)
                        .value_or(""));
}

}  // namespace ryvale::views
