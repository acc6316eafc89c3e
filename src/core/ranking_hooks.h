#pragma once
// The ranking procedures that the entry refresh sweep (Mod0190::ReNewEntryRank) runs after each
// refresh. The ranking lives in src/ranking/, which builds on this layer, so it is reached
// through these hooks: the ranking installs its procedures here at start-up. Until it does,
// they do nothing.

#include <cstdint>
#include <functional>

#include "core/database.h"

namespace ryvale::ranking_hooks {

// Mod0110::RankAll(event, round): overall ranks and qualification of a track or relay round.
inline std::function<void(Database& db, int32_t event_id, int16_t round)> RankAll =
    [](Database&, int32_t, int16_t) {};

// Mod0110::RankField(event): provisional ranks of a field event.
inline std::function<void(Database& db, int32_t event_id)> RankField = [](Database&, int32_t) {};

}  // namespace ryvale::ranking_hooks
