#include "editing/grid_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "core/cp932.h"
#include "core/error.h"

namespace ryvale::editing {
namespace {

// The grid control's own number for a row or column it does not have.
constexpr int32_t kInvalidIndex = 381;

// A cell text that is a plain decimal number, for sorting numbers as numbers.
std::optional<double> AsNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  double v = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

int ScaledTwips(int base_twips, int grid_font_size) {
  return static_cast<int>(std::lround(static_cast<double>(base_twips) * grid_font_size / 9.0));
}

namespace {

// The texts of UsualWidestTexts that the metadata rows give; `whole` is set for a column whose
// values are shown whole however long (LongerValues).
std::vector<std::string> MetadataTexts(const GridModel& g, int col, bool& whole) {
  std::vector<std::string> out;
  if (col < 0 || col >= g.Cols() || g.Rows() <= GridMetaRow::Caption ||
      g.FixedRows() < GridMetaRow::Count) {
    return out;
  }
  const std::string& format = g.Format(col);
  if (!format.empty()) {
    // Digit placeholders at their widest; a backslash shows the next character as it is.
    std::string text;
    for (size_t i = 0; i <= format.size(); ++i) {
      if (i == format.size() || format[i] == ';') {
        if (!text.empty()) out.push_back(text);
        text.clear();
      } else if (format[i] == '\\' && i + 1 < format.size()) {
        text += format[++i];
      } else {
        text += format[i] == '#' || format[i] == '0' ? '8' : format[i];
      }
    }
    // A lone leading placeholder takes every digit above the rest: the minutes of a time
    // (a 5000m's 14:05.23), the seconds or a reading's whole part before the decimals (10.68,
    // 25.3) usually hold two; a road time's hours, before two colons, one.
    const bool lone_lead = out.size() == 1 && format.size() > 2 && format[0] == '0' &&
                           format[1] == '\\' && (format[2] == ':' || format[2] == '.');
    if (lone_lead && std::count(format.begin(), format.end(), ':') < 2) out[0] = "8" + out[0];
    whole = true;
    return out;
  }
  if (g.InputType(col) == CellInputType::Numeric) {
    int digits = 0;
    const std::string& bytes = g.MaxBytesText(col);
    std::from_chars(bytes.data(), bytes.data() + bytes.size(), digits);
    if (digits > 0) out.push_back(std::string(static_cast<size_t>(std::min(digits, 4)), '8'));
    return out;
  }
  // Texts by the field they show; a grid that names no fields (the overall ranking) by caption.
  const std::string& field = g.FieldName(col);
  const std::string_view key =
      field.empty() ? std::string_view(g.TextMatrix(GridMetaRow::Caption, col)) : field;
  const auto starts = [&](std::string_view s) { return key.substr(0, s.size()) == s; };
  const auto ends = [&](std::string_view s) {
    return key.size() >= s.size() && key.substr(key.size() - s.size()) == s;
  };
  if (ends("カナ")) {
    out.push_back(starts("所属") || starts("チーム") ? "ケンリツチュウオウコウ"
                                                     : "タカハシ　イチロウ");
  } else if (key == "都道府県" || key == "府県") {
    out.push_back("神奈川県");
  } else if (key == "競技者名") {
    out.push_back("長谷川　翔太");
  } else if (key == "所属") {
    out.push_back("県立中央高校");
  } else if (key == "種目名") {
    out.push_back("ハーフマラソン");
  } else if (key == "記録" || key == "記録詳細") {
    // The overall ranking's times and marks, written out already.
    whole = true;
  }
  return out;
}

// Adds to `out` the shape of each value of rows row1 to row2 longer than the texts `out` held.
void AddLonger(const GridModel& g, int col, int row1, int row2, std::vector<std::string>& out) {
  size_t widest = 0;
  for (const std::string& t : out) widest = std::max(widest, t.size());
  for (int r = std::max(row1, g.FixedRows()); r <= std::min(row2, g.Rows() - 1); ++r) {
    std::string shape = g.TextMatrix(r, col);
    if (shape.size() <= widest) continue;
    for (char& c : shape) {
      if (c >= '0' && c <= '9') c = '8';
    }
    if (std::find(out.begin(), out.end(), shape) == out.end()) out.push_back(shape);
  }
}

}  // namespace

std::vector<std::string> UsualWidestTexts(const GridModel& g, int col) {
  bool whole = false;
  std::vector<std::string> out = MetadataTexts(g, col, whole);
  if (whole) AddLonger(g, col, g.FixedRows(), g.Rows() - 1, out);
  return out;
}

std::vector<std::string> LongerValues(const GridModel& g, int col, int row1, int row2) {
  bool whole = false;
  std::vector<std::string> usual = MetadataTexts(g, col, whole);
  if (!whole) return {};
  const size_t n = usual.size();
  AddLonger(g, col, row1, row2, usual);
  return std::vector<std::string>(usual.begin() + static_cast<ptrdiff_t>(n), usual.end());
}

GridModel::GridModel() = default;

// ---- shape ----------------------------------------------------------------------------------

void GridModel::SetRows(int rows) {
  if (rows < 0) throw Error(kInvalidIndex, "行の値が不正です。");
  if (rows == rows_) return;
  std::vector<Cell> cells(static_cast<size_t>(rows) * cols_);
  const int keep = std::min(rows, rows_);
  for (int r = 0; r < keep; ++r) {
    std::move(cells_.begin() + static_cast<ptrdiff_t>(r) * cols_,
              cells_.begin() + static_cast<ptrdiff_t>(r + 1) * cols_,
              cells.begin() + static_cast<ptrdiff_t>(r) * cols_);
  }
  cells_ = std::move(cells);
  row_info_.resize(rows);
  rows_ = rows;
  fixed_rows_ = std::min(fixed_rows_, rows_);
  ClampCursor();
  Layout();
}

void GridModel::SetCols(int cols) {
  if (cols < 0) throw Error(kInvalidIndex, "列の値が不正です。");
  if (cols == cols_) return;
  std::vector<Cell> cells(static_cast<size_t>(rows_) * cols);
  const int keep = std::min(cols, cols_);
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < keep; ++c) {
      cells[static_cast<size_t>(r) * cols + c] = std::move(At(r, c));
    }
  }
  cells_ = std::move(cells);
  columns_.resize(cols);
  cols_ = cols;
  fixed_cols_ = std::min(fixed_cols_, cols_);
  ClampCursor();
  Layout();
}

void GridModel::SetFixedRows(int n) {
  if (n < 0 || n > rows_) throw Error(kInvalidIndex, "行の値が不正です。");
  fixed_rows_ = n;
  ClampCursor();
  Layout();
}

void GridModel::SetFixedCols(int n) {
  if (n < 0 || n > cols_) throw Error(kInvalidIndex, "列の値が不正です。");
  fixed_cols_ = n;
  ClampCursor();
  Layout();
}

void GridModel::Clear() {
  for (Cell& c : cells_) c = Cell{};
  Layout();
}

void GridModel::RemoveItem(int row) {
  CheckRow(row);
  cells_.erase(cells_.begin() + static_cast<ptrdiff_t>(row) * cols_,
               cells_.begin() + static_cast<ptrdiff_t>(row + 1) * cols_);
  row_info_.erase(row_info_.begin() + row);
  --rows_;
  fixed_rows_ = std::min(fixed_rows_, rows_);
  ClampCursor();
  Layout();
}

void GridModel::MoveRow(int from, int to) {
  CheckRow(from);
  CheckRow(to);
  if (from == to) return;
  auto row_begin = [&](int r) { return cells_.begin() + static_cast<ptrdiff_t>(r) * cols_; };
  if (from < to) {
    std::rotate(row_begin(from), row_begin(from + 1), row_begin(to + 1));
    std::rotate(row_info_.begin() + from, row_info_.begin() + from + 1, row_info_.begin() + to + 1);
  } else {
    std::rotate(row_begin(to), row_begin(from), row_begin(from + 1));
    std::rotate(row_info_.begin() + to, row_info_.begin() + from, row_info_.begin() + from + 1);
  }
  Layout();
}

// ---- cells ----------------------------------------------------------------------------------

GridModel::Cell& GridModel::At(int row, int col) {
  CheckRow(row);
  CheckCol(col);
  return cells_[static_cast<size_t>(row) * cols_ + col];
}

const GridModel::Cell& GridModel::At(int row, int col) const {
  CheckRow(row);
  CheckCol(col);
  return cells_[static_cast<size_t>(row) * cols_ + col];
}

void GridModel::CheckRow(int row) const {
  if (row < 0 || row >= rows_) throw Error(kInvalidIndex, "行の値が不正です。");
}

void GridModel::CheckCol(int col) const {
  if (col < 0 || col >= cols_) throw Error(kInvalidIndex, "列の値が不正です。");
}

const std::string& GridModel::TextMatrix(int row, int col) const { return At(row, col).text; }

void GridModel::SetTextMatrix(int row, int col, std::string_view text) {
  Cell& c = At(row, col);
  if (c.text == text) return;
  c.text = std::string(text);
  Cells(row, col, row, col);
}

std::optional<uint32_t> GridModel::CellBackColor(int row, int col) const {
  return At(row, col).back;
}

std::optional<uint32_t> GridModel::CellForeColor(int row, int col) const {
  return At(row, col).fore;
}

void GridModel::SetCellBackColor(int row1, int col1, int row2, int col2,
                                 std::optional<uint32_t> color) {
  if (row1 > row2) std::swap(row1, row2);
  if (col1 > col2) std::swap(col1, col2);
  for (int r = row1; r <= row2; ++r) {
    for (int c = col1; c <= col2; ++c) At(r, c).back = color;
  }
  Cells(row1, col1, row2, col2);
}

void GridModel::SetCellForeColor(int row1, int col1, int row2, int col2,
                                 std::optional<uint32_t> color) {
  if (row1 > row2) std::swap(row1, row2);
  if (col1 > col2) std::swap(col1, col2);
  for (int r = row1; r <= row2; ++r) {
    for (int c = col1; c <= col2; ++c) At(r, c).fore = color;
  }
  Cells(row1, col1, row2, col2);
}

std::string GridModel::Clip(int row1, int col1, int row2, int col2) const {
  if (row1 > row2) std::swap(row1, row2);
  if (col1 > col2) std::swap(col1, col2);
  std::string out;
  for (int r = row1; r <= row2; ++r) {
    if (r > row1) out += '\r';
    for (int c = col1; c <= col2; ++c) {
      if (c > col1) out += '\t';
      out += At(r, c).text;
    }
  }
  return out;
}

void GridModel::SetClip(int row1, int col1, int row2, int col2, std::string_view text) {
  if (row1 > row2) std::swap(row1, row2);
  if (col1 > col2) std::swap(col1, col2);
  CheckRow(row2);
  CheckCol(col2);
  int r = row1;
  std::string_view rest = text;
  while (r <= row2) {
    const size_t eol = rest.find('\r');
    std::string_view line = rest.substr(0, eol);
    int c = col1;
    while (c <= col2) {
      const size_t tab = line.find('\t');
      At(r, c).text = std::string(line.substr(0, tab));
      ++c;
      if (tab == std::string_view::npos) break;
      line = line.substr(tab + 1);
    }
    ++r;
    if (eol == std::string_view::npos) break;
    rest = rest.substr(eol + 1);
  }
  Cells(row1, col1, row2, col2);
}

void GridModel::SetRowText(int row, int col, std::string_view tab_text) {
  const int cells = 1 + static_cast<int>(std::count(tab_text.begin(), tab_text.end(), '\t'));
  const int last = std::min(cols_ - 1, col + cells - 1);
  std::string_view line = tab_text.substr(0, tab_text.find('\r'));
  SetClip(row, col, row, last, line);
}

void GridModel::SetColumnMeta(int col, std::string_view field, std::string_view type,
                              std::string_view max_bytes, std::string_view format,
                              std::string_view caption) {
  At(GridMetaRow::FieldName, col).text = std::string(field);
  At(GridMetaRow::InputType, col).text = std::string(type);
  At(GridMetaRow::MaxBytes, col).text = std::string(max_bytes);
  At(GridMetaRow::Format, col).text = std::string(format);
  At(GridMetaRow::Caption, col).text = std::string(caption);
  Cells(0, col, GridMetaRow::Caption, col);
}

// ---- rows and columns -------------------------------------------------------------------

bool GridModel::RowHidden(int row) const {
  CheckRow(row);
  return row_info_[row].hidden;
}

void GridModel::SetRowHidden(int row, bool hidden) {
  CheckRow(row);
  if (row_info_[row].hidden == hidden) return;
  row_info_[row].hidden = hidden;
  Layout();
}

int GridModel::ColWidth(int col) const {
  CheckCol(col);
  return columns_[col].width;
}

void GridModel::SetColWidth(int col, int twips) {
  CheckCol(col);
  if (columns_[col].width == twips) return;
  columns_[col].width = twips;
  Layout();
}

int GridModel::ColAlignment(int col) const {
  CheckCol(col);
  return columns_[col].alignment;
}

void GridModel::SetColAlignment(int col, int alignment) {
  CheckCol(col);
  columns_[col].alignment = alignment;
  Cells(0, col, rows_ - 1, col);
}

bool GridModel::MergeCol(int col) const {
  CheckCol(col);
  return columns_[col].merge;
}

void GridModel::SetMergeCol(int col, bool merge) {
  CheckCol(col);
  if (columns_[col].merge == merge) return;
  columns_[col].merge = merge;
  Layout();
}

std::pair<int, int> GridModel::MergedRange(int row, int col) const {
  const std::string& text = At(row, col).text;
  if (!columns_[col].merge || row < fixed_rows_ || text.empty()) return {row, row};
  int first = row;
  while (first - 1 >= fixed_rows_ && At(first - 1, col).text == text) --first;
  int last = row;
  while (last + 1 < rows_ && At(last + 1, col).text == text) ++last;
  return {first, last};
}

const std::string& GridModel::ColKey(int col) const {
  CheckCol(col);
  return columns_[col].key;
}

void GridModel::SetColKey(int col, std::string_view key) {
  CheckCol(col);
  columns_[col].key = std::string(key);
}

int GridModel::ColIndex(std::string_view key) const {
  for (int c = 0; c < cols_; ++c) {
    if (!columns_[c].key.empty() && columns_[c].key == key) return c;
  }
  return -1;
}

const std::string& GridModel::ColComboList(int col) const {
  CheckCol(col);
  return columns_[col].combo;
}

void GridModel::SetColComboList(int col, std::string_view list) {
  CheckCol(col);
  columns_[col].combo = std::string(list);
}

void GridModel::SetRowHeightTwips(int twips) {
  if (twips == row_height_twips_) return;
  row_height_twips_ = twips;
  Layout();
}

int64_t GridModel::RowData(int row) const {
  CheckRow(row);
  return row_info_[row].data;
}

void GridModel::SetRowData(int row, int64_t value) {
  CheckRow(row);
  row_info_[row].data = value;
}

void GridModel::SetSortOnCaptionClick(bool on) { sort_on_caption_click_ = on; }

std::vector<int> GridModel::Sort(int col, bool ascending) {
  CheckCol(col);
  std::vector<int> order(static_cast<size_t>(std::max(0, rows_ - fixed_rows_)));
  std::iota(order.begin(), order.end(), fixed_rows_);
  auto less = [&](int a, int b) {
    const std::string& ta = At(a, col).text;
    const std::string& tb = At(b, col).text;
    std::optional<double> na = AsNumber(ta), nb = AsNumber(tb);
    if (na && nb) return *na < *nb;
    if (na != std::nullopt || nb != std::nullopt) return na.has_value();  // numbers first
    return cp932::CompareJet(ta, tb) < 0;
  };
  if (ascending) {
    std::stable_sort(order.begin(), order.end(), less);
  } else {
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
  }
  std::vector<Cell> cells(cells_);
  std::vector<RowInfo> info(row_info_);
  for (size_t i = 0; i < order.size(); ++i) {
    const int to = fixed_rows_ + static_cast<int>(i);
    std::copy(cells.begin() + static_cast<ptrdiff_t>(order[i]) * cols_,
              cells.begin() + static_cast<ptrdiff_t>(order[i] + 1) * cols_,
              cells_.begin() + static_cast<ptrdiff_t>(to) * cols_);
    row_info_[to] = info[order[i]];
  }
  Layout();
  return order;
}

// ---- cursor ---------------------------------------------------------------------------------

void GridModel::ClampCursor() {
  auto clamp = [](int v, int hi) { return std::max(0, std::min(v, hi)); };
  row_ = clamp(row_, rows_ - 1);
  row_sel_ = clamp(row_sel_, rows_ - 1);
  col_ = clamp(col_, cols_ - 1);
  col_sel_ = clamp(col_sel_, cols_ - 1);
  top_row_ = std::max(fixed_rows_, clamp(top_row_, rows_ - 1));
}

void GridModel::SetRow(int row) { Select(row, col_, row, col_); }

void GridModel::SetCol(int col) { Select(row_, col, row_, col); }

void GridModel::SetRowSel(int row) { Select(row_, col_, row, col_sel_); }

void GridModel::SetColSel(int col) { Select(row_, col_, row_sel_, col); }

void GridModel::Select(int row, int col, int row_sel, int col_sel) {
  CheckRow(row);
  CheckRow(row_sel);
  CheckCol(col);
  CheckCol(col_sel);
  if (row == row_ && col == col_ && row_sel == row_sel_ && col_sel == col_sel_) return;
  row_ = row;
  col_ = col;
  row_sel_ = row_sel;
  col_sel_ = col_sel;
  Notify({Change::kCursor});
}

void GridModel::SetTopRow(int row) {
  CheckRow(row);
  row = std::max(row, fixed_rows_);
  if (row == top_row_) return;
  top_row_ = row;
  Notify({Change::kTopRow});
}

void GridModel::ShowCell(int row, int col) {
  CheckRow(row);
  CheckCol(col);
  // Without a view every row fits; a view answers through the listener and sets TopRow.
  if (row < top_row_ && row >= fixed_rows_) top_row_ = row;
  Notify({Change::kShowCell, row, col, row, col});
}

void GridModel::SetEditText(std::string_view text) {
  if (edit_text_ == text) return;
  edit_text_ = std::string(text);
  if (listener_) listener_({Change::kEditText});
}

void GridModel::SetRedraw(bool on) {
  if (on == redraw_) return;
  redraw_ = on;
  if (on && pending_layout_) {
    pending_layout_ = false;
    Layout();
  }
}

void GridModel::Notify(const Notice& n) {
  if (!redraw_) {
    pending_layout_ = true;
    return;
  }
  if (listener_) listener_(n);
}

}  // namespace ryvale::editing
