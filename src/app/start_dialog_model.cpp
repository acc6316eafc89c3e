#include "app/start_dialog_model.h"

#include "core/error_handling.h"
#include "core/file_utils.h"

namespace ryvale::app {

namespace {
constexpr size_t kFirstListed = 1;
constexpr size_t kLastListed = 4;
}  // namespace

void StartDialogModel::Form_Load(std::span<const std::string> recent_files) {
  TracedVoid("Frm0040.Form_Load", [&] {
    Add_List(recent_files);
    new_chosen_ = true;
    open_chosen_ = false;
    selected_ = -1;
    list_enabled_ = false;
  });
}

void StartDialogModel::Add_List(std::span<const std::string> recent_files) {
  TracedVoid("Frm0040.Add_List", [&] {
    entries_.clear();
    entries_.push_back({kOtherFilesEntry, "", ""});
    // Only the list proper: entry 0 is the open-time working slot of the recent files.
    for (size_t i = kFirstListed; i <= kLastListed && i < recent_files.size(); ++i) {
      const std::string& path = recent_files[i];
      if (path.empty()) continue;
      entries_.push_back({Mod0000::PathFileName(path), Mod0000::PathFolder(path), path});
    }
  });
}

void StartDialogModel::optNew_Click() {
  new_chosen_ = true;
  open_chosen_ = false;
  selected_ = -1;
  list_enabled_ = false;
}

void StartDialogModel::optOpen_Click() {
  new_chosen_ = false;
  open_chosen_ = true;
  list_enabled_ = true;
  selected_ = 0;
}

void StartDialogModel::SelectRow(int row) {
  if (!list_enabled_ || row < 0 || row >= static_cast<int>(entries_.size())) return;
  selected_ = row;
}

void StartDialogModel::cmdOK_Click() {
  TracedVoid("Frm0040.cmdOK_Click", [&] { SelectedFileOpen(); });
}

void StartDialogModel::lvwFiles_DblClick(int row) {
  if (!list_enabled_) return;
  TracedVoid("Frm0040.lvwFiles_DblClick", [&] {
    SelectRow(row);
    SelectedFileOpen();
  });
}

void StartDialogModel::SelectedFileOpen() {
  TracedVoid("Frm0040.SelectedFileOpen", [&] {
    if (new_chosen_) {
      exec_command_ = kStartNew;
      file_name_.clear();
    } else if (open_chosen_) {
      if (selected_ <= 0) {
        // No selection falls back to the file-open dialog, like the first entry.
        exec_command_ = kStartOpenOther;
        file_name_.clear();
      } else {
        // The path as it was read: joining the two cells would lose any double quote that the
        // folder cell drops.
        exec_command_ = kStartOpenRecent;
        file_name_ = entries_[static_cast<size_t>(selected_)].path;
      }
    }
    closed_ = true;
  });
}

}  // namespace ryvale::app
