#include "explorer/main_layout.h"

#include <algorithm>
#include <cmath>

namespace ryvale::explorer {

namespace {

// Gaps of the view area: right of the splitter, and the right margin (with and without the
// explorer beside it).
constexpr int kGapRightOfSplitter = 60;
constexpr int kRightMarginWithExplorer = 180;
constexpr int kRightMarginAlone = 120;
constexpr int kScrollBarExtra = 70;
constexpr int kNextEventNameRightMargin = 1320;
constexpr int kOptionRightMargin = 120;
constexpr int kKanaGapAfterTabs = 500;
constexpr int kDragBarShorter = 20;

// A window too small for a control leaves it without room rather than with a negative size.
int Room(int size) { return std::max(size, 0); }

}  // namespace

int ClampSplitter(int x, int outer_width) {
  if (x < kMinPaneWidth) x = kMinPaneWidth;
  if (x > outer_width - kMinPaneWidth) x = outer_width - kMinPaneWidth;
  return x;
}

MainLayout SizeControls(int x, const MainLayoutInput& in) {
  MainLayout out;
  x = ClampSplitter(x, in.outer_width);
  out.splitter = x;

  TwipsRect& tree = out.treExplorer;
  TwipsRect& tabs = out.tabRound;
  TwipsRect& title = out.lblTitle;
  tree.left = 0;
  tree.width = Room(x);
  out.imgSplitter.left = x;
  out.imgSplitter.width = kSplitterGripWidth;
  if (in.explorer_visible) {
    out.imgSplitter_visible = true;
    tabs.left = x + kGapRightOfSplitter;
    tabs.width = Room(in.outer_width - (tree.width + kRightMarginWithExplorer));
  } else {
    out.imgSplitter_visible = false;
    tabs.left = 0;
    tabs.width = Room(in.outer_width - kRightMarginAlone);
  }
  title.left = tabs.left;
  title.width = tabs.width;
  title.height = kTitleHeight;

  tree.top = in.toolbar_visible ? in.toolbar_height : 0;
  title.top = tree.top;
  tabs.top = tree.top + title.height;
  int tree_height = in.status_visible ? in.inner_height - (in.status_height + title.top)
                                      : in.inner_height - title.top;
  if (in.slit_video_visible) {
    out.fraSlitVideo =
        TwipsRect{0, in.status_top - kSlitVideoHeight, Room(in.inner_width), kSlitVideoHeight};
    tree_height -= kSlitVideoHeight;
  }
  tree.height = Room(tree_height);
  tabs.height = Room(tree.height - title.height);
  out.imgSplitter.top = tree.top;
  out.imgSplitter.height = tree.height;

  // The main grid frame is only as wide as its columns need, so short grids leave the rest of
  // the view free for the sub-grid frame.
  long long columns = 0;
  for (int w : in.grid_column_widths) columns += w;
  long long wanted = columns != 0 ? columns + in.scroll_bar + kScrollBarExtra : tabs.width;
  const int checker_width = in.checker_column1_width + in.checker_column2_width;
  if (in.checker_visible) wanted += checker_width;

  TwipsRect& frame = out.fraGrid0;
  frame.left = tabs.left;
  if (in.tabs_visible) {
    frame.top = tabs.top + in.tab_height;
    frame.height = Room(tabs.height - in.tab_height);
  } else {
    frame.top = tabs.top;
    frame.height = tabs.height;
  }
  const int sub_width = in.sub_grid_width > 0 ? in.sub_grid_width : kSubGridFrameWidth;
  const int room = in.sub_grid_visible ? tabs.width - sub_width : tabs.width;
  frame.width = Room(room >= wanted ? static_cast<int>(wanted) : room);

  const int inner_w = Room(frame.width - 2 * in.frame_border);
  const int inner_h = Room(frame.height - 2 * in.frame_border);
  const int grid_left = in.checker_visible ? checker_width : 0;
  out.vsgGrid0 = TwipsRect{grid_left, 0, Room(inner_w - grid_left), inner_h};
  out.vsgChecker = TwipsRect{0, 0, inner_w, inner_h};

  if (in.sub_grid_visible) {
    const TwipsRect sub{frame.right(), frame.top, sub_width, frame.height};
    out.fraGrid1 = sub;
    const int sub_w = Room(sub.width - 2 * in.frame_border);
    const int sub_h = Room(sub.height - 2 * in.frame_border);
    out.lblSubGrdTitle = TwipsRect{0, 0, sub_w, kSubGridTitleHeight};
    out.vsgGrid1 = TwipsRect{0, kSubGridTitleHeight, sub_w, Room(sub_h - kSubGridTitleHeight)};
  }

  if (out.fraSlitVideo) {
    const int strip = out.fraSlitVideo->width;
    out.lblNextEventName_width = Room(strip - kNextEventNameLeft - kNextEventNameRightMargin);
    out.option_left = strip - kSlitOptionWidth - kOptionRightMargin;
  }

  if (in.kana_visible) {
    // Whole twips after every tab, rounding half to even as the running total always did.
    double total = 0;
    for (double w : in.tab_widths) total = std::nearbyint(total + w);
    out.chkKana = TwipsPoint{tabs.left + static_cast<int>(total) + kKanaGapAfterTabs, tabs.top};
  }
  return out;
}

int DragBarLeft(int grip_left, int mouse_x, int outer_width) {
  const int wanted = grip_left + mouse_x;
  if (wanted < kDragMargin) return kDragMargin;
  if (wanted > outer_width - kDragMargin) return outer_width - kDragMargin;
  return wanted;
}

TwipsRect DragBarAtStart(const TwipsRect& grip) {
  return TwipsRect{grip.left, grip.top, grip.width / 2, Room(grip.height - kDragBarShorter)};
}

}  // namespace ryvale::explorer
