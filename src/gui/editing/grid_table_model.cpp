#include "gui/editing/grid_table_model.h"

#include <QApplication>
#include <QBrush>
#include <algorithm>

namespace ryvale::gui {
namespace {

bool LooksNumeric(const std::string& text) {
  if (text.empty()) return false;
  bool ok = false;
  QString::fromStdString(text).toDouble(&ok);
  return ok;
}

}  // namespace

QColor GridQColor(uint32_t color, const QPalette& palette) {
  if (color & 0x80000000u) {
    switch (color & 0xFF) {
      case 0x05:
        return palette.color(QPalette::Base);  // window background
      case 0x08:
        return palette.color(QPalette::Text);  // window text
      case 0x0F:
        return palette.color(QPalette::Button);  // button face
      case 0x12:
        return palette.color(QPalette::ButtonText);  // button text
      case 0x0D:
        return palette.color(QPalette::Highlight);
      case 0x0E:
        return palette.color(QPalette::HighlightedText);
      default:
        return palette.color(QPalette::Base);
    }
  }
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

Qt::Alignment GridQtAlignment(int alignment, bool numbers_right) {
  Qt::Alignment h, v;
  switch (alignment / 3) {
    case 0:
      h = Qt::AlignLeft;
      break;
    case 1:
      h = Qt::AlignHCenter;
      break;
    case 2:
      h = Qt::AlignRight;
      break;
    default:
      h = numbers_right ? Qt::AlignRight : Qt::AlignLeft;
      break;
  }
  switch (alignment % 3) {
    case 0:
      v = alignment == 9 ? Qt::AlignVCenter : Qt::AlignTop;
      break;
    case 1:
      v = Qt::AlignVCenter;
      break;
    default:
      v = Qt::AlignBottom;
      break;
  }
  return h | v;
}

GridTableModel::GridTableModel(editing::GridModel& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
  rows_ = grid_.Rows();
  cols_ = grid_.Cols();
  fixed_rows_ = grid_.FixedRows();
  grid_.SetListener([this](const editing::GridModel::Notice& n) { OnNotice(n); });
}

GridTableModel::~GridTableModel() { grid_.SetListener(nullptr); }

int GridTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(0, rows_ - fixed_rows_);
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_;
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
  const int row = GridRow(index.row());
  const int col = index.column();
  // Between a change with painting off and the reset that follows, Qt may ask for cells that
  // are gone.
  if (!index.isValid() || row >= grid_.Rows() || col >= grid_.Cols()) return {};
  const QPalette palette = QApplication::palette();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return QString::fromStdString(grid_.TextMatrix(row, col));
    case Qt::BackgroundRole: {
      if (auto c = grid_.CellBackColor(row, col)) return QBrush(GridQColor(*c, palette));
      if (col < grid_.FixedCols()) return QBrush(palette.color(QPalette::Button));
      return {};
    }
    case Qt::ForegroundRole:
      if (auto c = grid_.CellForeColor(row, col)) return QBrush(GridQColor(*c, palette));
      return {};
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(
          GridQtAlignment(grid_.ColAlignment(col), LooksNumeric(grid_.TextMatrix(row, col))));
    default:
      return {};
  }
}

int GridTableModel::CaptionRow() const {
  for (int r = std::min(fixed_rows_, grid_.Rows()) - 1; r >= 0; --r) {
    if (!grid_.RowHidden(r)) return r;
  }
  return -1;
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section >= grid_.Cols()) return {};
  const int caption = CaptionRow();
  if (caption < 0) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(grid_.TextMatrix(caption, section));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Fixed columns are never the cursor's, as on the grid control.
  if (index.column() < grid_.FixedCols()) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void GridTableModel::OnNotice(const editing::GridModel::Notice& n) {
  using Change = editing::GridModel::Change;
  switch (n.change) {
    case Change::kLayout:
      beginResetModel();
      rows_ = grid_.Rows();
      cols_ = grid_.Cols();
      fixed_rows_ = grid_.FixedRows();
      endResetModel();
      emit headerDataChanged(Qt::Horizontal, 0, std::max(0, cols_ - 1));
      emit layoutRebuilt();
      break;
    case Change::kCells: {
      if (n.row1 < fixed_rows_) emit headerDataChanged(Qt::Horizontal, n.col1, n.col2);
      const int top = std::max(QtRow(n.row1), 0);
      const int bottom = std::min(QtRow(n.row2), rowCount() - 1);
      const int right = std::min(n.col2, cols_ - 1);
      if (top <= bottom && n.col1 <= right) {
        emit dataChanged(index(top, n.col1), index(bottom, right));
      }
      emit cellsChanged(n.row1, n.col1, n.row2, n.col2);
      break;
    }
    case Change::kCursor:
      emit cursorChanged();
      break;
    case Change::kTopRow:
      emit topRowChanged();
      break;
    case Change::kShowCell:
      emit showCellRequested(n.row1, n.col1);
      break;
    case Change::kEditText:
      emit editTextChanged();
      break;
  }
}

}  // namespace ryvale::gui
