#pragma once
// Places the main window's controls where the layout of explorer/main_layout.h puts them, and
// the splitter grip (imgSplitter) with its drag bar (picSplitter).

#include <QWidget>

#include "explorer/main_layout.h"

class QLabel;
class QMainWindow;
class QStatusBar;
class QTabBar;
class QTableView;
class QToolBar;

namespace ryvale::gui {

// The controls the layout moves. Any may be null; it is then left out. The grids and labels
// inside a frame are children of that frame; the others may sit in any widget of the window.
struct MainLayoutWidgets {
  QToolBar* tlbMain = nullptr;
  QStatusBar* staStatus = nullptr;
  QWidget* treExplorer = nullptr;
  QWidget* imgSplitter = nullptr;
  QWidget* lblTitle = nullptr;
  QTabBar* tabRound = nullptr;
  QWidget* fraGrid0 = nullptr;
  QTableView* vsgGrid0 = nullptr;
  QTableView* vsgChecker = nullptr;
  QWidget* fraGrid1 = nullptr;
  QWidget* lblSubGrdTitle = nullptr;
  QTableView* vsgGrid1 = nullptr;
  QWidget* fraSlitVideo = nullptr;
  QWidget* lblNextEventName = nullptr;
  QWidget* optHome = nullptr;
  QWidget* optBack = nullptr;
  QWidget* chkKana = nullptr;
};

// What the layout needs, read from the window as it stands (sizes in twips).
explorer::MainLayoutInput ReadMainLayoutInput(const QMainWindow& window,
                                              const MainLayoutWidgets& w);

// Frm0000.SizeControls: lays the window out for splitter position x (twips) and returns the
// clamped position. The controls of the view keep their visibility; only the grip is shown or
// hidden with the explorer.
int ApplyMainLayout(QMainWindow& window, const MainLayoutWidgets& w, int x);

// imgSplitter: the grip between the explorer and the view. A press shows the grey drag bar,
// which follows the mouse within 500 twips of the window's edges; the release hides it and
// reports where it was dropped. Nothing else moves during the drag.
class SplitterGrip : public QWidget {
  Q_OBJECT
 public:
  explicit SplitterGrip(QMainWindow& window, QWidget* parent);
  bool Moving() const { return moving_; }
  QWidget* DragBar() const { return picSplitter_; }

 signals:
  // The left edge of the drag bar, in twips of the window's client area.
  void Dropped(int splitter_twips);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QMainWindow& window_;
  QWidget* picSplitter_ = nullptr;
  bool moving_ = false;  // mblnSplitterMoving
  int bar_left_ = 0;     // twips
};

}  // namespace ryvale::gui
