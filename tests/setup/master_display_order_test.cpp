#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "setup/display_orders.h"
#include "setup/master_fixture.h"

namespace ryvale::test {
namespace {

using setup::DisplayOrderForm;
using setup::OrderItem;
using setup::OrderKey;

std::vector<std::string> Texts(const std::vector<OrderItem>& items) {
  std::vector<std::string> texts;
  for (const OrderItem& item : items) texts.push_back(item.text);
  return texts;
}

void Select(std::vector<OrderItem>& items, const std::vector<std::string>& texts) {
  for (OrderItem& item : items) {
    for (const std::string& t : texts) {
      if (item.text == t) item.selected = true;
    }
  }
}

class DisplayOrder_ : public MasterCompetition {
 protected:
  // [マスタ名称] -> [表示順] of the competitor masters.
  std::map<std::string, int64_t> CompetitorOrders() {
    std::map<std::string, int64_t> orders;
    Statement st = db_.Prepare("SELECT [マスタ名称], [表示順] FROM [マスタ_競技者M名称]");
    while (st.Step()) orders[st.Text(0)] = st.Int64(1);
    return orders;
  }
  // Masters A..E with orders 1..5 and IDs 1..5.
  void FiveMasters() {
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i) CompetitorMaster(i + 1, names[i], i + 1);
  }
};

TEST(DisplayOrderCaption, ByList) {
  EXPECT_EQ(setup::DisplayOrderCaption(0), "競技者マスタの表示順序変更");
  EXPECT_EQ(setup::DisplayOrderCaption(1), "種目の表示順序変更");
  EXPECT_EQ(setup::DisplayOrderCaption(2), "大会記録の表示順序変更");
  EXPECT_EQ(setup::DisplayOrderCaption(3), "表示順序変更");
  EXPECT_EQ(setup::DisplayOrderCaption(-1), "表示順序変更");
}

TEST(DisplayOrderKey, OrdersByDisplayOrderThenIdWithoutLimits) {
  // Display orders above 2146 and IDs of a million and more: a key that packed both into 32 bits
  // would overflow or mix the ID into the order.
  const std::vector<OrderKey> ascending = {
      {std::nullopt, 7},
      {0, 3},
      {5, 999'999},
      {5, 1'000'000},
      {6, 1},
      {2147, 2},
      {2148, 1},
      {3'000'000, 1'000'001},
      {3'000'000, 2'000'000'000'000},
  };
  for (size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(ascending[i], ascending[i + 1]) << i;
  }
}

TEST_F(DisplayOrder_, LoadListsTheRowsByOrderThenId) {
  CompetitorMaster(4, "四", 2);
  CompetitorMaster(2, "二", 2);
  CompetitorMaster(9, "九", 1);
  CompetitorMaster(7, "七", std::nullopt);
  DisplayOrderForm form(db_, &window_, 0);
  form.Form_Load();
  EXPECT_EQ(Texts(form.List1), (std::vector<std::string>{"七", "九", "二", "四"}));
  EXPECT_TRUE(form.List2.empty());
  EXPECT_EQ(form.List1[1].key, (OrderKey{1, 9}));
}

TEST_F(DisplayOrder_, EventItemsShowDivisionSpaceEvent) {
  Event(1, 1, "男子", "100m");
  Event(2, 2, std::nullopt, "道路");
  Event(3, 3, "", "走幅跳", 2);
  MeetRecordMaster(5, "大会記録", 1);
  EXPECT_EQ(Texts(setup::ReadOrderItems(db_, 1)),
            (std::vector<std::string>{"男子 100m", " 道路", " 走幅跳"}));
  EXPECT_EQ(Texts(setup::ReadOrderItems(db_, 2)), (std::vector<std::string>{"大会記録"}));
  EXPECT_TRUE(setup::ReadOrderItems(db_, 7).empty());
}

TEST_F(DisplayOrder_, ApplyWithoutMovesNumbersEveryRowDensely) {
  CompetitorMaster(1, "A", 5);
  CompetitorMaster(2, "B", 5);
  CompetitorMaster(3, "C", 9);
  CompetitorMaster(4, "D", std::nullopt);
  DisplayOrderForm form(db_, &window_, 0);
  form.Form_Load();
  EXPECT_FALSE(form.Saved());
  ASSERT_TRUE(form.cmdApply_Click());
  EXPECT_TRUE(form.Saved());
  EXPECT_EQ(CompetitorOrders(),
            (std::map<std::string, int64_t>{{"D", 0}, {"A", 1}, {"B", 2}, {"C", 3}}));
  EXPECT_EQ(Texts(form.List1), (std::vector<std::string>{"D", "A", "B", "C"}));
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"Redraw_Tree_Cmpt"}));
  // Again without moves: the same numbers.
  ASSERT_TRUE(form.cmdApply_Click());
  EXPECT_EQ(CompetitorOrders(),
            (std::map<std::string, int64_t>{{"D", 0}, {"A", 1}, {"B", 2}, {"C", 3}}));
}

TEST_F(DisplayOrder_, MovedItemsComeFirstInTheOrderTheyWereMoved) {
  FiveMasters();
  DisplayOrderForm form(db_, &window_, 0);
  form.Form_Load();
  Select(form.List1, {"C"});
  form.cmdUp_Click();
  Select(form.List1, {"A"});
  form.cmdUp_Click();
  EXPECT_EQ(Texts(form.List2), (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(Texts(form.List1), (std::vector<std::string>{"B", "D", "E"}));
  ASSERT_TRUE(form.cmdApply_Click());
  EXPECT_EQ(CompetitorOrders(),
            (std::map<std::string, int64_t>{{"C", 0}, {"A", 1}, {"B", 2}, {"D", 3}, {"E", 4}}));
  EXPECT_EQ(Texts(form.List1), (std::vector<std::string>{"C", "A", "B", "D", "E"}));
  EXPECT_TRUE(form.List2.empty());
}

TEST_F(DisplayOrder_, SeveralSelectedItemsMoveDownInTheirUpperOrder) {
  FiveMasters();
  DisplayOrderForm form(db_, &window_, 0);
  form.Form_Load();
  Select(form.List1, {"E"});
  form.cmdUp_Click();
  Select(form.List1, {"D", "B"});
  form.cmdUp_Click();
  EXPECT_EQ(Texts(form.List2), (std::vector<std::string>{"E", "B", "D"}));
  EXPECT_EQ(Texts(form.List1), (std::vector<std::string>{"A", "C"}));
  for (const OrderItem& item : form.List2) EXPECT_FALSE(item.selected);
}

TEST_F(DisplayOrder_, MovingBackReturnsAnItemToItsPlaceInTheCurrentOrder) {
  struct Case {
    std::vector<std::string> moved_down;  // one move each, in this order
    std::vector<std::string> moved_back;  // selected together
    std::vector<std::string> upper;
    std::vector<std::string> lower;
  };
  const std::vector<Case> cases = {
      {{"C"}, {"C"}, {"A", "B", "C", "D", "E"}, {}},
      {{"E"}, {"E"}, {"A", "B", "C", "D", "E"}, {}},  // the greatest key: to the end
      {{"A"}, {"A"}, {"A", "B", "C", "D", "E"}, {}},
      {{"D", "B", "A"}, {"D", "A"}, {"A", "C", "D", "E"}, {"B"}},
      {{"E", "D"}, {"D", "E"}, {"A", "B", "C", "D", "E"}, {}},
  };
  for (const Case& c : cases) {
    db_.Execute("DELETE FROM [マスタ_競技者M名称]");
    FiveMasters();
    DisplayOrderForm form(db_, &window_, 0);
    form.Form_Load();
    for (const std::string& t : c.moved_down) {
      Select(form.List1, {t});
      form.cmdUp_Click();
    }
    Select(form.List2, c.moved_back);
    form.cmdDown_Click();
    EXPECT_EQ(Texts(form.List1), c.upper) << c.moved_down.size();
    EXPECT_EQ(Texts(form.List2), c.lower);
  }
}

TEST_F(DisplayOrder_, EqualOrdersAndLargeValuesAreRestoredByOrderThenId) {
  // Two rows share an order; IDs and orders beyond what a packed 32-bit key could hold.
  CompetitorMaster(1'000'005, "大ID", 3000);
  CompetitorMaster(5, "小ID", 3000);
  CompetitorMaster(2'500'000, "後", 1'000'000);
  CompetitorMaster(7, "前", 2);
  DisplayOrderForm form(db_, &window_, 0);
  form.Form_Load();
  EXPECT_EQ(Texts(form.List1), (std::vector<std::string>{"前", "小ID", "大ID", "後"}));
  Select(form.List1, {"大ID", "小ID", "後"});
  form.cmdUp_Click();
  Select(form.List2, {"大ID"});
  form.cmdDown_Click();
  EXPECT_EQ(Texts(form.List1), (std::vector<std::string>{"前", "大ID"}));
  Select(form.List2, {"後", "小ID"});
  form.cmdDown_Click();
  EXPECT_EQ(Texts(form.List1), (std::vector<std::string>{"前", "小ID", "大ID", "後"}));

  // Each row gets its own number: the ID is used whole, not its last six digits.
  Select(form.List1, {"大ID"});
  form.cmdUp_Click();
  ASSERT_TRUE(form.cmdApply_Click());
  EXPECT_EQ(CompetitorOrders(),
            (std::map<std::string, int64_t>{{"大ID", 0}, {"前", 1}, {"小ID", 2}, {"後", 3}}));
}

TEST_F(DisplayOrder_, AMoveWithNothingSelectedChangesNothing) {
  FiveMasters();
  DisplayOrderForm form(db_, &window_, 0);
  form.Form_Load();
  Select(form.List1, {"B"});
  form.cmdUp_Click();
  const auto upper = form.List1;
  const auto lower = form.List2;
  form.cmdUp_Click();
  form.cmdDown_Click();
  EXPECT_EQ(form.List1, upper);
  EXPECT_EQ(form.List2, lower);
}

TEST_F(DisplayOrder_, AnEmptyTableWritesNothingButRedrawsTheBranch) {
  struct Case {
    int16_t select;
    const char* branch;
  };
  for (const Case& c :
       {Case{0, "Redraw_Tree_Cmpt"}, Case{1, "Redraw_Tree_Shmk"}, Case{2, "Redraw_Tree_GameRec"}}) {
    window_.calls.clear();
    DisplayOrderForm form(db_, &window_, c.select);
    form.Form_Load();
    EXPECT_TRUE(form.List1.empty());
    EXPECT_TRUE(form.cmdApply_Click());
    EXPECT_EQ(window_.calls, (std::vector<std::string>{c.branch})) << c.select;
  }
}

TEST_F(DisplayOrder_, EventsAndMeetRecordMastersAreRenumberedInTheirOwnTables) {
  Event(1, 10, "男子", "100m");
  Event(2, 20, "女子", "100m");
  CompetitorMaster(1, "A", 4);
  MeetRecordMaster(1, "大会記録", 8);
  MeetRecordMaster(2, "県記録", 9);

  DisplayOrderForm events(db_, &window_, 1);
  events.Form_Load();
  Select(events.List1, {"女子 100m"});
  events.cmdUp_Click();
  ASSERT_TRUE(events.cmdApply_Click());
  EXPECT_EQ(Int("SELECT [表示順] FROM [マスタ_実施競技] WHERE [ID] = ?", 2), 0);
  EXPECT_EQ(Int("SELECT [表示順] FROM [マスタ_実施競技] WHERE [ID] = ?", 1), 1);

  DisplayOrderForm records(db_, &window_, 2);
  records.Form_Load();
  ASSERT_TRUE(records.cmdApply_Click());
  EXPECT_EQ(Int("SELECT [表示順] FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", 1), 0);
  EXPECT_EQ(Int("SELECT [表示順] FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", 2), 1);
  EXPECT_EQ(CompetitorOrders(), (std::map<std::string, int64_t>{{"A", 4}}));
}

// Rows another user deleted while the lists were built refuse the order as a whole, named, with
// no error box; the lists are drawn again from what is stored now (a renamed and an added master
// show), the lower list keeping the new order of the rows still there.
TEST_F(DisplayOrder_, RowsDeletedByAnotherUserRefuseTheOrderAndTheListsAreDrawnAgain) {
  FiveMasters();
  DisplayOrderForm form(db_, &window_, 0);
  form.Form_Load();
  Select(form.List1, {"E", "B"});
  form.cmdUp_Click();
  Database other(path_);
  other.Execute("DELETE FROM [マスタ_競技者M名称] WHERE [マスタ名称] IN ('B', 'D')");
  other.Execute("UPDATE [マスタ_競技者M名称] SET [マスタ名称] = 'C2' WHERE [マスタ名称] = 'C'");
  CompetitorMaster(6, "F", 6);

  EXPECT_FALSE(form.cmdApply_Click());
  EXPECT_TRUE(form.RowsGone());
  EXPECT_FALSE(form.Saved());
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "競技者マスタ「B」、「D」はほかのユーザによって削除されました\n\n表示順序は保存しません"
            "でした。一覧を読み直しましたので、順序を確かめてもう一度保存してください。");
  EXPECT_EQ(CompetitorOrders(),
            (std::map<std::string, int64_t>{{"A", 1}, {"C2", 3}, {"E", 5}, {"F", 6}}));
  EXPECT_EQ(Texts(form.List2), (std::vector<std::string>{"E"}));
  EXPECT_EQ(Texts(form.List1), (std::vector<std::string>{"A", "C2", "F"}));
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"Redraw_Tree_Cmpt"}));
  EXPECT_FALSE(db_.InTransaction());

  ASSERT_TRUE(form.cmdApply_Click());
  EXPECT_FALSE(form.RowsGone());
  EXPECT_EQ(CompetitorOrders(),
            (std::map<std::string, int64_t>{{"E", 0}, {"A", 1}, {"C2", 2}, {"F", 3}}));
}

TEST_F(DisplayOrder_, AnotherUserReadsEitherTheOldOrTheNewOrder) {
  FiveMasters();
  Database other(path_);
  DisplayOrderForm form(db_, &window_, 0);
  form.Form_Load();
  Select(form.List1, {"E"});
  form.cmdUp_Click();
  // While the second user holds a read, the write waits for it rather than showing half.
  other.SetBusyTimeout(0);
  db_.SetBusyTimeout(0);
  {
    Statement reading =
        other.Prepare("SELECT [マスタ名称] FROM [マスタ_競技者M名称] ORDER BY [表示順]");
    ASSERT_TRUE(reading.Step());
    prompter_.ExpectErrorBoxes();
    prompter_.error_box_answers = {Mod0070::kLeave};
    EXPECT_FALSE(form.cmdApply_Click());
  }
  EXPECT_EQ(CompetitorOrders(),
            (std::map<std::string, int64_t>{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}}));
  ASSERT_TRUE(form.cmdApply_Click());
  EXPECT_EQ(CompetitorOrders(),
            (std::map<std::string, int64_t>{{"E", 0}, {"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}));
}

}  // namespace
}  // namespace ryvale::test
