#include "core/file_utils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/globals.h"
#include "core/prompter.h"

namespace fs = std::filesystem;

namespace {

// The byte by which a running program holds its temporary files: beyond SQLite's lock bytes
// (from 1 GiB, 512 bytes) and the open-file mark of a competition.
constexpr off_t kHoldOffset = 0x40000000 + 0x2000;

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file system without locks: what is made there lives unheld.
bool LocksUnsupported(int e) { return e == ENOLCK || e == EINVAL || e == EOPNOTSUPP; }

}  // namespace

namespace Mod0000 {
namespace {

constexpr int32_t kPathFileAccess = 75;

size_t LastSeparator(const std::string& s) { return s.find_last_of("/\\"); }

int32_t ErrorNumberOf(const std::error_code& ec) {
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) {
    return ryvale::errnum::kPathNotFound;
  }
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
      ec == std::errc::read_only_file_system || ec == std::errc::text_file_busy) {
    return ryvale::errnum::kPermissionDenied;
  }
  return kPathFileAccess;
}

fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return fs::path(home);
  std::string buf(16384, '\0');
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir == '/') {
    return fs::path(found->pw_dir);
  }
  return {};
}

fs::path EnvFolder(const char* name) {
  const char* v = std::getenv(name);
  // Relative values are invalid by the XDG rules and ignored.
  return (v && *v == '/') ? fs::path(v) : fs::path();
}

// A folder of the user's user-dirs.dirs ("XDG_DESKTOP_DIR" ...); empty when it is not set there.
fs::path XdgUserDir(const fs::path& home, const std::string& key) {
  fs::path config = EnvFolder("XDG_CONFIG_HOME");
  if (config.empty()) config = home / ".config";
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
    std::string v = line.substr(key.size() + 1);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v == "$HOME") return home;
    if (v.rfind("$HOME/", 0) == 0) return home / v.substr(6);
    if (!v.empty() && v.front() == '/') return fs::path(v);
    return {};
  }
  return {};
}

FolderBrowser& InstalledBrowser() {
  static FolderBrowser browser;
  return browser;
}

std::atomic<int32_t> scroll_bar_height{0};

}  // namespace

// ---- path pieces --------------------------------------------------------------------------------

std::string PathFolder(const fs::path& path) {
  const std::string& s = path.native();
  size_t sep = LastSeparator(s);
  if (sep == std::string::npos) return {};
  std::string folder = s.substr(0, sep + 1);
  std::erase(folder, '"');
  return folder;
}

std::string PathFileName(const fs::path& path) {
  const std::string& s = path.native();
  size_t sep = LastSeparator(s);
  return sep == std::string::npos ? s : s.substr(sep + 1);
}

// ---- temporary files ----------------------------------------------------------------------------

namespace {

// The descriptors that hold this process's temporary files and folders. One is closed only once
// its file is gone: closing a descriptor drops the process's POSIX locks on the file, SQLite's
// included.
std::mutex held_mutex;
std::vector<int> held_fds;

void KeepHeld(int fd) {
  std::lock_guard lock(held_mutex);
  std::erase_if(held_fds, [](int held) {
    struct stat st {};
    if (::fstat(held, &st) == 0 && st.st_nlink > 0) return false;
    ::close(held);
    return true;
  });
  held_fds.push_back(fd);
}

// Holds what was just made at `path`: a file by the one-byte lock, a folder (which cannot be
// opened for writing) by a shared flock. False when a start-up clean-up has it and removes it.
bool HoldNew(int fd, const fs::path& path, bool folder) {
  const bool held =
      folder ? ::flock(fd, LOCK_SH | LOCK_NB) == 0 : ryvale::LockOneByte(fd, kHoldOffset, F_WRLCK);
  if (!held && !LocksUnsupported(errno)) return false;
  struct stat made {};
  struct stat named {};
  return ::fstat(fd, &made) == 0 && made.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
         SameInode(made, named);
}

fs::path NewTemp(const std::string& ext, bool folder_wanted) {
  if (ext.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
    throw ryvale::Error(ryvale::errnum::kBadFileName, "ファイル名が不正です。 (" + ext + ")");
  }
  const fs::path folder = ryvale::WorkFolder;
  if (folder.empty()) {
    throw ryvale::Error(ryvale::errnum::kPathNotFound, "パスが見つかりません。 (作業フォルダ)");
  }
  auto fail = [](const fs::path& p) {
    std::error_code ec(errno, std::generic_category());
    throw ryvale::Error(ErrorNumberOf(ec), ec.message() + " (" + p.string() + ")");
  };
  for (int i = 0; i <= 9999; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "TEMP%04d", i);
    fs::path candidate = folder / (ext.empty() ? std::string(name) : std::string(name) + "." + ext);
    // Made exclusively: of two processes racing for one name only one gets it.
    int fd = -1;
    if (folder_wanted) {
      if (::mkdir(candidate.c_str(), 0777) != 0) {
        if (errno == EEXIST) continue;
        fail(candidate);
      }
      fd = ::open(candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) {
        if (errno == ENOENT) continue;  // taken by a clean-up at once
        fail(candidate);
      }
    } else {
      fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        fail(candidate);
      }
    }
    if (!HoldNew(fd, candidate, folder_wanted)) {
      ::close(fd);
      continue;
    }
    KeepHeld(fd);
    return candidate;
  }
  throw ryvale::Error(ryvale::errnum::kFileAlreadyExists,
                      "一時ファイル名がすべて使用中です。 (" + folder.string() + ")");
}

}  // namespace

fs::path NewTempFileName(const std::string& ext) { return NewTemp(ext, false); }

fs::path NewTempFolderName(const std::string& ext) { return NewTemp(ext, true); }

void HoldTempFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (HoldNew(fd, path, false)) {
    KeepHeld(fd);
  } else {
    ::close(fd);
  }
}

// ---- checked copy -------------------------------------------------------------------------------

int32_t CopyFileChecked(const fs::path& source, const fs::path& target) {
  int32_t number = 0;
  try {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
      number = ryvale::errnum::kFileNotFound;
    } else if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec) || ec) {
      number = ErrorNumberOf(ec);
    }
  } catch (...) {
    number = kPathFileAccess;
  }
  if (number == ryvale::errnum::kFileNotFound) {
    ryvale::MsgBox("次のファイルが存在しないため処理できません。\r\n" + source.string(),
                   ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical);
  } else if (number > 0) {
    ryvale::MsgBox(
        "ファイルコピー中にエラーが発生しました\r\n" + source.string() + "\r\n" + target.string(),
        ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical);
  }
  return number;
}

// ---- special folders ----------------------------------------------------------------------------

fs::path SystemFolderPath(int32_t csidl) {
  try {
    if (csidl == kCsidlProgramFiles) {
      std::error_code ec;
      fs::path exe = fs::read_symlink("/proc/self/exe", ec);
      return ec ? fs::path() : exe.parent_path();
    }
    const fs::path home = HomeFolder();
    if (home.empty()) return {};
    switch (csidl) {
      case kCsidlDesktop: {
        fs::path desktop = XdgUserDir(home, "XDG_DESKTOP_DIR");
        return desktop.empty() ? home / "Desktop" : desktop;
      }
      case kCsidlPersonal: {
        fs::path docs = XdgUserDir(home, "XDG_DOCUMENTS_DIR");
        if (docs.empty()) docs = home / "Documents";
        std::error_code ec;
        return fs::is_directory(docs, ec) ? docs : home;
      }
      case kCsidlAppData: {
        fs::path data = EnvFolder("XDG_DATA_HOME");
        return data.empty() ? home / ".local" / "share" : data;
      }
      default:
        return {};
    }
  } catch (...) {
    return {};
  }
}

// ---- folder browser and scroll bar --------------------------------------------------------------

std::optional<fs::path> SelectFolder(const fs::path& initialFolder, const std::string& title) {
  try {
    const FolderBrowser& browser = InstalledBrowser();
    if (!browser) return std::nullopt;
    return browser(initialFolder, title);
  } catch (...) {
    return std::nullopt;
  }
}

void SetFolderBrowser(FolderBrowser browser) { InstalledBrowser() = std::move(browser); }

int32_t ScrollBarHeight() { return scroll_bar_height.load(); }

void SetScrollBarHeight(int32_t twips) { scroll_bar_height.store(twips); }

}  // namespace Mod0000

namespace ryvale {

namespace {

constexpr std::string_view kSideTempMarker = "~ryvale";
constexpr std::string_view kSideTempEnd = ".tmp";
constexpr std::string_view kJournalEnd = "-journal";
// The longest file name, less what a temporary's name adds to the target's.
constexpr size_t kNameMax = 255;
constexpr size_t kEmbeddedMax =
    kNameMax - 1 - kSideTempMarker.size() - 4 - kSideTempEnd.size() - kJournalEnd.size();

// The target's name as temporary names carry it: whole, or cut before a UTF-8 character that
// would pass the limit.
std::string_view EmbeddedName(std::string_view target_name) {
  if (target_name.size() <= kEmbeddedMax) return target_name;
  size_t n = kEmbeddedMax;
  while (n > 0 && (static_cast<unsigned char>(target_name[n]) & 0xC0) == 0x80) --n;
  return target_name.substr(0, n);
}

std::string SideTempName(std::string_view target_name, int number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", number);
  std::string name = ".";
  name += EmbeddedName(target_name);
  name += kSideTempMarker;
  name += digits;
  name += kSideTempEnd;
  return name;
}

bool Hold(int fd, short type) { return LockOneByte(fd, kHoldOffset, type); }

// Removes the temporary file when no write holds it; true when it is gone.
bool RemoveIfStale(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  bool gone = false;
  struct stat held {};
  struct stat named {};
  // A file system without locks cannot tell a stale file from a running write: it stays.
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && Hold(fd, F_RDLCK) &&
      ::lstat(p.c_str(), &named) == 0 && SameInode(held, named)) {
    gone = ::unlink(p.c_str()) == 0 || errno == ENOENT;
  }
  ::close(fd);
  return gone;
}

}  // namespace

bool LockOneByte(int fd, int64_t offset, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool RemoveUnheldTemp(const fs::path& path, const std::function<void(const fs::path&)>& remove) {
  try {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) return false;
    if (S_ISLNK(named.st_mode)) {
      remove(path);
      return true;
    }
    const bool folder = S_ISDIR(named.st_mode);
    const int flags =
        (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY | O_NONBLOCK) | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0 && errno == EACCES) {
      // What a killed job left unreadable: the owner may remove it anyway, once it is seen free.
      std::error_code ec;
      fs::permissions(
          path, folder ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_read,
          fs::perm_options::add, ec);
      fd = ::open(path.c_str(), flags);
    }
    if (fd < 0) return false;
    bool gone = false;
    struct stat held {};
    // Taken against the holder's lock and kept while removing: a program making this name at
    // the same moment finds it taken and moves on to another.
    const bool unheld = folder ? ::flock(fd, LOCK_EX | LOCK_NB) == 0 : Hold(fd, F_RDLCK);
    if (unheld && ::fstat(fd, &held) == 0 && (folder || S_ISREG(held.st_mode)) &&
        ::lstat(path.c_str(), &named) == 0 && SameInode(held, named)) {
      remove(path);
      gone = ::lstat(path.c_str(), &named) != 0;
    }
    ::close(fd);
    return gone;
  } catch (...) {
    return false;
  }
}

int SideTemp::Create(const fs::path& target, bool private_file) {
  Release();
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string target_name = target.filename().string();
  thread_local std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<int> digits(0, 9999);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const fs::path candidate = folder / SideTempName(target_name, digits(rng));
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          private_file ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (!Hold(fd, F_WRLCK)) {
      const int e = errno;
      if (e == EAGAIN || e == EACCES) {
        // Another write's clean-up holds it for a moment and removes it: another name.
        ::close(fd);
        continue;
      }
      if (!LocksUnsupported(e)) {
        ::close(fd);
        ::unlink(candidate.c_str());
        return e;
      }
      // A file system without locks: the file is written unheld.
    } else {
      // Removed by a clean-up between its creation and the hold: another name.
      struct stat held {};
      struct stat named {};
      if (::fstat(fd, &held) != 0 || held.st_nlink == 0 ||
          ::lstat(candidate.c_str(), &named) != 0 || !SameInode(held, named)) {
        ::close(fd);
        continue;
      }
    }
    fd_ = fd;
    path_ = candidate;
    return 0;
  }
  return EEXIST;
}

int SideTemp::Adopt(int unnamed_fd, const fs::path& target) {
  Release();
  fd_ = unnamed_fd;
  // Held before it has a name: no clean-up can take it for a stale one.
  if (!Hold(fd_, F_WRLCK) && !LocksUnsupported(errno)) return errno;
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  thread_local std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<int> digits(0, 9999);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const fs::path candidate = folder / SideTempName(target.filename().string(), digits(rng));
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      path_ = candidate;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

void SideTemp::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
}

bool IsSideTempOf(std::string_view name, std::string_view target_name) {
  const std::string_view own = EmbeddedName(target_name);
  if (name.size() < 1 + own.size() || name[0] != '.' || name.substr(1, own.size()) != own) {
    return false;
  }
  std::string_view rest = name.substr(1 + own.size());
  if (!rest.starts_with(kSideTempMarker)) return false;
  rest.remove_prefix(kSideTempMarker.size());
  if (rest.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return false;
  }
  rest.remove_prefix(4);
  return rest == kSideTempEnd ||
         (rest.starts_with(kSideTempEnd) && rest.substr(kSideTempEnd.size()) == kJournalEnd);
}

void RemoveStaleSideTemps(const fs::path& target) {
  try {
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string target_name = target.filename().string();
    std::vector<fs::path> temps, journals;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!IsSideTempOf(name, target_name)) continue;
      (name.ends_with(kJournalEnd) ? journals : temps).push_back(it->path());
    }
    for (const fs::path& p : temps) RemoveIfStale(p);
    // A journal goes with its temporary file, or once that is gone.
    for (const fs::path& j : journals) {
      const std::string main = j.string().substr(0, j.string().size() - kJournalEnd.size());
      struct stat st {};
      if (::lstat(main.c_str(), &st) != 0 && errno == ENOENT) ::unlink(j.c_str());
    }
  } catch (...) {
    // Leftovers never stop a write.
  }
}

int ReplaceFileWhole(const fs::path& target, std::string_view bytes, int folder_fd) {
  struct stat old_stat {};
  const bool existed = ::stat(target.c_str(), &old_stat) == 0;
  RemoveStaleSideTemps(target);
  SideTemp temp;
  if (const int e = temp.Create(target)) return e;
  const int fd = temp.fd();

  int err = 0;
  for (std::string_view rest = bytes; !rest.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    rest.remove_prefix(static_cast<size_t>(n));
  }
  if (!err && existed && ::fchmod(fd, old_stat.st_mode & 07777) != 0) err = errno;
  if (!err && ::fsync(fd) != 0) err = errno;
  // Renamed while still held: a clean-up never takes the file between its last byte and the
  // rename.
  if (!err && ::rename(temp.path().c_str(), target.c_str()) != 0) err = errno;
  if (err) ::unlink(temp.path().c_str());
  temp.Release();
  if (err) return err;
  if (folder_fd >= 0) ::fsync(folder_fd);
  return 0;
}

}  // namespace ryvale
