#include "ranking/track_results.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "core/cp932.h"

namespace ryvale::ranking {
namespace {

constexpr const char* kRowsOnly =
    "SELECT 2, [ID], [組], [レーン], [着順], [記録], [記録詳細],"
    "       [総合順位], [順位集計部門], [番組編成着順], [次ラウンド進出]"
    "  FROM [マスタ_トラック記録] WHERE [種目ID] = ?1 AND [ラウンド] = ?2";

// One statement and three index range scans: the slots of both tables (kind 0 individual,
// 1 relay: heat, lane and group) and the result rows (kind 2). Cheaper than a join, which
// would look each slot up twice and sort.
constexpr const char* kRowsWithSlots =
    "SELECT 2, [ID], [組], [レーン], [着順], [記録], [記録詳細],"
    "       [総合順位], [順位集計部門], [番組編成着順], [次ラウンド進出]"
    "  FROM [マスタ_トラック記録] WHERE [種目ID] = ?1 AND [ラウンド] = ?2"
    " UNION ALL"
    " SELECT 0, [ID], [組], [レーン], NULL, NULL, NULL, NULL, [集計部門], NULL, NULL"
    "  FROM [マスタ_エントリー] WHERE [種目ID] = ?1 AND [ラウンド] = ?2"
    " UNION ALL"
    " SELECT 1, [ID], [組], [レーン], NULL, NULL, NULL, NULL, [集計部門], NULL, NULL"
    "  FROM [マスタ_Rエントリー] WHERE [種目ID] = ?1 AND [ラウンド] = ?2";

struct SlotRow {
  int table;
  int64_t heat;
  int64_t lane;
  int64_t id;
  std::optional<std::string> group;
};

}  // namespace

bool SameGroupText(const std::string& a, const std::string& b) {
  return cp932::CompareJet(a, b) == 0;
}

std::vector<TrackResultRow> LoadTrackRound(Database& db, int64_t event_id, int64_t round,
                                           bool with_slots) {
  Statement st = db.Prepare(with_slots ? kRowsWithSlots : kRowsOnly);
  st.BindAll(event_id, round);
  std::vector<TrackResultRow> rows;
  std::vector<SlotRow> slots;
  while (st.Step()) {
    const int64_t kind = st.Int64(0);
    if (kind != 2) {
      // A slot without heat or lane joins no result row.
      if (!st.IsNull(2) && !st.IsNull(3)) {
        slots.push_back(
            {static_cast<int>(kind), st.Int64(2), st.Int64(3), st.Int64(1), st.OptText(8)});
      }
      continue;
    }
    TrackResultRow& row = rows.emplace_back();
    row.id = st.Int64(1);
    row.heat = st.OptInt64(2);
    row.lane = st.OptInt64(3);
    row.place = st.OptInt64(4);
    row.time = st.OptInt64(5);
    row.finer = st.OptInt64(6);
    row.rank = st.OptInt64(7);
    row.rank_group = st.OptText(8);
    row.heat_place = st.OptInt64(9);
    row.next_round = st.OptInt64(10);
  }
  if (!with_slots) return rows;

  // Against the rules a heat and lane may hold two slots: an individual one wins, then the
  // lowest ID.
  std::sort(slots.begin(), slots.end(), [](const SlotRow& a, const SlotRow& b) {
    return std::tie(a.heat, a.lane, a.table, a.id) < std::tie(b.heat, b.lane, b.table, b.id);
  });
  for (TrackResultRow& row : rows) {
    if (!row.heat || !row.lane) continue;
    auto it = std::lower_bound(slots.begin(), slots.end(), std::make_pair(*row.heat, *row.lane),
                               [](const SlotRow& s, const std::pair<int64_t, int64_t>& key) {
                                 return std::make_pair(s.heat, s.lane) < key;
                               });
    if (it == slots.end() || it->heat != *row.heat || it->lane != *row.lane) continue;
    row.slot_table = it->table;
    row.slot_group = it->group;
  }
  return rows;
}

int WriteChanges(Database& db, const std::vector<TrackResultRow>& before,
                 const std::vector<TrackResultRow>& now) {
  // The changed rows are written together, all or none; an unchanged round costs no statement.
  std::optional<Transaction> tx;
  Statement update;
  int written = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    const TrackResultRow& a = before[i];
    const TrackResultRow& b = now[i];
    if (a.rank == b.rank && a.rank_group == b.rank_group && a.heat_place == b.heat_place &&
        a.next_round == b.next_round) {
      continue;
    }
    if (!tx) {
      tx.emplace(db);
      update = db.Prepare(
          "UPDATE [マスタ_トラック記録] SET [総合順位] = ?, [順位集計部門] = ?, [番組編成着順] = ?,"
          " [次ラウンド進出] = ? WHERE [ID] = ?");
    }
    update.Reset();
    update.BindAll(b.rank, b.rank_group, b.heat_place, b.next_round, b.id);
    update.Run();
    ++written;
  }
  if (tx) tx->Commit();
  return written;
}

}  // namespace ryvale::ranking
