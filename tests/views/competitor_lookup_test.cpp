#include "views/competitor_lookup.h"

#include <gtest/gtest.h>

#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

class CompetitorLookupTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    db_.Execute("INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称]) VALUES (4, '中学')");
    db_.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([ID], [マスタID], [ナンバー], [競技者名]) VALUES (50, ?, "
        "103,"
        " '後藤三郎')",
        kMaster);
    AddPerson({101, "山田太郎", "ヤマダタロウ", "3", "東高", "ヒガシコウ", "東京"});
    AddPerson({102, "無効次郎", "ムコウジロウ", "2", "西高", "ニシコウ", "大阪", true});
    AddPerson({104, "空欄四郎", nullptr, nullptr, "南高", nullptr, nullptr});
    AddPerson({201, "他校五郎", "タコウ", "1", "中学", "チュウ", "奈良"}, 4);
    // The same bib 103 again, stored later with a lower ID.
    db_.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([ID], [マスタID], [ナンバー], [競技者名]) VALUES (5, ?, "
        "103,"
        " '先頭一郎')",
        kMaster);
  }
};

TEST_F(CompetitorLookupTest, FindsTheMastersValidCompetitorByNumber) {
  views::clsCmptADO lookup;
  ASSERT_TRUE(lookup.Cmpt_Open(db_, kMaster));
  struct Case {
    const char* bib;
    bool found;
    const char* name;
    const char* kana;
    const char* team;
    const char* ken;
  } cases[] = {
      {"101", true, "山田太郎", "ヤマダタロウ", "東高", "東京"},
      {"0101", true, "山田太郎", "ヤマダタロウ", "東高", "東京"},
      {" 101 ", true, "山田太郎", "ヤマダタロウ", "東高", "東京"},
      {"103", true, "先頭一郎", "", "", ""},      // a shared bib: the lower ID
      {"104", true, "空欄四郎", "", "南高", ""},  // Null columns read as ""
      {"102", false, "", "", "", ""},             // disabled
      {"201", false, "", "", "", ""},             // another master's
      {"999", false, "", "", "", ""},
      {"", false, "", "", "", ""},
      {"   ", false, "", "", "", ""},
      {"12a", false, "", "", "", ""},
      {"101.5", false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    // A previous hit must not leak into a miss.
    lookup.Cmpt_NumberGet("101");
    lookup.Cmpt_NumberGet(c.bib);
    EXPECT_EQ(lookup.NoMatch(), !c.found) << c.bib;
    EXPECT_EQ(lookup.CmptName(), c.name) << c.bib;
    EXPECT_EQ(lookup.CmptNameKana(), c.kana) << c.bib;
    EXPECT_EQ(lookup.Team(), c.team) << c.bib;
    EXPECT_EQ(lookup.Ken(), c.ken) << c.bib;
    if (!c.found) {
      EXPECT_EQ(lookup.Grade(), "") << c.bib;
      EXPECT_EQ(lookup.TeamKana(), "") << c.bib;
      EXPECT_EQ(lookup.Number(), "") << c.bib;
    }
    EXPECT_TRUE(lookup.OutMst()) << "a lookup never sets OutMst";
  }
}

TEST_F(CompetitorLookupTest, SeesTheCompetitorsOfItsOpeningUntilOpenedAgain) {
  views::clsCmptADO lookup;
  lookup.Cmpt_NumberGet("101");
  EXPECT_TRUE(lookup.NoMatch()) << "nothing is found before an opening";
  ASSERT_TRUE(lookup.Cmpt_Open(db_, kMaster));
  // Another user adds 105 and renames 101 after the opening.
  other_.Execute(
      "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名]) VALUES (?, 105, "
      "'新人')",
      kMaster);
  other_.Execute("UPDATE [マスタ_競技者詳細] SET [競技者名] = '山田改' WHERE [ナンバー] = 101");
  lookup.Cmpt_NumberGet("105");
  EXPECT_TRUE(lookup.NoMatch());
  lookup.Cmpt_NumberGet("101");
  EXPECT_EQ(lookup.CmptName(), "山田改") << "rows of the opening are read as they are now";
  // Disabled since the opening: never found.
  other_.Execute("UPDATE [マスタ_競技者詳細] SET [無効] = 1 WHERE [ナンバー] = 104");
  lookup.Cmpt_NumberGet("104");
  EXPECT_TRUE(lookup.NoMatch());
  lookup.Cmpt_Refresh();
  lookup.Cmpt_NumberGet("105");
  EXPECT_FALSE(lookup.NoMatch());
  EXPECT_EQ(lookup.CmptName(), "新人");
  lookup.Cmpt_Close();
  lookup.Cmpt_NumberGet("105");
  EXPECT_TRUE(lookup.NoMatch());
}

TEST_F(CompetitorLookupTest, ReadsTheCompetitorOfAnEntryRow) {
  views::clsCmptADO lookup;
  ASSERT_TRUE(lookup.Cmpt_Open(db_, kMaster));
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([ID], [マスタ外3], [ナンバー3], [競技者名3], [学年3])"
      " VALUES (1, 0, 101, 'x', 'y')");
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([ID], [マスタ外], [ナンバー], [競技者名], [学年], [所属],"
      " [都道府県]) VALUES (2, 1, 101, '手入力', '2', '自校', '千葉')");
  Statement relay = db_.Prepare("SELECT * FROM [マスタ_Rエントリー] WHERE [ID] = 1");
  ASSERT_TRUE(relay.Step());
  lookup.Cmpt_Get(relay, 3);
  EXPECT_FALSE(lookup.NoMatch());
  EXPECT_FALSE(lookup.OutMst());
  EXPECT_EQ(lookup.CmptName(), "山田太郎");
  EXPECT_EQ(lookup.Grade(), "3");
  EXPECT_EQ(lookup.Team(), "") << "a runner has no affiliation of its own";
  EXPECT_EQ(lookup.Ken(), "");

  Statement typed = db_.Prepare("SELECT * FROM [マスタ_エントリー] WHERE [ID] = 2");
  ASSERT_TRUE(typed.Step());
  lookup.Cmpt_Get(typed, 0);
  EXPECT_TRUE(lookup.NoMatch());
  EXPECT_TRUE(lookup.OutMst());
  EXPECT_EQ(lookup.CmptName(), "手入力");
  EXPECT_EQ(lookup.Team(), "自校");
  EXPECT_EQ(lookup.Ken(), "千葉");
  EXPECT_EQ(lookup.CmptNameKana(), "");
}

}  // namespace
}  // namespace ryvale::test
