#include "core/selection_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

TEST(EventTitle, JoinsDivisionAndEventAndBracketsTheSpecification) {
  struct Case {
    const char *division, *event, *kikaku, *title;
  };
  const Case cases[] = {
      {"男子", "100m", "", "男子 100m"},
      {"男子", "110mH", "0.914m", "男子 110mH[0.914m]"},
      {" 女子", "砲丸投 ", "  4.000kg ", "女子 砲丸投[4.000kg]"},
      {"", "走幅跳", "   ", "走幅跳"},
      {"共通", "", "", "共通"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EventTitle(c.division, c.event, c.kikaku), c.title) << c.title;
}

class SelectionListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    schema::CreateTables(db_);
    schema::FillTemplateRows(db_);
  }
  // kind, time display; heats x lanes and name per round.
  void Event(int id, int order, const char* division, const char* name, int kind, int display,
             std::array<int, 3> heats, std::array<int, 3> lanes, const char* kikaku = "") {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [規格], [種目種類],"
        " [タイム表示], [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2],"
        " [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2])"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '予選', '準決勝', '決勝')",
        id, order, division, name, kikaku, kind, display, heats[0], heats[1], heats[2], lanes[0],
        lanes[1], lanes[2]);
  }
  static std::vector<std::pair<std::string, int>> Items(const ItemList& list) {
    std::vector<std::pair<std::string, int>> items;
    for (const ListItem& i : list.items) items.emplace_back(i.text, i.code);
    return items;
  }
  using Items_t = std::vector<std::pair<std::string, int>>;

  Database db_{":memory:", Database::Mode::kCreate};
};

TEST_F(SelectionListTest, EventRoundItemsListUsedRoundsInDisplayOrder) {
  Event(12, 2, "男子", "100m", 0, 0, {3, 0, 1}, {8, 0, 8});
  Event(13, 1, "女子", "走高跳", 2, 0, {0, 0, 0}, {0, 0, 0});    // field: round 2 only
  Event(14, 3, "男子", "走幅跳", 2, 0, {1, 0, 1}, {12, 0, 12});  // field with round-0 slots
  Event(15, 4, "女子", "4x100mR", 1, 0, {0, 2, 0}, {0, 8, 0});
  db_.Execute("UPDATE [マスタ_実施競技] SET [ラウンド呼称1] = NULL WHERE [ID] = 15");

  ItemList list = Mod3000::EventRoundItems(db_, 122);
  EXPECT_EQ(Items(list), (Items_t{{"女子 走高跳 決勝", 132},
                                  {"男子 100m 予選", 120},
                                  {"男子 100m 決勝", 122},
                                  {"男子 走幅跳 予選", 140},
                                  {"男子 走幅跳 決勝", 142},
                                  {"女子 4x100mR ", 151}}));  // an empty round name keeps the space
  EXPECT_EQ(list.selected, 2);
  EXPECT_EQ(EventOfCode(list.items[2].code), 12);
  EXPECT_EQ(RoundOfCode(list.items[2].code), 2);
  EXPECT_EQ(Mod3000::EventRoundItems(db_, 121).selected, -1);
}

TEST_F(SelectionListTest, AMissingCountGoesToTheHandlerAndContinuingSkipsThatRound) {
  test::TempDir dir;
  const auto saved = WorkFolder;
  WorkFolder = dir.path();
  Mod0070::ResetForTesting();
  Event(12, 1, "男子", "100m", 0, 0, {3, 0, 1}, {8, 0, 8});
  db_.Execute("UPDATE [マスタ_実施競技] SET [組数0] = NULL");
  test::ScriptedPrompter prompter;
  prompter.error_box_answers = {Mod0070::kContinue};
  ItemList list = Mod3000::EventRoundItems(db_, 0);
  EXPECT_EQ(prompter.error_boxes.size(), 1u);
  EXPECT_EQ(Items(list), (Items_t{{"男子 100m 決勝", 122}}));
  Mod0070::ResetForTesting();
  WorkFolder = saved;
}

TEST_F(SelectionListTest, EventItemsFilterAndNeverSelectTheFirstItem) {
  Event(1, 4, "男子", "100m", 0, 0, {1, 0, 0}, {8, 0, 0});
  Event(2, 3, "男子", "走幅跳", 2, 0, {0, 0, 1}, {0, 0, 12}, "");
  Event(3, 2, "女子", "砲丸投", 2, 0, {0, 0, 1}, {0, 0, 12}, "4.000kg");
  Event(4, 1, "男子", "十種競技", 2, 2, {0, 0, 1}, {0, 0, 12});
  Event(5, 5, "女子", "4x100mR", 1, 0, {1, 0, 0}, {8, 0, 0});

  ItemList field = Mod3000::EventItems(db_, EventFilter::kFieldMarks, "(フィールド種目全て)", 0);
  EXPECT_EQ(
      Items(field),
      (Items_t{{"(フィールド種目全て)", 0}, {"女子 砲丸投[4.000kg]", 3}, {"男子 走幅跳", 2}}));
  EXPECT_EQ(field.selected, -1);

  ItemList track = Mod3000::EventItems(db_, EventFilter::kNotField, "", 5);
  EXPECT_EQ(Items(track), (Items_t{{"男子 100m", 1}, {"女子 4x100mR", 5}}));
  EXPECT_EQ(track.selected, 1);

  ItemList relays = Mod3000::EventItems(db_, EventFilter::kRelays, "(リレー種目全て)", 5);
  EXPECT_EQ(Items(relays), (Items_t{{"(リレー種目全て)", 0}, {"女子 4x100mR", 5}}));
  EXPECT_EQ(relays.selected, 1);

  EXPECT_EQ(Mod3000::EventItems(db_, EventFilter::kAll, "", 0).items.size(), 5u);
}

TEST_F(SelectionListTest, SelectAllEventsEndsWithAZeroSlot) {
  SelectedEvents = {7, 0};
  Mod3030::SelectAllEvents(db_);
  EXPECT_EQ(SelectedEvents, (std::vector<int32_t>{0}));

  const int orders[] = {3, 1, 5, 2, 4};
  for (int id = 1; id <= 5; ++id)
    Event(id, orders[id - 1], "男子", "種目", 0, 0, {1, 0, 0}, {8, 0, 0});
  Mod3030::SelectAllEvents(db_);
  EXPECT_EQ(SelectedEvents, (std::vector<int32_t>{2, 4, 1, 5, 3, 0}));
}

TEST(PrinterItems, SelectTheChosenPrinterExactlyAndKeepOneNotListed) {
  const std::vector<std::string> installed{"Office", "Laser_A4", "Label"};
  struct Case {
    std::vector<std::string> listed;
    bool answered;
    std::string chosen;
    int selected;
    std::string extra;  // the entry of a chosen printer not listed, "" when there is none
  } cases[] = {
      {installed, true, "", 0, ""},
      {installed, true, "Label", 3, ""},
      {installed, true, "Office", 1, ""},
      {installed, true, "label", 4, "label（見つかりません）"},
      {installed, true, "Removed", 4, "Removed（見つかりません）"},
      {{}, false, "Office", 1, "Office（印刷サービスが応答しません）"},
      {{}, false, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    ItemList list = Mod0180::PrinterItems(c.listed, c.chosen, c.answered);
    ASSERT_EQ(list.items.size(), c.listed.size() + 1 + (c.extra.empty() ? 0 : 1));
    EXPECT_EQ(list.items[0].text, "(通常使うプリンタ)");
    for (size_t i = 0; i < c.listed.size(); ++i) {
      EXPECT_EQ(list.items[i + 1].text, c.listed[i]);
      EXPECT_NE(list.items[i + 1].code, Mod0180::kUnlistedPrinterCode);
    }
    if (!c.extra.empty()) {
      EXPECT_EQ(list.items.back().text, c.extra);
      EXPECT_EQ(list.items.back().code, Mod0180::kUnlistedPrinterCode);
    }
    EXPECT_EQ(list.selected, c.selected);
  }
}

TEST(RightButtonSelect, AdjustsTheSelectionToWhatWasClicked) {
  // A grid of 10 rows and 6 columns with 2 fixed rows and 1 fixed column.
  auto grid = [](int row, int col, int row_sel, int col_sel, int mouse_row, int mouse_col) {
    GridSelection g;
    g.rows = 10, g.cols = 6, g.fixed_rows = 2, g.fixed_cols = 1;
    g.row = row, g.col = col, g.row_sel = row_sel, g.col_sel = col_sel;
    g.mouse_row = mouse_row, g.mouse_col = mouse_col;
    return g;
  };
  struct Case {
    const char* what;
    GridSelection before;
    int row, col, row_sel, col_sel;  // after
  };
  const Case cases[] = {
      {"inside a block keeps it", grid(3, 2, 6, 4, 5, 3), 3, 2, 6, 4},
      {"inside a block drawn upwards keeps it", grid(6, 4, 3, 2, 4, 2), 6, 4, 3, 2},
      {"outside moves the cursor", grid(3, 2, 6, 4, 8, 5), 8, 5, 8, 5},
      {"fixed corner selects everything", grid(3, 2, 6, 4, 0, 0), 2, 1, 9, 5},
      {"row header inside whole rows keeps them", grid(3, 5, 6, 1, 4, 0), 3, 1, 6, 5},
      {"row header outside selects that row", grid(3, 1, 6, 5, 8, 0), 8, 1, 8, 5},
      {"row header over a block of cells selects that row", grid(3, 2, 6, 4, 4, 0), 4, 1, 4, 5},
      {"column header inside whole columns keeps them", grid(2, 2, 9, 4, 1, 3), 2, 2, 9, 4},
      {"column header outside selects that column", grid(2, 2, 9, 4, 0, 5), 2, 5, 9, 5},
  };
  for (const Case& c : cases) {
    GridSelection g = c.before;
    Mod0080::RightButtonSelect(g);
    EXPECT_EQ((std::vector<int>{g.row, g.col, g.row_sel, g.col_sel}),
              (std::vector<int>{c.row, c.col, c.row_sel, c.col_sel}))
        << c.what;
  }
}

}  // namespace
}  // namespace ryvale
