#include "views/time_table_view.h"

#include <gtest/gtest.h>

#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace tc = views::timetable_col;
using views::TimeTableColor::kGrey;
using views::TimeTableColor::kLightBlue;
using views::TimeTableColor::kLightGreen;
using views::TimeTableColor::kLightYellow;

TEST(TimeTableMarker, ColoursARoundByItsHeatsAndAFieldEventByItsStatus) {
  const struct {
    const char* status;
    std::optional<uint32_t> colour;
  } track[] = {
      {"", std::nullopt},    {"0040", kGrey},        {"4444", kLightBlue},
      {"2672", kLightGreen}, {"2210", kLightYellow}, {"1111", kLightYellow},
      {"0000", kGrey},       {"5", kLightYellow},    {"3", kLightGreen},
  };
  for (const auto& c : track) EXPECT_EQ(views::TrackMarker(c.status), c.colour) << c.status;
  const struct {
    std::optional<int64_t> status;
    std::optional<uint32_t> colour;
  } field[] = {{std::nullopt, std::nullopt},
               {0, kGrey},
               {4, kGrey},
               {2, kLightGreen},
               {6, kLightGreen},
               {1, std::nullopt},
               {3, std::nullopt}};
  for (const auto& c : field) {
    EXPECT_EQ(views::FieldMarker(c.status), c.colour) << c.status.value_or(-1);
  }
}

TEST(TimeTableDates, OffersTheMeetDaysFromTheFirstTowardsTheSecondTenAtMost) {
  const struct {
    const char* first;
    const char* second;
    const char* list;
  } cases[] = {
      {"", "", " |"},
      {"2010/05/01", "2010/05/03", " ||05/01|05/02|05/03"},
      {"2010/05/20", "2010/05/18", " ||05/20|05/19|05/18"},
      {" 2010/05/20 ", "", " ||05/20"},
      {"", "2010/05/18", " ||05/18"},
      {"2024/12/31", "2025/01/01", " ||12/31|01/01"},
      {"2024/02/28", "2024/03/01", " ||02/28|02/29|03/01"},
      {"2010/05/01", "2010/05/14",
       " ||05/01|05/02|05/03|05/04|05/05|05/06|05/07|05/08|05/09|05/10"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(views::DateChoiceList(c.first, c.second), c.list) << c.first << " " << c.second;
  }
}

// Three track events on the home straight, one on the back straight, one field event, one track
// event without heats.
class TimeTableViewTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    SetProperty("期日1", "2010/05/20");
    SetProperty("期日2", "2010/05/21");
    // 100m: round 0 at 10:00 with 3 heats, round 2 without a start time.
    AddRound(1, 1, "100m", 0, "05/20", "10:00", "09:40", 3, 8, 0, 3, 2);
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [組数2] = 1, [レーン数2] = 8, [ラウンド呼称2] = '決勝'"
        " WHERE [ID] = 1");
    AddRound(2, 2, "200m", 0, "05/20", "09:30", nullptr, 2, 8, 0, 0, 0);
    AddRound(3, 3, "4x100mR", 1, "05/20", "11:00", nullptr, 2, 8, 1, 0, 0);
    AddRound(4, 4, "走幅跳", 2, "05/21", nullptr, nullptr, 0, 0, 0, 0, 0);
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [開始時刻2] = '13:00', [記録済状況] = '2' WHERE [ID] = 4");
    AddRound(5, 5, "400m", 0, "05/20", "08:00", nullptr, 0, 8, 0, 0, 0);
    db_.Execute(
        "INSERT INTO [マスタ_写真判定状況] ([種目ID], [ラウンド], [順序], [状況])"
        " VALUES (1, 0, 0, '4444'), (2, 0, 1, '2210')");
  }
  void SetProperty(const char* name, const char* value) {
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }
  void AddRound(int id, int order, const char* event, int kind, const char* date, const char* start,
                const char* call, int heats, int lanes, int back, int places, int plus) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [日付0],"
        " [開始時刻0], [招集時刻0], [組数0], [レーン数0], [バック0], [通過着0], [通過プラス0],"
        " [ラウンド呼称0]) VALUES (?, ?, '男子', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '予選')",
        id, order, event, kind, Opt(date), Opt(start), Opt(call), heats, lanes, back, places, plus);
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
  }
  void Show(const char* key, bool keep = false) {
    node_ = key;
    editor_->view.CurrentNodeKey = node_;
    views_->time_table().Redraw_TimeTable(node_, keep);
  }
  std::string Row(int r) { return G().Clip(r, 0, r, tc::kCall); }
};

TEST_F(TimeTableViewTest, ListsTheNodesRoundsTimedFirstWithMarkers) {
  Show("C6000001");
  EXPECT_EQ(window_.calls.front(), "MenuSet6");
  EXPECT_EQ(G().Cols(), 11);
  EXPECT_EQ(G().FixedCols(), 3);
  ASSERT_EQ(G().Rows(), 5 + 3);
  EXPECT_EQ(Row(5), "2\t0\t\t男子\t200m\t予選\t2組\t\t05/20\t09:30\t");
  EXPECT_EQ(Row(6), "1\t0\t\t男子\t100m\t予選\t3組\t3着+2\t05/20\t10:00\t09:40");
  EXPECT_EQ(Row(7), "1\t2\t\t男子\t100m\t決勝\t1組\t\t\t\t") << "untimed last; no rule in a final";
  EXPECT_EQ(G().CellBackColor(5, tc::kMarker), std::optional<uint32_t>(kLightYellow));
  EXPECT_EQ(G().CellBackColor(6, tc::kMarker), std::optional<uint32_t>(kLightBlue));
  EXPECT_EQ(G().CellBackColor(7, tc::kMarker), std::nullopt);
  EXPECT_EQ(G().ColComboList(tc::kDate), "| ||05/20|05/21") << "typed days reach the saver";
  EXPECT_EQ(G().Row(), 5);
  EXPECT_EQ(G().Col(), 3);
  EXPECT_EQ(lock_.id, 1);

  Show("C6000002");
  ASSERT_EQ(G().Rows(), 5 + 1);
  EXPECT_EQ(T(5, tc::kEvent), "4x100mR");

  Show("C6000003");
  ASSERT_EQ(G().Rows(), 5 + 1);
  EXPECT_EQ(Row(5), "4\t2\t\t男子\t走幅跳\t\t\t\t\t13:00\t") << "no heats under フィールド";
  EXPECT_EQ(G().CellBackColor(5, tc::kMarker), std::optional<uint32_t>(kLightGreen));
  EXPECT_EQ(lock_.id, 3);
}

TEST_F(TimeTableViewTest, WidthsFollowTheGridFont) {
  GridFontSize = 12;
  Show("C6000001");
  const int widths[] = {0, 0, 400, 2496, 1800, 1296, 600, 1067, 1067, 1067, 1067};
  for (int c = 0; c < 11; ++c) EXPECT_EQ(G().ColWidth(c), widths[c]) << c;
}

TEST_F(TimeTableViewTest, NoRoundsLeavesTheCaptionsAndTheCursorColumn) {
  db_.Execute("DELETE FROM [マスタ_実施競技]");
  Show("C6000001");
  EXPECT_EQ(G().Rows(), 5);
  EXPECT_EQ(G().Col(), 3);
}

TEST_F(TimeTableViewTest, SavesMaskedTimesAndDatesIntoTheRowsRound) {
  Show("C6000001");
  const struct {
    int row, col;
    const char* typed;
    const char* shown;
    const char* column;
    int64_t id;
  } cases[] = {
      {5, tc::kStart, "930", "09:30", "開始時刻0", 2},
      {5, tc::kStart, "9:45", "09:45", "開始時刻0", 2},
      {5, tc::kCall, "0915", "09:15", "招集時刻0", 2},
      {6, tc::kDate, "0521", "05/21", "日付0", 1},
      {7, tc::kStart, "1500", "15:00", "開始時刻2", 1},
      {7, tc::kDate, " ", "", "日付2", 1},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Type(c.row, c.col, c.typed)) << c.typed;
    EXPECT_EQ(T(c.row, c.col), c.shown) << c.typed;
    EXPECT_EQ(Stored("マスタ_実施競技", c.column, c.id), *c.shown ? c.shown : "(null)") << c.typed;
  }
  EXPECT_EQ(Stored("マスタ_実施競技", "開始時刻0", 1), "10:00") << "other rows untouched";
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(TimeTableViewTest, RefusesWhatIsNoTimeOrDateAndKeepsTheStoredValue) {
  Show("C6000001");
  for (const char* typed : {"2500", "9:75"}) {
    ASSERT_TRUE(Type(6, tc::kStart, typed));
    EXPECT_EQ(T(6, tc::kStart), "10:00") << typed;
    EXPECT_EQ(Stored("マスタ_実施競技", "開始時刻0", 1), "10:00") << typed;
  }
  ASSERT_TRUE(Type(6, tc::kDate, "13/01"));
  EXPECT_EQ(T(6, tc::kDate), "05/20");
  EXPECT_EQ(Stored("マスタ_実施競技", "日付0", 1), "05/20");
  ASSERT_EQ(prompter_.messages.size(), 3u);
  EXPECT_NE(prompter_.messages.back().text.find("13/01"), std::string::npos);
}

// The date column offers the meet days; another day, typed or pasted, is refused like a date
// that is none, and the stored day stays. Without meet days no day is offered.
TEST_F(TimeTableViewTest, ADayTheDateColumnDoesNotOfferIsRefused) {
  const struct {
    const char* first;
    const char* last;
    const char* typed;
  } cases[] = {
      {"2010/05/20", "2010/05/21", "05/22"},
      {"2010/05/20", "2010/05/21", "0519"},
      {"", "", "05/21"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    db_.Execute("UPDATE [マスタ_プロパティ] SET [値] = ? WHERE [プロパティ名] = '期日1'", c.first);
    db_.Execute("UPDATE [マスタ_プロパティ] SET [値] = ? WHERE [プロパティ名] = '期日2'", c.last);
    Show("C6000001");
    prompter_.messages.clear();
    ASSERT_TRUE(Type(6, tc::kDate, c.typed));
    EXPECT_EQ(T(6, tc::kDate), "05/20");
    EXPECT_EQ(Stored("マスタ_実施競技", "日付0", 1), "05/20");
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text.rfind("日付は月/日、時刻は時:分の正しい値で", 0), 0u);
    EXPECT_NE(prompter_.messages[0].text.find(c.typed), std::string::npos);
  }
  // The day stored may be typed again, and a blank clears it.
  ASSERT_TRUE(Type(6, tc::kDate, "05/20"));
  ASSERT_TRUE(Type(5, tc::kDate, " "));
  EXPECT_EQ(Stored("マスタ_実施競技", "日付0", 2), "(null)");
  EXPECT_EQ(prompter_.messages.size(), 1u);
}

// An event deleted by another user leaves the time table's counter alone; the edit of its row
// is refused as another user's change and the view drawn again, never an error.
TEST_F(TimeTableViewTest, AnEditOfAnEventAnotherUserDeletedIsRefused) {
  Show("C6000001");
  host_.redraw = [this] { Show(node_.c_str(), true); };
  other_.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = 2");
  G().Select(5, tc::kStart, 5, tc::kStart);
  editor_->EditBlock[0] = {5, tc::kStart, 5, tc::kStart};
  editor_->EditEnterPressed = true;
  ASSERT_TRUE(editor_->CommitEdit(0, 5, tc::kStart, "1111"));
  EXPECT_TRUE(prompter_.error_boxes.empty());
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "このタイムテーブルのデータはほかのユーザによって更新されました\n\n"
            "保存されなかった入力: 1111\n"
            "入力した行はほかのユーザによって削除されました。カーソルは近くの行にあります。");
  ASSERT_EQ(G().Rows(), 5 + 2) << "drawn again without the event";
  EXPECT_EQ(T(5, tc::kEvent), "100m");
  EXPECT_EQ(G().Row(), 5) << "the refused commit does not move the cursor";
  EXPECT_EQ(Stored("マスタ_実施競技", "開始時刻0", 1), "10:00");
}

TEST_F(TimeTableViewTest, APastedBlockWritesEachRowsRoundAndSkipsDisplayColumns) {
  Show("C6000001");
  G().SetTextMatrix(6, tc::kStart, "1010");
  G().SetTextMatrix(7, tc::kStart, "1600");
  G().SetTextMatrix(6, tc::kEvent, "書き換え");
  ASSERT_TRUE(editor_->Update_Row(0, 0, 6, 7, tc::kEvent, tc::kStart));
  EXPECT_EQ(Stored("マスタ_実施競技", "開始時刻0", 1), "10:10");
  EXPECT_EQ(Stored("マスタ_実施競技", "開始時刻2", 1), "16:00");
  EXPECT_EQ(Stored("マスタ_実施競技", "種目名", 1), "100m");
  const int64_t before = db_.QueryInt("SELECT total_changes()").value_or(0);
  ASSERT_TRUE(editor_->Update_Row(0, 0, 5, 7, tc::kDivision, tc::kQualify));
  EXPECT_EQ(db_.QueryInt("SELECT total_changes()").value_or(0), before) << "display columns only";
}

TEST_F(TimeTableViewTest, AnotherUsersSaveOnTheNodeRefusesTheNextEdit) {
  Show("C6000001");
  other_.Execute(
      "UPDATE [マスタ_タイムテーブル更新回数] SET [更新回数] = [更新回数] + 1 WHERE [ID] = 1");
  host_.redraw = [this] { Show(node_.c_str(), true); };
  Type(5, tc::kStart, "1111");
  EXPECT_EQ(Stored("マスタ_実施競技", "開始時刻0", 2), "09:30");
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(
      prompter_.messages[0].text.rfind(
          "このタイムテーブルのデータはほかのユーザによって更新されました", 0),
      0u);
  EXPECT_EQ(T(5, tc::kStart), "09:30") << "redrawn";
  // The back straight's counter is its own.
  Show("C6000002");
  other_.Execute(
      "UPDATE [マスタ_タイムテーブル更新回数] SET [更新回数] = [更新回数] + 1 WHERE [ID] = 1");
  EXPECT_TRUE(Type(5, tc::kStart, "1111"));
  EXPECT_EQ(Stored("マスタ_実施競技", "開始時刻0", 3), "11:11");
}

}  // namespace
}  // namespace ryvale::test
