// A page line's bytes when its text is not well-formed UTF-8: each byte of a malformed sequence
// becomes U+FFFD (a character reference on the Shift-JIS page), as the Shift-JIS conversion reads
// it, and what stands around it is kept.

#include "output/web/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ryvale::web {
namespace {

TEST(EncodeLineTest, MalformedUtf8IsOneReplacementPerByte) {
  const std::string bad = "&#65533;";
  const struct {
    const char* what;
    std::string utf8, bytes;
  } cases[] = {
      {"overlong line feed", "a\xC0\x8A" "b", "a" + bad + bad + "b"},
      {"overlong three bytes", "\xE0\x80\xAF", bad + bad + bad},
      {"surrogate", "\xED\xA0\x80", bad + bad + bad},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", bad + bad + bad + bad},
      {"cut short at the end", "x\xE3\x81", "x" + bad + bad},
      {"cut short before ASCII", "\xE3\x81" "z", bad + bad + "z"},
      {"stray continuation", "\x80", bad},
      {"impossible lead", "\xF8\x88\x80\x80\x80", bad + bad + bad + bad + bad},
      {"well-formed kana", "\xE3\x81\x82", "\x82\xA0"},
      {"well-formed outside CP932", "\xF0\x9F\x98\x80", "&#128512;"},
      {"highest code point", "\xF4\x8F\xBF\xBF", "&#1114111;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EncodeLine(c.utf8), c.bytes);
  }
}

}  // namespace
}  // namespace ryvale::web
