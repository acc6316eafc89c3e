// Heat-building material: the heading built from the event's rounds and plan, and the list in
// qualification order.

#include <gtest/gtest.h>

#include "output/output_fixture.h"
#include "output/word_programme.h"

namespace ryvale::test {
namespace {

class HeatBuildingMaterialTest : public OutputTest {
 protected:
  int32_t Event(const std::string& division, const std::string& name, const std::string& kikaku,
                int heats1, const std::string& round1, int heats2, int place0, int plus0,
                int place1 = 0, int plus1 = 0) {
    OutEvent e;
    e.division = division;
    e.name = name;
    e.kikaku = kikaku;
    e.heats0 = 3;
    e.heats1 = heats1;
    e.lanes1 = heats1 ? 8 : 0;
    e.round1 = round1;
    e.heats2 = heats2;
    e.lanes2 = heats2 ? 8 : 0;
    int32_t ev = AddEvent(e);
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [通過着0] = ?, [通過プラス0] = ?, [通過着1] = ?,"
        " [通過プラス1] = ? WHERE [ID] = ?",
        place0, plus0, place1, plus1, ev);
    return ev;
  }
};

TEST_F(HeatBuildingMaterialTest, HeadingExamples) {
  struct Case {
    int32_t ev;
    int round;
    const char* expected;
  } cases[] = {
      {Event("一般男子", "100m", "", 2, "準決勝", 1, 2, 2), 0,
       "一般男子 100m 予選→準決勝(3組 2着+2 → 2組)番組編成資料"},
      {Event("中学男子", "110mH", "0.914m", 1, "B決勝", 1, 2, 2, 2, 2), 0,
       "中学男子 110mH[0.914m] 予選→決勝+B決勝(3組 2着+2+2着+2)番組編成資料"},
      {Event("一般男子", "100m", "", 0, "", 0, 2, 2), 0,
       "一般男子 100m 予選(3組 2着+2)番組編成資料"},
      {Event("一般男子", "100m", "", 2, "", 1, 2, 2), 0,
       "一般男子 100m 予選→ラウンド②(3組 2着+2 → 2組)番組編成資料"},
  };
  for (const Case& c : cases) {
    Frm9460::Params p;
    EXPECT_EQ(Frm9460::Writer(db_, p).OutShiryoHeadForTesting(c.ev, c.round), c.expected);
  }
}

TEST_F(HeatBuildingMaterialTest, ListInQualificationOrder) {
  int32_t ev = Event("一般男子", "100m", "", 1, "決勝", 0, 1, 1);
  const std::pair<const char*, int> runners[3][2] = {
      {{"甲", 1034}, {"乙", 1040}}, {{"丙", 1030}, {"丁", 1035}}, {{"戊", 1050}, {"己", 1060}}};
  for (int h = 0; h < 3; ++h) {
    for (int i = 0; i < 2; ++i)
      AddResult(ev, 0, h + 1, i + 1, i + 1, runners[h][i].second, "", "", runners[h][i].first);
  }
  Frm9460::Params p;
  const std::string out = Frm9460::Writer(db_, p).OutShiryoForTesting(ev, 0);
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  // Heat winners by overall rank, then the time qualifier, then the others.
  const char* order[] = {"丙", "甲", "戊", "丁", "乙", "己"};
  for (int i = 0; i + 1 < 6; ++i) EXPECT_LT(out.find(order[i]), out.find(order[i + 1])) << order[i];
  EXPECT_EQ(Count(out, "<w:t>Q</w:t>"), 3);
  EXPECT_EQ(Count(out, "<w:t>q</w:t>"), 1);
  EXPECT_NE(out.find("<w:t>1組</w:t>"), std::string::npos);
  EXPECT_NE(out.find("<w:t>2着</w:t>"), std::string::npos);
  EXPECT_NE(out.find("番組編成資料"), std::string::npos);
}

// A road race that kept a hand-timing tick: the detail of its times, in tenths as its grid shows
// it, reads as the time run in both forms of the material.
TEST_F(HeatBuildingMaterialTest, AHandTimedRoadRoundShowsItsDetailInTenths) {
  const int32_t ev = Event("一般男子", "20km", "", 0, "", 1, 1, 1);
  db_.Execute("UPDATE [マスタ_実施競技] SET [タイム表示] = 3, [計測単位0] = 1 WHERE [ID] = ?", ev);
  AddResult(ev, 0, 1, 1, 1, 21024, "", "", "甲");
  db_.Execute("UPDATE [マスタ_トラック記録] SET [記録詳細] = 210224 WHERE [種目ID] = ?", ev);

  Frm9460::Params docx;
  const std::string out = Frm9460::Writer(db_, docx).OutShiryoForTesting(ev, 0);
  EXPECT_NE(out.find("<w:t>2:10:24</w:t>"), std::string::npos) << out;
  EXPECT_NE(out.find("<w:t>2:10:22.4</w:t>"), std::string::npos) << out;

  Frm6100::Params doc;
  doc.pmintKbn = Frm6100::kShiryo;
  doc.pmlngEventID = ev;
  doc.pmlngRound = 0;
  std::string body;
  ASSERT_TRUE(Frm6100::Writer(db_, doc).WriteBody(body));
  EXPECT_NE(body.find(">2:10:22.4<"), std::string::npos) << body;
}

}  // namespace
}  // namespace ryvale::test
