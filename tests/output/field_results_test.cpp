// Field results: rows by ranking group and provisional rank (or in trial order), marks with wind
// and the official mark, status words and remarks, page breaks.

#include <gtest/gtest.h>

#include "output/output_fixture.h"

namespace ryvale::test {
namespace {

class FieldResultsTest : public OutputTest {
 protected:
  int32_t Field(bool wind) {
    OutEvent e;
    e.kind = 2;
    e.name = "走幅跳";
    e.heats0 = e.lanes0 = 0;
    e.wind = wind;
    e.time_display = 0;
    return AddEvent(e);
  }
  void Row(int32_t ev, int order, const std::string& name, std::optional<int> mark,
           std::optional<int> wind, const std::string& group, const std::string& status = "",
           const std::string& remark = "", std::optional<int> official = std::nullopt) {
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属], [集計部門],"
        " [記録], [風], [公認記録], [公認風], [失格棄権], [備考]) VALUES (?, ?, ?, ?, '東高', ?, ?, ?,"
        " ?, ?, ?, ?)",
        ev, order, 100 + order, name, group, mark, wind, official, official ? std::optional<int>(5) : std::nullopt,
        status.empty() ? std::optional<std::string>() : std::optional<std::string>(status), remark);
  }
};

TEST_F(FieldResultsTest, GroupsRanksMarksAndRemarks) {
  int32_t ev = Field(true);
  Row(ev, 1, "一郎", 700, 12, "高校");
  Row(ev, 2, "二郎", 755, 0, "高校", "", "大会新", 740);
  Row(ev, 3, "三郎", 690, -3, "一般");
  Row(ev, 4, "四郎", std::nullopt, std::nullopt, "一般", "", "試技なし");
  Row(ev, 5, "五郎", std::nullopt, std::nullopt, "一般", "欠場");
  Frm9460::Params p;
  std::string out = Frm9460::Writer(db_, p).OutResult4ForTesting(ev, false, 0);
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  // Two groups with headings; within a group by rank: 二郎 (7m55) before 一郎.
  EXPECT_EQ(Count(out, "<w:pStyle w:val=\"P02\"/>"), 2);
  EXPECT_LT(out.find("二郎"), out.find("一郎"));
  EXPECT_NE(out.find("<w:t xml:space=\"preserve\"> 7m55  0.0</w:t>"), std::string::npos);
  EXPECT_NE(out.find("<w:t xml:space=\"preserve\"> 7m00 +1.2</w:t>"), std::string::npos);
  EXPECT_NE(out.find("<w:t xml:space=\"preserve\"> 6m90 -0.3</w:t>"), std::string::npos);
  EXPECT_NE(out.find("<w:t>公認 7m40 +0.5大会新</w:t>"), std::string::npos);
  EXPECT_EQ(out.find("四郎"), std::string::npos);  // neither mark nor status: not listed
  EXPECT_NE(out.find("<w:t>欠場</w:t>"), std::string::npos);
  EXPECT_NE(out.find("<w:t>[ 1]</w:t>"), std::string::npos);
  // In trial order: one group, no heading, rows by trial order.
  out = Frm9460::Writer(db_, p).OutResult4ForTesting(ev, true, 0);
  EXPECT_EQ(Count(out, "<w:pStyle w:val=\"P02\"/>"), 0);
  EXPECT_LT(out.find("一郎"), out.find("二郎"));
}

TEST_F(FieldResultsTest, PageBreaksAndNoWind) {
  int32_t ev = Field(false);
  for (int i = 1; i <= 3; ++i) Row(ev, i, "選手" + std::to_string(i), 600 + i, 10, "");
  Frm9460::Params p;
  Frm9460::Writer w(db_, p);
  // 750 + 20 + 14 > 775: the heading opens a new page.
  std::string out = w.OutResult4ForTesting(ev, false, 750);
  EXPECT_NE(out.find("<w:pStyle w:val=\"P01\"/></w:pPr><w:r><w:br w:type=\"page\"/></w:r>"),
            std::string::npos);
  EXPECT_DOUBLE_EQ(w.msngPageFill, 20 + 3 * 14 + 3);
  EXPECT_EQ(out.find("+1.0"), std::string::npos);  // no wind without wind measurement
  // A row that passes the page starts a new outer table; the count restarts at 15.
  Frm9460::Writer w2(db_, p);
  out = w2.OutResult4ForTesting(ev, false, 720);  // 720 + 20 = 740; rows at 754, 768, 782
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  EXPECT_EQ(Count(out, "<w:tblStyle w:val=\"T01\"/>"), 2);
  // Ranked by mark: 3, 2, then 1 on the new page.
  EXPECT_LT(out.find("選手２"), out.find("<w:br w:type=\"page\"/>"));
  EXPECT_LT(out.find("<w:br w:type=\"page\"/>"), out.find("選手１"));
  EXPECT_DOUBLE_EQ(w2.msngPageFill, 15 + 3);
}

TEST_F(FieldResultsTest, ResultsDocumentOfAFieldEvent) {
  int32_t ev = Field(true);
  Row(ev, 1, "一郎", 700, 12, "");
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kResult;
  p.pmlngEventID = ev;
  p.pmlngRound = 2;
  p.pmstrTitle = "競技結果";
  const std::string body = Body(p);
  ASSERT_TRUE(WellFormed(body));
  EXPECT_NE(body.find("競技結果"), std::string::npos);
  EXPECT_NE(body.find("一郎"), std::string::npos);
}

}  // namespace
}  // namespace ryvale::test
