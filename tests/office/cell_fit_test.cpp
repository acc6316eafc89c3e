// The one rule by which the .docx runs (MakeRun) and the Word-HTML spans (FitWidthSpan) are
// fitted to their cells: a text that mixes Japanese with Latin letters or digits needs a narrow
// space at each change of script, so one that only just fills its cell is narrowed enough to
// stay on one line; texts of one script are fitted exactly as before.

#include <gtest/gtest.h>

#include <string>

#include "office/docx_text.h"
#include "office/word_html.h"

namespace ryvale::test {
namespace {

TEST(CellFit, RunsThatFillTheirCellWithMixedScriptsAreNarrowedInBothWriters) {
  struct Case {
    const char* text;
    double twips;  // .docx cell
    const char* docx;
    double mm;  // Word-HTML cell
    const char* doc;
  } cases[] = {
      // 10 bytes at 11 pt need 1,100 of 1,100 usable twips, and two script changes 88 more,
      // which stay as wide: (1,100 - 88) / 1,100 = 92 %.
      {" 1組- 3ﾚｰﾝ", 1120, "92", 19.5, "92"},
      // 19.40 mm of 19.5 and two changes (1.55 mm): 92 %; the .docx name cell has room for
      // them, the 20.5 mm name cell without the prefecture column not quite.
      {"選手10太郎", 1120, "92", 19.5, "92"},
      {"選手10太郎", 1230, "", 20.5, "97"},
      // One script, filling the cell: as before.
      {"ABCDEFGHIJ", 1120, "", 19.5, ""},
      {"山田一郎太", 1120, "", 19.5, ""},
      {"ｱｲｳｴｵｶｷｸｹｺ", 1120, "", 19.5, ""},
      {"山田 太郎", 1120, "", 19.5, ""},
      // Too wide anyway: the changes count in the narrowing.
      {"長谷川 健太郎", 1120, "76", 19.5, "77"},
      {"A選B手C太D", 1120, "76", 19.5, "76"},
  };
  for (const Case& c : cases) {
    const std::string run = Mod6001::MakeRun(c.text, 11, c.twips, 0);
    const std::string span = Mod6000::FitWidthSpan(c.text, 11, c.mm, 0);
    const std::string docx =
        *c.docx ? "<w:r><w:rPr><w:w w:val=\"" + std::string(c.docx) + "\"/></w:rPr>" : "<w:r>";
    EXPECT_EQ(run.substr(0, run.find("<w:t")), docx) << c.text << " in " << c.twips;
    const std::string doc =
        *c.doc ? "<span style='mso-font-width:" + std::string(c.doc) + "%'>" + c.text + "</span>"
               : std::string(c.text);
    EXPECT_EQ(span, doc) << c.text << " in " << c.mm << " mm";
  }
}

}  // namespace
}  // namespace ryvale::test
