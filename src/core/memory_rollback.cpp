// The rollback on copies: SQLite itself plays the journal back, through a file system of its own
// that holds the file and its journal in memory and tells SQLite nobody else has them locked.
// Whatever else SQLite asks to read (a super-journal the journal names) comes from the disk;
// nothing is ever written or deleted there.

#include "core/memory_rollback.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace ryvale {

namespace {

using Bytes = std::shared_ptr<std::string>;

// The two files of one rollback. Names under `prefix` are this file system's own; no such path
// exists on the disk.
struct Files {
  std::string prefix;
  std::string image_name;
  std::string journal_name;
  Bytes image;
  Bytes journal;  // null once SQLite deleted it
  sqlite3_vfs* disk = nullptr;
};

struct MemFile {
  sqlite3_file base;  // first: SQLite hands this back as the file
  Bytes* bytes;
  bool read_only;
};

Files& FilesOf(sqlite3_vfs* vfs) { return *static_cast<Files*>(vfs->pAppData); }
MemFile& Mem(sqlite3_file* f) { return *reinterpret_cast<MemFile*>(f); }

int Close(sqlite3_file* f) {
  delete Mem(f).bytes;
  Mem(f).bytes = nullptr;
  return SQLITE_OK;
}

int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  const std::string& b = **Mem(f).bytes;
  const size_t n = static_cast<size_t>(amount);
  size_t got = 0;
  if (offset >= 0 && static_cast<uint64_t>(offset) < b.size()) {
    got = std::min(n, b.size() - static_cast<size_t>(offset));
    std::memcpy(out, b.data() + offset, got);
  }
  if (got == n) return SQLITE_OK;
  std::memset(static_cast<char*>(out) + got, 0, n - got);
  return SQLITE_IOERR_SHORT_READ;
}

int Write(sqlite3_file* f, const void* in, int amount, sqlite3_int64 offset) {
  if (Mem(f).read_only || offset < 0) return SQLITE_IOERR_WRITE;
  std::string& b = **Mem(f).bytes;
  const size_t end = static_cast<size_t>(offset) + static_cast<size_t>(amount);
  if (b.size() < end) b.resize(end, '\0');
  std::memcpy(b.data() + offset, in, static_cast<size_t>(amount));
  return SQLITE_OK;
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (Mem(f).read_only || size < 0) return SQLITE_IOERR_TRUNCATE;
  std::string& b = **Mem(f).bytes;
  if (static_cast<uint64_t>(size) < b.size()) b.resize(static_cast<size_t>(size));
  return SQLITE_OK;
}

int Sync(sqlite3_file*, int) { return SQLITE_OK; }

int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  *size = static_cast<sqlite3_int64>((*Mem(f).bytes)->size());
  return SQLITE_OK;
}

int Lock(sqlite3_file*, int) { return SQLITE_OK; }
int Unlock(sqlite3_file*, int) { return SQLITE_OK; }

// The writer that left the journal is gone: the journal is hot.
int CheckReservedLock(sqlite3_file*, int* held) {
  *held = 0;
  return SQLITE_OK;
}

int FileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int SectorSize(sqlite3_file*) { return 4096; }
int DeviceCharacteristics(sqlite3_file*) { return 0; }

const sqlite3_io_methods kMethods = {.iVersion = 1,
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
                                     .xShmMap = nullptr,
                                     .xShmLock = nullptr,
                                     .xShmBarrier = nullptr,
                                     .xShmUnmap = nullptr,
                                     .xFetch = nullptr,
                                     .xUnfetch = nullptr};

bool Own(const Files& files, const char* name) {
  return name && std::strncmp(name, files.prefix.c_str(), files.prefix.size()) == 0;
}

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out_flags) {
  Files& files = FilesOf(vfs);
  Mem(f).base.pMethods = nullptr;
  Bytes bytes;
  bool read_only = false;
  if (!name) {
    bytes = std::make_shared<std::string>();  // SQLite's own scratch file
  } else if (files.image_name == name) {
    bytes = files.image;
  } else if (files.journal_name == name) {
    if (!files.journal) {
      if (!(flags & SQLITE_OPEN_CREATE)) return SQLITE_CANTOPEN;
      files.journal = std::make_shared<std::string>();
    }
    bytes = files.journal;
  } else if (Own(files, name) || !(flags & SQLITE_OPEN_READONLY)) {
    return SQLITE_CANTOPEN;
  } else {
    // A super-journal, read as SQLite would read it.
    std::ifstream in(name, std::ios::binary);
    if (!in) return SQLITE_CANTOPEN;
    bytes = std::make_shared<std::string>(std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>());
    read_only = true;
  }
  Mem(f).bytes = new Bytes(std::move(bytes));
  Mem(f).read_only = read_only;
  Mem(f).base.pMethods = &kMethods;
  if (out_flags) *out_flags = flags;
  return SQLITE_OK;
}

int Delete(sqlite3_vfs* vfs, const char* name, int) {
  Files& files = FilesOf(vfs);
  if (files.journal_name == name) files.journal.reset();
  return SQLITE_OK;  // a file on the disk stays
}

int Access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  Files& files = FilesOf(vfs);
  if (!Own(files, name)) return files.disk->xAccess(files.disk, name, flags, result);
  // As on the disk, an empty file counts as none.
  *result = files.image_name == name ||
            (files.journal_name == name && files.journal && !files.journal->empty());
  return SQLITE_OK;
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  if (static_cast<int>(std::strlen(name)) >= size) return SQLITE_CANTOPEN;
  std::strcpy(out, name);
  return SQLITE_OK;
}

int Randomness(sqlite3_vfs* vfs, int n, char* out) {
  return FilesOf(vfs).disk->xRandomness(FilesOf(vfs).disk, n, out);
}
int Sleep(sqlite3_vfs* vfs, int us) { return FilesOf(vfs).disk->xSleep(FilesOf(vfs).disk, us); }
int CurrentTime(sqlite3_vfs* vfs, double* now) {
  return FilesOf(vfs).disk->xCurrentTime(FilesOf(vfs).disk, now);
}
int LastError(sqlite3_vfs* vfs, int n, char* out) {
  return FilesOf(vfs).disk->xGetLastError(FilesOf(vfs).disk, n, out);
}

// Registered for one rollback under a name of its own, and taken away again.
class Registration {
 public:
  explicit Registration(Files& files) {
    static std::atomic<unsigned> next{0};
    name_ = "ryvale-rollback-" + std::to_string(next++);
    files.prefix = "/nonexistent/" + name_ + "/";
    files.image_name = files.prefix + "image";
    files.journal_name = files.image_name + "-journal";
    files.disk = sqlite3_vfs_find(nullptr);
    vfs_.iVersion = 1;
    vfs_.szOsFile = sizeof(MemFile);
    vfs_.mxPathname = 512;
    vfs_.zName = name_.c_str();
    vfs_.pAppData = &files;
    vfs_.xOpen = Open;
    vfs_.xDelete = Delete;
    vfs_.xAccess = Access;
    vfs_.xFullPathname = FullPathname;
    vfs_.xRandomness = Randomness;
    vfs_.xSleep = Sleep;
    vfs_.xCurrentTime = CurrentTime;
    vfs_.xGetLastError = LastError;
    registered_ = sqlite3_vfs_register(&vfs_, 0) == SQLITE_OK;
  }
  ~Registration() {
    if (registered_) sqlite3_vfs_unregister(&vfs_);
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  bool registered() const { return registered_; }
  const char* name() const { return name_.c_str(); }

 private:
  std::string name_;
  sqlite3_vfs vfs_{};
  bool registered_ = false;
};

}  // namespace

std::string RolledBackInMemory(std::string file, std::string journal) {
  Files files;
  files.image = std::make_shared<std::string>(std::move(file));
  files.journal = std::make_shared<std::string>(std::move(journal));
  {
    Registration vfs(files);
    if (!vfs.registered()) return std::move(*files.image);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(files.image_name.c_str(), &db, SQLITE_OPEN_READWRITE, vfs.name()) ==
        SQLITE_OK) {
      // The first read of the file plays a hot journal back; what the file holds after that is
      // the caller's to judge, so an error reading it says nothing here.
      sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
  }
  return std::move(*files.image);
}

}  // namespace ryvale
