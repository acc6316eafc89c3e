#include "setup/competitor_master.h"

#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/text_utils.h"
#include "core/update_counters.h"
#include "explorer/explorer_tree.h"

namespace ryvale::setup {

std::string TrimMasterName(std::string_view typed) { return Mod0000::TrimSpaces(typed); }

std::optional<int64_t> WriteCompetitorMaster(Database& db, int64_t sel_id, const std::string& name,
                                             std::string_view trace_name,
                                             const std::string* as_read, bool* changed) {
  if (changed) *changed = false;
  return Traced(trace_name, std::optional<int64_t>(), [&]() -> std::optional<int64_t> {
    Transaction t(db);
    int64_t id = sel_id;
    if (sel_id != 0 && as_read) {
      // Compared under the write lock: no other save can come between this and the update.
      const std::optional<std::string> stored = StoredCompetitorMasterName(db, sel_id);
      if (stored && *stored != *as_read) {
        if (changed) *changed = true;
        t.Rollback();
        return std::nullopt;
      }
    }
    if (sel_id == 0) {
      // Read inside the transaction, which holds the write lock: two users adding at once
      // cannot both take the same order.
      const int64_t order =
          db.QueryInt("SELECT MAX([表示順]) FROM [マスタ_競技者M名称]").value_or(0) + 1;
      db.Execute("INSERT INTO [マスタ_競技者M名称] ([マスタ名称], [表示順]) VALUES (?, ?)", name,
                 order);
      id = db.LastInsertId();
    } else if (db.Execute("UPDATE [マスタ_競技者M名称] SET [マスタ名称] = ? WHERE [ID] = ?", name,
                          sel_id) == 0) {
      // Deleted by another user.
      t.Rollback();
      return std::nullopt;
    }
    t.Commit();
    return id;
  });
}

std::optional<std::string> StoredCompetitorMasterName(const Database& db, int64_t id) {
  return db.QueryText("SELECT IFNULL([マスタ名称], '') FROM [マスタ_競技者M名称] WHERE [ID] = ?",
                      id);
}

bool CompetitorMasterNameExists(const Database& db, std::string_view name) {
  return db.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者M名称] WHERE [マスタ名称] = ?", name)
             .value_or(0) > 0;
}

CompetitorCounts CountCompetitors(const Database& db, int64_t master_id) {
  Statement st = db.Prepare(
      "SELECT COUNT(*), IFNULL(SUM([無効] <> 0), 0) FROM [マスタ_競技者詳細] WHERE [マスタID] = ?");
  st.BindAll(master_id);
  CompetitorCounts counts;
  if (st.Step()) {
    counts.records = st.Int64(0);
    counts.disabled = st.Int64(1);
  }
  return counts;
}

// ---- Frm1010 ------------------------------------------------------------------------------------

CompetitorMasterNameForm::CompetitorMasterNameForm(Database& db, int64_t pmSelID)
    : db_(db), sel_id_(pmSelID) {
  if (sel_id_ == 0) txtCmptName = kNewCompetitorMasterName;
}

void CompetitorMasterNameForm::cmdOK_Click() {
  TracedVoid("Frm1010.cmdOK_Click", [&] {
    txtCmptName = CmptName();
    bool changed = false;
    changed_by_other_ = false;
    if (WriteCompetitorMaster(db_, sel_id_, txtCmptName, "Frm1010.Cmpt_Update",
                              as_read_ ? &*as_read_ : nullptr, &changed)) {
      action_ = 1;
    } else if (changed) {
      action_ = 0;
      changed_by_other_ = true;
      MsgBox(Mod0130::RefusalText(1, Mod0130::kLockChanged) + kMsgNameNotStored, MsgButtons::kOk,
             MsgIcon::kExclamation);
    } else {
      action_ = 0;
      MsgBox(kMsgMasterSaveFailed);
    }
  });
}

// ---- Frm1020 ------------------------------------------------------------------------------------

CompetitorMasterSettingsForm::CompetitorMasterSettingsForm(Database& db, MasterWindow* window,
                                                           int64_t pmlngSelID)
    : db_(db), window_(window), sel_id_(pmlngSelID) {}

void CompetitorMasterSettingsForm::Form_Load() {
  TracedVoid("Frm1020.Form_Load", [&] {
    lblRecCnt.clear();
    lblMukoCnt.clear();
    if (CreateMode()) {
      TracedVoid("Frm1020.SetData_New", [&] { txtCmptName = kNewCompetitorMasterName; });
      return;
    }
    TracedVoid("Frm1020.SetData_Edit", [&] {
      as_read_ = StoredCompetitorMasterName(db_, sel_id_);
      txtCmptName = as_read_.value_or("");
    });
    // The counts are those of the master being edited, which is the master of the node on
    // screen whenever the Setting menu opened the dialog.
    const CompetitorCounts counts = CountCompetitors(db_, sel_id_);
    lblRecCnt = std::to_string(counts.records);
    lblMukoCnt = std::to_string(counts.disabled);
  });
}

bool CompetitorMasterSettingsForm::Apply() {
  name_refused_ = false;
  changed_by_other_ = false;
  return Traced("Frm1020.Apply", false, [&] {
    txtCmptName = TrimMasterName(txtCmptName);
    if (txtCmptName.empty()) {
      MsgBox(kMsgCompetitorMasterNameEmpty, MsgButtons::kOk, MsgIcon::kCritical);
      name_refused_ = true;
      return false;
    }
    if (CreateMode() && CompetitorMasterNameExists(db_, txtCmptName)) {
      MsgBox(kMsgCompetitorMasterSameName, MsgButtons::kOk, MsgIcon::kCritical);
      name_refused_ = true;
      return false;
    }
    bool changed = false;
    const std::optional<int64_t> id =
        WriteCompetitorMaster(db_, sel_id_, txtCmptName, "Frm1020.Cmpt_Update",
                              as_read_ ? &*as_read_ : nullptr, &changed);
    if (changed) {
      changed_by_other_ = true;
      Form_Load();
      // The tree and the view follow what the other user stored, as the dialog does.
      if (window_) {
        const std::string key = explorer::ViewKey(explorer::ViewKind::CompetitorMaster, sel_id_);
        window_->SetNodeCaption(key, txtCmptName);
        if (window_->CurrentNodeKey() == key) window_->Redraw_Competitor();
      }
      MsgBox(Mod0130::RefusalText(1, Mod0130::kLockChanged) + Mod0130::kSettingsReadAgain,
             MsgButtons::kOk, MsgIcon::kExclamation);
      return false;
    }
    if (!id) {
      MsgBox(kMsgMasterSaveFailed);
      return false;
    }
    saved_id_ = id;
    // The next 適用 or OK compares with what this one stored.
    if (!CreateMode()) as_read_ = txtCmptName;
    if (window_) {
      const std::string key = explorer::ViewKey(explorer::ViewKind::CompetitorMaster, *id);
      if (CreateMode()) {
        window_->Redraw_Tree_Cmpt();
        window_->ShowNode(key);
      } else {
        window_->SetNodeCaption(key, txtCmptName);
        if (window_->CurrentNodeKey() == key) window_->Redraw_Competitor();
      }
    }
    return true;
  });
}

}  // namespace ryvale::setup
