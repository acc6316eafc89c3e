#pragma once
// The prefecture-meet list (module Mod4000): round 9 of an event lists the athletes, beyond those
// of the last round, who go on to the prefectural meet.

#include <cstdint>
#include <vector>

#include "core/database.h"

namespace Mod4000 {

// One athlete or team of the list: its place and what its round-9 row copies of its result row
// (individual: bib, name, reading, grade, affiliation, its reading, prefecture, out of master;
// relay: team, its reading, prefecture).
struct Listed {
  int64_t place = 0;
  std::vector<ryvale::DbValue> values;
};

// The list the ranked and qualified results of `round` (0 or 1) give now: eliminated athletes
// whose place lies within `quota` (ties at the quota taken whole), or, when round 1 is a B final
// in effect (bFinal) and round is 1, the B-final athletes placed after the final's entrants.
// kind 0 individual, any other relay. Only reads.
std::vector<Listed> PrefectureList(ryvale::Database& db, int32_t eventId, int32_t round,
                                   int32_t kind, int32_t quota, bool bFinal);

// Rebuilds round 9 of the event as PrefectureList gives it. Changes no counter and opens no
// transaction of its own.
void Execute2(ryvale::Database& db, int32_t eventId, int32_t round, int32_t kind, int32_t quota,
              bool bFinal);

}  // namespace Mod4000
