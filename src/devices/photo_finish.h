#pragma once
// The main window's share of the photo-finish link: which race the device is to report next
// (Frm0000.GetNextShumoku), the reception log "HANTEI.log" (Frm0000.WriteHanteiLog), the straight
// choice, and storing a received block into that race (Frm0000.ctlSlitVideo1_DataGet).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "devices/frame_parser.h"
#include "views/meet_records.h"
#include "views/round_settle.h"

namespace ryvale::devices {

// The next race: kept for the whole run; a search that finds nothing zeroes only EventId.
struct NextRaceState {
  int32_t EventId = 0;
  int32_t Round = 0;
  int32_t Heat = 0;
  int32_t TimeDisplay = 0;
  std::string DivisionName;
  bool WindMeasured = false;
  int32_t EventKind = 0;
  views::MeetRecords NewRecs;
};

inline constexpr std::string_view kNoNextRace = "(なし)";
// What a log line names when there is no next race.
inline constexpr std::string_view kNoNextRaceLogged = "次のレースがありません";
inline constexpr std::string_view kNotSearched = "？？？？";
inline constexpr uintmax_t kHanteiLogLimit = 1000000;

// The heat of the first digit 0, 2, 4 or 6 (not received) in a [状況] text, 1-based; the length
// + 1 when there is none.
int32_t FirstHeatToReceive(std::string_view flags);

// A number at the start of a place or lane text, blanks ignored, rounded half to even; 0 when
// the text does not start with a number.
int64_t LeadingNumber(std::string_view text);

// [記録] and [記録詳細] of a received time t (the device's digits) with `unit` fraction digits
// for an event of TimeDisplay d. detail is empty (Null) unless the time has thousandths. A
// hand-timed round (hand_timed) keeps tenths in [記録], as its view and its typed results do:
// the time is rounded up to tenths and the hundredths, when the device sent them, go to detail.
// A road race keeps its times as they are typed there, whatever the timing: whole seconds
// (h:mm:ss) rounded up, and beside them the tenths, rounded up, when the device sent a fraction.
struct ReceivedTime {
  int32_t record = 0;
  std::optional<int32_t> detail;
};
ReceivedTime ReceivedTimeValues(int32_t t, int unit, int32_t time_display, bool hand_timed = false);
// ReceivedTimeValues of the device's time text. Its digits are a stored time's (1:05.123 and
// 105.123 alike), but in an event shown in seconds a text with three digits or more before its
// point is that many seconds, as a time typed so is (100.12 is 100.12 s, stored 1:40.12).
ReceivedTime ReceivedTimeOfText(std::string_view text, int unit, int32_t time_display,
                                bool hand_timed = false);

// True when the time is one the event can hold: not negative, within the digits of the result
// grid, and with minutes shown (time display 1) a seconds pair below 60.
bool IsTimeOfEvent(const ReceivedTime& time, int32_t time_display, bool hand_timed);
// A road race's time from the device's time text, read as the same text typed there is
// (Mod0000::ReadTime): whole seconds rounded up, and beside them the time in tenths, rounded up,
// where the text is finer than whole seconds. Or why it cannot take it, as a typed road time is
// refused (no digits, a text that is no time, seconds or minutes of 60 or more beside the pair
// above them, beyond 99:59:59).
struct RoadTime {
  std::optional<ReceivedTime> time;
  std::string why;  // "" when taken
};
RoadTime RoadTimeOfText(std::string_view text);

// True when the node key is the track-result view of the event ("C4" + six digits).
bool ShowsTrackResultsOf(std::string_view node_key, int32_t event_id);
// True when the main window shows a wind grid: the result tab ("K...") of the track-result view
// ("C4...") of an individual event (kind 0) that measures wind.
bool ShowsWindGrid(std::string_view node_key, std::string_view tab_key, int32_t event_kind,
                   bool wind_measured);

class PhotoFinishLink {
 public:
  explicit PhotoFinishLink(Database& db) : db_(db) {}

  NextRaceState next;
  // Text of lblNextEventName.
  std::string label{kNotSearched};
  // 0 home straight (optHome), 1 back straight (optBack).
  int straight = 0;

  // Called after a reception stored a wind: the wind grid is redrawn whatever view is shown.
  std::function<void()> RedrawWind;
  // Called after a reception stored results or a wind into the event and raised the round's
  // result counter (the window redraws its track result grid when it shows that event).
  std::function<void(int32_t event_id)> ResultsStored;

  void GetNextShumoku();
  // The search of GetNextShumoku run again while the receiver waits, so that the strip follows
  // what other users changed (an event deleted, the running order moved). It never reports: a
  // search that fails keeps the race and label found before. Nothing is searched while a block
  // is being stored. True when the label changed.
  bool FollowNextRace();
  void GetNextNewRecs();
  // The caption the log ends with; parts that cannot be read are left out; kNoNextRaceLogged
  // when there is no next race.
  std::string RaceCaption() const;
  // Never fails: a line that cannot be written is lost.
  void WriteHanteiLog(std::string_view step);
  void optHome_Click();
  void optBack_Click();

  // Stores one block into the next race. A bib that is not a 16-bit number, a time without
  // digits or one that is no time of the event (IsTimeOfEvent) is reported through the central
  // handler and nothing of the block is stored; in a road race a time it cannot hold
  // (RoadTimeOfText) leaves that runner's row without a time, the rest of the block is stored
  // and a box names the runner. What is stored raises the round's result counter
  // in the same transaction, so a view of the round drawn before refuses its next save. A refused
  // block (ReceivedBlock::Refused) stores nothing: it is logged and shown to the operator, as is a
  // block that has no next race to go to.
  void ctlSlitVideo1_DataGet(const ReceivedBlock& block);

 private:
  void SearchNextRace();
  // The runners whose time was refused go into `refused`, each named with the reason.
  // One transaction, whose commit settles the heat's round (a wind alone too).
  void StoreBlock(const ReceivedBlock& block, bool& wind_stored, bool& marked,
                  std::vector<std::string>& refused);
  // The failure that stops every read of the meet now (a journal beside it the judgement
  // refused); nullopt when the meet reads.
  std::optional<DbError> ReadStopped();
  // A block a refused journal kept from being stored: logged, and the operator told why and to
  // have the device send it again.
  void RefuseUnstored(const DbError& stopped);

  Database& db_;
  bool receiving_ = false;
};

}  // namespace ryvale::devices
