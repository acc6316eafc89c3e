#pragma once
// The result rows of one track round as the ranking works on them: read once, ranked in memory,
// and written back only where a derived column changed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"

namespace ryvale::ranking {

// One row of [マスタ_トラック記録] with the entry slot it belongs to.
struct TrackResultRow {
  int64_t id = 0;
  std::optional<int64_t> heat;   // [組]
  std::optional<int64_t> lane;   // [レーン]
  std::optional<int64_t> place;  // [着順]
  std::optional<int64_t> time;   // [記録]
  std::optional<int64_t> finer;  // [記録詳細]
  // Derived columns.
  std::optional<int64_t> rank;            // [総合順位]
  std::optional<std::string> rank_group;  // [順位集計部門]
  std::optional<int64_t> heat_place;      // [番組編成着順]
  std::optional<int64_t> next_round;      // [次ラウンド進出]
  // The entry slot with the same heat and lane: individual (0) or relay (1); -1 when there is
  // none. Filled only when the rows were read with their slots.
  int slot_table = -1;
  std::optional<std::string> slot_group;  // [集計部門] of that slot
};

// The rows of one event and round. With slots, each row also carries its entry slot (an
// individual slot wins when, against the rules, both tables hold one).
std::vector<TrackResultRow> LoadTrackRound(Database& db, int64_t event_id, int64_t round,
                                           bool with_slots);

// Writes the derived columns of the rows of `now` that differ from `before` (the same rows in
// the same order), in one transaction (a savepoint inside an open one). Returns the number of
// rows written.
int WriteChanges(Database& db, const std::vector<TrackResultRow>& before,
                 const std::vector<TrackResultRow>& now);

// Ranking groups: an empty text and Null are the same group (no group).
inline std::string GroupKey(const std::optional<std::string>& group) {
  return group.value_or(std::string());
}
// Equality of group texts as the database compares them (ASCII letters without case).
bool SameGroupText(const std::string& a, const std::string& b);

}  // namespace ryvale::ranking
