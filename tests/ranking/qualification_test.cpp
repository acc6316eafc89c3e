#include "ranking/qualification.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ranking/ranking_fixture.h"

namespace ryvale {
namespace {

using std::nullopt;
using test::EventSetup;
using Group = std::optional<std::string>;
using Code = std::optional<int64_t>;

constexpr int64_t Q = 0, DRAW = 999, QB = 1000, BDRAW = 1999, OUT = 9999;

// What the overall ranking and the heat places left in a row, and the code it should end with.
struct QRow {
  int heat;
  std::optional<int> heat_place;
  std::optional<int> rank;
  Code expected;
  Group group = nullopt;
  Code stale = nullopt;
};

struct QualifyCase {
  const char* title;
  EventSetup event;
  int round;
  std::vector<QRow> rows;
};

class RankingQualification : public test::RankingTest,
                             public ::testing::WithParamInterface<QualifyCase> {};

TEST_P(RankingQualification, GivesEachRowItsCode) {
  const QualifyCase& c = GetParam();
  int32_t event = AddEvent(c.event);
  std::map<int, int> lanes;
  std::vector<int64_t> ids;
  for (const QRow& r : c.rows) {
    ids.push_back(AddResult(event, c.round, r.heat, ++lanes[r.heat], r.heat_place, 1000, nullopt,
                            {r.rank, r.group, r.heat_place, r.stale}));
  }
  EXPECT_TRUE(Mod0110::Qualify(db_, event, c.round));
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(Get(ids[i]).next_round, c.rows[i].expected)
        << "row " << i << " (heat " << c.rows[i].heat << ", place "
        << c.rows[i].heat_place.value_or(0) << ")";
  }
}

// 3 heats, 2 by place and 2 by time, into one heat of 8 lanes.
const EventSetup kThreeHeatsTo8{
    .heats0 = 3, .lanes0 = 8, .heats1 = 1, .lanes1 = 8, .place0 = 2, .plus0 = 2};
// Round 1 is a B final: the final (round 2) and the B final (round 1) both fed from round 0.
const EventSetup kBFinal{.heats0 = 3,
                         .lanes0 = 8,
                         .heats1 = 1,
                         .lanes1 = 8,
                         .heats2 = 1,
                         .lanes2 = 8,
                         .place0 = 2,
                         .plus0 = 2,
                         .place1 = 4,
                         .plus1 = 2,
                         .round1_name = "B決勝"};

EventSetup TwoHeats(int place, int plus, int capacity1, int capacity2 = 0) {
  return {.heats0 = 2,
          .lanes0 = 8,
          .heats1 = capacity1 ? 1 : 0,
          .lanes1 = capacity1,
          .heats2 = capacity2 ? 1 : 0,
          .lanes2 = capacity2,
          .place0 = place,
          .plus0 = plus};
}

// A tie for the last time place (ranks 4 and 4 share code 2).
std::vector<QRow> TieAtLastTimePlace(Code a, Code b, Code c) {
  return {{1, 1, 1, Q}, {2, 1, 2, Q}, {1, 2, 3, a}, {2, 2, 4, b}, {1, 3, 4, b}, {2, 3, 6, c}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RankingQualification,
    ::testing::Values(
        // U gets 1; V and W share rank 8 and code 2; 9 codes for 8 lanes: V and W draw.
        QualifyCase{"normal worked example",
                    kThreeHeatsTo8,
                    0,
                    {{1, 1, 1, Q},
                     {1, 2, 4, Q},
                     {2, 1, 2, Q},
                     {2, 2, 5, Q},
                     {3, 1, 3, Q},
                     {3, 2, 6, Q},
                     {1, 3, 7, 1},     // U
                     {2, 3, 8, DRAW},  // V
                     {3, 3, 8, DRAW},  // W
                     {1, 4, 10, OUT},  // X
                     {2, 4, 11, OUT},
                     {3, 4, nullopt, OUT, nullopt, 0},  // placed but unranked: stale code goes
                     {3, nullopt, nullopt, OUT, nullopt, 1}}},
        QualifyCase{"B-final worked example",
                    kBFinal,
                    0,
                    {{1, 1, 1, Q},
                     {1, 2, 4, Q},
                     {1, 3, 7, 1},
                     {1, 4, 12, QB},
                     {1, 5, 15, 1001},
                     {1, 6, 18, OUT},
                     {2, 1, 2, Q},
                     {2, 2, 5, Q},
                     {2, 3, 9, QB},
                     {2, 4, 11, QB},
                     {2, 5, 8, 2},
                     {2, 6, 17, 1003},
                     {3, 1, 3, Q},
                     {3, 2, 6, Q},
                     {3, 3, 10, QB},
                     {3, 4, 13, QB},
                     {3, 5, 16, 1002},
                     {3, 6, 19, OUT}}},
        QualifyCase{"no time qualifiers: only places go on",
                    TwoHeats(1, 0, 8),
                    0,
                    {{1, 1, 1, Q}, {2, 1, 2, Q}, {1, 2, 3, OUT}, {2, 2, 4, OUT}}},
        QualifyCase{"a tie at the last time place that the capacity takes", TwoHeats(1, 2, 8), 0,
                    TieAtLastTimePlace(1, 2, OUT)},
        QualifyCase{"a tie at the last time place with one lane left: a draw", TwoHeats(1, 2, 4), 0,
                    TieAtLastTimePlace(1, DRAW, OUT)},
        QualifyCase{"a tie at the last time place with no lane left: both out", TwoHeats(1, 2, 3),
                    0, TieAtLastTimePlace(1, OUT, OUT)},
        // 3 heats x 3 places for 8 lanes: time codes go first, then the three thirds, equal by
        // place, draw for the two lanes the first and second places leave.
        QualifyCase{"place qualifiers alone over the capacity",
                    {.heats0 = 3, .lanes0 = 8, .heats1 = 1, .lanes1 = 8, .place0 = 3, .plus0 = 2},
                    0,
                    {{1, 1, 1, Q},
                     {1, 2, 4, Q},
                     {1, 3, 7, DRAW},
                     {1, 4, 10, OUT},
                     {2, 1, 2, Q},
                     {2, 2, 5, Q},
                     {2, 3, 8, DRAW},
                     {2, 4, 11, OUT},
                     {3, 1, 3, Q},
                     {3, 2, 6, Q},
                     {3, 3, 9, DRAW},
                     {3, 4, 12, OUT}}},
        // First 4 of 2 heats into 8 lanes, two 4th in heat 1 to the thousandth: the seven sure
        // qualifiers keep Q, only the two tied draw for the last lane.
        QualifyCase{"a dead heat for the last place of one heat: the tied draw",
                    TwoHeats(4, 0, 8),
                    0,
                    {{1, 1, 1, Q},
                     {1, 2, 3, Q},
                     {1, 3, 5, Q},
                     {1, 4, 7, DRAW},
                     {1, 4, 7, DRAW},
                     {2, 1, 2, Q},
                     {2, 2, 4, Q},
                     {2, 3, 6, Q},
                     {2, 4, 9, Q},
                     {2, 5, 10, OUT}}},
        QualifyCase{"a dead heat for the last place of one heat with room: both go",
                    TwoHeats(4, 0, 9),
                    0,
                    {{1, 1, 1, Q},
                     {1, 2, 3, Q},
                     {1, 3, 5, Q},
                     {1, 4, 7, Q},
                     {1, 4, 7, Q},
                     {2, 1, 2, Q},
                     {2, 2, 4, Q},
                     {2, 3, 6, Q},
                     {2, 4, 9, Q},
                     {2, 5, 10, OUT}}},
        // 3 heats, first 2 into 6 lanes, a dead heat for 2nd in heat 3.
        QualifyCase{"a dead heat for the last place of the third heat",
                    {.heats0 = 3, .lanes0 = 8, .heats1 = 1, .lanes1 = 6, .place0 = 2},
                    0,
                    {{1, 1, 1, Q},
                     {1, 2, 4, Q},
                     {2, 1, 2, Q},
                     {2, 2, 5, Q},
                     {3, 1, 3, Q},
                     {3, 2, 6, DRAW},
                     {3, 2, 6, DRAW},
                     {3, 4, 8, OUT}}},
        // The tie at a place costs the last time qualifier his lane, as a place goes before a
        // time: 7 by place and 1 by time fill the 8 lanes.
        QualifyCase{"a dead heat for a place takes the last time place",
                    TwoHeats(3, 2, 8),
                    0,
                    {{1, 1, 1, Q},
                     {1, 2, 3, Q},
                     {1, 3, 5, Q},
                     {1, 3, 5, Q},
                     {2, 1, 2, Q},
                     {2, 2, 4, Q},
                     {2, 3, 7, Q},
                     {2, 4, 8, 1},
                     {1, 5, 9, OUT},
                     {2, 5, 10, OUT}}},
        // The B place band keeps its sure qualifiers the same way: heat 1's two 3rd tie for the
        // B final's last lane.
        QualifyCase{"B final: a dead heat for the last B place of one heat",
                    {.heats0 = 2,
                     .lanes0 = 8,
                     .heats1 = 1,
                     .lanes1 = 4,
                     .heats2 = 1,
                     .lanes2 = 2,
                     .place0 = 1,
                     .plus0 = 0,
                     .place1 = 3,
                     .plus1 = 0,
                     .round1_name = "B決勝"},
                    0,
                    {{1, 1, 1, Q},
                     {1, 2, 3, QB},
                     {1, 3, 5, BDRAW},
                     {1, 3, 5, BDRAW},
                     {2, 1, 2, Q},
                     {2, 2, 4, QB},
                     {2, 3, 6, QB},
                     {2, 4, 7, OUT}}},
        // First 3 of 3 heats into 8 lanes, two 3rd in heat 1 to the thousandth: the heats' places
        // overflow the lanes even with the dead heat counted once, so every 3rd is at the cut,
        // and the four draw for the two lanes the firsts and seconds leave.
        QualifyCase{"a dead heat for a place the heats' places overflow: every one of it draws",
                    {.heats0 = 3, .lanes0 = 8, .heats1 = 1, .lanes1 = 8, .place0 = 3},
                    0,
                    {{1, 1, 1, Q},
                     {1, 2, 4, Q},
                     {1, 3, 7, DRAW},
                     {1, 3, 7, DRAW},
                     {2, 1, 2, Q},
                     {2, 2, 5, Q},
                     {2, 3, 8, DRAW},
                     {3, 1, 3, Q},
                     {3, 2, 6, Q},
                     {3, 3, 9, DRAW}}},
        QualifyCase{"capacity 0: no later round at all",
                    {.heats0 = 2, .lanes0 = 8, .place0 = 2, .plus0 = 1},
                    0,
                    {{1, 1, 1, OUT}, {1, 2, 3, OUT}, {2, 1, 2, OUT}, {2, 3, 4, OUT}}},
        QualifyCase{"round 0 without round 1 feeds the final",
                    TwoHeats(1, 1, 0, 2),
                    0,
                    {{1, 1, 1, Q}, {2, 1, 2, Q}, {1, 2, 3, OUT}}},
        QualifyCase{
            "round 1 without round 2: only rows without heat place change",
            {.heats0 = 2, .lanes0 = 8, .heats1 = 1, .lanes1 = 8, .place1 = 1, .plus1 = 1},
            1,
            {{1, 1, 1, 5, nullopt, 5}, {1, 2, 2, nullopt}, {1, nullopt, nullopt, OUT, nullopt, 0}}},
        QualifyCase{"the final has no next round",
                    kThreeHeatsTo8,
                    2,
                    {{1, 1, 1, 5, nullopt, 5}, {1, nullopt, nullopt, 0, nullopt, 0}}},
        QualifyCase{"no target group while every entrant has one: nobody goes on",
                    TwoHeats(1, 1, 8),
                    0,
                    {{1, 1, 1, OUT, "A", Q}, {2, 1, 2, OUT, "A", Q}, {1, 2, 3, OUT, "A", 1}}},
        // B's old code 0 would take one of the 2 lanes and cut A's time qualifier.
        QualifyCase{"other groups lose old codes instead of taking lanes",
                    {.heats0 = 1,
                     .lanes0 = 8,
                     .heats1 = 1,
                     .lanes1 = 2,
                     .place0 = 1,
                     .plus0 = 1,
                     .target_group = "A"},
                    0,
                    {{1, 1, 1, Q, "A"},
                     {1, 2, 2, 1, "A"},
                     {1, 1, 1, OUT, "B", Q},
                     {1, 1, 1, OUT, nullopt, Q}}},
        QualifyCase{"a named target group matches without regard to letter case",
                    {.heats0 = 1,
                     .lanes0 = 8,
                     .heats1 = 1,
                     .lanes1 = 8,
                     .place0 = 1,
                     .plus0 = 1,
                     .target_group = "open"},
                    0,
                    {{1, 1, 1, Q, "OPEN"}, {1, 2, 2, 1, "Open"}}},
        QualifyCase{
            "a heat with fewer placed results than P",
            TwoHeats(2, 2, 8),
            0,
            {{1, 1, 1, Q}, {2, 1, 2, Q}, {2, 2, 3, Q}, {2, 3, 4, 1}, {2, 4, 5, 2}, {2, 5, 6, OUT}}},
        // NA = 2x1+1 = 3, NAB = 2x2+1+1 = 6: the B band has 3 free lanes, not 1.
        QualifyCase{"B final: lanes the B place band leaves free go to the B time band",
                    {.heats0 = 2,
                     .lanes0 = 8,
                     .heats1 = 1,
                     .lanes1 = 8,
                     .heats2 = 1,
                     .lanes2 = 8,
                     .place0 = 1,
                     .plus0 = 1,
                     .place1 = 2,
                     .plus1 = 1,
                     .round1_name = "B決勝"},
                    0,
                    {{1, 1, 1, Q},
                     {2, 1, 2, Q},
                     {2, 2, 3, 1},
                     {2, 3, 4, 1001},
                     {2, 4, 5, 1002},
                     {2, 5, 6, 1003}}},
        // Two tie for the final's last lane: both draw, and the B final keeps a lane for the
        // loser, so its own band is cut to 2.
        QualifyCase{"B final: a draw at the final's cut takes a B-final lane",
                    {.heats0 = 2,
                     .lanes0 = 8,
                     .heats1 = 1,
                     .lanes1 = 3,
                     .heats2 = 1,
                     .lanes2 = 3,
                     .place0 = 1,
                     .plus0 = 1,
                     .place1 = 3,
                     .plus1 = 1,
                     .round1_name = "Ｂ決勝"},
                    0,
                    {{1, 1, 1, Q},
                     {2, 1, 2, Q},
                     {1, 2, 3, DRAW},
                     {2, 2, 3, DRAW},
                     {1, 3, 5, QB},
                     {2, 3, 6, QB},
                     {1, 4, 7, OUT},
                     {2, 4, 8, OUT}}},
        QualifyCase{"B final: a capacity below the B place band leaves it drawing",
                    {.heats0 = 2,
                     .lanes0 = 8,
                     .heats1 = 1,
                     .lanes1 = 1,
                     .heats2 = 1,
                     .lanes2 = 8,
                     .place0 = 1,
                     .plus0 = 0,
                     .place1 = 2,
                     .plus1 = 0,
                     .round1_name = "B決勝"},
                    0,
                    {{1, 1, 1, Q}, {2, 1, 2, Q}, {1, 2, 3, BDRAW}, {2, 2, 4, BDRAW}}},
        // No B place count: the B final takes the final's place count (1) instead of 0.
        QualifyCase{"B final: without its own place count the final's applies",
                    {.heats0 = 2,
                     .lanes0 = 8,
                     .heats1 = 1,
                     .lanes1 = 8,
                     .heats2 = 1,
                     .lanes2 = 8,
                     .place0 = 1,
                     .plus0 = 0,
                     .place1 = 0,
                     .plus1 = 1,
                     .round1_name = "B決勝"},
                    0,
                    {{1, 1, 1, Q}, {2, 1, 2, Q}, {1, 2, 3, 1001}, {2, 2, 4, OUT}}},
        QualifyCase{"the B final itself: only rows without heat place change",
                    kBFinal,
                    1,
                    {{1, 1, 1, 5, nullopt, 5}, {1, nullopt, nullopt, OUT, nullopt, 0}}},
        QualifyCase{"a lower-case b is no B final",
                    {.heats0 = 1,
                     .lanes0 = 8,
                     .heats1 = 1,
                     .lanes1 = 8,
                     .heats2 = 1,
                     .lanes2 = 8,
                     .place0 = 1,
                     .plus0 = 1,
                     .round1_name = "b決勝"},
                    0,
                    {{1, 1, 1, Q}, {1, 2, 2, 1}, {1, 3, 3, OUT}}}),
    [](const ::testing::TestParamInfo<QualifyCase>& info) {
      return test::CaseName(info.param.title);
    });

using RankingQualificationRows = test::RankingTest;

TEST_F(RankingQualificationRows, ASecondCallEndsWithTheSameCodesAndWritesNothing) {
  int32_t event = AddEvent(kThreeHeatsTo8);
  const int ranks[3][4] = {{1, 4, 7, 10}, {2, 5, 8, 11}, {3, 6, 8, 12}};
  for (int heat = 1; heat <= 3; ++heat) {
    for (int place = 1; place <= 4; ++place) {
      AddResult(event, 0, heat, place, place, 1000, nullopt,
                {ranks[heat - 1][place - 1], nullopt, place, nullopt});
    }
  }
  ASSERT_TRUE(Mod0110::Qualify(db_, event, 0));
  auto codes = [&] {
    std::vector<Code> out;
    Statement st = db_.Prepare(
        "SELECT [次ラウンド進出] FROM [マスタ_トラック記録] WHERE [種目ID] = ? ORDER BY [ID]");
    st.BindAll(event);
    while (st.Step()) out.push_back(st.OptInt64(0));
    return out;
  };
  std::vector<Code> first = codes();
  int64_t before = TotalChanges();

  ASSERT_TRUE(Mod0110::Qualify(db_, event, 0));

  EXPECT_EQ(codes(), first);
  EXPECT_EQ(TotalChanges(), before);
}

// Files made before the columns defaulted to 0 hold Null there: no qualifier by time, no error.
TEST_F(RankingQualificationRows, AnUnsetCountQualifiesNobodyThatWay) {
  EventSetup e = kThreeHeatsTo8;
  e.plus0 = nullopt;
  int32_t event = AddEvent(e);
  // The column as files of earlier versions declare it, holding Null.
  db_.Execute("ALTER TABLE [マスタ_実施競技] DROP COLUMN [通過プラス0]");
  db_.Execute("ALTER TABLE [マスタ_実施競技] ADD COLUMN [通過プラス0] INTEGER");
  int64_t unplaced = AddResult(event, 0, 1, 1, nullopt, 1000, nullopt, {1, nullopt, nullopt, 0});
  int64_t first = AddResult(event, 0, 1, 2, 1, 1000, nullopt, {1, nullopt, 1, 7});
  int64_t third = AddResult(event, 0, 1, 3, 3, 1000, nullopt, {2, nullopt, 3, 7});

  EXPECT_TRUE(Mod0110::Qualify(db_, event, 0));

  EXPECT_EQ(Get(unplaced).next_round, OUT);
  EXPECT_EQ(Get(first).next_round, Q);
  EXPECT_EQ(Get(third).next_round, OUT);
}

// When every ranked entrant is in another ranking group than the event's target group, nobody
// goes on; the operator is told so, with the setting to change.
TEST_F(RankingQualificationRows, ATargetGroupThatShutsOutEveryRankedEntrantIsTold) {
  const std::string blank =
      "次のラウンドに進む競技者がいません。\n"
      "種目設定の「番組編成対象部門」が空欄のため、集計部門のない競技者だけが進出の対象ですが、"
      "このラウンドの競技者にはみな集計部門（一般、高校）があります。\n"
      "進出を決める集計部門を、種目設定の「番組編成対象部門」に入力してください。";
  const std::string named =
      "次のラウンドに進む競技者がいません。\n"
      "種目設定の「番組編成対象部門」は「中学」ですが、このラウンドに集計部門が「中学」の競技者"
      "はいません（このラウンドの集計部門: なし、一般）。\n"
      "種目設定の「番組編成対象部門」を確かめてください。";
  struct Case {
    const char* title;
    EventSetup event;
    std::vector<Group> groups;  // of the ranked rows
    std::optional<std::string> notice;
  };
  EventSetup to_final = kThreeHeatsTo8;
  to_final.heats1 = to_final.lanes1 = 0;
  to_final.heats2 = 1;
  to_final.lanes2 = 8;
  EventSetup single = kThreeHeatsTo8;
  single.heats1 = single.lanes1 = 0;
  EventSetup no_counts = kThreeHeatsTo8;
  no_counts.place0 = no_counts.plus0 = 0;
  EventSetup junior = kThreeHeatsTo8;
  junior.target_group = "中学";
  EventSetup open = kThreeHeatsTo8;
  open.target_group = "Open";
  EventSetup b_final = kBFinal;
  const Case cases[] = {
      {"blank target, every entrant grouped", kThreeHeatsTo8, {"高校", "一般", "高校"}, blank},
      {"blank target, one without group", kThreeHeatsTo8, {"高校", nullopt}, nullopt},
      {"blank target into the final", to_final, {"一般", "高校"}, blank},
      {"B final", b_final, {"一般", "高校"}, blank},
      {"no next round", single, {"一般"}, nullopt},
      {"nobody qualifies by the counts anyway", no_counts, {"一般"}, nullopt},
      {"named target nobody has", junior, {"一般", nullopt}, named},
      {"named target, letters without case", open, {"OPEN"}, nullopt},
      {"nobody ranked", kThreeHeatsTo8, {}, nullopt},
  };
  for (const Case& c : cases) {
    const int32_t event = AddEvent(c.event);
    int lane = 0;
    for (const Group& g : c.groups) {
      ++lane;  // also the place and the rank
      AddResult(event, 0, 1, lane, lane, 1000 + lane, nullopt, {lane, g, lane, OUT});
    }
    AddResult(event, 0, 2, 1, nullopt, nullopt, nullopt, {nullopt, nullopt, nullopt, OUT});
    EXPECT_EQ(ranking::TargetGroupNotice(db_, event, 0), c.notice) << c.title;
  }
}

TEST_F(RankingQualificationRows, AMissingEventIsReported) {
  prompter_.ExpectErrorBoxes();
  EXPECT_FALSE(Mod0110::Qualify(db_, 4711, 0));
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
}

}  // namespace
}  // namespace ryvale
