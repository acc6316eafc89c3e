#include "core/update_counters.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

using Mod0130::kLockChanged;
using Mod0130::kLockDeleted;
using Mod0130::kLockSaved;

constexpr const char* kEventKey = "C4000012";
constexpr int kEvent = 12;

// Two users on one competition file, each with its own connection and its own lock.
class UpdateCountersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path();
    path_ = dir_.path() / "meet.qrl";
    {
      Database init(path_, Database::Mode::kCreate);
      schema::CreateTables(init);
      schema::FillTemplateRows(init);
      init.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID], [記録更新回数0]) VALUES (?, ?)",
                   kEvent, 5);
      init.Execute("INSERT INTO [マスタ_競技者M名称] ([マスタ名称], [表示順]) VALUES ('一般', 1)");
    }
    a_ = Database(path_);
    b_ = Database(path_);
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
  }
  int64_t Counter(const std::string& column, int id = kEvent) {
    return *a_.QueryInt("SELECT [" + column + "] FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?",
                        id);
  }

  test::TempDir dir_;
  test::ScriptedPrompter prompter_;
  std::filesystem::path saved_folder_;
  std::filesystem::path path_;
  Database a_, b_;
  Mod0130::Lock lock_a_, lock_b_;
};

TEST_F(UpdateCountersTest, OneUsersSuccessiveWritesPassAndRaiseTheCounter) {
  ASSERT_TRUE(Mod0130::Lock_Set(a_, kEventKey, Mod0130::kEventCounterTable,
                                Mod0130::ResultCounterColumn(0), lock_a_));
  EXPECT_EQ(lock_a_.LockCounterValue, 5);
  EXPECT_EQ(Mod0130::Lock_Check(a_, lock_a_), kLockSaved);
  EXPECT_EQ(Mod0130::Lock_Check(a_, lock_a_), kLockSaved);
  EXPECT_EQ(lock_a_.LockCounterValue, 7);
  EXPECT_EQ(
      *b_.QueryInt("SELECT [記録更新回数0] FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?", kEvent),
      7);
}

TEST_F(UpdateCountersTest, WriteByAnotherUserRefusesTheNextCheckWithoutWriting) {
  ASSERT_TRUE(
      Mod0130::Lock_Set(a_, kEventKey, Mod0130::kEventCounterTable, "記録更新回数0", lock_a_));
  ASSERT_TRUE(
      Mod0130::Lock_Set(b_, kEventKey, Mod0130::kEventCounterTable, "記録更新回数0", lock_b_));
  EXPECT_EQ(Mod0130::Lock_Check(b_, lock_b_), kLockSaved);
  EXPECT_EQ(Mod0130::Lock_Check(a_, lock_a_), kLockChanged);
  EXPECT_EQ(Mod0130::Lock_Check(a_, lock_a_), kLockChanged);
  EXPECT_EQ(Counter("記録更新回数0"), 6);
  // A redraw takes a new lock, after which this user writes again and refuses the other.
  ASSERT_TRUE(
      Mod0130::Lock_Set(a_, kEventKey, Mod0130::kEventCounterTable, "記録更新回数0", lock_a_));
  EXPECT_EQ(Mod0130::Lock_Check(a_, lock_a_), kLockSaved);
  EXPECT_EQ(Mod0130::Lock_Check(b_, lock_b_), kLockChanged);
  EXPECT_EQ(Counter("記録更新回数0"), 7);
}

TEST_F(UpdateCountersTest, BulkRaiseByAnotherWriterRefusesTheCheck) {
  // The event dialog raises every counter of an event it saves with its own statement.
  ASSERT_TRUE(Mod0130::Lock_Set(a_, "C2000012", Mod0130::kEventCounterTable, "エントリー更新回数1",
                                lock_a_));
  b_.Execute(
      "UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数1] = [エントリー更新回数1] + 1"
      " WHERE [ID] = ?",
      kEvent);
  EXPECT_EQ(Mod0130::Lock_Check(a_, lock_a_), kLockChanged);
}

TEST_F(UpdateCountersTest, DeletedRowReportsDeletedAndWritesNothing) {
  ASSERT_TRUE(
      Mod0130::Lock_Set(a_, kEventKey, Mod0130::kEventCounterTable, "記録更新回数0", lock_a_));
  b_.Execute("DELETE FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?", kEvent);
  EXPECT_EQ(Mod0130::Lock_Check(a_, lock_a_), kLockDeleted);
  EXPECT_EQ(a_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技_更新回数]"), 0);
}

// An entry that writes nothing peeks at the counter: it raises nothing, and sees another user's
// change or deletion as a check does. A refusal of a result view is told apart when a heat of its
// round was received since the view was drawn: a heat newly marked received, or a heat received
// again after its mark was cleared (a new reception line of the check-date log); not for another
// user's save, another round's heat, or a view of the entries.
TEST_F(UpdateCountersTest, APeekRaisesNothingAndAReceptionSinceTheDrawIsToldApart) {
  a_.Execute(
      "INSERT INTO [マスタ_写真判定状況] ([種目ID], [ラウンド], [状況]) VALUES (?, 0, '00'),"
      " (?, 1, '0')",
      kEvent, kEvent);
  const auto log_reception = [&](int round) {
    b_.Execute(
        "INSERT INTO [ログ_チェック日時] ([種目ID], [ラウンド], [組], [チェック種類],"
        " [チェック日時]) VALUES (?, ?, 1, 2, '2026-05-01 10:00:00')",
        kEvent, round);
  };
  const struct {
    const char* what;
    const char* counter;
    std::function<void()> change;
    int16_t peek;
    bool received;
  } cases[] = {
      {"nothing", "記録更新回数0", [] {}, kLockSaved, false},
      {"another user's save", "記録更新回数0", [&] { Mod0130::RaiseResultCounter(b_, kEvent, 0); },
       kLockChanged, false},
      {"heat 2 received", "記録更新回数0",
       [&] {
         b_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '01' WHERE [ラウンド] = 0");
         log_reception(0);
         Mod0130::RaiseResultCounter(b_, kEvent, 0);
       },
       kLockChanged, true},
      {"heat 1 received again", "記録更新回数0",
       [&] {
         log_reception(0);
         Mod0130::RaiseResultCounter(b_, kEvent, 0);
       },
       kLockChanged, true},
      {"the final's heat received", "記録更新回数0",
       [&] {
         b_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '1' WHERE [ラウンド] = 1");
         log_reception(1);
         Mod0130::RaiseResultCounter(b_, kEvent, 0);
       },
       kLockChanged, false},
      {"the entries' view", "エントリー更新回数0",
       [&] {
         b_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '11' WHERE [ラウンド] = 0");
         log_reception(0);
         Mod0130::RaiseEntryCounter(b_, kEvent, 0);
       },
       kLockChanged, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Mod0130::Lock_Set(a_, "C4000012", Mod0130::kEventCounterTable, c.counter, lock_a_));
    c.change();
    const int64_t before = Counter(c.counter);
    EXPECT_EQ(Mod0130::Lock_Peek(a_, lock_a_), c.peek);
    EXPECT_EQ(Counter(c.counter), before) << "a peek raises nothing";
    EXPECT_EQ(Mod0130::ReceivedSince(a_, lock_a_), c.received);
  }
  b_.Execute("DELETE FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?", kEvent);
  EXPECT_EQ(Mod0130::Lock_Peek(a_, lock_a_), kLockDeleted);
}

TEST_F(UpdateCountersTest, CountersOfOtherRoundsAndViewsDoNotInterfereButSharedOnesDo) {
  struct Case {
    const char* name;
    const char* key_a;
    std::string counter_a;
    const char* key_b;
    std::string counter_b;
    int16_t expected;
  };
  const Case cases[] = {
      {"result tabs K0 and K1", "C4000012", Mod0130::ResultCounterColumn(1), "C4000012",
       Mod0130::ResultCounterColumn(0), kLockSaved},
      {"entries and results of one round", "C2000012", Mod0130::EntryCounterColumn(0), "C4000012",
       Mod0130::ResultCounterColumn(0), kLockSaved},
      {"field view and entry view of round 2", "C5000012", Mod0130::EntryCounterColumn(2),
       "C2000012", Mod0130::EntryCounterColumn(2), kLockChanged},
      {"entry pool", "C2000012", Mod0130::EntryCounterColumn(9), "C2000012",
       Mod0130::EntryCounterColumn(9), kLockChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Mod0130::Lock_Set(a_, c.key_a, Mod0130::kEventCounterTable, c.counter_a, lock_a_));
    ASSERT_TRUE(Mod0130::Lock_Set(b_, c.key_b, Mod0130::kEventCounterTable, c.counter_b, lock_b_));
    EXPECT_EQ(Mod0130::Lock_Check(b_, lock_b_), kLockSaved);
    EXPECT_EQ(Mod0130::Lock_Check(a_, lock_a_), c.expected);
  }
}

TEST_F(UpdateCountersTest, EveryViewKindLocksItsOwnRow) {
  struct Case {
    const char* key;
    const char* table;
    const char* row_sql;  // the locked counter, read back
  };
  a_.Execute("INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [表示順]) VALUES ('大会記録', 1)");
  const Case cases[] = {
      {"C1000001", Mod0130::kCompetitorMasterTable,
       "SELECT [更新回数] FROM [マスタ_競技者M名称] WHERE [ID] = 1"},
      {"C6000002", Mod0130::kTimeTableCounterTable,
       "SELECT [更新回数] FROM [マスタ_タイムテーブル更新回数] WHERE [ID] = 2"},
      {"C8000000", Mod0130::kTimeTableCounterTable,
       "SELECT [更新回数] FROM [マスタ_タイムテーブル更新回数] WHERE [ID] = 0"},
      {"C7000001", Mod0130::kMeetRecordMasterTable,
       "SELECT [更新回数] FROM [マスタ_大会記録ヘッダ] WHERE [ID] = 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(Mod0130::Lock_Set(a_, c.key, c.table, Mod0130::kCounterColumn, lock_a_));
    EXPECT_EQ(Mod0130::Lock_Check(a_, lock_a_), kLockSaved);
    EXPECT_EQ(a_.QueryInt(c.row_sql), 1);
  }
  EXPECT_EQ(a_.QueryInt("SELECT SUM([更新回数]) FROM [マスタ_タイムテーブル更新回数]"), 2);
}

TEST_F(UpdateCountersTest, EmptyNodeKeyRemembersZeroAndKeepsTheLockedRow) {
  a_.Execute("UPDATE [マスタ_実施競技_更新回数] SET [記録更新回数0] = 0 WHERE [ID] = ?", kEvent);
  ASSERT_TRUE(
      Mod0130::Lock_Set(a_, kEventKey, Mod0130::kEventCounterTable, "記録更新回数0", lock_a_));
  EXPECT_EQ(Mod0130::Lock_Check(a_, lock_a_), kLockSaved);
  ASSERT_TRUE(Mod0130::Lock_Set(a_, "", "", "", lock_a_));
  EXPECT_EQ(lock_a_.LockCounterValue, 0);
  EXPECT_EQ(Mod0130::Lock_Check(a_, lock_a_), kLockChanged);  // still the event's row, now at 1
}

TEST_F(UpdateCountersTest, FailedLockSetGoesToTheHandlerAndNoLaterCheckLetsTheCallerWrite) {
  struct Case {
    const char* name;
    const char* key;
    const char* table;
    const char* counter;
  };
  const Case cases[] = {
      {"missing row", "C4000099", Mod0130::kEventCounterTable, "記録更新回数0"},
      {"not a lock counter", kEventKey, "マスタ_エントリー", "ナンバー"},
      {"name smuggled into the table", kEventKey, "マスタ_実施競技_更新回数] SET x=1; --",
       "記録更新回数0"},
      {"key without a number", "C4abc", Mod0130::kEventCounterTable, "記録更新回数0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(
        Mod0130::Lock_Set(a_, kEventKey, Mod0130::kEventCounterTable, "記録更新回数0", lock_a_));
    prompter_.error_boxes.clear();
    prompter_.error_box_answers = {Mod0070::kLeave};
    EXPECT_FALSE(Mod0130::Lock_Set(a_, c.key, c.table, c.counter, lock_a_));
    ASSERT_EQ(prompter_.error_boxes.size(), 1u);
    EXPECT_NE(prompter_.error_boxes[0].find("\r\nMod0130.Lock_Check\r\n"), std::string::npos);

    // Whatever the check meets now, it must not tell the caller to write.
    prompter_.error_box_answers = {Mod0070::kLeave};
    EXPECT_NE(Mod0130::Lock_Check(a_, lock_a_), kLockSaved);
    EXPECT_EQ(Counter("記録更新回数0"), 5);
  }
}

TEST_F(UpdateCountersTest, CheckWithoutAnyLockNeverAllowsTheWrite) {
  for (int answer : {Mod0070::kLeave, Mod0070::kContinue}) {
    prompter_.error_box_answers = {answer};
    // Its own failure: never taken for another user's change.
    EXPECT_EQ(Mod0130::Lock_Check(a_, lock_a_), Mod0130::kLockFailed);
  }
  EXPECT_EQ(prompter_.error_boxes.size(), 2u);
}

// Two programs checking the same counter as fast as they can: every pass must be a distinct
// raise of the counter, or two users would both have been allowed to write over each other.
TEST_F(UpdateCountersTest, TwoProcessesNeverBothPassOnOneCounterValue) {
  constexpr int kChecks = 150;
  a_.Close();
  b_.Close();
  int pipes[2][2];
  pid_t pids[2];
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(pipe(pipes[p]), 0);
    pids[p] = fork();
    ASSERT_GE(pids[p], 0);
    if (pids[p] == 0) {
      int passed = 0;
      try {
        Database db(path_);
        db.SetBusyTimeout(20000);
        Mod0130::Lock lock;
        if (!Mod0130::Lock_Set(db, kEventKey, Mod0130::kEventCounterTable, "記録更新回数0", lock)) {
          _exit(2);
        }
        for (int i = 0; i < kChecks; ++i) {
          if (Mod0130::Lock_Check(db, lock) == kLockSaved) {
            ++passed;
          } else if (!Mod0130::Lock_Set(db, kEventKey, Mod0130::kEventCounterTable, "記録更新回数0",
                                        lock)) {
            _exit(2);
          }
        }
      } catch (...) {
        _exit(3);
      }
      if (write(pipes[p][1], &passed, sizeof passed) != sizeof passed) _exit(4);
      _exit(0);
    }
    close(pipes[p][1]);
  }
  int total = 0;
  for (int p = 0; p < 2; ++p) {
    int status = 0;
    ASSERT_EQ(waitpid(pids[p], &status, 0), pids[p]);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    int passed = 0;
    ASSERT_EQ(read(pipes[p][0], &passed, sizeof passed), static_cast<ssize_t>(sizeof passed));
    close(pipes[p][0]);
    EXPECT_GT(passed, 0);
    total += passed;
  }
  Database check(path_);
  EXPECT_EQ(check.QueryInt("SELECT [記録更新回数0] FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?",
                           kEvent),
            5 + total);
}

}  // namespace
}  // namespace ryvale
