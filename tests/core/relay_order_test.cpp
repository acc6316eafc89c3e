#include "core/relay_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

// A relay row of eight leg columns, as the slot table and the relay queries carry them.
class RelayOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.ExecScript(
        "CREATE TABLE r (id INTEGER, [走順1], [走順2], [走順3], [走順4], [走順5], [走順6], [走順7],"
        " [走順8])");
  }

  // Loads the legs of a row whose leg columns hold `legs` (SQL literals, NULL for empty).
  void Load(const std::vector<std::string>& legs) {
    db_.ExecScript("DELETE FROM r");
    std::string values = "1";
    for (size_t i = 0; i < 8; ++i) values += ", " + (i < legs.size() ? legs[i] : "NULL");
    db_.ExecScript("INSERT INTO r VALUES (" + values + ")");
    Statement st = db_.Prepare("SELECT * FROM r");
    ASSERT_TRUE(st.Step());
    Mod0160::Set_OrderTbl(st);
  }

  static std::vector<int> MembersForLegs1To5() {
    std::vector<int> members;
    for (int leg = 1; leg <= 5; ++leg) members.push_back(Mod0160::Get_MemberIdx(leg));
    return members;
  }

  Database db_{":memory:", Database::Mode::kCreate};
};

TEST_F(RelayOrderTest, LegsFindTheirMembers) {
  struct Case {
    const char* what;
    std::vector<std::string> legs;
    std::vector<int> members;  // for legs 1..5
  };
  const Case cases[] = {
      {"members run out of order", {"2", "1", "4", "3"}, {2, 1, 4, 3, 0}},
      {"a reserve runs leg 3",
       {"1", "2", "NULL", "NULL", "3", "NULL", "NULL", "4"},
       {1, 2, 5, 8, 0}},
      {"two members on one leg: the lower", {"1", "1", "2"}, {1, 3, 0, 0, 0}},
      {"no legs at all", {}, {0, 0, 0, 0, 0}},
      {"0 and empty text mean not running", {"0", "''", "1", "2", "3", "4"}, {3, 4, 5, 6, 0}},
      {"legs stored as text", {"'2'", "' 1 '", "'3'", "'4'"}, {2, 1, 3, 4, 0}},
  };
  for (const Case& c : cases) {
    Load(c.legs);
    EXPECT_EQ(MembersForLegs1To5(), c.members) << c.what;
  }
}

TEST_F(RelayOrderTest, ALegThatIsNoNumberKeepsTheOldEntryWhenTheOperatorContinues) {
  test::TempDir dir;
  const auto saved = WorkFolder;
  WorkFolder = dir.path();
  Mod0070::ResetForTesting();

  Load({"4", "3", "2", "1"});
  test::ScriptedPrompter prompter;
  prompter.error_box_answers = {Mod0070::kContinue};
  Load({"1", "'x'", "3", "4"});
  ASSERT_EQ(prompter.error_boxes.size(), 1u);
  EXPECT_NE(prompter.error_boxes[0].find("Mod0160.Set_OrderTbl"), std::string::npos);
  // Member 2 keeps leg 3 from the row before; the others were loaded.
  EXPECT_EQ(Mod0160::RunOrderTable[2], 3);
  EXPECT_EQ(MembersForLegs1To5(), (std::vector<int>{1, 0, 2, 4, 0}));

  Mod0070::ResetForTesting();
  WorkFolder = saved;
}

TEST_F(RelayOrderTest, ARowWithoutALegColumnReportsItAndLoadsTheOthers) {
  test::TempDir dir;
  const auto saved = WorkFolder;
  WorkFolder = dir.path();
  Mod0070::ResetForTesting();

  Load({"4", "3", "2", "1"});
  Statement st = db_.Prepare(
      "SELECT 1 AS [走順1], 2 AS [走順2], 4 AS [走順4], 3 AS [走順5], NULL AS [走順6],"
      " NULL AS [走順7], NULL AS [走順8]");
  ASSERT_TRUE(st.Step());
  const Mod0160::OrderColumns columns = Mod0160::Get_OrderColumns(st);
  EXPECT_EQ(columns[3], -1);
  test::ScriptedPrompter prompter;
  prompter.error_box_answers = {Mod0070::kContinue};
  Mod0160::Set_OrderTbl(st, columns);
  ASSERT_EQ(prompter.error_boxes.size(), 1u);
  EXPECT_NE(prompter.error_boxes[0].find("走順3"), std::string::npos);
  // Member 3 keeps leg 2 from the row before; the others were loaded.
  EXPECT_EQ(Mod0160::RunOrderTable[3], 2);
  EXPECT_EQ(MembersForLegs1To5(), (std::vector<int>{1, 2, 5, 4, 0}));

  Mod0070::ResetForTesting();
  WorkFolder = saved;
}

}  // namespace
}  // namespace ryvale
