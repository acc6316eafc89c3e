#pragma once
// The two text writers that belong in the output dialog frame (the newspaper results text
// Frm9020 and the CSV export Frm9170): per dialog its texts, default-name word and the job the
// frame runs, in one place, so that a frame of rows takes each as one row.

#include <filesystem>
#include <string>

#include "core/database.h"
#include "core/progress.h"
#include "output/results_csv.h"

namespace ryvale::output {

struct TextDialogRow {
  const char* form;             // "Frm9020"
  const char* caption;          // the window's caption
  const char* file_title;       // the save dialog's title
  const char* filter;           // "caption|pattern|..." as the save dialog takes it
  const char* default_word;     // after the first meet day's YYMMDD
  const char* running_text;     // while the job runs
  const char* completion_text;  // after a written file
};

inline constexpr const char* kTextFilter =
    "テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*";
inline constexpr const char* kCsvFilter = "ＣＳＶファイル(*.csv)|*.csv|すべてのファイル(*.*)|*.*";

inline constexpr TextDialogRow kFrm9020Row{"Frm9020",
                                           "Ardena新聞市民スポーツ欄用結果出力(テキスト)",
                                           "新聞社送信用データ出力",
                                           kTextFilter,
                                           "新聞社送信用",
                                           "保存しています",
                                           "保存しました"};

inline constexpr TextDialogRow kFrm9170Row{
    "Frm9170",     "ＣＳＶデータエクスポート", "ＣＳＶデータエクスポート", kCsvFilter,
    "CSVファイル", "保存しています",           "データ出力が完了しました"};

// What a job did: written (the completion text and the open button follow), nothing to write
// (the dialog says kNoData), or not written (the operator was told why).
enum class JobResult { kWritten, kNoData, kNotWritten };
inline constexpr const char* kNoData = "出力するデータがありませんでした。";

// Frm9020's job: Frm9020.OutputBest3.
JobResult RunFrm9020Job(Database& db, ProgressPanel* progress, const std::filesystem::path& file);

// Frm9170's job by its kind ("0" results, "1" start lists; any other runs nothing and reports
// kNotWritten): OutputResultMain(file, 0, -1, options) or OutputEntryMain(file, 0, kikaku).
JobResult RunFrm9170Job(Database& db, ProgressPanel* progress, const std::filesystem::path& file,
                        const std::string& kind, const Frm9170::ResultOptions& options);

}  // namespace ryvale::output
