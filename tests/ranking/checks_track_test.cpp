// Track result checks: places against times (●019), missing places and lanes (●021, ●024),
// heat wind (●015), and present entrants without a result (●017, ●018).

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ranking/checks_fixture.h"

namespace ryvale::test {
namespace {

constexpr const char* k019 = "●019 着順と記録の不整合が見つかりました\r\n";
constexpr const char* k021 = "●021 着順の抜けがあります\r\n";
constexpr const char* k024 = "●024 記録があるのにレーンがありません\r\n";

// ---- ●019 --------------------------------------------------------------------------------

struct OrderRow {
  std::optional<int> place;
  int time;
  std::optional<int> finer;
  std::optional<std::string> group;
};

struct OrderCase {
  const char* label;
  std::vector<OrderRow> rows;  // all in heat 2 of round 0
  std::optional<std::string> excluded;
  std::string lines;  // the location lines after the header; "" when nothing is found
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.label; }

class ResultChecksPlaceOrder : public ResultChecks,
                               public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ResultChecksPlaceOrder, ReportsPlacesThatDisagreeWithTimes) {
  const OrderCase& c = GetParam();
  const int32_t ev = AddEvent({.heats = {2, 0, 0}});
  if (c.excluded) SetProperty("集計除外部門", c.excluded);
  int lane = 0;
  for (const OrderRow& r : c.rows) {
    AddTrack(ev, {.heat = 2,
                  .place = r.place,
                  .lane = ++lane,
                  .time = r.time,
                  .finer = r.finer,
                  .group = r.group});
  }
  CheckMessages = "●001 競技会名が未設定です\r\n";
  EXPECT_EQ(Mod4060::RankCheck_Track(db_, {}, {}, {}), c.lines.empty());
  EXPECT_EQ(CheckMessages,
            "●001 競技会名が未設定です\r\n" + (c.lines.empty() ? "" : k019 + c.lines));
}

const OrderCase kOrderCases[] = {
    {"rising_times_agree", {{1, 1100, {}, {}}, {2, 1150, {}, {}}, {3, 1200, {}, {}}}, {}, ""},
    {"equal_place_with_different_times",
     {{1, 1200, {}, {}}, {3, 1234, {}, {}}, {3, 1236, {}, {}}},
     {},
     " 一般男子 100m 予選(2組3着1234,2組3着1236)\r\n"},
    {"faster_second_place_names_both_rows",
     {{1, 1100, {}, {}}, {2, 1050, {}, {}}},
     {},
     " 一般男子 100m 予選(2組1着1100,2組2着1050)\r\n"},
    {"equal_place_equal_times_agree", {{3, 1234, 12341, {}}, {3, 1234, 12341, {}}}, {}, ""},
    {"finer_times_one_unit_apart_tie_whatever_the_records",
     {{3, 1234, 12339, {}}, {3, 1235, 12340, {}}},
     {},
     ""},
    {"finer_times_two_units_apart",
     {{3, 1234, 12339, {}}, {3, 1235, 12341, {}}},
     {},
     " 一般男子 100m 予選(2組3着1234,2組3着1235)\r\n"},
    // The excluded group is passed over: the next row is compared with the one before it.
    {"faster_row_of_the_excluded_group_is_passed_over",
     {{1, 1100, {}, "一般"}, {2, 1050, {}, "オープン"}, {3, 1120, {}, "一般"}},
     "オープン",
     ""},
    {"next_row_compared_with_the_row_before_the_excluded_one",
     {{1, 1100, {}, "一般"}, {2, 1050, {}, "オープン"}, {3, 1090, {}, "一般"}},
     "オープン",
     " 一般男子 100m 予選(2組1着1100,2組3着1090)\r\n"},
    {"faster_row_of_another_group",
     {{1, 1100, {}, "一般"}, {2, 1050, {}, "高校"}},
     "オープン",
     " 一般男子 100m 予選(2組1着1100,2組2着1050)\r\n"},
    // A meet without groups and without an excluded group still has its order checked.
    {"meet_without_groups",
     {{1, 1100, {}, {}}, {2, 1050, {}, {}}},
     {},
     " 一般男子 100m 予選(2組1着1100,2組2着1050)\r\n"},
    {"empty_excluded_property_excludes_nothing",
     {{1, 1100, {}, {}}, {2, 1050, {}, {}}},
     "",
     " 一般男子 100m 予選(2組1着1100,2組2着1050)\r\n"},
    {"two_rows_without_place",
     {{{}, 1100, {}, {}}, {{}, 1150, {}, {}}},
     {},
     " 一般男子 100m 予選(2組着順なし1100,2組着順なし1150)\r\n"},
    {"unplaced_row_faster_than_the_last_placed",
     {{1, 1100, {}, {}}, {{}, 1050, {}, {}}},
     {},
     " 一般男子 100m 予選(2組1着1100,2組着順なし1050)\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResultChecksPlaceOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ResultChecks, PlaceOrderCheckIgnoresStatusRowsAndKeepsHeatsApart) {
  const int32_t ev = AddEvent({.heats = {2, 0, 0}});
  AddTrack(ev, {.heat = 1, .place = 1, .lane = 1, .time = 1200});
  // A new heat starts afresh: its first row is not compared with the last row of heat 1.
  AddTrack(ev, {.heat = 2, .place = 1, .lane = 1, .time = 1100});
  // Rows with a status or without a time are not looked at.
  AddTrack(ev, {.heat = 2, .place = 2, .lane = 2, .time = 1000, .status = "失格"});
  AddTrack(ev, {.heat = 2, .place = 3, .lane = 3});
  EXPECT_TRUE(Mod4060::RankCheck_Track(db_, {}, {}, {}));
  EXPECT_EQ(CheckMessages, "");
}

// ---- ●021 and ●024 -----------------------------------------------------------------------

struct GapRow {
  std::optional<int> place;
  bool lane = true;
};

struct GapCase {
  const char* label;
  std::vector<GapRow> rows;  // heat 3 of round 1 ("準決勝")
  std::string messages;
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.label; }

class ResultChecksMissingPlace : public ResultChecks,
                                 public ::testing::WithParamInterface<GapCase> {};

TEST_P(ResultChecksMissingPlace, ReportsSkippedPlacesAndResultsWithoutLane) {
  const GapCase& c = GetParam();
  const int32_t ev = AddEvent({.heats = {3, 3, 0}, .lanes = {8, 8, 0}});
  int lane = 0;
  int time = 1100;
  for (const GapRow& r : c.rows) {
    ++lane;
    AddTrack(ev, {.round = 1,
                  .heat = 3,
                  .place = r.place,
                  .lane = r.lane ? std::optional<int>(lane) : std::nullopt,
                  .time = time += 10});
  }
  EXPECT_EQ(Mod4060::IllegalRankCheck_Track(db_, {}, {}, {}), c.messages.empty());
  EXPECT_EQ(CheckMessages, c.messages);
}

const std::string kGapAt = " 一般男子 100m 準決勝 3組";

const GapCase kGapCases[] = {
    {"one_place_missing", {{1}, {2}, {4}}, k021 + kGapAt + "(3着)\r\n"},
    {"two_places_missing", {{1}, {2}, {5}}, k021 + kGapAt + "(3着-4着)\r\n"},
    {"first_place_missing", {{2}}, k021 + kGapAt + "(1着)\r\n"},
    {"tie_uses_up_the_next_place", {{1}, {1}, {3}}, ""},
    {"dense_places_after_a_tie", {{1}, {1}, {2}}, ""},
    {"unplaced_row_counts_but_is_not_tested", {{std::nullopt}, {2}, {3}}, ""},
    {"placed_row_after_an_unplaced_one_is_not_tested", {{std::nullopt}, {1}, {3}}, ""},
    {"gap_after_an_unplaced_row", {{std::nullopt}, {1}, {2}, {5}}, k021 + kGapAt + "(3着-4着)\r\n"},
    {"two_gaps_two_headers",
     {{1}, {3}, {5}},
     k021 + kGapAt + "(2着)\r\n" + k021 + kGapAt + "(4着)\r\n"},
    {"gap_then_missing_lane",
     {{1}, {2}, {4, false}},
     k021 + kGapAt + "(3着)\r\n" + k024 + kGapAt + "(4着)\r\n"},
    {"no_lane_and_no_place", {{std::nullopt, false}}, k024 + kGapAt + "(999着)\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResultChecksMissingPlace, ::testing::ValuesIn(kGapCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- ●015 --------------------------------------------------------------------------------

TEST_F(ResultChecks, WindCheckReportsHeatsOfWindEventsWithoutWind) {
  const int32_t wind = AddEvent({.wind = true, .heats = {3, 1, 0}, .lanes = {8, 8, 0}});
  const int32_t calm = AddEvent({.name = "400m", .heats = {1, 0, 0}});
  AddTrack(wind, {.heat = 1, .place = 1, .lane = 1, .time = 1100});
  AddWind(wind, 0, 1, 0);             // no wind is a value
  AddWind(wind, 0, 2, std::nullopt);  // not entered
  AddWind(wind, 0, 3, std::nullopt);
  AddWind(wind, 1, 1, std::nullopt);  // the final has no record yet
  AddTrack(calm, {.heat = 1, .place = 1, .lane = 1, .time = 5000});
  AddWind(calm, 0, 1, std::nullopt);  // no wind measured in this event

  // Without a choice of events only rounds with a record count.
  EXPECT_FALSE(Mod4060::WindCheck_Track(db_, {}, {}, {}));
  EXPECT_EQ(CheckMessages,
            "●015 トラック競技の風速が入力されていません\r\n"
            " 一般男子 100m 予選(2組)\r\n"
            " 一般男子 100m 予選(3組)\r\n");

  // A chosen event has every wind row looked at, run or not; the filters narrow them.
  CheckMessages.clear();
  EXPECT_FALSE(Mod4060::WindCheck_Track(db_, {wind, calm}, {1}, {}));
  EXPECT_EQ(CheckMessages,
            "●015 トラック競技の風速が入力されていません\r\n"
            " 一般男子 100m 準決勝(1組)\r\n");

  CheckMessages.clear();
  EXPECT_TRUE(Mod4060::WindCheck_Track(db_, {wind}, {0}, {1}));
  EXPECT_TRUE(Mod4060::WindCheck_Track(db_, {calm}, {}, {}));
  EXPECT_EQ(CheckMessages, "");
}

// ---- ●017 and ●018 -----------------------------------------------------------------------

TEST_F(ResultChecks, RollCallCheckReportsPresentEntrantsWithoutResult) {
  const int32_t ev = AddEvent({.heats = {2, 0, 0}});
  const int32_t relay = AddEvent({.name = "4x100mR", .kind = 1});
  // Present, but the result holds only "absent": a finding.
  AddSlot(ev, 0, 1, 3, "選手", "出場");
  AddTrack(ev, {.heat = 1, .lane = 3, .status = "欠場"});
  // Present with a disqualification, or with a time: fine.
  AddSlot(ev, 0, 1, 4, "選手", "出場");
  AddTrack(ev, {.heat = 1, .lane = 4, .status = "失格"});
  AddSlot(ev, 0, 1, 5, "選手", "出場");
  AddTrack(ev, {.heat = 1, .place = 1, .lane = 5, .time = 1100});
  // Present without any result row.
  AddSlot(ev, 0, 2, 6, "選手", "出場");
  // Absent or not called: never a finding.
  AddSlot(ev, 0, 2, 7, "選手", "欠場");
  AddSlot(ev, 0, 2, 8, "選手", std::nullopt);
  AddRelaySlot(relay, {.lane = 2, .attendance = "出場"});
  AddTrack(relay, {.heat = 1, .lane = 2});

  EXPECT_FALSE(Mod4060::RCallCheck_Track(db_, {}, {}, {}));
  EXPECT_EQ(CheckMessages,
            "●018 出場となっている競技者の記録がありません\r\n"
            " 一般男子 100m 予選 1組 3レーン\r\n"
            "●018 出場となっている競技者の記録がありません\r\n"
            " 一般男子 100m 予選 2組 6レーン\r\n"
            "●017 出場となっているチームの記録がありません\r\n"
            " 一般男子 4x100mR 予選 1組 2レーン\r\n");

  CheckMessages.clear();
  EXPECT_FALSE(Mod4060::RCallCheck_Track(db_, {ev}, {0}, {2}));
  EXPECT_EQ(CheckMessages,
            "●018 出場となっている競技者の記録がありません\r\n"
            " 一般男子 100m 予選 2組 6レーン\r\n");
  CheckMessages.clear();
  EXPECT_TRUE(Mod4060::RCallCheck_Track(db_, {ev}, {1}, {}));
  EXPECT_EQ(CheckMessages, "");
}

TEST_F(ResultChecks, TrackChecksFindNothingWithoutRows) {
  AddEvent({});
  EXPECT_TRUE(Mod4060::RankCheck_Track(db_, {}, {}, {}));
  EXPECT_TRUE(Mod4060::IllegalRankCheck_Track(db_, {}, {}, {}));
  EXPECT_TRUE(Mod4060::WindCheck_Track(db_, {}, {}, {}));
  EXPECT_TRUE(Mod4060::RCallCheck_Track(db_, {}, {}, {}));
  EXPECT_EQ(CheckMessages, "");
}

TEST_F(ResultChecks, FindingOfAVanishedEventGoesToTheErrorHandler) {
  prompter_.ExpectErrorBoxes();
  AddTrack(777, {.heat = 1, .place = 2, .lane = 1, .time = 1100});
  // The handler's "leave" (the scripted default) ends the check with false.
  EXPECT_FALSE(Mod4060::IllegalRankCheck_Track(db_, {}, {}, {}));
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_NE(prompter_.error_boxes[0].find("Mod4060.IllegalRankCheck_Track"), std::string::npos);
}

}  // namespace
}  // namespace ryvale::test
