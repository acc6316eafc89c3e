#include "ranking/field_ranking.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "ranking/track_results.h"

namespace {

using ryvale::Database;
using ryvale::Statement;

struct FieldRow {
  int64_t id = 0;
  std::optional<int64_t> mark;         // [記録]
  std::optional<int64_t> place;        // [順位]
  std::optional<int64_t> provisional;  // [推定順位]
  std::optional<std::string> group;    // [集計部門]
  bool has_status = false;             // [失格棄権] holds one: the mark stays, the rank goes
};

// Files before this schema date have no ranking groups on field rows.
bool GroupedSchema() { return ryvale::SchemaVersion >= "2007/01/02"; }

std::vector<FieldRow> LoadField(Database& db, int32_t event_id, bool grouped) {
  Statement st =
      db.Prepare(grouped ? "SELECT [ID], [記録], [順位], [推定順位], [失格棄権],"
                           " [集計部門] FROM [マスタ_フィールド] WHERE [種目ID] = ? ORDER BY [ID]"
                         : "SELECT [ID], [記録], [順位], [推定順位], [失格棄権]"
                           " FROM [マスタ_フィールド] WHERE [種目ID] = ? ORDER BY [ID]");
  st.BindAll(event_id);
  std::vector<FieldRow> rows;
  while (st.Step()) {
    FieldRow& r = rows.emplace_back();
    r.id = st.Int64(0);
    r.mark = st.OptInt64(1);
    r.place = st.OptInt64(2);
    r.provisional = st.OptInt64(3);
    r.has_status = ryvale::HasStatus(st.Text(4));
    if (grouped) r.group = st.OptText(5);
  }
  return rows;
}

// The rank of every row, or none. Within equal marks rows with an official place come first, in
// its order, and share a rank only when they share the place too.
std::vector<std::optional<int64_t>> RankMarks(const std::vector<FieldRow>& rows, bool grouped,
                                              const std::string& excluded, bool use_places) {
  struct Item {
    size_t row;
    std::string group;
    int64_t mark;
    bool unplaced;
    int64_t place;  // 0: none
    int64_t id;
  };
  std::vector<Item> items;
  for (size_t i = 0; i < rows.size(); ++i) {
    const FieldRow& r = rows[i];
    if (!r.mark || r.has_status) continue;
    std::string group = grouped ? ryvale::ranking::GroupKey(r.group) : std::string();
    if (grouped && !excluded.empty() && r.group &&
        ryvale::ranking::SameGroupText(*r.group, excluded)) {
      continue;
    }
    std::optional<int64_t> place = use_places ? r.place : std::nullopt;
    items.push_back({i, std::move(group), *r.mark, !place, place.value_or(0), r.id});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return std::tie(a.group, b.mark, a.unplaced, a.place, a.id) <
           std::tie(b.group, a.mark, b.unplaced, b.place, b.id);
  });

  std::vector<std::optional<int64_t>> ranks(rows.size());
  int64_t counter = 0, rank = 1;
  for (size_t j = 0; j < items.size(); ++j) {
    const Item& it = items[j];
    if (j == 0 || it.group != items[j - 1].group) {
      counter = 1;
      rank = 1;
    } else {
      ++counter;
      if (it.mark != items[j - 1].mark || it.place != items[j - 1].place) rank = counter;
    }
    ranks[it.row] = rank;
  }
  return ranks;
}

// The number of rows written.
int WriteChanged(Database& db, const char* sql, const std::vector<FieldRow>& rows,
                 const std::vector<std::optional<int64_t>>& stored,
                 const std::vector<std::optional<int64_t>>& computed) {
  Statement update;
  int written = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (stored[i] == computed[i]) continue;
    if (!update.handle()) update = db.Prepare(sql);
    update.Reset();
    update.BindAll(computed[i], rows[i].id);
    update.Run();
    ++written;
  }
  return written;
}

}  // namespace

namespace Mod0110 {

void RankField(Database& db, int32_t eventId) {
  ryvale::TracedVoid("Mod0110.RankField", [&] {
    ryvale::Transaction tx(db);
    const std::string excluded = Mod0140::Get_Property(db, "集計除外部門");
    const bool grouped = GroupedSchema();
    auto rows = LoadField(db, eventId, grouped);
    std::vector<std::optional<int64_t>> stored;
    for (const FieldRow& r : rows) stored.push_back(r.provisional);
    WriteChanged(db, "UPDATE [マスタ_フィールド] SET [推定順位] = ? WHERE [ID] = ?", rows, stored,
                 RankMarks(rows, grouped, excluded, true));
    tx.Commit();
  });
}

void RankFieldAuto(Database& db, int32_t eventId) {
  ryvale::TracedVoid("Mod0110.RankFieldAuto", [&] {
    ryvale::Transaction tx(db);
    const std::string excluded = Mod0140::Get_Property(db, "集計除外部門");
    const bool grouped = GroupedSchema();
    auto rows = LoadField(db, eventId, grouped);
    std::vector<std::optional<int64_t>> stored;
    for (const FieldRow& r : rows) stored.push_back(r.place);
    // Typed places are replaced, so they play no part in the order.
    const int written = WriteChanged(db, "UPDATE [マスタ_フィールド] SET [順位] = ? WHERE [ID] = ?",
                                     rows, stored, RankMarks(rows, grouped, excluded, false));
    // The field view locks on this counter: a view drawn before the places refuses its next save.
    if (written > 0) {
      db.Execute(
          "UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数2] = [エントリー更新回数2] + 1"
          " WHERE [ID] = ?",
          eventId);
    }
    tx.Commit();
  });
}

std::vector<std::pair<int64_t, int64_t>> FollowFieldStatuses(Database& db,
                                                             const std::vector<int64_t>& gained,
                                                             const std::vector<int64_t>& lost) {
  struct Row {
    int64_t id;
    std::string group;
    std::optional<int64_t> mark, place, stored;
    bool has_status;
  };
  std::vector<std::pair<int64_t, int64_t>> moved;
  if (gained.empty() && lost.empty()) return moved;
  const bool grouped = GroupedSchema();
  ryvale::Transaction tx(db);
  std::vector<int64_t> ids = gained;
  ids.insert(ids.end(), lost.begin(), lost.end());
  const int64_t event_id = db.QueryInt("SELECT [種目ID] FROM [マスタ_フィールド] WHERE [ID] = ?",
                                       ids.front())
                               .value_or(0);
  Statement st = db.Prepare(grouped ? "SELECT [ID], IFNULL([集計部門], ''), [記録], [順位],"
                                      " [失格棄権] FROM [マスタ_フィールド] WHERE [種目ID] = ?"
                                    : "SELECT [ID], '', [記録], [順位], [失格棄権]"
                                      " FROM [マスタ_フィールド] WHERE [種目ID] = ?");
  st.BindAll(event_id);
  std::vector<Row> rows;
  while (st.Step()) {
    rows.push_back({st.Int64(0), st.Text(1), st.OptInt64(2), st.OptInt64(3), st.OptInt64(3),
                    ryvale::HasStatus(st.Text(4))});
  }
  const auto find = [&](int64_t id) -> Row* {
    for (Row& r : rows)
      if (r.id == id) return &r;
    return nullptr;
  };
  // A row of the save counts as without a status until its turn; those that lost one come back
  // first, best mark first, then those that took one give up their places from the front.
  std::vector<Row*> back, giving;
  for (const int64_t id : lost)
    if (Row* r = find(id); r && r->place && !r->has_status) {
      r->has_status = true;
      back.push_back(r);
    }
  for (const int64_t id : gained)
    if (Row* r = find(id); r && r->place && r->has_status) {
      r->has_status = false;
      giving.push_back(r);
    }
  std::sort(back.begin(), back.end(), [](const Row* a, const Row* b) {
    return std::make_tuple(-a->mark.value_or(-1), *a->place) <
           std::make_tuple(-b->mark.value_or(-1), *b->place);
  });
  for (Row* row : back) {
    const Row* first = nullptr;  // the first row placed behind it, or with its mark
    int64_t placed = 0;
    for (const Row& r : rows) {
      if (&r == row || r.has_status || !r.place || !ryvale::ranking::SameGroupText(r.group, row->group)) continue;
      ++placed;
      if (r.mark.value_or(-1) <= row->mark.value_or(-1) && (!first || *r.place < *first->place))
        first = &r;
    }
    const int64_t place = first ? *first->place : placed + 1;
    const bool tie = first && first->mark == row->mark;
    // Those behind move down one, and never into the places its tie takes: one left beside the
    // tie with another mark (a mark typed since the ranking) moves behind it, order kept.
    std::map<int64_t, std::vector<Row*>> behind;  // by place
    int64_t sharing = 1;
    for (Row& r : rows) {
      if (&r == row || r.has_status || !r.place || !ryvale::ranking::SameGroupText(r.group, row->group)) continue;
      if (*r.place == place && tie && r.mark == row->mark) {
        ++sharing;
      } else if (*r.place >= place) {
        behind[*r.place].push_back(&r);
      }
    }
    int64_t next = place + sharing;
    for (auto& [at, group] : behind) {
      const int64_t moved = std::max(at + 1, next);
      for (Row* r : group) r->place = moved;
      next = moved + static_cast<int64_t>(group.size());
    }
    row->place = place;
    row->has_status = false;
  }
  std::sort(giving.begin(), giving.end(),
            [](const Row* a, const Row* b) { return *a->place < *b->place; });
  for (Row* row : giving) {
    for (Row& r : rows) {
      if (&r != row && !r.has_status && r.place && ryvale::ranking::SameGroupText(r.group, row->group) &&
          *r.place > *row->place) {
        --*r.place;
      }
    }
    row->has_status = true;
  }
  for (const Row& r : rows) {
    if (r.place == r.stored) continue;
    db.Execute("UPDATE [マスタ_フィールド] SET [順位] = ? WHERE [ID] = ?", r.place, r.id);
    moved.emplace_back(r.id, *r.stored);
  }
  tx.Commit();
  return moved;
}

}  // namespace Mod0110
