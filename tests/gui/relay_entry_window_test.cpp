// The relay entry view in the main window: the member grid follows the current team, and the
// running-order buttons beside it set the order.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <memory>

#include "gui/key_queue.h"
#include "gui/window_test_support.h"
#include "app/competition_file.h"
#include "app/startup.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "gui/app/main_window.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "views/relay_entry_grid.h"

namespace {

namespace fs = std::filesystem;
using ryvale::test::Settle;
namespace rc = ryvale::views::relay_col;
namespace mc = ryvale::views::member_col;

class RelayWindowTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    ryvale::Database db = Prepare(2400);
    ryvale::test::AddHighSchoolMaster(db);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0])"
        " VALUES (16, 1, '男子', '4x100mR', 1, 1, 3, 2, 4, '予選')");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (16)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 16, 0, 1, 2, 4));
    const struct {
      int heat, lane;
      const char *team, *pref, *names[4];
      const char* orders;
    } teams[] = {
        {1, 1, "東高校", "東京", {"山田太郎", "伊藤四郎", "小林五郎", "加藤六郎"}, "2143"},
        {1, 2, "西高校", "大阪", {"鈴木花子", "中村七子", "松本八子", "井上九子"}, "123"},
        {1, 3, "南高校", "", {"佐藤一郎", "", "", ""}, ""},
    };
    for (const auto& t : teams) {
      std::string set = "[チーム名] = ?, [都道府県] = ?, [参考記録] = '出場'";
      for (int n = 1; n <= 4; ++n) {
        set += ", [ナンバー" + std::to_string(n) + "] = " + std::to_string(100 * t.lane + n);
        set += ", [競技者名" + std::to_string(n) + "] = '" + t.names[n - 1] + "'";
        if (n <= static_cast<int>(std::string(t.orders).size())) {
          set += ", [走順" + std::to_string(n) + "] = " + t.orders[n - 1];
        }
      }
      db.Execute("UPDATE [マスタ_Rエントリー] SET " + set +
                     ", [マスタ外4] = 1 WHERE [種目ID] = 16 AND [ラウンド] = 0 AND [組] = ?"
                     " AND [レーン] = ?",
                 t.team, t.pref, t.heat, t.lane);
    }
  }
};

TEST_F(RelayWindowTest, TheMemberGridFollowsTheCurrentTeamAndTheButtonsSetOrders) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C2000016");
  ryvale::editing::GridModel& teams = w->Editor().vsgGrid(0);
  ryvale::editing::GridModel& members = w->Editor().vsgGrid(1);
  ASSERT_EQ(teams.Rows(), 5 + 8);
  EXPECT_TRUE(w->fraGrid1->isVisible());
  EXPECT_EQ(w->lblSubGrdTitle->text(), QString::fromUtf8("東高校･東京"));
  EXPECT_EQ(members.TextMatrix(5, mc::kName), "山田太郎");
  EXPECT_EQ(teams.TextMatrix(5, rc::kSelect), "○");

  // The cursor onto the second team: the member grid follows it.
  w->vsgGrid0->setFocus();
  w->vsgGrid0->setCurrentIndex(w->vsgGrid0->IndexOf(6, rc::kTeam));
  Settle();
  EXPECT_EQ(w->lblSubGrdTitle->text(), QString::fromUtf8("西高校･大阪"));
  EXPECT_EQ(members.TextMatrix(5, mc::kName), "鈴木花子");
  EXPECT_EQ(members.CellForeColor(8, mc::kName), std::optional<uint32_t>(0x0000FF));
  EXPECT_EQ(teams.TextMatrix(6, rc::kSelect), "×");

  // ">" beside runner 4 gives the free leg 4, and the team's mark turns ○.
  auto* in4 = w->fraGrid1->findChild<QPushButton*>("cmdOrderIn3");
  ASSERT_NE(in4, nullptr);
  EXPECT_TRUE(in4->isVisible());
  in4->click();
  Settle();
  EXPECT_EQ(members.TextMatrix(8, mc::kOrder), "4");
  EXPECT_EQ(teams.TextMatrix(6, rc::kSelect), "○");
  ryvale::Database check(file_);
  EXPECT_EQ(check.QueryText("SELECT [走順4] FROM [マスタ_Rエントリー] WHERE [種目ID] = 16 AND"
                            " [ラウンド] = 0 AND [組] = 1 AND [レーン] = 2"),
            std::optional<std::string>("4"));
  EXPECT_TRUE(w->fraGrid1->findChild<QPushButton*>("cmdOrderClear")->isVisible());
  // Every member column shows whole, its caption included, and the frame holds the whole grid.
  for (int c = mc::kSelect; c < mc::kCount; ++c) {
    EXPECT_TRUE(ryvale::test::CaptionWhole(*w->vsgGrid1, c)) << c;
  }
  EXPECT_TRUE(ryvale::test::ShowsWhole(*w->vsgGrid1, 5, mc::kName));
  EXPECT_LE(w->vsgGrid1->horizontalHeader()->length(), w->vsgGrid1->viewport()->width());
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  ryvale::test::Shot(*w, "relay_entry_round.png");
}

// "競技者マスタへ登録" from the member grid: the selected runner goes into the competitor master
// with the affiliation of the team on screen.
TEST_F(RelayWindowTest, ARunnerIsRegisteredFromTheMemberGrid) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C2000016");
  // The grid pop-up's item, as a right click over the runner offers it.
  QAction* add = w->Commands().Item("mnuPup1MstAdd");
  w->vsgGrid1->setFocus();
  w->vsgGrid1->setCurrentIndex(w->vsgGrid1->IndexOf(8, mc::kNumber));
  Settle();
  ASSERT_TRUE(add->isEnabled());
  add->trigger();
  Settle();
  ryvale::Database check(file_);
  EXPECT_EQ(check.QueryText("SELECT [競技者名] || ',' || [所属] || ',' || [都道府県]"
                            " FROM [マスタ_競技者詳細] WHERE [マスタID] = 3 AND [ナンバー] = 104"),
            std::optional<std::string>("加藤六郎,東高校,東京"));
  EXPECT_EQ(w->Editor().vsgGrid(1).TextMatrix(8, mc::kOutMst), "");
}

}  // namespace

// A runner's bib open in team 1's member grid, then a click on team 3's name in the team grid:
// the bib is saved on team 1, and the keys typed next go to the cell clicked, not to the member
// grid that team 3's runners now fill.
TEST_F(RelayWindowTest, KeysAfterAClickOnAnotherTeamGoToTheCellClicked) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C2000016");
  ryvale::test::KeyQueue keys;
  w->vsgGrid1->setFocus();
  w->vsgGrid1->setCurrentIndex(w->vsgGrid1->IndexOf(8, mc::kNumber));
  Settle();
  keys.Type("111");
  ryvale::test::KeyQueue::Drain();
  ASSERT_NE(w->vsgGrid1->OpenEditor(), nullptr);
  ryvale::gui::GridView* teams = w->vsgGrid0;
  ryvale::test::ClickAt(teams->viewport(),
                        teams->visualRect(teams->IndexOf(7, rc::kTeam)).center());
  EXPECT_EQ(QApplication::focusWidget(), teams);
  keys.Type("112\r");
  ryvale::test::KeyQueue::Drain();
  ryvale::Database check(file_);
  const auto team = [&](int lane, const char* column) {
    return check.QueryText(std::string("SELECT [") + column +
                               "] FROM [マスタ_Rエントリー] WHERE [種目ID] = 16 AND [ラウンド] = 0"
                               " AND [組] = 1 AND [レーン] = ?",
                           lane);
  };
  EXPECT_EQ(team(1, "ナンバー4"), std::optional<std::string>("111"));
  EXPECT_EQ(team(3, "チーム名"), std::optional<std::string>("112"));
  EXPECT_EQ(team(3, "走順1"), std::nullopt);
  EXPECT_EQ(team(3, "ナンバー1"), std::optional<std::string>("301"));
  for (const auto& m : prompter.messages) ADD_FAILURE() << m.text;
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}
