// The grid's cell-value conversion: whatever is typed or pasted into a cell and whatever the
// column's metadata rows hold, the stored value keeps to the column's type and length, the cell
// shows that value through the column's format, and converting the shown text again stores the
// same value.

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>

#include "core/cp932.h"
#include "core/error.h"
#include "editing/cell_values.h"
#include "editing/grid_model.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  using namespace ryvale::editing;
  using namespace ryvale::fuzz;
  FuzzedDataProvider in(data, size);
  static constexpr const char* kTypes[] = {"N", "S", "X", ""};
  const std::string type = kTypes[in.ConsumeIntegralInRange<int>(0, 3)];
  const std::string max_bytes = in.ConsumeBool()
                                    ? std::to_string(in.ConsumeIntegralInRange<int>(0, 40))
                                    : in.ConsumeRandomLengthString(8);
  const std::string format = in.ConsumeBool() ? std::string() : in.ConsumeRandomLengthString(16);
  const std::string text = in.ConsumeRemainingBytesAsString();

  GridModel grid;
  grid.SetCols(2);
  grid.SetRows(GridMetaRow::Count + 2);
  grid.SetFixedRows(GridMetaRow::Count);
  grid.SetColumnMeta(1, "値", type, max_bytes, format, "値");
  const int row = GridMetaRow::Count;
  // Pasted block text reaches the cells as typed text does.
  grid.SetClip(row, 1, row, 1, text);
  const std::string typed = grid.TextMatrix(row, 1);

  std::optional<std::string> value;
  try {
    value = GetCellValue(grid, row, 1);
  } catch (const Error&) {
    return 0;  // a column whose MaxBytes is no number, or a format the formatter refuses
  }
  const std::string shown = grid.TextMatrix(row, 1);
  // Only a column of type N or S reads its MaxBytes; there the conversion has read it already.
  const int limit = (type == "N" || type == "S") ? MaxBytesOf(grid, 1) : 0;
  if (value) {
    FUZZ_CHECK(!value->empty(), "an empty value was not stored as Null");
    if (type == "N") {
      const bool minus = (*value)[0] == '-';
      const std::string digits = value->substr(minus ? 1 : 0);
      FUZZ_CHECK(digits.find_first_not_of("0123456789") == std::string::npos,
                 "a numeric cell stored something else than digits");
      FUZZ_CHECK(digits.size() <= static_cast<size_t>(limit), "a numeric cell is too long");
    } else if (type == "S") {
      FUZZ_CHECK(cp932::ByteLength(*value) <= static_cast<size_t>(limit),
                 "a text cell is longer than its MaxBytes");
      // Text from the grid is well-formed; malformed bytes come out as U+FFFD.
      FUZZ_CHECK(!IsValidUtf8(typed) || typed.compare(0, value->size(), *value) == 0,
                 "a text cell stored something else than the start of the text");
    } else {
      FUZZ_CHECK(*value == typed, "an unlimited cell changed the text");
    }
  }
  FUZZ_CHECK(shown == GetFormat(grid, 1, value.value_or("")),
             "the cell does not show its value through the format");
  if (format.empty()) {
    FUZZ_CHECK(shown == value.value_or(""), "a cell without a format shows another text");
    // The shown text converted again stores the same value.
    FUZZ_CHECK(GetCellValue(grid, row, 1) == value, "converting the shown text changed the value");
  }
  return 0;
}
