#include "editing/cell_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/error.h"
#include "editing/grid_model.h"

namespace ryvale::editing {
namespace {

struct FormatCase {
  const char* format;
  const char* digits;
  const char* shown;
};

class GridFormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(GridFormatTable, DigitsShowAsTheLayoutsFormatThem) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatDigits(c.digits, c.format), c.shown) << c.format << " " << c.digits;
}

INSTANTIATE_TEST_SUITE_P(
    GridFormats, GridFormatTable,
    ::testing::Values(FormatCase{"0\\.00", "1034", "10.34"}, FormatCase{"0\\.00", "5", "0.05"},
                      FormatCase{"0\\.0", "105", "10.5"}, FormatCase{"0\\.000", "10345", "10.345"},
                      FormatCase{"0\\:00\\.00", "10234", "1:02.34"},
                      FormatCase{"0\\:00\\.00", "1034", "0:10.34"},
                      FormatCase{"0\\:00\\.0", "1023", "1:02.3"},
                      FormatCase{"0\\:00\\.000", "102345", "1:02.345"},
                      FormatCase{"0\\:00\\:00", "21023", "2:10:23"},
                      FormatCase{"0\\:00\\:00\\.0", "210234", "2:10:23.4"},
                      FormatCase{"+0\\.0;-0\\.0;0\\.0", "12", "+1.2"},
                      FormatCase{"+0\\.0;-0\\.0;0\\.0", "-5", "-0.5"},
                      FormatCase{"+0\\.0;-0\\.0;0\\.0", "0", "0.0"},
                      FormatCase{"+0\\.0;-0\\.0;0\\.0", "15", "+1.5"},
                      FormatCase{"#0m00", "625", "6m25"}, FormatCase{"#0m00", "5", "0m05"},
                      FormatCase{"###0", "7251", "7251"}, FormatCase{"###0", "0", "0"},
                      FormatCase{"#組", "3", "3組"}, FormatCase{"#組", "0", "組"},
                      FormatCase{"00", "5", "05"},
                      // Leading zeros add nothing; digits beyond the leftmost place go before it.
                      FormatCase{"0\\.00", "-03", "-0.03"}, FormatCase{"00", "0012345", "12345"},
                      FormatCase{"0\\.00", "", ""}));

// One data row under a single column whose metadata rows the case sets.
class GridOneColumn : public ::testing::Test {
 protected:
  void Layout(const char* type, const char* max, const char* format) {
    grid_.SetCols(2);
    grid_.SetRows(6);
    grid_.SetFixedRows(5);
    grid_.SetColumnMeta(1, "記録", type, max, format, "記録");
  }
  GridModel grid_;
};

struct ValueCase {
  const char* type;
  const char* max;
  const char* format;
  const char* typed;
  std::optional<std::string> stored;
  const char* shown;
};

class GridCellValueTable : public GridOneColumn, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(GridCellValueTable, StoresTheConvertedValueAndShowsIt) {
  const ValueCase& c = GetParam();
  Layout(c.type, c.max, c.format);
  grid_.SetTextMatrix(5, 1, c.typed);
  EXPECT_EQ(GetCellValue(grid_, 5, 1), c.stored) << c.typed;
  EXPECT_EQ(grid_.TextMatrix(5, 1), c.shown) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, GridCellValueTable,
    ::testing::Values(ValueCase{"N", "6", "0\\.00", "10.34", "1034", "10.34"},
                      ValueCase{"N", "6", "0\\.00", "１０．３４", "1034", "10.34"},
                      ValueCase{"N", "6", "", "１２３ａ", "123", "123"},
                      ValueCase{"N", "2", "", "-12", "-12", "-12"},
                      ValueCase{"N", "2", "", "123", "12", "12"},
                      ValueCase{"N", "6", "", "-", std::nullopt, ""},
                      // A cut that leaves the minus alone leaves no number (found by fuzzing).
                      ValueCase{"N", "0", "", "－１２", std::nullopt, ""},
                      ValueCase{"N", "0", "0\\.00", "-12", std::nullopt, ""},
                      ValueCase{"N", "6", "0\\.00", "abc", std::nullopt, ""},
                      ValueCase{"N", "3", "+0\\.0;-0\\.0;0\\.0", "0", "0", "0.0"},
                      ValueCase{"S", "20", "", "一二三四五六七八九十壱", "一二三四五六七八九十",
                                "一二三四五六七八九十"},
                      // A double-byte character cut in half is dropped.
                      ValueCase{"S", "5", "", "あいう", "あい", "あい"},
                      ValueCase{"S", "6", "", "ｱｲｳｴｵｶｷ", "ｱｲｳｴｵｶ", "ｱｲｳｴｵｶ"},
                      ValueCase{"S", "4", "", "  ", "  ", "  "},
                      ValueCase{"S", "4", "", "", std::nullopt, ""},
                      ValueCase{"X", "2", "#組", "3組", "3組", "3組"},
                      ValueCase{"", "", "", "そのまま", "そのまま", "そのまま"}));

TEST_F(GridOneColumn, AMaxBytesRowThatIsNoNumberIsAnError) {
  for (const char* type : {"N", "S"}) {
    Layout(type, "", "");
    grid_.SetTextMatrix(5, 1, "12");
    try {
      GetCellValue(grid_, 5, 1);
      ADD_FAILURE() << type;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errnum::kTypeMismatch);
    }
  }
}

TEST_F(GridOneColumn, GetFormatWithoutAFormatKeepsTheValue) {
  Layout("N", "6", "");
  EXPECT_EQ(GetFormat(grid_, 1, "12.5m"), "12.5m");
  Layout("N", "2", "00");
  EXPECT_EQ(GetFormat(grid_, 1, "5"), "05");
  EXPECT_EQ(GetFormat(grid_, 1, "12345"), "12");
}

}  // namespace
}  // namespace ryvale::editing
