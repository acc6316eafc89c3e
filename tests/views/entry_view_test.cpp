#include "views/entry_view.h"

#include <gtest/gtest.h>

#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace ec = views::entry_col;
namespace pc = views::pool_col;
using editing::GridColor::kBlue;
using editing::GridColor::kRed;
using std::nullopt;

TEST(RoundTabCaption, NamesAndQualification) {
  struct Case {
    int round;
    std::optional<std::string> name;
    std::optional<int64_t> place, time;
    const char* caption;
  } cases[] = {
      {0, "予選", 3, 2, "予選[3着+2]"},
      {0, " 予選 ", nullopt, 4, "予選[着+4]"},
      {0, "予選", 2, 0, "予選[2着+0]"},
      {0, "予選", 0, 0, "予選"},
      {0, "予選", nullopt, nullopt, "予選"},
      {1, "準決勝", 1, 2, "準決勝[1着+2]"},
      {1, "決勝B", 3, 2, "決勝B"},
      {1, "決勝Ｂ", 3, 2, "決勝Ｂ"},
      {1, "決勝b", 3, 2, "決勝b[3着+2]"},
      {2, "決勝", 3, 2, "決勝"},
      {0, nullopt, nullopt, nullopt, "ラウンド①"},
      {1, "  ", nullopt, nullopt, "ラウンド②"},
      {2, "", nullopt, nullopt, "ラウンド③"},
      {1, "", 2, nullopt, "ラウンド②[2着+]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(views::RoundTabCaption(c.round, c.name, c.place, c.time), c.caption)
        << c.round << " " << c.name.value_or("(null)");
  }
}

TEST(EntryRoundTabs, OneTabPerRoundWithHeatsAndLanesThenThePool) {
  using Tabs = views::RoundTabs;
  views::EntryEventRow ev;
  ev.time_display = 1;
  EXPECT_EQ(views::EntryRoundTabs(ev), (Tabs{{"K9", "県出場＋"}}));
  ev.heats = {2, 3, 1};
  ev.lanes = {0, 8, 8};
  ev.round_names = {"予選", "準決勝", "決勝"};
  EXPECT_EQ(views::EntryRoundTabs(ev),
            (Tabs{{"K1", "準決勝"}, {"K2", "決勝"}, {"K9", "県出場＋"}}));
  ev.time_display = 3;  // road
  ev.heats = {0, 0, 0};
  EXPECT_TRUE(views::EntryRoundTabs(ev).empty());
}

class EntryViewTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    yamada_ = AddPerson({101, "山田太郎", "ヤマダタロウ", "3", "東高", "ヒガシコウ", "東京"});
    AddPerson({102, "鈴木花子", "スズキハナコ", "2", "西高", "ニシコウ", "大阪"});
    AddPerson({103, "無効三郎", "ムコウ", "1", "北高", "キタコウ", "京都", true});
  }
  int64_t SlotId(int heat, int lane, int round = 0) {
    return db_
        .QueryInt(
            "SELECT [ID] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = "
            "?"
            " AND [レーン] = ?",
            kEvent, round, heat, lane)
        .value_or(-1);
  }
  std::string Slot(const char* column, int heat, int lane) {
    return Stored("マスタ_エントリー", column, SlotId(heat, lane));
  }
  // Row of heat h, lane l in a grid of 8 lanes.
  static int Row(int heat, int lane) { return 5 + (heat - 1) * 8 + lane - 1; }
  int64_t yamada_ = 0;
};

TEST_F(EntryViewTest, DrawsARoundOfThreeHeatsOfEightLanes) {
  AddEvent(3, 8);
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = 102, [参考記録] = '欠場', [集計部門] = '高校'"
      " WHERE [ID] = ?",
      SlotId(2, 4));
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = 555, [競技者名] = '手入力',"
      " [参考記録] = '出場' WHERE [ID] = ?",
      SlotId(1, 1));
  db_.Execute(
      "UPDATE [マスタ_写真判定状況] SET [状況] = '214' WHERE [種目ID] = ? AND [ラウンド] = 0",
      kEvent);
  // The master changed since the slots were last brought up to date.
  db_.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = [更新回数] + 1");
  ShowEntries();
  EXPECT_EQ(window_.tabs, (views::RoundTabs{{"K0", "予選"}, {"K9", "県出場＋"}}));
  EXPECT_EQ(window_.selected, "K0");
  EXPECT_EQ(window_.calls.front(), "MenuSet2");
  EXPECT_EQ(views_->globals().RoundHeats[0], 3);
  EXPECT_TRUE(window_.shown["fraGrid0"]);
  EXPECT_FALSE(window_.shown["fraGrid1"]);
  EXPECT_FALSE(window_.enabled["mnuEditDelRow"]);

  EXPECT_EQ(G().Rows(), 5 + 24);
  EXPECT_EQ(G().Cols(), 14);
  EXPECT_EQ(G().FixedCols(), 5);
  EXPECT_EQ(T(4, ec::kLane), "ﾚｰﾝ");
  EXPECT_EQ(G().ColComboList(ec::kRollCall), "|出場|欠場");
  EXPECT_TRUE(G().MergeCol(ec::kKumi));
  // Filled from the master when drawn: the copy refresh runs first.
  EXPECT_EQ(G().Clip(Row(2, 4), 3, Row(2, 4), 13),
            "2組\t4\t102\t鈴木花子\tスズキハナコ\t2\t西高\tニシコウ\t大阪\t欠場\t高校");
  EXPECT_EQ(T(Row(1, 1), ec::kOutMst), "×");
  EXPECT_EQ(G().CellForeColor(Row(1, 1), ec::kName), std::optional<uint32_t>(kRed));
  EXPECT_EQ(G().CellForeColor(Row(2, 4), ec::kName), std::optional<uint32_t>(kBlue));
  EXPECT_EQ(G().CellBackColor(Row(1, 1), ec::kRollCall), std::optional<uint32_t>(0xC0FFC0));
  EXPECT_EQ(G().CellBackColor(Row(2, 4), ec::kRollCall), std::optional<uint32_t>(0xC0C0FF));
  EXPECT_EQ(G().CellBackColor(Row(2, 5), ec::kName), std::optional<uint32_t>(0xE0E0E0));
  EXPECT_EQ(G().CellBackColor(Row(3, 5), ec::kName), std::optional<uint32_t>(0x80000005));
  // Heat status: 2 recorded, 1 received, 4 entries done.
  EXPECT_EQ(G().CellBackColor(Row(1, 1), ec::kKumi), std::optional<uint32_t>(0x80FF80));
  EXPECT_EQ(G().CellBackColor(Row(2, 1), ec::kKumi), std::optional<uint32_t>(0x80FFFF));
  EXPECT_EQ(G().CellBackColor(Row(3, 1), ec::kKumi), std::optional<uint32_t>(0xFFC0C0));
  EXPECT_EQ(window_.title_color, 0x808080u);
  EXPECT_EQ(G().Row(), 5);
  EXPECT_EQ(G().Col(), 5);
}

TEST_F(EntryViewTest, ARoadEventHidesTheHeatColumnAndHasNoPool) {
  AddEvent(1, 10, 3);
  ShowEntries();
  EXPECT_EQ(window_.tabs, (views::RoundTabs{{"K0", "予選"}}));
  EXPECT_EQ(G().ColWidth(ec::kKumi), 0);
  EXPECT_EQ(T(4, ec::kLane), "行");
}

// Typing a bib into a slot: what the six competitor columns and the mark become.
TEST_F(EntryViewTest, BibRuleMatrix) {
  AddEvent(1, 8);
  struct Case {
    const char* what;
    bool marked;      // the slot was typed in by hand ("×")
    const char* bib;  // typed
    bool undo;
    const char* name;  // name afterwards (stored and shown)
    bool mark_after;
  } cases[] = {
      {"master bib, unmarked", false, "101", false, "山田太郎", false},
      {"master bib, marked: the master wins", true, "101", false, "山田太郎", false},
      {"unknown bib, unmarked: emptied", false, "999", false, "(null)", false},
      {"unknown bib, marked: typed data kept", true, "999", false, "手入力", true},
      {"blank bib, unmarked: emptied", false, "", false, "(null)", false},
      {"blank bib, marked: typed data kept", true, "", false, "手入力", true},
      {"disabled competitor's bib: not found", false, "103", false, "(null)", false},
      {"digits among letters", false, "1a01", false, "山田太郎", false},
      {"undo, unmarked: looked up", false, "101", true, "山田太郎", false},
      {"undo, marked: the bib alone", true, "101", true, "手入力", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [マスタ外] = ?, [ナンバー] = 555, [競技者名] = ?,"
        " [所属] = ? WHERE [ID] = ?",
        c.marked ? 1 : 0, c.marked ? "手入力" : "", c.marked ? "自校" : "", SlotId(1, 3));
    ShowEntries();
    const int r = Row(1, 3);
    if (c.undo) {
      G().SetTextMatrix(r, ec::kNumber, c.bib);
      ASSERT_TRUE(editor_->Update_Row(0, -1, r, r, ec::kNumber, ec::kNumber));
    } else {
      ASSERT_TRUE(Type(r, ec::kNumber, c.bib));
    }
    const std::string shown = T(r, ec::kName);
    EXPECT_EQ(Slot("競技者名", 1, 3), c.name);
    EXPECT_EQ(shown, std::string(c.name) == "(null)" ? "" : c.name);
    EXPECT_EQ(Slot("マスタ外", 1, 3), c.mark_after ? "1" : "0");
    EXPECT_EQ(T(r, ec::kOutMst), c.mark_after ? "×" : "");
    EXPECT_EQ(G().CellForeColor(r, ec::kCountry),
              std::optional<uint32_t>(c.mark_after ? kRed : kBlue));
    if (std::string(c.name) == "山田太郎") {
      EXPECT_EQ(Slot("都道府県", 1, 3), "東京");
      EXPECT_EQ(Slot("所属カナ", 1, 3), "ヒガシコウ");
    }
  }
  EXPECT_EQ(Slot("ナンバー", 1, 3), "101");
}

TEST_F(EntryViewTest, EditingACompetitorColumnMarksTheRowButGroupsAndRollCallDoNot) {
  AddEvent(1, 8);
  ShowEntries();
  const int r = Row(1, 2);
  ASSERT_TRUE(Type(r, ec::kNumber, "101"));
  ASSERT_TRUE(Type(r, ec::kSumSec, "一般"));
  EXPECT_EQ(Slot("マスタ外", 1, 2), "0");
  ASSERT_TRUE(Type(r, ec::kRollCall, "+"));
  EXPECT_EQ(Slot("マスタ外", 1, 2), "0");
  ASSERT_TRUE(Type(r, 9, "別の高校"));
  EXPECT_EQ(Slot("マスタ外", 1, 2), "1");
  EXPECT_EQ(Slot("所属", 1, 2), "別の高校");
  EXPECT_EQ(Slot("競技者名", 1, 2), "山田太郎") << "all six stored as shown";
  EXPECT_EQ(T(r, ec::kOutMst), "×");
  EXPECT_EQ(G().CellForeColor(r, ec::kName), std::optional<uint32_t>(kRed));
  // A pasted bib with names is not looked up: the row is marked by the bib itself.
  const int p = Row(1, 5);
  G().SetClip(p, ec::kNumber, p, ec::kName, "102\t貼付");
  ASSERT_TRUE(editor_->Update_Row(0, 0, p, p, ec::kNumber, ec::kName));
  EXPECT_EQ(Slot("競技者名", 1, 5), "貼付");
  EXPECT_EQ(Slot("マスタ外", 1, 5), "1");
}

// A paste whose save fails half-way is rolled back; the rows saved before the failure are drawn
// again from the database, not left showing the names looked up for them.
TEST_F(EntryViewTest, AFailedBlockSaveShowsWhatIsStored) {
  prompter_.ExpectErrorBoxes();
  AddEvent(1, 8);
  ShowEntries();
  ASSERT_TRUE(Type(Row(1, 3), ec::kNumber, "102"));
  ASSERT_EQ(T(Row(1, 3), ec::kName), "鈴木花子");
  // Lane 2's slot is gone (another user, no counter raised) when the paste reaches it.
  other_.Execute("DELETE FROM [マスタ_エントリー] WHERE [ID] = ?", SlotId(1, 2));
  host_.clipboard = "101\r101\r";
  G().Select(Row(1, 1), ec::kNumber, Row(1, 1), ec::kNumber);
  editor_->mnuEditPaste_Click();
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(Slot("ナンバー", 1, 1), "(null)");
  EXPECT_EQ(T(Row(1, 1), ec::kNumber), "");
  EXPECT_EQ(T(Row(1, 1), ec::kName), "") << "looked up, never stored";
  // Lane 3 keeps its stored entrant, wherever the redraw puts the row.
  int lane3 = G().FixedRows();
  while (lane3 < G().Rows() && T(lane3, ec::kLane) != "3") ++lane3;
  ASSERT_LT(lane3, G().Rows());
  EXPECT_EQ(T(lane3, ec::kName), "鈴木花子");
  EXPECT_FALSE(editor_->EditCommands().undo) << "nothing of the paste is left to take back";
}

TEST_F(EntryViewTest, RollCallWords) {
  AddEvent(2, 8);
  struct Case {
    const char* typed;
    const char* stored;
    int heat;
    uint32_t back;
  } cases[] = {
      {"+", "出場", 1, 0xC0FFC0},      {"0", "出場", 1, 0xC0FFC0},  {"＋", "出場", 2, 0xC0FFC0},
      {"０", "出場", 2, 0xC0FFC0},     {"-", "欠場", 1, 0xC0C0FF},  {"1", "欠場", 2, 0xC0C0FF},
      {"－", "欠場", 1, 0xC0C0FF},     {"１", "欠場", 1, 0xC0C0FF}, {"途中", "途中", 2, 0xE0E0E0},
      {"途中", "途中", 1, 0x80000005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ShowEntries();
    const int r = Row(c.heat, 6);
    ASSERT_TRUE(Type(r, ec::kRollCall, c.typed));
    EXPECT_EQ(Slot("参考記録", c.heat, 6), c.stored);
    EXPECT_EQ(T(r, ec::kRollCall), c.stored);
    EXPECT_EQ(G().CellBackColor(r, ec::kRollCall), std::optional<uint32_t>(c.back));
    db_.Execute("UPDATE [マスタ_エントリー] SET [参考記録] = NULL");
  }
}

TEST_F(EntryViewTest, ThePoolTakesNewEntrantsWithTheNextLane) {
  AddEvent(1, 8);
  ShowEntries();
  ClickTab("K9");
  EXPECT_EQ(G().Rows(), 6) << "an empty pool shows its empty row";
  EXPECT_EQ(G().Col(), 5);
  EXPECT_TRUE(window_.enabled["mnuEditDelRow"]);
  ASSERT_TRUE(Type(5, pc::kNumber, "101"));
  const std::string first = T(5, pc::kId);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(G().Rows(), 7);
  EXPECT_EQ(T(5, pc::kLane), "1");
  EXPECT_EQ(T(5, pc::kName), "山田太郎");
  const int64_t id = std::stoll(first);
  EXPECT_EQ(Stored("マスタ_エントリー", "ラウンド", id), "9");
  EXPECT_EQ(Stored("マスタ_エントリー", "組", id), "1");
  EXPECT_EQ(Stored("マスタ_エントリー", "レーン", id), "1");
  EXPECT_EQ(Stored("マスタ_エントリー", "種目ID", id), std::to_string(kEvent));
  EXPECT_EQ(Stored("マスタ_エントリー", "マスタ外", id), "0");

  // A name alone: a new entrant typed in by hand.
  ASSERT_TRUE(Type(6, pc::kName, "県外選手"));
  const int64_t second = std::stoll(T(6, pc::kId));
  EXPECT_EQ(Stored("マスタ_エントリー", "レーン", second), "2");
  EXPECT_EQ(Stored("マスタ_エントリー", "マスタ外", second), "1");
  EXPECT_EQ(T(6, pc::kOutMst), "×");
  // The place never marks the row.
  ASSERT_TRUE(Type(5, pc::kJun, "3"));
  EXPECT_EQ(Stored("マスタ_エントリー", "順位", id), "3");
  EXPECT_EQ(Stored("マスタ_エントリー", "マスタ外", id), "0");

  // Drawn again: in lane order, the typed-in entrant red.
  ShowEntries();
  ClickTab("K9");
  EXPECT_EQ(G().Rows(), 8);
  EXPECT_EQ(T(6, pc::kName), "県外選手");
  EXPECT_EQ(G().CellForeColor(6, pc::kName), std::optional<uint32_t>(kRed));
  EXPECT_EQ(G().CellForeColor(5, pc::kName), std::optional<uint32_t>(kBlue));
}

}  // namespace
}  // namespace ryvale::test

namespace ryvale::test {
namespace {

class EntryRoundEdges : public ViewsTest {};

TEST_F(EntryRoundEdges, MissingSlotsLeaveStripedEmptyRowsAndAKeptCursorSkipsLostRows) {
  AddEvent(2, 4);
  // The last heat's slots are gone: its rows stay, empty but striped.
  db_.Execute("DELETE FROM [マスタ_エントリー] WHERE [組] = 2");
  ShowEntries();
  ASSERT_EQ(G().Rows(), 5 + 8);
  EXPECT_TRUE(T(10, ec::kId).empty());
  EXPECT_EQ(G().CellBackColor(10, ec::kName), std::optional<uint32_t>(0xE0E0E0));
  // Drawn again keeping the cursor after the round shrank to one heat.
  G().Select(11, 7, 6, 9);
  db_.Execute("UPDATE [マスタ_実施競技] SET [組数0] = 1");
  views_->entries().Redraw_Entry(node_, true);
  EXPECT_EQ(G().Rows(), 5 + 4);
  EXPECT_EQ(G().Col(), 7);
  EXPECT_EQ(G().RowSel(), 6);
  EXPECT_EQ(window_.selected, "K0");
}

}  // namespace
}  // namespace ryvale::test
