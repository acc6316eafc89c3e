#pragma once
// The heat and lane counts of an event's rounds ([組数r], [レーン数r]) as every reader takes
// them. The dialogs and imports keep them within the schema's limits, but a file may hold any
// number there: read through these, a count stays within those limits, so heats times lanes is
// always a small int.

#include <algorithm>
#include <cstdint>
#include <optional>

namespace ryvale::rounds {

// [組数r]: 0 to 99 heats.
inline constexpr int kMaxHeats = 99;
// [レーン数r]: 0 to 99 lanes; round 2 up to 999 (a field event's trial orders).
inline constexpr int kMaxLanes = 99;
inline constexpr int kMaxLanesRound2 = 999;

// What the event dialog lets a count be, and so what the conversion and the rebuild keep: 99
// heats, 99 lanes, a final up to 899 (road races; a field event's trial orders).
inline constexpr int kMaxFinalLanes = 899;
inline int MostLanes(int round) { return round == 2 ? kMaxFinalLanes : kMaxLanes; }

// Null and a negative count are 0 (the round is not held); a larger one is the limit.
inline int HeatCount(std::optional<int64_t> stored) {
  return static_cast<int>(std::clamp<int64_t>(stored.value_or(0), 0, kMaxHeats));
}

inline int LaneCount(std::optional<int64_t> stored, int round) {
  return static_cast<int>(
      std::clamp<int64_t>(stored.value_or(0), 0, round == 2 ? kMaxLanesRound2 : kMaxLanes));
}

}  // namespace ryvale::rounds
