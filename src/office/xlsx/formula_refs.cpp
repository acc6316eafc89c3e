#include "office/xlsx/formula_refs.h"

#include <algorithm>

namespace ryvale::xlsx {

namespace {

bool IsWordChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '$' || c == '\\' || c >= 0x80;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One corner: "$A$1", "A1" (cell), "$A" (column alone, for "A:C") or "$1" (row alone, for
// "1:8").
struct Corner {
  int row = 0, col = 0;
  bool abs_row = false, abs_col = false;
  bool column_only = false;
  bool row_only = false;
};

int RowDigits(std::string_view digits) {
  if (digits.empty() || digits.size() > 7 || digits[0] == '0') return 0;
  int row = 0;
  for (char d : digits) {
    if (d < '0' || d > '9') return 0;
    row = row * 10 + (d - '0');
  }
  return row <= kMaxRow ? row : 0;
}

std::optional<Corner> ParseCorner(std::string_view w) {
  Corner c;
  {
    // A row alone.
    const bool abs = !w.empty() && w[0] == '$';
    if (const int row = RowDigits(w.substr(abs ? 1 : 0))) {
      c.row = row;
      c.abs_row = abs;
      c.row_only = true;
      return c;
    }
  }
  size_t i = 0;
  if (i < w.size() && w[i] == '$') {
    c.abs_col = true;
    ++i;
  }
  size_t letters = i;
  while (letters < w.size() && IsLetter(w[letters])) ++letters;
  c.col = ColumnNumber(w.substr(i, letters - i));
  if (c.col == 0) return std::nullopt;
  i = letters;
  if (i == w.size()) {
    c.column_only = true;
    return c;
  }
  if (w[i] == '$') {
    c.abs_row = true;
    ++i;
  }
  std::string_view digits = w.substr(i);
  if (digits.empty() || digits.size() > 7 || digits[0] == '0') return std::nullopt;
  int row = 0;
  for (char d : digits) {
    if (d < '0' || d > '9') return std::nullopt;
    row = row * 10 + (d - '0');
  }
  if (row > kMaxRow) return std::nullopt;
  c.row = row;
  return c;
}

std::string CornerText(int row, int col, bool abs_row, bool abs_col, bool column_only,
                       bool row_only = false) {
  if (row_only) return (abs_row ? "$" : "") + std::to_string(row);
  std::string s = (abs_col ? "$" : "") + ColumnName(col);
  if (!column_only) s += (abs_row ? "$" : "") + std::to_string(row);
  return s;
}

// Reads a run of word characters from position i.
size_t WordEnd(std::string_view f, size_t i) {
  while (i < f.size() && IsWordChar(static_cast<unsigned char>(f[i]))) ++i;
  return i;
}

// Tries to read a reference (one corner, or two joined by ":") at i; on success returns the end
// position and fills ref.
size_t ReadRef(std::string_view f, size_t i, FormulaRef& ref) {
  const size_t e1 = WordEnd(f, i);
  if (e1 == i) return 0;
  std::optional<Corner> a = ParseCorner(f.substr(i, e1 - i));
  if (!a) return 0;
  size_t end = e1;
  std::optional<Corner> b;
  if (end < f.size() && f[end] == ':') {
    const size_t e2 = WordEnd(f, end + 1);
    b = ParseCorner(f.substr(end + 1, e2 - end - 1));
    if (b && b->column_only == a->column_only && b->row_only == a->row_only) {
      end = e2;
    } else {
      b.reset();
    }
  }
  // A lone word of letters is a name, a lone number a number: neither is a reference.
  if ((a->column_only || a->row_only) && !b) return 0;
  // A function name such as LOG10( is no reference.
  if (end < f.size() && f[end] == '(') return 0;
  if (!b) b = a;
  ref.is_range = end != e1;
  ref.whole_columns = a->column_only;
  ref.whole_rows = a->row_only;
  if (ref.whole_rows) {
    ref.range.col1 = 1;
    ref.range.col2 = kMaxCol;
  } else {
    ref.range.col1 = std::min(a->col, b->col);
    ref.range.col2 = std::max(a->col, b->col);
    ref.abs_col1 = a->col <= b->col ? a->abs_col : b->abs_col;
    ref.abs_col2 = a->col <= b->col ? b->abs_col : a->abs_col;
  }
  if (ref.whole_columns) {
    ref.range.row1 = 1;
    ref.range.row2 = kMaxRow;
  } else {
    ref.range.row1 = std::min(a->row, b->row);
    ref.range.row2 = std::max(a->row, b->row);
    ref.abs_row1 = a->row <= b->row ? a->abs_row : b->abs_row;
    ref.abs_row2 = a->row <= b->row ? b->abs_row : a->abs_row;
  }
  return end;
}

RefChange Keep() { return {}; }
RefChange Invalid() { return {RefChange::kInvalid, {}}; }
RefChange Change(FormulaRef r) { return {RefChange::kChange, std::move(r)}; }

bool PointsAt(const FormulaRef& ref, std::string_view sheet, bool unqualified_is_sheet) {
  return ref.sheet ? SameSheetName(*ref.sheet, sheet) : unqualified_is_sheet;
}

// The span [lo, hi] after the lines first..last were deleted; false when nothing is left.
bool SpanAfterDelete(int& lo, int& hi, int first, int last) {
  const int n = last - first + 1;
  if (hi < first) return true;
  if (lo > last) {
    lo -= n;
    hi -= n;
    return true;
  }
  const int before = std::max(0, std::min(hi, first - 1) - lo + 1);
  const int after = std::max(0, hi - std::max(lo, last + 1) + 1);
  if (before + after == 0) return false;
  lo = lo < first ? lo : first;
  hi = lo + before + after - 1;
  return true;
}

}  // namespace

bool SameSheetName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string QuotedSheetName(std::string_view name) {
  std::string s = "'";
  for (char c : name) {
    s += c;
    if (c == '\'') s += '\'';
  }
  return s + "'";
}

std::string RefText(const FormulaRef& ref) {
  std::string s;
  if (ref.sheet) s = QuotedSheetName(*ref.sheet) + "!";
  const Range& r = ref.range;
  s += CornerText(r.row1, r.col1, ref.abs_row1, ref.abs_col1, ref.whole_columns, ref.whole_rows);
  if (ref.is_range || ref.whole_columns || ref.whole_rows || r.row1 != r.row2 || r.col1 != r.col2) {
    s += ":" +
         CornerText(r.row2, r.col2, ref.abs_row2, ref.abs_col2, ref.whole_columns, ref.whole_rows);
  }
  return s;
}

std::string RewriteRefs(std::string_view f,
                        const std::function<RefChange(const FormulaRef&)>& change) {
  std::string out;
  out.reserve(f.size() + 8);
  size_t i = 0;
  auto emit_ref = [&](const FormulaRef& ref, size_t from, size_t to) {
    const RefChange c = change(ref);
    if (c.kind == RefChange::kKeep) {
      out.append(f.substr(from, to - from));
    } else if (c.kind == RefChange::kInvalid) {
      out += "#REF!";
    } else {
      out += RefText(c.ref);
    }
  };
  while (i < f.size()) {
    const unsigned char ch = static_cast<unsigned char>(f[i]);
    if (ch == '"') {  // string literal, "" inside
      size_t j = i + 1;
      while (j < f.size()) {
        if (f[j] == '"') {
          if (j + 1 < f.size() && f[j + 1] == '"') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      j = std::min(j + 1, f.size());
      out.append(f.substr(i, j - i));
      i = j;
      continue;
    }
    if (ch == '[') {  // another workbook: left as it is, with what it qualifies
      size_t j = f.find(']', i);
      j = j == std::string_view::npos ? f.size() : j + 1;
      const size_t k = WordEnd(f, j);
      out.append(f.substr(i, k - i));
      i = k;
      continue;
    }
    if (ch == '#') {  // an error literal such as #REF!
      size_t j = i + 1;
      while (j < f.size() && (IsWordChar(static_cast<unsigned char>(f[j])) || f[j] == '/' ||
                              f[j] == '!' || f[j] == '?')) {
        ++j;
      }
      out.append(f.substr(i, j - i));
      i = j;
      continue;
    }
    if (ch == '\'') {  // quoted sheet name
      size_t j = i + 1;
      std::string name;
      bool closed = false;
      while (j < f.size()) {
        if (f[j] == '\'') {
          if (j + 1 < f.size() && f[j + 1] == '\'') {
            name += '\'';
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        name += f[j++];
      }
      FormulaRef ref;
      size_t end = 0;
      if (closed && j < f.size() && f[j] == '!') end = ReadRef(f, j + 1, ref);
      if (end) {
        ref.sheet = name;
        emit_ref(ref, i, end);
        i = end;
      } else {
        out.append(f.substr(i, j - i));
        i = j;
      }
      continue;
    }
    if (IsWordChar(ch)) {
      const bool boundary = i == 0 || !IsWordChar(static_cast<unsigned char>(f[i - 1]));
      const size_t e = WordEnd(f, i);
      if (boundary && e < f.size() && f[e] == '!') {
        FormulaRef ref;
        const size_t end = ReadRef(f, e + 1, ref);
        if (end) {
          ref.sheet = std::string(f.substr(i, e - i));
          emit_ref(ref, i, end);
          i = end;
          continue;
        }
        out.append(f.substr(i, e + 1 - i));
        i = e + 1;
        continue;
      }
      if (boundary) {
        FormulaRef ref;
        const size_t end = ReadRef(f, i, ref);
        if (end) {
          emit_ref(ref, i, end);
          i = end;
          continue;
        }
      }
      out.append(f.substr(i, e - i));
      i = e;
      continue;
    }
    out += f[i++];
  }
  return out;
}

std::string MoveRelativeRefs(std::string_view formula, int rows, int cols) {
  return RewriteRefs(formula, [&](const FormulaRef& ref) {
    if (rows == 0 && cols == 0) return Keep();
    FormulaRef r = ref;
    if (!r.whole_columns) {
      if (!r.abs_row1) r.range.row1 += rows;
      if (!r.abs_row2) r.range.row2 += rows;
    }
    if (!r.whole_rows) {
      if (!r.abs_col1) r.range.col1 += cols;
      if (!r.abs_col2) r.range.col2 += cols;
    }
    if (r.range.row1 < 1 || r.range.row2 > kMaxRow || r.range.col1 < 1 || r.range.col2 > kMaxCol ||
        r.range.row1 > r.range.row2 || r.range.col1 > r.range.col2) {
      return Invalid();
    }
    return Change(r);
  });
}

std::string RefsAfterRowInsert(std::string_view formula, std::string_view sheet,
                               bool unqualified_is_sheet, int at, int count) {
  return RewriteRefs(formula, [&](const FormulaRef& ref) {
    if (!PointsAt(ref, sheet, unqualified_is_sheet) || ref.whole_columns) return Keep();
    FormulaRef r = ref;
    if (r.range.row2 < at) return Keep();
    if (r.range.row1 >= at) r.range.row1 += count;
    r.range.row2 += count;
    if (r.range.row2 > kMaxRow) return Invalid();
    return Change(r);
  });
}

std::string RefsAfterRowDelete(std::string_view formula, std::string_view sheet,
                               bool unqualified_is_sheet, int first, int last) {
  return RewriteRefs(formula, [&](const FormulaRef& ref) {
    if (!PointsAt(ref, sheet, unqualified_is_sheet) || ref.whole_columns) return Keep();
    FormulaRef r = ref;
    if (!SpanAfterDelete(r.range.row1, r.range.row2, first, last)) return Invalid();
    if (r.range == ref.range) return Keep();
    return Change(r);
  });
}

std::string RefsAfterColumnDelete(std::string_view formula, std::string_view sheet,
                                  bool unqualified_is_sheet, int first, int last) {
  return RewriteRefs(formula, [&](const FormulaRef& ref) {
    if (!PointsAt(ref, sheet, unqualified_is_sheet) || ref.whole_rows) return Keep();
    FormulaRef r = ref;
    if (!SpanAfterDelete(r.range.col1, r.range.col2, first, last)) return Invalid();
    if (r.range == ref.range) return Keep();
    return Change(r);
  });
}

std::string RefsAfterSheetRename(std::string_view formula, std::string_view old_name,
                                 std::string_view new_name) {
  return RewriteRefs(formula, [&](const FormulaRef& ref) {
    if (!ref.sheet || !SameSheetName(*ref.sheet, old_name)) return Keep();
    FormulaRef r = ref;
    r.sheet = std::string(new_name);
    return Change(r);
  });
}

std::string RefsAfterSheetDelete(std::string_view formula, std::string_view name) {
  return RewriteRefs(formula, [&](const FormulaRef& ref) {
    if (!ref.sheet || !SameSheetName(*ref.sheet, name)) return Keep();
    return Invalid();
  });
}

std::optional<FormulaRef> SingleRef(std::string_view formula) {
  while (!formula.empty() && formula.front() == ' ') formula.remove_prefix(1);
  while (!formula.empty() && formula.back() == ' ') formula.remove_suffix(1);
  if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
  std::optional<FormulaRef> found;
  int count = 0;
  const std::string rest = RewriteRefs(formula, [&](const FormulaRef& ref) {
    found = ref;
    ++count;
    return Invalid();  // marks where the reference stood
  });
  if (count != 1 || rest != "#REF!") return std::nullopt;
  return found;
}

}  // namespace ryvale::xlsx
