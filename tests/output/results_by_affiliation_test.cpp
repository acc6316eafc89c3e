// The results by affiliation and the page frame it shares with the entries list: a page per
// affiliation under its head, two columns a page, headings and blocks moved on when the column is
// full, relay teams with their runners by leg.

#include <gtest/gtest.h>

#include "output/affiliation_fixture.h"

namespace ryvale::test {
namespace {

constexpr const char* kGap = "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc>\r\n";
constexpr const char* kInnerStart =
    "<w:tbl><w:tblPr><w:tblStyle w:val=\"T03\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
    "<w:tblLayout w:type=\"fixed\"/></w:tblPr>\r\n"
    "<w:tblGrid><w:gridCol w:w=\"200\"/><w:gridCol w:w=\"220\"/><w:gridCol w:w=\"1010\"/>"
    "<w:gridCol w:w=\"240\"/><w:gridCol w:w=\"190\"/><w:gridCol w:w=\"530\"/>"
    "<w:gridCol w:w=\"240\"/><w:gridCol w:w=\"240\"/><w:gridCol w:w=\"240\"/>"
    "<w:gridCol w:w=\"1890\"/></w:tblGrid>\r\n";

// The head of an affiliation's page, with the page break run when it is not the first page.
std::string Head(const std::string& team, bool pageBreak) {
  return std::string("<w:p><w:pPr><w:pStyle w:val=\"P01\"/></w:pPr>") +
         (pageBreak ? "<w:r><w:br w:type=\"page\"/></w:r>" : "") + "<w:r><w:t>" + team +
         "</w:t></w:r></w:p>\r\n"
         "<w:p><w:pPr><w:pStyle "
         "w:val=\"P0A\"/></w:pPr><w:r><w:t>競技会名：県選手権</w:t></w:r></w:p>\r\n"
         "<w:p><w:pPr><w:pStyle w:val=\"P0A\"/></w:pPr><w:r><w:t>期　　日：2025/05/03 - 2025/05/04"
         "</w:t></w:r></w:p>\r\n"
         "<w:p><w:pPr><w:pStyle "
         "w:val=\"P0A\"/></w:pPr><w:r><w:t>競技場名：県営競技場</w:t></w:r></w:p>\r\n"
         "<w:tbl><w:tblPr><w:tblStyle w:val=\"T01\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
         "<w:tblLayout w:type=\"fixed\"/></w:tblPr>\r\n"
         "<w:tblGrid><w:gridCol w:w=\"5020\"/><w:gridCol w:w=\"53\"/><w:gridCol w:w=\"5020\"/>"
         "</w:tblGrid>\r\n"
         "<w:tr>\r\n"
         "<w:tc><w:tcPr><w:noWrap/></w:tcPr>\r\n" +
         kInnerStart;
}

std::string Heading(const std::string& text) {
  return "<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"10\"/><w:noWrap/></w:tcPr><w:p><w:pPr>"
         "<w:pStyle w:val=\"P02\"/></w:pPr><w:r><w:t>" +
         text + "</w:t></w:r></w:p></w:tc></w:tr>\r\n";
}

std::string P(const std::string& style, const std::string& text) {
  return "<w:p><w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr><w:r><w:t>" + text +
         "</w:t></w:r></w:p>";
}

std::string C(int span, const std::string& content) {
  return "<w:tc><w:tcPr><w:gridSpan w:val=\"" + std::to_string(span) + "\"/><w:noWrap/></w:tcPr>" +
         content + "</w:tc>";
}

constexpr const char* kEmpty = "<w:tc><w:p><w:pPr><w:pStyle w:val=\"P05\"/></w:pPr></w:p></w:tc>";

class ResultsByAffiliationTest : public AffiliationTest {
 protected:
  void SetUp() override {
    AffiliationTest::SetUp();
    Property("期日2", "2025/05/04");
  }
};

// Two affiliations, the first ending in its left column: its page is finished with the gap cell
// and an empty right cell (a paragraph, no table without rows), the second starts a new page
// whose head holds the page break; the first head has none; the last page, also ending in its
// left column, gets its two empty cells.
TEST_F(ResultsByAffiliationTest, PagesOfTwoAffiliations) {
  OutEvent e;
  e.wind = true;
  const int32_t ev = AddEvent(e);
  Track(ev, 0, 1, 1, "山田 太郎", "東高", 1052, 1, "", "2");
  Track(ev, 0, 1, 2, "鈴木　一郎", "西高", 1060, 2, "", "3");
  Wind(ev, 0, 1, 12);
  const std::string row1 = "<w:tr>" + std::string(kEmpty) + C(2, P("P05", "鈴木 一郎")) +
                           C(1, P("P05", "3")) + C(2, P("P03", "1組-")) + C(1, P("P03", "2")) +
                           C(2, P("P05", "(2)")) + C(1, P("P0A", "10秒60 +1.2m")) + "</w:tr>\r\n";
  const std::string row2 = "<w:tr>" + std::string(kEmpty) + C(2, P("P05", "山田 太郎")) +
                           C(1, P("P05", "2")) + C(2, P("P03", "1組-")) + C(1, P("P03", "1")) +
                           C(2, P("P05", "(1)")) + C(1, P("P0A", "10秒52 +1.2m")) + "</w:tr>\r\n";
  const std::string expected = Head("西高", false) + Heading("一般男子 100m 予選") + row1 +
                               "</w:tbl>\r\n<w:p/>\r\n</w:tc>\r\n" + kGap +
                               "<w:tc><w:p/></w:tc>\r\n</w:tr>\r\n</w:tbl>\r\n" +
                               Head("東高", true) + Heading("一般男子 100m 予選") + row2 +
                               "</w:tbl>\r\n<w:p/>\r\n</w:tc>\r\n" + kGap + kGap +
                               "</w:tr>\r\n</w:tbl>\r\n";
  const std::string body = AffiliationBody(Frm9470::kResult);
  EXPECT_EQ(Inner(body), expected);
  EXPECT_TRUE(WellFormed(body));
}

// The need of a heading: 28 with an individual first row, 50 with a relay; the column holds 775.
// Heights are 65 after the head and go up by 14 (line) and 36 (relay), so 747 and 749 are the
// heights next to the edge that a list reaches.
TEST_F(ResultsByAffiliationTest, AHeadingThatDoesNotFitStartsTheRightColumn) {
  struct Case {
    int relays, individuals;  // rows of the two events before the heading
    bool relayNext;
    bool moves;
    int height;  // where the heading comes
  } cases[] = {
      {3, 39, false, false, 747},  // 747 + 28 = 775
      {5, 34, false, true, 749},
      {2, 40, true, false, 725},  // 725 + 50 = 775
      {4, 35, true, true, 727},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    Transaction tx(db_);
    db_.ExecScript(
        "DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_エントリー];"
        " DELETE FROM [マスタ_Rエントリー]; DELETE FROM [マスタ_トラック記録];");
    OutEvent relay;
    relay.kind = 1;
    relay.name = "4×100mR";
    relay.heats0 = 1;
    const int32_t r = AddEvent(relay);
    for (int i = 0; i < c.relays; ++i) Relay(r, 0, 1, i + 1, "東高", "東高", {}, 4000 + i, i + 1);
    OutEvent e;
    e.heats0 = 6;
    const int32_t ev = AddEvent(e);
    for (int i = 0; i < c.individuals; ++i) {
      Track(ev, 0, i / 8 + 1, i % 8 + 1, "選手" + std::to_string(i), "東高", 1100 + i, i % 8 + 1);
    }
    OutEvent next;
    next.kind = c.relayNext ? 1 : 0;
    next.name = "次";
    const int32_t n = AddEvent(next);
    if (c.relayNext) {
      Relay(n, 0, 1, 1, "東高", "東高", {}, 4500);
    } else {
      Track(n, 0, 1, 1, "次の人", "東高", 1200);
    }
    tx.Commit();
    const std::string body = AffiliationBody(Frm9470::kResult);
    const std::string switched = "</w:tbl>\r\n<w:p/>\r\n</w:tc>\r\n" + std::string(kGap) +
                                 "<w:tc><w:tcPr><w:noWrap/></w:tcPr>\r\n" + kInnerStart +
                                 Heading("一般男子 次 予選");
    const size_t at = body.find(Heading("一般男子 次 予選"));
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(body.find(switched) != std::string::npos, c.moves);
    if (!c.moves) {
      EXPECT_EQ(body.substr(at - 9, 9), "</w:tr>\r\n");
    }
    // The right column in use at the end needs no filler; the left one gets gap and right cell.
    EXPECT_EQ(Count(body, kGap), c.moves ? 1 : 2);
    EXPECT_TRUE(WellFormed(body));
  }
}

// The frame itself, at the height no list reaches: 748 + 28 runs past 775 and moves on.
TEST_F(ResultsByAffiliationTest, TheFrameMovesOnPast775) {
  for (double h : {747.0, 748.0}) {
    std::string out;
    Frm9470::KaiFrame frame(out, "5000", {"大会", "5/3", "競技場"});
    frame.NewAffiliation("東高");
    out.clear();
    frame.height = h;
    frame.MakeRoom(28);
    if (h == 747.0) {
      EXPECT_EQ(out, "");
      EXPECT_EQ(frame.column, 1);
      EXPECT_EQ(frame.height, 747.0);
    } else {
      EXPECT_EQ(out,
                "</w:tbl>\r\n<w:p/>\r\n</w:tc>\r\n" + std::string(kGap) +
                    "<w:tc><w:tcPr><w:noWrap/></w:tcPr>\r\n"
                    "<w:tbl><w:tblPr><w:tblStyle w:val=\"T03\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
                    "<w:tblLayout w:type=\"fixed\"/></w:tblPr>\r\n"
                    "<w:tblGrid><w:gridCol w:w=\"5000\"/></w:tblGrid>\r\n");
      EXPECT_EQ(frame.column, 2);
      EXPECT_EQ(frame.height, 65.0);
      // From the right column the next move is a new page under the same head.
      out.clear();
      frame.height = 770;
      frame.MakeRoom(14);
      EXPECT_EQ(out.rfind("</w:tbl>\r\n<w:p/>\r\n</w:tc>\r\n</w:tr>\r\n</w:tbl>\r\n<w:p>", 0), 0u);
      EXPECT_NE(out.find("<w:r><w:br w:type=\"page\"/></w:r><w:r><w:t>東高</w:t></w:r>"),
                std::string::npos);
      EXPECT_EQ(frame.column, 3);
    }
  }
}

// A relay team's line, then two lines of runners for legs 1-2 and 3-4 taken from the running
// orders (not the member numbers); a leg nobody runs stays empty.
TEST_F(ResultsByAffiliationTest, RelayRunnersByLeg) {
  OutEvent relay;
  relay.kind = 1;
  relay.name = "4×100mR";
  const int32_t r = AddEvent(relay);
  Relay(r, 0, 1, 3, "東高Ａ", "東高",
        {{"補欠", "1", std::nullopt}, {"二走", "2", 2}, {"一走", "3", 1}, {"四走", "1", 4}}, 4312,
        2);
  const std::string body = AffiliationBody(Frm9470::kResult);
  auto runner = [](const std::string& text, int span) {
    return "<w:tc><w:tcPr><w:gridSpan w:val=\"" + std::to_string(span) +
           "\"/><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P0B\"/></w:pPr><w:r><w:t>" +
           text + "</w:t></w:r></w:p></w:tc>";
  };
  auto line = [&](const std::string& n1, const std::string& g1, const std::string& n2,
                  const std::string& g2) {
    return "<w:tr>" + runner("", 2) + runner(n1, 1) + runner(g1, 1) + runner("-", 1) +
           runner(n2, 3) + runner(g2, 1) + runner("", 1) + "</w:tr>\r\n";
  };
  const std::string team = "<w:tr>" + std::string(kEmpty) + C(3, P("P05", "東高Ａ")) +
                           C(2, P("P03", "1組-")) + C(1, P("P03", "2")) + C(2, P("P05", "(1)")) +
                           C(1, P("P0A", "43秒12")) + "</w:tr>\r\n";
  const std::string expected = Heading("一般男子 4×100mR 予選") + team +
                               line("一走", "3", "二走", "2") + line("", "", "四走", "1");
  EXPECT_NE(body.find(expected), std::string::npos) << Inner(body);
  EXPECT_TRUE(WellFormed(body));
}

// Road events have no heat cell text; the cell still ends with a paragraph (a cell without one
// is refused), and the time is written in the road form.
TEST_F(ResultsByAffiliationTest, RoadHeatCellHoldsAnEmptyParagraph) {
  OutEvent e;
  e.name = "ハーフマラソン";
  e.time_display = 3;
  const int32_t ev = AddEvent(e);
  Track(ev, 0, 1, 1, "走者", "東高", 13512);
  const std::string body = AffiliationBody(Frm9470::kResult);
  EXPECT_NE(body.find(C(1, P("P05", "")) + C(2, "<w:p/>") + C(1, P("P03", "1"))),
            std::string::npos);
  EXPECT_NE(body.find(P("P0A", "1時間35分12秒")), std::string::npos);
}

// pmbytNoDNS 1 leaves out the statuses shown from 4 on (棄権, 欠場); 0 and 2 list everybody.
TEST_F(ResultsByAffiliationTest, NoDnsLeavesOutWithdrawnAndAbsent) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Track(ev, 0, 1, 1, "完走", "東高", 1100);
  Track(ev, 0, 1, 2, "失格者", "東高", std::nullopt, std::nullopt, "失格");
  Track(ev, 0, 1, 3, "棄権者", "東高", std::nullopt, std::nullopt, "棄権");
  Track(ev, 0, 1, 4, "欠場者", "東高", std::nullopt, std::nullopt, "欠場");
  struct Case {
    int noDNS;
    bool withdrawnListed;
  } cases[] = {{0, true}, {1, false}, {2, true}};
  for (const Case& c : cases) {
    const std::string body = AffiliationBody(Frm9470::kResult, c.noDNS);
    EXPECT_NE(body.find("完走"), std::string::npos) << c.noDNS;
    EXPECT_NE(body.find(P("P0A", "失格")), std::string::npos) << c.noDNS;
    EXPECT_EQ(body.find("棄権者") != std::string::npos, c.withdrawnListed) << c.noDNS;
    EXPECT_EQ(body.find("欠場者") != std::string::npos, c.withdrawnListed) << c.noDNS;
    // Rows in the order of their status: none, 失格, 棄権, 欠場.
    if (c.withdrawnListed) {
      EXPECT_LT(body.find("失格者"), body.find("棄権者"));
      EXPECT_LT(body.find("棄権者"), body.find("欠場者"));
    }
  }
}

// Headings name the ranking group in brackets; field rows of a file of the 2006 schema carry no
// group, so their heading has none. The field mark is right-aligned in five places.
TEST_F(ResultsByAffiliationTest, GroupInTheHeadingExceptForFieldRowsOfOldFiles) {
  OutEvent f;
  f.kind = 2;
  f.name = "走幅跳";
  f.wind = true;
  const int32_t fe = AddEvent(f);
  Field(fe, 1, "跳人", "東高", 725, 0, std::nullopt, std::nullopt, "", std::string("高校"));
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Track(ev, 0, 1, 1, "走人", "東高", 1100, 1, "", "", std::string("高校"));
  struct Case {
    const char* schema;
    const char* fieldHeading;
  } cases[] = {{"2010/01/01", "一般男子 走幅跳(高校) 決勝"},
               {"2006/01/26", "一般男子 走幅跳 決勝"}};
  for (const Case& c : cases) {
    SchemaVersion = c.schema;
    const std::string body = AffiliationBody(Frm9470::kResult);
    EXPECT_NE(body.find(Heading(c.fieldHeading)), std::string::npos) << c.schema;
    EXPECT_NE(body.find(Heading("一般男子 100m(高校) 予選")), std::string::npos) << c.schema;
    EXPECT_NE(body.find("<w:t xml:space=\"preserve\"> 7m25  0.0m</w:t>"), std::string::npos);
  }
}

// An affiliation stored as blanks shows as "" on a page of its own, inside its tables.
TEST_F(ResultsByAffiliationTest, ABlankAffiliationGetsAPageToo) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Track(ev, 0, 1, 1, "無所属", "  ", 1100);
  Track(ev, 0, 1, 2, "所属あり", "東高", 1120, 2);
  const std::string body = AffiliationBody(Frm9470::kResult);
  EXPECT_EQ(Inner(body).rfind(Head("", false) + Heading("一般男子 100m 予選"), 0), 0u);
  EXPECT_EQ(Count(body, "<w:pStyle w:val=\"P01\"/>"), 2);
  EXPECT_TRUE(WellFormed(body));
}

// A row is a relay team by its kind, not by an empty name: a slot whose name was cleared stays an
// individual line, without runner lines.
TEST_F(ResultsByAffiliationTest, AnIndividualWithoutANameIsNoRelay) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Track(ev, 0, 1, 1, "", "東高", 1100);
  const std::string body = AffiliationBody(Frm9470::kResult);
  EXPECT_EQ(Count(body, "P0B"), 0);
  EXPECT_NE(body.find(C(2, P("P05", "")) + C(1, P("P05", ""))), std::string::npos);
}

// The chosen affiliations are bound values: a name with a quote is listed, the others are not.
TEST_F(ResultsByAffiliationTest, ChosenAffiliationsWithAQuote) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Track(ev, 0, 1, 1, "一人", "O'Brien AC", 1100);
  Track(ev, 0, 1, 2, "二人", "東高", 1110, 2);
  Track(ev, 0, 1, 3, "三人", "西高", 1120, 3);
  SelectedTeams = {"O'Brien AC", "", "西高", ""};
  Frm9470::Params p;
  p.pmstrSelTeam = {"東高"};  // replaced by the choice
  Frm9470::Writer w(db_, p);
  std::string body;
  ASSERT_TRUE(w.MakeXML_document(body));
  EXPECT_EQ(w.Parameters().pmstrSelTeam, (std::vector<std::string>{"O'Brien AC", "西高"}));
  EXPECT_NE(body.find("<w:t>Ｏ’Ｂｒｉｅｎ　ＡＣ</w:t>"), std::string::npos);
  EXPECT_NE(body.find("三人"), std::string::npos);
  EXPECT_EQ(body.find("二人"), std::string::npos);
}

}  // namespace
}  // namespace ryvale::test
