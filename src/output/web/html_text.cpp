#include "output/web/html_text.h"

#include <cstdint>
#include <vector>

#include "core/cp932.h"
#include "core/utf8.h"

namespace ryvale::web {
namespace {

constexpr uint16_t kNone = 0xFFFF;

// The CP932 code of every BMP character whose code decodes back to it; kNone for the others.
const std::vector<uint16_t>& RoundTripCodes() {
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> t(0x10000, kNone);
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      const int code = cp932::CodeOf(cp);
      if (code < 0) continue;
      std::string bytes;
      if (code >= 0x100) bytes.push_back(static_cast<char>(code >> 8));
      bytes.push_back(static_cast<char>(code & 0xFF));
      try {
        const std::u32string back = cp932::ToU32(cp932::Decode(bytes));
        if (back.size() == 1 && back[0] == cp) t[cp] = static_cast<uint16_t>(code);
      } catch (...) {
      }
    }
    return t;
  }();
  return table;
}

// The character at text[i] and its length; a malformed sequence is U+FFFD of one byte.
char32_t NextChar(std::string_view text, size_t i, size_t& len) {
  char32_t cp = 0;
  len = utf8::Sequence(text, i, cp);
  if (len == 0) {
    len = 1;
    return 0xFFFD;
  }
  return cp;
}

}  // namespace

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

std::string HtmlText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    switch (c) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      case '\'':
        out += "&#39;";
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) continue;
    // C1 controls are U+0080..U+009F: C2 80 .. C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < utf8.size()) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        ++i;
        continue;
      }
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

std::string EncodeLine(std::string_view utf8) {
  const std::vector<uint16_t>& codes = RoundTripCodes();
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    size_t len = 1;
    const char32_t cp = NextChar(utf8, i, len);
    i += len;
    const uint16_t code = cp < 0x10000 ? codes[cp] : kNone;
    if (code == kNone) {
      out += "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";";
    } else if (code >= 0x100) {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    } else {
      out.push_back(static_cast<char>(code));
    }
  }
  return out;
}

std::string UnescapeHtml(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '&') {
      out.push_back(s[i++]);
      continue;
    }
    const size_t end = s.find(';', i);
    if (end == std::string_view::npos) {
      out.push_back(s[i++]);
      continue;
    }
    const std::string_view name = s.substr(i + 1, end - i - 1);
    if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "nbsp") {
      cp932::AppendUtf8(out, 0xA0);
    } else if (name.size() >= 2 && name[0] == '#' &&
               name.find_first_not_of("0123456789", 1) == std::string_view::npos &&
               name.size() <= 8) {
      cp932::AppendUtf8(out, static_cast<char32_t>(std::stoul(std::string(name.substr(1)))));
    } else {
      out.push_back(s[i++]);
      continue;
    }
    i = end + 1;
  }
  return out;
}

}  // namespace ryvale::web
