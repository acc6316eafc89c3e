#include "core/database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace ryvale {
namespace {

TEST(JetCollation, OrdersAsciiWithoutCaseAndJapaneseByCp932Code) {
  Database db(":memory:", Database::Mode::kCreate);
  db.ExecScript("CREATE TABLE t (s TEXT COLLATE JET)");
  for (const char* s : {"出場", "欠場", "b", "A", "ｱ", "a", "B"}) db.Execute("INSERT INTO t VALUES (?)", s);
  auto st = db.Prepare("SELECT s FROM t ORDER BY s, rowid");
  std::vector<std::string> got;
  while (st.Step()) got.push_back(st.Text(0));
  // "欠場" (8C87) sorts before "出場" (8F6F); half-width "ｱ" (B1) after lead bytes below A0.
  EXPECT_EQ(got, (std::vector<std::string>{"A", "a", "b", "B", "欠場", "出場", "ｱ"}));
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM t WHERE s='a'"), 2);
}

TEST(Database, TwoConnectionsSeeEachOthersCommitsAndBusyIsTransient) {
  test::TempDir dir;
  auto path = dir.path() / "two.qrl";
  Database a(path, Database::Mode::kCreate);
  a.ExecScript("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, v INTEGER)");
  Database b(path);
  b.SetBusyTimeout(50);
  {
    Transaction tx(a);
    a.Execute("INSERT INTO t (v) VALUES (?)", 7);
    try {
      b.Execute("INSERT INTO t (v) VALUES (?)", 8);
      FAIL() << "the second writer must be refused while the first holds the lock";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.transient());
      EXPECT_EQ(e.number(), errnum::kDbLocked);
    }
    tx.Commit();
  }
  EXPECT_EQ(b.QueryInt("SELECT v FROM t"), 7);
}

TEST(Database, TransactionRollsBackUnlessCommittedAndNestsThroughSavepoints) {
  Database db(":memory:", Database::Mode::kCreate);
  db.ExecScript("CREATE TABLE t (v INTEGER)");
  {
    Transaction outer(db);
    db.Execute("INSERT INTO t VALUES (1)");
    {
      Transaction inner(db);
      db.Execute("INSERT INTO t VALUES (2)");
    }  // inner rolled back
    outer.Commit();
  }
  { Transaction dropped(db); db.Execute("INSERT INTO t VALUES (3)"); }
  EXPECT_EQ(db.QueryInt("SELECT group_concat(v) FROM t"), 1);
}

TEST(Database, BeforeCommitRunsInTheFirstOutermostTransactionThatChangedRows) {
  Database db(":memory:", Database::Mode::kCreate);
  db.ExecScript("CREATE TABLE t (v INTEGER); CREATE TABLE counter (n INTEGER); "
                "INSERT INTO counter VALUES (0)");
  const auto raise_if = [&db](bool keep) {
    return [&db, keep] {
      db.Execute("UPDATE counter SET n = n + 1");
      return keep;
    };
  };
  const auto state = [&db] {
    return std::to_string(db.QueryInt("SELECT COUNT(*) FROM t").value_or(-1)) + "/" +
           std::to_string(db.QueryInt("SELECT n FROM counter").value_or(-1));
  };
  db.SetBeforeCommit(raise_if(true));
  { Transaction nothing(db); nothing.Commit(); }  // changed nothing: leaves the check for the next
  EXPECT_TRUE(db.HasBeforeCommit());
  {
    Transaction outer(db);
    {
      Transaction inner(db);
      db.Execute("INSERT INTO t VALUES (1)");
      inner.Commit();  // a savepoint: not the commit
    }
    EXPECT_TRUE(db.HasBeforeCommit());
    outer.Commit();
  }
  EXPECT_FALSE(db.HasBeforeCommit());
  EXPECT_EQ(state(), "1/1");
  // A check that answers false rolls back what it wrote with the rest.
  db.SetBeforeCommit(raise_if(false));
  { Transaction tx(db); db.Execute("INSERT INTO t VALUES (2)"); tx.Commit(); }
  EXPECT_EQ(state(), "1/1");
  EXPECT_FALSE(db.InTransaction());
}

TEST(Database, NotADatabaseIsAClearErrorNotACrash) {
  test::TempDir dir;
  auto path = dir.path() / "junk.qrl";
  { std::FILE* f = std::fopen(path.c_str(), "wb"); std::fputs("this is not a database at all, just text........", f); std::fclose(f); }
  try {
    Database db(path);
    db.QueryInt("SELECT COUNT(*) FROM sqlite_master");
    FAIL();
  } catch (const DbError& e) {
    EXPECT_EQ(e.number(), errnum::kDbConnection);
  }
}

}  // namespace
}  // namespace ryvale
