#pragma once
// Where an import writes what a file line brings, for every import (results CSV, federation,
// MARK5, NANS, the field input read-back), and what it settles once its lines are written.
//
// A line names an athlete: by lane in a heat (track and relay), by trial order or bib (field),
// never by a row on the screen. A track line writes the result row that held its lane before
// the import, moved to the place in the heat that the file gives it, so that the status, the
// remark and the detail time the row holds stay with their athlete instead of passing to
// whoever the file puts at that screen position. A row that held another athlete's lane, or
// none, is taken only when no row holds the line's lane, and keeps nothing of what it held.
//
// A line either states the athlete's status (a status, or none where it gives a place) or says
// nothing of it; then the athlete keeps the status he had before the import, in whichever lane
// or trial order of his heat or field event the file puts him, and a row that held nobody, or
// another athlete, gives none of its own. His remark is his the same way: a line that states
// none (a file without a remark column, an empty one) leaves him his own.
//
// Every import writes its lines here, whatever the file: a reader names first every athlete its
// lines put in a heat (Names), so that the athletes of a round a file does not name keep their
// entries and their rows where they stand (KeepUnnamed), then writes each line's result
// (WriteTrack, WriteField), and settles once they are written (Settle). After the lines, a status
// kept beside a place the file gives closes up the places behind it, as a typed status does; a
// result no line wrote follows its athlete within the heat (trial orders) or leaves the row he
// left; and the record remark of every row the import wrote is worked out again from the time or
// mark that now stands on it. A relay team is the same team whichever width its name is written in;
// two teams of a round that share a name are told apart by their slots.
//
// What else is an athlete's own in his entry, his ranking group (集計部門), his roll call
// (参考記録) and the readings the files do not carry, goes with him into whatever slot or trial
// order the file puts him in (Enter), so that no group is left on the lane he left.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/database.h"

namespace ryvale::views {

// A row of [マスタ_トラック記録] as a line finds it.
struct TrackResult {
  int64_t id = 0;
  std::optional<int64_t> place;
  std::optional<std::string> status;
  std::optional<std::string> remark;
  std::optional<int64_t> lane;
  std::optional<int64_t> time;
  int64_t order = 0;        // [画面表示順] as found
  int64_t position = 0;     // the place in the heat the file gives it
  bool taken_over = false;  // the row held another athlete's lane, or none
  // A row taken over: the time and finer time of the athlete's own result, which the row holds
  // before the line writes.
  std::optional<int64_t> own_time, own_finer;
  // The status, remark and place found are the athlete's own: his row, or what he brings from
  // the row he held in the heat.
  bool own = false;
  // The place found is one he crossed the line in: his own beside a time or a status he held
  // (hidden then), not the screen position a row without a result stands at.
  bool crossed = false;
};

// What a line wrote of a row's status, place and remark.
struct LineSays {
  bool status = false;  // the line stated the status: a status, or none
  bool place = false;   // the line gave a place number
  bool remark = false;  // the line stated the remark (a file without a remark column never)
};

// What a line writes into a field row: its mark, wind and official mark (unless `marks` is
// false: a row read back holding only its place), its place, and its status and remark where
// `says` states them.
struct FieldLine {
  bool marks = true;
  std::optional<int64_t> mark, wind, place;
  // The official mark and its wind, written where `official` is set.
  bool official = false;
  std::optional<int64_t> official_mark, official_wind;
  std::optional<std::string> status, remark;
  LineSays says;
};

// The slots of a round a file does not name, and the screen positions of their rows in the
// heats it names, which no line takes (AthleteRows::KeepUnnamed).
struct KeptSlots {
  std::vector<std::pair<int64_t, int64_t>> lanes;  // heat, lane
  std::vector<std::pair<int64_t, int>> positions;  // heat, screen position
};

// Where an athlete's entry stands: an individual entry slot, a relay team's slot, a field row.
enum class EntryRow { kIndividual = 0, kRelay = 1, kField = 2 };

// A line of a heat as an import puts it on the heat's screen.
struct ScreenLine {
  std::optional<int64_t> place;  // the place it gives; none beside a status or with nothing
  std::optional<int64_t> lane;
  bool status = false;             // its place cell holds a status word
  std::optional<std::string> who;  // as FindTrack takes it
  // A refused line writes nothing: whoever held its lane keeps his row, at the line's place.
  bool refused = false;
};

class AthleteRows {
 public:
  explicit AthleteRows(Database& db);
  ~AthleteRows();

  // Notes who held each row of the event, and each athlete's status and remark, before the
  // import writes or empties any of it: a line that states neither leaves the athlete his own.
  void Hold(int64_t event_id);
  // The results of a round held are gone before any line is written (an entry file empties
  // them): no result of its rows is left to follow its athlete, nor a place of it to keep.
  void Emptied(int64_t event_id, int round);

  // A line of the import puts `who` (as FindTrack takes him; none for a line that names the
  // lane's athlete, or nobody) into `lane` of a heat of a track or relay round held. Told of
  // every line taken before any is written; a refused line names nobody.
  void Names(int64_t event_id, int round, int64_t heat, std::optional<int64_t> lane,
             std::optional<std::string_view> who);
  // Before the lines of an event's round are written (and before a file that fills it afresh,
  // `emptied`, empties its slots): the athletes (teams) no line names, in a lane no line names,
  // keep their slots, and their rows in the heats the lines name keep their screen positions,
  // which no line takes. A slot whose lane has no result row (a heat not run yet) is kept too
  // unless a line fills it.
  KeptSlots KeepUnnamed(int64_t event_id, int kind, int round, bool emptied);
  // The slot (heat and lane) of a round a refused line names: its athlete keeps it, with his
  // result, unless the file puts him elsewhere in the round.
  void KeepSlot(int64_t event_id, int kind, int round, int64_t heat, int64_t lane);

  // The result row of the athlete in `lane` of a heat: the row that held the lane, else one that
  // held none (the one at `position` first), else the row at `position` or the first one left.
  // A row an earlier line of the import took is not found again. Nothing when none is left.
  // `who`, where the line names its athlete ("#" and his bib, else his name), is checked against
  // who held the lane's row before the import: a newcomer to the lane takes nothing of the row
  // (status, remark, place, time, finer time); he brings his own from the row he held in the
  // heat, where he held one, as a line for his own lane finds it there.
  std::optional<TrackResult> FindTrack(int64_t event_id, int round, int64_t heat,
                                       std::optional<int64_t> lane, int position,
                                       std::optional<std::string_view> who = std::nullopt);
  // The keys the lines of one heat go onto its screen by, in order of them. Where every line
  // whose athlete held a row of the heat gives him the place he held (a status where he had
  // one, nothing where he had neither), the file says nothing new of their order: they keep
  // the order they stood in, a typed time's place left where it was put included. Else a line
  // goes by the place it gives; a line without a place whose athlete held a row stays behind
  // the placed athlete he stood behind (first where none stood above him), as his hidden place
  // or his want of one put him there; of one key, the athletes in the order they stood. Lines
  // of newcomers last of their key, a line without a place or a row before after every other.
  std::vector<std::pair<int64_t, int64_t>> ScreenKeys(int64_t event_id, int round, int64_t heat,
                                                      const std::vector<ScreenLine>& lines) const;
  // The [マスタ外] of the athlete `who` ("#" and his bib, else his name) where the entry slot
  // (table マスタ_エントリー) or field row `id` now written held him before the import: a file
  // says nothing of whether he was typed in, so the athlete it names where he stood keeps his
  // own, whatever a master, or the want of one, would make of him. Nothing for a newcomer.
  std::optional<bool> KeptOutside(std::string_view table, int64_t id, std::string_view who) const;
  // Takes the found row for the line before it is written: it moves to its position (the row
  // there takes its place), and a row taken over from another athlete, or from nobody, loses the
  // status, remark and detail time it held.
  void TakeTrack(const TrackResult& row);

  // An athlete (a bib as "#" and its digits, else a name; a relay team by its name) comes into an
  // entry slot or field row of an event held. What is his own there, his ranking group, his roll
  // call and the readings the files do not carry, comes with him from where he stood in the round
  // (the field event) before the import; a newcomer to it brings none; the athlete who held the
  // row keeps it as it is. A team coming onto a relay slot takes none of its runners' readings.
  // Called before the line writes what it gives, so that a file naming a group or a reading gives
  // it. A row the import leaves holding nobody keeps none of its former athlete's (Settle).
  void Enter(EntryRow kind, int64_t row, std::string_view who);

  // The one write of a line's result into its track row, found by FindTrack: it takes the row
  // (TakeTrack), then writes its place, lane, time with its finer time (FinerTimeSet), status,
  // and remark where `says` states one. A status the line states beside no place keeps the place
  // the athlete crossed in (TrackResult::crossed), else none: the status taken back, his time
  // gives him his place, as a status the device's heat kept.
  void WriteTrack(const TrackResult& row, LineSays says,
                  std::optional<int64_t> finer_time = std::nullopt);
  // The one write of a line's result into a field row (found by trial order or bib); a row it
  // leaves without a mark keeps no provisional place (推定順位).
  void WriteField(int64_t id, const FieldLine& line);

  // Once the lines are written: the slots kept whose slot the lines left empty take back their
  // athlete (KeepUnnamed, KeepSlot); an entry slot or field row left holding nobody keeps none of
  // its former athlete's own (Enter); a row whose line stated no status (remark) holds its
  // athlete's own from before the import (none for nobody); one that stands beside a place its line
  // gave closes up the places behind it; a result no line wrote goes with its athlete when the
  // import moved him to another lane of the heat or trial order, and leaves the row when he left
  // it, so that no result stays for whoever stands there now; the rows without a status of each
  // heat and field group written are placed 1..n again; and, unless `remarks` is false, the record
  // remarks of the field events written are worked out again (the track rounds written are
  // settled by the import's commit, views/round_settle). True when a result no line wrote moved or
  // left its row.
  bool Settle(bool remarks = true);
  // Once the import is committed: who came into and went out of a round already built from a
  // round the import changed who goes on from, with the rebuild offered (views/round_settle).
  void Tell();

 private:
  using HeatKey = std::tuple<int64_t, int, int64_t>;
  // The results no line wrote of the rows whose athlete the import changed; the heats and field
  // events they were in.
  void FollowTrack(std::set<HeatKey>& heats);
  void FollowField(std::set<int64_t>& events);
  // The places of a heat or field event run 1..n again where the import placed some of its
  // athletes and not others, or took a result from it: where the file placed them all, its
  // places stand as given (an athlete of another event may have run in the race).
  void RunTrackPlaces(const HeatKey& heat, bool emptied);
  void RunFieldPlaces(int64_t event_id, bool emptied);
  Database& db_;
  std::set<int64_t> held_events_;
  std::set<int64_t> events_with_athletes_on_rows_;          // a track row of theirs held an athlete
  std::map<int64_t, std::string> held_track_, held_field_;  // row -> athlete before the import
  std::map<int64_t, int64_t> held_place_;  // track row -> its place before the import, no status
  // Who held each lane of a heat before the import, and at which screen position.
  struct HeldLane {
    std::string who;
    int64_t order = 0;
    std::optional<bool> outside;  // [マスタ外] of his slot (none for a relay team)
    std::optional<int64_t> place;
    bool status = false;
  };
  std::map<int64_t, bool> field_outside_;  // field row -> its [マスタ外] before the import
  std::map<std::tuple<int64_t, int, int64_t, int64_t>, HeldLane> held_lanes_;
  // Each athlete's status and remark before the import: by his heat, or by his field event.
  struct HeldResult {
    std::optional<std::string> status, remark;
    std::optional<int64_t> place, time, finer;  // a track row's
  };
  std::map<std::tuple<int64_t, int, int64_t, std::string>, HeldResult> track_status_;
  std::map<std::pair<int64_t, std::string>, HeldResult> field_status_;
  // What the lines name, by event round: the lanes of each heat and the athletes.
  struct Named {
    std::set<std::pair<int64_t, int64_t>> lanes;  // heat, lane
    std::set<int64_t> heats;
    std::set<std::string> who;
  };
  std::map<std::pair<int64_t, int>, Named> named_;
  // The slots kept for their athletes: every column of the slot as it stood.
  struct KeptSlot {
    int kind = 0;
    std::vector<std::string> columns;
    std::vector<DbValue> values;
    std::string who;
  };
  std::map<std::tuple<int64_t, int, int64_t, int64_t>, KeptSlot> kept_slots_;
  void RestoreSlots();
  std::optional<Statement> write_track_;
  // Each athlete's own entry columns before the import, by kind of row, event, round (-1 for a
  // field event) and athlete: the rows he held with their values; and who held each row.
  struct Own {
    int64_t row = 0;
    std::vector<DbValue> values;
  };
  std::map<std::tuple<int, int64_t, int, std::string>, std::vector<Own>> own_;
  std::map<std::pair<int, int64_t>, std::string> own_held_;
  std::vector<std::string> own_columns_[3];
  // The readings of a relay slot's runners: its team's, which a team coming onto it does not
  // take (its runners are the file's, or its own put back after).
  std::vector<std::string> runner_readings_;
  void HoldOwn(int kind, int64_t event_id);
  // The rows that held an athlete and hold nobody once the lines are written keep nothing of
  // his own.
  void VacateOwn();
  std::set<int64_t> taken_;
  std::map<int64_t, LineSays> wrote_track_, wrote_field_;
  std::set<int64_t> held_own_;  // track rows written that held the line's athlete already
  // A line has written this track or field row.
  void WroteTrack(int64_t id, LineSays says);
  void WroteField(int64_t id, LineSays says);
};

// The athlete of an individual entry slot, as HeatAthletes names him; "" for nobody.
std::string EntryAthlete(Database& db, int64_t entry_id);

// The athlete of each slot of a heat that has a lane (the team of a relay slot), by lane; slots
// of nobody left out.
std::map<int64_t, std::string> HeatSlotAthletes(Database& db, bool relay, int64_t event_id,
                                                int round, int64_t heat);

// Who holds each result row of a heat now: the athlete of the slot of its lane (the team of a
// relay slot), by row; rows of nobody left out.
std::map<int64_t, std::string> HeatAthletes(Database& db, bool relay, int64_t event_id, int round,
                                            int64_t heat);

}  // namespace ryvale::views
