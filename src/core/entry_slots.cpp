#include "core/entry_slots.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/schema.h"

namespace Mod0120 {
namespace {

using ryvale::Database;
using ryvale::Step;

constexpr int16_t kIndividual = 0;
constexpr int16_t kRelay = 1;
constexpr int16_t kField = 2;

// Each statement is its own guarded step: "continue" after a failed statement carries on with
// the next one, as the rest of the round is still worth building.
void Run(Database& db, const std::string& sql, auto... args) {
  Step([&] { db.Execute(sql, args...); });
}

const char* SlotTable(int32_t kind) {
  return kind == kIndividual ? "[マスタ_エントリー]" : "[マスタ_Rエントリー]";
}

// The statement with {slots} standing for the slot table of the kind.
std::string WithSlotTable(int32_t kind, std::string sql) {
  const std::string marker = "{slots}";
  for (size_t at = sql.find(marker); at != std::string::npos; at = sql.find(marker, at)) {
    sql.replace(at, marker.size(), SlotTable(kind));
  }
  return sql;
}

}  // namespace

bool Entry_Add0(Database& db, int32_t event_id, int16_t round, int16_t kind, int16_t heat_count,
                int16_t lane_count) {
  return ryvale::Traced("Mod0120.Entry_Add0", false, [&] {
    if (kind != kIndividual && kind != kRelay) return true;

    // A round that holds every heat and lane already needs no slot or row looked for one by one.
    const auto whole = [&](const std::string& table, const char* position) {
      return db.QueryInt("SELECT COUNT(*) FROM (SELECT DISTINCT [組], " + std::string(position) +
                             " FROM " + table +
                             " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] BETWEEN 1 AND ?"
                             " AND " +
                             position + " BETWEEN 1 AND ?)",
                         event_id, round, heat_count, lane_count)
                 .value_or(0) == int64_t{heat_count} * lane_count;
    };

    // The number table crossed with itself is the only generator of heat x lane.
    if (!whole(SlotTable(kind), "[レーン]")) {
      Run(db,
          WithSlotTable(kind,
                        "INSERT INTO {slots} ([種目ID], [ラウンド], [組], [レーン])"
                        " SELECT ?1, ?2, h.[番号], l.[番号]"
                        "   FROM [番号テーブル] AS h, [番号テーブル] AS l"
                        "  WHERE h.[番号] <= ?3 AND l.[番号] <= ?4"
                        "    AND NOT EXISTS (SELECT 1 FROM {slots} AS e"
                        "                     WHERE e.[種目ID] = ?1 AND e.[ラウンド] = ?2"
                        "                       AND e.[組] = h.[番号] AND e.[レーン] = l.[番号])"
                        "  ORDER BY h.[番号], l.[番号]"),
          event_id, round, heat_count, lane_count);
    }

    // A new result row's place starts equal to its screen position; its lane stays empty.
    if (!whole("[マスタ_トラック記録]", "[画面表示順]")) {
      Run(db,
          "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順])"
          " SELECT ?1, ?2, h.[番号], l.[番号], l.[番号]"
          "   FROM [番号テーブル] AS h, [番号テーブル] AS l"
          "  WHERE h.[番号] <= ?3 AND l.[番号] <= ?4"
          "    AND NOT EXISTS (SELECT 1 FROM [マスタ_トラック記録] AS r"
          "                     WHERE r.[種目ID] = ?1 AND r.[ラウンド] = ?2"
          "                       AND r.[組] = h.[番号] AND r.[画面表示順] = l.[番号])"
          "  ORDER BY h.[番号], l.[番号]",
          event_id, round, heat_count, lane_count);
    }

    Run(db,
        "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組])"
        " SELECT ?1, ?2, h.[番号]"
        "   FROM [番号テーブル] AS h"
        "  WHERE h.[番号] <= ?3"
        "    AND NOT EXISTS (SELECT 1 FROM [マスタ_トラック風] AS w"
        "                     WHERE w.[種目ID] = ?1 AND w.[ラウンド] = ?2"
        "                       AND w.[組] = h.[番号])"
        "  ORDER BY h.[番号]",
        event_id, round, heat_count);

    if (heat_count < 1) return true;

    // A new round goes last in the photo-finish device's running order, whatever event holds
    // the highest place so far.
    const std::string zeros(static_cast<size_t>(heat_count), '0');
    Run(db,
        "INSERT INTO [マスタ_写真判定状況] ([種目ID], [ラウンド], [順序], [状況])"
        " SELECT ?1, ?2, (SELECT IFNULL(MAX([順序]) + 1, 0) FROM [マスタ_写真判定状況]), ?3"
        "  WHERE NOT EXISTS (SELECT 1 FROM [マスタ_写真判定状況]"
        "                     WHERE [種目ID] = ?1 AND [ラウンド] = ?2)",
        event_id, round, zeros);
    // One status digit per heat: more heats append "0", fewer heats cut the text, the digits of
    // the heats that stay are kept.
    Run(db,
        "UPDATE [マスタ_写真判定状況]"
        "   SET [状況] = substr(IFNULL([状況], '') || ?3, 1, ?4)"
        " WHERE [種目ID] = ?1 AND [ラウンド] = ?2",
        event_id, round, zeros, heat_count);
    return true;
  });
}

bool Entry_Add1(Database& db, int32_t event_id, int16_t kind, int16_t order_count) {
  return ryvale::Traced("Mod0120.Entry_Add1", false, [&] {
    if (kind != kField) return false;
    // Field rows have no round: an event with trial orders has only its final.
    Run(db,
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順])"
        " SELECT ?1, n.[番号]"
        "   FROM [番号テーブル] AS n"
        "  WHERE n.[番号] <= ?2"
        "    AND NOT EXISTS (SELECT 1 FROM [マスタ_フィールド] AS f"
        "                     WHERE f.[種目ID] = ?1 AND f.[試技順] = n.[番号])"
        "  ORDER BY n.[番号]",
        event_id, order_count);
    return true;
  });
}

std::vector<int64_t> ResultRowsCut(const Database& db, int32_t event_id, int16_t round,
                                   int32_t heat_count, int32_t lane_count) {
  struct Row {
    int64_t id;
    std::optional<int64_t> lane;
    bool holds;
  };
  std::map<int64_t, std::vector<Row>> heats;
  ryvale::Statement st = db.Prepare(
      "SELECT [ID], IFNULL([組], 0), [レーン], ([記録] IS NOT NULL OR [記録詳細] IS NOT NULL"
      "       OR IFNULL([失格棄権], '') <> '' OR IFNULL([備考], '') <> '')"
      "  FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?"
      " ORDER BY [組], [画面表示順], [ID]");
  st.BindAll(event_id, round);
  while (st.Step()) heats[st.Int64(1)].push_back({st.Int64(0), st.OptInt64(2), st.Int64(3) != 0});
  st = ryvale::Statement();

  std::vector<int64_t> cut;
  for (auto& [heat, rows] : heats) {
    std::vector<bool> goes(rows.size(), heat > heat_count);
    size_t left = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (!goes[i] && rows[i].lane && *rows[i].lane > lane_count) goes[i] = true;
      if (!goes[i]) ++left;
    }
    const size_t room = static_cast<size_t>(std::max(lane_count, 0));
    // Rows of nobody past the lanes: empty ones first, then those keeping a time or a word, then,
    // where lanes stand twice, any; the last first.
    for (int pass = 0; pass < 3 && left > room; ++pass) {
      for (size_t i = rows.size(); i-- > 0 && left > room;) {
        if (goes[i]) continue;
        const bool nobody = !rows[i].lane || *rows[i].lane < 1;
        if ((pass == 0 && nobody && !rows[i].holds) || (pass == 1 && nobody) || pass == 2) {
          goes[i] = true;
          --left;
        }
      }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      if (goes[i]) cut.push_back(rows[i].id);
    }
  }
  return cut;
}

bool Entry_Delete0(Database& db, int32_t event_id, int16_t round, int32_t kind, int32_t heat_count,
                   int32_t lane_count) {
  return ryvale::Traced("Mod0120.Entry_Delete0", false, [&] {
    if (kind == kIndividual || kind == kRelay) {
      Run(db,
          WithSlotTable(kind,
                        "DELETE FROM {slots}"
                        " WHERE [種目ID] = ? AND [ラウンド] = ? AND ([組] > ? OR [レーン] > ?)"),
          event_id, round, heat_count, lane_count);
      Step([&] {
        std::set<int64_t> heats;
        for (const int64_t id : ResultRowsCut(db, event_id, round, heat_count, lane_count)) {
          heats.insert(
              db.QueryInt("SELECT [組] FROM [マスタ_トラック記録] WHERE [ID] = ?", id).value_or(0));
          db.Execute("DELETE FROM [マスタ_トラック記録] WHERE [ID] = ?", id);
        }
        // The rows left close up on screen; Entry_Add0 adds the empty ones a heat then lacks.
        for (const int64_t heat : heats) {
          std::vector<int64_t> left;
          ryvale::Statement st = db.Prepare(
              "SELECT [ID] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?"
              " AND [組] = ? ORDER BY [画面表示順], [ID]");
          st.BindAll(event_id, round, heat);
          while (st.Step()) left.push_back(st.Int64(0));
          st = ryvale::Statement();
          for (size_t i = 0; i < left.size(); ++i) {
            db.Execute("UPDATE [マスタ_トラック記録] SET [画面表示順] = ? WHERE [ID] = ?",
                       static_cast<int64_t>(i + 1), left[i]);
          }
        }
      });
      Run(db, "DELETE FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] > ?",
          event_id, round, heat_count);
    }
    // Cutting the status text to fewer heats is left to the following Entry_Add0.
    if (heat_count == 0 || kind == kField) {
      Run(db, "DELETE FROM [マスタ_写真判定状況] WHERE [種目ID] = ? AND [ラウンド] = ?", event_id,
          round);
    }
    // After a change of kind, what the event held under its old kind goes. Track result rows
    // are shared by both track kinds: Entry_DeleteResults takes those of a change of kind.
    if (kind != kIndividual) {
      Run(db, "DELETE FROM [マスタ_エントリー] WHERE [種目ID] = ?", event_id);
    }
    if (kind != kRelay) {
      Run(db, "DELETE FROM [マスタ_Rエントリー] WHERE [種目ID] = ?", event_id);
    }
    if (kind != kField) {
      Run(db, "DELETE FROM [マスタ_フィールド] WHERE [種目ID] = ?", event_id);
    }
    if (kind == kField) {
      Run(db, "DELETE FROM [マスタ_トラック風] WHERE [種目ID] = ?", event_id);
    }
    return true;
  });
}

bool Entry_DeleteResults(Database& db, int32_t event_id) {
  return ryvale::Traced("Mod0120.Entry_DeleteResults", false, [&] {
    Run(db, "DELETE FROM [マスタ_トラック記録] WHERE [種目ID] = ?", event_id);
    Run(db, "DELETE FROM [マスタ_トラック風] WHERE [種目ID] = ?", event_id);
    // Nobody is left to come back with what was set aside for him.
    ryvale::schema::DeleteKeptAside(db, event_id);
    Run(db,
        "UPDATE [マスタ_写真判定状況]"
        "   SET [状況] = replace(hex(zeroblob(length([状況]))), '00', '0') WHERE [種目ID] = ?",
        event_id);
    if (ryvale::schema::Keeps(db, ryvale::schema::LaterPart::kRecordedMark)) {
      Run(db,
          "UPDATE [マスタ_実施競技] SET [記録済状況] = '0'"
          " WHERE [ID] = ? AND [記録済状況] IS NOT NULL",
          event_id);
    }
    return true;
  });
}

bool Entry_Clear0(Database& db, int32_t event_id, int16_t round, int32_t kind) {
  return ryvale::Traced("Mod0120.Entry_Clear0", false, [&] {
    // Readings, ranking groups and roll-call columns are not competitor data and keep their
    // values.
    const std::string individual =
        "UPDATE [マスタ_エントリー]"
        "   SET [ナンバー] = NULL, [競技者名] = NULL, [競技者名カナ] = NULL, [学年] = NULL,"
        "       [所属] = NULL, [都道府県] = NULL, [マスタ外] = 0"
        " WHERE ([ナンバー] IS NOT NULL OR [競技者名] IS NOT NULL OR [競技者名カナ] IS NOT NULL"
        "        OR [学年] IS NOT NULL OR [所属] IS NOT NULL OR [都道府県] IS NOT NULL"
        "        OR [マスタ外] IS NOT 0)"
        "   AND [種目ID] = ?";
    switch (kind) {
      case kIndividual:
        Run(db, individual + " AND [ラウンド] = ?", event_id, round);
        break;
      case kRelay: {
        std::string sql = "UPDATE [マスタ_Rエントリー] SET [チーム名] = NULL, [都道府県] = NULL";
        for (int i = 1; i <= 8; ++i) {
          const std::string n = std::to_string(i);
          sql += ", [ナンバー" + n + "] = NULL, [競技者名" + n + "] = NULL, [学年" + n +
                 "] = NULL, [マスタ外" + n + "] = 0, [走順" + n + "] = NULL";
        }
        Run(db, sql + " WHERE [種目ID] = ? AND [ラウンド] = ?", event_id, round);
        break;
      }
      case kField:
        Run(db, individual, event_id);
        break;
      default:
        Step([&] {
          throw ryvale::Error(ryvale::errnum::kInvalidArgument,
                              "プロシージャの呼び出し、または引数が不正です。(種目種類 " +
                                  std::to_string(kind) + ")");
        });
        break;
    }
    return true;
  });
}

}  // namespace Mod0120
