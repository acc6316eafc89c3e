#include "app/compaction.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/competition_file.h"
#include "app/file_open_mark.h"
#include "core/database.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"

namespace ryvale::app {
namespace fs = std::filesystem;

namespace {

// How long the compaction waits for a transaction of another connection before it refuses.
constexpr int kExclusiveWaitMs = 1000;

[[noreturn]] void ThrowErrno(const std::string& what) {
  int e = errno;
  int32_t number = (e == EACCES || e == EPERM || e == EROFS) ? errnum::kPermissionDenied
                   : e == EEXIST                             ? errnum::kFileAlreadyExists
                   : e == ENOENT                             ? errnum::kFileNotFound
                                                             : errnum::kPathNotFound;
  throw Error(number, std::string(std::strerror(e)) + ": " + what);
}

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

}  // namespace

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
  for (int i = 0; i <= 10000; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "TEMP%04d.mdb", i);
    fs::path candidate = folder / name;
    // Owner only while it is filled: the file it copies may be closed to others.
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    if (errno != EEXIST) ThrowErrno(candidate.string());
  }
  errno = EEXIST;
  ThrowErrno((folder / "TEMP10000.mdb").string());
}

fs::path OldFileName(const fs::path& folder, const std::string& file_name) {
  size_t dot = file_name.find('.');
  std::string head = dot == std::string::npos ? std::string() : file_name.substr(0, dot + 1);
  for (int i = 0; i <= 1000; ++i) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", i);
    fs::path candidate = folder / (head + digits);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec)) || i == 1000) return candidate;
  }
  return folder / (head + "1000");
}

bool DatabaseCompress(const fs::path& path) {
  ReplaceSteps steps;
  return DatabaseCompress(path, steps);
}

bool DatabaseCompress(const fs::path& path, ReplaceSteps& steps) {
  return Traced("Frm0000.DatabaseCompress", false, [&] {
    // Held to the end: no copy of the program opens the file meanwhile.
    FileOpenMark mark;
    if (!mark.TryAcquireExclusive(path) || !OtherConnectionsIdle(path)) {
      MsgBox(kMsgCompressInUse, MsgButtons::kOk, MsgIcon::kExclamation, kCompressTitle);
      return false;
    }
    const fs::path folder = path.parent_path();
    const fs::path compacted = NewCompactedFile(folder);
    bool placed = false;
    try {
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
      // worst a TEMP file beside it, which the temp clean-up removes.
      if (steps.Sync(compacted) != 0) ThrowErrno(compacted.string());
      fs::path spare = compacted;
      if (steps.Exchange(compacted, path) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
          ThrowErrno(compacted.string() + " <-> " + path.string());
        }
        // A file system that cannot trade names: the old file keeps a second name while the
        // copy replaces it in one rename (without hard links, the rename alone).
        spare = OldFileName(folder, path.filename().string());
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
      std::error_code ec;
      if (!placed) fs::remove(compacted, ec);
      throw;
    }
    return true;
  });
}

void mnuToolCompress_Click(MainWindowPort& window, const MruFolders& folders) {
  TracedVoid("Frm0000.mnuToolCompress_Click", [&] {
    DBDisConnect();
    bool compacted = DatabaseCompress(CompetitionDbPath);
    FileOpen(window, CompetitionDbPath.string(), folders);
    if (compacted) {
      MsgBox(kMsgCompressDone, MsgButtons::kOk, MsgIcon::kInformation, kCompressTitle);
    }
  });
}

}  // namespace ryvale::app
