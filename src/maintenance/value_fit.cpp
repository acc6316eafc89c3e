#include "maintenance/value_fit.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/cp932.h"
#include "core/text_utils.h"
#include "core/utf8.h"

namespace ryvale::maintenance {

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return true;
  }
  return false;
}

std::optional<size_t> Cp932TextBytes(std::string_view utf8) {
  size_t n = 0;
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    // A surrogate or an overlong form is no text either: a name the Jet file held as no UTF-16
    // is refused here and named, not stored.
    const size_t len = utf8::Sequence(utf8, i, cp);
    if (len == 0 || cp < 0x20 || cp == 0x7f) return std::nullopt;
    // A character CP932 cannot hold counts 2, as everywhere the program counts bytes.
    const int code = cp932::CodeOf(cp);
    n += code >= 0 && code < 0x100 ? 1 : 2;
    i += len;
  }
  return n;
}

std::string Printable(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += b < 0x20 || b == 0x7f ? '?' : static_cast<char>(b);
      ++i;
      continue;
    }
    const int extra = b >= 0xc2 && b <= 0xdf   ? 1
                      : b >= 0xe0 && b <= 0xef ? 2
                      : b >= 0xf0 && b <= 0xf4 ? 3
                                               : -1;
    bool whole = extra > 0 && i + extra < text.size();
    for (int k = 1; whole && k <= extra; ++k) {
      whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
    }
    if (whole) {
      const std::string_view piece = text.substr(i, extra + 1);
      // Overlong forms and surrogates are no UTF-8 either.
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const bool bad = (b == 0xe0 && b1 < 0xa0) || (b == 0xed && b1 > 0x9f) ||
                       (b == 0xf0 && b1 < 0x90) || (b == 0xf4 && b1 > 0x8f);
      if (!bad) {
        out += piece;
        i += extra + 1;
        continue;
      }
    }
    out += '?';
    ++i;
  }
  return out;
}

ColumnAffinity AffinityOf(std::string_view declared_type) {
  std::string t(declared_type);
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (t.find("INT") != std::string::npos) return ColumnAffinity::kInteger;
  if (t.find("TEXT") != std::string::npos || t.find("CHAR") != std::string::npos)
    return ColumnAffinity::kText;
  return ColumnAffinity::kAny;
}

DbValue ToDbValue(const TableValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* t = std::get_if<TableDate>(&value)) return FormatTableDate(*t);
  return kNull;
}

namespace {

std::optional<int64_t> Rounded(double d) {
  if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return std::nullopt;
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(d);
  std::fesetround(mode);
  return static_cast<int64_t>(r);
}

// A whole text that is a number (half-width or full-width digits, sign, point).
std::optional<double> NumberText(std::string_view text) {
  std::string t;
  for (char32_t c : cp932::ToU32(text)) {
    if (c >= U'０' && c <= U'９') c = U'0' + (c - U'０');
    if (c == U'－' || c == U'−') c = U'-';
    if (c == U'．') c = U'.';
    if (c == U'＋') c = U'+';
    if (c > 0x7f) return std::nullopt;
    t += static_cast<char>(c);
  }
  if (t.empty()) return std::nullopt;
  for (char c : t) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.'))
      return std::nullopt;
  }
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size()) return std::nullopt;
  return d;
}

std::string NumberWritten(double d) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", d);
  return text;
}

}  // namespace

std::optional<DbValue> FitValue(const DbValue& value, ColumnAffinity target, int byte_limit) {
  if (std::holds_alternative<std::monostate>(value)) return DbValue(kNull);
  if (const auto* s = std::get_if<std::string>(&value); s && s->empty()) return DbValue(kNull);
  switch (target) {
    case ColumnAffinity::kInteger: {
      if (const auto* i = std::get_if<int64_t>(&value)) return DbValue(*i);
      if (const auto* d = std::get_if<double>(&value)) {
        if (auto r = Rounded(*d)) return DbValue(*r);
        return std::nullopt;
      }
      const std::string text = Mod0000::TrimSpaces(std::get<std::string>(value));
      if (text.empty()) return DbValue(kNull);
      if (auto d = NumberText(text)) {
        if (auto r = Rounded(*d)) return DbValue(*r);
      }
      return std::nullopt;
    }
    case ColumnAffinity::kText: {
      std::string text;
      if (const auto* i = std::get_if<int64_t>(&value)) {
        text = std::to_string(*i);
      } else if (const auto* d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d)) return std::nullopt;
        text = NumberWritten(*d);
      } else {
        text = std::get<std::string>(value);
      }
      const std::optional<size_t> bytes = Cp932TextBytes(text);
      if (!bytes || (byte_limit > 0 && *bytes > static_cast<size_t>(byte_limit)))
        return std::nullopt;
      return DbValue(std::move(text));
    }
    case ColumnAffinity::kAny:
      if (const auto* s = std::get_if<std::string>(&value); s && HasControlCharacter(*s))
        return std::nullopt;
      return value;
  }
  return std::nullopt;
}

}  // namespace ryvale::maintenance
