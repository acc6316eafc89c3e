#pragma once
// The pop-up commands "記録済" and "エントリー済": the heats of the rows selected in the main grid
// are marked recorded (after the result checks) or entries done. Marks are only ever added, and
// each newly set mark is logged. Both check the update counter of the view first, as any write
// of the view does.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "views/view_context.h"

namespace ryvale::views {

// The status text with `bit` ORed into the digits of heats first..last (1-based); the heats whose
// digit did not have it yet. Heats outside the text are refused (std::nullopt).
struct MarkedHeats {
  std::string flags;
  std::vector<int> newly_marked;
};
std::optional<MarkedHeats> OrHeatDigits(std::string_view flags, int first, int last, int bit);

// Frm0000.mnuPup1Kirokuzumi_Click: track results (view 4) mark heats (on an overall-ranking tab
// the heats the selected rows come from); the field view (5) marks the event.
void mnuPup1Kirokuzumi_Click(ViewContext& ctx);
// Frm0000.mnuPup1Entryzumi_Click: track entries (view 2) only.
void mnuPup1Entryzumi_Click(ViewContext& ctx);

}  // namespace ryvale::views
