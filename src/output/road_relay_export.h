#pragma once
// The road-relay (ekiden) export (Frm9440.OutputResult): the results of one event round as lines
// of digits without separators, in CP932 with CR LF, one per result row whose slot has a bib:
//
//   place (4 digits) bib (4) time (8) time again (8)       0003 0057 00012345 00012345 -> 24 digits
//
// The widths are the least: a longer number is written whole and the line grows; an empty place
// or time gives nothing, so the line is shorter. Rows by heat, overall rank, place, screen order.

#include <cstdint>
#include <filesystem>

#include "core/database.h"
#include "core/progress.h"

namespace Frm9440 {

// True when written; false when the operator was told why not (or left after an error), the file
// as it was.
bool OutputResult(ryvale::Database& db, ryvale::ProgressPanel* progress,
                  const std::filesystem::path& file, int32_t eventId, int32_t round);

}  // namespace Frm9440
