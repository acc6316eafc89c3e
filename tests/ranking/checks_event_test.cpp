// Event settings and completeness: round dates (●009), missing results (●014),
// hurdle heights and implement weights (△501, △502) and start times (△503).

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ranking/checks_fixture.h"

namespace ryvale::test {
namespace {

constexpr const char* k009 = "●009 ラウンドの日付が開催期間外です\r\n";

// ---- ●009 --------------------------------------------------------------------------------

struct DateCase {
  const char* label;
  std::optional<std::string> first_day, last_day;
  std::vector<std::string> round_days;  // one event per day, round 0
  std::string lines;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.label; }

class ResultChecksRoundDates : public ResultChecks,
                               public ::testing::WithParamInterface<DateCase> {};

TEST_P(ResultChecksRoundDates, ReportsRoundsOutsideTheMeetDays) {
  const DateCase& c = GetParam();
  if (c.first_day) SetProperty("期日1", c.first_day);
  if (c.last_day) SetProperty("期日2", c.last_day);
  for (const std::string& day : c.round_days) AddEvent({.dates = {day, {}, {}}});
  EXPECT_EQ(Mod4060::DateCheck(db_, {}), c.lines.empty());
  EXPECT_EQ(CheckMessages, c.lines.empty() ? "" : k009 + c.lines);
}

const DateCase kDateCases[] = {
    {"inside_the_meet", "2024/05/03", "2024/05/04", {"05/03", "05/04"}, ""},
    {"before_and_after",
     "2024/05/03",
     "2024/05/04",
     {"05/02", "05/04", "05/05"},
     " 一般男子 100m 予選(05/02)\r\n 一般男子 100m 予選(05/05)\r\n"},
    {"only_last_day_set",
     std::nullopt,
     "2024/05/04",
     {"05/04", "05/03"},
     " 一般男子 100m 予選(05/03)\r\n"},
    {"only_first_day_set",
     " 2024/05/03 ",
     std::nullopt,
     {"05/03", "05/04"},
     " 一般男子 100m 予選(05/04)\r\n"},
    // Over the new year the January days belong to the year of the last meet day.
    {"over_the_new_year",
     "2024/12/30",
     "2025/01/02",
     {"12/29", "12/31", "01/01", "01/02", "01/03"},
     " 一般男子 100m 予選(12/29)\r\n 一般男子 100m 予選(01/03)\r\n"},
    {"no_meet_days", std::nullopt, std::nullopt, {"05/03"}, " 一般男子 100m 予選(05/03)\r\n"},
    {"single_digit_month_and_day",
     "2024/5/3",
     "2024/5/4",
     {"5/4", "5/5"},
     " 一般男子 100m 予選(5/5)\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResultChecksRoundDates, ::testing::ValuesIn(kDateCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ResultChecks, DateCheckLooksOnlyAtHeldRounds) {
  SetProperty("期日1", "2024/05/03");
  SetProperty("期日2", "2024/05/04");
  // Rounds without heats or lanes are not held; a field event holds round 2 only.
  AddEvent(
      {.heats = {0, 2, 1}, .lanes = {8, std::nullopt, 8}, .dates = {"06/01", "06/01", "06/02"}});
  const int32_t field = AddEvent({.name = "走高跳",
                                  .kind = 2,
                                  .heats = {1, 1, 1},
                                  .lanes = {8, 8, 0},
                                  .dates = {"06/01", "06/01", "06/03"}});
  AddEvent({.name = "200m", .dates = {"", "06/01", {}}});  // round without a day
  EXPECT_FALSE(Mod4060::DateCheck(db_, {}));
  EXPECT_EQ(CheckMessages, std::string(k009) +
                               " 一般男子 100m 決勝(06/02)\r\n"
                               " 一般男子 走高跳 決勝(06/03)\r\n");
  CheckMessages.clear();
  EXPECT_FALSE(Mod4060::DateCheck(db_, {field}));
  EXPECT_EQ(CheckMessages, std::string(k009) + " 一般男子 走高跳 決勝(06/03)\r\n");
}

TEST_F(ResultChecks, DateCheckHandsBadDatesToTheHandler) {
  prompter_.ExpectErrorBoxes();
  SetProperty("期日1", "2024/05/03");
  AddEvent({.name = "100m", .dates = {"13/45", {}, {}}});
  AddEvent({.name = "200m", .dates = {"05/09", {}, {}}});
  // Skipping the bad round goes on with the next one.
  prompter_.error_box_answers = {1};
  EXPECT_FALSE(Mod4060::DateCheck(db_, {}));
  EXPECT_EQ(CheckMessages, std::string(k009) + " 一般男子 200m 予選(05/09)\r\n");
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);

  CheckMessages.clear();
  SetProperty("期日1", "5月3日");
  EXPECT_FALSE(Mod4060::DateCheck(db_, {}));  // left through the handler
  EXPECT_EQ(CheckMessages, "");
}

// ---- ●014 --------------------------------------------------------------------------------

TEST_F(ResultChecks, MissingResultCheckReportsTrackAndFieldRowsUnderOneHeader) {
  const int32_t sprint = AddEvent({.heats = {2, 0, 0}});
  AddTrack(sprint, {.heat = 2, .lane = 5});                    // neither time nor status
  AddTrack(sprint, {.heat = 2, .place = 1, .lane = 6});        // place alone is nothing
  AddTrack(sprint, {.heat = 2, .lane = 7, .status = "欠場"});  // status: fine
  AddTrack(sprint, {.heat = 2});                               // no lane: empty row
  AddTrack(sprint, {.heat = 1, .place = 1, .lane = 3, .time = 1100});
  const int32_t high = AddEvent({.division = "一般女子", .name = "走高跳", .kind = 2});
  AddField(high, {.trial = 1, .mark = 170});
  AddField(high, {.trial = 6});                                    // named, no mark
  AddField(high, {.trial = 7, .name = std::nullopt});              // nobody
  AddField(high, {.trial = 8, .name = std::nullopt, .bib = 123});  // a bib is somebody
  AddField(high, {.trial = 9, .status = "棄権"});
  const int32_t pole = AddEvent({.name = "棒高跳", .kind = 2});
  AddField(pole, {.trial = 1});  // nobody has a mark yet in this event

  EXPECT_FALSE(Mod4060::NoRec_Check(db_, {}));
  EXPECT_EQ(CheckMessages,
            "●014 記録が未入力です\r\n"
            " 一般男子 100m 予選2組着5レーン\r\n"
            " 一般男子 100m 予選2組1着6レーン\r\n"
            " 一般女子 走高跳 試技順6\r\n"
            " 一般女子 走高跳 試技順8\r\n");
  CheckMessages.clear();
  EXPECT_TRUE(Mod4060::NoRec_Check(db_, {pole}));
  EXPECT_EQ(CheckMessages, "");
}

// ---- △501, △502 and △503 -----------------------------------------------------------------

TEST_F(ResultChecks, StandardsCheckWritesAHurdleAndAThrowBlock) {
  AddEvent({.name = "やり投", .kind = 2});
  AddEvent({.name = "110mH"});
  AddEvent({.name = "3000mSC", .standard = ""});
  AddEvent({.name = "円盤投", .kind = 2, .standard = "2.000kg"});
  AddEvent({.name = "400mH", .standard = "0.914m"});
  AddEvent({.name = "100m"});
  EXPECT_FALSE(Mod4060::Kikaku_Check(db_));
  EXPECT_EQ(CheckMessages,
            "△501 ハードル･障害の高さが設定されていません\r\n"
            " 一般男子 110mH\r\n"
            " 一般男子 3000mSC\r\n"
            "△502 投てきの規格が設定されていません\r\n"
            " 一般男子 やり投\r\n");
}

TEST_F(ResultChecks, StartTimeCheckReportsHeldRoundsWithoutStartTime) {
  AddEvent({.heats = {2, 1, 0}, .lanes = {8, 8, 0}, .starts = {"10:00", {}, {}}});
  AddEvent({.name = "400m", .heats = {0, 0, 0}});  // not held
  AddEvent({.name = "走高跳", .kind = 2, .round_names = {"", "", "決勝"}});
  AddEvent({.name = "十種競技", .kind = 2, .time_display = 2});  // points
  AddEvent({.name = "4x100mR", .kind = 1, .starts = {"", {}, {}}});
  EXPECT_FALSE(Mod4060::NoTime_Check(db_));
  EXPECT_EQ(CheckMessages,
            "△503 競技開始時刻が未設定です\r\n"
            " 一般男子 100m 準決勝\r\n"
            " 一般男子 4x100mR 予選\r\n"
            " 一般男子 走高跳 決勝\r\n");
}

TEST_F(ResultChecks, EventChecksFindNothingInATidyMeet) {
  SetProperty("期日1", "2024/05/03");
  AddEvent({.standard = "x", .dates = {"05/03", {}, {}}, .starts = {"10:00", {}, {}}});
  CheckMessages = "前\r\n";
  EXPECT_TRUE(Mod4060::DateCheck(db_, {}));
  EXPECT_TRUE(Mod4060::NoRec_Check(db_, {}));
  EXPECT_TRUE(Mod4060::Kikaku_Check(db_));
  EXPECT_TRUE(Mod4060::NoTime_Check(db_));
  EXPECT_EQ(CheckMessages, "前\r\n");
}

}  // namespace
}  // namespace ryvale::test
