#pragma once
// The result rows of one track round as the ranking works on them: read once, ranked in memory,
// and written back only where a derived column changed.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/database.h"

namespace ryvale::ranking {

// One row of [マスタ_トラック記録] with the entry slot it belongs to.
struct TrackResultRow {
  int64_t id = 0;
  std::optional<int64_t> heat;   // [組]
  std::optional<int64_t> lane;   // [レーン]
  std::optional<int64_t> place;  // [着順]
  std::optional<int64_t> time;   // [記録]
  std::optional<int64_t> finer;  // [記録詳細]
  // [失格棄権] holds a status: the time stays stored and shown, but the row takes no rank, no
  // heat place and no qualification.
  bool has_status = false;
  // Derived columns.
  std::optional<int64_t> rank;            // [総合順位]
  std::optional<std::string> rank_group;  // [順位集計部門]
  std::optional<int64_t> heat_place;      // [番組編成着順]
  std::optional<int64_t> next_round;      // [次ラウンド進出]
  // The entry slot with the same heat and lane: individual (0) or relay (1); -1 when there is
  // none. Filled only when the rows were read with their slots.
  int slot_table = -1;
  std::optional<std::string> slot_group;  // [集計部門] of that slot
};

// The statements of one ranking run, held for the run and found by the address of their text:
// ranking a whole meet runs the same few statements for every round, and this lookup costs less
// than the connection's lookup by text. They go back to the connection when the run ends, so the
// next run prepares nothing.
class StatementCache {
 public:
  explicit StatementCache(Database& db) : db_(db) {}
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  Database& db() const { return db_; }
  // The statement of `sql`, reset, its parameters cleared. Statements are told apart by the
  // address of their text, so `sql` must be a constant.
  Statement& Get(const char* sql);

 private:
  Database& db_;
  std::vector<std::pair<const char*, Statement>> statements_;
};

// The rows of one event and round. With slots, each row also carries its entry slot (an
// individual slot wins when, against the rules, both tables hold one).
std::vector<TrackResultRow> LoadTrackRound(StatementCache& sql, int64_t event_id, int64_t round,
                                           bool with_slots);

struct RoundKey {
  int64_t event_id;
  int64_t round;
};

// An entry slot of a round: individual (table 0) or relay (1).
struct SlotRow {
  int table;
  int64_t heat;
  int64_t lane;
  int64_t id;
  std::optional<std::string> group;
};

// The rows with their slots of many rounds, for ranking them one after the other in one
// transaction. Few rounds are read one by one when asked for; many are read up front with one
// scan of each table, which costs far less than their index range scans.
class TrackRounds {
 public:
  // The rounds must be distinct.
  TrackRounds(StatementCache& sql, std::vector<RoundKey> rounds);

  // The rows of round i as LoadTrackRound with slots reads them now, though not necessarily in
  // its order.
  void Get(size_t i, std::vector<TrackResultRow>& rows);
  // Whether Get(i) hands out rows already read, rather than reading them now.
  bool Held(size_t i) const { return scanned_ && !handed_out_[i]; }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  // What the scan read, packed: the meet's rows are held at once, and fresh memory is dear.
  struct ScannedRow {
    // [ID], [組], [レーン], [着順], [記録], [記録詳細], [総合順位], [番組編成着順],
    // [次ラウンド進出]; bit k of nulls set when value k is Null.
    int64_t value[9];
    uint32_t nulls;
    uint32_t group;  // [順位集計部門]: 0 Null, else groups_[group - 1]
    uint32_t next;   // the round's next row
    bool has_status;
  };
  struct ScannedSlot {
    int64_t heat, lane, id;
    int32_t table;
    uint32_t group;  // [集計部門], as ScannedRow::group
    uint32_t next;
  };
  uint32_t GroupNumber(const Statement& st, int col);

  StatementCache& sql_;
  std::vector<RoundKey> rounds_;
  bool scanned_ = false;
  std::vector<bool> handed_out_;  // its rows may have been written since the scan
  std::vector<ScannedRow> rows_;
  std::vector<ScannedSlot> slots_;
  std::vector<uint32_t> first_row_, first_slot_;
  std::vector<std::string> groups_;
  std::unordered_map<std::string, uint32_t> group_numbers_;
  std::vector<SlotRow> slot_buffer_;
};

// Writes the derived columns of the rows of `now` that differ from `before` (the same rows in
// the same order), in one transaction (a savepoint inside an open one). Returns the number of
// rows written.
int WriteChanges(StatementCache& sql, const std::vector<TrackResultRow>& before,
                 const std::vector<TrackResultRow>& now);

// Ranking groups: an empty text and Null are the same group (no group).
inline std::string GroupKey(const std::optional<std::string>& group) {
  return group.value_or(std::string());
}
// Equality of group texts as the database compares them (ASCII letters without case).
bool SameGroupText(const std::string& a, const std::string& b);

}  // namespace ryvale::ranking
