#pragma once
// A meet of the old system as its Jet file holds it, in either layout of team and prefecture
// names: as codes with their own tables (A_Mst_Team, A_Mst_Country), or as names in the
// competitor table.

#include <vector>

#include "support/jet_writer.h"

namespace ryvale::test {

// Classes A (一般男子), B (一般女子), C (高校男子, no events); events 100 (100m, only in class B),
// 200 (走幅跳, in class A, both flags set), 300 (4x100mR, in class A); the rounds 1, 2, 3 and 4
// of B's 100m; results for a heat with lanes 3, 4 and 6, a heat whose first row has no wind,
// statuses, branch numbers, relay members and two rounds of the long jump; and rows whose class
// has no such event or whose round is 2.
std::vector<JetTable> OldSystemTables(bool code_layout);

}  // namespace ryvale::test
