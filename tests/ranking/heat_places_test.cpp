#include "ranking/heat_places.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ranking/ranking_fixture.h"

namespace ryvale {
namespace {

using std::nullopt;
using Group = std::optional<std::string>;

struct Row {
  int heat;
  std::optional<int> place;
  std::optional<int> time;
  Group rank_group;
  std::optional<int64_t> expected;  // [番組編成着順]
};

struct HeatCase {
  const char* title;
  std::string excluded;
  std::vector<Row> rows;
};

class RankingHeatPlaces : public test::RankingTest,
                          public ::testing::WithParamInterface<HeatCase> {};

TEST_P(RankingHeatPlaces, CountsPlacesWithinTheGroup) {
  const HeatCase& c = GetParam();
  int32_t event = AddEvent({});
  std::vector<int64_t> ids;
  int lane = 0;
  for (const Row& r : c.rows) {
    // A stale value shows that every row is recomputed.
    ids.push_back(AddResult(event, 0, r.heat, ++lane, r.place, r.time, nullopt,
                            {nullopt, r.rank_group, 77, nullopt}));
  }
  Mod0110::RankBanhen(db_, event, 0, c.excluded);
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(Get(ids[i]).heat_place, c.rows[i].expected) << "row " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RankingHeatPlaces,
    ::testing::Values(
        HeatCase{"two groups in one heat",
                 "",
                 {{1, 1, 1000, "A", 1},
                  {1, 2, 1010, "B", 1},
                  {1, 3, 1020, "A", 2},
                  {1, 4, 1030, "A", 3},
                  {1, 5, 1040, "B", 2},
                  {1, 6, 1050, "A", 4}}},
        HeatCase{"a place typed twice is shared and the next takes its position",
                 "",
                 {{1, 1, 1000, "A", 1},
                  {1, 3, 1010, "A", 2},
                  {1, 3, 1010, "A", 2},
                  {1, 4, 1030, "A", 4}}},
        HeatCase{"every heat counts from 1",
                 "",
                 {{1, 2, 1000, nullopt, 2}, {1, 1, 990, nullopt, 1}, {2, 5, 1100, nullopt, 1}}},
        HeatCase{"excluded, unplaced and untimed rows get none and take none",
                 "オープン",
                 {{1, 1, 1000, "オープン", nullopt},
                  {1, nullopt, 1005, "A", nullopt},
                  {1, 2, nullopt, "A", nullopt},
                  {1, 3, 1010, "A", 1},
                  {1, 4, 1020, "A", 2}}},
        HeatCase{"the excluded group is trimmed; blanks exclude nothing",
                 " オープン ",
                 {{1, 1, 1000, "オープン", nullopt}, {1, 2, 1010, "A", 1}}},
        HeatCase{"an excluded group of blanks excludes nothing",
                 "   ",
                 {{1, 1, 1000, "", 1}, {1, 2, 1010, nullopt, 2}}},
        HeatCase{"an empty group text and Null are one group",
                 "",
                 {{1, 1, 1000, nullopt, 1}, {1, 2, 1010, "", 2}, {1, 3, 1020, nullopt, 3}}}),
    [](const ::testing::TestParamInfo<HeatCase>& info) {
      return test::CaseName(info.param.title);
    });

using RankingHeatPlacesRows = test::RankingTest;

TEST_F(RankingHeatPlacesRows, ASecondRunChangesNoRow) {
  int32_t event = AddEvent({});
  for (int lane = 1; lane <= 6; ++lane) {
    AddResult(event, 0, 1, lane, lane, 1000 + lane, nullopt,
              {nullopt, lane % 2 ? Group("A") : Group("B"), nullopt, nullopt});
  }
  AddResult(event, 0, 1, 7, nullopt, nullopt);
  Mod0110::RankBanhen(db_, event, 0, "");
  int64_t before = TotalChanges();
  Mod0110::RankBanhen(db_, event, 0, "");
  EXPECT_EQ(TotalChanges(), before);
}

}  // namespace
}  // namespace ryvale
