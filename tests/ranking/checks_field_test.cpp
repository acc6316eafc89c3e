// Field result checks: ranks against marks (●020), missing ranks (●022), wind (●016), official
// marks (●023) and names (●010).

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ranking/checks_fixture.h"

namespace ryvale::test {
namespace {

constexpr const char* k020 = "●020 順位と記録の不整合が見つかりました\r\n";
constexpr const char* k022 = "●022 順位の抜けがあります\r\n";

EventDef LongJump() {
  return {.name = "走幅跳",
          .kind = 2,
          .wind = true,
          .round_names = {"", "", "決勝"},
          .heats = {0, 0, 1},
          .lanes = {0, 0, 0}};
}

EventDef ShotPut() {
  return {.division = "一般女子",
          .name = "砲丸投",
          .kind = 2,
          .round_names = {"", "", "決勝"},
          .heats = {0, 0, 1},
          .lanes = {0, 0, 0}};
}

// ---- ●020 --------------------------------------------------------------------------------

struct RankRow {
  int trial;
  std::optional<int> rank;
  int mark;
  std::optional<std::string> group;
};

struct RankCase {
  const char* label;
  std::vector<RankRow> rows;
  std::string lines;
};

void PrintTo(const RankCase& c, std::ostream* os) { *os << c.label; }

class ResultChecksFieldRanks : public ResultChecks,
                               public ::testing::WithParamInterface<RankCase> {};

TEST_P(ResultChecksFieldRanks, ReportsRanksThatDisagreeWithMarks) {
  const RankCase& c = GetParam();
  const int32_t ev = AddEvent(LongJump());
  for (const RankRow& r : c.rows) {
    AddField(ev, {.trial = r.trial, .rank = r.rank, .mark = r.mark, .wind = 10, .group = r.group});
  }
  EXPECT_EQ(Mod4060::RankCheck_Field(db_, {}), c.lines.empty());
  EXPECT_EQ(CheckMessages, c.lines.empty() ? "" : k020 + c.lines);
}

const RankCase kRankCases[] = {
    {"tie_with_equal_marks", {{1, 1, 650, {}}, {2, 1, 650, {}}}, ""},
    {"equal_marks_with_different_ranks", {{1, 1, 650, {}}, {2, 2, 650, {}}}, ""},
    {"tie_with_different_marks",
     {{1, 1, 700, {}}, {4, 2, 652, {}}, {9, 2, 648, {}}},
     " 一般男子 走幅跳 決勝(2位652試技順4,2位648試技順9)\r\n"},
    {"better_mark_ranked_lower",
     {{1, 1, 640, {}}, {2, 2, 650, {}}},
     " 一般男子 走幅跳 決勝(1位640試技順1,2位650試技順2)\r\n"},
    {"unranked_row_with_a_better_mark",
     {{1, 1, 700, {}}, {3, 2, 680, {}}, {2, 3, 650, {}}, {7, std::nullopt, 660, {}}},
     " 一般男子 走幅跳 決勝(3位650試技順2,順位なし660試技順7)\r\n"},
    {"unranked_rows_are_not_compared",
     {{1, std::nullopt, 600, {}}, {2, std::nullopt, 700, {}}},
     ""},
    // Each group starts afresh: its first row is not compared with the other group's last.
    {"groups_rank_apart",
     {{1, 1, 600, "A"}, {2, 2, 580, "A"}, {3, 1, 700, "B"}, {4, 2, 690, "B"}},
     ""},
    {"empty_and_null_group_are_one",
     {{1, 1, 700, std::nullopt}, {2, 2, 720, ""}},
     " 一般男子 走幅跳 決勝(1位700試技順1,2位720試技順2)\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResultChecksFieldRanks, ::testing::ValuesIn(kRankCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ResultChecks, FieldRankChecksTakeOneGroupPerEventOnOldSchemas) {
  const int32_t ev = AddEvent(ShotPut());
  AddField(ev, {.trial = 1, .rank = 1, .mark = 1200, .group = "A"});
  AddField(ev, {.trial = 2, .rank = 1, .mark = 1100, .group = "B"});
  AddField(ev, {.trial = 3, .rank = 2, .mark = 1050, .group = "B"});
  EXPECT_TRUE(Mod4060::RankCheck_Field(db_, {}));
  EXPECT_TRUE(Mod4060::IllegalRankCheck_Field(db_, {}));

  SchemaVersion = "2006/01/26";
  EXPECT_FALSE(Mod4060::RankCheck_Field(db_, {}));
  EXPECT_TRUE(Mod4060::IllegalRankCheck_Field(db_, {}));
  EXPECT_EQ(CheckMessages,
            std::string(k020) + " 一般女子 砲丸投 決勝(1位1200試技順1,1位1100試技順2)\r\n");
}

// ---- ●022 --------------------------------------------------------------------------------

struct GapCase {
  const char* label;
  std::vector<std::optional<int>> ranks;
  std::string messages;
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.label; }

class ResultChecksFieldRankGaps : public ResultChecks,
                                  public ::testing::WithParamInterface<GapCase> {};

TEST_P(ResultChecksFieldRankGaps, ReportsEveryMissingRankWithItsHeader) {
  const GapCase& c = GetParam();
  const int32_t ev = AddEvent(ShotPut());
  int trial = 0;
  for (const auto& rank : c.ranks)
    AddField(ev, {.trial = ++trial, .rank = rank, .mark = 1000 - trial});
  EXPECT_EQ(Mod4060::IllegalRankCheck_Field(db_, {}), c.messages.empty());
  EXPECT_EQ(CheckMessages, c.messages);
}

const GapCase kRankGapCases[] = {
    {"complete", {1, 2, 3}, ""},
    {"tie_uses_up_the_next_rank", {1, 1, 3}, ""},
    {"dense_after_tie", {1, 1, 2}, ""},
    {"one_missing", {1, 2, 4}, k022 + std::string(" 一般女子 砲丸投(3位)\r\n")},
    {"starts_at_two", {2, 3}, k022 + std::string(" 一般女子 砲丸投(1位)\r\n")},
    {"two_gaps",
     {1, 3, 6},
     k022 + std::string(" 一般女子 砲丸投(2位)\r\n") + k022 + " 一般女子 砲丸投(4位-5位)\r\n"},
    {"unranked_rows_are_left_out", {1, std::nullopt, 2}, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResultChecksFieldRankGaps, ::testing::ValuesIn(kRankGapCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- ●016 and ●023 -----------------------------------------------------------------------

TEST_F(ResultChecks, FieldWindCheckReportsMarksWithoutWind) {
  const int32_t jump = AddEvent(LongJump());
  AddField(jump, {.trial = 1, .mark = 650, .wind = 0});
  AddField(jump, {.trial = 2, .mark = 640});                               // no wind
  AddField(jump, {.trial = 3, .mark = 630, .status = "失格"});             // status not looked at
  AddField(jump, {.trial = 4, .mark = 620, .wind = 25, .official = 600});  // no official wind
  AddField(jump, {.trial = 5, .mark = 610, .wind = 25, .official = 0});    // 0: no official mark
  AddField(jump, {.trial = 6});                                            // no mark
  const int32_t shot = AddEvent(ShotPut());
  AddField(shot, {.trial = 1, .mark = 1200});  // no wind measured

  EXPECT_FALSE(Mod4060::WindCheck_Field(db_, {}));
  EXPECT_EQ(CheckMessages,
            "●016 フィールド競技の風速が入力されていません\r\n"
            " 一般男子 走幅跳 決勝(試技順:2)\r\n"
            " 一般男子 走幅跳 決勝(試技順:3)\r\n"
            " 一般男子 走幅跳 決勝(試技順:4)\r\n");
  CheckMessages.clear();
  EXPECT_TRUE(Mod4060::WindCheck_Field(db_, {shot}));
  EXPECT_EQ(CheckMessages, "");
}

TEST_F(ResultChecks, OfficialMarkCheckReportsWindAidedMarksWithoutOfficialMark) {
  const int32_t jump = AddEvent(LongJump());
  AddField(jump, {.trial = 1, .mark = 650, .wind = 20});  // at the limit
  AddField(jump, {.trial = 2, .mark = 640, .wind = 21});  // over it
  AddField(jump, {.trial = 3, .mark = 630, .wind = 35, .official = 600, .official_wind = 10});
  EXPECT_FALSE(Mod4060::OfficialMarkCheck_Field(db_, {}));
  EXPECT_EQ(CheckMessages,
            "●023 公認記録が入力されていません\r\n"
            " 一般男子 走幅跳 決勝(試技順:2)\r\n");

  CheckMessages.clear();
  EXPECT_TRUE(Mod4060::OfficialMarkCheck_Field(db_, {jump + 1}));
  SetProperty("非公認競技会", "1");
  EXPECT_TRUE(Mod4060::OfficialMarkCheck_Field(db_, {}));
  EXPECT_EQ(CheckMessages, "");
}

TEST_F(ResultChecks, FieldChecksLeftThroughTheHandler) {
  prompter_.ExpectErrorBoxes();
  db_.ExecScript("DROP TABLE [マスタ_フィールド]");
  // The scripted handler answers "leave": the checks fail, except the official-mark check,
  // which fails only when it already reported something.
  EXPECT_FALSE(Mod4060::RankCheck_Field(db_, {}));
  EXPECT_FALSE(Mod4060::NameCheck_Field(db_, {}));
  EXPECT_TRUE(Mod4060::OfficialMarkCheck_Field(db_, {}));
  EXPECT_EQ(prompter_.error_boxes.size(), 3u);
  EXPECT_EQ(CheckMessages, "");
}

// ---- ●010 of field rows --------------------------------------------------------------------

TEST_F(ResultChecks, FieldNameCheckReportsRowsWithResultAndBadName) {
  const int32_t jump = AddEvent(LongJump());
  AddField(jump, {.trial = 1, .mark = 650, .wind = 0, .name = "山田"});
  AddField(jump, {.trial = 2, .status = "欠場", .name = std::nullopt});
  AddField(jump, {.trial = 3, .mark = 600, .wind = 0, .name = "？"});
  AddField(jump, {.trial = 4, .name = std::nullopt});  // no result: not looked at
  const int32_t shot = AddEvent(ShotPut());
  AddField(shot, {.trial = 1, .mark = 1200, .name = ""});

  EXPECT_FALSE(Mod4060::NameCheck_Field(db_, {}));
  EXPECT_EQ(CheckMessages,
            "●010 氏名が入力されていない、または不正です\r\n"
            " 一般男子 走幅跳 決勝(試技順:2)\r\n"
            " 一般男子 走幅跳 決勝(試技順:3)\r\n"
            " 一般女子 砲丸投 決勝(試技順:1)\r\n");
  CheckMessages.clear();
  EXPECT_FALSE(Mod4060::NameCheck_Field(db_, {shot}));
  EXPECT_EQ(CheckMessages,
            "●010 氏名が入力されていない、または不正です\r\n"
            " 一般女子 砲丸投 決勝(試技順:1)\r\n");
}

TEST_F(ResultChecks, FieldChecksFindNothingWithoutMarks) {
  const int32_t jump = AddEvent(LongJump());
  AddField(jump, {.trial = 1, .rank = 3});
  EXPECT_TRUE(Mod4060::RankCheck_Field(db_, {}));
  EXPECT_TRUE(Mod4060::IllegalRankCheck_Field(db_, {}));
  EXPECT_TRUE(Mod4060::WindCheck_Field(db_, {}));
  EXPECT_TRUE(Mod4060::OfficialMarkCheck_Field(db_, {}));
  EXPECT_TRUE(Mod4060::NameCheck_Field(db_, {}));
  EXPECT_EQ(CheckMessages, "");
}

}  // namespace
}  // namespace ryvale::test
