// Relay results and the relay order list: teams by place with the first four runners in running
// order, statuses and remarks, and the order list from the entry slots.

#include <gtest/gtest.h>

#include "output/output_fixture.h"

namespace ryvale::test {
namespace {

class RelayResultsTest : public OutputTest {
 protected:
  int32_t Relay(int heats) {
    OutEvent e;
    e.kind = 1;
    e.name = "4x100mR";
    e.heats0 = heats;
    e.lanes0 = 8;
    return AddEvent(e);
  }
  // A team slot with runners A..D whose running orders are given, and its result row.
  void Team(int32_t ev, int heat, int lane, const std::string& team, std::array<int, 4> order,
            std::optional<int> place, std::optional<int> time, const std::string& status = "",
            const std::string& reference = "") {
    db_.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名], [参考記録],"
        " [競技者名1], [競技者名2], [競技者名3], [競技者名4], [ナンバー1], [ナンバー2], [ナンバー3],"
        " [ナンバー4], [走順1], [走順2], [走順3], [走順4])"
        " VALUES (?, 0, ?, ?, ?, ?, '走者Ａ', '走者Ｂ', '走者Ｃ', '走者Ｄ', 1, 2, 3, 4, ?, ?, ?, ?)",
        ev, heat, lane, team.empty() ? std::optional<std::string>() : std::optional<std::string>(team),
        reference, order[0], order[1], order[2], order[3]);
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順], [着順],"
        " [記録], [失格棄権]) VALUES (?, 0, ?, ?, ?, ?, ?, ?)",
        ev, heat, lane, lane, place, time,
        status.empty() ? std::optional<std::string>() : std::optional<std::string>(status));
  }
};

TEST_F(RelayResultsTest, TeamsByPlaceWithRunnersInOrder) {
  int32_t ev = Relay(2);
  Team(ev, 1, 3, "東高", {2, 1, 0, 4}, 2, 4123);
  Team(ev, 1, 4, "西高", {1, 2, 3, 4}, 1, 4050);
  Team(ev, 1, 5, "南高", {1, 2, 3, 4}, std::nullopt, std::nullopt, "失格");
  Team(ev, 2, 1, "", {0, 0, 0, 0}, std::nullopt, std::nullopt);
  Frm9460::Params p;
  const std::string out = Frm9460::Writer(db_, p).OutResult2ForTesting(ev, 0, false, 0);
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  EXPECT_LT(out.find("西高"), out.find("東高"));
  EXPECT_LT(out.find("東高"), out.find("南高"));
  EXPECT_NE(out.find("<w:t>40.50</w:t>"), std::string::npos);
  EXPECT_NE(out.find("<w:t>失格</w:t>"), std::string::npos);
  EXPECT_NE(out.find("【2組】"), std::string::npos);
  // 東高: running position 1 is member B, 2 is A, 3 nobody, 4 is D.
  const size_t east = out.find("東高");
  const std::string row = out.substr(east, out.find("</w:tr>", east) - east);
  EXPECT_LT(row.find("走者Ｂ"), row.find("走者Ａ"));
  EXPECT_EQ(row.find("走者Ｃ"), std::string::npos);
  EXPECT_EQ(Count(row, "<w:t>･</w:t>"), 2);  // after runners 1 and 2; position 3 is empty
  // A slot without a team: empty parenthesis cells.
  const size_t empty = out.find("<w:t>[1]</w:t>");
  ASSERT_NE(empty, std::string::npos);
  EXPECT_EQ(out.find("<w:t>(</w:t>", empty), std::string::npos);
}

TEST_F(RelayResultsTest, OrderListFromEntrySlots) {
  int32_t ev = Relay(1);
  Team(ev, 1, 2, "東高", {1, 2, 3, 4}, std::nullopt, std::nullopt, "", "欠場");
  Team(ev, 1, 1, "西高", {1, 2, 3, 4}, std::nullopt, std::nullopt);
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kOrder;
  p.pmlngEventID = ev;
  p.pmlngRound = 0;
  p.pmstrTitle = "オーダー";
  const std::string body = Body(p);
  ASSERT_TRUE(WellFormed(body));
  EXPECT_NE(body.find("オーダー"), std::string::npos);
  EXPECT_LT(body.find("西高"), body.find("東高"));  // lane order
  EXPECT_NE(body.find("<w:pStyle w:val=\"P0A\"/></w:pPr><w:r><w:t>欠場</w:t>"), std::string::npos);
}

}  // namespace
}  // namespace ryvale::test
