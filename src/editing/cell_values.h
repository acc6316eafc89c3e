#pragma once
// From cell text to stored value and back to display text, by the metadata rows of the cell's
// column: "N" keeps the digits (and a leading minus) up to MaxBytes, "S" cuts to MaxBytes CP932
// bytes, anything else is taken as it stands; a column with a format shows the value through it.

#include <optional>
#include <string>
#include <string_view>

#include "editing/grid_model.h"

namespace ryvale::editing {

// Formats a digit string ("1034", "-5", "0012345" ...) with a number pattern of VbFormat
// ("#0m00", "#組", "+0\.0;-0\.0;0\.0"); "" gives "". A pattern VbFormat refuses throws.
std::string FormatDigits(std::string_view digits, std::string_view format);

// The MaxBytes row of a column as a number; not a number is error 13 (type mismatch).
int MaxBytesOf(const GridModel& grid, int col);
// Why column col cannot take `text` whole (more digits or CP932 bytes than it keeps), naming the
// text and the limit in the column's caption: "着「102」は保存できません。数字は2桁までです。".
// "" when it fits, or the column states no limit.
std::string TooLongForCell(const GridModel& grid, int col, std::string_view text);

// Display text of value in col: unchanged without a format, else its digits cut to MaxBytes
// (one more after a leading minus) through the format.
std::string GetFormat(const GridModel& grid, int col, std::string_view value);

// The value to store for a cell (nullopt for Null) by its column's type; the cell then shows
// that value through GetFormat. Errors (a MaxBytes that is no number) reach the caller.
std::optional<std::string> GetCellValue(GridModel& grid, int row, int col);

}  // namespace ryvale::editing
