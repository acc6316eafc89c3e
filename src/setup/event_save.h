#pragma once
// Frm2010.Shmk_Update without its window: one event row of [マスタ_実施競技], the slot rows of its
// three rounds and its update counters, written in one transaction from what the event dialog's
// controls hold.
//
// An event class is stored as the pair ([種目種類], [タイム表示]) that the rest of the program
// reads as EventKind and TimeDisplay: combined points and road share the kinds of field and track
// and are told apart by the time display (2 points, 3 road).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/held_rows.h"

namespace ryvale::setup {

// The option buttons of fraTorF, numbered as their Tag.
enum class EventClass : int {
  TrackIndividual = 0,  // "トラック(個人)"
  Relay = 1,            // "トラック(リレー)"
  Field = 2,            // "フィールド"
  CombinedPoints = 3,   // "混成得点"
  Road = 4,             // "ロード"
};
inline constexpr int kEventClassCount = 5;

// The Tag of fraFormat.
inline constexpr int kFormatSeconds = 0;  // "xx秒xx"
inline constexpr int kFormatMinutes = 1;  // "xx分xx秒xx"

// What the controls of Frm2010 hold, as typed; the digit of a per-round name is the round.
struct EventForm {
  std::string cboBumon;    // division
  std::string cboShumoku;  // event name
  std::string cboKikaku;   // 規格
  int64_t cboCmpt = 0;     // item data of the selected competitor master, 0 "(使用しない)"
  EventClass fraTorF = EventClass::TrackIndividual;
  bool fraWind = true;                  // Tag "0": wind measured ("する"); "1" not ("しない")
  int fraFormat = kFormatSeconds;       // Tag of the time format
  std::array<std::string, 3> txtKosho;  // round names
  std::array<std::string, 3> txtLanes;  // lanes (round 3 of a road event: runners)
  std::array<std::string, 3> txtKumi;   // heats
  std::array<std::string, 2> txtChaku;  // qualifiers by place
  std::array<std::string, 2> txtPlus;   // further qualifiers by time
  std::array<bool, 3> chkHand{};        // hand timing
  std::array<std::string, 3> cboDate;   // "MM/DD"
  std::array<std::string, 3> txtTimeStat;  // start time "HH:MM"
  std::array<std::string, 3> txtTimeMeet;  // call time "HH:MM"
  std::array<bool, 3> chkBS{};             // back straight
  std::string txtBanhen;                   // division whose ranking drives heat building
  std::string txtOver;                     // places that go on to the prefectural meet
};

// How a class is stored, and the kind the slot routines are given.
struct StoredClass {
  int kind = 0;          // [種目種類]: 0 track, 1 relay, 2 field
  int time_display = 0;  // [タイム表示]: 0 seconds, 1 minutes, 2 points, 3 road
  int slot_kind = 0;     // Mod0120 kind: 0 individual, 1 relay, 2 field
};
StoredClass StoreClass(EventClass event_class, int time_format);

// The number a box holds: its leading number (blanks before it skipped, a sign and a decimal
// fraction taken); 0 when the text starts with no number.
double BoxValue(std::string_view text);
// BoxValue rounded to a whole number (halves to even), kept within 32-bit range.
int32_t BoxCount(std::string_view text);

// Heats and lanes of each round as the save hands them to the slot routines. A road event's
// final always has one heat.
struct SlotCounts {
  std::array<int32_t, 3> heats{};
  std::array<int32_t, 3> lanes{};
};
SlotCounts SlotCountsOf(const EventForm& form);

// Rows holding entries or results that the save of `form` over the stored event would delete:
// slots beyond the new heat and lane counts with the result rows of their athletes
// (Mod0120::ResultRowsCut), the entrants of those slots named, and after a change of kind (track,
// relay, field) the slots and field rows of another kind with every track result and wind row of
// the event, which hold the results of the slots that go. Empty slots and rows count nothing.
// Besides, the rows whose stored values the save would delete or round because it changes what
// they mean: times of a round whose time form or timing changes (time_form_change.h), the meet
// records of the event's name when the form they are written in changes with it, and the
// marks of a field event that becomes a combined-points event or the other way round. And the
// entrants whose names and affiliations another competitor master would give another person's
// (Mod0190::CopiesAMasterChanges): the bib read again in the new master.
// What each of those rows holds is kept in `held`, every column by table and [ID].
struct RowsWithData : HeldRows {
  int64_t entries = 0;          // [マスタ_エントリー]
  int64_t relay_entries = 0;    // [マスタ_Rエントリー]
  int64_t track_results = 0;    // [マスタ_トラック記録]
  int64_t winds = 0;            // [マスタ_トラック風]
  int64_t field_rows = 0;       // [マスタ_フィールド]
  int64_t times_dropped = 0;    // [マスタ_トラック記録] rows whose times go
  int64_t times_rounded = 0;    // [マスタ_トラック記録] rows whose times are rounded up
  std::string rounded_example;  // one of those times before and after ("10.34 → 10.4")
  std::vector<std::string> athletes;  // the entrants of the slots fewer heats or lanes delete
  int64_t marks_dropped = 0;    // [マスタ_フィールド] rows whose marks, winds and places go
  // Meet records of the event's name, written in the form its times are shown in: rounded up to
  // a road race's whole seconds, or deleted where the new form is finer than their digits.
  int64_t records_rounded = 0;
  int64_t records_dropped = 0;
  std::string record_example;    // one of those records before and after
  int64_t entrants_renamed = 0;  // entrants another competitor master would make other people
  bool SlotsLost() const {
    return entries + relay_entries + track_results + winds + field_rows > 0;
  }
  bool Converted() const {
    return times_dropped + times_rounded + marks_dropped + records_rounded + records_dropped > 0;
  }
  bool Any() const { return SlotsLost() || Converted() || entrants_renamed > 0; }
};
RowsWithData DataLostBySave(const Database& db, int32_t event_id, const EventForm& form);

// The event row as the edit dialog read it: every column its save writes. No counter guards the
// row alone (the seven of the event guard its entries and results, which other users type during
// the meet), so the save compares these values inside its transaction instead: another user's
// change to the event itself is not written over, and typing in its views does not stop the save.
struct EventRowLock {
  bool held = false;  // the row was there
  std::vector<DbValue> values;
};
// Throws DbError when the row cannot be read.
EventRowLock LockEventRow(const Database& db, int32_t event_id, std::string_view schema_version);

enum class SaveStatus {
  kSaved,
  kFailed,        // an error or a slot routine failed: nothing was written
  kDuplicate,     // a new event whose division and name another event has meanwhile taken
  kChanged,       // another user changed the edited event row since the dialog read it
  kDeleted,       // another user deleted the edited event
  kMoreDataLost,  // rows holding data that the save would delete appeared since the operator
                  // agreed to lose what was there: nothing was written, ask again
};

struct SaveResult {
  SaveStatus status = SaveStatus::kFailed;
  int32_t event_id = 0;  // the new event's [ID] (mlngNewID), or the edited one
  RowsWithData lost;     // kMoreDataLost: what the save would delete now
};

// Frm2010.Shmk_Update: sel_id 0 adds an event, any other value rewrites that event. Everything is
// one transaction on db; on any status but kSaved nothing is changed. A road event's heat box of
// the third round is set to "1" in `form`. schema_version decides whether start and call times
// and back-straight marks are written. An edit raises the seven counters of the event, and every
// save the time-table counters, so other users' views of it redraw. A change of kind deletes the
// event's track results, winds and heat marks with the slots of the old kind. The times of a round
// whose time form or timing changes are converted to the new one or deleted (the round's received
// and recorded marks, and the places of the times deleted, with them), the meet records of its
// name follow its time form the same way, and a change between field and combined points deletes
// the marks. The record remarks of every round of the event, and of the events that share a name
// whose records changed, are worked out again from what is stored afterwards.
// row_lock: the row as the dialog read it; nullptr or not held writes over whatever is stored.
// agreed_loss: what the operator agreed to lose (zero when not asked); the rows the save deletes
// are counted again under the write lock and more of them refuse the save. nullptr: not counted.
SaveResult Shmk_Update(Database& db, int32_t sel_id, EventForm& form,
                       std::string_view schema_version, const EventRowLock* row_lock,
                       const RowsWithData* agreed_loss = nullptr);

// The time display (タイム表示) of a stored event set as a file describes it, where the change
// loses nothing: the times of every round and the meet records of its name written in the new
// form as the save above writes them (61.20 in xx秒xx is 1:01.20 in xx分xx秒xx), and the record
// remarks of its rounds worked out again. A change that would round or delete a stored time,
// mark or record (a finer form, field marks read as points) is made only through the event
// dialog, which asks first: the display is then left as it is and false returned. The counters
// and the settle of the rounds are the caller's.
bool ChangeTimeDisplay(Database& db, int32_t event_id, int display);

}  // namespace ryvale::setup
