// The affiliation pick of the lists by affiliation: what it offers, and the choice the
// competition keeps ("所属別選択" rows), saved whole or not at all, also by two users at once.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string_view>

#include "output/affiliation_output.h"
#include "output/output_fixture.h"

namespace ryvale::test {
namespace {

class AffiliationChoiceTest : public OutputTest {
 protected:
  std::vector<std::pair<std::string, std::string>> SavedRows(Database& db) {
    std::vector<std::pair<std::string, std::string>> rows;
    Statement st = db.Prepare(
        "SELECT [プロパティ名], [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] LIKE '所属別%'"
        " ORDER BY [プロパティ名]");
    while (st.Step()) rows.emplace_back(st.Text(0), st.Text(1));
    return rows;
  }
};

TEST_F(AffiliationChoiceTest, OffersEveryAffiliationOnceInTextOrder) {
  OutEvent e;
  const int32_t track = AddEvent(e);
  AddEntry(track, 0, {1, 1, 1, "a", "", "", "西高", "", "", ""});
  AddEntry(track, 1, {1, 2, 2, "b", "", "", "東高", "", "", ""});
  AddEntry(track, 2, {1, 3, 3, "c", "", "", "TOKYO", "", "", ""});
  AddEntry(track, 9, {1, 4, 4, "d", "", "", "県外", "", "", ""});  // the pool is no round
  AddEntry(track, 0, {1, 5, 5, "e", "", "", "", "", "", ""});
  db_.Execute(
      "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [所属]) VALUES (?, 1, 'tokyo'), (?, 2,"
      " '北高'), (?, 3, NULL)",
      track, track, track);
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名], "
      "[集計所属名])"
      " VALUES (?, 0, 1, 1, '東高 A', '東高'), (?, 0, 1, 2, '南高 B', '南高'),"
      " (?, 9, 1, 3, '遠高', '遠高')",
      track, track, track);
  // ASCII without case (TOKYO and tokyo are one, either spelling), Japanese in CP932 order:
  // 西 (90BC) 東 (938C) 南 (93EC) 北 (966B).
  std::vector<std::string> list = Frm3091::Affiliations(db_);
  ASSERT_FALSE(list.empty());
  if (list[0] == "tokyo") list[0] = "TOKYO";
  EXPECT_EQ(list, (std::vector<std::string>{"TOKYO", "西高", "東高", "南高", "北高"}));
}

TEST_F(AffiliationChoiceTest, TickedRowsBecomeTheChoiceAndTheSavedChoiceComesBack) {
  const std::vector<std::string> list{"A高", "B高", "C高", "D高"};
  // OK: the ticked names in list order and one ""; none ticked: every affiliation.
  EXPECT_EQ(Frm3091::Result(list, {false, true, false, true}),
            (std::vector<std::string>{"B高", "D高", ""}));
  EXPECT_EQ(Frm3091::Result(list, {false, false, false, false}), std::vector<std::string>{""});
  EXPECT_EQ(Frm3091::CheckedRows(list, {"D高", "B高", "Z高", ""}),
            (std::vector<bool>{false, true, false, true}));

  // Nothing saved: every affiliation.
  SelectedTeams = {"old", ""};
  Frm3090::Form_Load(db_);
  EXPECT_EQ(SelectedTeams, std::vector<std::string>{""});

  db_.Execute("INSERT INTO [マスタ_プロパティ] VALUES ('所属別選択7', 'stale')");
  ASSERT_TRUE(Frm3091::cmdSave_Click(db_, list, {true, false, true, true}));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "現在の選択を保存しました。");
  EXPECT_EQ(SavedRows(db_),
            (std::vector<std::pair<std::string, std::string>>{
                {"所属別選択0", "A高"}, {"所属別選択2", "C高"}, {"所属別選択3", "D高"}}));
  Frm3090::Form_Load(db_);
  EXPECT_EQ(SelectedTeams, (std::vector<std::string>{"A高", "C高", "D高", ""}));

  // Row 10 comes after row 2 (numbers, not text order).
  const std::vector<std::string> long_list{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  std::vector<bool> ticks(11, false);
  ticks[2] = ticks[10] = true;
  ASSERT_TRUE(Frm3091::cmdSave_Click(db_, long_list, ticks));
  Frm3090::Form_Load(db_);
  EXPECT_EQ(SelectedTeams, (std::vector<std::string>{"2", "10", ""}));

  // Saving nothing ticked clears the saved choice.
  ASSERT_TRUE(Frm3091::cmdSave_Click(db_, list, {false, false, false, false}));
  EXPECT_TRUE(SavedRows(db_).empty());
  SelectedTeams = {""};
}

TEST_F(AffiliationChoiceTest, ASaveThatFailsKeepsTheOldChoiceWhole) {
  const std::vector<std::string> list{"A高", "B高", "C高"};
  ASSERT_TRUE(Frm3091::cmdSave_Click(db_, list, {true, true, false}));
  db_.ExecScript(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON [マスタ_プロパティ] WHEN NEW.[値] = 'C高'"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  prompter_.ExpectErrorBoxes();
  prompter_.messages.clear();
  EXPECT_FALSE(Frm3091::cmdSave_Click(db_, list, {false, true, true}));
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_TRUE(prompter_.messages.empty());  // no "saved" after a failure
  EXPECT_EQ(SavedRows(db_), (std::vector<std::pair<std::string, std::string>>{
                                {"所属別選択0", "A高"}, {"所属別選択1", "B高"}}));
}

// The second user's save, run on its own connection the moment the first user's save starts
// writing its rows.
struct SecondUser {
  Database* db = nullptr;
  const std::vector<std::string>* list = nullptr;
  std::vector<bool> ticks;
  bool tried = false;
  bool saved = false;
};

int SecondUserSavesMeanwhile(unsigned, void* context, void*, void* sql) {
  auto* user = static_cast<SecondUser*>(context);
  if (!user->tried && std::string_view(static_cast<const char*>(sql)).rfind("INSERT", 0) == 0) {
    user->tried = true;
    user->saved = Frm3091::cmdSave_Click(*user->db, *user->list, user->ticks);
  }
  return 0;
}

TEST_F(AffiliationChoiceTest, TwoUsersSavingAtOnceLeaveOneWholeChoice) {
  const std::vector<std::string> list{"A高", "B高", "C高", "D高", "E高", "F高"};
  Database other(db_.path());
  other.SetBusyTimeout(20);
  SecondUser second{&other, &list, {false, false, false, true, true, true}};
  sqlite3_trace_v2(db_.handle(), SQLITE_TRACE_STMT, SecondUserSavesMeanwhile, &second);
  prompter_.ExpectErrorBoxes();
  ASSERT_TRUE(Frm3091::cmdSave_Click(db_, list, {true, true, true, false, false, false}));
  sqlite3_trace_v2(db_.handle(), 0, nullptr, nullptr);
  ASSERT_TRUE(second.tried);
  // The second save waited for the first and gave up (the operator was told); the first is whole.
  EXPECT_FALSE(second.saved);
  using Rows = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(SavedRows(db_),
            (Rows{{"所属別選択0", "A高"}, {"所属別選択1", "B高"}, {"所属別選択2", "C高"}}));
  // Saved again afterwards, the second choice replaces the first whole.
  ASSERT_TRUE(Frm3091::cmdSave_Click(other, list, second.ticks));
  EXPECT_EQ(SavedRows(db_),
            (Rows{{"所属別選択3", "D高"}, {"所属別選択4", "E高"}, {"所属別選択5", "F高"}}));
}

}  // namespace
}  // namespace ryvale::test
