#pragma once
// The MARK5 import's scratch database: the eleven files of a MARK5 export, their staging tables
// "B_" + base name (in memory, made from the DDL here) and the three queries the import steps
// read. This file is the one place the file layouts are defined; docs/exchange-files.md repeats them.
//
// Every file is Shift-JIS text, a header line first (skipped whatever it holds), then one record
// per line, its fields split at every "," (quotes protect nothing), each field trimmed of
// half-width spaces and stripped of every double quote; an empty field is Null. A record's
// fields fill the columns below in order; surplus fields are ignored, missing ones refuse the
// line. Code columns are texts (leading zeros kept) and are unique within their file.
//
//   競技会情報  印刷競技会名称, 競技会コード, 競技場名, 競技場コード, 主管陸協名称, 主管陸協コード,
//               主催団体名
//   クラス      クラスコード, クラス名
//   種目        種目コード, 種目名, 種目種類 (number: the MARK5 kind 1..11), 記録最大
//   選手        選手コード, ナンバー (number), 選手名, 選手名カナ, 学年, 所属コード, 都道府県コード
//   所属        所属コード, 所属名
//   都道府県    都道府県コード, 都道府県名
//   スケジュール 競技日 (date), クラスコード, 種目コード, ラウンド番号 (number: 1 first, 3
//   semi-final,
//               4 final), ラウンド名, 組数, レーン数, 基準１, 基準２, 開始時刻, 招集時刻
//   記録        クラスコード, 種目コード, ラウンド番号 (number), 組 (number), レーン (number; trial
//               order of a field event, 0 for its place in the round), 選手コード, チーム名,
//               チーム名カナ, 都道府県コード, 記録, 順位 (number), 記録数値 (a decimal), 事由印字,
//               新印字, 風向風速
//   リレー詳細  クラスコード, 種目コード, ラウンド番号 (number), 組 (number), レーン (number),
//               走者番号 (number 1..4), オーダー, 選手コード
//   幅投詳細    クラスコード, 種目コード, ラウンド番号 (number), 組 (number), 試技順 (number),
//               試技番号 (number), 記録数値 (a decimal), 風 (a wind in tenths: +1.5 is 15, and
//               its digits where it has no point, 15 is 15)
//   審判        審判番号 (number), 日本語審判名称, 日本語審判氏名
//
// A decimal is a number in hundredths (a time of 10.50 s is 1050, a mark of 7.45 m is 745): a whole
// number as a number is, or written with a point the value it writes, filled out or rounded up
// to hundredths (10.5 is 1050, 7.456 is 746). A number is a whole number of at most 9 digits with
// an optional sign; a date is year, month and
// day ("2009/05/03", "2009-5-3" or "20090503"), staged as "YYYY/MM/DD".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale::exchange {

struct Mark5Column {
  enum class Type { kText, kNumber, kDate, kWind, kDecimal };
  std::string_view name;
  Type type = Type::kText;
};

struct Mark5FileLayout {
  std::string_view base;  // file base name; the file is base + ".txt", the table "B_" + base
  std::vector<Mark5Column> columns;
  std::string Table() const { return "B_" + std::string(base); }
  std::string FileName() const { return std::string(base) + ".txt"; }
};

// The eleven files in the order they are read.
const std::vector<Mark5FileLayout>& Mark5Files();

// Longest line a file may hold, in bytes of the file: far above what the layouts need.
inline constexpr size_t kMark5MaxLineBytes = 4096;

// A record's fields as staged: split at every ",", each trimmed of half-width spaces (an
// ideographic space stays), then stripped of every double quote; empty as Null.
std::vector<std::optional<std::string>> Mark5Fields(std::string_view line);

// A cleaned field as its column holds it; nothing when the column refuses it (a number, a date
// or a wind it cannot read). A Null field stays Null.
std::optional<DbValue> Mark5Value(Mark5Column::Type type, const std::optional<std::string>& field);

// The number at the start of a text: blanks skipped, an optional sign, digits with
// at most one decimal point; 0 when there is none ("3組" is 3). Halves round to even.
int64_t ValWhole(std::string_view text);

// The scratch database of one import run: the staging tables (each with [行], the line of the
// file a row came from) and the queries.
class Mark5StagingDb {
 public:
  Mark5StagingDb();
  Database& db() { return db_; }

  // Stages one record (already split and cleaned) of a file at `line`. An Error naming the file,
  // the line and the field when the record is short or a field is refused, or when a code repeats
  // one staged before; nothing is staged then.
  void Stage(const Mark5FileLayout& file, int64_t line,
             const std::vector<std::optional<std::string>>& fields);

 private:
  Database db_;
  std::vector<Statement> inserts_;  // one per file, in the order of Mark5Files()
};

// Q_スケジュール: one row per line of the schedule, in file order, with the names of its class and
// event: クラス名, 種目名, 種目種類, 記録最大, ラウンド番号, ラウンド名, 組数, レーン数, 基準１,
// 基準２, 競技日, 開始時刻, 招集時刻, and クラスコード, 種目コード, 行.
inline constexpr const char* kScheduleQuery = "SELECT * FROM [Q_スケジュール] ORDER BY [行]";

// Q_記録: one row per line of the records with what the result step reads by name (division and
// event by the codes, the competitor by 選手コード, a team's name from the line itself, the
// prefecture of the line or else of the competitor, relay members 1 to 4 from リレー詳細). The rows
// of an event round follow one another (by the codes, so that the index orders them); within a
// heat the placed rows come first by 順位, then the rest by レーン, then in file order.
inline constexpr const char* kRecordQuery =
    "SELECT * FROM [Q_記録]"
    " ORDER BY [クラスコード], [種目コード], [ラウンド番号], [組],"
    "          CASE WHEN [順位] < 999 THEN 0 ELSE 1 END, [順位], [レーン], [行]";

// Q_幅投詳細: per division, event, round, heat and trial order, [記録数値の最大] = the best of
// 記録数値 x 1000000 + 1000 - 風 over the trials whose wind is at most 2.0 m/s.
inline constexpr const char* kOfficialMarkQuery =
    "SELECT [記録数値の最大] FROM [Q_幅投詳細]"
    " WHERE [部門名] = ? AND [種目名] = ? AND [ラウンド番号] = ? AND [組] = ? AND [試技順] = ?";

}  // namespace ryvale::exchange
