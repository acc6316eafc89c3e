#include "core/result_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/error.h"

namespace {

using ryvale::Error;
namespace errnum = ryvale::errnum;

constexpr int kSeconds = ryvale::time_display::kSeconds;
constexpr int kMinutes = ryvale::time_display::kMinutes;
constexpr int kPoints = ryvale::time_display::kPoints;
constexpr int kRoad = ryvale::time_display::kRoad;

// ---- packed-time corrections ---------------------------------------------------------------

TEST(PackedTime, RoundUpTimeDropsOneDigitRoundingUpAndCarriesSixtySeconds) {
  struct Case {
    std::int32_t time;
    int digits;
    bool carry;
    std::int32_t expected;
  };
  const Case cases[] = {
      {10341, 2, false, 1035},   // 10.341 -> 10.35
      {1030, 2, false, 103},     // exact: not rounded up
      {102345, 2, true, 10235},  // minutes form already: nothing to carry
      {65001, 2, true, 10501},   // 65.001 s received -> 1:05.01
      {65001, 2, false, 6501},   // without carry it stays seconds
      {59991, 2, true, 10000},   // 59.991 -> 60.00 -> 1:00.00
      {59995, 2, false, 6000},  {59995, 2, true, 10000},
      {1031, 1, false, 104},  // hand timing: 10.31 -> 10.4
      {5991, 1, true, 1000},  // 59.91 -> 60.0 -> 1:00.0
      {599, 0, false, 60},    // tenths -> whole seconds
      {599, 0, true, 100},    // 59.9 -> 60 -> 1:00
      {0, 2, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod0000::RoundUpTime(c.time, c.digits, c.carry), c.expected)
        << c.time << " digits " << c.digits << " carry " << c.carry;
  }
}

// A second gained by rounding up never leaves a seconds pair of 60 beside minutes, nor a minutes
// pair of 60 beside hours (road times).
TEST(PackedTime, RoundUpTimeCarriesIntoMinutesAndHours) {
  struct Case {
    std::int32_t time;
    int digits;
    bool carry;
    bool hours;
    std::int32_t expected;
  };
  const Case cases[] = {
      {210595, 0, false, true, 21100},    // road 2:10:59.5 -> 2:11:00
      {159591, 0, false, true, 20000},    // road 1:59:59.1 -> 2:00:00
      {59595, 0, false, true, 10000},     // road 59:59.5 -> 1:00:00
      {9595, 0, false, true, 1000},       // road 9:59.5 -> 10:00
      {599, 0, false, true, 100},         // road 59.9 -> 1:00
      {210230, 0, false, true, 21023},    // exact: unchanged
      {159995, 2, false, false, 20000},   // minutes where the time has them: 1:59.995 -> 2:00.00
      {5959995, 2, true, true, 1000000},  // minutes display: 59:59.995 -> 1:00:00.00
      {595991, 1, true, true, 100000},    // hand timing: 59:59.91 -> 1:00:00.0
      {9959999, 2, true, true, 1400000},  // 99:59.999 is 100 minutes: 1:40:00.00
      {99595, 0, false, true, 14000},     // road 99:59.5 -> 1:40:00
      {155991, 1, true, false, 16000},    // hand timing, minutes display: 15:59.91 -> 16:00.0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod0000::RoundUpTime(c.time, c.digits, c.carry, c.hours), c.expected)
        << c.time << " digits " << c.digits << " carry " << c.carry << " hours " << c.hours;
  }
}

// Rounding up a time of the seconds display rounds the time itself: from 100 s on it is stored
// with its minutes, below it keeps the seconds form.
TEST(PackedTime, RoundUpSecondsFormStoresTheTimeRun) {
  const struct {
    std::int32_t time;
    int digits;
    std::int32_t expected;
  } cases[] = {
      {99995, 2, 14000},      // 99.995 -> 100.00, stored 1:40.00
      {159995, 2, 20000},     // 1:59.995 (119.995 s) -> 2:00.00, shown 120.00
      {239995, 2, 24000},     // 2:39.995 (159.995 s) -> 2:40.00, shown 160.00
      {9991, 1, 1400},        // hand timing: 99.91 -> 100.0, stored 1:40.0
      {59995, 2, 6000},       // 59.995 -> 60.00 in the seconds form
      {65995, 2, 6600},       // 65.995 -> 66.00 in the seconds form
      {5959995, 2, 1000000},  // 59:59.995 -> 1:00:00.00
      {10341, 2, 1035},      {1030, 2, 103}, {0, 2, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mod0000::RoundUpSecondsForm(c.time, c.digits), c.expected) << c.time;
  }
}

// The seconds display shows a stored time in seconds and stores a time shown in seconds as the
// time itself: the one reads the other back.
TEST(PackedTime, TheSecondsDisplayAndTheStoredTimeReadEachOther) {
  const struct {
    const char* typed;
    bool minutes, hundreds;
  } typed[] = {
      {"1:59.995", true, false}, {"1'59\"99", true, false},  {"１：５９．９９", true, false},
      {"1′59″99", true, false},  {"1分59秒99", true, false}, {"10″52", false, false},
      {"2:10:23", true, false},  {"10:52", false, false},    {"10.52", false, false},
      {"1059", false, false},    {"100.00", false, true},    {"１３９．９９５", false, true},
      {"99.995", false, false},  {"10000", false, false}};
  for (const auto& t : typed) {
    EXPECT_EQ(Mod0000::TypedWithMinutes(t.typed), t.minutes) << t.typed;
    EXPECT_EQ(Mod0000::TypedWithHundredsOfSeconds(t.typed), t.hundreds) << t.typed;
  }
  const struct {
    std::int32_t stored;
    int digits;
    std::int32_t shown;
  } cases[] = {
      {159995, 3, 119995},   // 1:59.995 -> 119.995
      {15999, 2, 11999},     // 1:59.99 -> 119.99
      {14000, 2, 10000},     // 1:40.00 -> 100.00
      {219995, 3, 139995},   // 2:19.995 -> 139.995
      {1400, 1, 1000},       // hand: 1:40.0 -> 100.0
      {1015999, 2, 371999},  // 1:01:59.99 -> 3719.99
      {1000000, 2, 360000},  // 1:00:00.00 -> 3600.00
      {6500, 2, 6500},       // the seconds form under 100 s stays
      {9999, 2, 9999},      {1034, 2, 1034}, {0, 2, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mod0000::MinutesToSecondsForm(c.stored, c.digits), c.shown) << c.stored;
    EXPECT_EQ(Mod0000::StoredFromSecondsForm(c.shown, c.digits), c.stored) << c.shown;
  }
  // A time stored with its minutes under 100 s is shown in seconds and stored back in the
  // seconds form, as the seconds display always stored it.
  EXPECT_EQ(Mod0000::MinutesToSecondsForm(10500, 2), 6500);
}

// A time another program or an export wrote is the time it reads, whatever pair holds more
// than two digits; bare digits are left to the caller.
TEST(PackedTime, TimeFromTextReadsTheTimeWritten) {
  const struct {
    const char* text;
    std::optional<std::int64_t> stored;
  } cases[] = {
      {"10.34", 1034},
      {"65.12", 6512},  // the seconds form, as stored
      {"1:02.34", 10234},
      {"100.00", 14000},
      {"１００．００", 14000},
      {"139.995", 219995},
      {"100秒00", 14000},
      {"10秒5", 105},
      {"1分40秒00", 14000},
      {"2時間10分23秒", 21023},
      {"23分45秒", 2345},
      {"1時間00分00秒00", 1000000},
      {"2:10:23", 21023},
      {"35:10", 3510},  // a road time under an hour
      {"1:00:00.00", 1000000},
      {"59:59.99", 595999},
      {"10\"95", 1095},  // the seconds mark stands before the fraction
      {"10″95", 1095},
      {"1'52\"34", 15234},
      {"1′52″34", 15234},
      {"1034", std::nullopt},  // digits as they stand: the caller's DigitsOnly
      {"", std::nullopt},
      {"失格", std::nullopt},
      {"1:02:03:04", std::nullopt},
      {"10.3456", std::nullopt},
      {"99999999999.00", std::nullopt},
      {"9999999:00.00", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Mod0000::TimeFromText(c.text), c.stored) << c.text;
}

// The text of a typed time that the grid reads as digits: its fraction as many digits long as
// the column keeps, a finer one rounded up with the second it gains carried; a text that is no
// time with a written fraction is left as it stands.
TEST(PackedTime, FractionWrittenFitsTheFractionToTheColumn) {
  const struct {
    const char* typed;
    int digits;
    const char* written;
  } cases[] = {
      {"10.06", 1, "10.1"},
      {"10.06", 2, "10.06"},
      {"10.06", 3, "10.060"},
      {"10.3", 2, "10.30"},
      {"10.", 2, "10.00"},
      {".5", 2, ".50"},  // a fraction alone: the row above gives the rest
      {".991", 2, "1.00"},
      {"10.300", 2, "10.30"},
      {"10.0001", 3, "10.001"},
      {" 10:52 ", 2, "10:52"},  // one separator is the point
      {"１０．０６", 1, "10.1"},
      {"10 . 06", 1, "10.1"},
      {"59.99", 1, "1:00.0"},
      {"99.991", 2, "1:40.00"},
      {"1:59.99", 1, "2:00.0"},
      {"59:59.99", 1, "60:00.0"},  // sixty minutes are carried where the hour is
      {"1:59:59.999", 2, "2:00:00.00"},
      {"1'59\"99", 1, "2'00\"0"},
      {"1′59″99", 1, "2'00\"0"},
      {"1分59秒99", 1, "2:00\"0"},
      {"1:5.3", 2, "1:05.30"},   // each pair below the highest with its two digits
      {"1:75.99", 1, "1:76.0"},  // no time either way: the seconds check names it
      {"10.5", 0, "11"},
      {"99999999999999999999.99", 1, "100000000000000000000.0"},  // the length check names it
      {"1034", 1, "1034"},  // digits alone are a stored time's
      {"", 2, ""},
      {".", 2, "."},
      {"DNS", 2, "DNS"},
      {"10.5x", 1, "10.5x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mod0000::FractionWritten(c.typed, c.digits), c.written)
        << c.typed << " in " << c.digits;
  }
  // A road time's point parts its minutes from its seconds; its fraction follows only the
  // seconds mark, a point after its minutes, or its hours, minutes and seconds.
  const struct {
    const char* typed;
    int digits;
    const char* written;
    std::optional<int> fraction;
  } road[] = {
      {"23.37", 0, "23.37", std::nullopt}, {"1.02.30", 0, "1.02.30", std::nullopt},
      {"23.5", 0, "23.5", std::nullopt},  // its digits as they stand: 2:35
      {"1:02:31.5", 0, "1:02:32", 1},      {"1:02:31.5", 1, "1:02:31.5", 1},
      {"1.02.30.5", 0, "1.02.31", 1},      {"32:15.55", 1, "32:15.6", 2},
      {"32′15″5", 0, "32'16", 1},          {"59分59秒", 0, "59:59", 0},
      {"2:10:59.5", 0, "2:11:00", 1},
  };
  for (const auto& c : road) {
    EXPECT_EQ(Mod0000::FractionWritten(c.typed, c.digits, true), c.written)
        << c.typed << " in " << c.digits;
    EXPECT_EQ(Mod0000::FractionDigitsWritten(c.typed, true), c.fraction) << c.typed;
  }
}

// One reading of a time text for a time column, by the grid and by every file: the time it
// stores, its finer time, or why it is no time.
TEST(PackedTime, ReadTimeReadsATextForItsColumn) {
  using Mod0000::TimeColumn;
  constexpr int s = 0, m = 1, r = 3;
  const struct {
    TimeColumn column;
    const char* text;
    std::optional<std::int64_t> time, finer;
    bool refused;
    std::string_view why;
  } cases[] = {
      {{s, 0}, "10\"95", 1095, std::nullopt, false, {}},
      {{s, 0}, "10.951", 1096, 10951, false, {}},
      {{s, 1}, "10.66", 107, 1066, false, {}},
      {{s, 0}, "125.30", 20530, std::nullopt, false, {}},
      {{m, 0}, "125.30", 20530, std::nullopt, false, {}},
      {{m, 0}, "61.20", 10120, std::nullopt, false, {}},
      {{m, 0}, "100:00.00", 1400000, std::nullopt, false, {}},
      {{m, 0}, "1'52\"34", 15234, std::nullopt, false, {}},
      {{m, 0}, "7530", 11530, std::nullopt, false, {}},  // digits alone: a stored time's
      {{m, 0}, "10:52", 1052, std::nullopt, false, {}},  // one separator is the point
      {{m, 0, true}, "1:52.3456", 152346, std::nullopt, false, {}},
      {{r, 0}, "1:02:31.5", 10232, 102315, false, {}},
      {{r, 0}, "1:02:30.0", 10230, std::nullopt, false, {}},
      {{r, 0}, "23.37", 2337, std::nullopt, false, {}},
      {{r, 0}, "23.5", 235, std::nullopt, false, {}},
      {{r, 0}, "102.30", 10230, std::nullopt, false, {}},
      {{r, 0}, "23.75", std::nullopt, std::nullopt, true, Mod0000::kPairsOver59},
      {{r, 0}, "102:30.5", 14231, 142305, false, {}},
      {{r, 0, true}, "32:15", 32150, std::nullopt, false, {}},
      {{r, 1}, "1:02:29.5", 10230, 102295, false, {}},
      {{m, 0}, "1:60.12", std::nullopt, std::nullopt, true, Mod0000::kPairsOver59},
      {{m, 0}, "1:123.45", std::nullopt, std::nullopt, true, Mod0000::kPairsOver59},
      {{r, 0}, "10:95", std::nullopt, std::nullopt, true, Mod0000::kPairsOver59},
      {{m, 0}, "16012", std::nullopt, std::nullopt, true, Mod0000::kPairsOver59},
      {{m, 0}, "1::30", std::nullopt, std::nullopt, true, {}},
      {{m, 0}, "10.5x", std::nullopt, std::nullopt, true, {}},
      {{m, 0}, "-10.50", std::nullopt, std::nullopt, true, {}},
      {{m, 0}, "1:02:03:04.5", std::nullopt, std::nullopt, true, {}},
      {{m, 0}, "", std::nullopt, std::nullopt, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " display " + std::to_string(c.column.display) +
                 (c.column.detail ? " detail" : ""));
    const Mod0000::TimeReading read = Mod0000::ReadTime(c.text, c.column);
    EXPECT_EQ(read.time, c.time);
    EXPECT_EQ(read.finer, c.finer);
    EXPECT_EQ(read.refused, c.refused);
    EXPECT_EQ(read.why, c.why);
  }
  // What a time typed in part lacks comes from the row above: 56 under 10.34, 5.30 under 1:02.00,
  // and the finer time from the time above it.
  EXPECT_EQ(Mod0000::ReadTime("56", {m, 0}, 1034).time, 1056);
  EXPECT_EQ(Mod0000::ReadTime("5.30", {m, 0}, 10200).time, 10530);
  EXPECT_EQ(Mod0000::ReadTime(".521", {m, 0}, 1000, 1000).finer, 10521);
  EXPECT_EQ(Mod0000::ReadTime("125.30", {m, 0}, 1000000).time, 20530);  // whole
}

TEST(PackedTime, ToSecondsFormRewritesOnlyOneMinuteUnderFortySeconds) {
  struct Case {
    std::int32_t time;
    int digits;
    std::int32_t expected;
  };
  const Case cases[] = {
      {10500, 2, 6500},                       // 1:05.00 -> 65.00
      {10000, 2, 6000},                       // 1:00.00 -> 60.00
      {13999, 2, 9999},                       // 1:39.99 -> 99.99
      {14000, 2, 14000},                      // 1:40.00 stays
      {20500, 2, 20500},                      // 2:05.00 stays
      {6500, 2, 6500},                        // already seconds
      {5999, 2, 5999},       {1050, 1, 650},  // hand: 1:05.0 -> 65.0
      {105123, 3, 65123},                     // detail: 1:05.123 -> 65.123
      {105, 0, 65},                           // whole seconds
      {1012000, 2, 1012000},                  // 1:01:20.00 has hours: stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod0000::ToSecondsForm(c.time, c.digits), c.expected)
        << c.time << " digits " << c.digits;
  }
}

TEST(PackedTime, ToMinutesFormRewritesSixtyToNinetyNineSecondsAndCarriesSixtyMinutes) {
  struct Case {
    std::int32_t time;
    int digits;
    std::int32_t expected;
  };
  const Case cases[] = {
      {6500, 2, 10500},   // 65.00 -> 1:05.00
      {6000, 2, 10000},   // 60.00 -> 1:00.00
      {9999, 2, 13999},   // 99.99 -> 1:39.99
      {5999, 2, 5999},    // below a minute: stays
      {10000, 2, 10000},  // 100.00 s is read as 1:00.00 already
      {650, 1, 1050},     // hand
      {999, 1, 1399},
      {65123, 3, 105123},  // detail
      {59999, 3, 59999},
      {65, 0, 105},
      // Sixty minutes and more are an hour, as a rounded-up time carries them.
      {821400, 2, 1221400},   // 82:14.00 -> 1:22:14.00
      {600000, 2, 1000000},   // 60:00.00 -> 1:00:00.00
      {595999, 2, 595999},    // 59:59.99 stays
      {1221400, 2, 1221400},  // has its hours: stays
      {4882100, 2, 4882100},  // 88 minutes beside hours are no time: left for the checks
      {8214, 0, 12214},
      {6000000, 3, 10000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod0000::ToMinutesForm(c.time, c.digits), c.expected)
        << c.time << " digits " << c.digits;
  }
}

TEST(PackedTime, SecondsAndMinutesFormsAreInverseFromSixtyToNinetyNineSeconds) {
  for (int digits = 1; digits <= 3; ++digits) {
    std::int32_t unit = digits == 1 ? 10 : digits == 2 ? 100 : 1000;
    for (std::int32_t t = 60 * unit; t < 100 * unit; ++t) {
      std::int32_t minutes = Mod0000::ToMinutesForm(t, digits);
      ASSERT_NE(minutes, t) << t;
      ASSERT_EQ(Mod0000::ToSecondsForm(minutes, digits), t) << t << " digits " << digits;
    }
  }
}

TEST(PackedTime, FractionDigitsOutOfRangeAreRefused) {
  for (int digits : {-1, 4, 10}) {
    EXPECT_THROW(Mod0000::ToSecondsForm(10500, digits), Error) << digits;
    EXPECT_THROW(Mod0000::ToMinutesForm(6500, digits), Error) << digits;
    EXPECT_THROW(Mod0000::MergeTimeDigits(10234, 56, digits), Error) << digits;
  }
}

TEST(PackedTime, MergeTimeDigitsKeepsTheLeadingDigitsOfTheRowAbove) {
  struct Case {
    std::int32_t reference;
    std::int32_t typed;
    int digits;
    std::int32_t expected;
  };
  const Case cases[] = {
      {10234, 56, 2, 10256},          // fraction typed: 1:02.56
      {10234, 356, 2, 10356},         // seconds and fraction: 1:03.56
      {10234, 12345, 2, 12345},       // minutes too: 1:23.45
      {10234, 0, 2, 10200},           // 0 counts as the fraction only
      {10234, 5, 2, 10205},           // one digit is still the whole fraction
      {1023, 5, 1, 1025},             // hand timing
      {1023, 1000, 1, 1000},          // four digits typed with one fraction digit: 1:00.0
      {102345, 7, 3, 102007},         // detail
      {102345, 1234567, 2, 1234567},  // seven digits and more replace everything
      {10234, 12345678, 2, 12345678},
      {0, 56, 2, 56},  // first row of a heat
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod0000::MergeTimeDigits(c.reference, c.typed, c.digits), c.expected)
        << c.reference << " + " << c.typed << " digits " << c.digits;
  }
}

// Digits typed alone in the seconds display: one reading over the whole range, five digits
// being minutes, seconds and hundredths; the row above supplies only the places they lack, so a
// time typed whole never becomes one 100 s away.
TEST(PackedTime, DigitsTypedInTheSecondsDisplayAreAStoredTimeCompletedOnlyWhereItLacks) {
  const struct {
    std::int32_t typed;
    std::int32_t reference;  // the row above in the seconds display's digits; -1: none
    int digits;
    std::int32_t shown;
  } cases[] = {
      {1034, -1, 2, 1034},     // 10.34
      {10512, -1, 2, 6512},    // 1:05.12 -> 65.12
      {10000, -1, 2, 6000},    // 1:00.00 -> 60.00
      {12345, -1, 2, 8345},    // 1:23.45 -> 83.45
      {14012, -1, 2, 10012},   // 1:40.12 -> 100.12
      {15999, -1, 2, 11999},   // 1:59.99 -> 119.99
      {20000, -1, 2, 12000},   // 2:00.00 -> 120.00
      {1012, -1, 1, 612},      // hand: 1:01.2 -> 61.2
      {100123, -1, 3, 60123},  // detail: 1:00.123 -> 60.123
      // Under a row: only the places the typed value lacks.
      {9950, 10000, 2, 9950},    // tens of seconds typed: 99.50 stays
      {50, 10000, 2, 10050},     // the fraction: 100.50
      {150, 10000, 2, 10150},    // no tens of seconds: 101.50
      {14012, 10000, 2, 10012},  // minutes typed: whole
      {1012, 1000, 1, 612},      // hand, minutes typed: 61.2, not 161.2
      {12, 1000, 1, 1012},       // hand, no tens of seconds: 101.2
      {56, 1034, 2, 1056},
      {5, 1034, 2, 1005},
      {1102, 1034, 2, 1102},
      {56, 10345, 3, 10056},  // detail: 10.056
      {56, 0, 2, 56},         // the row above empty
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mod0000::TypedSecondsForm(c.typed, c.reference, c.digits), c.shown)
        << c.typed << " under " << c.reference << " digits " << c.digits;
  }
  EXPECT_THROW(Mod0000::TypedSecondsForm(-5, 1034, 2), Error);
  EXPECT_THROW(Mod0000::TypedSecondsForm(5, 1034, 4), Error);
}

TEST(PackedTime, MergeTimeDigitsRefusesNegativeAndOverlongValues) {
  auto number_of = [](auto call) {
    try {
      call();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(number_of([] { Mod0000::MergeTimeDigits(10234, -5, 2); }), errnum::kTypeMismatch);
  EXPECT_EQ(number_of([] { Mod0000::MergeTimeDigits(-10234, 5, 2); }), errnum::kTypeMismatch);
  // "1" of the reference followed by ten typed digits does not fit a packed time.
  EXPECT_EQ(number_of([] { Mod0000::MergeTimeDigits(10000000, 2147483647, 2); }),
            errnum::kOverflow);
}

// ---- status words ----------------------------------------------------------------------------

TEST(StatusWords, ParseStatusReadsWordsAndTypedCodes) {
  struct Case {
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      // Characters anywhere in the text, first rule wins.
      {"途中棄権", "途棄"},
      {"中", "途棄"},
      {"途棄", "途棄"},
      {"棄権", "棄権"},
      {"失格", "失格"},
      {"欠失", "失格"},
      {"記録なし", "記ﾅｼ"},
      {"記ﾅｼ", "記ﾅｼ"},
      {"無効", "記ﾅｼ"},
      {"無記", "記ﾅｼ"},
      {"欠場", "欠場"},
      {"欠", "欠場"},
      {"x途x", "途棄"},
      // Whole typed codes, upper-cased and made half-width.
      {"K", "欠場"},
      {"k", "欠場"},
      {"Ｋ", "欠場"},
      {"S", "失格"},
      {"F", "途棄"},
      {"R", "記ﾅｼ"},
      {"Z", "記ﾅｼ"},
      {"DQ", "失格"},
      {"dq", "失格"},
      {"ＤＱ", "失格"},
      {"ｄｑ", "失格"},
      {"DS", "欠場"},
      {"DF", "途棄"},
      {"NR", "記ﾅｼ"},
      {"DSQ", "失格"},
      {"DNS", "欠場"},
      {"DNF", "途棄"},
      {"ＤＮＦ", "途棄"},
      {"0", "記ﾅｼ"},
      {"０", "記ﾅｼ"},
      {"*", "失格"},
      {"＊", "失格"},
      {"/", "途棄"},
      {"／", "途棄"},
      {"-", "欠場"},
      {"--", "棄権"},
      {"NM", "記ﾅｼ"},
      {"nm", "記ﾅｼ"},
      // Nothing else: no trimming, no partial codes.
      {"", ""},
      {"ok", ""},
      {" DQ", ""},
      {"DQ ", ""},
      {"DNQ", ""},
      {"1", ""},
      {"---", ""},
      {"出場", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod0000::ParseStatus(c.typed), c.expected) << "typed \"" << c.typed << "\"";
  }
}

TEST(StatusWords, NoRecordKeepsItsHalfWidthKana) {
  // The stored word is 記 followed by half-width ﾅｼ, never the full-width ナシ.
  EXPECT_EQ(Mod0000::ParseStatus("R"), "\xE8\xA8\x98\xEF\xBE\x85\xEF\xBD\xBC");
}

TEST(StatusWords, ParseAttendanceReadsTheFourCodesAndKeepsAnythingElse) {
  struct Case {
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {"+", "出場"},
      {"0", "出場"},
      {"-", "欠場"},
      {"1", "欠場"},
      {"＋", "出場"},
      {"１", "欠場"},
      {"０", "出場"},
      {"Ａ", "Ａ"},  // a reference mark stays as typed,
                     // full-width included
      {"2", "2"},
      {"参考", "参考"},
      {"", ""},
      {" +", " +"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod0000::ParseAttendance(c.typed), c.expected) << "typed \"" << c.typed << "\"";
  }
}

TEST(StatusWords, StatusDisplayTextOnlyForTheFiveWords) {
  struct Case {
    const char* status;
    const char* expected;
  };
  const Case cases[] = {
      {"記ﾅｼ", "記録なし"}, {"失格", "失格"}, {"途棄", "途中棄権"}, {"棄権", "棄権"},
      {"欠場", "欠場"},     {"記ナシ", ""},   {"DQ", ""},           {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod0000::StatusDisplayText(c.status), c.expected) << c.status;
  }
}

// ---- time, mark and points texts ---------------------------------------------------------------

struct TimeCase {
  std::optional<std::int64_t> value;
  int display;
  int precision;
  const char* expected;
};

TEST(TimeText, FormatTimeByDisplayAndPrecision) {
  const TimeCase cases[] = {
      {1034, kSeconds, 0, "10.34"},
      {10344, kSeconds, -1, "10.344"},
      {103, kSeconds, 1, "10.3"},
      {14000, kSeconds, 0, "100.00"},  // stored 1:40.00, shown in seconds
      {10000, kSeconds, 0, "60.00"},   // stored 1:00.00
      {6512, kSeconds, 0, "65.12"},
      {219995, kSeconds, -1, "139.995"},
      {1400, kSeconds, 1, "100.0"},
      {1000000, kMinutes, 0, "1:00:00.00"},
      {595999, kMinutes, 0, "59:59.99"},
      {10000000, kMinutes, -1, "1:00:00.000"},
      {100000, kMinutes, 1, "1:00:00.0"},
      {10234, kMinutes, 0, "1:02.34"},
      {5987, kMinutes, 0, "59.87"},
      {10000, kMinutes, 0, "1:00.00"},
      {9999, kMinutes, 0, "99.99"},
      {102345, kMinutes, -1, "1:02.345"},
      {99999, kMinutes, -1, "99.999"},
      {1023, kMinutes, 1, "1:02.3"},
      {999, kMinutes, 1, "99.9"},
      {21023, kRoad, 0, "2:10:23"},
      {5807, kRoad, 0, "58:07"},
      {10000, kRoad, 0, "1:00:00"},
      {210234, kRoad, -1, "2:10:23.4"},
      {58074, kRoad, -1, "58:07.4"},
      {5, kSeconds, 0, "0.05"},
      {21023, kRoad, 1, "2:10:23"},  // a hand-timed road round keeps whole seconds
      // Unsupported pairs and Null give empty text.
      {10234, kPoints, 0, ""},
      {1034, kSeconds, 2, ""},
      {1034, 4, 0, ""},
      {std::nullopt, kSeconds, 0, ""},
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(Mod0000::FormatTime(c.value, c.display, c.precision), c.expected)
        << c.value.value_or(-1) << " display " << c.display << " precision " << c.precision;
  }
}

TEST(TimeText, FormatTimeJpWithJapaneseUnits) {
  const TimeCase cases[] = {
      {1034, kSeconds, 0, "10秒34"},
      {105, kSeconds, 1, "10秒5"},
      {1125, kSeconds, 0, "11秒25"},
      {14000, kSeconds, 0, "100秒00"},
      {1400, kSeconds, 1, "100秒0"},
      {1000000, kMinutes, 0, "1時間00分00秒00"},
      {100000, kMinutes, 1, "1時間00分00秒0"},
      {10234, kMinutes, 0, "1分02秒34"},
      {5987, kMinutes, 0, "59秒87"},
      {1023, kMinutes, 1, "1分02秒3"},
      {999, kMinutes, 1, "99秒9"},
      {21023, kRoad, 0, "2時間10分23秒"},
      {2345, kRoad, 0, "23分45秒"},
      {21023, kRoad, 1, "2時間10分23秒"},
      {10000, kRoad, -1, "1時間00分00秒"},
      {1034, kSeconds, -1, ""},
      {10234, kMinutes, 2, ""},
      {7291, kPoints, 0, ""},
      {std::nullopt, kMinutes, 0, ""},
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(Mod0000::FormatTimeJp(c.value, c.display, c.precision), c.expected)
        << c.value.value_or(-1) << " display " << c.display << " precision " << c.precision;
  }
}

TEST(MarkText, FormatFieldMarkIsFiveCharactersRightAligned) {
  struct Case {
    std::optional<std::int64_t> mark;
    int display;
    const char* expected;
  };
  const Case cases[] = {
      {725, kSeconds, " 7m25"},        {1525, kSeconds, "15m25"}, {5, kSeconds, " 0m05"},
      {185, kMinutes, " 1m85"},        {0, kSeconds, "記録なし"}, {std::nullopt, kSeconds, "     "},
      {7291, kPoints, "7291点"},       {850, kPoints, " 850点"},  {0, kPoints, "   0点"},
      {std::nullopt, kPoints, "    "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod0000::FormatFieldMark(c.mark, c.display), c.expected)
        << c.mark.value_or(-1) << " display " << c.display;
  }
}

TEST(MarkText, MarksOfHundredMetresAndMoreKeepTheirLeadingDigits) {
  // Javelin and hammer throws pass 100 m; the five-character field must not eat the metres.
  struct Case {
    std::int64_t mark;
    int display;
    const char* expected;
  };
  const Case cases[] = {
      {10000, kSeconds, "100m00"}, {10025, kSeconds, "100m25"}, {12345, kSeconds, "123m45"},
      {9999, kSeconds, "99m99"},   {12345, kPoints, "12345点"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod0000::FormatFieldMark(c.mark, c.display), c.expected) << c.mark;
  }
}

TEST(MarkText, FieldMarkBytesAreExact) {
  // Fixed-width listings rely on the exact bytes: one ASCII blank, then digits and "m".
  EXPECT_EQ(Mod0000::FormatFieldMark(725, kSeconds), std::string("\x20\x37\x6D\x32\x35"));
  // " 850点": blank, three digits, then 点 (E7 82 B9).
  EXPECT_EQ(Mod0000::FormatFieldMark(850, kPoints), std::string("\x20\x38\x35\x30\xE7\x82\xB9"));
}

// ---- round captions ----------------------------------------------------------------------------

TEST(RoundNames, RoundCaptionAddsHeatsAndQualification) {
  struct Case {
    const char* name;
    int heats, by_place, by_time;
    const char* expected;
  };
  const Case cases[] = {
      {"予選", 3, 2, 2, "予選(3組2着+2)"},
      {"予選", 4, 3, 0, "予選(4組3着)"},
      {"予選", 2, 3, -1, "予選(2組3着)"},
      {"準決勝", 2, 0, 8, "準決勝(2組タイムレース)"},
      {"予選", 2, 0, 0, "予選(2組)"},
      {"決勝", 1, 0, 0, "決勝"},
      {"決勝", 1, 3, 2, "決勝"},  // one heat: the name alone whatever the counts
      {"決勝", 0, 3, 2, "決勝"},
      {"B決勝", 1, 0, 0, "Ｂ決勝"},
      {"ﾖｾﾝ", 12, 1, 10, "ヨセン(12組1着+10)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod0000::RoundCaption(c.name, c.heats, c.by_place, c.by_time), c.expected)
        << c.name << " " << c.heats << "/" << c.by_place << "/" << c.by_time;
  }
}

TEST(RoundNames, IsBFinalWantsAnUpperCaseB) {
  struct Case {
    const char* name;
    bool expected;
  };
  const Case cases[] = {
      {"B決勝", true},   {"Ｂ決勝", true}, {"決勝B", true}, {"b決勝", false},
      {"ｂ決勝", false}, {"決勝", false},  {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod0000::IsBFinal(c.name), c.expected) << c.name;
  }
}

}  // namespace
