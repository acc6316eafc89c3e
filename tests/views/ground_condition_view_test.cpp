#include "views/ground_condition_view.h"

#include <gtest/gtest.h>

#include "maintenance/bulk_time_tools.h"
#include "views/row_commands.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace gc = views::condition_col;

class GroundConditionViewTest : public ViewsTest {
 protected:
  int64_t AddRow(std::optional<int> m, std::optional<int> d, std::optional<int> h,
                 std::optional<int> mi, const char* weather, std::optional<int> temp,
                 std::optional<int> humid, std::optional<int> wind) {
    db_.Execute(
        "INSERT INTO [マスタ_グラウンドコンディション] ([月], [日], [時], [分], [天候], [気温],"
        " [湿度], [風速]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        m, d, h, mi, Opt(weather), temp, humid, wind);
    return db_.LastInsertId();
  }
  void Show(bool keep = false) {
    node_ = "C8000000";
    editor_->view.CurrentNodeKey = node_;
    views_->conditions().Redraw_Condition(keep);
  }
  std::string Cond(int64_t id, const char* col) {
    return Stored("マスタ_グラウンドコンディション", col, id);
  }
  int bulk_shown_ = 0;
};

TEST_F(GroundConditionViewTest, DrawsTheLogInTimeOrderWithItsFormats) {
  const int64_t late = AddRow(5, 20, 10, 5, "晴", 125, 65, 5);
  const int64_t early = AddRow(5, 20, 9, 0, "曇", -15, std::nullopt, 0);
  const int64_t blank = AddRow(std::nullopt, std::nullopt, std::nullopt, std::nullopt, nullptr,
                               std::nullopt, std::nullopt, std::nullopt);
  views_->conditions().ShowBulkDialog = [this] { ++bulk_shown_; };
  Show();
  EXPECT_EQ(bulk_shown_, 0);
  EXPECT_EQ(window_.calls.front(), "MenuSet8");
  EXPECT_EQ(G().Cols(), 12);
  EXPECT_EQ(G().FixedCols(), 2);
  ASSERT_EQ(G().Rows(), 5 + 3 + 1);
  EXPECT_EQ(T(5, gc::kId), std::to_string(blank)) << "empty values first";
  EXPECT_EQ(G().Clip(6, 0, 6, 11), std::to_string(early) + "\t\t5\t20\t9\t00\t曇\t-1.5\t\t\t0.0\t");
  EXPECT_EQ(G().Clip(7, 0, 7, 11),
            std::to_string(late) + "\t\t5\t20\t10\t05\t晴\t12.5\t65\t\t0.5\t");
  EXPECT_EQ(G().Clip(4, 2, 4, 11), "月\t日\t時\t分\t天候\t気温℃\t湿度％\t風向\t風速m/sec\t備考");
  EXPECT_EQ(G().Row(), 5);
  EXPECT_EQ(G().Col(), 2);
  EXPECT_EQ(lock_.id, 0);
}

TEST_F(GroundConditionViewTest, SelectedRowsAreDeletedFromTheLogAndTheGrid) {
  const int64_t nine = AddRow(5, 20, 9, 0, "曇", 150, 60, 5);
  const int64_t ten = AddRow(5, 20, 10, 0, "晴", 160, 55, 5);
  const int64_t eleven = AddRow(5, 20, 11, 0, "晴", 170, 50, 5);
  Show();
  ASSERT_EQ(T(6, gc::kId), std::to_string(ten));
  G().Select(6, 3, 7, 3);
  prompter_.message_answers = {MsgAnswer::kNo};
  EXPECT_FALSE(views::mnuEditDelRow_Click(views_->context()));
  EXPECT_EQ(Cond(ten, "時"), "10");
  prompter_.message_answers = {MsgAnswer::kYes};
  ASSERT_TRUE(views::mnuEditDelRow_Click(views_->context()));
  EXPECT_EQ(Cond(nine, "時"), "9");
  EXPECT_EQ(Cond(ten, "時"), "(no row)");
  EXPECT_EQ(Cond(eleven, "時"), "(no row)");
  ASSERT_EQ(G().Rows(), 5 + 1 + 1);
  EXPECT_EQ(T(5, gc::kId), std::to_string(nine));
  EXPECT_EQ(T(6, gc::kId), "") << "the blank input row stays";
}

TEST_F(GroundConditionViewTest, AnEmptyLogOffersTheBulkRowsFirst) {
  views_->conditions().ShowBulkDialog = [this] {
    ++bulk_shown_;
    ASSERT_EQ(maintenance::GenerateConditionRows(db_, "05/18", "05/19", "9:00", "10:00", 2024),
              maintenance::ConditionGenerate::kDone);
  };
  Show();
  EXPECT_EQ(bulk_shown_, 1);
  ASSERT_EQ(G().Rows(), 5 + 4 + 1);
  EXPECT_EQ(G().Clip(5, 2, 5, 11), "5\t18\t9\t00\t\t\t\t\t\t");
  EXPECT_EQ(G().Clip(8, 2, 8, 5), "5\t19\t10\t00");

  // Cancelled: the blank row alone.
  db_.Execute("DELETE FROM [マスタ_グラウンドコンディション]");
  views_->conditions().ShowBulkDialog = [this] { ++bulk_shown_; };
  Show();
  EXPECT_EQ(bulk_shown_, 2);
  EXPECT_EQ(G().Rows(), 6);
}

// Both operators had the generation question on the empty log; A (the other connection)
// answered first and typed a temperature. B's answer then leaves A's rows alone, says why, and B
// goes on with A's rows on screen.
TEST_F(GroundConditionViewTest, AGenerationIntoAnotherUsersRowsIsRefused) {
  host_.redraw = [this] { Show(true); };
  int64_t first = 0;
  views_->conditions().ShowBulkDialog = [&] {
    ASSERT_EQ(maintenance::GenerateConditionRows(other_, "05/18", "", "9:00", "10:00", 2024),
              maintenance::ConditionGenerate::kDone);
    first = other_.QueryInt("SELECT MIN([ID]) FROM [マスタ_グラウンドコンディション]").value_or(0);
    other_.Execute("UPDATE [マスタ_グラウンドコンディション] SET [気温] = 115 WHERE [ID] = ?",
                   first);
    EXPECT_EQ(maintenance::GenerateConditionRows(db_, "05/18", "05/19", "9:00", "16:00", 2024),
              maintenance::ConditionGenerate::kNotEmpty);
    EXPECT_NE(maintenance::ConditionGenerateMessage(maintenance::ConditionGenerate::kNotEmpty)
                  .find("ほかのユーザ"),
              std::string::npos);
  };
  Show();
  EXPECT_EQ(Cond(first, "気温"), "115");
  ASSERT_EQ(G().Rows(), 5 + 2 + 1);
  EXPECT_EQ(T(5, gc::kTemperature), "11.5");
  // Drawn after A's writes: B's edit is saved, not refused.
  ASSERT_TRUE(Type(6, gc::kTemperature, "12.0"));
  EXPECT_EQ(Cond(std::stoll(T(6, gc::kId)), "気温"), "120");
  EXPECT_EQ(Cond(first, "気温"), "115");
  EXPECT_TRUE(prompter_.messages.empty());
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// Rows gone under a view whose counter did not move: the edit is refused, not an error.
TEST_F(GroundConditionViewTest, AnEditOfARowAnotherUserRemovedIsRefused) {
  host_.redraw = [this] { Show(true); };
  views_->conditions().ShowBulkDialog = [] {};
  AddRow(5, 18, 9, 0, nullptr, std::nullopt, std::nullopt, std::nullopt);
  AddRow(5, 18, 10, 0, nullptr, std::nullopt, std::nullopt, std::nullopt);
  Show();
  other_.Execute("DELETE FROM [マスタ_グラウンドコンディション]");
  const int64_t kept = AddRow(5, 18, 11, 0, nullptr, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(Type(6, gc::kTemperature, "12.0"));
  EXPECT_TRUE(prompter_.error_boxes.empty());
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "このグラウンドコンディションのデータはほかのユーザによって更新されました\n\n"
            "保存されなかった入力: 12.0\n"
            "入力した行はほかのユーザによって削除されました。カーソルは近くの行にあります。");
  ASSERT_EQ(G().Rows(), 5 + 1 + 1) << "drawn again";
  EXPECT_EQ(T(5, gc::kId), std::to_string(kept));
  EXPECT_EQ(Cond(kept, "気温"), "(null)");
  EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [マスタ_グラウンドコンディション]"), 1);
}

TEST_F(GroundConditionViewTest, TypingIntoTheBlankRowAddsARowAndTheNextBlankRow) {
  views_->conditions().ShowBulkDialog = [] {};
  Show();
  ASSERT_TRUE(Type(5, gc::kTemperature, "12.5"));
  ASSERT_FALSE(T(5, gc::kId).empty());
  const int64_t id = std::stoll(T(5, gc::kId));
  EXPECT_EQ(Cond(id, "気温"), "125");
  EXPECT_EQ(T(5, gc::kTemperature), "12.5");
  EXPECT_EQ(G().Rows(), 7);
  ASSERT_TRUE(Type(5, gc::kTemperature, "12"));
  EXPECT_EQ(Cond(id, "気温"), "12");
  EXPECT_EQ(T(5, gc::kTemperature), "1.2");
  ASSERT_TRUE(Type(5, gc::kMinute, "5"));
  EXPECT_EQ(T(5, gc::kMinute), "05");
  ASSERT_TRUE(Type(5, 6, "快晴快晴"));
  EXPECT_EQ(Cond(id, "天候"), "快晴快");
  ASSERT_TRUE(Type(5, gc::kTemperature, ""));
  EXPECT_EQ(Cond(id, "気温"), "(null)");
  EXPECT_EQ(Cond(id, "分"), "5");
  // Clearing a cell of the blank row stores nothing.
  ASSERT_TRUE(Type(6, gc::kWindSpeed, ""));
  EXPECT_EQ(G().Rows(), 7);
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_グラウンドコンディション]"), 1);
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(GroundConditionViewTest, RefusesTimesOutOfRangeWithAMessage) {
  const int64_t id = AddRow(2, 10, 9, 0, nullptr, std::nullopt, std::nullopt, std::nullopt);
  views_->conditions().ShowBulkDialog = [] {};
  Show();
  const struct {
    int col;
    const char* typed;
    const char* column;
    const char* kept;
    const char* shown;
  } cases[] = {
      {gc::kMonth, "13", "月", "2", "2"}, {gc::kMinute, "75", "分", "0", "00"},
      {gc::kHour, "24", "時", "9", "9"},  {gc::kDay, "30", "日", "10", "10"},
      {gc::kMonth, "0", "月", "2", "2"},
  };
  size_t shown = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(Type(5, c.col, c.typed));
    EXPECT_EQ(Cond(id, c.column), c.kept) << c.typed;
    EXPECT_EQ(T(5, c.col), c.shown) << c.typed;
    EXPECT_EQ(prompter_.messages.size(), ++shown) << c.typed;
  }
  ASSERT_TRUE(Type(5, gc::kDay, "29"));
  EXPECT_EQ(Cond(id, "日"), "29") << "February 29 exists in some year";
  // A new row with only a bad month is not added.
  ASSERT_TRUE(Type(6, gc::kMonth, "13"));
  EXPECT_TRUE(T(6, gc::kId).empty());
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_グラウンドコンディション]"), 1);
}

TEST_F(GroundConditionViewTest, APasteUpdatesKeyedRowsAndAddsNonEmptyNewOnes) {
  const int64_t id = AddRow(5, 20, 9, 0, nullptr, std::nullopt, std::nullopt, std::nullopt);
  views_->conditions().ShowBulkDialog = [] {};
  Show();
  G().SetRows(8);
  G().SetTextMatrix(5, 6, "晴");
  G().SetTextMatrix(6, 6, "雨");
  G().SetTextMatrix(7, 6, "");
  ASSERT_TRUE(editor_->Update_Row(0, 0, 5, 7, 6, 6));
  EXPECT_EQ(Cond(id, "天候"), "晴");
  EXPECT_FALSE(T(6, gc::kId).empty());
  EXPECT_TRUE(T(7, gc::kId).empty());
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_グラウンドコンディション]"), 2);
}

}  // namespace
}  // namespace ryvale::test
