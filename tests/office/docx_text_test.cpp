// The WordprocessingML building blocks: the fit rule of runs, escaping, width normalisation and
// the fixed pieces of paragraphs, cells and tables, byte for byte.

#include "office/docx_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RunCase {
  const char* title;
  std::string text;
  double points, width, ref;
  std::string expected;
};

TEST(DocxMakeRun, FitRuleAndEscaping) {
  const RunCase cases[] = {
      // 9 bytes at 11 pt need 990 of 1100 usable twips: unscaled.
      {"fits", "山田 太郎", 11, 1120, 0, "<w:r><w:t>山田 太郎</w:t></w:r>"},
      // 13 bytes need 1430: 1100 / 1430 -> 76.
      {"condensed 11pt", "長谷川 健太郎", 11, 1120, 0,
       "<w:r><w:rPr><w:w w:val=\"76\"/></w:rPr><w:t>長谷川 健太郎</w:t></w:r>"},
      {"condensed 10pt", "長谷川 健太郎", 10, 1120, 0,
       "<w:r><w:rPr><w:w w:val=\"84\"/></w:rPr><w:t>長谷川 健太郎</w:t></w:r>"},
      // A reference size below the size widens a text that fits.
      {"widened", "AB", 11, 1000, 10,
       "<w:r><w:rPr><w:w w:val=\"110\"/></w:rPr><w:t>AB</w:t></w:r>"},
      {"reference above size fits unchanged", "AB", 10, 1000, 11, "<w:r><w:t>AB</w:t></w:r>"},
      {"leading space preserved", "  ", 11, 1450, 0,
       "<w:r><w:t xml:space=\"preserve\">  </w:t></w:r>"},
      {"empty", "", 11, 500, 0, "<w:r><w:t></w:t></w:r>"},
      {"markup escaped", "<A&B>\"'", 11, 5000, 0,
       "<w:r><w:t>&lt;A&amp;B&gt;&quot;&apos;</w:t></w:r>"},
      // "&x;" counts as one full-width character (2 bytes): 11 * 4 * 10 = 440 > 380.
      {"entity measured as one character", "&x;AB", 11, 400, 0,
       "<w:r><w:rPr><w:w w:val=\"86\"/></w:rPr><w:t>&amp;x;AB</w:t></w:r>"},
  };
  for (const RunCase& c : cases) {
    EXPECT_EQ(Mod6001::MakeRun(c.text, c.points, c.width, c.ref), c.expected) << c.title;
  }
}

TEST(DocxMakeRun, EmptyTextBelowTwentyTwipsIsAnError) {
  EXPECT_ANY_THROW(Mod6001::MakeRun("", 11, 10, 0));
}

TEST(DocxText, EscapingAndEntities) {
  EXPECT_EQ(Mod6001::XmlEscape("a&amp;<>\"'"), "a&amp;amp;&lt;&gt;&quot;&apos;");
  EXPECT_EQ(Mod6000::EntitiesToDots("A&amp;B&lt;C&D"), "A・B・C&D");
  EXPECT_EQ(Mod6000::EntitiesToDots("&"), "&");
}

// What XML 1.0 cannot hold never reaches a part: control characters other than tab, line feed
// and carriage return, U+FFFE and U+FFFF are dropped; each byte of malformed UTF-8 becomes U+FFFD.
TEST(DocxText, EscapingKeepsOnlyWhatXmlCanHold) {
  const std::string kBad = "\uFFFD";
  const struct {
    const char* title;
    std::string text;
    std::string expected;
  } cases[] = {
      {"substitute in a name", "山田\x1A太郎", "山田太郎"},
      {"vertical tab from an import", "東\x0B高", "東高"},
      {"form feed", "A\x0C", "A"},
      {"NUL", std::string("A\0B", 3), "AB"},
      {"escape and unit separator", "\x1B[1m\x1F", "[1m"},
      {"tab, line feed and carriage return stay", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"U+FFFE and U+FFFF", "x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},
      {"U+FFFD itself stays", "\xEF\xBF\xBD", kBad},
      {"stray byte",
       "A\xFF"
       "B",
       "A" + kBad + "B"},
      {"overlong line feed", "\xC0\x8A", kBad + kBad},
      {"surrogate", "\xED\xA0\x80", kBad + kBad + kBad},
      {"cut short at the end", "山\xE7\x94", "山" + kBad + kBad},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},
      {"four-byte character stays", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"markup and a control character", "<\x01&>", "&lt;&amp;&gt;"},
      {"DEL and C1 controls are XML characters", "\x7F\xC2\x85", "\x7F\xC2\x85"},
  };
  for (const auto& c : cases) EXPECT_EQ(Mod6001::XmlEscape(c.text), c.expected) << c.title;
  // Every C0 control but tab, line feed and carriage return.
  for (int b = 0; b < 0x20; ++b) {
    const std::string one(1, static_cast<char>(b));
    const bool kept = b == '\t' || b == '\n' || b == '\r';
    EXPECT_EQ(Mod6001::XmlEscape(one), kept ? one : "") << b;
  }
}

// A run measures and writes the text as the part holds it.
TEST(DocxMakeRun, ControlCharactersAreNeitherWrittenNorMeasured) {
  EXPECT_EQ(Mod6001::MakeRun("\x1A長谷川\x0B 健太郎\x1A", 11, 1120, 0),
            Mod6001::MakeRun("長谷川 健太郎", 11, 1120, 0));
  EXPECT_EQ(Mod6001::MakeRun("\x1A 山田", 11, 1120, 0),
            "<w:r><w:t xml:space=\"preserve\"> 山田</w:t></w:r>");
}

TEST(DocxText, NormalizeWidth) {
  struct Case {
    const char* text;
    int mode;
    const char* expected;
  } cases[] = {
      {"ＴＯＫＹＯ　ＵＮＩＶ", 1, "TOKYO UNIV"},
      {"ＴＯＫＹＯ　ＵＮＩＶ", 0, "ＴＯＫＹＯ ＵＮＩＶ"},
      {"山田　　太郎 ", 1, "山田 太郎"},
      {"ｶﾞｸｴﾝ･A-1", 0, "ガクエン･Ａ-１"},
      {"A高", 0, "Ａ高"},
      {"  ", 0, ""},
      {"Smith John", 1, "Smith John"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod6001::NormalizeWidth(c.text, c.mode), c.expected) << c.text << " " << c.mode;
  }
  EXPECT_EQ(Mod6001::NormalizeWidthBrackets("一般男子（Ａ）［Ｂ］"), "一般男子(Ａ)[Ｂ]");
  EXPECT_TRUE(Mod6001::IsAsciiText("ＡＢＣ 1"));
  EXPECT_TRUE(Mod6001::IsAsciiText(""));
  EXPECT_FALSE(Mod6001::IsAsciiText("Ａ高"));
  EXPECT_FALSE(Mod6001::IsAsciiText("ｶﾅ"));
}

TEST(DocxText, ParagraphsCellsAndTables) {
  EXPECT_EQ(Mod6001::MakeParagraph("P05", "<w:r/>", "<w:x/>"),
            "<w:p><w:pPr><w:pStyle w:val=\"P05\"/><w:x/></w:pPr><w:r/></w:p>");
  EXPECT_EQ(Mod6001::MakeParagraph("", "<w:r/>", "<w:x/>"),
            "<w:p><w:pPr><w:x/></w:pPr><w:r/></w:p>");
  EXPECT_EQ(Mod6001::MakeParagraph("", "<w:r/>", ""), "<w:p><w:r/></w:p>");
  EXPECT_EQ(Mod6001::MakeCell("<w:p/>", 0), "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc>");
  EXPECT_EQ(Mod6001::MakeCell("<w:p/>", 3),
            "<w:tc><w:tcPr><w:gridSpan w:val=\"3\"/><w:noWrap/></w:tcPr><w:p/></w:tc>");
  EXPECT_EQ(Mod6001::MakeCells({"a", "", "b"}),
            "<w:tc><w:tcPr><w:noWrap/></w:tcPr>a</w:tc><w:tc><w:tcPr><w:noWrap/></w:tcPr>b</w:tc>");
  EXPECT_EQ(Mod6001::MakeTableStart("T03", "240,495"),
            "<w:tbl><w:tblPr><w:tblStyle w:val=\"T03\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
            "<w:tblLayout w:type=\"fixed\"/></w:tblPr>\r\n<w:tblGrid><w:gridCol w:w=\"240\"/>"
            "<w:gridCol w:w=\"495\"/></w:tblGrid>");
  EXPECT_EQ(Mod6001::SplitWidths("240,465,20"), (std::vector<int>{240, 465, 20}));
}

}  // namespace
