#pragma once
// The frame shared by the small output dialogs (field record sheets, relay order sheets, time
// table, track wind sheets, field input workbooks and their read-back, the result lists, and the
// text and CSV outputs): the operator presses the output button, chooses the target in a file or
// folder dialog whose default name carries the first meet day, watches the progress control's
// running text, gets a completion text, and can then open what was written.
//
// Each dialog is one row of data (its texts, its filter, its target and how its open button
// behaves); a dialog adds a row here and its own options and job. The window is a port, so that
// the whole click runs and is tested without a display.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/database.h"
#include "core/progress.h"

namespace ryvale::output {

enum class TargetKind { kSaveFile, kOpenFile, kFolder };
enum class FilterKind { kExcel, kText, kCsv };
// When the open button is enabled after a run that wrote something: always, only when a file
// stands at the path, never (the dialog has none), or always, opening the folder.
enum class OpenAfter { kAlways, kIfExists, kNever, kFolder };

struct OutputDialogRow {
  std::string_view dialog;        // "Frm3130"
  std::string_view caption;       // window caption
  std::string_view message;       // lblMsg; "" none
  std::string_view target_title;  // title of the file dialog, or the folder prompt
  FilterKind filter = FilterKind::kExcel;
  std::string_view default_word;     // "" no default name
  bool word_first = false;           // "一覧表090503" instead of "090503トラック風速"
  std::string_view running_text;     // "" the job shows its own
  std::string_view completion_text;  // "" the job shows its own
  TargetKind target = TargetKind::kSaveFile;
  OpenAfter open = OpenAfter::kAlways;
  bool once = false;  // one run per opening
};

// The row of a dialog ("Frm3060" ...); nullptr for a dialog without one.
const OutputDialogRow* FindOutputDialogRow(std::string_view dialog);

inline constexpr const char* kCancelled = "処理を中断しました";
inline constexpr const char* kStopped = "処理を中止しました";
inline constexpr const char* kNoData = "出力するデータがありませんでした。";

// The filter text of a file dialog: caption and pattern pairs joined by "|".
std::string FilterText(FilterKind filter);
// The extension a name without one gets: ".xlsx", ".txt" or ".csv".
std::string DefaultExtension(FilterKind filter);
std::filesystem::path WithDefaultExtension(const std::filesystem::path& file, FilterKind filter);

// The competition property 期日1 as YYMMDD ("2025/04/12" gives "250412"); "" when it is empty;
// the text itself when it is no date.
std::string MeetDayDigits(Database& db);
// The dialog's default file name: the meet day digits and the word (the word first where the
// row says so); the word alone without a meet day.
std::string DefaultFileName(Database& db, const OutputDialogRow& row);

// What the file or folder dialog is asked.
struct TargetRequest {
  TargetKind kind = TargetKind::kSaveFile;
  std::string title;
  std::string filter;  // "" for a folder
  std::filesystem::path folder;
  std::string file_name;
  bool confirm_overwrite = true;
};

// The window as the frame sees it.
class OutputDialogPort {
 public:
  virtual ~OutputDialogPort() = default;
  virtual void SetButtons(bool output, bool cancel, bool open) = 0;
  // The chosen path; nothing when the operator cancelled.
  virtual std::optional<std::filesystem::path> ChooseTarget(const TargetRequest& request) = 0;
  virtual void SetBusy(bool busy) = 0;
  // Paints the dialog and the main window before the job holds the interface.
  virtual void Repaint() = 0;
};

// What a job reports: whether it wrote anything, and what the open button is to open.
struct JobResult {
  bool written = false;
  std::filesystem::path path;
};

class OutputDialogFrame {
 public:
  OutputDialogFrame(const OutputDialogRow& row, Database& db, ProgressPanel& progress,
                    OutputDialogPort& port);

  // Load: progress cleared, the open button disabled.
  void Load();
  // The output button. `pre_check` runs first with the buttons disabled; false stops the click
  // with Close and Output enabled again. The job gets the chosen path (a file name without an
  // extension has the filter's added).
  void Output(const std::function<bool()>& pre_check,
              const std::function<JobResult(const std::filesystem::path&)>& job);

  const OutputDialogRow& Row() const { return row_; }
  // The path of the last run that wrote something ("" until one did).
  const std::filesystem::path& LastPath() const { return last_; }
  bool OutputEnabled() const { return output_; }
  bool CancelEnabled() const { return cancel_; }
  bool OpenEnabled() const { return open_; }

 private:
  void Buttons(bool output, bool cancel, bool open);

  const OutputDialogRow& row_;
  Database& db_;
  ProgressPanel& progress_;
  OutputDialogPort& port_;
  std::filesystem::path last_;
  bool output_ = true, cancel_ = true, open_ = false;
  bool ran_ = false;
};

}  // namespace ryvale::output
