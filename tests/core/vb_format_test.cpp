#include "core/vb_format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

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
        NumberCase{-5, "0\\;0", "-0;5"}));

TEST(VbFormatNumberErrors, UnknownPatternsAreRefusedNotGuessed) {
  for (const char* pattern : {"", "#0.00", "0.0", "0m00", "0,000", "0%", "abc", "秒", "0\\", "0;",
                              "0;;0", "0;0;0;0", "yyyy/mm/dd", "@@"}) {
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
        Case{"yyyy\\年mm\\月dd\\日", "2024年03月05日"}}) {
    EXPECT_EQ(VbFormat(Stamp(), c.pattern), c.expected) << c.pattern;
  }
}

TEST(VbFormatDate, UnknownDatePartsAreRefused) {
  for (const char* pattern :
       {"yy/m/d", "hh:nn", "yyyy年", "0", "dddd", "mmm", "yyyyy", "AM/PM", "yyyy\\"}) {
    EXPECT_THROW(VbFormat(Stamp(), pattern), Error) << pattern;
  }
}

TEST(VbFormatDate, TimePointIsWrittenInLocalTime) {
  std::tm tm = Stamp();
  auto point = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  EXPECT_EQ(VbFormat(point, "yyyy/mm/dd hh:mm:ss"), "2024/03/05 07:08:09");
}

}  // namespace
}  // namespace ryvale
