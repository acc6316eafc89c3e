#include "ranking/track_results.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <tuple>
#include <utility>

#include "core/cp932.h"
#include "core/result_values.h"
#include "core/round_marks.h"

namespace ryvale::ranking {
namespace {

// The last column of a result row is its status: a row with one keeps its time but is ranked
// as one without.
constexpr const char* kRowsOnly =
    "SELECT 2, [ID], [組], [レーン], [着順], [記録], [記録詳細],"
    "       [総合順位], [順位集計部門], [番組編成着順], [次ラウンド進出],"
    "       [失格棄権]"
    "  FROM [マスタ_トラック記録] WHERE [種目ID] = ?1 AND [ラウンド] = ?2";

// The slots of both tables (kind 0 individual, 1 relay: heat, lane and group), two index range
// scans, cheaper than a join, which would look each slot up twice and sort.
constexpr const char* kSlots =
    "SELECT 0, [ID], [組], [レーン], [集計部門]"
    "  FROM [マスタ_エントリー] WHERE [種目ID] = ?1 AND [ラウンド] = ?2"
    " UNION ALL"
    " SELECT 1, [ID], [組], [レーン], [集計部門]"
    "  FROM [マスタ_Rエントリー] WHERE [種目ID] = ?1 AND [ラウンド] = ?2";

// The whole meet in two statements, each a plain scan of its tables in storage order: no index
// look-ups, so every row costs far less than through the round's range scans.
constexpr const char* kAllRows =
    "SELECT [種目ID], [ラウンド], [ID], [組], [レーン], [着順], [記録], [記録詳細],"
    "       [総合順位], [順位集計部門], [番組編成着順], [次ラウンド進出],"
    "       [失格棄権]"
    "  FROM [マスタ_トラック記録]";
constexpr const char* kAllSlots =
    "SELECT [種目ID], [ラウンド], 0, [ID], [組], [レーン], [集計部門] FROM [マスタ_エントリー]"
    " UNION ALL"
    " SELECT [種目ID], [ラウンド], 1, [ID], [組], [レーン], [集計部門] FROM [マスタ_Rエントリー]";
constexpr const char* kEventCount = "SELECT COUNT(*) FROM [マスタ_実施競技]";
constexpr const char* kRowCount =
    "SELECT (SELECT COUNT(*) FROM [マスタ_トラック記録]),"
    "       (SELECT COUNT(*) FROM [マスタ_エントリー])"
    "       + (SELECT COUNT(*) FROM [マスタ_Rエントリー])";

constexpr const char* kUpdateDerived =
    "UPDATE [マスタ_トラック記録] SET [総合順位] = ?, [順位集計部門] = ?, [番組編成着順] = ?,"
    " [次ラウンド進出] = ? WHERE [ID] = ?";

// A result row from [ID] at column `c` on: [ID], [組], [レーン], [着順], [記録], [記録詳細],
// [総合順位], [順位集計部門], [番組編成着順], [次ラウンド進出], [失格棄権].
// Read in place: the meet's scan reads every row's status.
bool StatusAt(const Statement& st, int c) {
  const unsigned char* text = sqlite3_column_text(st.handle(), c);
  return text && HasStatus(reinterpret_cast<const char*>(text));
}

void ReadRow(const Statement& st, int c, TrackResultRow& row) {
  row.id = st.Int64(c);
  row.heat = st.OptInt64(c + 1);
  row.lane = st.OptInt64(c + 2);
  row.place = st.OptInt64(c + 3);
  row.time = st.OptInt64(c + 4);
  row.finer = st.OptInt64(c + 5);
  row.rank = st.OptInt64(c + 6);
  row.rank_group = st.OptText(c + 7);
  row.heat_place = st.OptInt64(c + 8);
  row.next_round = st.OptInt64(c + 9);
  row.has_status = StatusAt(st, c + 10);
}

void AttachSlots(std::vector<TrackResultRow>& rows, std::vector<SlotRow>& slots) {
  // Against the rules a heat and lane may hold two slots: an individual one wins, then the
  // lowest ID.
  std::sort(slots.begin(), slots.end(), [](const SlotRow& a, const SlotRow& b) {
    return std::tie(a.heat, a.lane, a.table, a.id) < std::tie(b.heat, b.lane, b.table, b.id);
  });
  for (TrackResultRow& row : rows) {
    if (!row.heat || !row.lane) continue;
    auto it = std::lower_bound(slots.begin(), slots.end(), std::make_pair(*row.heat, *row.lane),
                               [](const SlotRow& s, const std::pair<int64_t, int64_t>& key) {
                                 return std::make_pair(s.heat, s.lane) < key;
                               });
    if (it == slots.end() || it->heat != *row.heat || it->lane != *row.lane) continue;
    row.slot_table = it->table;
    row.slot_group = it->group;
  }
}

// Where the rows of each asked round go, found by event and round as `[種目ID] = ? AND
// [ラウンド] = ?` finds them: only integers compare equal to the bound integers.
class RoundIndex {
 public:
  explicit RoundIndex(const std::vector<RoundKey>& rounds) {
    for (size_t i = 0; i < rounds.size(); ++i) {
      keys_.push_back({{rounds[i].event_id, rounds[i].round}, i});
    }
    std::sort(keys_.begin(), keys_.end());
  }

  // The round of the row whose event and round are the columns c and c + 1; -1 when not asked.
  ptrdiff_t Of(const Statement& st, int c) {
    sqlite3_stmt* h = st.handle();
    if (sqlite3_column_type(h, c) != SQLITE_INTEGER ||
        sqlite3_column_type(h, c + 1) != SQLITE_INTEGER) {
      return -1;
    }
    const std::pair<int64_t, int64_t> key{st.Int64(c), st.Int64(c + 1)};
    // Rows are mostly stored round after round, so the last answer is usually the next one.
    if (last_key_ == key) return last_;
    auto it = std::lower_bound(keys_.begin(), keys_.end(), std::make_pair(key, size_t{0}));
    last_key_ = key;
    last_ = it != keys_.end() && it->first == key ? static_cast<ptrdiff_t>(it->second) : -1;
    return last_;
  }

 private:
  std::vector<std::pair<std::pair<int64_t, int64_t>, size_t>> keys_;
  std::optional<std::pair<int64_t, int64_t>> last_key_;
  ptrdiff_t last_ = -1;
};

}  // namespace

Statement& StatementCache::Get(const char* sql) {
  for (auto& [text, st] : statements_) {
    if (text == sql) {
      st.Reset();
      return st;
    }
  }
  return statements_.emplace_back(sql, db_.Prepare(sql)).second;
}

bool SameGroupText(const std::string& a, const std::string& b) {
  return cp932::CompareJet(a, b) == 0;
}

std::vector<TrackResultRow> LoadTrackRound(StatementCache& sql, int64_t event_id, int64_t round,
                                           bool with_slots) {
  std::vector<TrackResultRow> rows;
  {
    Statement& st = sql.Get(kRowsOnly);
    st.BindAll(event_id, round);
    while (st.Step()) ReadRow(st, 1, rows.emplace_back());
  }
  // Only a row with a time is ranked in its slot's group: a round without one (just built) is
  // ranked without reading its slots.
  if (!with_slots ||
      std::none_of(rows.begin(), rows.end(), [](const TrackResultRow& r) { return r.time; })) {
    return rows;
  }
  Statement& st = sql.Get(kSlots);
  st.BindAll(event_id, round);
  std::vector<SlotRow> slots;
  while (st.Step()) {
    if (st.IsNull(2) || st.IsNull(3)) continue;  // it joins no result row
    slots.push_back(
        {static_cast<int>(st.Int64(0)), st.Int64(2), st.Int64(3), st.Int64(1), st.OptText(4)});
  }
  AttachSlots(rows, slots);
  return rows;
}

TrackRounds::TrackRounds(StatementCache& sql, std::vector<RoundKey> rounds)
    : sql_(sql), rounds_(std::move(rounds)), handed_out_(rounds_.size(), false) {
  // A round costs three index range scans; scanning the tables whole pays once the asked rounds
  // are a good part of the meet: as many as it has events (of three rounds at most).
  Statement& count = sql.Get(kEventCount);
  const int64_t events = count.Step() ? count.Int64(0) : 0;
  count.Reset();
  scanned_ = !rounds_.empty() && static_cast<int64_t>(rounds_.size()) >= events;
  if (!scanned_) return;

  // Flat, the rows of a round linked in the order read; room for every row at once, since
  // growing would move the meet's rows over and over.
  Statement& counts = sql.Get(kRowCount);
  if (counts.Step()) {
    rows_.reserve(static_cast<size_t>(counts.Int64(0)));
    slots_.reserve(static_cast<size_t>(counts.Int64(1)));
  }
  counts.Reset();
  first_row_.assign(rounds_.size(), kNone);
  first_slot_.assign(rounds_.size(), kNone);
  std::vector<uint32_t> last_row(rounds_.size(), kNone);
  std::vector<uint32_t> last_slot(rounds_.size(), kNone);
  auto link = [](auto& items, std::vector<uint32_t>& first, std::vector<uint32_t>& last,
                 size_t round) {
    const auto at = static_cast<uint32_t>(items.size() - 1);
    if (first[round] == kNone) {
      first[round] = at;
    } else {
      items[last[round]].next = at;
    }
    last[round] = at;
  };

  RoundIndex index(rounds_);
  Statement& all_rows = sql.Get(kAllRows);
  static constexpr int kValueColumns[9] = {2, 3, 4, 5, 6, 7, 8, 10, 11};  // of ScannedRow::value
  while (all_rows.Step()) {
    const ptrdiff_t i = index.Of(all_rows, 0);
    if (i < 0) continue;
    ScannedRow& row = rows_.emplace_back();
    row.nulls = 0;
    for (int k = 0; k < 9; ++k) {
      row.value[k] = all_rows.Int64(kValueColumns[k]);
      if (all_rows.IsNull(kValueColumns[k])) row.nulls |= 1u << k;
    }
    row.group = GroupNumber(all_rows, 9);
    row.has_status = StatusAt(all_rows, 12);
    row.next = kNone;
    link(rows_, first_row_, last_row, i);
  }
  Statement& all_slots = sql.Get(kAllSlots);
  while (all_slots.Step()) {
    const ptrdiff_t i = index.Of(all_slots, 0);
    // A slot without heat or lane joins no result row.
    if (i < 0 || all_slots.IsNull(4) || all_slots.IsNull(5)) continue;
    slots_.push_back({all_slots.Int64(4), all_slots.Int64(5), all_slots.Int64(3), all_slots.Int(2),
                      GroupNumber(all_slots, 6), kNone});
    link(slots_, first_slot_, last_slot, i);
  }
}

uint32_t TrackRounds::GroupNumber(const Statement& st, int col) {
  if (st.IsNull(col)) return 0;
  auto [it, added] =
      group_numbers_.try_emplace(st.Text(col), static_cast<uint32_t>(groups_.size() + 1));
  if (added) groups_.push_back(it->first);
  return it->second;
}

void TrackRounds::Get(size_t i, std::vector<TrackResultRow>& rows) {
  // A round handed out before may have been ranked since: read what is stored now.
  if (!scanned_ || handed_out_[i]) {
    rows = LoadTrackRound(sql_, rounds_[i].event_id, rounds_[i].round, true);
    return;
  }
  handed_out_[i] = true;
  rows.clear();
  for (uint32_t at = first_row_[i]; at != kNone; at = rows_[at].next) {
    const ScannedRow& s = rows_[at];
    auto value = [&](int k) {
      return s.nulls & (1u << k) ? std::nullopt : std::optional<int64_t>(s.value[k]);
    };
    TrackResultRow& row = rows.emplace_back();
    row.id = s.value[0];
    row.heat = value(1);
    row.lane = value(2);
    row.place = value(3);
    row.time = value(4);
    row.finer = value(5);
    row.rank = value(6);
    if (s.group) row.rank_group = groups_[s.group - 1];
    row.heat_place = value(7);
    row.next_round = value(8);
    row.has_status = s.has_status;
  }
  slot_buffer_.clear();
  for (uint32_t at = first_slot_[i]; at != kNone; at = slots_[at].next) {
    const ScannedSlot& s = slots_[at];
    SlotRow& slot = slot_buffer_.emplace_back(SlotRow{s.table, s.heat, s.lane, s.id, {}});
    if (s.group) slot.group = groups_[s.group - 1];
  }
  AttachSlots(rows, slot_buffer_);
}

int WriteChanges(StatementCache& sql, const std::vector<TrackResultRow>& before,
                 const std::vector<TrackResultRow>& now) {
  // The changed rows are written together, all or none; an unchanged round costs no statement.
  std::optional<Transaction> tx;
  Statement* update = nullptr;
  int written = 0;
  std::optional<round_marks::Deriving> deriving;
  for (size_t i = 0; i < now.size(); ++i) {
    const TrackResultRow& a = before[i];
    const TrackResultRow& b = now[i];
    if (a.rank == b.rank && a.rank_group == b.rank_group && a.heat_place == b.heat_place &&
        a.next_round == b.next_round) {
      continue;
    }
    if (!tx) {
      tx.emplace(sql.db());
      deriving.emplace(sql.db());
      update = &sql.Get(kUpdateDerived);
    }
    update->Reset();
    update->BindAll(b.rank, b.rank_group, b.heat_place, b.next_round, b.id);
    update->Run();
    ++written;
  }
  deriving.reset();
  if (tx) tx->Commit();
  return written;
}

}  // namespace ryvale::ranking
