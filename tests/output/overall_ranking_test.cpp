// The overall ranking across heats and the prefectural-meet list: divisions two across, page
// figures, the in-cell placement beside the last heat and its refusals.

#include <gtest/gtest.h>

#include "output/output_fixture.h"

namespace ryvale::test {
namespace {

class OverallRankingTest : public OutputTest {
 protected:
  // Rows of the given divisions (one per entry of sizes), times rising.
  int32_t Round(const std::vector<std::pair<std::string, int>>& divisions, int heats = 2) {
    OutEvent e;
    e.heats0 = heats;
    e.lanes0 = 8;
    int32_t ev = AddEvent(e);
    int lane = 0, time = 1000;
    for (const auto& [div, n] : divisions) {
      for (int i = 0; i < n; ++i) {
        ++lane;
        const int heat = (lane - 1) % heats + 1;
        AddResult(ev, 0, heat, (lane - 1) / heats + 1, 1, ++time);
        db_.Execute("UPDATE [マスタ_エントリー] SET [集計部門] = ? WHERE [ID] = (SELECT MAX([ID]) FROM"
                    " [マスタ_エントリー])",
                    div);
      }
    }
    return ev;
  }
};

TEST_F(OverallRankingTest, ThreeDivisionsTwoAcross) {
  int32_t ev = Round({{"A", 2}, {"B", 2}, {"C", 2}});
  Frm9460::Params p;
  bool done = false;
  const std::string out =
      Frm9460::Writer(db_, p).OutResult3ForTesting(ev, 0, false, false, 0, 0, "部門別", &done);
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  EXPECT_TRUE(done);
  EXPECT_EQ(Count(out, "<w:tblStyle w:val=\"T03\"/>"), 3);
  EXPECT_EQ(Count(out, "<w:tblStyle w:val=\"T01\"/>"), 1);
  EXPECT_LT(out.find("【A】"), out.find("【B】"));
  EXPECT_LT(out.find("【B】"), out.find("【C】"));
  EXPECT_EQ(Count(out, "<w:gridSpan w:val=\"3\"/>"), 2);  // between the rows and at the end
}

TEST_F(OverallRankingTest, PageFillFigures) {
  int32_t ev = Round({{"A", 5}, {"B", 3}});
  Frm9460::Params p;
  bool done = false;
  Frm9460::Writer w(db_, p);
  // Block 20 + 6 x 14 = 104; 700 + 104 > 775: the heading carries the page break.
  const std::string out = w.OutResult3ForTesting(ev, 0, false, false, 0, 700, "部門別", &done);
  EXPECT_NE(out.find("<w:p><w:pPr><w:pStyle w:val=\"P01\"/></w:pPr><w:r><w:br w:type=\"page\"/></w:r>"),
            std::string::npos);
  EXPECT_DOUBLE_EQ(w.msngPageFill, 104 + 3);
}

TEST_F(OverallRankingTest, InCellPlacementAndRefusals) {
  int32_t ev = Round({{"A", 8}});
  Frm9460::Params p;
  bool done = false;
  Frm9460::Writer w(db_, p);
  // Block 20 + 9 x 14 = 146; 600 - 140 + 146 = 606.
  std::string out = w.OutResult3ForTesting(ev, 0, false, true, 140, 600, "総合", &done);
  EXPECT_TRUE(done);
  EXPECT_DOUBLE_EQ(w.msngPageFill, 606);
  EXPECT_EQ(out.find("<w:tblStyle w:val=\"T01\"/>"), std::string::npos);
  out = Frm9460::Writer(db_, p).OutResult3ForTesting(ev, 0, false, true, 140, 770, "総合", &done);
  EXPECT_FALSE(done);
  EXPECT_TRUE(out.empty());
  int32_t two = Round({{"A", 2}, {"B", 2}});
  out = Frm9460::Writer(db_, p).OutResult3ForTesting(two, 0, false, true, 140, 0, "総合", &done);
  EXPECT_FALSE(done);  // two divisions never go into a cell
  EXPECT_TRUE(out.empty());
}

TEST_F(OverallRankingTest, ExcludedDivisionAndPrefecturalList) {
  int32_t ev = Round({{"A", 2}, {"オープン", 2}});
  db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('集計除外部門', 'オープン')");
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [競技者名], [順位])"
      " VALUES (?, 9, 1, 1, '県一', 1), (?, 9, 1, 2, '県二', NULL), (?, 9, 1, 3, NULL, NULL)",
      ev, ev, ev);
  Frm9460::Params p;
  bool done = false;
  std::string out = Frm9460::Writer(db_, p).OutResult3ForTesting(ev, 0, false, false, 0, 0, "", &done);
  EXPECT_EQ(out.find("オープン"), std::string::npos);
  EXPECT_EQ(Count(out, "<w:tr><w:tc>"), 2);
  out = Frm9460::Writer(db_, p).OutResult3ForTesting(ev, 0, true, false, 0, 0, "", &done);
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  EXPECT_NE(out.find("【県大会出場】"), std::string::npos);
  EXPECT_LT(out.find("県一"), out.find("県二"));
  EXPECT_EQ(Count(out, "<w:tr><w:tc>"), 2);
}

TEST_F(OverallRankingTest, ResultsDocumentPlacesTheRankingBesideTheLastHeat) {
  int32_t ev = Round({{"", 6}}, 3);
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kResult;
  p.pmlngEventID = ev;
  p.pmlngRound = 0;
  p.pmblnSogo = true;
  const std::string body = Body(p);
  ASSERT_TRUE(WellFormed(body));
  // Three heats: heat 3 left, the overall ranking headed "総合" in the free right block.
  EXPECT_NE(body.find("<w:t>総合</w:t>"), std::string::npos);
  EXPECT_EQ(Count(body, "<w:tblStyle w:val=\"T01\"/>"), 1);
}

}  // namespace
}  // namespace ryvale::test
