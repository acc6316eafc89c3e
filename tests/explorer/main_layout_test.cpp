#include "explorer/main_layout.h"

#include <gtest/gtest.h>

namespace {

using ryvale::explorer::ClampSplitter;
using ryvale::explorer::DragBarAtStart;
using ryvale::explorer::DragBarLeft;
using ryvale::explorer::MainLayout;
using ryvale::explorer::MainLayoutInput;
using ryvale::explorer::SizeControls;
using ryvale::explorer::TwipsPoint;
using ryvale::explorer::TwipsRect;

// A 12000 x 9000 window: borders 60 each side, toolbar 600 high, status bar 300 high at the
// bottom of a client area 8100 high.
MainLayoutInput Window() {
  MainLayoutInput in;
  in.outer_width = 12000;
  in.inner_width = 11880;
  in.inner_height = 8100;
  in.toolbar_visible = true;
  in.toolbar_height = 600;
  in.status_visible = true;
  in.status_top = 7800;
  in.status_height = 300;
  in.explorer_visible = true;
  in.scroll_bar = 255;
  return in;
}

struct SplitterCase {
  int x;
  int outer_width;
  int splitter;
};

class SplitterClamp : public ::testing::TestWithParam<SplitterCase> {};

TEST_P(SplitterClamp, KeepsBothPanesAtLeast1500Wide) {
  const SplitterCase& c = GetParam();
  MainLayoutInput in = Window();
  in.outer_width = c.outer_width;
  const MainLayout out = SizeControls(c.x, in);
  EXPECT_EQ(out.splitter, c.splitter);
  EXPECT_EQ(ClampSplitter(c.x, c.outer_width), c.splitter);
  EXPECT_EQ(out.treExplorer.width, c.splitter);
  EXPECT_EQ(out.imgSplitter.left, c.splitter);
}

INSTANTIATE_TEST_SUITE_P(
    MainLayout, SplitterClamp,
    ::testing::Values(SplitterCase{600, 9000, 1500},   // dropped near the left edge
                      SplitterCase{8300, 9000, 7500},  // dropped 700 from the right edge
                      SplitterCase{1500, 9000, 1500},  // on the limits stays
                      SplitterCase{7500, 9000, 7500}, SplitterCase{4000, 9000, 4000},
                      SplitterCase{3000, 3000, 1500},    // the narrowest window
                      SplitterCase{1000, 2800, 1300}));  // narrower still: the right rule wins

TEST(MainLayout, NarrowestWindowLeavesTheTabStrip1320Wide) {
  MainLayoutInput in = Window();
  in.outer_width = 3000;
  in.inner_width = 2880;
  for (int x : {0, 1500, 2000, 3000}) {
    const MainLayout out = SizeControls(x, in);
    EXPECT_EQ(out.splitter, 1500) << x;
    EXPECT_EQ(out.tabRound.width, 1320) << x;
  }
}

TEST(MainLayout, ExplorerShownOrHiddenPlacesTitleAndTabs) {
  MainLayoutInput in = Window();
  MainLayout shown = SizeControls(3000, in);
  EXPECT_TRUE(shown.imgSplitter_visible);
  EXPECT_EQ(shown.imgSplitter, (TwipsRect{3000, 600, 150, 7200}));
  EXPECT_EQ(shown.treExplorer, (TwipsRect{0, 600, 3000, 7200}));
  EXPECT_EQ(shown.lblTitle, (TwipsRect{3060, 600, 8820, 360}));
  EXPECT_EQ(shown.tabRound, (TwipsRect{3060, 960, 8820, 6840}));

  in.explorer_visible = false;
  MainLayout hidden = SizeControls(3000, in);
  EXPECT_FALSE(hidden.imgSplitter_visible);
  EXPECT_EQ(hidden.lblTitle, (TwipsRect{0, 600, 11880, 360}));
  EXPECT_EQ(hidden.tabRound, (TwipsRect{0, 960, 11880, 6840}));
  // The splitter position is kept for when the explorer comes back.
  EXPECT_EQ(hidden.splitter, 3000);
}

TEST(MainLayout, HiddenBarsGiveTheirRoomToTheExplorer) {
  MainLayoutInput in = Window();
  in.toolbar_visible = false;
  MainLayout no_toolbar = SizeControls(3000, in);
  EXPECT_EQ(no_toolbar.treExplorer, (TwipsRect{0, 0, 3000, 7800}));
  EXPECT_EQ(no_toolbar.lblTitle.top, 0);
  EXPECT_EQ(no_toolbar.tabRound.top, 360);
  EXPECT_EQ(no_toolbar.imgSplitter, (TwipsRect{3000, 0, 150, 7800}));

  in = Window();
  in.status_visible = false;
  in.status_top = in.inner_height;
  MainLayout no_status = SizeControls(3000, in);
  EXPECT_EQ(no_status.treExplorer.bottom(), 8100);
  EXPECT_EQ(no_status.tabRound.bottom(), 8100);
}

TEST(MainLayout, PhotoFinishStripSitsOnTheStatusBar) {
  MainLayoutInput in = Window();
  in.slit_video_visible = true;
  const MainLayout out = SizeControls(3000, in);
  ASSERT_TRUE(out.fraSlitVideo);
  EXPECT_EQ(*out.fraSlitVideo, (TwipsRect{0, 7200, 11880, 600}));
  EXPECT_EQ(out.treExplorer.bottom(), 7200);
  EXPECT_EQ(out.tabRound.bottom(), 7200);
  EXPECT_EQ(out.lblNextEventName_width, 11880 - 5040 - 1320);
  EXPECT_EQ(out.option_left, 11880 - 1080 - 120);

  in.slit_video_visible = false;
  EXPECT_FALSE(SizeControls(3000, in).fraSlitVideo);
}

struct GridCase {
  const char* what;
  std::vector<int> columns;
  bool checker;
  bool sub_grid;
  bool tabs;
  TwipsRect frame;
  TwipsRect grid;
};

class MainGridFrame : public ::testing::TestWithParam<GridCase> {};

// The view area is 8820 wide from 3060; tabs at 960, 6840 high; tab row 300 high.
TEST_P(MainGridFrame, IsAsWideAsTheColumnsWithinTheRoom) {
  const GridCase& c = GetParam();
  MainLayoutInput in = Window();
  in.grid_column_widths = c.columns;
  in.checker_visible = c.checker;
  in.checker_column1_width = 400;
  in.checker_column2_width = 600;
  in.sub_grid_visible = c.sub_grid;
  in.tabs_visible = c.tabs;
  in.tab_height = 300;
  const MainLayout out = SizeControls(3000, in);
  EXPECT_EQ(out.fraGrid0, c.frame);
  EXPECT_EQ(out.vsgGrid0, c.grid);
  EXPECT_EQ(out.vsgChecker, (TwipsRect{0, 0, c.frame.width, c.frame.height}));
}

INSTANTIATE_TEST_SUITE_P(MainLayout, MainGridFrame,
                         ::testing::Values(GridCase{"narrow columns: columns + scroll bar + 70",
                                                    {500, 1000, 1500},
                                                    false,
                                                    false,
                                                    false,
                                                    {3060, 960, 3325, 6840},
                                                    {0, 0, 3325, 6840}},
                                           GridCase{"wider than the room: cut to the room",
                                                    {5000, 5000},
                                                    false,
                                                    false,
                                                    false,
                                                    {3060, 960, 8820, 6840},
                                                    {0, 0, 8820, 6840}},
                                           GridCase{"no columns: the whole tab strip",
                                                    {},
                                                    false,
                                                    false,
                                                    false,
                                                    {3060, 960, 8820, 6840},
                                                    {0, 0, 8820, 6840}},
                                           GridCase{"checker: grid right of its columns 1 and 2",
                                                    {500, 1000, 1500},
                                                    true,
                                                    false,
                                                    false,
                                                    {3060, 960, 4325, 6840},
                                                    {1000, 0, 3325, 6840}},
                                           GridCase{"sub-grid beside: less room",
                                                    {3000, 3000},
                                                    false,
                                                    true,
                                                    false,
                                                    {3060, 960, 5205, 6840},
                                                    {0, 0, 5205, 6840}},
                                           GridCase{"tabs shown: below the tab row",
                                                    {500},
                                                    false,
                                                    false,
                                                    true,
                                                    {3060, 1260, 825, 6540},
                                                    {0, 0, 825, 6540}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(MainLayout, SubGridFrameSitsRightOfTheMainGridFrame) {
  MainLayoutInput in = Window();
  in.grid_column_widths = {800, 2000};
  in.sub_grid_visible = true;
  in.tabs_visible = true;
  in.tab_height = 300;
  in.frame_border = 30;
  const MainLayout out = SizeControls(3000, in);
  ASSERT_TRUE(out.fraGrid1);
  EXPECT_EQ(out.fraGrid0, (TwipsRect{3060, 1260, 3125, 6540}));
  EXPECT_EQ(*out.fraGrid1, (TwipsRect{6185, 1260, 3615, 6540}));
  EXPECT_EQ(*out.lblSubGrdTitle, (TwipsRect{0, 0, 3555, 360}));
  EXPECT_EQ(*out.vsgGrid1, (TwipsRect{0, 360, 3555, 6120}));
  // Grids inside a bordered frame fill its inner area.
  EXPECT_EQ(out.vsgGrid0, (TwipsRect{0, 0, 3065, 6480}));

  in.sub_grid_visible = false;
  const MainLayout alone = SizeControls(3000, in);
  EXPECT_FALSE(alone.fraGrid1);
  EXPECT_FALSE(alone.vsgGrid1);
}

TEST(MainLayout, KanaBoxFollowsTheLastTab) {
  MainLayoutInput in = Window();
  in.tabs_visible = true;
  in.tab_height = 300;
  in.kana_visible = true;
  in.tab_widths = {1200, 1500};
  MainLayout out = SizeControls(3000, in);
  ASSERT_TRUE(out.chkKana);
  EXPECT_EQ(*out.chkKana, (TwipsPoint{3060 + 2700 + 500, 960}));

  // The running total is rounded after every tab.
  in.tab_widths = {1000.4, 1000.4, 1000.4};
  EXPECT_EQ(SizeControls(3000, in).chkKana->left, 3060 + 3000 + 500);

  in.kana_visible = false;
  EXPECT_FALSE(SizeControls(3000, in).chkKana);
}

TEST(MainLayout, AWindowTooShortLeavesControlsWithoutRoomNotNegative) {
  MainLayoutInput in = Window();
  in.inner_height = 700;
  in.status_top = 400;
  in.slit_video_visible = true;
  in.tabs_visible = true;
  in.tab_height = 300;
  in.sub_grid_visible = true;
  const MainLayout out = SizeControls(3000, in);
  EXPECT_EQ(out.treExplorer.height, 0);
  EXPECT_EQ(out.tabRound.height, 0);
  EXPECT_EQ(out.fraGrid0.height, 0);
  EXPECT_EQ(out.vsgGrid0.height, 0);
  EXPECT_EQ(out.vsgGrid1->height, 0);
  EXPECT_EQ(out.imgSplitter.height, 0);
}

struct DragCase {
  int grip_left;
  int mouse_x;
  int outer_width;
  int bar_left;
};

class SplitterDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(SplitterDrag, BarStays500FromTheEdges) {
  const DragCase& c = GetParam();
  EXPECT_EQ(DragBarLeft(c.grip_left, c.mouse_x, c.outer_width), c.bar_left);
}

INSTANTIATE_TEST_SUITE_P(
    MainLayout, SplitterDrag,
    ::testing::Values(DragCase{3000, 75, 9000, 3075}, DragCase{3000, -2600, 9000, 500},
                      DragCase{3000, -2500, 9000, 500}, DragCase{3000, -2400, 9000, 600},
                      DragCase{8000, 600, 9000, 8500}, DragCase{8000, 400, 9000, 8400}));

TEST(MainLayout, DragBarStartsOverTheGripHalfItsWidth) {
  EXPECT_EQ(DragBarAtStart(TwipsRect{3000, 600, 150, 7200}), (TwipsRect{3000, 600, 75, 7180}));
  EXPECT_EQ(DragBarAtStart(TwipsRect{3000, 600, 151, 10}), (TwipsRect{3000, 600, 75, 0}));
  // A drop between 500 and 1500 from an edge is clamped by the layout that follows.
  MainLayoutInput in = Window();
  in.outer_width = 9000;
  EXPECT_EQ(SizeControls(DragBarLeft(1000, -400, 9000), in).splitter, 1500);
  EXPECT_EQ(SizeControls(DragBarLeft(8000, 900, 9000), in).splitter, 7500);
}

}  // namespace
