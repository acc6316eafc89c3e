#pragma once
// What a strict XML reader (libxml2, Word, LibreOffice) refuses in a part, checked without one:
// malformed UTF-8, characters outside XML 1.0's Char production (raw or as character
// references), a bare "&", and markup that does not parse. pugixml alone lets the first three
// through. Header-only: the fuzz harnesses use it too.

#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace ryvale::test {

// XML 1.0 Char: #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF].
inline bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The code point of the well-formed UTF-8 sequence at s[i] (i moved past it), or -1 when the
// bytes there are not one (overlong, surrogate, beyond U+10FFFF, cut short, stray).
inline long NextUtf8(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return s[i++];
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  if (i + len > s.size()) return -1;
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  if (b1 < lo || b1 > hi) return -1;
  long c = b0 & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return -1;
    c = (c << 6) | (b & 0x3F);
  }
  i += len;
  return c;
}

// "" when xml is a document a strict reader takes; otherwise what is wrong and where.
inline std::string XmlProblem(std::string_view xml) {
  for (size_t i = 0; i < xml.size();) {
    const size_t at = i;
    const long c = NextUtf8(xml, i);
    if (c < 0) return "malformed UTF-8 at byte " + std::to_string(at);
    if (!IsXmlChar(static_cast<char32_t>(c))) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04lX", c);
      return std::string("character ") + hex + " at byte " + std::to_string(at);
    }
  }
  // Every "&" opens one of the predefined entities or a character reference to a character;
  // the parts declare no entities of their own.
  for (size_t at = xml.find('&'); at != std::string_view::npos; at = xml.find('&', at + 1)) {
    const std::string_view rest = xml.substr(at);
    bool ok = false;
    for (std::string_view e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
      ok = ok || rest.substr(0, e.size()) == e;
    }
    if (!ok && rest.substr(0, 2) == "&#") {
      const bool hex = rest.size() > 2 && rest[2] == 'x';
      const std::string digits(rest.substr(hex ? 3 : 2, 12));
      char* end = nullptr;
      const long c = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
      ok = end != digits.c_str() && *end == ';' && IsXmlChar(static_cast<char32_t>(c));
    }
    if (!ok) return "a bare \"&\" or a reference to no character at byte " + std::to_string(at);
  }
  if (xml.find("]]>") != std::string_view::npos) return "\"]]>\" outside a CDATA section";
  pugi::xml_document doc;
  const pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
  if (!r) return std::string(r.description()) + " at byte " + std::to_string(r.offset);
  return "";
}

}  // namespace ryvale::test
