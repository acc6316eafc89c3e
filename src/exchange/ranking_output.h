#pragma once
// The ranking data output (window Frm9350, headless side). The operator chooses the ranking
// system's database (a Jet .mdb); it is only read, for the columns of its import table
// Tbl_インポート. The run's rows go to "<database name>_インポート.csv" beside it, which the
// ranking system appends to that table with its own text import:
//
//   Shift-JIS, CR LF after every line; the first line holds the names of the table's columns
//   that the rows assign, in the table's order (a column the table lacks is left out); then one
//   line per row, an unassigned or Null value as an empty field. A field is put in double quotes
//   (a quote inside doubled) only when it holds a comma, a double quote or a line break.
//
// A run writes all its rows or none: the file is built whole and replaces the earlier one in one
// rename, and only when every step of the run succeeded.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/progress.h"
#include "exchange/ranking_rows.h"

namespace ryvale::exchange {

inline constexpr const char* kRankingOutputCaption = "ランキングデータ出力";
inline constexpr const char* kRankingImportTable = "Tbl_インポート";
// A file that is missing or no Jet database.
inline constexpr const char* kRankingFileNotFound = "ファイルが見つかりません";
inline constexpr const char* kRankingOutputDone = "データ出力が完了しました";
inline constexpr const char* kRankingOutputRunning = "出力しています";
// The open dialog's filter and proposed name.
inline constexpr const char* kRankingFilter = "データベース(*.mdb)|*.mdb|すべてのファイル(*.*)|*.*";
inline constexpr const char* kRankingDefaultName = "RANK";

// The choices of cboCategory, "(自動)" first.
const std::vector<std::string>& RankingCategories();

// The meet days of cboDate ("MM/DD"): from the first day (期日1) towards the last (期日2), at most
// ten, counting down when the last is earlier; the one day that is set; none when both are empty.
// A day that is no date throws ryvale::Error (type mismatch).
std::vector<std::string> MeetDayList(std::string_view first_day, std::string_view last_day);

// The short name the built-in venue table gives a venue code (競技場コード); nothing when the
// table does not know it (the table is empty until the codes are known).
std::optional<std::string> VenueShortName(std::string_view code);

// "RANK.mdb" -> "RANK_インポート.csv" in the same folder.
std::filesystem::path RankingCsvPath(const std::filesystem::path& database);

// One field of a line: a TAB as a space and every other control character dropped (CR and LF
// too, so that the ranking system's import finds one row per line), then in double quotes when
// it holds a comma or a double quote.
std::string CsvField(std::string_view value);

// What the dialog shows at load.
struct RankingOutputForm {
  std::string meet_name;   // 競技会名
  std::string venue_name;  // the venue table's short name of 競技場コード, else 競技場名
  std::vector<std::string> meet_days;
};

struct RankingOutputResult {
  bool written = false;
  std::filesystem::path csv;  // the file written
  int64_t rows_read = 0;      // result rows the row writers went through
};

class RankingOutput {
 public:
  RankingOutput(Database& db, ProgressPanel* progress);

  // Form_Load: also resets SelectedEvents to all events.
  RankingOutputForm Form_Load();

  // The run's choices, taken from the dialog's controls.
  std::string date_filter;  // cboDate text; "" = every round
  std::string meet_name;
  std::string venue_name;
  std::string category_text = kAutoCategory;
  bool koko = false;

  // The run on the chosen ranking database: every result row of the chosen events
  // (SelectedEvents, all when its first entry is 0) whose round passes the date filter; the
  // entry copies of every event and round are brought up to date with their masters first. A
  // database that cannot be opened is told ("ファイルが見つかりません"); a missing import table,
  // a failure of the rows or of the write goes to the central handler. Nothing is written unless
  // every step succeeded.
  RankingOutputResult OutputRanking(const std::filesystem::path& database);

  // The header and the lines of the rows of the last run (UTF-8), for the given table columns.
  static std::string CsvText(const std::vector<std::string>& table_columns,
                             const std::vector<ImportRow>& rows);

 private:
  Database& db_;
  ProgressPanel* progress_;
};

}  // namespace ryvale::exchange
