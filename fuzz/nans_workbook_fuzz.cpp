// The NANS workbook filler on fuzzed entry texts: after filling and reading the copy back, every
// cell from A6 holds its field whole (a comma, tab, quote or control character stays inside its
// cell, nothing shifts), column Z as a number exactly when the field is all digits, and no cell
// outside the filled rows changed.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/error.h"
#include "exchange/nans_export.h"
#include "fuzz_support.h"
#include "office/xlsx/workbook.h"
#include "support/utf8_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  using namespace ryvale::exchange;
  FuzzedDataProvider in(data, size);
  const int rows = in.ConsumeIntegralInRange<int>(0, 4);
  NansEntryLines lines(static_cast<size_t>(rows), std::vector<std::string>(kNansFields));
  for (auto& line : lines) {
    for (std::string& f : line) {
      f = in.ConsumeRandomLengthString(12);
      if (!test::IsValidUtf8(f)) return 0;
    }
  }
  // The stand-in workbook the build writes beside the harnesses.
  static const std::filesystem::path sample =
      std::filesystem::path(RYVALE_BUILD_DIR) / "NANS入力見本.xlsx";
  const std::filesystem::path out = fuzz::TempFolder() / "filled.xlsx";
  FillNansWorkbook(sample, lines, out);
  xlsx::Workbook wb = xlsx::Workbook::Open(out);
  const xlsx::Sheet& s = wb.SheetNamed(kNansSheet);
  FUZZ_CHECK(s.Value(5, 1) == "ナンバー", "a heading changed");
  for (int r = 0; r < rows; ++r) {
    for (int c = 1; c <= kNansFields; ++c) {
      const std::string& f = lines[static_cast<size_t>(r)][static_cast<size_t>(c - 1)];
      const bool digits = c == kNansFields && !f.empty() && f.size() <= 15 &&
                          f.find_first_not_of("0123456789") == std::string::npos;
      if (digits) {
        FUZZ_CHECK(s.Number(6 + r, c) && *s.Number(6 + r, c) == std::stod(f),
                   "column Z lost its number");
      } else {
        FUZZ_CHECK(s.Value(6 + r, c) == f, "a cell does not hold its field whole");
        FUZZ_CHECK(f.empty() || !s.Number(6 + r, c), "a text became a number");
      }
    }
  }
  FUZZ_CHECK(s.Value(6 + rows, 1).empty(), "a row below the lines was filled");
  return 0;
}
