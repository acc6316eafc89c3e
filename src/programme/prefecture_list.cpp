#include "programme/prefecture_list.h"

#include <optional>
#include <string>
#include <utility>

#include "core/error_handling.h"
#include "core/named_queries.h"
#include "ranking/qualification.h"

namespace Mod4000 {

using ryvale::Database;
using ryvale::Statement;

std::vector<Listed> PrefectureList(Database& db, int32_t eventId, int32_t round, int32_t kind,
                                   int32_t quota, bool bFinal) {
  std::vector<Listed> list;
  if (quota == 0) return list;
  const bool relay = kind != 0;
  const char* table = relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]";
  const bool b_list = bFinal && round == 1;
  int64_t row_number = 0;
  if (b_list) {
    const std::string occupied =
        relay ? "[チーム名] IS NOT NULL" : "([ナンバー] IS NOT NULL OR [競技者名] IS NOT NULL)";
    row_number = db.QueryInt(std::string("SELECT COUNT(*) FROM ") + table +
                                 " WHERE [種目ID] = ? AND [ラウンド] = 2 AND " + occupied,
                             eventId)
                     .value_or(0);
  }

  // Qualifiers first, then the draw at the cut, the B final and those out, each by overall
  // rank; the last keys only make the order of equal rows repeatable.
  Statement rows =
      db.Prepare("SELECT * FROM (" +
                 Mod0200::QuerySql(relay ? "トラック記録抽出リレー" : "トラック記録抽出個人") +
                 ") WHERE [種目ID] = ? AND [ラウンド] = ?"
                 " ORDER BY [次ラウンド進出], [総合順補正], [組], [画面表示順], [ID]");
  rows.BindAll(eventId, round);
  // A row shares the place of the one before only at the same rank among the same kind of row:
  // the qualifiers are counted first, so the rank of another ranking group beyond them is no tie.
  std::optional<std::pair<int, int64_t>> last;
  int64_t place = 0;
  while (rows.Step()) {
    ++row_number;
    const std::optional<int64_t> rank = rows.OptInt64("総合順位");
    if (!rank) break;
    const std::optional<int64_t> code = rows.OptInt64("次ラウンド進出");
    const int going = !code                                        ? 2
                      : *code < Mod0110::NextRoundCode::DrawAtCut  ? 0
                      : *code == Mod0110::NextRoundCode::DrawAtCut ? 1
                                                                   : 2;
    const std::pair<int, int64_t> key{going, *rank};
    if (key != last && row_number > quota) break;
    if (key != last) {
      last = key;
      place = row_number;
    }
    const bool write = b_list || (!bFinal && code && *code >= 999);
    if (!write) continue;
    Listed l;
    l.place = place;
    if (relay) {
      l.values = {rows.Value("チーム名"), rows.Value("チーム名カナ"), rows.Value("都道府県")};
    } else {
      l.values = {rows.Value("ナンバー"), rows.Value("競技者名"), rows.Value("競技者名カナ"),
                  rows.Value("学年"),     rows.Value("所属"),     rows.Value("所属カナ"),
                  rows.Value("都道府県"), rows.OptInt64("マスタ外").value_or(0)};
    }
    list.push_back(std::move(l));
  }
  return list;
}

void Execute2(Database& db, int32_t eventId, int32_t round, int32_t kind, int32_t quota,
              bool bFinal) {
  ryvale::TracedVoid("Mod4000.Execute2", [&] {
    const bool relay = kind != 0;
    const char* table = relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]";
    ryvale::Step([&] {
      db.Execute(std::string("DELETE FROM ") + table + " WHERE [種目ID] = ? AND [ラウンド] = 9",
                 eventId);
    });
    if (quota == 0) return;
    const std::vector<Listed> list = PrefectureList(db, eventId, round, kind, quota, bFinal);
    Statement insert = db.Prepare(
        relay ? "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [順位],"
                " [チーム名], [チーム名カナ], [都道府県]) VALUES (?, 9, 1, ?, ?, ?, ?, ?)"
              : "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [順位],"
                " [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [所属カナ], [都道府県],"
                " [マスタ外]) VALUES (?, 9, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int64_t written = 0;
    for (const Listed& l : list) {
      insert.Reset();
      insert.BindAll(eventId, ++written, l.place);
      for (size_t i = 0; i < l.values.size(); ++i) {
        insert.Bind(static_cast<int>(i + 4), l.values[i]);
      }
      insert.Run();
    }
  });
}

}  // namespace Mod4000
