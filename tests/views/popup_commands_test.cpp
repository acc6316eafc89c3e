#include "views/popup_commands.h"

#include <gtest/gtest.h>

#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace ec = views::entry_col;

class RollCallTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    AddPerson({101, "山田太郎", "ヤマダタロウ", "3", "東高", "ヒガシコウ", "東京"});
    AddPerson({102, "鈴木花子", "スズキハナコ", "2", "西高", "ニシコウ", "大阪"});
    AddEvent(1, 8);
    ShowEntries();
  }
  static int Row(int lane) { return 5 + lane - 1; }
  std::string Stored(int lane) {
    const int64_t id =
        db_.QueryInt("SELECT [ID] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = 0"
                     " AND [組] = 1 AND [レーン] = ?",
                     kEvent, lane)
            .value_or(-1);
    return ViewsTest::Stored("マスタ_エントリー", "参考記録", id);
  }
  // Lanes 1-5: entrant without a word, absent, empty slot, name without a bib, reference mark.
  void FillFiveRows() {
    ASSERT_TRUE(Type(Row(1), ec::kNumber, "101"));
    ASSERT_TRUE(Type(Row(2), ec::kNumber, "102"));
    ASSERT_TRUE(Type(Row(2), ec::kRollCall, "欠場"));
    ASSERT_TRUE(Type(Row(4), ec::kName, "名前だけ"));
    ASSERT_TRUE(Type(Row(5), ec::kName, "参考"));
    ASSERT_TRUE(Type(Row(5), ec::kRollCall, "途中"));
    G().Select(Row(5), ec::kNumber, Row(1), ec::kName);
  }
};

TEST_F(RollCallTest, MarksEntrantsPresentLeavesAbsentAndEmptyAndUndoesInOneStep) {
  FillFiveRows();
  views::mnuPup1RCall_Click(views_->context());
  const char* want[] = {"出場", "欠場", "(null)", "出場", "出場"};
  for (int lane = 1; lane <= 5; ++lane) {
    EXPECT_EQ(Stored(lane), want[lane - 1]) << lane;
  }
  EXPECT_EQ(T(Row(3), ec::kRollCall), "");
  // Twice gives the same as once.
  views::mnuPup1RCall_Click(views_->context());
  EXPECT_EQ(Stored(5), "出場");
  EXPECT_EQ(Stored(3), "(null)");
  // One undo takes back the second run, a second one the first: each run is one step.
  editor_->mnuEditUndo_Click();
  editor_->mnuEditUndo_Click();
  EXPECT_EQ(Stored(1), "(null)");
  EXPECT_EQ(Stored(2), "欠場");
  EXPECT_EQ(Stored(5), "途中");
}

TEST_F(RollCallTest, NothingOnThePoolTabOrAfterAnotherUsersChange) {
  FillFiveRows();
  window_.selected = "K9";
  views::mnuPup1RCall_Click(views_->context());
  EXPECT_EQ(Stored(1), "(null)");
  window_.selected = "K0";
  other_.Execute("UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数0] ="
                 " IFNULL([エントリー更新回数0], 0) + 1 WHERE [ID] = ?",
                 kEvent);
  views::mnuPup1RCall_Click(views_->context());
  EXPECT_EQ(Stored(1), "(null)") << "another user's change is not overwritten";
  EXPECT_EQ(Stored(5), "途中");
}

TEST(TimeTableJump, TrackAndFieldRows) {
  using views::TimeTableJump;
  using views::ViewJump;
  EXPECT_EQ(TimeTableJump("C6000001", true, "12", "1"), (ViewJump{"C4000012", "K1"}));
  EXPECT_EQ(TimeTableJump("C6000002", false, "12", "1"), (ViewJump{"C2000012", "K1"}));
  EXPECT_EQ(TimeTableJump("C6000003", false, "7", "0"), (ViewJump{"C5000007", "F0"}));
  EXPECT_EQ(TimeTableJump("C6000003", true, "7", "2"), (ViewJump{"C5000007", "F0"}));
  EXPECT_EQ(TimeTableJump("C2000012", true, "12", "1"), std::nullopt);
  EXPECT_EQ(TimeTableJump("C6000001", true, "", "1"), std::nullopt);
}

}  // namespace
}  // namespace ryvale::test
