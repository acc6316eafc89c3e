// Relay teams, legs and runners (●011, ●013, ●012) and entrant names of track results (●010).

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ranking/checks_fixture.h"

namespace ryvale::test {
namespace {

constexpr const char* k011 = "●011 チーム名が入力されていません\r\n";
constexpr const char* k012 = "●012 走者氏名が入力されていません\r\n";
constexpr const char* k013 = "●013 オーダーが正しく入力されていません\r\n";

using Members = std::vector<std::pair<std::optional<int>, std::optional<std::string>>>;

struct LegCase {
  const char* label;
  Members members;  // in member order 1..8
  std::string messages;
};

void PrintTo(const LegCase& c, std::ostream* os) { *os << c.label; }

class ResultChecksRelayLegs : public ResultChecks, public ::testing::WithParamInterface<LegCase> {};

TEST_P(ResultChecksRelayLegs, LegsOneToFourEachOnceWithNamedRunners) {
  const LegCase& c = GetParam();
  const int32_t ev =
      AddEvent({.division = "高校女子", .name = "4x100mR", .kind = 1, .heats = {2, 0, 0}});
  AddRelaySlot(ev, {.heat = 2, .lane = 5, .team = "陸上クラブ", .members = c.members});
  AddTrack(ev, {.heat = 2, .place = 1, .lane = 5, .time = 4850});
  EXPECT_EQ(Mod4060::OrderCheck(db_, {}, {}, {}), c.messages.empty());
  EXPECT_EQ(CheckMessages, c.messages);
}

const std::string kTeamAt = " 高校女子 4x100mR 予選(2組5レーン 陸上クラブ)\r\n";

const LegCase kLegCases[] = {
    {"in_order", {{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}}, ""},
    {"reversed", {{4, "A"}, {3, "B"}, {2, "C"}, {1, "D"}}, ""},
    {"fifth_member_not_running", {{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}, {5, "E"}}, ""},
    {"fifth_member_without_leg_or_name",
     {{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}, {std::nullopt, std::nullopt}},
     ""},
    {"three_legs", {{1, "A"}, {2, "B"}, {3, "C"}}, k013 + kTeamAt},
    {"leg_one_twice", {{1, "A"}, {1, "B"}, {3, "C"}, {4, "D"}}, k013 + kTeamAt},
    {"five_legs", {{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}, {4, "E"}}, k013 + kTeamAt},
    {"runner_of_leg_three_without_name",
     {{1, "A"}, {2, "B"}, {3, std::nullopt}, {4, "D"}},
     k012 + kTeamAt},
    {"runner_of_leg_two_with_empty_name", {{1, "A"}, {2, ""}, {3, "C"}, {4, "D"}}, k012 + kTeamAt},
    {"wrong_order_and_unnamed_runner",
     {{1, "A"}, {2, std::nullopt}, {3, "C"}},
     k013 + kTeamAt + k012 + kTeamAt},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResultChecksRelayLegs, ::testing::ValuesIn(kLegCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ResultChecks, RelayResultWithoutSlotHasNoTeamAndNoOrder) {
  const int32_t ev = AddEvent({.name = "4x400mR", .kind = 1});
  AddTrack(ev, {.heat = 1, .place = 1, .lane = 3, .time = 31500});
  EXPECT_FALSE(Mod4060::OrderCheck(db_, {}, {}, {}));
  EXPECT_EQ(CheckMessages, std::string(k011) + " 一般男子 4x400mR 予選(1組3レーン)\r\n" + k013 +
                               " 一般男子 4x400mR 予選(1組3レーン )\r\n");
}

TEST_F(ResultChecks, RelayOrderCheckLooksOnlyAtRelayResultsWithTimeAndNoStatus) {
  const int32_t ev = AddEvent({.name = "4x100mR", .kind = 1, .heats = {2, 0, 0}});
  const Members wrong = {{1, "A"}, {2, "B"}};
  AddRelaySlot(ev, {.heat = 1, .lane = 1, .team = "一", .members = wrong});
  AddTrack(ev, {.heat = 1, .place = 1, .lane = 1, .time = 4800, .status = "失格"});
  AddRelaySlot(ev, {.heat = 1, .lane = 2, .team = "二", .members = wrong});
  AddTrack(ev, {.heat = 1, .lane = 2});
  // An individual event's results are never relay results.
  const int32_t sprint = AddEvent({});
  AddTrack(sprint, {.heat = 1, .place = 1, .lane = 1, .time = 1100});
  EXPECT_TRUE(Mod4060::OrderCheck(db_, {}, {}, {}));

  // Two teams with a wrong order: two headers, each with its team. The filters narrow them.
  AddRelaySlot(ev, {.heat = 2, .lane = 3, .team = "三", .members = wrong});
  AddTrack(ev, {.heat = 2, .place = 1, .lane = 3, .time = 4700});
  AddRelaySlot(ev, {.heat = 2, .lane = 4, .team = "四", .members = wrong});
  AddTrack(ev, {.heat = 2, .place = 2, .lane = 4, .time = 4750});
  EXPECT_FALSE(Mod4060::OrderCheck(db_, {ev}, {0}, {2}));
  EXPECT_EQ(CheckMessages, std::string(k013) + " 一般男子 4x100mR 予選(2組3レーン 三)\r\n" + k013 +
                               " 一般男子 4x100mR 予選(2組4レーン 四)\r\n");
  CheckMessages.clear();
  EXPECT_TRUE(Mod4060::OrderCheck(db_, {ev}, {0}, {1}));
  EXPECT_TRUE(Mod4060::OrderCheck(db_, {sprint}, {}, {}));
  EXPECT_EQ(CheckMessages, "");
}

// ---- ●010 of track results -----------------------------------------------------------------

struct NameCase {
  const char* label;
  std::optional<std::string> name;
  bool finding;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class ResultChecksTrackNames : public ResultChecks,
                               public ::testing::WithParamInterface<NameCase> {};

TEST_P(ResultChecksTrackNames, EmptyNamesAndQuestionMarksAreFindings) {
  const NameCase& c = GetParam();
  const int32_t ev = AddEvent({});
  AddSlot(ev, 0, 1, 4, c.name);
  AddTrack(ev, {.heat = 1, .place = 1, .lane = 4, .time = 1100});
  EXPECT_EQ(Mod4060::NameCheck(db_, {}, {}, {}), !c.finding);
  EXPECT_EQ(CheckMessages, c.finding ? "●010 氏名が入力されていない、または不正です\r\n"
                                       " 一般男子 100m 予選(1組4レーン)\r\n"
                                     : "");
}

const NameCase kNameCases[] = {
    {"plain", "山田 太郎", false},
    {"other_symbols", "ｱﾝﾄﾞﾘｭｰ・J・ｽﾐｽ!", false},
    {"question_mark", "山?太郎", true},
    {"full_width_question_mark", "山田？", true},
    {"empty", "", true},
    {"null", std::nullopt, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResultChecksTrackNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ResultChecks, TrackNameCheckWritesOneHeaderAndSkipsRowsWithoutSlot) {
  const int32_t ev = AddEvent({.heats = {2, 0, 0}});
  AddSlot(ev, 0, 1, 2, "");
  AddTrack(ev, {.heat = 1, .place = 1, .lane = 2, .time = 1100});
  AddSlot(ev, 0, 2, 7, "?");
  AddTrack(ev, {.heat = 2, .place = 1, .lane = 7, .time = 1100});
  // No lane: the result cannot reach a slot. A status: not looked at.
  AddTrack(ev, {.heat = 2, .place = 2, .time = 1200});
  AddSlot(ev, 0, 2, 8, "");
  AddTrack(ev, {.heat = 2, .lane = 8, .time = 1300, .status = "失格"});
  // A relay result has a relay slot, not an individual one.
  const int32_t relay = AddEvent({.name = "4x100mR", .kind = 1});
  AddRelaySlot(relay, {.lane = 1});
  AddTrack(relay, {.heat = 1, .place = 1, .lane = 1, .time = 4800});

  EXPECT_FALSE(Mod4060::NameCheck(db_, {}, {}, {}));
  EXPECT_EQ(CheckMessages,
            "●010 氏名が入力されていない、または不正です\r\n"
            " 一般男子 100m 予選(1組2レーン)\r\n"
            " 一般男子 100m 予選(2組7レーン)\r\n");
}

}  // namespace
}  // namespace ryvale::test
