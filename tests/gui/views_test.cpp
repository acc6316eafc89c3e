// The competitor-master and entry views in the main window: drawn from the explorer, typed
// into from the keyboard, and rendered.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QTabBar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/competition_file.h"
#include "app/startup.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/schema.h"
#include "gui/app/main_window.h"
#include "gui/window_test_support.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "views/individual_entry_grid.h"

namespace {

namespace fs = std::filesystem;
using ryvale::test::Settle;
using ryvale::test::Shot;
using ryvale::test::TypeInto;
namespace ec = ryvale::views::entry_col;
namespace pc = ryvale::views::pool_col;

class ViewsWindowTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    ryvale::Database db = Prepare(3000);
    ryvale::test::AddHighSchoolMaster(db);
    const struct {
      int bib;
      const char *name, *kana, *grade, *team, *team_kana, *pref;
      int invalid;
    } people[] = {
        {101, "山田太郎", "ヤマダタロウ", "3", "東高校", "ヒガシコウコウ", "東京", 0},
        {102, "鈴木花子", "スズキハナコ", "2", "西高校", "ニシコウコウ", "大阪", 0},
        {103, "佐藤一郎", "サトウイチロウ", "1", "南高校", "ミナミコウコウ", "京都", 0},
        {103, "高橋次郎", "タカハシジロウ", "2", "北高校", "キタコウコウ", "北海道", 1},
        {104, "田中三郎", "タナカサブロウ", "3", "中央高校", "チュウオウコウコウ", "愛知", 0},
        {105, "伊藤四郎", "イトウシロウ", "1", "東高校", "ヒガシコウコウ", "東京", 0},
    };
    for (const auto& p : people) {
      db.Execute(
          "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ], "
          "[学年],"
          " [所属], [所属カナ], [都道府県], [無効]) VALUES (3, ?, ?, ?, ?, ?, ?, ?, ?)",
          p.bib, p.name, p.kana, p.grade, p.team, p.team_kana, p.pref, p.invalid);
    }
    db.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [競技者名], [所属], [無効]) VALUES"
        " (3, '番号なし', '西高校', 1)");
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0], [通過着0], [通過プラス0])"
        " VALUES (15, 1, '男子', '100m', 0, 1, 3, 3, 8, '予選', 2, 2)");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (15)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 0, 0, 3, 8));
  }
  static QString Shown(Frm0000& w, int row, int col) {
    return w.vsgGrid0->IndexOf(row, col).data().toString();
  }
};

TEST_F(ViewsWindowTest, TheCompetitorMasterShowsInvalidCompetitorsInRed) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C1000003");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  EXPECT_TRUE(w->fraGrid0->isVisible());
  EXPECT_FALSE(w->tabRound->isVisible());
  ASSERT_EQ(g.Rows(), 5 + 7 + 1);
  EXPECT_EQ(Shown(*w, 5, 3), QString::fromUtf8("番号なし")) << "no bib comes first";
  EXPECT_EQ(g.CellForeColor(5, 3), std::optional<uint32_t>(0x0000FF));
  EXPECT_EQ(g.CellForeColor(9, 3), std::optional<uint32_t>(0x0000FF)) << "the second 103";
  EXPECT_EQ(g.CellForeColor(8, 3), std::optional<uint32_t>(0x000000));
  // A new competitor typed into the spare row.
  TypeInto(*w, 12, 2, "106");
  EXPECT_FALSE(g.TextMatrix(12, 0).empty());
  EXPECT_EQ(g.Rows(), 14);
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  Shot(*w, "competitor_master.png");
}

TEST_F(ViewsWindowTest, TypingBibsIntoAnEntryRoundFillsTheNamesFromTheMaster) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C2000015");
  ASSERT_TRUE(w->tabRound->isVisible());
  ASSERT_EQ(w->tabRound->count(), 2);
  EXPECT_EQ(w->tabRound->tabText(0), QString::fromUtf8("予選[2着+2]"));
  EXPECT_EQ(w->tabRound->tabText(1), QString::fromUtf8("県出場＋"));
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  ASSERT_EQ(g.Rows(), 5 + 24);
  const struct {
    int row;
    const char* bib;
    const char* name;
  } typed[] = {{5, "101", "山田太郎"},  {6, "102", "鈴木花子"},  {7, "103", "佐藤一郎"},
               {13, "104", "田中三郎"}, {14, "105", "伊藤四郎"}, {22, "777", ""}};
  for (const auto& t : typed) TypeInto(*w, t.row, ec::kNumber, QString::fromUtf8(t.bib));
  for (const auto& t : typed) {
    EXPECT_EQ(Shown(*w, t.row, ec::kNumber), QString::fromUtf8(t.bib));
    EXPECT_EQ(Shown(*w, t.row, ec::kName), QString::fromUtf8(t.name)) << t.bib;
  }
  EXPECT_EQ(Shown(*w, 5, 9), QString::fromUtf8("東高校"));
  // A roll call and a competitor typed in by hand.
  TypeInto(*w, 6, ec::kRollCall, "+");
  EXPECT_EQ(Shown(*w, 6, ec::kRollCall), QString::fromUtf8("出場"));
  TypeInto(*w, 22, ec::kName, QString::fromUtf8("県外選手"));
  EXPECT_EQ(g.TextMatrix(22, ec::kOutMst), "×");
  EXPECT_EQ(g.CellForeColor(22, ec::kName), std::optional<uint32_t>(0x0000FF));
  ryvale::Database check(file_);
  EXPECT_EQ(check.QueryText("SELECT [競技者名] FROM [マスタ_エントリー] WHERE [種目ID] = 15 AND"
                            " [ラウンド] = 0 AND [組] = 1 AND [レーン] = 3"),
            std::optional<std::string>("佐藤一郎"));
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  Shot(*w, "entry_round_3x8.png");
}

// At the grid's font a four-digit bib, a full name in kana and an affiliation's reading show
// whole in the entry grid, and so does every caption.
TEST_F(ViewsWindowTest, EntryColumnsShowTheirWidestUsualValues) {
  {
    ryvale::Database db(file_);
    db.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ],"
        " [学年], [所属], [所属カナ], [都道府県], [無効]) VALUES (3, 1234, '山本太郎',"
        " 'ヤマモト　タロウ', '3', '東高校', 'ヒガシコウコウ', '東京', 0)");
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C2000015");
  TypeInto(*w, 5, ec::kNumber, "1234");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  ASSERT_EQ(g.TextMatrix(5, g.ColIndex("NAMEKN")), "ヤマモト　タロウ");
  for (const char* key : {"NUMBER", "NAME", "NAMEKN", "TEAMKN"}) {
    EXPECT_TRUE(ryvale::test::ShowsWhole(*w->vsgGrid0, 5, g.ColIndex(key))) << key;
  }
  for (int c = 0; c < g.Cols(); ++c) {
    if (g.ColWidth(c) != 0) {
      EXPECT_TRUE(ryvale::test::CaptionWhole(*w->vsgGrid0, c)) << c;
    }
  }
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  Shot(*w, "entry_round_widths.png");
}

// At the grid's font a name and an affiliation as long as they usually come, with their
// readings and a prefecture with its 県, show whole wherever a grid shows them: the competitor
// master, the entries, a heat of the results and the overall ranking, and the field results
// with their readings.
TEST_F(ViewsWindowTest, NamesReadingsAndPrefecturesShowWholeInEveryGrid) {
  {
    ryvale::Database db(file_);
    db.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ],"
        " [学年], [所属], [所属カナ], [都道府県], [無効]) VALUES (3, 1234, '長谷川　翔太',"
        " 'ハセガワ　ショウタ', '3', '県立中央高校', 'ケンリツチュウオウコウ', '神奈川県', 0)");
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 1234, [競技者名] = '長谷川　翔太',"
        " [競技者名カナ] = 'ハセガワ　ショウタ', [所属] = '県立中央高校',"
        " [所属カナ] = 'ケンリツチュウオウコウ', [都道府県] = '神奈川県'"
        " WHERE [種目ID] = 15 AND [組] = 1 AND [レーン] = 1");
    db.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = 1, [記録] = 1068 WHERE [種目ID] = 15"
        " AND [組] = 1 AND [画面表示順] = 1");
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [風計測], [使用マスタID]) VALUES (30, 2, '男子', '走幅跳', 2, 0, 1, 3)");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (30)");
    db.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名],"
        " [競技者名カナ], [所属], [所属カナ], [都道府県], [記録], [風]) VALUES (30, 1, 1234,"
        " '長谷川　翔太', 'ハセガワ　ショウタ', '県立中央高校', 'ケンリツチュウオウコウ',"
        " '神奈川県', 745, 12)");
  }
  const char* const kName = "長谷川　翔太";
  const char* const kPrefecture = "神奈川県";
  const struct {
    const char* node;
    int tab;  // the round tab shown; -1: the view has none
    std::vector<std::string> texts;
  } views[] = {
      {"C1000003",
       -1,
       {kName, "ハセガワ　ショウタ", "県立中央高校", "ケンリツチュウオウコウ", kPrefecture}},
      {"C2000015",
       0,
       {kName, "ハセガワ　ショウタ", "県立中央高校", "ケンリツチュウオウコウ", kPrefecture}},
      {"C4000015", 0, {kName, "県立中央高校", kPrefecture}},
      {"C4000015", 1, {kName, "県立中央高校", kPrefecture}},  // the overall ranking
      {"C5000030",
       0,
       {kName, "ハセガワ　ショウタ", "県立中央高校", "ケンリツチュウオウコウ", kPrefecture}},
  };
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  for (const auto& v : views) {
    SCOPED_TRACE(std::string(v.node) + " tab " + std::to_string(v.tab));
    Select(*w, v.node);
    if (v.tab >= 0) {
      w->tabRound->setCurrentIndex(v.tab);
      Settle();
    }
    if (std::string(v.node) == "C5000030" && !w->chkKana->isChecked()) {
      w->chkKana->click();
      Settle();
    }
    int row = -1;
    for (int r = g.FixedRows(); r < g.Rows() && row < 0; ++r) {
      for (int c = 0; c < g.Cols(); ++c) {
        if (g.TextMatrix(r, c) == kName) row = r;
      }
    }
    ASSERT_GE(row, 0);
    for (const std::string& text : v.texts) {
      int col = -1;
      for (int c = 0; c < g.Cols(); ++c) {
        if (g.TextMatrix(row, c) == text && g.ColWidth(c) != 0) col = c;
      }
      ASSERT_GE(col, 0) << text;
      EXPECT_TRUE(ryvale::test::ShowsWhole(*w->vsgGrid0, row, col)) << text;
    }
  }
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  Shot(*w, "field_result_readings_widths.png");
}

// The meet-record master's 種目 column shows the longest event name the meet offers whole, and
// takes only an event name: a mark typed a column too far is refused with a word and the stored
// name is shown again; a name the event dialog offers, or one of the meet's events, is stored.
TEST_F(ViewsWindowTest, TheMeetRecordEventColumnShowsItsNamesWholeAndTakesOnlyEventNames) {
  {
    ryvale::Database db(file_);
    db.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順], [計測単位])"
        " VALUES (1, '大会記録', 1, 0)");
    db.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録]) VALUES"
        " (1, '男子', 'ハーフマラソン', 10230), (1, '男子', '100m', 1050)");
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C7000001");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  const int event = g.ColIndex("SHUMOKU");
  ASSERT_EQ(g.TextMatrix(5, event), "ハーフマラソン");
  EXPECT_TRUE(ryvale::test::ShowsWhole(*w->vsgGrid0, 5, event));
  ryvale::Database check(file_);
  const auto stored = [&] {
    return check.QueryText("SELECT GROUP_CONCAT([種目名], '/') FROM (SELECT [種目名] FROM"
                           " [マスタ_大会記録本体] ORDER BY [ID])")
        .value_or("");
  };

  TypeInto(*w, 6, event, "10.50");
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text,
            "種目「10.50」は保存できません。種目の設定で選べる種目名か、この競技会の種目名を"
            "入力してください。");
  EXPECT_EQ(Shown(*w, 6, event), QString("100m"));
  EXPECT_EQ(stored(), "ハーフマラソン/100m");

  prompter.messages.clear();
  TypeInto(*w, 6, event, "110mH");
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_EQ(stored(), "ハーフマラソン/110mH");
  TypeInto(*w, 6, event, "100m");
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_EQ(stored(), "ハーフマラソン/100m");
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

TEST_F(ViewsWindowTest, ThePoolTabTakesEntrantsTypedIntoItsEmptyRow) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C2000015");
  w->tabRound->setCurrentIndex(1);
  Settle();
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  ASSERT_EQ(g.Cols(), 13);
  ASSERT_EQ(g.Rows(), 6);
  TypeInto(*w, 5, pc::kNumber, "101");
  TypeInto(*w, 6, pc::kNumber, "105");
  TypeInto(*w, 7, pc::kName, QString::fromUtf8("県外選手"));
  TypeInto(*w, 5, pc::kJun, "1");
  EXPECT_EQ(g.Rows(), 9);
  EXPECT_EQ(Shown(*w, 6, pc::kName), QString::fromUtf8("伊藤四郎"));
  EXPECT_EQ(g.TextMatrix(7, pc::kLane), "3");
  EXPECT_TRUE(w->Commands().Item("mnuEditDelRow")->isVisible());
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  Shot(*w, "entry_pool_k9.png");

  // The toolbar's 削除 takes the first entrant out; the others move up a position.
  ASSERT_TRUE(w->Commands().Button("削除")->isEnabled());
  g.Select(5, pc::kName, 5, pc::kName);
  prompter.message_answers = {ryvale::MsgAnswer::kYes};
  w->Commands().Button("削除")->trigger();
  Settle();
  EXPECT_EQ(g.Rows(), 8);
  EXPECT_EQ(Shown(*w, 5, pc::kName), QString::fromUtf8("伊藤四郎"));
  EXPECT_EQ(g.TextMatrix(6, pc::kLane), "2");
  // The event itself from the Edit menu: both of its nodes go.
  prompter.message_answers = {ryvale::MsgAnswer::kYes};
  w->Commands().Item("mnuEditDelEvent")->trigger();
  Settle();
  EXPECT_FALSE(w->treExplorer->Exists("C2000015"));
  EXPECT_FALSE(w->treExplorer->Exists("C4000015"));
  EXPECT_FALSE(w->fraGrid0->isVisible());
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

}  // namespace
