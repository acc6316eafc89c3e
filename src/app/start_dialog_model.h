#pragma once
// What the start dialog Frm0040 offers and what it answers: create a new competition, open one
// of the recently used files, or go to the file-open dialog. The dialog only records the choice;
// the main window carries it out after the dialog has closed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ryvale::app {

// ExecCommand values.
inline constexpr int32_t kStartNothing = 0;
inline constexpr int32_t kStartOpenRecent = 1;
inline constexpr int32_t kStartOpenOther = 2;
inline constexpr int32_t kStartNew = 3;

inline constexpr const char* kOtherFilesEntry = "その他のファイル...";

struct StartListEntry {
  std::string file_name;  // "ファイル名" column
  std::string folder;     // "フォルダ" column, ending with its separator
  std::string path;       // the recent-file entry as read; empty for "その他のファイル..."
};

class StartDialogModel {
 public:
  // Form_Load: lists the recent files 1 to 4 of recent_files (entries 0 to 4 of RecentFiles;
  // entry 0 is never listed), chooses "新しい競技会データ" and disables the list.
  void Form_Load(std::span<const std::string> recent_files);

  void optNew_Click();
  // Chooses "既存の競技会データ": enables the list with its first entry selected.
  void optOpen_Click();
  // The operator selects a row of the list; ignored while the list is disabled or out of range.
  void SelectRow(int row);

  // OK and a double-click on a row both answer with the selected entry and close the dialog.
  // A double-click (row -1: beside the rows) counts only while the list is enabled.
  void cmdOK_Click();
  void lvwFiles_DblClick(int row);
  // Cancel, Esc and the close button: nothing chosen.
  void cmdCancel_Click() { closed_ = true; }

  const std::vector<StartListEntry>& Entries() const { return entries_; }
  bool NewChosen() const { return new_chosen_; }
  bool OpenChosen() const { return open_chosen_; }
  bool ListEnabled() const { return list_enabled_; }
  int SelectedRow() const { return selected_; }  // -1 for none
  bool Closed() const { return closed_; }

  int32_t ExecCommand() const { return exec_command_; }
  const std::string& FileName() const { return file_name_; }

 private:
  void Add_List(std::span<const std::string> recent_files);
  void SelectedFileOpen();

  std::vector<StartListEntry> entries_;
  bool new_chosen_ = false;
  bool open_chosen_ = false;
  bool list_enabled_ = false;
  int selected_ = -1;
  bool closed_ = false;
  int32_t exec_command_ = kStartNothing;
  std::string file_name_;
};

}  // namespace ryvale::app
