#pragma once
// Cell and range addresses of a worksheet in the A1 style: rows and columns counted from 1, the
// "$" of absolute references accepted and remembered where it matters.

#include <optional>
#include <string>
#include <string_view>

namespace ryvale::xlsx {

inline constexpr int kMaxRow = 1048576;
inline constexpr int kMaxCol = 16384;

struct CellRef {
  int row = 0;
  int col = 0;
  bool operator==(const CellRef&) const = default;
};

// A rectangle, corners included; row1 <= row2 and col1 <= col2.
struct Range {
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  bool operator==(const Range&) const = default;
  bool Contains(int row, int col) const {
    return row >= row1 && row <= row2 && col >= col1 && col <= col2;
  }
  int Rows() const { return row2 - row1 + 1; }
  int Cols() const { return col2 - col1 + 1; }
};

// 1 -> "A", 28 -> "AB"; "" outside 1..kMaxCol.
std::string ColumnName(int col);
// "A" -> 1, "ab" -> 28; 0 when the text is not 1 to 3 letters or lies beyond kMaxCol.
int ColumnNumber(std::string_view letters);
// "B3" for row 3, column 2.
std::string CellName(int row, int col);

// "A1" or "$A$1"; nothing for anything else.
std::optional<CellRef> ParseCell(std::string_view text);
// "A1", "A1:C4" (either corner first), "A:C" (whole columns) or "9:33" (whole rows), each part
// with or without "$"; nothing for anything else.
std::optional<Range> ParseRange(std::string_view text);
// "A1" for a single cell, "A1:C4" otherwise; with absolute "$A$1:$C$4".
std::string RangeName(const Range& range, bool absolute = false);

}  // namespace ryvale::xlsx
