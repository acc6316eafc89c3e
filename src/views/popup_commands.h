#pragma once
// Grid pop-up commands of the main window that act on the selected rows or lead to another view:
// the roll call of the entry view and the time table's jump to an event's entries or results.

#include <optional>
#include <string>
#include <string_view>

#include "views/view_context.h"

namespace ryvale::views {

// Frm0000.mnuPup1RCall_Click ("出場"): every selected entry row that holds an entrant and is not
// marked "欠場" gets the roll-call word "出場". Checks the update counter first and keeps the
// whole selection as one undo step, so the command can be taken back like any other edit.
void mnuPup1RCall_Click(ViewContext& ctx);

// Where "エントリー" (results false) or "記録入力" (results true) of a time-table row leads.
struct ViewJump {
  std::string node_key;  // "C2000012"
  std::string tab_key;   // "K1", "F0"
  bool operator==(const ViewJump&) const = default;
};
// Frm0000.mnuPup1Ent_Click / mnuPup1Rec_Click: from the time-table node on screen and the cursor
// row's event ID (column 0) and round (column 1). Nothing outside the time tables, and nothing
// for a row without an event.
std::optional<ViewJump> TimeTableJump(std::string_view current_node, bool results,
                                      const std::string& event_id, const std::string& round);

}  // namespace ryvale::views
