#include "maintenance/bulk_time_tools.h"

#include <gtest/gtest.h>

#include "core/error_handling.h"
#include "core/schema.h"
#include "setup/date_shift.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::test {
namespace {

using maintenance::ConditionGenerate;
using maintenance::MonthDayValue;

TEST(BulkCallTimes, CallTimeLiesTheMinutesBeforeTheStart) {
  const struct {
    const char* start;
    int64_t minutes;
    std::optional<std::string> call;
  } cases[] = {
      {"10:00", 30, "09:30"},   {"9:05", 30, "08:35"},     {"0:10", 30, "23:40"},
      {"9:00", 0, "09:00"},     {"10:00", -10, "10:10"},   {"23:55", -10, "00:05"},
      {"10:00", 999, "17:21"},  {"10:00:00", 30, "09:30"}, {"25:00", 30, std::nullopt},
      {"朝", 30, std::nullopt}, {"", 30, std::nullopt},    {"10:75", 30, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(maintenance::CallTimeBefore(c.start, c.minutes), c.call) << c.start;
  }
  const struct {
    const char* text;
    int64_t value;
  } minutes[] = {{"30", 30}, {" 45", 45}, {"-10", -10}, {"", 0}, {"abc", 0}, {"15分", 15}};
  for (const auto& m : minutes) EXPECT_EQ(maintenance::LeadingMinutes(m.text), m.value) << m.text;
}

class BulkToolsDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    path_ = dir_.path() / "meet.qrl";
    schema::CreateTemplateFile(path_);
    db_ = Database(path_);
  }
  void TearDown() override { Mod0070::ResetForTesting(); }
  // Rounds 0 and 2 of an event; round 1 unused.
  void AddEvent(int id, int kind, int heats0, int back0, const char* start0, const char* start2) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [組数0],"
        " [レーン数0], [バック0], [開始時刻0], [招集時刻0], [組数2], [レーン数2], [開始時刻2],"
        " [招集時刻1]) VALUES (?, ?, '男子', ?, ?, ?, 8, ?, ?, '07:00', 1, 8, ?, '07:00')",
        id, id, "E" + std::to_string(id), kind, heats0, back0,
        start0 ? std::optional<std::string>(start0) : std::nullopt,
        start2 ? std::optional<std::string>(start2) : std::nullopt);
  }
  std::string Call(int id, int round) {
    return db_
        .QueryText("SELECT IFNULL([招集時刻" + std::to_string(round) +
                       "], '(null)') FROM [マスタ_実施競技] WHERE [ID] = ?",
                   id)
        .value_or("(no row)");
  }
  TempDir dir_;
  std::filesystem::path path_;
  ScriptedPrompter prompter_;
  Database db_;
};

TEST_F(BulkToolsDbTest, CallTimesOfTheNodesRoundsAndAnUnreadableStartReported) {
  AddEvent(1, 0, 3, 0, "10:00", "0:10");
  AddEvent(2, 1, 0, 1, "11:00", nullptr);  // relay without heats in round 0
  AddEvent(3, 0, 2, 1, "12:00", "15:00");
  AddEvent(4, 2, 0, 0, "13:00", nullptr);
  AddEvent(5, 0, 2, 0, "昼", nullptr);

  auto r = maintenance::SetCallTimes(db_, "C6000001", 30);
  EXPECT_EQ(Call(1, 0), "09:30");
  EXPECT_EQ(Call(1, 2), "23:40");
  EXPECT_EQ(Call(1, 1), "07:00") << "round 1 has no heats";
  EXPECT_EQ(Call(3, 0), "07:00") << "back straight";
  EXPECT_EQ(Call(5, 0), "07:00") << "kept, not blanked";
  ASSERT_EQ(r.unreadable.size(), 1u);
  EXPECT_EQ(r.unreadable[0], "男子 E5 ラウンド0: 昼");

  maintenance::SetCallTimes(db_, "C6000002", 30);
  EXPECT_EQ(Call(3, 0), "11:30");
  EXPECT_EQ(Call(2, 0), "07:00") << "a relay round without heats keeps its call time";

  maintenance::SetCallTimes(db_, "C6000003", 15);
  EXPECT_EQ(Call(4, 0), "12:45");
  EXPECT_EQ(Call(4, 1), "(null)") << "every round of a field event";

  maintenance::SetCallTimes(db_, "R6", 0);
  EXPECT_EQ(Call(2, 0), "11:00");
  EXPECT_EQ(Call(2, 2), "(null)");
}

TEST(BulkConditionRows, DaysRunInDateOrderOverTheNewYear) {
  using Days = std::vector<MonthDayValue>;
  const struct {
    const char* from;
    const char* to;
    std::optional<Days> days;
  } cases[] = {
      {"05/18", "05/19", Days{{5, 18}, {5, 19}}},
      {"05/19", "05/18", Days{{5, 18}, {5, 19}}},
      {"12/30", "01/02", Days{{12, 30}, {12, 31}, {1, 1}, {1, 2}}},
      {"05/18", "", Days{{5, 18}}},
      {"", "0520", Days{{5, 20}}},
      {"", "", Days{}},
      {"13/01", "05/18", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(maintenance::ConditionDays(c.from, c.to, 2024), c.days) << c.from << " " << c.to;
  }
  EXPECT_EQ(maintenance::ConditionDays("02/28", "03/01", 2024)->size(), 3u);
}

// 29 February is a day of the meet's year, whatever year the clock shows.
TEST(BulkConditionRows, TheMeetsYearPlacesTheLeapDay) {
  using Days = std::vector<MonthDayValue>;
  const struct {
    const char* from;
    const char* to;
    int year;
    std::optional<Days> days;
  } cases[] = {
      {"02/29", "", 2024, Days{{2, 29}}},
      {"0229", "03/01", 2024, Days{{2, 29}, {3, 1}}},
      {"", "02/29", 2024, Days{{2, 29}}},
      {"02/29", "", 2025, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(maintenance::ConditionDays(c.from, c.to, c.year), c.days)
        << c.from << " " << c.to << " " << c.year;
  }
  // Over the new year into a leap year.
  const auto over = maintenance::ConditionDays("12/31", "02/29", 2027);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->size(), 61u);
  EXPECT_EQ(over->back(), (MonthDayValue{2, 29}));
}

TEST(BulkConditionRows, HoursAreWholeHoursOfTheRange) {
  using Hours = std::vector<int>;
  const struct {
    const char* from;
    const char* to;
    std::optional<Hours> hours;
  } cases[] = {
      {"9:00", "16:00", Hours{9, 10, 11, 12, 13, 14, 15, 16}},
      {"16:00", "9:00", Hours{9, 10, 11, 12, 13, 14, 15, 16}},
      {"9:30", "12:00", Hours{9, 10, 11}},
      {"9:00", "", Hours{9}},
      {"", "13:00", Hours{13}},
      {"", "", Hours{}},
      {"930", "1100", Hours{9, 10}},
      {"25:00", "9:00", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(maintenance::ConditionHours(c.from, c.to), c.hours) << c.from << " " << c.to;
  }
}

TEST_F(BulkToolsDbTest, TheMeetsYearIsThatOfItsFirstOrLastDay) {
  const int this_year = static_cast<int>(setup::CurrentYear());
  const struct {
    const char* first;
    const char* last;
    int year;
  } cases[] = {
      {"2024/02/29", "2024/03/01", 2024}, {"", "2024/02/29", 2024},
      {"2023/12/30", "2024/01/02", 2023}, {"2019年5月3日", "", 2019},
      {"いつか", "2021/5/3", 2021},       {"", "", this_year},
  };
  for (const auto& c : cases) {
    db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] IN ('期日1', '期日2')");
    db_.Execute(
        "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('期日1', ?), ('期日2', ?)",
        c.first, c.last);
    EXPECT_EQ(maintenance::MeetYear(db_), c.year) << c.first << " " << c.last;
  }
}

TEST_F(BulkToolsDbTest, GenerationFillsTheEmptyLogOrChangesNothing) {
  db_.Execute("INSERT INTO [マスタ_グラウンドコンディション] ([月], [天候]) VALUES (1, '雪')");
  const auto count = [&] {
    return db_.QueryInt("SELECT COUNT(*) FROM [マスタ_グラウンドコンディション]").value_or(-1);
  };
  const struct {
    const char* df;
    const char* dt;
    const char* tf;
    const char* tt;
    ConditionGenerate result;
    const char* message;
  } refusals[] = {
      {"", "", "9:00", "16:00", ConditionGenerate::kNoDate, "日付を設定してください"},
      {"05/18", "", "", "", ConditionGenerate::kNoTime, "時刻を設定してください"},
      {"05/32", "", "9:00", "", ConditionGenerate::kBadDate, "日付は月/日で入力してください"},
      {"05/18", "", "9:75", "", ConditionGenerate::kBadTime, "時刻は時:分で入力してください"},
      // Rows typed or generated meanwhile by another user are theirs.
      {"05/18", "05/19", "9:00", "16:00", ConditionGenerate::kNotEmpty,
       "グラウンドコンディションのデータはほかのユーザによって作成されました。\n"
       "一括生成は行いませんでした。"},
  };
  for (const auto& c : refusals) {
    EXPECT_EQ(maintenance::GenerateConditionRows(db_, c.df, c.dt, c.tf, c.tt, 2024), c.result);
    EXPECT_EQ(maintenance::ConditionGenerateMessage(c.result), c.message);
    EXPECT_EQ(count(), 1) << c.message;
  }
  db_.Execute("DELETE FROM [マスタ_グラウンドコンディション]");
  ASSERT_EQ(maintenance::GenerateConditionRows(db_, "05/18", "05/19", "9:00", "16:00", 2024),
            ConditionGenerate::kDone);
  EXPECT_EQ(count(), 16);
  Statement st = db_.Prepare(
      "SELECT [月] || '/' || [日] || ' ' || [時] || ':' || [分] || IFNULL([天候], '')"
      "  FROM [マスタ_グラウンドコンディション] ORDER BY [ID]");
  std::vector<std::string> rows;
  while (st.Step()) rows.push_back(st.Text(0));
  EXPECT_EQ(rows.front(), "5/18 9:0");
  EXPECT_EQ(rows[7], "5/18 16:0");
  EXPECT_EQ(rows.back(), "5/19 16:0");
}

}  // namespace
}  // namespace ryvale::test
