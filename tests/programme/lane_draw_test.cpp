// Lane-draw tables, the shuffle of one heat and the reading of a lane text.

#include "programme/lane_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/error_handling.h"
#include "programme/random_source.h"

namespace {

using Mod4000::LaneRuleTable;
using Mod4000::SeedLaneShuffle;
using Mod4000::SplitKeepingEmpty;

class LaneDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = Mod4000::SetRandom(&random_); }
  void TearDown() override { Mod4000::SetRandom(previous_); }
  // Runs `draw` from many random starts.
  template <typename F>
  void ManyStarts(F draw) {
    for (uint64_t start = 1; start <= 300; ++start) {
      Mod4000::UniformRandom r(start);
      Mod4000::SetRandom(&r);
      draw();
    }
    Mod4000::SetRandom(&random_);
  }
  Mod4000::UniformRandom random_{7};
  Mod4000::RandomSource* previous_ = nullptr;
};

struct TableCase {
  const char* rule;
  int lanes;
  const char* row;
};

TEST(LaneRuleTableTest, RowsByCaptionOrKeyAndNothingForOtherTexts) {
  const TableCase cases[] = {
      {"TR20.4.4 200m", 8, "6:7:5,8:4:3,2:1"},
      {"TR20.4.5", 12, "6:7:8:5,9:4,3:2,1,10:11:12"},
      {"TR20.4.3 直線種目(100m･100mH･110mH等)", 12, "5:6:4:7,8:3,9:2,1,10:11:12"},
      {"TR20.4.3 直線種目(100m･100mH･110mH等)", 1, "1"},
      {"TR20.4.5 400m･800m･4×400mまでのリレー", 4, "3,2:1,4"},
      {"TR20.4.4", 10, "7:8:6,9:5:4,3:2,1,10"},
      {"〔国内〕 2024年改正前の従来ルール", 8, ""},
      {"4,5,3,6,2,7,1,8", 8, ""},
      {"TR20.4.3", 0, ""},
      {"tr20.4.3", 8, ""},  // the key is compared with its letter case
      {"TR20.4.", 8, ""},
  };
  for (const TableCase& c : cases) {
    EXPECT_EQ(LaneRuleTable(c.rule, c.lanes), c.row) << c.rule << " " << c.lanes;
  }
}

TEST_F(LaneDrawTest, OneLanePerGroupIsNeverDrawnWhateverTheLaneCount) {
  for (int16_t lanes : {8, 9, 12, 0}) {
    EXPECT_EQ(SeedLaneShuffle("4,5,3,6,2,7,1,8", 8, lanes), "4,5,3,6,2,7,1,8");
  }
  EXPECT_EQ(SeedLaneShuffle("4,,5", 2, 8), "4,5");
}

// Each seed group of a heat draws only among its own lanes, and only among the first lanes of a
// group that has more lanes than athletes left.
TEST_F(LaneDrawTest, DrawsStayInsideTheirGroups) {
  std::set<std::string> fifth_lanes, first_four;
  ManyStarts([&] {
    const std::vector<std::string> five =
        SplitKeepingEmpty(SeedLaneShuffle("TR20.4.3 直線種目", 5, 8), ',');
    ASSERT_EQ(five.size(), 7u);
    std::vector<std::string> best(five.begin(), five.begin() + 4);
    std::sort(best.begin(), best.end());
    EXPECT_EQ(best, (std::vector<std::string>{"3", "4", "5", "6"}));
    first_four.insert(five[0]);
    fifth_lanes.insert(five[4]);
    EXPECT_EQ(std::set<std::string>(five.begin() + 5, five.end()),
              (std::set<std::string>{"8", "1"}));

    const std::vector<std::string> three =
        SplitKeepingEmpty(SeedLaneShuffle("TR20.4.3", 3, 8), ',');
    EXPECT_EQ(std::set<std::string>(three.begin(), three.begin() + 3),
              (std::set<std::string>{"3", "4", "5"}));
    EXPECT_EQ(std::count(three.begin(), three.end(), "6"), 0);
  });
  EXPECT_EQ(fifth_lanes, std::set<std::string>{"7"});  // never lane 2
  EXPECT_EQ(first_four.size(), 4u);                    // every centre lane goes to the best seed
}

TEST_F(LaneDrawTest, WideRoundsUseTheNineLaneRowForSmallHeatsAndTheHeatSizeForBigOnes) {
  ManyStarts([&] {
    // 12 lanes, 8 athletes: row 9 "6:7:8:5,9:4,3:2,1" of TR20.4.5.
    const std::vector<std::string> eight =
        SplitKeepingEmpty(SeedLaneShuffle("TR20.4.5", 8, 12), ',');
    EXPECT_EQ(std::set<std::string>(eight.begin(), eight.begin() + 4),
              (std::set<std::string>{"5", "6", "7", "8"}));
    EXPECT_EQ(std::count(eight.begin(), eight.end(), "10"), 0);
    // 11 athletes: row 11, lanes 10 and 11 the last group.
    const std::vector<std::string> eleven =
        SplitKeepingEmpty(SeedLaneShuffle("TR20.4.5", 11, 12), ',');
    ASSERT_EQ(eleven.size(), 11u);
    EXPECT_EQ(std::set<std::string>(eleven.begin() + 9, eleven.end()),
              (std::set<std::string>{"10", "11"}));
  });
}

TEST_F(LaneDrawTest, NoEntrantsDrawsEveryLaneOfEveryGroup) {
  ManyStarts([&] {
    const std::string all = SeedLaneShuffle("TR20.4.3", 0, 8);
    const std::vector<std::string> lanes = SplitKeepingEmpty(all, ',');
    ASSERT_EQ(lanes.size(), 8u);
    EXPECT_NE(all.back(), ',');
    EXPECT_EQ(std::set<std::string>(lanes.begin(), lanes.begin() + 4),
              (std::set<std::string>{"3", "4", "5", "6"}));
    EXPECT_EQ(std::set<std::string>(lanes.begin() + 4, lanes.begin() + 6),
              (std::set<std::string>{"2", "7"}));
  });
}

// A draw that marked drawn lanes with "*" could never end on a seed order holding "*". Here it
// comes back as a lane text like any other, and reads as no lane.
TEST_F(LaneDrawTest, AStarInASeedOrderEndsTheDraw) {
  const std::vector<std::string> lanes = SplitKeepingEmpty(SeedLaneShuffle("*:4,5", 2, 8), ',');
  ASSERT_EQ(lanes.size(), 3u);
  EXPECT_EQ(std::set<std::string>(lanes.begin(), lanes.begin() + 2),
            (std::set<std::string>{"*", "4"}));
  EXPECT_EQ(Mod4000::ReadLaneNumber("*"), int16_t{0});
}

TEST(ReadLaneNumberTest, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    std::optional<int16_t> lane;
  };
  const Case cases[] = {
      {"4", 4},    {" 1 2", 12},     {"3abc", 3}, {"4.5", 4}, {"5.5", 6},
      {"", 0},     {"*", 0},         {"x4", 0},   {"-3", -3}, {"70000", std::nullopt},
      {"1e1", 10}, {"32767", 32767},
  };
  for (const Case& c : cases) EXPECT_EQ(Mod4000::ReadLaneNumber(c.text), c.lane) << c.text;
}

TEST(RandomSourceTest, AFixedStartReplaysTheSameNumbers) {
  Mod4000::UniformRandom a(99), b(99), c(100);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const double x = a.Next();
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
    EXPECT_EQ(x, b.Next());
    differs = differs || x != c.Next();
  }
  EXPECT_TRUE(differs);
}

}  // namespace
