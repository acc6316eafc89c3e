#pragma once
// What a change of a setting does to the times stored under it. The digits of a stored time are
// hundredths, tenths or whole seconds by the form and timing of its round (a meet-record master:
// by its timing unit), so a time kept as it stands would be read as another time afterwards
// (10.34 read as tenths is 1:03.4). A change to a coarser unit rounds the times up as the rule
// for hand and road times does (10.34 -> 10.4, 1:02:30.05 -> 1:02:31); a change to a finer one
// cannot make the lost digits up, so the times go after the operator's yes; a change of the
// seconds display to the minutes display or back only writes the same time in the other form.

#include <cstdint>
#include <optional>
#include <string>

namespace ryvale::setup {

// The digits of a round's stored [記録] ([記録詳細] has one fraction digit more).
struct TimeForm {
  int fraction = 2;      // 2 hundredths (electronic), 1 tenths (hand), 0 whole seconds (road)
  bool seconds = false;  // the seconds display: a time under 100 s is kept without minutes
  bool operator==(const TimeForm&) const = default;
};

// The form of a round of an event of this kind (0 track, 1 relay), time display and timing
// unit, as its grid shows the times; nothing for a pair no grid shows as a time.
std::optional<TimeForm> RoundTimeForm(int kind, int time_display, int timing_unit);

enum class TimeChange {
  kNone,
  kRewritten,  // the same digits of fraction, written in the other display's form
  kRounded,    // fewer digits of fraction: rounded up
  kDropped,    // more digits of fraction than the times hold: deleted
};
TimeChange ChangeOf(const TimeForm& from, const TimeForm& to);

// A stored time of `from_digits` fraction digits as a time of `to_digits`: rounded up to fewer,
// filled with zeros to more (10.9 is 10.90), kept without minutes under 100 s when `to_seconds`. A negative value, which is no
// time, comes back as it is.
int64_t ConvertTime(int64_t stored, int from_digits, int to_digits, bool to_seconds);

// "10.34 → 10.4": a stored [記録] and its conversion, each written as its form shows it.
std::string ConversionExample(int64_t stored, const TimeForm& from, const TimeForm& to);

// A line of the question asked before such a change: `text` with its "{n}" the count and its
// "（例: {example}）" the example, or nothing where there is none.
std::string CountedLine(std::string text, int64_t n, const std::string& example = {});

}  // namespace ryvale::setup
