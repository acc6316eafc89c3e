// The prepared statements a connection keeps: what Prepare and the query helpers hand out again,
// what they never share, and what a kept statement must never hold on to.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/round_marks.h"
#include "core/schema.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

// The statements the connection holds, all or those of one SQL text.
int StatementsOf(const Database& db, std::string_view sql = {}) {
  int n = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s;
       s = sqlite3_next_stmt(db.handle(), s)) {
    if (sql.empty() || sqlite3_sql(s) == sql) ++n;
  }
  return n;
}

class StatementPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.ExecScript("CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER)");
    Transaction tx(db_);
    for (int i = 1; i <= 5; ++i) db_.Execute("INSERT INTO t (v) VALUES (?)", i * 10);
    tx.Commit();
  }
  test::TempDir dir_;
  std::filesystem::path path_ = dir_.path() / "pool.qrl";
  Database db_{path_, Database::Mode::kCreate};
};

TEST_F(StatementPoolTest, PrepareAndTheHelpersPrepareEachTextOnce) {
  constexpr const char* kSelect = "SELECT v FROM t WHERE id = ?";
  sqlite3_stmt* first = nullptr;
  {
    Statement st = db_.Prepare(kSelect);
    first = st.handle();
    st.BindAll(2);
    ASSERT_TRUE(st.Step());  // left on its row
    EXPECT_EQ(st.Int(0), 20);
  }
  {
    // The same statement again, reset, its parameter cleared: an unbound id matches nothing.
    Statement st = db_.Prepare(kSelect);
    EXPECT_EQ(st.handle(), first);
    EXPECT_FALSE(st.Step());
    st.Reset();
    st.BindAll(3);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int(0), 30);
  }
  for (int i = 0; i < 100; ++i) {
    const int k = i % 5;
    EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM t WHERE v > ?", k * 10), 5 - k);
    EXPECT_TRUE(db_.QueryText("SELECT group_concat(v) FROM t WHERE id <= ?", 2));
    EXPECT_EQ(db_.Execute("UPDATE t SET v = v WHERE id = ?", i % 5 + 1), 1);
  }
  EXPECT_EQ(StatementsOf(db_, kSelect), 1);
  EXPECT_EQ(StatementsOf(db_, "SELECT COUNT(*) FROM t WHERE v > ?"), 1);
  EXPECT_EQ(StatementsOf(db_, "SELECT group_concat(v) FROM t WHERE id <= ?"), 1);
  EXPECT_EQ(StatementsOf(db_, "UPDATE t SET v = v WHERE id = ?"), 1);
}

// Long texts built one after the other in one buffer, of one length, each differing from the
// others in a few bytes amid its words: each runs its own statement, kept once.
TEST_F(StatementPoolTest, LongBuiltTextsAreToldApartWhole) {
  const std::string pad(150, ' ');
  std::string sql;
  sql.reserve(512);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 100; i < 140; ++i) {
      sql.assign("SELECT v +").append(pad).append(std::to_string(i)).append(pad);
      sql.append(" FROM t WHERE id = ?");
      EXPECT_EQ(db_.QueryInt(sql, 1), 10 + i) << sql.size();
    }
  }
  for (int i = 100; i < 140; ++i) {
    EXPECT_EQ(
        StatementsOf(db_, "SELECT v +" + pad + std::to_string(i) + pad + " FROM t WHERE id = ?"),
        1);
  }
}

TEST_F(StatementPoolTest, AStatementInUseIsNeverHandedOutAgain) {
  constexpr const char* kRows = "SELECT id FROM t WHERE id >= ? ORDER BY id";
  std::vector<std::string> pairs;
  sqlite3_stmt* outer_handle = nullptr;
  {
    Statement outer = db_.Prepare(kRows);
    outer_handle = outer.handle();
    outer.BindAll(4);
    while (outer.Step()) {
      // The same text inside the loop: a statement of its own, the outer one keeps its rows.
      Statement inner = db_.Prepare(kRows);
      EXPECT_NE(inner.handle(), outer_handle);
      inner.BindAll(outer.Int(0));
      while (inner.Step()) pairs.push_back(outer.Text(0) + "-" + inner.Text(0));
      // A handle moved on is still in use.
      Statement moved = std::move(inner);
      EXPECT_NE(db_.Prepare(kRows).handle(), moved.handle());
    }
  }
  EXPECT_EQ(pairs, (std::vector<std::string>{"4-4", "4-5", "5-5"}));
  // Both (and the one prepared beside the moved handle) went back; nested use again takes them.
  const int kept = StatementsOf(db_, kRows);
  EXPECT_GE(kept, 2);
  {
    Statement a = db_.Prepare(kRows);
    Statement b = db_.Prepare(kRows);
    EXPECT_NE(a.handle(), b.handle());
  }
  EXPECT_EQ(StatementsOf(db_, kRows), kept);
}

TEST_F(StatementPoolTest, AKeptStatementHoldsNoLock) {
  Database other(path_);
  other.SetBusyTimeout(0);
  // Ways of leaving a read half-way; after each, the other connection may take the file whole.
  const std::vector<std::pair<const char*, std::function<void()>>> reads = {
      {"a loop left on a row",
       [&] {
         Statement st = db_.Prepare("SELECT id FROM t ORDER BY id");
         ASSERT_TRUE(st.Step());
       }},
      {"the first row of a query", [&] { db_.QueryInt("SELECT id FROM t ORDER BY id"); }},
      {"the first text of a query", [&] { db_.QueryText("SELECT v FROM t ORDER BY id"); }},
  };
  for (const auto& [how, read] : reads) {
    SCOPED_TRACE(how);
    for (int twice = 0; twice < 2; ++twice) {  // a fresh statement, then a kept one
      read();
      EXPECT_NO_THROW(other.ExecScript("BEGIN EXCLUSIVE; ROLLBACK"));
    }
  }
  EXPECT_GT(StatementsOf(db_), 0);
  // Nor does it keep a table of its own connection busy.
  EXPECT_NO_THROW(db_.ExecScript("DROP TABLE t"));
}

TEST_F(StatementPoolTest, KeptStatementsFollowSchemaChangesOfEitherConnection) {
  constexpr const char* kAll = "SELECT * FROM t ORDER BY id";
  auto columns = [&] {
    Statement st = db_.Prepare(kAll);
    if (!st.Step()) return -1;
    return st.ColumnCount();
  };
  ASSERT_EQ(columns(), 2);
  Database other(path_);
  other.ExecScript("ALTER TABLE t ADD COLUMN w TEXT");
  EXPECT_EQ(columns(), 3);
  db_.ExecScript("ALTER TABLE t ADD COLUMN x TEXT");
  EXPECT_EQ(columns(), 4);
  EXPECT_EQ(StatementsOf(db_, kAll), 1);

  // A dropped table is an error of the statement, and the text works again once it is back.
  for (Database* dropper : {&other, &db_}) {
    dropper->ExecScript("DROP TABLE t");
    EXPECT_THROW(columns(), DbError);
    EXPECT_THROW(columns(), DbError);
    dropper->ExecScript("CREATE TABLE t (id INTEGER PRIMARY KEY); INSERT INTO t VALUES (1)");
    EXPECT_EQ(columns(), 1);
    dropper->ExecScript(
        "DROP TABLE t; CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER);"
        " INSERT INTO t VALUES (1, 2)");
    EXPECT_EQ(columns(), 2);
  }

  // An attached database is detached while a statement that read it is kept.
  db_.ExecScript("ATTACH ':memory:' AS aux; CREATE TABLE aux.u (a); INSERT INTO aux.u VALUES (1)");
  EXPECT_EQ(db_.QueryInt("SELECT a FROM aux.u"), 1);
  EXPECT_NO_THROW(db_.ExecScript("DETACH aux"));
  EXPECT_THROW(db_.QueryInt("SELECT a FROM aux.u"), DbError);
}

TEST_F(StatementPoolTest, ThePoolIsBounded) {
  for (size_t i = 0; i < 3 * Database::kPooledStatements; ++i) {
    db_.QueryInt("SELECT " + std::to_string(i));
  }
  EXPECT_LE(StatementsOf(db_), static_cast<int>(Database::kPooledStatements));
  EXPECT_GE(StatementsOf(db_), static_cast<int>(Database::kPooledStatements) / 2);
  // The most recent texts are the ones kept.
  EXPECT_EQ(StatementsOf(db_, "SELECT " + std::to_string(3 * Database::kPooledStatements - 1)), 1);
}

int StatementsAtClose = -1;
int OnClose(unsigned type, void*, void* p, void*) {
  if (type == SQLITE_TRACE_CLOSE) {
    StatementsAtClose = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(static_cast<sqlite3*>(p), nullptr); s;
         s = sqlite3_next_stmt(static_cast<sqlite3*>(p), s)) {
      ++StatementsAtClose;
    }
  }
  return 0;
}

TEST_F(StatementPoolTest, ThePoolMovesWithItsConnectionAndIsFinalizedWhenItCloses) {
  constexpr const char* kSql = "SELECT v FROM t WHERE id = ?";
  sqlite3_stmt* kept = db_.Prepare(kSql).handle();
  Statement held = db_.Prepare("SELECT id FROM t");
  ASSERT_TRUE(held.Step());

  Database moved = std::move(db_);
  EXPECT_EQ(moved.Prepare(kSql).handle(), kept);
  held = Statement();  // goes back to the connection it now belongs to
  EXPECT_EQ(StatementsOf(moved, "SELECT id FROM t"), 1);

  sqlite3_trace_v2(moved.handle(), SQLITE_TRACE_CLOSE, OnClose, nullptr);
  StatementsAtClose = -1;
  moved.Close();
  EXPECT_EQ(StatementsAtClose, 0);

  // A handle that outlives its connection is finalized when it goes.
  {
    Database short_lived(path_);
    Statement outlives = short_lived.Prepare("SELECT COUNT(*) FROM t");
    short_lived.QueryInt("SELECT 1");
    sqlite3_trace_v2(short_lived.handle(), SQLITE_TRACE_CLOSE, OnClose, nullptr);
    StatementsAtClose = -1;
    short_lived.Close();
    EXPECT_EQ(StatementsAtClose, 1);  // only the handle still out
  }
}

// The marking triggers write their marks by a statement the connection keeps: every round a
// transaction touches is marked through it, and it goes with its connection.
TEST_F(StatementPoolTest, TheMarkingsStatementMarksEveryRoundAndGoesWithItsConnection) {
  Database meet(dir_.path() / "meet.qrl", Database::Mode::kCreate);
  schema::CreateTables(meet);
  {
    Transaction tx(meet);
    for (const int event : {1, 2, 3}) {
      meet.Execute(
          "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [記録])"
          " VALUES (?, 1, 1, 1, 1050)",
          event);
    }
    std::vector<std::pair<int32_t, int16_t>> rounds;
    for (const round_marks::Mark& m : round_marks::Marked(meet)) {
      rounds.push_back({m.event_id, m.round});
    }
    EXPECT_EQ(rounds, (std::vector<std::pair<int32_t, int16_t>>{{1, 1}, {2, 1}, {3, 1}}));
    tx.Rollback();
  }
  sqlite3_trace_v2(meet.handle(), SQLITE_TRACE_CLOSE, OnClose, nullptr);
  StatementsAtClose = -1;
  meet.Close();
  EXPECT_EQ(StatementsAtClose, 0);
}

}  // namespace
}  // namespace ryvale
