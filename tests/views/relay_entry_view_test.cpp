// The relay entry view: team grid with its hidden members, the member grid of the current team,
// the running-order buttons, the savers of both grids and the round-9 team list.

#include <gtest/gtest.h>

#include "core/entry_slots.h"
#include "views/relay_entry_grid.h"
#include "views/row_commands.h"
#include "views_fixture.h"

namespace ryvale::test {
namespace {

namespace rc = views::relay_col;
namespace mc = views::member_col;
namespace pc = views::relay_pool_col;
using editing::GridColor::kBlue;
using editing::GridColor::kRed;

TEST(OrderCheckMark, FourDistinctLegsOnly) {
  const struct {
    const char* joined;
    const char* mark;
  } cases[] = {{"2143", "○"}, {"1234", "○"}, {"123", "×"}, {"12341", "×"},
               {"1134", "×"}, {"1023", "×"}, {"5", "×"},   {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(views::OrderCheckMark(c.joined), c.mark) << c.joined;
}

TEST(GrdFindFirstRow, SearchesDownFromTheStartRowOnly) {
  editing::GridModel g;
  g.SetCols(3);
  g.SetRows(8);
  g.SetTextMatrix(5, 2, "101");
  g.SetTextMatrix(7, 2, "102");
  EXPECT_EQ(views::GrdFindFirstRow(g, "101", 2, 5), 5);
  EXPECT_EQ(views::GrdFindFirstRow(g, "101", 2, 6), -1);  // only above the start
  EXPECT_EQ(views::GrdFindFirstRow(g, "102", 2, 5), 7);   // the last row
  EXPECT_EQ(views::GrdFindFirstRow(g, "102", 2, 8), -1);  // start = Rows
  EXPECT_EQ(views::GrdFindFirstRow(g, "１０１", 2, 0), -1);
}

class RelayViewTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    AddPerson({201, "走者一", "ソウシャイチ", "3", "東高", "ヒガシコウ", "東京"});
    AddPerson({202, "走者二", "ソウシャニ", "2", "東高", "ヒガシコウ", "東京"});
    host_.redraw = [this] { views_->relay().Redraw_EntryGrid1(true); };
  }
  void AddRelay(int heats, int lanes) { AddRelayEvent(heats, lanes, 1); }
  int64_t TeamId(int heat, int lane) {
    return db_
        .QueryInt(
            "SELECT [ID] FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = 0"
            " AND [組] = ? AND [レーン] = ?",
            kEvent, heat, lane)
        .value_or(-1);
  }
  std::string Team(const char* column, int heat, int lane) {
    return Stored("マスタ_Rエントリー", column, TeamId(heat, lane));
  }
  int64_t Counter() {
    return other_
        .QueryInt("SELECT [エントリー更新回数0] FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?",
                  kEvent)
        .value_or(-1);
  }
  editing::GridModel& M() { return editor_->vsgGrid(1); }
  std::string MT(int row, int col) { return M().TextMatrix(row, col); }
  // The cursor onto a team row, as a click does.
  void GoTeam(int row) {
    G().Select(row, rc::kTeam, row, rc::kTeam);
    views_->relay().Disp_Order();
  }
  bool TypeMember(int member, int col, const std::string& text) {
    const int row = member + 4;
    M().Select(row, col, row, col);
    editor_->EditBlock[1] = {row, col, row, col};
    return editor_->CommitEdit(1, row, col, text);
  }
  std::string Orders() {
    std::string s;
    for (int r = mc::kFirstRunnerRow; r < mc::kRows; ++r) s += MT(r, mc::kOrder) + ",";
    return s;
  }
};

TEST_F(RelayViewTest, DrawsTeamsWithHiddenMembersAndFollowsTheCurrentTeam) {
  AddRelay(2, 4);
  db_.Execute(
      "UPDATE [マスタ_Rエントリー] SET [チーム名] = '東高', [都道府県] = '東京',"
      " [参考記録] = '出場', [ナンバー1] = 201, [競技者名1] = '走者一', [走順1] = 2,"
      " [競技者名2] = '手入力', [マスタ外2] = 1, [走順2] = 1, [走順3] = 4, [走順4] = 3"
      " WHERE [ID] = ?",
      TeamId(1, 1));
  db_.Execute(
      "UPDATE [マスタ_Rエントリー] SET [チーム名] = '西高', [参考記録] = '欠場', [走順1] = 1,"
      " [走順2] = 2, [走順3] = 3 WHERE [ID] = ?",
      TeamId(2, 3));
  ShowEntries();
  EXPECT_EQ(window_.event_kind, 1);
  EXPECT_TRUE(window_.shown["fraGrid1"]);
  EXPECT_TRUE(window_.order_buttons);
  EXPECT_FALSE(window_.enabled["mnuEditDelRow"]);
  ASSERT_EQ(G().Rows(), 5 + 8);
  EXPECT_EQ(G().Cols(), 58);
  EXPECT_EQ(G().FixedCols(), 53);
  EXPECT_EQ(G().ColWidth(10), 0);
  EXPECT_EQ(G().FieldName(35), "走順2");
  EXPECT_EQ(G().FieldName(49), "競技者名カナ8");
  EXPECT_EQ(G().ColIndex("TEAM"), rc::kTeam);
  EXPECT_EQ(G().ColComboList(rc::kRollCall), "|出場|欠場");
  EXPECT_TRUE(G().MergeCol(rc::kKumi));
  EXPECT_EQ(G().Clip(5, rc::kSelect, 5, rc::kRollCall), "○\t1組\t1\t東高\t\t東京\t出場");
  EXPECT_EQ(T(5, rc::kOutMst1 + 1), "×");
  EXPECT_EQ(T(5, rc::kNumber1), "201");
  EXPECT_EQ(T(11, rc::kSelect), "×");  // 1, 2, 3
  EXPECT_EQ(T(6, rc::kSelect), "");
  EXPECT_EQ(G().CellBackColor(5, rc::kRollCall), std::optional<uint32_t>(0xC0FFC0));
  EXPECT_EQ(G().CellBackColor(11, rc::kRollCall), std::optional<uint32_t>(0xC0C0FF));
  EXPECT_EQ(G().CellBackColor(9, rc::kTeam), std::optional<uint32_t>(0xE0E0E0));
  EXPECT_EQ(G().CellBackColor(8, rc::kTeam), std::optional<uint32_t>(0x80000005));
  EXPECT_EQ(G().Row(), 5);
  EXPECT_EQ(G().Col(), rc::kTeam);

  // The member grid shows the first team.
  ASSERT_EQ(M().Rows(), 13);
  EXPECT_EQ(M().FixedCols(), 3);
  EXPECT_EQ(window_.sub_title, "東高･東京");
  EXPECT_EQ(M().Clip(5, 1, 6, 7), "\t\t2\t201\t走者一\t\t\r×\t\t1\t\t手入力\t\t");
  EXPECT_EQ(M().CellForeColor(5, mc::kName), std::optional<uint32_t>(kBlue));
  EXPECT_EQ(M().CellForeColor(6, mc::kName), std::optional<uint32_t>(kRed));
  EXPECT_EQ(M().Row(), 5);
  EXPECT_EQ(M().Col(), 3);

  GoTeam(11);
  EXPECT_EQ(window_.sub_title, "西高");
  EXPECT_EQ(Orders(), "1,2,3,,,,,,");
  // A fixed row keeps the team shown.
  G().Select(4, rc::kTeam, 4, rc::kTeam);
  views_->relay().Disp_Order();
  EXPECT_EQ(window_.sub_title, "西高");
}

TEST_F(RelayViewTest, TeamSaverStoresTeamCellsRollCallWordsAndHiddenMemberColumns) {
  AddRelay(2, 4);
  ShowEntries();
  EXPECT_TRUE(Type(5, rc::kTeam, "東高"));
  EXPECT_EQ(Team("チーム名", 1, 1), "東高");
  EXPECT_TRUE(Type(9, rc::kRollCall, "＋"));
  EXPECT_EQ(Team("参考記録", 2, 1), "出場");
  EXPECT_EQ(T(9, rc::kRollCall), "出場");
  EXPECT_EQ(G().CellBackColor(9, rc::kRollCall), std::optional<uint32_t>(0xC0FFC0));
  EXPECT_TRUE(Type(9, rc::kRollCall, "参考"));
  EXPECT_EQ(Team("参考記録", 2, 1), "参考");
  EXPECT_EQ(G().CellBackColor(9, rc::kRollCall), std::optional<uint32_t>(0xE0E0E0));
  EXPECT_TRUE(Type(5, rc::kRollCall, "-"));
  EXPECT_EQ(Team("参考記録", 1, 1), "欠場");

  // A block over the hidden member columns stores "×" as True and texts unchanged.
  G().SetTextMatrix(6, rc::kOutMst1 + 2, "×");
  G().SetTextMatrix(6, rc::kNumber1 + 2, "202");
  G().SetTextMatrix(6, rc::kOrder1 + 2, "3");
  G().SetTextMatrix(6, rc::kKumi, "9組");
  ASSERT_TRUE(editor_->Update_Row(0, 0, 6, 6, rc::kOutMst1, rc::kKumi));
  EXPECT_EQ(Team("マスタ外3", 1, 2), "1");
  EXPECT_EQ(Team("マスタ外1", 1, 2), "0");
  EXPECT_EQ(Team("ナンバー3", 1, 2), "202");
  EXPECT_EQ(Team("走順3", 1, 2), "3");
  EXPECT_EQ(Team("組", 1, 2), "1");  // display-only columns are never stored
}

TEST_F(RelayViewTest, MemberSaverLooksUpBibsMarksTypedMembersAndMirrorsTheTeamRow) {
  AddRelay(1, 4);
  ShowEntries();
  GoTeam(6);
  EXPECT_TRUE(TypeMember(1, mc::kNumber, "201"));
  EXPECT_EQ(M().Clip(5, 1, 5, 7), "\t\t\t201\t走者一\tソウシャイチ\t3");
  EXPECT_EQ(M().CellForeColor(5, mc::kName), std::optional<uint32_t>(kBlue));
  EXPECT_EQ(Team("競技者名1", 1, 2), "走者一");
  EXPECT_EQ(Team("マスタ外1", 1, 2), "0");
  EXPECT_EQ(T(6, rc::kName1), "走者一");
  EXPECT_EQ(T(6, rc::kNameKana1), "ソウシャイチ");

  // A typed name marks the member out of the master.
  EXPECT_TRUE(TypeMember(2, mc::kName, "代走"));
  EXPECT_EQ(MT(6, mc::kOutMst), "×");
  EXPECT_EQ(M().CellForeColor(6, mc::kName), std::optional<uint32_t>(kRed));
  EXPECT_EQ(Team("マスタ外2", 1, 2), "1");
  EXPECT_EQ(T(6, rc::kOutMst1 + 1), "×");
  // A bib not in the master keeps a marked member's typed name.
  EXPECT_TRUE(TypeMember(2, mc::kNumber, "999"));
  EXPECT_EQ(Team("競技者名2", 1, 2), "代走");
  EXPECT_EQ(Team("ナンバー2", 1, 2), "999");
  // ...and empties a master member's.
  EXPECT_TRUE(TypeMember(1, mc::kNumber, "998"));
  EXPECT_EQ(Team("競技者名1", 1, 2), "(null)");
  EXPECT_EQ(MT(5, mc::kOutMst), "");

  // Orders never mark a member, and renew the team's mark.
  EXPECT_TRUE(TypeMember(3, mc::kOrder, "1"));
  EXPECT_EQ(MT(7, mc::kOutMst), "");
  EXPECT_EQ(T(6, rc::kSelect), "×");
  EXPECT_EQ(T(6, rc::kOrder1 + 2), "1");
  for (const auto& [member, order] : {std::pair{4, "2"}, {5, "4"}, {6, "3"}}) {
    EXPECT_TRUE(TypeMember(member, mc::kOrder, order));
  }
  EXPECT_EQ(T(6, rc::kSelect), "○");
  EXPECT_EQ(Team("走順5", 1, 2), "4");
}

TEST_F(RelayViewTest, UndoOfABibLooksTheMasterUpAgainWithoutMarking) {
  AddRelay(1, 2);
  ShowEntries();
  EXPECT_TRUE(TypeMember(1, mc::kNumber, "201"));
  EXPECT_TRUE(TypeMember(1, mc::kNumber, "202"));
  EXPECT_EQ(Team("競技者名1", 1, 1), "走者二");
  editor_->mnuEditUndo_Click();
  EXPECT_EQ(MT(5, mc::kNumber), "201");
  EXPECT_EQ(MT(5, mc::kName), "走者一");
  EXPECT_EQ(MT(5, mc::kOutMst), "");
  EXPECT_EQ(Team("競技者名1", 1, 1), "走者一");
  EXPECT_EQ(T(5, rc::kName1), "走者一");
}

// Members typed into the member grid are carried into the competitor master: a new runner takes
// the team row's affiliation (without the relay letter a drag puts after it), a runner the master
// knows keeps its own; the team grid itself registers nobody.
TEST_F(RelayViewTest, MembersAreRegisteredWithTheTeamsAffiliation) {
  AddRelay(1, 2);
  db_.Execute(
      "UPDATE [マスタ_Rエントリー] SET [チーム名] = '西高 B', [チーム名カナ] = 'ニシコウ',"
      " [都道府県] = '大阪', [ナンバー1] = 305, [競技者名1] = '新走者', [競技者名カナ1] ="
      " 'シンソウシャ', [学年1] = '1', [マスタ外1] = 1, [ナンバー2] = 201, [競技者名2] ="
      " '走者壱', [学年2] = '3', [マスタ外2] = 1, [競技者名3] = '番号なし', [マスタ外3] = 1"
      " WHERE [ID] = ?",
      TeamId(1, 1));
  const auto master = [&](const char* column, int bib) {
    return other_
        .QueryText(std::string("SELECT IFNULL([") + column +
                       "], '(null)') FROM [マスタ_競技者詳細] WHERE [ナンバー] = ?",
                   bib)
        .value_or("(no row)");
  };
  const auto counter = [&] {
    return other_.QueryInt("SELECT [更新回数] FROM [マスタ_競技者M名称]").value_or(-1);
  };
  ShowEntries();
  GoTeam(5);

  // The team grid active: nothing.
  G().Select(5, rc::kTeam, 6, rc::kTeam);
  views::CmptMstAutoEdit(views_->context(), 0, 0);
  EXPECT_EQ(master("競技者名", 305), "(no row)");
  EXPECT_EQ(counter(), 0);

  M().Select(5, mc::kNumber, 7, mc::kNumber);
  views::CmptMstAutoEdit(views_->context(), 0, 1);
  EXPECT_EQ(master("競技者名", 305), "新走者");
  EXPECT_EQ(master("競技者名カナ", 305), "シンソウシャ");
  EXPECT_EQ(master("学年", 305), "1");
  EXPECT_EQ(master("所属", 305), "西高");
  EXPECT_EQ(master("所属カナ", 305), "ニシコウ");
  EXPECT_EQ(master("都道府県", 305), "大阪");
  EXPECT_EQ(master("マスタID", 305), std::to_string(kMaster));
  // 201 belongs to 走者一 in the master: register leaves it alone.
  EXPECT_EQ(master("競技者名", 201), "走者一");
  EXPECT_EQ(counter(), 1);
  // The new runner is now linked to the master.
  EXPECT_EQ(MT(5, mc::kOutMst), "");
  EXPECT_EQ(Team("マスタ外1", 1, 1), "0");
  EXPECT_EQ(Team("マスタ外2", 1, 1), "1");

  // Update: the master's runner takes the typed name and grade, and keeps its affiliation.
  M().Select(6, mc::kNumber, 6, mc::kNumber);
  views::CmptMstAutoEdit(views_->context(), 1, 1);
  EXPECT_EQ(master("競技者名", 201), "走者壱");
  EXPECT_EQ(master("所属", 201), "東高");
  EXPECT_EQ(master("都道府県", 201), "東京");
  EXPECT_EQ(Team("マスタ外2", 1, 1), "0");
  EXPECT_EQ(counter(), 2);
}

TEST_F(RelayViewTest, ByteLimitsAndWidthsFollowTheSchemaDate) {
  AddRelay(1, 2);
  const struct {
    const char* schema;
    const char* team_bytes;
    const char* pref_bytes;
    int pref_width;
    const char* member_name_bytes;
  } cases[] = {{"2008/01/01", "20", "6", 600, "20"},
               {"2009/01/01", "30", "12", 1200, "20"},
               {"2010/01/01", "30", "12", 1200, "30"}};
  for (const auto& c : cases) {
    SchemaVersion = c.schema;
    ShowEntries();
    EXPECT_EQ(G().MaxBytesText(rc::kTeam), c.team_bytes) << c.schema;
    EXPECT_EQ(G().MaxBytesText(rc::kTeamKana), c.team_bytes) << c.schema;
    EXPECT_EQ(G().MaxBytesText(rc::kCountry), c.pref_bytes) << c.schema;
    EXPECT_EQ(G().ColWidth(rc::kCountry), c.pref_width) << c.schema;
    EXPECT_EQ(M().MaxBytesText(mc::kName), c.member_name_bytes) << c.schema;
  }
  GridFontSize = 12;
  ShowEntries();
  EXPECT_EQ(G().ColWidth(rc::kTeam), 2267);
  EXPECT_EQ(M().RowHeightTwips(), 400);
  EXPECT_EQ(M().ColWidth(mc::kOrder), 533);
}

TEST_F(RelayViewTest, AFailedMemberSaveLeavesTheTeamRowAsStored) {
  AddRelay(1, 2);
  ShowEntries();
  prompter_.ExpectErrorBoxes();
  // The write of the team's record fails after the members were read and set.
  db_.Execute(
      "CREATE TEMP TRIGGER [refuse] BEFORE UPDATE ON [マスタ_Rエントリー]"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  TypeMember(1, mc::kOrder, "1");
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(Team("走順1", 1, 1), "(null)");
  EXPECT_EQ(T(5, rc::kOrder1), "");
  EXPECT_EQ(T(5, rc::kSelect), "");
}

TEST_F(RelayViewTest, OrderButtonsToggleSetAndClear) {
  AddRelay(1, 2);
  ShowEntries();
  TypeMember(1, mc::kOrder, "1");
  TypeMember(2, mc::kOrder, "3");
  EXPECT_EQ(views::NextFreeOrder(M()), 2);
  views::RelayEntryGrid& relay = views_->relay();

  relay.cmdOrderIn_Click(4);
  EXPECT_EQ(Orders(), "1,3,,,2,,,,");
  EXPECT_EQ(Team("走順5", 1, 1), "2");
  EXPECT_EQ(M().Row(), 9);
  relay.cmdOrderIn_Click(4);
  EXPECT_EQ(Orders(), "1,3,,,,,,,");
  EXPECT_EQ(Team("走順5", 1, 1), "(null)");
  relay.cmdOrderIn_Click(0);  // clears runner 1 only, no renumbering
  EXPECT_EQ(Orders(), ",3,,,,,,,");

  // Number buttons write whatever they show and walk down.
  M().Select(5, 3, 5, 3);
  relay.cmdOrderNo_Click(3);
  EXPECT_EQ(Orders(), "3,3,,,,,,,");
  EXPECT_EQ(T(5, rc::kSelect), "×");
  EXPECT_EQ(M().Row(), 6);
  relay.cmdOrderNo_Click(0);
  EXPECT_EQ(Orders(), "3,,,,,,,,");
  M().Select(12, 3, 12, 3);
  relay.cmdOrderNo_Click(4);
  EXPECT_EQ(M().Row(), 12);
  EXPECT_EQ(Team("走順8", 1, 1), "4");

  // Undo after the clear brings the team's orders back.
  relay.cmdOrderClear_Click();
  EXPECT_EQ(Orders(), ",,,,,,,,");
  EXPECT_EQ(Team("走順1", 1, 1), "(null)");
  EXPECT_EQ(M().Row(), 5);
  EXPECT_EQ(T(5, rc::kSelect), "");
  editor_->mnuEditUndo_Click();
  EXPECT_EQ(Orders(), "3,,,,,,,4,");
  EXPECT_EQ(Team("走順8", 1, 1), "4");
}

TEST_F(RelayViewTest, AButtonThatChangesNothingLeavesTheCounterAndTheUndoRing) {
  AddRelay(1, 2);
  ShowEntries();
  for (const auto& [member, order] : {std::pair{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}}) {
    TypeMember(member, mc::kOrder, order);
  }
  views::RelayEntryGrid& relay = views_->relay();
  editor_->UndoStackClear();
  const int64_t before = Counter();
  relay.cmdOrderIn_Click(5);  // all four legs held
  M().Select(5, 3, 5, 3);
  relay.cmdOrderNo_Click(1);  // runner 1 already runs leg 1
  EXPECT_EQ(Counter(), before);
  EXPECT_FALSE(editor_->EditCommands().undo);
  EXPECT_EQ(Orders(), "1,2,3,4,,,,,");
  EXPECT_EQ(M().Row(), 6);  // the cursor still moved on
  relay.cmdOrderClear_Click();
  EXPECT_EQ(Counter(), before + 1);
  relay.cmdOrderClear_Click();  // nothing left to clear
  EXPECT_EQ(Counter(), before + 1);
}

TEST_F(RelayViewTest, AButtonAfterAnotherUsersSaveChangesNothingAndSaysSo) {
  AddRelay(1, 2);
  ShowEntries();
  other_.Execute(
      "UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数0] = [エントリー更新回数0] + 1"
      " WHERE [ID] = ?",
      kEvent);
  other_.Execute("UPDATE [マスタ_Rエントリー] SET [走順1] = 4 WHERE [ID] = ?", TeamId(1, 1));
  host_.calls.clear();
  views_->relay().cmdOrderIn_Click(1);
  ASSERT_FALSE(prompter_.messages.empty());
  EXPECT_EQ(prompter_.messages.back().text, "この種目のデータはほかのユーザによって更新されました");
  EXPECT_FALSE(editor_->EditCommands().undo);
  EXPECT_EQ(Team("走順2", 1, 1), "(null)");
  // The view was drawn again and shows the other user's order.
  EXPECT_EQ(Orders(), "4,,,,,,,,");
}

TEST_F(RelayViewTest, ThePoolTakesNewTeamsAndKeepsItsStoredLanesConsecutive) {
  AddRelay(1, 2);
  ShowEntries();
  window_.selected = "K9";
  editor_->view.RoundTabKey = "K9";
  views_->entries().DrawGrid(3, false);
  EXPECT_FALSE(window_.shown["fraGrid1"]);
  EXPECT_TRUE(window_.enabled["mnuEditDelRow"]);
  ASSERT_EQ(G().Rows(), 6);
  EXPECT_EQ(G().Cols(), 8);
  EXPECT_EQ(G().Row(), 5);
  EXPECT_EQ(G().Col(), 4);
  for (const char* team : {"東高", "西高", "南高"}) {
    EXPECT_TRUE(Type(G().Rows() - 1, pc::kTeam, team));
  }
  ASSERT_EQ(G().Rows(), 9);
  EXPECT_EQ(T(7, pc::kLane), "3");
  const int64_t south = std::stoll(T(7, pc::kId));
  EXPECT_EQ(Stored("マスタ_Rエントリー", "ラウンド", south), "9");
  EXPECT_EQ(Stored("マスタ_Rエントリー", "レーン", south), "3");
  EXPECT_TRUE(Type(6, pc::kJun, "２"));
  EXPECT_EQ(Stored("マスタ_Rエントリー", "順位", std::stoll(T(6, pc::kId))), "2");

  G().Select(5, pc::kJun, 5, pc::kJun);
  prompter_.message_answers = {MsgAnswer::kYes};
  ASSERT_TRUE(views::mnuEditDelRow_Click(views_->context()));
  EXPECT_EQ(G().Rows(), 8);
  EXPECT_EQ(T(6, pc::kLane), "2");
  EXPECT_EQ(Stored("マスタ_Rエントリー", "レーン", south), "2");
  EXPECT_TRUE(Type(G().Rows() - 1, pc::kTeam, "北高"));
  EXPECT_EQ(T(7, pc::kLane), "3");
}

}  // namespace
}  // namespace ryvale::test
