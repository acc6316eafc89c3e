#pragma once
// The places ([着順]) of a heat when one of its rows takes or loses a status. A row with a
// status is placed nowhere (every output leaves its place empty, the ranking passes it by), so
// the rows that crossed the line behind it move up: the places of the others run on without a
// hole, and the outputs, the certificates and the checks give each athlete one place. The row
// keeps its own place, hidden by the status, to take it back when the status goes.

#include <cstdint>

#include "core/database.h"

namespace ryvale::ranking {

// The row has taken a status: the rows of its heat placed behind it move up one. Nothing moves
// for a row without a place. Returns whether another row changed.
bool GiveUpPlace(Database& db, int64_t row_id);

// The row has lost its status: when another row of its heat without a status holds its place,
// that row and those behind it move down one. A place nobody holds (a heat whose rows never
// moved up) is taken back as it is. Returns whether another row changed.
bool TakeBackPlace(Database& db, int64_t row_id);

}  // namespace ryvale::ranking
