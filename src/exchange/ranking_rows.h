#pragma once
// The result rows of the ranking data output (window Frm9350): what one event round gives the
// ranking system's import table Tbl_インポート, row by row. OutRec1 writes individual track
// rounds and field events (a field result with an official mark gives a second row), OutRec2
// relay rounds (the runners of legs 1 to 4 by the team's running order).
//
// A row holds the text each column receives, or nothing when the column is not assigned (or the
// value is Null): the output file leaves such a field empty. The table has no status column, so a
// result with a status (失格, 途棄, 記ﾅｼ, 欠場; 棄権 gives no row) is written without mark and
// place, whatever it keeps.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/progress.h"

namespace ryvale::exchange {

// The columns of Tbl_インポート the rows assign.
enum ImportColumn {
  kColMeet,                       // 競技会名
  kColVenue,                      // 場所
  kColDivision,                   // 部門
  kColEvent,                      // 種目
  kColDate,                       // 日付
  kColTime,                       // 時刻
  kColRoundName,                  // ラウンド
  kColHeat,                       // 組
  kColPlace,                      // 着順
  kColMark,                       // 記録
  kColWind,                       // 風
  kColAffiliation,                // 所属
  kColName1,                      // 氏名1 .. 氏名4
  kColReading1 = kColName1 + 4,   // 氏名かな1
  kColGrade1,                     // 学年1 .. 学年4
  kColBib1 = kColGrade1 + 4,      // ナンバー1 .. ナンバー4
  kColPrefecture = kColBib1 + 4,  // 都道府県
  kColCategory,                   // カテゴリー
  kImportColumnCount
};

// The table's name of a column ("競技会名", "氏名3" ...).
std::string ImportColumnName(int column);
// The column of a name, as Jet compares names (ASCII letters without case); -1 for a column the
// rows never assign.
int ImportColumnOf(std::string_view name);

using ImportRow = std::array<std::optional<std::string>, kImportColumnCount>;

// The category box's choices; "(自動)" derives each row's category.
inline constexpr const char* kAutoCategory = "(自動)";

// What the driver sets for each event and round, and the dialog's category choice.
struct RankingOutputState {
  std::string meet_name;   // txtKyogikai at the start of the run
  std::string venue_name;  // txtKyogijo
  int64_t event_id = 0;
  int event_kind = 0;  // EventKind: 0 track, 1 relay, 2 field
  bool wind_measured = false;
  int time_display = 0;       // TimeDisplay
  std::string division_name;  // [部門名]
  std::string event_name;     // [種目名]
  std::string kikaku;         // [規格], "0.84m" read as "0.838m"
  std::string round_date;     // "MM/DD", or the first meet day
  std::string round_start_time;
  std::string round_name;
  int timing_unit = 0;  // TimingUnit of the round
  int64_t steps_done = 0;
  int64_t event_count = 0;
  std::string category_text = kAutoCategory;  // cboCategory
  bool koko = false;                          // chkKoko "4ケタナンバーは高校生"
};

// [風] of a row: the stored tenths as the digits of "+0.0m" / "-0.0m" / "0.0m" (15, -03, 00).
std::string WindDigits(int64_t tenths);
// The digits of a grade behind a leading 0 ("中3" -> "03", "" -> "0").
std::string GradeDigits(std::string_view grade);
// The category of a result under "(自動)". `bib` is the stored [ナンバー] (nothing when Null).
std::string AutoCategory(std::string_view grade, std::string_view affiliation,
                         std::string_view division, std::optional<int64_t> bib, bool koko);
// The affiliation a row carries: a grade beginning with "中" adds "(中)" unless the affiliation
// already ends with "中".
std::string JuniorHighAffiliation(std::string_view grade, std::string_view affiliation);

// The rows of one round (OutRec1: track round `round`, or the field event when the state's kind
// is 2; OutRec2: relay round `round`), appended to `rows` in the order of the results; the
// progress bar is advanced within the round. Returns the result rows read, exported or not (0
// when the operator left after an error; nothing is appended then).
int64_t OutRec1(Database& db, const RankingOutputState& state, int round,
                std::vector<ImportRow>& rows, ProgressPanel* progress);
int64_t OutRec2(Database& db, const RankingOutputState& state, int round,
                std::vector<ImportRow>& rows, ProgressPanel* progress);

}  // namespace ryvale::exchange
