#include "core/hot_journal.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "core/memory_rollback.h"

namespace ryvale {
namespace fs = std::filesystem;

namespace {

fs::path JournalOf(const fs::path& path) { return fs::path(path.string() + "-journal"); }

// The bytes SQLite's readers lock while they read (its unix file system's SHARED_FIRST and
// SHARED_SIZE); a writer needs them all to itself before it writes into the file.
constexpr off_t kSharedFirst = 0x40000000 + 2;
constexpr off_t kSharedSize = 510;

bool IsReadOnly(const DbError& e) {
  const int c = e.sqlite_code() & 0xFF;
  return c == SQLITE_READONLY || c == SQLITE_CANTOPEN || c == SQLITE_PERM || c == SQLITE_AUTH;
}

// The bytes of a file as a reader sees them; nullopt when it is gone.
std::optional<std::string> ReadBytes(int fd) {
  std::string bytes;
  char buffer[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

// A journal SQLite cannot roll back: the reason, in the operator's words.
struct Unplayable {
  std::string why;
};

std::string Shown(const fs::path& p) { return "「" + p.filename().string() + "」"; }

// Bytes read as SQLite's own image of a file, read-only in memory.
Database FromBytes(const std::string& bytes, const fs::path& path) {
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
  return db;
}

// The bytes of a file and of the journal beside it (nullopt when there is none), read under a
// shared lock where SQLite's readers take theirs, so that no writer puts pages into the file
// while its bytes are copied.
struct FileAndJournal {
  std::string file;
  std::optional<std::string> journal;
  bool journal_no_file = false;  // a folder, a pipe or a device in the journal's place
};

FileAndJournal ReadWithJournal(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw DbError(SQLITE_CANTOPEN, "開けません: " + path.string());
  struct flock shared {};
  shared.l_type = F_RDLCK;
  shared.l_whence = SEEK_SET;
  shared.l_start = kSharedFirst;
  shared.l_len = kSharedSize;
  if (::fcntl(fd, F_OFD_SETLK, &shared) != 0) {
    ::close(fd);
    throw DbError(SQLITE_BUSY, "ロックされています: " + path.string());
  }
  std::optional<std::string> file = ReadBytes(fd);
  std::optional<std::string> journal;
  // A journal that is there but cannot be read is no journal gone: SQLite cannot roll it back
  // either, and the operator is told so.
  bool journal_unreadable = false;
  bool journal_no_file = false;
  // Never waits on a pipe or a device put in the journal's place.
  if (const int jfd = ::open(JournalOf(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      jfd >= 0) {
    struct stat st {};
    journal_no_file = ::fstat(jfd, &st) == 0 && !S_ISREG(st.st_mode);
    if (!journal_no_file) {
      journal = ReadBytes(jfd);
      journal_unreadable = !journal;
    }
    ::close(jfd);
  } else {
    journal_unreadable = errno != ENOENT;
  }
  ::close(fd);
  if (!file) throw DbError(SQLITE_IOERR, "読めません: " + path.string());
  if (journal_unreadable) throw DbError(SQLITE_CANTOPEN, "読めません: " + JournalOf(path).string());
  return {std::move(*file), std::move(journal), journal_no_file};
}

// The file as the rollback of its journal will leave it, in memory and read-only; nullopt when
// the journal went meanwhile (its writer committed). Throws Unplayable for a journal that cannot
// be rolled back, or whose rollback on the disk would write or delete more than the file.
std::optional<Database> AfterRollBack(const fs::path& path) {
  FileAndJournal read = ReadWithJournal(path);
  // SQLite fails reading it, and nothing on the disk would ever take it away.
  if (read.journal_no_file) throw Unplayable{Shown(JournalOf(path)) + "がファイルではない"};
  if (!read.journal) return std::nullopt;
  InMemoryRollback rolled =
      RollBackInMemory(std::move(read.file), std::move(*read.journal), path.string());
  if (!rolled.unplayable.empty()) throw Unplayable{rolled.unplayable};
  return FromBytes(rolled.bytes, path);
}

bool Sound(const Database& db) {
  try {
    return db.QueryText("PRAGMA integrity_check").value_or("") == "ok";
  } catch (const DbError&) {
    return false;
  }
}

}  // namespace

std::optional<Database> CopyBesideJournal(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(JournalOf(path), ec)) return std::nullopt;
  FileAndJournal read = ReadWithJournal(path);
  if (read.journal_no_file) return FromBytes(read.file, path);
  if (!read.journal) return std::nullopt;
  InMemoryRollback rolled = RollBackInMemory(read.file, std::move(*read.journal), path.string());
  if (rolled.unplayable.empty()) {
    Database copy = FromBytes(rolled.bytes, path);
    if (Sound(copy)) return copy;
  }
  return FromBytes(read.file, path);
}

HotJournal RollBackHotJournal(const fs::path& path,
                              const std::function<bool(const Database& rolled_back)>& takes,
                              std::string* why) {
  std::error_code ec;
  if (!fs::exists(JournalOf(path), ec)) return HotJournal::kNone;
  try {
    {
      const std::optional<Database> look = AfterRollBack(path);
      if (!look) return HotJournal::kNone;
      if (!takes(*look)) return HotJournal::kRefused;
    }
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
  } catch (const Unplayable& u) {
    if (why) *why = u.why;
    return HotJournal::kUnplayable;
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

std::string HotJournalUnplayableMessage(const fs::path& path, const std::string& why) {
  return "このファイルは、書き込みの途中でプログラムが終了したままになっています。\r" + why +
         "ため、最後に保存した状態に戻せません。\rファイルと" + Shown(JournalOf(path)) +
         "には手を付けていません。";
}

}  // namespace ryvale
