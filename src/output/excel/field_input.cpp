#include "output/excel/field_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "office/office_service.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"
#include "output/output_dialog_frame.h"
#include "ranking/result_checks.h"

namespace fs = std::filesystem;
namespace xlsx = ryvale::xlsx;
using ryvale::Database;
using ryvale::MsgAnswer;
using ryvale::MsgBox;
using ryvale::MsgButtons;
using ryvale::MsgIcon;
using ryvale::Statement;

namespace {

std::string Trim(std::string_view s) { return Mod0000::TrimSpaces(s); }

void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
  for (size_t pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + with.size())) {
    s.replace(pos, what.size(), with);
  }
}

// The digits of a text as a whole number, clamped to what a column can hold; 0 without digits.
int32_t DigitsValue(std::string_view text) {
  const std::string d = Mod0000::DigitsOnly(text);
  if (d.empty()) return 0;
  const bool negative = d[0] == '-';
  std::string_view digits = std::string_view(d).substr(negative ? 1 : 0);
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  int64_t v = 0;
  if (digits.size() > 10) {
    v = std::numeric_limits<int32_t>::max();
  } else {
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
  }
  if (negative) v = -v;
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t Scaled(double v, double scale) {
  const double s = std::nearbyint(v * scale);
  if (!(s > std::numeric_limits<int32_t>::min()) || !(s < std::numeric_limits<int32_t>::max())) {
    return s > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(s);
}

bool HasFraction(const Frm9430::CellContent& c) {
  return c.number && std::isfinite(c.value) && c.value != std::floor(c.value);
}

bool HasControlCharacter(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

// ---- the writer ---------------------------------------------------------------------------------

namespace Frm9290 {

InputLayout LayoutFor(int sheet_choice, const std::string& event_name) {
  switch (sheet_choice) {
    case 1:
      return {ryvale::excel::kFieldInputVertical, false};
    case 2:
      return {ryvale::excel::kFieldInputHorizontal, false};
    case 0:
      if (event_name.find("高") != std::string::npos)
        return {ryvale::excel::kFieldInputVertical, false};
      if (event_name.find("幅") != std::string::npos ||
          event_name.find("段") != std::string::npos) {
        return {ryvale::excel::kFieldInputHorizontal, false};
      }
      return {ryvale::excel::kFieldInputHorizontal, true};
    default:
      return {ryvale::excel::kFieldInputHorizontal, true};
  }
}

std::string BaseTitle(const std::string& division, const std::string& name,
                      const std::string& kikaku) {
  std::string title = Trim(division + " " + name);
  const std::string shown = Trim(kikaku);
  if (!shown.empty()) title += "(" + shown + ")";
  return title;
}

std::string InputFileName(const std::string& meet_code_digits, const std::string& base_title) {
  std::string name = base_title;
  ReplaceAll(name, ".", "．");
  ReplaceAll(name, "/", "／");
  return (meet_code_digits.empty() ? "" : meet_code_digits + "_") + name + ".xlsx";
}

int Blocks(int largest) { return (largest - 1) / kBlockRows + 1; }

int OutputField(Database& db, ryvale::ProgressPanel& progress, const fs::path& folder,
                int32_t event_id, int sheet_choice, bool show_kana) {
  return ryvale::Traced("Frm9290.OutputField", 0, [&]() -> int {
    const std::string code = Mod0000::DigitsOnly(Mod0140::Get_Property(db, "大会コード"));
    if (!code.empty()) {
      const std::string day = Mod0140::Get_Property(db, "期日1");
      if (day.size() < 4 || code.substr(0, 2) != day.substr(2, 2)) {
        MsgBox("競技会コードの頭2桁と開催年が一致していません\r\n競技会の設定を修正してください",
               MsgButtons::kOk, MsgIcon::kCritical, "エラー");
        progress.SetMsg(ryvale::output::kStopped);
        progress.Refresh();
        return 0;
      }
    }
    progress.SetMsg("フィールド入力Excelシート出力中");
    progress.SetFileName(folder.string());
    progress.Refresh();
    Statement st = ryvale::excel::EventsInOrder(
        db,
        "SELECT [ID], [使用マスタID], [部門名], [種目名], [規格], [ラウンド呼称2]"
        "  FROM [マスタ_実施競技] WHERE [種目種類] = 2 AND [タイム表示] <> 2",
        event_id);
    struct Event {
      int32_t id, master;
      std::string division, name, kikaku, round2;
    };
    std::vector<Event> events;
    while (st.Step()) {
      events.push_back({st.Int(0), static_cast<int32_t>(st.OptInt64(1).value_or(0)), st.Text(2),
                        st.Text(3), st.Text(4), st.Text(5)});
    }
    if (events.empty()) {
      MsgBox(ryvale::output::kNoData, MsgButtons::kOk, MsgIcon::kInformation);
      progress.SetMsg("");
      progress.Refresh();
      return 0;
    }
    int saved = 0, done = 0;
    try {
      for (const Event& ev : events) {
        Mod0190::EntryCmptUpdate(db, ev.id, 2, ev.master, 2);
        const InputLayout layout = LayoutFor(sheet_choice, ev.name);
        xlsx::Workbook wb = ryvale::excel::OpenTemplate(layout.file, {""});
        const int index = wb.ActiveSheet();
        const std::string title = BaseTitle(ev.division, ev.name, ev.kikaku);
        wb.RenameSheet(index, xlsx::Workbook::ValidSheetName(title));
        xlsx::Sheet& s = wb.sheet(index);
        if (show_kana) s.SetPhoneticVisible({kFirstRow, 6, kFirstRow + kBlockRows - 1, 6}, true);
        if (layout.hide_wind) {
          for (int k = 1; k <= 6; ++k) {
            s.SetColumnHidden(s.NamedRange("風" + std::to_string(k)).col1, true);
            s.SetColumnWidth(s.NamedRange("記録" + std::to_string(k)).col1, 9);
          }
          s.SetColumnHidden(s.NamedRange("風最高").col1, true);
          s.SetColumnWidth(s.NamedRange("記録最高").col1, 9);
        }
        ryvale::excel::SetNamed(s, "種目名", title + " " + ev.round2);
        Statement rows = db.Prepare(
            "SELECT [試技順], [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [都道府県]"
            "  FROM [マスタ_フィールド] WHERE [種目ID] = ? ORDER BY [試技順]");
        rows.BindAll(ev.id);
        struct Row {
          int order;
          std::string bib, name, reading, grade, team, ken;
        };
        std::vector<Row> list;
        int largest = 0;
        while (rows.Step()) {
          if (rows.IsNull(0) || rows.Int(0) < 1) continue;
          list.push_back({rows.Int(0), rows.Text(1), rows.Text(2), rows.Text(3), rows.Text(4),
                          rows.Text(5), rows.Text(6)});
          largest = std::max(largest, list.back().order);
        }
        const int blocks = Blocks(largest);
        if (blocks > 1) {
          const int last = kFirstRow + kBlockRows - 1;
          s.InsertRowCopies(kFirstRow, last, last + 1, kBlockRows * (blocks - 1));
          // The names of the block's columns take in the added blocks.
          const int new_last = kFirstRow + kBlockRows * blocks - 1;
          for (const ryvale::xlsx::DefinedName& n : wb.Names()) {
            std::optional<xlsx::Workbook::NameTarget> t = wb.FindName(index, n.name);
            if (!t || t->sheet != index || t->range.row1 != kFirstRow || t->range.row2 != last)
              continue;
            xlsx::Range r = t->range;
            r.row2 = new_last;
            wb.SetName(n.name, wb.ScopeIndex(n), index, r);
          }
        }
        for (const Row& r : list) {
          const int row = r.order + kFirstRow - 1;
          s.SetNumber(row, 4, r.order);
          s.SetText(row, 5, r.bib);
          s.SetTextWithReading(row, 6, Mod0000::AlignName(r.name, 10), r.reading);
          s.SetText(row, 7, r.grade);
          s.SetText(row, 8, r.ken.empty() ? r.team : r.team + "\n" + r.ken);
        }
        wb.SelectSheet(index);
        const fs::path target = folder / InputFileName(code, title);
        std::error_code ec;
        bool write = true;
        if (fs::exists(target, ec)) {
          write =
              MsgBox("「" + target.filename().string() + "」は既にあります。\r\n置き換えますか？",
                     MsgButtons::kYesNo, MsgIcon::kExclamation, "確認") == MsgAnswer::kYes;
        }
        if (write) {
          wb.Save(target);
          ++saved;
        }
        ++done;
        progress.SetProgressValue(done * 100 / static_cast<int>(events.size()));
        progress.Refresh();
      }
    } catch (const xlsx::XlsxError& e) {
      MsgBox(e.what(), MsgButtons::kOk, MsgIcon::kCritical);
      progress.SetMsg(ryvale::output::kStopped);
      progress.Refresh();
      return saved;
    }
    progress.SetMsg("フィールド入力Excelシート出力が完了しました");
    progress.Refresh();
    return saved;
  });
}

}  // namespace Frm9290

// ---- the read-back
// -------------------------------------------------------------------------------

namespace Frm9430 {

CellContent ContentOf(const xlsx::Sheet& sheet, int row, int col) {
  CellContent c;
  if (std::optional<double> n = sheet.Number(row, col)) {
    c.number = true;
    c.value = *n;
  }
  c.text = sheet.Value(row, col);
  return c;
}

int32_t MarkOf(const CellContent& c) {
  return HasFraction(c) ? Scaled(c.value, 100) : DigitsValue(c.text);
}

int32_t WindOf(const CellContent& c) {
  return HasFraction(c) ? Scaled(c.value, 10) : DigitsValue(c.text);
}

int32_t WholeOf(const CellContent& c) { return DigitsValue(c.text); }

RowReading BestOfTrials(const std::vector<std::pair<int32_t, int32_t>>& trials) {
  RowReading r;
  for (const auto& [v, w] : trials) {
    if (v > r.mark) {
      r.mark = v;
      r.wind = w;
    }
    if (v >= r.official && w < 21) {
      r.official = v;
      r.official_wind = w;
    }
  }
  return r;
}

std::string NewRecJudge(Database& db, const std::string& group, const std::string& event_name,
                        int32_t mark, int32_t wind) {
  return ryvale::Traced("Frm9430.NewRecJudge", std::string(), [&] {
    Statement st = db.Prepare(
        "SELECT DISTINCT [B].[記録], [H].[新記録備考表示], [H].[タイ記録備考表示]"
        "  FROM [マスタ_大会記録本体] AS [B]"
        " INNER JOIN [マスタ_大会記録ヘッダ] AS [H] ON [B].[マスタID] = [H].[ID]"
        " WHERE [B].[適用部門] = ? AND [B].[種目名] = ? AND [B].[記録] <= ?"
        "   AND ([H].[風力考慮なし] = 1 OR ? <= 20)"
        " ORDER BY [B].[記録] DESC");
    st.BindAll(group, event_name, mark, wind);
    std::string text;
    while (st.Step()) {
      text += " " + (st.Int64(0) == mark ? st.Text(2) : st.Text(1));
    }
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    return text.substr(a, text.find_last_not_of(' ') - a + 1);
  });
}

namespace {

void Progress(const ImportHooks& h, const std::string& msg, std::optional<int> value = {}) {
  if (!h.progress) return;
  h.progress->SetMsg(msg);
  if (value) h.progress->SetProgressValue(*value);
  h.progress->Refresh();
}

// The workbook of the file: a .xlsx directly, anything else through LibreOffice; nothing when it
// cannot be read (the operator has been told).
std::optional<xlsx::Workbook> OpenInput(const fs::path& file, const ImportHooks& hooks) {
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  try {
    if (ext == ".xlsx" || ext == ".xlsm") return xlsx::Workbook::Open(file);
    // An older workbook: LibreOffice turns a copy into .xlsx in a folder of its own.
    const fs::path work = Mod0000::NewTempFileName("dir");
    std::error_code ec;
    fs::remove(work, ec);
    fs::create_directory(work, ec);
    struct Remove {
      fs::path folder;
      ~Remove() {
        std::error_code e;
        fs::remove_all(folder, e);
      }
    } remove{work};
    fs::path converted;
    const ryvale::office::ActionResult r =
        ryvale::office::ConvertToXlsx(file, work, &converted, hooks.waiting);
    if (!r.ok) {
      MsgBox(r.message.find(ryvale::office::kLibreOfficeMissing) != std::string::npos
                 ? "LibreOfficeがインストールされていないため、このファイルを読み込めません。\r\n"
                   "Excelで「Excelブック(*.xlsx)」として保存し直してから読み込んでください。"
                 : r.message,
             MsgButtons::kOk, MsgIcon::kCritical);
      return std::nullopt;
    }
    return xlsx::Workbook::Open(converted);
  } catch (const xlsx::XlsxError& e) {
    MsgBox("Excelファイルを読み込めません。\r\n" + file.string() + "\r\n" + e.what(),
           MsgButtons::kOk, MsgIcon::kCritical);
  }
  return std::nullopt;
}

}  // namespace

int32_t ImportExcelSheet(Database& db, const fs::path& file, const ImportHooks& hooks) {
  return ryvale::Traced("Frm9430.ImportExcelSheet", int32_t{-1}, [&]() -> int32_t {
    if (hooks.progress) {
      hooks.progress->SetFileName(file.string());
      Progress(hooks, "フィールド入力シート読込...", 0);
    }
    std::optional<xlsx::Workbook> wb = OpenInput(file, hooks);
    if (!wb) {
      Progress(hooks, ryvale::output::kStopped, 0);
      return -1;
    }
    const xlsx::Sheet& s = wb->sheet(wb->ActiveSheet());
    const std::optional<xlsx::Range> best_h = s.FindNamedRange("記録最高");
    const std::optional<xlsx::Range> best_v = s.FindNamedRange("最高記録");
    const std::optional<xlsx::Range> rank_r = s.FindNamedRange("順位");
    const std::optional<xlsx::Range> order_r = s.FindNamedRange("試技順");
    const std::optional<xlsx::Range> title_r = s.FindNamedRange("種目名");
    if ((!best_h && !best_v) || !order_r || !title_r) {
      MsgBox("フィールド入力シートではありません。\r\n" + file.filename().string() +
                 "\r\n(名前「種目名」「試技順」と「記録最高」か「最高記録」が必要です)",
             MsgButtons::kOk, MsgIcon::kCritical, "エラー");
      Progress(hooks, ryvale::output::kStopped, 0);
      return -1;
    }
    const bool horizontal = best_h.has_value();
    const int best_col = horizontal ? best_h->col1 : best_v->col1;
    std::string title = s.DisplayText(title_r->row1, title_r->col1);
    // The event: "部門 種目" before a "(", else "部門 種目 ラウンド"; the first by display order.
    const size_t paren = title.find('(');
    Statement ev;
    if (paren != std::string::npos) {
      title = title.substr(0, paren);
      ev = db.Prepare(
          "SELECT [ID], [風計測], [種目名], [部門名] FROM [マスタ_実施競技]"
          " WHERE IFNULL([部門名], '') || ' ' || IFNULL([種目名], '') = ? ORDER BY [表示順], [ID]");
    } else {
      ev = db.Prepare(
          "SELECT [ID], [風計測], [種目名], [部門名] FROM [マスタ_実施競技]"
          " WHERE IFNULL([部門名], '') || ' ' || IFNULL([種目名], '') || ' ' ||"
          "       IFNULL([ラウンド呼称2], '') = ? ORDER BY [表示順], [ID]");
    }
    ev.BindAll(title);
    if (HasControlCharacter(title) || !ev.Step()) {
      MsgBox("Excelシートの種目「" + title +
                 "」\r\nは登録されていない種目のため、取り込むことができません",
             MsgButtons::kOk, MsgIcon::kCritical, "エラー");
      Progress(hooks, ryvale::output::kStopped, 0);
      return -1;
    }
    const int32_t event = ev.Int(0);
    const bool wind_event = ev.OptInt64(1).value_or(0) != 0;
    const std::string event_name = ev.Text(2);
    const std::string division = ev.Text(3);
    if (MsgBox("「" + title + "」を取り込みます\r\n実行しますか？", MsgButtons::kYesNo,
               MsgIcon::kInformation, "確認") != MsgAnswer::kYes) {
      Progress(hooks, ryvale::output::kStopped, 0);
      return -1;
    }
    if (db.QueryInt(
              "SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [記録] IS NOT NULL",
              event)
                .value_or(0) > 0 &&
        MsgBox(
            "「" + title + "」\r\nには既に記録が入力されています\r\n改めて取り込みを実行しますか？",
            MsgButtons::kYesNo, MsgIcon::kExclamation, "確認") != MsgAnswer::kYes) {
      Progress(hooks, ryvale::output::kStopped, 0);
      return -1;
    }
    if (hooks.title) hooks.title(title);
    const int64_t threshold =
        db.QueryInt("SELECT MIN([記録]) FROM [マスタ_大会記録本体] WHERE [種目名] = ?", event_name)
            .value_or(999999);

    // Where each trial order stands on the sheet.
    std::map<std::string, int> row_of_order;
    for (int r = order_r->row1; r <= order_r->row2 && r <= std::max(s.LastRow(), order_r->row1);
         ++r) {
      for (int c = order_r->col1; c <= order_r->col2; ++c) {
        const std::string v = s.Value(r, c);
        if (!v.empty() && !row_of_order.count(v)) row_of_order[v] = r;
      }
    }
    std::string row_errors;
    {
      ryvale::Transaction tx(db);
      Statement rows = db.Prepare(
          "SELECT [ID], [試技順], [集計部門] FROM [マスタ_フィールド] WHERE [種目ID] = ?"
          " ORDER BY [試技順]");
      rows.BindAll(event);
      Statement update = db.Prepare(
          "UPDATE [マスタ_フィールド] SET [記録] = ?, [風] = ?, [公認記録] = ?, [公認風] = ?,"
          " [順位] = ?, [失格棄権] = ?, [備考] = ? WHERE [ID] = ?");
      while (rows.Step()) {
        if (rows.IsNull(1)) continue;
        const std::string order = rows.Text(1);
        auto at = row_of_order.find(order);
        if (at == row_of_order.end()) continue;  // not on the sheet: the row keeps its values
        const int row = at->second;
        const std::string status_text = s.DisplayText(row, best_col);
        if (HasControlCharacter(status_text)) {
          row_errors += " 試技順" + order + " (セル" + xlsx::CellName(row, best_col) +
                        "): 制御文字を含むため取り込みませんでした\r\n";
          continue;
        }
        RowReading r;
        if (horizontal) {
          std::vector<std::pair<int32_t, int32_t>> trials;
          for (int k = 1; k <= 6; ++k) {
            trials.emplace_back(MarkOf(ContentOf(s, row, 7 + 2 * k)),
                                WindOf(ContentOf(s, row, 8 + 2 * k)));
          }
          r = BestOfTrials(trials);
        } else {
          r.mark = MarkOf(ContentOf(s, row, best_col));
        }
        r.status = Mod0000::ParseStatus(status_text);
        r.rank = rank_r ? WholeOf(ContentOf(s, row, rank_r->col1)) : 0;
        std::optional<int64_t> mark, wind, official, official_wind;
        if (r.mark > 0) {
          mark = r.mark;
          if (wind_event) {
            wind = r.wind;
            if (r.mark != r.official && r.official > 0) {
              official = r.official;
              official_wind = r.official_wind;
            } else if (r.mark != r.official) {
              official = 0;
            } else if (r.wind > 20) {
              wind = r.official_wind;
            }
          }
        }
        std::string remark;
        const std::string group = rows.Text(2).empty() ? division : rows.Text(2);
        if (r.mark > 0 && r.mark >= threshold) {
          remark = NewRecJudge(db, group, event_name, r.mark, r.wind);
        }
        if (remark.empty() && r.official >= threshold && r.official != r.mark && r.official > 0) {
          remark = NewRecJudge(db, group, event_name, r.official, r.official_wind);
        }
        update.Reset();
        update.BindAll(
            mark, wind, official, official_wind,
            r.rank >= 1 ? std::optional<int64_t>(r.rank) : std::nullopt,
            r.status.empty() ? std::optional<std::string>() : r.status,
            remark.empty() ? std::optional<std::string>() : Mod0000::LeftAnsi(remark, 50),
            rows.Int64(0));
        update.Run();
      }
      // Another user's field-results view of this event now refuses its edit instead of
      // overwriting what was read.
      db.Execute(
          "UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数2] = [エントリー更新回数2] + 1"
          " WHERE [ID] = ?",
          event);
      tx.Commit();
    }
    if (!row_errors.empty())
      ryvale::ShowDataCheckBox(row_errors, ryvale::data_check_type::kWarning);
    Progress(hooks, "フィールド入力シート読込が完了しました", 100);
    return event;
  });
}

}  // namespace Frm9430
