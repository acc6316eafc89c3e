#pragma once
// Clearing entries and results (module Mod4000). Slot, result and wind rows stay (the views need
// a row for every heat and lane); their columns are emptied. Only the entry pool of round 9 is
// deleted outright.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace Mod4000 {

// Empties the entries (clearEntries) and the results (clearResults) of `round` (0, 1, 2), or of
// every round (-1, which also deletes the round-9 pool), of the events. Field rows carry no
// round: they are deleted (entries) or emptied (results) whatever the round. Runs inside the
// caller's transaction when there is one; an empty event list clears nothing.
void EntryRecordClear(ryvale::Database& db, bool clearEntries, bool clearResults,
                      const std::vector<int32_t>& events, int16_t round);

// The results typed into the rounds of a track or relay event (rows with a time, a detailed
// time or a status): what clearing those rounds' results would take away.
int64_t TypedResultCount(const ryvale::Database& db, int32_t eventId,
                         const std::vector<int16_t>& rounds);

// "すでに<what>が入力されていますが、<ask>" for the questions asked before entries (entries) or
// typed results (results, a count) are overwritten; "" when there is neither.
std::string OverwriteQuestion(bool entries, int64_t results, std::string_view ask);

}  // namespace Mod4000
