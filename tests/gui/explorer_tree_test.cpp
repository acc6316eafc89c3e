#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdlib>
#include <string>
#include <vector>

#include "explorer/explorer_fixture.h"
#include "gui/app/main_menus.h"
#include "gui/explorer/explorer_tree_view.h"
#include "gui/explorer/navigation_binding.h"
#include "gui/explorer/node_images.h"

namespace ryvale::gui {
namespace {

using explorer::DrawRequest;
using explorer::GridRequest;

void Press(QWidget* target, QPoint pos, Qt::MouseButton button) {
  const QPointF local(pos);
  const QPointF global(target->mapToGlobal(pos));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  QApplication::processEvents();
}

// The main window's explorer side with a competition open: menus and toolbar, the tree, the
// title, the round tabs, the kana box and a grid. The views record what they are asked to draw;
// the entry view puts up its round tabs as the real one does.
class ExplorerWindow : public test::ExplorerCompetition {
 protected:
  void SetUp() override {
    ExplorerCompetition::SetUp();
    window_.setCentralWidget(central_);
    auto* row = new QHBoxLayout(central_);
    tree_ = new ExplorerTreeView(central_);
    QFont font = tree_->font();
    font.setPointSize(12);
    tree_->setFont(font);
    tree_->setFixedWidth(260);
    row->addWidget(tree_);
    auto* view = new QVBoxLayout;
    title_ = new QLabel(central_);
    title_->setMinimumHeight(24);
    QPalette p = title_->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(p);
    tabs_ = new QTabBar(central_);
    kana_ = new QCheckBox(QString::fromUtf8("フリガナ表示"), central_);
    grid_ = new QTableView(central_);
    view->addWidget(title_);
    view->addWidget(tabs_);
    view->addWidget(kana_);
    view->addWidget(grid_, 1);
    row->addLayout(view, 1);

    NavigationWidgets w;
    w.tree = tree_;
    w.lblTitle = title_;
    w.tabRound = tabs_;
    w.chkKana = kana_;
    w.vsgGrid0 = grid_;
    w.commands = &cmds_;
    w.controls["fraGrid0"] = grid_;
    w.show_tree_popup = [this] { ++popups_; };
    binding_ = std::make_unique<NavigationBinding>(std::move(w), db_);
    binding_->ConnectViewMenu();
    explorer::Navigator& nav = binding_->nav();
    for (int digit : {1, 4, 5, 6, 7, 8}) {
      nav.views().Register(
          digit, {[this, digit](const DrawRequest& r) {
                    binding_->nav().MenuSetView(digit);
                    drawn_.push_back(std::to_string(digit) + " " + r.node_key);
                  },
                  [this, digit](const GridRequest& g) {
                    drawn_.push_back(std::to_string(digit) + " grid " + std::to_string(g.routine));
                  }});
    }
    nav.views().Register(
        2, {[this](const DrawRequest& r) {
              binding_->nav().MenuSetView(2);
              binding_->nav().SetCurrentEventKind(0);
              binding_->SetRoundTabs({{"K0", "予選"}, {"K1", "決勝"}, {"K9", "県出場＋"}}, "K0");
              tabs_->show();
              drawn_.push_back("2 " + r.node_key);
            },
            [this](const GridRequest& g) {
              drawn_.push_back("2 grid " + std::to_string(g.routine));
            }});
    nav.MenuSet00();
    nav.Redraw_Tree();
    nav.MenuSet01();
    nav.ResetForOpenedFile();
    window_.resize(900, 640);
    window_.show();
    QApplication::processEvents();
  }

  void ClickNode(const char* key, Qt::MouseButton button = Qt::LeftButton) {
    const QRect r = tree_->NodeRect(key);
    ASSERT_TRUE(r.isValid()) << key << " is not shown";
    // On the caption, right of the picture.
    Press(tree_->viewport(), QPoint(r.left() + 30, r.center().y()), button);
  }
  void ClickTab(const char* key) {
    for (int i = 0; i < tabs_->count(); ++i) {
      if (tabs_->tabData(i).toString() == key) {
        Press(tabs_, tabs_->tabRect(i).center(), Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "no tab " << key;
  }
  std::string Title() const { return title_->text().toStdString(); }
  bool Enabled(const char* button) const { return cmds_.Button(button)->isEnabled(); }

  QMainWindow window_;
  MainCommands cmds_ = BuildMainCommands(window_);
  QWidget* central_ = new QWidget;
  ExplorerTreeView* tree_ = nullptr;
  QLabel* title_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QCheckBox* kana_ = nullptr;
  QTableView* grid_ = nullptr;
  std::unique_ptr<NavigationBinding> binding_;
  std::vector<std::string> drawn_;
  int popups_ = 0;
};

TEST_F(ExplorerWindow, ClicksOnNodesDrawTheirViewsAndTitleThem) {
  EXPECT_EQ(Title(), "");
  EXPECT_FALSE(tree_->isExpanded(tree_->Model()->index(1, 0)));
  ClickNode("R2");
  EXPECT_TRUE(tree_->Expanded("R2"));
  EXPECT_TRUE(drawn_.empty());

  ClickNode("C2000021");
  EXPECT_EQ(drawn_, (std::vector<std::string>{"2 C2000021"}));
  EXPECT_EQ(Title(), "トラックエントリー : 女子 4x100mR");
  EXPECT_TRUE(cmds_.Button("エントリ")->isChecked());
  EXPECT_FALSE(Enabled("戻る"));

  ClickNode("C2000021");  // the node on screen
  EXPECT_EQ(drawn_.size(), 1u);

  ClickNode("R5");
  ClickNode("C5000030");
  EXPECT_EQ(drawn_.back(), "5 C5000030");
  EXPECT_EQ(Title(), "フィールド･混成 : 男子 砲丸投[7.260kg]");
  EXPECT_TRUE(Enabled("戻る"));
  EXPECT_FALSE(cmds_.Button("エントリ")->isChecked());
  EXPECT_FALSE(cmds_.Button("記録入力")->isChecked());

  cmds_.Item("mnuViewBack")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(drawn_.back(), "2 C2000021");
  EXPECT_EQ(Title(), "トラックエントリー : 女子 4x100mR");
  EXPECT_EQ(tree_->SelectedKey(), "C2000021");
  EXPECT_TRUE(Enabled("進む"));
  EXPECT_TRUE(cmds_.Item("mnuViewForward")->isEnabled());

  ClickNode("R2");  // closes it again
  EXPECT_FALSE(tree_->Expanded("R2"));
}

TEST_F(ExplorerWindow, RoundTabsDrawTheirGrids) {
  ClickNode("R2");
  ClickNode("C2000015");
  ASSERT_EQ(tabs_->count(), 3);
  EXPECT_TRUE(Enabled("印刷"));
  ClickTab("K9");
  EXPECT_EQ(drawn_.back(), "2 grid 2");
  EXPECT_FALSE(Enabled("印刷"));
  EXPECT_TRUE(Enabled("削除"));
  EXPECT_FALSE(cmds_.Item("mnuToolPrint")->isEnabled());
  ClickTab("K1");
  EXPECT_EQ(drawn_.back(), "2 grid 0");
  EXPECT_TRUE(Enabled("印刷"));
  EXPECT_FALSE(Enabled("削除"));
  // The tabs a view puts up draw nothing by themselves.
  EXPECT_EQ(drawn_, (std::vector<std::string>{"2 C2000015", "2 grid 2", "2 grid 0"}));

  // From round 2 of the entries to the results of the same event: the position is kept.
  std::vector<DrawRequest> requests;
  binding_->nav().views().Register(4, {[&](const DrawRequest& r) { requests.push_back(r); }, {}});
  ClickNode("R4");
  ClickNode("C4000015");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].keep_position);
  EXPECT_EQ(Title(), "トラック記録 : 男子 100m");
}

TEST_F(ExplorerWindow, TheRightButtonDrawsAndOpensThePopupOnViewNodesOnly) {
  ClickNode("R4");
  ClickNode("C4000040", Qt::RightButton);
  EXPECT_EQ(drawn_, (std::vector<std::string>{"4 C4000040"}));
  EXPECT_EQ(popups_, 1);
  EXPECT_EQ(tree_->SelectedKey(), "C4000040");
  ClickNode("R1", Qt::RightButton);
  EXPECT_EQ(tree_->SelectedKey(), "R1");
  EXPECT_FALSE(tree_->Expanded("R1"));
  EXPECT_EQ(popups_, 1);
  EXPECT_EQ(drawn_.size(), 1u);
}

TEST_F(ExplorerWindow, ShowsTheCompetitionWithItsPictures) {
  tree_->expandAll();
  ClickNode("C5000030");
  QApplication::processEvents();
  const QImage img = window_.grab().toImage();
  ASSERT_FALSE(img.isNull());
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    img.save(QString(keep) + "/explorer_tree.png");
    QImage pictures(8 * 40, 40, QImage::Format_ARGB32);
    pictures.fill(Qt::white);
    QPainter p(&pictures);
    for (int i = 0; i < explorer::kNodeImageCount; ++i) {
      p.drawPixmap(i * 40 + 4, 4, NodePixmap(static_cast<explorer::NodeImage>(i), 32));
    }
    p.end();
    pictures.save(QString(keep) + "/explorer_node_images.png");
  }
  // Every picture draws something, and no two are alike.
  std::vector<QImage> images;
  for (int i = 0; i < explorer::kNodeImageCount; ++i) {
    const QImage im = NodePixmap(static_cast<explorer::NodeImage>(i)).toImage();
    bool painted = false;
    for (int y = 0; y < im.height() && !painted; ++y) {
      for (int x = 0; x < im.width() && !painted; ++x) painted = qAlpha(im.pixel(x, y)) > 0;
    }
    EXPECT_TRUE(painted) << i;
    for (const QImage& other : images) EXPECT_NE(im, other) << i;
    images.push_back(im);
  }
}

}  // namespace
}  // namespace ryvale::gui
