#include "editing/cell_values.h"

#include <algorithm>
#include <charconv>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "core/vb_format.h"

namespace ryvale::editing {
namespace {

std::string CutDigits(const std::string& digits, int max_bytes) {
  const size_t keep = static_cast<size_t>(max_bytes) + (!digits.empty() && digits[0] == '-');
  std::string cut = digits.substr(0, std::min(keep, digits.size()));
  // A minus without digits is no number: stored, it would put "-" into a numeric field.
  if (cut == "-") cut.clear();
  return cut;
}

}  // namespace

std::string FormatDigits(std::string_view digits, std::string_view format) {
  if (digits.empty()) return {};
  // A minus cut off from its digits (MaxBytes 0) is zero.
  if (digits == "-") digits = "0";
  // A time shown with minutes writes its hours when it has them: 1:00:00.00, not 100:00.00.
  const size_t sign = digits[0] == '-' ? 1 : 0;
  const size_t lead = std::min(digits.find_first_not_of('0', sign), digits.size());
  return VbFormat(digits, Mod0000::WithHours(format, digits.size() - lead));
}

int MaxBytesOf(const GridModel& grid, int col) {
  const std::string text = Mod0000::TrimSpaces(grid.MaxBytesText(col));
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0) {
    throw Error(errnum::kTypeMismatch, "型が一致しません。");
  }
  return value;
}

std::string TooLongForCell(const GridModel& grid, int col, std::string_view text) {
  const std::string& type = grid.InputType(col);
  if (type != CellInputType::Numeric && type != CellInputType::Text) return {};
  int max = 0;
  try {
    max = MaxBytesOf(grid, col);
  } catch (const Error&) {
    return {};
  }
  std::string limit;
  if (type == CellInputType::Numeric) {
    const std::string digits = Mod0000::DigitsOnly(text);
    const size_t minus = !digits.empty() && digits[0] == '-' ? 1 : 0;
    if (digits.size() - minus <= static_cast<size_t>(max)) return {};
    limit = "数字は" + std::to_string(max) + "桁までです。";
  } else {
    if (Mod0000::LenAnsi(text) <= max) return {};
    limit =
        "半角" + std::to_string(max) + "文字（全角" + std::to_string(max / 2) + "文字）までです。";
  }
  return grid.TextMatrix(GridMetaRow::Caption, col) + "「" + std::string(text) +
         "」は保存できません。" + limit;
}

std::string GetFormat(const GridModel& grid, int col, std::string_view value) {
  TraceScope trace("Frm0000.GetFormat");
  const std::string& format = grid.Format(col);
  if (format.empty()) return std::string(value);
  const std::string digits = CutDigits(Mod0000::DigitsOnly(value), MaxBytesOf(grid, col));
  return FormatDigits(digits, format);
}

std::optional<std::string> GetCellValue(GridModel& grid, int row, int col) {
  TraceScope trace("Frm0000.GetCellValue");
  const std::string text = grid.TextMatrix(row, col);
  const std::string& type = grid.InputType(col);
  std::string value;
  if (type == CellInputType::Numeric) {
    value = CutDigits(Mod0000::DigitsOnly(text), MaxBytesOf(grid, col));
  } else if (type == CellInputType::Text) {
    value = Mod0000::LeftAnsi(text, MaxBytesOf(grid, col));
  } else {
    value = text;
  }
  grid.SetTextMatrix(row, col, GetFormat(grid, col, value));
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace ryvale::editing
