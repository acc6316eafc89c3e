#include "output/output_dialog_frame.h"

#include <array>

#include "core/globals.h"
#include "core/properties.h"
#include "core/text_utils.h"

namespace ryvale::output {

namespace fs = std::filesystem;

namespace {

constexpr std::array<OutputDialogRow, 9> kRows{{
    {"Frm3030", "記録一覧表出力", "", "一覧表データ出力", FilterKind::kExcel, "一覧表", true, "",
     "一覧表出力が完了しました", TargetKind::kSaveFile, OpenAfter::kIfExists, false},
    {"Frm3060", "フィールド記録用紙出力", "", "フィールド記録用紙出力", FilterKind::kExcel,
     "フィールド記録用紙", false, "フィールド記録用紙出力中",
     "フィールド記録用紙出力が完了しました", TargetKind::kSaveFile, OpenAfter::kAlways, false},
    {"Frm3100", "リレーオーダー用紙出力", "", "リレーオーダー用紙出力", FilterKind::kExcel,
     "オーダー用紙", false, "リレーオーダー用紙出力中", "リレーオーダー用紙出力が完了しました",
     TargetKind::kSaveFile, OpenAfter::kAlways, false},
    {"Frm3120", "タイムテーブル原稿出力", "タイムテーブルの原稿(Excelファイル)を出力します。",
     "タイムテーブル出力", FilterKind::kExcel, "タイムテーブル", false, "",
     "タイムテーブル出力が完了しました", TargetKind::kSaveFile, OpenAfter::kIfExists, false},
    {"Frm3130", "トラック風速記録用紙出力", "トラック風速用紙を出力します。",
     "トラック風速記録用紙出力", FilterKind::kExcel, "トラック風速", false,
     "トラック風速記録用紙出力中", "トラック風速記録用紙出力が完了しました", TargetKind::kSaveFile,
     OpenAfter::kIfExists, false},
    {"Frm9020", "Ardena新聞市民スポーツ欄用結果出力(テキスト)", "", "新聞社送信用データ出力",
     FilterKind::kText, "新聞社送信用", false, "保存しています", "保存しました",
     TargetKind::kSaveFile, OpenAfter::kAlways, true},
    {"Frm9170", "ＣＳＶデータエクスポート", "", "ＣＳＶデータエクスポート", FilterKind::kCsv,
     "CSVファイル", false, "保存しています", "データ出力が完了しました", TargetKind::kSaveFile,
     OpenAfter::kAlways, false},
    {"Frm9290", "フィールド入力Excelシート出力", "", "出力先フォルダを指定してください。",
     FilterKind::kExcel, "", false, "", "", TargetKind::kFolder, OpenAfter::kFolder, false},
    {"Frm9430", "フィールド入力シート読込", "フィールド入力Excelシートから記録を取り込みます。",
     "フィールド入力シート読込", FilterKind::kExcel, "", false, "", "", TargetKind::kOpenFile,
     OpenAfter::kNever, true},
}};

}  // namespace

const OutputDialogRow* FindOutputDialogRow(std::string_view dialog) {
  for (const OutputDialogRow& r : kRows) {
    if (r.dialog == dialog) return &r;
  }
  return nullptr;
}

std::string FilterText(FilterKind filter) {
  switch (filter) {
    case FilterKind::kText:
      return "テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*";
    case FilterKind::kCsv:
      return "ＣＳＶファイル(*.csv)|*.csv|すべてのファイル(*.*)|*.*";
    case FilterKind::kExcel:
      break;
  }
  return "Microsoft Excelファイル(*.xlsx)|*.xlsx|すべてのファイル(*.*)|*.*";
}

std::string DefaultExtension(FilterKind filter) {
  switch (filter) {
    case FilterKind::kText:
      return ".txt";
    case FilterKind::kCsv:
      return ".csv";
    case FilterKind::kExcel:
      break;
  }
  return ".xlsx";
}

fs::path WithDefaultExtension(const fs::path& file, FilterKind filter) {
  if (file.empty() || file.has_extension()) return file;
  fs::path out = file;
  out += DefaultExtension(filter);
  return out;
}

std::string MeetDayDigits(Database& db) {
  const std::string day = Mod0140::Get_Property(db, "期日1");
  if (day.empty()) return {};
  return Mod0000::FormatDateText(day, "yymmdd", 0);
}

std::string DefaultFileName(Database& db, const OutputDialogRow& row) {
  if (row.default_word.empty()) return {};
  const std::string day = MeetDayDigits(db);
  const std::string word(row.default_word);
  return row.word_first ? word + day : day + word;
}

OutputDialogFrame::OutputDialogFrame(const OutputDialogRow& row, Database& db,
                                     ProgressPanel& progress, OutputDialogPort& port)
    : row_(row), db_(db), progress_(progress), port_(port) {}

void OutputDialogFrame::Buttons(bool output, bool cancel, bool open) {
  output_ = output;
  cancel_ = cancel;
  open_ = open;
  port_.SetButtons(output, cancel, open);
}

void OutputDialogFrame::Load() {
  progress_.Reset();
  Buttons(true, true, false);
}

void OutputDialogFrame::Output(const std::function<bool()>& pre_check,
                               const std::function<JobResult(const fs::path&)>& job) {
  if (row_.once && ran_) return;
  Buttons(false, false, false);
  ran_ = true;
  const bool again = !row_.once;
  if (pre_check && !pre_check()) {
    Buttons(again, true, false);
    return;
  }
  TargetRequest request;
  request.kind = row_.target;
  request.title = std::string(row_.target_title);
  request.filter = row_.target == TargetKind::kFolder ? std::string() : FilterText(row_.filter);
  request.folder = DefaultFolder;
  request.file_name = row_.target == TargetKind::kSaveFile ? DefaultFileName(db_, row_) : "";
  request.confirm_overwrite = row_.target == TargetKind::kSaveFile;
  std::optional<fs::path> chosen = port_.ChooseTarget(request);
  if (!chosen) {
    // A folder choice that is cancelled ends silently; a file dialog says so.
    if (row_.target != TargetKind::kFolder) {
      progress_.SetProgressValue(0);
      progress_.SetMsg(kCancelled);
      progress_.Refresh();
    }
    Buttons(again, true, false);
    return;
  }
  if (chosen->empty()) {
    progress_.SetMsg("");
    progress_.SetFileName("");
    progress_.SetProgressValue(0);
    progress_.Refresh();
    Buttons(again, true, false);
    return;
  }
  const fs::path path =
      row_.target == TargetKind::kSaveFile ? WithDefaultExtension(*chosen, row_.filter) : *chosen;
  if (!row_.running_text.empty()) {
    progress_.SetFileName(path.string());
    progress_.SetMsg(std::string(row_.running_text));
    progress_.Refresh();
  }
  port_.SetBusy(true);
  port_.Repaint();
  JobResult result;
  struct Idle {
    OutputDialogPort& port;
    ~Idle() { port.SetBusy(false); }
  } idle{port_};
  result = job(path);
  port_.SetBusy(false);
  bool open = false;
  if (result.written) {
    if (!row_.completion_text.empty()) progress_.SetMsg(std::string(row_.completion_text));
    last_ = result.path.empty() ? path : result.path;
    std::error_code ec;
    switch (row_.open) {
      case OpenAfter::kAlways:
      case OpenAfter::kFolder:
        open = true;
        break;
      case OpenAfter::kIfExists:
        open = fs::exists(last_, ec);
        break;
      case OpenAfter::kNever:
        break;
    }
  } else if (!row_.running_text.empty() && progress_.Msg() == row_.running_text) {
    // Nothing was written: the running text would say otherwise.
    progress_.SetMsg("");
  }
  progress_.Refresh();
  Buttons(again, true, open);
}

}  // namespace ryvale::output
