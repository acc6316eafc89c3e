#include "core/vb_format.h"

#include <string>
#include <vector>

#include "core/error.h"

namespace ryvale {
namespace {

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

// One piece of a number section: a digit position (empty text) or a literal.
struct Piece {
  bool digit;
  std::string literal;
};

std::vector<Piece> ParseNumberSection(std::string_view section, std::string_view pattern) {
  std::vector<Piece> pieces;
  for (size_t i = 0; i < section.size();) {
    char c = section[i];
    if (c == '0') {
      pieces.push_back({true, {}});
      ++i;
    } else if (c == '\\') {
      if (i + 1 >= section.size()) Unsupported(pattern, "\"\\\" at the end");
      size_t n = CharLength(section, i + 1, pattern);
      pieces.push_back({false, std::string(section.substr(i + 1, n))});
      i += 1 + n;
    } else if (c == ' ' || c == '+' || c == '-' || c == '(' || c == ')' ||
               static_cast<unsigned char>(c) >= 0x80) {
      size_t n = CharLength(section, i, pattern);
      pieces.push_back({false, std::string(section.substr(i, n))});
      i += n;
    } else {
      Unsupported(pattern, std::string("character '") + c + "'");
    }
  }
  int digits = 0;
  for (const Piece& p : pieces) digits += p.digit ? 1 : 0;
  if (digits == 0) Unsupported(pattern, "a section without a digit position");
  return pieces;
}

// Splits at the ";" that are not escaped.
std::vector<std::string_view> SplitSections(std::string_view pattern) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      ++i;
    } else if (pattern[i] == ';') {
      sections.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(pattern.substr(start));
  if (sections.size() > 3) Unsupported(pattern, "more than three sections");
  return sections;
}

std::string FillDigits(const std::vector<Piece>& pieces, uint64_t magnitude) {
  int positions = 0;
  for (const Piece& p : pieces) positions += p.digit ? 1 : 0;
  std::string digits = std::to_string(magnitude);
  if (static_cast<int>(digits.size()) < positions) {
    digits.insert(0, positions - digits.size(), '0');
  }
  // The leftmost position takes what the others leave over.
  size_t first_take = digits.size() - (positions - 1);
  std::string out;
  size_t next = 0;
  bool first = true;
  for (const Piece& p : pieces) {
    if (!p.digit) {
      out += p.literal;
    } else if (first) {
      out += digits.substr(0, first_take);
      next = first_take;
      first = false;
    } else {
      out += digits[next++];
    }
  }
  return out;
}

std::string TwoDigits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

std::string VbFormat(std::int64_t value, std::string_view pattern) {
  std::vector<std::string_view> sections = SplitSections(pattern);
  for (std::string_view s : sections) {
    if (s.empty()) Unsupported(pattern, "an empty section");
  }
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string_view section = sections[0];
  std::string sign;
  if (value < 0) {
    if (sections.size() >= 2) {
      section = sections[1];
    } else {
      sign = "-";
    }
  } else if (value == 0 && sections.size() == 3) {
    section = sections[2];
  }
  // Every section is checked, not only the one this value needs, so a bad pattern fails at once.
  std::vector<Piece> chosen;
  for (std::string_view s : sections) {
    std::vector<Piece> pieces = ParseNumberSection(s, pattern);
    if (s.data() == section.data()) chosen = std::move(pieces);
  }
  return sign + FillDigits(chosen, magnitude);
}

std::string VbFormat(const std::tm& time, std::string_view pattern) {
  enum class Token { kYear, kMM, kDay, kHour, kSecond };
  struct Item {
    bool is_token;
    Token token;
    std::string literal;
  };
  std::vector<Item> items;
  for (size_t i = 0; i < pattern.size();) {
    std::string_view rest = pattern.substr(i);
    // A run of one letter is one part: "dddd" is a weekday, never two days.
    size_t run = rest.find_first_not_of(rest[0]);
    if (run == std::string_view::npos) run = rest.size();
    std::string_view part = rest.substr(0, run);
    if (part == "yyyy") {
      items.push_back({true, Token::kYear, {}});
      i += 4;
    } else if (part == "mm") {
      items.push_back({true, Token::kMM, {}});
      i += 2;
    } else if (part == "dd") {
      items.push_back({true, Token::kDay, {}});
      i += 2;
    } else if (part == "hh") {
      items.push_back({true, Token::kHour, {}});
      i += 2;
    } else if (part == "ss") {
      items.push_back({true, Token::kSecond, {}});
      i += 2;
    } else if (rest[0] == '/' || rest[0] == ':' || rest[0] == ' ') {
      items.push_back({false, Token::kYear, std::string(1, rest[0])});
      i += 1;
    } else if (rest[0] == '\\') {
      if (rest.size() < 2) Unsupported(pattern, "\"\\\" at the end");
      size_t n = CharLength(pattern, i + 1, pattern);
      items.push_back({false, Token::kYear, std::string(pattern.substr(i + 1, n))});
      i += 1 + n;
    } else {
      Unsupported(pattern, "unknown date part");
    }
  }
  std::string out;
  for (size_t k = 0; k < items.size(); ++k) {
    const Item& it = items[k];
    if (!it.is_token) {
      out += it.literal;
      continue;
    }
    switch (it.token) {
      case Token::kYear:
        out += std::to_string(time.tm_year + 1900);
        break;
      case Token::kDay:
        out += TwoDigits(time.tm_mday);
        break;
      case Token::kHour:
        out += TwoDigits(time.tm_hour);
        break;
      case Token::kSecond:
        out += TwoDigits(time.tm_sec);
        break;
      case Token::kMM: {
        const Item* before = nullptr;
        for (size_t j = k; j-- > 0;) {
          if (items[j].is_token) {
            before = &items[j];
            break;
          }
        }
        const Item* after = nullptr;
        for (size_t j = k + 1; j < items.size(); ++j) {
          if (items[j].is_token) {
            after = &items[j];
            break;
          }
        }
        bool minutes =
            (before && before->token == Token::kHour) || (after && after->token == Token::kSecond);
        out += TwoDigits(minutes ? time.tm_min : time.tm_mon + 1);
        break;
      }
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
