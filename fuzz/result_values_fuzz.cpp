// The result-value parsers and formatters and the Format formatter: any text and any number
// either give well-formed text or raise the program's own error (ryvale::Error); the documented
// equalities hold.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "core/cp932.h"
#include "core/error.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "core/vb_format.h"
#include "fuzz_support.h"

namespace ryvale::fuzz {
namespace {

// The formatter's result, or nullopt when it raised the program's error.
template <typename F>
std::optional<std::string> Formatted(F f) {
  try {
    return f();
  } catch (const Error&) {
    return std::nullopt;
  }
}

bool InDateRange(const std::tm& t) {
  return t.tm_year >= 100 - 1900 && t.tm_year <= 9999 - 1900 && t.tm_mon >= 0 && t.tm_mon <= 11 &&
         t.tm_mday >= 1 && t.tm_mday <= 31 && t.tm_hour >= 0 && t.tm_hour <= 23 && t.tm_min >= 0 &&
         t.tm_min <= 59 && t.tm_sec >= 0 && t.tm_sec <= 60;
}

void CheckNumberPattern(FuzzedDataProvider& in) {
  const std::string pattern = in.ConsumeRandomLengthString(24);
  const auto v = in.ConsumeIntegral<std::int64_t>();
  const auto by_number = Formatted([&] { return VbFormat(v, pattern); });
  const auto by_text =
      Formatted([&] { return VbFormat(std::string_view(std::to_string(v)), pattern); });
  FUZZ_CHECK(by_number == by_text, "a number and its digits format differently");
  const std::string digits = in.ConsumeRandomLengthString(40);
  const auto plain = Formatted([&] { return VbFormat(std::string_view(digits), pattern); });
  if (plain) {
    FUZZ_CHECK(!IsValidUtf8(pattern) || IsValidUtf8(*plain), "a number pattern gave bad UTF-8");
    const bool minus = !digits.empty() && digits[0] == '-';
    const std::string padded = (minus ? "-000" : "000") + digits.substr(minus ? 1 : 0);
    FUZZ_CHECK(Formatted([&] { return VbFormat(std::string_view(padded), pattern); }) == plain,
               "leading zeros changed a formatted number");
  }
}

void CheckDatePattern(FuzzedDataProvider& in) {
  std::tm t{};
  const bool wild = in.ConsumeBool();
  auto field = [&](int lo, int hi) {
    return wild ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange<int>(lo, hi);
  };
  t.tm_year = field(100 - 1900, 9999 - 1900);
  t.tm_mon = field(0, 11);
  t.tm_mday = field(1, 31);
  t.tm_hour = field(0, 23);
  t.tm_min = field(0, 59);
  t.tm_sec = field(0, 60);
  const std::string pattern = in.ConsumeRandomLengthString(24);
  try {
    const std::string s = VbFormat(t, pattern);
    FUZZ_CHECK(InDateRange(t), "a date out of range was formatted");
    FUZZ_CHECK(!IsValidUtf8(pattern) || IsValidUtf8(s), "a date pattern gave bad UTF-8");
  } catch (const Error& e) {
    FUZZ_CHECK(e.number() == errnum::kInvalidArgument, "a date raised another error");
  }

  const std::string text = in.ConsumeRandomLengthString(24);
  const auto width = in.ConsumeIntegral<std::int32_t>();
  const std::string out = Mod0000::FormatDateText(text, pattern, width);
  if (width > Mod0000::kMaxDateTextWidth) {
    FUZZ_CHECK(out == text, "a width beyond the limit was not refused");
  } else if (width > 0 && out != text && IsValidUtf8(out)) {
    FUZZ_CHECK(ryvale::cp932::ToU32(out).size() == static_cast<size_t>(width),
               "an aligned date is not width characters");
  }
}

void CheckTimes(FuzzedDataProvider& in) {
  const auto time = in.ConsumeIntegral<std::int32_t>();
  const auto other = in.ConsumeIntegral<std::int32_t>();
  const int digits = in.ConsumeIntegralInRange<int>(-1, 4);
  const bool carry = in.ConsumeBool();
  Formatted([&] { return std::to_string(Mod0000::RoundUpTime(time, digits, carry)); });
  Formatted([&] { return std::to_string(Mod0000::MergeTimeDigits(time, other, digits)); });
  const auto minutes =
      Formatted([&] { return std::to_string(Mod0000::ToMinutesForm(time, digits)); });
  Formatted([&] { return std::to_string(Mod0000::ToSecondsForm(time, digits)); });
  Formatted([&] { return std::to_string(Mod0000::RoundUpSecondsForm(time, digits)); });
  // The seconds display shows a stored time in seconds and stores what it shows as that time.
  if (digits >= 0 && digits <= 3 && time >= 0) {
    const std::int32_t shown = Mod0000::MinutesToSecondsForm(time, digits);
    try {
      const std::int32_t stored = Mod0000::StoredFromSecondsForm(shown, digits);
      FUZZ_CHECK(Mod0000::MinutesToSecondsForm(stored, digits) == shown,
                 "a time shown in seconds was stored as another time");
    } catch (const Error& e) {
      FUZZ_CHECK(e.number() == errnum::kOverflow, "storing a shown time raised another error");
    }
  }
  // Digits typed in the seconds display, completed from the row above or not, give a time the
  // display stores and shows back as typed-and-completed.
  if (digits >= 0 && digits <= 3 && time >= 0) {
    try {
      const std::int32_t shown = Mod0000::TypedSecondsForm(time, other, digits);
      const std::int32_t stored = Mod0000::StoredFromSecondsForm(shown, digits);
      FUZZ_CHECK(Mod0000::MinutesToSecondsForm(stored, digits) == shown,
                 "a typed time was stored as another time");
    } catch (const Error& e) {
      FUZZ_CHECK(e.number() == errnum::kOverflow, "a typed time raised another error");
    }
  }
  // 60 up to 100 seconds written with a minute and back.
  if (digits >= 0 && digits <= 3 && minutes) {
    std::int64_t scale = 1;
    for (int k = 0; k < digits; ++k) scale *= 10;
    if (time >= 60 * scale && time < 100 * scale) {
      FUZZ_CHECK(Mod0000::ToSecondsForm(Mod0000::ToMinutesForm(time, digits), digits) == time,
                 "seconds -> minutes -> seconds changed a time");
    }
  }
  const std::optional<std::int64_t> value =
      in.ConsumeBool() ? std::optional<std::int64_t>(in.ConsumeIntegral<std::int64_t>())
                       : std::nullopt;
  const int display = in.ConsumeIntegralInRange<int>(-1, 4);
  const int precision = in.ConsumeIntegralInRange<int>(-2, 2);
  for (const auto& s : {Formatted([&] { return Mod0000::FormatTime(value, display, precision); }),
                        Formatted([&] { return Mod0000::FormatTimeJp(value, display, precision); }),
                        Formatted([&] { return Mod0000::FormatFieldMark(value, display); })}) {
    FUZZ_CHECK(!s || IsValidUtf8(*s), "a result value gave bad UTF-8");
  }
  // A time as an export writes it reads back, as the imports read it, as the same time.
  if (value && *value >= 0 && *value <= std::numeric_limits<std::int32_t>::max()) {
    const int fraction = display == ryvale::time_display::kRoad ? (precision == -1 ? 1 : 0)
                         : precision == -1                      ? 3
                         : precision == 0                       ? 2
                                                                : 1;
    for (const auto& text :
         {Formatted([&] { return Mod0000::FormatTime(value, display, precision); }),
          Formatted([&] { return Mod0000::FormatTimeJp(value, display, precision); })}) {
      if (!text || text->empty()) continue;
      const std::optional<std::int64_t> back = Mod0000::TimeFromText(*text);
      if (!back) {
        // Only a time whose carried form no longer fits.
        FUZZ_CHECK(*value >= 100000000, "an exported time did not read back");
        continue;
      }
      FUZZ_CHECK(Mod0000::MinutesToSecondsForm(static_cast<std::int32_t>(*back), fraction) ==
                     Mod0000::MinutesToSecondsForm(static_cast<std::int32_t>(*value), fraction),
                 "an exported time read back as another time");
    }
  }
  // Any text gives a stored time or nothing.
  const std::string typed = in.ConsumeRandomLengthString(24);
  const std::optional<std::int64_t> read = Mod0000::TimeFromText(typed);
  FUZZ_CHECK(!read || (*read >= 0 && *read <= std::numeric_limits<std::int32_t>::max()),
             "a time text gave no stored time");
  // The one reading of the grid and the files: a time or a refusal, never both, for any text
  // and column; and a time as the grid shows it reads back, typed or from a file, as that time.
  const Mod0000::TimeColumn column{in.ConsumeIntegralInRange<int>(0, 3),
                                   in.ConsumeIntegralInRange<int>(0, 1), in.ConsumeBool()};
  const Mod0000::TimeReading typed_read = Mod0000::ReadTime(typed, column);
  FUZZ_CHECK(!(typed_read.refused && typed_read.time), "a time text was read and refused");
  FUZZ_CHECK(!typed_read.time || (*typed_read.time >= 0 &&
                                  *typed_read.time <= std::numeric_limits<std::int32_t>::max()),
             "a time text gave no stored time");
  FUZZ_CHECK(!typed_read.finer || typed_read.time, "a finer time beside no time");
  if (value && *value >= 0 && *value <= 9995999 &&
      column.display != ryvale::time_display::kPoints) {
    const bool road = column.display == ryvale::time_display::kRoad;
    const int fraction = road ? (column.detail ? 1 : 0) : (column.detail ? 3 : 2) - column.unit;
    const int precision_of = road ? (column.detail ? -1 : 0) : fraction == 3 ? -1 : 2 - fraction;
    const auto stored = static_cast<std::int32_t>(*value);
    // A time as the column stores it: with minutes from a minute on, but in the seconds display.
    if (Mod0000::PairsBelowSixty(stored, fraction) &&
        (column.display == ryvale::time_display::kSeconds ||
         Mod0000::ToMinutesForm(stored, fraction) == stored)) {
      const std::string shown = Mod0000::FormatTime(stored, column.display, precision_of);
      const Mod0000::TimeReading back = Mod0000::ReadTime(shown, column);
      FUZZ_CHECK(back.time.has_value(), "a time as shown was refused");
      FUZZ_CHECK(Mod0000::MinutesToSecondsForm(static_cast<std::int32_t>(*back.time), fraction) ==
                     Mod0000::MinutesToSecondsForm(stored, fraction),
                 "a time as shown read back as another time");
    }
  }
}

void CheckWords(FuzzedDataProvider& in) {
  const std::string text = in.ConsumeRandomLengthString(40);
  const int heats = in.ConsumeIntegral<int>();
  const int by_place = in.ConsumeIntegral<int>();
  const int by_time = in.ConsumeIntegral<int>();
  const bool valid = IsValidUtf8(text);
  const std::string outs[] = {Mod0000::ParseStatus(text), Mod0000::ParseAttendance(text),
                              Mod0000::StatusDisplayText(text)};
  for (const std::string& s : outs) {
    FUZZ_CHECK(!valid || IsValidUtf8(s), "a status word gave bad UTF-8");
  }
  const auto caption =
      Formatted([&] { return Mod0000::RoundCaption(text, heats, by_place, by_time); });
  FUZZ_CHECK(!valid || !caption || IsValidUtf8(*caption), "a round caption gave bad UTF-8");
  Mod0000::IsBFinal(text);
}

}  // namespace
}  // namespace ryvale::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      ryvale::fuzz::CheckNumberPattern(in);
      break;
    case 1:
      ryvale::fuzz::CheckDatePattern(in);
      break;
    case 2:
      ryvale::fuzz::CheckTimes(in);
      break;
    default:
      ryvale::fuzz::CheckWords(in);
      break;
  }
  return 0;
}
