#pragma once
// Frm1070 without its widgets: creating a meet-record master or editing its header
// ([マスタ_大会記録ヘッダ]), and AutoRecordAdd, which gives a new master one empty record row
// for every division and event of the competition.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/database.h"
#include "core/held_rows.h"
#include "setup/master_window.h"

namespace ryvale::setup {

inline constexpr const char* kMeetRecordSettingsCaption = "大会記録マスタの設定";
inline constexpr const char* kDefaultMeetRecordName = "大会記録";
inline constexpr const char* kDefaultNewRecordRemark = "大会新";
inline constexpr const char* kDefaultTieRecordRemark = "大会タイ";
inline constexpr int kRecordRemarkBytes = 10;

inline constexpr const char* kMsgMeetRecordNameEmpty = "マスタ名称を入力してください。";
inline constexpr const char* kMsgMeetRecordSameName =
    "同一名のマスタがあります。\r変更してください。";
inline constexpr const char* kMsgAskAutoRecordAdd = "大会記録マスタの内容を自動生成しますか？";

// The header columns the dialog shows. Empty remarks are stored as NULL and read back as "".
struct MeetRecordHeader {
  std::string name;        // [マスタ名称]
  std::string remark_new;  // [新記録備考表示]
  std::string remark_tie;  // [タイ記録備考表示]
  bool hand = false;       // [計測単位] 1: hand-timed records
  bool no_wind = false;    // [風力考慮なし] 1: compared whatever the wind
  bool operator==(const MeetRecordHeader&) const = default;
};

// nullopt when there is no such master.
std::optional<MeetRecordHeader> ReadMeetRecordHeader(const Database& db, int64_t id);

inline constexpr const char* kMsgRecordsRounded =
    "計測単位の変更により、入力済みの大会記録{n}件が1/10秒単位に切り上げられます（例: "
    "{example}）。";
inline constexpr const char* kMsgRecordsDropped =
    "計測単位の変更により、入力済みの大会記録{n}件が削除されます"
    "（1/10秒単位の記録は1/100秒単位に直せません）。";
inline constexpr const char* kMsgRecordsMoreTyped =
    "前回の確認の後に、変更される大会記録がさらに入力されました。";

// The records of a master whose digits its timing unit gives their meaning: times of an event the
// meet runs on the track in seconds or minutes, or of a name the meet does not run that the event
// dialog offers as a track event or relay. Field marks, points and road times keep theirs. A change
// to hand timing rounds them up to tenths; back to hundredths deletes them, which cannot be made
// finer. What each of those rows holds is kept in `held`.
struct RecordsChangedByUnit : HeldRows {
  int64_t rounded = 0;
  int64_t dropped = 0;
  std::string example;  // one record before and after its rounding
  bool Any() const { return rounded + dropped > 0; }
};
// What saving master `id` with `hand` as its unit does to its records (nothing when the unit
// stays).
RecordsChangedByUnit RecordsChangedBy(const Database& db, int64_t id, bool hand);
// The question asked before such a save; `again` when records were typed since the last one.
std::string RecordsChangedQuestion(const RecordsChangedByUnit& changed, bool again);

// Frm1070.Cmpt_Update, in one transaction: sel_id 0 adds a master with the highest display order
// + 1 (1 in an empty table); otherwise rewrites master sel_id, keeping its display order, and
// raises its update counter, so that other users' views of its records redraw. The master's
// [ID]; nullopt when master sel_id no longer exists or the save was left after an error.
// as_read: the header as the dialog read it; when the stored one differs (another user saved
// since), nothing is written, *changed is set and nullopt returned. The counter is no guide
// here: every record typed into the master's view raises it too.
// A changed timing unit converts or deletes the records it gives their meaning, in the same
// transaction. agreed: what the operator was asked about (RecordsChangedBy); when the records
// hold more now, nothing is written, *more holds what they hold and nullopt is returned.
std::optional<int64_t> WriteMeetRecordHeader(Database& db, int64_t sel_id,
                                             const MeetRecordHeader& header,
                                             const MeetRecordHeader* as_read = nullptr,
                                             bool* changed = nullptr,
                                             const RecordsChangedByUnit* agreed = nullptr,
                                             RecordsChangedByUnit* more = nullptr);

bool MeetRecordMasterNameExists(const Database& db, std::string_view name);

// Frm1070.AutoRecordAdd: one insert statement adds to master master_id a record row
// ([適用部門], [種目名]) for every event and every aggregation division its entry, relay and
// field rows carry (the event's own division for rows without one, and for an event without
// rows), unless the master already has that row. Rows come in the order of the events' display
// order, division, aggregation division (the event's own division first) and event name, so
// their [ID]s follow that order. An aggregation division equal to the event's own division
// gives one row, not two. Returns the number of rows added (0 when the insert failed).
int AutoRecordAdd(Database& db, int64_t master_id);

// Frm1070: create mode for pmlngSelID 0, edit mode otherwise, fixed for the dialog's life.
// window may be null (nothing in the main window is brought up to date).
class MeetRecordMasterForm {
 public:
  MeetRecordMasterForm(Database& db, MasterWindow* window, int64_t pmlngSelID);

  void Form_Load();

  // Checks, saves, offers the generation of a new master's rows and brings the main window up
  // to date. False when a check refused the name or the save failed; the operator has been told.
  // Refused when another user saved the header since it was read: the fields are read again.
  bool Apply();
  bool ChangedByOther() const { return changed_by_other_; }

  bool CreateMode() const { return sel_id_ == 0; }
  bool NameRefused() const { return name_refused_; }
  std::optional<int64_t> SavedId() const { return saved_id_; }

  // Shows the hourglass (true) and puts the pointer back (false) around the generation.
  std::function<void(bool)> hourglass;

  std::string txtMstName;
  std::string txtBikoNew;
  std::string txtBikoTie;
  bool chkHand = false;
  bool chkNoWind = false;

 private:
  Database& db_;
  MasterWindow* window_;
  int64_t sel_id_;
  bool name_refused_ = false;
  bool changed_by_other_ = false;
  std::optional<int64_t> saved_id_;
  std::optional<MeetRecordHeader> as_read_;  // edit mode: what the fields were filled from
};

}  // namespace ryvale::setup
