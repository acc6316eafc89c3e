#include "core/result_values.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/text_utils.h"
#include "core/vb_format.h"
#include "core/width_kana.h"

namespace Mod0000 {
namespace {

using ryvale::Error;
namespace errnum = ryvale::errnum;
namespace status = ryvale::result_status;

std::int32_t ToPackedTime(std::int64_t v) {
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    throw Error(errnum::kOverflow, "オーバーフローしました。");
  }
  return static_cast<std::int32_t>(v);
}

// 10^(3 - fractionDigits): the factor to thousandths form.
std::int64_t ToThousandths(int fractionDigits) {
  switch (fractionDigits) {
    case 0:
      return 1000;
    case 1:
      return 100;
    case 2:
      return 10;
    case 3:
      return 1;
    default:
      throw Error(errnum::kInvalidArgument,
                  "fraction digits out of range: " + std::to_string(fractionDigits));
  }
}

// A stored time as the seconds display's digits with the same fraction digits (scale: the factor
// to thousandths): its minutes and hours counted as seconds. A negative time stays as it is.
std::int64_t SecondsFormDigits(std::int64_t time, std::int64_t scale) {
  if (time < 0) return time;
  const std::int64_t v = time * scale;
  const std::int64_t seconds = v / 1000 % 100;
  const std::int64_t minutes = v / 100000 % 100;
  const std::int64_t hours = v / 10000000;
  return (((hours * 60 + minutes) * 60 + seconds) * 1000 + v % 1000) / scale;
}

// Whole seconds and thousandths as a stored time with minutes and hours: 100 s -> 1:40.000.
std::int64_t PackedFromSeconds(std::int64_t seconds, std::int64_t thousandths) {
  return ((seconds / 3600 * 100 + seconds / 60 % 60) * 100 + seconds % 60) * 1000 + thousandths;
}

std::string ZeroPadded(std::int64_t v, int width) {
  return ryvale::VbFormat(v, std::string(static_cast<size_t>(width), '0'));
}

std::string NarrowUpper(std::string_view text) {
  std::string s = ryvale::widthkana::ToNarrow(text);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

size_t CharCount(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Right-aligns in a field of `width` characters. A longer text keeps every digit: only the
// blanks the pattern itself begins with may go.
std::string RightAligned(std::string text, size_t width) {
  size_t len = CharCount(text);
  if (len > width) {
    size_t lead = text.find_first_not_of(' ');
    if (lead == std::string::npos) lead = text.size();
    size_t drop = std::min(lead, len - width);
    return text.substr(drop);
  }
  return std::string(width - len, ' ') + text;
}

}  // namespace

std::int32_t RoundUpTime(std::int32_t time, int fractionDigits, bool carry, bool hours) {
  const std::int64_t scale = fractionDigits == 0 ? 1 : fractionDigits == 1 ? 10 : 100;
  if (time < 0) {
    // No time is negative; keep the plain digit arithmetic for whatever a device sends.
    return ToPackedTime((static_cast<std::int64_t>(time) + 9) / 10);
  }
  // The time's parts: fraction (one digit more than wanted), seconds pair, and above them the
  // minutes (with hours: minutes pair and hours).
  const std::int64_t t = time;
  std::int64_t fraction = t % (scale * 10);
  std::int64_t seconds = t / (scale * 10) % 100;
  std::int64_t above = t / (scale * 1000);
  fraction = (fraction + 9) / 10;
  if (fraction == scale) {
    fraction = 0;
    ++seconds;
  }
  // A seconds pair holds two digits; one beside minutes is below 60.
  std::int64_t minutes = above % 100;
  std::int64_t high = above / 100;
  if (seconds >= 100 || (seconds >= 60 && (carry || hours || above > 0))) {
    seconds -= 60;
    ++minutes;
  }
  // With hours sixty minutes are an hour: 59:59.5 -> 1:00:00, 99:59.999 -> 1:40:00.00.
  if (hours && minutes >= 60) {
    high += minutes / 60;
    minutes %= 60;
  }
  return ToPackedTime(((high * 100 + minutes) * 100 + seconds) * scale + fraction);
}

std::int32_t RoundUpSecondsForm(std::int32_t time, int fractionDigits) {
  return ToSecondsForm(RoundUpTime(time, fractionDigits, true, true), fractionDigits);
}

namespace {

constexpr std::string_view kSeparators = ".:'\"";

// The text narrowed, without its outer blanks and one "*" after it.
std::string Unstarred(std::string_view text) {
  std::string s = ryvale::widthkana::ToNarrow(text);
  const auto trim = [](std::string& t) {
    const size_t first = t.find_first_not_of(' ');
    if (first == std::string::npos) {
      t.clear();
      return;
    }
    t = t.substr(first, t.find_last_not_of(' ') - first + 1);
  };
  trim(s);
  if (!s.empty() && s.back() == '*') {
    s.pop_back();
    trim(s);
  }
  return s;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// A time text as every reader of times takes it: half-width, the prime and double prime and the
// units standing for the separators they mean (′ and 時間 and 分 part groups, ″ and 秒 are the
// seconds mark a fraction follows), without its outer blanks and one "*" after it (the
// federation files' mark of a result).
std::string TimeMarked(std::string_view text) {
  std::string s = Unstarred(text);
  static constexpr std::pair<std::string_view, std::string_view> kMarks[] = {
      {"′", "'"}, {"″", "\""}, {"時間", ":"}, {"分", ":"}, {"秒", "\""}};
  for (const auto& [mark, separator] : kMarks) {
    for (size_t at = s.find(mark); at != std::string::npos; at = s.find(mark, at)) {
      s.replace(at, mark.size(), separator);
    }
  }
  return s;
}

bool TimeCharacters(std::string_view marked) {
  return std::all_of(marked.begin(), marked.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == ' ' || kSeparators.find(c) != std::string_view::npos;
  });
}

std::string DigitsOf(std::string_view part) {
  std::string out;
  for (char c : part) {
    if (c != ' ') out += c;
  }
  return out;
}

// A marked time text cut at its separators: the digit groups before its point, highest first,
// the separator written after each, and the fraction after the point. The point is the last
// separator; in a road time, whose point parts minutes from seconds, only the seconds mark ",
// a . after a minutes mark (: or '), or a separator after hours, minutes and seconds.
struct CutTime {
  std::vector<std::pair<std::string, char>> groups;
  std::optional<std::string> fraction;  // none for digits alone, or a road time without a point
  char point = 0;
};
std::optional<CutTime> Cut(std::string_view marked, bool road) {
  if (!TimeCharacters(marked) || marked.find_first_of("0123456789") == std::string_view::npos) {
    return std::nullopt;
  }
  std::vector<size_t> at;
  for (size_t i = 0; i < marked.size(); ++i) {
    if (kSeparators.find(marked[i]) != std::string_view::npos) at.push_back(i);
  }
  CutTime cut;
  bool pointed = !at.empty();
  if (pointed && road) {
    const char last = marked[at.back()];
    const bool minutes_before = std::any_of(
        at.begin(), at.end() - 1, [&](size_t i) { return marked[i] == ':' || marked[i] == '\''; });
    pointed = last == '"' || (last == '.' && minutes_before) || at.size() >= 3;
  }
  const size_t end = pointed ? at.back() : marked.size();
  size_t from = 0;
  for (const size_t i : at) {
    if (i >= end) break;
    cut.groups.emplace_back(DigitsOf(marked.substr(from, i - from)), marked[i]);
    from = i + 1;
  }
  cut.groups.emplace_back(DigitsOf(marked.substr(from, end - from)), 0);
  if (pointed) {
    cut.fraction = DigitsOf(marked.substr(end + 1));
    cut.point = marked[end];
  }
  return cut;
}

// A group's value; one too long to be any time's counts as none below 60.
std::int64_t GroupValue(const std::string& d) {
  const size_t lead = std::min(d.find_first_not_of('0'), d.size());
  return d.size() - lead > 9 ? std::numeric_limits<std::int64_t>::max()
                             : std::stoll("0" + d.substr(lead));
}

// Adds one to a group of digits, keeping its width; true when it outgrew it.
bool AddOne(std::string& d) {
  for (size_t i = d.size(); i-- > 0;) {
    if (d[i] != '9') {
      ++d[i];
      return false;
    }
    d[i] = '0';
  }
  d.insert(d.begin(), '1');
  return true;
}

// The text of a cut time with its fraction in `digits` digits: a shorter one filled with zeros,
// a finer one rounded up, the second it gains carried into the minutes and hours written, and
// seconds alone that reach 60 written with their minutes. With a point, each group below the
// highest is written as the pair it stands for (1:5.3 is 1:05.30).
std::string Written(CutTime cut, size_t digits) {
  std::vector<std::pair<std::string, char>>& groups = cut.groups;
  if (cut.fraction) {
    for (size_t i = 1; i < groups.size(); ++i) {
      if (groups[i].first.size() == 1) groups[i].first.insert(0, "0");
    }
  } else {
    // A road time without a point: its digits as they stand, none of the fraction the column
    // keeps written.
    cut.point = '.';
  }
  std::string fraction = cut.fraction.value_or("");
  const bool up =
      fraction.size() > digits && fraction.find_first_not_of('0', digits) != std::string::npos;
  if (fraction.size() > digits) fraction.resize(digits);
  fraction.append(digits - fraction.size(), '0');
  bool carried = false;
  if (up) {
    bool carry = fraction.empty() || AddOne(fraction);
    if (carry && !fraction.empty()) fraction.erase(fraction.begin());
    // Seconds, then minutes, carry at 60 into the group before them; the highest takes the rest.
    for (size_t i = groups.size(); carry && i-- > 0;) {
      std::string& g = groups[i].first;
      if (g.empty()) g = "0";
      AddOne(g);
      carried = true;
      carry = i > 0 && i + 2 >= groups.size() && GroupValue(g) == 60;
      if (carry) g = std::string(g.size(), '0');
    }
  }
  std::string out;
  if (carried && groups.size() == 1 && GroupValue(groups[0].first) >= 60 &&
      GroupValue(groups[0].first) < std::numeric_limits<std::int64_t>::max()) {
    const std::int64_t seconds = GroupValue(groups[0].first);
    const std::string ss = std::to_string(seconds % 60);
    out = std::to_string(seconds / 60) + ":" + (ss.size() < 2 ? "0" : "") + ss;
  } else {
    for (const auto& [g, separator] : groups) {
      out += g;
      if (separator) out += separator;
    }
  }
  return digits == 0 ? out : out + cut.point + fraction;
}

}  // namespace

bool TypedWithMinutes(std::string_view typed) {
  const std::string marked = TimeMarked(typed);
  return std::count_if(marked.begin(), marked.end(),
                       [](char c) { return kSeparators.find(c) != std::string_view::npos; }) >= 2;
}

bool TypedWithHundredsOfSeconds(std::string_view typed) {
  if (TypedWithMinutes(typed)) return false;
  const std::string marked = TimeMarked(typed);
  const size_t point = marked.find_first_of(kSeparators);
  if (point == std::string::npos) return false;
  return std::count_if(marked.begin(), marked.begin() + static_cast<std::ptrdiff_t>(point),
                       [](char c) { return c >= '0' && c <= '9'; }) >= 3;
}

std::optional<int> FractionDigitsWritten(std::string_view typed, bool road) {
  const std::optional<CutTime> cut = Cut(TimeMarked(typed), road);
  if (!cut || !cut->fraction) return std::nullopt;
  return static_cast<int>(cut->fraction->size());
}

std::string FractionWritten(std::string_view typed, int fractionDigits, bool road) {
  ToThousandths(fractionDigits);  // range check only
  const std::optional<CutTime> cut = Cut(TimeMarked(typed), road);
  if (!cut || cut->groups.size() + (cut->fraction ? 1 : 0) < 2) return std::string(typed);
  return Written(*cut, static_cast<size_t>(fractionDigits));
}

std::int32_t MinutesToSecondsForm(std::int32_t time, int fractionDigits) {
  return ToPackedTime(SecondsFormDigits(time, ToThousandths(fractionDigits)));
}

std::int32_t StoredFromSecondsForm(std::int32_t shown, int fractionDigits) {
  const std::int64_t scale = ToThousandths(fractionDigits);
  const std::int64_t v = static_cast<std::int64_t>(shown) * scale;
  if (v < 100000) return shown;
  return ToPackedTime(PackedFromSeconds(v / 1000, v % 1000) / scale);
}

std::int32_t TypedSecondsForm(std::int32_t typed, std::int32_t reference, int fractionDigits) {
  ToThousandths(fractionDigits);  // range check only
  if (typed < 0) throw Error(errnum::kTypeMismatch, "型が一致しません。");
  const int n = typed == 0 ? fractionDigits : static_cast<int>(std::to_string(typed).size());
  if (n > fractionDigits + 2) return MinutesToSecondsForm(typed, fractionDigits);
  if (reference < 0 || n == fractionDigits + 2) return typed;
  std::int64_t places = 1;
  for (int i = n <= fractionDigits ? fractionDigits : fractionDigits + 2; i > 0; --i) places *= 10;
  return ToPackedTime(reference / places * places + typed);
}

bool PairsBelowSixty(std::int64_t digits, int fractionDigits) {
  const std::int64_t v = digits * ToThousandths(fractionDigits) / 1000;
  if (v < 0) return true;
  const bool seconds_fit = v < 100 || v % 100 < 60;
  const bool minutes_fit = v < 10000 || v / 100 % 100 < 60;
  return seconds_fit && minutes_fit;
}

std::optional<std::int64_t> TimeFromText(std::string_view text) {
  const std::string narrow = TimeMarked(text);
  // The digit groups, and whether the last one is a fraction: written after a point, or after
  // the seconds mark (", ″ or 秒) that does not end the text.
  std::vector<std::string> groups;
  bool fraction = false;
  bool separated = false;
  std::string_view rest = narrow;
  while (!rest.empty()) {
    const size_t digit = rest.find_first_of("0123456789");
    if (digit == std::string_view::npos) break;
    const std::string_view before = rest.substr(0, digit);
    if (!groups.empty()) {
      separated = true;
      fraction = before.find_first_of(".\"") != std::string_view::npos;
    }
    rest.remove_prefix(digit);
    const size_t end = std::min(rest.find_first_not_of("0123456789"), rest.size());
    groups.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  if (!separated) return std::nullopt;
  const auto number = [](const std::string& digits) -> std::optional<std::int64_t> {
    // More digits than a stored time holds: no time.
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    if (digits.size() - first > 10) return std::nullopt;
    return first == digits.size() ? 0 : std::stoll(digits.substr(first));
  };
  std::string fraction_digits;
  if (fraction) {
    fraction_digits = groups.back();
    groups.pop_back();
  }
  if (fraction_digits.size() > 3) return std::nullopt;
  std::int64_t scale = 1;
  for (size_t i = 0; i < fraction_digits.size(); ++i) scale *= 10;
  const std::int64_t part = fraction_digits.empty() ? 0 : std::stoll(fraction_digits);
  // Seconds, minutes, hours from the right; a fourth group has no place.
  if (groups.size() > 3) return std::nullopt;
  std::int64_t pairs[3] = {0, 0, 0};
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::optional<std::int64_t> v = number(groups[groups.size() - 1 - i]);
    if (!v) return std::nullopt;
    pairs[i] = *v;
  }
  std::int64_t packed;
  if (pairs[0] < 100 && pairs[1] < 100) {
    // Written as it is stored: the digits as they stand, the seconds form's 65.12 included.
    packed = ((pairs[2] * 100 + pairs[1]) * 100 + pairs[0]) * scale + part;
  } else {
    const std::int64_t seconds = (pairs[2] * 60 + pairs[1]) * 60 + pairs[0];
    if (seconds > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    packed = PackedFromSeconds(seconds, 0) / 1000 * scale + part;
  }
  if (packed > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return packed;
}

std::optional<WrittenTime> TimeWritten(std::string_view text) {
  const std::string s = TimeMarked(text);
  // Only what a time is written with.
  if (!TimeCharacters(s)) return std::nullopt;
  const std::optional<std::int64_t> time = TimeFromText(s);
  if (!time) return std::nullopt;
  const size_t point = s.find_last_of(".\"");
  WrittenTime w{*time, 0};
  for (size_t i = point == std::string::npos ? s.size() : point + 1;
       i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    ++w.digits;
  }
  return w;
}

bool UnreadableTime(std::string_view text) {
  const std::string s = Unstarred(text);
  if (s.empty() || !ParseStatus(s).empty() || TimeWritten(s)) return false;
  std::string digits;
  for (char c : s) {
    if (c != ' ') digits += c;
  }
  return !AllDigits(digits);
}

TimeReading ReadTime(std::string_view text, const TimeColumn& column, std::int32_t above,
                     std::int32_t above_time) {
  TimeReading r;
  r.written = std::string(text);
  const bool road = column.display == ryvale::time_display::kRoad && !column.relay;
  const bool seconds = column.display == ryvale::time_display::kSeconds;
  const int unit = std::clamp(column.unit, 0, 1);
  // The fraction digits the column keeps: a road round's times are whole seconds, its detail
  // tenths, whatever its timing.
  const int digits = road ? (column.detail ? 1 : 0) : (column.detail ? 3 : 2) - unit;
  const std::string marked = TimeMarked(text);
  if (marked.empty()) {
    r.written.clear();
    return r;
  }
  std::optional<CutTime> cut = Cut(marked, road);
  // Hours, minutes and seconds at most.
  if (!cut || cut->groups.size() > 3) {
    r.refused = true;
    return r;
  }
  bool whole = false;
  if (cut->fraction) {
    // Written with its point, each group below the highest is a pair of 0 to 59, and the
    // highest means what it writes: seconds of 100 or more alone, or minutes of 100 or more,
    // carry into the minutes and hours (125.30 is 2:05.30, 100:00.00 is 1:40:00.00), and the
    // time is whole, nothing taken from the row above. The seconds display keeps a time in
    // seconds: there three digits before the point are seconds.
    for (size_t i = 1; i < cut->groups.size(); ++i) {
      const std::string& g = cut->groups[i].first;
      if (g.empty() || g.size() > 2 || GroupValue(g) >= 60) {
        r.refused = true;
        if (!g.empty()) r.why = kPairsOver59;
        return r;
      }
    }
    std::string& high = cut->groups[0].first;
    const std::int64_t v = GroupValue(high);
    const auto pair = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (v >= 100 && v < std::numeric_limits<std::int64_t>::max()) {
      if (cut->groups.size() == 1 && !seconds) {
        high = std::to_string(v / 60);
        cut->groups.insert(cut->groups.begin() + 1, {pair(v % 60), 0});
        cut->groups[0].second = ':';
        whole = true;
      } else if (cut->groups.size() == 2) {
        high = std::to_string(v / 60);
        cut->groups.insert(cut->groups.begin() + 1, {pair(v % 60), ':'});
        whole = true;
      }
    }
  }
  // Digits alone, and a road time without a point, are read by their digits as they stand.
  r.written = cut->groups.size() == 1 && !cut->fraction
                  ? cut->groups[0].first
                  : Written(*cut, static_cast<size_t>(digits));
  // The time of a written text in `d` fraction digits, completed from `reference` (negative:
  // none) as the grid completes a time typed in part.
  const auto time_of = [&](const std::string& written, int d,
                           std::int32_t reference) -> std::optional<std::int64_t> {
    std::string number;
    for (char c : written) {
      if (c >= '0' && c <= '9') number += c;
    }
    const size_t lead = std::min(number.find_first_not_of('0'), number.size());
    if (number.size() - lead > 10) return std::nullopt;
    const std::int64_t value = lead == number.size() ? 0 : std::stoll(number.substr(lead));
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    if (!(seconds && TypedWithHundredsOfSeconds(written)) && !PairsBelowSixty(value, d)) {
      r.why = kPairsOver59;
      return std::nullopt;
    }
    const auto v = static_cast<std::int32_t>(value);
    try {
      std::int32_t t;
      if (seconds && TypedWithMinutes(written)) {
        t = MinutesToSecondsForm(v, d);
      } else if (seconds && TypedWithHundredsOfSeconds(written)) {
        t = v;
      } else if (seconds) {
        t = TypedSecondsForm(v, whole ? -1 : reference, d);
      } else {
        t = ToMinutesForm(v, d);
        if (reference >= 0 && !whole) t = MergeTimeDigits(reference, t, d);
      }
      return seconds ? StoredFromSecondsForm(t, d) : t;
    } catch (const Error&) {
      return std::nullopt;  // more than a stored time holds
    }
  };
  r.time = time_of(r.written, digits, above);
  if (!r.time) {
    r.refused = true;
    return r;
  }
  // A time written finer than the column keeps keeps its finer digits in the detail, as the
  // device's do; zeros past the column's digits say nothing finer (10.300 is 10.30).
  const std::string& fraction = cut->fraction.value_or("");
  if (!column.detail && fraction.size() > static_cast<size_t>(digits) &&
      fraction.find_first_not_of('0', static_cast<size_t>(digits)) != std::string::npos) {
    const std::string finer = Written(*cut, static_cast<size_t>(digits) + 1);
    // Completed from the time above, as the time it rounds up to, or from nothing above where
    // that rounding carried into the seconds or minutes written.
    const auto whole_part = [](const std::string& w) {
      return w.substr(0, w.find_last_of(kSeparators));
    };
    const bool carried = whole_part(r.written) != whole_part(Written(*cut, fraction.size()));
    const std::int64_t reference = carried || above_time < 0 ? -1 : std::int64_t{above_time} * 10;
    r.finer = time_of(finer, digits + 1,
                      static_cast<std::int32_t>(std::min<std::int64_t>(
                          reference, std::numeric_limits<std::int32_t>::max())));
  }
  return r;
}

std::optional<std::int64_t> DecimalWritten(std::string_view text, int digits) {
  std::string s = Unstarred(text);
  // Its unit after it: "+1.0m", "7.45m", "1.2m/s".
  for (const std::string_view unit : {"m/s", "m"}) {
    if (s.size() > unit.size() && s.compare(s.size() - unit.size(), unit.size(), unit) == 0) {
      s.resize(s.size() - unit.size());
      break;
    }
  }
  const size_t point = s.find('.');
  if (point == std::string::npos) {
    const std::string d = DigitsOnly(s);
    if (d.empty()) return std::nullopt;
    return std::stoll(d.substr(0, std::min<size_t>(d.size(), 10)));
  }
  size_t at = 0;
  bool minus = false;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    minus = s[at] == '-';
    ++at;
    while (at < s.size() && s[at] == ' ') ++at;
  }
  const std::string whole = s.substr(at, point - at);
  const std::string fraction = s.substr(point + 1);
  if ((!whole.empty() && !AllDigits(whole)) || (!fraction.empty() && !AllDigits(fraction)) ||
      (whole.empty() && fraction.empty()) || whole.size() > 9) {
    return std::nullopt;
  }
  const size_t keep = static_cast<size_t>(std::max(digits, 0));
  std::string kept = fraction.substr(0, std::min(keep, fraction.size()));
  kept.append(keep - kept.size(), '0');
  const bool finer =
      fraction.size() > keep && fraction.find_first_not_of('0', keep) != std::string::npos;
  std::int64_t v = std::stoll("0" + whole + kept);
  // Up is toward plus: a finer positive value gains a unit, a negative one drops its rest.
  if (finer && !minus) ++v;
  return minus ? -v : v;
}

bool UnreadableDecimal(std::string_view text) {
  return !DigitsOnly(text).empty() && !DecimalWritten(text, 0);
}

std::int32_t ToSecondsForm(std::int32_t time, int fractionDigits) {
  std::int64_t scale = ToThousandths(fractionDigits);
  std::int64_t v = time * scale;
  // v is now hours, minutes, seconds and thousandths.
  std::int64_t minutes = (v / 100000) % 100;
  std::int64_t seconds = (v / 1000) % 100;
  if (v < 10000000 && minutes == 1 && seconds < 40) v = v + 60000 - 100000;
  return ToPackedTime(v / scale);
}

std::int32_t ToMinutesForm(std::int32_t time, int fractionDigits) {
  std::int64_t scale = ToThousandths(fractionDigits);
  std::int64_t v = time * scale;
  if (v > 59999 && v < 100000) v = v + 40000;
  // Sixty minutes are an hour, as a rounded-up time carries them: 82:14.00 is 1:22:14.00, so
  // that one time is stored one way however it came in. Beside hours they are no time
  // (4:88:21.00), and are left for the checks to refuse.
  const std::int64_t minutes = (v / 100000) % 100;
  if (v >= 0 && v < 10000000 && minutes >= 60) v += (minutes / 60) * (10000000 - 6000000);
  return ToPackedTime(v / scale);
}

std::int32_t MergeTimeDigits(std::int32_t referenceTime, std::int32_t typedValue,
                             int fractionDigits) {
  ToThousandths(fractionDigits);  // range check only
  if (referenceTime < 0 || typedValue < 0) throw Error(errnum::kTypeMismatch, "型が一致しません。");
  int n = typedValue == 0 ? fractionDigits : static_cast<int>(std::to_string(typedValue).size());
  int k = n <= fractionDigits       ? fractionDigits
          : n <= fractionDigits + 2 ? fractionDigits + 2
          : n <= fractionDigits + 4 ? fractionDigits + 4
                                    : 7;
  std::string t = ZeroPadded(typedValue, k);
  std::string r = ZeroPadded(referenceTime, 8);
  return ToPackedTime(std::stoll(r.substr(0, 8 - k) + t));
}

std::string ParseStatus(std::string_view text) {
  auto has = [&](std::string_view part) { return text.find(part) != std::string_view::npos; };
  if (has("途") || has("中")) return std::string(status::kDidNotFinish);
  if (has("棄")) return std::string(status::kWithdrawn);
  if (has("失")) return std::string(status::kDisqualified);
  if (has("記") || has("無")) return std::string(status::kNoRecord);
  if (has("欠")) return std::string(status::kAbsent);

  struct Code {
    std::string_view typed;
    std::string_view status;
  };
  static constexpr Code kCodes[] = {
      {"K", status::kAbsent},         {"S", status::kDisqualified},  {"F", status::kDidNotFinish},
      {"R", status::kNoRecord},       {"Z", status::kNoRecord},      {"DQ", status::kDisqualified},
      {"DS", status::kAbsent},        {"DF", status::kDidNotFinish}, {"NR", status::kNoRecord},
      {"DSQ", status::kDisqualified}, {"DNS", status::kAbsent},      {"DNF", status::kDidNotFinish},
      {"0", status::kNoRecord},       {"*", status::kDisqualified},  {"/", status::kDidNotFinish},
      {"-", status::kAbsent},         {"--", status::kWithdrawn},    {"NM", status::kNoRecord},
  };
  std::string code = NarrowUpper(text);
  for (const Code& c : kCodes) {
    if (code == c.typed) return std::string(c.status);
  }
  return {};
}

std::string ParseAttendance(std::string_view text) {
  std::string code = NarrowUpper(text);
  if (code == "+" || code == "0") return std::string(ryvale::attendance::kPresent);
  if (code == "-" || code == "1") return std::string(ryvale::attendance::kAbsent);
  return std::string(text);
}

std::string StatusDisplayText(std::string_view status) {
  if (status == status::kNoRecord) return "記録なし";
  if (status == status::kDisqualified) return "失格";
  if (status == status::kDidNotFinish) return "途中棄権";
  if (status == status::kWithdrawn) return "棄権";
  if (status == status::kAbsent) return "欠場";
  return {};
}

namespace {

// A stored time of a precision (-1 to 1) as the seconds display counts it; a value too large to
// be a time as it stands.
std::int64_t InSeconds(std::int64_t v, int precision) {
  return v > std::numeric_limits<std::int32_t>::max()
             ? v
             : SecondsFormDigits(v, ToThousandths(2 - precision));
}

size_t DigitCount(std::int64_t v) {
  size_t n = 1;
  for (v = v < 0 ? -(v / 10) : v / 10; v > 0; v /= 10) ++n;
  return n;
}

}  // namespace

std::string_view WithHours(std::string_view pattern, size_t digits) {
  struct Form {
    std::string_view minutes, hours;
    size_t from;  // the digits of one hour
  };
  static constexpr Form kForms[] = {
      {"0\\:00\\.000", "0\\:00\\:00\\.000", 8},
      {"0\\:00\\.00", "0\\:00\\:00\\.00", 7},
      {"0\\:00\\.0", "0\\:00\\:00\\.0", 6},
  };
  for (const Form& f : kForms) {
    if (pattern == f.minutes) return digits >= f.from ? f.hours : f.minutes;
  }
  return pattern;
}

std::string FormatTime(std::optional<std::int64_t> value, int timeDisplay, int precision) {
  if (!value) return {};
  std::int64_t v = *value;
  std::string_view pattern;
  switch (timeDisplay) {
    case ryvale::time_display::kSeconds:
      pattern = precision == -1  ? "0\\.000"
                : precision == 0 ? "0\\.00"
                : precision == 1 ? "0\\.0"
                                 : "";
      if (!pattern.empty()) v = InSeconds(v, precision);
      break;
    case ryvale::time_display::kMinutes:
      if (precision == -1) pattern = v >= 100000 ? "0\\:00\\.000" : "0\\.000";
      if (precision == 0) pattern = v >= 10000 ? "0\\:00\\.00" : "0\\.00";
      if (precision == 1) pattern = v >= 1000 ? "0\\:00\\.0" : "0\\.0";
      pattern = WithHours(pattern, DigitCount(v));
      break;
    case ryvale::time_display::kRoad:
      // A hand-timed road round keeps whole seconds too: the tick changes nothing there.
      if (precision == -1) pattern = v >= 100000 ? "0\\:00\\:00\\.0" : "0\\:00\\.0";
      if (precision == 0 || precision == 1) pattern = v >= 10000 ? "0\\:00\\:00" : "0\\:00";
      break;
    default:
      break;
  }
  return pattern.empty() ? std::string() : ryvale::VbFormat(v, pattern);
}

int DetailPrecision(int timeDisplay, int timingUnit) {
  return timeDisplay == ryvale::time_display::kRoad ? -1 : timingUnit - 1;
}

std::string FormatTimeJp(std::optional<std::int64_t> value, int timeDisplay, int precision) {
  if (!value) return {};
  std::int64_t v = *value;
  std::string_view pattern;
  switch (timeDisplay) {
    case ryvale::time_display::kSeconds:
      if (precision == 0) pattern = "0\\秒00";
      if (precision == 1) pattern = "0\\秒0";
      if (!pattern.empty()) v = InSeconds(v, precision);
      break;
    case ryvale::time_display::kMinutes:
      if (precision == 0) {
        pattern = v >= 1000000 ? "0\\時間00\\分00\\秒00" : v >= 10000 ? "0\\分00\\秒00" : "0\\秒00";
      }
      if (precision == 1) {
        pattern = v >= 100000 ? "0\\時間00\\分00\\秒0" : v >= 1000 ? "0\\分00\\秒0" : "0\\秒0";
      }
      break;
    case ryvale::time_display::kRoad:
      // Road times are whole seconds whatever the precision.
      pattern = v >= 10000 ? "0\\時間00\\分00秒" : "0\\分00秒";
      break;
    default:
      break;
  }
  return pattern.empty() ? std::string() : ryvale::VbFormat(v, pattern);
}

std::string FormatFieldMark(std::optional<std::int64_t> mark, int timeDisplay) {
  if (timeDisplay == ryvale::time_display::kPoints) {
    // Null leaves the four blanks of the padding alone; callers trim.
    if (!mark) return "    ";
    return RightAligned(ryvale::VbFormat(*mark, "0\\点"), 5);
  }
  if (!mark) return "     ";
  if (*mark == 0) return "記録なし";
  return RightAligned(ryvale::VbFormat(*mark, " 0\\m00"), 5);
}

std::string RoundCaption(std::string_view roundName, int heats, int byPlace, int byTime) {
  std::string c = ryvale::widthkana::ToWide(roundName);
  if (heats < 2) return c;
  c += "(" + std::to_string(heats) + "組";
  if (byPlace != 0 && byTime <= 0) {
    c += std::to_string(byPlace) + "着";
  } else if (byPlace != 0) {
    c += std::to_string(byPlace) + "着+" + std::to_string(byTime);
  } else if (byTime > 0) {
    c += "タイムレース";
  }
  return c + ")";
}

bool IsBFinal(std::string_view roundName) {
  return ryvale::widthkana::ToNarrow(roundName).find('B') != std::string::npos;
}

}  // namespace Mod0000
