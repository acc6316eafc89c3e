#pragma once
// What the master views (competitors, meet records, time table, ground conditions) share: the
// steps of a drawing around the view's own reads, and the saver's bookkeeping of what the grid
// may learn only once the block is committed.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "views/grid_layout.h"
#include "views/grid_support.h"
#include "views/table_record.h"
#include "views/view_context.h"

namespace ryvale::views {

// The opening of a drawing: the node becomes current, the menu shows the view, the undo stack
// is emptied, the title greyed and the node's counter row locked. False when the lock failed:
// the grid is redrawn as it stands and the drawing must end.
bool BeginMasterDraw(ViewContext& ctx, const std::string& node_key, int view_digit,
                     std::string_view counter_table);

// Lays grid 0 out from the columns with redrawing held; `while_held` adds what the layout does
// not know (a choice list) before redrawing resumes. The kana check box has no use here.
void LayOutMasterGrid(ViewContext& ctx, const GridShape& shape,
                      const std::vector<GridColumn>& columns,
                      const std::function<void(editing::GridModel&)>& while_held = {});

// Grid 0 laid out again by `set_grid` behind hidden frames, then shown alone; returns the
// cursor position from before, for the end of the drawing.
GridPosition ShowFreshGrid(ViewContext& ctx, const std::function<void()>& set_grid);

// Held while the rows are filled: no redrawing and a busy window, both undone on leaving,
// also by an error.
class DrawingHold {
 public:
  DrawingHold(ViewWindow& w, editing::GridModel& g);
  ~DrawingHold();
  DrawingHold(const DrawingHold&) = delete;
  DrawingHold& operator=(const DrawingHold&) = delete;

 private:
  ViewWindow& w_;
  editing::GridModel& g_;
};

// One data row per tab-separated line from column `first_col` on, and a blank row below them
// for a new record.
void FillRows(editing::GridModel& g, int first_col, const std::vector<std::string>& lines);

// The end of a drawing, after the cursor is placed: no checker grid, controls sized again.
void EndMasterDraw(ViewWindow& w);

// The record of a grid row: a new one for a row without ID (false), else the stored one (true).
// A row whose record is gone fails the save.
bool OpenRowRecord(TableRecord& rec, const std::string& id_text);

// The texts of a block's editable cells, joined by ", ": what a refused save did not store.
std::string BlockText(const editing::GridModel& g, const editing::SaveBlock& b);

// The records a save inserted. The grid learns their IDs only after the commit; a row stored
// from the blank last row gets a new blank row below it.
class NewRowIds {
 public:
  // Stores the record of grid row `row`, keeping the ID it gets if it is new.
  void Store(TableRecord& rec, int row);
  void Show(editing::GridModel& g, int id_col) const;

 private:
  std::vector<NewRow> rows_;
};

// Typed values a save refused: the cell shows the stored value again after the commit, and the
// user is told what was not saved.
class RefusedCells {
 public:
  void Add(int row, int col, std::string held, std::string said);
  bool empty() const { return said_.empty(); }
  void ShowHeld(editing::GridModel& g) const;
  // What was said of each refusal, in order, joined by `separator`.
  std::string Said(std::string_view separator) const;

 private:
  struct Held {
    int row, col;
    std::string text;
  };
  std::vector<Held> held_;
  std::vector<std::string> said_;
};

}  // namespace ryvale::views
