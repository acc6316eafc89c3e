// The document body of the programme and results writer: its fixed opening and closing, the
// event loop, and the individual start lists with their layout and page figures.

#include <gtest/gtest.h>

#include <regex>

#include "output/output_fixture.h"
#include "office/docx_text.h"

namespace ryvale::test {
namespace {

using Frm9460::Params;

TEST(ProgrammeBodyFixed, PrologAndSectionProperties) {
  const std::string prolog = Frm9460::DocumentProlog();
  EXPECT_EQ(prolog.substr(0, 79),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document xmlns:ve=\"");
  EXPECT_EQ(OutputTest::Count(prolog, "\r\n"), 11);  // declaration, nine element lines, body
  EXPECT_NE(prolog.find("\r\n            xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/"
                        "wordml\">\r\n<w:body>\r\n"),
            std::string::npos);
  EXPECT_EQ(Frm9460::DocumentEpilog(false, -1),
            "<w:p><w:pPr><w:spacing w:line=\"60\" w:lineRule=\"exact\"/></w:pPr></w:p>\r\n"
            "<w:sectPr>\r\n<w:type w:val=\"continuous\"/>\r\n"
            "<w:pgSz w:w=\"11907\" w:h=\"16840\" w:code=\"9\"/>\r\n"
            "<w:pgMar w:top=\"617\" w:right=\"907\" w:bottom=\"660\" w:left=\"907\" "
            "w:header=\"284\" w:footer=\"380\" w:gutter=\"0\"/>\r\n"
            "<w:cols w:space=\"720\"/>\r\n</w:sectPr>\r\n</w:body>\r\n</w:document>\r\n");
  const std::string numbered = Frm9460::DocumentEpilog(true, 5);
  // The footer reference first and the page numbers after the margins, in the standard's order.
  EXPECT_NE(numbered.find("<w:sectPr>\r\n<w:footerReference w:type=\"default\" r:id=\"rId9\"/>\r\n"
                          "<w:type w:val=\"continuous\"/>\r\n<w:pgSz "),
            std::string::npos);
  EXPECT_NE(numbered.find("w:gutter=\"0\"/>\r\n<w:pgNumType w:start=\"5\"/>\r\n<w:cols "),
            std::string::npos);
  EXPECT_EQ(OoxmlProblem("<w:document xmlns:w=\"w\" xmlns:r=\"r\"><w:body>" +
                         numbered.substr(0, numbered.find("</w:body>")) + "</w:body></w:document>"),
            "");
}

TEST(ProgrammeCells, ChkLenFigures) {
  EXPECT_EQ(Frm9460::chkLen("TOKYO UNIV", 11, 1340), 83);
  EXPECT_EQ(Frm9460::chkLen("ABC", 11, 1340), 25);
  EXPECT_EQ(Frm9460::chkLen("&amp;", 10, 220), 100);  // one full-width character: 10*2*10*100/200
}

TEST(ProgrammeCells, NameCell) {
  EXPECT_EQ(Frm9460::MakeNameCell(0, "長谷川　健太郎", "", 1120),
            "<w:p><w:pPr><w:pStyle w:val=\"P05\"/></w:pPr><w:r><w:rPr><w:w w:val=\"76\"/></w:rPr>"
            "<w:t>長谷川 健太郎</w:t></w:r></w:p>");
  EXPECT_EQ(Frm9460::MakeNameCell(1, "長谷川 健太郎", "", 1120),
            "<w:p><w:pPr><w:pStyle w:val=\"P05R\"/></w:pPr><w:r><w:t></w:t></w:r></w:p>"
            "<w:p><w:pPr><w:pStyle w:val=\"P05_10\"/></w:pPr><w:r><w:rPr><w:w w:val=\"84\"/>"
            "</w:rPr><w:t>長谷川 健太郎</w:t></w:r></w:p>");
  EXPECT_NE(Frm9460::MakeNameCell(1, "山田", "やまだ　たろう", 1120).find("<w:t>ヤマダ タロウ</w:t>"),
            std::string::npos);
  EXPECT_NE(Frm9460::MakeNameCell(0, "A<B>&C", "", 3000).find("<w:t>A&lt;B&gt;&amp;C</w:t>"),
            std::string::npos);
}

TEST(ProgrammeCells, TeamCellJoinedAndHalfWidthFallback) {
  const std::string p05 = "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P05\"/>"
                          "</w:pPr><w:r><w:t>";
  const std::string end = "</w:t></w:r></w:p></w:tc>";
  struct Case {
    const char* team;
    const char* ken;
    int kenMae;
    const char* shown;
  } cases[] = {
      {"ＴＯＫＹＯ　ＵＮＩＶ", "", 0, "TOKYO UNIV"},  // chkLen 83 > 68: half-width, unscaled
      {"ＡＢＣ", "", 0, "ＡＢＣ"},                     // chkLen 25: stays full-width
      {"A高", "東京", 0, "Ａ高･東京"},
      {"A高", "東京", 1, "東京･Ａ高"},
      {"", "東京", 0, "東京"},
      {"A高", " ", 0, "Ａ高"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Frm9460::MakeTeamCell(false, c.kenMae, 0, c.team, "", c.ken, 1340, 350),
              p05 + c.shown + end)
        << c.team << "/" << c.ken;
  }
}

TEST(ProgrammeCells, TeamCellWithPrefectureColumn) {
  const std::string both_empty = Frm9460::MakeTeamCell(true, 0, 0, "", "", "", 1120, 350);
  EXPECT_EQ(both_empty,
            "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P05\"/></w:pPr><w:r>"
            "<w:t></w:t></w:r></w:p></w:tc>"
            "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc>"
            "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P05\"/></w:pPr><w:r>"
            "<w:t></w:t></w:r></w:p></w:tc>");
  const std::string first = Frm9460::MakeTeamCell(true, 1, 0, "大学", "", "東京", 1120, 350);
  EXPECT_LT(first.find("東京"), first.find("･"));
  EXPECT_LT(first.find("･"), first.find("大学"));
  EXPECT_NE(first.find("<w:pStyle w:val=\"P05_09\"/></w:pPr><w:r><w:t>･</w:t>"), std::string::npos);
}

class StartListTest : public OutputTest {};

TEST_F(StartListTest, OneHeatTableGolden) {
  OutEvent e;
  e.lanes0 = 2;
  int32_t ev = AddEvent(e);
  AddEntry(ev, 0, {1, 1, 12, "山田 太郎", "", "3", "A高", "", "東京", ""});
  AddEntry(ev, 0, {1, 2, -7, "", "", "", "", "", "", ""});
  Params p;
  p.pmlngEventID = ev;
  p.pmintKbn = Frm9460::kStartList;
  p.pmstrTitle = "スタートリスト";
  const std::string body = Body(p);
  ASSERT_TRUE(WellFormed(body));
  const std::string expected =
      "<w:p><w:pPr><w:pStyle w:val=\"P01\"/></w:pPr><w:r><w:t>一般男子 １００ｍ 予選 スタートリスト"
      "</w:t></w:r></w:p>\r\n"
      "<w:tbl><w:tblPr><w:tblStyle w:val=\"T01\"/><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLayout "
      "w:type=\"fixed\"/></w:tblPr>\r\n<w:tblGrid><w:gridCol w:w=\"5020\"/><w:gridCol "
      "w:w=\"53\"/><w:gridCol w:w=\"5020\"/></w:tblGrid>\r\n"
      "<w:tr>\r\n"
      "<w:tc><w:tcPr><w:noWrap/></w:tcPr>\r\n"
      "<w:tbl><w:tblPr><w:tblStyle w:val=\"T03\"/><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLayout "
      "w:type=\"fixed\"/></w:tblPr>\r\n<w:tblGrid><w:gridCol w:w=\"240\"/><w:gridCol "
      "w:w=\"495\"/><w:gridCol w:w=\"55\"/><w:gridCol w:w=\"1230\"/><w:gridCol "
      "w:w=\"255\"/><w:gridCol w:w=\"105\"/><w:gridCol w:w=\"1340\"/><w:gridCol "
      "w:w=\"105\"/><w:gridCol w:w=\"1175\"/></w:tblGrid>\r\n"
      // Lane 1: a full row.
      "<w:tr><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P03\"/></w:pPr><w:r>"
      "<w:t>1</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle "
      "w:val=\"P04\"/></w:pPr><w:r><w:t>12</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:noWrap/>"
      "</w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle "
      "w:val=\"P05\"/></w:pPr><w:r><w:t>山田 太郎</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:noWrap/>"
      "</w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P06\"/></w:pPr><w:r><w:t>3</w:t></w:r></w:p></w:tc>"
      "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:r><w:t>(</w:t></w:r></w:p></w:tc><w:tc><w:tcPr>"
      "<w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P05\"/></w:pPr><w:r><w:t>Ａ高･東京</w:t>"
      "</w:r></w:p></w:tc><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:r><w:t>)</w:t></w:r></w:p>"
      "</w:tc><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P09\"/><w:wordWrap "
      "w:val=\"0\"/></w:pPr><w:r><w:t xml:space=\"preserve\">(  )   ″  </w:t></w:r></w:p></w:tc>"
      "</w:tr>\r\n"
      // Lane 2: an empty slot with a negative bib, no parentheses.
      "<w:tr><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P03\"/></w:pPr><w:r>"
      "<w:t>2</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle "
      "w:val=\"P04\"/></w:pPr><w:r><w:t>7</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:noWrap/>"
      "</w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle "
      "w:val=\"P05\"/></w:pPr><w:r><w:t></w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:noWrap/>"
      "</w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P06\"/></w:pPr><w:r><w:t></w:t></w:r></w:p></w:tc>"
      "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p>"
      "<w:pPr><w:pStyle w:val=\"P05\"/></w:pPr><w:r><w:t></w:t></w:r></w:p></w:tc><w:tc><w:tcPr>"
      "<w:noWrap/></w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle "
      "w:val=\"P09\"/><w:wordWrap w:val=\"0\"/></w:pPr><w:r><w:t xml:space=\"preserve\">(  )   ″  "
      "</w:t></w:r></w:p></w:tc></w:tr>\r\n"
      "</w:tbl>\r\n<w:p/>\r\n</w:tc>\r\n"
      // One heat: the gap cell and an empty right cell.
      "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc>\r\n"
      "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc>\r\n"
      "</w:tr>\r\n"
      "<w:tr><w:trPr><w:trHeight w:hRule=\"exact\" w:val=\"60\"/></w:trPr><w:tc><w:tcPr>"
      "<w:gridSpan w:val=\"3\"/><w:noWrap/></w:tcPr><w:p/></w:tc></w:tr>\r\n"
      "</w:tbl>\r\n";
  EXPECT_EQ(body, Frm9460::DocumentProlog() + expected + Frm9460::DocumentEpilog(false, -1));
}

TEST_F(StartListTest, ThreeHeatsOfEightLanesTwoAcross) {
  OutEvent e;
  e.heats0 = 3;
  int32_t ev = AddEvent(e);
  for (int h = 1; h <= 3; ++h) {
    for (int l = 1; l <= 8; ++l) AddEntry(ev, 0, {h, l, h * 10 + l, "選手", "", "", "所属", "", "", ""});
  }
  Params p;
  p.pmlngEventID = ev;
  p.pmintKbn = Frm9460::kStartList;
  const std::string body = Body(p);
  ASSERT_TRUE(WellFormed(body));
  // Heats 1 and 2 share the first outer row; a spacer row; heat 3 left with two empty cells.
  const std::string flat = std::regex_replace(body, std::regex("\r\n"), "");
  EXPECT_EQ(Count(body, "【1組】"), 1);
  EXPECT_EQ(Count(body, "【3組】"), 1);
  EXPECT_EQ(Count(body, "<w:tblStyle w:val=\"T01\"/>"), 1);
  EXPECT_EQ(Count(body, "<w:tblStyle w:val=\"T03\"/>"), 3);
  EXPECT_EQ(Count(body, "<w:gridSpan w:val=\"3\"/>"), 2);  // between the rows, and at the end
  EXPECT_NE(flat.find("</w:tbl><w:p/></w:tc><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc><w:tc>"
                      "<w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P02\"/></w:pPr>"
                      "<w:r><w:t>【2組】"),
            std::string::npos);
  EXPECT_NE(flat.find("</w:tbl><w:p/></w:tc><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc><w:tc>"
                      "<w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc></w:tr>"),
            std::string::npos);
}

TEST_F(StartListTest, WindCaptionAloneInOneHeatAndTenLanesSplit) {
  OutEvent e;
  e.wind = true;
  e.lanes0 = 10;
  int32_t ev = AddEvent(e);
  for (int l = 1; l <= 10; ++l) AddEntry(ev, 0, {1, l, l, "選手", "", "", "", "", "", ""});
  Params p;
  p.pmlngEventID = ev;
  const std::string body = Body(p);
  ASSERT_TRUE(WellFormed(body));
  EXPECT_NE(body.find("<w:r><w:t>(＋・－　　　　ｍ)</w:t></w:r>"), std::string::npos);
  EXPECT_EQ(body.find("組】"), std::string::npos);
  // Lanes 1-5 left, 6-10 right: the right cell opens with an empty caption line.
  const std::string flat = std::regex_replace(body, std::regex("\r\n"), "");
  size_t lane6 = flat.find("<w:t>6</w:t>");
  size_t lane5 = flat.find("<w:t>5</w:t>");
  ASSERT_NE(lane6, std::string::npos);
  const std::string between = flat.substr(lane5, lane6 - lane5);
  EXPECT_NE(between.find("<w:p><w:pPr><w:pStyle w:val=\"P02\"/></w:pPr></w:p>"), std::string::npos);
}

TEST_F(StartListTest, FieldListOverThreePages) {
  OutEvent e;
  e.kind = 2;
  e.name = "走幅跳";
  e.heats0 = e.lanes0 = 0;
  int32_t ev = AddEvent(e);
  for (int i = 1; i <= 120; ++i) AddFieldRow(ev, i, "選手" + std::to_string(i));
  Params p;
  Frm9460::Writer w(db_, p);
  const std::string out = w.OutEntry1ForTesting(ev, 2, true, 700);
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  // Columns 1-3 | 4-6, then 7-61 | 62-116, then 117-118 | 119-120; a page turn before 7 and 117.
  const std::string flat = std::regex_replace(out, std::regex("\r\n"), "");
  auto rowOf = [&](int n) {
    size_t at = flat.find("<w:t>" + std::to_string(n) +
                          "</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr>"
                          "<w:pStyle w:val=\"P04\"/>");
    EXPECT_NE(at, std::string::npos) << n;
    return at;
  };
  const std::string pageTurn = "<w:r><w:br w:type=\"page\"/></w:r></w:p>";
  for (auto [before, after, turns] : {std::tuple{3, 4, 0}, {6, 7, 1}, {61, 62, 0}, {116, 117, 1},
                                      {118, 119, 0}}) {
    const std::string gap = flat.substr(rowOf(before), rowOf(after) - rowOf(before));
    EXPECT_GE(Count(gap, "</w:tc>"), 10) << before;  // a new cell began
    EXPECT_EQ(Count(gap, pageTurn), turns) << before << "|" << after;
  }
  EXPECT_EQ(Count(flat, "<w:tblStyle w:val=\"T03\"/>"), 6);
  EXPECT_EQ(w.msngPageFill, 29 + 3);  // the third page's 29, and the closing spacer row
  EXPECT_NE(flat.find("<w:t xml:space=\"preserve\">(  )   m   </w:t>"), std::string::npos);
}

TEST_F(StartListTest, MarksOfTheLastCell) {
  OutEvent e;
  e.heats0 = 2;
  int32_t ev = AddEvent(e);
  AddEntry(ev, 0, {1, 1, 1, "甲", "", "", "A高", "", "", "10.50"});
  AddEntry(ev, 0, {1, 2, 2, "乙", "", "", "A高", "", "", "欠場"});
  AddEntry(ev, 0, {2, 1, 3, "丙", "", "", "A高", "", "", "1234567890.12"});
  AddEntry(ev, 0, {2, 2, 4, "丁", "", "", "B高", "", "", ""});
  Params p;
  p.pmlngEventID = ev;
  p.pmbytTeamChk = 1;
  std::string body = Body(p);
  EXPECT_EQ(Count(body, "所属重複"), 2);  // only the two of heat 1
  p.pmbytTeamChk = 2;
  body = Body(p);
  EXPECT_NE(body.find("<w:t>(    10.50)</w:t>"), std::string::npos);
  EXPECT_NE(body.find("<w:t>(567890.12)</w:t>"), std::string::npos);
  p.pmbytTeamChk = 3;
  body = Body(p);
  EXPECT_NE(body.find("<w:pStyle w:val=\"P0A\"/></w:pPr><w:r><w:t>欠場</w:t>"), std::string::npos);
  EXPECT_EQ(Count(body, "(  )   ″  "), 3);
}

TEST_F(StartListTest, FilterAndEscaping) {
  OutEvent e;
  e.heats0 = 2;
  e.kikaku = "<1&2>";
  int32_t ev = AddEvent(e);
  AddEntry(ev, 0, {1, 1, 1, "A&B", "", "", "X'Y", "", "", ""});
  AddEntry(ev, 0, {2, 1, 2, "二組", "", "", "", "", "", ""});
  Params p;
  p.pmlngEventID = ev;
  p.pmstrFilter = "2";
  std::string body = Body(p);
  ASSERT_TRUE(WellFormed(body));
  EXPECT_EQ(body.find("A&amp;B"), std::string::npos);
  EXPECT_NE(body.find("二組"), std::string::npos);
  EXPECT_NE(body.find("[&lt;1&amp;2&gt;]"), std::string::npos);
  p.pmstrFilter = "";
  body = Body(p);
  ASSERT_TRUE(WellFormed(body));
  EXPECT_NE(body.find("A&amp;B"), std::string::npos);
  p.pmstrFilter = "9";  // a heat the round does not have: nothing, not even the heading
  body = Body(p);
  EXPECT_EQ(body, Frm9460::DocumentProlog() + Frm9460::DocumentEpilog(false, -1));
  p.pmstrFilter = "1) OR 1=1 --";  // not a heat list: nothing is written, and no SQL runs it
  body = Body(p);
  EXPECT_EQ(body, Frm9460::DocumentProlog() + Frm9460::DocumentEpilog(false, -1));
}

TEST_F(StartListTest, LaterRoundsGetBlankSheetsAndEventsStartPages) {
  OutEvent e;
  e.heats0 = 1;
  e.heats2 = 1;
  e.lanes2 = 8;
  e.date0 = "5/3";
  e.time0 = "10:00";
  e.date2 = "5/3";
  e.time2 = "15:00";
  int32_t a = AddEvent(e);
  int32_t b = AddEvent(e);
  for (int32_t ev : {a, b}) AddEntry(ev, 0, {1, 1, 1, "選手", "", "", "", "", "", ""});
  Params p;
  p.pmintKbn = Frm9460::kProgram;
  p.pmblnKaiPage = true;
  p.pmblnDspTime = true;
  const std::string body = Body(p);
  ASSERT_TRUE(WellFormed(body));
  EXPECT_EQ(SelectedEvents, (std::vector<int32_t>{a, b, 0}));
  // Round 2 of each event: a blank sheet headed by its caption with the C1 heat run.
  EXPECT_EQ(Count(body, "<w:pStyle w:val=\"P0E\"/></w:pPr><w:r><w:t>決勝</w:t></w:r><w:r><w:rPr>"
                        "<w:rStyle w:val=\"C1\"/></w:rPr><w:t></w:t></w:r>"),
            2);
  // The second event's heading opens a new page.
  EXPECT_EQ(Count(body, "<w:pStyle w:val=\"P01\"/></w:pPr><w:r><w:br w:type=\"page\"/></w:r>"), 1);
  // The start-time line: separator, then the two rounds in the last slots.
  EXPECT_NE(body.find("<w:t>予選:</w:t></w:r><w:r><w:t>5/3 10:00</w:t></w:r>"), std::string::npos);
  EXPECT_NE(body.find("<w:t>決勝:</w:t></w:r><w:r><w:t>5/3 15:00</w:t></w:r>"), std::string::npos);
}

class WriteInTest : public OutputTest {};

TEST_F(WriteInTest, HeadingsAndPageFill) {
  Params p;
  struct Case {
    const char* title;
    std::string caption;
    int heats, rows;
    bool wind;
    double fill_after;
    int p0e, p02;
  } cases[] = {
      {"one heat caption no wind", "<w:r><w:t>決勝</w:t></w:r>", 1, 8, false, 8 * 15 + 34 + 3 + 3, 1, 0},
      {"one heat caption wind", "<w:r><w:t>決勝</w:t></w:r>", 1, 8, true, 8 * 15 + 34 + 3 + 3, 1, 0},
      {"three heats caption", "<w:r><w:t>予選</w:t></w:r>", 3, 8, false,
       (8 * 15 + 48 + 3) + 2 * (8 * 15 + 28 + 3) + 3, 1, 3},
      {"ranking rows", "", 1, 8, false, 8 * 15 + 14 + 3 + 3, 0, 0},
  };
  for (const Case& c : cases) {
    std::string doc;
    Frm9460::Writer fresh(db_, p);
    fresh.MakeXML_document(doc);
    const size_t start = doc.size();
    fresh.msngPageFill = 0;
    // OutEntry3 writes into the body the writer last made.
    fresh.OutEntry3(c.caption, c.heats, c.rows, c.wind, "順位,ナンバー,氏　　名", "700,1000,8393");
    const std::string piece = doc.substr(start);
    EXPECT_DOUBLE_EQ(fresh.msngPageFill, c.fill_after) << c.title;
    EXPECT_EQ(Count(piece, "<w:pStyle w:val=\"P0E\"/>"), c.p0e) << c.title;
    EXPECT_EQ(Count(piece, "<w:pStyle w:val=\"P02\"/>"), c.p02) << c.title;
    EXPECT_EQ(Count(piece, "<w:tblStyle w:val=\"T02\"/>"), c.heats) << c.title;
    EXPECT_TRUE(WellFormed("<r xmlns:w=\"w\">" + piece + "</r>")) << c.title;
    if (c.wind && c.heats == 1) {
      EXPECT_NE(piece.find("<w:rStyle w:val=\"C1\"/></w:rPr><w:t>(＋・－　　　　ｍ)</w:t>"),
                std::string::npos);
    }
  }
}

TEST_F(WriteInTest, RowsGoldenAndPageBreak) {
  Params p;
  Frm9460::Writer w(db_, p);
  std::string doc;
  w.MakeXML_document(doc);
  const size_t start = doc.size();
  w.msngPageFill = 740;  // 740 + 2*15 + 14 + 3 > 775: the break stands alone before the table
  w.OutEntry3("", 1, 2, false, "順位,記　　録", "700,9393");
  EXPECT_EQ(doc.substr(start),
            "<w:p><w:pPr><w:spacing w:line=\"20\" w:lineRule=\"exact\"/></w:pPr><w:r><w:br "
            "w:type=\"page\"/></w:r></w:p>\r\n"
            "<w:tbl><w:tblPr><w:tblStyle w:val=\"T02\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
            "<w:tblLayout w:type=\"fixed\"/></w:tblPr>\r\n<w:tblGrid><w:gridCol w:w=\"700\"/>"
            "<w:gridCol w:w=\"9393\"/></w:tblGrid>\r\n"
            "<w:tr><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:r><w:t>順位</w:t></w:r></w:p></w:tc>"
            "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:r><w:t>記　　録</w:t></w:r></w:p></w:tc>"
            "</w:tr>\r\n"
            "<w:tr><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:r><w:t>1</w:t></w:r></w:p></w:tc>"
            "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc></w:tr>\r\n"
            "<w:tr><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:r><w:t>2</w:t></w:r></w:p></w:tc>"
            "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc></w:tr>\r\n"
            "</w:tbl>\r\n"
            "<w:tbl><w:tblPr><w:tblStyle w:val=\"T01\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
            "<w:tblLayout w:type=\"fixed\"/></w:tblPr>\r\n<w:tblGrid><w:gridCol w:w=\"10093\"/>"
            "</w:tblGrid>\r\n"
            "<w:tr><w:trPr><w:trHeight w:hRule=\"exact\" w:val=\"60\"/></w:trPr><w:tc><w:tcPr>"
            "<w:noWrap/></w:tcPr><w:p/></w:tc></w:tr>\r\n"
            "</w:tbl>\r\n");
  EXPECT_DOUBLE_EQ(w.msngPageFill, 47 + 3);
}

}  // namespace
}  // namespace ryvale::test
