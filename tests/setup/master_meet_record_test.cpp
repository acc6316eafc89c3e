#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "explorer/explorer_tree.h"
#include "setup/master_fixture.h"
#include "setup/meet_record_master.h"

namespace ryvale::test {
namespace {

using setup::MeetRecordMasterForm;
using Row = std::pair<std::string, std::string>;  // ([適用部門], [種目名])

class MeetRecordMaster_ : public MasterCompetition {
 protected:
  // The master's record rows in [ID] order, as the meet-record view lists them.
  std::vector<Row> Records(int64_t master_id) {
    Statement st = db_.Prepare(
        "SELECT IFNULL([適用部門], '<null>'), [種目名] FROM [マスタ_大会記録本体]"
        " WHERE [マスタID] = ? ORDER BY [ID]");
    st.BindAll(master_id);
    std::vector<Row> rows;
    while (st.Step()) rows.emplace_back(st.Text(0), st.Text(1));
    return rows;
  }
  int64_t Masters() {
    return db_.QueryInt("SELECT COUNT(*) FROM [マスタ_大会記録ヘッダ]").value_or(-1);
  }
};

// ---- the header
// ------------------------------------------------------------------------------------

TEST_F(MeetRecordMaster_, FirstMasterKeepsTheDefaultsAndGetsOrderOne) {
  MeetRecordMasterForm form(db_, &window_, 0);
  form.Form_Load();
  EXPECT_EQ(form.txtMstName, "大会記録");
  EXPECT_EQ(form.txtBikoNew, "大会新");
  EXPECT_EQ(form.txtBikoTie, "大会タイ");
  EXPECT_FALSE(form.chkHand);
  EXPECT_FALSE(form.chkNoWind);

  prompter_.message_answers = {MsgAnswer::kNo};
  ASSERT_TRUE(form.Apply());
  const int64_t id = *form.SavedId();
  EXPECT_EQ(Int("SELECT [表示順] FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", id), 1);
  EXPECT_EQ(setup::ReadMeetRecordHeader(db_, id),
            (setup::MeetRecordHeader{"大会記録", "大会新", "大会タイ", false, false}));
  // The question, answered No: no rows.
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "大会記録マスタの内容を自動生成しますか？");
  EXPECT_EQ(prompter_.messages[0].buttons, MsgButtons::kYesNo);
  EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kInformation);
  EXPECT_TRUE(Records(id).empty());
  const std::string key = explorer::ViewKey(explorer::ViewKind::MeetRecordMaster, id);
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"Redraw_Tree_GameRec", "ShowNode " + key}));
}

TEST_F(MeetRecordMaster_, NewMasterFollowsTheHighestOrder) {
  MeetRecordMaster(3, "県記録", 1);
  MeetRecordMaster(4, "大会記録", 2);
  MeetRecordMaster(5, "旧", 7);
  const auto id = setup::WriteMeetRecordHeader(db_, 0, {"新", "", "", false, false});
  ASSERT_TRUE(id);
  EXPECT_EQ(Int("SELECT [表示順] FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", *id), 8);
}

TEST_F(MeetRecordMaster_, EmptyRemarksAreStoredAsNullAndShownEmpty) {
  MeetRecordMasterForm form(db_, &window_, 0);
  form.Form_Load();
  form.txtMstName = "  県記録　";
  form.txtBikoNew = "";
  form.txtBikoTie = " ﾀｲ ";  // remarks keep their spaces
  form.chkHand = true;
  form.chkNoWind = true;
  ASSERT_TRUE(form.Apply());
  const int64_t id = *form.SavedId();
  EXPECT_EQ(form.txtMstName, "県記録");
  EXPECT_EQ(Int("SELECT [新記録備考表示] IS NULL FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", id),
            1);
  EXPECT_EQ(Text("SELECT [タイ記録備考表示] FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", id),
            " ﾀｲ ");
  EXPECT_EQ(Int("SELECT [計測単位] FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", id), 1);
  EXPECT_EQ(Int("SELECT [風力考慮なし] FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", id), 1);

  MeetRecordMasterForm edit(db_, &window_, id);
  edit.Form_Load();
  EXPECT_EQ(edit.txtMstName, "県記録");
  EXPECT_EQ(edit.txtBikoNew, "");
  EXPECT_EQ(edit.txtBikoTie, " ﾀｲ ");
  EXPECT_TRUE(edit.chkHand);
  EXPECT_TRUE(edit.chkNoWind);
}

TEST_F(MeetRecordMaster_, EditStoresTheHeaderAndRedrawsTheViewOnScreen) {
  MeetRecordMaster(2, "大会記録", 4);
  db_.Execute("UPDATE [マスタ_大会記録ヘッダ] SET [計測単位] = 1 WHERE [ID] = 2");
  window_.current_key = "C7000002";
  MeetRecordMasterForm form(db_, &window_, 2);
  form.Form_Load();
  EXPECT_TRUE(form.chkHand);
  form.chkHand = false;
  form.txtMstName = "大会記録(新)";
  ASSERT_TRUE(form.Apply());
  EXPECT_EQ(Int("SELECT [計測単位] FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", 2), 0);
  EXPECT_EQ(Int("SELECT [表示順] FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", 2), 4);
  EXPECT_EQ(window_.calls,
            (std::vector<std::string>{"Caption C7000002 大会記録(新)", "Redraw_GameRec"}));
  EXPECT_TRUE(prompter_.messages.empty());  // no question when editing
}

TEST_F(MeetRecordMaster_, RefusedNamesStoreNothing) {
  MeetRecordMaster(1, "Tom's 記録", 1);
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"", "マスタ名称を入力してください。"},
      {" 　 ", "マスタ名称を入力してください。"},
      {"Tom's 記録", "同一名のマスタがあります。\r変更してください。"},
      {"tom's 記録 ", "同一名のマスタがあります。\r変更してください。"},
  };
  for (const Case& c : cases) {
    prompter_.messages.clear();
    MeetRecordMasterForm form(db_, &window_, 0);
    form.Form_Load();
    form.txtMstName = c.typed;
    EXPECT_FALSE(form.Apply()) << c.typed;
    EXPECT_TRUE(form.NameRefused());
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, c.message);
    EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
  }
  EXPECT_EQ(Masters(), 1);
  // In edit mode another master's name is allowed.
  MeetRecordMaster(2, "別", 2);
  MeetRecordMasterForm edit(db_, &window_, 2);
  edit.Form_Load();
  edit.txtMstName = "Tom's 記録";
  EXPECT_TRUE(edit.Apply());
}

TEST_F(MeetRecordMaster_, EditOfAMasterAnotherUserDeletedFails) {
  MeetRecordMaster(1, "大会記録", 1);
  MeetRecordMasterForm form(db_, &window_, 1);
  form.Form_Load();
  Database other(path_);
  other.Execute("DELETE FROM [マスタ_大会記録ヘッダ] WHERE [ID] = 1");
  EXPECT_FALSE(form.Apply());
  EXPECT_FALSE(form.NameRefused());
  EXPECT_EQ(LastMessage(), "更新に失敗しました");
  EXPECT_EQ(Masters(), 0);
  EXPECT_TRUE(window_.calls.empty());
}

// ---- AutoRecordAdd
// -----------------------------------------------------------------------------------

TEST_F(MeetRecordMaster_, GenerationFollowsTheEventsAndTheirAggregationDivisions) {
  Event(1, 1, "男子", "100m");
  Event(2, 2, "女子", "走幅跳", 2);
  EntryRow("マスタ_フィールド", 2, std::nullopt);
  EntryRow("マスタ_フィールド", 2, "中学女子");
  EntryRow("マスタ_フィールド", 2, "中学女子");
  MeetRecordMaster(1, "大会記録", 1);

  EXPECT_EQ(setup::AutoRecordAdd(db_, 1), 3);
  const std::vector<Row> expected = {{"男子", "100m"}, {"女子", "走幅跳"}, {"中学女子", "走幅跳"}};
  EXPECT_EQ(Records(1), expected);

  // A second run finds every row there already.
  EXPECT_EQ(setup::AutoRecordAdd(db_, 1), 0);
  EXPECT_EQ(Records(1), expected);
}

TEST_F(MeetRecordMaster_, AnAggregationDivisionEqualToTheEventsOwnGivesOneRow) {
  Event(1, 1, "男子", "100m");
  EntryRow("マスタ_エントリー", 1, "男子");
  EntryRow("マスタ_エントリー", 1, std::nullopt);
  Event(2, 2, "女子", "4x100mR", 1);
  EntryRow("マスタ_Rエントリー", 2, "女子");
  EntryRow("マスタ_Rエントリー", 2, "高校女子");
  MeetRecordMaster(1, "大会記録", 1);
  setup::AutoRecordAdd(db_, 1);
  EXPECT_EQ(Records(1),
            (std::vector<Row>{{"男子", "100m"}, {"女子", "4x100mR"}, {"高校女子", "4x100mR"}}));
}

TEST_F(MeetRecordMaster_, GenerationOrder) {
  // Display order first (an event without one first), then division, then the aggregation
  // divisions (the event's own first, the others in the database's text order), then event name.
  Event(10, 2, "男子", "200m");
  Event(11, 2, "男子", "100m");
  EntryRow("マスタ_エントリー", 11, "中学男子");
  EntryRow("マスタ_エントリー", 11, "高校男子");
  Event(12, 1, "女子", "砲丸投", 2);
  Event(13, std::nullopt, "共通", "ﾏﾗｿﾝ");
  MeetRecordMaster(1, "大会記録", 1);
  setup::AutoRecordAdd(db_, 1);
  EXPECT_EQ(Records(1), (std::vector<Row>{{"共通", "ﾏﾗｿﾝ"},
                                          {"女子", "砲丸投"},
                                          {"男子", "100m"},
                                          {"男子", "200m"},
                                          {"高校男子", "100m"},
                                          {"中学男子", "100m"}}));
}

TEST_F(MeetRecordMaster_, GenerationAddsOnlyWhatTheMasterLacks) {
  Event(1, 1, "男子", "100m");
  Event(2, 2, "男子", "200m");
  MeetRecordMaster(1, "大会記録", 1);
  MeetRecordMaster(2, "県記録", 2);
  db_.Execute(
      "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
      " VALUES (1, '男子', '200m', 2050)");
  db_.Execute(
      "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名])"
      " VALUES (2, '男子', '100m')");
  EXPECT_EQ(setup::AutoRecordAdd(db_, 1), 1);
  EXPECT_EQ(Records(1), (std::vector<Row>{{"男子", "200m"}, {"男子", "100m"}}));
  EXPECT_EQ(
      Int("SELECT [記録] FROM [マスタ_大会記録本体] WHERE [マスタID] = ? AND [種目名] = '200m'", 1),
      2050);
  EXPECT_EQ(Records(2), (std::vector<Row>{{"男子", "100m"}}));
}

TEST_F(MeetRecordMaster_, GenerationWithoutEventsAddsNothing) {
  MeetRecordMaster(1, "大会記録", 1);
  EXPECT_EQ(setup::AutoRecordAdd(db_, 1), 0);
  EXPECT_TRUE(Records(1).empty());
}

TEST_F(MeetRecordMaster_, DivisionsWithQuotesAreCopiedAsStored) {
  Event(1, 1, "O'Neil's", "100m");
  EntryRow("マスタ_エントリー", 1, "x' OR '1'='1");
  MeetRecordMaster(1, "大会記録", 1);
  setup::AutoRecordAdd(db_, 1);
  EXPECT_EQ(Records(1), (std::vector<Row>{{"O'Neil's", "100m"}, {"x' OR '1'='1", "100m"}}));
  EXPECT_EQ(setup::AutoRecordAdd(db_, 1), 0);
}

TEST_F(MeetRecordMaster_, YesToTheQuestionGeneratesUnderTheHourglass) {
  Event(1, 1, "男子", "100m");
  std::vector<bool> pointer;
  MeetRecordMasterForm form(db_, &window_, 0);
  form.hourglass = [&](bool on) { pointer.push_back(on); };
  form.Form_Load();
  prompter_.message_answers = {MsgAnswer::kYes};
  ASSERT_TRUE(form.Apply());
  EXPECT_EQ(Records(*form.SavedId()), (std::vector<Row>{{"男子", "100m"}}));
  EXPECT_EQ(pointer, (std::vector<bool>{true, false}));
  // The tree is redrawn after the rows exist, so the new master's view shows them.
  EXPECT_EQ(window_.calls.front(), "Redraw_Tree_GameRec");
}

TEST_F(MeetRecordMaster_, AFailedGenerationKeepsTheNewMaster) {
  Event(1, 1, "男子", "100m");
  db_.ExecScript(
      "CREATE TEMP TRIGGER [refuse] BEFORE INSERT ON [マスタ_大会記録本体]"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  prompter_.ExpectErrorBoxes();
  prompter_.error_box_answers = {Mod0070::kLeave};
  prompter_.message_answers = {MsgAnswer::kYes};
  MeetRecordMasterForm form(db_, &window_, 0);
  form.Form_Load();
  ASSERT_TRUE(form.Apply());
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(Masters(), 1);
  EXPECT_TRUE(Records(*form.SavedId()).empty());
  EXPECT_EQ(window_.calls.size(), 2u);
}

}  // namespace
}  // namespace ryvale::test
