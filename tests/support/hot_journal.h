#pragma once
// A file left as a writer killed mid-transaction leaves it: a write transaction whose pages
// spilled into the file (the cache is a few pages), the rollback journal beside it, then SIGKILL
// of the writing process; or as one killed inside its COMMIT, its journal synced whole and part
// of its pages written. Only a read-write connection can read such a file again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/database.h"
#include "support/kill_midway.h"
#include "support/temp_dir.h"

namespace ryvale::test {

// Runs `sql` and then (unless `spill` is false: `sql` spills alone) enough writes to spill, in
// one transaction on `path`, in a child killed before it commits. True when the child was killed
// with the journal beside the file and the file's bytes changed.
inline bool LeaveHotJournal(const std::filesystem::path& path, const std::string& sql = "",
                            bool spill = true) {
  const auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes(path);
  const bool killed = KilledMidway(std::chrono::milliseconds(0), [&](const auto& ready) {
    try {
      Database db(path);
      db.ExecScript("PRAGMA cache_size = 2; PRAGMA cache_spill = 1; BEGIN IMMEDIATE;");
      if (!sql.empty()) db.ExecScript(sql);
      if (spill) {
        db.ExecScript(
            "CREATE TABLE [溢れ] ([x]);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
            " INSERT INTO [溢れ] SELECT randomblob(3000) FROM n;");
      }
      ready();
      ::pause();
    } catch (...) {
    }
  });
  std::error_code ec;
  return killed &&
         std::filesystem::file_size(std::filesystem::path(path.string() + "-journal"), ec) > 0 &&
         bytes(path) != before;
}

namespace detail {
// SQLite's own file system, but a database file's writes of a COMMIT once `committing` is set:
// the one after the first `written` calls `reached` and waits there to be killed.
struct KillInCommit {
  static inline sqlite3_vfs vfs{};
  static inline sqlite3_vfs* real = nullptr;
  static inline sqlite3_io_methods methods{};
  static inline const sqlite3_io_methods* real_methods = nullptr;
  static inline bool committing = false;
  static inline int written = 0;
  static inline std::function<void()> reached;

  static int Write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
    if (committing && written-- == 0) {
      reached();
      ::pause();
    }
    return real_methods->xWrite(f, in, n, at);
  }
  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
    const int rc = real->xOpen(real, name, f, flags, out);
    if (rc == SQLITE_OK && f->pMethods && (flags & SQLITE_OPEN_MAIN_DB)) {
      real_methods = f->pMethods;
      methods = *real_methods;
      methods.xWrite = Write;
      f->pMethods = &methods;
    }
    return rc;
  }
  static const char* Name() {
    if (!real) {
      real = sqlite3_vfs_find("unix");
      vfs = *real;
      vfs.pNext = nullptr;
      vfs.zName = "ryvale-test-kill-in-commit";
      vfs.xOpen = Open;
      sqlite3_vfs_register(&vfs, 0);
    }
    return vfs.zName;
  }
};
}  // namespace detail

// Runs `sql` in one transaction on `path` in a child with a page cache of `cache_pages` pages (a
// small one spills pages into the file before the commit), and kills the child inside its
// COMMIT once its journal is synced whole and `written` of the commit's writes are in the file.
// True when the child was killed there and the file's bytes changed.
inline bool LeaveKilledInCommit(const std::filesystem::path& path, const std::string& sql,
                                int cache_pages, int written) {
  const auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes(path);
  const bool killed = KilledMidway(std::chrono::milliseconds(0), [&](const auto& ready) {
    using K = detail::KillInCommit;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, K::Name()) != SQLITE_OK) return;
    RegisterJetCollation(db);
    const std::string work = "PRAGMA cache_size = " + std::to_string(cache_pages) +
                             "; PRAGMA cache_spill = 1; BEGIN IMMEDIATE; " + sql;
    if (sqlite3_exec(db, work.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return;
    K::written = written;
    K::reached = [&] { ready(); };
    K::committing = true;
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  });
  std::error_code ec;
  return killed &&
         std::filesystem::file_size(std::filesystem::path(path.string() + "-journal"), ec) > 0 &&
         bytes(path) != before;
}

// While it lives, the process acts as nobody, as an operator without the right to write would
// (root writes everywhere); a process that is not root stays as it is.
class AsNobody {
 public:
  AsNobody() {
    if (root_) {
      EXPECT_EQ(::seteuid(65534), 0);
    }
  }
  ~AsNobody() {
    if (root_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }
  AsNobody(const AsNobody&) = delete;
  AsNobody& operator=(const AsNobody&) = delete;

 private:
  bool root_ = ::geteuid() == 0;
};

// The trailer a writer of a transaction over several files puts at the end of each journal: the
// super-journal's name, its length, the sum of its bytes and the journal magic.
inline std::string SuperJournalTrailer(const std::string& name) {
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  uint32_t sum = 0;
  for (const char c : name) sum += static_cast<uint32_t>(static_cast<int>(c));
  // The page number SQLite writes before the name: the page of its lock byte, never a real one.
  return be32(0x40000000 / 4096 + 1) + name + be32(static_cast<uint32_t>(name.size())) + be32(sum) +
         std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
}

namespace detail {
inline std::string Be32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline uint32_t Byte(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[at]));
}
}  // namespace detail

// The change counter of a database's bytes (page 1, bytes 24 to 27).
inline uint32_t ChangeCounter(const std::string& db) {
  using detail::Byte;
  return Byte(db, 24) << 24 | Byte(db, 25) << 16 | Byte(db, 26) << 8 | Byte(db, 27);
}

// The bytes of a database with another change counter (and the version number that goes with it,
// so that SQLite still trusts the page count of the header).
inline std::string WithChangeCounter(std::string db, uint32_t counter) {
  const std::string be = detail::Be32(counter);
  db.replace(24, 4, be);
  db.replace(92, 4, be);
  return db;
}

// A rollback journal as SQLite writes one, whose pages turn the database `from` into the database
// `to`: page 1 and every page of `to` that `from` lacks or holds otherwise, and `to`'s length in
// pages as the length before the write.
inline std::string JournalTurning(const std::string& from, const std::string& to) {
  using detail::Be32;
  using detail::Byte;
  const uint32_t page_size =
      Byte(to, 16) == 0 && Byte(to, 17) == 1 ? 65536 : (Byte(to, 16) << 8 | Byte(to, 17));
  const uint32_t pages = static_cast<uint32_t>(to.size() / page_size);
  const uint32_t nonce = 0x2545F491;
  std::string records;
  uint32_t count = 0;
  for (uint32_t p = 1; p <= pages; ++p) {
    const size_t at = static_cast<size_t>(p - 1) * page_size;
    const std::string image = to.substr(at, page_size);
    if (p != 1 && at + page_size <= from.size() && from.compare(at, page_size, image) == 0)
      continue;
    // SQLite's sum: the nonce and every 200th byte from the end of the page.
    uint32_t sum = nonce;
    for (int i = static_cast<int>(page_size) - 200; i > 0; i -= 200) sum += Byte(image, i);
    records += Be32(p) + image + Be32(sum);
    ++count;
  }
  std::string header = std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + Be32(count) +
                       Be32(nonce) + Be32(pages) + Be32(512) + Be32(page_size);
  header.resize(512, '\0');
  return header + records;
}

// Where each segment of a journal a writer left begins, as the writer laid them out: a header of
// one sector counting the page records after it, the next header at the sector boundary after
// them. A writer puts the magic into a header once its records are synced; the last header listed
// may be one still without it, where what was never synced begins.
inline std::vector<size_t> JournalHeaders(const std::string& journal) {
  using detail::Byte;
  const auto be32 = [&](size_t at) {
    return Byte(journal, at) << 24 | Byte(journal, at + 1) << 16 | Byte(journal, at + 2) << 8 |
           Byte(journal, at + 3);
  };
  const std::string magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  std::vector<size_t> headers;
  if (journal.size() < 28) return headers;
  const size_t sector = be32(20);
  const size_t record = size_t{be32(24)} + 8;
  for (size_t at = 0; at + sector <= journal.size(); ) {
    headers.push_back(at);
    if (journal.compare(at, 8, magic) != 0) break;
    const size_t end = at + sector + be32(at + 8) * record;
    at = (end + sector - 1) / sector * sector;
  }
  return headers;
}

// The WAL file of a copy of the database `path` after `sql`, run on the copy in WAL mode: bytes
// SQLite reads as the copy's last writes.
inline std::string WalOfACopy(const std::filesystem::path& path, const std::string& sql) {
  TempDir dir;
  const std::filesystem::path copy = dir.path() / "copy.qrl";
  std::filesystem::copy_file(path, copy);
  Database db(copy);
  db.ExecScript("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
  db.ExecScript(sql);
  std::ifstream in(copy.string() + "-wal", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// While it lives, a reader held in its open of the pipe `path` (nobody writes into it) is let go
// after a minute, by the pipe's other end opened and kept open; Released() tells whether one was.
class PipeReleaser {
 public:
  explicit PipeReleaser(std::filesystem::path path) : path_(std::move(path)) {
    thread_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (done_cv_.wait_for(lock, std::chrono::minutes(1), [this] { return done_; })) return;
      // The other end opens only while a reader waits in its open.
      while (!done_cv_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; })) {
        struct stat st {};
        if (::lstat(path_.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) continue;
        fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) {
          released_ = true;
          return;
        }
      }
    });
  }
  ~PipeReleaser() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  PipeReleaser(const PipeReleaser&) = delete;
  PipeReleaser& operator=(const PipeReleaser&) = delete;
  bool Released() const { return released_; }

 private:
  std::filesystem::path path_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::atomic<bool> released_ = false;
  int fd_ = -1;
  std::thread thread_;
};

}  // namespace ryvale::test
