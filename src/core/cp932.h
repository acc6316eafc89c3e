#pragma once
// The CP932 code page (Shift-JIS with the NEC and IBM extensions): the byte form of every text file the
// program reads or writes, and the unit in which name and field lengths are counted.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ryvale::cp932 {

// UTF-8 -> CP932 bytes. Throws EncodingError naming the first character CP932 cannot hold.
std::string Encode(std::string_view utf8);
// As Encode, but an empty optional instead of the exception.
std::optional<std::string> TryEncode(std::string_view utf8);
// As Encode, but characters CP932 cannot hold become "?"; for logs, which must never fail.
std::string EncodeLossy(std::string_view utf8);
// CP932 bytes -> UTF-8. Throws EncodingError at the first byte sequence that is not CP932.
std::string Decode(std::string_view bytes);

bool IsEncodable(std::string_view utf8);
// The first character of utf8 that CP932 cannot hold, as UTF-8; empty when all can be held.
std::string FirstUnencodable(std::string_view utf8);

// CP932 code of one code point: 0..0xFF for single-byte characters (ASCII and half-width kana),
// the two bytes as one number (0x8140...) for double-byte characters, -1 when unencodable.
int CodeOf(char32_t cp);
// Number of CP932 bytes of one code point (1 or 2); an unencodable character counts 2.
inline int ByteWidth(char32_t cp) {
  int c = CodeOf(cp);
  return (c >= 0 && c < 0x100) ? 1 : 2;
}

// Length of the text in CP932 bytes (unencodable characters count 2).
size_t ByteLength(std::string_view utf8);

// UTF-8 decoding helpers shared by the byte-wise text routines.
std::u32string ToU32(std::string_view utf8);
std::string ToUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t cp);

// Compare two UTF-8 texts as the competition database orders text: ASCII letters without case,
// everything else by CP932 code. Returns <0, 0, >0.
int CompareJet(std::string_view a, std::string_view b);
// A key of the text under that order: two texts have equal keys exactly when CompareJet finds
// them equal (for lookups in a map instead of a scan with the collation).
std::string JetKey(std::string_view text);

}  // namespace ryvale::cp932
