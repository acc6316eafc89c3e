#include "core/vb_format.h"

#include <array>
#include <string>
#include <vector>

#include "core/error.h"

namespace ryvale {
namespace {

// The years of a date, as the date routines of the program accept them.
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;

[[noreturn]] void Unsupported(std::string_view pattern, std::string_view why) {
  throw Error(errnum::kInvalidArgument,
              "unsupported format pattern \"" + std::string(pattern) + "\": " + std::string(why));
}

// Byte length of the UTF-8 character starting at text[i].
size_t CharLength(std::string_view text, size_t i, std::string_view pattern) {
  auto lead = static_cast<unsigned char>(text[i]);
  size_t n = lead < 0x80           ? 1
             : (lead >> 5) == 0x6  ? 2
             : (lead >> 4) == 0xE  ? 3
             : (lead >> 3) == 0x1E ? 4
                                   : 0;
  if (n == 0 || i + n > text.size()) Unsupported(pattern, "broken UTF-8");
  return n;
}

// Reads the literal that starts at text[i], if one does, into out and moves i past it: "\x",
// "quoted text", a non-ASCII character, or one of the ASCII characters in plain. text is a
// section of pattern, which errors name.
bool ReadLiteral(std::string_view text, size_t& i, std::string_view plain, std::string& out,
                 std::string_view pattern) {
  const char c = text[i];
  if (c == '\\') {
    if (i + 1 >= text.size()) Unsupported(pattern, "\"\\\" at the end");
    size_t n = CharLength(text, i + 1, pattern);
    out.append(text.substr(i + 1, n));
    i += 1 + n;
    return true;
  }
  if (c == '"') {
    size_t end = text.find('"', i + 1);
    if (end == std::string_view::npos) Unsupported(pattern, "an unclosed quote");
    out.append(text.substr(i + 1, end - i - 1));
    i = end + 1;
    return true;
  }
  if (static_cast<unsigned char>(c) >= 0x80 || plain.find(c) != std::string_view::npos) {
    size_t n = CharLength(text, i, pattern);
    out.append(text.substr(i, n));
    i += n;
    return true;
  }
  return false;
}

// ---- numbers ------------------------------------------------------------------------------------

// One piece of a number section: a digit position ("0" fills with 0, "#" stays empty) or a
// literal.
struct Piece {
  enum Kind { kLiteral, kZero, kOptional } kind;
  std::string literal;
};

std::vector<Piece> ParseNumberSection(std::string_view section, std::string_view pattern) {
  std::vector<Piece> pieces;
  bool any_digit = false;
  for (size_t i = 0; i < section.size();) {
    char c = section[i];
    if (c == '0' || c == '#') {
      pieces.push_back({c == '0' ? Piece::kZero : Piece::kOptional, {}});
      any_digit = true;
      ++i;
      continue;
    }
    std::string literal;
    if (!ReadLiteral(section, i, " +-()m", literal, pattern)) {
      Unsupported(pattern, std::string("character '") + c + "'");
    }
    pieces.push_back({Piece::kLiteral, std::move(literal)});
  }
  if (!any_digit) Unsupported(pattern, "a section without a digit position");
  return pieces;
}

// Splits at the ";" that are neither escaped nor quoted.
std::vector<std::string_view> SplitSections(std::string_view pattern) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (pattern[i] == '\\') {
      ++i;
    } else if (pattern[i] == ';') {
      sections.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(pattern.substr(start));
  if (sections.size() > 3) Unsupported(pattern, "more than three sections");
  for (std::string_view s : sections) {
    if (s.empty()) Unsupported(pattern, "an empty section");
  }
  return sections;
}

// digits has no leading zero; zero is "". The sign goes before the first digit shown.
std::string FillDigits(const std::vector<Piece>& pieces, std::string_view digits, bool sign) {
  std::vector<std::string> shown(pieces.size());
  size_t next = digits.size();
  size_t leftmost = 0;
  for (size_t k = pieces.size(); k-- > 0;) {
    const Piece& p = pieces[k];
    if (p.kind == Piece::kLiteral) {
      shown[k] = p.literal;
      continue;
    }
    leftmost = k;
    if (next > 0) {
      shown[k] = std::string(1, digits[--next]);
    } else if (p.kind == Piece::kZero) {
      shown[k] = "0";
    }
  }
  // The leftmost position takes what the others leave over.
  shown[leftmost].insert(0, digits.substr(0, next));
  if (sign) shown[leftmost].insert(0, "-");
  std::string out;
  for (const std::string& s : shown) out += s;
  return out;
}

// ---- dates --------------------------------------------------------------------------------------

enum class Token { kYear4, kYear2, kMonthOrMinute, kDay, kHour, kMinute, kSecond, kWeekday };

struct DateItem {
  bool is_token;
  Token token;
  bool padded;  // two digits, or the long weekday
  std::string literal;
};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::vector<DateItem> ParseDatePattern(std::string_view pattern) {
  std::vector<DateItem> items;
  for (size_t i = 0; i < pattern.size();) {
    const char c = Lower(pattern[i]);
    if (std::string_view("ymdhnsa").find(c) == std::string_view::npos) {
      std::string literal;
      if (!ReadLiteral(pattern, i, " /:()", literal, pattern)) {
        Unsupported(pattern, "unknown date part");
      }
      items.push_back({false, Token::kYear4, false, std::move(literal)});
      continue;
    }
    // A run of one letter is one part: "dddd" is a weekday, never two days.
    size_t run = 1;
    while (i + run < pattern.size() && Lower(pattern[i + run]) == c) ++run;
    Token token;
    bool padded = run == 2;
    bool known = run <= 2;
    switch (c) {
      case 'y':
        token = run == 4 ? Token::kYear4 : Token::kYear2;
        known = run == 2 || run == 4;
        break;
      case 'm':
        token = Token::kMonthOrMinute;
        break;
      case 'd':
        token = Token::kDay;
        break;
      case 'h':
        token = Token::kHour;
        break;
      case 'n':
        token = Token::kMinute;
        break;
      case 's':
        token = Token::kSecond;
        break;
      default:  // 'a'
        token = Token::kWeekday;
        padded = run == 4;
        known = run == 3 || run == 4;
        break;
    }
    if (!known) Unsupported(pattern, "unknown date part");
    items.push_back({true, token, padded, {}});
    i += run;
  }
  return items;
}

std::string Padded(int value, size_t width) {
  std::string s = std::to_string(value);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

int DayOfWeek(int year, int month, int day) {  // 0 = Sunday
  static constexpr std::array<int, 12> kOffset = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = year - (month < 3 ? 1 : 0);
  return ((y + y / 4 - y / 100 + y / 400 + kOffset[month - 1] + day) % 7 + 7) % 7;
}

// mm is minutes right after an hour or right before a second, whatever literals stand between.
bool IsMinutes(const std::vector<DateItem>& items, size_t k) {
  for (size_t j = k; j-- > 0;) {
    if (items[j].is_token) {
      if (items[j].token == Token::kHour) return true;
      break;
    }
  }
  for (size_t j = k + 1; j < items.size(); ++j) {
    if (items[j].is_token) return items[j].token == Token::kSecond;
  }
  return false;
}

}  // namespace

std::string VbFormat(std::int64_t value, std::string_view pattern) {
  return VbFormat(std::string_view(std::to_string(value)), pattern);
}

std::string VbFormat(std::string_view number, std::string_view pattern) {
  const bool minus = !number.empty() && number[0] == '-';
  std::string_view digits = minus ? number.substr(1) : number;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    throw Error(errnum::kInvalidArgument, "not a whole number: \"" + std::string(number) + "\"");
  }
  while (!digits.empty() && digits[0] == '0') digits.remove_prefix(1);
  const bool negative = minus && !digits.empty();  // -0 is zero

  std::vector<std::string_view> sections = SplitSections(pattern);
  std::string_view section = sections[0];
  bool sign = false;
  if (negative) {
    if (sections.size() >= 2) {
      section = sections[1];
    } else {
      sign = true;
    }
  } else if (digits.empty() && sections.size() == 3) {
    section = sections[2];
  }
  // Every section is checked, not only the one this value needs, so a bad pattern fails at once.
  std::vector<Piece> chosen;
  for (std::string_view s : sections) {
    std::vector<Piece> pieces = ParseNumberSection(s, pattern);
    if (s.data() == section.data()) chosen = std::move(pieces);
  }
  return FillDigits(chosen, digits, sign);
}

std::string VbFormat(const std::tm& time, std::string_view pattern) {
  static constexpr std::array<const char*, 7> kWeekday = {"日", "月", "火", "水", "木", "金", "土"};
  const std::vector<DateItem> items = ParseDatePattern(pattern);
  // Checked before any arithmetic: tm_year + 1900 overflows for the largest years.
  if (time.tm_year < kFirstYear - 1900 || time.tm_year > kLastYear - 1900 || time.tm_mon < 0 ||
      time.tm_mon > 11 || time.tm_mday < 1 || time.tm_mday > 31 || time.tm_hour < 0 ||
      time.tm_hour > 23 || time.tm_min < 0 || time.tm_min > 59 || time.tm_sec < 0 ||
      time.tm_sec > 60) {
    throw Error(errnum::kInvalidArgument, "date out of range");
  }
  const int year = time.tm_year + 1900;
  std::string out;
  for (size_t k = 0; k < items.size(); ++k) {
    const DateItem& it = items[k];
    if (!it.is_token) {
      out += it.literal;
      continue;
    }
    const size_t width = it.padded ? 2 : 1;
    switch (it.token) {
      case Token::kYear4:
        out += Padded(year, 4);
        break;
      case Token::kYear2:
        out += Padded(year % 100, 2);
        break;
      case Token::kMonthOrMinute:
        out += Padded(IsMinutes(items, k) ? time.tm_min : time.tm_mon + 1, width);
        break;
      case Token::kDay:
        out += Padded(time.tm_mday, width);
        break;
      case Token::kHour:
        out += Padded(time.tm_hour, width);
        break;
      case Token::kMinute:
        out += Padded(time.tm_min, width);
        break;
      case Token::kSecond:
        out += Padded(time.tm_sec, width);
        break;
      case Token::kWeekday:
        out += kWeekday[DayOfWeek(year, time.tm_mon + 1, time.tm_mday)];
        if (it.padded) out += "曜日";
        break;
    }
  }
  return out;
}

std::string VbFormat(std::chrono::system_clock::time_point time, std::string_view pattern) {
  std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&t, &local);
  return VbFormat(local, pattern);
}

}  // namespace ryvale
