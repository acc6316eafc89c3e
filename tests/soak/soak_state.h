#pragma once
// What the soak reads of the meet after every step: the result rows, field rows and entry slots as
// stored, each athlete's values by the athlete (the slot of a track or relay heat, the trial order
// of a field event), and every table row by row for the checks that nothing was written.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/database.h"

namespace ryvale::soak {

using Opt = std::optional<int64_t>;

// A row of [マスタ_トラック記録].
struct ResultRow {
  int64_t id = 0;
  int32_t event = 0;
  int round = 0, heat = 0, position = 0;
  Opt place, lane, time, detail, overall;
  std::string status, remark, group;
  Opt next;  // [次ラウンド進出]
};

// A row of [マスタ_フィールド].
struct FieldRow {
  int64_t id = 0;
  int32_t event = 0;
  Opt order, bib, mark, wind, official, official_wind, place;
  std::string status, remark, group;
};

// An individual slot or a relay team's slot.
struct Slot {
  int64_t id = 0;  // of [マスタ_エントリー] or [マスタ_Rエントリー]
  int32_t event = 0;
  int round = 0, heat = 0, lane = 0;
  Opt bib;                // individual
  std::string team;       // relay
  std::string group;      // [集計部門]
  std::string roll_call;  // [参考記録]: 出場, 欠場 or none
  bool relay = false;
  Opt place;  // [順位]: the place of one on the 県出場＋ list (round 9)
};

// What the soak reads of an event row.
struct EventInfo {
  int kind = 0;          // [種目種類]
  int time_display = 0;  // [タイム表示]
  bool wind = false;
  int heats[3] = {0, 0, 0};
  int lanes[3] = {0, 0, 0};
  int units[3] = {0, 0, 0};    // [計測単位]: 1 hand timing
  std::string name, division;  // [種目名], [部門名]
  std::string round_names[3];  // [ラウンド呼称r]
  std::string target_group;    // [番編対象部門]
  int quota = 0;               // [県出場人数]: places that go on to the prefectural meet
};

// A record of a meet-record master.
struct MeetRecord {
  std::string event_name, pattern;  // [種目名], [適用部門]
  Opt mark;
  std::string new_word, tie_word;
  bool ignore_wind = false;
  int unit = 0;  // the master's [計測単位]
};

// An athlete: "event/round/heat/lane" of a track slot, "event/F/order" of a field row.
using AthleteKey = std::string;
std::string TrackKey(int32_t event, int round, int heat, int64_t lane);
std::string FieldKey(int32_t event, int64_t order);

// What the meet keeps of one athlete.
// His remark is the operator's words: the record words a meet record gives his result follow it,
// and are judged on the rows.
struct AthleteValues {
  Opt time, mark, wind, place;
  std::string status, remark;
  int rows = 0;  // result rows holding him (more than one: twice)
  bool operator==(const AthleteValues&) const = default;
};
std::string Describe(const AthleteValues& v);

struct MeetState {
  std::vector<ResultRow> results;
  // The rows of nobody a status left, as the file keeps them ([保留_返上着順], their times as
  // written there): the place of each was given up.
  std::set<int64_t> given_up;
  std::vector<FieldRow> field;
  std::vector<Slot> slots;
  std::map<int32_t, EventInfo> events;
  std::vector<MeetRecord> records;
  // 集計除外部門: the ranking group ranked in no overall order.
  std::string excluded_group;
  // The wind of each heat that has a wind row ("event/round/heat"), as its view shows it.
  std::map<std::string, Opt> winds;
  // Every athlete with a result row (track) or a field row holding anything.
  std::map<AthleteKey, AthleteValues> athletes;
  // Every table of the file, each row as text, in [ID] order.
  std::map<std::string, std::vector<std::string>> tables;
  // The same without what the program derives and keeps current by itself whenever it draws a
  // view or writes a document: the ranks and qualification codes, the provisional field ranks,
  // a relay team's affiliation name, and the counters that record the entries' refresh from
  // the competitor master.
  std::map<std::string, std::vector<std::string>> data;

  const Slot* SlotOf(int32_t event, int round, int heat, int64_t lane) const;
};

// A remark without the record words of any master, as the operator wrote it.
std::string OperatorsWords(std::string remark, const std::vector<MeetRecord>& records);

// Reads the meet on `db`.
MeetState ReadState(Database& db);
// The rows of every table of the file as text, in rowid order; without the derived columns
// (MeetState::data) when `data_only`.
std::map<std::string, std::vector<std::string>> ReadTables(Database& db, bool data_only = false);
// The rows of `a` missing from `b` ("- ") and those of `b` missing from `a` ("+ "), table by
// table; empty when the two agree. At most `limit` lines.
std::string TableDifference(const std::map<std::string, std::vector<std::string>>& a,
                            const std::map<std::string, std::vector<std::string>>& b,
                            size_t limit = 8);

}  // namespace ryvale::soak
