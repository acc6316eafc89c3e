// A soak of the real main window: a seeded run of actions an operator does with the keyboard and
// the mouse on the real widgets (cells of the results grid, the wind grid and a relay's runner
// grid, round tabs, the wheel, F6, the explorer, the toolbar, the heat/lane checker, the
// competitor list window, menus by Alt and by command, 種目設定 and 印刷 opened and cancelled, F5,
// the close and the meet opened again), each typing a bib, a time, a lane, a status, a wind, a
// mark or a runner into a cell of a 200m, a 4x400mR, its entries or a long jump and leaving it one
// way, or clicking a lane off and on again in the checker. After every action the file is read:
// what was typed stands on the row it was typed on, or was named in a box; Escape stores nothing;
// a dialog cancelled stores nothing; no error box came; a lane clicked off and on leaves its heat
// as it was; what a save set aside for an athlete is still in the file or came back with him.
// A failing run prints its seed, the fewest of its actions that still fail and the command that
// replays them.
//
//   make window-soak                                   # a run from the clock, 200 actions
//   make window-soak WINDOW_SOAK_SEED=7 WINDOW_SOAK_ACTIONS=300 WINDOW_SOAK_RUNS=6  # seeds 7-12
//   WINDOW_SOAK_REPLAY='C4000016 K0 2 NUMBER 103 checker; ...' QT_QPA_PLATFORM=offscreen
//     build/ryvale_gui_tests --gtest_filter=WindowSoak.Run

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/database.h"
#include "core/entry_slots.h"
#include "gui/app/main_window.h"
#include "gui/key_queue.h"
#include "gui/views/competitor_list_window.h"
#include "gui/window_test_support.h"
#include "support/scripted_prompter.h"
#include "views/athlete_rows.h"
#include "views/heat_checker.h"
#include "views/main_views.h"
#include "views/relay_entry_grid.h"
#include "views/track_result_view.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::test::ClickAt;
using ryvale::test::KeyQueue;
using ryvale::test::Settle;

// One action: a cell of a view typed into, then left one way; or a lane of the checker clicked
// off and on (column CHECKER, the lane typed, way offon).
struct Action {
  std::string node;    // C4000016 (200m), C4000021 (relay), C2000021 (relay entries), C5000031
  std::string tab;     // the round tab typed on ("K0", "K2"; the field's first tab "F0")
  int place = 1;       // the row: place (screen order), trial order, heat (WIND), leg (RUNNER)
  std::string column;  // NUMBER, LANE, REC, SK, WIND, RUNNER, CHECKER
  std::string typed;
  std::string way;  // see kWays
  std::string Text() const {
    return node + " " + tab + " " + std::to_string(place) + " " + column + " " + typed + " " + way;
  }
  // The wind grid and the runner grid are the view's second grid.
  int Grid() const { return column == "WIND" || column == "RUNNER" ? 1 : 0; }
};

const std::vector<std::string> kWays = {
    "enter", "tab",  "click", "roundtab", "wheel", "f6",      "explorer",    "entry", "checker",
    "f5",    "menu", "close", "escape",   "list",  "altmenu", "eventdialog", "print"};

std::vector<Action> Parse(const std::string& text) {
  std::vector<Action> out;
  std::stringstream all(text);
  std::string one;
  while (std::getline(all, one, ';')) {
    std::stringstream in(one);
    Action a;
    if (in >> a.node >> a.tab >> a.place >> a.column >> a.typed >> a.way) out.push_back(a);
  }
  return out;
}

std::string Joined(const std::vector<Action>& actions) {
  std::string out;
  for (const Action& a : actions) out += (out.empty() ? "" : "; ") + a.Text();
  return out;
}

// An action drawn for a seed: which event, row, column, what is typed and the way out.
Action Draw(std::mt19937& rng) {
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::vector<std::string> statuses = {"失格", "欠場", "棄権"};
  Action a;
  const int event = pick(6);
  a.place = 1 + pick(8);
  a.way = kWays[static_cast<size_t>(pick(static_cast<int>(kWays.size())))];
  if (event == 0) {
    a.node = "C4000016";
    a.tab = pick(3) == 0 ? "K2" : "K0";
    const int kind = pick(5);
    if (kind <= 1) {
      a.column = "NUMBER";
      a.typed = std::to_string(101 + pick(8));
    } else if (kind == 2) {
      a.column = "SK";
      a.typed = statuses[static_cast<size_t>(pick(3))];
    } else if (kind == 3 && pick(2) == 0) {
      a.column = "WIND";
      a.place = 1;
      a.typed = std::to_string(pick(50) - 20);
    } else {
      a.column = "REC";
      a.typed = std::to_string(2000 + pick(400));
    }
  } else if (event == 1) {
    a.node = "C4000021";
    a.tab = "K0";
    const int kind = pick(5);
    if (kind <= 1) {
      a.column = "LANE";
      a.typed = std::to_string(1 + pick(8));
    } else if (kind == 2) {
      a.column = "SK";
      a.typed = statuses[static_cast<size_t>(pick(3))];
    } else {
      a.column = "REC";
      a.typed = std::to_string(3100 + pick(400));
    }
  } else if (event == 2) {
    a.node = "C5000031";
    a.tab = "F0";
    a.place = 1 + pick(4);
    a.column = "REC";
    a.typed = std::to_string(600 + pick(200));
  } else if (event == 3) {
    a.node = "C2000021";
    a.tab = "K0";
    a.place = 1 + pick(4);
    a.column = "RUNNER";
    a.typed = std::to_string(401 + pick(99));
  } else {
    a.node = pick(3) == 0 ? "C4000021" : "C4000016";
    a.tab = a.node == "C4000016" && pick(3) == 0 ? "K2" : "K0";
    a.place = 1;
    a.column = "CHECKER";
    a.typed = std::to_string(1 + pick(8));
    a.way = "offon";
  }
  return a;
}

// What a run did: actions played by way, and the invariants checked.
struct Tally {
  std::map<std::string, int> ways;
  std::map<std::string, int> checks;
  int actions = 0;
};

class WindowSoak : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    Database db = Prepare(3000);
    ryvale::test::AddHighSchoolMaster(db);
    // The 200m with its wind measured: the wind grid beside the results.
    ryvale::test::AddHeatAndFinal(db, 16, 1, "200m", 100);
    db.Execute("UPDATE [マスタ_実施競技] SET [風計測] = 1 WHERE [ID] = 16");
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [風計測], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0])"
        " VALUES (21, 2, '男子', '4x400mR', 1, 0, 0, 3, 1, 8, '決勝')");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (21)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 21, 0, 1, 1, 8));
    db.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = 'チーム' || [レーン] WHERE [種目ID] = 21");
    // Six of each heat run: lanes 1-6 placed in their order, in times a tenth apart.
    for (const int event : {16, 21}) {
      db.Execute(
          "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順],"
          " [記録] = ? + 10 * [画面表示順] WHERE [種目ID] = ? AND [ラウンド] = 0 AND"
          " [画面表示順] <= 6",
          event == 16 ? 2100 : 3200, event);
    }
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [風計測], [使用マスタID]) VALUES (31, 3, '男子', '走幅跳', 2, 0, 0, 3)");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (31)");
    for (int order = 1; order <= 4; ++order) {
      db.Execute(
          "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
          " [マスタ外]) VALUES (31, ?, ?, ?, '東高校', 1)",
          order, 300 + order, "跳躍" + std::to_string(order));
    }
    db.Close();
    fs::copy_file(file_, fresh_);
    fs::copy_file(env_.program_folder / "QUARLE.ini", fresh_settings_);
  }

  static int Round(const Action& a) { return a.tab == "K2" ? 2 : 0; }
  static int EventOf(const Action& a) { return std::stoi(a.node.substr(2)); }

  // The value the row holds in the column typed, as stored ("" for none).
  std::string StoredAt(const Action& a) {
    Database db(file_);
    std::optional<std::string> v;
    if (a.node == "C5000031") {
      v = db.QueryText(
          "SELECT [記録] FROM [マスタ_フィールド] WHERE [種目ID] = 31 AND [試技順] = ?", a.place);
    } else if (a.column == "RUNNER") {
      // The first team's runners: the team grid's cursor stays on its row.
      v = db.QueryText("SELECT [ナンバー" + std::to_string(a.place) +
                       "] FROM [マスタ_Rエントリー] WHERE [種目ID] = 21 AND [ラウンド] = 0 AND"
                       " [組] = 1 AND [レーン] = 1");
    } else if (a.column == "WIND") {
      v = db.QueryText(
          "SELECT [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?",
          EventOf(a), Round(a), a.place);
    } else {
      const std::string column = a.column == "REC"  ? "記録"
                                 : a.column == "SK" ? "失格棄権"
                                                    : "レーン";
      v = db.QueryText("SELECT [" + column +
                           "] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ? AND"
                           " [画面表示順] = ?",
                       EventOf(a), Round(a), a.place);
    }
    return v.value_or("");
  }
  // What the typed text stores as: a bib its lane, a wind its tenths, anything else itself.
  static std::string Meant(const Action& a) {
    if (a.column == "NUMBER") return std::to_string(std::stoi(a.typed) % 100);
    if (a.column == "WIND") return std::to_string(std::stoi(a.typed));
    return a.typed;
  }
  // Every row of heat 1 of the round, in screen order: lane, place, time, status, remark.
  std::string Heat(const Action& a) {
    Database db(file_);
    std::string out;
    ryvale::Statement st = db.Prepare(
        "SELECT IFNULL([レーン], '-'), IFNULL([着順], '-'), IFNULL([記録], '-'),"
        " IFNULL([失格棄権], '-'), IFNULL([備考], '-') FROM [マスタ_トラック記録]"
        " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = 1 ORDER BY [画面表示順], [ID]");
    st.BindAll(EventOf(a), Round(a));
    while (st.Step()) {
      out += st.Text(0) + ":" + st.Text(1) + ":" + st.Text(2) + ":" + st.Text(3) + ":" +
             st.Text(4) + " ";
    }
    return out;
  }
  // Whether the lane stands on one row of heat 1 alone, with a lane on every row above it: the
  // checker then puts it back on that row. (A lane on two rows is taken off one at each click.)
  bool OnFirstFreeRowWhenOff(const Action& a) {
    Database db(file_);
    ryvale::Statement st = db.Prepare(
        "SELECT [レーン] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ? AND"
        " [組] = 1 ORDER BY [画面表示順], [ID]");
    st.BindAll(EventOf(a), Round(a));
    int holders = 0;
    bool free_above = false, judged = false;
    while (st.Step()) {
      if (st.IsNull(0)) {
        free_above = free_above || holders == 0;
      } else if (std::to_string(st.Int64(0)) == a.typed) {
        judged = ++holders == 1 && !free_above;
      }
    }
    return judged && holders == 1;
  }
  // The settings of the events and of the meet, which a dialog cancelled leaves alone.
  std::string Settings() {
    Database db(file_);
    std::string out;
    for (const char* sql : {"SELECT * FROM [マスタ_実施競技] ORDER BY [ID]",
                            "SELECT * FROM [マスタ_プロパティ] ORDER BY [プロパティ名], [値]"}) {
      ryvale::Statement st = db.Prepare(sql);
      while (st.Step()) {
        for (int c = 0; c < st.ColumnCount(); ++c) out += st.Text(c) + "|";
        out += "\n";
      }
    }
    return out;
  }
  // What the file holds set aside: (event, round, heat, athlete) with what it holds.
  using Held = std::tuple<int64_t, int, int64_t, std::string>;
  std::map<Held, std::string> HeldAside() {
    Database db(file_);
    std::map<Held, std::string> held;
    ryvale::Statement st = db.Prepare(
        "SELECT [種目ID], [ラウンド], [組], [選手], IFNULL([失格棄権], '') FROM [保留_組外選手]");
    while (st.Step()) held[{st.Int64(0), st.Int(1), st.Int64(2), st.Text(3)}] = st.Text(4);
    return held;
  }
  // The statuses standing on rows of nobody, by row: one is for whoever is typed onto it next.
  std::map<int64_t, std::string> NobodysStatuses() {
    Database db(file_);
    std::map<int64_t, std::string> out;
    ryvale::Statement st = db.Prepare(
        "SELECT [ID], [失格棄権] FROM [マスタ_トラック記録] WHERE [レーン] IS NULL AND"
        " IFNULL([失格棄権], '') <> ''");
    while (st.Step()) out[st.Int64(0)] = st.Text(1);
    return out;
  }
  // One held aside before, neither held now nor back on a row of his heat with his status:
  // lost. He may come back with the status the action typed on his row (`typed_on`) or one that
  // stood on the row of nobody he was put on (`nobodys`) instead.
  std::string LostAside(const std::map<Held, std::string>& before, std::optional<int64_t> typed_on,
                        const std::map<int64_t, std::string>& nobodys) {
    const std::map<Held, std::string> now = HeldAside();
    Database db(file_);
    for (const auto& [h, status] : before) {
      if (now.count(h)) continue;
      const auto& [event, round, heat, athlete] = h;
      bool back = false;
      for (const auto& [id, who] :
           ryvale::views::HeatAthletes(db, event == 21, event, round, heat)) {
        if (who != athlete) continue;
        back = true;
        const std::string has =
            db.QueryText("SELECT IFNULL([失格棄権], '') FROM [マスタ_トラック記録] WHERE [ID] = ?",
                         id)
                .value_or("");
        const auto row = nobodys.find(id);
        if (!status.empty() && has != status && typed_on != id &&
            !(row != nobodys.end() && row->second == has))
          return athlete + " (back without his " + status + ")";
      }
      if (!back) return athlete;
    }
    return {};
  }

  // The view and round of the action, by the mouse as the operator reaches them: a cell an
  // earlier action left open is then saved or named on its own view.
  void Reach(Frm0000& w, const Action& a) {
    if (w.Nav().CurrentNodeKey() != a.node) {
      const QRect r = w.treExplorer->NodeRect(a.node);
      if (r.isEmpty()) {
        ADD_FAILURE() << a.node << " is not shown in the explorer";
        Select(w, a.node.c_str());
      } else {
        ClickAt(w.treExplorer->viewport(), r.center());
      }
    }
    ChooseTab(w, a.tab);
    if (a.column == "RUNNER" && w.Editor().vsgGrid(0).Row() != 5) {
      // The first team's runners in the second grid.
      ClickCell(w.vsgGrid0, 5, ryvale::views::relay_col::kTeam);
    }
  }
  static bool ChooseTab(Frm0000& w, const std::string& key) {
    for (int i = 0; i < w.tabRound->count(); ++i) {
      if (w.tabRound->tabData(i).toString().toStdString() != key) continue;
      if (w.tabRound->currentIndex() != i) ClickAt(w.tabRound, w.tabRound->tabRect(i).center());
      return true;
    }
    return false;
  }
  static void ClickCell(ryvale::gui::GridView* v, int row, int col) {
    static_cast<QAbstractItemView*>(v)->scrollTo(v->IndexOf(row, col));
    ClickAt(v->viewport(), v->visualRect(v->IndexOf(row, col)).center());
  }
  // A click on heat 1's lane `lane` in the checker; false where the view shows none.
  static bool ClickChecker(Frm0000& w, const std::string& lane) {
    namespace cc = ryvale::views::checker_col;
    if (!w.vsgChecker->isVisible()) return false;
    ryvale::editing::GridModel& c = w.Views().track().checker();
    for (int r = c.FixedRows(); r < c.Rows(); ++r) {
      if (c.TextMatrix(r, cc::kGroup) != "1組" || c.TextMatrix(r, cc::kLane) != lane) continue;
      const QModelIndex at = w.vsgChecker->model()->index(r - c.FixedRows(), cc::kLane);
      ClickAt(w.vsgChecker->viewport(), w.vsgChecker->visualRect(at).center());
      return true;
    }
    return false;
  }
  // Answers the dialog the command brings up, by Escape or by a click on its キャンセル, and
  // stops looking for one once the command is done (it may bring none).
  static void CancelTheDialog(bool by_escape, std::shared_ptr<bool> done) {
    QTimer::singleShot(10, [by_escape, done] {
      if (*done) return;
      QWidget* d = QApplication::activeModalWidget();
      if (!d) {
        CancelTheDialog(by_escape, done);
        return;
      }
      if (!by_escape) {
        for (QPushButton* b : d->findChildren<QPushButton*>()) {
          if (b->isVisible() && b->text().contains(QString::fromUtf8("キャンセル"))) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
          }
        }
      }
      QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
  }

  // Plays one action on the window (made anew when the action closed it); false with `why` when
  // an invariant broke after it.
  bool Play(std::unique_ptr<Frm0000>& w, const Action& a, std::string& why) {
    ryvale::test::ScriptedPrompter prompter;
    prompter.message_answers.assign(20, ryvale::MsgAnswer::kNo);
    prompter.ExpectErrorBoxes();  // judged below, with the action that brought one
    if (!w) w = Open();
    // Back from the competitor list window: the window manager gives the main window the
    // keyboard at the click on it.
    if (!w->isActiveWindow()) {
      QApplication::setActiveWindow(w.get());
      Settle();
    }
    Reach(*w, a);
    ++tally_.actions;
    ++tally_.ways[a.way];
    const std::map<Held, std::string> held_before = HeldAside();
    const std::map<int64_t, std::string> nobodys = NobodysStatuses();
    if (a.column == "CHECKER") return OffAndOn(*w, a, prompter, held_before, nobodys, why);

    ryvale::editing::GridModel& g = w->Editor().vsgGrid(a.Grid());
    const int col = g.ColIndex(a.column == "RUNNER" ? "NUMBER" : a.column);
    const int row = a.column == "RUNNER" ? ryvale::views::member_col::kFirstRunnerRow + a.place - 1
                    : a.column == "WIND" ? g.FixedRows() + a.place - 1
                                         : 5 + a.place - 1;
    if (col < 0 || row >= g.Rows()) {
      why = "no cell " + a.column;
      return false;
    }
    ryvale::gui::GridView* v = a.Grid() ? w->vsgGrid1 : w->vsgGrid0;
    v->setFocus();
    v->setCurrentIndex(v->IndexOf(row, col));
    Settle();
    // Read once the cursor is on the cell: moving it there saves a cell an earlier action left
    // open (a way its view does not offer).
    const std::string before = StoredAt(a);
    const std::string settings_before = Settings();
    KeyQueue keys;
    keys.Type(QString::fromStdString(a.typed));
    KeyQueue::Drain();
    const bool open = v->OpenEditor() != nullptr;
    const bool track = a.node.rfind("C4", 0) == 0;
    if (a.way == "enter") {
      keys.Type("\r");
    } else if (a.way == "tab") {
      keys.Type("\t");
    } else if (a.way == "escape") {
      keys.Press(Qt::Key_Escape);
    } else if (a.way == "click") {
      // Another cell of the grid typed in; the main grid's first row beside a heat's wind.
      if (a.column == "WIND") {
        ClickCell(w->vsgGrid0, 5, w->Editor().vsgGrid(0).ColIndex("REC"));
      } else {
        ClickCell(
            v,
            row == (a.Grid() ? ryvale::views::member_col::kFirstRunnerRow : 5) ? row + 1 : row - 1,
            col);
      }
    } else if (a.way == "roundtab") {
      const std::string other = a.tab == "K0" ? (a.node == "C4000016" ? "K2" : "S0") : "K0";
      if (track && ChooseTab(*w, other)) ChooseTab(*w, a.tab);
      if (a.node == "C5000031" && ChooseTab(*w, "F1")) ChooseTab(*w, a.tab);
      if (a.node == "C2000021" && ChooseTab(*w, "K9")) ChooseTab(*w, a.tab);
    } else if (a.way == "wheel") {
      const QPointF at = w->tabRound->tabRect(0).center();
      QWheelEvent e(at, w->tabRound->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(w->tabRound, &e);
    } else if (a.way == "f6") {
      keys.Press(Qt::Key_F6);
    } else if (a.way == "explorer") {
      const std::string other = a.node == "C4000016" ? "C4000021" : "C4000016";
      const QRect r = w->treExplorer->NodeRect(other);
      if (!r.isEmpty()) ClickAt(w->treExplorer->viewport(), r.center());
    } else if (a.way == "entry") {
      QAction* act = w->Commands().Button("エントリ");
      QWidget* b = w->Commands().toolbar->widgetForAction(act);
      if (b && b->isEnabled()) ClickAt(b, b->rect().center());
    } else if (a.way == "checker") {
      ClickChecker(*w, "8");
    } else if (a.way == "f5") {
      keys.Press(Qt::Key_F5);
    } else if (a.way == "menu") {
      w->Commands().Item("mnuViewRedraw")->trigger();
    } else if (a.way == "list") {
      // The competitor list window opened by its command (once), then a click in its key word.
      auto* list = w->findChild<ryvale::gui::CompetitorListWindow*>("Frm0060");
      if (!list || !list->isVisible()) {
        w->Commands().Item("mnuViewCpt")->trigger();
        Settle();
        list = w->findChild<ryvale::gui::CompetitorListWindow*>("Frm0060");
      }
      if (list && list->isVisible()) ClickAt(list->cboKeyWord, list->cboKeyWord->rect().center());
    } else if (a.way == "altmenu") {
      // Alt+V opens the 表示 menu over the open cell; Escape closes it, then Enter.
      KeyQueue::Drain();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
      Settle();
      for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) {
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        Settle();
      }
      if (qobject_cast<QMenuBar*>(QApplication::focusWidget()))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      Settle();
      keys.Type("\r");
    } else if (a.way == "eventdialog" || a.way == "print") {
      QAction* command =
          w->Commands().Item(a.way == "print" ? "mnuToolPrint" : "mnuSettingPrpEvent");
      if (command->isEnabled()) {
        auto done = std::make_shared<bool>(false);
        CancelTheDialog(a.way == "eventdialog", done);
        command->trigger();
        *done = true;
      }
    } else if (a.way == "close") {
      w->windowHandle()->close();
      Settle();
      w.reset();
      ryvale::app::DBDisConnect();
    }
    KeyQueue::Drain();
    Settle();
    if (w && QApplication::activeModalWidget()) {
      why = "a dialog is still up";
      return false;
    }

    std::string named;
    for (const auto& m : prompter.messages) named += m.text + "\n";
    ++tally_.checks["no error box"];
    if (!prompter.error_boxes.empty()) {
      why = "an error box: " + prompter.error_boxes.front();
      return false;
    }
    const std::string now = StoredAt(a);
    const bool typed_anything = open && a.typed != before;
    if (a.way == "eventdialog" || a.way == "print") {
      ++tally_.checks["a dialog cancelled stores nothing"];
      if (Settings() != settings_before) why = "the dialog cancelled changed the settings";
    }
    // A way this view does not offer (the checker beside the long jump) leaves the cell open, the
    // entry still in it.
    if (w && (w->vsgGrid0->OpenEditor() || w->vsgGrid1->OpenEditor())) return why.empty();
    if (a.way == "escape") {
      ++tally_.checks["Escape stores nothing"];
      if (now != before) why = "Escape stored " + now;
    } else if (typed_anything) {
      ++tally_.checks["typed stands or is named"];
      if (now != Meant(a) && named.find(a.typed) == std::string::npos) {
        // The checker's slot clicked (heat 1, lane 8) takes lane 8 out of the row that holds it.
        const bool lane_8_out = a.way == "checker" &&
                                (a.column == "NUMBER" || a.column == "LANE") && Meant(a) == "8" &&
                                now.empty();
        // A status saved on lane 8's row goes aside with him as the checker takes him off it.
        bool went_aside = false;
        if (a.way == "checker" && a.column == "SK" && now.empty()) {
          for (const auto& [h, status] : HeldAside()) went_aside = went_aside || status == a.typed;
        }
        if (!lane_8_out && !went_aside) {
          why = "typed " + a.typed + ", stored " + (now.empty() ? "nothing" : now) +
                (named.empty() ? ", no box" : ", the boxes: " + named);
        }
      }
    }
    if (why.empty()) {
      std::optional<int64_t> typed_on;
      if (a.column == "SK") {
        typed_on = Database(file_).QueryInt(
            "SELECT [ID] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ? AND"
            " [画面表示順] = ?",
            EventOf(a), Round(a), a.place);
      }
      ++tally_.checks["nothing set aside lost"];
      const std::string lost = LostAside(held_before, typed_on, nobodys);
      if (!lost.empty()) why = "what was set aside for " + lost + " was lost";
    }
    return why.empty();
  }

  // A lane of heat 1 clicked off and on again in the checker, nothing open: where the checker puts
  // it back on the row it took it off, the heat is as it was.
  bool OffAndOn(Frm0000& w, const Action& a, ryvale::test::ScriptedPrompter& prompter,
                const std::map<Held, std::string>& held_before,
                const std::map<int64_t, std::string>& nobodys, std::string& why) {
    // A cell an earlier action left open is finished first, as the operator would before.
    ryvale::gui::GridView* open = w.vsgGrid0->OpenEditor() ? w.vsgGrid0 : w.vsgGrid1;
    if (open->OpenEditor()) {
      KeyQueue keys;
      keys.Type("\r");
      KeyQueue::Drain();
      Settle();
    }
    const bool judged = OnFirstFreeRowWhenOff(a);
    const std::string before = Heat(a);
    if (ClickChecker(w, a.typed)) ClickChecker(w, a.typed);
    KeyQueue::Drain();
    Settle();
    ++tally_.checks["no error box"];
    if (!prompter.error_boxes.empty()) {
      why = "an error box: " + prompter.error_boxes.front();
      return false;
    }
    if (judged) {
      ++tally_.checks["a lane off and on leaves the heat"];
      const std::string after = Heat(a);
      if (after != before) {
        why = "lane " + a.typed + " off and on: the heat was " + before + "and is " + after;
        return false;
      }
    }
    ++tally_.checks["nothing set aside lost"];
    const std::string lost = LostAside(held_before, std::nullopt, nobodys);
    if (!lost.empty()) why = "what was set aside for " + lost + " was lost";
    return why.empty();
  }

  // Plays the actions from the fresh meet; the index of the first that broke, -1 for none.
  int Run(const std::vector<Action>& actions, std::string& why) {
    // What a window closed before remembers (its place, the tabs chosen) is no part of a run.
    fs::copy_file(fresh_, file_, fs::copy_options::overwrite_existing);
    fs::copy_file(fresh_settings_, env_.program_folder / "QUARLE.ini",
                  fs::copy_options::overwrite_existing);
    std::unique_ptr<Frm0000> w;
    int broke = -1;
    // Qt's word for a cell closed twice, which a second save of it may come with.
    static std::vector<std::string>* closed_twice = nullptr;
    std::vector<std::string> warnings;
    closed_twice = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
          if (closed_twice && text.contains("closeEditor"))
            closed_twice->push_back(text.toStdString());
        });
    for (size_t i = 0; i < actions.size() && broke < 0; ++i) {
      if (!Play(w, actions[i], why)) broke = static_cast<int>(i);
      ++tally_.checks["no cell closed twice"];
      if (broke < 0 && !warnings.empty()) {
        why = "a cell closed twice: " + warnings.front();
        broke = static_cast<int>(i);
      }
    }
    qInstallMessageHandler(previous);
    closed_twice = nullptr;
    w.reset();
    ryvale::app::DBDisConnect();
    return broke;
  }

  // The fewest of the actions up to the one that broke that still break the same way: runs of
  // them dropped, halves first, then ever shorter runs down to single actions.
  static std::string Kind(const std::string& why) { return why.substr(0, why.find_first_of(",:")); }
  std::vector<Action> Shrink(std::vector<Action> actions, const std::string& failure) {
    for (size_t run = std::max<size_t>(1, actions.size() / 2);;
         run = std::max<size_t>(1, run / 2)) {
      for (size_t i = 0; i + 1 < actions.size();) {
        // The last action, the one that broke, stays.
        const size_t n = std::min(run, actions.size() - 1 - i);
        std::vector<Action> fewer = actions;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i),
                    fewer.begin() + static_cast<std::ptrdiff_t>(i + n));
        std::string why;
        const int broke = Run(fewer, why);
        if (broke == static_cast<int>(fewer.size()) - 1 && Kind(why) == Kind(failure)) {
          actions = fewer;
        } else {
          i += n;
        }
      }
      if (run == 1) return actions;
    }
  }

  void Soak(uint32_t seed, int count) {
    std::mt19937 rng(seed);
    std::vector<Action> actions;
    for (int i = 0; i < count; ++i) actions.push_back(Draw(rng));
    Check(actions, "WINDOW_SOAK_SEED=" + std::to_string(seed));
  }
  void Check(std::vector<Action> actions, const std::string& name) {
    std::string why;
    const int broke = Run(actions, why);
    if (broke < 0) return;
    actions.resize(static_cast<size_t>(broke) + 1);
    std::cout << name << ": action " << broke + 1 << " (" << actions.back().Text() << "): " << why
              << "\nshrinking..." << std::endl;
    if (std::getenv("WINDOW_SOAK_ALL"))
      std::cout << "WINDOW_SOAK_REPLAY='" << Joined(actions) << "'\n";
    const Tally played = tally_;
    const std::vector<Action> few = Shrink(actions, why);
    tally_ = played;
    ADD_FAILURE() << name << ": action " << broke + 1 << " (" << actions.back().Text()
                  << "): " << why << "\nthe fewest actions that still fail (" << few.size()
                  << "):\n  WINDOW_SOAK_REPLAY='" << Joined(few)
                  << "' QT_QPA_PLATFORM=offscreen build/ryvale_gui_tests"
                     " --gtest_filter=WindowSoak.Run";
  }
  // The totals of the runs played: actions by way, invariants checked.
  void PrintTally() const {
    std::cout << "actions: " << tally_.actions << "\n";
    for (const auto& [way, n] : tally_.ways) std::cout << "  " << way << " " << n << "\n";
    std::cout << "invariants checked:\n";
    for (const auto& [check, n] : tally_.checks) std::cout << "  " << check << " " << n << "\n";
  }

  Tally tally_;
  fs::path fresh_ = dir_.path() / "fresh.qrl";
  fs::path fresh_settings_ = dir_.path() / "fresh.ini";
};

// The short form `make test` plays: three fixed seeds of a few dozen actions.
TEST_F(WindowSoak, ShortRuns) {
  for (const uint32_t seed : {1u, 2u, 3u}) Soak(seed, 40);
}

// The long form (`make window-soak`), or one replay; skipped without them.
TEST_F(WindowSoak, Run) {
  if (const char* replay = std::getenv("WINDOW_SOAK_REPLAY")) {
    Check(Parse(replay), "the replay");
    PrintTally();
    return;
  }
  const char* seed_text = std::getenv("WINDOW_SOAK_SEED");
  const char* count_text = std::getenv("WINDOW_SOAK_ACTIONS");
  if (!seed_text && !count_text) GTEST_SKIP() << "make window-soak runs it";
  const uint32_t seed =
      seed_text && *seed_text
          ? static_cast<uint32_t>(std::stoul(seed_text))
          : static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch() /
                                  std::chrono::seconds(1));
  const int count = count_text && *count_text ? std::stoi(count_text) : 200;
  const char* runs_text = std::getenv("WINDOW_SOAK_RUNS");
  const int runs = runs_text && *runs_text ? std::max(1, std::stoi(runs_text)) : 1;
  for (int r = 0; r < runs; ++r) {
    std::cout << "WINDOW_SOAK_SEED=" << seed + static_cast<uint32_t>(r) << ", " << count
              << " actions" << std::endl;
    Soak(seed + static_cast<uint32_t>(r), count);
  }
  PrintTally();
}

}  // namespace
