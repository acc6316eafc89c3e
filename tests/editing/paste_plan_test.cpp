#include "editing/paste_plan.h"

#include <gtest/gtest.h>

#include <string>

namespace ryvale::editing {
namespace {

// Data rows 5 to 9, columns 1 to 5; column 3 display-only.
void Layout(GridModel& g) {
  g.SetCols(6);
  g.SetRows(10);
  g.SetFixedRows(5);
  g.SetFixedCols(1);
  for (int c = 1; c < 6; ++c) g.SetColumnMeta(c, "f", c == 3 ? "X" : "S", "10", "", "");
}

struct PlanCase {
  const char* what;
  const char* text;
  bool grows;
  int row, col, row_sel, col_sel;
  int top, bottom, left, right, grow_to;
  const char* planned_text;
};

class GridPasteGeometry : public ::testing::TestWithParam<PlanCase> {};

TEST_P(GridPasteGeometry, PlacesTheBlock) {
  const PlanCase& c = GetParam();
  GridModel g;
  Layout(g);
  const PastePlan p = PlanPaste(g, c.text, c.grows, c.row, c.col, c.row_sel, c.col_sel);
  EXPECT_EQ(p.top, c.top) << c.what;
  EXPECT_EQ(p.bottom, c.bottom) << c.what;
  EXPECT_EQ(p.left, c.left) << c.what;
  EXPECT_EQ(p.right, c.right) << c.what;
  EXPECT_EQ(p.grow_to_rows, c.grow_to) << c.what;
  EXPECT_EQ(p.text, c.planned_text) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, GridPasteGeometry,
    ::testing::Values(PlanCase{"3x2 block into one cell", "a\tb\rc\td\re\tf\r", false, 6, 1, 6, 1,
                               6, 8, 1, 2, 0, "a\tb\rc\td\re\tf\r"},
                      PlanCase{"selection given bottom-up", "a\r", false, 7, 2, 5, 1, 5, 7, 1, 2, 0,
                               "a\ra\ra\r"},
                      PlanCase{"2 lines repeated down 5 rows", "1\r2\r", false, 5, 1, 9, 1, 5, 9, 1,
                               1, 0, "1\r2\r1\r2\r1\r2\r"},
                      PlanCase{"without a final CR the copies still start on new lines", "1\r2",
                               false, 5, 1, 7, 1, 5, 7, 1, 1, 0, "1\r2\r1\r2\r"},
                      PlanCase{"1 column into 3 selected columns", "x\r", false, 5, 1, 5, 3, 5, 5,
                               1, 3, 0, "x\r"},
                      PlanCase{"past the last row, dropped", "1\r2\r3\r", false, 8, 1, 8, 1, 8, 9,
                               1, 1, 0, "1\r2\r3\r"},
                      PlanCase{"past the last row, grown", "1\r2\r3\r", true, 8, 1, 8, 1, 8, 10, 1,
                               1, 11, "1\r2\r3\r"},
                      PlanCase{"past the last column", "a\tb\tc\r", false, 5, 4, 5, 4, 5, 5, 4, 5,
                               0, "a\tb\tc\r"}));

TEST(GridPasteGeometry, OnlyDisplayColumnsLeaveNothingToWrite) {
  GridModel g;
  Layout(g);
  EXPECT_FALSE(PlanPaste(g, "a\r", false, 5, 3, 5, 3).HasWritableColumn(g));
  EXPECT_TRUE(PlanPaste(g, "a\tb\r", false, 5, 3, 5, 3).HasWritableColumn(g));
}

TEST(GridPasteGeometry, TheMetadataRowsNeverTakeText) {
  GridModel g;
  Layout(g);
  EXPECT_FALSE(PlanPaste(g, "a\r", false, 0, 1, 0, 1).HasWritableColumn(g));
  EXPECT_FALSE(PlanPaste(g, "a\r", false, 4, 1, 4, 1).HasWritableColumn(g));
}

}  // namespace
}  // namespace ryvale::editing
