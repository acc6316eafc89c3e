#pragma once
// A Qt item model over a headless grid: Qt rows are the grid's data rows (below its fixed rows),
// Qt columns its columns; the last visible fixed row is the caption header. The grid's notices
// become resets, data changes and the signals the grid view follows.

#include <QAbstractTableModel>
#include <QColor>
#include <QPalette>

#include "editing/grid_model.h"

namespace ryvale::gui {

// 0xBBGGRR, or a system colour (0x800000nn) resolved in the palette.
QColor GridQColor(uint32_t color, const QPalette& palette);
// The grid's alignment codes (0..9) as Qt alignment; numbers_right for the general alignment.
Qt::Alignment GridQtAlignment(int alignment, bool numbers_right);

class GridTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit GridTableModel(editing::GridModel& grid, QObject* parent = nullptr);
  ~GridTableModel() override;

  editing::GridModel& grid() { return grid_; }
  int GridRow(int qt_row) const { return qt_row + fixed_rows_; }
  int QtRow(int grid_row) const { return grid_row - fixed_rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // After a reset: shape, widths, hidden rows, spans and the cursor are to be applied again.
  void layoutRebuilt();
  // Cells of the grid (grid coordinates) changed their text or colour.
  void cellsChanged(int row1, int col1, int row2, int col2);
  void cursorChanged();
  void topRowChanged();
  void showCellRequested(int row, int col);
  void editTextChanged();

 private:
  void OnNotice(const editing::GridModel::Notice& n);
  int CaptionRow() const;

  editing::GridModel& grid_;
  // The shape at the last reset: what Qt was told.
  int rows_ = 0, cols_ = 0, fixed_rows_ = 0;
};

}  // namespace ryvale::gui
