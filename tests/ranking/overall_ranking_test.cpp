#include "ranking/overall_ranking.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ranking/ranking_fixture.h"
#include "support/scripted_prompter.h"

namespace ryvale {
namespace {

using std::nullopt;
using test::Derived;
using test::EventSetup;
using Group = std::optional<std::string>;
using Rank = std::optional<int64_t>;

struct Runner {
  const char* name;
  int heat;
  std::optional<int> place;
  int time;
  std::optional<int> finer;
  Group group;
  Rank rank;         // expected [総合順位]
  Group rank_group;  // expected [順位集計部門]
  std::optional<std::string> status = nullopt;
};

struct RankCase {
  const char* title;
  std::optional<std::string> excluded;  // property 集計除外部門 (nullopt: no row)
  std::vector<Runner> runners;
};

class RankingOverall : public test::RankingTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(RankingOverall, RanksEveryRunnerOfTheRound) {
  const RankCase& c = GetParam();
  if (c.excluded) SetProperty("集計除外部門", c.excluded);
  int32_t event = AddEvent({.heats0 = 3, .lanes0 = 8});
  std::map<int, int> lanes;
  std::vector<int64_t> ids;
  for (const Runner& r : c.runners) {
    int lane = ++lanes[r.heat];
    AddSlot(event, 0, r.heat, lane, r.group);
    ids.push_back(AddResult(event, 0, r.heat, lane, r.place, r.time, r.finer, {}, r.status));
  }
  Mod0110::RankAll(db_, event, 0);
  for (size_t i = 0; i < ids.size(); ++i) {
    Derived d = Get(ids[i]);
    EXPECT_EQ(d.rank, c.runners[i].rank) << c.runners[i].name;
    EXPECT_EQ(d.rank_group, c.runners[i].rank_group) << c.runners[i].name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RankingOverall,
    ::testing::Values(
        // Electronic timing, one group: A, C and D tie across heats 1 and 2 and share rank 1,
        // although D is second in heat 2; E and F tie in one heat, so the places separate them.
        RankCase{"worked example",
                 nullopt,
                 {{"A", 1, 1, 1050, 10493, nullopt, 1, nullopt},
                  {"B", 1, 2, 1062, nullopt, nullopt, 5, nullopt},
                  {"E", 1, 3, 1070, nullopt, nullopt, 6, nullopt},
                  {"F", 1, 4, 1070, nullopt, nullopt, 7, nullopt},
                  {"C", 2, 1, 1050, 10493, nullopt, 1, nullopt},
                  {"D", 2, 2, 1050, 10493, nullopt, 1, nullopt},
                  {"G", 2, 3, 1055, nullopt, nullopt, 4, nullopt}}},
        RankCase{"equal results in one heat follow the places; equal places share",
                 nullopt,
                 {{"a", 1, 1, 1100, nullopt, nullopt, 1, nullopt},
                  {"b", 1, 3, 1120, 11201, nullopt, 2, nullopt},
                  {"c", 1, 4, 1120, 11201, nullopt, 3, nullopt},
                  {"d", 1, 6, 1140, nullopt, nullopt, 4, nullopt},
                  {"e", 1, 6, 1140, nullopt, nullopt, 4, nullopt},
                  {"f", 1, 8, 1150, nullopt, nullopt, 6, nullopt}}},
        RankCase{"a tie across heats shares one rank, places aside",
                 nullopt,
                 {{"a", 1, 1, 1000, nullopt, nullopt, 1, nullopt},
                  {"b", 1, 2, 1000, nullopt, nullopt, 1, nullopt},
                  {"c", 2, 1, 1000, nullopt, nullopt, 1, nullopt},
                  {"d", 2, 2, 1010, nullopt, nullopt, 4, nullopt}}},
        RankCase{"a finer time on one row only is no tie: the row without comes first",
                 nullopt,
                 {{"with", 1, 1, 1000, 10001, nullopt, 2, nullopt},
                  {"without", 2, 2, 1000, nullopt, nullopt, 1, nullopt}}},
        RankCase{"a place missing sorts first within a one-heat tie",
                 nullopt,
                 {{"placed", 1, 2, 1000, nullopt, nullopt, 2, nullopt},
                  {"unplaced", 1, nullopt, 1000, nullopt, nullopt, 1, nullopt}}},
        RankCase{"each group is ranked from 1, the entrants without group among themselves",
                 nullopt,
                 {{"x", 1, 1, 1000, nullopt, "A", 1, "A"},
                  {"z", 1, 2, 990, nullopt, "B", 1, "B"},
                  {"n", 1, 3, 1005, nullopt, nullopt, 1, nullopt},
                  {"y", 2, 1, 1010, nullopt, "A", 2, "A"},
                  {"w", 2, 2, 1020, nullopt, "B", 2, "B"}}},
        RankCase{"an empty group text and Null are one group",
                 nullopt,
                 {{"n1", 1, 1, 1050, nullopt, nullopt, 2, nullopt},
                  {"n2", 1, 2, 1060, nullopt, nullopt, 3, nullopt},
                  {"n3", 1, 3, 1070, nullopt, nullopt, 4, nullopt},
                  {"e1", 2, 1, 1040, nullopt, "", 1, nullopt},
                  {"e2", 2, 2, 1070, nullopt, "", 4, nullopt}}},
        RankCase{"the excluded group keeps its group but gets no rank",
                 "オープン",
                 {{"a", 1, 1, 990, nullopt, "オープン", nullopt, "オープン"},
                  {"b", 1, 2, 1000, nullopt, nullopt, 1, nullopt},
                  {"c", 2, 1, 1010, nullopt, "オープン", nullopt, "オープン"},
                  {"d", 2, 2, 1020, nullopt, nullopt, 2, nullopt}}},
        RankCase{"the property is compared exactly: a trailing blank excludes nothing",
                 "オープン ",
                 {{"a", 1, 1, 990, nullopt, "オープン", 1, "オープン"}}},
        RankCase{"an empty property excludes nothing",
                 "",
                 {{"a", 1, 1, 990, nullopt, "オープン", 1, "オープン"}}},
        // Whatever the status, a time kept beside it is no result; blanks are no status.
        RankCase{"a row with a status keeps its time but takes no rank",
                 nullopt,
                 {{"dq", 1, 1, 990, nullopt, "A", nullopt, nullopt, "失格"},
                  {"dnf", 1, 2, 995, nullopt, "A", nullopt, nullopt, "途棄"},
                  {"ok", 1, 3, 1000, nullopt, "A", 1, "A"},
                  {"dq2", 2, 1, 991, nullopt, "A", nullopt, nullopt, "失格"},
                  {"withdrawn", 2, 2, 992, nullopt, "A", nullopt, nullopt, "棄権"},
                  {"absent", 2, 3, 993, nullopt, "A", nullopt, nullopt, "欠場"},
                  {"no record", 2, 4, 994, nullopt, "A", nullopt, nullopt, "記ﾅｼ"},
                  {"blank", 2, 5, 1000, nullopt, "A", 1, "A", " "},
                  {"ok2", 2, 6, 1010, nullopt, "A", 3, "A"}}},
        RankCase{"a group name with a quote character",
                 "O'Brien",
                 {{"q1", 1, 1, 1000, nullopt, "D'Arcy", 1, "D'Arcy"},
                  {"q2", 2, 1, 1000, nullopt, "D'Arcy", 1, "D'Arcy"},
                  {"q3", 2, 2, 1010, nullopt, "O'Brien", nullopt, "O'Brien"}}}),
    [](const ::testing::TestParamInfo<RankCase>& info) {
      return test::CaseName(info.param.title);
    });

using RankingOverallRows = test::RankingTest;

TEST_F(RankingOverallRows, RowsWithoutTimeOrWithoutEntrantLoseOldRanks) {
  int32_t event = AddEvent({.heats0 = 1, .lanes0 = 8});
  const Derived stale{3, "A", 2, 0};
  AddSlot(event, 0, 1, 1, "A");
  AddSlot(event, 0, 1, 2, "A");
  int64_t timed = AddResult(event, 0, 1, 1, 1, 1000);
  int64_t no_time = AddResult(event, 0, 1, 2, 2, nullopt, nullopt, stale, "欠場");
  int64_t no_lane = AddResult(event, 0, 1, nullopt, 3, 1010, nullopt, stale);
  int64_t no_slot = AddResult(event, 0, 1, 7, 4, 1020, nullopt, stale);

  Mod0110::RankAll(db_, event, 0);

  EXPECT_EQ(Get(timed).rank, 1);
  for (int64_t id : {no_time, no_lane, no_slot}) {
    Derived d = Get(id);
    EXPECT_EQ(d.rank, nullopt) << id;
    EXPECT_EQ(d.rank_group, nullopt) << id;
  }
  EXPECT_EQ(Get(no_time).heat_place, nullopt);
}

// A disqualified winner of heat 1 with the fastest time: the real winner is first overall and
// in the heat, and the disqualified row goes nowhere, ranked alone or with the whole meet (which
// reads the meet in one scan).
TEST_F(RankingOverallRows, ADisqualifiedRowTakesNoRankNoHeatPlaceAndNoQualification) {
  for (bool meet : {false, true}) {
    SCOPED_TRACE(meet ? "RankMeet" : "RankAll");
    db_.Execute("DELETE FROM [マスタ_トラック記録]");
    db_.Execute("DELETE FROM [マスタ_エントリー]");
    db_.Execute("DELETE FROM [マスタ_実施競技]");
    int32_t event =
        AddEvent({.heats0 = 2, .lanes0 = 4, .heats1 = 1, .lanes1 = 4, .place0 = 1, .plus0 = 1});
    const Derived stale{1, "A", 1, 0};
    AddSlot(event, 0, 1, 1, nullopt);
    int64_t dq = AddResult(event, 0, 1, 1, 1, 1000, nullopt, stale, "失格");
    int64_t winner = AddRunner(event, 0, 1, 2, 2, 1010, nullopt, nullopt);
    int64_t third = AddRunner(event, 0, 1, 3, 3, 1030, nullopt, nullopt);
    int64_t other = AddRunner(event, 0, 2, 1, 1, 1020, nullopt, nullopt);
    if (meet) {
      Mod0110::RankMeet(db_, {{event, 0}});
    } else {
      Mod0110::RankAll(db_, event, 0);
    }
    auto expect = [&](int64_t id, Rank rank, Group group, Rank heat_place, Rank next) {
      const Derived d = Get(id);
      EXPECT_EQ(d.rank, rank) << id;
      EXPECT_EQ(d.rank_group, group) << id;
      EXPECT_EQ(d.heat_place, heat_place) << id;
      EXPECT_EQ(d.next_round, next) << id;
    };
    expect(dq, nullopt, nullopt, nullopt, 9999);
    expect(winner, 1, nullopt, 1, 0);
    expect(other, 2, nullopt, 1, 0);
    expect(third, 3, nullopt, 2, 1);
    // Its time and status stay as typed.
    EXPECT_EQ(
        db_.QueryText("SELECT [記録] || [失格棄権] FROM [マスタ_トラック記録] WHERE [ID] = ?", dq),
        "1000失格");
  }
}

TEST_F(RankingOverallRows, ARemovedTimeLosesItsRankAtTheNextCall) {
  int32_t event = AddEvent({.heats0 = 1, .lanes0 = 8});
  int64_t a = AddRunner(event, 0, 1, 1, 1, 1000, nullopt, "A");
  int64_t b = AddRunner(event, 0, 1, 2, 2, 1010, nullopt, "A");
  Mod0110::RankAll(db_, event, 0);
  ASSERT_EQ(Get(b).rank, 2);

  db_.Execute("UPDATE [マスタ_トラック記録] SET [記録] = NULL WHERE [ID] = ?", a);
  Mod0110::RankAll(db_, event, 0);

  EXPECT_EQ(Get(a).rank, nullopt);
  EXPECT_EQ(Get(a).rank_group, nullopt);
  EXPECT_EQ(Get(a).heat_place, nullopt);
  EXPECT_EQ(Get(b).rank, 1);
}

TEST_F(RankingOverallRows, ARoundWithoutTimesEndsUnrankedAndStillGetsCodes) {
  int32_t event = AddEvent({.heats0 = 1, .lanes0 = 8, .heats1 = 1, .lanes1 = 8, .place0 = 2});
  int64_t a = AddResult(event, 0, 1, 1, 1, nullopt, nullopt, {4, "A", 1, 0});
  AddSlot(event, 0, 1, 1, "A");
  Mod0110::RankAll(db_, event, 0);
  Derived d = Get(a);
  EXPECT_EQ(d.rank, nullopt);
  EXPECT_EQ(d.rank_group, nullopt);
  EXPECT_EQ(d.heat_place, nullopt);
  EXPECT_EQ(d.next_round, 9999);
}

TEST_F(RankingOverallRows, RelayRoundsRankThroughTheRelaySlots) {
  int32_t event = AddEvent({.kind = 1, .heats0 = 2, .lanes0 = 8});
  int64_t a = AddRunner(event, 0, 1, 1, 1, 4000, nullopt, nullopt, true);
  int64_t b = AddRunner(event, 0, 2, 1, 1, 4000, nullopt, nullopt, true);
  int64_t c = AddRunner(event, 0, 2, 2, 2, 3990, nullopt, nullopt, true);
  Mod0110::RankAll(db_, event, 0);
  EXPECT_EQ(Get(c).rank, 1);
  EXPECT_EQ(Get(a).rank, 2);
  EXPECT_EQ(Get(b).rank, 2);
}

TEST_F(RankingOverallRows, OnlyTheGivenRoundIsTouched) {
  int32_t event = AddEvent({.heats0 = 1, .lanes0 = 8, .heats1 = 1, .lanes1 = 8});
  int64_t round0 = AddRunner(event, 0, 1, 1, 1, 1000);
  int64_t round1 = AddResult(event, 1, 1, 1, 1, nullopt, nullopt, {5, "X", 5, 5});
  Mod0110::RankAll(db_, event, 0);
  EXPECT_EQ(Get(round0).rank, 1);
  Derived d = Get(round1);
  EXPECT_EQ(d.rank, 5);
  EXPECT_EQ(d.rank_group, "X");
  EXPECT_EQ(d.next_round, 5);
}

TEST_F(RankingOverallRows, ASecondCallWritesNothing) {
  SetProperty("集計除外部門", "オープン");
  int32_t event =
      AddEvent({.heats0 = 3, .lanes0 = 4, .heats1 = 1, .lanes1 = 4, .place0 = 1, .plus0 = 1});
  int time = 1000;
  for (int heat = 1; heat <= 3; ++heat) {
    for (int lane = 1; lane <= 4; ++lane) {
      Group group = lane == 4 ? Group("オープン") : lane == 3 ? Group("") : nullopt;
      AddRunner(event, 0, heat, lane, lane, time + lane * 7 + heat, nullopt, group);
    }
  }
  AddResult(event, 0, 1, nullopt, 5, nullopt);  // an empty row
  Mod0110::RankAll(db_, event, 0);
  int64_t before = TotalChanges();
  ASSERT_GT(before, 0);

  Mod0110::RankAll(db_, event, 0);

  EXPECT_EQ(TotalChanges(), before);
}

TEST_F(RankingOverallRows, AFailingQualificationKeepsTheRanksAndWritesNoCode) {
  // The qualification counts cannot be read: an error the operator sees; the box answers "leave".
  int32_t event = AddEvent({.heats0 = 1, .lanes0 = 8, .heats1 = 1, .lanes1 = 8});
  int64_t a = AddRunner(event, 0, 1, 1, 1, 1000);
  int64_t unplaced = AddRunner(event, 0, 1, 2, nullopt, 1010);
  db_.Execute("ALTER TABLE [マスタ_実施競技] RENAME COLUMN [通過着0] TO [通過着0_]");
  prompter_.ExpectErrorBoxes();

  Mod0110::RankAll(db_, event, 0);

  EXPECT_EQ(Get(a).rank, 1);
  EXPECT_EQ(Get(a).heat_place, 1);
  EXPECT_EQ(Get(a).next_round, nullopt);
  EXPECT_EQ(Get(unplaced).next_round, nullopt);  // not even the rows without heat place
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_NE(prompter_.error_boxes[0].find("Mod0110.RankAll\r\nMod0110.Qualify\r\n"),
            std::string::npos)
      << prompter_.error_boxes[0];
  EXPECT_EQ(Mod0070::TraceDepth(), 0);
}

// Kaiketu answers for one run of equal results.
struct TieCase {
  const char* title;
  bool relay;
  struct Row {
    int heat;
    int time;
    std::optional<int> finer;
    Group group;
  };
  std::vector<Row> rows;
  int time;
  int finer;
  std::string group;
  int32_t expected;
};

class RankingTieScope : public test::RankingTest, public ::testing::WithParamInterface<TieCase> {};

TEST_P(RankingTieScope, AnswersOneHeatOrSeveral) {
  const TieCase& c = GetParam();
  int32_t event = AddEvent({.kind = c.relay ? 1 : 0, .heats0 = 3, .lanes0 = 8});
  std::map<int, int> lanes;
  for (const TieCase::Row& r : c.rows) {
    AddRunner(event, 0, r.heat, ++lanes[r.heat], 1, r.time, r.finer, r.group, c.relay);
  }
  EXPECT_EQ(Mod0110::Kaiketu(db_, event, 0, c.time, c.finer, c.group), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RankingTieScope,
    ::testing::Values(
        TieCase{"three equal results in heat 2",
                false,
                {{2, 1000, 10001, nullopt}, {2, 1000, 10001, nullopt}, {2, 1000, 10001, nullopt}},
                1000,
                10001,
                "",
                Mod0110::SameHeat},
        TieCase{"two in heat 1 and one in heat 3",
                false,
                {{1, 1000, 10001, nullopt}, {1, 1000, 10001, nullopt}, {3, 1000, 10001, nullopt}},
                1000,
                10001,
                "",
                Mod0110::SeveralHeats},
        TieCase{"both without finer time form one run",
                false,
                {{1, 1000, nullopt, nullopt}, {2, 1000, nullopt, nullopt}},
                1000,
                -1,
                "",
                Mod0110::SeveralHeats},
        TieCase{"a finer time elsewhere is not part of a run without one",
                false,
                {{1, 1000, nullopt, nullopt}, {2, 1000, 10001, nullopt}},
                1000,
                -1,
                "",
                Mod0110::SameHeat},
        TieCase{"no group takes Null and empty text alike",
                false,
                {{1, 1000, nullopt, ""}, {2, 1000, nullopt, nullopt}},
                1000,
                -1,
                "",
                Mod0110::SeveralHeats},
        TieCase{"results of other groups are not considered",
                false,
                {{1, 1000, nullopt, "A"}, {2, 1000, nullopt, "B"}},
                1000,
                -1,
                "A",
                Mod0110::SameHeat},
        TieCase{"a group name with a quote character",
                false,
                {{1, 1000, nullopt, "D'Arcy"}, {2, 1000, nullopt, "D'Arcy"}},
                1000,
                -1,
                "D'Arcy",
                Mod0110::SeveralHeats},
        TieCase{"a relay round is decided by the relay slots",
                true,
                {{1, 4000, nullopt, nullopt}, {3, 4000, nullopt, nullopt}},
                4000,
                -1,
                "",
                Mod0110::SeveralHeats}),
    [](const ::testing::TestParamInfo<TieCase>& info) { return test::CaseName(info.param.title); });

// Two users on one file: while one holds the write lock the ranking of the other leaves
// nothing half-written, and once the lock is gone it ranks what the first committed.
TEST_F(RankingOverallRows, ASecondConnectionWaitsForTheWriterAndRanksItsCommit) {
  int32_t event = AddEvent({.heats0 = 1, .lanes0 = 8});
  int64_t a = AddRunner(event, 0, 1, 1, 1, 1000);
  int64_t b = AddRunner(event, 0, 1, 2, 2, 1010);

  Database other(db_.path());
  other.SetBusyTimeout(20);
  {
    Transaction writer(db_);
    db_.Execute("UPDATE [マスタ_トラック記録] SET [記録] = 990 WHERE [ID] = ?", b);
    prompter_.error_box_answers = {Mod0070::kLeave};
    Mod0110::RankAll(other, event, 0);  // busy: retried silently, then the box; leave
    EXPECT_EQ(prompter_.error_boxes.size(), 1u);
    writer.Commit();
  }
  EXPECT_EQ(Get(a).rank, nullopt);
  EXPECT_EQ(Get(b).rank, nullopt);

  Mod0110::RankAll(other, event, 0);
  EXPECT_EQ(Get(b).rank, 1);
  EXPECT_EQ(Get(a).rank, 2);
}

}  // namespace
}  // namespace ryvale
