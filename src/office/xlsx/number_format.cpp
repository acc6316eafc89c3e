#include "office/xlsx/number_format.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace ryvale::xlsx {

namespace {

struct Token {
  enum Kind { kLiteral, kZero, kHash, kQuestion, kPoint, kComma, kPercent, kText } kind;
  std::string text;  // kLiteral
};

struct Section {
  std::vector<Token> tokens;
  bool general = false;
  bool dates_or_exponent = false;
};

// Bytes of the UTF-8 character starting at s[i] (at least 1).
size_t CharLength(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return i + n <= s.size() ? n : 1;
}

bool StartsWithNoCase(std::string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char a = s[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != word[i]) return false;
  }
  return true;
}

std::vector<std::string_view> SplitSections(std::string_view code) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  bool quoted = false, bracket = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (quoted) {
      if (c == '"') quoted = false;
    } else if (bracket) {
      if (c == ']') bracket = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '[') {
      bracket = true;
    } else if (c == '\\' || c == '_' || c == '*') {
      if (i + 1 < code.size()) i += CharLength(code, i + 1);
    } else if (c == ';') {
      parts.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(code.substr(start));
  return parts;
}

Section ParseSection(std::string_view s) {
  Section sec;
  if (StartsWithNoCase(s, "general")) {
    sec.general = true;
    return sec;
  }
  bool point_seen = false;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '"') {
      const size_t end = s.find('"', i + 1);
      const size_t stop = end == std::string_view::npos ? s.size() : end;
      sec.tokens.push_back({Token::kLiteral, std::string(s.substr(i + 1, stop - i - 1))});
      i = stop == s.size() ? stop : stop + 1;
    } else if (c == '\\') {
      if (i + 1 < s.size()) {
        const size_t n = CharLength(s, i + 1);
        sec.tokens.push_back({Token::kLiteral, std::string(s.substr(i + 1, n))});
        i += 1 + n;
      } else {
        ++i;
      }
    } else if (c == '_') {
      sec.tokens.push_back({Token::kLiteral, " "});
      i += i + 1 < s.size() ? 1 + CharLength(s, i + 1) : 1;
    } else if (c == '*') {
      i += i + 1 < s.size() ? 1 + CharLength(s, i + 1) : 1;
    } else if (c == '[') {
      const size_t end = s.find(']', i);
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else if (c == '0') {
      sec.tokens.push_back({Token::kZero, {}});
      ++i;
    } else if (c == '#') {
      sec.tokens.push_back({Token::kHash, {}});
      ++i;
    } else if (c == '?') {
      sec.tokens.push_back({Token::kQuestion, {}});
      ++i;
    } else if (c == '.' && !point_seen) {
      point_seen = true;
      sec.tokens.push_back({Token::kPoint, {}});
      ++i;
    } else if (c == ',') {
      sec.tokens.push_back({Token::kComma, {}});
      ++i;
    } else if (c == '%') {
      sec.tokens.push_back({Token::kPercent, {}});
      ++i;
    } else if (c == '@') {
      sec.tokens.push_back({Token::kText, {}});
      ++i;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      sec.dates_or_exponent = true;
      i += 2;
    } else if (std::string_view("yYmMdDhHsS").find(c) != std::string_view::npos ||
               StartsWithNoCase(s.substr(i), "am/pm") || StartsWithNoCase(s.substr(i), "a/p")) {
      sec.dates_or_exponent = true;
      ++i;
    } else {
      const size_t n = CharLength(s, i);
      sec.tokens.push_back({Token::kLiteral, std::string(s.substr(i, n))});
      i += n;
    }
  }
  return sec;
}

bool IsDigitToken(Token::Kind k) {
  return k == Token::kZero || k == Token::kHash || k == Token::kQuestion;
}

std::string FormatWithSection(double v, const Section& sec) {
  if (sec.general || sec.dates_or_exponent) return GeneralNumberText(v);
  // Where the point stands, how many digit places each side has, scaling and grouping.
  const std::vector<Token>& t = sec.tokens;
  size_t point = t.size();
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == Token::kPoint) {
      point = i;
      break;
    }
  }
  int decimals = 0, int_places = 0, percents = 0;
  size_t last_int_digit = t.size();
  for (size_t i = 0; i < t.size(); ++i) {
    if (IsDigitToken(t[i].kind)) {
      if (i > point) {
        ++decimals;
      } else {
        ++int_places;
        last_int_digit = i;
      }
    }
    if (t[i].kind == Token::kPercent) ++percents;
  }
  bool grouping = false;
  int scale_thousands = 0;
  for (size_t i = 0; i < t.size() && i < point; ++i) {
    if (t[i].kind != Token::kComma) continue;
    bool digit_after = false;
    for (size_t k = i + 1; k < t.size() && k < point; ++k) {
      if (IsDigitToken(t[k].kind)) digit_after = true;
    }
    bool digit_before = false;
    for (size_t k = 0; k < i; ++k) {
      if (IsDigitToken(t[k].kind)) digit_before = true;
    }
    if (digit_before && digit_after) {
      grouping = true;
    } else if (digit_before && i > last_int_digit) {
      ++scale_thousands;
    }
  }
  for (int p = 0; p < percents; ++p) v *= 100;
  for (int p = 0; p < scale_thousands; ++p) v /= 1000;
  if (decimals > 15) decimals = 15;
  if (!std::isfinite(v) || std::fabs(v) >= 1e15) return GeneralNumberText(v);

  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
  std::string digits = buf;
  std::string int_digits = digits.substr(0, digits.find('.'));
  std::string frac_digits =
      digits.find('.') == std::string::npos ? "" : digits.substr(digits.find('.') + 1);
  if (int_digits == "0") int_digits.clear();
  if (grouping && !int_digits.empty()) {
    std::string g;
    for (size_t i = 0; i < int_digits.size(); ++i) {
      if (i && (int_digits.size() - i) % 3 == 0) g += ',';
      g += int_digits[i];
    }
    int_digits = g;
  }

  // Integer places take their digits from the right; the leftmost takes whatever is left.
  std::vector<std::string> place_text(t.size());
  {
    int remaining = static_cast<int>(int_digits.size());
    int places_left = int_places;
    for (size_t k = t.size(); k-- > 0;) {
      if (k >= point || !IsDigitToken(t[k].kind)) continue;
      --places_left;
      std::string piece;
      if (places_left == 0) {
        piece = int_digits.substr(0, static_cast<size_t>(std::max(remaining, 0)));
        remaining = 0;
      } else if (remaining > 0) {
        // A grouping comma travels with the digit that follows it.
        size_t take = 1;
        if (remaining >= 2 && int_digits[remaining - 2] == ',' && grouping) take = 2;
        piece = int_digits.substr(remaining - take, take);
        remaining -= static_cast<int>(take);
      }
      if (piece.empty()) {
        piece = t[k].kind == Token::kZero ? "0" : t[k].kind == Token::kQuestion ? " " : "";
      }
      place_text[k] = piece;
    }
  }
  {
    size_t d = 0;
    // Trailing zeros under # or ? places are not shown.
    size_t shown = frac_digits.size();
    std::vector<size_t> frac_places;
    for (size_t k = point; k < t.size(); ++k) {
      if (IsDigitToken(t[k].kind)) frac_places.push_back(k);
    }
    while (shown > 0 && frac_digits[shown - 1] == '0' &&
           t[frac_places[shown - 1]].kind != Token::kZero) {
      --shown;
    }
    for (size_t idx = 0; idx < frac_places.size(); ++idx) {
      const size_t k = frac_places[idx];
      if (d < shown) {
        place_text[k] = std::string(1, frac_digits[d]);
      } else {
        place_text[k] = t[k].kind == Token::kQuestion ? " " : "";
      }
      ++d;
    }
  }

  std::string out;
  for (size_t k = 0; k < t.size(); ++k) {
    switch (t[k].kind) {
      case Token::kLiteral:
        out += t[k].text;
        break;
      case Token::kPoint:
        out += '.';
        break;
      case Token::kPercent:
        out += '%';
        break;
      case Token::kComma:
      case Token::kText:
        break;
      default:
        out += place_text[k];
    }
  }
  return out;
}

}  // namespace

std::string GeneralNumberText(double v) {
  if (!std::isfinite(v)) return "#NUM!";
  if (v == 0) return "0";
  char buf[64];
  if (std::fabs(v) < 1e11 && v == std::floor(v)) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.10G", v);
  return buf;
}

std::string FormatNumber(double v, std::string_view code) {
  if (code.empty()) return GeneralNumberText(v);
  const std::vector<std::string_view> parts = SplitSections(code);
  std::string_view chosen = parts[0];
  bool sign = v < 0;
  if (v < 0 && parts.size() >= 2 && !parts[1].empty()) {
    chosen = parts[1];
    sign = false;
  } else if (v == 0 && parts.size() >= 3) {
    chosen = parts[2];
  }
  const Section sec = ParseSection(chosen);
  if (sec.general || sec.dates_or_exponent) return GeneralNumberText(v);
  std::string text = FormatWithSection(std::fabs(v), sec);
  // A negative number that rounds to nothing keeps no sign.
  if (sign) {
    bool nonzero = false;
    for (char c : text) nonzero |= (c >= '1' && c <= '9');
    if (nonzero) text = "-" + text;
  }
  return text;
}

std::string FormatTextValue(std::string_view text, std::string_view code) {
  const std::vector<std::string_view> parts = SplitSections(code);
  std::string_view chosen;
  if (parts.size() >= 4) {
    chosen = parts[3];
  } else {
    for (std::string_view p : parts) {
      if (p.find('@') != std::string_view::npos) chosen = p;
    }
    if (chosen.empty()) return std::string(text);
  }
  const Section sec = ParseSection(chosen);
  std::string out;
  for (const Token& tok : sec.tokens) {
    if (tok.kind == Token::kText) out += text;
    if (tok.kind == Token::kLiteral) out += tok.text;
  }
  return out;
}

std::string BuiltinNumberFormat(int id) {
  switch (id) {
    case 1:
      return "0";
    case 2:
      return "0.00";
    case 3:
      return "#,##0";
    case 4:
      return "#,##0.00";
    case 9:
      return "0%";
    case 10:
      return "0.00%";
    case 11:
      return "0.00E+00";
    case 37:
      return "#,##0 ;(#,##0)";
    case 38:
      return "#,##0 ;[Red](#,##0)";
    case 39:
      return "#,##0.00;(#,##0.00)";
    case 40:
      return "#,##0.00;[Red](#,##0.00)";
    case 48:
      return "##0.0E+0";
    case 49:
      return "@";
    default:
      return "General";
  }
}

}  // namespace ryvale::xlsx
