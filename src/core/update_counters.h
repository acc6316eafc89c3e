#pragma once
// Update counters (module Mod0130): the optimistic lock of the editable views.
//
// A view remembers the counter of what it shows when it draws (Lock_Set); every editing
// operation checks, before it writes, that the counter still holds that value and raises it in
// the same statement (Lock_Check), so every other user's next check fails. Nothing blocks:
// a refused user is told and the view is drawn again.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/database.h"

namespace Mod0130 {

// Lock_Check results.
inline constexpr int16_t kLockSaved = 0;    // unchanged, now raised: the caller may write
inline constexpr int16_t kLockChanged = 1;  // another user changed it: write nothing
inline constexpr int16_t kLockDeleted = 2;  // the row is gone: write nothing
// The check itself failed (a full disk, a meet that cannot be written) and the operator left it
// from the error box, which said why: write nothing, and tell of no other user.
inline constexpr int16_t kLockFailed = 3;

// The counters a view can lock on (table and column names without brackets).
inline constexpr const char* kCompetitorMasterTable = "マスタ_競技者M名称";
inline constexpr const char* kEventCounterTable = "マスタ_実施競技_更新回数";
inline constexpr const char* kTimeTableCounterTable = "マスタ_タイムテーブル更新回数";
inline constexpr const char* kMeetRecordMasterTable = "マスタ_大会記録ヘッダ";
inline constexpr const char* kCounterColumn = "更新回数";
// "エントリー更新回数" / "記録更新回数" + the round digit.
std::string EntryCounterColumn(int round);
std::string ResultCounterColumn(int round);

// The row and counter of the view shown (what the lock recordset held) and the value this user
// last saw or wrote. The program has one (ProgramLock()); tests make one per simulated user.
struct Lock {
  bool held = false;  // a row has been locked and not released by a failed Lock_Set
  std::string table;
  std::string counter;
  int64_t id = 0;
  int32_t LockCounterValue = 0;
  // For a round's result counter, as they were when the counter was remembered: the round's
  // photo-finish marks ([状況]) and the last line of the check-date log of a heat received, to
  // tell a refusal for a heat the device sent since from another user's.
  std::string received_marks;
  int64_t received_log = 0;
};
Lock& ProgramLock();

// Remembers the counter of the row whose [ID] is the record ID of node_key ("C2000123" -> 123).
// An empty key sets the remembered value to 0 and keeps the locked row. A missing row, an empty
// counter or a table/counter that is not a lock counter is an error for the central handler;
// false only when the operator leaves.
bool Lock_Set(ryvale::Database& db, std::string_view node_key, std::string_view table,
              std::string_view counter, Lock& lock = ProgramLock());

// What a refused check tells the operator, for the view of a node key's digit (1 the competitor
// master, 6 the time table, 7 a meet-record master, 8 the ground conditions, else an event) and
// the status kLockChanged or kLockDeleted.
std::string RefusalText(int view_digit, int16_t status);

// What a settings dialog adds to its refusal: it shows what the other user stored instead.
inline constexpr const char* kSettingsReadAgain =
    "\n\n入力した設定は保存しませんでした。ほかのユーザが保存した内容を読み直しましたので、"
    "確かめてもう一度設定してください。";

// Checks and raises the counter in one statement. A failure the operator leaves reports
// kLockFailed, so the caller writes nothing.
int16_t Lock_Check(ryvale::Database& db, Lock& lock = ProgramLock());
// Checks without raising: for an entry that writes nothing but was typed on what the view shows.
// As a writer it checks holding the write lock for that moment, so that a meet another program
// holds is met (and its box shown) at the check, as by Lock_Check, not in the save after it.
int16_t Lock_Peek(ryvale::Database& db, Lock& lock = ProgramLock(), bool as_writer = false);
// True when the lock is a round's result counter and a heat of that round has been received from
// the photo-finish device (by any user) since the counter was remembered.
bool ReceivedSince(ryvale::Database& db, const Lock& lock);

// Raised by the bulk writers of the rounds' dates and times, in their own transaction, so that
// a time-table view drawn before them refuses its next save: the row of a time-table node key
// ("C6000001" .. "C6000003"), or the rows of all three for any other key.
void RaiseTimeTableCounters(ryvale::Database& db, std::string_view node_key = {});

// Raised by a writer of a round's entries or results outside its view, in the writer's own
// transaction, so that a view of the round drawn before it refuses its next save. A round without
// such a counter (entries: 0-2 and 9; results: 0-2) raises nothing.
void RaiseEntryCounter(ryvale::Database& db, int64_t event_id, int round);
void RaiseResultCounter(ryvale::Database& db, int64_t event_id, int round);

}  // namespace Mod0130
