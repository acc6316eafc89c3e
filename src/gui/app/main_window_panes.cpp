// Frm0000's panes from the keyboard: F6 and Shift+F6 take the focus round the explorer, the
// main grid, its side grid (the wind or the relay runners) and the competitor list, as far as
// they are shown, as in the desktop programs operators know. Tab stays inside a grid, where it
// walks the cells, so these keys are the way out of one; Ctrl+Tab and Ctrl+PgDn (with Shift, or
// Ctrl+PgUp, back) walk the round tabs. A command that shows another view hands the keys typed
// next to that view's grid.

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QShortcut>
#include <QTabBar>
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/text_utils.h"
#include "editing/grid_editor.h"
#include "explorer/main_menu_table.h"
#include "gui/app/main_window.h"
#include "gui/views/competitor_list_window.h"
#include "gui/views/order_buttons.h"
#include "views/relay_entry_grid.h"

namespace {

enum Pane { kExplorer, kMainGrid, kSideGrid, kCompetitorList, kPaneCount };

bool Holds(const QWidget* pane, const QWidget* focus) {
  return pane && focus && (pane == focus || pane->isAncestorOf(focus));
}

}  // namespace

void Frm0000::ConnectPaneKeys() {
  // A window shortcut of the main window answers in the competitor list too, its tool window.
  for (const bool back : {false, true}) {
    auto* key =
        new QShortcut(back ? QKeySequence(Qt::SHIFT | Qt::Key_F6) : QKeySequence(Qt::Key_F6), this);
    connect(key, &QShortcut::activated, this, [this, back] { MovePaneFocus(back); });
  }
  // The round tabs as a desktop program's tabs are reached, from anywhere in the window.
  const std::pair<QKeySequence, bool> tab_keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Tab), false},
      {QKeySequence(Qt::CTRL | Qt::Key_PageDown), false},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), true},
      {QKeySequence(Qt::CTRL | Qt::Key_PageUp), true},
  };
  for (const auto& [sequence, back] : tab_keys) {
    auto* key = new QShortcut(sequence, this);
    connect(key, &QShortcut::activated, this, [this, back = back] { MoveRoundTab(back); });
  }
}

void Frm0000::MoveRoundTab(bool back) {
  const int n = tabRound->count();
  if (!tabRound->isVisible() || !tabRound->isEnabled() || n < 2) return;
  navigation_->ChooseRoundTab((tabRound->currentIndex() + (back ? n - 1 : 1)) % n);
}

void Frm0000::MovePaneFocus(bool back) {
  // The list window is found by its name: it has no meta-object of its own to cast by.
  auto* list = dynamic_cast<ryvale::gui::CompetitorListWindow*>(
      findChild<QWidget*>("Frm0060", Qt::FindDirectChildrenOnly));
  const std::array<QWidget*, kPaneCount> panes = {treExplorer, vsgGrid0, vsgGrid1, list};
  // What each pane holds: a grid's frame holds its editor, the checker and the order buttons.
  const std::array<QWidget*, kPaneCount> areas = {treExplorer, fraGrid0, fraGrid1, list};
  const QWidget* focus = QApplication::focusWidget();
  int from = -1;  // elsewhere (the round tabs): between the explorer and the main grid
  for (int p = 0; p < kPaneCount; ++p) {
    if (Holds(areas[p], focus)) from = p;
  }
  // What was typed into an open cell is kept, as leaving the cell by the mouse keeps it.
  PassViewGate();

  const auto shown = [&](int p) {
    QWidget* w = panes[p];
    return w && w->isVisible() && w->isEnabled() && !w->window()->isMinimized();
  };
  int p = from >= 0 ? from : (back ? kMainGrid : kExplorer);
  for (int step = 0; step < kPaneCount; ++step) {
    p = (p + (back ? kPaneCount - 1 : 1)) % kPaneCount;
    if (p == from) return;
    if (!shown(p)) continue;
    if (p == kCompetitorList) {
      list->raise();
      list->activateWindow();
      QWidget* last = list->focusWidget();
      (last ? last : list->cboKeyWord)->setFocus(Qt::ShortcutFocusReason);
    } else {
      if (!isActiveWindow()) activateWindow();
      if (p == kSideGrid && order_buttons_ && order_buttons_->Visible()) ToRunnersBib();
      panes[p]->setFocus(Qt::ShortcutFocusReason);
    }
    return;
  }
}

void Frm0000::ToRunnersBib() {
  // A runner is typed by the bib; the leg in front of it takes one digit, so a bib typed there
  // would be cut to a leg.
  namespace mc = ryvale::views::member_col;
  ryvale::editing::GridModel& g = editor_->vsgGrid(1);
  if (g.Cols() <= mc::kNumber || g.Rows() <= mc::kFirstRunnerRow || g.Col() >= mc::kNumber) return;
  const int row = std::max(g.Row(), mc::kFirstRunnerRow);
  g.Select(row, mc::kNumber, row, mc::kNumber);
  g.ShowCell(row, mc::kNumber);
  editor_->vsgGrid_RowColChange(1);
}

int Frm0000::GridWithKeyboard() const {
  const QWidget* focus = QApplication::focusWidget();
  if (Holds(fraGrid0, focus)) return 0;
  if (Holds(fraGrid1, focus)) return 1;
  return -1;
}

void Frm0000::KeyboardLeavesRoundTab() {
  const std::string& node = editor_->view.CurrentNodeKey;
  if (node != keyboard_tabs_node_) {
    keyboard_tabs_.clear();
    keyboard_tabs_node_ = node;
  }
  keyboard_grid_ = GridWithKeyboard();
  if (keyboard_grid_ >= 0) keyboard_tabs_[editor_->view.RoundTabKey] = keyboard_grid_;
}

void Frm0000::KeyboardBackOnRoundTab() {
  const int was = std::exchange(keyboard_grid_, -1);
  if (was < 0 || editor_->view.CurrentNodeKey != keyboard_tabs_node_) return;
  const auto it = keyboard_tabs_.find(editor_->view.RoundTabKey);
  const int grid = it != keyboard_tabs_.end() ? it->second : was;
  ryvale::gui::GridView* to = grid == 1 && vsgGrid1->isVisible() ? vsgGrid1 : vsgGrid0;
  if (!to->isVisible() || GridWithKeyboard() == (to == vsgGrid1 ? 1 : 0)) return;
  to->setFocus(Qt::OtherFocusReason);
}

bool Frm0000::PassViewGate() {
  bool stood = true;
  for (ryvale::gui::GridView* grid : {vsgGrid0, vsgGrid1}) {
    if (grid && !grid->CommitOpenEditor()) stood = false;
  }
  return stood && command_gate_stood_;
}

void Frm0000::GateCommands(bool after) {
  const auto each = [this](auto&& slot) {
    for (const auto& [name, action] : cmds_.menu_items) {
      if (!cmds_.menus.count(name) && !action->isSeparator())
        connect(action, &QAction::triggered, this, slot);
    }
    for (const auto& [key, action] : cmds_.buttons)
      connect(action, &QAction::triggered, this, slot);
  };
  if (after) {
    each([this] { command_gate_stood_ = true; });
  } else {
    each([this] {
      command_gate_stood_ = true;
      command_gate_stood_ = PassViewGate();
    });
  }
}

void Frm0000::WatchCommandsForViews(bool after) {
  const auto each = [this](auto&& slot) {
    for (const auto& [name, action] : cmds_.menu_items) {
      if (cmds_.menus.count(name) || action->isSeparator()) continue;
      // Opening a meet leaves the focus where the opening puts it.
      const ryvale::explorer::MenuEntry* entry = ryvale::explorer::FindMenuEntry(name);
      if (entry && entry->parent == "mnuFile") continue;
      connect(action, &QAction::triggered, this, slot);
    }
    for (const auto& [key, action] : cmds_.buttons) {
      if (key != "新規作成" && key != "開く") connect(action, &QAction::triggered, this, slot);
    }
  };
  if (after) {
    each([this] { FocusViewShownByCommand(); });
  } else {
    each([this] { command_node_key_ = navigation_ ? Nav().CurrentNodeKey() : std::string(); });
  }
}

void Frm0000::FocusViewShownByCommand() {
  const std::string before = std::exchange(command_node_key_, {});
  if (!navigation_ || !vsgGrid0->isVisible()) return;
  const std::string& now = Nav().CurrentNodeKey();
  if (now.empty() || now == before) return;
  // Whatever had the focus (the explorer, a grid the new view hides) would take the keys typed
  // next: its type-ahead search would swallow a bib.
  ryvale::editing::GridModel& g = editor_->vsgGrid(0);
  const auto entries_or_results = [](const std::string& key) {
    const std::string kind = Mod0000::KeyKind(key);
    return kind == "2" || kind == "4";
  };
  // Between an event's entries and its results the row stays where the operator was.
  const bool same_event = entries_or_results(before) && entries_or_results(now) &&
                          Mod0000::KeyId(before) == Mod0000::KeyId(now);
  const int row = g.Row();
  const int col = ryvale::editing::FirstTypingCol(g);
  bool moved = false;
  if (same_event && row >= g.FixedRows() && row < g.Rows() && !g.RowHidden(row)) {
    if (col >= 0 && !ryvale::editing::TakesTyping(g, g.Col())) {
      g.Select(row, col, row, col);
      g.ShowCell(row, col);
      moved = true;
    }
  } else {
    moved = ryvale::editing::MoveToFirstTypingCell(g);
  }
  if (moved) editor_->vsgGrid_RowColChange(0);
  vsgGrid0->setFocus(Qt::OtherFocusReason);
}
