// The entry confirmation list: a block per competitor (bib, reading over the name, grade, then
// the events in the colour of their sex), four columns a page, small affiliations stacked on one
// page, a counts line under every affiliation's name.

#include <gtest/gtest.h>

#include "output/affiliation_fixture.h"

namespace ryvale::test {
namespace {

constexpr const char* kEmpty = "<w:tc><w:p><w:pPr><w:pStyle w:val=\"P05\"/></w:pPr></w:p></w:tc>";

std::string P(const std::string& style, const std::string& text) {
  return "<w:p><w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr><w:r><w:t>" + text +
         "</w:t></w:r></w:p>";
}

std::string C(const std::string& content, int span = 0) {
  return std::string("<w:tc><w:tcPr>") +
         (span ? "<w:gridSpan w:val=\"" + std::to_string(span) + "\"/>" : "") +
         "<w:noWrap/></w:tcPr>" + content + "</w:tc>";
}

// The affiliation names (P01 heads) of each page, in order.
std::vector<std::vector<std::string>> HeadsByPage(const std::string& body) {
  std::vector<std::vector<std::string>> pages(1);
  const std::string head = "<w:pStyle w:val=\"P01\"/></w:pPr><w:r><w:t>";
  const std::string pb = "<w:br w:type=\"page\"/>";
  size_t at = 0;
  while (true) {
    const size_t h = body.find(head, at), b = body.find(pb, at);
    if (h == std::string::npos && b == std::string::npos) break;
    if (b < h) {
      pages.emplace_back();
      at = b + pb.size();
    } else {
      const size_t e = body.find("</w:t>", h);
      pages.back().push_back(body.substr(h + head.size(), e - h - head.size()));
      at = e;
    }
  }
  return pages;
}

class EntryCheckListTest : public AffiliationTest {
 protected:
  int32_t Event(const std::string& division, const std::string& name) {
    OutEvent e;
    e.division = division;
    e.name = name;
    e.heats0 = 20;
    return AddEvent(e);
  }
  // One entry slot of a competitor.
  void Entry(int32_t event, int slot, int bib, const std::string& name, const std::string& team,
             const std::string& kana = "", const std::string& grade = "") {
    AddEntry(event, 0, {slot / 8 + 1, slot % 8 + 1, bib, name, kana, grade, team, "", "", ""});
  }
};

// A competitor's block: the bib, the reading small over the name, the grade, then one line per
// event, blue for men, red for women, green for both or neither.
TEST_F(EntryCheckListTest, ABlockAndItsColours) {
  const int32_t men = Event("一般男子", "100m");
  const int32_t women = Event("一般女子", "100m");
  const int32_t both = Event("男女混合", "リレー");
  const int32_t neither = Event("一般", "砲丸投");
  for (int32_t ev : {men, women, both, neither})
    Entry(ev, 0, 7, "山田　花子", "東高", "やまだ はなこ", "2");
  const std::string body = AffiliationBody(Frm9470::kCheck);
  auto line = [](const std::string& style, const std::string& text) {
    return "<w:tr>" + std::string(kEmpty) + C(P(style, text), 3) + "</w:tr>";
  };
  const std::string block =
      "<w:tr>" + C(P("P04", "7")) + C(P("P05R", "ヤマダ ハナコ") + P("P05_10G", "山田 花子")) +
      C(P("P05", "2")) + kEmpty + "</w:tr>" + line("P05_BLU", "一般男子 100m") +
      line("P05_RED", "一般女子 100m") + line("P05_GRE", "男女混合 リレー") +
      line("P05_GRE", "一般 砲丸投") + "\r\n";
  EXPECT_NE(body.find(block), std::string::npos) << Inner(body);
  EXPECT_NE(body.find(P("P02", "県選手権[2025/05/03 県営競技場]") + "\r\n" + P("P01", "東高") +
                      "\r\n" + P("P0A", "個人種目:4 リレー種目:0")),
            std::string::npos);
  EXPECT_TRUE(WellFormed(body));
}

// Affiliations with few entry rows share a page: with at most 2 rows 7 heads on the first page
// and 8 on later ones, with at most 4 rows 3 and 4, with at most 8 rows 1 and 2; more rows start
// a page each. Stacked heads have no header line and no page break.
TEST_F(EntryCheckListTest, SmallAffiliationsAreStacked) {
  struct Case {
    int rows, affiliations;
    std::vector<size_t> perPage;
  } cases[] = {
      {2, 20, {7, 8, 5}}, {1, 9, {7, 2}}, {4, 10, {3, 4, 3}}, {5, 5, {1, 2, 2}}, {9, 3, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    Transaction tx(db_);
    db_.ExecScript("DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_エントリー];");
    const int32_t ev = Event("一般男子", "100m");
    int bib = 1;
    for (int a = 0; a < c.affiliations; ++a) {
      for (int r = 0; r < c.rows; ++r, ++bib) {
        Entry(ev, bib, bib, "選手" + std::to_string(bib), "高校" + std::to_string(10 + a));
      }
    }
    tx.Commit();
    const std::string body = AffiliationBody(Frm9470::kCheck);
    const auto pages = HeadsByPage(body);
    std::vector<size_t> perPage;
    for (const auto& p : pages) perPage.push_back(p.size());
    EXPECT_EQ(perPage, c.perPage);
    // A header line opens every page, and only a page.
    EXPECT_EQ(Count(body, "<w:pStyle w:val=\"P02\"/>"), static_cast<int>(c.perPage.size()));
    EXPECT_TRUE(WellFormed(body));
  }
}

// A block is one competitor of one affiliation: the same name in two affiliations (an entrant of
// one school running in another's relay team) gives a block under each, and the same name with
// another bib is another competitor.
TEST_F(EntryCheckListTest, OneNameInTwoAffiliationsMakesTwoBlocks) {
  const int32_t ev = Event("一般男子", "100m");
  Entry(ev, 0, 1, "山田 太郎", "Ａ高");
  Entry(ev, 1, 5, "山田 太郎", "Ｂ高");
  Entry(ev, 2, 6, "山田 太郎", "Ｂ高");
  const std::string body = AffiliationBody(Frm9470::kCheck);
  const auto pages = HeadsByPage(body);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (std::vector<std::string>{"Ａ高", "Ｂ高"}));
  EXPECT_EQ(Count(body, "<w:t>山田 太郎</w:t>"), 3);
  EXPECT_LT(body.find("<w:t>Ｂ高</w:t>"), body.find("<w:t>5</w:t>"));
  // Ｂ高 is stacked under Ａ高: Ａ高's row of columns ends (a paragraph in every cell, the unused
  // columns empty), and Ｂ高's head follows without header line or page break.
  const std::string gap = "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc>\r\n";
  const std::string filler = gap + "<w:tc><w:p/></w:tc>\r\n";
  EXPECT_NE(body.find("</w:tr>\r\n</w:tbl>\r\n<w:p/>\r\n</w:tc>\r\n" + filler + filler + filler +
                      "</w:tr>\r\n</w:tbl>\r\n" + P("P01", "Ｂ高") + "\r\n" +
                      P("P0A", "個人種目:2 リレー種目:0") + "\r\n<w:tbl>"),
            std::string::npos);
  EXPECT_TRUE(WellFormed(body));
}

// Entries without an affiliation are listed as the affiliation "" (not dropped), and its counts
// are of the rows that have none, not of every row.
TEST_F(EntryCheckListTest, NoAffiliationIsListedAndCountedApart) {
  const int32_t ev = Event("一般男子", "100m");
  Entry(ev, 0, 1, "所属あり", "東高");
  Entry(ev, 1, 2, "所属あり二", "東高");
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
      " [競技者名]) VALUES (?, 0, 1, 3, 3, '無所属')",
      ev);
  const std::string body = AffiliationBody(Frm9470::kCheck);
  EXPECT_NE(body.find("無所属"), std::string::npos);
  EXPECT_NE(body.find(P("P01", "") + "\r\n" + P("P0A", "個人種目:1 リレー種目:0")),
            std::string::npos);
  EXPECT_NE(body.find(P("P01", "東高") + "\r\n" + P("P0A", "個人種目:2 リレー種目:0")),
            std::string::npos);
  Frm9470::Writer w(db_, {});
  EXPECT_EQ(w.ShumokuCount(""), "個人種目:1 リレー種目:0");
}

// Relay runners are listed under the relay team's aggregation affiliation, with the relay among
// their events; blocks run down four columns and then onto a new page under the same head.
TEST_F(EntryCheckListTest, ColumnsThenPagesOfOneAffiliation) {
  Transaction tx(db_);
  const int32_t ev = Event("一般男子", "100m");
  for (int i = 0; i < 101; ++i) Entry(ev, i, i + 1, "選手" + std::to_string(i + 1), "東高");
  OutEvent relay;
  relay.kind = 1;
  relay.name = "リレー";
  const int32_t r = AddEvent(relay);
  Relay(r, 0, 1, 1, "東高 Ａ", "東高", {{"選手1", "", 1, 1}, {"走者", "", 2}}, std::nullopt);
  tx.Commit();
  const std::string body = AffiliationBody(Frm9470::kCheck);
  // 51 after the head, 28 a block: 25 blocks a column, 100 a page; the second page's row has
  // its one column and empty cells for the three others.
  EXPECT_EQ(Count(body, "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc>"), 6);
  EXPECT_EQ(Count(body, "<w:tc><w:p/></w:tc>"), 3);
  const auto pages = HeadsByPage(body);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1], std::vector<std::string>{"東高"});
  EXPECT_NE(body.find(P("P0A", "個人種目:101 リレー種目:1")), std::string::npos);
  // 選手1 runs the relay too: one block with both events.
  EXPECT_NE(body.find(P("P05_BLU", "一般男子 100m") + "</w:tc></w:tr><w:tr>" + kEmpty +
                      "<w:tc><w:tcPr><w:gridSpan w:val=\"3\"/><w:noWrap/></w:tcPr>" +
                      P("P05_BLU", "一般男子 リレー")),
            std::string::npos);
  EXPECT_TRUE(WellFormed(body));
}

}  // namespace
}  // namespace ryvale::test
