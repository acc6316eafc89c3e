#pragma once
// The record remarks of a round worked out again from what is stored in it: every row's time
// (field: mark) as it now stands, judged against the meet records of the event as they now
// stand, with the heat's wind. What the operator wrote beside the remark words stays. Part of a
// track round's settle (views/round_settle), which every write of either side of the judgement
// brings about; a field event's are worked out by its writers and, for a change of the records
// or the event, by the settle too.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale::views {

// Every row of the round (a field event: every row of the event) gets the remark words its time
// or mark earns now; a row without a time, or with a status, earns none. `former_words`: remark
// words no record of the event carries now (a record or its master deleted, its words
// changed), taken off as well. Rows whose remark stays are not written; returns how many were.
// Raises no counter: the caller's own save does.
int WorkOutRecordRemarks(Database& db, int32_t event_id, int16_t round,
                         const std::vector<std::string>& former_words = {});

}  // namespace ryvale::views
