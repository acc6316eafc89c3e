// The pieces of the Word-HTML work file: width fitting, spaces, the escaped form of outside text,
// the head template against the converter's styles, and the converter's mapping of the work
// file's vocabulary onto WordprocessingML (and its refusals).

#include "office/word_html.h"

#include <gtest/gtest.h>

#include <map>
#include <pugixml.hpp>
#include <regex>

#include "core/cp932.h"
#include "office/docx_package.h"
#include "office/word_html_converter.h"
#include "office/word_html_styles.h"
#include "support/build_paths.h"
#include "support/xml_check.h"

namespace ryvale::test {
namespace {

namespace wh = office::wordhtml;

TEST(WordHtmlFitTest, FitWidthSpanCases) {
  struct Case {
    const char* text;
    double pt, mm, ref;
    const char* expected;
  } cases[] = {
      // Fits: as it is; empty: the empty paragraph.
      {"[ 3]", 11, 7.8, 0, "[ 3]"},
      {"", 11, 7.8, 0, "<o:p></o:p>"},
      // Lane 101: 5 bytes at 11 pt need 9.70 mm of 7.8: 80 %.
      {"[101]", 11, 7.8, 0, "<span style='mso-font-width:80%'>[101]</span>"},
      // A time that fits keeps the width of 11 pt in its 9 pt line: 122 %.
      {"10.52", 11, 17.5, 9, "<span style='mso-font-width:122%'>10.52</span>"},
      // A reference counts as one full-width character: 4 bytes need 7.76 mm of 7.0.
      {"A&amp;B", 11, 7.0, 0, "<span style='mso-font-width:90%'>A&amp;B</span>"},
      {"A&amp;B", 11, 7.8, 0, "A&amp;B"},
      // 18 pt heading of 31 full-width characters in 180 mm: 196.9 mm needed, 91 %.
      {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一", 18, 180, 0,
       "<span "
       "style='mso-font-width:91%'>一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"
       "</span>"},
      // A reference size below the font size with a text too wide: both scales.
      {"12345678", 11, 7.8, 9, "<span style='mso-font-width:61%'>12345678</span>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mod6000::FitWidthSpan(c.text, c.pt, c.mm, c.ref), c.expected) << c.text;
  }
}

TEST(WordHtmlFitTest, SpacesToNbspKeepsTheSpanOpening) {
  EXPECT_EQ(Mod6000::SpacesToNbsp("(  )   ″  "), "(&nbsp;&nbsp;)&nbsp;&nbsp;&nbsp;″&nbsp;&nbsp;");
  EXPECT_EQ(Mod6000::SpacesToNbsp("<span style='mso-font-width:80%'>10.5 Q</span>"),
            "<span style='mso-font-width:80%'>10.5&nbsp;Q</span>");
  EXPECT_EQ(Mod6000::SpacesToNbsp(""), "");
}

TEST(WordHtmlFitTest, OutsideTextCannotChangeTheMarkup) {
  struct Case {
    std::string raw, expected;
  } cases[] = {
      {"A&B<高>", "A&amp;B&lt;高&gt;"},
      {"\"x\" 'y'", "&quot;x&quot; 'y'"},
      // Shift-JIS cannot hold it: a reference the reader turns back into the character.
      {"\xF0\xA0\xAE\xB7野", "&#x20BB7;野"},
      // A line break or tab must not split the file's line; a control character goes.
      {"東\r\n高\t校\x01", "東  高 校"},
      // Broken UTF-8 becomes the replacement character, which Shift-JIS cannot hold either.
      {"a\xFF", "a&#xFFFD;"},
      {"髙橋①", "髙橋①"},
  };
  for (const Case& c : cases) {
    const std::string escaped = Mod6000::HtmlText(c.raw);
    EXPECT_EQ(escaped, c.expected) << c.raw;
    EXPECT_TRUE(cp932::IsEncodable(escaped)) << c.raw;
  }
  // Escaped before fitting, "A&B<高>" measures 10 bytes (three references as full-width
  // characters, 高, A and B): 19.4 mm at 11 pt.
  EXPECT_EQ(Mod6000::FitWidthSpan(Mod6000::HtmlText("A&B<高>"), 11, 7.8, 0),
            "<span style='mso-font-width:40%'>A&amp;B&lt;高&gt;</span>");
}

TEST(WordHtmlFitTest, ShiftJisAsTheEncoderWritesIt) {
  for (const std::string& text :
       {std::string("<p class=clsName>山田 太郎</p>\r\n"), std::string("ｶﾞ①～髙＋－･"),
        std::string(5000, 'a') + "終" + std::string(3, 'b'), std::string(""),
        std::string("0123456789abcdef東")}) {
    std::string out = "head";
    Mod6000::AppendShiftJis(out, text);
    EXPECT_EQ(out, "head" + cp932::Encode(text)) << text;
  }
  std::string out;
  EXPECT_THROW(Mod6000::AppendShiftJis(out, "abc\xF0\xA0\xAE\xB7"), std::exception);
  EXPECT_THROW(Mod6000::AppendShiftJis(out, "abc\xFF"), std::exception);
}

// ---- the head template and the converter's styles -------------------------------------------

// The declarations of each selector of a style sheet: "p.clsShmk" -> {"font-size": "18.0pt", ...}.
std::map<std::string, std::map<std::string, std::string>> CssRules(const std::string& css) {
  std::map<std::string, std::map<std::string, std::string>> rules;
  size_t pos = 0;
  while (true) {
    const size_t open = css.find('{', pos);
    if (open == std::string::npos) break;
    const size_t close = css.find('}', open);
    std::string selectors = css.substr(pos, open - pos);
    const std::string body = css.substr(open + 1, close - open - 1);
    pos = close + 1;
    std::map<std::string, std::string> decls;
    size_t d = 0;
    while (d < body.size()) {
      size_t end = body.find(';', d);
      if (end == std::string::npos) end = body.size();
      const std::string decl = body.substr(d, end - d);
      const size_t colon = decl.find(':');
      if (colon != std::string::npos) {
        auto trim = [](std::string s) {
          s.erase(0, s.find_first_not_of(" \t\r\n"));
          s.erase(s.find_last_not_of(" \t\r\n") + 1);
          return s;
        };
        decls[trim(decl.substr(0, colon))] = trim(decl.substr(colon + 1));
      }
      d = end + 1;
    }
    // The first selector of a list names the rule; comments and "<!--" on lines before go.
    selectors.erase(selectors.find_last_not_of(" \t\r\n") + 1);
    const size_t lineStart = selectors.rfind('\n');
    if (lineStart != std::string::npos) selectors = selectors.substr(lineStart + 1);
    selectors = selectors.substr(0, selectors.find(','));
    rules[selectors] = decls;
  }
  return rules;
}

double Number(const std::string& v) { return std::strtod(v.c_str(), nullptr); }

TEST(WordHtmlHeadTest, TheBuiltHeadAndTheConverterStylesAgree) {
  // The head template as the build wrote it beside the executable, read as the writers read it.
  const std::string bytes = Mod6001::ReadFileBytes(std::string(RYVALE_BUILD_DIR) + "/HEAD.TXT");
  const std::string head = cp932::Decode(bytes);
  EXPECT_NE(head.find("charset=shift_jis"), std::string::npos);
  EXPECT_NE(head.find("xmlns:o=\"urn:schemas-microsoft-com:office:office\""), std::string::npos);
  EXPECT_NE(head.find("xmlns:w=\"urn:schemas-microsoft-com:office:word\""), std::string::npos);
  ASSERT_GE(head.size(), 9u);
  EXPECT_EQ(head.substr(head.size() - 9), "</head>\r\n");
  EXPECT_EQ(head.find('\n'), head.find("\r\n") + 1);  // CR LF lines
  const size_t style = head.find("<style>");
  ASSERT_NE(style, std::string::npos);
  const auto rules = CssRules(head.substr(style, head.find("</style>") - style));

  pugi::xml_document styles;
  ASSERT_TRUE(styles.load_string(wh::DocxStylesXml().c_str()));
  // Every class the bodies use, the two of the other writers too.
  for (const char* name :
       {"Header1New",  "Header3New",   "Header4New",      "Detail1New",   "Detail3New",
        "Detail4New",  "DetailR1New",  "DetailR3New",     "DetailR4New",  "Table1New",
        "Table3New",   "Table4New",    "MsoNormal",       "clsShmk",      "clsKumi",
        "clsMiniLine", "clsOnePt",     "clsTableFontNew", "clsNumber",    "clsLane",
        "clsGrade",    "clsName",      "clsName09pt",     "clsName10pt",  "clsNameRuby",
        "clsRecord",   "clsRecord2",   "clsRecord3",      "clsKinyu",     "clsRLane",
        "clsRTeam",    "clsRTeam10pt", "clsWind",         "clsOrderName", "clsOrderGrade"}) {
    EXPECT_TRUE(wh::FindTextClass(name) || wh::FindSectionClass(name)) << name;
  }
  for (const wh::TextClass& c : wh::TextClasses()) {
    const std::string selector = std::string(c.span ? "span." : "p.") + c.name;
    ASSERT_TRUE(rules.count(selector)) << selector;
    const auto& css = rules.at(selector);
    const pugi::xml_node s =
        styles.select_node(("//w:style[@w:styleId='" + std::string(c.name) + "']").c_str()).node();
    ASSERT_TRUE(s) << c.name;
    const std::string face = css.at("font-family");
    EXPECT_EQ("\"" +
                  std::string(s.child("w:rPr").child("w:rFonts").attribute("w:eastAsia").value()) +
                  "\"",
              face)
        << c.name;
    EXPECT_EQ(Number(css.at("font-size")) * 2,
              s.child("w:rPr").child("w:sz").attribute("w:val").as_double())
        << c.name;
    if (c.span) continue;
    EXPECT_EQ(css.at("mso-line-height-rule"), "exactly") << c.name;
    EXPECT_EQ(Number(css.at("line-height")) * 20,
              s.child("w:pPr").child("w:spacing").attribute("w:line").as_double())
        << c.name;
    EXPECT_EQ(std::string(s.child("w:pPr").child("w:spacing").attribute("w:lineRule").value()),
              "exact");
    std::string align = css.at("text-align");
    EXPECT_EQ(align, s.child("w:pPr").child("w:jc").attribute("w:val").value()) << c.name;
  }
  // The list paragraphs are exactly 14 pt, the page model's row.
  for (const char* c : {"MsoNormal", "clsKumi", "clsNumber", "clsLane", "clsName", "clsRecord",
                        "clsGrade", "clsKinyu"}) {
    EXPECT_EQ(rules.at(std::string("p.") + c).at("line-height"), "14.0pt") << c;
  }
  // Every section class: A4 portrait, text at least 180 mm wide and 768 pt high, the columns
  // the converter gives its section.
  for (const wh::SectionClass& c : wh::SectionClasses()) {
    const auto& page = rules.at(std::string("@page ") + c.name);
    EXPECT_EQ(page.at("size"), "210.0mm 297.0mm");
    double m[4];
    ASSERT_EQ(std::sscanf(page.at("margin").c_str(), "%lfmm %lfmm %lfmm %lfmm", &m[0], &m[1], &m[2],
                          &m[3]),
              4);
    EXPECT_GE(210 - m[1] - m[3], 180.0) << c.name;
    EXPECT_GE((297 - m[0] - m[2]) / 25.4 * 72, 768.0) << c.name;
    const int columns = page.count("mso-columns") ? std::atoi(page.at("mso-columns").c_str()) : 1;
    EXPECT_EQ(columns, c.columns) << c.name;
    EXPECT_EQ(rules.at(std::string("div.") + c.name).at("page"), c.name);
    const std::string name = c.name;
    EXPECT_EQ(columns, name.rfind("DetailR", 0) == 0 ? 4 : name.rfind("Detail", 0) == 0 ? 2 : 1);

    // The converter's section of that class (its text breaks to a next column).
    const std::string work = cp932::Encode(
        head + "<body>\r\n<div class=" + name +
        ">\r\n<p class=MsoNormal>x</p>\r\n<br clear=all style='mso-column-break-before:always'>"
        "\r\n<p class=MsoNormal>y</p>\r\n</div>\r\n</body>\r\n");
    std::vector<Mod6001::ZipEntry> parts;
    std::string why;
    ASSERT_TRUE(office::WordHtmlToDocxParts(work, "", -1, &parts, &why)) << why;
    pugi::xml_document doc;
    for (const auto& [part, xml] : parts) {
      if (part == "word/document.xml") {
        ASSERT_TRUE(doc.load_string(xml.c_str()));
      }
    }
    const pugi::xml_node sect = doc.select_node("//w:sectPr").node();
    EXPECT_EQ(sect.child("w:cols").attribute("w:num").as_int(), c.columns) << name;
    EXPECT_EQ(sect.child("w:pgMar").attribute("w:top").as_int(), wh::MmToTwips(m[0]));
    EXPECT_EQ(sect.child("w:pgMar").attribute("w:right").as_int(), wh::MmToTwips(m[1]));
    EXPECT_EQ(sect.child("w:pgMar").attribute("w:bottom").as_int(), wh::MmToTwips(m[2]));
    EXPECT_EQ(sect.child("w:pgMar").attribute("w:left").as_int(), wh::MmToTwips(m[3]));
  }
}

// ---- the converter ---------------------------------------------------------------------------

std::string Work(const std::string& body) { return cp932::Encode(wh::HeadTemplateText() + body); }

std::string Document(const std::string& body, int pageStart = -1, std::string* why = nullptr) {
  std::vector<Mod6001::ZipEntry> parts;
  std::string reason;
  if (!office::WordHtmlToDocxParts(Work(body), "題名", pageStart, &parts, &reason)) {
    if (why) *why = reason;
    return "";
  }
  for (const auto& [part, xml] : parts) {
    EXPECT_EQ(XmlProblem(xml), "") << part;
    EXPECT_EQ(OoxmlProblem(xml), "") << part;
  }
  for (const auto& [part, xml] : parts) {
    if (part == "word/document.xml") return xml;
  }
  return "";
}

// The body of document.xml without its fixed opening and the last section's properties.
std::string Inner(const std::string& doc) {
  const size_t from = doc.find("<w:body>\r\n") + 10;
  const size_t to = doc.rfind("<w:sectPr>");
  return doc.substr(from, to - from);
}

// The spacing of a paragraph only the converter adds: it takes no room on the page.
const std::string kTiny = "<w:spacing w:line=\"2\" w:lineRule=\"exact\"/>";

const char* kSect1 =
    "<w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz w:w=\"11906\" w:h=\"16838\" w:code=\"9\"/>"
    "<w:pgMar w:top=\"567\" w:right=\"794\" w:bottom=\"737\" w:left=\"794\" w:header=\"283\" "
    "w:footer=\"283\" w:gutter=\"0\"/><w:cols w:num=\"1\" w:space=\"283\"/></w:sectPr>";

TEST(WordHtmlConverterTest, VocabularyMapsOntoWordprocessingML) {
  const std::string doc = Document(
      "<body lang=JA style='tab-interval:42.0pt;text-justify-trim:punctuation'>\r\n"
      "<div class=Header1New>\r\n"
      "<p class=clsShmk>A&amp;B <span style='mso-font-width:80%'>長い名&nbsp;前</span>"
      "<span class=clsWind>(&#x20BB7;)</span></p>\r\n"
      "</div>\r\n"
      "<br clear=all style='page-break-before:auto;mso-break-type:section-break'>\r\n"
      "<div class=Detail1New>\r\n"
      "<p class=clsKumi>【1組】</p>\r\n"
      "<table border=0 cellspacing=0 cellpadding=0 style='width:30.0mm;border-collapse:collapse;"
      " mso-padding-alt:0mm 0mm 0mm 0mm'>\r\n"
      "<tr><td nowrap style='width:10.0mm'><p class=clsLane>1</p></td><td><p class=MsoNormal>"
      "<o:p></o:p></p></td></tr>\r\n"
      "<tr><td nowrap colspan=2><p class=clsNameRuby>ヤマダ</p><p class=clsName10pt>山田</p>"
      "</td></tr>\r\n"
      "</table>\r\n"
      "<br clear=all style='mso-column-break-before:always'>\r\n"
      "<p class=clsKumi>&nbsp</p>\r\n"
      "</div>\r\n"
      "<br clear=all style='mso-special-character:line-break;page-break-before:always'>\r\n"
      "<div class=Detail1New>\r\n"
      "<p class=clsOnePt><o:p></o:p></p>\r\n"
      "</div>\r\n"
      "<br clear=all style='page-break-before:auto;mso-break-type:section-break'>\r\n"
      "<div class=Header1New>\r\n</div>\r\n</body>\r\n");
  const std::string sect2 =
      "<w:sectPr><w:type w:val=\"continuous\"/><w:pgSz w:w=\"11906\" w:h=\"16838\" "
      "w:code=\"9\"/><w:pgMar w:top=\"567\" w:right=\"794\" w:bottom=\"737\" w:left=\"794\" "
      "w:header=\"283\" w:footer=\"283\" w:gutter=\"0\"/><w:cols w:num=\"2\" w:space=\"283\"/>"
      "</w:sectPr>";
  EXPECT_EQ(
      Inner(doc),
      std::string("<w:p><w:pPr><w:pStyle w:val=\"clsShmk\"/>") + kSect1 +
          "</w:pPr><w:r><w:t xml:space=\"preserve\">A&amp;B </w:t></w:r><w:r><w:rPr><w:w "
          "w:val=\"80\"/></w:rPr><w:t xml:space=\"preserve\">長い名\u00A0前</w:t></w:r><w:r>"
          "<w:rPr><w:rStyle w:val=\"clsWind\"/></w:rPr><w:t xml:space=\"preserve\">(\U00020BB7)"
          "</w:t></w:r></w:p>\r\n"
          "<w:p><w:pPr><w:pStyle w:val=\"clsKumi\"/></w:pPr><w:r><w:t xml:space=\"preserve\">"
          "【1組】</w:t></w:r></w:p>\r\n"
          // 10 mm = 567 twips; the open column takes the rest of the 30 mm table.
          "<w:tbl><w:tblPr><w:tblW w:w=\"1701\" w:type=\"dxa\"/><w:tblInd w:w=\"0\" "
          "w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:top w:w=\"0\" "
          "w:type=\"dxa\"/><w:left w:w=\"0\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/>"
          "<w:right w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol "
          "w:w=\"567\"/><w:gridCol w:w=\"1134\"/></w:tblGrid>\r\n"
          "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"567\" w:type=\"dxa\"/><w:noWrap/></w:tcPr><w:p><w:pPr>"
          "<w:pStyle w:val=\"clsLane\"/></w:pPr><w:r><w:t xml:space=\"preserve\">1</w:t></w:r>"
          "</w:p></w:tc><w:tc><w:tcPr><w:tcW w:w=\"1134\" w:type=\"dxa\"/></w:tcPr><w:p><w:pPr>"
          "<w:pStyle w:val=\"MsoNormal\"/></w:pPr></w:p></w:tc></w:tr>\r\n"
          "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"1701\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/>"
          "<w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"clsNameRuby\"/></w:pPr><w:r><w:t "
          "xml:space=\"preserve\">ヤマダ</w:t></w:r></w:p><w:p><w:pPr><w:pStyle "
          "w:val=\"clsName10pt\"/></w:pPr><w:r><w:t xml:space=\"preserve\">山田</w:t></w:r></w:p>"
          "</w:tc></w:tr>\r\n"
          "</w:tbl>\r\n"
          // The column break starts the paragraph after it.
          "<w:p><w:pPr><w:pStyle w:val=\"clsKumi\"/></w:pPr><w:r><w:br w:type=\"column\"/></w:r>"
          "<w:r><w:t xml:space=\"preserve\">\u00A0</w:t></w:r></w:p>\r\n"
          // A div of the same class after a page break, without a section break: the same
          // section on the next page.
          "<w:p><w:pPr><w:pStyle w:val=\"clsOnePt\"/><w:pageBreakBefore/>" +
          sect2 + "</w:pPr></w:p>\r\n");
}

TEST(WordHtmlConverterTest, TitleAndPageNumbersFromFive) {
  std::vector<Mod6001::ZipEntry> parts;
  std::string why;
  ASSERT_TRUE(office::WordHtmlToDocxParts(
      Work("<body>\r\n<div class=Header1New>\r\n<p class=MsoNormal>x</p>\r\n</div>\r\n</body>\r\n"),
      "競技<結果>&", 5, &parts, &why))
      << why;
  std::map<std::string, std::string> byName(parts.begin(), parts.end());
  ASSERT_TRUE(byName.count("docProps/core.xml"));
  EXPECT_NE(byName["docProps/core.xml"].find("<dc:title>競技&lt;結果&gt;&amp;</dc:title>"),
            std::string::npos);
  EXPECT_NE(byName["_rels/.rels"].find("Target=\"docProps/core.xml\""), std::string::npos);
  EXPECT_NE(byName["[Content_Types].xml"].find("/docProps/core.xml"), std::string::npos);
  ASSERT_TRUE(byName.count("word/footer.xml"));
  EXPECT_NE(byName["word/footer.xml"].find(" PAGE "), std::string::npos);
  const std::string& doc = byName["word/document.xml"];
  EXPECT_NE(doc.find("<w:footerReference w:type=\"default\" r:id=\"rId9\"/>"), std::string::npos);
  EXPECT_NE(doc.find("<w:pgNumType w:start=\"5\"/>"), std::string::npos);
  // Without page numbers: no footer at all.
  ASSERT_TRUE(office::WordHtmlToDocxParts(
      Work("<body>\r\n<div class=Header1New>\r\n</div>\r\n</body>\r\n"), "", -1, &parts, &why));
  for (const auto& [part, xml] : parts) {
    EXPECT_NE(part, "word/footer.xml");
    EXPECT_EQ(xml.find("footerReference"), std::string::npos) << part;
    EXPECT_EQ(xml.find("footer.xml"), std::string::npos) << part;
  }
}

TEST(WordHtmlConverterTest, RefusesWhatIsNoWorkFile) {
  struct Case {
    std::string bytes;
    const char* why;
  } cases[] = {
      {"<html><body></body>", "ヘッダ"},
      {Work("<p class=MsoNormal>x</p></body>"), "本文（body）の前"},
      {Work("<body>\r\n<div class=Header1New>\r\n<p class=MsoNormal>x</p>\r\n"), "</body>"},
      {Work("<body><div class=Header1New><div class=Header1New></div></div></body>"),
       "セクションの中にセクション"},
      {Work("<body><div class=Column9></div></body>"), "知らないセクション"},
      {Work("<body><div class=Header1New><p class=clsUnknown>x</p></div></body>"), "知らない段落"},
      {Work("<body><div class=Header1New><p class=MsoNormal><b>x</b></p></div></body>"),
       "知らないタグ <b>"},
      {Work("<body><div class=Header1New><p class=MsoNormal>x</div></body>"),
       "知らないタグ </div>"},
      {Work("<body><div class=Header1New><table><tr><td>x</td></tr></table></div></body>"),
       "段落の外に文字"},
      {Work("<body><div class=Header1New><script>x</script></div></body>"),
       "知らないタグ <script>"},
      {Work("<body>text</body>"), "段落の外に文字"},
      {Work("<body><br clear=all></body>"), "知らない改行"},
      {Work("<body><div class=Header1New><p class=MsoNormal><span>x</p></div></body>"),
       "閉じていない span"},
      {Work("<body><div class=Header1New><p class=MsoNormal x='>"), "閉じていない"},
      {Work("<body></div></body>"), "開いていないセクション"},
      {Work("<body><div class=Header1New></body>"), "閉じていないセクション"},
      {Work("<body></body>trailing"), "本文の後"},
      {std::string("<head></head><body>\x82\xFF</body>"), "Shift-JIS"},
      {Work("<body><div class=Header1New><p class=MsoNormal><span style='color:rgb(1,2,3)'>x"
            "</span></p></div></body>"),
       "知らない色（color:rgb(1,2,3)）"},
  };
  for (const Case& c : cases) {
    std::vector<Mod6001::ZipEntry> parts{{"untouched", "x"}};
    std::string why;
    EXPECT_FALSE(office::WordHtmlToDocxParts(c.bytes, "", -1, &parts, &why)) << c.why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].first, "untouched");
  }
}

// The entry confirmation list colours its events by division: the colour of a span reaches the
// runs inside it, next to their width, and ends with the span.
TEST(WordHtmlConverterTest, ASpanColoursItsRuns) {
  const std::string doc = Document(
      "<body>\r\n<div class=Header1New>\r\n<p class=MsoNormal><span style='color:blue'>"
      "<span style='mso-font-width:80%'>中学男子</span> 100m</span><span style='color:red'>"
      "女</span><span style='color:green'>共通</span><span style='color:#c0a"
      "'>c</span><span style='COLOR: #12aB0f'>d</span>e</p>\r\n</div>\r\n</body>\r\n");
  auto run = [](const std::string& props, const std::string& text) {
    return "<w:r><w:rPr>" + props + "</w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
  };
  EXPECT_EQ(Inner(doc), "<w:p><w:pPr><w:pStyle w:val=\"MsoNormal\"/></w:pPr>" +
                            run("<w:color w:val=\"0000FF\"/><w:w w:val=\"80\"/>", "中学男子") +
                            run("<w:color w:val=\"0000FF\"/>", " 100m") +
                            run("<w:color w:val=\"FF0000\"/>", "女") +
                            run("<w:color w:val=\"008000\"/>", "共通") +
                            run("<w:color w:val=\"CC00AA\"/>", "c") +
                            run("<w:color w:val=\"12AB0F\"/>", "d") +
                            "<w:r><w:t xml:space=\"preserve\">e</w:t></w:r></w:p>\r\n");
}

// As in HTML, a row start closes the row before it, and an end of table that closes nothing is
// passed over: the entry confirmation list writes both.
TEST(WordHtmlConverterTest, RowsCloseAsInHtml) {
  const std::string doc = Document(
      "<body>\r\n<div class=Detail1New>\r\n<table><tr><td><p class=MsoNormal>a</p></td>"
      "<tr><td><p class=MsoNormal>b</p></td></tr><tr><td><p class=MsoNormal>c</p></td>"
      "</table>\r\n</table>\r\n</div>\r\n</body>\r\n");
  const std::string inner = Inner(doc);
  size_t rows = 0;
  for (size_t at = inner.find("<w:tr>"); at != std::string::npos;
       at = inner.find("<w:tr>", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 3u);
  EXPECT_LT(inner.find(">a<"), inner.find(">b<"));
  EXPECT_LT(inner.find(">b<"), inner.find(">c<"));
}

// Word does not open a w:tbl without rows: a table of none (or of rows without cells) is
// written as no table at all, and a page break before it moves on to what follows.
TEST(WordHtmlConverterTest, ATableWithoutRowsIsWrittenAsNone) {
  const std::string cell = "<tr><td><p class=MsoNormal>a</p></td></tr>";
  const struct {
    const char* what;
    std::string body;
    size_t tables;
  } cases[] = {
      {"the body's only content", "<body><table r></table></body>", 0},
      {"rows without cells",
       "<body><div class=Detail1New><table><tr></tr><tr></table></div></body>", 0},
      {"between two tables",
       "<body><div class=Detail1New><table>" + cell + "</table><table></table><table>" + cell +
           "</table></div></body>",
       2},
  };
  for (const auto& c : cases) {
    std::string why;
    const std::string doc = Document(c.body, -1, &why);
    ASSERT_FALSE(doc.empty()) << c.what << ": " << why;
    size_t tables = 0;
    for (size_t at = doc.find("<w:tbl>"); at != std::string::npos;
         at = doc.find("<w:tbl>", at + 1)) {
      ++tables;
    }
    EXPECT_EQ(tables, c.tables) << c.what;
  }
  const std::string doc = Document(
      "<body><div class=Detail1New><br clear=all style='page-break-before:always'><table></table>"
      "<p class=MsoNormal>b</p></div></body>");
  EXPECT_NE(Inner(doc).find("<w:pageBreakBefore/></w:pPr><w:r><w:t xml:space=\"preserve\">b<"),
            std::string::npos)
      << Inner(doc);
}

TEST(WordHtmlConverterTest, ASectionEndingInATableGetsTwoParagraphs) {
  // LibreOffice lays out a table that is followed only by the section's last paragraph as
  // though it stood before the last column break; an empty paragraph between keeps it in place.
  const std::string doc = Document(
      "<body>\r\n<div class=Detail1New>\r\n<table><tr><td><p class=MsoNormal>a</p></td></tr>"
      "</table>\r\n<br clear=all style='mso-column-break-before:always'>\r\n"
      "<table><tr><td><p class=MsoNormal>b</p></td></tr></table>\r\n</div>\r\n"
      "<br clear=all style='page-break-before:auto;mso-break-type:section-break'>\r\n"
      "<div class=Header1New>\r\n</div>\r\n</body>\r\n");
  const std::string inner = Inner(doc);
  const size_t last = inner.rfind("</w:tbl>");
  ASSERT_NE(last, std::string::npos);
  EXPECT_TRUE(
      std::regex_match(inner.substr(last),
                       std::regex("</w:tbl>\r\n<w:p><w:pPr><w:pStyle w:val=\"clsOnePt\"/>" + kTiny +
                                  "</w:pPr></w:p>\r\n"
                                  "<w:p><w:pPr><w:pStyle w:val=\"clsOnePt\"/>" +
                                  kTiny +
                                  "<w:sectPr>.*</w:sectPr></w:pPr></w:p>"
                                  "\r\n")))
      << inner.substr(last);
  // Between the two tables, the column break sits in a paragraph of its own.
  EXPECT_NE(inner.find("</w:tbl>\r\n<w:p><w:pPr><w:pStyle w:val=\"clsOnePt\"/>" + kTiny +
                       "</w:pPr><w:r><w:br "
                       "w:type=\"column\"/></w:r></w:p>\r\n<w:tbl>"),
            std::string::npos);
}

// A section whose text never breaks to a next column is laid out in one column, where the first
// of its columns would be; one that breaks keeps its class's columns.
TEST(WordHtmlConverterTest, ASectionThatNeverBreaksColumnsIsOneColumn) {
  const std::string table =
      "<table><tr><td style='width:40.0mm'><p class=MsoNormal>a</p></td></tr><tr><td>"
      "<p class=MsoNormal>b</p></td></tr></table>\r\n";
  struct Case {
    std::string detail;
    int columns;
  } cases[] = {
      {table, 1},
      {table + "<br clear=all style='mso-column-break-before:always'>\r\n" + table, 4},
  };
  for (const Case& c : cases) {
    const std::string doc = Document(
        "<body>\r\n<div class=Header3New>\r\n<p class=clsShmk>A</p>\r\n</div>\r\n"
        "<br clear=all style='page-break-before:auto;mso-break-type:section-break'>\r\n"
        "<div class=DetailR3New>\r\n" +
        c.detail + "</div>\r\n</body>\r\n");
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(doc.c_str()));
    const pugi::xpath_node_set sects = xml.select_nodes("//w:sectPr");
    ASSERT_EQ(sects.size(), 2u);
    EXPECT_EQ(sects[1].node().child("w:cols").attribute("w:num").as_int(), c.columns);
  }
}

// One-column sections that follow each other continuously are written as one: the Word 97
// export would start a new page at some of those breaks. A section of columns, or one on a new
// page, keeps its own.
TEST(WordHtmlConverterTest, OneColumnSectionsInARowAreOne) {
  const std::string section =
      "<br clear=all style='page-break-before:auto;mso-break-type:section-break'>\r\n";
  const std::string table = "<table><tr><td><p class=MsoNormal>t</p></td></tr></table>\r\n";
  const std::string column = "<br clear=all style='mso-column-break-before:always'>\r\n";
  const std::string doc = Document(
      "<body>\r\n<div class=Header1New>\r\n<p class=clsShmk>A</p>\r\n</div>\r\n" + section +
      "<div class=Detail1New>\r\n" + table + column + table + "</div>\r\n" + section +
      "<div class=Header1New>\r\n<p class=clsMiniLine><o:p></o:p></p>\r\n</div>\r\n" + section +
      "<div class=Detail1New>\r\n<p class=clsKumi>B</p>\r\n" + table + column + "</div>\r\n" +
      section + "<div class=Header1New>\r\n<p class=clsMiniLine><o:p></o:p></p>\r\n</div>\r\n" +
      section + "<div class=Header1New>\r\n<p class=clsShmk>C</p>\r\n</div>\r\n" + section +
      "<br clear=all style='mso-special-character:line-break;page-break-before:always'>\r\n"
      "<div class=Header1New>\r\n<p class=clsShmk>D</p>\r\n</div>\r\n" +
      section + "<div class=Detail1New>\r\n" + table + "</div>\r\n</body>\r\n");
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(doc.c_str()));
  // A; the two columns; the mini line, B and C as one; D on its page and the table under it as
  // one.
  std::vector<std::string> sects;
  for (const pugi::xpath_node& n : xml.select_nodes("//w:sectPr")) {
    sects.push_back(std::string(n.node().child("w:type").attribute("w:val").as_string()) + " " +
                    n.node().child("w:cols").attribute("w:num").as_string());
  }
  EXPECT_EQ(sects, (std::vector<std::string>{"nextPage 1", "continuous 2", "continuous 1",
                                             "nextPage 1", "continuous 1"}));
  // B's table keeps the paragraph after it that kept it apart from what follows.
  EXPECT_NE(Inner(doc).find("</w:tbl>\r\n<w:p><w:pPr><w:pStyle w:val=\"clsOnePt\"/>" + kTiny +
                            "</w:pPr></w:p>\r\n"
                            "<w:p><w:pPr><w:pStyle w:val=\"clsOnePt\"/>" +
                            kTiny +
                            "</w:pPr></w:p>\r\n"
                            "<w:p><w:pPr><w:pStyle w:val=\"clsMiniLine\"/></w:pPr></w:p>"),
            std::string::npos);
}

}  // namespace
}  // namespace ryvale::test
