#pragma once
// The bulk clear (Frm4020 without its widgets): the ground-condition log, every competitor of
// every master, and for chosen events either the events themselves with all their rows, or their
// entries, results and heat marks. One run is one transaction: it is done whole or not at all.
// What it clears no longer matches the update counters other users hold, so their saves of what
// they still show are refused.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale::maintenance {

inline constexpr const char* kBulkClearTitle = "データ一括クリア";
inline constexpr const char* kMsgChooseEvents = "種目を選択してください";
inline constexpr const char* kMsgBulkClearDone = "処理が終了しました";

struct BulkClearOptions {
  bool chkCondition = false;  // グラウンドコンディションのクリア
  bool chkCmpMst = false;     // 競技者マスタのクリア
  bool chkDelete = false;     // 種目ごと削除 (the three below are then ignored)
  bool chkEntry = false;      // エントリーデータのクリア
  bool chkRecord = false;     // 記録データのクリア
  bool chkFlag = false;       // 判定機受信済、記録済のクリア
};

enum class BulkClearResult {
  kDone,          // "処理が終了しました"
  kChooseEvents,  // an event option without events: nothing changed
  kFailed,        // left through the error box: nothing changed
};

// The chosen events of SelectedEvents: the IDs up to the first 0 (element 0 = 0: none).
std::vector<int32_t> ChosenEvents(const std::vector<int32_t>& selected_events);

// Frm4020.cmdOK_Click's work on the competition. schema_version decides whether the recorded
// status of field events exists ("2010/01/01" or later). events_deleted is set when events went.
BulkClearResult RunBulkClear(Database& db, const BulkClearOptions& options,
                             const std::vector<int32_t>& selected_events,
                             std::string_view schema_version, bool* events_deleted = nullptr);

}  // namespace ryvale::maintenance
