#include "core/journal_guard.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>

#include "core/file_facts.h"
#include "core/hot_journal.h"

namespace ryvale {
namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "ryvale-guard";
constexpr std::string_view kJournalEnd = "-journal";
constexpr std::string_view kWalEnd = "-wal";

thread_local std::optional<JournalRefusal> refusal;

sqlite3_vfs* default_vfs = nullptr;
std::atomic<sqlite3_vfs*> real_vfs{nullptr};

// A file opened through the guard: the file of SQLite's own file system follows it (SQLite keeps
// files 8-byte aligned, as this one's size keeps the one after it).
struct GuardFile {
  sqlite3_file base;  // first: SQLite hands this back as the file
  sqlite3_file* real;
  std::string* main_name;  // a database file: its name, while it is open
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<GuardFile*>(f)->real; }

// The database files open through the guard, by the name SQLite gave them.
std::mutex registry_mutex;
std::unordered_multimap<std::string, sqlite3_file*>& Registry() {
  static std::unordered_multimap<std::string, sqlite3_file*> files;
  return files;
}

int Close(sqlite3_file* f) {
  auto* g = reinterpret_cast<GuardFile*>(f);
  if (g->main_name) {
    std::lock_guard<std::mutex> lock(registry_mutex);
    auto [first, last] = Registry().equal_range(*g->main_name);
    for (auto it = first; it != last; ++it) {
      if (it->second == g->real) {
        Registry().erase(it);
        break;
      }
    }
    delete g->main_name;
    g->main_name = nullptr;
  }
  return g->real->pMethods->xClose(g->real);
}

int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
  return Real(f)->pMethods->xRead(Real(f), out, n, at);
}
int Write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
  return Real(f)->pMethods->xWrite(Real(f), in, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* held) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), held);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  if (Real(f)->pMethods->iVersion < 2) return SQLITE_IOERR;
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  if (Real(f)->pMethods->iVersion < 2) return SQLITE_IOERR;
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
  if (Real(f)->pMethods->iVersion >= 2) Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int remove) {
  if (Real(f)->pMethods->iVersion < 2) return SQLITE_OK;
  return Real(f)->pMethods->xShmUnmap(Real(f), remove);
}
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  if (Real(f)->pMethods->iVersion < 3) {
    *out = nullptr;
    return SQLITE_OK;
  }
  return Real(f)->pMethods->xFetch(Real(f), at, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  if (Real(f)->pMethods->iVersion < 3) return SQLITE_OK;
  return Real(f)->pMethods->xUnfetch(Real(f), at, p);
}

const sqlite3_io_methods kMethods = {.iVersion = 3,
                                     .xClose = Close,
                                     .xRead = Read,
                                     .xWrite = Write,
                                     .xTruncate = Truncate,
                                     .xSync = Sync,
                                     .xFileSize = FileSize,
                                     .xLock = Lock,
                                     .xUnlock = Unlock,
                                     .xCheckReservedLock = CheckReservedLock,
                                     .xFileControl = FileControl,
                                     .xSectorSize = SectorSize,
                                     .xDeviceCharacteristics = DeviceCharacteristics,
                                     .xShmMap = ShmMap,
                                     .xShmLock = ShmLock,
                                     .xShmBarrier = ShmBarrier,
                                     .xShmUnmap = ShmUnmap,
                                     .xFetch = Fetch,
                                     .xUnfetch = Unfetch};

// The bytes of a file SQLite holds open, read through its own handle.
std::string ReadAll(sqlite3_file* f) {
  sqlite3_int64 size = 0;
  if (f->pMethods->xFileSize(f, &size) != SQLITE_OK || size < 0) throw std::bad_alloc();
  std::string bytes(static_cast<size_t>(size), '\0');
  constexpr sqlite3_int64 kChunk = 1 << 16;
  for (sqlite3_int64 at = 0; at < size; at += kChunk) {
    const int n = static_cast<int>(std::min(kChunk, size - at));
    if (f->pMethods->xRead(f, bytes.data() + at, n, at) != SQLITE_OK) throw std::bad_alloc();
  }
  return bytes;
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() > end.size() && s.substr(s.size() - end.size()) == end;
}

// An open database file of that name, read through its handle (SQLite holds it locked).
std::optional<std::string> OpenDatabaseBytes(const std::string& name) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  const auto it = Registry().find(name);
  if (it == Registry().end()) return std::nullopt;
  return ReadAll(it->second);
}

// The first bytes of an open database file (its header), "" when it holds fewer.
std::optional<std::string> OpenDatabaseHeader(const std::string& name) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  const auto it = Registry().find(name);
  if (it == Registry().end()) return std::nullopt;
  std::string header(100, '\0');
  if (it->second->pMethods->xRead(it->second, header.data(), 100, 0) != SQLITE_OK) return "";
  return header;
}

// The judgement of the journal SQLite is about to play back into the database `db_name`: nullopt
// when the open would take it, else why not.
std::optional<std::string> Judge(const std::string& db_name, sqlite3_file* journal) {
  try {
    const std::optional<std::string> file = OpenDatabaseBytes(db_name);
    if (!file) return "記録の戻し先のファイルを読めない";
    const JournalVerdict verdict = JudgeJournal(*file, ReadAll(journal), db_name);
    if (verdict.kind == JournalVerdict::Kind::kRefused) return verdict.why;
    const std::string why = WhyRefused(LookAt(ReadOnlyImage(verdict.rolled, db_name)));
    if (!why.empty()) return why;
    return std::nullopt;
  } catch (...) {
    return "記録を調べられない";
  }
}

void Refuse(const std::string& db_name, const std::string& record, const std::string& why) {
  refusal = JournalRefusal{why, HotJournalRefusedMessage(db_name, record, why, "読み込みと保存")};
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
  auto* g = reinterpret_cast<GuardFile*>(f);
  g->base.pMethods = nullptr;
  g->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(GuardFile));
  g->real->pMethods = nullptr;
  g->main_name = nullptr;
  const bool journal = name && (flags & SQLITE_OPEN_MAIN_JOURNAL) && EndsWith(name, kJournalEnd);
  const bool wal = name && (flags & SQLITE_OPEN_WAL) && EndsWith(name, kWalEnd);
  const std::string db_name = journal ? std::string(name, std::strlen(name) - kJournalEnd.size())
                              : wal   ? std::string(name, std::strlen(name) - kWalEnd.size())
                                      : std::string();
  // The program never writes over several files: a super-journal is never opened.
  if (flags & SQLITE_OPEN_SUPER_JOURNAL) return SQLITE_CANTOPEN;
  // Through a link SQLite would read another file as the journal, and write its next one there;
  // a pipe would hold the read until someone writes into it, and a folder or a device is no
  // journal at all.
  if (journal) {
    if (std::optional<std::string> why = JournalNotAFile(db_name)) {
      Refuse(db_name, name, *why);
      return SQLITE_CANTOPEN;
    }
  }
  // A WAL file beside a file that keeps none would be read as the file and written into it.
  if (wal) {
    if (const std::optional<std::string> header = OpenDatabaseHeader(db_name)) {
      if (std::optional<std::string> why = ForeignWal(db_name, *header)) {
        Refuse(db_name, name, *why);
        return SQLITE_CANTOPEN;
      }
    }
  }
  sqlite3_vfs* const under = real_vfs.load();
  const int rc = under->xOpen(under, name, g->real, flags, out_flags);
  if (rc != SQLITE_OK) {
    if (g->real->pMethods) g->real->pMethods->xClose(g->real);
    g->real->pMethods = nullptr;
    return rc;
  }
  g->base.pMethods = &kMethods;
  if (name && (flags & SQLITE_OPEN_MAIN_DB)) {
    try {
      g->main_name = new std::string(name);
      std::lock_guard<std::mutex> lock(registry_mutex);
      Registry().emplace(*g->main_name, g->real);
    } catch (...) {
      Close(f);
      g->base.pMethods = nullptr;
      return SQLITE_NOMEM;
    }
  }
  // SQLite reads a journal's first byte to know whether it is hot, and passes over one whose
  // first byte is zero. One the judgement refuses then is made to look hot (SQLite takes a
  // journal it cannot open for one), so that its playing, judged below, refuses it.
  if (journal && (flags & SQLITE_OPEN_READONLY)) {
    char head[12] = {};
    const int read = g->real->pMethods->xRead(g->real, head, sizeof head, 0);
    if ((read == SQLITE_OK || read == SQLITE_IOERR_SHORT_READ) && head[0] == '\0' &&
        !NoJournalYet(std::string_view(head, sizeof head)) && Judge(db_name, g->real)) {
      Close(f);
      g->base.pMethods = nullptr;
      return SQLITE_CANTOPEN;
    }
  }
  // Only the playing back of a hot journal opens an existing journal to write without creating.
  if (journal && (flags & SQLITE_OPEN_READWRITE) && !(flags & SQLITE_OPEN_CREATE)) {
    if (std::optional<std::string> why = Judge(db_name, g->real)) {
      Close(f);
      g->base.pMethods = nullptr;
      Refuse(db_name, name, *why);
      return SQLITE_CANTOPEN;
    }
  }
  return SQLITE_OK;
}

// A journal or WAL file of a database open through the guard.
bool OwnSideFile(const char* name) {
  if (!name) return false;
  const std::string_view n(name);
  for (const std::string_view end : {kJournalEnd, kWalEnd}) {
    if (!EndsWith(n, end)) continue;
    std::lock_guard<std::mutex> lock(registry_mutex);
    if (Registry().count(std::string(n.substr(0, n.size() - end.size()))) != 0) return true;
  }
  return false;
}

int Delete(sqlite3_vfs*, const char* name, int sync_dir) {
  if (!OwnSideFile(name)) return SQLITE_IOERR_DELETE;
  return default_vfs->xDelete(default_vfs, name, sync_dir);
}

static_assert(sizeof(GuardFile) % 8 == 0);

sqlite3_vfs* Register() {
  static sqlite3_vfs vfs;
  default_vfs = sqlite3_vfs_find(nullptr);
  real_vfs = default_vfs;
  vfs = *default_vfs;
  vfs.pNext = nullptr;
  vfs.zName = kName;
  vfs.szOsFile = static_cast<int>(sizeof(GuardFile)) + default_vfs->szOsFile;
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  sqlite3_vfs_register(&vfs, 0);
  return &vfs;
}

}  // namespace

const char* GuardedVfsName() {
  static const sqlite3_vfs* vfs = Register();
  return vfs->zName;
}

void SetVfsUnderGuardForTesting(sqlite3_vfs* vfs) {
  GuardedVfsName();
  real_vfs = vfs && vfs->szOsFile <= default_vfs->szOsFile ? vfs : default_vfs;
}

std::optional<JournalRefusal> TakeJournalRefusal() {
  std::optional<JournalRefusal> taken = std::move(refusal);
  refusal.reset();
  return taken;
}

}  // namespace ryvale
