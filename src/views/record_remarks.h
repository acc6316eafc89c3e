#pragma once
// The record remarks of a round worked out again from what is stored in it: every row's time
// (field: mark) as it now stands, judged against the meet records of the event as they now
// stand, with the heat's wind. What the operator wrote beside the remark words stays. Called
// after a write that changes either side of the judgement without going through a result
// view's save: a change of timing or time form, a change of the meet-record master, an import.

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

// The same for every round of every event of this name, the meet records applying by name; the
// result counter of each round whose remarks changed is raised, so that views of it drawn
// before redraw.
void WorkOutRecordRemarksOfName(Database& db, std::string_view event_name,
                                const std::vector<std::string>& former_words = {});

// The event names master `master_id` holds records of (with a value, unless `all`).
std::vector<std::string> MeetRecordEventNames(Database& db, int64_t master_id, bool all = false);

// The remark words of every meet-record master, or of one (`master_id` not 0): what a change of
// the records may leave behind on rows that earn them no more.
std::vector<std::string> MeetRecordWords(Database& db, int64_t master_id = 0);

}  // namespace ryvale::views
