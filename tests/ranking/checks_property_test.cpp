// The competition property checks: ●001-●008 and △504, byte for byte.

#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "ranking/checks_fixture.h"

namespace ryvale::test {
namespace {

constexpr const char* k001 = "●001 競技会名が未設定です\r\n";
constexpr const char* k002 = "●002 競技会コードが未設定です\r\n";
constexpr const char* k003 = "●003 競技会コードの桁数が違います\r\n";
constexpr const char* k004 = "●004 競技場名が未設定です\r\n";
constexpr const char* k005 = "●005 競技場コードが未設定です\r\n";
constexpr const char* k006 = "●006 開催期日が未設定です\r\n";
constexpr const char* k007 = "●007 競技会コードの頭2桁と開催年が一致していません\r\n";
constexpr const char* k008 = "●008 陸協名(開催都道府県)が未設定です\r\n";
constexpr const char* k504 =
    "△504 競技会コードの頭2桁が間違っている可能性があります.確認してください\r\n";

struct PropertyCase {
  const char* label;
  // Changes to a complete certified meet; nullopt removes the property.
  std::map<std::string, std::optional<std::string>> changes;
  std::string errors;   // what ChkMstProperty appends
  std::string warning;  // what ChkMstProperty_wng appends
};

void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.label; }

class ResultChecksProperties : public ResultChecks,
                               public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(ResultChecksProperties, AppendExactlyTheirLines) {
  const PropertyCase& c = GetParam();
  CompleteMeet();
  for (const auto& [name, value] : c.changes) {
    if (value) {
      SetProperty(name, value);
    } else {
      db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name);
    }
  }
  CheckMessages = "前の行\r\n";
  EXPECT_EQ(Mod4060::ChkMstProperty(db_), c.errors.empty());
  EXPECT_EQ(CheckMessages, "前の行\r\n" + c.errors);

  CheckMessages.clear();
  EXPECT_EQ(Mod4060::ChkMstProperty_wng(db_), c.warning.empty());
  EXPECT_EQ(CheckMessages, c.warning);
}

const PropertyCase kPropertyCases[] = {
    {"complete", {}, "", ""},
    {"uncertified_without_code_venue_or_association",
     {{"非公認競技会", "1"},
      {"大会コード", "12"},
      {"競技場名", std::nullopt},
      {"競技場コード", ""},
      {"陸協名", std::nullopt}},
     "",
     ""},
    // Code year 24 against a first day in 2025 would be wrong, but an uncertified meet skips it.
    {"uncertified_skips_the_year_tests",
     {{"非公認競技会", "1"}, {"大会コード", "24000000"}, {"期日1", "2025/03/15"}},
     "",
     ""},
    {"four_digit_code", {{"大会コード", "2513"}}, k003, ""},
    {"code_without_digits", {{"大会コード", "ABC"}}, k002, ""},
    {"full_width_digits_count", {{"大会コード", "２５１２３４５６"}}, "", ""},
    {"one_year_behind_in_march_is_a_warning",
     {{"大会コード", "24123456"}, {"期日1", "2025/03/15"}},
     "",
     k504},
    {"one_year_behind_in_april_is_an_error",
     {{"大会コード", "24123456"}, {"期日1", "2025/04/01"}},
     k007,
     ""},
    {"code_a_year_ahead", {{"大会コード", "26123456"}, {"期日1", "2025/06/01"}}, k007, ""},
    {"code_two_years_behind", {{"大会コード", "23123456"}, {"期日1", "2025/06/01"}}, k007, ""},
    {"code_of_the_meet_year", {{"大会コード", "25123456"}, {"期日1", "2025/06/01"}}, "", ""},
    {"no_first_day_gives_no_year_error",
     {{"大会コード", "24123456"}, {"期日1", std::nullopt}},
     k006,
     ""},
    {"no_first_day_on_an_uncertified_meet", {{"非公認競技会", "1"}, {"期日1", ""}}, k006, ""},
    {"everything_missing_in_order",
     {{"競技会名", std::nullopt},
      {"大会コード", std::nullopt},
      {"競技場名", std::nullopt},
      {"競技場コード", std::nullopt},
      {"陸協名", std::nullopt},
      {"期日1", std::nullopt}},
     std::string(k001) + k002 + k004 + k005 + k008 + k006,
     ""},
    {"short_code_and_wrong_year_in_order",
     {{"競技会名", ""}, {"大会コード", "2012"}, {"陸協名", ""}},
     std::string(k001) + k003 + k008 + k007,
     ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResultChecksProperties, ::testing::ValuesIn(kPropertyCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace ryvale::test
