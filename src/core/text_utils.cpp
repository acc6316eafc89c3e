#include "core/text_utils.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <utility>

#include "core/cp932.h"
#include "core/error.h"
#include "core/vb_format.h"
#include "core/width_kana.h"

namespace Mod0000 {

using ryvale::cp932::AppendUtf8;
using ryvale::cp932::ByteWidth;
using ryvale::cp932::ToU32;
using ryvale::cp932::ToUtf8;

std::vector<std::string> PasteColumns;

namespace {

constexpr char32_t kIdeographicSpace = U'\u3000';

bool IsSpace(char32_t c) { return c == U' ' || c == kIdeographicSpace; }

std::u32string TrimU32(std::u32string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return std::u32string(s.substr(b, e - b));
}

// The non-empty pieces of s between spaces of either width.
std::vector<std::u32string> Words(std::u32string_view s) {
  std::vector<std::u32string> words;
  std::u32string cur;
  for (char32_t c : s) {
    if (IsSpace(c)) {
      if (!cur.empty()) words.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) words.push_back(std::move(cur));
  return words;
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out.push_back(' ');
    out += w;
  }
  return out;
}

// Latin, digits, symbols and katakana have another width; kanji and hiragana do not.
bool IsWidthConvertible(char32_t c) {
  std::string one;
  AppendUtf8(one, c);
  std::string narrow = ryvale::widthkana::ToNarrow(one);
  return ryvale::widthkana::ToWide(narrow) != narrow;
}

// ---- dates ------------------------------------------------------------------------------------

struct DateTime {
  int year = 1899, month = 12, day = 30;  // a time alone falls on the day count zero
  int hour = 0, minute = 0, second = 0;
};

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (m == 2 && IsLeap(y)) ? 29 : kDays[m - 1];
}

bool ValidDate(int y, int m, int d) {
  return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

int CurrentYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

int WidenYear(int y, int digits) {
  if (digits > 2) return y;
  return y < 30 ? 2000 + y : 1900 + y;
}

// "y/m/d", "y-m-d", "m/d" (current year), "y年m月d日", "m月d日".
bool ParseDatePart(std::u32string_view s, DateTime& dt) {
  std::vector<int> nums, digits;
  std::u32string seps;
  if (!SplitDateNumbers(s, nums, digits, seps)) return false;
  int y, m, d;
  if (seps == U"//" || seps == U"--" || seps == U"年月日" || seps == U"年月") {
    if (nums.size() != 3) return false;
    y = WidenYear(nums[0], digits[0]);
    m = nums[1];
    d = nums[2];
  } else if (seps == U"/" || seps == U"月日" || seps == U"月") {
    if (nums.size() != 2) return false;
    y = CurrentYear();
    m = nums[0];
    d = nums[1];
  } else {
    return false;
  }
  if (!ValidDate(y, m, d)) return false;
  dt.year = y;
  dt.month = m;
  dt.day = d;
  return true;
}

// "h:mm" or "h:mm:ss".
bool ParseTimePart(std::u32string_view s, DateTime& dt) {
  std::vector<int> nums, digits;
  std::u32string seps;
  if (!SplitDateNumbers(s, nums, digits, seps)) return false;
  if (seps != U":" && seps != U"::") return false;
  if (nums.size() != seps.size() + 1) return false;
  int h = nums[0], mi = nums[1], sec = nums.size() > 2 ? nums[2] : 0;
  if (h > 23 || mi > 59 || sec > 59) return false;
  dt.hour = h;
  dt.minute = mi;
  dt.second = sec;
  return true;
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
  std::u32string s = TrimU32(ToU32(text));
  if (s.empty()) return std::nullopt;
  DateTime dt;
  size_t space = s.find(U' ');
  if (space != std::u32string::npos) {
    std::u32string time = TrimU32(std::u32string_view(s).substr(space + 1));
    if (!ParseDatePart(std::u32string_view(s).substr(0, space), dt) || !ParseTimePart(time, dt)) {
      return std::nullopt;
    }
    return dt;
  }
  if (s.find(U':') != std::u32string::npos) {
    if (!ParseTimePart(s, dt)) return std::nullopt;
    return dt;
  }
  if (!ParseDatePart(s, dt)) return std::nullopt;
  return dt;
}

std::string Padded(int value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return s;
}

// The digits of typed input laid into "@@<sep>@@" from the right: the two numbers before and
// after the separator, or nothing when either position pair is blank or more digits were typed.
std::optional<std::pair<int, int>> MaskedPair(std::string_view text) {
  std::string d = DigitsOnly(text);
  if (d.empty() || d.size() > 4 || d[0] == '-') return std::nullopt;
  d.insert(0, 4 - d.size(), ' ');
  auto part = [](std::string_view two) -> std::optional<int> {
    if (two[1] == ' ') return std::nullopt;
    return two[0] == ' ' ? two[1] - '0' : (two[0] - '0') * 10 + (two[1] - '0');
  };
  auto a = part(std::string_view(d).substr(0, 2));
  auto b = part(std::string_view(d).substr(2, 2));
  if (!a || !b) return std::nullopt;
  return std::make_pair(*a, *b);
}

}  // namespace

bool SplitDateNumbers(std::u32string_view s, std::vector<int>& numbers,
                      std::vector<int>& digit_counts, std::u32string& separators) {
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] >= U'0' && s[i] <= U'9') {
      int value = 0, n = 0;
      while (i < s.size() && s[i] >= U'0' && s[i] <= U'9') {
        if (++n > 4) return false;
        value = value * 10 + static_cast<int>(s[i] - U'0');
        ++i;
      }
      numbers.push_back(value);
      digit_counts.push_back(n);
    } else {
      if (numbers.size() == separators.size()) return false;  // two separators in a row
      separators.push_back(s[i]);
      ++i;
    }
  }
  return !numbers.empty();
}

// ---- byte-wise text -----------------------------------------------------------------------------

std::string MidAnsi(std::string_view text, int32_t startByte, int32_t lengthBytes) {
  if (startByte < 1 || lengthBytes < 0) {
    throw ryvale::Error(ryvale::errnum::kInvalidArgument,
                        "プロシージャの呼び出し、または引数が不正です。");
  }
  const int64_t first = startByte;
  const int64_t last = lengthBytes == 0 ? INT64_MAX : first + lengthBytes - 1;
  std::string out;
  int64_t pos = 1;
  for (char32_t c : ToU32(text)) {
    int64_t end = pos + ByteWidth(c) - 1;
    if (pos > last) break;
    if (pos >= first && end <= last) AppendUtf8(out, c);
    pos = end + 1;
  }
  return out;
}

std::string LeftAnsi(std::string_view text, int32_t nBytes) {
  if (nBytes < 0) {
    throw ryvale::Error(ryvale::errnum::kInvalidArgument,
                        "プロシージャの呼び出し、または引数が不正です。");
  }
  if (nBytes == 0) return {};
  return MidAnsi(text, 1, nBytes);
}

int32_t LenAnsi(std::string_view text) {
  return static_cast<int32_t>(ryvale::cp932::ByteLength(text));
}

std::string TrimSpaces(std::string_view text) { return ToUtf8(TrimU32(ToU32(text))); }

// ---- numbers and keys ---------------------------------------------------------------------------

std::string DigitsOnly(std::string_view text) {
  std::string s = ryvale::widthkana::ToNarrow(TrimSpaces(text));
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((s[i] >= '0' && s[i] <= '9') || (s[i] == '-' && i == 0)) out.push_back(s[i]);
  }
  if (out.empty() || out == "-") return {};
  return out;
}

std::string KeyHead(std::string_view key) {
  std::u32string k = ToU32(key);
  return ToUtf8(std::u32string_view(k).substr(0, 1));
}

std::string KeyKind(std::string_view key) {
  std::u32string k = ToU32(key);
  return k.size() < 2 ? std::string() : ToUtf8(std::u32string_view(k).substr(1, 1));
}

std::string KeyId(std::string_view key) {
  std::u32string k = ToU32(key);
  return k.size() < 3 ? std::string() : ToUtf8(std::u32string_view(k).substr(2));
}

// ---- pasted text --------------------------------------------------------------------------------

int32_t CountColumns(std::string_view text) {
  std::string_view first = text.substr(0, text.find('\r'));
  int32_t n = 1;
  for (char c : first) n += c == '\t';
  return n;
}

int32_t CountLines(std::string_view text) {
  int32_t n = 0;
  for (char c : text) n += c == '\r';
  if (text.empty() || text.back() != '\r') ++n;
  return n;
}

std::string UnifyLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out.push_back('\r');
      ++i;
    } else if (c == '\v' || c == '\n') {
      out.push_back('\r');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string StripLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\n') out.push_back(c);
  }
  return out;
}

const std::vector<std::string>& SplitPasteText(std::string_view text) {
  std::string s = UnifyLineBreaks(text);
  const size_t n = static_cast<size_t>(CountColumns(s));
  std::vector<std::string> columns(n);
  std::vector<size_t> cells(n, 0);
  std::string_view rest(s);
  while (!rest.empty() || cells[0] == 0) {
    size_t eol = rest.find('\r');
    std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    for (size_t i = 0; i < n; ++i) {
      size_t tab = line.find('\t');
      std::string_view cell = line.substr(0, tab);
      line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
      if (cells[i]++ > 0) columns[i].push_back('\r');
      columns[i].append(cell);
    }
  }
  PasteColumns = std::move(columns);
  return PasteColumns;
}

// ---- small numbers ------------------------------------------------------------------------------

int32_t MaxLong(int32_t a, int32_t b) { return a >= b ? a : b; }
int32_t MinLong(int32_t a, int32_t b) { return a <= b ? a : b; }
void SwapLong(int32_t& a, int32_t& b) { std::swap(a, b); }
void SwapString(std::string& a, std::string& b) { std::swap(a, b); }

// ---- names --------------------------------------------------------------------------------------

std::string AlignName(std::string_view name, int16_t widthBytes) {
  std::u32string t = TrimU32(ToU32(name));
  size_t space = 0;
  while (space < t.size() && !IsSpace(t[space])) ++space;
  if (space == t.size()) return ToUtf8(t);
  std::u32string family = TrimU32(std::u32string_view(t).substr(0, space));
  std::u32string given = TrimU32(std::u32string_view(t).substr(space + 1));
  std::string f = ToUtf8(family), g = ToUtf8(given);
  int32_t b = LenAnsi(f + g);
  if (b < widthBytes) return f + std::string(widthBytes - b, ' ') + g;
  bool family_end = IsWidthConvertible(family.back());
  bool given_start = IsWidthConvertible(given.front());
  size_t diff =
      family.size() > given.size() ? family.size() - given.size() : given.size() - family.size();
  bool spaced = diff <= 2 ? (family_end && given_start) : (family_end == given_start);
  return spaced ? f + " " + g : f + g;
}

std::string FamilyNamePart(std::string_view name) {
  std::u32string t = TrimU32(ToU32(name));
  size_t space = 0;
  while (space < t.size() && !IsSpace(t[space])) ++space;
  return ToUtf8(std::u32string_view(t).substr(0, space));
}

std::string SqueezeSpaces(std::string_view text) {
  std::vector<std::string> words;
  for (const auto& w : Words(ToU32(text))) words.push_back(ToUtf8(w));
  return Join(words);
}

std::string KanaNameNormalize(std::string_view reading) {
  std::string narrow = ryvale::widthkana::ToNarrow(TrimSpaces(reading));
  std::vector<std::string> words;
  for (const auto& w : Words(ToU32(narrow))) {
    words.push_back(ryvale::widthkana::ToKatakana(ryvale::widthkana::ToWide(ToUtf8(w))));
  }
  return Join(words);
}

std::string WidenShortText(std::string_view text) {
  std::u32string t = TrimU32(ToU32(text));
  std::string s = ToUtf8(t);
  return t.size() <= 5 ? ryvale::widthkana::ToWide(s) : s;
}

// ---- dates and times ----------------------------------------------------------------------------

std::string MaskDate(std::string_view text) { return MaskDateIn(text, CurrentYear()); }

std::string MaskDateIn(std::string_view text, int year) {
  auto md = MaskedPair(text);
  if (!md || !ValidDate(year, md->first, md->second)) return {};
  return Padded(md->first, 2) + "/" + Padded(md->second, 2);
}

std::string MaskTime(std::string_view text) {
  auto hm = MaskedPair(text);
  if (!hm || hm->first > 23 || hm->second > 59) return {};
  return Padded(hm->first, 2) + ":" + Padded(hm->second, 2);
}

std::string FormatDateText(std::string_view text, std::string_view format, int32_t width) {
  if (width > kMaxDateTextWidth) return std::string(text);
  auto dt = ParseDateTime(text);
  if (!dt) return std::string(text);
  std::tm tm{};
  tm.tm_year = dt->year - 1900;
  tm.tm_mon = dt->month - 1;
  tm.tm_mday = dt->day;
  tm.tm_hour = dt->hour;
  tm.tm_min = dt->minute;
  tm.tm_sec = dt->second;
  std::string s;
  try {
    s = ryvale::VbFormat(tm, format);
  } catch (const ryvale::Error&) {
    return std::string(text);  // a format the formatter refuses leaves the text as it is
  }
  if (width <= 0) return s;
  std::u32string u = ToU32(s);
  const size_t w = static_cast<size_t>(width);
  if (u.size() >= w) return ToUtf8(std::u32string_view(u).substr(u.size() - w));
  return std::string(w - u.size(), ' ') + s;
}

}  // namespace Mod0000
