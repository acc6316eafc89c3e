// A heat time corrected by keys in the main window after another operator built the final: the
// box names who came in and who went out, and Yes to it and to the question that names what the
// rebuild writes over (a 欠場 with it) builds the final again from the corrected heats.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/database.h"
#include "core/entry_slots.h"
#include "gui/app/main_window.h"
#include "gui/key_queue.h"
#include "gui/window_test_support.h"
#include "programme/heat_building.h"
#include "support/scripted_prompter.h"

namespace {

using ryvale::test::TypeInto;

class NextRoundWindowTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    ryvale::Database db = Prepare(2400);
    ryvale::test::AddHighSchoolMaster(db);
    // 2 heats (予選), the first 2 and the 2 fastest others into a final of 6.
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0], [組数2], [レーン数2],"
        " [ラウンド呼称2], [通過着0], [通過プラス0])"
        " VALUES (15, 1, '男子', '100m', 0, 0, 1, 2, 8, '予選', 1, 6, '決勝', 2, 2)");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (15)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 0, 0, 2, 8));
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 2, 0, 1, 6));
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = [組] * 100 + [レーン],"
        " [競技者名] = '選手' || ([組] * 100 + [レーン]), [所属] = '陸上部'"
        " WHERE [種目ID] = 15 AND [ラウンド] = 0 AND [レーン] <= 4");
    // 103 (10.25) and 203 (10.28) go on by time; 104 ran 10.30.
    const int times[2][4] = {{1000, 1010, 1025, 1030}, {1001, 1011, 1028, 1040}};
    for (int heat = 1; heat <= 2; ++heat) {
      for (int lane = 1; lane <= 4; ++lane) {
        db.Execute(
            "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [記録] = ?, [着順] = ?"
            " WHERE [種目ID] = 15 AND [ラウンド] = 0 AND [組] = ? AND [画面表示順] = ?",
            lane, times[heat - 1][lane - 1], lane, heat, lane);
      }
    }
    ASSERT_EQ(Mod4000::Banhen(db, 15, 0, ""), 2);
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [参考記録] = '欠場' WHERE [種目ID] = 15 AND [ラウンド] = 2"
        " AND [ナンバー] = 202");
  }

  std::set<int64_t> Final() {
    ryvale::Database db(file_);
    std::set<int64_t> bibs;
    ryvale::Statement st = db.Prepare(
        "SELECT [ナンバー] FROM [マスタ_エントリー] WHERE [種目ID] = 15 AND [ラウンド] = 2"
        " AND [ナンバー] IS NOT NULL");
    while (st.Step()) bibs.insert(st.Int64(0));
    return bibs;
  }
};

TEST_F(NextRoundWindowTest, ACorrectedHeatTimeTellsWhoMovedAndBuildsTheFinalAgain) {
  ryvale::test::ScriptedPrompter prompter;
  prompter.message_answers = {ryvale::MsgAnswer::kYes, ryvale::MsgAnswer::kYes};
  auto w = Open();
  Select(*w, "C4000015");
  ASSERT_EQ(w->Editor().vsgGrid(0).TextMatrix(8, 5), "104");
  TypeInto(*w, 8, 7, "1012");  // heat 1, 4th: 10.30 becomes 10.12
  ASSERT_EQ(prompter.messages.size(), 2u);
  EXPECT_EQ(prompter.messages[0].text,
            "予選の記録が変わり、決勝に進む競技者が変わりました。\n"
            "決勝に加わる：104 選手104（陸上部）\n"
            "決勝から外れる：203 選手203（陸上部）\n"
            "決勝はすでに編成されています。編成し直しますか？");
  EXPECT_EQ(prompter.messages[0].buttons, ryvale::MsgButtons::kYesNo);
  EXPECT_NE(prompter.messages[1].text.find("決勝の欠場の入力も消えます：202 選手202（陸上部）"),
            std::string::npos)
      << prompter.messages[1].text;
  EXPECT_EQ(Final(), (std::set<int64_t>{101, 102, 103, 104, 201, 202}));
  EXPECT_TRUE(prompter.error_boxes.empty());
}

// The notice refuses nothing: the Enter that saved the time moves on as after any save, so the
// next time typed goes onto the next runner's row, not over the time just corrected.
TEST_F(NextRoundWindowTest, TheNextTimeTypedAfterTheNoticeGoesOntoTheNextRow) {
  ryvale::test::ScriptedPrompter prompter;
  prompter.message_answers = {ryvale::MsgAnswer::kNo};
  auto w = Open();
  Select(*w, "C4000015");
  ASSERT_EQ(w->Editor().vsgGrid(0).TextMatrix(7, 5), "103");
  ASSERT_EQ(w->Editor().vsgGrid(0).TextMatrix(8, 5), "104");
  TypeInto(*w, 7, 7, "1035");  // 103 from 10.25 to 10.35: 104 comes in, 103 goes out
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_NE(prompter.messages[0].text.find("決勝から外れる：103 選手103（陸上部）"),
            std::string::npos)
      << prompter.messages[0].text;
  // The next runner's time, typed where the cursor stands now.
  ryvale::gui::GridView* v = w->vsgGrid0;
  ryvale::test::SendKey(v, '1', "1");
  QWidget* editor = v->OpenEditor();
  ASSERT_NE(editor, nullptr);
  for (const char* c : {"0", "3", "1"}) ryvale::test::SendKey(editor, c[0], c);
  ryvale::test::SendKey(editor, Qt::Key_Return);
  ryvale::test::Settle();
  ryvale::Database db(file_);
  const auto time_of = [&](int bib) {
    return db.QueryInt(
        "SELECT R.[記録] FROM [マスタ_トラック記録] AS R JOIN [マスタ_エントリー] AS E"
        " ON E.[種目ID] = R.[種目ID] AND E.[ラウンド] = R.[ラウンド] AND E.[組] = R.[組]"
        " AND E.[レーン] = R.[レーン] WHERE R.[種目ID] = 15 AND R.[ラウンド] = 0"
        " AND E.[ナンバー] = ?",
        bib);
  };
  EXPECT_EQ(time_of(103), 1035);
  EXPECT_EQ(time_of(104), 1031);
  EXPECT_EQ(w->Editor().vsgGrid(0).TextMatrix(7, 7), "10.35");
  EXPECT_EQ(w->Editor().vsgGrid(0).TextMatrix(8, 7), "10.31");
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_TRUE(prompter.error_boxes.empty());
}

}  // namespace

namespace {

// The time that changes who goes on, saved with Enter while the next time is typed on: the notice
// holds the keys typed ahead of it as a refusal box does (they reach neither it nor a cell, and
// it names them), so none of them answers its question.
TEST_F(NextRoundWindowTest, TheNoticeHoldsTheKeysTypedAheadOfIt) {
  ryvale::test::ScriptedPrompter prompter;
  prompter.message_answers = {ryvale::MsgAnswer::kNo};
  auto w = Open();
  Select(*w, "C4000015");
  ryvale::gui::GridView* v = w->vsgGrid0;
  v->setFocus();
  v->setCurrentIndex(v->IndexOf(7, 7));
  ryvale::test::Settle();
  ryvale::test::KeyQueue keys;
  keys.Type("1035\r1031\r");
  ryvale::test::KeyQueue::Drain();
  ASSERT_EQ(prompter.messages.size(), 1u);
  const std::string& notice = prompter.messages[0].text;
  EXPECT_NE(notice.find("編成し直しますか？"), std::string::npos) << notice;
  EXPECT_NE(notice.find("入力しなかった後続のキー: 1031 Enter"), std::string::npos) << notice;
  ryvale::Database db(file_);
  EXPECT_EQ(db.QueryInt("SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = 15 AND"
                        " [ラウンド] = 0 AND [組] = 1 AND [画面表示順] = 4"),
            1030);
  EXPECT_EQ(Final(), (std::set<int64_t>{101, 102, 103, 201, 202, 203}));
  EXPECT_TRUE(prompter.error_boxes.empty());
}

}  // namespace
