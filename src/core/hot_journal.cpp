#include "core/hot_journal.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

namespace ryvale {
namespace fs = std::filesystem;

namespace {

fs::path JournalOf(const fs::path& path) { return fs::path(path.string() + "-journal"); }

bool IsReadOnly(const DbError& e) {
  const int c = e.sqlite_code() & 0xFF;
  return c == SQLITE_READONLY || c == SQLITE_CANTOPEN || c == SQLITE_PERM || c == SQLITE_AUTH;
}

// The file's bytes as they stand, in memory and read-only: the journal beside the file is neither
// read nor rolled back, and no lock is taken.
Database AsStored(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (!in.good() && !in.eof()) throw DbError(SQLITE_IOERR, "読めません: " + path.string());
  Database db(":memory:", Database::Mode::kCreate);
  auto* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() ? bytes.size() : 1));
  if (!image) throw DbError(SQLITE_NOMEM, path.string());
  std::copy(bytes.begin(), bytes.end(), image);
  // A WAL file's image is read as a rollback one: the memory holds its pages as they stand.
  if (bytes.size() > 19 && image[18] == 2 && image[19] == 2) image[18] = image[19] = 1;
  // SQLite frees the image, also on failure.
  const int rc =
      sqlite3_deserialize(db.handle(), "main", image, static_cast<sqlite3_int64>(bytes.size()),
                          static_cast<sqlite3_int64>(bytes.size()),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
  if (rc != SQLITE_OK) throw DbError(rc, path.string());
  // A half-written catalog may name pages the file does not have yet: its entries are still read.
  db.ExecScript("PRAGMA writable_schema = ON");
  return db;
}

}  // namespace

HotJournal RollBackHotJournal(const fs::path& path,
                              const std::function<bool(const Database& as_stored)>& takes) {
  std::error_code ec;
  if (!fs::exists(JournalOf(path), ec)) return HotJournal::kNone;
  {
    std::optional<Database> look;
    try {
      look = AsStored(path);
    } catch (const DbError&) {
      // Bytes SQLite takes for no database: only the rolled-back file tells what it is.
    }
    if (look && !takes(*look)) return HotJournal::kRefused;
  }
  try {
    // SQLite rolls a hot journal back when a read-write connection first reads the file, and
    // deletes it; a write-protected file opens read-only and fails that read.
    Database db(path);
    db.QueryInt("SELECT COUNT(*) FROM sqlite_master");
    if (sqlite3_db_readonly(db.handle(), "main") == 1) return HotJournal::kNone;
    if (fs::exists(JournalOf(path), ec)) {
      // A writer killed before the journal had its header leaves one SQLite neither needs nor
      // deletes. It goes while nobody else holds a lock on the file: a writer at work holds one
      // from its first write until its journal is gone.
      db.SetBusyTimeout(0);
      try {
        db.ExecScript("BEGIN EXCLUSIVE");
        fs::remove(JournalOf(path), ec);
        db.ExecScript("ROLLBACK");
      } catch (const DbError& e) {
        if (!e.transient()) throw;
      }
    }
  } catch (const DbError& e) {
    if (IsReadOnly(e)) return HotJournal::kReadOnly;
    // A folder that takes no deletion: the file is rolled back, the journal stays, and every
    // read-only look still fails on it.
    if ((e.sqlite_code() & 0xFF) == SQLITE_IOERR && fs::exists(JournalOf(path), ec)) {
      return HotJournal::kReadOnly;
    }
    throw;
  }
  return fs::exists(JournalOf(path), ec) ? HotJournal::kNone : HotJournal::kRolledBack;
}

std::string HotJournalReadOnlyMessage(const fs::path& path) {
  return "このファイルは、書き込みの途中でプログラムが終了したままになっています。\r"
         "ファイルまたはそのフォルダーに書き込みできないため、最後に保存した状態に戻せません。\r"
         "ファイルとフォルダーに書き込みできるようにするか、ファイルを「" +
         JournalOf(path).filename().string() +
         "」と一緒に書き込みできるフォルダーへコピーしてから、もう一度開いてください。";
}

}  // namespace ryvale
