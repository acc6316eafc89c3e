#pragma once
// Clearing entries and results (module Mod4000). Slot, result and wind rows stay (the views need
// a row for every heat and lane); their columns are emptied. Only the entry pool of round 9 is
// deleted outright.

#include <cstdint>
#include <vector>

#include "core/database.h"

namespace Mod4000 {

// Empties the entries (clearEntries) and the results (clearResults) of `round` (0, 1, 2), or of
// every round (-1, which also deletes the round-9 pool), of the events. Field rows carry no
// round: they are deleted (entries) or emptied (results) whatever the round. Runs inside the
// caller's transaction when there is one; an empty event list clears nothing.
void EntryRecordClear(ryvale::Database& db, bool clearEntries, bool clearResults,
                      const std::vector<int32_t>& events, int16_t round);

}  // namespace Mod4000
