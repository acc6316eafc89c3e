#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "core/error.h"

namespace ryvale {
namespace {

using Strings = std::vector<std::string>;

// ---- byte-wise cuts -----------------------------------------------------------------------------

struct CutCase {
  const char* text;
  int32_t start;  // 0: LeftAnsi
  int32_t length;
  const char* expected;
};

class AnsiCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(AnsiCut, NeverSplitsADoubleByteCharacter) {
  const CutCase& c = GetParam();
  std::string got = c.start == 0 ? Mod0000::LeftAnsi(c.text, c.length)
                                 : Mod0000::MidAnsi(c.text, c.start, c.length);
  EXPECT_EQ(got, c.expected);
}

// "山田A太郎": 山 bytes 1-2, 田 3-4, A 5, 太 6-7, 郎 8-9.
INSTANTIATE_TEST_SUITE_P(
    TextUtils, AnsiCut,
    ::testing::Values(CutCase{"山田A太郎", 0, 3, "山"}, CutCase{"山田A太郎", 0, 4, "山田"},
                      CutCase{"山田A太郎", 0, 5, "山田A"}, CutCase{"山田A太郎", 0, 6, "山田A"},
                      CutCase{"山田A太郎", 0, 0, ""}, CutCase{"山田A太郎", 0, 99, "山田A太郎"},
                      CutCase{"山田A太郎", 1, 0, "山田A太郎"},
                      CutCase{"山田A太郎", 2, 0, "田A太郎"}, CutCase{"山田A太郎", 2, 3, "田"},
                      CutCase{"山田A太郎", 3, 4, "田A"}, CutCase{"山田A太郎", 5, 2, "A"},
                      CutCase{"山田A太郎", 7, 0, "郎"}, CutCase{"山田A太郎", 10, 0, ""},
                      CutCase{"ｶﾞｯﾂ山", 0, 4, "ｶﾞｯﾂ"}, CutCase{"ｶﾞｯﾂ山", 2, 3, "ﾞｯﾂ"},
                      CutCase{"", 1, 5, ""}));

TEST(TextUtils, AnsiLengthCountsCp932Bytes) {
  EXPECT_EQ(Mod0000::LenAnsi("山田A太郎"), 9);
  EXPECT_EQ(Mod0000::LenAnsi("ｶﾞｯﾂ"), 4);
  EXPECT_EQ(Mod0000::LenAnsi("①㍍～"), 6);
  EXPECT_EQ(Mod0000::LenAnsi(""), 0);
}

TEST(TextUtils, AnsiCutRejectsBadStartOrLength) {
  for (auto cut : {+[] { Mod0000::MidAnsi("abc", 0); }, +[] { Mod0000::MidAnsi("abc", 1, -1); },
                   +[] { Mod0000::LeftAnsi("abc", -1); }}) {
    try {
      cut();
      ADD_FAILURE() << "expected an invalid-argument error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errnum::kInvalidArgument);
    }
  }
}

// ---- numbers and keys ---------------------------------------------------------------------------

TEST(TextUtils, DigitsOnlyKeepsDigitsAndALeadingMinus) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"１２３", "123"}, {"-45", "-45"},   {"4-5", "45"},    {"-", ""},
               {"--5", "-5"},     {" 12 ", "12"},   {"　－７", "-7"}, {"abc", ""},
               {"", ""},          {"1a2.5", "125"}, {"a-5", "5"},     {"-a", ""}};
  for (const auto& c : cases) EXPECT_EQ(Mod0000::DigitsOnly(c.in), c.out) << c.in;
}

TEST(TextUtils, NodeKeyPieces) {
  struct {
    const char* key;
    const char* head;
    const char* kind;
    const char* id;
  } cases[] = {
      {"C4000123", "C", "4", "000123"}, {"", "", "", ""}, {"R5", "R", "5", ""}, {"C", "C", "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(Mod0000::KeyHead(c.key), c.head) << c.key;
    EXPECT_EQ(Mod0000::KeyKind(c.key), c.kind) << c.key;
    EXPECT_EQ(Mod0000::KeyId(c.key), c.id) << c.key;
  }
}

// ---- pasted text --------------------------------------------------------------------------------

TEST(TextUtils, CountsColumnsOfTheFirstLineAndLines) {
  struct {
    const char* text;
    int32_t columns;
    int32_t lines;
  } cases[] = {{"", 1, 1},        {"abc", 1, 1},          {"a\tb\tc", 3, 1},
               {"a\tb\rc", 2, 2}, {"a\tb\rc\td\r", 2, 2}, {"a\rb\tc\td", 1, 2},
               {"\r", 1, 1},      {"a\r\rb", 1, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(Mod0000::CountColumns(c.text), c.columns) << c.text;
    EXPECT_EQ(Mod0000::CountLines(c.text), c.lines) << c.text;
  }
}

TEST(TextUtils, LineBreaksAreUnifiedToOneCrEachOrStripped) {
  EXPECT_EQ(Mod0000::UnifyLineBreaks("a\r\nb\nc\vd\re"), "a\rb\rc\rd\re");
  EXPECT_EQ(Mod0000::UnifyLineBreaks("\r\n"), "\r");
  EXPECT_EQ(Mod0000::UnifyLineBreaks("\n\r\n\r"), "\r\r\r");
  EXPECT_EQ(Mod0000::StripLineBreaks("a\r\nb\nc\rd\ve"), "abcd\ve");
}

TEST(TextUtils, SplitPasteTextFillsColumnsFromTheFirstLinesShape) {
  struct {
    const char* text;
    Strings columns;
  } cases[] = {
      {"a\tb\r\nc\td", {"a\rc", "b\rd"}},
      {"a\tb\r\nc\td\r\n", {"a\rc", "b\rd"}},
      {"single line", {"single line"}},
      {"a\tb\nc\td\ve\tf", {"a\rc\re", "b\rd\rf"}},
      // A shorter line gets empty cells so the later lines stay in step.
      {"a\tb\rc\rd\te", {"a\rc\rd", "b\r\re"}},
      // Cells beyond the first line's columns are dropped.
      {"a\rb\tc", {"a\rb"}},
      {"a\r\rb", {"a\r\rb"}},
      {"\t\r\t", {"\r", "\r"}},
      {"", {""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mod0000::SplitPasteText(c.text), c.columns) << c.text;
    EXPECT_EQ(Mod0000::PasteColumns, c.columns) << c.text;
  }
}

// ---- names and spaces ---------------------------------------------------------------------------

TEST(TextUtils, AlignNameFillsTheWidthOrJoinsByTheBoundaryCharacters) {
  struct {
    const char* name;
    int16_t width;
    const char* expected;
  } cases[] = {
      {"山田 太郎", 10, "山田  太郎"},
      {" 山田　太郎　", 10, "山田  太郎"},
      {"山田 太郎", 9, "山田 太郎"},
      {"山田 太郎", 8, "山田太郎"},
      {"John Smith", 8, "John Smith"},
      {"John Smith", 12, "John   Smith"},
      {"ﾔﾏﾀﾞ ﾀﾛｳ", 6, "ﾔﾏﾀﾞ ﾀﾛｳ"},
      {"山田太郎", 20, "山田太郎"},
      {"  ", 10, ""},
      // Counts differ by 2 or less: a space only between two convertible characters.
      {"ｽﾐｽ 花子", 6, "ｽﾐｽ花子"},
      // Counts differ by 3 or more: a space between two characters of the same kind.
      {"勅使河原子 花", 8, "勅使河原子 花"},
      {"ABCDE 山", 3, "ABCDE山"},
      {"ABCDE X", 3, "ABCDE X"},
      {"山田 太 郎", 4, "山田太 郎"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mod0000::AlignName(c.name, c.width), c.expected) << c.name << " " << c.width;
  }
}

TEST(TextUtils, FamilyPartAndSqueezedSpaces) {
  EXPECT_EQ(Mod0000::FamilyNamePart("山田　太郎"), "山田");
  EXPECT_EQ(Mod0000::FamilyNamePart(" 山田 太郎"), "山田");
  EXPECT_EQ(Mod0000::FamilyNamePart("山田"), "山田");
  EXPECT_EQ(Mod0000::SqueezeSpaces("　山田　 太郎  次 "), "山田 太郎 次");
  EXPECT_EQ(Mod0000::SqueezeSpaces("　 "), "");
  EXPECT_EQ(Mod0000::TrimSpaces("　 a　b 　"), "a　b");
}

TEST(TextUtils, KanaReadingsBecomeFullWidthKatakanaWords) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"やまだ　たろう", "ヤマダ タロウ"},
               {" ﾔﾏﾀﾞ   ﾀﾛｳ ", "ヤマダ タロウ"},
               {"ｶﾞｯﾂ", "ガッツ"},
               {"smith ｼﾞｮﾝ", "ｓｍｉｔｈ ジョン"},
               {"ヴぁ", "ヴァ"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(Mod0000::KanaNameNormalize(c.in), c.out) << c.in;
}

TEST(TextUtils, WidenShortTextOnlyUpToFiveCharacters) {
  EXPECT_EQ(Mod0000::WidenShortText("ABCDE"), "ＡＢＣＤＥ");
  EXPECT_EQ(Mod0000::WidenShortText("ABCDEF"), "ABCDEF");
  EXPECT_EQ(Mod0000::WidenShortText("  12 "), "１２");
  EXPECT_EQ(Mod0000::WidenShortText(" ABCDEF "), "ABCDEF");
}

// ---- dates and times ----------------------------------------------------------------------------

bool CurrentYearIsLeap() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  int y = t.tm_year + 1900;
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

TEST(TextUtils, MaskDateReadsTypedDigitsAsMonthAndDay) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"325", "03/25"},  {"0325", "03/25"}, {"5/12", "05/12"}, {"０５１２", "05/12"},
               {"1231", "12/31"}, {"1301", ""},      {"0230", ""},      {"0431", ""},
               {"0001", ""},      {"1200", ""},      {"25", ""},        {"abc", ""},
               {"", ""},          {"12345", ""},     {"-325", ""}};
  for (const auto& c : cases) EXPECT_EQ(Mod0000::MaskDate(c.in), c.out) << c.in;
  EXPECT_EQ(Mod0000::MaskDate("229"), CurrentYearIsLeap() ? "02/29" : "");
  // In a given year: the meet's.
  EXPECT_EQ(Mod0000::MaskDateIn("229", 2024), "02/29");
  EXPECT_EQ(Mod0000::MaskDateIn("2/29", 2025), "");
  EXPECT_EQ(Mod0000::MaskDateIn("1231", 2025), "12/31");
}

TEST(TextUtils, MaskTimeReadsTypedDigitsAsHoursAndMinutes) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"930", "09:30"},  {"9:30", "09:30"}, {"1600", "16:00"},  {"0000", "00:00"},
               {"2359", "23:59"}, {"2400", ""},      {"1260", ""},       {"abc", ""},
               {"30", ""},        {"-930", ""},      {"９３０", "09:30"}};
  for (const auto& c : cases) EXPECT_EQ(Mod0000::MaskTime(c.in), c.out) << c.in;
}

TEST(TextUtils, FormatDateTextFormatsDatesAndPassesOtherTextThrough) {
  struct {
    const char* text;
    const char* format;
    int32_t width;
    const char* expected;
  } cases[] = {
      {"09:05", "h:mm", 5, " 9:05"},
      {"13:05", "h:mm", 5, "13:05"},
      {"", "h:mm", 5, ""},
      {"2025/04/12", "m月d日", 0, "4月12日"},
      {"2025/04/12", "yyyy年m月d日", 0, "2025年4月12日"},
      {"2025/4/12", "YYYY年M月D日(aaa)", 0, "2025年4月12日(土)"},
      {"2025年4月13日", "yyyy/mm/dd aaaa", 0, "2025/04/13 日曜日"},
      {"2025-04-12", "yyyy/mm/dd", 12, "  2025/04/12"},
      {"2025/04/12", "yyyy/mm/dd", 5, "04/12"},
      {"2025/04/12 9:30", "yyyy/mm/dd hh:mm", 0, "2025/04/12 09:30"},
      {"9:05:07", "m:ss", 0, "5:07"},
      {"2025/04/12", "\"Day\" d\\d yy", 0, "Day 12d 25"},
      {"記録なし", "m月d日", 0, "記録なし"},
      {"2025/02/30", "m/d", 0, "2025/02/30"},
      {"25:00", "h:mm", 5, "25:00"},
      {"2025/04/12", "ddd", 0, "2025/04/12"},  // a format nobody uses: the text as it was
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mod0000::FormatDateText(c.text, c.format, c.width), c.expected)
        << c.text << " " << c.format;
  }
  // A month and day alone fall in the current year.
  EXPECT_EQ(Mod0000::FormatDateText("05/03", "m月d日", 0), "5月3日");
}

// A width no line can hold is refused as every other error of the routine is: the text comes
// back unchanged, without a padding of that size being built.
TEST(TextUtils, FormatDateTextRefusesWidthsBeyondItsLimit) {
  const std::string wide = Mod0000::FormatDateText("9:05", "h:mm", Mod0000::kMaxDateTextWidth);
  EXPECT_EQ(wide.size(), static_cast<size_t>(Mod0000::kMaxDateTextWidth));
  EXPECT_EQ(wide.substr(wide.size() - 5), " 9:05");
  for (int32_t width :
       {Mod0000::kMaxDateTextWidth + 1, 600'000'000, std::numeric_limits<int32_t>::max()}) {
    const std::string out = Mod0000::FormatDateText("9:05", "h:mm", width);
    EXPECT_TRUE(out == "9:05") << width << ": " << out.size() << " bytes";
  }
}

}  // namespace
}  // namespace ryvale
