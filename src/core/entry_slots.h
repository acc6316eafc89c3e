#pragma once
// Entry slot rows (module Mod0120): every heat and lane of a track round, and every trial order
// of a field event, exists as a row before anything is entered. These procedures create the
// missing rows, trim the rows beyond new counts and empty the competitor columns of a round.
//
// They run on the connection they are given, inside whatever transaction the caller holds, and
// start none of their own: the event dialog's save rolls everything back when one of them fails.
// Adding is idempotent: only missing combinations are inserted, existing rows (with their
// entries and results) are never touched.

#include <cstdint>
#include <vector>

#include "core/database.h"

namespace Mod0120 {

// Creates the missing slots of a track round (kind 0 individual, 1 relay) for heats 1..heat_count
// and lanes 1..lane_count, their result and wind rows, and creates or resizes the round's
// photo-finish status row. Any other kind: nothing to do, true.
bool Entry_Add0(ryvale::Database& db, int32_t event_id, int16_t round, int16_t kind,
                int16_t heat_count, int16_t lane_count);

// Creates the missing field rows (kind 2) with trial orders 1..order_count. Any other kind:
// false, nothing done.
bool Entry_Add1(ryvale::Database& db, int32_t event_id, int16_t kind, int16_t order_count);

// The result rows of a round that new heat and lane counts take away. A result row holds the
// athlete of its lane, whatever place it shows: the rows of heats beyond the count go, and those
// holding a lane beyond it, with their athletes; a heat left with more rows than lanes loses rows
// of nobody, empty ones first, from the last up. The rows are in heat and screen order.
std::vector<int64_t> ResultRowsCut(const ryvale::Database& db, int32_t event_id, int16_t round,
                                   int32_t heat_count, int32_t lane_count);

// Deletes the round's slots beyond the new heat and lane counts and its ResultRowsCut, the rows
// left in each heat keeping their order on screen, the status row of a round without heats (or
// of a field event), and every row the event holds under another kind than `kind`.
bool Entry_Delete0(ryvale::Database& db, int32_t event_id, int16_t round, int32_t kind,
                   int32_t heat_count, int32_t lane_count);

// After a change of the event's kind, whose slots of the old kind Entry_Delete0 deletes: every
// track result and wind row of the event goes with them (Entry_Add0 builds those of the new kind
// afresh), and the marks of its heats and of a field event start again from "0", so that no time,
// wind or mark passes to whoever is entered next.
bool Entry_DeleteResults(ryvale::Database& db, int32_t event_id);

// Empties the competitor columns of the round's slots; kind 2 empties the individual slots of
// every round of the event. A kind other than 0, 1 or 2 is an error for the central handler.
bool Entry_Clear0(ryvale::Database& db, int32_t event_id, int16_t round, int32_t kind);

}  // namespace Mod0120
