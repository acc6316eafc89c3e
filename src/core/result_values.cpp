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

bool TypedWithMinutes(std::string_view typed) {
  const std::string narrow = ryvale::widthkana::ToNarrow(typed);
  return std::count_if(narrow.begin(), narrow.end(),
                       [](char c) { return c == '.' || c == ':' || c == '\'' || c == '"'; }) >= 2;
}

bool TypedWithHundredsOfSeconds(std::string_view typed) {
  if (TypedWithMinutes(typed)) return false;
  const std::string narrow = ryvale::widthkana::ToNarrow(typed);
  const size_t point = narrow.find('.');
  if (point == std::string::npos) return false;
  return std::count_if(narrow.begin(), narrow.begin() + static_cast<std::ptrdiff_t>(point),
                       [](char c) { return c >= '0' && c <= '9'; }) >= 3;
}

namespace {

// A typed time half-width and without its outer blanks, and where its fraction starts; nothing
// for a text that is no time written with a separator.
std::optional<std::pair<std::string, size_t>> PointedTime(std::string_view typed) {
  if (!IsTimeText(typed)) return std::nullopt;
  const std::string narrow = ryvale::widthkana::ToNarrow(typed);
  const size_t first = narrow.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  std::string text = narrow.substr(first, narrow.find_last_not_of(' ') - first + 1);
  const size_t point = text.find_last_of(".:'\"");
  if (point == std::string::npos || text.find_first_of("0123456789") == std::string::npos) {
    return std::nullopt;
  }
  return std::pair{std::move(text), point};
}

std::string DigitsOf(std::string_view part) {
  std::string out;
  for (char c : part) {
    if (c != ' ') out += c;
  }
  return out;
}

}  // namespace

std::optional<int> FractionDigitsWritten(std::string_view typed) {
  const auto pointed = PointedTime(typed);
  if (!pointed) return std::nullopt;
  return static_cast<int>(
      DigitsOf(std::string_view(pointed->first).substr(pointed->second + 1)).size());
}

std::string FractionWritten(std::string_view typed, int fractionDigits) {
  ToThousandths(fractionDigits);  // range check only
  const auto pointed = PointedTime(typed);
  if (!pointed) return std::string(typed);
  const std::string& text = pointed->first;
  const size_t point = pointed->second;
  const size_t digits = static_cast<size_t>(fractionDigits);
  std::string fraction = DigitsOf(std::string_view(text).substr(point + 1));
  const bool up =
      fraction.size() > digits && fraction.find_first_not_of('0', digits) != std::string::npos;
  if (fraction.size() > digits) fraction.resize(digits);
  fraction.append(digits - fraction.size(), '0');
  // The groups before the point, highest first, each with the separator written after it.
  std::vector<std::pair<std::string, char>> groups;
  size_t from = 0;
  for (size_t at = text.find_first_of(".:'\""); from <= point;
       at = text.find_first_of(".:'\"", from)) {
    groups.push_back({DigitsOf(std::string_view(text).substr(from, at - from)), text[at]});
    from = at + 1;
  }
  // A group's value; one too long to be any time's counts as none below 60.
  const auto value_of = [](const std::string& d) -> std::int64_t {
    const size_t lead = std::min(d.find_first_not_of('0'), d.size());
    return d.size() - lead > 9 ? std::numeric_limits<std::int64_t>::max()
                               : std::stoll("0" + d.substr(lead));
  };
  bool carried = false;
  if (up) {
    // Adds one to a group of digits, keeping its width; true when it outgrew it.
    const auto add_one = [](std::string& d) {
      for (size_t i = d.size(); i-- > 0;) {
        if (d[i] != '9') {
          ++d[i];
          return false;
        }
        d[i] = '0';
      }
      d.insert(d.begin(), '1');
      return true;
    };
    bool carry = fraction.empty() || add_one(fraction);
    if (carry && !fraction.empty()) fraction.erase(fraction.begin());
    // Seconds, then minutes, carry at 60 into the group before them; the highest takes the rest.
    for (size_t i = groups.size(); carry && i-- > 0;) {
      std::string& g = groups[i].first;
      if (g.empty()) g = "0";
      add_one(g);
      carried = true;
      carry = i > 0 && i + 2 >= groups.size() && value_of(g) == 60;
      if (carry) g = std::string(g.size(), '0');
    }
  }
  std::string out;
  if (carried && groups.size() == 1 && value_of(groups[0].first) >= 60 &&
      value_of(groups[0].first) < std::numeric_limits<std::int64_t>::max()) {
    const std::int64_t seconds = value_of(groups[0].first);
    const std::string ss = std::to_string(seconds % 60);
    out = std::to_string(seconds / 60) + ":" + (ss.size() < 2 ? "0" : "") + ss;
  } else {
    for (size_t i = 0; i < groups.size(); ++i) {
      out += groups[i].first;
      if (i + 1 < groups.size()) out += groups[i].second;
    }
  }
  return digits == 0 ? out : out + text[point] + fraction;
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
  const std::string narrow = ryvale::widthkana::ToNarrow(text);
  // The digit groups, and whether the last one is a fraction: written after a point, or after
  // 秒 that does not end the text.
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
      fraction =
          before.find('.') != std::string_view::npos || before.find("秒") != std::string_view::npos;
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

namespace {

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

}  // namespace

std::optional<WrittenTime> TimeWritten(std::string_view text) {
  std::string s = Unstarred(text);
  // Only what a time is written with: its units stand where the separators would.
  std::string plain = s;
  for (const std::string_view unit : {"時間", "分", "秒"}) {
    for (size_t at = plain.find(unit); at != std::string::npos; at = plain.find(unit, at)) {
      plain.replace(at, unit.size(), ":");
    }
  }
  if (!IsTimeText(plain)) return std::nullopt;
  const std::optional<std::int64_t> time = TimeFromText(s);
  if (!time) return std::nullopt;
  const size_t dot = s.rfind('.');
  const size_t byo = s.rfind("秒");
  size_t from = s.size();
  if (dot != std::string::npos) from = dot + 1;
  if (byo != std::string::npos && (dot == std::string::npos || byo > dot)) {
    from = byo + std::string_view("秒").size();
  }
  WrittenTime w{*time, 0};
  for (size_t i = from; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++w.digits;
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

bool IsTimeText(std::string_view text) {
  const std::string narrow = ryvale::widthkana::ToNarrow(text);
  return std::all_of(narrow.begin(), narrow.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == ':' || c == '\'' || c == '"' || c == ' ';
  });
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
