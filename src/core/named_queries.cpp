#include "core/named_queries.h"

#include "core/schema.h"

namespace Mod0200 {
namespace {

// Every column is qualified and named with AS: the tables share names ([記録] is both an alias
// and a column), and the wrapping caller selects by these output names.

std::string IndividualPlaceKey() {
  return "     , CASE WHEN [エントリー].[ナンバー] IS NULL AND [エントリー].[競技者名] IS NULL"
         " THEN 9999"
         "            WHEN [記録].[失格棄権] IS NULL THEN IFNULL([記録].[着順], 999)"
         "            ELSE 990 + [失棄].[失棄表示順] END AS [着順補正]";
}

std::string IndividualOverallKey() {
  return "     , CASE WHEN [記録].[総合順位] IS NOT NULL THEN [記録].[総合順位]"
         "            WHEN [エントリー].[ナンバー] IS NULL AND [エントリー].[競技者名] IS NULL"
         " THEN 9999"
         "            ELSE 999 END AS [総合順補正]";
}

std::string RelayPlaceKey() {
  return "     , CASE WHEN [エントリー].[チーム名] IS NULL THEN 9999"
         "            WHEN [記録].[失格棄権] IS NULL THEN IFNULL([記録].[着順], 999)"
         "            ELSE 990 + [失棄].[失棄表示順] END AS [着順補正]";
}

std::string RelayOverallKey() {
  return "     , CASE WHEN [記録].[総合順位] IS NOT NULL THEN [記録].[総合順位]"
         "            WHEN [エントリー].[チーム名] IS NULL THEN 9999"
         "            ELSE 999 END AS [総合順補正]";
}

std::string EntryColumn(const std::string& column) {
  return "[エントリー].[" + column + "] AS [" + column + "]";
}

// ", [エントリー].[stem1] AS [stem1], ... [stem8]" for the eight relay members.
std::string MemberColumns(const std::string& stem) {
  std::string sql = "     ";
  for (int n = 1; n <= 8; ++n) sql += ", " + EntryColumn(stem + std::to_string(n));
  return sql;
}

std::string ResultJoinedToSlot(const char* slot_table) {
  return std::string(
             "  FROM [マスタ_トラック記録] AS [記録]"
             "  LEFT JOIN ") +
         slot_table +
         " AS [エントリー]"
         "         ON [記録].[レーン]   = [エントリー].[レーン]"
         "        AND [記録].[組]       = [エントリー].[組]"
         "        AND [記録].[ラウンド] = [エントリー].[ラウンド]"
         "        AND [記録].[種目ID]   = [エントリー].[種目ID]"
         "  LEFT JOIN [マスタ_失格棄権] AS [失棄]"
         "         ON [記録].[失格棄権] = [失棄].[失格棄権コード]";
}

std::string SlotJoinedToResult(const char* slot_table) {
  return std::string("  FROM ") + slot_table +
         " AS [エントリー]"
         "  LEFT JOIN [マスタ_トラック記録] AS [記録]"
         "         ON [エントリー].[種目ID]   = [記録].[種目ID]"
         "        AND [エントリー].[ラウンド] = [記録].[ラウンド]"
         "        AND [エントリー].[組]       = [記録].[組]"
         "        AND [エントリー].[レーン]   = [記録].[レーン]"
         "  LEFT JOIN [マスタ_失格棄権] AS [失棄]"
         "         ON [記録].[失格棄権] = [失棄].[失格棄権コード]";
}

std::string TrackExtractIndividual() {
  return "SELECT [記録].*" + IndividualPlaceKey() + IndividualOverallKey() + "     , " +
         EntryColumn("ナンバー") + ", " + EntryColumn("競技者名") + ", " +
         EntryColumn("競技者名カナ") + "     , " + EntryColumn("学年") + ", " +
         EntryColumn("所属") + ", " + EntryColumn("都道府県") + ", " + EntryColumn("マスタ外") +
         "     , " + EntryColumn("集計部門") + "     , " + EntryColumn("所属カナ") +
         ResultJoinedToSlot("[マスタ_エントリー]");
}

std::string TrackExtractRelay(bool with_member_readings) {
  std::string sql = "SELECT [記録].*" + RelayPlaceKey() + RelayOverallKey() + "     , " +
                    EntryColumn("チーム名") + ", " + EntryColumn("都道府県") +
                    MemberColumns("ナンバー") + MemberColumns("競技者名") + MemberColumns("学年") +
                    MemberColumns("マスタ外") + MemberColumns("走順") + "     , " +
                    EntryColumn("集計部門") + ", " + EntryColumn("集計所属名") + "     , " +
                    EntryColumn("チーム名カナ");
  if (with_member_readings) sql += MemberColumns("競技者名カナ");
  return sql + ResultJoinedToSlot("[マスタ_Rエントリー]");
}

std::string ResultColumnsOfSlot() {
  return "     , [記録].[着順] AS [着順], [記録].[記録] AS [記録]"
         ", [記録].[失格棄権] AS [失格棄権], [記録].[備考] AS [備考]"
         ", [記録].[記録詳細] AS [記録詳細]"
         "     , [記録].[次ラウンド進出] AS [次ラウンド進出], [記録].[総合順位] AS [総合順位]";
}

std::string LaneOrderTail() {
  return "     , [記録].[番組編成着順] AS [番組編成着順]"
         "     , [失棄].[失棄表示順] AS [失棄表示順]";
}

std::string LaneOrderIndividual() {
  return "SELECT [エントリー].*" + ResultColumnsOfSlot() + IndividualPlaceKey() +
         "     , [記録].[画面表示順] AS [画面表示順]" + IndividualOverallKey() + LaneOrderTail() +
         SlotJoinedToResult("[マスタ_エントリー]");
}

std::string LaneOrderRelay() {
  return "SELECT [エントリー].*" + ResultColumnsOfSlot() + RelayPlaceKey() +
         "     , [記録].[画面表示順] AS [画面表示順]" + RelayOverallKey() + LaneOrderTail() +
         SlotJoinedToResult("[マスタ_Rエントリー]");
}

std::string FieldRecords() {
  return "SELECT [フィールド].*"
         "     , CASE WHEN [フィールド].[ナンバー] IS NULL AND [フィールド].[競技者名] IS NULL"
         " THEN 9999"
         "            WHEN [フィールド].[記録] IS NULL THEN"
         "                 CASE WHEN [フィールド].[失格棄権] IS NULL THEN 999"
         "                      ELSE 990 + [失棄].[失棄表示順] END"
         "            ELSE IFNULL([フィールド].[推定順位], 990) END AS [順位補正]"
         "     , [失棄].[失棄表示順] AS [失棄表示順]"
         "  FROM [マスタ_フィールド] AS [フィールド]"
         "  LEFT JOIN [マスタ_失格棄権] AS [失棄]"
         "         ON [フィールド].[失格棄権] = [失棄].[失格棄権コード]"
         // A status code alone counts only for a row that names a competitor.
         " WHERE [フィールド].[記録] IS NOT NULL"
         "    OR ([フィールド].[失格棄権] IS NOT NULL AND [フィールド].[競技者名] IS NOT NULL)";
}

std::string TimeTableBlock(int round, const std::string& events) {
  const std::string r = std::to_string(round);
  auto col = [&](const char* stem, const char* as) {
    return std::string("[実施競技].[") + stem + r + "] AS [" + as + "]";
  };
  // Round 2 has no qualification columns.
  std::string qualification = round < 2
                                  ? col("通過着", "通過着") + ", " + col("通過プラス", "通過プラス")
                                  : std::string("0 AS [通過着], 0 AS [通過プラス]");
  return "SELECT [実施競技].[部門名] AS [部門名], [実施競技].[種目名] AS [種目名]"
         "     , " +
         col("ラウンド呼称", "ラウンド呼称") + "     , " + col("開始時刻", "開始時刻") + ", " +
         col("招集時刻", "招集時刻") + "     , " + col("レーン数", "レーン数") + ", " +
         col("組数", "組数") + "     , " + col("バック", "バック") + ", " + col("日付", "日付") +
         "     , [実施競技].[種目種類] AS [種目種類], " + r +
         " AS [ラウンド], [実施競技].[ID] AS [ID]"
         // -1 for "no start time": callers order by it descending to put timed rounds first.
         "     , CASE WHEN [実施競技].[開始時刻" +
         r +
         "] IS NULL THEN -1 ELSE 0 END AS [順序]"
         "     , [実施競技].[表示順] AS [表示順]"
         "     , CASE WHEN [実施競技].[種目種類] IS NULL THEN NULL"
         "            WHEN [実施競技].[種目種類] <> 2 THEN 1 ELSE 0 END AS [トラック]"
         "     , [H].[順序] AS [判定順序]"
         "     , " +
         qualification +
         "     , [実施競技].[規格] AS [規格], [実施競技].[風計測] AS [風計測]"
         ", [実施競技].[タイム表示] AS [タイム表示]"
         "     , [H].[状況] AS [状況], [実施競技].[記録済状況] AS [記録済状況]"
         "  FROM " +
         events +
         " AS [実施競技]"
         "  LEFT JOIN (SELECT [種目ID], [順序], [状況]"
         "               FROM [マスタ_写真判定状況]"
         "              WHERE [ラウンド] = " +
         r +
         ") AS [H]"
         "         ON [実施競技].[ID] = [H].[種目ID]";
}

std::string TimeTable(const std::string& events) {
  return TimeTableBlock(0, events) + " UNION ALL " + TimeTableBlock(1, events) + " UNION ALL " +
         TimeTableBlock(2, events);
}

}  // namespace

std::string QuerySql(std::string_view name) {
  if (name == "トラック記録抽出個人") return TrackExtractIndividual();
  if (name == "トラック記録抽出リレー") return TrackExtractRelay(false);
  if (name == "トラック記録抽出リレー走者カナ付") return TrackExtractRelay(true);
  if (name == "トラック記録レーン順個人") return LaneOrderIndividual();
  if (name == "トラック記録レーン順リレー") return LaneOrderRelay();
  if (name == "フィールド記録") return FieldRecords();
  if (name == "タイムテーブル") return TimeTable("[マスタ_実施競技]");
  return std::string();
}

std::string TimeTableQuery(const ryvale::Database& db) {
  return TimeTable(ryvale::schema::KeptSource(db, "マスタ_実施競技"));
}

std::string GroupKey(std::string_view column) {
  return "IFNULL(" + std::string(column) + ", '') COLLATE JET";
}

std::string NamedGroupCountSql(bool relay) {
  return std::string("SELECT COUNT(*) FROM (SELECT 1 FROM ") +
         (relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
         " WHERE [種目ID] = ? AND [ラウンド] = ? AND [集計部門] <> '' AND [集計部門] <> ?"
         " GROUP BY [集計部門])";
}

}  // namespace Mod0200
