#include "gui/app/main_layout_apply.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

#include "core/file_utils.h"
#include "gui/app/main_menus.h"
#include "gui/core/twips.h"

namespace {

using ryvale::gui::ApplyMainLayout;
using ryvale::gui::MainLayoutWidgets;
using ryvale::gui::Px;
using ryvale::gui::SplitterGrip;

// A main window with the controls the layout moves, 800 x 600 pixels.
struct Window {
  QMainWindow window;
  ryvale::gui::MainCommands cmds = ryvale::gui::BuildMainCommands(window);
  QWidget* central = new QWidget;
  QStandardItemModel model{4, 3};
  SplitterGrip* grip = nullptr;
  MainLayoutWidgets w;

  Window() {
    window.setCentralWidget(central);
    window.statusBar()->showMessage("Ver 2025.2.0");
    w.tlbMain = cmds.toolbar;
    w.staStatus = window.statusBar();
    w.treExplorer = new QTreeView(central);
    grip = new SplitterGrip(window, central);
    w.imgSplitter = grip;
    w.lblTitle = new QLabel(central);
    w.tabRound = new QTabBar(central);
    w.tabRound->addTab(QString::fromUtf8("予選"));
    w.tabRound->addTab(QString::fromUtf8("決勝"));
    w.tabRound->hide();
    auto* frame = new QFrame(central);
    w.fraGrid0 = frame;
    w.vsgGrid0 = new QTableView(frame);
    w.vsgGrid0->setModel(&model);
    w.vsgGrid0->verticalHeader()->hide();
    for (int c = 0; c < 3; ++c) w.vsgGrid0->setColumnWidth(c, 50);
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();
  }
  // A control's rectangle in the window's client area (below the menu bar), in pixels.
  QRect InClient(const QWidget* c) const {
    const QPoint at = c->mapTo(&window, QPoint(0, 0));
    return QRect(at - QPoint(0, window.menuBar()->height()), c->size());
  }
};

TEST(MainLayoutApply, PlacesTheExplorerTitleAndGridBesideTheSplitter) {
  Mod0000::SetScrollBarHeight(255);
  Window m;
  const int toolbar_bottom = m.cmds.toolbar->geometry().bottom() + 1 - m.window.menuBar()->height();
  EXPECT_EQ(ApplyMainLayout(m.window, m.w, 3000), 3000);

  const QRect tree = m.InClient(m.w.treExplorer);
  EXPECT_EQ(tree.left(), 0);
  EXPECT_EQ(tree.top(), toolbar_bottom);
  EXPECT_EQ(tree.width(), Px(3000));
  // Down to the status bar.
  EXPECT_EQ(m.InClient(m.w.treExplorer).bottom() + 1, m.InClient(m.window.statusBar()).top());
  EXPECT_TRUE(m.grip->isVisible());
  EXPECT_EQ(m.InClient(m.grip).left(), Px(3000));

  const int outer = m.window.frameGeometry().width() * 15;
  const QRect title = m.InClient(m.w.lblTitle);
  EXPECT_EQ(title, QRect(Px(3060), toolbar_bottom, Px(outer - 3180), Px(360)));
  // Three 50-pixel columns with the scroll-bar allowance: 2250 + 255 + 70 twips.
  const QRect frame = m.InClient(m.w.fraGrid0);
  EXPECT_EQ(frame.left(), Px(3060));
  EXPECT_EQ(frame.top(), title.bottom() + 1);
  EXPECT_EQ(frame.width(), Px(2575));
  EXPECT_EQ(m.w.vsgGrid0->geometry(), QRect(QPoint(0, 0), frame.size()));
}

TEST(MainLayoutApply, HiddenExplorerAndToolbarGiveTheViewTheirRoom) {
  Window m;
  m.w.treExplorer->hide();
  m.cmds.toolbar->hide();
  ApplyMainLayout(m.window, m.w, 3000);
  EXPECT_FALSE(m.grip->isVisible());
  EXPECT_EQ(m.InClient(m.w.lblTitle).topLeft(), QPoint(0, 0));

  // Tabs shown: the frame starts below their row.
  m.w.tabRound->show();
  ApplyMainLayout(m.window, m.w, 3000);
  EXPECT_EQ(m.InClient(m.w.tabRound).top(), Px(360));
  EXPECT_EQ(m.InClient(m.w.fraGrid0).top(), Px(360) + m.w.tabRound->sizeHint().height());
}

TEST(MainLayoutApply, SplitterIsClampedToTheWindow) {
  Window m;
  EXPECT_EQ(ApplyMainLayout(m.window, m.w, 600), 1500);
  EXPECT_EQ(m.w.treExplorer->width(), Px(1500));
  const int outer = m.window.frameGeometry().width() * 15;
  EXPECT_EQ(ApplyMainLayout(m.window, m.w, outer), outer - 1500);
}

TEST(MainLayoutApply, DraggingTheGripMovesOnlyTheBarUntilItIsDropped) {
  Window m;
  ApplyMainLayout(m.window, m.w, 3000);
  int dropped = -1;
  QObject::connect(m.grip, &SplitterGrip::Dropped, [&](int x) { dropped = x; });
  auto send = [&](QEvent::Type type, int x) {
    const QPointF at(x, 5);
    QMouseEvent e(type, at, m.grip->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(m.grip, &e);
  };
  const QRect tree_before = m.w.treExplorer->geometry();

  send(QEvent::MouseButtonPress, 2);
  ASSERT_TRUE(m.grip->Moving());
  QWidget* bar = m.grip->DragBar();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->width(), Px(150 / 2));
  send(QEvent::MouseMove, 60);
  EXPECT_EQ(m.InClient(bar).left(), Px(3000 + 60 * 15));
  EXPECT_EQ(m.w.treExplorer->geometry(), tree_before);
  // Far to the left: the bar stops 500 twips from the edge.
  send(QEvent::MouseMove, -400);
  EXPECT_EQ(m.InClient(bar).left(), Px(500));
  send(QEvent::MouseButtonRelease, -400);
  EXPECT_FALSE(m.grip->Moving());
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(dropped, 500);
  // The window lays itself out for the drop, clamped to 1500.
  EXPECT_EQ(ApplyMainLayout(m.window, m.w, dropped), 1500);
}

}  // namespace
