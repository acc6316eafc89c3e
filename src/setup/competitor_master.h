#pragma once
// The competitor-master dialogs without their widgets: Frm1010 (rename a master, "マスタ名称の
// 変更") and Frm1020 (create a master or rename it, with its competitor counts). A master is one
// row of [マスタ_競技者M名称]; its competitors are not touched here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database.h"
#include "setup/master_window.h"

namespace ryvale::setup {

inline constexpr const char* kCompetitorMasterNameCaption = "競技者マスタ名称";        // Frm1010
inline constexpr const char* kCompetitorMasterSettingsCaption = "競技者マスタの設定";  // Frm1020
inline constexpr const char* kNewCompetitorMasterName = "新しいマスタ";
inline constexpr int kMasterNameBytes = 50;

inline constexpr const char* kMsgMasterSaveFailed = "更新に失敗しました";
// What the rename dialog, which closes after OK, adds to its refusal.
inline constexpr const char* kMsgNameNotStored =
    "\n\n入力した名称は保存しませんでした。ほかのユーザが付けた名称を表示します。";
inline constexpr const char* kMsgCompetitorMasterNameEmpty = "競技者マスタ名称を入力してください。";
inline constexpr const char* kMsgCompetitorMasterSameName =
    "同一名の競技者マスタがあります。\r変更してください。";

// The name as it is tested and stored: without leading and trailing spaces, half- or full-width.
std::string TrimMasterName(std::string_view typed);

// Cmpt_Update of both dialogs, in one transaction: sel_id 0 adds a master whose display order
// is the highest stored one + 1 (1 in an empty table); otherwise renames master sel_id and keeps
// its display order. The master's [ID]; nullopt when master sel_id no longer exists or the save
// was left after an error (nothing is stored then). trace_name: "Frm1010.Cmpt_Update" or
// "Frm1020.Cmpt_Update". as_read: the name as the dialog read it; when the stored one differs
// (another user renamed the master since), nothing is written, *changed is set and nullopt
// returned. The counter is no guide here: every competitor typed into the master raises it.
std::optional<int64_t> WriteCompetitorMaster(Database& db, int64_t sel_id, const std::string& name,
                                             std::string_view trace_name,
                                             const std::string* as_read = nullptr,
                                             bool* changed = nullptr);

// The stored name of master id ("" for a NULL name); nullopt when there is no such master.
std::optional<std::string> StoredCompetitorMasterName(const Database& db, int64_t id);

// A master with exactly this name exists (compared as the database compares text).
bool CompetitorMasterNameExists(const Database& db, std::string_view name);

struct CompetitorCounts {
  int64_t records = 0;   // every competitor row of the master
  int64_t disabled = 0;  // rows with [無効] set
};
CompetitorCounts CountCompetitors(const Database& db, int64_t master_id);

// Frm1010: loaded by the constructor; the opener then writes CmptName, shows the dialog, and
// after it closed reads Action and CmptName.
class CompetitorMasterNameForm {
 public:
  CompetitorMasterNameForm(Database& db, int64_t pmSelID);

  // The name the opener shows: OK is refused when another user has renamed the master since.
  void SetCmptName(std::string_view name) {
    txtCmptName.assign(name);
    if (sel_id_ != 0) as_read_.emplace(name);
  }
  // The box's text, trimmed.
  std::string CmptName() const { return TrimMasterName(txtCmptName); }
  // 1 when OK stored the name, 0 otherwise (cancelled, or the save failed): an opener that
  // showed the name on a failed save would show a name the file does not hold.
  int16_t Action() const { return action_; }
  // OK was refused: another user renamed the master since the opener showed its name.
  bool ChangedByOther() const { return changed_by_other_; }

  // Trims the box, stores the name (an empty one or one another master has too is stored as
  // well) and tells the operator when that failed or was refused. The dialog closes afterwards
  // either way.
  void cmdOK_Click();
  void cmdCancel_Click() { action_ = 0; }

  std::string txtCmptName;

 private:
  Database& db_;
  int64_t sel_id_;
  int16_t action_ = 0;
  bool changed_by_other_ = false;
  std::optional<std::string> as_read_;
};

// Frm1020: create mode for pmlngSelID 0, edit mode otherwise, fixed for the dialog's life.
// window may be null (nothing in the main window is brought up to date).
class CompetitorMasterSettingsForm {
 public:
  CompetitorMasterSettingsForm(Database& db, MasterWindow* window, int64_t pmlngSelID);

  // Fills the box and, in edit mode, the two counts.
  void Form_Load();

  // Checks, saves and brings the main window up to date: a new master is shown in the tree, an
  // edited one gets its new caption and its view is redrawn. False when a check refused the
  // name or the save failed; the operator has been told. Refused when another user renamed the
  // master since it was read: the box and counts are read again.
  bool Apply();
  bool ChangedByOther() const { return changed_by_other_; }

  bool CreateMode() const { return sel_id_ == 0; }
  // A check refused the name (the box takes the focus).
  bool NameRefused() const { return name_refused_; }
  // The master written by the last successful save.
  std::optional<int64_t> SavedId() const { return saved_id_; }

  std::string txtCmptName;
  std::string lblRecCnt;
  std::string lblMukoCnt;

 private:
  Database& db_;
  MasterWindow* window_;
  int64_t sel_id_;
  bool name_refused_ = false;
  bool changed_by_other_ = false;
  std::optional<int64_t> saved_id_;
  std::optional<std::string> as_read_;  // edit mode: the name the box was filled from
};

}  // namespace ryvale::setup
