#include "core/file_open_mark.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/database.h"
#include "core/error.h"
#include "core/file_utils.h"

namespace ryvale {

FileOpenMark CompetitionDbMark;

namespace {

// Beyond SQLite's lock bytes (which start at 1 GiB and span 512 bytes) and beyond any real
// competition file.
constexpr off_t kMarkOffset = 0x40000000 + 0x1000;

bool SameFile(int fd, const std::filesystem::path& path) {
  struct stat a {
  }, b{};
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

int OpenFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EROFS))
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    throw Error(e == ENOENT ? errnum::kFileNotFound : errnum::kPermissionDenied,
                std::string(std::strerror(e)) + ": " + path.string());
  }
  return fd;
}

}  // namespace

FileOpenMark::FileOpenMark(FileOpenMark&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }

FileOpenMark& FileOpenMark::operator=(FileOpenMark&& o) noexcept {
  if (this != &o) {
    Release();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

bool FileOpenMark::StillAt(const std::filesystem::path& path) const {
  return fd_ < 0 || SameFile(fd_, path);
}

bool FileOpenMark::Lock(short type) { return LockOneByte(fd_, kMarkOffset, type); }

void FileOpenMark::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

void FileOpenMark::AcquireShared(const std::filesystem::path& path, int wait_ms) {
  Release();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    fd_ = OpenFile(path);
    // A read lock needs a descriptor open for reading, which both modes give.
    if (Lock(F_RDLCK)) {
      // A compaction may have put a new file in place while we waited: mark the file that is
      // there now.
      if (SameFile(fd_, path)) return;
    }
    Release();
    if (std::chrono::steady_clock::now() >= until) {
      throw DbError(SQLITE_BUSY,
                    "他のユーザーがこのファイルを最適化しています。: " + path.string());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool FileOpenMark::TryAcquireExclusive(const std::filesystem::path& path) {
  Release();
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) {
    int e = errno;
    throw Error(e == ENOENT ? errnum::kFileNotFound : errnum::kPermissionDenied,
                std::string(std::strerror(e)) + ": " + path.string());
  }
  if (Lock(F_WRLCK)) return true;
  Release();
  return false;
}

bool FileOpenMark::TryMakeExclusive() { return fd_ >= 0 && Lock(F_WRLCK); }

}  // namespace ryvale
