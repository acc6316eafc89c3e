#pragma once
// What the main window's headless procedures need from the window itself. The Qt window
// implements it; tests record the calls. Work of later subsystems comes in through the hooks
// marked so: until they exist the defaults answer "not available".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/recent_files.h"

namespace Frm9460 {
struct Params;
}
namespace Frm6090 {
struct Params;
}
namespace Frm6120 {
struct Params;
}

namespace ryvale::app {

// What the main window shows: the current explorer node, the round tabs and the event kind.
struct ShownView {
  std::string node_key;               // CurrentNodeKey, "" when no node is current
  std::vector<std::string> tab_keys;  // the keys of tabRound, left to right
  int selected_tab = -1;              // index into tab_keys, -1 when none is selected
  int event_kind = 0;                 // CurrentEventKind: 0 individual, 1 relay
  std::string SelectedTabKey() const {
    return selected_tab >= 0 && selected_tab < static_cast<int>(tab_keys.size())
               ? tab_keys[static_cast<size_t>(selected_tab)]
               : std::string();
  }
};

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
  // Hook: a file that does not open as a database is offered to a repair by `question`; true when
  // the repair took it over (it opens its result itself), false when no repair is available.
  virtual bool RepairDamagedFile(const std::string& path, const char* question) { return false; }
  // Hook: a Jet competition file is converted into a new competition by the
  // rebuild, which opens its result itself. False when that conversion is not available.
  virtual bool ConvertJetCompetitionFile(const std::string& path) { return false; }

  // The race-completion batch: what it reads of the window and the steps it has the window run.
  // The defaults show nothing and stop at the checks.
  virtual ShownView CurrentView() { return {}; }
  // Mod4060.RankCheck of the event's round, every heat; false when the operator chose to stop.
  virtual bool RankCheck(int32_t event_id, int round) { return false; }
  // The status colours of the grid on screen (heat column col) and of a field event's title.
  virtual void Redraw_GroupStatus(int32_t event_id, int round, int col) {}
  virtual void Redraw_GroupStatus_Field(int32_t event_id) {}
  // Mod4000.Banhen from round, with the traditional lane draw; the operator is asked first when
  // the rounds it builds hold entries or results, and No keeps them as they are.
  virtual void Banhen(int32_t event_id, int16_t round) {}
  // The writer windows, shown modally over the main window for one run each.
  virtual void RunProgrammeWriter(const Frm9460::Params& params) {}
  virtual void ResultPrintOut(int kind, bool preview, int copies, bool nextDisp) {}
  virtual void NextStLstPrintOut(bool preview, int copies) {}
  virtual void RunCertificates(const Frm6090::Params& params) {}
  // The page's publishing failure (76 path not found, 75 any other), 0 when it was written or
  // there was nothing to publish.
  virtual int32_t RunWebWriter(const Frm6120::Params& params) { return 0; }
};

}  // namespace ryvale::app
