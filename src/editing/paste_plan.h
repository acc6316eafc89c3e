#pragma once
// Where a pasted block lands in a grid: the block fills at least the selection's top-left cell,
// is repeated down a taller selection, and is cut at the last column and, unless the view takes
// new rows, at the last row.

#include <string>
#include <string_view>

#include "editing/grid_model.h"

namespace ryvale::editing {

struct PastePlan {
  int top = 0, bottom = 0, left = 0, right = 0;
  // The row count the grid must grow to first; 0 when it need not grow.
  int grow_to_rows = 0;
  // The block text (line breaks already unified), repeated for a taller selection.
  std::string text;
  // Whether the block lands in data rows and any target column takes text (not every one of
  // them is display-only).
  bool HasWritableColumn(const GridModel& grid) const;
};

// text: CR between lines. (row, col) is the cursor, (row_sel, col_sel) the selection's other
// corner. grows_past_last_row: the view takes new rows at the bottom.
PastePlan PlanPaste(const GridModel& grid, std::string_view text, bool grows_past_last_row, int row,
                    int col, int row_sel, int col_sel);

}  // namespace ryvale::editing
