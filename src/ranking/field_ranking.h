#pragma once
// Ranking of a field event by best mark (module Mod0110).

#include <cstdint>
#include <utility>
#include <vector>

#include "core/database.h"

namespace Mod0110 {

// Provisional ranks [推定順位] of the event's rows with a mark, per ranking group (one list
// below schema "2007/01/02"); equal marks are separated only by typed official places.
// Written only where they change.
void RankField(ryvale::Database& db, int32_t eventId);

// Official places [順位] of the event, replacing every typed place: equal marks share a place.
// A change raises the event's [エントリー更新回数2], the counter the field views lock on.
void RankFieldAuto(ryvale::Database& db, int32_t eventId);

// The official places [順位] of the groups of rows whose status a save changed (`gained` took
// one, `lost` lost one, as stored now). A row that took a status keeps its place, which no
// output prints, and the rows of its group placed behind it move up one. A row that lost it
// comes back in front of the first row of its group without a status and with no better mark,
// sharing the place of one with its mark; the rows placed behind it move down one, and behind
// the places its tie takes. Rows without a place are left alone. Returns the rows whose place
// changed, each with its place before.
std::vector<std::pair<int64_t, int64_t>> FollowFieldStatuses(ryvale::Database& db,
                                                             const std::vector<int64_t>& gained,
                                                             const std::vector<int64_t>& lost);

}  // namespace Mod0110
