#include "core/entry_slots.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

using Pairs = std::vector<std::pair<int, int>>;

constexpr int kEvent = 12;
constexpr int kOtherEvent = 30;

class EntrySlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path();
    db_ = Database(dir_.path() / "meet.qrl", Database::Mode::kCreate);
    schema::CreateTables(db_);
    schema::FillTemplateRows(db_);
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
  }

  // (heat, second column) of every row of a round, in order.
  Pairs Rows(const std::string& table, const std::string& second, int event, int round) {
    Statement st = db_.Prepare("SELECT [組], [" + second + "] FROM [" + table +
                               "] WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY 1, 2");
    st.BindAll(event, round);
    Pairs out;
    while (st.Step()) out.emplace_back(st.Int(0), st.Int(1));
    return out;
  }
  std::vector<int> Heats(const std::string& table, int event, int round) {
    Statement st = db_.Prepare("SELECT [組] FROM [" + table +
                               "] WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY 1");
    st.BindAll(event, round);
    std::vector<int> out;
    while (st.Step()) out.push_back(st.Int(0));
    return out;
  }
  int64_t Count(const std::string& table, int event) {
    return *db_.QueryInt("SELECT COUNT(*) FROM [" + table + "] WHERE [種目ID] = ?", event);
  }
  std::optional<std::string> Status(int event, int round) {
    return db_.QueryText(
        "SELECT IFNULL([状況], '<null>') FROM [マスタ_写真判定状況]"
        " WHERE [種目ID] = ? AND [ラウンド] = ?",
        event, round);
  }
  std::optional<int64_t> Order(int event, int round) {
    return db_.QueryInt(
        "SELECT [順序] FROM [マスタ_写真判定状況] WHERE [種目ID] = ? AND [ラウンド] = ?", event,
        round);
  }
  static Pairs Grid(int heats, int lanes) {
    Pairs out;
    for (int h = 1; h <= heats; ++h)
      for (int l = 1; l <= lanes; ++l) out.emplace_back(h, l);
    return out;
  }
  static std::vector<int> Range(int n) {
    std::vector<int> out;
    for (int i = 1; i <= n; ++i) out.push_back(i);
    return out;
  }

  test::TempDir dir_;
  test::ScriptedPrompter prompter_;
  Database db_;
  std::filesystem::path saved_folder_;
};

const char* SlotTable(int kind) { return kind == 0 ? "マスタ_エントリー" : "マスタ_Rエントリー"; }
const char* OtherSlotTable(int kind) {
  return kind == 0 ? "マスタ_Rエントリー" : "マスタ_エントリー";
}

class EntrySlotsTrackKinds : public EntrySlotsTest, public ::testing::WithParamInterface<int> {};

TEST_P(EntrySlotsTrackKinds, ThreeHeatsOfEightLanesBuildEveryRowOnceAndRepeatingAddsNothing) {
  const int kind = GetParam();
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 1, kind, 3, 8));

  EXPECT_EQ(Rows(SlotTable(kind), "レーン", kEvent, 1), Grid(3, 8));
  EXPECT_EQ(Count(OtherSlotTable(kind), kEvent), 0);
  EXPECT_EQ(Rows("マスタ_トラック記録", "画面表示順", kEvent, 1), Grid(3, 8));
  // A new result row's place is its screen position and it has no lane yet.
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録]"
                         " WHERE [着順] IS NOT [画面表示順] OR [レーン] IS NOT NULL"),
            0);
  EXPECT_EQ(Heats("マスタ_トラック風", kEvent, 1), Range(3));
  EXPECT_EQ(Status(kEvent, 1), "000");
  EXPECT_EQ(Order(kEvent, 1), 0);

  const int64_t last_id =
      *db_.QueryInt("SELECT MAX([ID]) FROM [" + std::string(SlotTable(kind)) + "]");
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '020'");
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 1, kind, 3, 8));
  EXPECT_EQ(Count(SlotTable(kind), kEvent), 24);
  EXPECT_EQ(db_.QueryInt("SELECT MAX([ID]) FROM [" + std::string(SlotTable(kind)) + "]"), last_id);
  EXPECT_EQ(Count("マスタ_トラック記録", kEvent), 24);
  EXPECT_EQ(Count("マスタ_トラック風", kEvent), 3);
  EXPECT_EQ(Count("マスタ_写真判定状況", kEvent), 1);
  EXPECT_EQ(Status(kEvent, 1), "020");
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, EntrySlotsTrackKinds, ::testing::Values(0, 1));

// Changing a round's counts the way the event dialog does it: trim, then add.
TEST_F(EntrySlotsTest, ResizingTrimsAndGrowsRowsAndKeepsStatusDigitsOfRemainingHeats) {
  struct Case {
    const char* name;
    int heats0, lanes0;
    const char* status0;
    int heats1, lanes1;
    std::optional<std::string> status1;
  };
  const Case cases[] = {
      {"fewer heats", 3, 8, "214", 2, 8, "21"},      {"more heats", 2, 8, "21", 4, 8, "2100"},
      {"fewer lanes", 3, 8, "214", 3, 6, "214"},     {"more lanes", 2, 6, "21", 2, 9, "21"},
      {"no heats", 3, 8, "214", 0, 8, std::nullopt}, {"no lanes", 3, 8, "214", 3, 0, "214"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db_.ExecScript(
        "DELETE FROM [マスタ_エントリー]; DELETE FROM [マスタ_トラック記録];"
        "DELETE FROM [マスタ_トラック風]; DELETE FROM [マスタ_写真判定状況];");
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, c.heats0, c.lanes0));
    db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = ?", c.status0);

    {
      Transaction tx(db_);
      ASSERT_TRUE(Mod0120::Entry_Delete0(db_, kEvent, 0, 0, c.heats1, c.lanes1));
      ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, c.heats1, c.lanes1));
      tx.Commit();
    }
    const int lanes = c.heats1 > 0 ? c.lanes1 : 0;
    EXPECT_EQ(Rows("マスタ_エントリー", "レーン", kEvent, 0), Grid(c.heats1, lanes));
    EXPECT_EQ(Rows("マスタ_トラック記録", "画面表示順", kEvent, 0), Grid(c.heats1, lanes));
    EXPECT_EQ(Heats("マスタ_トラック風", kEvent, 0), Range(c.heats1));
    EXPECT_EQ(Status(kEvent, 0), c.status1);
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(EntrySlotsTest, ExistingEntriesAndResultsSurviveGrowingAndOtherRoundsAndEventsAreUntouched) {
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, 2, 8));
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 2, 0, 1, 8));
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kOtherEvent, 0, 0, 3, 8));
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = 101, [競技者名] = '山田　太郎'"
      " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = 2 AND [レーン] = 5",
      kEvent);
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [着順] = 1, [レーン] = 5, [記録] = 1085"
      " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = 2 AND [画面表示順] = 5",
      kEvent);
  db_.Execute("UPDATE [マスタ_トラック風] SET [風] = 18 WHERE [種目ID] = ? AND [組] = 2", kEvent);

  {
    Transaction tx(db_);
    ASSERT_TRUE(Mod0120::Entry_Delete0(db_, kEvent, 0, 0, 3, 9));
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, 3, 9));
    ASSERT_TRUE(Mod0120::Entry_Delete0(db_, kEvent, 2, 0, 0, 0));
    tx.Commit();
  }
  EXPECT_EQ(Rows("マスタ_エントリー", "レーン", kEvent, 0), Grid(3, 9));
  EXPECT_EQ(db_.QueryText("SELECT [競技者名] FROM [マスタ_エントリー] WHERE [種目ID] = ?"
                          " AND [ラウンド] = 0 AND [組] = 2 AND [レーン] = 5 AND [ナンバー] = 101",
                          kEvent),
            "山田　太郎");
  EXPECT_EQ(db_.QueryInt("SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = ?"
                         " AND [ラウンド] = 0 AND [組] = 2 AND [画面表示順] = 5 AND [着順] = 1",
                         kEvent),
            1085);
  EXPECT_EQ(
      db_.QueryInt("SELECT [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = 0"
                   " AND [組] = 2",
                   kEvent),
      18);
  // Round 2 set to no heats lost everything; the other event kept its round.
  EXPECT_TRUE(Rows("マスタ_エントリー", "レーン", kEvent, 2).empty());
  EXPECT_TRUE(Rows("マスタ_トラック記録", "画面表示順", kEvent, 2).empty());
  EXPECT_FALSE(Status(kEvent, 2).has_value());
  EXPECT_EQ(Rows("マスタ_エントリー", "レーン", kOtherEvent, 0), Grid(3, 8));
  EXPECT_EQ(Status(kOtherEvent, 0), "000");
}

TEST_F(EntrySlotsTest, NewRoundTakesNextRunningOrderOfWholeTable) {
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, 2, 8));
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 2, 0, 1, 8));
  EXPECT_EQ(Order(kEvent, 0), 0);
  EXPECT_EQ(Order(kEvent, 2), 1);
  // The operator moved the first round to the end of the device's list.
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [順序] = 7 WHERE [種目ID] = ? AND [ラウンド] = 0",
              kEvent);
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kOtherEvent, 0, 1, 1, 8));
  EXPECT_EQ(Order(kOtherEvent, 0), 8);
  // Resizing an existing round keeps its place.
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, 4, 8));
  EXPECT_EQ(Order(kEvent, 0), 7);
  EXPECT_EQ(Status(kEvent, 0), "0000");
}

TEST_F(EntrySlotsTest, NullStatusCountsAsEmptyWhenResized) {
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, 2, 8));
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = NULL");
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, 3, 8));
  EXPECT_EQ(Status(kEvent, 0), "000");
}

TEST_F(EntrySlotsTest, OperationsOfAnotherKindDoNothing) {
  EXPECT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 2, 2, 3, 8));
  EXPECT_FALSE(Mod0120::Entry_Add1(db_, kEvent, 0, 8));
  EXPECT_FALSE(Mod0120::Entry_Add1(db_, kEvent, 1, 8));
  for (const char* table : {"マスタ_エントリー", "マスタ_Rエントリー", "マスタ_トラック記録",
                            "マスタ_トラック風", "マスタ_フィールド", "マスタ_写真判定状況"}) {
    EXPECT_EQ(Count(table, kEvent), 0) << table;
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(EntrySlotsTest, FieldRowsGrowByTrialOrderAndKeepTheirCompetitors) {
  ASSERT_TRUE(Mod0120::Entry_Add1(db_, kEvent, 2, 12));
  db_.Execute("UPDATE [マスタ_フィールド] SET [競技者名] = '佐藤' WHERE [試技順] = 12");
  ASSERT_TRUE(Mod0120::Entry_Add1(db_, kEvent, 2, 15));
  ASSERT_TRUE(Mod0120::Entry_Add1(db_, kEvent, 2, 15));
  std::vector<int> orders;
  Statement st =
      db_.Prepare("SELECT [試技順] FROM [マスタ_フィールド] WHERE [種目ID] = ? ORDER BY 1");
  st.BindAll(kEvent);
  while (st.Step()) orders.push_back(st.Int(0));
  EXPECT_EQ(orders, Range(15));
  EXPECT_EQ(db_.QueryText("SELECT [競技者名] FROM [マスタ_フィールド] WHERE [試技順] = 12"),
            "佐藤");
}

TEST_F(EntrySlotsTest, DeleteWithFieldKindRemovesTrackSlotsButKeepsFieldAndResultRows) {
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, 2, 8));
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 2, 0, 1, 8));
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン]) VALUES (?, 1, 1, 1)",
      kEvent);
  ASSERT_TRUE(Mod0120::Entry_Add1(db_, kEvent, 2, 10));
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kOtherEvent, 0, 0, 1, 8));

  ASSERT_TRUE(Mod0120::Entry_Delete0(db_, kEvent, 2, 2, 1, 10));
  EXPECT_EQ(Count("マスタ_エントリー", kEvent), 0);
  EXPECT_EQ(Count("マスタ_Rエントリー", kEvent), 0);
  EXPECT_EQ(Count("マスタ_トラック風", kEvent), 0);
  EXPECT_FALSE(Status(kEvent, 2).has_value());
  EXPECT_EQ(Status(kEvent, 0), "00");  // only the given round's status row goes
  EXPECT_EQ(Count("マスタ_フィールド", kEvent), 10);
  EXPECT_EQ(Count("マスタ_トラック記録", kEvent), 24);
  EXPECT_EQ(Count("マスタ_エントリー", kOtherEvent), 8);
  EXPECT_EQ(Count("マスタ_トラック風", kOtherEvent), 1);
}

TEST_F(EntrySlotsTest, DeleteWithTrackKindRemovesRowsOfOtherKinds) {
  struct Case {
    int kind;
    const char* kept;
    std::vector<const char*> removed;
  };
  const Case cases[] = {
      {0, "マスタ_エントリー", {"マスタ_Rエントリー", "マスタ_フィールド"}},
      {1, "マスタ_Rエントリー", {"マスタ_エントリー", "マスタ_フィールド"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, 2, 8));
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 1, 2, 8));
    ASSERT_TRUE(Mod0120::Entry_Add1(db_, kEvent, 2, 10));
    ASSERT_TRUE(Mod0120::Entry_Delete0(db_, kEvent, 0, c.kind, 2, 8));
    EXPECT_EQ(Count(c.kept, kEvent), 16);
    for (const char* table : c.removed) EXPECT_EQ(Count(table, kEvent), 0) << table;
    EXPECT_EQ(Count("マスタ_トラック風", kEvent), 2);
    EXPECT_EQ(Status(kEvent, 0), "00");
  }
}

TEST_F(EntrySlotsTest, ShortNumberTableSilentlyLimitsTheSlots) {
  db_.Execute("DELETE FROM [番号テーブル] WHERE [番号] > ?", 10);
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, 1, 12));
  EXPECT_EQ(Rows("マスタ_エントリー", "レーン", kEvent, 0), Grid(1, 10));
  EXPECT_EQ(Rows("マスタ_トラック記録", "画面表示順", kEvent, 0), Grid(1, 10));
}

TEST_F(EntrySlotsTest, RolledBackCallerTransactionLeavesNothingAndOtherConnectionSeesNothingEarly) {
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, 2, 8));
  Database other(dir_.path() / "meet.qrl");
  {
    Transaction tx(db_);
    ASSERT_TRUE(Mod0120::Entry_Delete0(db_, kEvent, 0, 0, 1, 4));
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, 1, 4));
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, kOtherEvent, 0, 1, 3, 8));
    EXPECT_EQ(other.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー]"), 16);
    EXPECT_EQ(other.QueryInt("SELECT COUNT(*) FROM [マスタ_Rエントリー]"), 0);
  }  // the caller's failure path
  EXPECT_EQ(Rows("マスタ_エントリー", "レーン", kEvent, 0), Grid(2, 8));
  EXPECT_EQ(Status(kEvent, 0), "00");
  EXPECT_EQ(Count("マスタ_Rエントリー", kOtherEvent), 0);
  EXPECT_FALSE(Status(kOtherEvent, 0).has_value());
}

class EntryClearTest : public EntrySlotsTest {
 protected:
  void SetUp() override {
    EntrySlotsTest::SetUp();
    for (int round : {0, 2}) {
      ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, round, 0, 1, 2));
      ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, round, 1, 1, 2));
    }
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 7, [競技者名] = '鈴木', [競技者名カナ] = "
        "'ｽｽﾞｷ',"
        " [学年] = '3', [所属] = '東高', [所属カナ] = 'ﾋｶﾞｼ', [都道府県] = '東京', [マスタ外] = 1,"
        " [集計部門] = '一般', [参考記録] = '出場'");
    std::string relay =
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = '東高 A', [チーム名カナ] = 'ﾋｶﾞｼ',"
        " [都道府県] = '東京', [集計所属名] = '東高', [集計部門] = '一般'";
    for (int i = 1; i <= 8; ++i) {
      const std::string n = std::to_string(i);
      relay += ", [ナンバー" + n + "] = " + n + ", [競技者名" + n + "] = '走者" + n +
               "', [競技者名カナ" + n + "] = 'ｿｳｼｬ', [学年" + n + "] = '2', [マスタ外" + n +
               "] = 1, [走順" + n + "] = " + n;
    }
    db_.ExecScript(relay);
  }
  // Values of the named columns over the rows of one round, joined.
  std::string Values(const char* table, int round, const std::string& columns) {
    return *db_.QueryText("SELECT group_concat(v, '|') FROM (SELECT " + columns + " AS v FROM [" +
                              table +
                              "] WHERE [種目ID] = ? AND [ラウンド] = ?"
                              " ORDER BY [ID])",
                          kEvent, round);
  }
};

TEST_F(EntryClearTest, IndividualClearEmptiesCompetitorOfOneRoundAndKeepsReadingsAndGroups) {
  ASSERT_TRUE(Mod0120::Entry_Clear0(db_, kEvent, 0, 0));
  const std::string competitor =
      "IFNULL([ナンバー],'-')||IFNULL([競技者名],'-')||IFNULL([競技者名カナ],'-')||IFNULL([学年],'-"
      "')"
      "||IFNULL([所属],'-')||IFNULL([都道府県],'-')||[マスタ外]";
  EXPECT_EQ(Values("マスタ_エントリー", 0, competitor), "------0|------0");
  EXPECT_EQ(Values("マスタ_エントリー", 0, "[所属カナ]||[集計部門]||[参考記録]"),
            "ﾋｶﾞｼ一般出場|ﾋｶﾞｼ一般出場");
  EXPECT_EQ(Values("マスタ_エントリー", 2, competitor), "7鈴木ｽｽﾞｷ3東高東京1|7鈴木ｽｽﾞｷ3東高東京1");
  EXPECT_EQ(Values("マスタ_Rエントリー", 0, "[チーム名]"), "東高 A|東高 A");
}

TEST_F(EntryClearTest, FieldKindClearsIndividualSlotsOfEveryRound) {
  ASSERT_TRUE(Mod0120::Entry_Clear0(db_, kEvent, 1, 2));
  for (int round : {0, 2}) {
    EXPECT_EQ(Values("マスタ_エントリー", round, "IFNULL([競技者名],'-')||[マスタ外]"), "-0|-0");
  }
  EXPECT_EQ(Values("マスタ_Rエントリー", 2, "[チーム名]"), "東高 A|東高 A");
}

TEST_F(EntryClearTest, RelayClearEmptiesTeamAndAllEightMembersButKeepsReadings) {
  ASSERT_TRUE(Mod0120::Entry_Clear0(db_, kEvent, 2, 1));
  std::string members = "IFNULL([チーム名],'-')||IFNULL([都道府県],'-')";
  std::string readings = "[チーム名カナ]||[集計所属名]||[集計部門]";
  for (int i = 1; i <= 8; ++i) {
    const std::string n = std::to_string(i);
    members += "||IFNULL([ナンバー" + n + "],'-')||IFNULL([競技者名" + n + "],'-')||IFNULL([学年" +
               n + "],'-')||[マスタ外" + n + "]||IFNULL([走順" + n + "],'-')";
    readings += "||[競技者名カナ" + n + "]";
  }
  const std::string cleared = "--" + [] {
    std::string s;
    for (int i = 0; i < 8; ++i) s += "---0-";
    return s;
  }();
  EXPECT_EQ(Values("マスタ_Rエントリー", 2, members), cleared + "|" + cleared);
  std::string kept = "ﾋｶﾞｼ東高一般";
  for (int i = 0; i < 8; ++i) kept += "ｿｳｼｬ";
  EXPECT_EQ(Values("マスタ_Rエントリー", 2, readings), kept + "|" + kept);
  EXPECT_EQ(Values("マスタ_Rエントリー", 0, "[チーム名]||[走順8]"), "東高 A8|東高 A8");
  EXPECT_EQ(Values("マスタ_エントリー", 2, "[競技者名]"), "鈴木|鈴木");
}

TEST_F(EntryClearTest, UnknownKindGoesToTheCentralHandlerAndReportsFailureWhenLeft) {
  prompter_.error_box_answers = {Mod0070::kLeave};
  EXPECT_FALSE(Mod0120::Entry_Clear0(db_, kEvent, 0, 3));
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_NE(prompter_.error_boxes[0].find("Mod0120.Entry_Clear0\r\n"), std::string::npos);
  EXPECT_EQ(Values("マスタ_エントリー", 0, "[競技者名]"), "鈴木|鈴木");
}

TEST_F(EntrySlotsTest, FailedStatementLeftByOperatorReportsFalseAndContinueCarriesOn) {
  // A database without the wind table: the slot rows are built, the wind rows fail.
  db_.ExecScript("DROP TABLE [マスタ_トラック風]");
  prompter_.error_box_answers = {Mod0070::kLeave};
  EXPECT_FALSE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, 2, 8));
  EXPECT_EQ(Count("マスタ_エントリー", kEvent), 16);
  EXPECT_FALSE(Status(kEvent, 0).has_value());

  prompter_.error_box_answers = {Mod0070::kContinue};
  EXPECT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 0, 2, 8));
  EXPECT_EQ(Status(kEvent, 0), "00");
  EXPECT_EQ(prompter_.error_boxes.size(), 2u);
}

}  // namespace
}  // namespace ryvale
