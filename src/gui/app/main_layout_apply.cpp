#include "gui/app/main_layout_apply.h"

#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>

#include "core/file_utils.h"
#include "gui/core/twips.h"

namespace ryvale::gui {

namespace {

using Rect = explorer::TwipsRect;

int Twips(int pixels) { return pixels * kTwipsPerPixel; }

bool Shown(const QWidget* w) { return w && !w->isHidden(); }

// The layout's coordinates start below the menu bar, as a form's client area does.
int ClientTop(const QMainWindow& window) {
  const QWidget* bar = window.menuWidget();
  return Shown(bar) ? bar->geometry().bottom() + 1 : 0;
}

// Top left corner of a rectangle given in the client area, in the coordinates of w's parent.
QPoint ClientToParent(const QMainWindow& window, const QWidget* w, int left, int top) {
  const QPoint in_window(Px(left), ClientTop(window) + Px(top));
  const QWidget* parent = w->parentWidget();
  return parent ? parent->mapFrom(&window, in_window) : in_window;
}

void PlaceInClient(const QMainWindow& window, QWidget* w, const Rect& r) {
  if (!w) return;
  w->setGeometry(QRect(ClientToParent(window, w, r.left, r.top), QSize(Px(r.width), Px(r.height))));
}

// Children of a frame are placed inside its border.
void PlaceInFrame(QWidget* frame, QWidget* w, const Rect& r) {
  if (!frame || !w) return;
  const QPoint origin = frame->contentsRect().topLeft();
  w->setGeometry(QRect(origin + QPoint(Px(r.left), Px(r.top)), QSize(Px(r.width), Px(r.height))));
}

int SectionWidth(const QTableView* grid, int column) {
  const QHeaderView* header = grid->horizontalHeader();
  if (column < 0 || column >= header->count() || header->isSectionHidden(column)) return 0;
  return Twips(header->sectionSize(column));
}

}  // namespace

explorer::MainLayoutInput ReadMainLayoutInput(const QMainWindow& window,
                                              const MainLayoutWidgets& w) {
  if (QLayout* layout = window.layout()) layout->activate();
  explorer::MainLayoutInput in;
  const int client_top = ClientTop(window);
  in.outer_width = Twips(window.frameGeometry().width());
  in.inner_width = Twips(window.width());
  in.inner_height = Twips(window.height() - client_top);

  in.toolbar_visible = Shown(w.tlbMain);
  if (in.toolbar_visible)
    in.toolbar_height = Twips(w.tlbMain->geometry().bottom() + 1 - client_top);
  in.status_visible = Shown(w.staStatus);
  if (in.status_visible) {
    in.status_top = Twips(w.staStatus->geometry().top() - client_top);
    in.status_height = Twips(w.staStatus->height());
  } else {
    in.status_top = in.inner_height;
  }
  in.explorer_visible = Shown(w.treExplorer);
  in.slit_video_visible = Shown(w.fraSlitVideo);
  in.tabs_visible = Shown(w.tabRound);
  if (w.tabRound) {
    in.tab_height = Twips(w.tabRound->sizeHint().height());
    for (int i = 0; i < w.tabRound->count(); ++i) {
      in.tab_widths.push_back(Twips(w.tabRound->tabRect(i).width()));
    }
  }
  if (w.vsgGrid0) {
    // The row header stands where the grid's fixed column would be.
    if (!w.vsgGrid0->verticalHeader()->isHidden()) {
      in.grid_column_widths.push_back(Twips(w.vsgGrid0->verticalHeader()->width()));
    }
    for (int c = 0; c < w.vsgGrid0->horizontalHeader()->count(); ++c) {
      in.grid_column_widths.push_back(SectionWidth(w.vsgGrid0, c));
    }
  }
  in.checker_visible = Shown(w.vsgChecker);
  if (w.vsgChecker) {
    in.checker_column1_width = SectionWidth(w.vsgChecker, 1);
    in.checker_column2_width = SectionWidth(w.vsgChecker, 2);
  }
  in.sub_grid_visible = Shown(w.fraGrid1);
  // A view that sizes the sub-grid frame to its grid leaves the width in twips here.
  if (w.fraGrid1) in.sub_grid_width = w.fraGrid1->property("subGridWidthTwips").toInt();
  in.kana_visible = Shown(w.chkKana);
  if (w.fraGrid0) in.frame_border = Twips(w.fraGrid0->contentsMargins().left());
  in.scroll_bar = Mod0000::ScrollBarHeight();
  return in;
}

int ApplyMainLayout(QMainWindow& window, const MainLayoutWidgets& w, int x) {
  const explorer::MainLayoutInput in = ReadMainLayoutInput(window, w);
  const explorer::MainLayout out = explorer::SizeControls(x, in);

  PlaceInClient(window, w.treExplorer, out.treExplorer);
  if (w.imgSplitter) {
    PlaceInClient(window, w.imgSplitter, out.imgSplitter);
    w.imgSplitter->setVisible(out.imgSplitter_visible);
  }
  PlaceInClient(window, w.lblTitle, out.lblTitle);
  if (w.tabRound) {
    // The tab bar itself is only its row of tabs; the frame below covers the rest of the strip.
    Rect row = out.tabRound;
    if (in.tab_height > 0 && in.tab_height < row.height) row.height = in.tab_height;
    PlaceInClient(window, w.tabRound, row);
  }
  PlaceInClient(window, w.fraGrid0, out.fraGrid0);
  PlaceInFrame(w.fraGrid0, w.vsgChecker, out.vsgChecker);
  PlaceInFrame(w.fraGrid0, w.vsgGrid0, out.vsgGrid0);
  if (w.vsgGrid0 && w.vsgChecker) w.vsgGrid0->raise();
  if (out.fraGrid1) {
    PlaceInClient(window, w.fraGrid1, *out.fraGrid1);
    PlaceInFrame(w.fraGrid1, w.lblSubGrdTitle, *out.lblSubGrdTitle);
    PlaceInFrame(w.fraGrid1, w.vsgGrid1, *out.vsgGrid1);
  }
  if (out.fraSlitVideo) {
    PlaceInClient(window, w.fraSlitVideo, *out.fraSlitVideo);
    if (w.lblNextEventName) {
      w.lblNextEventName->resize(Px(out.lblNextEventName_width), w.lblNextEventName->height());
    }
    for (QWidget* option : {w.optHome, w.optBack}) {
      if (option) option->move(Px(out.option_left), option->y());
    }
  }
  if (out.chkKana && w.chkKana) {
    w.chkKana->move(ClientToParent(window, w.chkKana, out.chkKana->left, out.chkKana->top));
    w.chkKana->raise();
  }
  return out.splitter;
}

// ---- the splitter grip --------------------------------------------------------------------------

SplitterGrip::SplitterGrip(QMainWindow& window, QWidget* parent)
    : QWidget(parent), window_(window) {
  setObjectName("imgSplitter");
  setCursor(Qt::SizeHorCursor);
  picSplitter_ = new QWidget(parent);
  picSplitter_->setObjectName("picSplitter");
  picSplitter_->setAutoFillBackground(true);
  QPalette pal = picSplitter_->palette();
  pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  picSplitter_->setPalette(pal);
  picSplitter_->hide();
}

void SplitterGrip::mousePressEvent(QMouseEvent* e) {
  const QPoint corner = mapTo(&window_, QPoint(0, 0));
  const Rect grip{Twips(corner.x()), Twips(corner.y() - ClientTop(window_)), Twips(width()),
                  Twips(height())};
  const Rect bar = explorer::DragBarAtStart(grip);
  bar_left_ = bar.left;
  PlaceInClient(window_, picSplitter_, bar);
  picSplitter_->show();
  picSplitter_->raise();
  moving_ = true;
  e->accept();
}

void SplitterGrip::mouseMoveEvent(QMouseEvent* e) {
  if (!moving_) return;
  const QPoint corner = mapTo(&window_, QPoint(0, 0));
  bar_left_ = explorer::DragBarLeft(Twips(corner.x()), Twips(qRound(e->position().x())),
                                    Twips(window_.frameGeometry().width()));
  const QPoint at = ClientToParent(window_, picSplitter_, bar_left_, 0);
  picSplitter_->move(at.x(), picSplitter_->y());
  e->accept();
}

void SplitterGrip::mouseReleaseEvent(QMouseEvent* e) {
  if (!moving_) return;
  emit Dropped(bar_left_);
  picSplitter_->hide();
  moving_ = false;
  e->accept();
}

}  // namespace ryvale::gui
