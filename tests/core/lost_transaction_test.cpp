// A write that fails with a full disk or an I/O error ends its whole transaction: nothing of the
// writer is left stored, no step inside it runs again alone, 再試行 runs the writer from its start
// and anything else leaves the file as it was; the box says what happened and what to do.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/transaction_lost.h"
#include "support/failed_write_words.h"
#include "support/failing_writes.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

class LostTransaction : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path();
    saved_schema_ = SchemaVersion;
    SchemaVersion = schema::kCurrentSchemaDate;
    // A meet: the journal a failed COMMIT leaves is judged as a meet's before it is played.
    schema::CreateTemplateFile(dir_.path() / "t.qrl");
    db_ = Database(dir_.path() / "t.qrl");
    // A small page cache spills into the file inside the transaction, so that writes fail there
    // as well as at COMMIT.
    db_.ExecScript(
        "PRAGMA cache_size = 2; CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"
        " CREATE TABLE n (k INTEGER PRIMARY KEY, c INTEGER); INSERT INTO n VALUES (1, 0);");
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
    SchemaVersion = saved_schema_;
  }

  // A writer of the program's shape: its rows each in a traced step of their own, a nested
  // transaction, a counter raised last.
  bool Save() {
    return Traced("Test.Save", false, [&] {
      Transaction tx(db_);
      for (int i = 0; i < 6; ++i) {
        TracedVoid("Test.Row", [&] {
          db_.Execute("INSERT INTO t (v) VALUES (?)",
                      std::string(1500, static_cast<char>('a' + i)));
        });
      }
      {
        Transaction inner(db_);
        db_.Execute("UPDATE t SET v = v || 'x' WHERE id % 2 = 0");
        inner.Commit();
      }
      db_.Execute("UPDATE n SET c = c + 1");
      tx.Commit();
      return true;
    });
  }

  // `write` run with each of its `count` writes failing once in turn, full disk and I/O error,
  // the box answered 再試行 and 中止, the tables first reset by `reset`; `judge` is given what it
  // returned.
  void EachFailure(int count, const char* reset, const std::function<bool()>& write,
                   const std::function<void(test::WriteFault, int answer, bool done)>& judge) {
    for (const test::WriteFault fault : {test::WriteFault::kDiskFull, test::WriteFault::kIoError}) {
      for (const int answer : {Mod0070::kRetry, Mod0070::kLeave}) {
        for (int k = 1; k <= count; ++k) {
          SCOPED_TRACE("write " + std::to_string(k) +
                       (answer == Mod0070::kRetry ? " 再試行" : " 中止") +
                       (fault == test::WriteFault::kDiskFull ? " full" : " I/O"));
          db_.ExecScript(reset);
          prompter_.error_boxes.clear();
          prompter_.error_box_answers = {answer};
          writes_.Arm(k, fault);
          const bool done = write();
          writes_.Disarm();
          ASSERT_TRUE(writes_.failed());
          judge(fault, answer, done);
        }
      }
    }
  }

  // The stored rows, as one text.
  std::string Stored() {
    std::string out;
    Statement st = db_.Prepare("SELECT id, length(v), substr(v, -1) FROM t ORDER BY id");
    while (st.Step()) out += st.Text(0) + ":" + st.Text(1) + st.Text(2) + " ";
    return out + "c=" + std::to_string(db_.QueryInt("SELECT c FROM n").value_or(-1));
  }

  test::TempDir dir_;
  test::FailingWrites writes_;  // before the open: the file goes through it
  test::ScriptedPrompter prompter_;
  Database db_;
  std::filesystem::path saved_folder_;
  std::string saved_schema_;
};

TEST_F(LostTransaction, EveryWriteFailingOnceLeavesTheWriterWholeOrNotAtAll) {
  const std::string before = Stored();
  writes_.Arm(0, test::WriteFault::kDiskFull);
  ASSERT_TRUE(Save());
  writes_.Disarm();
  const int count = writes_.writes();
  ASSERT_GT(count, 6);
  const std::string whole = Stored();
  ASSERT_NE(whole, before);

  EachFailure(
      count, "DELETE FROM t; UPDATE n SET c = 0;", [&] { return Save(); },
      [&](test::WriteFault fault, int answer, bool saved) {
        EXPECT_FALSE(TransactionOpen(db_));
        EXPECT_FALSE(db_.InTransaction());
        ASSERT_EQ(prompter_.error_boxes.size(), 1u);
        const std::string& box = prompter_.error_boxes[0];
        EXPECT_EQ(box.rfind(test::FailedSaveWords(fault), 0), 0u) << box;
        EXPECT_EQ(box.find("no transaction is active"), std::string::npos) << box;
        EXPECT_EQ(box.find("no such savepoint"), std::string::npos) << box;
        EXPECT_EQ(saved, answer == Mod0070::kRetry);
        EXPECT_EQ(Stored(), answer == Mod0070::kRetry ? whole : before);
      });
}

// A writer that takes the failure for its own and goes on: nothing it runs afterwards reaches the
// file, nor commits on its own, until its transaction is over; the next one writes as ever.
TEST_F(LostTransaction, NothingRunsAfterItUntilTheTransactionIsOver) {
  writes_.Arm(0, test::WriteFault::kIoError);
  {
    Transaction tx(db_);
    db_.Execute("INSERT INTO t (v) VALUES ('counted')");
    tx.Commit();
  }
  const int count = writes_.writes();
  db_.ExecScript("DELETE FROM t");
  for (int k = 1; k <= count; ++k) {
    SCOPED_TRACE("write " + std::to_string(k));
    writes_.Arm(k, test::WriteFault::kIoError);
    bool lost = false;
    {
      Transaction tx(db_);
      try {
        db_.Execute("INSERT INTO t (v) VALUES ('first')");
        tx.Commit();
      } catch (const TransactionLost& e) {
        lost = true;
        EXPECT_TRUE(e.Unwinding());
        EXPECT_THROW(db_.Execute("INSERT INTO t (v) VALUES ('after')"), TransactionLost);
        EXPECT_THROW(Transaction nested(db_), TransactionLost);
        EXPECT_THROW(tx.Commit(), TransactionLost);
      }
    }
    writes_.Disarm();
    ASSERT_TRUE(lost);
    EXPECT_FALSE(TransactionOpen(db_));
    EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM t"), 0);
    Transaction tx(db_);
    db_.Execute("INSERT INTO t (v) VALUES ('next')");
    tx.Commit();
    EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM t"), 1);
    db_.ExecScript("DELETE FROM t");
  }
}

// A write outside any transaction, as the lock's check raises its counter (one statement, in a
// traced step of its own): SQLite applies nothing of a statement that failed, so it is run again
// whole. A full disk asks (再試行 raises the counter once, 中止 not at all); a write the disk did
// not take is tried again unasked, on the connection rebuilt, and raises it once.
TEST_F(LostTransaction, AStatementOutsideATransactionIsRunAgainWhole) {
  auto raise = [&] {
    return Traced("Test.Raise", false,
                  [&] { return db_.Execute("UPDATE n SET c = c + 1 WHERE c = 0") == 1; });
  };
  writes_.Arm(0, test::WriteFault::kDiskFull);
  ASSERT_TRUE(raise());
  writes_.Disarm();
  const int count = writes_.writes();
  ASSERT_GT(count, 0);
  EachFailure(count, "UPDATE n SET c = 0", raise,
              [&](test::WriteFault fault, int answer, bool raised) {
                const bool asked = fault == test::WriteFault::kDiskFull;
                ASSERT_EQ(prompter_.error_boxes.size(), asked ? 1u : 0u);
                if (asked) {
                  EXPECT_EQ(prompter_.error_boxes[0].rfind(test::FailedSaveWords(fault), 0), 0u)
                      << prompter_.error_boxes[0];
                }
                const bool once = !asked || answer == Mod0070::kRetry;
                EXPECT_EQ(raised, once);
                EXPECT_EQ(db_.QueryInt("SELECT c FROM n"), once ? 1 : 0);
              });
}

}  // namespace
}  // namespace ryvale
