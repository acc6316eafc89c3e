// Text of Word-HTML work files: escaping and the fitting of a text into a cell.

#include "office/word_html_text.h"

#include <gtest/gtest.h>

namespace {

TEST(WordHtmlText, EveryTextIsEscaped) {
  struct Case {
    const char* text;
    const char* html;
  } cases[] = {
      {"山田 太郎", "山田 太郎"},
      {"<b>A&B</b>", "&lt;b&gt;A&amp;B&lt;/b&gt;"},
      {"\"O'Neil\"", "&quot;O&#39;Neil&quot;"},
      {"&#12354;", "&amp;#12354;"},
      {"𠮷田", "&#134071;田"},
      {"a\x01\x1f"
       "b\tc",
       "ab\tc"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Mod6000::HtmlText(c.text), c.html) << c.text;
}

TEST(WordHtmlText, FitWidthSpan) {
  struct Case {
    const char* text;
    double points, width, ref;
    const char* fitted;
  } cases[] = {
      // 11 pt x 4 bytes x 0.35277778 / 2 = 7.76 mm: fits into 8 mm.
      {"1234", 11, 8.0, 0, "1234"},
      // 5 bytes need 9.70 mm: squeezed to 8 / 9.70 = 82 %.
      {"12345", 11, 8.0, 0, "<span style='mso-font-width:82%'>12345</span>"},
      // A reference counts as one full-width character: "&amp;" as 2 bytes, 7 in all.
      {"A&amp;BCDE", 10, 10.0, 0, "<span style='mso-font-width:80%'>A&amp;BCDE</span>"},
      {"甲野  一郎", 10, 20.0, 0, "甲野  一郎"},
      {"", 11, 8.0, 0, "<o:p></o:p>"},
      // A reference size scales the text: smaller stays as it is, larger is widened.
      {"12", 10, 20.0, 12, "12"},
      {"12", 12, 20.0, 10, "<span style='mso-font-width:120%'>12</span>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod6000::FitWidthSpan(c.text, c.points, c.width, c.ref), c.fitted) << c.text;
  }
}

}  // namespace
