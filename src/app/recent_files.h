#pragma once
// The recently used competition files: section MRUD of the settings file, the File menu items
// mnuFileMRU(0..9), and the folder tokens the paths are stored with.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/ini_file.h"

namespace ryvale {

// RecentFiles(0..4): plain paths. Entry 0 is a working slot (the file opened last once
// MRU_Write has run); entries 1 to 4 are the list, newest first.
extern std::array<std::string, 5> RecentFiles;

}  // namespace ryvale

namespace ryvale::app {

// The folders the tokens stand for, looked up afresh by every caller (they may move between runs).
struct MruFolders {
  std::string app_path;  // %APPPATH%: the program folder
  std::string desktop;   // %DESKTOP%
  std::string personal;  // %PERSONAL%: My Documents
};
// The current program, desktop and documents folders.
MruFolders CurrentMruFolders();

// Replaces the program folder, then the desktop, then My Documents by their tokens. A folder is
// replaced only where it is a whole path prefix of a component (followed by a separator or the
// end), so "/opt/ryvale2" is not taken for the program folder "/opt/ryvale". Empty folders are
// never replaced.
std::string MRU_PathEncode(std::string_view path, const MruFolders& folders);
// Replaces every %APPPATH%, then %DESKTOP%, then %PERSONAL% by its folder.
std::string MRU_PathDecode(std::string_view text, const MruFolders& folders);

// One File menu item for a recent file.
struct MruMenuItem {
  bool visible = false;
  std::string caption;  // "&" + index + " " + file name
  std::string tag;      // the full path
};
using MruMenuItems = std::array<MruMenuItem, 10>;

// Frm0000.MRU_Read: reloads RecentFiles from Dir0..Dir4 of the settings file and returns the ten
// menu items (items 5 to 9 always hidden).
MruMenuItems MRU_Read(const clsIniIO& ini, const MruFolders& folders);

// Frm0000.MRU_Write: puts `opened` at the head of the list (RecentFiles(0)), blanks the equal
// entries 1 to 4 (case-sensitive), and writes the non-empty entries 0..4 as Dir1, Dir2, ... Keys
// above the last written keep what they held.
void MRU_Write(const clsIniIO& ini, const std::string& opened, const MruFolders& folders);

}  // namespace ryvale::app
