#pragma once
// A mark that a running copy of the program has a competition file open.
//
// SQLite's own locks exist only while a statement or transaction runs, so an idle user of a
// shared file is invisible to them. Each copy of the program therefore holds a shared lock on one
// byte of the file, far beyond anything SQLite locks, for as long as it has the file open; the
// compaction, which replaces the file, needs the exclusive lock on that byte. The locks are
// open-file-description locks: they die with the process and work between connections of one
// process as between processes.
//
// Closing a descriptor of a file drops every classic POSIX lock the process holds on it, SQLite's
// included. Release a mark only when no connection of this process is inside a transaction on
// the file (the program releases it right after closing its own connection).

#include <filesystem>

namespace ryvale {

class FileOpenMark {
 public:
  FileOpenMark() = default;
  ~FileOpenMark() { Release(); }
  FileOpenMark(FileOpenMark&& o) noexcept;
  FileOpenMark& operator=(FileOpenMark&& o) noexcept;
  FileOpenMark(const FileOpenMark&) = delete;
  FileOpenMark& operator=(const FileOpenMark&) = delete;

  // Takes the shared mark on the file now at `path`, waiting up to wait_ms while a compaction
  // holds the exclusive one. Throws DbError (SQLITE_BUSY: the central handler retries it) when the
  // wait runs out, or Error when the file cannot be opened.
  void AcquireShared(const std::filesystem::path& path, int wait_ms);
  // Takes the exclusive mark without waiting; false while any other holder has a mark on it.
  bool TryAcquireExclusive(const std::filesystem::path& path);

  // Makes the shared mark held here the exclusive one without waiting; false, the mark staying
  // as it was, while any other holder has a mark on the file.
  bool TryMakeExclusive();

  bool Held() const { return fd_ >= 0; }
  // False when the file marked is no longer the one at `path` (moved, deleted or replaced under
  // that name); true while nothing is marked.
  bool StillAt(const std::filesystem::path& path) const;
  void Release();

 private:
  bool Lock(short type);
  int fd_ = -1;
};

// The mark the program holds on CompetitionDbPath while CompetitionDb is open.
extern FileOpenMark CompetitionDbMark;

}  // namespace ryvale
