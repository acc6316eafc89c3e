#pragma once
// Relay running order (module Mod0160). A relay row carries up to eight members, member i in
// [ナンバーi], [競技者名i] ... and the leg he or she runs in [走順i] (empty or 0 for a reserve).
// Documents list runners by leg, so a writer loads the legs of one row and then asks, leg by
// leg, which member runs it.

#include <array>
#include <cstdint>

#include "core/database.h"

namespace Mod0160 {

// Entry i (1..8) holds the leg of member i, 0 when member i does not run; entry 0 is unused.
// Describes the row last given to Set_OrderTbl.
extern std::array<int32_t, 9> RunOrderTable;

// Loads RunOrderTable from the current row of `row`, which must have the columns [走順1] to
// [走順8] (a relay slot row or a row of the relay named queries). A leg that is not a number
// goes to the central handler; when the operator continues, that entry keeps its old value.
void Set_OrderTbl(const ryvale::Statement& row);

// The columns of [走順1] to [走順8] in `rows` (entry 0 unused; -1 where missing), found once for
// a writer that loads the legs of many rows: looking the names up per row costs more than the
// row itself in the wide relay queries.
using OrderColumns = std::array<int, 9>;
OrderColumns Get_OrderColumns(const ryvale::Statement& rows);

// Set_OrderTbl for the current row of `rows`, its leg columns found by Get_OrderColumns; a
// missing one is reported as Set_OrderTbl reports it.
void Set_OrderTbl(const ryvale::Statement& row, const OrderColumns& columns);

// Member 1..8 who runs `leg` (the lowest when two share it); 0 when nobody does.
int16_t Get_MemberIdx(int32_t leg);

}  // namespace Mod0160
