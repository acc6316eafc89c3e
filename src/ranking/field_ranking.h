#pragma once
// Ranking of a field event by best mark (module Mod0110).

#include <cstdint>

#include "core/database.h"

namespace Mod0110 {

// Provisional ranks [推定順位] of the event's rows with a mark, per ranking group (one list
// below schema "2007/01/02"); equal marks are separated only by typed official places.
// Written only where they change.
void RankField(ryvale::Database& db, int32_t eventId);

// Official places [順位] of the event, replacing every typed place: equal marks share a place.
// A change raises the event's [エントリー更新回数2], the counter the field views lock on.
void RankFieldAuto(ryvale::Database& db, int32_t eventId);

}  // namespace Mod0110
