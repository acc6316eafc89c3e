#include "setup/time_form_change.h"

#include <string_view>

#include "core/result_values.h"

namespace ryvale::setup {

std::optional<TimeForm> RoundTimeForm(int kind, int time_display, int timing_unit) {
  if (kind != 0 && kind != 1) return std::nullopt;
  // A road race keeps whole seconds whatever its timing; a relay has no road form.
  if (time_display == time_display::kRoad && kind == 0) return TimeForm{0, false};
  const bool shown_as_time = time_display == time_display::kSeconds ||
                             time_display == time_display::kMinutes ||
                             time_display == time_display::kRoad;
  if (!shown_as_time || (timing_unit != 0 && timing_unit != 1)) return std::nullopt;
  return TimeForm{timing_unit == 1 ? 1 : 2, time_display == time_display::kSeconds};
}

TimeChange ChangeOf(const TimeForm& from, const TimeForm& to) {
  if (to.fraction > from.fraction) return TimeChange::kDropped;
  if (to.fraction < from.fraction) return TimeChange::kRounded;
  return from.seconds == to.seconds ? TimeChange::kNone : TimeChange::kRewritten;
}

int64_t ConvertTime(int64_t stored, int from_digits, int to_digits, bool to_seconds) {
  if (stored < 0 || stored > INT32_MAX) return stored;
  // The time in seconds and fraction, whichever form held it (65.12 and 1:05.12 alike).
  int64_t total = Mod0000::MinutesToSecondsForm(static_cast<int32_t>(stored), from_digits);
  int64_t step = 1;
  for (int d = to_digits; d < from_digits; ++d) step *= 10;
  total = (total + step - 1) / step;
  // A shorter fraction is filled with zeros: 10.9 is 10.90.
  for (int d = from_digits; d < to_digits; ++d) total *= 10;
  if (total > INT32_MAX) return stored;
  const int32_t packed = Mod0000::StoredFromSecondsForm(static_cast<int32_t>(total), to_digits);
  return to_seconds ? packed : Mod0000::ToMinutesForm(packed, to_digits);
}

namespace {

int DisplayOf(const TimeForm& f) {
  return f.fraction == 0 ? time_display::kRoad
         : f.seconds     ? time_display::kSeconds
                         : time_display::kMinutes;
}

std::string Shown(int64_t stored, const TimeForm& f) {
  return Mod0000::FormatTime(stored, DisplayOf(f),
                             f.fraction == 1 ? time_precision::kTenths : time_precision::kStandard);
}

}  // namespace

std::string ConversionExample(int64_t stored, const TimeForm& from, const TimeForm& to) {
  return Shown(stored, from) + " → " +
         Shown(ConvertTime(stored, from.fraction, to.fraction, to.seconds), to);
}

std::string CountedLine(std::string text, int64_t n, const std::string& example) {
  if (const size_t at = text.find("{n}"); at != std::string::npos) {
    text.replace(at, 3, std::to_string(n));
  }
  constexpr std::string_view kExample = "（例: {example}）";
  if (const size_t at = text.find(kExample); at != std::string::npos) {
    // Rows holding only a finer time give no example.
    text.replace(at, kExample.size(), example.empty() ? "" : "（例: " + example + "）");
  }
  return text;
}

}  // namespace ryvale::setup
