#pragma once
// Strict UTF-8 decoding: the one rule by which the program reads UTF-8 text (the Shift-JIS
// conversion, the .docx and the web page texts), so that a text one of them takes is taken alike
// by the others. Header-only: it runs for every character of a document.

#include <cstddef>
#include <string_view>

namespace ryvale::utf8 {

// The length (1 to 4) of the well-formed UTF-8 sequence at text[i] and its code point in cp; 0
// when the bytes there are none: a stray or impossible lead byte, an overlong form, a surrogate,
// a code point above U+10FFFF or a sequence cut short.
inline size_t Sequence(std::string_view text, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;  // below: overlong
    if (b0 == 0xED) hi = 0x9F;  // above: surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;  // below: overlong
    if (b0 == 0xF4) hi = 0x8F;  // above: beyond U+10FFFF
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  const auto b1 = static_cast<unsigned char>(text[i + 1]);
  if (b1 < lo || b1 > hi) return 0;
  cp = b0 & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  return len;
}

}  // namespace ryvale::utf8
