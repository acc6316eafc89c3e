#pragma once
// Path pieces, temporary file names, a checked file copy, special folders, the folder browser
// and the scroll-bar height (module Mod0000). Paths read from older settings files may be
// written with "\"; the path pieces accept both separators.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Mod0000 {

// The path up to and including its last "/" or "\", double quotes removed; "" when it has no
// separator.
std::string PathFolder(const std::filesystem::path& path);
// The part after the last "/" or "\"; the whole text when it has no separator.
std::string PathFileName(const std::filesystem::path& path);

// A new file WorkFolder/TEMPnnnn.ext (nnnn = 0000..9999, the first free one), created empty and
// exclusively, so that no other process or caller gets the same name; callers overwrite it in
// place (truncating, not replacing it). The program holds it for as long as it exists (see
// ryvale::RemoveUnheldTemp), so that another copy of the program starting from the same folder
// leaves it alone. Throws ryvale::Error when the folder cannot be written or all 10,000 names
// are taken.
std::filesystem::path NewTempFileName(const std::string& ext);
// The same for a folder WorkFolder/TEMPnnnn.ext (".ext" left out when ext is empty), made
// exclusively and held while it exists.
std::filesystem::path NewTempFolderName(const std::string& ext);
// Holds, like those, a work file the program made under a TEMPnnnn name of its own (a copy staged
// beside one); nothing when it cannot be opened.
void HoldTempFile(const std::filesystem::path& path);

// Copies source over target. On failure tells the operator (a missing source by its own message)
// and returns the error number: 53 missing source, 70 permission denied, 76 path not found, 75
// any other; 0 when copied. Never throws.
int32_t CopyFileChecked(const std::filesystem::path& source, const std::filesystem::path& target);

// Special folders, asked for by number (CSIDL).
inline constexpr int32_t kCsidlDesktop = 0;
inline constexpr int32_t kCsidlPersonal = 5;
inline constexpr int32_t kCsidlAppData = 26;
inline constexpr int32_t kCsidlProgramFiles = 38;
// The desktop (XDG desktop folder, else ~/Desktop), the personal documents (XDG documents folder
// or ~/Documents when it exists, else the home folder), the application data ($XDG_DATA_HOME or
// ~/.local/share) or the program's own folder. Nothing is created: the desktop and the data folder
// may not exist. Empty for another number or when there is no home folder.
std::filesystem::path SystemFolderPath(int32_t csidl);

// The folder browser: shows initialFolder preselected (none when empty) and returns the chosen
// folder, or nothing when cancelled or when no browser is installed. Never throws.
std::optional<std::filesystem::path> SelectFolder(const std::filesystem::path& initialFolder,
                                                  const std::string& title);
using FolderBrowser = std::function<std::optional<std::filesystem::path>(
    const std::filesystem::path& initialFolder, const std::string& title)>;
// Installed by the GUI at start-up; tests install a scripted one. An empty function removes it.
void SetFolderBrowser(FolderBrowser browser);

// Height of a horizontal scroll bar in twips, set by the GUI at start-up from its style; 0 until
// then.
int32_t ScrollBarHeight();
void SetScrollBarHeight(int32_t twips);

}  // namespace Mod0000

namespace ryvale {

// Temporary files beside a target: a write puts its bytes into one and renames it over the
// target. Their names mark them as temporary and hide them, and tell whose target they are:
// "." + the target's name (cut to fit) + "~ryvale" + four digits + ".tmp", as in
// ".Sokuho.htm~ryvale0042.tmp", so that no web server or file listing shows one as a page or a
// file of the meet, and that what a killed write left is found by the next write of the same
// target. While a write runs,
// it holds its temporary file (a lock on one byte, dying with the process), so that another
// user's write of the same target never takes it for a stale one.
class SideTemp {
 public:
  SideTemp() = default;
  ~SideTemp() { Release(); }
  SideTemp(const SideTemp&) = delete;
  SideTemp& operator=(const SideTemp&) = delete;

  // Creates, empty and exclusively, a temporary file of target beside it (owner-only when
  // `private_file`), and holds it. Returns 0, or the errno of the failing step.
  int Create(const std::filesystem::path& target, bool private_file = false);
  // Gives an unnamed file (O_TMPFILE, open for writing, in target's folder) a temporary name of
  // target, holds it and takes the descriptor over, also when it fails. Returns 0, or the errno
  // of the failing step.
  int Adopt(int unnamed_fd, const std::filesystem::path& target);
  const std::filesystem::path& path() const { return path_; }
  // The held descriptor, open for writing; -1 before Create.
  int fd() const { return fd_; }
  // Gives the file up (closing the descriptor), leaving it where it is: call once it was renamed
  // or removed, and only when no SQLite connection of this process has it open (closing a
  // descriptor drops the process's locks on the file).
  void Release();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// True when `name` is the name of a temporary file of a target named `target_name`, or of the
// SQLite journal of one ("-journal" appended).
bool IsSideTempOf(std::string_view name, std::string_view target_name);

// Removes, beside target, every temporary file of it that no running write holds, with its
// journal, and every journal whose temporary file is gone. What resists stays; never throws.
void RemoveStaleSideTemps(const std::filesystem::path& target);

// Writes bytes to target whole: after the stale temporary files of target are removed, into a
// new SideTemp beside it, flushed, then renamed over target, so that a reader never sees half a
// file. An existing target keeps its mode; folder_fd, when given, is flushed after the rename.
// Returns 0, or the errno of the failing step with nothing changed.
int ReplaceFileWhole(const std::filesystem::path& target, std::string_view bytes,
                     int folder_fd = -1);

// Removes the work file or folder at `path` (through `remove`, called while it is held here) when
// no running program holds it as one of its NewTempFileName or NewTempFolderName; a symbolic link
// is nobody's and goes. False, with nothing removed, while a program holds it or when the file
// system cannot tell. Never throws.
bool RemoveUnheldTemp(const std::filesystem::path& path,
                      const std::function<void(const std::filesystem::path&)>& remove);

// Takes, without waiting, an open-file-description lock of `type` (F_RDLCK or F_WRLCK) on the one
// byte at `offset` of the open file `fd`; false while another holder's lock is in the way. Such a
// lock lives with the descriptor, between connections of one process as between processes.
bool LockOneByte(int fd, int64_t offset, short type);

}  // namespace ryvale
