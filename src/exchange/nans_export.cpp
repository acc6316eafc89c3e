#include "exchange/nans_export.h"

#include <unistd.h>

#include <cmath>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/prompter.h"
#include "core/round_counts.h"
#include "core/selection_helpers.h"
#include "core/text_export.h"
#include "core/text_utils.h"
#include "office/office_service.h"
#include "office/xlsx/workbook.h"
#include "output/start_list_csv.h"

namespace ryvale::exchange {

namespace fs = std::filesystem;

namespace {

// The first round with heats and lanes; 2 when none has.
int ExportRound(const Statement& ev, int heats0) {
  for (int r = 0; r < 3; ++r) {
    if (ryvale::rounds::HeatCount(ev.OptInt64(heats0 + r)) *
            ryvale::rounds::LaneCount(ev.OptInt64(heats0 + 3 + r), r) >
        0) {
      return r;
    }
  }
  return 2;
}

// Column letters give fields 1 to 26 (A to Z).
constexpr int kA = 1;
constexpr int kZ = 26;

}  // namespace

std::vector<std::string>& NansEntryExport::NewLine() {
  lines_.emplace_back(kNansFields);
  std::vector<std::string>& f = lines_.back();
  f[4] = sex_;
  f[22] = division_ + event_name_;
  f[23] = "K";
  return f;
}

NansEntryLines NansEntryExport::Lines() {
  lines_.clear();
  TracedVoid("Frm9520.OutputEntryMain", [&] {
    lines_.clear();
    if (SelectedEvents.empty() || SelectedEvents[0] == 0) Mod3030::SelectAllEvents(db_);
    if (progress_) {
      progress_->SetMax(static_cast<int>(SelectedEvents.size()) - 1);
      progress_->SetProgressValue(0);
    }
    for (size_t i = 0; i < SelectedEvents.size() && SelectedEvents[i] != 0; ++i) {
      const int64_t id = SelectedEvents[i];
      Statement ev = db_.Prepare(
          "SELECT [種目種類], [使用マスタID], [組数0], [組数1], [組数2], [レーン数0], [レーン数1], "
          "[レーン数2], [部門名], [種目名], [規格] FROM [マスタ_実施競技] WHERE [ID] = ?");
      ev.BindAll(id);
      if (ev.Step()) {
        kind_ = static_cast<int>(ev.OptInt64(0).value_or(0));
        const int64_t master = ev.OptInt64(1).value_or(0);
        const int round = ExportRound(ev, 2);
        event_id_ = id;
        division_ = ev.Text(8);
        event_name_ = ev.Text(9);
        if (const std::string kikaku = ev.Text(10); !kikaku.empty()) {
          event_name_ += "(" + kikaku + ")";
        }
        sex_ = Frm9170::SexOf(division_).word;
        ev.Reset();
        Mod0190::EntryCmptUpdate(db_, static_cast<int32_t>(id), static_cast<int16_t>(round),
                                 static_cast<int32_t>(master), static_cast<int16_t>(kind_));
        if (kind_ == 0 || kind_ == 2) {
          TracedVoid("Frm9520.OutputEntry1", [&] { OutputEntry1(round); });
        } else if (kind_ == 1) {
          TracedVoid("Frm9520.OutputEntry2", [&] { OutputEntry2(round); });
        }
      }
      if (progress_) progress_->SetProgressValue(progress_->ProgressValue() + 1);
    }
  });
  // The values as every comma-separated export writes them, so that each line keeps its 26
  // fields in the work file and the workbook holds what the file holds.
  for (std::vector<std::string>& f : lines_) {
    for (std::string& v : f) v = text_export::CommaValue(v);
  }
  return std::move(lines_);
}

void NansEntryExport::OutputEntry1(int round) {
  const bool field = kind_ != 0;
  Statement st =
      field ? db_.Prepare(
                  "SELECT [ナンバー], [競技者名], [競技者名カナ], [学年], [都道府県], [所属], "
                  "[所属カナ], '1', [試技順] FROM [マスタ_フィールド] WHERE [種目ID] = ? AND "
                  "[競技者名] IS NOT NULL ORDER BY [試技順], [ID]")
            : db_.Prepare(
                  "SELECT [ナンバー], [競技者名], [競技者名カナ], [学年], [都道府県], [所属], "
                  "[所属カナ], [組], [レーン] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND "
                  "[ラウンド] = ? AND [競技者名] IS NOT NULL ORDER BY [組], [レーン], [ID]");
  if (field) {
    st.BindAll(event_id_);
  } else {
    st.BindAll(event_id_, round);
  }
  while (st.Step()) {
    std::vector<std::string>& f = NewLine();
    f[0] = st.Text(0);
    f[1] = Mod0000::AlignName(st.Text(1), 10);
    f[2] = st.Text(2);
    f[5] = st.Text(3);
    f[10] = st.Text(4);
    f[12] = st.Text(5);
    f[13] = st.Text(5);
    f[14] = st.Text(6);
    f[16] = st.Text(4);
    f[24] = st.Text(7);
    f[25] = st.Text(8);
  }
}

void NansEntryExport::OutputEntry2(int round) {
  // Runner readings are columns of the relay rows from this schema date on; older files take
  // them from the competitor master.
  const bool readings = !SchemaVersion.empty() && SchemaVersion >= "2008/01/01";
  std::string sql = "SELECT [組], [レーン], [チーム名], [チーム名カナ], [都道府県]";
  for (int n = 1; n <= 8; ++n) {
    const std::string s = std::to_string(n);
    sql += ", [ナンバー" + s + "], [競技者名" + s + "], [学年" + s + "], [マスタ外" + s + "], " +
           (readings ? "[競技者名カナ" + s + "]" : std::string("NULL"));
  }
  sql +=
      " FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [チーム名] IS NOT "
      "NULL ORDER BY [組], [レーン], [ID]";
  Statement st = db_.Prepare(sql);
  st.BindAll(event_id_, round);
  while (st.Step()) {
    const std::string heat = st.Text(0), lane = st.Text(1), team = st.Text(2), kana = st.Text(3),
                      pref = st.Text(4);
    {
      std::vector<std::string>& f = NewLine();
      f[1] = team;
      f[2] = kana;
      f[10] = pref;
      f[12] = f[13] = team;
      f[14] = kana;
      f[16] = pref;
      f[17] = f[18] = team;
      f[19] = kana;
      f[24] = heat;
      f[25] = lane;
    }
    for (int n = 0; n < 8; ++n) {
      const int b = 5 + n * 5;
      const std::string name = st.Text(b + 1);
      if (name.empty()) continue;
      const std::string bib = st.Text(b);
      std::string reading;
      if (readings) {
        reading = st.Text(b + 4);
      } else if (!st.IsNull(b + 3) && st.Int64(b + 3) == 0) {
        reading = Frm9170::GetNameKana(db_, static_cast<int32_t>(event_id_), bib);
      }
      std::vector<std::string>& f = NewLine();
      f[0] = bib;
      f[1] = Mod0000::AlignName(name, 10);
      f[2] = reading;
      f[5] = st.Text(b + 2);
      f[10] = pref;
      f[12] = f[13] = team;
      f[14] = kana;
      f[16] = pref;
      f[24] = heat;
      f[25] = lane;
    }
  }
}

bool NansEntryExport::WriteWorkFile(const NansEntryLines& lines, const fs::path& file) {
  text_export::TextFile out(text_export::Layout::kComma);
  for (const std::vector<std::string>& f : lines) out.Line(f);
  return text_export::WriteAndTell(out, file, kNansExportCaption);
}

void FillNansWorkbook(const fs::path& workbook, const NansEntryLines& lines,
                      const fs::path& filled) {
  xlsx::Workbook wb = xlsx::Workbook::Open(workbook);
  if (wb.SheetIndex(kNansSheet) < 0) {
    throw Error(errnum::kInvalidArgument,
                std::string("ブックにシート「") + kNansSheet + "」がありません。");
  }
  xlsx::Sheet& sheet = wb.SheetNamed(kNansSheet);
  // The filling writes A to Z only, so the columns right of Z are the workbook's own: known
  // before the rows go in, from the small sheet, not the filled one.
  const int last_column = std::max(kZ, sheet.LastColumn());
  int row = kNansFirstRow;
  for (const std::vector<std::string>& f : lines) {
    for (int col = kA; col <= kZ && col <= static_cast<int>(f.size()); ++col) {
      const std::string& v = f[static_cast<size_t>(col - 1)];
      if (v.empty()) {
        sheet.ClearValue(row, col);
      } else if (col == kZ && v.find_first_not_of("0123456789") == std::string::npos &&
                 v.size() <= 15) {
        // The last field takes the general conversion: a number when it is one.
        sheet.SetNumber(row, col, std::stod(v));
      } else {
        sheet.SetText(row, col, v);
      }
    }
    ++row;
  }
  for (int col = kA; col <= last_column; ++col) {
    const int style = sheet.Style(kNansFirstRow, col);
    const int plain = wb.StyleWithoutBold(style);
    if (plain != style) sheet.SetStyle(kNansFirstRow, col, plain);
  }
  wb.SelectSheet(wb.SheetIndex(kNansSheet));
  wb.Save(filled);
}

fs::path FilledWorkbookName(const fs::path& workbook, const fs::path& work_folder) {
  const fs::path beside = workbook.parent_path();
  const fs::path folder = ::access(beside.c_str(), W_OK) == 0 ? beside : work_folder;
  const std::string stem = workbook.stem().string() + "_記入済み";
  std::error_code ec;
  for (int n = 1;; ++n) {
    const fs::path name =
        folder / (n == 1 ? stem + ".xlsx" : stem + "(" + std::to_string(n) + ").xlsx");
    if (!fs::exists(fs::symlink_status(name, ec))) return name;
  }
}

bool ExecNansWorkbook(Database& db, ProgressPanel* progress, const fs::path& workbook,
                      fs::path* filled) {
  return Traced("Frm9520.ExecExcel", false, [&] {
    const auto tell = [](const std::string& text) {
      MsgBox(text, MsgButtons::kOk, MsgIcon::kExclamation, kNansExportCaption);
      return false;
    };
    const auto waiting = [] {};
    if (!fs::is_regular_file(workbook)) {
      return tell("ブックが見つかりません。\n" + workbook.string());
    }
    fs::path source = workbook;
    fs::path converted_dir;
    std::string ext = workbook.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".xlsx") {
      converted_dir = Mod0000::NewTempFolderName("dir");
      const office::ActionResult r =
          office::ConvertToXlsx(workbook, converted_dir, &source, waiting);
      if (!r.ok) {
        std::error_code ec;
        fs::remove_all(converted_dir, ec);
        return tell(r.message);
      }
    }
    const fs::path work = Mod0000::NewTempFileName("TXT");
    const NansEntryLines lines = NansEntryExport(db, progress).Lines();
    const bool written = NansEntryExport::WriteWorkFile(lines, work);
    // A file of its own that outlasts the clean-up of temporary files: the operator works on it
    // in the spreadsheet program, and finds it there when it cannot be shown.
    const fs::path copy = FilledWorkbookName(workbook, WorkFolder);
    bool made = false;
    try {
      if (written) {
        FillNansWorkbook(source, lines, copy);
        made = true;
      }
    } catch (const Error& e) {
      std::error_code ec;
      fs::remove(copy, ec);
      if (!converted_dir.empty()) fs::remove_all(converted_dir, ec);
      return tell(e.what());
    }
    std::error_code ec;
    if (!converted_dir.empty()) fs::remove_all(converted_dir, ec);
    if (!made) {
      fs::remove(copy, ec);
      return false;
    }
    if (filled) *filled = copy;
    const office::ActionResult shown = office::OpenWorkbook(copy, waiting);
    if (!shown.ok) tell(shown.message);
    return true;
  });
}

}  // namespace ryvale::exchange
