#include "core/database.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>

#include "core/cp932.h"
#include "core/error.h"
#include "core/journal_guard.h"
#include "core/round_marks.h"
#include "core/transaction_lost.h"

namespace ryvale {

namespace {

int32_t NumberFor(int code) {
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return errnum::kDbLocked;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return errnum::kDbConnection;
    default:
      return errnum::kDbGeneral;
  }
}

std::string Message(sqlite3* db, int rc) {
  const char* m = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  std::string text = m ? m : sqlite3_errstr(rc);
  // SQLite calls a write refused for want of room "database or disk is full" only for ENOSPC: a
  // full quota or a file past its size limit is a "disk I/O error"; the system's words say which.
  if (db && (rc & 0xFF) == SQLITE_IOERR) {
    switch (sqlite3_system_errno(db)) {
      case EDQUOT:
        return text + " (Disk quota exceeded)";
      case EFBIG:
        return text + " (File too large)";
      case ENOSPC:
        return text + " (No space left on device)";
      default:
        break;
    }
  }
  return text;
}

int JetCompare(void*, int la, const void* a, int lb, const void* b) {
  return cp932::CompareJet(std::string_view(static_cast<const char*>(a), la),
                           std::string_view(static_cast<const char*>(b), lb));
}

// The error of a failed call: a read or write refused by the journal guard on this thread
// carries the guard's message instead of SQLite's.
DbError Failure(int rc, const std::string& text) {
  if ((rc & 0xFF) == SQLITE_CANTOPEN) {
    if (std::optional<JournalRefusal> refusal = TakeJournalRefusal()) {
      return DbError::JournalRefused(refusal->why, refusal->message);
    }
  }
  return DbError(rc, text);
}

// The failures after which SQLite may have rolled the whole transaction back: no statement
// journal undoes only the one statement then.
bool EndsTransaction(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace detail {
// The Transactions open on one connection.
struct TransactionState {
  int open = 0;       // Transaction objects not yet committed or rolled back
  bool lost = false;  // SQLite ended the transaction under them
  int code = 0;       // and the failure that ended it
  std::string text;
};
}  // namespace detail

namespace {

using State = std::shared_ptr<detail::TransactionState>;

// By connection; a connection's entry goes when it closes.
std::mutex states_mutex;
std::unordered_map<sqlite3*, State>& States() {
  static std::unordered_map<sqlite3*, State> states;
  return states;
}
// Connections whose transaction is lost: while none is, a statement looks nothing up.
std::atomic<int> lost_connections{0};

State StateOf(sqlite3* db, bool make = false) {
  std::lock_guard<std::mutex> lock(states_mutex);
  auto it = States().find(db);
  if (it != States().end()) return it->second;
  if (!make) return nullptr;
  return States().emplace(db, std::make_shared<detail::TransactionState>()).first->second;
}

// The one place that decides a transaction is lost: a failure inside an open Transaction that
// ended it, or left the connection outside it. What SQLite only began to roll back is rolled back
// here, so that no later statement commits on its own.
[[noreturn]] void Raise(sqlite3* db, int rc, const std::string& text) {
  // A failed statement took back what it wrote, marks included.
  round_marks::detail::Forget();
  const State tx = db ? StateOf(db) : nullptr;
  if (tx && tx->open > 0 && (tx->lost || EndsTransaction(rc) || sqlite3_get_autocommit(db))) {
    if (!tx->lost) {
      tx->lost = true;
      ++lost_connections;
      tx->code = rc;
      tx->text = text;
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    throw TransactionLost(tx->code, tx->text, tx);
  }
  throw Failure(rc, text);
}

// Nothing runs on a connection whose transaction is lost until its Transactions are over.
void RefuseWhileLost(sqlite3* db) {
  if (lost_connections.load(std::memory_order_relaxed) == 0 || !db) return;
  const State tx = StateOf(db);
  if (tx && tx->lost) throw TransactionLost(tx->code, tx->text, tx);
}

// A Transaction over: the connection's transaction is no longer lost once none is open.
void Finished(sqlite3* db) {
  const State tx = StateOf(db);
  if (!tx || tx->open == 0) return;
  if (--tx->open == 0 && tx->lost) {
    // Where SQLite could not roll back at once (a statement of it still running then).
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    tx->lost = false;
    --lost_connections;
  }
}

[[noreturn]] void RaisePrepareError(sqlite3* db, int rc, std::string_view sql) {
  Raise(db, rc, Message(db, rc) + " [" + std::string(sql.substr(0, 200)) + "]");
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace

DbError::DbError(int sqlite_code, const std::string& text)
    : Error(NumberFor(sqlite_code), text), sqlite_code_(sqlite_code) {}

DbError::DbError(int sqlite_code, int32_t number, const std::string& text)
    : Error(number, text), sqlite_code_(sqlite_code) {}

TransactionLost::TransactionLost(int sqlite_code, const std::string& text,
                                 std::shared_ptr<const detail::TransactionState> state)
    : DbError(sqlite_code, text), state_(std::move(state)) {}

bool TransactionLost::Unwinding() const { return state_ && state_->lost && state_->open > 0; }

bool TransactionOpen(const Database& db) {
  const State tx = db.handle() ? StateOf(db.handle()) : nullptr;
  return tx && tx->open > 0;
}

DbError DbError::JournalRefused(const std::string& why, const std::string& text) {
  DbError e(SQLITE_CANTOPEN, errnum::kDbGeneral, text);
  e.journal_refusal_ = why;
  return e;
}

bool DbError::transient() const {
  int c = sqlite_code_ & 0xFF;
  return c == SQLITE_BUSY || c == SQLITE_LOCKED;
}

void RegisterJetCollation(sqlite3* db) {
  int rc = sqlite3_create_collation(db, "JET", SQLITE_UTF8, nullptr, JetCompare);
  if (rc != SQLITE_OK) throw DbError(rc, Message(db, rc));
}

// ---- The statements a connection keeps -------------------------------------------------

namespace detail {

// The pool is asked for a statement at every run, by texts that run to hundreds of bytes: the
// hash reads a long text's length and eight words spread over it, its ends among them. Texts are
// still told apart by comparing them whole, so a built text that matches another at those words
// only shares its bucket (a text's address is no key: a built one may reuse a freed one's).
struct SqlTextHash {
  size_t operator()(std::string_view s) const noexcept {
    constexpr size_t kWord = sizeof(uint64_t);
    constexpr size_t kWords = 8;
    if (s.size() <= kWord * kWords) return std::hash<std::string_view>{}(s);
    uint64_t h = s.size() * 0x9E3779B97F4A7C15ull;
    for (size_t k = 0; k < kWords; ++k) {
      uint64_t w;
      std::memcpy(&w, s.data() + (s.size() - kWord) * k / (kWords - 1), kWord);
      h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
    }
    return static_cast<size_t>(h);
  }
};

struct PooledStatement {
  std::string sql;
  sqlite3_stmt* stmt = nullptr;
  bool in_use = false;
};

class StatementPool {
 public:
  explicit StatementPool(sqlite3* db) : db_(db) {}
  ~StatementPool() {
    for (PooledStatement& s : slots_) sqlite3_finalize(s.stmt);
  }
  StatementPool(const StatementPool&) = delete;
  StatementPool& operator=(const StatementPool&) = delete;

  // A free statement of `sql`, or a new one; nullptr when the text holds no statement.
  PooledStatement* Take(std::string_view sql) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [first, last] = index_.equal_range(sql);
    for (auto it = first; it != last; ++it) {
      Slots::iterator node = it->second;
      if (node->in_use) continue;
      node->in_use = true;
      --idle_;
      slots_.splice(slots_.begin(), slots_, node);
      return &*node;
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) RaisePrepareError(db_, rc, sql);
    if (!stmt) return nullptr;
    slots_.push_front(PooledStatement{std::string(sql), stmt, true});
    index_.emplace(std::string_view(slots_.front().sql), slots_.begin());
    return &slots_.front();
  }

  // Reset and cleared, so that a kept statement holds neither a read of the file nor a value.
  void GiveBack(PooledStatement* slot) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) {
      Drop(slot);
      return;
    }
    sqlite3_reset(slot->stmt);
    sqlite3_clear_bindings(slot->stmt);
    slot->in_use = false;
    ++idle_;
    while (idle_ > Database::kPooledStatements) {
      auto it = slots_.end();
      do {
        --it;
      } while (it->in_use);
      --idle_;
      Drop(&*it);
    }
  }

  // Finalizes the free statements; those still in use follow when their handles go.
  void Close() noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    for (auto it = slots_.begin(); it != slots_.end();) {
      PooledStatement& s = *it++;
      if (!s.in_use) Drop(&s);
    }
    idle_ = 0;
  }

 private:
  using Slots = std::list<PooledStatement>;

  void Drop(PooledStatement* slot) noexcept {
    auto [first, last] = index_.equal_range(slot->sql);
    for (auto it = first; it != last; ++it) {
      if (&*it->second != slot) continue;
      Slots::iterator node = it->second;
      index_.erase(it);
      sqlite3_finalize(node->stmt);
      slots_.erase(node);
      return;
    }
  }

  std::mutex mutex_;
  sqlite3* db_;
  bool closed_ = false;
  Slots slots_;  // the most recently handed out first
  // Keys are views of the texts in slots_.
  std::unordered_multimap<std::string_view, Slots::iterator, SqlTextHash> index_;
  size_t idle_ = 0;
};

}  // namespace detail

// ---- Statement ------------------------------------------------------------------------

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    stmt_ = nullptr;
    RaisePrepareError(db, rc, sql);
  }
}

Statement::Statement(std::shared_ptr<detail::StatementPool> pool, detail::PooledStatement* slot,
                     sqlite3* db)
    : stmt_(slot->stmt), db_(db), pool_(std::move(pool)), slot_(slot) {}

Statement::~Statement() { Release(); }

void Statement::Release() noexcept {
  if (slot_) {
    pool_->GiveBack(slot_);
    slot_ = nullptr;
    pool_.reset();
  } else if (stmt_) {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
}

Statement::Statement(Statement&& o) noexcept
    : stmt_(o.stmt_), db_(o.db_), pool_(std::move(o.pool_)), slot_(o.slot_) {
  o.stmt_ = nullptr;
  o.slot_ = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    Release();
    stmt_ = o.stmt_;
    db_ = o.db_;
    pool_ = std::move(o.pool_);
    slot_ = o.slot_;
    o.stmt_ = nullptr;
    o.slot_ = nullptr;
  }
  return *this;
}

void Statement::Check(int rc) const {
  if (rc != SQLITE_OK) throw DbError(rc, Message(db_, rc));
}

Statement& Statement::Bind(int index, std::monostate) {
  Check(sqlite3_bind_null(stmt_, index));
  return *this;
}
Statement& Statement::BindInt64(int index, int64_t v) {
  Check(sqlite3_bind_int64(stmt_, index, v));
  return *this;
}
Statement& Statement::Bind(int index, double v) {
  Check(sqlite3_bind_double(stmt_, index, v));
  return *this;
}
Statement& Statement::Bind(int index, std::string_view v) {
  Check(sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  return *this;
}
Statement& Statement::Bind(int index, const DbValue& v) {
  std::visit([&](const auto& x) { Bind(index, x); }, v);
  return *this;
}

bool Statement::Step() {
  RefuseWhileLost(db_);
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  std::string msg = Message(db_, rc);
  sqlite3_reset(stmt_);
  Raise(db_, rc, msg);
}

int Statement::Run() {
  while (Step()) {
  }
  return sqlite3_changes(db_);
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::ColumnName(int col) const {
  const char* n = sqlite3_column_name(stmt_, col);
  return n ? n : "";
}

int Statement::ColumnIndex(std::string_view name) const {
  int n = ColumnCount();
  for (int i = 0; i < n; ++i) {
    // The name as SQLite keeps it: no copy per column, rows of wide queries look names up often.
    const char* c = sqlite3_column_name(stmt_, i);
    if (c && EqualsNoCase(std::string_view(c), name)) return i;
  }
  return -1;
}

int Statement::Col(std::string_view name) const {
  int i = ColumnIndex(name);
  if (i < 0) throw DbError(SQLITE_ERROR, "no such column in result: " + std::string(name));
  return i;
}

bool Statement::IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

int64_t Statement::Int64(int col) const { return sqlite3_column_int64(stmt_, col); }

double Statement::Double(int col) const { return sqlite3_column_double(stmt_, col); }

std::string Statement::Text(int col) const {
  const unsigned char* t = sqlite3_column_text(stmt_, col);
  if (!t) return {};
  return std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt_, col));
}

std::optional<int64_t> Statement::OptInt64(int col) const {
  if (IsNull(col)) return std::nullopt;
  return Int64(col);
}

std::optional<std::string> Statement::OptText(int col) const {
  if (IsNull(col)) return std::nullopt;
  return Text(col);
}

DbValue Statement::Value(int col) const {
  switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_NULL:
      return kNull;
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_column_int64(stmt_, col));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt_, col);
    default:
      return Text(col);
  }
}

// ---- Database --------------------------------------------------------------------------

namespace {

// True when the file's header says WAL (read and write version bytes 2) and no WAL file lies
// beside it: there is nothing to read from one, and a reader would create it.
bool WalHeaderWithoutLog(const std::filesystem::path& path) {
  unsigned char header[20] = {};
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    const size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (n < sizeof header) return false;
  } else {
    return false;
  }
  if (header[18] != 2 && header[19] != 2) return false;
  std::error_code ec;
  return !std::filesystem::exists(path.string() + "-wal", ec);
}

// SQLite counts every allocation it makes under a lock of its own for sqlite3_memory_used, which
// the program never asks: a row write that runs the marking triggers makes dozens. Set before
// SQLite starts; where something started it first, it keeps counting.
bool MemoryCountedOff() {
  static const bool off = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  return off;
}

// The URI of a kInspect connection; every byte outside the unreserved set is %-escaped, so that
// "?", "#" and "%" in a file name stay part of the name.
std::string InspectUri(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path.string()) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '/') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  uri += WalHeaderWithoutLog(path) ? "?immutable=1" : "?mode=ro";
  return uri;
}

}  // namespace

Database::Database(const std::filesystem::path& path, Mode mode) : path_(path) {
  MemoryCountedOff();
  int flags = SQLITE_OPEN_FULLMUTEX;
  std::string name = path.string();
  switch (mode) {
    case Mode::kReadOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
    case Mode::kInspect:
      flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
      name = InspectUri(path);
      break;
    case Mode::kReadWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case Mode::kCreate:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      break;
  }
  int rc = sqlite3_open_v2(name.c_str(), &db_, flags, GuardedVfsName());
  if (rc != SQLITE_OK) {
    std::string msg = Message(db_, rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError(rc, msg + ": " + path.string());
  }
  sqlite3_extended_result_codes(db_, 0);
  // Nothing a file holds runs: the program keeps no trigger or view in a file, and one a file
  // brings (made by another program, or put back by a journal) could delete at every save.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  pool_ = std::make_shared<detail::StatementPool>(db_);
  try {
    RegisterJetCollation(db_);
    SetBusyTimeout(kDefaultBusyTimeoutMs);
    ExecScript("PRAGMA foreign_keys=ON;");
    if (mode == Mode::kReadWrite || mode == Mode::kCreate) {
      ExecScript("PRAGMA journal_mode=DELETE;");
    }
  } catch (...) {
    Close();
    throw;
  }
  // The marking is made by the first transaction, not by the open, which reads nothing of the
  // file: a file refused is refused at its first read, as ever.
  marks_owed_ = mode == Mode::kReadWrite || mode == Mode::kCreate;
}

void Database::set_marks(std::shared_ptr<round_marks::detail::Connection> marks) {
  marks_ = std::move(marks);
  marks_owed_ = false;
}

void Database::MakeOwedMarks() {
  if (!marks_owed_ || InTransaction()) return;
  try {
    if (round_marks::Install(*this)) marks_owed_ = false;
  } catch (const DbError&) {
    // The file cannot be read now: the transaction's BEGIN meets the same failure, and the next
    // transaction tries again.
  }
}

Database::~Database() { Close(); }

Database::Database(Database&& o) noexcept
    : db_(o.db_),
      path_(std::move(o.path_)),
      pool_(std::move(o.pool_)),
      before_commit_(std::move(o.before_commit_)),
      marks_(std::move(o.marks_)),
      marks_owed_(o.marks_owed_) {
  o.db_ = nullptr;
  if (marks_) round_marks::detail::Moved(*marks_, this);
}

Database& Database::operator=(Database&& o) noexcept {
  if (this != &o) {
    Close();
    db_ = o.db_;
    path_ = std::move(o.path_);
    pool_ = std::move(o.pool_);
    before_commit_ = std::move(o.before_commit_);
    marks_ = std::move(o.marks_);
    marks_owed_ = o.marks_owed_;
    o.db_ = nullptr;
    if (marks_) round_marks::detail::Moved(*marks_, this);
  }
  return *this;
}

bool Database::ReadOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

void Database::Close() {
  // The kept statements first: a connection with statements left closes only when they go.
  if (pool_) {
    pool_->Close();
    pool_.reset();
  }
  if (marks_) {
    round_marks::detail::Detach(*marks_, db_);
    marks_.reset();
  }
  if (db_) {
    {
      std::lock_guard<std::mutex> lock(states_mutex);
      auto it = States().find(db_);
      if (it != States().end()) {
        if (it->second->lost) --lost_connections;
        States().erase(it);
      }
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

void Database::ExecScript(std::string_view sql) {
  RefuseWhileLost(db_);
  std::string s(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : Message(db_, rc);
    sqlite3_free(err);
    Raise(db_, rc, msg);
  }
}

Statement Database::Prepare(std::string_view sql) const {
  if (!db_) throw DbError(SQLITE_MISUSE, "データベースが開かれていません。");
  RefuseWhileLost(db_);
  detail::PooledStatement* slot = pool_->Take(sql);
  if (!slot) return Statement(db_, sql);  // nothing to run: an empty statement, as SQLite gives
  return Statement(pool_, slot, db_);
}

int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Database::Changes() const { return sqlite3_changes(db_); }
bool Database::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

bool Database::TableExists(std::string_view table) const {
  // Inside a transaction of the file the schema SQLite holds is the file's: a table it names is
  // there, without a statement (writers ask this for every event).
  if (sqlite3_txn_state(db_, "main") != SQLITE_TXN_NONE &&
      sqlite3_table_column_metadata(db_, "main", std::string(table).c_str(), nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr) == SQLITE_OK) {
    return true;
  }
  return QueryInt("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name=?",
                  std::string(table))
      .has_value();
}

bool Database::ColumnExists(std::string_view table, std::string_view column) const {
  return QueryInt("SELECT 1 FROM pragma_table_info(?) WHERE name=?", std::string(table),
                  std::string(column))
      .has_value();
}

void Database::SetBusyTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }

// ---- Transaction -----------------------------------------------------------------------

namespace {

// Whether a file on the disk is attached to the connection besides its own.
bool AnotherFileAttached(sqlite3* db) {
  for (int i = 2; const char* schema = sqlite3_db_name(db, i); ++i) {
    const char* file = sqlite3_db_filename(db, schema);
    if (file && *file) return true;
  }
  return false;
}

// A savepoint statement run through the connection's kept statements: parsing it each time costs
// more than the savepoint itself. A failure is raised as any statement's.
void RunKept(Database& db, const std::string& sql) { db.Prepare(sql).Run(); }

}  // namespace

Transaction::Transaction(Database& db) : db_(db) {
  RefuseWhileLost(db_.handle());
  // Outside any transaction: the TEMP objects a rollback would take away with it.
  db_.MakeOwedMarks();
  if (db_.InTransaction()) {
    nested_ = true;
    // Named by its depth, so that the same few texts come back: savepoints nest and end in order.
    const State tx = StateOf(db_.handle(), true);
    savepoint_ = "sp" + std::to_string(tx->open);
    RunKept(db_, "SAVEPOINT " + savepoint_);
  } else if (AnotherFileAttached(db_.handle())) {
    // BEGIN IMMEDIATE would hold every attached file for writing, and SQLite commits what holds
    // several files through a super-journal, which the journal guard never opens: a file read
    // here is only read, and each file is held from its first write.
    db_.ExecScript("BEGIN");
  } else {
    db_.ExecScript("BEGIN IMMEDIATE");
  }
  ++StateOf(db_.handle(), true)->open;
  if (!nested_) {
    try {
      round_marks::detail::Began(db_);
    } catch (...) {
      Rollback();
      throw;
    }
    changes_at_begin_ = sqlite3_total_changes64(db_.handle());
  }
}

Transaction::~Transaction() {
  if (!done_) {
    try {
      Rollback();
    } catch (...) {
    }
  }
}

void Transaction::Commit() {
  if (done_) return;
  RefuseWhileLost(db_.handle());
  // Something ended the transaction under it without a failure seen here: it is lost all the same.
  if (!db_.InTransaction()) Raise(db_.handle(), SQLITE_ABORT, "no transaction is active");
  if (nested_) {
    RunKept(db_, "RELEASE " + savepoint_);
    done_ = true;
    Finished(db_.handle());
    return;
  }
  std::optional<std::any> settled = round_marks::detail::SettleBeforeCommit(db_);
  std::function<bool()> check;
  try {
    if (db_.HasBeforeCommit() && sqlite3_total_changes64(db_.handle()) != changes_at_begin_) {
      check = db_.TakeBeforeCommit();
      if (!check()) {
        Rollback();
        return;
      }
    }
    round_marks::detail::RunCommit(db_);
  } catch (const TransactionLost&) {
    // The check is owed to the writer's run again, as it was to this one.
    if (check) db_.SetBeforeCommit(std::move(check));
    throw;
  }
  done_ = true;
  Finished(db_.handle());
  round_marks::detail::AfterCommit(db_, std::move(settled));
}

void Transaction::Rollback() {
  if (done_) return;
  done_ = true;
  struct Over {
    sqlite3* db;
    ~Over() { Finished(db); }
  } over{db_.handle()};
  // SQLite rolled a lost transaction back itself: there is no savepoint left to go back to.
  const State tx = StateOf(db_.handle());
  if (tx && tx->lost) return;
  if (nested_) {
    round_marks::detail::Forget();
    RunKept(db_, "ROLLBACK TO " + savepoint_);
    RunKept(db_, "RELEASE " + savepoint_);
  } else if (db_.InTransaction()) {
    db_.ExecScript("ROLLBACK");
  }
}

}  // namespace ryvale
