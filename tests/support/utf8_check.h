#pragma once
// UTF-8 as the tests and the fuzz harnesses check the program's texts: written here on its own,
// apart from the program's decoder, so that a fault there cannot hide itself. Header-only: the
// fuzz harnesses use it too.

#include <cstddef>
#include <string_view>

namespace ryvale::test {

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

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, nothing cut short.
inline bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (NextUtf8(s, i) < 0) return false;
  }
  return true;
}

// UTF-8 by its shape alone: every lead byte followed by the continuation bytes it announces
// (overlong forms, surrogates and code points above U+10FFFF pass).
inline bool HasUtf8Shape(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t len = c < 0x80         ? 1
                       : (c >> 5) == 6  ? 2
                       : (c >> 4) == 14 ? 3
                       : (c >> 3) == 30 ? 4
                                        : 0;
    if (len == 0 || i + len > text.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace ryvale::test
