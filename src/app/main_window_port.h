#pragma once
// What the main window's headless procedures need from the window itself. The Qt window
// implements it; tests record the calls. Work of later subsystems comes in through the hooks
// marked so: until they exist the defaults answer "not available".

#include <optional>
#include <string>

#include "app/recent_files.h"

namespace ryvale::app {

// A file dialog as the main window's dlgFile is set up for a command.
struct FileDialogRequest {
  std::string title;
  // "説明|パターン|説明|パターン..." as the file dialogs are given their filters.
  std::string filter;
  std::string initial_folder;
  bool save = false;              // a save dialog (else an open dialog)
  bool overwrite_prompt = false;  // ask before choosing an existing file
  bool must_exist = false;        // only existing files can be chosen
};

// The start dialog's answer (ExecCommand and FileName of Frm0040).
struct StartDialogAnswer {
  int exec_command = 0;
  std::string file_name;
};

class MainWindowPort {
 public:
  virtual ~MainWindowPort() = default;

  // The window caption.
  virtual void SetCaption(const std::string& caption) = 0;
  // The File menu items mnuFileMRU(0..9).
  virtual void SetRecentFileItems(const MruMenuItems& items) = 0;
  // The chosen file, or nothing when the dialog was cancelled.
  virtual std::optional<std::string> AskFileName(const FileDialogRequest& request) = 0;
  // Shows Frm0040 modally with RecentFiles and returns its answer.
  virtual StartDialogAnswer ShowStartDialog() = 0;
  // Closes the window (the File menu's exit command); the window then runs Form_Unload.
  virtual void CloseWindow() = 0;

  // Menu and toolbar state without and with an open competition (MenuSet00 / MenuSet01).
  virtual void MenuSet00() {}
  virtual void MenuSet01() {}
  // After an open: the explorer tree is rebuilt and the view state (current node, last node,
  // current master, history) starts empty.
  virtual void Redraw_Tree() {}
  virtual void ClearViewState() {}
  // No competition is open any more: the tree, the view, the history and the caption of the last
  // one go, and every command that needs a competition is disabled.
  virtual void ShowNoCompetition() {}
  // Hook: the competition settings dialog Frm0020 that follows a new competition.
  virtual void ShowCompetitionSettings() {}
  // Hook: the database rebuild Frm4040 on `path` (empty: the rebuild asks for its file). It opens
  // its result itself. False when the rebuild is not available.
  virtual bool ShowRebuild(const std::string& path) { return false; }
  // Hook: the conversion of a database of the old system (Frm9100). The written file, "" when
  // the operator stopped it, nothing when the conversion is not available.
  virtual std::optional<std::string> ShowOldSystemConversion(const std::string& path) {
    return std::nullopt;
  }
  // Hook: a file that does not open as a database is offered to a repair; true when the repair
  // took it over (it opens its result itself), false when no repair is available.
  virtual bool RepairDamagedFile(const std::string& path) { return false; }
  // Hook: a file written by the Windows program (Jet) is converted into a new competition by the
  // rebuild, which opens its result itself. False when that conversion is not available.
  virtual bool ConvertWindowsProgramFile(const std::string& path) { return false; }
};

}  // namespace ryvale::app
