#include <gtest/gtest.h>

#include "core/database.h"
#include "core/update_counters.h"
#include "editing/grid_editor.h"
#include "editing/grid_test_view.h"

namespace ryvale::editing {
namespace {

// A field-result-like grid: data rows 5 to 7, columns 2 to 7 movable.
void FieldLayout(GridModel& g) {
  g.SetCols(8);
  g.SetRows(8);
  g.SetFixedRows(5);
  g.SetFixedCols(2);
  const char* fields[] = {"", "", "試技順", "記録", "風", "公認記録", "備考", "記録"};
  for (int c = 0; c < 8; ++c) g.SetColumnMeta(c, fields[c], "N", "6", "", "");
}

struct EnterCase {
  int16_t direction;
  int row, col;
  int to_row, to_col;
};

class GridEnterTable : public ::testing::TestWithParam<EnterCase> {};

TEST_P(GridEnterTable, MovesOneStep) {
  const EnterCase& c = GetParam();
  GridModel g;
  FieldLayout(g);
  g.Select(c.row, c.col, c.row, c.col);
  MoveAfterEnter(g, c.direction);
  EXPECT_EQ(g.Row(), c.to_row);
  EXPECT_EQ(g.Col(), c.to_col);
  EXPECT_EQ(g.RowSel(), c.to_row);
  EXPECT_EQ(g.ColSel(), c.to_col);
}

INSTANTIATE_TEST_SUITE_P(Directions, GridEnterTable,
                         ::testing::Values(
                             // down
                             EnterCase{0, 5, 3, 6, 3}, EnterCase{0, 7, 3, 7, 3},
                             // right, wrapping to the first movable column of the next row
                             EnterCase{1, 5, 3, 5, 4}, EnterCase{1, 6, 7, 7, 2},
                             EnterCase{1, 7, 7, 7, 7},
                             // mark then wind
                             EnterCase{2, 5, 3, 5, 4},  // 記録 -> 風 of the same row
                             EnterCase{2, 5, 4, 6, 3},  // 風 -> 記録 of the next row
                             EnterCase{2, 7, 4, 7, 3},  // last row: back to 記録 of the same row
                             EnterCase{2, 5, 5, 6, 5},  // 公認記録 beside 備考: down
                             EnterCase{2, 5, 7, 6, 2},  // a mark in the last column wraps
                             EnterCase{2, 7, 7, 7, 7}, EnterCase{2, 5, 2, 6, 2},
                             EnterCase{2, 7, 6, 7, 6},
                             // unknown direction
                             EnterCase{3, 5, 3, 5, 3}));

TEST(GridEnterByView, TheViewKindPicksTheDirectionForBothGrids) {
  Database db;
  Mod0130::Lock lock;
  test::RecordingHost host;
  GridEditor e(db, lock, host);
  e.view.EnterDirection = {0, 1, 1, 1, 1, 1, 0, 0, 0};
  for (int grid : {0, 1}) FieldLayout(e.vsgGrid(grid));

  // Relay members follow the entries' setting (Enter2).
  e.view.CurrentNodeKey = "C2000007";
  e.vsgGrid(1).Select(5, 3, 5, 3);
  e.Enter_AfterRoutine(1);
  EXPECT_EQ(e.vsgGrid(1).Col(), 4);

  // The time table always moves down.
  e.view.CurrentNodeKey = "C6000001";
  e.vsgGrid(0).Select(5, 3, 5, 3);
  e.Enter_AfterRoutine(0);
  EXPECT_EQ(e.vsgGrid(0).Row(), 6);
  EXPECT_EQ(e.vsgGrid(0).Col(), 3);
}

// Tab walks the cells that take typing: a column of width 0 and a display-only one are passed
// over, the row wraps, a hidden row is skipped, and the grid's first and last cells stay put.
TEST(GridTab, MovesToTheNextCellThatTakesTyping) {
  GridModel g;
  FieldLayout(g);
  g.SetColWidth(4, 0);
  g.SetColumnMeta(6, "備考", CellInputType::Display, "", "", "");
  g.SetRowHidden(6, true);
  const struct {
    bool back;
    int row, col;
    bool moved;
    int to_row, to_col;
  } cases[] = {
      {false, 5, 2, true, 5, 3},  {false, 5, 3, true, 5, 5},  // past the hidden column
      {false, 5, 5, true, 5, 7},                              // past the display-only one
      {false, 5, 7, true, 7, 2},                              // wraps past the hidden row
      {false, 7, 7, false, 7, 7}, {true, 7, 2, true, 5, 7},
      {true, 5, 5, true, 5, 3},   {true, 5, 2, false, 5, 2},
  };
  for (const auto& c : cases) {
    g.Select(c.row, c.col, c.row, c.col);
    EXPECT_EQ(MoveAfterTab(g, c.back), c.moved) << c.row << "," << c.col << " back " << c.back;
    EXPECT_EQ(g.Row(), c.to_row) << c.row << "," << c.col << " back " << c.back;
    EXPECT_EQ(g.Col(), c.to_col) << c.row << "," << c.col << " back " << c.back;
  }
}

}  // namespace
}  // namespace ryvale::editing
