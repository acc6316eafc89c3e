#pragma once
// What the entry and result grids of a round draw and save alike: the redraw guard, the round of
// the selected tab, the layout of vsgGrid(0), the heat bands, the frame of an entry drawing and
// of a pool list, and the savers' block bounds, new rows and refused values.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/grid_model.h"
#include "editing/saver_registry.h"
#include "views/grid_layout.h"
#include "views/view_context.h"

namespace ryvale::views {

// Turns the grid's redraw back on however the drawing ends.
struct RedrawOn {
  editing::GridModel& g;
  ~RedrawOn() { g.SetRedraw(true); }
};

// The round of the selected tab ("K1", "S2" -> 1, 2), held to 0..2.
int SelectedRound(const ViewWindow& window);

// vsgGrid(0) laid out from its column table with `fixed_cols` frozen columns and one empty row,
// its redraw state kept; `combo` becomes the list of column `combo_col` when that is >= 0. The
// kana switch belongs to the competitor views and is hidden.
void LayOutViewGrid(ViewContext& ctx, int fixed_cols, const std::vector<GridColumn>& columns,
                    int combo_col = -1, std::string_view combo = {});

// The rows of a round: one band of `lanes` rows per heat from row `first`.
struct HeatRows {
  int heats = 0;
  int lanes = 0;
  int first = 0;
};
// Sizes the grid to the round's heats and lanes (a negative count as none).
HeatRows SizeToHeats(editing::GridModel& grid, const ViewGlobals& globals, int round);
// Each heat's band of editable cells in its colour.
void PaintHeatBands(editing::GridModel& grid, const HeatRows& rows);

// The frame of an entry grid's drawing of `round` (9: the pool list): the undo stack emptied,
// the entry copies refreshed when `refresh`, then within one read snapshot the round's entry
// counter taken and `draw` called with the event and the cursor to keep. The copies are
// refreshed first since that writes; it never moves the counter, so the counter taken after it
// is the one read. Nothing is drawn when the counter cannot be taken.
void DrawEntryGrid(ViewContext& ctx, int round, bool refresh,
                   const std::function<void(int32_t event_id, const GridPosition& pos)>& draw);

// A pool list into vsgGrid(0): one row per line and an empty row for a new entry; the title
// grey, the cursor back and rows deletable.
void ShowPoolList(ViewContext& ctx, const std::vector<std::string>& lines, int id_col,
                  const GridPosition& pos, bool keep);

// A save block's rows and columns in ascending order (the editor hands them either way).
struct BlockBounds {
  int top, bottom, left, right;
};
BlockBounds BoundsOf(const editing::SaveBlock& block);

// A row stored as a new record, shown with its ID once the transaction is committed; the last
// row of the grid then leaves a fresh empty row below it.
struct NewRow {
  int row;
  int64_t id;
};
void ShowNewRows(editing::GridModel& grid, int id_col, const std::vector<NewRow>& rows);

// The values a saver refused, told once the block is stored: one line each, nothing when none.
void ReportProblems(const std::vector<std::string>& problems);

// The choices of a status cell (blank: none). The list takes typed text too ("|" first), so that
// a status typed as "DQ" is stored and anything else reaches the saver to be told.
inline constexpr const char* kStatusChoices = "| |記ﾅｼ|失格|途棄|棄権|欠場";

// What text typed into a status cell stands for: "" (no status) for blanks, the ResultStatus it
// names ("DQ", "S", "失" ...), or nothing when it names none: then StatusRefused tells the
// operator, with the caption of the column.
std::optional<std::string> StatusTyped(std::string_view text);
std::string StatusRefused(std::string_view caption, std::string_view typed);

}  // namespace ryvale::views
