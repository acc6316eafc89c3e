// The ways a mouse user and a typist leave a cell of the results grid while typing into it: the
// keys, a click on another cell, a click on a round tab, the wheel over the tabs, and another
// program's window taking the keyboard first. What was typed is saved on its own round, or, when
// another window cut it short, named and never saved from the way out; back on a tab the cursor is
// on the cell it left. Keys in the empty main grid do nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPointingDevice>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "gui/app/main_window.h"
#include "gui/key_queue.h"
#include "gui/window_test_support.h"
#include "support/failing_writes.h"
#include "support/scripted_prompter.h"
#include "views/heat_checker.h"
#include "views/main_views.h"
#include "views/track_result_view.h"

namespace {

using ryvale::Database;
using ryvale::test::ClickAt;
using ryvale::test::KeyQueue;
using ryvale::test::Settle;
namespace rc = ryvale::views::result_col;

// What has the keyboard, for a failure to name.
std::string FocusName() {
  const QWidget* f = QApplication::focusWidget();
  return f ? std::string(f->metaObject()->className()) + " " + f->objectName().toStdString()
           : "nothing";
}

// The grid row of a place in a round of one heat: the column rows, then the places.
constexpr int kFirstPlaceRow = 5;
int RowOf(int place) { return kFirstPlaceRow + place - 1; }

// The men's 400m, 予選 and 決勝 of one heat of eight each: bibs 101-108 in lanes 1-8, lane 4 first
// in 45.12 in both rounds, the rest to come.
class LeavingACellTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    Database db = Prepare(3000);
    ryvale::test::AddHighSchoolMaster(db);
    ryvale::test::AddHeatAndFinal(db, 16, 1, "400m", 100);
  }
  // Place 1 of both rounds is lane 4 in 45.12, the other places empty.
  void FirstPlaceOnly() {
    Database(file_).Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = IIF([画面表示順] = 1, 4, NULL),"
        " [記録] = IIF([画面表示順] = 1, 4512, NULL), [記録詳細] = NULL WHERE [種目ID] = 16");
  }
  // The 4x400mR (event 21), one heat of eight teams チーム1..8 without runners, and the long jump
  // (event 31), four jumpers in trial order.
  static void AddRelayAndLongJump(Database& db) {
    ryvale::test::AddRelayFinal(db, 21, 2, "4x400mR");
    ryvale::test::AddLongJump(db, 31, 3, true);
  }
  // A column of the row of `place` in round 0 (予選) or 2 (決勝).
  std::optional<int64_t> Stored(int round, int place, const std::string& column) {
    return Database(file_).QueryInt("SELECT [" + column +
                                        "] FROM [マスタ_トラック記録] WHERE [種目ID] = 16 AND"
                                        " [ラウンド] = ? AND [画面表示順] = ?",
                                    round, place);
  }
  // The window shows the 予選 results with the cursor on `place` in column col.
  std::unique_ptr<Frm0000> OpenHeats(int place, int col) {
    auto w = Open();
    Select(*w, "C4000016");
    EXPECT_EQ(w->Editor().view.RoundTabKey, "K0");
    ryvale::gui::GridView* v = w->vsgGrid0;
    v->setFocus();
    v->setCurrentIndex(v->IndexOf(RowOf(place), col));
    Settle();
    return w;
  }
  static void ClickCell(Frm0000& w, int place, int col, bool twice = false) {
    ryvale::gui::GridView* v = w.vsgGrid0;
    ClickAt(v->viewport(), v->visualRect(v->IndexOf(RowOf(place), col)).center(), twice);
  }
  static void ClickTab(Frm0000& w, const char* key) {
    for (int i = 0; i < w.tabRound->count(); ++i) {
      if (w.tabRound->tabData(i).toString() != QLatin1String(key)) continue;
      ClickAt(w.tabRound, w.tabRound->tabRect(i).center());
      return;
    }
    ADD_FAILURE() << "no tab " << key;
  }
  // One notch of a mouse wheel over the tabs: down (toward the later tabs) or up.
  static void Wheel(Frm0000& w, bool down) {
    const QPointF at = w.tabRound->tabRect(0).center();
    QWheelEvent e(at, w.tabRound->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.tabRound, &e);
    Settle();
  }
  // As Qt sees another program take the keyboard: no window of the program is active.
  static void AnotherProgramTakesTheKeyboard() {
    QApplication::setActiveWindow(nullptr);
    Settle();
  }
  // The window manager gives the window the keyboard back, as it does at a click on it.
  static void BackToTheProgram(Frm0000& w) {
    QApplication::setActiveWindow(&w);
    Settle();
  }
};

// A bib and a time typed into place 2 of the 予選, left each way an operator leaves a cell. The
// keys, a click on another cell, a click on the 決勝 tab and back and the wheel over the tabs save
// what was typed on the 予選; back on its tab the cursor is on the cell it left, with the keyboard.
// Once another program's window has cut the typing short, nothing of it is stored: the box names
// what was typed so far, to be typed again, at a click or the wheel, and at the keys typed back
// into the cell (the rest of it or the whole again), which it names too and never joins to it.
TEST_F(LeavingACellTest, WhatWasTypedIsSavedOrNamedWhicheverWayTheCellIsLeft) {
  struct Kind {
    const char* name;
    int col;
    const char* whole;   // typed at once
    const char* part;    // typed before another program takes the keyboard
    const char* rest;    // typed once it is back, to finish it
    const char* column;  // where it is stored
    int64_t stored;
    const char* shown;
  };
  const Kind kinds[] = {
      {"a bib", rc::kNumber, "103", "10", "3", "レーン", 3, "103"},
      {"a time", rc::kRec, "4845", "48", "45", "記録", 4845, "48.45"},
  };
  KeyQueue keys;
  struct Way {
    const char* name;
    bool cut_short;  // another program's window takes the keyboard in the middle of typing
    std::function<void(Frm0000&, const Kind&)> leave;
    int place_after;  // where the cursor is afterwards
    bool saved;       // else named and nothing stored
    // The keys typed back into the cell, named with it (never joined to what it held).
    const char* Kind::*keys_named = nullptr;
  };
  const Way ways[] = {
      {"Enter", false,
       [&](Frm0000&, const Kind&) {
         keys.Type("\r");
         KeyQueue::Drain();
       },
       3, true},
      {"Ctrl+PgDn and Ctrl+PgUp", false,
       [&](Frm0000&, const Kind&) {
         keys.Press(Qt::Key_PageDown, Qt::ControlModifier);
         KeyQueue::Drain();
         keys.Press(Qt::Key_PageUp, Qt::ControlModifier);
         KeyQueue::Drain();
       },
       2, true},
      {"a click on place 3", false, [](Frm0000& w, const Kind& k) { ClickCell(w, 3, k.col); }, 3,
       true},
      {"a click on the 決勝 tab and back", false,
       [](Frm0000& w, const Kind&) {
         ClickTab(w, "K2");
         EXPECT_EQ(w.Editor().view.RoundTabKey, "K2");
         ClickTab(w, "K0");
       },
       2, true},
      {"the wheel over the tabs, down and up", false,
       [](Frm0000& w, const Kind&) {
         Wheel(w, true);
         EXPECT_EQ(w.Editor().view.RoundTabKey, "K2");
         Wheel(w, false);
       },
       2, true},
      {"another window, then the rest typed and Enter", true,
       [&](Frm0000& w, const Kind& k) {
         BackToTheProgram(w);
         keys.Type(QString::fromUtf8(k.rest) + "\r");
         KeyQueue::Drain();
       },
       2, false, &Kind::rest},
      {"another window, then the whole typed again and Enter", true,
       [&](Frm0000& w, const Kind& k) {
         BackToTheProgram(w);
         keys.Type(QString::fromUtf8(k.whole) + "\r");
         KeyQueue::Drain();
       },
       2, false, &Kind::whole},
      {"another window, then a click on place 3", true,
       [](Frm0000& w, const Kind& k) {
         BackToTheProgram(w);
         ClickCell(w, 3, k.col);
       },
       3, false},
      {"another window, then a click on the 決勝 tab and back", true,
       [](Frm0000& w, const Kind&) {
         BackToTheProgram(w);
         ClickTab(w, "K2");
         ClickTab(w, "K0");
       },
       2, false},
      {"another window, then the wheel down and up", true,
       [](Frm0000& w, const Kind&) {
         BackToTheProgram(w);
         Wheel(w, true);
         Wheel(w, false);
       },
       2, false},
  };
  for (const Way& way : ways) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(way.name) + ", " + kind.name);
      FirstPlaceOnly();
      ryvale::test::ScriptedPrompter prompter;
      auto w = OpenHeats(2, kind.col);
      keys.Type(QString::fromUtf8(way.cut_short ? kind.part : kind.whole));
      KeyQueue::Drain();
      ASSERT_NE(w->vsgGrid0->OpenEditor(), nullptr);
      if (way.cut_short) AnotherProgramTakesTheKeyboard();
      way.leave(*w, kind);

      const bool saved = way.saved;
      EXPECT_EQ(Stored(0, 2, kind.column),
                saved ? std::optional<int64_t>(kind.stored) : std::nullopt);
      EXPECT_EQ(Stored(2, 2, kind.column), std::nullopt) << "nothing in the 決勝";
      EXPECT_EQ(Stored(0, 1, "記録"), 4512);
      EXPECT_EQ(w->Editor().view.RoundTabKey, "K0");
      EXPECT_EQ(w->vsgGrid0->IndexOf(RowOf(2), kind.col).data().toString().toStdString(),
                saved ? kind.shown : "");
      std::vector<std::string> told;
      for (const auto& m : prompter.messages) told.push_back(m.text);
      std::vector<std::string> named;
      if (!saved) {
        named.push_back(std::string(kind.col == rc::kNumber ? "№" : "記録") + "「" + kind.part +
                        "」は入力の途中でほかのウィンドウに切り替わったため、保存しませんでした。" +
                        (way.keys_named
                             ? std::string("\n\n") + ryvale::editing::kKeysNotEnteredLine +
                                   kind.*way.keys_named + " Enter"
                             : std::string()));
      }
      EXPECT_EQ(told, named);
      EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
      EXPECT_EQ(w->Editor().vsgGrid(0).Row(), RowOf(way.place_after));
      EXPECT_EQ(w->Editor().vsgGrid(0).Col(), kind.col);
      EXPECT_EQ(QApplication::focusWidget(), w->vsgGrid0);
    }
  }
}

// A click on the cell the cursor stands on, then a bib or a time typed at once, just after the
// double-click time (when Qt would wait on the click once more) or once the cell has opened: every
// key reaches that cell, which takes them as typing on any cell takes them (the
// first key replaces what it held). A double click opens the cell with its text.
TEST_F(LeavingACellTest, KeysTypedAfterAClickOnTheCursorsCellAllReachIt) {
  const struct {
    const char* name;
    int place, col;
    const char* typed;
    const char* column;
    int64_t stored;
  } cases[] = {
      {"an empty bib", 2, rc::kNumber, "103\r", "レーン", 3},
      {"a bib held", 1, rc::kNumber, "105\r", "レーン", 5},
      {"a time held", 1, rc::kRec, "4433\r", "記録", 4433},
  };
  const auto opened = [](Frm0000& w) {
    for (int i = 0; i < 500 && !w.vsgGrid0->OpenEditor(); ++i) QTest::qWait(10);
    return w.vsgGrid0->OpenEditor() != nullptr;
  };
  enum When { kAtOnce, kJustAfterTheDoubleClickTime, kOnceOpened };
  KeyQueue keys;
  for (const When when : {kAtOnce, kJustAfterTheDoubleClickTime, kOnceOpened}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", typed " +
                   (when == kAtOnce                        ? "at once"
                    : when == kJustAfterTheDoubleClickTime ? "just after the double-click time"
                                                           : "once the cell has opened"));
      FirstPlaceOnly();
      ryvale::test::ScriptedPrompter prompter;
      auto w = OpenHeats(c.place, c.col);
      ClickCell(*w, c.place, c.col);
      if (when == kJustAfterTheDoubleClickTime) {
        QTest::qWait(QApplication::doubleClickInterval() + 50);
      } else if (when == kOnceOpened) {
        ASSERT_TRUE(opened(*w));
      }
      keys.Type(c.typed);
      KeyQueue::Drain();
      EXPECT_EQ(Stored(0, c.place, c.column), c.stored);
      EXPECT_TRUE(prompter.messages.empty()) << prompter.messages.front().text;
      EXPECT_EQ(w->Editor().vsgGrid(0).Row(), RowOf(c.place + 1));
    }
  }
  FirstPlaceOnly();
  auto w = OpenHeats(1, rc::kRec);
  ClickCell(*w, 1, rc::kRec, true);
  ASSERT_TRUE(opened(*w));
  EXPECT_EQ(ryvale::gui::GridItemDelegate::EditorText(w->vsgGrid0->OpenEditor()), "45.12");
}

// Keys in the main grid while it shows no view (before any node is chosen, and once the meet is
// opened again as the rebuild opens it) do nothing: no box, no error.
TEST_F(LeavingACellTest, KeysInTheEmptyMainGridDoNothing) {
  struct State {
    const char* name;
    std::function<void(Frm0000&)> reach;
  };
  const State states[] = {
      {"before any node is chosen", [](Frm0000&) {}},
      {"the meet opened again after a view",
       [this](Frm0000& w) {
         Select(w, "C4000016");
         ASSERT_TRUE(w.Logic().FileOpen(file_.string()));
         Settle();
       }},
  };
  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
  } presses[] = {
      {"Enter", Qt::Key_Return, {}, ""},
      {"Tab", Qt::Key_Tab, {}, ""},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, ""},
      {"Home", Qt::Key_Home, {}, ""},
      {"Delete", Qt::Key_Delete, {}, ""},
      {"Backspace", Qt::Key_Backspace, {}, ""},
      {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, ""},
      {"a digit and Enter", Qt::Key_1, {}, "1"},
  };
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    ryvale::test::ScriptedPrompter prompter;
    auto w = Open();
    state.reach(*w);
    ASSERT_TRUE(w->vsgGrid0->isVisible());
    ASSERT_EQ(w->Editor().vsgGrid(0).Rows(), 0);
    QApplication::clipboard()->setText("101");
    ClickAt(w->vsgGrid0->viewport(), QPoint(20, 20));
    ASSERT_EQ(QApplication::focusWidget(), w->vsgGrid0);
    for (const auto& p : presses) {
      QTest::keyClick(w->vsgGrid0, static_cast<Qt::Key>(p.key), p.mods);
      if (*p.text) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      Settle();
      EXPECT_TRUE(prompter.error_boxes.empty()) << p.name << ": " << prompter.error_boxes.front();
      EXPECT_TRUE(prompter.messages.empty()) << p.name << ": " << prompter.messages.front().text;
      prompter.error_boxes.clear();
      prompter.messages.clear();
    }
  }
}

// Escape leaves a cell without storing what was typed into it: a bib, a time, and a status,
// whose cell is a list that matches the typed text to one of its words.
TEST_F(LeavingACellTest, EscapeStoresNothingOfWhatWasTyped) {
  const struct {
    const char* name;
    int col;
    const char* typed;
    const char* column;
  } cells[] = {{"a bib", rc::kNumber, "103", "レーン"},
               {"a time", rc::kRec, "4845", "記録"},
               {"a status", rc::kStatus, "失格", "失格棄権"},
               {"a status's first letter", rc::kStatus, "欠", "失格棄権"}};
  KeyQueue keys;
  for (const auto& c : cells) {
    SCOPED_TRACE(c.name);
    FirstPlaceOnly();
    ryvale::test::ScriptedPrompter prompter;
    auto w = OpenHeats(2, c.col);
    keys.Type(QString::fromUtf8(c.typed));
    KeyQueue::Drain();
    ASSERT_NE(w->vsgGrid0->OpenEditor(), nullptr);
    keys.Press(Qt::Key_Escape);
    KeyQueue::Drain();
    EXPECT_EQ(w->vsgGrid0->OpenEditor(), nullptr);
    EXPECT_EQ(Database(file_).QueryText("SELECT [" + std::string(c.column) +
                                        "] FROM [マスタ_トラック記録] WHERE [種目ID] = 16 AND"
                                        " [ラウンド] = 0 AND [画面表示順] = 2"),
              std::nullopt);
    EXPECT_EQ(w->vsgGrid0->IndexOf(RowOf(2), c.col).data().toString(), QString());
    for (const auto& m : prompter.messages) ADD_FAILURE() << m.text;
    EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  }
}

// A status typed and left by a click on another cell is saved and its cell closed once: the
// list's text matched as the keyboard leaves it is no second choice (Qt would report the second
// close of a cell already closed).
TEST_F(LeavingACellTest, AStatusLeftByAClickIsSavedAndClosedOnce) {
  static std::vector<std::string> warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.contains("closeEditor")) warnings.push_back(text.toStdString());
      });
  FirstPlaceOnly();
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenHeats(2, rc::kStatus);
  KeyQueue keys;
  keys.Type(QString::fromUtf8("失格"));
  KeyQueue::Drain();
  ClickCell(*w, 3, rc::kStatus);
  qInstallMessageHandler(previous);
  EXPECT_EQ(Database(file_).QueryText("SELECT [失格棄権] FROM [マスタ_トラック記録] WHERE"
                                      " [種目ID] = 16 AND [ラウンド] = 0 AND [画面表示順] = 2"),
            std::optional<std::string>("失格"));
  EXPECT_EQ(w->Editor().vsgGrid(0).Row(), RowOf(3));
  EXPECT_EQ(warnings, std::vector<std::string>{});
  for (const auto& m : prompter.messages) ADD_FAILURE() << m.text;
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// After each way out of a cell the next entry the operator types goes where he meant it: a bib
// and a time typed into place 2 of the 400m, or a runner's bib into the relay's first runner, are
// saved, then the keys typed next land on the next cell. The running-order buttons and Alt+C
// save the runner typed before they set a leg; Alt, or Alt and a menu's letter, then Escape (a
// menu left, the print dialog cancelled) leave the keyboard on the grid, so that Enter and the
// next time land on place 3; F2 and an arrow in a 失棄 cell only choose in its list: Escape then
// stores nothing, Enter, Tab or a click store the choice.
TEST_F(LeavingACellTest, TheNextEntryGoesWhereTheOperatorMeantAfterEveryWay) {
  {
    Database db(file_);
    AddRelayAndLongJump(db);
    // Runner 3 of team 1 holds the third leg, for 走順クリア to clear.
    db.Execute(
        "UPDATE [マスタ_Rエントリー] SET [ナンバー3] = 113, [競技者名3] = '走者3', [走順3] = 3"
        " WHERE [種目ID] = 21 AND [レーン] = 1");
  }
  FirstPlaceOnly();
  // The meet as it is now, before each case.
  const std::filesystem::path before = dir_.path() / "before.qrl";
  std::filesystem::copy_file(file_, before);
  const auto fresh = [&] {
    ryvale::app::DBDisConnect();
    std::filesystem::copy_file(before, file_, std::filesystem::copy_options::overwrite_existing);
  };
  struct Kind {
    const char* name;
    int col;
    const char *first, *next;  // typed into place 2, then into place 3
    const char* column;        // where they are stored
    int64_t first_stored, next_stored;
  };
  const Kind kinds[] = {
      {"a bib", rc::kNumber, "103", "106", "レーン", 3, 6},
      {"a time", rc::kRec, "4845", "4923", "記録", 4845, 4923},
  };
  KeyQueue keys;
  const auto drain = [] {
    KeyQueue::Drain();
    // A button's key (Alt+C) presses it for a moment before it clicks.
    QTest::qWait(150);
    Settle();
  };
  // The cursor walked by Tab (or Shift+Tab) to column col of its row.
  const auto tab_to = [&](Frm0000& w, int col, bool back) {
    for (int i = 0; i < 8 && w.Editor().vsgGrid(0).Col() != col; ++i) {
      keys.Type(back ? "\b" : "\t");
      KeyQueue::Drain();
    }
    ASSERT_EQ(w.Editor().vsgGrid(0).Col(), col);
  };
  // The next entry typed blind: Enter finishing the cell as the operator believes it open, then
  // the next value and Enter.
  const auto enter_and_next = [&](Frm0000&, const Kind& k) {
    keys.Type(QString("\r") + k.next + "\r");
    drain();
  };
  // The next entry typed after a click on place 3's cell.
  const auto click_and_next = [&](Frm0000& w, const Kind& k) {
    ClickCell(w, 3, k.col);
    keys.Type(QString(k.next) + "\r");
    drain();
  };
  // F2 and Down in place 2's 失棄 (reached by Tab, which saves the entry typed), then `out`.
  const auto status_list = [&](std::function<void(Frm0000&, const Kind&)> out) {
    return [&, out](Frm0000& w, const Kind& k) {
      tab_to(w, rc::kStatus, false);
      keys.Press(Qt::Key_F2);
      keys.Press(Qt::Key_Down);
      KeyQueue::Drain();
      EXPECT_NE(w.vsgGrid0->OpenEditor(), nullptr) << "the list closed at the arrow";
      out(w, k);
    };
  };
  const auto menu = [&](int letter) {
    return [&, letter](Frm0000& w, const Kind& k) {
      if (letter) {
        keys.AltAnd(letter);
      } else {
        keys.Press(Qt::Key_Alt);
      }
      KeyQueue::Drain();
      if (letter) {
        EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "no menu came up";
      }
      keys.Press(Qt::Key_Escape);
      if (letter) keys.Press(Qt::Key_Escape);
      enter_and_next(w, k);
    };
  };
  // The next entry typed at once, as after Enter: the cell left open by a menu or a dialog is not
  // taken up again by it.
  const auto next_at_once = [&](Frm0000&, const Kind& k) {
    keys.Type(QString(k.next) + "\r");
    drain();
  };
  // The print dialog by Ctrl+P (or Alt+T, P), left by Escape, then `then`.
  const auto print = [&](bool by_menu, std::function<void(Frm0000&, const Kind&)> then) {
    return [&, by_menu, then](Frm0000& w, const Kind& k) {
      ryvale::test::WhenAnyModal([](QWidget* d) {
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
      });
      if (by_menu) {
        keys.AltAnd(Qt::Key_T);
        keys.Type("P");
      } else {
        keys.Press(Qt::Key_P, Qt::ControlModifier);
      }
      KeyQueue::Drain();
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
      // The window manager gives the window the keyboard back once the dialog is gone.
      QApplication::setActiveWindow(&w);
      Settle();
      then(w, k);
    };
  };
  struct Way {
    const char* name;
    std::function<void(Frm0000&, const Kind&)> play;  // the way out, then the next entry
    const char* status;                               // what place 2's 失棄 holds afterwards
  };
  const Way ways[] = {
      {"Enter",
       [&](Frm0000&, const Kind& k) {
         keys.Type(QString("\r") + k.next + "\r");
         drain();
       },
       ""},
      {"Alt, Escape", menu(0), ""},
      {"Alt+E, Escape, Escape", menu(Qt::Key_E), ""},
      {"Alt+V, Escape, Escape", menu(Qt::Key_V), ""},
      {"Alt+F, Escape, Escape", menu(Qt::Key_F), ""},
      {"Alt+T, P, Escape in the print dialog", print(true, enter_and_next), ""},
      {"Alt+T, P, Escape in the print dialog, the next entry at once", print(true, next_at_once),
       ""},
      {"Ctrl+P, Escape in the print dialog", print(false, enter_and_next), ""},
      {"Ctrl+P, Escape in the print dialog, the next entry at once", print(false, next_at_once),
       ""},
      {"Alt+E, Escape, Escape, the next entry at once",
       [&](Frm0000& w, const Kind& k) {
         keys.AltAnd(Qt::Key_E);
         KeyQueue::Drain();
         EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "no menu came up";
         keys.Press(Qt::Key_Escape);
         keys.Press(Qt::Key_Escape);
         KeyQueue::Drain();
         EXPECT_NE(w.vsgGrid0->OpenEditor(), nullptr) << "the cell closed under the menu";
         next_at_once(w, k);
       },
       ""},
      // The click closes the menu and goes where it points, as after Alt alone.
      {"Alt+E, a click on place 3",
       [&](Frm0000& w, const Kind& k) {
         keys.AltAnd(Qt::Key_E);
         KeyQueue::Drain();
         EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "no menu came up";
         click_and_next(w, k);
         EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu stayed up";
       },
       ""},
      {"Alt, a click on place 3",
       [&](Frm0000& w, const Kind& k) {
         keys.Press(Qt::Key_Alt);
         KeyQueue::Drain();
         click_and_next(w, k);
       },
       ""},
      {"F2, Down, Escape in 失棄", status_list([&](Frm0000& w, const Kind& k) {
         keys.Press(Qt::Key_Escape);
         KeyQueue::Drain();
         click_and_next(w, k);
       }),
       ""},
      {"F2, Down, Enter in 失棄", status_list([&](Frm0000& w, const Kind& k) {
         keys.Type("\r");
         KeyQueue::Drain();
         click_and_next(w, k);
       }),
       "記ﾅｼ"},
      {"F2, Down, Down, Tab in 失棄", status_list([&](Frm0000& w, const Kind& k) {
         keys.Press(Qt::Key_Down);
         keys.Type("\t");
         KeyQueue::Drain();
         click_and_next(w, k);
       }),
       "失格"},
      {"F2, Down, the wheel over the list, Escape in 失棄",
       status_list([&](Frm0000& w, const Kind& k) {
         QWidget* list = w.vsgGrid0->OpenEditor();
         const QPointF at = list->rect().center();
         QWheelEvent e(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(list, &e);
         EXPECT_NE(w.vsgGrid0->OpenEditor(), nullptr) << "the list closed at the wheel";
         keys.Press(Qt::Key_Escape);
         KeyQueue::Drain();
         click_and_next(w, k);
       }),
       ""},
      {"F2, Down, a click on place 3", status_list(click_and_next), "記ﾅｼ"},
      // The wheel over a status typed by its short form changes nothing of it.
      {"dq typed in 失棄, the wheel over it, Enter",
       [&](Frm0000& w, const Kind& k) {
         tab_to(w, rc::kStatus, false);
         keys.Type("dq");
         KeyQueue::Drain();
         QWidget* list = w.vsgGrid0->OpenEditor();
         ASSERT_NE(list, nullptr);
         for (const int notch : {-120, 120}) {
           const QPointF at = list->rect().center();
           QWheelEvent e(at, list->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
           QApplication::sendEvent(list, &e);
           EXPECT_EQ(ryvale::gui::GridItemDelegate::EditorText(w.vsgGrid0->OpenEditor()), "dq");
         }
         keys.Type("\r");
         KeyQueue::Drain();
         click_and_next(w, k);
       },
       "失格"},
      // The menu opened over the list: the text typed is no choice made as the list loses the
      // keyboard to it (a save there, and the box a save may bring, came under the opening menu).
      {"失格 typed in 失棄, Alt+E, Escape, Escape, Enter",
       [&](Frm0000& w, const Kind& k) {
         tab_to(w, rc::kStatus, false);
         keys.Type(QString::fromUtf8("失格"));
         keys.AltAnd(Qt::Key_E);
         KeyQueue::Drain();
         EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "no menu came up";
         EXPECT_NE(w.vsgGrid0->OpenEditor(), nullptr) << "the list closed as the menu opened";
         EXPECT_EQ(Database(file_).QueryText(
                       "SELECT [失格棄権] FROM [マスタ_トラック記録] WHERE [種目ID] = 16 AND"
                       " [ラウンド] = 0 AND [画面表示順] = 2"),
                   std::nullopt)
             << "stored as the menu opened";
         keys.Press(Qt::Key_Escape);
         keys.Press(Qt::Key_Escape);
         keys.Type("\r");
         KeyQueue::Drain();
         click_and_next(w, k);
       },
       "失格"},
  };
  for (const Way& way : ways) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(way.name) + ", " + kind.name);
      fresh();
      ryvale::test::ScriptedPrompter prompter;
      auto w = OpenHeats(2, kind.col);
      keys.Type(QString::fromUtf8(kind.first));
      KeyQueue::Drain();
      ASSERT_NE(w->vsgGrid0->OpenEditor(), nullptr);
      way.play(*w, kind);
      EXPECT_EQ(Stored(0, 2, kind.column), kind.first_stored);
      EXPECT_EQ(Stored(0, 3, kind.column), kind.next_stored);
      EXPECT_EQ(Stored(0, 1, "記録"), 4512);
      EXPECT_EQ(
          Database(file_).QueryText("SELECT GROUP_CONCAT([画面表示順] || [失格棄権]) FROM"
                                    " [マスタ_トラック記録] WHERE [種目ID] = 16 AND"
                                    " [失格棄権] <> ''"),
          *way.status ? std::optional<std::string>("2" + std::string(way.status)) : std::nullopt);
      for (const auto& m : prompter.messages) ADD_FAILURE() << m.text;
      EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
      EXPECT_EQ(QApplication::focusWidget(), w->vsgGrid0) << FocusName();
    }
  }

  // The relay's running-order buttons, a runner's bib typed into team 1's first runner before
  // each (its entries hold no time), then the next runner as the operator types him; and the
  // round tabs, whose other tab hides the runners.
  const auto button = [](Frm0000& w, const char* name) {
    auto* b = w.fraGrid1->findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isVisible()) << name;
    ClickAt(b, b->rect().center());
  };
  struct Button {
    const char* name;
    std::function<void(Frm0000&)> play;
    const char* runners;  // team 1's first three runners afterwards: bib:leg
  };
  const Button buttons[] = {
      {"\">\" beside runner 1, then runner 2 by Down, Right and \">\"",
       [&](Frm0000& w) {
         button(w, "cmdOrderIn0");
         keys.Press(Qt::Key_Down);
         keys.Press(Qt::Key_Right);
         keys.Type("112");
         KeyQueue::Drain();
         button(w, "cmdOrderIn1");
       },
       "111:1 112:2 113:3"},
      {"\"1\", then runner 2 by Right and \"2\"",
       [&](Frm0000& w) {
         button(w, "cmdOrderNo1");
         keys.Press(Qt::Key_Right);
         keys.Type("112");
         KeyQueue::Drain();
         button(w, "cmdOrderNo2");
       },
       "111:1 112:2 113:3"},
      {"走順クリア, then runner 1's leg typed",
       [&](Frm0000& w) {
         button(w, "cmdOrderClear");
         keys.Type("1\r");
         drain();
       },
       "111:1 :- 113:-"},
      {"Alt+C, then runner 1's leg typed",
       [&](Frm0000&) {
         keys.AltAnd(Qt::Key_C);
         drain();
         keys.Type("1\r");
         drain();
       },
       "111:1 :- 113:-"},
      // Not a button: the round tabs, which the runner grid's view does not show on every tab.
      {"the wheel over the tabs, down and up, then runner 2 by Down",
       [&](Frm0000& w) {
         Wheel(w, true);
         EXPECT_EQ(w.Editor().view.RoundTabKey, "K9");
         EXPECT_EQ(QApplication::focusWidget(), w.vsgGrid0)
             << "the tab hides the runners: " << FocusName();
         Wheel(w, false);
         EXPECT_EQ(w.Editor().view.RoundTabKey, "K0");
         keys.Press(Qt::Key_Down);
         keys.Type("112\r");
         drain();
       },
       "111:- 112:- 113:3"},
  };
  const auto runners = [this] {
    Database db(file_);
    std::string out;
    for (int n = 1; n <= 3; ++n) {
      const std::string leg = std::to_string(n);
      out += (n > 1 ? " " : "") +
             db.QueryText("SELECT IFNULL([ナンバー" + leg + "], '') || ':' || IFNULL([走順" + leg +
                          "], '-') FROM [マスタ_Rエントリー] WHERE [種目ID] = 21 AND [レーン] = 1")
                 .value_or("?");
    }
    return out;
  };
  namespace mc = ryvale::views::member_col;
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.name);
    fresh();
    ryvale::test::ScriptedPrompter prompter;
    auto w = Open();
    Select(*w, "C2000021");
    ryvale::gui::GridView* v = w->vsgGrid1;
    v->setFocus();
    v->setCurrentIndex(v->IndexOf(mc::kFirstRunnerRow, mc::kNumber));
    Settle();
    keys.Type("111");
    KeyQueue::Drain();
    ASSERT_NE(v->OpenEditor(), nullptr);
    b.play(*w);
    EXPECT_EQ(runners(), b.runners);
    for (const auto& m : prompter.messages) ADD_FAILURE() << m.text;
    EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
    EXPECT_EQ(QApplication::focusWidget(), v) << FocusName();
  }
}

// A time typed into place 2's 記録 whose save meets a full disk, left by Enter, Tab or a click on
// place 3. Answered 再試行, the save is stored and the cursor goes where the way out meant, as with
// no box: the next entry typed after Enter goes to place 3 and never over the time just stored.
// Answered 処理を中止 or 無視して続行, nothing is stored, the cell shows what is stored, and the
// cursor stays on it for the time to be typed again (or on the cell clicked).
TEST_F(LeavingACellTest, ASaveTheErrorBoxRetriedGoesOnWhereTheWayOutMeant) {
  const std::filesystem::path before = dir_.path() / "before.qrl";
  std::filesystem::copy_file(file_, before);
  struct Way {
    const char* name;
    std::function<void(KeyQueue&, Frm0000&)> leave;
    int place_refused;  // where the cursor is when nothing was stored: the cell, or the one clicked
  };
  const Way ways[] = {
      {"Enter", [](KeyQueue& keys, Frm0000&) { keys.Type("\r"); }, 2},
      {"Tab", [](KeyQueue& keys, Frm0000&) { keys.Type("\t"); }, 2},
      {"a click on place 3", [](KeyQueue&, Frm0000& w) { ClickCell(w, 3, rc::kRec); }, 3},
  };
  struct Answer {
    const char* name;
    std::optional<int> answer;  // none: no fault, the way out as it goes without a box
    bool stored;
  };
  const Answer answers[] = {
      {"no box", std::nullopt, true},
      {"再試行", Mod0070::kRetry, true},
      {"処理を中止", Mod0070::kLeave, false},
      {"無視して続行", Mod0070::kContinue, false},
  };
  for (const Way& way : ways) {
    std::pair<int, int> meant;  // where the cursor goes with no box
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::string(way.name) + ", " + a.name);
      ryvale::app::DBDisConnect();
      std::filesystem::copy_file(before, file_, std::filesystem::copy_options::overwrite_existing);
      ryvale::test::FailingWrites disk;
      ryvale::test::ScriptedPrompter prompter;
      if (a.answer) prompter.error_box_answers = {*a.answer};
      auto w = OpenHeats(2, rc::kRec);
      KeyQueue keys;
      keys.Type("4845");
      KeyQueue::Drain();
      ASSERT_NE(w->vsgGrid0->OpenEditor(), nullptr);
      if (a.answer) disk.Arm(1, ryvale::test::WriteFault::kDiskFull);
      way.leave(keys, *w);
      KeyQueue::Drain();
      Settle();
      disk.Disarm();
      EXPECT_EQ(prompter.error_boxes.size(), a.answer ? 1u : 0u);
      EXPECT_EQ(Stored(0, 2, "記録"), a.stored ? std::optional<int64_t>(4845) : std::nullopt);
      const ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
      EXPECT_EQ(g.TextMatrix(RowOf(2), rc::kRec).empty(), !a.stored) << "shows what is not stored";
      const std::pair<int, int> at{g.Row(), g.Col()};
      if (!a.answer) {
        meant = at;
      } else if (a.stored) {
        EXPECT_EQ(at, meant);
      } else {
        EXPECT_EQ(at, std::make_pair(RowOf(way.place_refused), static_cast<int>(rc::kRec)));
      }
      if (std::string(way.name) == "Enter") {
        // The next entry, typed as the operator does after Enter.
        keys.Type("4923\r");
        KeyQueue::Drain();
        Settle();
        EXPECT_EQ(Stored(0, 2, "記録"), a.stored ? 4845 : 4923);
        EXPECT_EQ(Stored(0, 3, "記録"), a.stored ? std::optional<int64_t>(4923) : std::nullopt);
      }
      for (const auto& m : prompter.messages) ADD_FAILURE() << m.text;
      EXPECT_EQ(QApplication::focusWidget(), w->vsgGrid0) << FocusName();
    }
  }
}

// The ways out no cell's own key takes: the window closed (by 終了, by its ×), the toolbar's
// エントリ and 記録入力, which take no focus, and a click on the heat/lane checker, which takes
// none either. Each saves what was typed on the view it was typed in, as Enter would have saved
// it, without a box Enter would not bring and without an error box; the checker's lane then
// goes to the next row free after the cell saved.
class WaysOutTest : public LeavingACellTest {
 protected:
  void SetUp() override {
    LeavingACellTest::SetUp();
    Database db(file_);
    // Nobody placed yet in the 400m.
    db.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = NULL, [記録] = NULL WHERE [種目ID] = 16");
    AddRelayAndLongJump(db);
    db.Close();
    std::filesystem::copy_file(file_, fresh_);
  }
  // The meet as SetUp left it, before each run.
  void Fresh() {
    ryvale::app::DBDisConnect();
    std::filesystem::copy_file(fresh_, file_, std::filesystem::copy_options::overwrite_existing);
  }
  // Every stored row of the table a cell of view `node` writes; what the view a way out draws
  // keeps derived from them (a team's affiliation name, ranks) is not what was typed.
  std::string Rows(const std::string& node) {
    Database db(file_);
    std::string all;
    const char* sql = node.substr(0, 2) == "C2" ? "SELECT * FROM [マスタ_エントリー] ORDER BY [ID]"
                      : node.substr(0, 2) == "C5"
                          ? "SELECT [ID], [試技順], [ナンバー], [記録], [風],"
                            " [失格棄権] FROM [マスタ_フィールド] ORDER BY [ID]"
                          : "SELECT [ID], [画面表示順], [着順], [レーン], [記録],"
                            " [記録詳細], [失格棄権], [備考] FROM"
                            " [マスタ_トラック記録] ORDER BY [ID]";
    {
      ryvale::Statement st = db.Prepare(sql);
      while (st.Step()) {
        for (int c = 0; c < st.ColumnCount(); ++c) all += st.Text(c) + "|";
        all += "\n";
      }
    }
    return all;
  }
  static void ClickButton(Frm0000& w, const char* key) {
    QWidget* b = w.Commands().toolbar->widgetForAction(w.Commands().Button(key));
    ASSERT_NE(b, nullptr) << key;
    ASSERT_TRUE(b->isEnabled()) << key;
    ClickAt(b, b->rect().center());
  }
  // A click on heat 1's lane `lane` in the heat/lane checker.
  static void ClickChecker(Frm0000& w, const std::string& lane) {
    namespace cc = ryvale::views::checker_col;
    ryvale::editing::GridModel& c = w.Views().track().checker();
    for (int r = c.FixedRows(); r < c.Rows(); ++r) {
      if (c.TextMatrix(r, cc::kGroup) != "1組" || c.TextMatrix(r, cc::kLane) != lane) continue;
      const QModelIndex at = w.vsgChecker->model()->index(r - c.FixedRows(), cc::kLane);
      ClickAt(w.vsgChecker->viewport(), w.vsgChecker->visualRect(at).center());
      return;
    }
    ADD_FAILURE() << "no lane " << lane << " in the checker";
  }

  std::filesystem::path fresh_ = dir_.path() / "fresh.qrl";
};

TEST_F(WaysOutTest, TheCloseTheToolbarAndTheCheckerSaveTheOpenCellOnItsOwnView) {
  struct Cell {
    const char* name;
    const char* node;
    const char* column;  // the grid's column key
    const char* typed;
  };
  const Cell cells[] = {
      {"a bib in the 400m's results", "C4000016", "NUMBER", "102"},
      {"a time in the 400m's results", "C4000016", "REC", "4512"},
      {"a lane in the relay's results", "C4000021", "LANE", "4"},
      {"a time in the relay's results", "C4000021", "REC", "3945"},
      {"a mark in the long jump", "C5000031", "REC", "812"},
      {"a bib in the long jump", "C5000031", "NUMBER", "305"},
      {"a bib in the 400m's entries", "C2000016", "NUMBER", "109"},
  };
  enum Way { kFileEnd, kTheCross, kEntryButton, kResultsButton, kChecker };
  const struct {
    const char* name;
    Way way;
  } ways[] = {{"ファイル → 終了", kFileEnd},
              {"the window's × (the window system closes it)", kTheCross},
              {"the toolbar's エントリ", kEntryButton},
              {"the toolbar's 記録入力", kResultsButton},
              {"a click on lane 5 in the heat/lane checker", kChecker}};
  KeyQueue keys;
  // Types into place 1 (trial order 1, the first entry) of the view and leaves the cell open.
  const auto type = [&](const Cell& cell, ryvale::test::ScriptedPrompter&) {
    auto w = Open();
    Select(*w, cell.node);
    ryvale::gui::GridView* v = w->vsgGrid0;
    const int col = w->Editor().vsgGrid(0).ColIndex(cell.column);
    EXPECT_GE(col, 0) << cell.column;
    v->setFocus();
    v->setCurrentIndex(v->IndexOf(RowOf(1), col));
    Settle();
    keys.Type(QString::fromUtf8(cell.typed));
    KeyQueue::Drain();
    EXPECT_NE(v->OpenEditor(), nullptr);
    return w;
  };
  const auto told = [](const ryvale::test::ScriptedPrompter& p) {
    std::vector<std::string> texts;
    for (const auto& m : p.messages) texts.push_back(m.text);
    return texts;
  };
  for (const Cell& cell : cells) {
    // As Enter saves it.
    Fresh();
    std::string saved;
    std::vector<std::string> enter_told;
    {
      ryvale::test::ScriptedPrompter prompter;
      auto w = type(cell, prompter);
      keys.Type("\r");
      KeyQueue::Drain();
      saved = Rows(cell.node);
      enter_told = told(prompter);
      EXPECT_TRUE(prompter.error_boxes.empty())
          << cell.name << ": " << prompter.error_boxes.front();
    }
    Fresh();
    ASSERT_NE(saved, Rows(cell.node)) << cell.name << ": Enter saved nothing";
    const bool entries = std::string(cell.node).substr(0, 2) == "C2";
    const bool track = std::string(cell.node).substr(0, 2) == "C4";
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(cell.name) + ", " + way.name);
      // A way the view does not offer: the field view shows its entries itself (neither button
      // is there for it), the results views have no 記録入力 of their own to go to, and only a
      // track round has the checker beside it.
      const bool offered = way.way == kEntryButton     ? track
                           : way.way == kResultsButton ? entries
                           : way.way == kChecker       ? track
                                                       : true;
      if (!offered) {
        Fresh();
        ryvale::test::ScriptedPrompter prompter;
        auto w = Open();
        Select(*w, cell.node);
        if (way.way == kChecker) {
          EXPECT_FALSE(w->vsgChecker->isVisible());
        } else {
          // The field's buttons are off; elsewhere the button is the view's own, pressed.
          QAction* button = w->Commands().Button(way.way == kEntryButton ? "エントリ" : "記録入力");
          if (std::string(cell.node).substr(0, 2) == "C5") {
            EXPECT_FALSE(button->isEnabled()) << "offered: add its case";
          } else {
            EXPECT_TRUE(button->isChecked()) << "offered: add its case";
          }
        }
        continue;
      }
      Fresh();
      ryvale::test::ScriptedPrompter prompter;
      {
        auto w = type(cell, prompter);
        switch (way.way) {
          case kFileEnd:
            w->Commands().Item("mnuFileClose")->trigger();
            break;
          case kTheCross:
            w->windowHandle()->close();
            break;
          case kEntryButton:
            ClickButton(*w, "エントリ");
            EXPECT_EQ(w->Nav().CurrentNodeKey().substr(0, 2), "C2");
            break;
          case kResultsButton:
            ClickButton(*w, "記録入力");
            EXPECT_EQ(w->Nav().CurrentNodeKey().substr(0, 2), "C4");
            break;
          case kChecker:
            ClickChecker(*w, "5");
            break;
        }
        Settle();
        if (way.way == kFileEnd || way.way == kTheCross) {
          EXPECT_FALSE(w->isVisible());
        }
      }
      std::string want = saved;
      if (way.way == kChecker) {
        // Lane 5 in the first row Enter left without a lane.
        Database db(file_);
        const auto lane = [&](int place) {
          return db.QueryInt(
              "SELECT [レーン] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = 0"
              " AND [画面表示順] = ?",
              cell.node == std::string("C4000016") ? 16 : 21, place);
        };
        const int place_of_5 = std::string(cell.column) == "REC" ? 1 : 2;
        EXPECT_EQ(lane(place_of_5), 5);
        if (place_of_5 == 2) {
          EXPECT_EQ(lane(1), std::string(cell.typed) == "102" ? 2 : 4);
        } else {
          EXPECT_EQ(db.QueryInt("SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND"
                                " [ラウンド] = 0 AND [画面表示順] = 1",
                                cell.node == std::string("C4000016") ? 16 : 21),
                    std::stoll(cell.typed));
        }
      } else {
        EXPECT_EQ(Rows(cell.node), want);
      }
      EXPECT_EQ(told(prompter), enter_told);
      EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
    }
  }
}

// A runner given a status by keys, then taken off his row by a click on his lane in the checker
// and put back by a second click: whatever came between (nothing, F5, the window closed and the
// meet opened again), he is back with his status and hidden place, and nobody else's place has
// moved.
TEST_F(WaysOutTest, ARunnerTakenOffAndPutBackByTheCheckerKeepsHisStatusAndTheOthersTheirPlaces) {
  const struct {
    int lane;  // he crossed the line in place `lane`
    const char* status;
  } runners[] = {{1, "失格"}, {2, "失格"}, {4, "欠場"}};
  enum Between { kNothing, kF5, kReopen };
  const struct {
    const char* name;
    Between between;
  } betweens[] = {{"nothing", kNothing}, {"F5", kF5}, {"the window closed and opened", kReopen}};
  // Lane:place:status of the 予選's runners, by lane.
  const auto heat = [this] {
    std::string out;
    Database db(file_);
    ryvale::Statement st = db.Prepare(
        "SELECT [レーン], IFNULL([着順], '-'), IFNULL([失格棄権], '-') FROM [マスタ_トラック記録]"
        " WHERE [種目ID] = 16 AND [ラウンド] = 0 AND [レーン] IS NOT NULL ORDER BY [レーン]");
    while (st.Step()) out += st.Text(0) + ":" + st.Text(1) + ":" + st.Text(2) + " ";
    return out;
  };
  KeyQueue keys;
  for (const auto& runner : runners) {
    for (const auto& between : betweens) {
      SCOPED_TRACE(std::string(runner.status) + " in lane " + std::to_string(runner.lane) + ", " +
                   between.name);
      Fresh();
      Database(file_).Execute(
          "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順],"
          " [記録] = 4500 + 10 * [画面表示順] WHERE [種目ID] = 16 AND [ラウンド] = 0"
          " AND [画面表示順] <= 4");
      ryvale::test::ScriptedPrompter prompter;
      auto w = OpenHeats(runner.lane, rc::kStatus);
      keys.Type(QString::fromUtf8(runner.status) + "\r");
      KeyQueue::Drain();
      const std::string with_status = heat();
      ASSERT_NE(with_status.find(std::to_string(runner.lane) + ":" + std::to_string(runner.lane) +
                                 ":" + runner.status),
                std::string::npos)
          << with_status;
      ClickChecker(*w, std::to_string(runner.lane));
      ASSERT_EQ((" " + heat()).find(" " + std::to_string(runner.lane) + ":"), std::string::npos)
          << heat();
      if (between.between == kF5) {
        keys.Press(Qt::Key_F5);
        KeyQueue::Drain();
        Settle();
      } else if (between.between == kReopen) {
        w->windowHandle()->close();
        Settle();
        w.reset();
        ryvale::app::DBDisConnect();
        w = OpenHeats(1, rc::kStatus);
      }
      ClickChecker(*w, std::to_string(runner.lane));
      EXPECT_EQ(heat(), with_status);
      for (const auto& m : prompter.messages) ADD_FAILURE() << m.text;
      EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
    }
  }
}

// A team typed onto two rows of the relay's heat, a status on each (失格 saved on the first,
// 欠場 typed on the second and left open), then a click on its lane in the checker, which saves
// the open cell and takes the lane off the first row: the team stays on the second row with the
// status typed there, and the row it left keeps none.
TEST_F(WaysOutTest, AStatusTypedOnOneOfTwoRowsOfALaneStandsWhenTheCheckerTakesTheOther) {
  namespace rr = ryvale::views::relay_result_col;
  // Six teams ran: lanes 1-6 placed in their order, a tenth apart.
  Database(file_).Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順],"
      " [記録] = 3200 + 10 * [画面表示順] WHERE [種目ID] = 21 AND [画面表示順] <= 6");
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000021");
  ryvale::gui::GridView* v = w->vsgGrid0;
  KeyQueue keys;
  const auto type = [&](int place, int col, const char* text) {
    v->setFocus();
    v->setCurrentIndex(v->IndexOf(RowOf(place), col));
    Settle();
    keys.Type(QString::fromUtf8(text));
    KeyQueue::Drain();
  };
  type(5, rr::kLane, "8\r");
  type(7, rr::kLane, "8\r");
  type(5, rr::kStatus, "失格\r");
  type(7, rr::kStatus, "欠場");
  ASSERT_NE(v->OpenEditor(), nullptr);
  ClickChecker(*w, "8");
  // Lane:place:status by screen order; the place only of a team without a status.
  EXPECT_EQ(Database(file_).QueryText(
                "SELECT GROUP_CONCAT(r, ' ') FROM (SELECT IFNULL([レーン], '-') || ':' ||"
                " IIF([レーン] IS NULL OR [失格棄権] IS NOT NULL, '', [着順]) || ':' ||"
                " IFNULL([失格棄権], '-') AS r FROM [マスタ_トラック記録] WHERE [種目ID] = 21"
                " ORDER BY [画面表示順])"),
            std::optional<std::string>("1:1:- 2:2:- 3:3:- 4:4:- -::- 6:5:- 8::欠場 -::-"));
  EXPECT_EQ(w->Editor().vsgGrid(0).TextMatrix(RowOf(7), rr::kStatus), "欠場");
  for (const auto& m : prompter.messages) ADD_FAILURE() << m.text;
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// A runner given a status and taken off his row by the checker leaves a row of nobody at his
// hidden place, the runner behind him moved up beside it. Another lane the checker puts onto that
// row takes the place its time crossed in back, as a status cleared there would: the runners
// behind move down (never two runners of different times in one place). One who brings a status
// onto it hides that place again and moves nobody, whichever place he hid before: it is given up
// already. He himself clicked back on moves nobody: the others were placed around him as he left,
// and the heat is as it was. A status typed on a row of nobody, for whoever comes onto it, moves
// with the rows of nobody when a status ahead closes them up, so that a runner behind them all
// keeps a place of his own when the athlete who took that status leaves again. A runner without a
// status who shares his place with a runner of another time (as a paste gives them) gave nothing
// up when the checker takes him off: clicked back on, he stands where he stood; another runner
// put onto such a row where a runner stands stands beside him, the runners behind moving down
// past the tie. A runner whose status is taken back behind a runner standing behind rows of
// nobody comes back behind him, not onto a place ahead of him.
TEST_F(WaysOutTest, ALaneCheckedOntoTheRowAStatusLeftTakesItsPlaceBack) {
  const struct {
    // Rows 1-8: the lane of each, "-" for none, then "/" the place where it is not the row's and
    // "/" the time where it is not 45.00 + 0.10 a row ("-" none; none for a row without a lane).
    const char* lanes;
    // Statuses typed (and Enter), by row; after "=" typed in place of the time.
    std::vector<std::pair<int, const char*>> typed;
    const char* clicks;  // the lanes clicked in the checker, in turn; "@row=time" typed
    const char* heat;    // rows 1-8 as lane:place:status; empty: as before the clicks
  } cases[] = {
      {"1 2 3 4 5 6 - -", {{3, "失格"}}, "3 8", "1:1:- 2:2:- 8:3:- 4:4:- 5:5:- 6:6:- -:7:- -:8:-"},
      {"1 2 3 4 5 6 - -", {{3, "失格"}}, "3 3", ""},
      {"1 2 3 4 5 6 - -", {{3, ""}}, "3 3", ""},
      // Two runners disqualified and clicked off, each clicked back onto the row the other left.
      {"1 2 3 4 5 6 - -",
       {{2, "失格"}, {3, "失格"}},
       "2 3 3 2",
       "1:1:- 3:2:失格 2:3:失格 4:2:- 5:3:- 6:4:- -:5:- -:6:-"},
      // 失格 typed on two rows of nobody ahead of a runner; lane 5 clicked onto the first takes
      // its 失格 and, clicked off, takes it with him.
      {"- - - - - - 8 -",
       {{5, "失格"}, {1, "失格"}},
       "5 5",
       "-:1:- -:1:- -:2:- -:3:- -:4:失格 -:5:- 8:6:- -:7:-"},
      // Lane 2 placed 1st beside the faster lane 1, a row of nobody beside lane 4 in 3rd: lane 2
      // off and on moves no row of nobody behind them.
      {"1 2/1 - 4/3 -/4 -/5 -/6 -/7", {}, "2 2", ""},
      // Lane 2 placed 1st beside the slower lane 1: off and on, he moves nobody.
      {"1 2/1/4505 3 4 5 6 - -", {}, "2 2", ""},
      // The same after a status behind them came and went (Delete), with lane 3 off and on too.
      {"1 2/1/4505 3 4 5 6 - -", {{4, "失格"}, {4, "Delete"}}, "3 3 2 2", ""},
      // Lane 6 onto a row of nobody no status left, in lane 3's place: beside him, a tie, the
      // runners behind moved down past it.
      {"1 2 -/3/4530 3/3/4540 4/4/4550 5/5/4560 - -",
       {},
       "6",
       "1:1:- 2:2:- 6:3:- 3:3:- 4:5:- 5:6:- -:7:- -:8:-"},
      // A 失格 given and taken back behind a runner who stands behind two rows of nobody: he is
      // back where he was, behind that runner.
      {"-/1/4510 -/2/4520 3 4 - - - -",
       {{4, "失格"}, {4, "Delete"}},
       "",
       "-:1:- -:2:- 3:3:- 4:4:- -:5:- -:6:- -:7:- -:8:-"},
      // 失格 typed in place of lane 1's time leaves his row untimed; clicked off, it keeps the
      // place lane 2 moved up to. Lane 6 clicked off and onto it has no time to stand there by:
      // he comes behind the timed runners, whose places stay.
      {"1 2 3 4 5 6 - -",
       {{1, "=失格"}},
       "1 6 6",
       "6:5:- 2:1:- 3:2:- 4:3:- 5:4:- -:6:- -:7:- -:8:-"},
      // Lane 1 himself clicked off and on brings his 失格 back onto that place.
      {"1 2 3 4 5 6 - -", {{1, "=失格"}}, "1 1", ""},
      // The same behind the runners, where nobody holds the place: lane 7 clicked on and off
      // again leaves no row of nobody beside another in a place of its own.
      {"1 2 3 4 5 6 - -",
       {{6, "=失格"}},
       "6 7 7",
       "1:1:- 2:2:- 3:3:- 4:4:- 5:5:- -:6:- -:7:- -:8:-"},
      // Lane 1 disqualified and clicked off, lane 2 off and onto lane 1's row, lane 3 off and
      // onto lane 2's (moved up onto lane 1's place when the 失格 came): lane 2 takes back the
      // place lane 1's 45.10 crossed in, the row lane 2 left moving down behind him, and lane 3
      // on it comes 2nd by its 45.20, never beside lane 2's 45.10; no row behind them moved.
      {"1 2 3 4 5 6 - -",
       {{1, "失格"}},
       "1 2 2 3 3",
       "2:1:- 3:2:- -:2:- 4:3:- 5:4:- 6:5:- -:6:- -:7:-"},
      // Lane 5 disqualified, clicked off and on onto the row of nobody standing in lane 3's
      // place: his 失格 hides no place there, and nobody moves.
      {"1 2 -/3/4530 3/3/4540 4/4/4550 5/5/4560 - -",
       {{6, "失格"}},
       "5 5",
       "1:1:- 2:2:- 5:3:失格 3:3:- 4:4:- -:5:- -:5:- -:6:-"},
      // Lane 6 disqualified behind lane 1's 失格 and clicked off leaves his row behind every
      // runner at the place he crossed in, counting the 失格 ahead; lane 7 clicked onto it takes
      // the place after the runners', not that one.
      {"1 2 3 4 5 6 - -",
       {{1, "失格"}, {6, "失格"}},
       "6 7",
       "1:1:失格 2:1:- 3:2:- 4:3:- 5:4:- 7:5:- -:6:- -:7:-"},
      // The same with a time typed over his row once he left it: the place stays given up.
      {"1 2 3 4 5 6 - -",
       {{1, "失格"}, {6, "失格"}},
       "6 @6=4590 7",
       "1:1:失格 2:1:- 3:2:- 4:3:- 5:4:- 7:5:- -:6:- -:7:-"},
      // Lane 3 placed 3rd in 45.90, lane 4 4th in a faster 45.40 (a time typed over after the
      // places): lane 3 disqualified and clicked off, lane 7 clicked onto his row takes back the
      // place it crossed in, lane 4 moving down again, never beside him in another time.
      {"1 2 3/3/4590 4 5 6 - -",
       {{3, "失格"}},
       "3 7",
       "1:1:- 2:2:- 7:3:- 4:4:- 5:5:- 6:6:- -:7:- -:8:-"},
      // 失格 typed on a timed row of nobody in 1st; lane 3 clicked onto it takes the 失格 and,
      // clicked off, leaves the place given up, the empty rows behind moved up onto it. Lane 6
      // clicked off and onto that row takes the 1st back, the empty rows moving down again.
      {"-/1/4510 - - - 6 - - -",
       {{1, "失格"}},
       "3 3 6 6",
       "6:1:- -:2:- -:3:- -:4:- -:5:- -:6:- -:7:- -:8:-"},
      // An untimed row of nobody standing in an untimed runner's place (the runners ahead moved
      // back down past it): lane 8 clicked onto it stands there beside him, the rows behind
      // moving down past the tie, never a 5th behind two 4ths.
      {"1 2 3 -/4 4/4/- -/5 -/6 -/7", {}, "8", "1:1:- 2:2:- 3:3:- 8:4:- 4:4:- -:6:- -:7:- -:8:-"},
  };
  for (const auto& c : cases) {
    std::string typed;
    for (const auto& [row, status] : c.typed) typed += std::to_string(row) + status + " ";
    SCOPED_TRACE(std::string(c.lanes) + ", " + typed + "clicks " + c.clicks);
    Fresh();
    {
      Database db(file_);
      std::stringstream lanes(c.lanes);
      std::string lane_place;
      for (int row = 1; lanes >> lane_place; ++row) {
        std::stringstream parts(lane_place);
        std::string lane, place, time;
        std::getline(parts, lane, '/');
        std::getline(parts, place, '/');
        std::getline(parts, time, '/');
        db.Execute(
            "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [着順] = ?, [記録] = ?"
            " WHERE [種目ID] = 16 AND [ラウンド] = 0 AND [画面表示順] = ?",
            lane == "-" ? std::nullopt : std::optional<int64_t>(std::stoll(lane)),
            place.empty() ? row : std::stoi(place),
            time == "-"     ? std::nullopt
            : !time.empty() ? std::optional<int64_t>(std::stoll(time))
            : lane == "-"   ? std::nullopt
                            : std::optional<int64_t>(4500 + 10 * row),
            row);
      }
    }
    const auto heat = [&] {
      return Database(file_).QueryText(
          "SELECT GROUP_CONCAT(r, ' ') FROM (SELECT IFNULL([レーン], '-') || ':' ||"
          " IFNULL([着順], '-') || ':' || IFNULL([失格棄権], '-') AS r FROM"
          " [マスタ_トラック記録] WHERE [種目ID] = 16 AND [ラウンド] = 0 ORDER BY [画面表示順])");
    };
    ryvale::test::ScriptedPrompter prompter;
    auto w = OpenHeats(1, rc::kStatus);
    KeyQueue keys;
    const auto type = [&](int row, const std::string& status) {
      const bool as_time = status[0] == '=';
      w->vsgGrid0->setCurrentIndex(
          w->vsgGrid0->IndexOf(RowOf(row), as_time ? rc::kRec : rc::kStatus));
      Settle();
      if (status == "Delete") {
        keys.Press(Qt::Key_Delete);
      } else {
        keys.Type(QString::fromStdString(status.substr(as_time ? 1 : 0)) + "\r");
      }
      KeyQueue::Drain();
    };
    for (const auto& [row, status] : c.typed) type(row, status);
    const auto before = heat();
    std::stringstream clicks(c.clicks);
    std::string lane;
    while (clicks >> lane) {
      // "@6=4590": 45.90 typed as row 6's time between the clicks.
      if (lane[0] == '@') {
        const size_t at = lane.find('=');
        type(std::stoi(lane.substr(1, at - 1)), lane.substr(at));
      } else {
        ClickChecker(*w, lane);
      }
    }
    EXPECT_EQ(heat(), *c.heat ? std::optional<std::string>(c.heat) : before);
    for (const auto& m : prompter.messages) ADD_FAILURE() << m.text;
    EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  }
}
}  // namespace
