#include "setup/meet_record_master.h"

#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/update_counters.h"
#include "explorer/explorer_tree.h"
#include "setup/competitor_master.h"
#include "setup/time_form_change.h"
#include "views/record_remarks.h"

namespace ryvale::setup {

namespace {

std::optional<std::string> NullWhenEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// Source rows: every event with each aggregation division of its entry, relay and field rows
// (NULL for an event without rows in one of those tables). An aggregation division equal to the
// event's own division joins the NULL group: both stand for the event's own division and would
// otherwise give its row twice. Rows the master already has are dropped before grouping.
constexpr const char* kAutoRecordAddSql = R"(
INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名])
SELECT ?1, IFNULL(g.[集計], g.[部門名]), g.[種目名]
FROM (
  SELECT s.[表示順], s.[部門名], s.[種目名],
         CASE WHEN s.[集計部門] = s.[部門名] COLLATE JET THEN NULL ELSE s.[集計部門] END AS [集計]
  FROM (
    SELECT e.[部門名], x.[集計部門], e.[種目名], e.[表示順]
      FROM [マスタ_実施競技] AS e LEFT JOIN [マスタ_エントリー] AS x ON x.[種目ID] = e.[ID]
    UNION
    SELECT e.[部門名], x.[集計部門], e.[種目名], e.[表示順]
      FROM [マスタ_実施競技] AS e LEFT JOIN [マスタ_Rエントリー] AS x ON x.[種目ID] = e.[ID]
    UNION
    SELECT e.[部門名], x.[集計部門], e.[種目名], e.[表示順]
      FROM [マスタ_実施競技] AS e LEFT JOIN [マスタ_フィールド] AS x ON x.[種目ID] = e.[ID]
  ) AS s
) AS g
WHERE NOT EXISTS (
  SELECT 1 FROM [マスタ_大会記録本体] AS r
   WHERE r.[マスタID] = ?1
     AND r.[適用部門] IS IFNULL(g.[集計], g.[部門名])
     AND r.[種目名] IS g.[種目名])
GROUP BY g.[表示順], g.[部門名] COLLATE JET, g.[集計] COLLATE JET, g.[種目名] COLLATE JET
ORDER BY g.[表示順], g.[部門名] COLLATE JET, g.[集計] COLLATE JET, g.[種目名] COLLATE JET
)";

// Records whose digits the master's unit gives their meaning (RecordsChangedByUnit).
constexpr const char* kTimedRecords =
    "[マスタID] = ?1 AND [記録] IS NOT NULL AND ([種目名] IN (SELECT [種目名] FROM "
    "[マスタ_実施競技]"
    " WHERE [種目種類] IN (0, 1) AND [タイム表示] IN (0, 1)) OR ([種目名] NOT IN (SELECT [種目名]"
    " FROM [マスタ_実施競技] WHERE [種目名] IS NOT NULL) AND [種目名] IN (SELECT [種目名称]"
    " FROM [マスタ_種目] WHERE [種目種類] IN (0, 1))))";

// A record's digits as tenths: its seconds kept without minutes as it was typed (65.12 stays so,
// 1:05.12 keeps its minutes), so it still compares with the times of its event.
int64_t RecordInTenths(int64_t v) { return ConvertTime(v, 2, 1, v < 10000); }

void ChangeRecords(Database& db, int64_t master, bool hand) {
  if (!hand) {
    db.Execute(std::string("UPDATE [マスタ_大会記録本体] SET [記録] = NULL WHERE ") + kTimedRecords,
               master);
    return;
  }
  Statement st = db.Prepare(std::string("SELECT [ID], [記録] FROM [マスタ_大会記録本体] WHERE ") +
                            kTimedRecords);
  st.BindAll(master);
  std::vector<std::pair<int64_t, int64_t>> rows;
  while (st.Step()) rows.emplace_back(st.Int64(0), RecordInTenths(st.Int64(1)));
  st = Statement();
  for (const auto& [id, v] : rows) {
    db.Execute("UPDATE [マスタ_大会記録本体] SET [記録] = ? WHERE [ID] = ?", v, id);
  }
}

}  // namespace

RecordsChangedByUnit RecordsChangedBy(const Database& db, int64_t id, bool hand) {
  RecordsChangedByUnit changed;
  const std::optional<MeetRecordHeader> stored = ReadMeetRecordHeader(db, id);
  if (!stored || stored->hand == hand) return changed;
  const int64_t n = changed.Collect(db, "[マスタ_大会記録本体]", kTimedRecords, id);
  if (!hand) {
    changed.dropped = n;
    return changed;
  }
  changed.rounded = n;
  const std::optional<int64_t> first =
      db.QueryInt(std::string("SELECT [記録] FROM [マスタ_大会記録本体] WHERE ") + kTimedRecords +
                      " ORDER BY [ID]",
                  id);
  if (first) {
    const TimeForm from{2, false}, to{1, false};
    changed.example = ConversionExample(*first, from, to);
  }
  return changed;
}

std::string RecordsChangedQuestion(const RecordsChangedByUnit& changed, bool again) {
  std::string text = again ? std::string(kMsgRecordsMoreTyped) + "\r" : std::string();
  const std::string line = changed.dropped > 0
                               ? CountedLine(kMsgRecordsDropped, changed.dropped)
                               : CountedLine(kMsgRecordsRounded, changed.rounded, changed.example);
  return text + line + "\rよろしいですか？";
}

std::optional<MeetRecordHeader> ReadMeetRecordHeader(const Database& db, int64_t id) {
  Statement st = db.Prepare(
      "SELECT [マスタ名称], [新記録備考表示], [タイ記録備考表示], [計測単位], [風力考慮なし]"
      " FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?");
  st.BindAll(id);
  if (!st.Step()) return std::nullopt;
  MeetRecordHeader h;
  h.name = st.Text(0);
  h.remark_new = st.Text(1);
  h.remark_tie = st.Text(2);
  h.hand = st.Int64(3) != 0;
  h.no_wind = st.Int64(4) != 0;
  return h;
}

std::optional<int64_t> WriteMeetRecordHeader(Database& db, int64_t sel_id,
                                             const MeetRecordHeader& header,
                                             const MeetRecordHeader* as_read, bool* changed,
                                             const RecordsChangedByUnit* agreed,
                                             RecordsChangedByUnit* more) {
  if (changed) *changed = false;
  if (more) *more = RecordsChangedByUnit{};
  return Traced("Frm1070.Cmpt_Update", std::optional<int64_t>(), [&]() -> std::optional<int64_t> {
    Transaction t(db);
    int64_t id = sel_id;
    if (sel_id != 0 && as_read) {
      // Compared under the write lock: no other save can come between this and the update.
      const std::optional<MeetRecordHeader> stored = ReadMeetRecordHeader(db, sel_id);
      if (stored && *stored != *as_read) {
        if (changed) *changed = true;
        t.Rollback();
        return std::nullopt;
      }
    }
    std::optional<bool> unit_before;
    std::optional<MeetRecordHeader> before;
    if (sel_id != 0) {
      before = ReadMeetRecordHeader(db, sel_id);
      if (before && before->hand != header.hand) unit_before = before->hand;
    }
    if (unit_before && agreed) {
      // Counted again under the write lock: records typed since the question are asked about.
      RecordsChangedByUnit now = RecordsChangedBy(db, sel_id, header.hand);
      if (now.HoldsMoreThan(*agreed)) {
        if (more) *more = std::move(now);
        t.Rollback();
        return std::nullopt;
      }
    }
    if (sel_id == 0) {
      const int64_t order =
          db.QueryInt("SELECT MAX([表示順]) FROM [マスタ_大会記録ヘッダ]").value_or(0) + 1;
      db.Execute(
          "INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [新記録備考表示], [タイ記録備考表示],"
          " [計測単位], [風力考慮なし], [表示順]) VALUES (?, ?, ?, ?, ?, ?)",
          header.name, NullWhenEmpty(header.remark_new), NullWhenEmpty(header.remark_tie),
          header.hand, header.no_wind, order);
      id = db.LastInsertId();
    } else if (db.Execute(
                   // The counter goes up with the settings: a view of the records drawn before
                   // would read a typed time in the old unit, or judge it by the old remarks.
                   "UPDATE [マスタ_大会記録ヘッダ] SET [マスタ名称] = ?, [新記録備考表示] = ?,"
                   " [タイ記録備考表示] = ?, [計測単位] = ?, [風力考慮なし] = ?,"
                   " [更新回数] = [更新回数] + 1 WHERE [ID] = ?",
                   header.name, NullWhenEmpty(header.remark_new), NullWhenEmpty(header.remark_tie),
                   header.hand, header.no_wind, sel_id) == 0) {
      // Deleted by another user.
      t.Rollback();
      return std::nullopt;
    }
    if (unit_before) ChangeRecords(db, sel_id, header.hand);
    // The unit, the wind rule and the words decide every remark the master's records give.
    if (before && (before->hand != header.hand || before->no_wind != header.no_wind ||
                   before->remark_new != header.remark_new ||
                   before->remark_tie != header.remark_tie)) {
      const std::vector<std::string> names = views::MeetRecordEventNames(db, sel_id, true);
      std::vector<std::string> words;
      for (const std::string& w : {before->remark_new, before->remark_tie})
        if (!w.empty()) words.push_back(w);
      for (const std::string& name : names) views::WorkOutRecordRemarksOfName(db, name, words);
    }
    t.Commit();
    return id;
  });
}

bool MeetRecordMasterNameExists(const Database& db, std::string_view name) {
  return db.QueryInt("SELECT COUNT(*) FROM [マスタ_大会記録ヘッダ] WHERE [マスタ名称] = ?", name)
             .value_or(0) > 0;
}

int AutoRecordAdd(Database& db, int64_t master_id) {
  return Traced("Frm1070.AutoRecordAdd", 0,
                [&] { return db.Execute(kAutoRecordAddSql, master_id); });
}

// ---- Frm1070 ------------------------------------------------------------------------------------

MeetRecordMasterForm::MeetRecordMasterForm(Database& db, MasterWindow* window, int64_t pmlngSelID)
    : db_(db), window_(window), sel_id_(pmlngSelID) {}

void MeetRecordMasterForm::Form_Load() {
  TracedVoid("Frm1070.Form_Load", [&] {
    if (CreateMode()) {
      TracedVoid("Frm1070.SetData_New", [&] {
        txtMstName = kDefaultMeetRecordName;
        txtBikoNew = kDefaultNewRecordRemark;
        txtBikoTie = kDefaultTieRecordRemark;
        chkHand = false;
        chkNoWind = false;
      });
      return;
    }
    TracedVoid("Frm1070.SetData_Edit", [&] {
      as_read_ = ReadMeetRecordHeader(db_, sel_id_);
      const MeetRecordHeader h = as_read_.value_or(MeetRecordHeader{});
      txtMstName = h.name;
      txtBikoNew = h.remark_new;
      txtBikoTie = h.remark_tie;
      chkHand = h.hand;
      chkNoWind = h.no_wind;
    });
  });
}

bool MeetRecordMasterForm::Apply() {
  name_refused_ = false;
  changed_by_other_ = false;
  return Traced("Frm1070.Apply", false, [&] {
    // The remarks are stored as typed, spaces included.
    txtMstName = TrimMasterName(txtMstName);
    if (txtMstName.empty()) {
      MsgBox(kMsgMeetRecordNameEmpty, MsgButtons::kOk, MsgIcon::kCritical);
      name_refused_ = true;
      return false;
    }
    if (CreateMode() && MeetRecordMasterNameExists(db_, txtMstName)) {
      MsgBox(kMsgMeetRecordSameName, MsgButtons::kOk, MsgIcon::kCritical);
      name_refused_ = true;
      return false;
    }
    const MeetRecordHeader header{txtMstName, txtBikoNew, txtBikoTie, chkHand, chkNoWind};
    // A new unit rounds or deletes the records it gives their meaning: asked first, counted.
    RecordsChangedByUnit asked;
    if (!CreateMode()) asked = RecordsChangedBy(db_, sel_id_, chkHand);
    const auto agreed = [](const RecordsChangedByUnit& rows, bool again) {
      return !rows.Any() || MsgBox(RecordsChangedQuestion(rows, again), MsgButtons::kYesNoDefaultNo,
                                   MsgIcon::kQuestion) == MsgAnswer::kYes;
    };
    if (!agreed(asked, false)) return false;
    bool changed = false;
    RecordsChangedByUnit more;
    std::optional<int64_t> id = WriteMeetRecordHeader(
        db_, sel_id_, header, as_read_ ? &*as_read_ : nullptr, &changed, &asked, &more);
    while (!id && more.Any()) {
      asked = std::move(more);
      if (!agreed(asked, true)) return false;
      id = WriteMeetRecordHeader(db_, sel_id_, header, as_read_ ? &*as_read_ : nullptr, &changed,
                                 &asked, &more);
    }
    if (changed) {
      changed_by_other_ = true;
      Form_Load();
      // The tree and the records on screen follow what the other user stored, as the dialog does.
      if (window_) {
        const std::string key = explorer::ViewKey(explorer::ViewKind::MeetRecordMaster, sel_id_);
        window_->SetNodeCaption(key, txtMstName);
        if (window_->CurrentNodeKey() == key) window_->Redraw_GameRec();
      }
      MsgBox(Mod0130::RefusalText(7, Mod0130::kLockChanged) + Mod0130::kSettingsReadAgain,
             MsgButtons::kOk, MsgIcon::kExclamation);
      return false;
    }
    if (!id) {
      MsgBox(kMsgMasterSaveFailed);
      return false;
    }
    saved_id_ = id;
    // The next 適用 or OK compares with what this one stored.
    if (!CreateMode()) as_read_ = header;
    const std::string key = explorer::ViewKey(explorer::ViewKind::MeetRecordMaster, *id);
    if (CreateMode()) {
      if (MsgBox(kMsgAskAutoRecordAdd, MsgButtons::kYesNo, MsgIcon::kInformation) ==
          MsgAnswer::kYes) {
        if (hourglass) hourglass(true);
        // A failed generation keeps the new master, without rows.
        AutoRecordAdd(db_, *id);
        if (hourglass) hourglass(false);
      }
      if (window_) {
        window_->Redraw_Tree_GameRec();
        window_->ShowNode(key);
      }
    } else if (window_) {
      window_->SetNodeCaption(key, txtMstName);
      if (window_->CurrentNodeKey() == key) window_->Redraw_GameRec();
    }
    return true;
  });
}

}  // namespace ryvale::setup
