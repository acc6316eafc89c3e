// The main window's grids driven by the keyboard alone, as an operator types: Tab and Shift+Tab
// walk the cells, F6 and Shift+F6 the panes, Home goes to the first cell that takes typing, keys
// typed ahead of the saves all land where they were typed, a new event's view takes the keys
// typed after its dialog, as does any view a command shows, runners are typed into their bibs, and
// deleting the event on screen takes its tabs and wind grid with it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/entry_slots.h"
#include "editing/grid_editor.h"
#include "gui/app/main_window.h"
#include "gui/key_queue.h"
#include "gui/setup/competitor_master_dialogs.h"
#include "gui/setup/event_dialog.h"
#include "gui/window_test_support.h"
#include "support/scripted_prompter.h"
#include "views/competitor_master_view.h"
#include "views/individual_entry_grid.h"
#include "views/relay_entry_grid.h"
#include "views/track_result_view.h"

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
  // The relay 4x100mR (event 17, one heat of four lanes) of master 3, before the window opens.
  void AddRelay() {
    ryvale::Database db(file_);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0])"
        " VALUES (17, 4, '男子', '4x100mR', 1, 0, 3, 1, 4, '予選')");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (17)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 17, 0, 1, 1, 4));
  }
  // The pane holding the keyboard focus, by the name the operator knows it by.
  static std::string PaneOfFocus(Frm0000& w) {
    QWidget* f = QApplication::focusWidget();
    if (!f) return "nothing";
    const auto in = [f](QWidget* pane) { return pane && (pane == f || pane->isAncestorOf(f)); };
    if (in(w.treExplorer)) return "explorer";
    if (in(w.vsgGrid0)) return "grid";
    if (in(w.vsgGrid1)) return "side grid";
    if (in(w.vsgChecker)) return "checker";
    if (in(w.findChild<QWidget*>("Frm0060"))) return "competitor list";
    return f->objectName().isEmpty() ? f->metaObject()->className() : f->objectName().toStdString();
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

// F6 and Shift+F6 go round the panes that are shown (explorer, main grid, its side grid, the
// competitor list), from a grid too, whose Tab stays in its cells; the heat/lane checker is no
// stop of Tab; a cell left open by F6 keeps what was typed into it.
TEST_F(KeyboardGridTest, F6AndShiftF6GoRoundThePanes) {
  AddRelay();
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  KeyQueue keys;
  struct Step {
    int key;
    Qt::KeyboardModifiers mods;
    const char* pane;
  };
  const auto walk = [&](const char* view, std::initializer_list<Step> steps) {
    for (const Step& s : steps) {
      keys.Press(s.key, s.mods);
      KeyQueue::Drain();
      EXPECT_EQ(PaneOfFocus(*w), s.pane)
          << view << ": " << (s.mods ? "Shift+F6" : "F6") << " to the " << s.pane;
    }
  };
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;

  // Results with their wind grid: Tab stays in the cells, F6 leads out.
  Select(*w, "C4000015");
  StartAt(*w, 5, 5);
  keys.Type("\t\t\t");
  KeyQueue::Drain();
  EXPECT_EQ(PaneOfFocus(*w), "grid");
  walk("results", {{Qt::Key_F6, {}, "side grid"},
                   {Qt::Key_F6, {}, "explorer"},
                   {Qt::Key_F6, {}, "grid"},
                   {Qt::Key_F6, shift, "explorer"},
                   {Qt::Key_F6, shift, "side grid"},
                   {Qt::Key_F6, shift, "grid"}});
  // From the explorer Tab reaches the results grid without stopping in the checker.
  w->treExplorer->setFocus();
  std::vector<std::string> stops;
  for (int i = 0; i < 4 && PaneOfFocus(*w) != "grid"; ++i) {
    keys.Type("\t");
    KeyQueue::Drain();
    stops.push_back(PaneOfFocus(*w));
  }
  EXPECT_EQ(PaneOfFocus(*w), "grid");
  EXPECT_EQ(std::count(stops.begin(), stops.end(), "checker"), 0);

  // A relay's runners, then the competitor list once it is shown, and without the explorer.
  Select(*w, "C2000017");
  StartAt(*w, 5, ryvale::views::relay_col::kTeam);
  walk("relay entries", {{Qt::Key_F6, {}, "side grid"}, {Qt::Key_F6, {}, "explorer"}});
  w->Commands().Item("mnuViewCpt")->trigger();
  Settle();
  w->activateWindow();
  StartAt(*w, 5, ryvale::views::relay_col::kTeam);
  walk("relay entries with the list", {{Qt::Key_F6, {}, "side grid"},
                                       {Qt::Key_F6, {}, "competitor list"},
                                       {Qt::Key_F6, {}, "explorer"},
                                       {Qt::Key_F6, shift, "competitor list"},
                                       {Qt::Key_F6, shift, "side grid"}});
  w->Commands().Item("mnuViewExplBar")->trigger();
  Settle();
  ASSERT_FALSE(w->treExplorer->isVisible());
  walk("relay entries without the explorer",
       {{Qt::Key_F6, {}, "competitor list"}, {Qt::Key_F6, {}, "grid"}});
  w->Commands().Item("mnuViewExplBar")->trigger();
  Settle();
  walk("relay entries with the explorer again", {{Qt::Key_F6, shift, "explorer"}});

  // A bib typed into the master's empty row and left by F6: stored, and the explorer has the keys.
  Select(*w, "C1000003");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  StartAt(*w, g.Rows() - 1, cc::kNumber);
  keys.Type("201");
  keys.Press(Qt::Key_F6, shift);
  KeyQueue::Drain();
  EXPECT_EQ(PaneOfFocus(*w), "explorer");
  ryvale::Database check(file_);
  EXPECT_EQ(check.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] = 201"),
            std::optional<int64_t>(1));
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// F6 from a relay team leads to its first runner's bib, and the bibs typed there are runners; a
// leg typed into 順 outside the event's four legs is refused with a word and stored nowhere.
TEST_F(KeyboardGridTest, RunnersAreTypedIntoTheirBibsAndOnlyTheEventsLegsAreTaken) {
  AddRelay();
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C2000017");
  namespace mc = ryvale::views::member_col;
  StartAt(*w, 5, ryvale::views::relay_col::kTeam);
  KeyQueue keys;
  keys.Press(Qt::Key_F6);
  keys.Type("101\r");
  KeyQueue::Drain();
  ASSERT_EQ(PaneOfFocus(*w), "side grid");
  ryvale::Database check(file_);
  const auto member = [&] {
    return check.QueryText(
        "SELECT IFNULL([ナンバー1], '-') || '/' || IFNULL([走順1], '-') FROM [マスタ_Rエントリー]"
        " WHERE [種目ID] = 17 AND [ラウンド] = 0 AND [組] = 1 AND [レーン] = 1");
  };
  EXPECT_EQ(member(), std::optional<std::string>("101/-")) << "the bib, and no leg";
  EXPECT_TRUE(prompter.messages.empty()) << prompter.messages.front().text;

  struct Case {
    const char* typed;
    const char* stored;  // bib/leg
    bool refused;
  };
  const Case cases[] = {{"101", "101/-", true},
                        {"5", "101/-", true},
                        {"0", "101/-", true},
                        {"3", "101/3", false},
                        {"9", "101/3", true}};
  for (const Case& c : cases) {
    prompter.messages.clear();
    w->vsgGrid1->setFocus();
    w->vsgGrid1->setCurrentIndex(w->vsgGrid1->IndexOf(5, mc::kOrder));
    Settle();
    keys.Type(QString::fromUtf8(c.typed) + "\r");
    KeyQueue::Drain();
    EXPECT_EQ(member(), std::optional<std::string>(c.stored)) << c.typed;
    ASSERT_EQ(prompter.messages.size(), c.refused ? 1u : 0u) << c.typed;
    if (c.refused) {
      EXPECT_NE(prompter.messages[0].text.find(c.typed), std::string::npos)
          << prompter.messages[0].text;
      EXPECT_EQ(w->vsgGrid1->IndexOf(5, mc::kOrder).data().toString().toStdString(),
                std::string(c.stored).substr(4) == "-" ? "" : std::string(c.stored).substr(4))
          << c.typed << ": the stored leg is shown again";
    }
  }
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// Home and Ctrl+Home go to the first cell of the row, or of the grid, that takes typing, and
// Left never reaches the row selector under the fixed columns, so that what is typed next is
// stored.
TEST_F(KeyboardGridTest, HomeAndCtrlHomeGoToTheFirstCellThatTakesTyping) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C1000003");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  const int spare = g.Rows() - 1;
  struct Key {
    int key;
    Qt::KeyboardModifiers mods;
  };
  const Key ctrl_end{Qt::Key_End, Qt::ControlModifier}, home{Qt::Key_Home, {}},
      ctrl_home{Qt::Key_Home, Qt::ControlModifier}, left{Qt::Key_Left, {}};
  const struct {
    const char* keys;
    int start_row, start_col;
    std::vector<Key> typed;
    int row, col;
  } cases[] = {
      {"Ctrl+End, Home", 5, cc::kName, {ctrl_end, home}, spare, cc::kNumber},
      {"Ctrl+Home", spare, cc::kName, {ctrl_home}, 5, cc::kNumber},
      {"Left from the bib", 6, cc::kNumber, {left}, 6, cc::kNumber},
  };
  KeyQueue keys;
  for (const auto& c : cases) {
    StartAt(*w, c.start_row, c.start_col);
    for (const Key& k : c.typed) keys.Press(k.key, k.mods);
    KeyQueue::Drain();
    EXPECT_EQ(g.Row(), c.row) << c.keys;
    EXPECT_EQ(g.Col(), c.col) << c.keys;
  }
  // The operator's sequence in the master: Ctrl+End, Home, a bib, Enter.
  keys.Press(Qt::Key_End, Qt::ControlModifier);
  keys.Press(Qt::Key_Home);
  keys.Type("150\r");
  KeyQueue::Drain();
  EXPECT_EQ(Shown(*w, spare, cc::kNumber), "150");
  ryvale::Database check(file_);
  EXPECT_EQ(check.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] = 150"),
            std::optional<int64_t>(1));
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// Text typed into a status cell is taken when it names a status ("DQ", "S" in the field grid) and
// otherwise refused with a message naming it, as a bib of nobody is. In a road race Tab passes
// over 行, so a time typed after Home, Tab, the bib, Tab, Tab lands in 失棄: it is told, and
// nothing of it is stored.
TEST_F(KeyboardGridTest, TextTypedIntoAStatusCellIsTakenOrTold) {
  namespace rc = ryvale::views::result_col;
  {
    ryvale::Database db(file_);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [風計測], [使用マスタID], [組数2], [レーン数2], [ラウンド呼称2])"
        " VALUES (40, 4, '男子', 'マラソン', 0, 3, 0, 3, 1, 4, '決勝')");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (40)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 40, 2, 0, 1, 4));
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + [レーン], [競技者名] = '選手' ||"
        " (100 + [レーン]) WHERE [種目ID] = 40");
    for (int order = 1; order <= 3; ++order) {
      db.Execute(
          "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名])"
          " VALUES (30, ?, ?, ?)",
          order, 110 + order, "選手" + std::to_string(110 + order));
    }
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  KeyQueue keys;
  ryvale::Database check(file_);
  const auto stored = [&](const char* sql) { return check.QueryText(sql).value_or("(null)"); };

  Select(*w, "C4000040");
  StartAt(*w, 5, rc::kRec);
  keys.Press(Qt::Key_Home);
  keys.Type(QString::fromUtf8("\t102\t\t2:10:23\r"));
  KeyQueue::Drain();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text,
            "失棄「2:10:23」は保存できません。記ﾅｼ、失格、途棄、棄権、欠場のいずれかを入力して"
            "ください。");
  EXPECT_EQ(stored("SELECT [レーン] || '/' || IFNULL([記録], '-') || '/' || IFNULL([失格棄権], '-')"
                   " FROM [マスタ_トラック記録] WHERE [種目ID] = 40 AND [画面表示順] = 1"),
            "2/-/-");
  EXPECT_EQ(Shown(*w, 5, rc::kStatus), "");
  EXPECT_EQ(g.Row(), 5);
  EXPECT_EQ(g.Col(), rc::kStatus) << "the cursor waits where the refused text was typed";
  // Typed where it belongs, the time is stored; a status word in 失棄 is taken.
  StartAt(*w, 5, rc::kRec);
  keys.Type("2:10:23\r");
  KeyQueue::Drain();
  StartAt(*w, 6, rc::kStatus);
  keys.Type("dnf\r");
  KeyQueue::Drain();
  EXPECT_EQ(stored("SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = 40 AND"
                   " [画面表示順] = 1"),
            "21023");
  EXPECT_EQ(stored("SELECT [失格棄権] FROM [マスタ_トラック記録] WHERE [種目ID] = 40 AND"
                   " [画面表示順] = 2"),
            "途棄");

  // The field grid's 失棄: status words as they are typed, and a word that names none.
  Select(*w, "C5000030");
  const int sk = g.ColIndex("SK");
  ASSERT_GE(sk, 0);
  const struct {
    const char* typed;
    const char* stored;
    size_t messages;
  } cases[] = {{"DQ", "失格", 1}, {"S", "失格", 1}, {"xyz", "(null)", 2}};
  for (int i = 0; i < 3; ++i) {
    StartAt(*w, 5 + i, sk);
    keys.Type(QString::fromUtf8(cases[i].typed) + "\r");
    KeyQueue::Drain();
    EXPECT_EQ(stored(("SELECT [失格棄権] FROM [マスタ_フィールド] WHERE [種目ID] = 30 AND"
                      " [試技順] = " +
                      std::to_string(i + 1))
                         .c_str()),
              cases[i].stored)
        << cases[i].typed;
    EXPECT_EQ(prompter.messages.size(), cases[i].messages) << cases[i].typed;
  }
  EXPECT_EQ(prompter.messages.back().text,
            "失棄「xyz」は保存できません。記ﾅｼ、失格、途棄、棄権、欠場のいずれかを入力して"
            "ください。");
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// The round tabs from the keyboard, from the grid and from the explorer alike: Ctrl+Tab and
// Ctrl+PgDn to the next, Ctrl+Shift+Tab and Ctrl+PgUp to the one before, round the strip. A bib
// still open in its cell is stored in the round it was typed in. エントリー/記録入力切替 opens
// the other view on the round shown (an overall tab's round).
TEST_F(KeyboardGridTest, CtrlTabWalksTheRoundTabsAndTheSwitchKeepsTheRound) {
  namespace rc = ryvale::views::result_col;
  {
    ryvale::Database db(file_);
    db.Execute(
        "UPDATE [マスタ_実施競技] SET [組数1] = 1, [レーン数1] = 8, [ラウンド呼称1] = '決勝'"
        " WHERE [ID] = 15");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 1, 0, 1, 8));
    db.Execute("UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + [レーン] WHERE [種目ID] = 15");
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000015");
  const auto shown = [&] {
    const std::string tab =
        w->tabRound->tabData(w->tabRound->currentIndex()).toString().toStdString();
    EXPECT_EQ(w->Editor().view.RoundTabKey, tab) << "the grid draws the tab selected";
    return tab;
  };
  ASSERT_EQ(w->tabRound->count(), 4);
  ASSERT_EQ(shown(), "K0");
  StartAt(*w, 5, rc::kNumber);
  KeyQueue keys;
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    const char* tab;
  } steps[] = {
      {Qt::Key_Tab, Qt::ControlModifier, "K1"},
      {Qt::Key_PageDown, Qt::ControlModifier, "S0"},
      {Qt::Key_PageDown, Qt::ControlModifier, "S1"},
      {Qt::Key_Tab, Qt::ControlModifier, "K0"},
      {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "S1"},
      {Qt::Key_PageUp, Qt::ControlModifier, "S0"},
      {Qt::Key_PageUp, Qt::ControlModifier, "K1"},
  };
  for (const auto& s : steps) {
    keys.Press(s.key, s.mods);
    KeyQueue::Drain();
    EXPECT_EQ(shown(), s.tab);
    EXPECT_EQ(PaneOfFocus(*w), "grid") << s.tab;
  }
  w->treExplorer->setFocus();
  keys.Press(Qt::Key_Tab, Qt::ControlModifier);
  KeyQueue::Drain();
  EXPECT_EQ(shown(), "S0");
  EXPECT_EQ(PaneOfFocus(*w), "explorer");
  keys.Press(Qt::Key_PageUp, Qt::ControlModifier);
  keys.Press(Qt::Key_PageUp, Qt::ControlModifier);
  KeyQueue::Drain();
  ASSERT_EQ(shown(), "K0");

  // A bib left open in its cell goes into the heat it was typed in, and the final is shown.
  StartAt(*w, 5, rc::kNumber);
  keys.Type("103");
  keys.Press(Qt::Key_Tab, Qt::ControlModifier);
  KeyQueue::Drain();
  EXPECT_EQ(shown(), "K1");
  ryvale::Database check(file_);
  EXPECT_EQ(check.QueryInt("SELECT [レーン] FROM [マスタ_トラック記録] WHERE [種目ID] = 15 AND"
                           " [ラウンド] = 0 AND [組] = 1 AND [画面表示順] = 1"),
            std::optional<int64_t>(3));

  // The switch between entries and results stays on the round shown.
  QAction* change = w->Commands().Item("mnuViewChange");
  const struct {
    const char* from;
    const char* node;
    const char* tab;
  } switches[] = {{"K1", "C2000015", "K1"},
                  {"K1", "C4000015", "K1"},
                  {"S0", "C2000015", "K0"},
                  {"K0", "C4000015", "K0"}};
  for (const auto& sw : switches) {
    for (int i = 0; i < w->tabRound->count(); ++i) {
      if (w->tabRound->tabData(i).toString().toStdString() == sw.from) {
        w->tabRound->setCurrentIndex(i);
      }
    }
    Settle();
    ASSERT_EQ(shown(), sw.from);
    change->trigger();
    Settle();
    EXPECT_EQ(w->Nav().CurrentNodeKey(), sw.node) << sw.from;
    EXPECT_EQ(shown(), sw.tab) << sw.from << " to " << sw.node;
  }
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// Back on a round tab, by the keys or by clicks on the tabs, the cursor is on the cell it left
// there, so that the bib typed next goes where the operator left off. A bib typed into the place
// column, which takes two digits, is refused and named with the keys after it, never stored cut
// short; so is a time typed into the wind grid's three digits (21.13 is no wind 21.1).
TEST_F(KeyboardGridTest, BackOnARoundTabTheCursorIsOnTheCellItLeft) {
  namespace rc = ryvale::views::result_col;
  ryvale::Database(file_).Execute(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + [レーン] WHERE [種目ID] = 15");
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000015");
  ASSERT_EQ(w->tabRound->count(), 2);
  const auto click = [&](int tab) {
    const QRect r = w->tabRound->tabRect(tab);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(t, r.center(), w->tabRound->mapToGlobal(r.center()), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w->tabRound, &e);
    }
  };
  const auto place = [&](int row, const char* column) {
    return ryvale::Database(file_).QueryInt(
        std::string("SELECT [") + column +
            "] FROM [マスタ_トラック記録] WHERE [種目ID] = 15 AND"
            " [ラウンド] = 0 AND [組] = 1 AND [画面表示順] = ?",
        row);
  };
  KeyQueue keys;
  const struct {
    const char* name;
    std::function<void()> there, back;
    const char* bib;
    int lane;
  } ways[] = {
      {"Ctrl+PgDn and Ctrl+PgUp", [&] { keys.Press(Qt::Key_PageDown, Qt::ControlModifier); },
       [&] { keys.Press(Qt::Key_PageUp, Qt::ControlModifier); }, "102\r", 2},
      {"clicks on the tabs", [&] { click(1); }, [&] { click(0); }, "107\r", 7},
  };
  for (size_t i = 0; i < std::size(ways); ++i) {
    SCOPED_TRACE(ways[i].name);
    const int row = 5 + static_cast<int>(i);
    StartAt(*w, row, rc::kNumber);
    ways[i].there();
    KeyQueue::Drain();
    ASSERT_EQ(w->Editor().view.RoundTabKey, "S0");
    ways[i].back();
    KeyQueue::Drain();
    ASSERT_EQ(w->Editor().view.RoundTabKey, "K0");
    EXPECT_EQ(w->Editor().vsgGrid(0).Row(), row);
    EXPECT_EQ(w->Editor().vsgGrid(0).Col(), rc::kNumber);
    EXPECT_EQ(PaneOfFocus(*w), "grid");
    keys.Type(QString::fromUtf8(ways[i].bib));
    KeyQueue::Drain();
    EXPECT_EQ(place(row - 4, "レーン"), std::optional<int64_t>(ways[i].lane));
    EXPECT_EQ(place(row - 4, "着順"), std::optional<int64_t>(row - 4));
  }
  EXPECT_TRUE(prompter.messages.empty());

  StartAt(*w, 7, rc::kChaku);
  keys.Type("102\r104\r");
  KeyQueue::Drain();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(
      prompter.messages[0].text,
      "着「102」は保存できません。数字は2桁までです。\n\n入力しなかった後続のキー: 104 Enter");
  EXPECT_EQ(place(3, "着順"), std::optional<int64_t>(3));
  EXPECT_EQ(w->Editor().vsgGrid(0).Row(), 7);

  prompter.messages.clear();
  ryvale::gui::GridView* wind = w->vsgGrid1;
  wind->setFocus();
  wind->setCurrentIndex(wind->IndexOf(w->Editor().vsgGrid(1).FixedRows(),
                                      ryvale::views::wind_col::kWind));
  Settle();
  keys.Type("2113\r");
  KeyQueue::Drain();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, "風「2113」は保存できません。数字は3桁までです。");
  EXPECT_EQ(ryvale::Database(file_).QueryInt("SELECT [風] FROM [マスタ_トラック風] WHERE"
                                             " [種目ID] = 15 AND [ラウンド] = 0 AND [組] = 1"),
            std::nullopt);
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// After 種目設定 has made an event from a click in the relay runner grid, which the new view
// hides, the bibs typed next land in the new view's first entries.
TEST_F(KeyboardGridTest, ANewEventsViewTakesTheBibsTypedAfterItsDialog) {
  AddRelay();
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C2000017");
  ASSERT_TRUE(w->vsgGrid1->isVisible());
  const QRect cell = w->vsgGrid1->visualRect(w->vsgGrid1->IndexOf(5, 3));
  // The window system gives a clicked widget the focus before the click itself.
  w->vsgGrid1->setFocus(Qt::MouseFocusReason);
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(t, cell.center(), w->vsgGrid1->viewport()->mapToGlobal(cell.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->vsgGrid1->viewport(), &click);
  }
  Settle();
  ASSERT_EQ(PaneOfFocus(*w), "side grid");

  ryvale::test::WhenModal<Frm2010>([](Frm2010& d) {
    d.cboBumon->lineEdit()->setText(QString::fromUtf8("女子"));
    const int event = d.cboShumoku->findText("400m");
    ASSERT_GE(event, 0);
    d.cboShumoku->setCurrentIndex(event);
    emit d.cboShumoku->activated(event);
    d.cboCmpt->setCurrentIndex(d.cboCmpt->findText(QString::fromUtf8("高校")));
    d.txtKumi[0]->setText("1");
    d.txtLanes[0]->setText("8");
    d.cmdOK->click();
  });
  w->Commands().Item("mnuInsertEvent")->trigger();
  // The window manager gives the main window back its activation once the dialog has gone.
  w->activateWindow();
  Settle();
  ASSERT_EQ(w->Nav().CurrentNodeKey().substr(0, 2), "C2") << "the new event's entries";
  EXPECT_EQ(PaneOfFocus(*w), "grid");
  KeyQueue keys;
  keys.Type("101\r102\r103\r104\r105\r106\r107\r108\r");
  KeyQueue::Drain();
  ryvale::Database check(file_);
  EXPECT_EQ(check.QueryText("SELECT GROUP_CONCAT([ナンバー], ',') FROM (SELECT e.[ナンバー]"
                            " FROM [マスタ_エントリー] e JOIN [マスタ_実施競技] m"
                            " ON m.[ID] = e.[種目ID] WHERE m.[部門名] = '女子' AND"
                            " e.[ラウンド] = 0 ORDER BY e.[組], e.[レーン])"),
            std::optional<std::string>("101,102,103,104,105,106,107,108"));
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// A command that shows another view from the explorer gives that view's first cell that takes
// typing the focus, so that what is typed next lands there and not in the explorer's search.
TEST_F(KeyboardGridTest, ACommandThatShowsAViewGivesItsFirstTypingCellTheFocus) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  KeyQueue keys;
  // Alt and the menu's letter, then the item's letter in the menu that drops down.
  const auto menu = [&](Qt::Key bar, Qt::Key item) {
    keys.Press(bar, Qt::AltModifier);
    KeyQueue::Drain();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "Alt+" << QKeySequence(bar).toString().toStdString();
    QKeyEvent press(QEvent::KeyPress, item, Qt::NoModifier, QKeySequence(item).toString());
    QApplication::sendEvent(popup, &press);
    Settle();
  };
  struct Case {
    const char* name;
    const char* from;
    Qt::Key bar, item;
    std::function<void()> dialog;  // answers the dialog the command opens, if any
    std::string view_head;
  };
  const Case cases[] = {
      {"追加 → 競技者マスタ", "C2000015", Qt::Key_I, Qt::Key_C,
       [] {
         ryvale::test::WhenModal<Frm1020>([](Frm1020& d) {
           d.txtCmptName->setText(QString::fromUtf8("中学"));
           d.cmdOK->click();
         });
       },
       "C1"},
      {"表示 → エントリー/記録入力切替", "C4000016", Qt::Key_V, Qt::Key_C, {}, "C2"},
  };
  for (const Case& c : cases) {
    Select(*w, c.from);
    w->treExplorer->setFocus();
    Settle();
    ASSERT_EQ(PaneOfFocus(*w), "explorer") << c.name;
    if (c.dialog) c.dialog();
    menu(c.bar, c.item);
    w->activateWindow();
    Settle();
    ASSERT_EQ(w->Nav().CurrentNodeKey().substr(0, 2), c.view_head) << c.name;
    EXPECT_EQ(PaneOfFocus(*w), "grid") << c.name;
    const ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
    EXPECT_EQ(g.Col(), ryvale::editing::FirstTypingCol(g)) << c.name;
    EXPECT_EQ(g.Row(), g.FixedRows()) << c.name;
  }
  // The new master takes a competitor typed at once, each field in its column.
  Select(*w, "C2000015");
  w->treExplorer->setFocus();
  ryvale::test::WhenModal<Frm1020>([](Frm1020& d) {
    d.txtCmptName->setText(QString::fromUtf8("一般"));
    d.cmdOK->click();
  });
  menu(Qt::Key_I, Qt::Key_C);
  w->activateWindow();
  Settle();
  keys.Type(QString::fromUtf8("301\t山田太郎\tヤマダタロウ\r"));
  KeyQueue::Drain();
  ryvale::Database check(file_);
  EXPECT_EQ(check.QueryText("SELECT d.[ナンバー] || '/' || d.[競技者名] || '/' || d.[競技者名カナ]"
                            " FROM [マスタ_競技者詳細] d JOIN [マスタ_競技者M名称] m"
                            " ON m.[ID] = d.[マスタID] WHERE m.[マスタ名称] = '一般'"),
            std::optional<std::string>("301/山田太郎/ヤマダタロウ"));
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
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
