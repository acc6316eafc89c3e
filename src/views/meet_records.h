#pragma once
// The meet records that apply to the event on screen, and the remark words ("大会新",
// "大会タイ" ...) a saved mark earns against them. Loaded at every redraw of a result view for
// what it shows; every saver judges against the records as stored, loaded at the save (a track
// round's words are worked out by its settle): the records of the event, so that a row of a
// ranking group the event did not hold at the redraw (the first row of an empty field event) is
// judged too.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database.h"

namespace ryvale::views {

struct NewRecEntry {
  std::string GroupKey;
  int64_t Mark = 0;  // hundredths for times (hand-timed records x 10), cm for field marks
  std::string NewRemark;
  std::string TieRemark;
  bool IgnoreWind = false;
};

// Tenths of m/s; a stronger wind cancels a remark unless the record ignores the wind.
inline constexpr int64_t WindLimit = 20;
// The wind a saver passes for a heat whose wind is still empty.
inline constexpr int64_t kNoWind = 1000;

// Whether an event's times are judged against its records as one time in hundredths: a track or
// relay event shown in seconds or minutes (a road race keeps whole seconds, points are points).
bool TimedEvent(int kind, int time_display);

// A stored time as the remarks judge it: a hand-timed round's tenths as hundredths, where the
// event shows times in seconds or minutes (a road race keeps whole seconds whatever its timing).
int64_t RecordMarkOfTime(int64_t stored, int time_display, int timing_unit);

// A master's record as the judgement takes it: a hand-timed master's tenths as hundredths in a
// timed event (TimedEvent); road times, marks and points as the master keeps them.
int64_t RecordMarkOfMaster(int64_t record, int master_unit, bool timed);

// A result against a record, both as the two functions above give them: the one judgement of
// the remarks and of the list of records set at the meet. A timed event's times compare as
// seconds, whichever of its two forms either was written in (61.50 and 1:01.50 are one time);
// a field event's mark beats a record by being greater, any other by being less. A mark of 0 is
// no result.
enum class RecordStanding { kShort, kTie, kNew };
RecordStanding StandingAgainst(int64_t mark, int64_t record, bool timed, bool field);

// A field row's marks as its record remarks and the list of records set at the meet read them.
struct FieldMarks {
  int64_t best = 0;                   // [記録]; 0: none (or a status keeps it)
  std::optional<int64_t> best_wind;   // [風]; none counts as legal
  int64_t legal = 0;                  // [公認記録]: the best mark made with a legal wind
  std::optional<int64_t> legal_wind;  // [公認風]
};

// The mark of a field row a master compares with its record, and whether it is the legal
// (公認) one: the best mark where the master ignores the wind, the event measures none or the
// best's wind is legal (none counts legal); else the legal mark. A mark of 0 is nothing to
// compare. The one judgement of the remarks and of the list of records set at the meet.
struct ComparedMark {
  int64_t mark = 0;
  bool legal = false;
};
ComparedMark MarkComparedBy(const FieldMarks& marks, bool master_ignores_wind, bool wind_measured);

// The LIKE of [適用部門] patterns, one rule for the remarks, the meet-record list and the tab
// file: * or % any run, ? or _ one character, # one digit, [abc] [!abc] [a-z] one of a set;
// letters compare without case. Both wildcard sets work, as files keep patterns written for
// either (Access's own and the ANSI ones); a literal % or _ still matches itself.
bool AccessLike(std::string_view text, std::string_view pattern);

class MeetRecords {
 public:
  // Frm0000.GetNewRecs: the records of the event's groups; kind 0 individual, 1 relay, 2 field.
  // Keeps every record of the event's name besides, for the groups its rows do not hold yet.
  void GetNewRecs(Database& db, int32_t event_id, int16_t kind, std::string_view schema_version);
  // Frm0000.NewRecRemark: "" or the words earned, each after one space. A group without entries
  // takes the event's records whose [適用部門] pattern it matches. A time of an event shown in
  // seconds or minutes is compared as seconds with the record, whichever of the two forms either
  // was written in (61.50 and 1:01.50 are one time).
  std::string NewRecRemark(std::string_view group_key, int64_t mark, int64_t wind,
                           int16_t kind) const;
  // The words a field row earns: each record judged on the mark its master compares
  // (MarkComparedBy), in the event's wind measurement.
  std::string FieldRemark(std::string_view group_key, const FieldMarks& marks,
                          bool wind_measured) const;
  // Frm0000.StripNewRecRemarks: text without any remark word of the loaded records.
  std::string StripNewRecRemarks(std::string_view text) const;
  // The remark a saver stores: what the operator wrote (remark words stripped) followed by the
  // words earned now. The kept text is trimmed at its end first, so saving a row again never
  // widens the gap before the remark words.
  std::string RebuildRemark(std::string_view old_text, std::string_view group_key, int64_t mark,
                            int64_t wind, int16_t kind) const;

  // RebuildRemark with the words of FieldRemark.
  std::string RebuildFieldRemark(std::string_view old_text, std::string_view group_key,
                                 const FieldMarks& marks, bool wind_measured) const;

  // No record loaded: no row earns a word, and only a row with a remark can lose one.
  bool EarnsNothing() const { return entries_.empty() && event_records_.empty(); }
  const std::vector<NewRecEntry>& entries() const { return entries_; }
  void SetEntries(std::vector<NewRecEntry> entries) {
    entries_ = std::move(entries);
    event_records_.clear();
  }
  // Remark words no loaded record carries any more (a record deleted, its words changed) that
  // StripNewRecRemarks takes off too.
  void AlsoStrip(std::vector<std::string> words) { former_words_ = std::move(words); }
  std::string CurrentDivisionName;

 private:
  // A record of the event's name with its [適用部門] pattern in place of a group key.
  struct EventRecord {
    std::string Pattern;
    NewRecEntry Entry;
  };
  // The words the records of the group earn, each judged on the mark and wind mark_of gives it.
  std::string Earned(std::string_view group_key,
                     const std::function<std::pair<int64_t, int64_t>(const NewRecEntry&)>& mark_of,
                     bool field) const;
  std::string Rebuilt(std::string_view old_text, const std::string& earned) const;

  std::vector<NewRecEntry> entries_;
  std::vector<EventRecord> event_records_;
  std::vector<std::string> former_words_;
  bool timed_ = false;  // the event shows times in seconds or minutes
};

}  // namespace ryvale::views
