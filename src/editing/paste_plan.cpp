#include "editing/paste_plan.h"

#include <algorithm>

#include "core/text_utils.h"

namespace ryvale::editing {

bool PastePlan::HasWritableColumn(const GridModel& grid) const {
  // The fixed rows describe the columns; pasting into them would change what is saved where.
  if (top > bottom || top < grid.FixedRows() || top >= grid.Rows()) return false;
  for (int c = left; c <= right && c < grid.Cols(); ++c) {
    if (!grid.IsDisplayOnly(c)) return true;
  }
  return false;
}

PastePlan PlanPaste(const GridModel& grid, std::string_view text, bool grows_past_last_row, int row,
                    int col, int row_sel, int col_sel) {
  PastePlan plan;
  const int columns = Mod0000::CountColumns(text);
  const int lines = Mod0000::CountLines(text);

  plan.left = std::min(col, col_sel);
  plan.right = std::max(col, col_sel);
  if (plan.right - plan.left + 1 < columns) plan.right = plan.left + columns - 1;

  plan.top = std::min(row, row_sel);
  plan.bottom = std::max(row, row_sel);
  const int height = plan.bottom - plan.top + 1;
  plan.text = std::string(text);
  if (height < lines) {
    plan.bottom = plan.top + lines - 1;
  } else if (height > lines) {
    // As often as needed to cover the selection; the last copy is cut at its bottom row.
    const int copies = (lines + plan.bottom - plan.top) / lines;
    std::string one(text);
    if (one.empty() || one.back() != '\r') one += '\r';
    plan.text.clear();
    for (int i = 0; i < copies; ++i) plan.text += one;
  }

  if (plan.bottom >= grid.Rows()) {
    if (grows_past_last_row) {
      plan.grow_to_rows = plan.bottom + 1;
    } else {
      plan.bottom = grid.Rows() - 1;
    }
  }
  if (plan.right >= grid.Cols()) plan.right = grid.Cols() - 1;
  return plan;
}

}  // namespace ryvale::editing
