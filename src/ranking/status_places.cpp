// Places of a heat following a row's status; see status_places.h.

#include "ranking/status_places.h"

#include <optional>
#include <string>

#include "core/result_values.h"

namespace ryvale::ranking {
namespace {

struct PlacedRow {
  int64_t event = 0, round = 0, heat = 0, place = 0;
};

// The row's heat and place; none when it has no place or no heat.
std::optional<PlacedRow> ReadPlaced(Database& db, int64_t row_id) {
  Statement st = db.Prepare(
      "SELECT [種目ID], [ラウンド], [組], [着順] FROM [マスタ_トラック記録]"
      " WHERE [ID] = ? AND [種目ID] IS NOT NULL AND [ラウンド] IS NOT NULL AND [組] IS NOT NULL"
      "   AND [着順] IS NOT NULL");
  st.BindAll(row_id);
  if (!st.Step()) return std::nullopt;
  return PlacedRow{st.Int64(0), st.Int64(1), st.Int64(2), st.Int64(3)};
}

// Every row of the heat but `row_id` placed at `from` or behind moves by `step`.
bool Shift(Database& db, const PlacedRow& row, int64_t row_id, int64_t from, int step) {
  Transaction tx(db);
  db.Execute(
      "UPDATE [マスタ_トラック記録] SET [着順] = [着順] + ?"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [ID] <> ? AND [着順] >= ?",
      step, row.event, row.round, row.heat, row_id, from);
  const bool changed = db.Changes() > 0;
  tx.Commit();
  return changed;
}

}  // namespace

bool GiveUpPlace(Database& db, int64_t row_id) {
  const std::optional<PlacedRow> row = ReadPlaced(db, row_id);
  return row && Shift(db, *row, row_id, row->place + 1, -1);
}

bool TakeBackPlace(Database& db, int64_t row_id) {
  const std::optional<PlacedRow> row = ReadPlaced(db, row_id);
  if (!row) return false;
  Statement st = db.Prepare(
      "SELECT [失格棄権] FROM [マスタ_トラック記録]"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [ID] <> ? AND [着順] = ?");
  st.BindAll(row->event, row->round, row->heat, row_id, row->place);
  bool held = false;
  while (!held && st.Step()) held = !HasStatus(st.Text(0));
  st = Statement();
  return held && Shift(db, *row, row_id, row->place, 1);
}

}  // namespace ryvale::ranking
