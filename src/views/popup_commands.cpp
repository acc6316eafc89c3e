#include "views/popup_commands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/error_handling.h"
#include "views/individual_entry_grid.h"
#include "views/relay_entry_grid.h"

namespace ryvale::views {

void mnuPup1RCall_Click(ViewContext& ctx) {
  TracedVoid("Frm0000.mnuPup1RCall_Click", [&] {
    editing::GridEditor& e = ctx.editor;
    if (e.view.ViewKind() != "2") return;
    const std::string tab = ctx.window.SelectedTabKey();
    const std::string round = tab.size() > 1 ? tab.substr(1) : "2";
    if (round == "9") return;
    int att = 0;
    std::vector<int> entrant;
    switch (ctx.globals.CurrentEventKind) {
      case 0:
        att = entry_col::kRollCall;
        entrant = {entry_col::kNumber, entry_col::kName};
        break;
      case 1:
        att = relay_col::kRollCall;
        entrant = {relay_col::kTeam};
        break;
      default:
        return;
    }
    editing::GridModel& g = e.vsgGrid(0);
    const int top = std::max(g.FixedRows(), std::min(g.Row(), g.RowSel()));
    const int bottom = std::min(g.Rows() - 1, std::max(g.Row(), g.RowSel()));
    if (top > bottom || att >= g.Cols()) return;
    // The same guard as any typed change: another user's newer data is never overwritten.
    if (!e.Lock_Check_Refresh(e.Lock_Check())) return;
    const int last = g.Cols() - 1;
    e.UndoStackAdd(0, g.Clip(top, 1, bottom, last), top, att, att, g.Row());
    for (int r = top; r <= bottom; ++r) {
      if (g.TextMatrix(r, att) == "欠場") continue;
      std::string who;
      for (int c : entrant) who += g.TextMatrix(r, c);
      if (!who.empty()) g.SetTextMatrix(r, att, "出場");
    }
    e.Update_Row(0, 0, top, bottom, att, att);
  });
}

std::optional<ViewJump> TimeTableJump(std::string_view current_node, bool results,
                                      const std::string& event_id, const std::string& round) {
  std::string prefix;
  std::string tab;
  if (current_node == "C6000001" || current_node == "C6000002") {
    prefix = results ? "C4" : "C2";
    tab = "K" + round;
  } else if (current_node == "C6000003") {
    prefix = "C5";
    tab = "F0";
  } else {
    return std::nullopt;
  }
  long id = 0;
  const auto [end, ec] = std::from_chars(event_id.data(), event_id.data() + event_id.size(), id);
  if (ec != std::errc() || end != event_id.data() + event_id.size() || id <= 0) {
    return std::nullopt;
  }
  char digits[21];  // any long, sign and terminator included
  std::snprintf(digits, sizeof digits, "%06ld", id);
  return ViewJump{prefix + digits, tab};
}

}  // namespace ryvale::views
