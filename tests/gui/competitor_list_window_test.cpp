// The competitor list window beside the main window: opened from the View menu, it follows the
// view on screen, and a competitor dropped from it onto an entry grid is saved.

#include "gui/views/competitor_list_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/competition_file.h"
#include "app/startup.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "gui/app/main_window.h"
#include "gui/window_test_support.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "views/individual_entry_grid.h"
#include "views/relay_entry_grid.h"

namespace {

namespace fs = std::filesystem;
using ryvale::test::Settle;

class CompetitorListWindowTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    ryvale::Database db = Prepare(2400);
    ryvale::test::AddHighSchoolMaster(db);
    const struct {
      int bib;
      const char *name, *grade, *team;
    } people[] = {{101, "山田太郎", "3", "東高校"},
                  {102, "鈴木花子", "2", "東高校"},
                  {201, "佐藤一郎", "1", "西高校"}};
    for (const auto& p : people) {
      db.Execute(
          "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [学年],"
          " [所属], [無効]) VALUES (3, ?, ?, ?, ?, 0)",
          p.bib, p.name, p.grade, p.team);
    }
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0])"
        " VALUES (15, 1, '男子', '100m', 0, 1, 3, 1, 8, '予選'),"
        " (16, 2, '男子', '4x100mR', 1, 1, 3, 1, 4, '予選')");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (15), (16)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 0, 0, 1, 8));
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 16, 0, 1, 1, 4));
  }
  ryvale::gui::CompetitorListWindow* OpenList(Frm0000& w) {
    w.Commands().Item("mnuViewCpt")->trigger();
    Settle();
    return w.findChild<ryvale::gui::CompetitorListWindow*>("Frm0060");
  }
  // A drop of the list's data on cell (row, col) of a grid, as the platform delivers it.
  static void DropOn(ryvale::gui::GridView* grid, int row, int col, QMimeData* mime) {
    const QPoint at = grid->visualRect(grid->IndexOf(row, col)).center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &drop);
    delete mime;
    Settle();
  }
};

TEST_F(CompetitorListWindowTest, ACompetitorDroppedOnAnEntryRowIsSaved) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  EXPECT_TRUE(w->Commands().Item("mnuViewCpt")->isEnabled());
  Select(*w, "C2000015");
  auto* list = OpenList(*w);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  ASSERT_EQ(list->lstShozoku->count(), 2);
  EXPECT_EQ(list->lstShozoku->item(0)->text(), QString::fromUtf8("西高校"));  // CP932 order
  EXPECT_FALSE(list->fraRelayTeam->isVisible());
  EXPECT_EQ(list->vsgNameList->rowCount(), 1);
  list->lstShozoku->setCurrentRow(1);
  Settle();
  ASSERT_EQ(list->vsgNameList->rowCount(), 2);
  list->vsgNameList->setCurrentCell(1, 1);  // 鈴木花子 (grade 2 after grade 3)
  EXPECT_EQ(list->vsgNameList->item(1, 1)->text(), QString::fromUtf8("鈴木花子"));

  namespace ec = ryvale::views::entry_col;
  const int row = 5 + 2;  // lane 3
  DropOn(w->vsgGrid0, row, ec::kName,
         ryvale::gui::CompetitorDragMime(ryvale::views::DragCarrier::kCompetitor));
  ryvale::Database check(file_);
  EXPECT_EQ(check.QueryText("SELECT [競技者名] FROM [マスタ_エントリー] WHERE [種目ID] = 15"
                            " AND [ラウンド] = 0 AND [組] = 1 AND [レーン] = 3"),
            std::optional<std::string>("鈴木花子"));
  EXPECT_EQ(w->Editor().vsgGrid(0).Col(), ec::kNumber);
  EXPECT_EQ(QApplication::focusWidget(), w->vsgGrid0);

  // The relay event: the letters appear, and the list follows the view.
  Select(*w, "C2000016");
  EXPECT_TRUE(list->fraRelayTeam->isVisible());
  list->lstShozoku->setCurrentRow(0);
  Settle();
  DropOn(w->vsgGrid0, 5, ryvale::views::relay_col::kTeam,
         ryvale::gui::CompetitorDragMime(ryvale::views::DragCarrier::kTeam, "B"));
  EXPECT_EQ(check.QueryText("SELECT [チーム名] FROM [マスタ_Rエントリー] WHERE [種目ID] = 16"
                            " AND [ラウンド] = 0 AND [組] = 1 AND [レーン] = 1"),
            std::optional<std::string>("西高校 B"));
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();

  // The window beside the main window, as the operator sees the two.
  const QImage main = w->grab().toImage();
  const QImage side = list->grab().toImage();
  QImage both(main.width() + side.width(), std::max(main.height(), side.height()),
              QImage::Format_RGB32);
  both.fill(Qt::white);
  QPainter p(&both);
  p.drawImage(0, 0, main);
  p.drawImage(main.width(), 0, side);
  p.end();
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    both.save(QString(keep) + "/competitor_list_relay.png");
  }
}

// The operator's key word, affiliation and competitor stay while the view on screen is only drawn
// again (its round tabs, F5); another view lists every affiliation of its master afresh, the
// same master included, whatever the key word box still shows.
TEST_F(CompetitorListWindowTest, AnotherViewListsEveryAffiliationOfItsMaster) {
  {
    ryvale::Database db(file_);
    db.Execute(
        "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (4, '中学', 2)");
    db.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [学年], [所属],"
        " [無効]) VALUES (4, 501, '北一', '2', '北中学', 0)");
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0])"
        " VALUES (17, 3, '中学男子', '100m', 0, 1, 4, 1, 8, '予選')");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (17)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 17, 0, 0, 1, 8));
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C2000015");
  auto* list = OpenList(*w);
  ASSERT_NE(list, nullptr);
  list->cboKeyWord->setEditText(QString::fromUtf8("東"));
  // The combo box holds the focus of its line edit: the keys reach it first.
  ryvale::test::SendKey(list->cboKeyWord, Qt::Key_Return);
  Settle();
  ASSERT_EQ(list->lstShozoku->count(), 1);
  list->vsgNameList->setCurrentCell(1, 1);
  const auto kept = [&] {
    EXPECT_EQ(list->cboKeyWord->currentText(), QString::fromUtf8("東"));
    ASSERT_EQ(list->lstShozoku->count(), 1);
    EXPECT_EQ(list->lstShozoku->currentItem()->text(), QString::fromUtf8("東高校"));
    EXPECT_EQ(list->vsgNameList->currentRow(), 1);
  };

  w->tabRound->setCurrentIndex(1);  // the pool
  Settle();
  w->tabRound->setCurrentIndex(0);
  Settle();
  kept();
  w->Commands().Item("mnuViewRedraw")->trigger();
  Settle();
  kept();

  Select(*w, "C2000016");  // the relay, same master
  EXPECT_TRUE(list->fraRelayTeam->isVisible());
  EXPECT_EQ(list->cboKeyWord->currentText(), QString::fromUtf8("東"));
  ASSERT_EQ(list->lstShozoku->count(), 2);
  EXPECT_EQ(list->lstShozoku->currentRow(), 0);
  EXPECT_EQ(list->vsgNameList->rowCount(), 1);  // 西高校's one competitor
  // The key word, given again, narrows the list of this view.
  ryvale::test::SendKey(list->cboKeyWord, Qt::Key_Return);
  Settle();
  EXPECT_EQ(list->lstShozoku->count(), 1);

  Select(*w, "C2000017");
  ASSERT_EQ(list->lstShozoku->count(), 1);
  EXPECT_EQ(list->lstShozoku->item(0)->text(), QString::fromUtf8("北中学"));
  EXPECT_EQ(list->vsgNameList->rowCount(), 1);
  EXPECT_FALSE(list->fraRelayTeam->isVisible());
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// The strip between the affiliations and the competitors: pressed, it shows a green bar that
// follows the pointer to within 500 twips (33 px) of the window's top and bottom; released, the
// strip settles within 1500 twips (100 px) of them, the affiliation list reaching down to it. A
// window resized keeps the strip where it was as far as its limits allow.
TEST_F(CompetitorListWindowTest, TheSplitterBarAndStripKeepTheirLimits) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C2000016");  // a relay: the letters' frame stands below the strip
  auto* list = OpenList(*w);
  ASSERT_NE(list, nullptr);
  auto* split = list->findChild<QSplitter*>();
  ASSERT_NE(split, nullptr);
  QSplitterHandle* strip = split->handle(1);
  ASSERT_NE(strip, nullptr);
  // Where the strip stands, seen from the panes: the list ends on it, the frame begins below it.
  auto strip_top = [&] {
    return list->lstShozoku->mapTo(list, QPoint(0, list->lstShozoku->height())).y();
  };
  // It opens at half the main window's height.
  EXPECT_EQ(strip_top(), std::clamp(w->height() / 2, 100, list->height() - 100));
  list->resize(list->width(), 600);
  Settle();
  auto send = [&](QEvent::Type type, int y) {
    const QPoint local = strip->mapFrom(list, QPoint(40, y));
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(local), QPointF(strip->mapToGlobal(local)), Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(strip, &e);
  };
  auto bar = [&] { return list->findChild<QWidget*>("picSplitter2"); };
  struct Case {
    int pointer;  // the pointer's last place, in the window
    int bar;      // where the bar stands then
    int settled;  // the strip's top after the release
  } cases[] = {
      {5, 33, 100},    {60, 60, 100},   {250, 250, 250},
      {560, 560, 500}, {598, 567, 500}, {300, 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    const int before = strip_top();
    send(QEvent::MouseButtonPress, before + 2);
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(bar()->y(), before);
    send(QEvent::MouseMove, (before + c.pointer) / 2);
    send(QEvent::MouseMove, c.pointer);
    EXPECT_EQ(bar()->y(), c.bar);
    EXPECT_EQ(strip_top(), before) << "the strip stays while the bar moves";
    if (c.pointer == 560) {
      const QImage img = list->grab().toImage();
      EXPECT_EQ(img.pixelColor(list->width() / 2, c.bar + 1), QColor(0, 192, 0));
      ryvale::test::Shot(*list, "Frm0060_splitter_drag.png");
    }
    send(QEvent::MouseButtonRelease, c.pointer);
    Settle();
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(strip_top(), c.settled);
    EXPECT_EQ(list->fraRelayTeam->mapTo(list, QPoint(0, 0)).y(), c.settled + strip->height());
  }
  // Resized, the strip keeps its place (300) as far as 1500 twips from the bottom allow; a
  // window lower than 3000 twips puts it 1500 twips above the bottom.
  for (const auto& [height, top] : {std::pair{700, 300}, {350, 250}, {150, 50}}) {
    SCOPED_TRACE(height);
    list->resize(list->width(), height);
    Settle();
    EXPECT_EQ(strip_top(), top);
  }
  ryvale::test::Shot(*list, "Frm0060_splitter_low.png");
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

TEST_F(CompetitorListWindowTest, ATimeTableRowOpensItsEventsResultsAndEntries) {
  {
    ryvale::Database db(file_);
    db.Execute("UPDATE [マスタ_実施競技] SET [日付0] = '05/18', [開始時刻0] = '10:00'");
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  for (const auto& [item, node] :
       {std::pair{"mnuPup1Rec", "C4000015"}, {"mnuPup1Ent", "C2000015"}}) {
    SCOPED_TRACE(item);
    Select(*w, "C6000001");
    ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
    int row = -1;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
      if (g.TextMatrix(r, 0) == "15") row = r;
    }
    ASSERT_GE(row, 0);
    w->vsgGrid0->setCurrentIndex(w->vsgGrid0->IndexOf(row, 4));
    Settle();
    w->Commands().Item(item)->trigger();
    Settle();
    EXPECT_EQ(w->Nav().CurrentNodeKey(), node);
    EXPECT_EQ(w->tabRound->tabData(w->tabRound->currentIndex()).toString(), QString("K0"));
  }
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

}  // namespace
