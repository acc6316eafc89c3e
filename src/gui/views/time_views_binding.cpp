#include "gui/views/time_views_binding.h"

#include "gui/maintenance/bulk_time_dialogs.h"
#include "gui/setup/event_dialog.h"

namespace ryvale::gui {

bool OpenEventOfTimeTableRow(QWidget* owner, views::MainViews& views, int row) {
  const auto event = views.time_table().EventOfRow(row);
  if (!event) return false;
  views::ViewContext& ctx = views.context();
  Frm2010 dialog(ctx.db, static_cast<int32_t>(event->event_id), owner);
  if (!dialog.Loaded() || dialog.exec() != QDialog::Accepted) return false;
  views.time_table().Redraw_TimeTable(ctx.editor.view.CurrentNodeKey, false);
  return true;
}

void ConnectTimeViews(QWidget* owner, views::MainViews& views, GridView* grid0,
                      ExplorerTreeView* tree) {
  views::GroundConditionView& conditions = views.conditions();
  Database& db = views.context().db;
  conditions.ShowBulkDialog = [owner, &conditions, &db, tree] {
    // A dialog opened by a node the arrow keys pass over would take the keys meant for the tree.
    if (tree && tree->MovingByKeyboard()) return;
    Frm4050 dialog(
        db, [&conditions] { conditions.Redraw_Condition(false); }, owner);
    dialog.exec();
  };
  if (tree) {
    QObject::connect(tree, &ExplorerTreeView::NodeEntered, owner,
                     [&views, &conditions](const QString& key) {
                       if (key.toStdString() != explorer::kConditionKey ||
                           views.context().editor.view.CurrentNodeKey != explorer::kConditionKey) {
                         return;
                       }
                       conditions.Redraw_Condition(false);
                     });
  }
  QObject::connect(grid0, &QAbstractItemView::doubleClicked, owner,
                   [owner, &views, grid0](const QModelIndex& index) {
                     if (views.context().editor.view.ViewKind() != "6") return;
                     // An editable cell is typed into, not opened.
                     const editing::GridModel& g = grid0->gridModel()->grid();
                     if (!g.IsDisplayOnly(index.column())) return;
                     const int row = grid0->gridModel()->GridRow(index.row());
                     OpenEventOfTimeTableRow(owner, views, row);
                   });
}

}  // namespace ryvale::gui
