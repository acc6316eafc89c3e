// The rollback on copies: SQLite itself plays the journal back, through a file system of its own
// that holds the file and its journal in memory and tells SQLite nobody else has them locked.
// Whatever else SQLite asks to read (a super-journal the journal names) comes from the disk, as
// far as SQLite reads it and only from regular files; nothing is ever written or deleted there.
// What the rollback on the disk would do beyond the file and its journal is noted instead.

#include "core/memory_rollback.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

namespace ryvale {

namespace {

using Bytes = std::shared_ptr<std::string>;

// A super-journal lists the journals of one transaction by name: a few hundred bytes. One larger
// than this is no journal of this program's.
constexpr off_t kSuperJournalLimit = 1 << 20;

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOf(const struct stat& st) { return FileId{st.st_dev, st.st_ino}; }
std::optional<FileId> IdOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdOf(st);
}

// The two files of one rollback. Names under `prefix` are this file system's own; no such path
// exists on the disk, and none a journal can name: the prefix holds a random part.
struct Files {
  std::string prefix;
  std::string image_name;
  std::string journal_name;
  Bytes image;
  Bytes journal;  // null once SQLite deleted it
  sqlite3_vfs* disk = nullptr;
  // No file of this rollback grows past this: what the file and its journal hold between them.
  size_t limit = 0;
  // The file and its journal on the disk, and how the operator knows the journal.
  std::optional<FileId> file_id;
  std::optional<FileId> journal_id;
  std::string journal_label;
  std::string unplayable;
  std::string super_journal;

  void Refuse(const std::string& why) {
    if (unplayable.empty()) unplayable = why;
  }
};

struct MemFile {
  sqlite3_file base;  // first: SQLite hands this back as the file
  Bytes* bytes;
  bool read_only;
  Files* files;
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
  if (Mem(f).read_only || offset < 0 || amount < 0) return SQLITE_IOERR_WRITE;
  std::string& b = **Mem(f).bytes;
  Files& files = *Mem(f).files;
  const uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(amount);
  // A page beyond the file's end comes from the journal, so the file before the write never was
  // larger than both together: a header claiming so would make SQLite write there on the disk.
  if (end > files.limit) {
    files.Refuse(files.journal_label + "に記録された元のファイルの大きさ（" + std::to_string(end) +
                 " バイト以上）が、ファイルと" + files.journal_label +
                 "を合わせた大きさを超えている");
    return SQLITE_FULL;
  }
  try {
    if (b.size() < end) b.resize(static_cast<size_t>(end), '\0');
  } catch (const std::bad_alloc&) {
    return SQLITE_IOERR_NOMEM;
  }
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
// As SQLite's unix file system tells of a file: powersafe overwrite, so that the pager takes the
// journal's headers 512 bytes long, as it does on the disk (with a sector of 4096 bytes it would
// take a journal shorter than that for one holding nothing, and play nothing of it).
int SectorSize(sqlite3_file*) { return 4096; }
int DeviceCharacteristics(sqlite3_file*) { return SQLITE_IOCAP_POWERSAFE_OVERWRITE; }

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

// The bytes of a file on the disk SQLite asks to read (a super-journal, or a journal it lists),
// as far as SQLite would read it: a regular file up to its size. Anything else is refused, and
// so is the file or its own journal named as one of these: on the disk SQLite would fail on it
// (a folder), read without end (a device), or delete it.
int ReadFromDisk(Files& files, const char* name, Bytes& bytes) {
  const std::string shown = "「" + std::string(name) + "」";
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SQLITE_CANTOPEN;
  struct stat st {};
  int rc = SQLITE_CANTOPEN;
  if (::fstat(fd, &st) != 0) {
    files.Refuse(files.journal_label + "が指す" + shown + "を読めない");
  } else if (!S_ISREG(st.st_mode)) {
    files.Refuse(files.journal_label + "が指す" + shown + "がファイルではない");
  } else if (IdOf(st) == files.file_id || IdOf(st) == files.journal_id) {
    files.Refuse(files.journal_label + "が、このファイルまたは" + files.journal_label +
                 "自身を別の書き込みの記録として指している");
  } else if (st.st_size > kSuperJournalLimit) {
    files.Refuse(files.journal_label + "が指す" + shown + "が書き込みの記録としては大きすぎる");
  } else {
    bytes = std::make_shared<std::string>(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes->size()) {
      const ssize_t n =
          ::pread(fd, bytes->data() + got, bytes->size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes->resize(got);
    rc = SQLITE_OK;
  }
  ::close(fd);
  return rc;
}

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out_flags) try {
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
    if (const int rc = ReadFromDisk(files, name, bytes); rc != SQLITE_OK) return rc;
    read_only = true;
  }
  Mem(f).bytes = new Bytes(std::move(bytes));
  Mem(f).read_only = read_only;
  Mem(f).files = &files;
  Mem(f).base.pMethods = &kMethods;
  if (out_flags) *out_flags = flags;
  return SQLITE_OK;
} catch (const std::bad_alloc&) {
  return SQLITE_NOMEM;
}

int Delete(sqlite3_vfs* vfs, const char* name, int) {
  Files& files = FilesOf(vfs);
  if (files.journal_name == name) {
    files.journal.reset();
  } else if (!Own(files, name)) {
    // A super-journal none of whose journals still names it: SQLite deletes it on the disk,
    // whatever file the journal named.
    files.Refuse(files.journal_label + "を戻すと、" + files.journal_label + "が指す「" +
                 std::string(name) + "」が削除される");
  }
  return SQLITE_OK;  // a file on the disk stays
}

int Access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  Files& files = FilesOf(vfs);
  if (!Own(files, name)) {
    // SQLite asks first after the super-journal the trailer names, then after the journals it
    // lists.
    if (files.super_journal.empty() && name) files.super_journal = name;
    // The journal on the disk, named in a super-journal, is there as long as its copy here.
    if (files.journal_id && IdOf(name) == files.journal_id) {
      *result = files.journal && !files.journal->empty();
      return SQLITE_OK;
    }
    return files.disk->xAccess(files.disk, name, flags, result);
  }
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
    files.disk = sqlite3_vfs_find(nullptr);
    unsigned char random[12] = {};
    files.disk->xRandomness(files.disk, sizeof random, reinterpret_cast<char*>(random));
    std::string token;
    for (const unsigned char c : random)
      token += "0123456789abcdef"[c >> 4], token += "0123456789abcdef"[c & 15];
    files.prefix = "/nonexistent/" + name_ + "-" + token + "/";
    files.image_name = files.prefix + "image";
    files.journal_name = files.image_name + "-journal";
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

InMemoryRollback RollBackInMemory(std::string file, std::string journal,
                                  const std::string& file_path) {
  Files files;
  files.limit = file.size() + journal.size();
  files.image = std::make_shared<std::string>(std::move(file));
  files.journal = std::make_shared<std::string>(std::move(journal));
  const std::string journal_path = file_path.empty() ? "" : file_path + "-journal";
  files.file_id = IdOf(file_path);
  files.journal_id = IdOf(journal_path);
  files.journal_label =
      "「" +
      (journal_path.empty() ? std::string("-journal")
                            : std::filesystem::path(journal_path).filename().string()) +
      "」";
  {
    Registration vfs(files);
    if (!vfs.registered()) {
      files.Refuse(files.journal_label + "を読み戻す準備ができない");
      return {std::move(*files.image), files.unplayable, files.super_journal};
    }
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open_v2(files.image_name.c_str(), &db, SQLITE_OPEN_READWRITE, vfs.name()) ==
        SQLITE_OK) {
      // The first read of the file plays a hot journal back; what the file holds after that is
      // the caller's to judge, so an error reading it says nothing here.
      if (sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
      }
    } else {
      error = db ? sqlite3_errmsg(db) : "out of memory";
    }
    sqlite3_close(db);
    // SQLite deletes a journal it played back or found needless; one still there that it would
    // take for hot, it could not play back.
    if (files.journal && !files.journal->empty() && files.journal->front() != '\0') {
      files.Refuse(files.journal_label + "を SQLite が読み戻せない（" +
                   (error.empty() ? std::string("理由不明") : error) + "）");
    }
  }
  return {std::move(*files.image), files.unplayable, files.super_journal};
}

std::string RolledBackInMemory(std::string file, std::string journal) {
  return RollBackInMemory(std::move(file), std::move(journal), "").bytes;
}

}  // namespace ryvale
