#pragma once
// The NANS simple-data export (window Frm9520): the entries of the chosen events as lines of 26
// fields, written to the entry work file TEMPnnnn.TXT (Shift-JIS) and filled into the sheet
// "4-9-1 取込競技者一覧" of a copy of the operator's NANS input workbook, from A6. The filled copy
// is a file of its own beside the operator's workbook ("name_記入済み.xlsx"), shown in the
// desktop's spreadsheet program for the operator to check and save; the operator's own workbook
// is never changed.
// The values follow the rule of every comma-separated export (a TAB becomes a space, other control
// characters are dropped, a comma becomes "，"), so a line has 26 fields whatever the texts hold.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/progress.h"

namespace ryvale::exchange {

inline constexpr const char* kNansExportCaption = "NANS簡易データエクスポート";
inline constexpr const char* kNansExportDialogTitle = "ＮＡＮＳ簡易データ出力";
inline constexpr const char* kNansDefaultWorkbook = "簡易ﾃﾞｰﾀ入力用ファイル.xls";
inline constexpr const char* kNansSheet = "4-9-1 取込競技者一覧";
inline constexpr int kNansFirstRow = 6;
inline constexpr int kNansFields = 26;

using NansEntryLines = std::vector<std::vector<std::string>>;

// Frm9520's line writers over one export: the lines of every chosen event.
class NansEntryExport {
 public:
  NansEntryExport(Database& db, ProgressPanel* progress) : db_(db), progress_(progress) {}

  // The lines of the events of SelectedEvents (every event in display order when none is
  // chosen, which then stays chosen), each event's copies first brought up to date with its
  // competitor master; the values cleaned for the comma-separated work file.
  NansEntryLines Lines();

  // The work file: the lines, 26 fields joined by ",", CR LF, Shift-JIS; true when written
  // (the operator was told why not otherwise).
  static bool WriteWorkFile(const NansEntryLines& lines, const std::filesystem::path& file);

 private:
  void OutputEntry1(int round);
  void OutputEntry2(int round);
  std::vector<std::string>& NewLine();

  Database& db_;
  ProgressPanel* progress_;
  NansEntryLines lines_;
  int64_t event_id_ = 0;
  int kind_ = 0;
  std::string division_, event_name_, sex_;
};

// The lines into the workbook's sheet from A6: columns A to Y as text, Z as a number when it is
// one, row 6 in regular type. Throws (an Error with the reason for the operator) when the sheet
// is missing or the workbook cannot be read.
void FillNansWorkbook(const std::filesystem::path& workbook, const NansEntryLines& lines,
                      const std::filesystem::path& filled);

// Where the filled copy of `workbook` is kept: "name_記入済み.xlsx" beside it
// (name_記入済み(2).xlsx and so on when taken), in `work_folder` when the workbook's folder cannot
// be written.
std::filesystem::path FilledWorkbookName(const std::filesystem::path& workbook,
                                         const std::filesystem::path& work_folder);

// ExecExcel in our spreadsheet layer: a .xls (or any other non-.xlsx) workbook converted by
// LibreOffice first, the work file written, the copy filled (FilledWorkbookName) and shown in the
// desktop's spreadsheet program. True when the filled copy was made, `filled` receiving its path;
// a copy that could not be shown is told, with why and where it is kept (one that fails later,
// through the late-failure handler). False when the operator was told why nothing was made.
bool ExecNansWorkbook(Database& db, ProgressPanel* progress, const std::filesystem::path& workbook,
                      std::filesystem::path* filled);

}  // namespace ryvale::exchange
