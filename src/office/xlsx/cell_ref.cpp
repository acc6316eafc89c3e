#include "office/xlsx/cell_ref.h"

#include <algorithm>

namespace ryvale::xlsx {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits of a row number, 1..kMaxRow; 0 otherwise.
int RowNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 7 || digits[0] == '0') return 0;
  int n = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return 0;
    n = n * 10 + (c - '0');
  }
  return n <= kMaxRow ? n : 0;
}

std::string_view SkipDollar(std::string_view s) {
  if (!s.empty() && s[0] == '$') s.remove_prefix(1);
  return s;
}

}  // namespace

std::string ColumnName(int col) {
  if (col < 1 || col > kMaxCol) return {};
  std::string name;
  while (col > 0) {
    const int rem = (col - 1) % 26;
    name.insert(name.begin(), static_cast<char>('A' + rem));
    col = (col - 1) / 26;
  }
  return name;
}

int ColumnNumber(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return 0;
  int n = 0;
  for (char c : letters) {
    if (!IsLetter(c)) return 0;
    n = n * 26 + ((c | 0x20) - 'a' + 1);
  }
  return n <= kMaxCol ? n : 0;
}

std::string CellName(int row, int col) { return ColumnName(col) + std::to_string(row); }

std::optional<CellRef> ParseCell(std::string_view text) {
  text = SkipDollar(text);
  size_t i = 0;
  while (i < text.size() && IsLetter(text[i])) ++i;
  const int col = ColumnNumber(text.substr(0, i));
  if (col == 0) return std::nullopt;
  std::string_view rest = SkipDollar(text.substr(i));
  const int row = RowNumber(rest);
  if (row == 0) return std::nullopt;
  return CellRef{row, col};
}

std::optional<Range> ParseRange(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    std::optional<CellRef> c = ParseCell(text);
    if (!c) return std::nullopt;
    return Range{c->row, c->col, c->row, c->col};
  }
  std::string_view a = text.substr(0, colon), b = text.substr(colon + 1);
  std::optional<CellRef> ca = ParseCell(a), cb = ParseCell(b);
  if (ca && cb) {
    return Range{std::min(ca->row, cb->row), std::min(ca->col, cb->col), std::max(ca->row, cb->row),
                 std::max(ca->col, cb->col)};
  }
  // Whole columns or whole rows.
  const int c1 = ColumnNumber(SkipDollar(a)), c2 = ColumnNumber(SkipDollar(b));
  if (c1 && c2) return Range{1, std::min(c1, c2), kMaxRow, std::max(c1, c2)};
  const int r1 = RowNumber(SkipDollar(a)), r2 = RowNumber(SkipDollar(b));
  if (r1 && r2) return Range{std::min(r1, r2), 1, std::max(r1, r2), kMaxCol};
  return std::nullopt;
}

std::string RangeName(const Range& r, bool absolute) {
  auto cell = [absolute](int row, int col) {
    return absolute ? "$" + ColumnName(col) + "$" + std::to_string(row) : CellName(row, col);
  };
  if (r.row1 == r.row2 && r.col1 == r.col2) return cell(r.row1, r.col1);
  return cell(r.row1, r.col1) + ":" + cell(r.row2, r.col2);
}

}  // namespace ryvale::xlsx
