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
// exclusively, so that no other process or caller gets the same name; callers overwrite it.
// Throws ryvale::Error when the folder cannot be written or all 10,000 names are taken.
std::filesystem::path NewTempFileName(const std::string& ext);

// Copies source over target. On failure tells the operator (a missing source by its own message)
// and returns the error number: 53 missing source, 70 permission denied, 76 path not found, 75
// any other; 0 when copied. Never throws.
int32_t CopyFileChecked(const std::filesystem::path& source, const std::filesystem::path& target);

// Special folders asked for by their Windows numbers.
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

// Writes bytes to target whole: a new "TEMP" + four digits + "." + temp_ext beside it (the name
// of the program's work files, cleared at start-up in the work folder), flushed, then renamed
// over target, so that a reader never sees half a file. An existing target keeps its mode; folder_fd, when given, is
// flushed after the rename. Returns 0, or the errno of the failing step with nothing changed.
int ReplaceFileWhole(const std::filesystem::path& target, std::string_view bytes,
                     const std::string& temp_ext, int folder_fd = -1);

}  // namespace ryvale
