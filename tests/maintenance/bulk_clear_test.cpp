// The bulk clear: which options clear what, all in one run, and another user's stale view.

#include "maintenance/bulk_clear.h"

#include <gtest/gtest.h>

#include "core/entry_slots.h"
#include "core/update_counters.h"
#include "support/meet_file_test.h"

namespace ryvale::maintenance {
namespace {

class BulkClearTest : public test::MeetFileTest {
 protected:
  void SetUp() override {
    MeetFileTest::SetUp();
    // Events 12 (100m, rounds 0 and 2), 7 (relay) and 30 (a long jump of 3 trial orders).
    auto event = [&](int id, int kind, const char* name, int heats0, int heats2) {
      db_.Execute(
          "INSERT INTO [マスタ_実施競技] ([ID], [部門名], [種目名], [種目種類], [組数0],"
          " [レーン数0], [組数1], [レーン数1], [組数2], [レーン数2], [記録済状況])"
          " VALUES (?, '一般男子', ?, ?, ?, 4, 0, 0, ?, ?, '2')",
          id, name, kind, heats0, heats2, kind == 2 ? 3 : 4);
      db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
      if (kind == 2) {
        Mod0120::Entry_Add1(db_, id, 2, 3);
      } else {
        Mod0120::Entry_Add0(db_, id, 0, static_cast<int16_t>(kind), static_cast<int16_t>(heats0),
                            4);
        Mod0120::Entry_Add0(db_, id, 2, static_cast<int16_t>(kind), static_cast<int16_t>(heats2),
                            4);
      }
    };
    event(12, 0, "100m", 2, 1);
    event(7, 1, "4x100mR", 1, 1);
    event(30, 2, "走幅跳", 0, 1);
    db_.ExecScript(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + [レーン], [競技者名] = '選手';"
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー])"
        " VALUES (12, 9, 1, 1, 101);"
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = '県立高';"
        "UPDATE [マスタ_トラック記録] SET [記録] = 1000 + [画面表示順], [レーン] = [画面表示順];"
        "UPDATE [マスタ_トラック風] SET [風] = 12;"
        "UPDATE [マスタ_フィールド] SET [ナンバー] = 300 + [試技順], [記録] = 650;"
        "UPDATE [マスタ_写真判定状況] SET [状況] = '2143' WHERE [種目ID] = 12 AND [ラウンド] = 0;"
        "INSERT INTO [ログ_チェック日時] ([種目ID], [ラウンド], [組], [チェック種類],"
        " [チェック日時]) VALUES (12, 0, 1, 0, '2025-05-02 10:00:00'),"
        " (30, 2, 1, 0, '2025-05-02 11:00:00');"
        "INSERT INTO [マスタ_グラウンドコンディション] ([月], [日], [時]) VALUES (5, 2, 9),"
        " (5, 2, 10);"
        "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称]) VALUES (1, '一般');"
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー]) VALUES (1, 101), (1, 102);");
  }

  // What the options act on, as one line: the rows and marks left.
  std::string State() {
    auto q = [&](const std::string& sql) { return db_.QueryText(sql).value_or("<null>"); };
    return "events " +
           q("SELECT group_concat([ID]) FROM (SELECT [ID] FROM [マスタ_実施競技] ORDER BY [ID])") +
           " | counters " +
           q("SELECT group_concat([ID]) FROM (SELECT [ID] FROM [マスタ_実施競技_更新回数] ORDER BY "
             "[ID])") +
           " | entries " +
           q("SELECT COUNT(*) || '/' || COUNT([ナンバー]) FROM [マスタ_エントリー]") + " | pool " +
           q("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [ラウンド] = 9") + " | relays " +
           q("SELECT COUNT(*) || '/' || COUNT([チーム名]) FROM [マスタ_Rエントリー]") +
           " | results " + q("SELECT COUNT(*) || '/' || COUNT([記録]) FROM [マスタ_トラック記録]") +
           " | wind " + q("SELECT COUNT(*) || '/' || COUNT([風]) FROM [マスタ_トラック風]") +
           " | field " + q("SELECT COUNT(*) || '/' || COUNT([記録]) FROM [マスタ_フィールド]") +
           " | status " +
           q("SELECT group_concat([状況]) FROM (SELECT [状況] FROM [マスタ_写真判定状況] ORDER BY "
             "[種目ID], [ラウンド])") +
           " | recorded " +
           q("SELECT group_concat([記録済状況]) FROM (SELECT [記録済状況] FROM [マスタ_実施競技] "
             "ORDER BY [ID])") +
           " | log " + q("SELECT COUNT(*) FROM [ログ_チェック日時]") + " | conditions " +
           q("SELECT COUNT(*) FROM [マスタ_グラウンドコンディション]") + " | competitors " +
           q("SELECT COUNT(*) FROM [マスタ_競技者詳細]") + " | masters " +
           q("SELECT COUNT(*) FROM [マスタ_競技者M名称]");
  }
};

TEST_F(BulkClearTest, OptionsAsATable) {
  const std::string before =
      "events 7,12,30 | counters 7,12,30 | entries 13/13 | pool 1 | relays 8/8 | results 20/20 | "
      "wind 5/5 | field 3/3 | status 0,0,2143,0 | recorded 2,2,2 | log 2 | conditions 2 | "
      "competitors 2 | masters 1";
  ASSERT_EQ(State(), before);
  struct Case {
    const char* what;
    BulkClearOptions options;
    std::vector<int32_t> selected;
    std::string schema;
    BulkClearResult result;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"whole tables, no event chosen",
       {true, true},
       {0},
       "2010/01/01",
       BulkClearResult::kDone,
       "events 7,12,30 | counters 7,12,30 | entries 13/13 | pool 1 | relays 8/8 | results 20/20 | "
       "wind 5/5 | field 3/3 | status 0,0,2143,0 | recorded 2,2,2 | log 2 | conditions 0 | "
       "competitors 0 | masters 1"},
      {"an event option without events changes nothing",
       {true, true, false, true},
       {0},
       "2010/01/01",
       BulkClearResult::kChooseEvents,
       before},
      {"nothing checked", {}, {12, 0}, "2010/01/01", BulkClearResult::kDone, before},
      {"events 12 and 7 deleted with every row; the entry option is ignored",
       {false, false, true, true},
       {12, 7, 0},
       "2010/01/01",
       BulkClearResult::kDone,
       "events 30 | counters 30 | entries 0/0 | pool 0 | relays 0/0 | results 0/0 | wind 0/0 | "
       "field 3/3 | status <null> | recorded 2 | log 1 | conditions 2 | competitors 2 | masters 1"},
      {"entries of 12 and 30: slots emptied, the pool and field rows gone",
       {false, false, false, true},
       {12, 30, 0},
       "2010/01/01",
       BulkClearResult::kDone,
       "events 7,12,30 | counters 7,12,30 | entries 12/0 | pool 0 | relays 8/8 | results 20/20 | "
       "wind 5/5 | field 0/0 | status 0,0,2143,0 | recorded 2,2,2 | log 2 | conditions 2 | "
       "competitors 2 | masters 1"},
      {"results of 12 and 30",
       {false, false, false, false, true},
       {12, 30, 0},
       "2010/01/01",
       BulkClearResult::kDone,
       "events 7,12,30 | counters 7,12,30 | entries 13/13 | pool 1 | relays 8/8 | results 20/8 | "
       "wind 5/2 | field 3/0 | status 0,0,2143,0 | recorded 2,2,2 | log 2 | conditions 2 | "
       "competitors 2 | masters 1"},
      {"marks of 12 and 30: every heat digit 0, the field status 0",
       {false, false, false, false, false, true},
       {12, 30, 0},
       "2010/01/01",
       BulkClearResult::kDone,
       "events 7,12,30 | counters 7,12,30 | entries 13/13 | pool 1 | relays 8/8 | results 20/20 | "
       "wind 5/5 | field 3/3 | status 0,0,0000,0 | recorded 2,0,0 | log 2 | conditions 2 | "
       "competitors 2 | masters 1"},
      {"marks under schema 2009: the field status stays",
       {false, false, false, false, false, true},
       {12, 30, 0},
       "2009/01/01",
       BulkClearResult::kDone,
       "events 7,12,30 | counters 7,12,30 | entries 13/13 | pool 1 | relays 8/8 | results 20/20 | "
       "wind 5/5 | field 3/3 | status 0,0,0000,0 | recorded 2,2,2 | log 2 | conditions 2 | "
       "competitors 2 | masters 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Transaction undo(db_);  // every case starts from the same file
    bool deleted = false;
    EXPECT_EQ(RunBulkClear(db_, c.options, c.selected, c.schema, &deleted), c.result);
    EXPECT_EQ(State(), c.after);
    EXPECT_EQ(deleted, c.result == BulkClearResult::kDone && c.options.chkDelete);
    if (c.options.chkDelete) {
      // Deleting the same events again deletes nothing more.
      EXPECT_EQ(RunBulkClear(db_, c.options, c.selected, c.schema), BulkClearResult::kDone);
      EXPECT_EQ(State(), c.after);
    }
    undo.Rollback();
  }
}

TEST_F(BulkClearTest, AnotherUsersStaleSaveIsRefusedAfterAClear) {
  Database other(file());
  Mod0130::Lock entries_view, field_view;
  ASSERT_TRUE(Mod0130::Lock_Set(other, "C2000012", Mod0130::kEventCounterTable,
                                Mod0130::EntryCounterColumn(0), entries_view));
  ASSERT_TRUE(Mod0130::Lock_Set(other, "C5000030", Mod0130::kEventCounterTable,
                                Mod0130::EntryCounterColumn(2), field_view));
  ASSERT_EQ(RunBulkClear(db_, {false, false, false, false, true}, {12, 30, 0}, "2010/01/01"),
            BulkClearResult::kDone);
  EXPECT_EQ(Mod0130::Lock_Check(other, entries_view), Mod0130::kLockChanged);
  EXPECT_EQ(Mod0130::Lock_Check(other, field_view), Mod0130::kLockChanged);

  // After a deletion the rows are gone.
  Mod0130::Lock relay_view;
  ASSERT_TRUE(Mod0130::Lock_Set(other, "C2000007", Mod0130::kEventCounterTable,
                                Mod0130::EntryCounterColumn(2), relay_view));
  ASSERT_EQ(RunBulkClear(db_, {false, false, true}, {7, 0}, "2010/01/01"), BulkClearResult::kDone);
  EXPECT_EQ(Mod0130::Lock_Check(other, relay_view), Mod0130::kLockDeleted);
  EXPECT_EQ(db_.QueryText("PRAGMA integrity_check"), "ok");
}

TEST(ChosenEventsTest, UpToTheFirstZero) {
  EXPECT_EQ(ChosenEvents({0}), std::vector<int32_t>{});
  EXPECT_EQ(ChosenEvents({}), std::vector<int32_t>{});
  EXPECT_EQ(ChosenEvents({12, 7, 0, 30}), (std::vector<int32_t>{12, 7}));
  EXPECT_EQ(ChosenEvents({12, 7}), (std::vector<int32_t>{12, 7}));
}

}  // namespace
}  // namespace ryvale::maintenance
