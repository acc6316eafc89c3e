// The main window's grids driven by the keyboard alone, as an operator types: Tab and Shift+Tab
// walk the cells, keys typed ahead of the saves all land where they were typed, and deleting the
// event on screen takes its tabs and wind grid with it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>
#include <memory>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/entry_slots.h"
#include "gui/app/main_window.h"
#include "gui/key_queue.h"
#include "gui/window_test_support.h"
#include "support/scripted_prompter.h"
#include "views/competitor_master_view.h"
#include "views/individual_entry_grid.h"

namespace {

using ryvale::test::Settle;
namespace cc = ryvale::views::competitor_col;
namespace ec = ryvale::views::entry_col;

using ryvale::test::KeyQueue;

class KeyboardGridTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    ryvale::Database db = Prepare(3000);
    ryvale::test::AddHighSchoolMaster(db);
    for (int bib = 101; bib <= 124; ++bib) {
      db.Execute(
          "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属], [無効])"
          " VALUES (3, ?, ?, '東高校', 0)",
          bib, "選手" + std::to_string(bib));
    }
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [風計測], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0])"
        " VALUES (15, 1, '男子', '100m', 0, 0, 1, 3, 3, 8, '予選'),"
        " (16, 2, '男子', '200m', 0, 0, 1, 3, 1, 8, '予選'),"
        " (30, 3, '男子', '走幅跳', 2, 0, 1, 3, 0, 0, '予選')");
    db.Execute(
        "UPDATE [マスタ_実施競技] SET [組数2] = 1, [レーン数2] = 30,"
        " [ラウンド呼称2] = '決勝' WHERE [ID] = 30");
    for (int id : {15, 16, 30}) {
      db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    }
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 0, 0, 3, 8));
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 16, 0, 0, 1, 8));
  }
  static QString Shown(Frm0000& w, int row, int col) {
    return w.vsgGrid0->IndexOf(row, col).data().toString();
  }
  static void StartAt(Frm0000& w, int row, int col) {
    w.vsgGrid0->setFocus();
    w.vsgGrid0->setCurrentIndex(w.vsgGrid0->IndexOf(row, col));
    Settle();
  }
};

// A new competitor typed with Tab between its fields: each field in its own column, and the
// row stored once, whole; Shift+Tab goes back a cell.
TEST_F(KeyboardGridTest, TabMovesToTheNextCellAndANewCompetitorIsStoredWhole) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C1000003");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  const int spare = g.Rows() - 1;
  StartAt(*w, spare, cc::kNumber);
  KeyQueue keys;
  keys.Type(QString::fromUtf8("201\t新人一郎\tシンジンイチロウ\r"));
  KeyQueue::Drain();
  EXPECT_EQ(Shown(*w, spare, cc::kNumber), "201");
  EXPECT_EQ(Shown(*w, spare, cc::kName), QString::fromUtf8("新人一郎"));
  EXPECT_EQ(Shown(*w, spare, cc::kName + 1), QString::fromUtf8("シンジンイチロウ"));
  ryvale::Database check(file_);
  EXPECT_EQ(check.QueryText("SELECT [ナンバー] || '/' || [競技者名] || '/' || [競技者名カナ] ||"
                            " '/' || [無効] FROM [マスタ_競技者詳細] WHERE [ナンバー] = 201"),
            std::optional<std::string>("201/新人一郎/シンジンイチロウ/0"));
  EXPECT_EQ(check.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] IS NULL"
                           " AND [競技者名] IS NULL"),
            std::optional<int64_t>(0))
      << "no competitor without anything typed in it";

  // Tab and Shift+Tab without an editor open move the cursor alone, and type nothing.
  StartAt(*w, spare, cc::kName);
  keys.Type("\t\b\b");
  KeyQueue::Drain();
  EXPECT_EQ(g.Row(), spare);
  EXPECT_EQ(g.Col(), cc::kNumber);
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// Bibs and Enter typed ahead of the saves, into a round's first entries: every bib in the row it
// was typed for, in order; then the same bibs as results of the heat they were entered in.
TEST_F(KeyboardGridTest, BibsTypedAheadOfTheSavesAllLandInOrder) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C2000015");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  ASSERT_EQ(g.Rows(), 5 + 24);
  StartAt(*w, 5, ec::kNumber);
  KeyQueue keys;
  QString typed;
  for (int bib = 101; bib <= 124; ++bib) typed += QString::number(bib) + "\r";
  keys.Type(typed);
  KeyQueue::Drain();
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(Shown(*w, 5 + i, ec::kNumber), QString::number(101 + i)) << "row " << 5 + i;
  }
  ryvale::Database check(file_);
  EXPECT_EQ(check.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = 15 AND"
                           " [ナンバー] = 100 + ([組] - 1) * 8 + [レーン]"),
            std::optional<int64_t>(24));

  // The results of heat 1, bibs in finishing order typed ahead of the saves.
  Select(*w, "C4000015");
  ryvale::editing::GridModel& r = w->Editor().vsgGrid(0);
  StartAt(*w, 5, 5);
  keys.Type("105\r103\r108\r101\r");
  KeyQueue::Drain();
  const char* lanes[] = {"5", "3", "8", "1"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.TextMatrix(5 + i, 6), lanes[i]) << "place " << i + 1;

  // A field event's first rows: each bib a new row in the next trial order.
  Select(*w, "C5000030");
  ryvale::editing::GridModel& f = w->Editor().vsgGrid(0);
  const int bib = f.ColIndex("NUMBER");
  StartAt(*w, 5, bib);
  keys.Type("110\r111\r112\r113\r");
  KeyQueue::Drain();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.TextMatrix(5 + i, bib), std::to_string(110 + i)) << "trial order " << i + 1;
  }
  EXPECT_EQ(check.QueryText("SELECT GROUP_CONCAT([ナンバー], ',') FROM (SELECT [ナンバー]"
                            " FROM [マスタ_フィールド] WHERE [種目ID] = 30 ORDER BY [試技順])"),
            std::optional<std::string>("110,111,112,113"));
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  EXPECT_TRUE(prompter.messages.empty()) << prompter.messages.front().text;
}

// Deleting the event on screen leaves nothing of it to type into: the next event is drawn, and
// with no event left its tabs and wind grid are gone.
TEST_F(KeyboardGridTest, DeletingTheEventOnScreenTakesItsTabsAndWindGrid) {
  ryvale::test::ScriptedPrompter prompter;
  prompter.message_answers.push_back(ryvale::MsgAnswer::kYes);
  auto w = Open();
  Select(*w, "C4000015");
  ASSERT_TRUE(w->tabRound->isVisible());
  ASSERT_TRUE(w->fraGrid1->isVisible()) << "the wind grid";
  w->Commands().Item("mnuEditDelEvent")->trigger();
  Settle();
  EXPECT_FALSE(w->Nav().tree().Exists("C4000015"));
  EXPECT_EQ(w->Nav().CurrentNodeKey(), "C4000016") << "the next event's results";
  EXPECT_EQ(w->tabRound->tabText(0).left(2), QString::fromUtf8("予選"));
  EXPECT_TRUE(w->fraGrid0->isVisible());

  prompter.message_answers.push_back(ryvale::MsgAnswer::kYes);
  w->Commands().Item("mnuEditDelEvent")->trigger();
  Settle();
  EXPECT_FALSE(w->Nav().tree().Exists("C4000016"));
  EXPECT_EQ(w->tabRound->count(), 0);
  EXPECT_FALSE(w->fraGrid1->isVisible());
  EXPECT_FALSE(w->fraGrid0->isVisible());
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

}  // namespace
