#pragma once
// The competition database: an SQLite file behind a small RAII wrapper.
//
// Every connection registers the JET collation (ASCII letters without case, Japanese text in
// CP932 code order), sets a busy timeout, keeps the rollback journal (WAL does not work on shared
// folders) and enforces foreign keys. Values always travel as bound parameters. No connection
// runs a trigger or a view stored in a file, nor a function of the file's schema that is not
// harmless, and every connection reaches the disk through the journal guard
// (core/journal_guard.h), which plays no hot journal the open would refuse. A connection that may
// write a meet makes the program's own TEMP triggers that mark the rounds a write touches
// (core/round_marks.h), which its outermost commit settles.
//
// A connection keeps the statements it prepared, by their SQL text: Prepare and the query helpers
// hand out a kept statement when one of that text is free, and a statement goes back, reset and
// its parameters cleared, when its handle is destroyed. A statement still in use is never handed
// out twice (a nested query of the same text gets one of its own).

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/error.h"

namespace ryvale {

namespace round_marks::detail {
struct Connection;
}  // namespace round_marks::detail

// A failed SQLite call. number() is the error number the central handler acts on:
// BUSY and LOCKED are the transient group (retried silently), CANTOPEN, IOERR and NOTADB the
// connection group, everything else goes to the error box.
class DbError : public Error {
 public:
  DbError(int sqlite_code, const std::string& text);
  // The failure of a read or write that met a hot journal the judgement refused to play
  // (core/journal_guard.h): the file and the journal are as they were. `text` is the operator's
  // message naming the journal; it goes to the error box, never retried unasked.
  static DbError JournalRefused(const std::string& why, const std::string& text);
  int sqlite_code() const { return sqlite_code_; }
  bool transient() const;
  // Why the judgement refused the journal this read or write met; nullopt for any other failure.
  const std::optional<std::string>& journal_refusal() const { return journal_refusal_; }

 private:
  DbError(int sqlite_code, int32_t number, const std::string& text);
  int sqlite_code_;
  std::optional<std::string> journal_refusal_;
};

// NULL, a 64-bit integer, a double or UTF-8 text.
using DbValue = std::variant<std::monostate, int64_t, double, std::string>;

inline constexpr std::monostate kNull{};

namespace detail {
class StatementPool;
struct PooledStatement;
}  // namespace detail

class Statement {
 public:
  Statement() = default;
  // A statement of its own, finalized with its handle; Database::Prepare hands out kept ones.
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& o) noexcept;
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1.
  Statement& Bind(int index, std::monostate);
  Statement& BindInt64(int index, int64_t v);
  Statement& Bind(int index, int v) { return BindInt64(index, v); }
  Statement& Bind(int index, long v) { return BindInt64(index, v); }
  Statement& Bind(int index, long long v) { return BindInt64(index, v); }
  Statement& Bind(int index, unsigned v) { return BindInt64(index, v); }
  Statement& Bind(int index, bool v) { return BindInt64(index, v ? 1 : 0); }
  Statement& Bind(int index, double v);
  Statement& Bind(int index, std::string_view v);
  Statement& Bind(int index, const std::string& v) { return Bind(index, std::string_view(v)); }
  Statement& Bind(int index, const char* v) { return Bind(index, std::string_view(v)); }
  Statement& Bind(int index, const DbValue& v);
  template <typename T>
  Statement& Bind(int index, const std::optional<T>& v) {
    if (v) return Bind(index, *v);
    return Bind(index, kNull);
  }
  // Binds the arguments to parameters 1..n.
  template <typename... Args>
  Statement& BindAll(const Args&... args) {
    int i = 0;
    (Bind(++i, args), ...);
    return *this;
  }

  // Runs one step; true while a row is available.
  bool Step();
  // Runs to completion; returns the number of changed rows.
  int Run();
  void Reset();

  int ColumnCount() const;
  std::string ColumnName(int col) const;
  // Index of the named column (case-insensitive for ASCII); -1 when absent.
  int ColumnIndex(std::string_view name) const;

  bool IsNull(int col) const;
  int64_t Int64(int col) const;
  int Int(int col) const { return static_cast<int>(Int64(col)); }
  double Double(int col) const;
  std::string Text(int col) const;  // NULL reads as ""
  std::optional<int64_t> OptInt64(int col) const;
  std::optional<std::string> OptText(int col) const;
  DbValue Value(int col) const;

  // Same, by column name (throws when the column does not exist).
  bool IsNull(std::string_view name) const { return IsNull(Col(name)); }
  int64_t Int64(std::string_view name) const { return Int64(Col(name)); }
  int Int(std::string_view name) const { return Int(Col(name)); }
  double Double(std::string_view name) const { return Double(Col(name)); }
  std::string Text(std::string_view name) const { return Text(Col(name)); }
  std::optional<int64_t> OptInt64(std::string_view name) const { return OptInt64(Col(name)); }
  std::optional<std::string> OptText(std::string_view name) const { return OptText(Col(name)); }
  DbValue Value(std::string_view name) const { return Value(Col(name)); }

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  friend class Database;
  Statement(std::shared_ptr<detail::StatementPool> pool, detail::PooledStatement* slot,
            sqlite3* db);
  // Gives the statement back to its connection, or finalizes one of its own.
  void Release() noexcept;
  int Col(std::string_view name) const;
  void Check(int rc) const;
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
  std::shared_ptr<detail::StatementPool> pool_;  // set for a kept statement
  detail::PooledStatement* slot_ = nullptr;
};

class Database {
 public:
  // kInspect: read-only, for looking at a file that may be refused; nothing is written to the
  // file nor beside it. A file whose header says WAL and that has no WAL file beside it is read
  // as it stands, without the shared-memory and WAL files a reader would otherwise create.
  enum class Mode { kReadWrite, kReadOnly, kCreate, kInspect };

  Database() = default;
  // Opens the file; kCreate makes it when missing. Throws DbError.
  explicit Database(const std::filesystem::path& path, Mode mode = Mode::kReadWrite);
  ~Database();
  Database(Database&& o) noexcept;
  Database& operator=(Database&& o) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool IsOpen() const { return db_ != nullptr; }
  // The file was opened for reading only (SQLite falls back to that for a file it cannot write).
  bool ReadOnly() const;
  void Close();
  const std::filesystem::path& path() const { return path_; }

  // Runs SQL text without parameters (schema, pragmas); several statements allowed.
  void ExecScript(std::string_view sql);
  Statement Prepare(std::string_view sql) const;
  // Prepares, binds and runs one statement; returns the number of changed rows.
  template <typename... Args>
  int Execute(std::string_view sql, const Args&... args) {
    Statement st = Prepare(sql);
    st.BindAll(args...);
    return st.Run();
  }
  // First column of the first row, or nullopt when there is no row or it is NULL.
  template <typename... Args>
  std::optional<int64_t> QueryInt(std::string_view sql, const Args&... args) const {
    Statement st = Prepare(sql);
    st.BindAll(args...);
    if (!st.Step()) return std::nullopt;
    return st.OptInt64(0);
  }
  template <typename... Args>
  std::optional<std::string> QueryText(std::string_view sql, const Args&... args) const {
    Statement st = Prepare(sql);
    st.BindAll(args...);
    if (!st.Step()) return std::nullopt;
    return st.OptText(0);
  }

  int64_t LastInsertId() const;
  int Changes() const;
  bool InTransaction() const;
  bool TableExists(std::string_view table) const;
  bool ColumnExists(std::string_view table, std::string_view column) const;

  // A check the next outermost Transaction that changed rows runs as it commits, inside it: true
  // commits, false rolls back instead. A transaction that changed nothing leaves it for the next;
  // ClearBeforeCommit drops it unrun.
  void SetBeforeCommit(std::function<bool()> check) { before_commit_ = std::move(check); }
  void ClearBeforeCommit() { before_commit_ = nullptr; }
  std::function<bool()> TakeBeforeCommit() { return std::exchange(before_commit_, nullptr); }
  bool HasBeforeCommit() const { return static_cast<bool>(before_commit_); }

  // Milliseconds a statement waits for another connection's lock before SQLITE_BUSY.
  void SetBusyTimeout(int ms);
  static constexpr int kDefaultBusyTimeoutMs = 5000;
  // Statements a connection keeps when they are not in use; the least recently used go first.
  static constexpr size_t kPooledStatements = 256;

  sqlite3* handle() const { return db_; }

  // The marking of rounds on this connection (core/round_marks.h); null when it marks none.
  round_marks::detail::Connection* marks() const { return marks_.get(); }
  void set_marks(std::shared_ptr<round_marks::detail::Connection> marks);
  // The marking is made before the connection's first transaction (the open reads nothing of
  // the file); one that cannot read the file yet, or finds no table of a meet in it yet, tries
  // again before the next. A connection to a file that is no meet is left without.
  void MakeOwedMarks();
  void MarkAgainLater() { marks_owed_ = true; }

 private:
  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
  // Shared with the statements handed out, so that one destroyed after a move or after the
  // connection closed still finds where it goes.
  std::shared_ptr<detail::StatementPool> pool_;
  std::function<bool()> before_commit_;
  std::shared_ptr<round_marks::detail::Connection> marks_;
  bool marks_owed_ = false;
};

// BEGIN IMMEDIATE on construction (the write lock is taken at once, so two writers never
// deadlock half-way); rolls back unless Commit() was called. The outermost Commit settles the
// rounds the transaction marked before its COMMIT (core/round_marks.h). Nested use joins the outer
// transaction through a savepoint. With another file attached, each file's write lock is taken
// at its first write instead, so that a transaction writing one file commits as a write of that
// file alone (no transaction of the program writes several files).
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();
  void Rollback();

 private:
  Database& db_;
  bool nested_ = false;
  bool done_ = false;
  int64_t changes_at_begin_ = 0;
  std::string savepoint_;
};

// Registers the JET collation on a connection (done by Database itself; exposed for tests).
void RegisterJetCollation(sqlite3* db);

}  // namespace ryvale
