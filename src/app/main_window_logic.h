#pragma once
// Frm0000 without its widgets: the load, first activation and unload of the main window and the
// commands of the File and Tool menus that work on the competition file. The Qt window owns one
// and is its MainWindowPort.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/main_window_port.h"
#include "app/recent_files.h"
#include "app/startup.h"

namespace ryvale {
class Database;
}
namespace ryvale::editing {
class GridModel;
}
namespace ryvale::explorer {
class Navigator;
}

namespace ryvale::app {

// What the toolbar's "設定" opens for the view on screen (node key "" = none).
enum class SettingsTarget { kNone, kCompetitorMaster, kEvent, kMeetRecordMaster };
SettingsTarget SettingsButtonTarget(std::string_view current_node_key);

// The event of the time table's current row: the whole number in column 0 of the grid's current
// row; nullopt while the cursor stands in the fixed rows or the grid is empty. Throws Error 13
// for a text that is no number and Error 6 for one out of range.
std::optional<int32_t> CurrentRowEvent(const editing::GridModel& grid);

// Tool menu "フィールド順位付け(&R)": only while a field event is shown. After a Yes the event's
// places are set afresh from the marks, the view is drawn again in the order of its tab with the
// cursor kept, and the undo history is emptied (it held places typed before).
void mnuToolRankField_Click(explorer::Navigator& nav, Database& db,
                            const std::function<void()>& undo_stack_clear);

class MainWindowLogic {
 public:
  // folders: the token folders of the recent files; by default the program folder of env and
  // the user's desktop and documents, looked up at each use.
  MainWindowLogic(MainWindowPort& window, StartupEnv env, std::function<MruFolders()> folders = {});

  // Form_Load without the widgets: work folder, settings, recent files, clean-up, default folder,
  // certificate database, scroll-bar height, no-competition state. Returns what the window
  // applies to itself.
  WindowSettings Form_Load();
  // First activation only: opens the command line's file, or runs the start dialog's choice.
  void Form_Activate(const std::string& command_line);
  // Releases the competition and saves the placement (the window closes its other windows).
  void Form_Unload(WindowState state, const WindowPlacement& normal, double splitter);

  bool FileOpen(const std::string& astrFileName);
  void mnuFileNew_Click();
  void mnuFileOpen_Click();
  // A recent-file item: opens the path the item carries.
  void mnuFileMRU_Click(const std::string& tag);
  void mnuFileClose_Click();
  void mnuToolCompress_Click();
  void mnuSpetialGetData_Click();

  const StartupEnv& env() const { return env_; }

 private:
  MruFolders Folders() const;

  MainWindowPort& window_;
  StartupEnv env_;
  std::function<MruFolders()> folders_;
  bool activated_ = false;
};

}  // namespace ryvale::app
