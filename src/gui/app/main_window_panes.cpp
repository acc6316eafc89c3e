// Frm0000's panes from the keyboard: F6 and Shift+F6 take the focus round the explorer, the
// main grid, its side grid (the wind or the relay runners) and the competitor list, as far as
// they are shown, as in the desktop programs operators know. Tab stays inside a grid, where it
// walks the cells, so these keys are the way out of one.

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QShortcut>
#include <algorithm>
#include <array>

#include "editing/grid_editor.h"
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
  if (from == kMainGrid) vsgGrid0->CommitOpenEditor();
  if (from == kSideGrid) vsgGrid1->CommitOpenEditor();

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
