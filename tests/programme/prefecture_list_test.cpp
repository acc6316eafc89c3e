// The prefecture-meet list: quota, ties at the quota, B finals.

#include "programme/prefecture_list.h"

#include <gtest/gtest.h>

#include "programme/heat_building.h"
#include "programme_fixture.h"
#include "ranking/overall_ranking.h"

namespace ryvale::test {
namespace {

struct Listed {
  int64_t bib;
  int place;
  int lane;
  bool operator==(const Listed&) const = default;
};

void PrintTo(const Listed& l, std::ostream* os) {
  *os << "{" << l.bib << ", " << l.place << ", " << l.lane << "}";
}

class PrefectureListTest : public ProgrammeTest {
 protected:
  // Two heats of 8; the first `place0` of each heat go to a final of 8. Heat 1 runs 1000,
  // 1010 ..., heat 2 1005, 1015 ...: overall ranks alternate between the heats.
  int32_t Meet(std::optional<int> time_206 = std::nullopt, int place0 = 4) {
    EventSetup e;
    e.heats0 = 2;
    e.lanes0 = 8;
    e.heats2 = 1;
    e.lanes2 = 8;
    e.place0 = place0;
    const int32_t id = MakeEvent(e);
    for (int i = 0; i < 8; ++i) {
      Run(id, 0, 1, i + 1, 101 + i, 1000 + 10 * i, i + 1);
      Run(id, 0, 2, i + 1, 201 + i, i == 5 && time_206 ? *time_206 : 1005 + 10 * i, i + 1);
    }
    Mod0110::RankAll(db_, id, 0);
    return id;
  }

  std::vector<Listed> List(int32_t id) {
    std::vector<Listed> out;
    Statement st = db_.Prepare(
        "SELECT [ナンバー], [順位], [レーン], [組] FROM [マスタ_エントリー]"
        " WHERE [種目ID] = ? AND [ラウンド] = 9 ORDER BY [レーン]");
    st.BindAll(id);
    while (st.Step()) {
      EXPECT_EQ(st.Int(3), 1);
      out.push_back({st.Int64(0), st.Int(1), st.Int(2)});
    }
    return out;
  }
};

TEST_F(PrefectureListTest, EliminatedAthletesWithinTheQuota) {
  const int32_t id = Meet();
  // Out, by overall rank: 105 (9th), 205, 106, 206, 107 ...
  Mod4000::Execute2(db_, id, 0, 0, 12, false);
  EXPECT_EQ(List(id), (std::vector<Listed>{{105, 9, 1}, {205, 10, 2}, {106, 11, 3}, {206, 12, 4}}));
  // Quota 6 ends inside the qualifiers; quota 0 empties the list.
  Mod4000::Execute2(db_, id, 0, 0, 6, false);
  EXPECT_TRUE(List(id).empty());
  Mod4000::Execute2(db_, id, 0, 0, 12, false);
  Mod4000::Execute2(db_, id, 0, 0, 0, false);
  EXPECT_TRUE(List(id).empty());
}

// Places 12 and 13 share an overall rank (a tie across heats): both are listed as 12th.
TEST_F(PrefectureListTest, ATieAtTheQuotaIsTakenWhole) {
  const int32_t id = Meet(1060);  // 206 equals 107
  Mod4000::Execute2(db_, id, 0, 0, 12, false);
  EXPECT_EQ(List(id), (std::vector<Listed>{
                          {105, 9, 1}, {205, 10, 2}, {106, 11, 3}, {107, 12, 4}, {206, 12, 5}}));
}

// Two ranking groups, each ranked on its own: heat 1 is 一般, whose first goes on; heat 2 is
// 高校. The qualifiers are counted first, so 201, 高校's first, is 2nd on the list and shares no
// place with 101; the ranks after are shared across the groups.
TEST_F(PrefectureListTest, TheQualifiersAreCountedFirstInEveryRankingGroup) {
  const int32_t id = Meet(std::nullopt, 1);
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [集計部門] = CASE [組] WHEN 1 THEN '一般' ELSE '高校' END"
      " WHERE [種目ID] = ? AND [ラウンド] = 0",
      id);
  db_.Execute("UPDATE [マスタ_実施競技] SET [番編対象部門] = '一般' WHERE [ID] = ?", id);
  Mod0110::RankAll(db_, id, 0);
  Mod4000::Execute2(db_, id, 0, 0, 3, false);
  EXPECT_EQ(List(id), (std::vector<Listed>{{201, 2, 1}, {102, 3, 2}, {202, 3, 3}}));
}

TEST_F(PrefectureListTest, ABFinalBuiltFromRoundZeroListsNobody) {
  const int32_t id = Meet();
  Mod4000::Execute2(db_, id, 0, 0, 12, false);
  Mod4000::Execute2(db_, id, 0, 0, 12, true);
  EXPECT_TRUE(List(id).empty());
}

// The list the next-round notice watches is the one the last build made: from the round whose
// next round holds an entrant, the later of two; from a B final once round 9 holds anyone (built
// from the heats with a B final, the list is always empty); none before a build.
TEST_F(PrefectureListTest, TheListWatchedIsTheOneTheLastBuildMade) {
  struct Case {
    const char* title;
    bool semis, b_final;
    std::vector<int> holding;  // rounds whose first slot holds an athlete (9: a listed one)
    std::optional<std::pair<int, bool>> source;
  } cases[] = {
      {"a final not built", false, false, {}, std::nullopt},
      {"a final built from the heats", false, false, {2}, std::pair{0, false}},
      {"semi-finals built", true, false, {1}, std::pair{0, false}},
      {"the final built from the semi-finals", true, false, {1, 2}, std::pair{1, false}},
      {"a final and a B final built", true, true, {1, 2}, std::nullopt},
      {"the list built from the B final", true, true, {1, 2, 9}, std::pair{1, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EventSetup e;
    e.heats0 = 2;
    e.heats1 = c.semis ? 1 : 0;
    e.lanes1 = c.semis ? 8 : 0;
    e.heats2 = 1;
    e.lanes2 = 8;
    e.round1_name = c.b_final ? "B決勝" : "準決勝";
    const int32_t id = MakeEvent(e, 8);
    for (const int round : c.holding) {
      if (round == 9) {
        db_.Execute(
            "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [順位],"
            " [ナンバー]) VALUES (?, 9, 1, 1, 9, 301)",
            id);
      } else {
        db_.Execute(
            "UPDATE [マスタ_エントリー] SET [ナンバー] = 101 WHERE [種目ID] = ? AND [ラウンド] = ?"
            " AND [組] = 1 AND [レーン] = 1",
            id, round);
      }
    }
    const std::optional<Mod4000::ListSource> source = Mod4000::PrefectureListSource(db_, id);
    ASSERT_EQ(source.has_value(), c.source.has_value());
    if (source) {
      EXPECT_EQ(source->round, c.source->first);
      EXPECT_EQ(source->b_final, c.source->second);
    }
  }
}

// Relays list their teams (without members) from the relay slots.
TEST_F(PrefectureListTest, RelayTeams) {
  EventSetup e;
  e.kind = 1;
  e.lanes0 = 8;
  e.heats2 = 1;
  e.lanes2 = 4;
  e.place0 = 4;
  const int32_t id = MakeEvent(e);
  for (int lane = 1; lane <= 8; ++lane) {
    db_.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = ?, [都道府県] = '大阪', [ナンバー1] = 7"
        " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [レーン] = ?",
        "チーム" + std::to_string(lane), id, lane);
    SetResult(id, 0, 1, lane, 4000 + lane, lane);
  }
  Mod0110::RankAll(db_, id, 0);
  Mod4000::Execute2(db_, id, 0, 1, 6, false);
  Statement st = db_.Prepare(
      "SELECT [チーム名], [順位], [レーン], [都道府県], [ナンバー1] FROM [マスタ_Rエントリー]"
      " WHERE [種目ID] = ? AND [ラウンド] = 9 ORDER BY [レーン]");
  st.BindAll(id);
  std::vector<std::string> teams;
  while (st.Step()) {
    teams.push_back(st.Text(0) + " " + st.Text(1) + " " + st.Text(2) + " " + st.Text(3));
    EXPECT_TRUE(st.IsNull(4));
  }
  EXPECT_EQ(teams, (std::vector<std::string>{"チーム5 5 1 大阪", "チーム6 6 2 大阪"}));
}

}  // namespace
}  // namespace ryvale::test
