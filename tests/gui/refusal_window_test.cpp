// Two operators on one file, seen through the main window of one of them: a view whose record the
// other deleted moves on instead of failing, a refused entry puts the cursor back on the record
// and column it was typed into, and keys typed ahead of a refusal box, or of any box that comes
// up while the operator types, reach neither the box nor the grid but are named in it.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/schema.h"
#include "explorer/explorer_tree.h"
#include "gui/app/main_window.h"
#include "gui/boxes_on_screen.h"
#include "gui/core/error_box.h"
#include "gui/core/late_failures.h"
#include "gui/core/qt_prompter.h"
#include "gui/core/typed_ahead.h"
#include "gui/key_queue.h"
#include "gui/window_test_support.h"
#include "office/office_service.h"
#include "support/scripted_prompter.h"
#include "views/time_table_view.h"
#include "views/track_result_view.h"

namespace {

using ryvale::Database;
using ryvale::test::KeyQueue;
using ryvale::test::Settle;
namespace rc = ryvale::views::result_col;

constexpr const char* kEventDeleted = "この種目はほかのユーザによって削除されました";
constexpr const char* kEventChanged = "この種目のデータはほかのユーザによって更新されました";
constexpr const char* kRowGone =
    "入力した行はほかのユーザによって削除されました。カーソルは近くの行にあります。";

// A meet in display order: 100m (heats and a final), 5000m (a final), 400m (one heat), the
// 4x100mR (heats and a final), two field events and two meet-record masters. The competitors'
// bibs are 101-124; the 400m's heat holds 101-108 in lanes 1-8.
class RefusalWindowTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    Database db = Prepare(3000);
    ryvale::test::AddHighSchoolMaster(db);
    db.Execute(
        "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES"
        " ('期日1', '2024/05/18'), ('期日2', '2024/05/19')");
    for (int bib = 101; bib <= 124; ++bib) {
      db.Execute(
          "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属], [無効])"
          " VALUES (3, ?, ?, '東高校', 0)",
          bib, "選手" + std::to_string(bib));
    }
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [風計測], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0],"
        " [組数2], [レーン数2], [ラウンド呼称2], [日付2]) VALUES"
        " (15, 1, '男子', '100m', 0, 0, 1, 3, 2, 8, '予選', 1, 8, '決勝', '05/19'),"
        " (40, 2, '男子', '5000m', 0, 1, 0, 3, 0, 0, NULL, 1, 16, '決勝', '05/19'),"
        " (16, 3, '男子', '400m', 0, 0, 0, 3, 1, 8, '予選', 0, 0, NULL, NULL),"
        " (21, 4, '男子', '4x100mR', 1, 0, 0, 3, 1, 8, '予選', 1, 8, '決勝', '05/19'),"
        " (30, 5, '男子', '走幅跳', 2, 0, 1, 3, 0, 0, NULL, 1, 30, '決勝', '05/19'),"
        " (31, 6, '女子', '走幅跳', 2, 0, 1, 3, 0, 0, NULL, 1, 30, '決勝', '05/19')");
    for (int id : {15, 40, 16, 21, 30, 31}) {
      db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    }
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 0, 0, 2, 8));
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 2, 0, 1, 8));
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 40, 2, 0, 1, 16));
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 16, 0, 0, 1, 8));
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 21, 0, 1, 1, 8));
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 21, 2, 1, 1, 8));
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + [レーン], [競技者名] = '選手' ||"
        " (100 + [レーン]), [所属] = '東高校' WHERE [種目ID] = 16");
    // Trial orders 1-5 of the men's long jump: bibs 201-205.
    for (int order = 1; order <= 5; ++order) {
      db.Execute(
          "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名])"
          " VALUES (30, ?, ?, ?)",
          order, 200 + order, "跳躍" + std::to_string(order));
    }
    db.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [計測単位]) VALUES"
        " (5, '大会記録', 0), (6, '県記録', 0)");
    db.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
        " VALUES (5, '男子', '100m', 1034), (6, '男子', '100m', 1021)");
  }

  // The other operator: their own connection to the same file.
  Database Other() { return Database(file_); }

  static void SelectTab(Frm0000& w, const char* key) {
    for (int i = 0; i < w.tabRound->count(); ++i) {
      if (w.tabRound->tabData(i).toString() == key) w.tabRound->setCurrentIndex(i);
    }
    Settle();
  }
  static std::string ShownTab(Frm0000& w) {
    const int i = w.tabRound->currentIndex();
    return i < 0 ? std::string() : w.tabRound->tabData(i).toString().toStdString();
  }
  static void StartAt(ryvale::gui::GridView* v, int row, int col) {
    v->setFocus();
    v->setCurrentIndex(v->IndexOf(row, col));
    Settle();
  }
  static std::vector<std::string> Texts(const ryvale::test::ScriptedPrompter& p) {
    std::vector<std::string> texts;
    for (const auto& m : p.messages) texts.push_back(m.text);
    return texts;
  }
  // No view: no tabs, grids, checker, kana box, title or commands of a view kind; F5 draws none.
  static void ExpectNothingShown(Frm0000& w) {
    EXPECT_EQ(w.Nav().CurrentNodeKey(), "");
    EXPECT_EQ(w.Editor().view.CurrentNodeKey, "");
    EXPECT_FALSE(w.tabRound->isVisible());
    EXPECT_FALSE(w.fraGrid0->isVisible());
    EXPECT_FALSE(w.fraGrid1->isVisible());
    EXPECT_FALSE(w.vsgChecker->isVisible());
    EXPECT_FALSE(w.chkKana->isVisible());
    EXPECT_EQ(w.lblTitle->text(), "");
    for (const char* item : {"mnuEditUndo", "mnuEditDelRow", "mnuToolPrint", "mnuToolBanhen"}) {
      EXPECT_FALSE(w.Commands().Item(item)->isEnabled()) << item;
    }
    for (const char* button : {"元に戻す", "削除", "印刷", "自動番編"}) {
      EXPECT_FALSE(w.Commands().Button(button)->isEnabled()) << button;
    }
    w.Commands().Item("mnuViewRedraw")->trigger();
    Settle();
    EXPECT_EQ(w.Nav().CurrentNodeKey(), "");
    EXPECT_FALSE(w.fraGrid0->isVisible());
  }
  // The home straight's time table drawn; the row of the 100m final in it (-1 when none is).
  static int HundredFinalRow(Frm0000& w) {
    Select(w, ryvale::explorer::kTimeTableHomeKey);
    const ryvale::editing::GridModel& g = w.Editor().vsgGrid(0);
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
      if (g.TextMatrix(r, 0) == "15" && g.TextMatrix(r, 1) == "2") return r;
    }
    return -1;
  }
  // The row of the main grid whose column `col` shows `text`; -1 when none does.
  static int RowShowing(Frm0000& w, int col, const std::string& text) {
    const ryvale::editing::GridModel& g = w.Editor().vsgGrid(0);
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
      if (g.TextMatrix(r, col) == text) return r;
    }
    return -1;
  }
};

// ---- a view whose record another user deleted ---------------------------------------------------

// The other operator's program deletes an event with its rows.
std::function<void(ryvale::Database&)> DeletesEvent(int id) {
  return [id](ryvale::Database& db) { ryvale::schema::DeleteEvent(db, id); };
}

struct DeletedCase {
  const char* what;
  const char* node;                                // what this operator shows
  const char* tab;                                 // its round tab ("" as drawn)
  std::function<void(ryvale::Database&)> deletes;  // what the other operator deletes
  enum { kRedraw, kTab, kType, kClick } act;
  // The tab clicked, the bib typed into the new row, or the node of the tree clicked (the one
  // deleted; else the one shown is)
  const char* act_arg;
  std::vector<std::string> messages;
  const char* next;  // where the view goes: a node drawn, or a folder with nothing drawn
};

// Another user deletes the record on screen, one case after the other on one meet; F5, a round tab
// or a refused save moves the view on as this operator's own deletion does: to the node after it,
// else the one before, else its folder. No error box, nothing of the deleted record left in the
// tree, and the view after it drawn whole (as a click on it draws it).
TEST_F(RefusalWindowTest, AViewWhoseRecordAnotherUserDeletedMovesToTheNodeAfterIt) {
  const DeletedCase cases[] = {
      {"400m entries, F5",
       "C2000016",
       "",
       DeletesEvent(16),
       DeletedCase::kRedraw,
       "",
       {kEventDeleted},
       "C2000021"},
      {"relay results on the final's tab, F5",
       "C4000021",
       "K2",
       DeletesEvent(21),
       DeletedCase::kRedraw,
       "",
       {kEventDeleted},
       "C4000040"},
      {"100m entries, the 県出場＋ tab",
       "C2000015",
       "K0",
       DeletesEvent(15),
       DeletedCase::kTab,
       "K9",
       {kEventDeleted},
       "C2000040"},
      {"field results, a refused save",
       "C5000030",
       "F0",
       DeletesEvent(30),
       DeletedCase::kType,
       "110",
       {std::string(kEventDeleted) + "\n\n保存されなかった入力: 110"},
       "C5000031"},
      {"field results, the 順位順 tab",
       "C5000031",
       "F0",
       DeletesEvent(31),
       DeletedCase::kTab,
       "F1",
       {kEventDeleted},
       "R5"},
      {"a meet-record master, F5",
       "C7000005",
       "",
       [](ryvale::Database& db) {
         db.Execute("DELETE FROM [マスタ_大会記録ヘッダ] WHERE [ID] = 5");
       },
       DeletedCase::kRedraw,
       "",
       {"この大会記録マスタはほかのユーザによって削除されました"},
       "C7000006"},
      {"the tree's node of a deleted event clicked",
       "C7000006",
       "",
       DeletesEvent(40),
       DeletedCase::kClick,
       "C4000040",
       {kEventDeleted},
       "R4"},
  };
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  for (const DeletedCase& c : cases) {
    SCOPED_TRACE(c.what);
    prompter.messages.clear();
    Select(*w, c.node);
    if (*c.tab) SelectTab(*w, c.tab);
    {
      ryvale::Database other = Other();
      c.deletes(other);
    }
    switch (c.act) {
      case DeletedCase::kRedraw:
        w->Commands().Item("mnuViewRedraw")->trigger();
        break;
      case DeletedCase::kTab:
        SelectTab(*w, c.act_arg);
        break;
      case DeletedCase::kType: {
        const ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
        ryvale::test::TypeInto(*w, g.Rows() - 1, g.ColIndex("NUMBER"), c.act_arg);
        break;
      }
      case DeletedCase::kClick:
        Select(*w, c.act_arg);
        break;
    }
    Settle();
    EXPECT_EQ(Texts(prompter), c.messages);
    EXPECT_FALSE(w->Nav().tree().Exists(c.act == DeletedCase::kClick ? c.act_arg : c.node));
    if (ryvale::explorer::IsGroupKey(c.next)) {
      EXPECT_EQ(w->Nav().tree().SelectedKey(), c.next);
      ExpectNothingShown(*w);
      continue;
    }
    EXPECT_EQ(w->Nav().CurrentNodeKey(), c.next);
    EXPECT_EQ(w->Editor().view.CurrentNodeKey, c.next);
    const std::string title = w->lblTitle->text().toStdString();
    std::vector<std::string> tabs;
    for (int i = 0; i < w->tabRound->count(); ++i) {
      tabs.push_back(w->tabRound->tabText(i).toStdString());
    }
    w->Nav().ForceRedrawOnNextClick();
    Select(*w, c.next);
    EXPECT_EQ(title, w->lblTitle->text().toStdString());
    std::vector<std::string> drawn;
    for (int i = 0; i < w->tabRound->count(); ++i) {
      drawn.push_back(w->tabRound->tabText(i).toStdString());
    }
    EXPECT_EQ(tabs, drawn);
  }
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// This operator deletes both field events in turn: the second leaves its folder with nothing of
// the field view on screen, and F5 there draws nothing.
TEST_F(RefusalWindowTest, F5AfterDeletingTheLastEventOfAFolderDrawsNothing) {
  ryvale::test::ScriptedPrompter prompter;
  prompter.message_answers = {ryvale::MsgAnswer::kYes, ryvale::MsgAnswer::kYes};
  auto w = Open();
  Select(*w, "C5000030");
  w->Commands().Item("mnuEditDelEvent")->trigger();
  Settle();
  EXPECT_EQ(w->Nav().CurrentNodeKey(), "C5000031");
  w->Commands().Item("mnuEditDelEvent")->trigger();
  Settle();
  EXPECT_EQ(w->Nav().tree().SelectedKey(), "R5");
  ExpectNothingShown(*w);
  EXPECT_EQ(prompter.messages.size(), 2u) << "the two questions";
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// ---- the cursor after a refusal -----------------------------------------------------------------

// A refused mark: the redraw puts the cursor back on the jumper it was typed for, though another
// user's deletion moved that jumper up a row, so the mark typed again is theirs. When the jumper
// itself was deleted, the cursor stands on the nearest row and the box says so.
TEST_F(RefusalWindowTest, ARefusedMarkGoesBackToItsJumper) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C5000030");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  const int rec = g.ColIndex("REC");
  const int bib = g.ColIndex("NUMBER");
  ASSERT_EQ(RowShowing(*w, bib, "203"), 7);
  auto delete_order = [&](int order) {
    Database b = Other();
    b.Execute("DELETE FROM [マスタ_フィールド] WHERE [種目ID] = 30 AND [試技順] = ?", order);
    b.Execute(
        "UPDATE [マスタ_フィールド] SET [試技順] = [試技順] - 1 WHERE [種目ID] = 30 AND"
        " [試技順] > ?",
        order);
    b.Execute(
        "UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数2] = [エントリー更新回数2] + 1"
        " WHERE [ID] = 30");
  };

  delete_order(1);
  ryvale::test::TypeInto(*w, 7, rec, "700");
  EXPECT_EQ(Texts(prompter), std::vector<std::string>(
                                 {std::string(kEventChanged) + "\n\n保存されなかった入力: 700"}));
  EXPECT_EQ(g.Row(), RowShowing(*w, bib, "203"));
  EXPECT_EQ(g.Row(), 6);
  EXPECT_EQ(g.Col(), rec);
  // Typed again where the cursor now stands: the mark is 203's.
  ryvale::test::TypeInto(*w, g.Row(), g.Col(), "700");
  Database check = Other();
  EXPECT_EQ(check.QueryInt("SELECT [記録] FROM [マスタ_フィールド] WHERE [ナンバー] = 203"), 700);
  EXPECT_EQ(check.QueryInt("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [記録] IS NOT NULL"), 1);

  // 204 (now trial order 3) deleted while its mark is being typed.
  prompter.messages.clear();
  const int row = RowShowing(*w, bib, "204");
  delete_order(3);
  ryvale::test::TypeInto(*w, row, rec, "650");
  EXPECT_EQ(Texts(prompter),
            std::vector<std::string>(
                {std::string(kEventChanged) + "\n\n保存されなかった入力: 650\n" + kRowGone}));
  EXPECT_EQ(g.Row(), row) << "the nearest row";
  EXPECT_EQ(g.Col(), rec);
  EXPECT_EQ(check.QueryInt("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [記録] = 650"), 0);
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// A time typed on a time-table row whose event another user deleted: refused, and the box says
// that row is gone; the cursor stands on the nearest row, in the same column.
TEST_F(RefusalWindowTest, ATimeTableRowGoneMeanwhileIsToldSo) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  const int final_row = HundredFinalRow(*w);
  ASSERT_GE(final_row, 0);
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  const int start = g.ColIndex("TIMESTAT");
  Other().Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = 15");
  ryvale::test::TypeInto(*w, final_row, start, "1445");
  EXPECT_EQ(Texts(prompter),
            std::vector<std::string>({"このタイムテーブルのデータはほかのユーザによって更新"
                                      "されました\n\n保存されなかった入力: 1445\n" +
                                      std::string(kRowGone)}));
  EXPECT_EQ(g.Row(), std::min(final_row, g.Rows() - 1));
  EXPECT_EQ(g.Col(), start);
  EXPECT_EQ(Other().QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [開始時刻0] = '14:45'"
                             " OR [開始時刻2] = '14:45'"),
            0);
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// A new team typed into the relay's 県出場＋ list while another user added one: the cursor goes
// back to the empty row for a new team, not onto theirs, and the team typed again is a new row.
TEST_F(RefusalWindowTest, ARefusedNewRowStaysTheNewRow) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C2000021");
  SelectTab(*w, "K9");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  const int team = g.ColIndex("TEAM");
  ASSERT_EQ(g.Rows(), g.FixedRows() + 1) << "only the new row";
  {
    Database b = Other();
    b.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名])"
        " VALUES (21, 9, 1, 1, '西高校')");
    b.Execute(
        "UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数9] = [エントリー更新回数9] + 1"
        " WHERE [ID] = 21");
  }
  ryvale::test::TypeInto(*w, g.FixedRows(), team, "東高校");
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(ShownTab(*w), "K9");
  EXPECT_EQ(g.Rows(), g.FixedRows() + 2);
  EXPECT_EQ(g.Row(), g.Rows() - 1) << "the new row, not the other user's team";
  EXPECT_EQ(g.Col(), team);
  ryvale::test::TypeInto(*w, g.Row(), g.Col(), "東高校");
  EXPECT_EQ(Other().QueryText("SELECT GROUP_CONCAT([チーム名], ',') FROM (SELECT [チーム名] FROM"
                              " [マスタ_Rエントリー] WHERE [種目ID] = 21 AND [ラウンド] = 9"
                              " ORDER BY [ID])"),
            "西高校,東高校");
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// A refused wind: the wind grid keeps the focus and the cursor on the same heat's wind, so the wind
// typed again is stored as that heat's wind and nothing goes into the results' bib column.
TEST_F(RefusalWindowTest, ARefusedWindStaysInTheWindGrid) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000015");
  ryvale::editing::GridModel& wind = w->Editor().vsgGrid(1);
  const int col = wind.ColIndex("WIND");
  const int heat2 = wind.FixedRows() + 1;
  StartAt(w->vsgGrid1, heat2, col);
  Other().Execute(
      "UPDATE [マスタ_実施競技_更新回数] SET [記録更新回数0] = [記録更新回数0] + 1 WHERE [ID] = "
      "15");
  KeyQueue keys;
  keys.Type("12\r");
  KeyQueue::Drain();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, std::string(kEventChanged) + "\n\n保存されなかった入力: 12");
  EXPECT_EQ(QApplication::focusWidget(), w->vsgGrid1);
  EXPECT_EQ(wind.Row(), heat2);
  EXPECT_EQ(wind.Col(), col);
  keys.Type("12\r");
  KeyQueue::Drain();
  Database check = Other();
  EXPECT_EQ(check.QueryInt("SELECT [風] FROM [マスタ_トラック風] WHERE [種目ID] = 15 AND"
                           " [ラウンド] = 0 AND [組] = 2"),
            12);
  EXPECT_EQ(check.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = 15 AND"
                           " [レーン] IS NOT NULL"),
            0);
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// F5 on the final's tab: the final stays on screen with the cursor where it was.
TEST_F(RefusalWindowTest, RedrawKeepsTheRoundTabAndTheCell) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000015");
  SelectTab(*w, "K2");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  StartAt(w->vsgGrid0, g.FixedRows() + 3, rc::kRec);
  w->Commands().Item("mnuViewRedraw")->trigger();
  Settle();
  EXPECT_EQ(ShownTab(*w), "K2");
  EXPECT_EQ(w->Editor().view.RoundTabKey, "K2");
  EXPECT_EQ(g.Row(), g.FixedRows() + 3);
  EXPECT_EQ(g.Col(), rc::kRec);
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// ---- keys typed ahead of a refusal ----------------------------------------------------------

// Bibs typed at once into a one-heat 400m, one of them nobody's: the box names it and the bibs
// typed after it, none of which lands anywhere; the cursor waits on the refused cell, and the
// bibs typed again land in order.
TEST_F(RefusalWindowTest, BibsTypedAheadOfARefusedBibAreNamedAndLandNowhere) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000016");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  StartAt(w->vsgGrid0, 5, rc::kNumber);
  KeyQueue keys;
  keys.Type("105\r999\r103\r101\r102\r");
  KeyQueue::Drain();
  EXPECT_EQ(Texts(prompter),
            std::vector<std::string>({"ナンバー 999 は 1組 のエントリーにありません。\n\n"
                                      "入力しなかった後続のキー: 103 Enter 101 Enter 102 Enter"}));
  EXPECT_EQ(g.TextMatrix(5, rc::kLane), "5");
  for (int r = 6; r <= 9; ++r) {
    EXPECT_EQ(g.TextMatrix(r, rc::kNumber), "") << "row " << r;
    EXPECT_EQ(g.TextMatrix(r, rc::kLane), "") << "row " << r;
  }
  EXPECT_EQ(g.Row(), 6);
  EXPECT_EQ(g.Col(), rc::kNumber);
  EXPECT_EQ(QApplication::focusWidget(), w->vsgGrid0);

  keys.Type("103\r101\r102\r");
  KeyQueue::Drain();
  const char* lanes[] = {"5", "3", "1", "2"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g.TextMatrix(5 + i, rc::kLane), lanes[i]) << 5 + i;
  EXPECT_EQ(Other().QueryText("SELECT GROUP_CONCAT([レーン], ',') FROM (SELECT [レーン] FROM"
                              " [マスタ_トラック記録] WHERE [種目ID] = 16 AND [レーン] IS NOT NULL"
                              " ORDER BY [画面表示順])"),
            "5,3,1,2");
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// A time table typed at once with Tab, Enter and Shift+Tab: the refused start time is named with
// every key typed after it, nothing is stored on any row, and the cursor waits on the refused cell.
TEST_F(RefusalWindowTest, TimesTypedAheadOfARefusedTimeAreNamedAndLandNowhere) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  const int final_row = HundredFinalRow(*w);
  ASSERT_GE(final_row, 0);
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  const int start = g.ColIndex("TIMESTAT");
  StartAt(w->vsgGrid0, final_row, start);
  KeyQueue keys;
  keys.Type("2599\t1445\r\b1605\t1545\r");
  KeyQueue::Drain();
  EXPECT_EQ(Texts(prompter),
            std::vector<std::string>({"日付は月/日、時刻は時:分の正しい値で入力してください。\n"
                                      "保存しなかった入力: 2599\n\n"
                                      "入力しなかった後続のキー: 1445 Enter Shift+Tab 1605 Tab"
                                      " 1545 Enter"}));
  EXPECT_EQ(Other().QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [招集時刻0] IS NOT NULL"
                             " OR [招集時刻2] IS NOT NULL OR [開始時刻0] IS NOT NULL"
                             " OR [開始時刻2] IS NOT NULL"),
            0);
  EXPECT_EQ(g.Row(), final_row);
  EXPECT_EQ(g.Col(), start);
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// On screen the refusal box stays up through the keys typed ahead of it and the keys a typist goes
// on typing blind once it is up, Enter among them, names them all (a bib it came up in the middle
// of as one), and closes on the first key pressed after a pause to read it.
TEST_F(RefusalWindowTest, ARefusalBoxIsClosedOnlyByAKeyPressedAfterAPauseToReadIt) {
  ryvale::test::ScriptedPrompter no_error_box;
  ryvale::gui::QtPrompter boxes;
  ryvale::Prompter* before = ryvale::SetPrompter(&boxes);
  // Every key is typed blind until the test says the typist has paused.
  const auto usual_pause = ryvale::gui::BlindTypingHold::SetReadingPause(std::chrono::hours(1));
  auto w = Open();
  Select(*w, "C4000016");
  StartAt(w->vsgGrid0, 5, rc::kNumber);
  QString shown_at_first;
  QString shown_after_typing_on;
  bool up_after_the_queue = false;
  bool up_after_typing_on = false;
  // Looks at the box once it is up and the keys queued ahead of it have had their turn.
  QTimer look;
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    look.stop();
    KeyQueue::Drain();
    up_after_the_queue = box->isVisible();
    shown_at_first = box->text();
    QApplication::setActiveWindow(box);
    Settle();
    const auto focus = [&] {
      return QApplication::focusWidget() ? QApplication::focusWidget() : box;
    };
    ryvale::test::SendKey(focus(), Qt::Key_4, QStringLiteral("4"));
    ryvale::test::SendKey(focus(), Qt::Key_Return);
    ryvale::test::SendKey(focus(), Qt::Key_Escape);
    Settle();
    up_after_typing_on = box->isVisible();
    shown_after_typing_on = box->text();
    ryvale::gui::BlindTypingHold::SetReadingPause(std::chrono::milliseconds(0));
    ryvale::test::SendKey(focus(), Qt::Key_Return);
  });
  look.start();
  KeyQueue keys;
  keys.Type("999\r103\r10");
  KeyQueue::Drain();
  look.stop();
  ryvale::gui::BlindTypingHold::SetReadingPause(usual_pause);
  ryvale::SetPrompter(before);
  EXPECT_TRUE(up_after_the_queue);
  EXPECT_TRUE(shown_at_first.endsWith(QString::fromUtf8("入力しなかった後続のキー: 103 Enter 10")))
      << shown_at_first.toStdString();
  EXPECT_TRUE(up_after_typing_on);
  EXPECT_TRUE(shown_after_typing_on.endsWith(
      QString::fromUtf8("入力しなかった後続のキー: 103 Enter 104 Enter Esc")))
      << shown_after_typing_on.toStdString();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(w->Editor().vsgGrid(0).TextMatrix(6, rc::kNumber), "");
  EXPECT_EQ(w->Editor().vsgGrid(0).TextMatrix(7, rc::kNumber), "");
  EXPECT_EQ(w->Editor().vsgGrid(0).Row(), 5);
}

// ---- boxes that come up while the operator types ---------------------------------------------

using ryvale::gui::BlindTypingHold;
using ryvale::test::AtTheBox;
using ryvale::test::kNotEntered;
using ryvale::test::OnScreen;
using ryvale::test::TypeAtBox;
using ryvale::test::TypeBelowTheBox;

// Bibs typed after a refused one, at once or at a typist's pace, named every one of them: also the
// first keys after the box came up, which the X server still sends to the main window until the
// window manager gives the box the keyboard. None of them is stored.
TEST_F(RefusalWindowTest, EveryKeyTypedAfterARefusedBibIsNamedAtAnyPace) {
  struct Case {
    const char* name;
    const char* ahead;  // queued at once, the refused bib first
    const char* after;  // typed once the box is up
    int gap_ms;
    int below;  // how many of `after` still go to the main window
  };
  const Case cases[] = {
      {"queued at once", "999\r104\r106\r", "", 0, 0},
      {"20 ms apart, the first two still sent below the box", "999\r", "104\r106\r", 20, 2},
      {"with no delay, the first one still sent below the box", "999\r", "104\r106\r", 0, 1},
  };
  OnScreen screen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = Open();
    Select(*w, "C4000016");
    StartAt(w->vsgGrid0, 5, rc::kNumber);
    QString shown;
    bool up_after_typing = false;
    ASSERT_TRUE(AtTheBox(c.ahead, [&](QWidget* box) {
      const QString after = QString::fromUtf8(c.after);
      for (int i = 0; i < after.size(); ++i) {
        screen.clock.Advance(c.gap_ms);
        if (i < c.below) {
          TypeBelowTheBox(w.get(), after[i]);
        } else {
          TypeAtBox(box, after[i]);
        }
      }
      Settle();
      up_after_typing = box->isVisible();
      shown = ryvale::gui::ShownMessageText();
      screen.clock.Advance(2000);
      TypeAtBox(box, '\r');
    }));
    EXPECT_TRUE(up_after_typing);
    EXPECT_TRUE(shown.endsWith(QString::fromUtf8(kNotEntered) + "104 Enter 106 Enter"))
        << shown.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (int r = 5; r <= 7; ++r) EXPECT_EQ(w->Editor().vsgGrid(0).TextMatrix(r, rc::kNumber), "");
    EXPECT_EQ(w->Editor().vsgGrid(0).Row(), 5);
  }
}

// After a pause to read the box only a key that answers it reaches it: a bib typed then is typing
// resumed, held with the Enter after it and named; so is Tab at a box of one button. Escape and
// Space answer it.
TEST_F(RefusalWindowTest, AfterAPauseOnlyAKeyThatAnswersTheBoxReachesIt) {
  struct Case {
    const char* typed;  // 60 ms apart, 1.2 s after the box came up
    bool up;
    const char* named;
  };
  const Case cases[] = {
      {"104\r", true, "104 Enter"},
      {"\t", true, "Tab"},
      {"\x1b", false, ""},
      {" ", false, ""},
  };
  OnScreen screen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto w = Open();
    Select(*w, "C4000016");
    StartAt(w->vsgGrid0, 5, rc::kNumber);
    QString shown;
    bool up = false;
    ASSERT_TRUE(AtTheBox("999\r", [&](QWidget* box) {
      screen.clock.Advance(1200);
      for (QChar ch : QString::fromUtf8(c.typed)) {
        TypeAtBox(box, ch);
        screen.clock.Advance(60);
      }
      Settle();
      up = box->isVisible();
      shown = ryvale::gui::ShownMessageText();
      if (up) {
        screen.clock.Advance(2000);
        TypeAtBox(box, '\r');
      }
    }));
    EXPECT_EQ(up, c.up);
    if (c.up) {
      EXPECT_TRUE(shown.endsWith(QString::fromUtf8(kNotEntered) + c.named)) << shown.toStdString();
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(w->Editor().vsgGrid(0).TextMatrix(5, rc::kNumber), "");
    EXPECT_EQ(w->Editor().vsgGrid(0).TextMatrix(6, rc::kNumber), "");
  }
}

// A box that comes up on its own while the operator types bibs (a viewer that fails late, an error
// nobody expected) is not closed by the keys typed behind it: they are named in it and stored
// nowhere, and the bib typed before it stays stored.
TEST_F(RefusalWindowTest, ABoxThatComesUpOnItsOwnWhileTheOperatorTypesHoldsTheKeys) {
  const std::filesystem::path go = dir_.path() / "go";
  const std::filesystem::path opener = dir_.path() / "late-viewer";
  std::ofstream(opener) << "#!/bin/sh\nwhile [ ! -e '" << go.string()
                        << "' ]; do sleep 0.05; done\n"
                           "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  struct Restore {
    ~Restore() {
      ryvale::office::SetLateFailureHandler({});
      ryvale::office::SetProgramsForTesting("", "", "");
    }
  } restore;
  ryvale::office::SetProgramsForTesting("", "", opener.string());
  std::atomic<bool> told{false};
  ryvale::office::SetLateFailureHandler([&told](const std::string& message) {
    ryvale::gui::TellLateFailure(message);
    told = true;
  });

  struct Case {
    const char* name;
    bool late_viewer;
    int row;
    const char* ahead;  // typed before the box came up
    const char* after;  // typed behind it, all named
    const char* again;  // typed again once it is gone
    const char* lanes;  // stored at the end, this case's and the ones' before
  };
  const Case cases[] = {
      {"a viewer that fails late", true, 5, "105\r", "103\r101\r", "", "5"},
      {"an error nobody expected", false, 6, "102\r", "103\r101\r", "", "5,2"},
      // The cell the box came up in keeps "10" unsaved, and the 3 typed again goes on it.
      {"an error in the middle of a bib", false, 7, "10", "3\r101\r", "3\r", "5,2,3"},
  };
  OnScreen screen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = Open();
    Select(*w, "C4000016");
    StartAt(w->vsgGrid0, c.row, rc::kNumber);
    if (c.late_viewer) {
      ASSERT_TRUE(ryvale::office::Open(file_).ok);
    }
    QString shown;
    bool up_after_typing = false;
    KeyQueue more;
    ASSERT_TRUE(AtTheBox(
        c.ahead,
        [&](QWidget* box) {
          Settle();
          up_after_typing = box->isVisible();
          shown = ryvale::gui::ShownMessageText();
          if (auto* error_box = qobject_cast<Frm0070*>(box)) {
            error_box->OKButton->click();
          } else {
            screen.clock.Advance(2000);
            TypeAtBox(box, '\r');
          }
        },
        [&] {
          // The box comes up behind the first bib and ahead of the rest.
          if (c.late_viewer) {
            std::ofstream(go) << "go";
            for (int i = 0; i < 6000 && !told; ++i) {
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ASSERT_TRUE(told);
          } else {
            QMetaObject::invokeMethod(
                qApp,
                [] {
                  Mod0070::ShowErrorDialog(5, "プロシージャの呼び出し、または引数が不正です。");
                },
                Qt::QueuedConnection);
          }
          more.Type(c.after);
        }));
    EXPECT_TRUE(up_after_typing);
    QString named = QString::fromUtf8(c.after).replace("\r", " Enter ").trimmed();
    // A message box names them last; the error box above the error's number and trace.
    const QString keys_line = QString::fromUtf8(kNotEntered) + named;
    if (c.late_viewer) {
      EXPECT_TRUE(shown.endsWith(keys_line)) << shown.toStdString();
    } else {
      EXPECT_TRUE(shown.startsWith(keys_line + "\n\n5 ")) << shown.toStdString();
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
    EXPECT_EQ(g.TextMatrix(c.row + 1, rc::kNumber), "");
    EXPECT_EQ(g.TextMatrix(c.row + 2, rc::kNumber), "");
    // The window manager gives the keyboard back to the window once the box is gone.
    QApplication::setActiveWindow(w.get());
    Settle();
    more.Type(c.again);
    KeyQueue::Drain();
    EXPECT_EQ(
        Other().QueryText("SELECT GROUP_CONCAT([レーン], ',') FROM (SELECT [レーン] FROM"
                          " [マスタ_トラック記録] WHERE [種目ID] = 16 AND [レーン] IS NOT NULL"
                          " ORDER BY [画面表示順])"),
        c.lanes);
  }
}

}  // namespace
