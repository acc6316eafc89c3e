#include "maintenance/compaction.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/database.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/file_open_mark.h"
#include "core/globals.h"
#include "core/prompter.h"

namespace ryvale::maintenance {
namespace fs = std::filesystem;

[[noreturn]] void ThrowErrno(const std::string& what) {
  int e = errno;
  int32_t number = (e == EACCES || e == EPERM || e == EROFS) ? errnum::kPermissionDenied
                   : e == EEXIST                             ? errnum::kFileAlreadyExists
                   : e == ENOENT                             ? errnum::kFileNotFound
                                                             : errnum::kPathNotFound;
  throw Error(number, std::string(std::strerror(e)) + ": " + what);
}

namespace {

// How long the compaction waits for a transaction of another connection before it refuses.
constexpr int kExclusiveWaitMs = 1000;

bool OtherConnectionsIdle(const fs::path& path) {
  Database probe(path);
  probe.SetBusyTimeout(kExclusiveWaitMs);
  try {
    probe.ExecScript("BEGIN EXCLUSIVE");
  } catch (const DbError& e) {
    if (e.transient()) return false;
    throw;
  }
  probe.ExecScript("ROLLBACK");
  return true;
}

constexpr std::string_view kRecordHeader = "ryvale compaction 1";
constexpr size_t kRecordMaxBytes = 1 << 16;
constexpr int kLastCopyNumber = 10000;
constexpr int kLastOldNumber = 1000;

std::string CopyName(int number) {
  char name[24];
  std::snprintf(name, sizeof name, "TEMP%04d.mdb", number);
  return name;
}

std::string OldName(const std::string& file_name, int number) {
  size_t dot = file_name.find('.');
  std::string head = dot == std::string::npos ? std::string() : file_name.substr(0, dot + 1);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", number);
  return head + digits;
}

// The first free compacted-file number, its file created empty, exclusively, owner only.
// about_to_create is told each number just before its file is made.
fs::path CreateCompactedFile(const fs::path& folder, int& number,
                             const std::function<void(int)>& about_to_create = {}) {
  for (int i = 0; i <= kLastCopyNumber; ++i) {
    fs::path candidate = folder / CopyName(i);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    if (about_to_create) about_to_create(i);
    // Owner only while it is filled: the file it copies may be closed to others.
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      number = i;
      return candidate;
    }
    if (errno != EEXIST) ThrowErrno(candidate.string());
  }
  errno = EEXIST;
  ThrowErrno((folder / CopyName(kLastCopyNumber)).string());
}

int FreeOldNumber(const fs::path& folder, const std::string& file_name) {
  for (int i = 0; i < kLastOldNumber; ++i) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder / OldName(file_name, i), ec))) return i;
  }
  return kLastOldNumber;
}

// A regular file's identity; links are not followed.
std::optional<CompactionRecord::Identity> IdentityOf(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return CompactionRecord::Identity{static_cast<uint64_t>(st.st_dev),
                                    static_cast<uint64_t>(st.st_ino)};
}

std::string IdentityText(const CompactionRecord::Identity& id) {
  return std::to_string(id.device) + " " + std::to_string(id.inode);
}

bool ReadNumber(std::string_view text, uint64_t most, uint64_t& out) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out <= most;
}

// The record's bytes; nullopt when there is no record. A record that is no regular file, or
// that is too large to be one, reads as foreign bytes.
std::optional<std::string> ReadRecord(const fs::path& record) {
  struct stat st {};
  if (::lstat(record.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return std::string("?");
  }
  if (!S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kRecordMaxBytes)) {
    return std::string("?");
  }
  std::ifstream in(record, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes;
}

// The record of one compaction, written line by line and flushed before the file a line names is
// made (a copy's line right after: its identity exists only then).
class RecordWriter {
 public:
  explicit RecordWriter(const fs::path& record) {
    // Leftovers that resisted removal keep their record: this compaction adds to it.
    std::optional<std::string> before = ReadRecord(record);
    if (before && !ParseCompactionRecord(*before)) {
      errno = EEXIST;
      ThrowErrno(record.string());
    }
    fd_ = ::open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) ThrowErrno(record.string());
    path_ = record;
    if (!before || before->empty()) {
      pending_ = std::string(kRecordHeader) + "\n";
    } else if (before->back() != '\n') {
      pending_ = "\n";  // a line cut short stays a line of its own, which the reader ignores
    }
  }
  ~RecordWriter() {
    if (fd_ >= 0) ::close(fd_);
  }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  void Add(const std::string& line) {
    const std::string bytes = pending_ + line + "\n";
    if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd_) != 0) {
      ThrowErrno(path_.string());
    }
    pending_.clear();
  }

 private:
  int fd_ = -1;
  fs::path path_;
  std::string pending_;
};

}  // namespace

fs::path CompactionRecordPath(const fs::path& path) {
  return fs::path(path.string() + "-compaction");
}

std::optional<CompactionRecord> ParseCompactionRecord(std::string_view bytes) {
  if (bytes.size() > kRecordMaxBytes) return std::nullopt;
  CompactionRecord record;
  // Made, then ended before its first line was written.
  if (kRecordHeader.starts_with(bytes)) return record;
  size_t end = bytes.find('\n');
  if (end == std::string_view::npos || bytes.substr(0, end) != kRecordHeader) return std::nullopt;
  for (size_t pos = end + 1; pos < bytes.size(); pos = end + 1) {
    end = bytes.find('\n', pos);
    if (end == std::string_view::npos) break;
    std::string_view line = bytes.substr(pos, end - pos);
    std::string_view words[5];
    size_t count = 0;
    while (!line.empty() && count < 5) {
      size_t space = line.find(' ');
      words[count++] = line.substr(0, space);
      line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    }
    if (!line.empty()) continue;
    uint64_t a = 0, b = 0, c = 0;
    if (count == 3 && words[0] == "file" && ReadNumber(words[1], UINT64_MAX, a) &&
        ReadNumber(words[2], UINT64_MAX, b)) {
      record.files.push_back({a, b});
    } else if (count == 4 && words[0] == "copy" && ReadNumber(words[1], kLastCopyNumber, a) &&
               ReadNumber(words[2], UINT64_MAX, b) && ReadNumber(words[3], UINT64_MAX, c)) {
      record.copies.push_back(static_cast<int>(a));
      record.files.push_back({b, c});
    } else if (count == 2 && words[0] == "old" && ReadNumber(words[1], kLastOldNumber, a)) {
      record.old_names.push_back(static_cast<int>(a));
    } else if (count == 2 && words[0] == "try" && ReadNumber(words[1], kLastCopyNumber, a)) {
      record.last_try = static_cast<int>(a);
    }
  }
  if (record.last_try && std::find(record.copies.begin(), record.copies.end(), *record.last_try) !=
                             record.copies.end()) {
    record.last_try.reset();
  }
  return record;
}

void RemoveCompactionLeftovers(const fs::path& path) {
  try {
    const fs::path record_path = CompactionRecordPath(path);
    std::optional<std::string> bytes = ReadRecord(record_path);
    if (!bytes) return;
    std::optional<CompactionRecord> record = ParseCompactionRecord(*bytes);
    if (!record) return;  // not ours: the operator's file, left as it is
    const fs::path folder = path.parent_path();
    const std::string own = path.filename().string();
    bool all_gone = true;
    auto remove = [&](const fs::path& p) {
      if (::unlink(p.c_str()) == 0 || errno == ENOENT) return true;
      all_gone = false;
      return false;
    };
    // Only a file the record identifies: a name taken since by another file keeps that file.
    auto remove_if_recorded = [&](const std::string& name) {
      if (name == own) return false;
      std::optional<CompactionRecord::Identity> id = IdentityOf(folder / name);
      if (!id || std::find(record->files.begin(), record->files.end(), *id) == record->files.end())
        return false;
      return remove(folder / name);
    };
    for (int n : record->copies) {
      if (remove_if_recorded(CopyName(n))) {
        const fs::path journal = folder / (CopyName(n) + "-journal");
        if (IdentityOf(journal)) remove(journal);
      }
    }
    for (int n : record->old_names) remove_if_recorded(OldName(own, n));
    // Made, then ended before its identity was written down: it is still empty (the copy is
    // written only after that), and it did not exist when the record said it was about to be made.
    if (record->last_try && CopyName(*record->last_try) != own) {
      const fs::path p = folder / CopyName(*record->last_try);
      struct stat st {};
      if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) remove(p);
    }
    if (all_gone) remove(record_path);
  } catch (...) {
    // Leftovers never stop an open or a compaction.
  }
}

int ReplaceSteps::Exchange(const fs::path& a, const fs::path& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}

int ReplaceSteps::Link(const fs::path& from, const fs::path& to) {
  return ::link(from.c_str(), to.c_str());
}

int ReplaceSteps::Rename(const fs::path& from, const fs::path& to) {
  return ::rename(from.c_str(), to.c_str());
}

int ReplaceSteps::Unlink(const fs::path& path) { return ::unlink(path.c_str()); }

int ReplaceSteps::Sync(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = ::fsync(fd);
  int e = errno;
  ::close(fd);
  errno = e;
  return rc;
}

fs::path NewCompactedFile(const fs::path& folder) {
  int number = 0;
  return CreateCompactedFile(folder, number);
}

fs::path OldFileName(const fs::path& folder, const std::string& file_name) {
  return folder / OldName(file_name, FreeOldNumber(folder, file_name));
}

namespace {

// True when `name` is a second name OldName gives `own` (000 to 1000).
bool IsOldNameOf(const std::string& name, const std::string& own) {
  const std::string first = OldName(own, 0);
  const std::string head = first.substr(0, first.size() - 3);
  if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0) return false;
  int number = -1;
  const char* begin = name.data() + head.size();
  const char* last = name.data() + name.size();
  const auto [end, error] = std::from_chars(begin, last, number);
  return error == std::errc() && end == last && number >= 0 && number <= kLastOldNumber &&
         OldName(own, number) == name;
}

// The other names in the folder of the file at `path` that name that very file, sorted.
std::vector<fs::path> OtherNamesOf(const fs::path& path) {
  struct stat live {};
  if (::lstat(path.c_str(), &live) != 0 || !S_ISREG(live.st_mode) || live.st_nlink < 2) return {};
  std::vector<fs::path> out;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(path.parent_path(), ec)) {
    struct stat st {};
    if (e.path().filename() != path.filename() && ::lstat(e.path().c_str(), &st) == 0 &&
        S_ISREG(st.st_mode) && st.st_dev == live.st_dev && st.st_ino == live.st_ino) {
      out.push_back(e.path());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

void RemoveKeptSecondNames(const fs::path& path) {
  try {
    const std::string own = path.filename().string();
    // meet.001 naming meet.000: which of the two names is the meet's own is not known.
    if (IsOldNameOf(own, own)) return;
    for (const fs::path& other : OtherNamesOf(path)) {
      if (IsOldNameOf(other.filename().string(), own)) ::unlink(other.c_str());
    }
  } catch (...) {
    // A name that stays never stops an open.
  }
}

std::optional<fs::path> FileOfKeptSecondName(const fs::path& path) {
  try {
    const std::string name = path.filename().string();
    for (const fs::path& other : OtherNamesOf(path)) {
      const std::string own = other.filename().string();
      // meet.000 may itself be named again as meet.001; only a file's own name counts.
      if (IsOldNameOf(name, own) && !IsOldNameOf(own, own)) return other;
    }
  } catch (...) {
  }
  return std::nullopt;
}

namespace {

bool Compress(const fs::path& path, ReplaceSteps& steps, FileOpenMark* taken) {
  return Traced("Frm0000.DatabaseCompress", false, [&] {
    // Held to the end: no copy of the program opens the file meanwhile.
    FileOpenMark mark;
    if (taken) mark = std::move(*taken);
    if ((!mark.Held() && !mark.TryAcquireExclusive(path)) || !OtherConnectionsIdle(path)) {
      MsgBox(kMsgCompressInUse, MsgButtons::kOk, MsgIcon::kExclamation, kCompressTitle);
      return false;
    }
    const fs::path folder = path.parent_path();
    // A compaction of this file stopped half-way before: its files go first.
    RemoveCompactionLeftovers(path);
    RecordWriter record(CompactionRecordPath(path));
    if (std::optional<CompactionRecord::Identity> id = IdentityOf(path)) {
      record.Add("file " + IdentityText(*id));
    }
    fs::path compacted;
    // The copy carries a mark from the start: once it has taken the file's name, nobody opens
    // it (nor compacts it) until this compaction has cleaned up after itself.
    FileOpenMark copy_mark;
    bool placed = false;
    try {
      int number = 0;
      compacted = CreateCompactedFile(folder, number,
                                      [&](int n) { record.Add("try " + std::to_string(n)); });
      if (std::optional<CompactionRecord::Identity> id = IdentityOf(compacted)) {
        record.Add("copy " + std::to_string(number) + " " + IdentityText(*id));
      }
      copy_mark.TryAcquireExclusive(compacted);
      {
        Database source(path);
        source.Execute("VACUUM INTO ?", compacted.string());
      }
      {
        Database check(compacted, Database::Mode::kReadOnly);
        std::string result = check.QueryText("PRAGMA integrity_check").value_or("");
        if (result != "ok") {
          throw Error(errnum::kDbGeneral, "最適化したデータベースに不整合があります: " + result);
        }
      }
      std::error_code ec;
      fs::permissions(compacted, fs::status(path, ec).permissions(), fs::perm_options::replace, ec);

      // The name always holds a whole competition: the copy, flushed first, trades names with
      // the file in one step, and the old file then goes from the copy's name. A crash leaves at
      // worst files the record names, which the next open or compaction of the file removes.
      if (steps.Sync(compacted) != 0) ThrowErrno(compacted.string());
      fs::path spare = compacted;
      if (steps.Exchange(compacted, path) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
          ThrowErrno(compacted.string() + " <-> " + path.string());
        }
        // A file system that cannot trade names: the old file keeps a second name while the
        // copy replaces it in one rename (without hard links, the rename alone).
        const int old_number = FreeOldNumber(folder, path.filename().string());
        spare = folder / OldName(path.filename().string(), old_number);
        record.Add("old " + std::to_string(old_number));
        if (steps.Link(path, spare) != 0) {
          if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
            ThrowErrno(path.string() + " -> " + spare.string());
          }
          spare.clear();
        }
        if (steps.Rename(compacted, path) != 0) {
          int e = errno;
          if (!spare.empty()) steps.Unlink(spare);
          errno = e;
          ThrowErrno(compacted.string() + " -> " + path.string());
        }
      }
      placed = true;
      // The file is replaced: a failure to flush the folder or drop the old file changes that no
      // more.
      steps.Sync(folder);
      if (!spare.empty()) steps.Unlink(spare);
    } catch (...) {
      RemoveCompactionLeftovers(path);
      std::error_code ec;
      if (!placed && !compacted.empty()) fs::remove(compacted, ec);
      throw;
    }
    // The record, and whatever a failed step left.
    RemoveCompactionLeftovers(path);
    return true;
  });
}

}  // namespace

bool DatabaseCompress(const fs::path& path) {
  ReplaceSteps steps;
  return Compress(path, steps, nullptr);
}

bool DatabaseCompress(const fs::path& path, ReplaceSteps& steps) {
  return Compress(path, steps, nullptr);
}

bool DatabaseCompress(const fs::path& path, FileOpenMark&& taken) {
  ReplaceSteps steps;
  return Compress(path, steps, &taken);
}

}  // namespace ryvale::maintenance
