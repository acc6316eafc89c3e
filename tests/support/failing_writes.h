#pragma once
// A file system over SQLite's default one whose Nth write fails once, as a full disk or a shared
// folder that drops a write does. While a FailingWrites lives, every file the program opens (its
// own open path, through the journal guard) reaches the disk through it; a write is an xWrite,
// xSync or xTruncate of any file (the meet, its journal, a temporary file), counted from Arm.
// Its files are the default one's, their methods swapped for ones that count first.

#include <sqlite3.h>

#include <climits>
#include <map>
#include <mutex>

#include "core/journal_guard.h"

namespace ryvale::test {

enum class WriteFault { kDiskFull, kIoError };

class FailingWrites {
 public:
  FailingWrites() { SetVfsUnderGuardForTesting(&Vfs()); }
  ~FailingWrites() {
    Disarm();
    SetVfsUnderGuardForTesting(nullptr);
  }
  FailingWrites(const FailingWrites&) = delete;
  FailingWrites& operator=(const FailingWrites&) = delete;

  // The nth write from now fails once with `fault`; nth 0 only counts.
  void Arm(int nth, WriteFault fault) {
    State& s = St();
    s.count = 0;
    s.nth = nth > 0 ? nth : INT_MAX;
    s.fault = fault;
    s.failed = false;
    s.armed = true;
  }
  void Disarm() { St().armed = false; }
  int writes() const { return St().count; }
  bool failed() const { return St().failed; }

 private:
  struct State {
    bool armed = false;
    int count = 0;
    int nth = INT_MAX;
    WriteFault fault = WriteFault::kDiskFull;
    bool failed = false;
  };
  static State& St() {
    static State s;
    return s;
  }

  // The failure this write answers with, or SQLITE_OK.
  static int Fault(int io_error) {
    State& s = St();
    if (!s.armed) return SQLITE_OK;
    if (++s.count != s.nth || s.failed) return SQLITE_OK;
    s.failed = true;
    return s.fault == WriteFault::kDiskFull ? SQLITE_FULL : io_error;
  }

  // The default file's methods with the writes counted first; the original follows the copy.
  struct Methods {
    sqlite3_io_methods m;
    const sqlite3_io_methods* real;
  };
  static const sqlite3_io_methods* Real(sqlite3_file* f) {
    return reinterpret_cast<const Methods*>(f->pMethods)->real;
  }
  static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    if (const int rc = Fault(SQLITE_IOERR_WRITE)) return rc;
    return Real(f)->xWrite(f, p, n, at);
  }
  static int Sync(sqlite3_file* f, int flags) {
    if (const int rc = Fault(SQLITE_IOERR_FSYNC)) return rc;
    return Real(f)->xSync(f, flags);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (const int rc = Fault(SQLITE_IOERR_TRUNCATE)) return rc;
    return Real(f)->xTruncate(f, size);
  }
  static int Close(sqlite3_file* f) {
    const sqlite3_io_methods* real = Real(f);
    f->pMethods = real;
    return real->xClose(f);
  }
  static const sqlite3_io_methods* Counting(const sqlite3_io_methods* real) {
    static std::mutex mutex;
    static std::map<const sqlite3_io_methods*, Methods> made;
    std::lock_guard<std::mutex> lock(mutex);
    auto [it, fresh] = made.try_emplace(real);
    if (fresh) {
      it->second.m = *real;
      it->second.m.xClose = Close;
      it->second.m.xWrite = Write;
      it->second.m.xSync = Sync;
      it->second.m.xTruncate = Truncate;
      it->second.real = real;
    }
    return &it->second.m;
  }
  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    sqlite3_vfs* under = Under();
    const int rc = under->xOpen(under, name, f, flags, out_flags);
    if (rc == SQLITE_OK && f->pMethods) f->pMethods = Counting(f->pMethods);
    return rc;
  }
  static sqlite3_vfs* Under() {
    static sqlite3_vfs* under = sqlite3_vfs_find(nullptr);
    return under;
  }
  static sqlite3_vfs& Vfs() {
    // The default's own data stays: its methods read it.
    static sqlite3_vfs vfs = [] {
      sqlite3_vfs v = *Under();
      v.pNext = nullptr;
      v.zName = "ryvale-failing-writes";
      v.xOpen = Open;
      return v;
    }();
    return vfs;
  }
};

}  // namespace ryvale::test
