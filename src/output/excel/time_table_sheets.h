#pragma once
// Frm3120, the time-table manuscript ("タイムテーブル原稿出力"), and Frm3130, the track wind sheets
// ("トラック風速記録用紙出力"), without their windows: one sheet per meet day ("Page1", "Page2"
// ...), copied from a template sheet whose marker texts ("<D1>", "<部門>" ...) are replaced.
// Days follow in ascending order of their date text; rounds without a date make a day of their
// own, before the dated ones.

#include <filesystem>
#include <optional>
#include <string>

#include "core/database.h"
#include "core/progress.h"

namespace Frm3120 {

// The qualification text of a track round: "3着", "2着+2", "タイムレース" or "".
std::string QualificationText(int round, std::optional<int64_t> by_place,
                              std::optional<int64_t> by_time);

// The start-time check before the output: true to go on (no round without a start time, or the
// operator chose to go on in the warning box).
bool StartTimeCheck(ryvale::Database& db);

// Writes the workbook; true when it was saved.
bool ExecExcel(ryvale::Database& db, ryvale::ProgressPanel& progress,
               const std::filesystem::path& file);

}  // namespace Frm3120

namespace Frm3130 {

// The date text of a sheet: the meet day's year and the day's month and day ("2025年4月12日").
std::string SheetDateText(const std::string& meet_day, const std::string& date);

bool OutputWind(ryvale::Database& db, ryvale::ProgressPanel& progress,
                const std::filesystem::path& file);

}  // namespace Frm3130
