#include "editing/undo_ring.h"

#include <gtest/gtest.h>

#include <string>

namespace ryvale::editing {
namespace {

TEST(GridUndoRing, WorkedSequence) {
  clsUndo u;
  EXPECT_FALSE(u.BakEnabled());
  u.StackAdd(0, "A", 5, 1, 1);
  EXPECT_EQ(u.WritePosition(), 1);
  u.StackAdd(0, "B", 6, 2, 2);
  EXPECT_EQ(u.WritePosition(), 2);
  EXPECT_EQ(u.UndoClip(), "B");

  u.StackBack();  // B restored
  EXPECT_TRUE(u.BakEnabled());
  EXPECT_EQ(u.UndoClip(), "A");
  EXPECT_EQ(u.WritePosition(), 1);

  u.StackBack();  // A restored: the current entry is the empty slot 9
  EXPECT_FALSE(u.BakEnabled());
  EXPECT_EQ(u.UndoRow(), "0");
  EXPECT_EQ(u.WritePosition(), 0);

  u.StackAdd(0, "C", 7, 3, 3);  // slot 0; slot 1 (B) is emptied
  EXPECT_EQ(u.UndoClip(), "C");
  u.StackBack();
  EXPECT_FALSE(u.BakEnabled()) << "B must not come back";
}

TEST(GridUndoRing, TenAdditionsKeepNine) {
  clsUndo u;
  for (int i = 1; i <= 10; ++i) u.StackAdd(0, std::to_string(i), 4 + i, 1, 1);
  int taken = 0;
  while (u.BakEnabled()) {
    EXPECT_EQ(u.UndoClip(), std::to_string(10 - taken));
    u.StackBack();
    ++taken;
  }
  EXPECT_EQ(taken, 9);
}

TEST(GridUndoRing, ClearDisablesAndFieldsReadAsText) {
  clsUndo u;
  u.StackAdd(1, "x\ty", 27, 3, 9);
  EXPECT_EQ(u.UndoRow(), "27");
  EXPECT_EQ(u.UndoColSel(), 9);
  EXPECT_EQ(u.UndoGrid(), "1");
  EXPECT_EQ(u.UndoG0Row(), "0");
  u.StackClear();
  EXPECT_FALSE(u.BakEnabled());
  u.StackBack();
  EXPECT_FALSE(u.BakEnabled());
}

}  // namespace
}  // namespace ryvale::editing
