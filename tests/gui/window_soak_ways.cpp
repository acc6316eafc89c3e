// The window soak's ways to a cell (the explorer, a round tab, a click on the cell) and out of it
// (the keys, a click, a tab, the wheel, F6, the toolbar, the checker, a menu, a dialog, the close,
// the running-order buttons), and the legs the running-order buttons give.

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "gui/views/competitor_list_window.h"
#include "gui/window_soak.h"
#include "views/main_views.h"
#include "views/relay_entry_grid.h"
#include "views/track_result_view.h"

namespace ryvale::test::window_soak {

using ryvale::Database;

bool WindowSoak::ChooseTab(Frm0000& w, const std::string& key) {
  for (int i = 0; i < w.tabRound->count(); ++i) {
    if (w.tabRound->tabData(i).toString().toStdString() != key) continue;
    if (w.tabRound->currentIndex() != i) ClickAt(w.tabRound, w.tabRound->tabRect(i).center());
    return true;
  }
  return false;
}

void WindowSoak::ClickCell(ryvale::gui::GridView* v, int row, int col) {
  static_cast<QAbstractItemView*>(v)->scrollTo(v->IndexOf(row, col));
  ClickAt(v->viewport(), v->visualRect(v->IndexOf(row, col)).center());
}

int WindowSoak::RowOfId(const ryvale::editing::GridModel& g, int64_t id) {
  for (int r = g.FixedRows(); r < g.Rows(); ++r) {
    if (g.TextMatrix(r, 0) == std::to_string(id)) return r;
  }
  return -1;
}

std::optional<int64_t> WindowSoak::TargetId(const Action& a) {
  Database db(file_);
  const int event = EventOfNode(a.Node());
  if (a.column == "ENTRY") {
    return db.QueryInt(
        "SELECT [ID] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = 0 AND"
        " [組] = ? AND [レーン] = ?",
        event, a.heat, a.place);
  }
  if (a.column == "RUNNER") {
    return db.QueryInt(
        "SELECT [ID] FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = 0 AND"
        " [組] = 1 AND [レーン] = ?",
        event, a.heat);
  }
  if (a.column == "WIND") {
    return db.QueryInt(
        "SELECT [ID] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ? AND"
        " [組] = ?",
        event, RoundOfTab(a.tab), a.place);
  }
  if (a.Node().rfind("C5", 0) == 0) {
    return db.QueryInt("SELECT [ID] FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [試技順] = ?",
                       event, a.place);
  }
  return db.QueryInt(
      "SELECT [ID] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ? AND"
      " [組] = ? AND [画面表示順] = ?",
      event, RoundOfTab(a.tab), a.heat, a.place);
}

bool WindowSoak::Reach(Frm0000& w, const Action& a) {
  const std::string node = a.Node();
  if (w.Nav().CurrentNodeKey() != node) {
    const QRect r = w.treExplorer->NodeRect(node);
    if (r.isEmpty()) {
      ADD_FAILURE() << node << " is not shown in the explorer";
      Select(w, node.c_str());
    } else {
      ClickAt(w.treExplorer->viewport(), r.center());
    }
  }
  ChooseTab(w, a.tab);
  const std::optional<int64_t> id = TargetId(a);
  if (!id) return false;
  if (a.column == "RUNNER") {
    ryvale::editing::GridModel& teams = w.Editor().vsgGrid(0);
    const int team = RowOfId(teams, *id);
    if (team < 0) return false;
    if (teams.Row() != team) ClickCell(w.vsgGrid0, team, ryvale::views::relay_col::kTeam);
  }
  if (a.column == "CHECKER") return true;
  ryvale::editing::GridModel& g = w.Editor().vsgGrid(a.Grid());
  const int col = g.ColIndex(a.column == "RUNNER" || a.column == "ENTRY" ? "NUMBER" : a.column);
  const int row = a.column == "RUNNER" ? ryvale::views::member_col::kFirstRunnerRow + a.place - 1
                                       : RowOfId(g, *id);
  if (col < 0 || row < g.FixedRows() || row >= g.Rows()) return false;
  ryvale::gui::GridView* v = a.Grid() ? w.vsgGrid1 : w.vsgGrid0;
  static_cast<QAbstractItemView*>(v)->scrollTo(v->IndexOf(row, col));
  QWidget* open = v->OpenEditor();
  const bool into_open =
      open && open->geometry().contains(v->visualRect(v->IndexOf(row, col)).center());
  ClickCell(v, row, col);
  // The cell still open with what an earlier action typed there: the click only puts the
  // cursor into that text, and the operator types the new entry over it.
  if (into_open && QApplication::focusWidget())
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  return true;
}

ryvale::gui::GridView* WindowSoak::KeyboardOnACell(Frm0000& w, std::string& text, int n) {
  QWidget* focus = QApplication::focusWidget();
  for (const int index : {0, 1}) {
    ryvale::gui::GridView* v = index ? w.vsgGrid1 : w.vsgGrid0;
    if (!focus || !(focus == v || v->isAncestorOf(focus)) || !v->isVisible()) continue;
    if (v->OpenEditor()) return nullptr;
    const QModelIndex at = v->currentIndex();
    if (!at.isValid()) return nullptr;
    ryvale::editing::GridModel& g = w.Editor().vsgGrid(index);
    const int row = v->gridModel()->GridRow(at.row());
    const int kumi = g.ColIndex("KUMI");
    text = TextFor(w.Nav().CurrentNodeKey(), index, g.ColKey(at.column()),
                   kumi >= 0 ? g.TextMatrix(row, kumi) : "", n);
    return text.empty() ? nullptr : v;
  }
  return nullptr;
}

void WindowSoak::Leave(std::unique_ptr<Frm0000>& w, const Action& a, KeyQueue& keys,
                       std::set<soak::AthleteKey>& touched, std::string& why) {
  const std::string node = w->Nav().CurrentNodeKey();
  const bool track = node.rfind("C4", 0) == 0;
  const std::string& way = a.way;
  // The grid typed in (where the keyboard was, for an action typed there).
  const int typed_grid = w->vsgGrid1->OpenEditor() ? 1 : w->vsgGrid0->OpenEditor() ? 0 : a.Grid();
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(typed_grid);
  if (way == "enter") {
    keys.Type("\r");
  } else if (way == "blind") {
    // Enter and the next entry of the column typed on at once, without looking up: a box that
    // comes up meanwhile holds it.
    const int kumi = g.ColIndex("KUMI");
    const int row = std::min(g.Row() + 1, g.Rows() - 1);
    const std::string next =
        TextFor(node, typed_grid, g.ColKey(g.Col()), kumi >= 0 ? g.TextMatrix(row, kumi) : "",
                std::atoi(a.typed.c_str()) + 7);
    keys.Type("\r");
    TypeEntry(keys, next, "\r");
  } else if (way == "pause") {
    // Enter, the next entry typed on, a pause, Enter: a box that came up at the first Enter
    // holds the entry and takes the second Enter as its answer.
    const int kumi = g.ColIndex("KUMI");
    const int row = std::min(g.Row() + 1, g.Rows() - 1);
    const std::string next =
        TextFor(node, typed_grid, g.ColKey(g.Col()), kumi >= 0 ? g.TextMatrix(row, kumi) : "",
                std::atoi(a.typed.c_str()) + 3);
    keys.Type("\r");
    TypeEntry(keys, next);
    keys.Then([this] { clock_->Advance(900); });
    keys.Type("\r");
  } else if (way == "tab") {
    keys.Type("\t");
  } else if (way == "escape") {
    keys.Press(Qt::Key_Escape);
  } else if (way == "click" || way == "altclick") {
    // Another cell of the grid typed in; the main grid's first row beside a heat's wind. With
    // Alt and a menu's letter first, the click closes the menu, and the next entry is typed into
    // the cell clicked.
    if (way == "altclick") {
      keys.AltAnd(Qt::Key_E);
      KeyQueue::Drain();
      Settle();
    }
    const bool runners = typed_grid && node == "C2000021";
    const int first = runners ? ryvale::views::member_col::kFirstRunnerRow : g.FixedRows();
    const int grid = typed_grid && !runners ? 0 : typed_grid;
    ryvale::editing::GridModel& to = w->Editor().vsgGrid(grid);
    const int row = grid != typed_grid ? to.FixedRows()
                    : g.Row() == first ? g.Row() + 1
                                       : g.Row() - 1;
    const int col = grid != typed_grid ? to.ColIndex("REC") : g.Col();
    ClickCell(grid ? w->vsgGrid1 : w->vsgGrid0, row, col);
    if (way == "altclick" && row >= to.FixedRows() && row < to.Rows() && col >= 0) {
      const int kumi = to.ColIndex("KUMI");
      TypeEntry(keys,
                TextFor(node, grid, to.ColKey(col), kumi >= 0 ? to.TextMatrix(row, kumi) : "",
                        std::atoi(a.typed.c_str()) + 5),
                "\r");
    }
  } else if (way == "device" || way == "other") {
    // The device's heat, or the other copy's save, while the cell is open; then Enter. A cell the
    // way here closed is judged on what it stored before the heat or the save wrote its rows.
    KeepWhatClosedCellsStored();
    if (way == "device") {
      DeviceHeat(*w, std::atoi(a.typed.c_str()), touched, why);
    } else {
      OtherCopySaves(*w, std::atoi(a.typed.c_str()), touched, why);
    }
    // A box gone, the window manager gives the window the keyboard back (the offscreen
    // platform leaves none active).
    if (!QApplication::activeWindow()) {
      QApplication::setActiveWindow(w.get());
      Settle();
    }
    keys.Type("\r");
  } else if (way == "roundtab") {
    const std::string node = w->Nav().CurrentNodeKey();
    const std::string tab = w->Editor().view.RoundTabKey;
    const std::string other = node.rfind("C5", 0) == 0            ? "F1"
                              : node.rfind("C2", 0) == 0          ? "K9"
                              : tab == "K0" && node == "C4000016" ? "K2"
                              : tab == "K0"                       ? "S0"
                                                                  : "K0";
    if (ChooseTab(*w, other)) ChooseTab(*w, tab);
  } else if (way == "wheel") {
    const QPointF at = w->tabRound->tabRect(0).center();
    QWheelEvent e(at, w->tabRound->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->tabRound, &e);
  } else if (way == "f6") {
    keys.Press(Qt::Key_F6);
  } else if (way == "explorer") {
    const std::string other = w->Nav().CurrentNodeKey() == "C4000016" ? "C4000021" : "C4000016";
    const QRect r = w->treExplorer->NodeRect(other);
    if (!r.isEmpty()) ClickAt(w->treExplorer->viewport(), r.center());
  } else if (way == "entry") {
    QAction* act = w->Commands().Button("エントリ");
    QWidget* b = w->Commands().toolbar->widgetForAction(act);
    if (b && b->isEnabled()) ClickAt(b, b->rect().center());
  } else if (way == "checker") {
    // In the heat of the row typed on.
    const ryvale::editing::GridModel& main = w->Editor().vsgGrid(0);
    const int kumi = main.ColIndex("KUMI");
    const int heat = kumi >= 0 && main.Row() >= main.FixedRows()
                         ? std::max(1, std::atoi(main.TextMatrix(main.Row(), kumi).c_str()))
                         : 1;
    if (track && ClickChecker(*w, heat, "8")) {
      checked_ = soak::TrackKey(EventOfNode(w->Nav().CurrentNodeKey()),
                                RoundOfTab(w->Editor().view.RoundTabKey), heat, 8);
    }
  } else if (way == "f5") {
    keys.Press(Qt::Key_F5);
  } else if (way == "menu") {
    w->Commands().Item("mnuViewRedraw")->trigger();
  } else if (way == "list") {
    // The competitor list window opened by its command (once), then a click in its key word.
    auto* list = w->findChild<ryvale::gui::CompetitorListWindow*>("Frm0060");
    if (!list || !list->isVisible()) {
      w->Commands().Item("mnuViewCpt")->trigger();
      Settle();
      list = w->findChild<ryvale::gui::CompetitorListWindow*>("Frm0060");
    }
    if (list && list->isVisible()) ClickAt(list->cboKeyWord, list->cboKeyWord->rect().center());
  } else if (way == "altmenu" || way == "alte") {
    // Alt+V (Alt+E) opens its menu over the open cell; Escape closes it and leaves the menu
    // bar, then Enter.
    keys.AltAnd(way == "alte" ? Qt::Key_E : Qt::Key_V);
    keys.Press(Qt::Key_Escape);
    keys.Press(Qt::Key_Escape);
    keys.Type("\r");
  } else if (way == "altesc") {
    // Alt alone, Escape, then Enter.
    keys.Press(Qt::Key_Alt);
    keys.Press(Qt::Key_Escape);
    keys.Type("\r");
  } else if (way == "eventdialog" || way == "print") {
    QAction* command = w->Commands().Item(way == "print" ? "mnuToolPrint" : "mnuSettingPrpEvent");
    if (command->isEnabled()) {
      command->trigger();
      // The window manager gives the window the keyboard back once the dialog is gone.
      QApplication::setActiveWindow(w.get());
      Settle();
    }
  } else if (way == "close") {
    w->windowHandle()->close();
    Settle();
    if (!w->isVisible()) {
      w.reset();
      ryvale::app::DBDisConnect();
    }
  } else if (way == "in") {
    // ">" beside the runner typed.
    PressButton(
        *w, QString("cmdOrderIn%1")
                .arg(w->Editor().vsgGrid(1).Row() - ryvale::views::member_col::kFirstRunnerRow));
  } else if (way.rfind("no", 0) == 0) {
    PressButton(*w, QString("cmdOrderNo%1").arg(way.substr(2).c_str()));
  } else if (way == "clear") {
    PressButton(*w, "cmdOrderClear");
  } else if (way == "altc") {
    keys.AltAnd(Qt::Key_C);
    KeyQueue::Drain();
    // The button's key presses it for a moment before it clicks.
    QTest::qWait(150);
  }
}

bool WindowSoak::KeyboardOnTheGrid(Frm0000& w) {
  QWidget* focus = QApplication::focusWidget();
  return focus && (focus == w.vsgGrid0 || w.vsgGrid0->isAncestorOf(focus) || focus == w.vsgGrid1 ||
                   w.vsgGrid1->isAncestorOf(focus));
}

bool WindowSoak::PressButton(Frm0000& w, const QString& name) {
  auto* b = w.fraGrid1->findChild<QPushButton*>(name);
  if (!b || !b->isVisible()) return false;
  ClickAt(b, b->rect().center());
  return true;
}

std::vector<std::string> WindowSoak::Legs(int64_t id) {
  Database db(file_);
  std::vector<std::string> legs;
  for (int n = 1; n <= 8; ++n) {
    legs.push_back(
        db.QueryText(
              "SELECT [走順" + std::to_string(n) + "] FROM [マスタ_Rエントリー] WHERE [ID] = ?", id)
            .value_or(""));
  }
  return legs;
}

void WindowSoak::CheckOrder(const Action& a, int64_t team, int runner_row,
                            const std::vector<std::string>& was, std::string& why) {
  if (!why.empty()) return;
  std::vector<std::string> want = was;
  const int runner = runner_row - ryvale::views::member_col::kFirstRunnerRow + 1;
  if (a.way == "clear" || a.way == "altc") {
    for (std::string& leg : want) leg.clear();
  } else if (a.way == "in") {
    std::string& leg = want[static_cast<size_t>(runner - 1)];
    if (!leg.empty()) {
      leg.clear();
    } else {
      for (int n = 1; n <= 4 && leg.empty(); ++n) {
        if (std::find(want.begin(), want.end(), std::to_string(n)) == want.end())
          leg = std::to_string(n);
      }
    }
  } else if (runner >= 1 && runner <= 8) {
    const std::string n = a.way.substr(2);
    want[static_cast<size_t>(runner - 1)] = n == "0" ? "" : n;
  }
  ++tally_.checks["the running order as the button set it"];
  const std::vector<std::string> now = Legs(team);
  if (now == want) return;
  std::string shown;
  for (size_t i = 0; i < now.size(); ++i)
    shown += (now[i].empty() ? "-" : now[i]) + (want[i] == now[i] ? "" : "(" + want[i] + ")") + " ";
  why = "the legs after " + a.way + ": " + shown;
}

}  // namespace ryvale::test::window_soak
