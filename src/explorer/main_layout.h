#pragma once
// Geometry of the main window (Frm0000.SizeControls): where the explorer tree, the splitter grip,
// the view title, the round tabs, the grid frames and the photo-finish strip go for a splitter
// position. Everything is in twips, relative to the window's client area (below the menu bar).

#include <optional>
#include <vector>

namespace ryvale::explorer {

struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool operator==(const TwipsRect&) const = default;
};

struct TwipsPoint {
  int left = 0;
  int top = 0;
  bool operator==(const TwipsPoint&) const = default;
};

// Sizes fixed by the window's design.
inline constexpr int kSplitterGripWidth = 150;
inline constexpr int kTitleHeight = 360;
inline constexpr int kSubGridFrameWidth = 3615;
inline constexpr int kSubGridTitleHeight = 360;
inline constexpr int kSlitVideoHeight = 600;
inline constexpr int kNextEventNameLeft = 5040;
inline constexpr int kSlitOptionWidth = 1080;

// The splitter never leaves the explorer or the view narrower than this.
inline constexpr int kMinPaneWidth = 1500;
// The drag bar stops this far from either edge of the window.
inline constexpr int kDragMargin = 500;
// The window is never laid out narrower than this (the Resize handler widens it first).
inline constexpr int kMinWindowWidth = 3000;

struct MainLayoutInput {
  int outer_width = 0;  // the window's width with its borders
  int inner_width = 0;  // its client area
  int inner_height = 0;
  bool toolbar_visible = true;
  int toolbar_height = 0;
  bool status_visible = true;
  int status_top = 0;  // where the status bar starts (the client height when it has none)
  int status_height = 0;
  bool explorer_visible = true;
  bool slit_video_visible = false;
  bool tabs_visible = false;
  int tab_height = 0;                   // height of the row of round tabs
  std::vector<double> tab_widths;       // of each round tab, first to last
  std::vector<int> grid_column_widths;  // of every column of the main grid
  bool checker_visible = false;
  int checker_column1_width = 0;
  int checker_column2_width = 0;
  bool sub_grid_visible = false;
  int sub_grid_width = 0;  // of fraGrid1 as its view sized it; 0: kSubGridFrameWidth
  bool kana_visible = false;
  int frame_border = 0;  // border of each grid frame, per side
  int scroll_bar = 0;    // ScrollBarHeightTwips: room for the main grid's vertical scroll bar
};

struct MainLayout {
  int splitter = 0;  // the splitter position after clamping
  TwipsRect treExplorer;
  bool imgSplitter_visible = true;
  TwipsRect imgSplitter;
  TwipsRect lblTitle;
  TwipsRect tabRound;
  TwipsRect fraGrid0;
  TwipsRect vsgGrid0;    // inside fraGrid0
  TwipsRect vsgChecker;  // inside fraGrid0, under the main grid
  // Hidden frames keep where they are.
  std::optional<TwipsRect> fraGrid1;
  std::optional<TwipsRect> lblSubGrdTitle;  // inside fraGrid1
  std::optional<TwipsRect> vsgGrid1;        // inside fraGrid1
  std::optional<TwipsRect> fraSlitVideo;
  // Inside the photo-finish strip: the next event's name is widened, the two option buttons
  // keep their tops and heights and stay right-aligned.
  int lblNextEventName_width = 0;
  int option_left = 0;
  // Only the check box's corner moves.
  std::optional<TwipsPoint> chkKana;
};

// Clamps the splitter position to the room the window gives: at least 1500 from the left and
// from the right; the right rule wins in a window narrower than 3000.
int ClampSplitter(int x, int outer_width);

// Lays the window out for splitter position x. A size the window has no room for becomes 0.
MainLayout SizeControls(int x, const MainLayoutInput& in);

// Where the drag bar goes while the grip is dragged: grip_left + mouse_x, kept 500 from either
// edge of the window.
int DragBarLeft(int grip_left, int mouse_x, int outer_width);
// The drag bar shown when a drag starts: over the grip, half its width, 20 shorter.
TwipsRect DragBarAtStart(const TwipsRect& grip);

}  // namespace ryvale::explorer
