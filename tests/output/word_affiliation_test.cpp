// The by-affiliation .doc writer: the affiliation filter, golden bodies of both lists, and the
// page model of its page heads and columns.

#include <gtest/gtest.h>

#include "output/word_fixture.h"

namespace ryvale::test {
namespace {

class WordAffiliationTest : public WordWriterTest {
 protected:
  void SetUp() override {
    WordWriterTest::SetUp();
    SetProperty("競技会名", "第1回 記録会");
    SetProperty("期日1", "2025/05/03");
    SetProperty("期日2", "2025/05/04");
    SetProperty("競技場名", "県営<競技場>");
    OutEvent sprint;
    sprint.heats0 = 2;
    sprint.lanes0 = 2;
    sprint.wind = true;
    sprint.time0 = "10:00";
    sprint.date0 = "05/03";
    sprint_ = AddEvent(sprint);
    AddResult(sprint_, 0, 1, 1, 1, 1065, "", "", "山田 太郎", "A高");
    AddResult(sprint_, 0, 1, 2, std::nullopt, std::nullopt, "欠場", "", "鈴木 一郎", "O'Brien高");
    AddResult(sprint_, 0, 2, 1, 1, 1071, "", "大会新", "佐藤 次郎", "A高");
    AddResult(sprint_, 0, 2, 2, 2, 1102, "", "", "高橋 三郎", "Ｏ'Brien高 ");
    AddWind(sprint_, 0, 1, 12);
    OutEvent relay;
    relay.kind = 1;
    relay.name = "4x100mR";
    relay.lanes0 = 1;
    relay_ = AddEvent(relay);
    AddRelay(relay_, 0, 1, 1, "A高 A", 500);
    db_.Execute("UPDATE [マスタ_Rエントリー] SET [集計所属名] = 'A高'");
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
        " [着順], [記録]) VALUES (?, 0, 1, 1, 1, 1, 4210)",
        relay_);
    OutEvent jump;
    jump.kind = 2;
    jump.name = "走幅跳";
    jump.heats0 = jump.lanes0 = 0;
    jump.wind = true;
    jump.date2 = "05/04";
    jump_ = AddEvent(jump);
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [学年], "
        "[所属],"
        " [記録], [風]) VALUES (?, 3, 301, '伊藤 四郎', '2', 'A高', 705, -3)",
        jump_);
  }
  std::string Results(const std::vector<std::string>& teams, int noDns = 0) {
    Frm6110::Params p;
    p.pmbytNoDNS = noDns;
    Frm6110::Writer w(db_, p);
    std::string body;
    EXPECT_TRUE(w.OutResult(Frm6110::TeamFilter(teams), body));
    return body;
  }
  std::string Entries(const std::vector<std::string>& teams) {
    Frm6110::Writer w(db_, {});
    std::string body;
    EXPECT_TRUE(w.OutEntry(Frm6110::TeamFilter(teams), body));
    return body;
  }
  int32_t sprint_ = 0, relay_ = 0, jump_ = 0;
};

TEST_F(WordAffiliationTest, TeamFilterTakesTheNamedAffiliations) {
  struct Case {
    std::vector<std::string> selected, filter;
  } cases[] = {
      {{"A", "", "B", ""}, {"A", "B"}},
      {{"", "A", "B"}, {}},  // element 0 empty: every affiliation
      {{}, {}},
      {{"O'Brien高"}, {"O'Brien高"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Frm6110::TeamFilter(c.selected), c.filter);
}

TEST_F(WordAffiliationTest, ResultsGolden) { ExpectGolden("team_results.htm", Results({""})); }

TEST_F(WordAffiliationTest, EntriesGolden) { ExpectGolden("team_entries.htm", Entries({""})); }

TEST_F(WordAffiliationTest, FilterAndLeaveOut) {
  // A name with a quote matches exactly, bound as it is; the other affiliations stay out.
  std::string body = Results({"O'Brien高", ""});
  EXPECT_EQ(Count(body, "<p class=clsShmk>"), 1);
  EXPECT_NE(body.find("欠場"), std::string::npos);
  // Without withdrawn and absent results the one of O'Brien高 goes, and so does its page.
  body = Results({"O'Brien高"}, 1);
  EXPECT_EQ(Count(body, "<p class=clsShmk>"), 0);
  EXPECT_EQ(body,
            "<body lang=JA style='tab-interval:42.0pt;text-justify-trim:punctuation'>\r\n"
            "</body>\r\n");
  // Every affiliation: "O'Brien高" and "Ｏ'Brien高 " are one affiliation (width and outer
  // spaces aside) and come one after the other: two pages, the second's head closing the first.
  body = Results({""});
  EXPECT_EQ(Count(body, "<p class=clsShmk>"), 2);
  EXPECT_EQ(Count(body, Frm6100::kPageBreak), 1);
  EXPECT_EQ(Count(body, "<table"), Count(body, "</table>"));
}

TEST_F(WordAffiliationTest, ColumnsAndPagesOfALongList) {
  // 60 results of one affiliation: 65 after the head, 14 for the heading, 14 a row: the left
  // column takes the heading and 49 rows (65 + 14 + 49 x 14 = 765), the right one the rest.
  OutEvent e;
  e.heats0 = 60;
  e.lanes0 = 1;
  const int32_t ev = AddEvent(e);
  for (int h = 1; h <= 60; ++h) AddResult(ev, 0, h, 1, 1, 1100 + h, "", "", "選手", "Z高");
  const std::string body = Results({"Z高"});
  EXPECT_EQ(Count(body, Frm6100::kColumnBreak), 1);
  EXPECT_EQ(Count(body, Frm6100::kPageBreak), 0);
  EXPECT_EQ(RowsPerTable(body), std::vector<int>({1 + 49, 11}));
}

}  // namespace
}  // namespace ryvale::test
