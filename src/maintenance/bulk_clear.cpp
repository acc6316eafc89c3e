#include "maintenance/bulk_clear.h"

#include <optional>

#include "core/error_handling.h"
#include "core/schema.h"
#include "programme/entry_clear.h"
#include "views/round_settle.h"

namespace ryvale::maintenance {

namespace {

// The procedures push their trace names but let their errors reach RunBulkClear's one step.

// Frm4020.DeleteCondition.
void DeleteCondition(Database& db) {
  TraceScope trace("Frm4020.DeleteCondition");
  if (schema::Keeps(db, schema::LaterPart::kGroundConditions)) {
    db.Execute("DELETE FROM [マスタ_グラウンドコンディション]");
  }
  // The ground-condition view locks on row 0 of the view counters.
  db.Execute(
      "UPDATE [マスタ_タイムテーブル更新回数] SET [更新回数] = [更新回数] + 1 WHERE [ID] = 0");
}

// Frm4020.DeleteCmpMst: the competitors go, the masters stay.
void DeleteCmpMst(Database& db) {
  TraceScope trace("Frm4020.DeleteCmpMst");
  db.Execute("DELETE FROM [マスタ_競技者詳細]");
  db.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = [更新回数] + 1");
}

// Frm4020.DeleteEvents: every row of the events goes with them, the counter rows and the log of
// marks included.
void DeleteEvents(Database& db, const std::vector<int32_t>& events) {
  TraceScope trace("Frm4020.DeleteEvents");
  const bool log_kept = schema::Keeps(db, schema::LaterPart::kCheckLog);
  for (int32_t id : events) {
    schema::DeleteEvent(db, id);
    if (log_kept) db.Execute("DELETE FROM [ログ_チェック日時] WHERE [種目ID] = ?", id);
  }
}

// Frm4020.FlagClear: every heat digit "0", the count of heats kept; the recorded status of field
// events "0" where the schema has it.
void FlagClear(Database& db, const std::vector<int32_t>& events, std::string_view schema_version) {
  TraceScope trace("Frm4020.FlagClear");
  Statement heats = db.Prepare(
      "UPDATE [マスタ_写真判定状況]"
      " SET [状況] = replace(hex(zeroblob(length([状況]))), '00', '0') WHERE [種目ID] = ?");
  std::optional<Statement> field;
  if (schema_version >= "2010/01/01" && schema::Keeps(db, schema::LaterPart::kRecordedMark)) {
    field = db.Prepare("UPDATE [マスタ_実施競技] SET [記録済状況] = '0' WHERE [ID] = ?");
  }
  for (int32_t id : events) {
    heats.Bind(1, id);
    heats.Run();
    heats.Reset();
    if (field) {
      field->Bind(1, id);
      field->Run();
      field->Reset();
    }
  }
}

// Frm4020.DataClear.
void DataClear(Database& db, const std::vector<int32_t>& events, bool entries, bool results,
               bool marks, std::string_view schema_version) {
  TraceScope trace("Frm4020.DataClear");
  Mod4000::EntryRecordClear(db, entries, results, events, -1);
  if (marks) FlagClear(db, events, schema_version);
  if (!entries && !results && !marks) return;

  // Every round of the events changed: what other users show of them may not be saved back.
  Statement raise = db.Prepare(
      "UPDATE [マスタ_実施競技_更新回数] SET"
      " [エントリー更新回数0] = [エントリー更新回数0] + 1,"
      " [エントリー更新回数1] = [エントリー更新回数1] + 1,"
      " [エントリー更新回数2] = [エントリー更新回数2] + 1,"
      " [エントリー更新回数9] = [エントリー更新回数9] + 1,"
      " [記録更新回数0] = [記録更新回数0] + 1, [記録更新回数1] = [記録更新回数1] + 1,"
      " [記録更新回数2] = [記録更新回数2] + 1"
      " WHERE [ID] = ?");
  for (int32_t id : events) {
    raise.Bind(1, id);
    raise.Run();
    raise.Reset();
  }
}

}  // namespace

std::vector<int32_t> ChosenEvents(const std::vector<int32_t>& selected_events) {
  std::vector<int32_t> out;
  for (int32_t id : selected_events) {
    if (id == 0) break;
    out.push_back(id);
  }
  return out;
}

BulkClearResult RunBulkClear(Database& db, const BulkClearOptions& o,
                             const std::vector<int32_t>& selected_events,
                             std::string_view schema_version, bool* events_deleted) {
  TraceScope trace("Frm4020.cmdOK_Click");
  if (events_deleted) *events_deleted = false;
  const std::vector<int32_t> events = ChosenEvents(selected_events);
  const bool event_option = o.chkDelete || o.chkEntry || o.chkRecord || o.chkFlag;
  if (event_option && events.empty()) return BulkClearResult::kChooseEvents;
  bool done = false;
  try {
    done = Step([&] {
      // The procedures below report to this one step: retry runs the whole clear again,
      // continue and leave keep nothing of it.
      Transaction tx(db);
      if (o.chkCondition) DeleteCondition(db);
      if (o.chkCmpMst) DeleteCmpMst(db);
      if (o.chkDelete) {
        DeleteEvents(db, events);
      } else if (!events.empty()) {
        DataClear(db, events, o.chkEntry, o.chkRecord, o.chkFlag, schema_version);
      }
      tx.Commit();
    });
  } catch (const LeaveProcedure&) {
    return BulkClearResult::kFailed;
  }
  if (!done) return BulkClearResult::kFailed;
  if (events_deleted) *events_deleted = o.chkDelete;
  // Results cleared from heats whose final is built send others on (the commit settled them).
  views::TellNextRound(db);
  return BulkClearResult::kDone;
}

}  // namespace ryvale::maintenance
