#pragma once
// Result values as the competition database stores them, and their text forms.
//
// PackedTime: one 32-bit integer whose decimal digits read, from the right, the fraction digits,
// two digits of seconds, two of minutes, then hours (10.34 s = 1034, 1:02.34 = 10234,
// 2:10:23 = 21023). The seconds and minutes pairs are base 60 in meaning, decimal in storage.
// Field marks are whole centimetres (7m25 = 725), combined events keep points, wind is signed
// tenths of m/s.
//
// None of these routines holds state or opens anything; an error inside one reaches the handler
// of the calling procedure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ryvale {

// [タイム表示] of an event.
namespace time_display {
inline constexpr int kSeconds = 0;
inline constexpr int kMinutes = 1;
inline constexpr int kPoints = 2;
inline constexpr int kRoad = 3;
}  // namespace time_display

// TimePrecision, the selector the time formatters take: callers pass the round's TimingUnit
// (0 electronic, 1 hand) for [記録] and TimingUnit - 1 for [記録詳細].
namespace time_precision {
inline constexpr int kDetail = -1;   // thousandths; road tenths
inline constexpr int kStandard = 0;  // hundredths; road whole seconds
inline constexpr int kTenths = 1;    // hand timing
}  // namespace time_precision

// ResultStatus words stored in [失格棄権] ("ﾅｼ" is half-width and stays so).
namespace result_status {
inline constexpr std::string_view kNoRecord = "記ﾅｼ";
inline constexpr std::string_view kDisqualified = "失格";
inline constexpr std::string_view kDidNotFinish = "途棄";
inline constexpr std::string_view kWithdrawn = "棄権";
inline constexpr std::string_view kAbsent = "欠場";
}  // namespace result_status

// True for a result row with a ResultStatus: such a row is no placed result and no mark in any
// output, whatever its place and time columns hold.
inline bool HasStatus(std::string_view status) {
  return status.find_first_not_of(' ') != std::string_view::npos;
}

// The place an output writes for a result row: none for a row with a ResultStatus, whatever its
// place column holds (the rows of a heat are made with their places preset to the screen order,
// and a disqualified row keeps its time).
inline std::string ShownPlace(std::string_view place, std::string_view status) {
  return HasStatus(status) ? std::string() : std::string(place);
}

// Attendance words kept in [参考記録].
namespace attendance {
inline constexpr std::string_view kPresent = "出場";
inline constexpr std::string_view kAbsent = "欠場";
}  // namespace attendance

}  // namespace ryvale

namespace Mod0000 {

// Drops the last fraction digit of time rounding up, leaving fractionDigits (0, 1 or 2) digits;
// with carry a seconds pair of 60 or more becomes one more minute (65.001 -> 1:05.01), for times
// shown with minutes. A second gained by the rounding carries into the minutes wherever the time
// has minutes (1:59.995 -> 2:00.00), or would need them (99.995 -> 1:40.00); with hours also 60
// seconds and 60 minutes carry (2:10:59.5 -> 2:11:00, 59:59.995 -> 1:00:00.00).
std::int32_t RoundUpTime(std::int32_t time, int fractionDigits, bool carry, bool hours = false);

// RoundUpTime for a time of the seconds display: the time itself is rounded up, carrying into
// minutes and hours, and kept in the seconds form under 100 s (59.995 -> 60.00 written 6000,
// 99.995 -> 100.00 written 1:40.00 = 14000). fractionDigits 0 to 2.
std::int32_t RoundUpSecondsForm(std::int32_t time, int fractionDigits);

// True when a typed time separates its minutes from its seconds: two separators or more
// (1:59.995, 1'59"99, 1′59″99, 1分59秒99); a single one is the decimal point (10:52 is 10.52).
bool TypedWithMinutes(std::string_view typed);
// True when a typed time has three digits or more before its one decimal point (139.995): in the
// seconds display that many seconds, never minutes and seconds.
bool TypedWithHundredsOfSeconds(std::string_view typed);
// A typed time with its fraction written in fractionDigits (0 to 3) digits, half-width and
// without its outer blanks, its marks as separators (′ and ″ as ' and ", 時間 and 分 as :, 秒
// as "). What follows the point is the fraction: the last separator (. : ' "), or in a road
// time (`road`), whose point parts minutes from seconds (23.37 is 23:37), only the seconds mark
// ", a . after a minutes mark (32:15.5, 1:02:30.0) or a separator after hours, minutes and
// seconds. A shorter fraction is filled with zeros ("10.3" with 2 is "10.30", "10." is
// "10.00"), a longer one rounded up to fractionDigits as a time is ("10.06" with 1 is "10.1",
// "10.300" with 2 is "10.30"). A second gained carries into the minutes and hours written, and
// seconds alone that reach 60 are written with their minutes ("59.99" with 1 is "1:00.0",
// "1:59.99" is "2:00.0"). Each group below the highest is written as its pair ("1:5.3" is
// "1:05.30"); a road time without a point is left as it stands (23.5 is 235, 2:35). A text without
// a separator or without digits, or one that is no time text, comes back as it stands: digits alone
// are a stored time's.
std::string FractionWritten(std::string_view typed, int fractionDigits, bool road = false);
// How many digits a typed time writes after its point, as FractionWritten reads it; nullopt
// for a text without a point.
std::optional<int> FractionDigitsWritten(std::string_view typed, bool road = false);
// A stored time in the seconds display's digits: its minutes and hours counted as seconds
// (1:59.995 -> 119.995, 1:40.00 -> 100.00 written 10000, 65.00 stays 6500). fractionDigits 0 to 3.
std::int32_t MinutesToSecondsForm(std::int32_t time, int fractionDigits);
// The stored time of a time in the seconds display's digits: under 100 s as it stands (the
// seconds form keeps 60 to 99.9... s without minutes), from 100 s on with its minutes and hours
// (100.00 -> 1:40.00, 139.995 -> 2:19.995). fractionDigits 0 to 3.
std::int32_t StoredFromSecondsForm(std::int32_t shown, int fractionDigits);

// The seconds display's digits of a time typed as digits alone (fractionDigits 0 to 3). They
// are the digits of a stored time: with a digit more than seconds and fraction take, they hold
// minutes, and the time is whole (14012 is 1:40.12, 100.12 s; 10512 is 65.12 s; hand-timed 1012
// is 61.2 s). With fewer, the time of the row above in the same digits (negative: none) supplies
// only the places the typed value lacks: a fraction alone takes the seconds and what is above
// them, a value without its tens of seconds takes the hundreds (50 under 100.00 is 100.50, 150
// is 101.50), and a value with its tens of seconds is whole (9950 under 100.00 is 99.50).
std::int32_t TypedSecondsForm(std::int32_t typed, std::int32_t reference, int fractionDigits);

// False for the digits of a typed time that, read as a stored time's with fractionDigits (0 to
// 3) fraction digits, hold seconds of 60 or more beside minutes, or minutes of 60 or more beside
// hours (9:59:60, 1:60.12): no time. The highest pair alone may be larger; it carries (75.30 is
// 1:15.30). A negative value is left to the other checks.
bool PairsBelowSixty(std::int64_t digits, int fractionDigits);

// The time a text written with separators or units stands for, as a stored time with the
// fraction digits written, whatever the round's form: "10.34", "1:02.34", "2:10:23", "100秒00",
// "1分40秒00", "2時間10分23秒", "10″95" (a fraction follows . and the seconds mark). A pair too
// large for its place carries on ("100.00" is 1:40.00 = 14000, where its digits alone would read
// 1:00.00). Nothing for digits without a separator (a stored time as they stand), a text without
// digits, or one that is no time a stored time holds.
std::optional<std::int64_t> TimeFromText(std::string_view text);

// What a refusal of a time names: a pair beside a higher one that reaches 60 (1:60.12, 9:59:60).
inline constexpr std::string_view kPairsOver59 = "分と秒は59までです。";

// The time column of a track round a time text is read for: [記録], or [記録詳細] (`detail`),
// of an event shown in `display` (time_display) and a round of timing `unit` (0 electronic, 1
// hand; a road round keeps whole seconds and a detail in tenths whatever its timing). A relay
// has no road form: its road display shows minutes.
struct TimeColumn {
  int display = ryvale::time_display::kMinutes;
  int unit = 0;
  bool detail = false;
  bool relay = false;
};
// A time text read for a column, by the one reading of every time typed into the track grid or
// written in a file.
struct TimeReading {
  // The text as the column takes it (FractionWritten: its fraction in the column's digits, its
  // marks as separators, its pairs of two digits; digits alone as they stand); the text itself
  // where no time is read.
  std::string written;
  std::optional<std::int64_t> time;  // as stored; none for an empty text or a refused one
  // Beside a time written finer than [記録] keeps, its finer digits as [記録詳細] keeps them
  // (10.521 is 10.53 beside 10.521; 1:02:31.5 in a road round 1:02:32 beside 1:02:31.5).
  std::optional<std::int64_t> finer;
  bool refused = false;  // a text that is no time of the column
  std::string_view why;  // what the refusal names besides the text, or nothing
};
// Reads a time text for a time column: separators and units as FractionWritten reads them, a
// finer fraction rounded up to the column's digits (the finer time kept apart), the time written
// in the column's form (the seconds display keeps seconds under 100 s, 61.20 is 1:01.20 in the
// minutes display, sixty minutes are an hour). Seconds or minutes of 100 or more written with a
// separator mean what they write (125.30 is 2:05.30; the seconds display: 125.30 seconds).
// Refused: a text with anything but digits, blanks, separators and units; more groups than
// hours, minutes and seconds; a pair beside a higher one of 60 or more, or of more than two
// digits (kPairsOver59). Digits alone are a stored time's digits, put in the column's form.
// `above` is the grid's completion: the same column's time on the row above, as shown (its
// digits; negative for none): what a time typed in part lacks comes from it (56 under 10.34 is
// 10.56, 5.30 under 1:02.00 1:05.30), and `above_time` ([記録] above, as shown) for the finer
// time of a time typed into [記録]. A file's time has nothing above it.
TimeReading ReadTime(std::string_view text, const TimeColumn& column, std::int32_t above = -1,
                     std::int32_t above_time = -1);

// A time text with the fraction digits it writes: after its point, or after 秒 where more follows
// ("10秒9" writes one, "1分02秒34" two, "59分59秒" none), and the time TimeFromText reads. Nothing
// where TimeFromText reads none, or where the text holds what no time is written with (a letter
// among its digits: "1O.80"); digits, the separators . : ' ", 時間 分 秒, blanks and one "*" after
// it (the federation files' mark of a result) are a time's.
struct WrittenTime {
  std::int64_t time = 0;
  int digits = 0;
};
std::optional<WrittenTime> TimeWritten(std::string_view text);
// True for a time text no form reads: not empty, no status word, neither TimeWritten nor digits
// alone (with blanks and a "*" after them).
bool UnreadableTime(std::string_view text);

// A decimal a file writes (a mark in metres, a wind in m/s) as a column keeping `digits` fraction
// digits stores it: written with a point, the value it writes, a shorter fraction filled with
// zeros and a finer one rounded up (toward plus: 7.5 with 2 is 750, 7.456 is 746, +1.21 with 1
// is 13, -1.25 is -12); without a point its digits as they stand ("745", " 7m45", "+12": a sign
// before them kept). Blanks, one "*" and a unit (m, m/s) after it are passed over. Nothing for a
// text without digits, or one with a point that holds anything but a sign, digits and blanks.
std::optional<std::int64_t> DecimalWritten(std::string_view text, int digits);
// True for a text with digits that DecimalWritten reads as no number ("7.4.5", "1O.5").
bool UnreadableDecimal(std::string_view text);

// 1:00 to 1:39.9... written with minutes (and no hours) -> 60 to 99.9... seconds; other times
// unchanged. fractionDigits 0 to 3.
std::int32_t ToSecondsForm(std::int32_t time, int fractionDigits);
// 60 to 99.9... seconds -> 1:00 to 1:39.9..., and sixty minutes or more of a time without hours
// carried into the hour (82:14.00 -> 1:22:14.00); other times unchanged. fractionDigits 0 to 3.
std::int32_t ToMinutesForm(std::int32_t time, int fractionDigits);

// Completes a time typed in part from the time of the row above: the typed digits replace the
// fraction, or the fraction and seconds, or those and the minutes, by how many were typed.
// Both values must be 0 or more; fractionDigits 0 to 3.
std::int32_t MergeTimeDigits(std::int32_t referenceTime, std::int32_t typedValue,
                             int fractionDigits);

// The ResultStatus word a typed text stands for ("DNF", "途中", "/" ...), or empty text.
std::string ParseStatus(std::string_view text);
// "出場" or "欠場" for the typed codes + - 0 1; any other text comes back unchanged.
std::string ParseAttendance(std::string_view text);
// The word shown for a ResultStatus word ("記ﾅｼ" -> "記録なし"), or empty text.
std::string StatusDisplayText(std::string_view status);

// Time text with separators (1:02.34), or empty text for a Null value or an unsupported pair of
// timeDisplay and precision. The seconds display counts the minutes as seconds (1:40.00 is
// "100.00"), the minutes display writes hours when the time has them ("1:00:00.00"), and a road
// time is whole seconds whatever the timing (a hand-timed road round rounds up to them).
std::string FormatTime(std::optional<std::int64_t> value, int timeDisplay, int precision);

// The precision of a round's detail time ([記録詳細]) for FormatTime: one finer than the round's
// timing unit, but a road round's detail is tenths whatever its timing, as its grid shows it.
int DetailPrecision(int timeDisplay, int timingUnit);
// Time text with Japanese units (1分02秒34, 100秒00, 1時間00分00秒00), or empty text as FormatTime.
std::string FormatTimeJp(std::optional<std::int64_t> value, int timeDisplay, int precision);
// The pattern a time of `digits` digits takes for a pattern with minutes ("0\:00\.00"): the
// same with its hours in front when the time has them ("0\:00\:00\.00"); any other pattern as
// it stands.
std::string_view WithHours(std::string_view pattern, size_t digits);

// A field mark (" 7m25") or points (" 850点") right-aligned in five characters; "記録なし" for a
// mark of 0; blanks for Null. A longer text (100m and more, 10000点 and more) is returned whole.
std::string FormatFieldMark(std::optional<std::int64_t> mark, int timeDisplay);

// Caption of a round: the name in full-width, then for two heats or more the heats and the
// qualification ("予選(3組2着+2)", "準決勝(2組タイムレース)").
std::string RoundCaption(std::string_view roundName, int heats, int byPlace, int byTime);

// True for a B final: the name holds an upper-case B, half- or full-width.
bool IsBFinal(std::string_view roundName);

}  // namespace Mod0000
