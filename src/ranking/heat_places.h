#pragma once
// Heat places counted within the ranking group (module Mod0110).

#include <cstdint>
#include <string>
#include <vector>

#include "core/database.h"
#include "ranking/track_results.h"

namespace Mod0110 {

// Banhen: the place of each result within its heat among the rows of the same ranking group
// ([順位集計部門]), stored in [番組編成着順]. Rows without a place or a time, and rows of the
// excluded group (trimmed; blank excludes nothing), get Null. Written only where it changes.
void RankBanhen(ryvale::Database& db, int32_t eventId, int32_t round,
                const std::string& excludedGroup);

}  // namespace Mod0110

namespace ryvale::ranking {

// Sets heat_place of the rows from their place, time, heat and rank_group.
void ComputeHeatPlaces(std::vector<TrackResultRow>& rows, const std::string& excluded_group);

// RankBanhen over the overall ranking's rows in memory; the caller writes them.
void RankBanhenRows(std::vector<TrackResultRow>& rows, const std::string& excluded_group);

}  // namespace ryvale::ranking
