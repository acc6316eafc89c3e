#pragma once
// What the two imports share before anything reaches the competition: the one reader of
// Shift-JIS text lines, the plain comma split, and the scratch database of staging tables
// (in memory, made from DDL here) with the queries the import steps read.
//
// The readers take bytes, not files, so that anything may be fed to them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale::exchange {

// Splits CP932 bytes into UTF-8 lines: CR LF, a lone CR and a lone LF each end a line; a final
// line end adds no empty line. Bytes that are not CP932 refuse the whole text with an Error
// naming the line (1-based).
std::vector<std::string> ReadCp932Lines(std::string_view bytes);
// The whole file as bytes; an Error for a file that cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

// Every separator separates: n separators give n + 1 parts.
std::vector<std::string> SplitAt(std::string_view text, char separator);
// Every "," separates; quotes are plain characters.
std::vector<std::string> SplitFields(std::string_view line);

// A staging column: text (trimmed, empty as Null, cut to `bytes` CP932 bytes) or a whole number
// of 16 or 32 bits (its digits, cut to 4 or 6 characters; no digits as Null).
struct StagingColumn {
  enum class Type { kText, kInt16, kInt32 };
  std::string name;
  Type type = Type::kText;
  int bytes = 255;
};

// Table names.
inline constexpr const char* kFileListTable = "一時_陸連データ一覧";
inline constexpr const char* kCsvEntryTable = "一時_CSVインポート1";
inline constexpr const char* kCsvResultTable = "一時_CSVインポート2";

// The columns that take fields, in file order ([ID] follows them).
const std::vector<StagingColumn>& StagingColumns(std::string_view table);

// The scratch database of one import run (or one opening of the federation dialog).
class StagingDb {
 public:
  StagingDb();
  Database& db() { return db_; }

  // Empties the table (its [ID] numbering starts again at 1).
  void Clear(std::string_view table);
  // Appends one row per line, its fields into the columns in order; a missing field is Null,
  // surplus fields are dropped.
  void StageLines(std::string_view table, const std::vector<std::string>& lines,
                  size_t first_line = 0);

 private:
  Database db_;
};

// The division/event rows of staged entry lines ("クエリ_種目設定"): 部門名, 種目, 組数 (max heat),
// レーン数 (max lane, or the row count when no row has a lane), in order of first row.
inline constexpr const char* kEventSettingsQuery =
    "SELECT [部門名], [種目], MAX([組]) AS [組数],"
    "       IFNULL(MAX([レーン]), COUNT(*)) AS [レーン数]"
    "  FROM [一時_CSVインポート1]"
    " WHERE [部門名] IS NOT NULL AND [種目] IS NOT NULL"
    " GROUP BY [部門名], [種目]"
    " ORDER BY MIN([ID])";

// The rounds of staged result lines ("クエリ_2種目設定"): one row per division, event and round
// name with 組数, レーン数 as above and 記録参考 (the round's first non-empty record); events in
// order of their first row, the rounds of an event together in order of their first row.
inline constexpr const char* kRoundSettingsQuery =
    "SELECT [部門名], [種目名], [ラウンド名], MAX([組]) AS [組数],"
    "       IFNULL(MAX([レーン]), COUNT(*)) AS [レーン数],"
    "       (SELECT s.[記録] FROM [一時_CSVインポート2] AS s"
    "         WHERE s.[部門名] = t.[部門名] AND s.[種目名] = t.[種目名]"
    "           AND s.[ラウンド名] IS t.[ラウンド名] AND s.[記録] IS NOT NULL"
    "         ORDER BY s.[ID] LIMIT 1) AS [記録参考]"
    "  FROM [一時_CSVインポート2] AS t"
    " WHERE [部門名] IS NOT NULL AND [種目名] IS NOT NULL"
    " GROUP BY [部門名], [種目名], [ラウンド名]"
    " ORDER BY MIN(MIN([ID])) OVER (PARTITION BY [部門名], [種目名]), MIN([ID])";

}  // namespace ryvale::exchange
