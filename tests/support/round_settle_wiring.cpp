// Every connection the tests open settles what it writes, as the program's do: the settle is the
// settler of the commit path (views/round_settle.h) before the first test runs.

#include "views/round_settle.h"

namespace {
[[maybe_unused]] const bool kSettles = (ryvale::views::InstallRoundSettle(), true);
}  // namespace
