#pragma once
// The federation record-application output (window Frm4080, headless side): up to six CSV files
// in one folder, one per kind (01TRK track individual, 02REL relay, 03LNG horizontal field,
// 04HIG vertical field, 05DEC combined events, 06ROD road), each a header line and one line per
// result, Shift-JIS with CR LF, every line holding its kind's number of fields.
//
// A file is gathered whole and then put in place of the old one in one rename: a target that
// cannot be replaced, a failure or a kill leaves the file that was there before whole, and ends
// that file only. Warnings of the writers (a field-input workbook missing or disagreeing with
// the database) are collected in RunMessages; they never stop a file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/progress.h"
#include "core/text_export.h"
#include "exchange/federation_columns.h"

namespace ryvale::exchange {

class FieldInputSheet;

inline constexpr const char* kFederationOutputCaption = "陸連申請データ出力";

// The file name suffix and the progress message of a kind 1..6.
std::string FederationFileSuffix(int kind);
std::string FederationOutputMessage(int kind);

// Whether an event belongs to a kind, by [種目種類], [タイム表示] and [種目名].
bool EventOfKind(int kind, int event_kind, int time_display, const std::string& event_name);

// The kinds a competition offers, ticked at load (SetChkBoxDefault): index 1..6; 5 never.
std::vector<bool> DefaultFederationKinds(Database& db);

class FederationOutput {
 public:
  FederationOutput(Database& db, ProgressPanel* progress);
  ~FederationOutput();

  // ---- options of the run
  // The prefecture written for competitors without one (chkKen ticked: txtKen's text).
  std::optional<std::string> PrefectureDefault;
  // ExcelStarted: trials are taken from the field-input workbooks of the import folder.
  bool ExcelStarted = false;

  // ---- run state
  std::string RunMessages;
  FederationMeetValues Meet;
  std::vector<std::string> NewRecordWords{std::string()};

  // GetMstProperty: the meet values, their check lines appended to RunMessages.
  void GetMstProperty();
  // GetNewRecString.
  void GetNewRecString();

  // OutputCSV_00Main: the file of the kind in the folder, over SelectedEvents. True when the
  // file was written; false when it could not be (the operator was told, the old file whole).
  bool OutputCSV_00Main(int kind, const std::filesystem::path& folder, const std::string& file_name,
                        int overall_option, const std::filesystem::path& import_folder);

  // The field-input workbook name of the current event (without folder and extension).
  std::string GetFieldSheetName() const;

  // ---- the event and round being written
  int32_t CurEventId = 0;
  int CurEventKind = 0;
  bool CurWindMeasured = false;
  int CurTimeDisplay = 0;
  int32_t CurMasterId = 0;
  std::string CurDivision, CurEventName, CurSpec;
  int CurTimingUnit = 0;
  std::string CurRoundName, CurRoundDate, CurStartTime, CurQualifyText;

 private:
  void OutputCSV_01TRK(int round, bool overall);
  void OutputCSV_02REL(int round, bool overall);
  void OutputCSV_03LNG(const std::filesystem::path& import_folder);
  void OutputCSV_04HIG(const std::filesystem::path& import_folder);
  void OutputCSV_05DEC();
  void OutputCSV_06ROD();

  // Columns 1 to 12 of a row.
  std::vector<std::string> Common(const std::string& class_text) const;
  std::string Prefecture(const std::string& stored) const;
  // The field-input workbook of the current event, or nothing (its line in RunMessages).
  std::optional<FieldInputSheet> OpenFieldSheet(const std::filesystem::path& import_folder,
                                                bool vertical);
  // Ranks the round before a track or relay writer reads it. The overall rows come right after
  // the round's own rows, whose call ranked the same round with nothing written since: not
  // again, unless that ranking was given up.
  void RankRound(int round, bool overall);
  void Note(const std::string& line) { RunMessages += line + "\r\n"; }
  void RowDone(int64_t written, int64_t total);
  void Line(const std::vector<std::string>& fields) { file_.Line(fields); }

  Database& db_;
  ProgressPanel* progress_;
  text_export::TextFile file_{text_export::Layout::kComma};
  int64_t ProgressTotal = 0;
  int64_t ProgressDone = 0;
  // The event and round the previous writer call ranked completely.
  std::optional<std::pair<int32_t, int>> ranked_;
};

}  // namespace ryvale::exchange
