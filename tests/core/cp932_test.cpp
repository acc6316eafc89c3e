#include "core/cp932.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/error.h"

namespace ryvale::cp932 {
namespace {

// Byte sequences that are not UTF-8. Decoding any of them leniently gives a character that
// CP932 holds (overlong forms give ASCII control characters), so each must be refused rather
// than written.
struct MalformedCase {
  const char* what;
  std::string_view bytes;
};

const MalformedCase kMalformed[] = {
    {"overlong LF (2 bytes)", "\xC0\x8A"},
    {"overlong NUL (2 bytes)", "\xC0\x80"},
    {"overlong 'A' (C1)", "\xC1\x81"},
    {"overlong LF (3 bytes)", "\xE0\x80\x8A"},
    {"overlong U+07FF (3 bytes)", "\xE0\x9F\xBF"},
    {"overlong LF (4 bytes)", "\xF0\x80\x80\x8A"},
    {"overlong U+FFFF (4 bytes)", "\xF0\x8F\xBF\xBF"},
    {"high surrogate", "\xED\xA0\x80"},
    {"low surrogate", "\xED\xBF\xBF"},
    {"above U+10FFFF", "\xF4\x90\x80\x80"},
    {"lead byte F5", "\xF5\x80\x80\x80"},
    {"lead byte FF", "\xFF"},
    {"lone continuation", "\x80"},
    {"2-byte form cut short", "\xE3\x81"},
    {"cut short at the end", "\xC3"},
    {"cut short before ASCII",
     "\xE3\x81"
     "A"},
    {"continuation missing in the middle",
     "\xE3"
     "A"
     "\x82"},
};

TEST(Cp932Encode, MalformedUtf8IsRefusedWhereverTextEntersTheEncoder) {
  for (const MalformedCase& c : kMalformed) {
    SCOPED_TRACE(c.what);
    for (const std::string& text :
         {std::string(c.bytes), "x" + std::string(c.bytes) + "y", "あ" + std::string(c.bytes)}) {
      EXPECT_FALSE(TryEncode(text).has_value());
      EXPECT_FALSE(IsEncodable(text));
      EXPECT_THROW(Encode(text), EncodingError);
      EXPECT_FALSE(FirstUnencodable(text).empty());
      // A log line never fails, but never gets a control character out of the bad bytes.
      const std::string lossy = EncodeLossy(text);
      EXPECT_EQ(lossy.find_first_of(std::string_view("\r\n\0", 3)), std::string::npos);
    }
  }
}

TEST(Cp932Encode, WellFormedUtf8AtTheEdgesOfEachLengthIsRead) {
  // The smallest and largest code point of each length decodes to itself; CP932 holds only some.
  struct Case {
    std::string_view utf8;
    char32_t cp;
  };
  for (const Case& c : {Case{"\x7F", 0x7F}, Case{"\xC2\x80", 0x80}, Case{"\xDF\xBF", 0x7FF},
                        Case{"\xE0\xA0\x80", 0x800}, Case{"\xED\x9F\xBF", 0xD7FF},
                        Case{"\xEE\x80\x80", 0xE000}, Case{"\xEF\xBF\xBF", 0xFFFF},
                        Case{"\xF0\x90\x80\x80", 0x10000}, Case{"\xF4\x8F\xBF\xBF", 0x10FFFF}}) {
    EXPECT_EQ(ToU32(c.utf8), std::u32string(1, c.cp)) << static_cast<uint32_t>(c.cp);
  }
  EXPECT_EQ(Encode("記録 ｱ"), "\x8B\x4C\x98\x5E\x20\xB1");
  EXPECT_EQ(Decode(Encode("大会　記録")), "大会　記録");
}

}  // namespace
}  // namespace ryvale::cp932
