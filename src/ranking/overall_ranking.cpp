#include "ranking/overall_ranking.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "core/error_handling.h"
#include "core/properties.h"
#include "core/round_marks.h"
#include "ranking/heat_places.h"
#include "ranking/qualification.h"

namespace ryvale::ranking {
namespace {

struct Ranked {
  size_t row;
  std::string group;
  int64_t time;
  int64_t finer;  // -1: none, so that a time without finer time comes first
  int64_t place;  // 0: none
  std::optional<int64_t> heat;
  int64_t id;
};

bool SameResult(const Ranked& a, const Ranked& b) {
  return a.group == b.group && a.time == b.time && a.finer == b.finer;
}

// The run of equal results that starts at `first`: one heat, or several.
Mod0110::TieScope ScopeOfRun(const std::vector<Ranked>& items, size_t first) {
  std::optional<int64_t> heat;
  for (size_t j = first; j < items.size() && SameResult(items[j], items[first]); ++j) {
    if (!items[j].heat) continue;
    if (!heat) {
      heat = items[j].heat;
    } else if (*heat != *items[j].heat) {
      return Mod0110::SeveralHeats;
    }
  }
  return Mod0110::SameHeat;
}

void RankTable(std::vector<TrackResultRow>& rows, int table, const std::string& excluded) {
  std::vector<Ranked> items;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TrackResultRow& r = rows[i];
    if (r.slot_table != table || !r.time || r.has_status) continue;
    items.push_back({i, GroupKey(r.slot_group), *r.time, r.finer.value_or(-1), r.place.value_or(0),
                     r.heat, r.id});
  }
  std::sort(items.begin(), items.end(), [](const Ranked& a, const Ranked& b) {
    return std::tie(a.group, a.time, a.finer, a.place, a.heat, a.id) <
           std::tie(b.group, b.time, b.finer, b.place, b.heat, b.id);
  });

  int64_t rank = 1;
  int64_t count = 0;
  size_t run_start = 0;
  Mod0110::TieScope scope = Mod0110::NotAsked;
  for (size_t j = 0; j < items.size(); ++j) {
    const Ranked& it = items[j];
    bool new_group = j == 0 || it.group != items[j - 1].group;
    if (new_group) count = 0;
    ++count;
    if (new_group || !SameResult(it, items[j - 1])) {
      // Standard competition ranking: 1, 2, 2, 4.
      scope = Mod0110::NotAsked;
      rank = count;
      run_start = j;
    } else {
      if (scope == Mod0110::NotAsked) scope = ScopeOfRun(items, run_start);
      if (scope == Mod0110::SameHeat && it.place != items[j - 1].place) rank = count;
    }
    TrackResultRow& row = rows[it.row];
    if (excluded.empty() || it.group != excluded) {
      row.rank = rank;
    } else {
      row.rank.reset();
    }
    if (it.group.empty()) {
      row.rank_group.reset();
    } else {
      row.rank_group = it.group;
    }
  }
}

}  // namespace

void ComputeOverallRanks(std::vector<TrackResultRow>& rows, const std::string& excluded_group) {
  for (TrackResultRow& r : rows) {
    // A row without an entrant has no group to be ranked in; an old rank would be stale. A
    // row with a status keeps its time, and is ranked as a row without one.
    if (!r.time || r.slot_table < 0 || r.has_status) {
      r.rank.reset();
      r.rank_group.reset();
    }
  }
  RankTable(rows, 0, excluded_group);
  RankTable(rows, 1, excluded_group);
}

}  // namespace ryvale::ranking

namespace Mod0110 {

using ryvale::Database;
using ryvale::Transaction;

namespace {

using ryvale::ranking::StatementCache;
using ryvale::ranking::TrackResultRow;

// Inside an open transaction, from the round's rows as stored. The only write is WriteChanges,
// which is all or nothing.
void RankRound(StatementCache& sql, const std::string& excluded, int32_t eventId, int32_t round,
               const std::vector<TrackResultRow>& stored) {
  // Each step works on what the one before it left; the rows are written once, at the end.
  auto rows = stored;
  ryvale::ranking::ComputeOverallRanks(rows, excluded);
  ryvale::ranking::RankBanhenRows(rows, excluded);
  ryvale::ranking::QualifyRows(sql, eventId, round, rows);
  ryvale::ranking::WriteChanges(sql, stored, rows);
}

// The rows of a round without a time as RankRound leaves them: no rank, group or heat place,
// and, in a round that feeds another, out; worked out in the database, no row loaded (a round
// just built is settled at the commit that built it). Only a row with a time is ranked, placed or
// qualified, so no setting of the event can change that. False, and nothing written, when a
// row holds a time or the event is missing (left to RankRound, whose qualification tells it).
bool RankedWithoutTimes(StatementCache& sql, int32_t eventId, int32_t round) {
  // One pass over the round, left at its first time: whether a row holds one, and whether a
  // derived column differs from what the ranking would leave (an integer as read back as one).
  static constexpr const char* kRowsAsLeft =
      "SELECT [記録] IS NOT NULL,"
      "       [総合順位] IS NOT NULL OR [順位集計部門] IS NOT NULL OR [番組編成着順] IS NOT NULL"
      "       OR (?3 AND CAST([次ラウンド進出] AS INTEGER) IS NOT ?4)"
      "  FROM [マスタ_トラック記録] WHERE [種目ID] = ?1 AND [ラウンド] = ?2";
  // A row is written only where a derived column changes, each as the ranking writes it.
  static constexpr const char* kClearDerived =
      "UPDATE [マスタ_トラック記録] SET [総合順位] = NULL, [順位集計部門] = NULL,"
      "   [番組編成着順] = NULL,"
      "   [次ラウンド進出] = CASE WHEN ?3 THEN ?4 ELSE CAST([次ラウンド進出] AS INTEGER) END"
      " WHERE [種目ID] = ?1 AND [ラウンド] = ?2"
      "   AND ([総合順位] IS NOT NULL OR [順位集計部門] IS NOT NULL OR [番組編成着順] IS NOT NULL"
      "        OR (?3 AND CAST([次ラウンド進出] AS INTEGER) IS NOT ?4))";
  static constexpr const char* kEventHeld = "SELECT 1 FROM [マスタ_実施競技] WHERE [ID] = ?";
  const int feeds_next = round == 0 || round == 1 ? 1 : 0;
  bool differs = false;
  {
    ryvale::Statement& rows = sql.Get(kRowsAsLeft);
    rows.BindAll(eventId, round, feeds_next, NextRoundCode::Out);
    while (rows.Step()) {
      if (rows.Int64(0) != 0) {
        rows.Reset();
        return false;
      }
      differs = differs || rows.Int64(1) != 0;
    }
  }
  ryvale::Statement& event = sql.Get(kEventHeld);
  event.BindAll(eventId);
  const bool held = event.Step();
  event.Reset();
  if (!held) return false;
  if (!differs) return true;
  ryvale::round_marks::Deriving deriving(sql.db());
  ryvale::Statement& clear = sql.Get(kClearDerived);
  clear.BindAll(eventId, round, feeds_next, NextRoundCode::Out);
  clear.Run();
  return true;
}

}  // namespace

int16_t RankAll(Database& db, int32_t eventId, int32_t round) {
  return ryvale::Traced("Mod0110.RankAll", int16_t{0}, [&] {
    Transaction tx(db);
    StatementCache sql(db);
    const std::string excluded = Mod0140::Get_Property(db, "集計除外部門");
    RankRound(sql, excluded, eventId, round,
              ryvale::ranking::LoadTrackRound(sql, eventId, round, true));
    tx.Commit();
    return int16_t{0};
  });
}

namespace {

// Ranks each round in one transaction; `each` runs the ranking of one round (as RankAll would,
// or as it is).
template <typename Each>
void RankEach(Database& db, const std::vector<TrackRound>& rounds, Each each) {
  // One commit for them all: a commit per round costs far more than ranking the round.
  Transaction tx(db);
  StatementCache sql(db);
  const std::string excluded = Mod0140::Get_Property(db, "集計除外部門");

  // Ranking a round reads and writes only that round's rows, so every round can be read
  // up front. A round asked for twice is read once and ranked again from its new state.
  std::vector<ryvale::ranking::RoundKey> keys;
  std::map<std::pair<int32_t, int32_t>, size_t> key_of;
  std::vector<size_t> slot_of;
  for (const TrackRound& r : rounds) {
    auto [it, added] = key_of.try_emplace({r.eventId, r.round}, keys.size());
    if (added) keys.push_back({r.eventId, r.round});
    slot_of.push_back(it->second);
  }
  ryvale::ranking::TrackRounds meet(sql, std::move(keys));

  std::vector<TrackResultRow> rows;
  for (size_t i = 0; i < rounds.size(); ++i) {
    each([&] {
      if (!meet.Held(slot_of[i]) && RankedWithoutTimes(sql, rounds[i].eventId, rounds[i].round)) {
        return;
      }
      meet.Get(slot_of[i], rows);
      RankRound(sql, excluded, rounds[i].eventId, rounds[i].round, rows);
    });
  }
  tx.Commit();
}

}  // namespace

int16_t RankMeet(Database& db, const std::vector<TrackRound>& rounds) {
  return ryvale::Traced("Mod0110.RankMeet", int16_t{0}, [&] {
    RankEach(db, rounds, [](const auto& rank) {
      // As RankAll would, so that a failing round is handled the same way and the others go on.
      ryvale::Traced("Mod0110.RankAll", int16_t{0}, [&] {
        rank();
        return int16_t{0};
      });
    });
    return int16_t{0};
  });
}

void RankRounds(Database& db, const std::vector<TrackRound>& rounds) {
  RankEach(db, rounds, [](const auto& rank) { rank(); });
}

int32_t Kaiketu(Database& db, int32_t eventId, int32_t round, int32_t time, int32_t finer,
                std::string group) {
  return ryvale::Traced("Mod0110.Kaiketu", int32_t{NotAsked}, [&] {
    // The entrant's group is the slot's [集計部門]; Null and an empty text are both "no group".
    static constexpr const char* kSql[2] = {
        "SELECT COUNT(DISTINCT r.[組]) FROM [マスタ_トラック記録] AS r"
        " INNER JOIN [マスタ_エントリー] AS e"
        "    ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド]"
        "   AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]"
        " WHERE r.[種目ID] = ?1 AND r.[ラウンド] = ?2 AND r.[記録] = ?3"
        "   AND (r.[記録詳細] = ?4 OR (?4 = -1 AND r.[記録詳細] IS NULL))"
        "   AND (e.[集計部門] = ?5 OR (?5 = '' AND e.[集計部門] IS NULL))",
        "SELECT COUNT(DISTINCT r.[組]) FROM [マスタ_トラック記録] AS r"
        " INNER JOIN [マスタ_Rエントリー] AS e"
        "    ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド]"
        "   AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]"
        " WHERE r.[種目ID] = ?1 AND r.[ラウンド] = ?2 AND r.[記録] = ?3"
        "   AND (r.[記録詳細] = ?4 OR (?4 = -1 AND r.[記録詳細] IS NULL))"
        "   AND (e.[集計部門] = ?5 OR (?5 = '' AND e.[集計部門] IS NULL))"};
    for (const char* sql : kSql) {
      if (db.QueryInt(sql, eventId, round, time, finer, group).value_or(0) > 1) {
        return int32_t{SeveralHeats};
      }
    }
    return int32_t{SameHeat};
  });
}

}  // namespace Mod0110
