// The rows and cells of a sheet: values, texts with readings, numbers and styles as set and read,
// and finding, replacing and pasting styles over them.

#include "office/xlsx/workbook_internal.h"

namespace ryvale::xlsx {

// ---- CellRow -----------------------------------------------------------------------------------

CellRow::iterator CellRow::find(int col) {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), col,
                             [](const value_type& v, int c) { return v.first < c; });
  return it != cells_.end() && it->first == col ? it : cells_.end();
}

CellRow::const_iterator CellRow::find(int col) const {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), col,
                             [](const value_type& v, int c) { return v.first < c; });
  return it != cells_.end() && it->first == col ? it : cells_.end();
}

Cell& CellRow::operator[](int col) {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), col,
                             [](const value_type& v, int c) { return v.first < c; });
  if (it != cells_.end() && it->first == col) return it->second;
  return cells_.insert(it, value_type(col, Cell{}))->second;
}

Cell& CellRow::Append(int col) {
  if (!cells_.empty() && cells_.back().first >= col) return (*this)[col];
  return cells_.emplace_back(col, Cell{}).second;
}

// ---- Sheet -------------------------------------------------------------------------------------

int Sheet::Index() const { return wb_->SheetIndexOfUid(uid_); }

const Row* Sheet::RowAt(int row) const {
  auto it = rows_.find(row);
  return it == rows_.end() ? nullptr : &it->second;
}

const Cell* Sheet::CellAt(int row, int col) const {
  const Row* r = RowAt(row);
  if (!r) return nullptr;
  auto it = r->cells.find(col);
  return it == r->cells.end() ? nullptr : &it->second;
}

Cell& Sheet::Touch(int row, int col) {
  if (row < 1 || row > kMaxRow || col < 1 || col > kMaxCol) {
    throw XlsxError("セルの位置が範囲外です: 行" + std::to_string(row) + " 列" +
                    std::to_string(col));
  }
  // A sheet filled row after row, left to right, appends without searching.
  const bool new_row = rows_.empty() || rows_.rbegin()->first < row;
  const auto rit =
      new_row ? rows_.emplace_hint(rows_.end(), row, Row{}) : rows_.try_emplace(row).first;
  Row& r = rit->second;
  if (!r.cells.empty() && r.cells.rbegin()->first >= col) {
    auto it = r.cells.find(col);
    if (it != r.cells.end()) return it->second;
  } else if (r.cells.empty() && rit != rows_.begin()) {
    r.cells.reserve(std::prev(rit)->second.cells.size());  // as wide as the row above, likely
  }
  return r.cells.Append(col);
}

void Sheet::SetText(int row, int col, std::string_view text) {
  SetTextWithReading(row, col, text, {});
}

void Sheet::SetCell(int row, int col, std::string_view text, int style) {
  Cell* c = &Touch(row, col);
  c->formula.clear();
  c->formula_attrs.clear();
  c->text.clear();
  c->style = std::max(0, style);
  if (text.empty()) {
    c->kind = CellKind::kBlank;
    c->string_index = -1;
    return;
  }
  c->kind = CellKind::kText;
  c->string_index = wb_->AddString(text, {}, 0);
}

void Sheet::SetTextWithReading(int row, int col, std::string_view text, std::string_view reading) {
  if (text.empty() && reading.empty()) {
    ClearValue(row, col);
    return;
  }
  Cell& c = Touch(row, col);
  c.kind = CellKind::kText;
  c.formula.clear();
  c.formula_attrs.clear();
  c.text.clear();
  // The reading's font is the cell's.
  const int font = reading.empty() ? 0 : Attr(wb_->impl_->Xf(c.style), "fontId").as_int(0);
  c.string_index = wb_->AddString(text, reading, font);
}

void Sheet::SetNumber(int row, int col, double value) {
  if (!std::isfinite(value)) throw XlsxError("数値として書けない値です。");
  Cell& c = Touch(row, col);
  c.kind = CellKind::kNumber;
  c.number = value;
  c.string_index = -1;
  c.text.clear();
  c.formula.clear();
  c.formula_attrs.clear();
}

void Sheet::ClearValue(int row, int col) {
  if (!CellAt(row, col)) return;
  Cell& c = Touch(row, col);
  c.kind = CellKind::kBlank;
  c.string_index = -1;
  c.text.clear();
  c.formula.clear();
  c.formula_attrs.clear();
}

std::string Sheet::ValueOf(const Cell& c) const {
  switch (c.kind) {
    case CellKind::kNumber:
      return NumberText(c.number);
    case CellKind::kText:
      return c.string_index >= 0 ? wb_->SharedText(c.string_index) : c.text;
    case CellKind::kBool:
      return c.number != 0 ? "TRUE" : "FALSE";
    case CellKind::kError:
      return c.text;
    case CellKind::kBlank:
      break;
  }
  return {};
}

std::string Sheet::Value(int row, int col) const {
  const Cell* c = CellAt(row, col);
  return c ? ValueOf(*c) : std::string();
}

std::optional<double> Sheet::Number(int row, int col) const {
  const Cell* c = CellAt(row, col);
  if (!c || c->kind != CellKind::kNumber) return std::nullopt;
  return c->number;
}

std::string Sheet::DisplayText(int row, int col) const {
  const Cell* c = CellAt(row, col);
  if (!c) return {};
  const std::string format = wb_->NumberFormat(c->style);
  switch (c->kind) {
    case CellKind::kNumber:
      return FormatNumber(c->number, format);
    case CellKind::kText:
      return FormatTextValue(ValueOf(*c), format);
    default:
      return ValueOf(*c);
  }
}

std::string Sheet::Reading(int row, int col) const {
  const Cell* c = CellAt(row, col);
  if (!c || c->kind != CellKind::kText || c->string_index < 0) return {};
  const auto& strings = wb_->impl_->strings;
  if (c->string_index >= static_cast<int>(strings.size())) return {};
  return strings[static_cast<size_t>(c->string_index)].reading;
}

int Sheet::ColumnStyle(int col) const {
  for (const ColSpan& span : cols_) {
    if (col >= span.min && col <= span.max) {
      if (const std::string* s = FindAttr(span.attrs, "style")) return std::max(0, ParseInt(*s, 0));
    }
  }
  return 0;
}

int Sheet::Style(int row, int col) const {
  if (const Cell* c = CellAt(row, col)) return c->style;
  if (const Row* r = RowAt(row)) {
    const std::string* custom = FindAttr(r->attrs, "customFormat");
    const std::string* s = FindAttr(r->attrs, "s");
    if (s && custom && (*custom == "1" || *custom == "true")) return std::max(0, ParseInt(*s, 0));
  }
  return ColumnStyle(col);
}

void Sheet::SetStyle(int row, int col, int style) { Touch(row, col).style = std::max(0, style); }

int Sheet::LastRow() const {
  for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
    for (const auto& [c, cell] : it->second.cells) {
      if (cell.kind != CellKind::kBlank || !cell.formula.empty()) return it->first;
    }
  }
  return 0;
}

int Sheet::LastColumn() const {
  int last = 0;
  for (const auto& [r, row] : rows_) {
    for (auto it = row.cells.rbegin(); it != row.cells.rend(); ++it) {
      if (it->second.kind != CellKind::kBlank || !it->second.formula.empty()) {
        last = std::max(last, it->first);
        break;
      }
    }
  }
  return last;
}

std::vector<CellRef> Sheet::CellsWithin(const Range& range) const {
  std::vector<CellRef> found;
  for (auto it = rows_.lower_bound(range.row1); it != rows_.end() && it->first <= range.row2;
       ++it) {
    const CellRow& cells = it->second.cells;
    auto c = std::lower_bound(cells.begin(), cells.end(), range.col1,
                              [](const CellRow::value_type& v, int col) { return v.first < col; });
    for (; c != cells.end() && c->first <= range.col2; ++c) {
      if (c->second.kind != CellKind::kBlank) found.push_back({it->first, c->first});
    }
  }
  return found;
}

std::vector<CellRef> Sheet::Find(std::string_view what, bool whole, bool by_columns) const {
  const std::string want = Lower(what);
  std::vector<CellRef> found;
  for (const auto& [r, row] : rows_) {
    for (const auto& [c, cell] : row.cells) {
      if (cell.kind == CellKind::kBlank) continue;
      const std::string v = Lower(ValueOf(cell));
      if (whole ? v == want : v.find(want) != std::string::npos) found.push_back({r, c});
    }
  }
  if (by_columns) {
    std::stable_sort(found.begin(), found.end(), [](const CellRef& a, const CellRef& b) {
      return a.col != b.col ? a.col < b.col : a.row < b.row;
    });
  }
  return found;
}

int Sheet::Replace(std::string_view what, std::string_view with,
                   const std::optional<Range>& within) {
  if (what.empty()) return 0;
  const std::string want = Lower(what);
  std::vector<std::tuple<int, int, std::string>> changes;
  for (const auto& [r, row] : rows_) {
    for (const auto& [c, cell] : row.cells) {
      if (cell.kind != CellKind::kText || !cell.formula.empty()) continue;
      if (within && !within->Contains(r, c)) continue;
      const std::string v = ValueOf(cell);
      const std::string low = Lower(v);
      if (low.find(want) == std::string::npos) continue;
      std::string out;
      size_t i = 0;
      for (size_t pos = low.find(want); pos != std::string::npos; pos = low.find(want, i)) {
        out.append(v, i, pos - i);
        out.append(with);
        i = pos + want.size();
      }
      out.append(v, i, std::string::npos);
      changes.emplace_back(r, c, std::move(out));
    }
  }
  for (auto& [r, c, text] : changes) {
    if (text.empty()) {
      ClearValue(r, c);
    } else {
      SetText(r, c, text);
    }
  }
  return static_cast<int>(changes.size());
}

void Sheet::PasteStyles(const Range& target, const Sheet& source, const Range& pattern) {
  if (pattern.Rows() < 1 || pattern.Cols() < 1) return;
  std::vector<int> styles(static_cast<size_t>(pattern.Rows()) *
                          static_cast<size_t>(pattern.Cols()));
  for (int r = 0; r < pattern.Rows(); ++r) {
    for (int c = 0; c < pattern.Cols(); ++c) {
      styles[static_cast<size_t>(r * pattern.Cols() + c)] =
          source.Style(pattern.row1 + r, pattern.col1 + c);
    }
  }
  for (int r = target.row1; r <= target.row2; ++r) {
    const int pr = (r - target.row1) % pattern.Rows();
    for (int c = target.col1; c <= target.col2; ++c) {
      const int pc = (c - target.col1) % pattern.Cols();
      Touch(r, c).style = styles[static_cast<size_t>(pr * pattern.Cols() + pc)];
    }
  }
}

}  // namespace ryvale::xlsx
