#include "setup/byte_limited_text.h"

#include <gtest/gtest.h>

#include "core/cp932.h"

namespace ryvale::setup {
namespace {

std::u32string U(const char* s) { return cp932::ToU32(s); }

TEST(ByteLimitedText, EditsOfABoxLimitedInCp932Bytes) {
  struct Case {
    const char* what;
    const char* before;
    const char* after;
    size_t cursor;
    size_t limit;
    LimitVerdict verdict;
    const char* text;
    size_t cursor_after;
  };
  const Case cases[] = {
      {"typing that fits", "ab", "abc", 3, 4, LimitVerdict::kFits, "abc", 3},
      {"a full-width character counts two", "abc", "abc県", 4, 4, LimitVerdict::kRefused, "abc", 3},
      {"half-width kana counts one", "abc", "abcｱ", 4, 4, LimitVerdict::kFits, "abcｱ", 4},
      {"typing into a full box", "abcd", "abXcd", 3, 4, LimitVerdict::kRefused, "abcd", 2},
      {"paste is cut to what fits", "ab", "a県大会b", 4, 6, LimitVerdict::kClipped, "a県大b", 3},
      {"no half character", "ab", "a県大会b", 4, 5, LimitVerdict::kClipped, "a県b", 2},
      {"replacing a selection", "a県大b", "a0123b", 5, 6, LimitVerdict::kFits, "a0123b", 5},
      {"replacing a selection with more", "a県b", "aXYZWb", 5, 4, LimitVerdict::kClipped, "aXYb",
       3},
      {"deleting from a text over the limit", "県大会出場", "県大出場", 2, 4, LimitVerdict::kFits,
       "県大出場", 2},
      {"typing a repeated letter", "aa", "aaa", 1, 3, LimitVerdict::kFits, "aaa", 1},
      {"unencodable", "ab", "a😀b", 2, 10, LimitVerdict::kUnencodable, "ab", 0},
      {"unencodable although short", "", "①丂ⅰ걸", 4, 20, LimitVerdict::kUnencodable, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LimitedEdit e = FitEdit(U(c.before), U(c.after), c.cursor, c.limit);
    EXPECT_EQ(e.verdict, c.verdict);
    EXPECT_EQ(cp932::ToUtf8(e.text), c.text);
    if (c.verdict != LimitVerdict::kUnencodable) {
      EXPECT_EQ(e.cursor, c.cursor_after);
    }
  }
  EXPECT_EQ(FitEdit(U("ab"), U("a걸b"), 2, 10).unencodable, U'걸');
}

}  // namespace
}  // namespace ryvale::setup
