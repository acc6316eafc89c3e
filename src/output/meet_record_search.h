#pragma once
// Finding the results of the open competition that beat or equal a record of the chosen
// meet-record masters (Frm9480.OutputWorkFile). The search hands every hit to a receiver in the
// order it finds them, so the .docx list and the tab-separated list of the meet-record breakers
// dialog list the same results by the same rules.
//
// The rules: masters by display order; within a master every event by display order; within an
// event each ranking group once (no group and an empty group are one), in JET order; within a
// group the master's records of the event's name whose [適用部門] the division matches
// (views::AccessLike), by [ID]; within a record rounds 0, 1, 2 of a track or relay event (heats
// and lanes in order) or the field rows (by [ID]). A result counts when it has a mark and no
// status code (a disqualified time is no record), is not slower (track, relay) or not shorter
// (field, points) than the record in the units of the comparison, and, where the master and the
// event take wind into account, was made with a legal wind (track: the heat's wind at most
// views::WindLimit, a heat without wind counts as illegal; field: the best mark, or the best mark
// with legal wind when the best one was wind-aided).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale::output {

// One result that beats or equals a meet record.
struct MeetRecordHit {
  int kind = 0;          // 0 individual track, 1 relay, 2 field
  std::string date;      // "MM/DD": the round's date, else the meet's first day
  std::string division;  // the ranking group, else the event's division
  std::string event;     // event name followed by its 規格 (implement weight, hurdle height)
  std::string event_name, kikaku;
  std::string round;  // the round's name
  int time_display = 0;
  int64_t mark = 0;             // the result's mark (field: the legal mark when that admitted it)
  int mark_unit = 0;            // TimingUnit of the result's round (track and relay)
  std::optional<int64_t> wind;  // the wind shown; none when the wind plays no part
  // The competitor (individual, field) or the team (relay: team name and its reading in team
  // and team_kana).
  std::string name, name_kana, grade, team, team_kana, ken;
  struct Runner {
    std::string name, kana, grade;
    int leg = 0;  // 1 to 4
  };
  std::vector<Runner> runners;  // relay: the runners of legs 1 to 4 that have one, in leg order
  int64_t record = 0;           // the record beaten or equalled, in the master's unit
  int record_unit = 0;          // the master's TimingUnit
  bool tie = false;
  std::string remark;  // the master's tie or new-record text
};

// What receives the hits: opened before the first master, every hit in order, closed once after
// the last master (not when the search was abandoned). When the operator retries the search
// after an error, it is opened again and starts over.
class MeetRecordReceiver {
 public:
  virtual ~MeetRecordReceiver() = default;
  virtual void Open() = 0;
  virtual void Hit(const MeetRecordHit& hit) = 0;
  virtual void Close() = 0;
};

// The search over the masters of master_ids (none: nothing is compared, the receiver is opened
// and closed). The entries and ranks are refreshed first (Mod0190::ReNewEntryRank) and then
// everything is read in one read transaction, so a list stays consistent while another user
// saves results. Errors go to the central handler under trace_name; false when the operator
// left the search (the receiver is then not closed). refresh false leaves the refresh out, for a
// caller that has just made it.
bool SearchMeetRecords(Database& db, const std::vector<int32_t>& master_ids,
                       MeetRecordReceiver& receiver,
                       std::string_view trace_name = "Frm9480.OutputWorkFile", bool refresh = true);

}  // namespace ryvale::output
