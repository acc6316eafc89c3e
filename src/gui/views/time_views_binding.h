#pragma once
// What the time-table and ground-condition views need of the window beyond ViewWindow: the bulk
// ground-condition dialog over an empty log, and the event dialog on a time-table row's
// double-click (the time table is drawn again after the event is saved).

#include <QWidget>

#include "gui/editing/grid_view.h"
#include "gui/explorer/explorer_tree_view.h"
#include "views/main_views.h"

namespace ryvale::gui {

// The bulk dialog opens over an empty log when its node is drawn, but not while the tree's keys
// walk over the node: then Enter on it opens the dialog.
void ConnectTimeViews(QWidget* owner, views::MainViews& views, GridView* grid0,
                      ExplorerTreeView* tree = nullptr);

// The event dialog (Frm2010) for the time-table row `row` of vsgGrid(0); true when it saved.
bool OpenEventOfTimeTableRow(QWidget* owner, views::MainViews& views, int row);

}  // namespace ryvale::gui
