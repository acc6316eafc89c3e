// Relay start lists: team blocks four or five across in tiers, runner rows per tier, lanes laid
// out, write-in lines and the absent mark.

#include <gtest/gtest.h>

#include <regex>

#include "output/output_fixture.h"

namespace ryvale::test {
namespace {

class RelayStartListTest : public OutputTest {
 protected:
  int32_t Relay(int lanes, int heats = 1) {
    OutEvent e;
    e.kind = 1;
    e.name = "4x100mR";
    e.heats0 = heats;
    e.lanes0 = lanes;
    return AddEvent(e);
  }
  void AddTeam(int32_t ev, int heat, int lane, const std::string& team, int runners = 4,
               const std::string& reference = "") {
    db_.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名], [都道府県],"
        " [参考記録], [競技者名1], [ナンバー1], [競技者名2], [競技者名7]) VALUES (?, 0, ?, ?, ?, ?, ?,"
        " ?, ?, ?, ?)",
        ev, heat, lane, team.empty() ? std::optional<std::string>() : std::optional<std::string>(team),
        team.empty() ? "" : "東京", reference, team.empty() ? "" : "走者一", -12,
        team.empty() ? "" : "走者二", runners >= 7 ? "走者七" : "");
  }
  // Team blocks per tier row (rows holding a lane cell in style P07).
  static std::vector<int> BlocksPerTier(const std::string& out) {
    std::vector<int> tiers;
    const std::string flat = std::regex_replace(out, std::regex("\r\n"), "\n");
    std::istringstream in(flat);
    std::string line;
    int blocks = -1;
    while (std::getline(in, line)) {
      if (line == "<w:tr>") {
        if (blocks >= 0) tiers.push_back(blocks);
        blocks = 0;
      }
      if (line.find("<w:pStyle w:val=\"P07\"/>") != std::string::npos) ++blocks;
    }
    if (blocks >= 0) tiers.push_back(blocks);
    return tiers;
  }
};

TEST_F(RelayStartListTest, TiersOfFiveAndFour) {
  int32_t ev = Relay(8);
  for (int l = 1; l <= 8; ++l) AddTeam(ev, 1, l, "チーム" + std::to_string(l));
  Frm9460::Params p;
  Frm9460::Writer w(db_, p);
  std::string out = w.OutEntry2ForTesting(ev, 0, true, 5, 0);
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  EXPECT_EQ(BlocksPerTier(out), (std::vector<int>{5, 3}));
  // Lanes 6 to 8, then two pairs of empty cells close the second tier.
  EXPECT_NE(out.find("</w:tc>\r\n<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:noWrap/>"
                     "</w:tcPr><w:p/></w:tc>\r\n<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc><w:tc>"
                     "<w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc>\r\n</w:tr>"),
            std::string::npos);
  EXPECT_NE(out.find("<w:tblGrid><w:gridCol w:w=\"286\"/>"), std::string::npos);
  // One heat: no heat heading; the team joined with its prefecture; a bib without its sign.
  EXPECT_EQ(out.find("組】"), std::string::npos);
  EXPECT_NE(out.find("チーム１･東京"), std::string::npos);
  EXPECT_NE(out.find("<w:t>12</w:t>"), std::string::npos);
  EXPECT_NE(out.find("<w:t xml:space=\"preserve\">(   )      ″     </w:t>"), std::string::npos);
  out = Frm9460::Writer(db_, p).OutEntry2ForTesting(ev, 0, true, 4, 0);
  EXPECT_EQ(BlocksPerTier(out), (std::vector<int>{4, 4}));
  EXPECT_NE(out.find("<w:t xml:space=\"preserve\">(    )      ″      </w:t>"), std::string::npos);
}

TEST_F(RelayStartListTest, RunnerRowsNinthLaneAndAbsence) {
  int32_t ev = Relay(9, 2);
  for (int l = 1; l <= 9; ++l) AddTeam(ev, 1, l, l <= 8 ? "甲" : "", l == 2 ? 7 : 4, l == 3 ? "欠場" : "");
  for (int l = 1; l <= 9; ++l) AddTeam(ev, 2, l, "乙");
  Frm9460::Params p;
  p.pmbytTeamChk = 3;
  Frm9460::Writer w(db_, p);
  const std::string out = w.OutEntry2ForTesting(ev, 0, true, 4, 0);
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  // Heat 1 lays out 8 lanes (lane 9 holds no team), heat 2 all 9; headings in grid rows.
  EXPECT_EQ(BlocksPerTier(out), (std::vector<int>{4, 4, 4, 4, 1}));
  EXPECT_NE(out.find("<w:gridSpan w:val=\"7\"/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P02\"/></w:pPr>"
                     "<w:r><w:t>【2組】"),
            std::string::npos);
  // The tier of lane 2 has seven runner rows in every block; the next tier six.
  const size_t tier1 = out.find("<w:t>1</w:t>");
  const size_t tier2 = out.find("<w:t>5</w:t>");
  EXPECT_EQ(Count(out.substr(tier1, tier2 - tier1), "<w:tr><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr>"
                                                    "<w:pStyle w:val=\"P05\"/></w:pPr><w:r><w:t>"),
            4 * 7);
  EXPECT_EQ(Count(out, "<w:t>欠場</w:t>"), 1);
  // Runners without a name get no brackets.
  EXPECT_GT(Count(out, "<w:pStyle w:val=\"P05\"/></w:pPr><w:r><w:t></w:t></w:r>"), 0);
  EXPECT_GT(Count(out, "<w:pStyle w:val=\"P05\"/></w:pPr><w:r><w:t>()</w:t></w:r>"), 0);
}

TEST_F(RelayStartListTest, InTheProgrammeWithTopPlaces) {
  int32_t ev = Relay(8, 2);
  for (int h = 1; h <= 2; ++h)
    for (int l = 1; l <= 8; ++l) AddTeam(ev, h, l, "チーム");
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kProgram;
  p.pmblnBest8 = true;
  p.pmintRetsu = 4;
  const std::string body = Body(p);
  ASSERT_TRUE(WellFormed(body));
  EXPECT_EQ(Count(body, "<w:tblStyle w:val=\"T03\"/>"), 16);
  EXPECT_NE(body.find("<w:t>オ ー ダ ー</w:t>"), std::string::npos);  // the relay top places
}

}  // namespace
}  // namespace ryvale::test
