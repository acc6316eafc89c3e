// Row and column edits on a sheet: copies of rows inserted, rows and columns deleted (merges and
// formulas follow), row breaks, hidden and widened columns and shown readings.

#include "office/xlsx/workbook_internal.h"

namespace ryvale::xlsx {

void Sheet::InsertRowCopies(int first, int last, int at, int count) {
  if (first < 1 || last < first || last > kMaxRow || at < 1 || count < 1) {
    throw XlsxError("行のコピー範囲が正しくありません。");
  }
  if (LastRow() + count > kMaxRow || at + count - 1 > kMaxRow) throw XlsxError("行が多すぎます。");
  const int n = last - first + 1;
  std::vector<std::pair<int, Row>> source;
  for (auto it = rows_.lower_bound(first); it != rows_.end() && it->first <= last; ++it) {
    source.emplace_back(it->first, it->second);
  }
  std::vector<Range> source_merges;
  for (const Range& m : merges_) {
    if (m.row1 >= first && m.row2 <= last) source_merges.push_back(m);
  }
  // Rows from `at` down move by `count`.
  std::map<int, Row> moved;
  for (auto it = rows_.lower_bound(at); it != rows_.end();) {
    auto node = rows_.extract(it++);
    node.key() += count;
    moved.insert(std::move(node));
  }
  rows_.merge(moved);
  for (Range& m : merges_) {
    if (m.row1 >= at) {
      m.row1 += count;
      m.row2 += count;
    } else if (m.row2 >= at) {
      m.row2 += count;
    }
  }
  std::set<int> breaks;
  for (int b : breaks_) breaks.insert(b >= at ? b + count : b);
  breaks_ = std::move(breaks);
  const std::string name = name_;
  wb_->EditFormulas(*this, [&](const std::string& f, bool self) {
    return RefsAfterRowInsert(f, name, self, at, count);
  });
  // The copies.
  for (int k = 0; k < count; ++k) {
    const int src_row = first + k % n;
    const int dst_row = at + k;
    Row copy;
    for (const auto& [r, row] : source) {
      if (r == src_row) copy = row;
    }
    for (auto& [c, cell] : copy.cells) {
      if (!cell.formula.empty())
        cell.formula = MoveRelativeRefs(cell.formula, dst_row - src_row, 0);
    }
    if (copy.cells.empty() && copy.attrs.empty()) {
      rows_.erase(dst_row);
    } else {
      rows_[dst_row] = std::move(copy);
    }
  }
  for (int block = 0; block * n < count; ++block) {
    for (const Range& m : source_merges) {
      Range c = m;
      c.row1 += at + block * n - first;
      c.row2 += at + block * n - first;
      if (c.row2 < at + count) merges_.push_back(c);
    }
  }
}

namespace {

// The merged ranges once lines first..last of one axis are gone; `lo` and `hi` name that axis's
// ends (rows or columns). A merge cut down to a single cell is dropped.
std::vector<Range> MergesAfterDelete(const std::vector<Range>& merges, int Range::*lo,
                                     int Range::*hi, int first, int last) {
  const int n = last - first + 1;
  std::vector<Range> out;
  for (Range m : merges) {
    if (m.*hi < first) {
      out.push_back(m);
    } else if (m.*lo > last) {
      m.*lo -= n;
      m.*hi -= n;
      out.push_back(m);
    } else if (m.*lo < first || m.*hi > last) {
      const int before = std::max(0, std::min(m.*hi, first - 1) - m.*lo + 1);
      const int after = std::max(0, m.*hi - std::max(m.*lo, last + 1) + 1);
      m.*lo = std::min(m.*lo, first);
      m.*hi = m.*lo + before + after - 1;
      if (m.row2 > m.row1 || m.col2 > m.col1) out.push_back(m);
    }
  }
  return out;
}

}  // namespace

void Sheet::DeleteRows(int first, int last) {
  if (first < 1 || last < first || last > kMaxRow)
    throw XlsxError("削除する行が正しくありません。");
  const int n = last - first + 1;
  rows_.erase(rows_.lower_bound(first), rows_.upper_bound(last));
  std::map<int, Row> moved;
  for (auto it = rows_.upper_bound(last); it != rows_.end();) {
    auto node = rows_.extract(it++);
    node.key() -= n;
    moved.insert(std::move(node));
  }
  rows_.merge(moved);
  merges_ = MergesAfterDelete(merges_, &Range::row1, &Range::row2, first, last);
  std::set<int> breaks;
  for (int b : breaks_) {
    if (b < first) {
      breaks.insert(b);
    } else if (b > last) {
      breaks.insert(b - n);
    }
  }
  breaks_ = std::move(breaks);
  const std::string name = name_;
  wb_->EditFormulas(*this, [&](const std::string& f, bool self) {
    return RefsAfterRowDelete(f, name, self, first, last);
  });
}

void Sheet::DeleteColumns(int first, int last) {
  if (first < 1 || last < first || last > kMaxCol)
    throw XlsxError("削除する列が正しくありません。");
  const int n = last - first + 1;
  for (auto& [r, row] : rows_) {
    CellRow cells;
    cells.reserve(row.cells.size());
    for (auto& [c, cell] : row.cells) {
      if (c < first) {
        cells.Append(c) = std::move(cell);
      } else if (c > last) {
        cells.Append(c - n) = std::move(cell);
      }
    }
    row.cells = std::move(cells);
  }
  merges_ = MergesAfterDelete(merges_, &Range::col1, &Range::col2, first, last);
  std::vector<ColSpan> cols;
  for (ColSpan span : cols_) {
    int lo = span.min, hi = span.max;
    if (hi < first) {
      cols.push_back(span);
      continue;
    }
    if (lo > last) {
      span.min -= n;
      span.max -= n;
      cols.push_back(span);
      continue;
    }
    const int before = std::max(0, std::min(hi, first - 1) - lo + 1);
    const int after = std::max(0, hi - std::max(lo, last + 1) + 1);
    if (before + after == 0) continue;
    span.min = std::min(lo, first);
    span.max = span.min + before + after - 1;
    cols.push_back(span);
  }
  cols_ = std::move(cols);
  const std::string name = name_;
  wb_->EditFormulas(*this, [&](const std::string& f, bool self) {
    return RefsAfterColumnDelete(f, name, self, first, last);
  });
}

void Sheet::AddRowBreak(int row) {
  if (row < 2 || row > kMaxRow) throw XlsxError("改ページの位置が正しくありません。");
  breaks_.insert(row);
}

std::vector<int> Sheet::RowBreaks() const { return {breaks_.begin(), breaks_.end()}; }

void Sheet::SetColumnHidden(int col, bool hidden) {
  if (col < 1 || col > kMaxCol) throw XlsxError("列の位置が範囲外です。");
  ColSpan* own = nullptr;
  for (size_t i = 0; i < cols_.size(); ++i) {
    ColSpan s = cols_[i];
    if (col < s.min || col > s.max) continue;
    cols_.erase(cols_.begin() + static_cast<long>(i));
    if (s.min < col) cols_.push_back({s.min, col - 1, s.attrs});
    if (s.max > col) cols_.push_back({col + 1, s.max, s.attrs});
    cols_.push_back({col, col, s.attrs});
    own = &cols_.back();
    break;
  }
  if (!own) {
    cols_.push_back({col, col, {{"width", NumberText(default_width_)}}});
    own = &cols_.back();
  }
  if (hidden) {
    SetAttr(own->attrs, "hidden", "1");
  } else {
    RemoveAttr(own->attrs, "hidden");
  }
}

bool Sheet::ColumnHidden(int col) const {
  for (const ColSpan& s : cols_) {
    if (col >= s.min && col <= s.max) {
      const std::string* h = FindAttr(s.attrs, "hidden");
      return h && (*h == "1" || *h == "true");
    }
  }
  return false;
}

void Sheet::SetColumnWidth(int col, double width) {
  const bool hidden = ColumnHidden(col);
  SetColumnHidden(col, hidden);  // gives the column a span of its own
  for (ColSpan& s : cols_) {
    if (s.min == col && s.max == col) {
      SetAttr(s.attrs, "width", NumberText(width));
      SetAttr(s.attrs, "customWidth", "1");
    }
  }
}

double Sheet::ColumnWidth(int col) const {
  for (const ColSpan& s : cols_) {
    if (col >= s.min && col <= s.max) {
      if (const std::string* w = FindAttr(s.attrs, "width")) {
        if (std::optional<double> v = ParseNumber(*w)) return *v;
      }
    }
  }
  return default_width_;
}

void Sheet::SetPhoneticVisible(const Range& range, bool visible) {
  for (int r = range.row1; r <= range.row2; ++r) {
    for (int c = range.col1; c <= range.col2; ++c) Touch(r, c).phonetic_shown = visible;
  }
}

}  // namespace ryvale::xlsx
