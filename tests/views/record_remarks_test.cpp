// The record words beside the times of a track round when the meet records change on another
// operator's connection while the result view is open.

#include "views/record_remarks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "views/meet_record_view.h"
#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace rc = views::result_col;

// The 100m with wind, 2 heats x 8 lanes of the group 一般, shown by operator 1; a meet record of
// 100m for 一般 without a value yet in master 12, which operator 2 types on his own connection.
class RecordRemarksTest : public ViewsTest {
 protected:
  static constexpr int kHeat1 = 5;   // first row of heat 1
  static constexpr int kHeat2 = 13;  // first row of heat 2
  static constexpr int kRecMaster = 12;

  using Operator = OtherOperator;

  void SetUp() override {
    ViewsTest::SetUp();
    AddEvent(2, 8, 0);
    db_.Execute("UPDATE [マスタ_実施競技] SET [風計測] = 1 WHERE [ID] = ?", kEvent);
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = [組] * 100 + [レーン],"
        " [競技者名] = '選手' || ([組] * 100 + [レーン]), [集計部門] = '一般'"
        " WHERE [種目ID] = ? AND [ラウンド] = 0",
        kEvent);
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [新記録備考表示],"
        " [タイ記録備考表示], [計測単位]) VALUES (?, '大会記録', '大会新', '大会タイ', 0)",
        kRecMaster);
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名]) VALUES (?, '一般',"
        " '100m')",
        kRecMaster);
    record_ = db_.LastInsertId();
    ShowTrack();
  }
  void ShowTrack() {
    host_.redraw = [this] { views_->track().Redraw_TrackRec(node_, true); };
    node_ = "C4" + Id6(kEvent);
    editor_->view.CurrentNodeKey = node_;
    window_.selected.clear();
    views_->track().Redraw_TrackRec(node_, false);
  }
  bool TypeWind(int row, const std::string& text) {
    editing::GridModel& w = editor_->vsgGrid(1);
    w.Select(row, views::wind_col::kWind, row, views::wind_col::kWind);
    editor_->EditBlock[1] = {row, views::wind_col::kWind, row, views::wind_col::kWind};
    return editor_->CommitEdit(1, row, views::wind_col::kWind, text);
  }
  // Operator 2 opens the record master and types the record of 100m.
  void TypeRecordElsewhere(const std::string& typed, const char* stored = "1082") {
    Operator two(path_);
    const std::string node = "C7" + Id6(kRecMaster);
    two.editor.view.CurrentNodeKey = node;
    two.views.meet_records().Redraw_GameRec(node, false);
    editing::GridModel& g = two.editor.vsgGrid(0);
    int row = g.FixedRows();
    while (row < g.Rows() && g.TextMatrix(row, views::gamerec_col::kId) != std::to_string(record_))
      ++row;
    ASSERT_LT(row, g.Rows());
    const int col = views::gamerec_col::kRecord;
    g.Select(row, col, row, col);
    two.editor.EditBlock[0] = {row, col, row, col};
    ASSERT_TRUE(two.editor.CommitEdit(0, row, col, typed));
    ASSERT_EQ(Stored("マスタ_大会記録本体", "記録", record_), stored);
  }
  // A runner of heat 1 (row `row`, lane `lane`) with his time.
  void Run(int row, int lane, const char* time) {
    ASSERT_TRUE(Type(row, rc::kNumber, std::to_string(100 + lane)));
    ASSERT_TRUE(Type(row, rc::kRec, time));
  }
  std::string Remark(int row) {
    return Stored("マスタ_トラック記録", "備考", std::stoll(T(row, rc::kId)));
  }
  int64_t record_ = 0;
};

// Operator 1 has heat 1 on screen without its wind when operator 2 types the meet record: no row
// earns a word yet (a heat without wind earns none), so nothing tells operator 1's view the
// records changed. The wind he types then gives each row the words its time earns against the
// record as it now stands, what he wrote himself kept before them, none beside a status; on the
// screen as stored, and a settle of the round afterwards finds nothing to change.
TEST_F(RecordRemarksTest, AWindTypedAfterARecordTypedElsewhereGivesTheWords) {
  Run(kHeat1, 6, "1075");
  Run(kHeat1 + 1, 1, "1081");
  ASSERT_TRUE(Type(kHeat1 + 1, 9, "追参"));
  Run(kHeat1 + 2, 3, "1082");
  Run(kHeat1 + 3, 7, "1027");
  ASSERT_TRUE(Type(kHeat1 + 3, rc::kStatus, "失格"));
  Run(kHeat1 + 4, 4, "1099");
  ASSERT_EQ(Remark(kHeat1 + 1), "追参");

  TypeRecordElsewhere("10.82");
  ASSERT_EQ(Remark(kHeat1 + 1), "追参");  // no wind yet
  ASSERT_TRUE(TypeWind(5, "-1.1"));

  const struct {
    int row;
    const char* remark;
  } rows[] = {{kHeat1, "大会新"},
              {kHeat1 + 1, "追参 大会新"},
              {kHeat1 + 2, "大会タイ"},
              {kHeat1 + 3, "(null)"},
              {kHeat1 + 4, "(null)"}};
  for (const auto& r : rows) {
    EXPECT_EQ(Remark(r.row), r.remark) << "row " << r.row;
    EXPECT_EQ(T(r.row, 9), std::string(r.remark) == "(null)" ? "" : r.remark) << "row " << r.row;
  }
  EXPECT_EQ(views::WorkOutRecordRemarks(other_, kEvent, 0), 0);
  EXPECT_TRUE(prompter_.messages.empty());
}

// A time typed after the record changed elsewhere is judged by the record as stored, and the
// screen shows what was stored.
TEST_F(RecordRemarksTest, ATimeTypedAfterARecordTypedElsewhereShowsTheStoredWords) {
  ASSERT_TRUE(TypeWind(5, "1.0"));
  Run(kHeat1, 2, "1090");
  ASSERT_TRUE(Type(kHeat1, 9, "追参"));
  TypeRecordElsewhere("10.82");
  Run(kHeat1 + 1, 5, "1080");
  EXPECT_EQ(Remark(kHeat1 + 1), "大会新");
  EXPECT_EQ(T(kHeat1 + 1, 9), "大会新");
  // A time typed anew on the row with the operator's own word keeps it before the words.
  ASSERT_TRUE(Type(kHeat1, rc::kRec, "1082"));
  EXPECT_EQ(Remark(kHeat1), "追参 大会タイ");
  EXPECT_EQ(T(kHeat1, 9), "追参 大会タイ");
  EXPECT_EQ(views::WorkOutRecordRemarks(other_, kEvent, 0), 0);
  EXPECT_TRUE(prompter_.messages.empty());
}

// The record emptied elsewhere leaves the event no record to earn a word by: every row of the
// round loses the words it earned and keeps what the operator wrote, and a remark without words
// stays as it was.
TEST_F(RecordRemarksTest, ARecordEmptiedElsewhereTakesItsWordsOffEveryRow) {
  ASSERT_TRUE(TypeWind(5, "1.0"));
  Run(kHeat1, 2, "1080");
  Run(kHeat1 + 1, 5, "1082");
  ASSERT_TRUE(Type(kHeat1 + 1, 9, "追参"));
  Run(kHeat1 + 2, 3, "1090");
  ASSERT_TRUE(Type(kHeat1 + 2, 9, "自己新"));
  TypeRecordElsewhere("10.82");
  ASSERT_EQ(Remark(kHeat1), "大会新");
  ASSERT_EQ(Remark(kHeat1 + 1), "追参 大会タイ");

  TypeRecordElsewhere("", "(null)");
  const struct {
    int row;
    const char* remark;
  } rows[] = {{kHeat1, "(null)"}, {kHeat1 + 1, "追参"}, {kHeat1 + 2, "自己新"}};
  for (const auto& r : rows) EXPECT_EQ(Remark(r.row), r.remark) << "row " << r.row;
  EXPECT_EQ(views::WorkOutRecordRemarks(other_, kEvent, 0), 0);
  EXPECT_TRUE(prompter_.messages.empty());
}

}  // namespace
}  // namespace ryvale::test
