#include "core/vb_format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>

#include "core/error.h"

namespace ryvale {
namespace {

struct NumberCase {
  std::int64_t value;
  const char* pattern;
  const char* expected;
};

class VbFormatNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(VbFormatNumber, WritesTheDigitsIntoThePattern) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(VbFormat(c.value, c.pattern), c.expected) << c.value << " with " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, VbFormatNumber,
    ::testing::Values(
        // Packed times: the last digits fill the rightmost positions, the leftmost takes the rest.
        NumberCase{10234, "0\\:00\\.00", "1:02.34"}, NumberCase{5, "0\\:00\\.00", "0:00.05"},
        NumberCase{1234567, "0\\:00\\.00", "123:45.67"}, NumberCase{0, "0\\.000", "0.000"},
        NumberCase{21023, "0\\:00\\:00", "2:10:23"},
        NumberCase{210234, "0\\:00\\:00\\.0", "2:10:23.4"},
        // Literal characters: escaped, a leading blank, and unescaped Japanese units.
        NumberCase{725, " 0\\m00", " 7m25"}, NumberCase{7291, "0\\点", "7291点"},
        NumberCase{1034, "0\\秒00", "10秒34"}, NumberCase{10234, "0\\分00\\秒00", "1分02秒34"},
        NumberCase{21023, "0\\時間00\\分00秒", "2時間10分23秒"},
        // Zero padding never cuts a longer number.
        NumberCase{6501, "00000000", "00006501"}, NumberCase{123456789, "00000000", "123456789"},
        NumberCase{0, "0", "0"},
        // One section: a negative value gets a leading minus.
        NumberCase{-5, "0\\.00", "-0.05"}, NumberCase{-725, "0", "-725"},
        NumberCase{std::numeric_limits<std::int64_t>::min(), "0", "-9223372036854775808"},
        // Wind in tenths of m/s with positive, negative and zero sections.
        NumberCase{12, "+0\\.0;-0\\.0;0\\.0", "+1.2"},
        NumberCase{-3, "+0\\.0;-0\\.0;0\\.0", "-0.3"}, NumberCase{0, "+0\\.0;-0\\.0;0\\.0", "0.0"},
        NumberCase{-25, "+0\\.0;-0\\.0;0\\.0", "-2.5"},
        NumberCase{12, " +0\\.0; -0\\.0;  0\\.0", " +1.2"},
        NumberCase{-3, " +0\\.0; -0\\.0;  0\\.0", " -0.3"},
        NumberCase{0, " +0\\.0; -0\\.0;  0\\.0", "  0.0"},
        // Two sections: zero takes the first; the negative section shows no sign of its own.
        NumberCase{-5, "0;(0)", "(5)"}, NumberCase{0, "0;(0)", "0"},
        // An escaped ";" is a literal, not a section break.
        NumberCase{-5, "0\\;0", "-0;5"},
        // "#" shows a digit or nothing; "0" a digit or 0.
        NumberCase{625, "#0m00", "6m25"}, NumberCase{5, "#0m00", "0m05"},
        NumberCase{7251, "###0", "7251"}, NumberCase{0, "###0", "0"}, NumberCase{0, "#", ""},
        NumberCase{12345, "##0", "12345"}, NumberCase{3, "#組", "3組"}, NumberCase{0, "#組", "組"},
        NumberCase{5123, "#\\点", "5123点"}, NumberCase{0, "#\\点", "点"},
        NumberCase{175, "0\\㍍00", "1㍍75"}, NumberCase{5, "0\\㍍00", "0㍍05"},
        NumberCase{725, "0m00", "7m25"},
        // The minus goes before the first digit, after any leading literal.
        NumberCase{-5, "##0", "-5"}, NumberCase{-725, " 0\\m00", " -7m25"},
        NumberCase{-3, "#組", "-3組"},
        // Quoted text is literal, a ";" in it included.
        NumberCase{5, "0\"秒\"00", "0秒05"}, NumberCase{12, "0\"a.b\"0", "1a.b2"},
        NumberCase{-5, "0\";\"0", "-0;5"}, NumberCase{0, "0;0;\"なし\"0", "なし0"}));

struct TextCase {
  const char* number;
  const char* pattern;
  const char* expected;
};

class VbFormatNumberText : public ::testing::TestWithParam<TextCase> {};

TEST_P(VbFormatNumberText, FormatsTheWholeNumberTheTextSpells) {
  const TextCase& c = GetParam();
  EXPECT_EQ(VbFormat(std::string_view(c.number), c.pattern), c.expected)
      << c.number << " with " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Digits, VbFormatNumberText,
    ::testing::Values(
        // Leading zeros add nothing; "-0" is zero and takes the zero section.
        TextCase{"0012345", "00", "12345"}, TextCase{"-03", "0\\.00", "-0.03"},
        TextCase{"000", "#組", "組"}, TextCase{"-0", "+0\\.0;-0\\.0;0\\.0", "0.0"},
        TextCase{"-5", "+0\\.0;-0\\.0;0\\.0", "-0.5"}, TextCase{"1034", "0\\.00", "10.34"},
        // Longer than any machine integer.
        TextCase{"123456789012345678901234567890", "0\\.00", "1234567890123456789012345678.90"},
        TextCase{"-99999999999999999999", "0", "-99999999999999999999"}));

TEST(VbFormatNumberErrors, TextThatIsNoWholeNumberIsRefused) {
  for (const char* number : {"", "-", "1.5", "+5", " 12", "12 ", "１２", "1-2", "--1"}) {
    EXPECT_THROW(VbFormat(std::string_view(number), "0"), Error) << number;
  }
}

TEST(VbFormatNumberErrors, UnknownPatternsAreRefusedNotGuessed) {
  for (const char* pattern : {"", "#0.00", "0.0", "0,000", "0%", "abc", "秒", "0\\", "0;", "0;;0",
                              "0;0;0;0", "yyyy/mm/dd", "@@", "0\"秒", "0.#", "0e0", "x0"}) {
    try {
      VbFormat(std::int64_t{5}, pattern);
      ADD_FAILURE() << "accepted pattern \"" << pattern << "\"";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errnum::kInvalidArgument) << pattern;
    }
  }
}

TEST(VbFormatNumberErrors, AnUnusedBadSectionStillFails) {
  // A positive value would only need the first section; the pattern is wrong all the same.
  EXPECT_THROW(VbFormat(std::int64_t{5}, "0;0.0"), Error);
}

std::tm Stamp() {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;  // March
  tm.tm_mday = 5;
  tm.tm_hour = 7;
  tm.tm_min = 8;
  tm.tm_sec = 9;
  tm.tm_isdst = -1;
  return tm;
}

TEST(VbFormatDate, ReadsMmAsMinutesOnlyNextToHoursOrSeconds) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  for (const Case& c :
       {Case{"yyyy/mm/dd hh:mm:ss", "2024/03/05 07:08:09"}, Case{"yyyy/mm/dd", "2024/03/05"},
        Case{"mm/dd", "03/05"}, Case{"hh:mm", "07:08"}, Case{"mm:ss", "08:09"},
        Case{"yyyy\\年mm\\月dd\\日", "2024年03月05日"},
        // One letter: no zero filling; m follows the same rule as mm.
        Case{"h:mm", "7:08"}, Case{"m:ss", "8:09"}, Case{"h:m", "7:8"}, Case{"m/d", "3/5"},
        Case{"yy/m/d", "24/3/5"}, Case{"d/m hh", "5/3 07"},
        // Literals between the parts do not matter.
        Case{"hh\"時\"mm", "07時08"}, Case{"mm\"分\"ss", "08分09"}, Case{"h時m分", "7時8分"},
        // n is always minutes.
        Case{"hh:nn", "07:08"}, Case{"h:n:s", "7:8:9"}, Case{"mm/dd nn", "03/05 08"},
        // Letters in either case; unescaped Japanese, quoted and escaped text are literal.
        Case{"YYYY年M月D日(aaa)", "2024年3月5日(火)"}, Case{"yyyy年", "2024年"},
        Case{"HH:MM:SS", "07:08:09"}, Case{"yyyy/mm/dd aaaa", "2024/03/05 火曜日"},
        Case{"\"Day\" d\\d yy", "Day 5d 24"}}) {
    EXPECT_EQ(VbFormat(Stamp(), c.pattern), c.expected) << c.pattern;
  }
}

TEST(VbFormatDate, UnknownDatePartsAreRefused) {
  for (const char* pattern : {"0", "dddd", "mmm", "yyyyy", "AM/PM", "yyyy\\", "y", "yyy", "ddd",
                              "hhh", "sss", "aa", "aaaaa", "ww", "q", "\"open", "m.d"}) {
    EXPECT_THROW(VbFormat(Stamp(), pattern), Error) << pattern;
  }
}

TEST(VbFormatDate, WeekdayComesFromTheDateFields) {
  struct Case {
    int year, month, day;
    const char* expected;
  };
  for (const Case& c :
       {Case{1899, 12, 30, "土曜日"}, Case{2000, 2, 29, "火曜日"}, Case{2000, 3, 1, "水曜日"},
        Case{2024, 1, 1, "月曜日"}, Case{2025, 4, 12, "土曜日"}, Case{2025, 4, 13, "日曜日"},
        Case{2100, 3, 1, "月曜日"}}) {
    std::tm tm{};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_wday = 3;  // never read
    EXPECT_EQ(VbFormat(tm, "aaaa"), c.expected) << c.year << "/" << c.month << "/" << c.day;
  }
}

TEST(VbFormatDate, YearsAreZeroFilled) {
  std::tm tm = Stamp();
  tm.tm_year = 2009 - 1900;
  EXPECT_EQ(VbFormat(tm, "yyyy yy"), "2009 09");
  tm.tm_year = 800 - 1900;
  EXPECT_EQ(VbFormat(tm, "yyyy yy"), "0800 00");
}

// A date outside the years 100..9999 or with a field out of its range is no date: refused, not
// written as whatever the arithmetic made of it.
TEST(VbFormatDate, OutOfRangeDatesAreRefused) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    const char* what;
    void (*set)(std::tm&);
  };
  const Case cases[] = {
      {"largest year", [](std::tm& t) { t.tm_year = kMax; }},
      {"smallest year", [](std::tm& t) { t.tm_year = kMin; }},
      {"year 10000", [](std::tm& t) { t.tm_year = 10000 - 1900; }},
      {"year 99", [](std::tm& t) { t.tm_year = 99 - 1900; }},
      {"month 12", [](std::tm& t) { t.tm_mon = 12; }},
      {"largest month", [](std::tm& t) { t.tm_mon = kMax; }},
      {"month -1", [](std::tm& t) { t.tm_mon = -1; }},
      {"day 0", [](std::tm& t) { t.tm_mday = 0; }},
      {"largest day", [](std::tm& t) { t.tm_mday = kMax; }},
      {"hour 24", [](std::tm& t) { t.tm_hour = 24; }},
      {"minute 60", [](std::tm& t) { t.tm_min = 60; }},
      {"second 61", [](std::tm& t) { t.tm_sec = 61; }},
      {"smallest second", [](std::tm& t) { t.tm_sec = kMin; }},
  };
  for (const Case& c : cases) {
    for (const char* pattern : {"yyyy/mm/dd", "aaaa", "hh:mm:ss", "yy"}) {
      std::tm tm = Stamp();
      c.set(tm);
      try {
        VbFormat(tm, pattern);
        ADD_FAILURE() << c.what << " " << pattern << ": not refused";
      } catch (const Error& e) {
        EXPECT_EQ(e.number(), errnum::kInvalidArgument) << c.what;
      }
    }
  }
  // The edges of the range are dates; a leap second is a time localtime can give.
  std::tm tm = Stamp();
  tm.tm_year = 100 - 1900;
  EXPECT_EQ(VbFormat(tm, "yyyy"), "0100");
  tm.tm_year = 9999 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 31;
  tm.tm_hour = 23;
  tm.tm_min = 59;
  tm.tm_sec = 60;
  EXPECT_EQ(VbFormat(tm, "yyyy/mm/dd hh:mm:ss aaa"), "9999/12/31 23:59:60 金");
}

TEST(VbFormatDate, TimePointIsWrittenInLocalTime) {
  std::tm tm = Stamp();
  auto point = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  EXPECT_EQ(VbFormat(point, "yyyy/mm/dd hh:mm:ss"), "2024/03/05 07:08:09");
}

}  // namespace
}  // namespace ryvale
