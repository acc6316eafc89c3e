#include "gui/views/checker_binding.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

#include "gui/core/twips.h"
#include "gui/editing/grid_table_model.h"
#include "gui/editing/grid_view.h"

namespace ryvale::gui {

void BindCheckerGrid(QTableView* view, editing::GridModel& checker) {
  if (!view) return;
  auto* model = new GridTableModel(checker, view);
  view->setModel(model);
  view->verticalHeader()->hide();
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->horizontalHeader()->setHighlightSections(false);
  view->setSelectionMode(QAbstractItemView::NoSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const auto rebuild = [view, &checker, model] {
    const int row_px = Px(checker.RowHeightTwips());
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(row_px);
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->horizontalHeader()->setFixedHeight(row_px + 2);
    view->horizontalHeader()->setVisible(checker.FixedRows() > 0);
    for (int c = 0; c < checker.Cols(); ++c) {
      int px = Px(checker.ColWidth(c));
      if (px > 0) px = std::max(px, UsualTextsWidth(*view, checker, c));
      view->setColumnWidth(c, px);
      view->setColumnHidden(c, px == 0);
    }
    for (int r = checker.FixedRows(); r < checker.Rows(); ++r) {
      view->setRowHidden(model->QtRow(r), checker.RowHidden(r));
    }
  };
  QObject::connect(model, &GridTableModel::layoutRebuilt, view, rebuild);
  QObject::connect(model, &GridTableModel::cellsChanged, view,
                   [view](int, int, int, int) { view->viewport()->update(); });
  rebuild();
}

}  // namespace ryvale::gui
