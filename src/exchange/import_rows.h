#pragma once
// What the CSV import and the federation import share to write one staged row into the
// competition: the row's event, its bib, the track result at a position in a heat, a relay
// team's first row, and the competitor columns of an entry or field row. One place, so that a
// fix to how a row is written reaches both imports.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/database.h"
#include "core/result_values.h"
#include "exchange/competitor_matching.h"
#include "exchange/import_support.h"
#include "views/athlete_rows.h"

namespace ryvale::exchange {

using views::AthleteRows;
using views::LineSays;
using views::TrackResult;

// A relay team's name as two spellings of it compare: in one width, without outer blanks.
std::string TeamKey(std::string_view team);

// The slot services answer false only when the operator left them: the run is left too.
void CheckSlotService(bool ok);

// The competition's names of its three rounds (properties 第1..第3ラウンド呼称).
std::array<std::string, 3> RoundNames(Database& db);

// A text as a column takes it: empty as Null.
std::optional<std::string> NullIfEmpty(const std::string& text);

// A heat or lane count an import asks for against the stored one: the stored count rises to the
// wanted one, at most `cap`; the larger of the two is the count the slots get.
int64_t RaiseCount(int64_t& stored, int64_t wanted, int64_t cap);
// The highest trial order a field event's rows hold: a file naming none beyond it needs no count
// raised, whatever count the event stores (0 beside its rows included).
int64_t FieldOrdersHeld(Database& db, int64_t event_id);

// The slots of one round of an event, emptied of competitors where the kind has any.
// A time a file wrote with `written` fraction digits, in the digits the event's round keeps:
// finer ones rounded up as a change of the round's timing rounds its times (10.66 into a
// hand-timed round is 10.7), with the file's finer digits kept as the finer time, one digit
// beyond the round's (10.66). Every time in the round's form (61.20 into a minutes round is
// 1:01.20), with no finer time unless finer digits were written.
struct RoundTime {
  int64_t time = 0;
  std::optional<int64_t> finer;
};
RoundTime TimeInRoundUnit(Database& db, int64_t event_id, int round, int64_t time, int written);

// The column [記録] of an event's round as a file's time is read for (Mod0000::ReadTime);
// nothing for an event or round that keeps no times.
std::optional<Mod0000::TimeColumn> RoundTimeColumn(Database& db, int64_t event_id, int round);

// A time cell of a file for a track round (results CSV, federation files, NANS): written with
// its point, marks or units, the time it writes in the round's digits, read as the grid reads
// a typed time (Mod0000::ReadTime: 10.9 into an electronic round is 10.90, 10.66 into a
// hand-timed one 10.7 with 10.66 as its finer time, 10"95 is 10.95, 1:02:31.5 into a road round
// 1:02:32 with 1:02:31.5 as its finer time); digits alone the stored time they are; nothing for
// an empty cell or a status word. `refused` for a text the round reads as no time.
struct FileTime {
  std::optional<RoundTime> time;
  bool refused = false;
};
FileTime TimeOfRound(Database& db, int64_t event_id, int round, std::string_view text);
// The row error of a file's time text for a round shown in `display` (time_display; a relay's
// `relay`), known before any event is written: a text no form reads (kRecordError: a letter among
// its digits, "1O.80", "Z W"), or one whose seconds beside its minutes or minutes beside its hours
// reach 60 (kRecordPairsError: "1:60.12", "10:95" in a road race); nullptr for a time, digits
// alone, a status word or nothing.
const char* FileTimeRefusal(std::string_view text, int display, bool relay = false);

void AddRoundSlots(Database& db, int64_t event_id, int round, int kind, int16_t heats,
                   int16_t lanes);

// The columns of an event the row steps read; id 0 when there is no such event.
struct ImportEvent {
  int64_t id = 0;
  int64_t heats[3] = {0, 0, 0};
  int64_t lanes[3] = {0, 0, 0};
  int kind = -1;  // [種目種類]; -1 for Null
  int64_t master = 0;
};
// Reads the columns of events through one statement prepared for a run.
class EventReader {
 public:
  explicit EventReader(Database& db);
  ImportEvent Read(int64_t id);
  // The first event with this division and event name (by [ID]); id 0 when there is none.
  ImportEvent Find(const EventIndex& events, std::string_view division, std::string_view event);

 private:
  Statement st_;
};

// The members of an event's relay teams as they stood before an import emptied the slots: the
// files carry a team's runners only, so a team the file puts in a slot gets back its members and
// reserves, and each leg the file gives is then written to the runner it names. A team is known
// by its name in one width; where two teams of the round share a name, by its slot.
class RelayMembers {
 public:
  explicit RelayMembers(Database& db) : db_(db) {}
  // Notes the teams of every round of the event, before its slots are emptied (once a run).
  void Hold(int64_t event_id);
  // The members, readings and legs the team held in the round, back into the slot it now takes.
  void Restore(int64_t event_id, int round, int64_t slot, const std::string& team);

 private:
  struct Team {
    int64_t heat = 0, lane = 0;
    std::vector<DbValue> values;  // its member columns'
  };
  Database& db_;
  std::set<int64_t> held_events_;
  std::vector<std::string> columns_;
  // Per event, round and team name (in one width): the teams of that name.
  std::map<std::tuple<int64_t, int, std::string>, std::vector<Team>> teams_;
};

// The lines of a file that name relay teams, by event round: a team is written from one line. A
// name the round held in one slot before the import is that team, so a second line naming it
// (in one width) would put it in the round twice and the team of the slot written over would be
// gone: it is refused, naming the line kept, the one naming the slot the team held, else the
// first. A name the round held in several slots is as many teams, known by their slots; a name
// it held in none is a team of its own on each line.
class TeamLines {
 public:
  explicit TeamLines(Database& db) : db_(db) {}
  // A line naming `team` in a heat and lane of the event's round; an event the meet does not
  // hold yet, or a round none of its rounds is named by, holds no team.
  void Line(int64_t line, std::optional<int64_t> event_id, std::optional<int> round, int64_t heat,
            int64_t lane, std::string_view team);
  // The refused lines with their row errors, by line.
  std::map<int64_t, std::string> Refused() const;

 private:
  using Round = std::pair<int64_t, int>;
  struct Named {
    std::string shown;
    std::vector<std::tuple<int64_t, int64_t, int64_t>> lines;  // line, heat, lane
  };
  Database& db_;
  // Per event round: each team name's slots (heat, lane) before the import.
  std::map<Round, std::map<std::string, std::set<std::pair<int64_t, int64_t>>>> held_;
  std::map<std::tuple<int64_t, int, std::string>, Named> named_;
};

// The round of an event whose name (ラウンド呼称) is `name`; nothing when none is.
std::optional<int> RoundNamed(Database& db, int64_t event_id, std::string_view name);

// What a staged row is written with: the event and round it goes to, and the run's state.
struct RowContext {
  Database& db;
  StatementCache& sql;
  CompetitorMatcher& matcher;
  std::string& errors;
  HeatPositions& positions;
  int64_t event_id;
  int round;
  int64_t master;
  // The individual entry slots of the event's round by heat and lane, when the caller read them
  // once for the round's rows (slots are not added or removed while rows are written).
  const std::map<std::pair<int64_t, int64_t>, int64_t>* entry_slots = nullptr;
  // The rows of the run's athletes: where a line's result goes, what is settled after.
  AthleteRows* athletes = nullptr;
  // The relay teams' members before the run emptied their slots.
  RelayMembers* relay_members = nullptr;
};

// The individual entry slots of an event's round by heat and lane (the first by [ID]).
void ReadEntrySlots(Statement& query, int64_t event_id, int round,
                    std::map<std::pair<int64_t, int64_t>, int64_t>& slots);
inline constexpr const char* kEntrySlotsQuery =
    "SELECT [組], [レーン], MIN([ID]) FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = "
    "?"
    " AND [組] IS NOT NULL AND [レーン] IS NOT NULL GROUP BY [組], [レーン]";

// The bib of a row; a row error (false) when it is no whole number.
bool RowBib(RowContext& c, int64_t id, const std::optional<std::string>& text,
            std::optional<int64_t>& bib);

// The place text: a status word, or the digits of the place (nothing without digits); says
// which of the two it gave.
LineSays ApplyPlace(const std::optional<std::string>& place, std::optional<std::string>& status,
                    std::optional<int64_t>& number);

// A line that places its athlete or gives his time or mark states his status with it: the
// file's, none unless the line gives one, so that the file's places stand. Only a line that says
// nothing of the result leaves the athlete the status he holds.
void StatesStatus(LineSays& says, std::optional<std::string>& status, bool marked);

// The heat's wind, from the first row placed in it that gives one, as Mod0000::DecimalWritten reads
// it in tenths ("+1.2", "1.25" is 1.3, "12"); a text without digits leaves it.
void WriteHeatWind(RowContext& c, int64_t heat, const std::optional<std::string>& wind);

// The result row of the athlete in this lane of a heat of the context's round, for the line
// that comes at `position` in the heat (AthleteRows::FindTrack).
std::optional<TrackResult> FindTrackResult(RowContext& c, int64_t heat, std::optional<int64_t> lane,
                                           int position,
                                           std::optional<std::string_view> who = std::nullopt);
// Writes the row for its athlete (AthleteRows::WriteTrack): place, status, lane and time, and the
// remark where `says` states one. The finer time is the line's where it writes finer digits than
// its round keeps, else the row's own while its time stays.
void SaveTrackResult(RowContext& c, const TrackResult& r, LineSays says,
                     std::optional<int64_t> finer_time = std::nullopt);

// The individual entry slot at heat and lane of the context's round.
std::optional<int64_t> FindEntrySlot(RowContext& c, int64_t heat, int64_t lane);

// A relay slot: its row, whether it has a team, and which of its eight runner places are free.
struct RelaySlot {
  int64_t id = 0;
  bool has_team = false;
  bool free[8] = {};
  // The first free runner place (1-based); 0 when all are taken.
  int FirstFree() const;
};
// The relay slot at heat and lane of the context's round.
std::optional<RelaySlot> FindRelaySlot(RowContext& c, int64_t heat, int64_t lane);

// The member place (1..8) of a relay slot that a file's runner of `leg` takes: the member with
// his bib (by name when he has none), else the leg's own place when free, else the first free
// one, else the last member who runs no leg; 0 when none is left. Any other member who ran that
// leg runs none now.
int RunnerPlace(RowContext& c, int64_t slot, const std::optional<int64_t>& bib,
                const std::string& name, int leg);

// The first row of a relay team whose slot has no team yet: the team's name and prefecture, and
// once per slot its result, in the team's row, at the next position in the heat (its record up
// to 18 digits). A heat without a row left is a row error; the team and its runners are still
// taken. With `files_status` the team takes the file's status (none beside a place); else a
// status the file does not give stays with the team where the line gives no place and no time
// (StatesStatus). `remark` sets the result's remark where the file carries one, and a status the
// remark gives, saying which it stated.
void TeamFirstRow(RowContext& c, int64_t id, int64_t slot, int64_t heat, int64_t lane,
                  const std::string& team, const std::string& prefecture,
                  const std::optional<std::string>& place, const std::optional<std::string>& record,
                  bool files_status,
                  const std::function<void(TrackResult&, LineSays&)>& remark = nullptr);

// "UPDATE [table] SET" the competitor columns, [マスタ外], then `more` (", [x] = ?" each),
// " WHERE [ID] = ?".
std::string CompetitorUpdateSql(std::string_view table, std::string_view more);

// Writes a competitor into an entry or field row, each text cut to its column (empty as Null),
// with the values of the columns `more` names.
template <class... More>
void WriteCompetitor(RowContext& c, const std::string& table, int64_t slot, const CompetitorData& d,
                     bool outside, std::string_view more, const More&... values) {
  Statement& st = c.sql.Get(CompetitorUpdateSql(table, more));
  st.BindAll(d.bib, FitToColumn(table, "競技者名", d.name),
             FitToColumn(table, "競技者名カナ", d.reading), FitToColumn(table, "学年", d.grade),
             FitToColumn(table, "所属", d.affiliation),
             FitToColumn(table, "所属カナ", d.affiliation_reading),
             FitToColumn(table, "都道府県", d.prefecture), outside, values..., slot);
  st.Run();
}

// The affiliation and its reading as a result row stores them (short texts widened).
CompetitorData WidenedAffiliation(const CompetitorData& d);

// A result file's competitor into an entry or field row: matched against the event's master
// (whose spelling of the name stands, and whose affiliation reading stands in where the file
// carries none), affiliation and its reading widened; what is the athlete's own comes with him
// (AthleteRows::Enter), his [マスタ外] included (AthleteRows::KeptOutside).
template <class... More>
void WriteResultCompetitor(RowContext& c, const std::string& table, int64_t slot,
                           const CompetitorData& d, std::string_view more, const More&... values) {
  if (c.athletes) {
    c.athletes->Enter(
        table == "マスタ_フィールド" ? views::EntryRow::kField : views::EntryRow::kIndividual, slot,
        d.bib ? "#" + std::to_string(*d.bib) : d.name);
  }
  CompetitorData found;
  // A line naming its athlete by his bib alone gives the master nothing to match or to learn.
  bool outside = d.name.empty() || c.matcher.Match(c.master, d, {}, &found);
  if (c.athletes) {
    const std::optional<std::string> who =
        d.bib ? "#" + std::to_string(*d.bib) : NullIfEmpty(d.name);
    if (who) outside = c.athletes->KeptOutside(table, slot, *who).value_or(outside);
  }
  CompetitorData w = WidenedAffiliation(d);
  if (!found.name.empty()) w.name = found.name;
  if (w.affiliation_reading.empty()) w.affiliation_reading = found.affiliation_reading;
  WriteCompetitor(c, table, slot, w, outside, more, values...);
}

// A row of [マスタ_フィールド] as a result file writes it: the row as found, and what the line
// writes into it.
struct FieldResult {
  int64_t id = 0;
  views::FieldLine line;
};
// The field row of the event with this trial order.
std::optional<FieldResult> FindFieldResult(RowContext& c, int64_t order);
// The result file's competitor and the result into the field row (AthleteRows::WriteField).
void WriteFieldResult(RowContext& c, const FieldResult& f, const CompetitorData& d);

// The writer of each event kind: 0 individual track, 1 relay, 2 field.
template <class Context, class Row>
using KindRows = std::array<void (*)(Context&, const Row&), 3>;

// Runs the row under GuardedRow by its event's kind; a row of any other kind writes nothing.
template <class Context, class Row>
void GuardedKindRow(int64_t id, int kind, Context& c, const Row& row,
                    const KindRows<Context, Row>& writers) {
  GuardedRow(id, c.errors, c.positions, [&] {
    if (kind >= 0 && kind <= 2) writers[kind](c, row);
  });
}

}  // namespace ryvale::exchange
