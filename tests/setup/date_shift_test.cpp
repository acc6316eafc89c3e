#include "setup/date_shift.h"

#include <gtest/gtest.h>

#include "setup/setup_fixture.h"

namespace ryvale::setup {
namespace {

using namespace std::chrono;

year_month_day Day(int y, unsigned m, unsigned d) { return year(y) / month(m) / d; }

TEST(ShiftRoundDate, MovesMonthAndDayByTheDays) {
  struct Case {
    const char* what;
    year_month_day old_first_day;
    int days;
    const char* date;
    std::optional<std::string> moved;
  };
  const Case cases[] = {
      {"a week later", Day(2010, 5, 1), 7, "05/01", "05/08"},
      {"a week later, second day", Day(2010, 5, 1), 7, "05/02", "05/09"},
      {"a week earlier", Day(2010, 5, 8), -7, "05/08", "05/01"},
      {"outside the meet days", Day(2010, 5, 1), 7, "04/20", "04/27"},
      {"one-digit month and day", Day(2010, 5, 1), 0, "5/3", "05/03"},
      {"over the year end", Day(2023, 12, 30), 3, "12/31", "01/03"},
      {"meet already over the year end", Day(2023, 12, 30), 3, "01/02", "01/05"},
      {"back over the year end", Day(2024, 1, 2), -5, "01/03", "12/29"},
      {"29 February of the meet's year", Day(2024, 2, 27), 1, "02/29", "03/01"},
      {"onto 29 February", Day(2024, 2, 20), 1, "02/28", "02/29"},
      // The January and February dates of a meet that starts in December lie in the next
      // year; reading them in December's year would miss its 29 February.
      {"across the next year's 29 February", Day(2023, 12, 28), 7, "02/27", "03/05"},
      {"29 February of the next year", Day(2023, 12, 28), 7, "02/29", "03/07"},
      {"no 29 February within half a year", Day(2023, 6, 1), 7, "02/29", std::nullopt},
      {"no month and day", Day(2010, 5, 1), 7, "予選", std::nullopt},
      {"no such month", Day(2010, 5, 1), 7, "13/01", std::nullopt},
      {"no such day", Day(2010, 5, 1), 7, "04/31", std::nullopt},
      {"a whole date", Day(2010, 5, 1), 7, "2010/05/01", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShiftRoundDate(c.date, c.old_first_day, c.days), c.moved);
  }
}

class DateShiftTest : public test::CompetitionFileTest {
 protected:
  int64_t AddEvent(const std::optional<std::string>& d0, const std::optional<std::string>& d1,
                   const std::optional<std::string>& d2) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [日付0], [日付1], [日付2]) "
        "VALUES ('一般女子', '走幅跳', ?, ?, ?)",
        d0, d1, d2);
    const int64_t id = db_.LastInsertId();
    db_.Execute(
        "INSERT INTO [マスタ_実施競技_更新回数] ([ID], [エントリー更新回数0], "
        "[記録更新回数0]) VALUES (?, 4, 6)",
        id);
    return id;
  }
  std::vector<std::optional<std::string>> Dates() {
    std::vector<std::optional<std::string>> out;
    Statement st =
        db_.Prepare("SELECT [日付0], [日付1], [日付2] FROM [マスタ_実施競技] ORDER BY [ID]");
    while (st.Step()) {
      for (int c = 0; c < 3; ++c) out.push_back(st.OptText(c));
    }
    return out;
  }
};

TEST_F(DateShiftTest, ShiftsEveryRoundDateOfEveryEventOnce) {
  AddEvent("05/01", "05/02", std::nullopt);
  AddEvent(std::nullopt, std::nullopt, std::nullopt);
  AddEvent("5/2", "", "ｘ");
  auto outcome = ShiftEventDates(db_, "2010/05/01", "2010/05/08");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->days, 7);
  EXPECT_EQ(outcome->rows_changed, 2);
  EXPECT_EQ(outcome->dates_skipped, 1);
  using D = std::vector<std::optional<std::string>>;
  EXPECT_EQ(Dates(), (D{"05/08", "05/09", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        "05/09", "", "ｘ"}));
  // No update counter moves.
  EXPECT_EQ(db_.QueryInt("SELECT SUM([エントリー更新回数0] + [記録更新回数0]) FROM "
                         "[マスタ_実施競技_更新回数]"),
            30);
}

TEST_F(DateShiftTest, UnreadableFirstDayChangesNothing) {
  AddEvent("05/01", "05/02", "05/03");
  const std::pair<const char*, const char*> days[] = {
      {"2010/05/01", "2010/05/32"}, {"未定", "2010/05/08"}, {"2010/02/29", "2010/03/01"}};
  for (const auto& [old_day, new_day] : days) {
    SCOPED_TRACE(std::string(old_day) + " -> " + new_day);
    EXPECT_FALSE(ShiftEventDates(db_, old_day, new_day));
    EXPECT_FALSE(RoundDateAutoUpdate(db_, old_day, new_day));
  }
  EXPECT_EQ(Dates()[0], "05/01");
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(DateShiftTest, FirstDaysInOtherNotationsAndAMonthDayInTheCurrentYear) {
  AddEvent("05/01", std::nullopt, std::nullopt);
  ASSERT_TRUE(ShiftEventDates(db_, "2010/5/1", "2010年5月3日"));
  EXPECT_EQ(Dates()[0], "05/03");
  // "5/3" is read in the year given as the current one.
  ASSERT_TRUE(ShiftEventDates(db_, "2010/05/03", "5/10", year(2010)));
  EXPECT_EQ(Dates()[0], "05/10");
}

TEST_F(DateShiftTest, AFailedWriteLeavesEveryEventAsItWas) {
  AddEvent("05/01", std::nullopt, std::nullopt);
  AddEvent("05/02", std::nullopt, std::nullopt);
  // The second event cannot be written, after the first one was.
  db_.ExecScript(
      "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON [マスタ_実施競技] "
      "WHEN OLD.[日付0] = '05/02' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_THROW(ShiftEventDates(db_, "2010/05/01", "2010/05/08"), DbError);
  EXPECT_EQ(Dates()[0], "05/01");
  EXPECT_FALSE(db_.InTransaction());

  // Through the traced procedure the handler is told and the operator leaves.
  prompter_.error_box_answers = {Mod0070::kLeave};
  EXPECT_FALSE(RoundDateAutoUpdate(db_, "2010/05/01", "2010/05/08"));
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(Dates()[0], "05/01");
}

}  // namespace
}  // namespace ryvale::setup
