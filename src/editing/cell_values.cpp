#include "editing/cell_values.h"

#include <charconv>
#include <vector>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/text_utils.h"

namespace ryvale::editing {
namespace {

struct FormatItem {
  enum Kind { kLiteral, kZero, kOptional } kind;
  std::string literal;
};

size_t Utf8Length(unsigned char lead) {
  return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
}

std::vector<std::string_view> SplitSections(std::string_view format) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '\\') {
      ++i;
    } else if (format[i] == ';' && sections.size() < 2) {
      sections.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(format.substr(start));
  return sections;
}

std::vector<FormatItem> ParseSection(std::string_view section) {
  std::vector<FormatItem> items;
  for (size_t i = 0; i < section.size();) {
    const char c = section[i];
    if (c == '0') {
      items.push_back({FormatItem::kZero, {}});
      ++i;
    } else if (c == '#') {
      items.push_back({FormatItem::kOptional, {}});
      ++i;
    } else {
      if (c == '\\') ++i;
      if (i >= section.size()) break;
      const size_t n =
          std::min(Utf8Length(static_cast<unsigned char>(section[i])), section.size() - i);
      items.push_back({FormatItem::kLiteral, std::string(section.substr(i, n))});
      i += n;
    }
  }
  return items;
}

std::string CutDigits(const std::string& digits, int max_bytes) {
  const size_t keep = static_cast<size_t>(max_bytes) + (!digits.empty() && digits[0] == '-');
  return digits.substr(0, std::min(keep, digits.size()));
}

}  // namespace

std::string FormatDigits(std::string_view digits, std::string_view format) {
  if (digits.empty()) return {};
  bool negative = digits[0] == '-';
  std::string_view magnitude = negative ? digits.substr(1) : digits;
  while (!magnitude.empty() && magnitude[0] == '0') magnitude.remove_prefix(1);
  if (magnitude.empty()) negative = false;  // -0 is zero

  const std::vector<std::string_view> sections = SplitSections(format);
  std::string_view section = sections[0];
  bool sign = false;
  if (negative) {
    if (sections.size() >= 2 && !sections[1].empty()) {
      section = sections[1];
    } else {
      sign = true;
    }
  } else if (magnitude.empty() && sections.size() == 3 && !sections[2].empty()) {
    section = sections[2];
  }
  const std::vector<FormatItem> items = ParseSection(section);

  // Fill the digit places from the right; the leftmost place takes what is left over.
  std::vector<std::string> shown(items.size());
  int leftmost = -1;
  size_t next = magnitude.size();
  for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
    const FormatItem& p = items[i];
    if (p.kind == FormatItem::kLiteral) {
      shown[i] = p.literal;
      continue;
    }
    leftmost = i;
    if (next > 0) {
      shown[i] = std::string(1, magnitude[--next]);
    } else if (p.kind == FormatItem::kZero) {
      shown[i] = "0";
    }
  }
  if (leftmost >= 0) {
    shown[leftmost].insert(0, std::string(magnitude.substr(0, next)));
    if (sign) shown[leftmost].insert(0, "-");
  }
  std::string out;
  for (const std::string& s : shown) out += s;
  return out;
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
