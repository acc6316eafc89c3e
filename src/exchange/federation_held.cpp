// What a federation file's lines name before any is written: the event and ranking group of
// each class, and what each athlete held before the import empties his rows (his group, his
// competitor columns, where he stood in his heat), so that what the files do not carry stays
// with him.

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "core/properties.h"
#include "core/text_utils.h"
#include "exchange/federation_classes.h"
#include "exchange/federation_import.h"
#include "exchange/import_rows.h"
#include "exchange/import_support.h"

namespace ryvale::exchange {

void FederationImport::ResolveClasses(const std::string& table, int kind) {
  Database& s = staging_.db();
  std::vector<int64_t> ids;
  std::vector<FederationLine> lines;
  {
    Statement rows = s.Prepare("SELECT * FROM [" + table + "]" +
                               " WHERE [クラス] IS NOT NULL AND [種目] IS NOT NULL ORDER BY [ID]");
    while (rows.Step()) {
      FederationLine l;
      l.cls = rows.Text("クラス");
      l.event = rows.Text("種目");
      l.round = rows.Text("ラウンド");
      l.date = rows.Text("競技実施月日");
      l.time = rows.Text("競技開始時間");
      l.qualify = rows.Text("ラウンド通過条件");
      l.heat = rows.OptInt64("組");
      l.lane = rows.OptInt64("レーン／試技順");
      bool ok = true;
      l.bib = rows.ColumnIndex("ナンバー") < 0 ? std::nullopt : ParseBib(rows.Text("ナンバー"), ok);
      if (!ok) l.bib.reset();
      if (kind == 2) l.team = rows.Text("選手名／チーム名");
      ids.push_back(rows.Int64("ID"));
      lines.push_back(std::move(l));
    }
  }
  const std::vector<FederationLineEvent> found =
      FederationLineEvents(db_, *events_, kind, Mod0140::Get_Property(db_, "集計除外部門"), lines);
  Statement put =
      s.Prepare("UPDATE [" + table + "] SET [クラス] = ?, [集計部門] = ? WHERE [ID] = ?");
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!found[i].group) continue;
    put.Reset();
    put.BindAll(found[i].division, found[i].group, ids[i]);
    put.Run();
  }
}

void FederationImport::HoldAthletes(int64_t event_id) {
  const std::string columns =
      ", [集計部門], [競技者名], [競技者名カナ], [学年], [所属], [所属カナ], [都道府県], "
      "[マスタ外]";
  Statement st = db_.Prepare(
      "SELECT [ラウンド], CAST([ナンバー] AS TEXT), 0" + columns +
      " FROM [マスタ_エントリー] WHERE [種目ID] = ?1 AND [ナンバー] IS NOT NULL"
      " UNION ALL SELECT -1, CAST([ナンバー] AS TEXT), 0" +
      columns +
      " FROM [マスタ_フィールド] WHERE [種目ID] = ?1 AND [ナンバー] IS NOT NULL"
      " UNION ALL SELECT [ラウンド], [チーム名], 1, [集計部門], NULL, NULL, NULL, NULL, NULL,"
      " NULL, 0 FROM [マスタ_Rエントリー] WHERE [種目ID] = ?1 AND [チーム名] IS NOT NULL");
  st.BindAll(event_id);
  while (st.Step()) {
    const bool team = st.Int64(2) != 0;
    const std::string athlete = team ? TeamKey(st.Text(1)) : st.Text(1);
    HeldAthlete held;
    held.group = st.OptText(3);
    if (!team) {
      held.competitor = {std::stoll(st.Text(1)),
                         st.Text(4),
                         st.Text(5),
                         st.Text(6),
                         st.Text(7),
                         st.Text(8),
                         st.Text(9)};
    }
    held.outside = st.Int64(10) != 0;
    held_athletes_.try_emplace({event_id, static_cast<int>(st.Int64(0)), athlete}, std::move(held));
  }
}

namespace {

// The place a line's 順位 gives: its digits alone, else none.
std::optional<int64_t> LinePlace(const std::string& text) {
  const std::string t = Mod0000::TrimSpaces(text);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return DigitsNumber(t);
}

}  // namespace

void FederationImport::HeldPositions(const std::string& table, int kind) {
  if (kind != 1 && kind != 2 && kind != 6) return;
  Database& s = staging_.db();
  // The athlete's row: its screen position, place and status, and who holds its lane; a road
  // runner by his bib in the one heat of the final.
  const std::string select =
      "SELECT t.[画面表示順], t.[着順], t.[失格棄権], " +
      std::string(kind == 2 ? "e.[チーム名]" : "CAST(e.[ナンバー] AS TEXT)") +
      " FROM [マスタ_トラック記録] AS t JOIN " +
      (kind == 2 ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
      " AS e ON e.[種目ID] = t.[種目ID] AND e.[ラウンド] = t.[ラウンド] AND e.[組] = t.[組]"
      " AND e.[レーン] = t.[レーン] WHERE t.[種目ID] = ? AND t.[ラウンド] = ? AND t.[組] = ? AND ";
  Statement held = db_.Prepare(
      select + (kind == 6 ? "e.[ナンバー] = ? ORDER BY t.[ID] LIMIT 1" : "t.[レーン] = ?"));
  struct Found {
    int64_t id;
    std::optional<int64_t> position, hidden;
    bool same_place;
  };
  std::vector<Found> found;
  {
    Statement rows = s.Prepare("SELECT * FROM [" + table + "]" +
                               " WHERE [クラス] IS NOT NULL AND [種目] IS NOT NULL ORDER BY [ID]");
    while (rows.Step()) {
      const std::optional<int64_t> event = events_->Find(rows.Text("クラス"), rows.Text("種目"));
      if (!event) continue;
      const std::string who = rows.Text(kind == 2 ? "選手名／チーム名" : "ナンバー");
      bool ok = true;
      const std::optional<int64_t> bib = kind == 2 ? std::nullopt : ParseBib(who, ok);
      if (kind != 2 && (!ok || !bib)) continue;
      const std::string who_key = bib ? std::to_string(*bib) : std::string();
      held.Reset();
      if (kind == 6) {
        held.BindAll(*event, 2, 1, *bib);
      } else {
        const std::optional<int> round = RoundNamed(db_, *event, rows.Text("ラウンド"));
        const int64_t lane = rows.OptInt64("レーン／試技順").value_or(0);
        if (!round || lane <= 0) continue;
        const int64_t heat = std::max<int64_t>(rows.OptInt64("組").value_or(1), 1);
        held.BindAll(*event, *round, heat, lane);
      }
      if (!held.Step()) continue;
      const bool same = kind == 2 ? !TeamKey(who).empty() && TeamKey(held.Text(3)) == TeamKey(who)
                                  : held.Text(3) == who_key;
      if (!same) continue;
      const std::optional<int64_t> place = held.OptInt64(1);
      const bool status = !held.IsNull(2);
      const std::optional<int64_t> line_place = LinePlace(rows.Text("順位"));
      // The line gives the place he held, or none where his status hides it or he had none.
      const bool same_place = line_place ? line_place == place && !status : status || !place;
      found.push_back(
          {rows.Int64("ID"), held.OptInt64(0), status ? place : std::nullopt, same_place});
    }
    held.Reset();
  }
  Statement put = s.Prepare("UPDATE [" + table +
                            "] SET [元表示順] = ?, [元順位] = ?, [元同着] = ? WHERE [ID] = ?");
  for (const Found& f : found) {
    put.Reset();
    put.BindAll(f.position, f.hidden, f.same_place, f.id);
    put.Run();
  }
}

}  // namespace ryvale::exchange
