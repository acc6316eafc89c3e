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
#include "core/width_kana.h"
#include "office/office_service.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"
#include "output/output_dialog_frame.h"
#include "ranking/result_checks.h"
#include "views/athlete_rows.h"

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

// A cell's number times `scale` as a whole number: nothing when it has a fraction left (7.455 m
// in centimetres), the largest whole number for what no column holds.
std::optional<int32_t> Scaled(double v, double scale) {
  if (!std::isfinite(v)) return std::nullopt;
  const double x = v * scale;
  const double whole = std::nearbyint(x);
  if (std::fabs(x - whole) > 1e-6 * std::max(1.0, std::fabs(x))) return std::nullopt;
  if (whole >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (whole <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(whole);
}

// A typed decimal text: digits, then a point (for marks also the "m" of 7m45, with two digits)
// and more digits; for winds a sign first. In units of 10^-places; nothing when it is no such
// text or has more places.
std::optional<int32_t> DecimalText(std::string_view t, int places, bool signed_value, bool metres) {
  bool negative = false;
  if (signed_value && !t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (metres && !t.empty() && t.back() == 'm') t.remove_suffix(1);  // "7.45m", "7m"
  size_t i = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  const std::string_view whole = t.substr(0, i);
  std::string_view fraction;
  if (i < t.size()) {
    const char sep = t[i];
    fraction = t.substr(i + 1);
    if (sep != '.' && !(metres && sep == 'm' && fraction.size() == 2)) return std::nullopt;
    if (fraction.empty() || fraction.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
  }
  if (whole.empty()) return std::nullopt;
  // Zeros beyond the places change nothing ("7.450").
  while (static_cast<int>(fraction.size()) > places && fraction.back() == '0') {
    fraction.remove_suffix(1);
  }
  if (static_cast<int>(fraction.size()) > places) return std::nullopt;
  int64_t v = 0;
  for (char c : whole) {
    v = std::min<int64_t>(v * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
  }
  for (int k = 0; k < places; ++k) {
    v *= 10;
    if (k < static_cast<int>(fraction.size())) v += fraction[static_cast<size_t>(k)] - '0';
  }
  v = std::min<int64_t>(v, std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(negative ? -v : v);
}

bool HasDigit(std::string_view t) {
  return std::any_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A cell's text as a message quotes it: a long one cut after a few dozen characters.
std::string Quoted(std::string_view text) {
  size_t at = 0, chars = 0;
  while (at < text.size() && chars < 24) {
    const auto b = static_cast<unsigned char>(text[at]);
    at += b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    ++chars;
  }
  if (at >= text.size()) return std::string(text);
  return std::string(text.substr(0, at)) + "…";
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
  // A division or event name may hold what no file name on a shared folder carries: such a
  // character is written in its full-width form, as the workbook's sheet names write them, and a
  // control character as "_".
  static constexpr std::pair<char, const char*> kFullWidth[] = {
      {'.', "．"}, {'/', "／"}, {'\\', "＼"}, {':', "："}, {'*', "＊"}, {'?', "？"},
      {'"', "＂"}, {'<', "＜"}, {'>', "＞"},  {'|', "｜"}, {'\'', "’"}};
  std::string name;
  for (const char c : base_title) {
    const auto b = static_cast<unsigned char>(c);
    const auto* wide = std::find_if(std::begin(kFullWidth), std::end(kFullWidth),
                                    [&](const auto& w) { return w.first == c; });
    if (wide != std::end(kFullWidth)) {
      name += wide->second;
    } else {
      name += b < 0x20 || b == 0x7F ? '_' : c;
    }
  }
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
  std::string text = sheet.Value(row, col);
  c.cut = text.size() > kCellTextBytes;
  c.text = c.cut ? Quoted(text) : std::move(text);
  return c;
}

std::optional<int32_t> MarkOf(const CellContent& c) {
  if (c.cut) return std::nullopt;
  if (c.number) {
    if (c.value < 0) return std::nullopt;
    return Scaled(c.value, 100);
  }
  const std::string t = Trim(ryvale::widthkana::ToNarrow(c.text));
  if (!HasDigit(t)) return 0;
  return DecimalText(t, 2, false, true);
}

std::optional<int32_t> WindOf(const CellContent& c) {
  if (c.cut) return std::nullopt;
  if (c.number) return Scaled(c.value, 10);
  const std::string t = Trim(ryvale::widthkana::ToNarrow(c.text));
  if (!HasDigit(t)) return 0;
  return DecimalText(t, 1, true, false);
}

int32_t PlausibleMarkLimit(const std::string& event_name) {
  static const struct {
    const char* part;
    int32_t metres;
  } kLimits[] = {{"棒高", 7},  {"高", 3},    {"段", 20},      {"幅", 10},
                 {"砲丸", 25}, {"円盤", 80}, {"ハンマー", 90}};
  const std::string name = ryvale::widthkana::ToWide(event_name);
  for (const auto& l : kLimits) {
    if (name.find(l.part) != std::string::npos) return l.metres * 100;
  }
  return 100 * 100;
}

int32_t WholeOf(const CellContent& c) { return c.cut ? 0 : DigitsValue(c.text); }

bool HoldsDigits(const CellContent& c) {
  return c.number || (!c.cut && HasDigit(ryvale::widthkana::ToNarrow(c.text)));
}

std::string MetresText(int32_t cm) {
  const int32_t a = cm < 0 ? -cm : cm;
  const int32_t hundredths = a % 100;
  return std::string(cm < 0 ? "-" : "") + std::to_string(a / 100) + "." +
         (hundredths < 10 ? "0" : "") + std::to_string(hundredths);
}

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

std::string HorizontalRowStatus(std::string_view best_shown, bool trials_written, int32_t best_mark,
                                std::string_view held) {
  std::string status = Mod0000::ParseStatus(best_shown);
  if (status.empty() && trials_written && best_mark <= 0) {
    status = std::string(ryvale::HasStatus(held) ? held : ryvale::result_status::kNoRecord);
  }
  return status;
}

bool VerdictClears(std::string_view shown) {
  const std::string verdict = ryvale::widthkana::ToNarrow(shown);
  for (std::string_view clearance : {"O", "o", "0", "○", "〇"}) {
    if (verdict.find(clearance) != std::string::npos) return true;
  }
  return false;
}

bool ShowsNoHeight(const CellContent& best) {
  return MarkOf(best) == 0 &&
         (best.number || HoldsDigits(best) || Trim(ryvale::widthkana::ToNarrow(best.text)).empty());
}

namespace {

constexpr const char* kReadBackDone = "フィールド入力シート読込が完了しました";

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
    const fs::path work = Mod0000::NewTempFolderName("dir");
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

// What the sheet gives one database row, ready to be written.
struct Pending {
  int64_t id = 0;
  std::optional<int64_t> mark, wind, official, official_wind, rank;
  std::optional<std::string> status;
  bool place_only = false;  // the sheet gives only the place: the rest of the row stays
};

struct SheetRows {
  std::vector<Pending> rows;
  std::string refused;               // rows that stop the whole read-back, one line each
  std::string skipped;               // rows left as they are, one line each
  std::vector<std::string> cleared;  // trial orders whose place the sheet's empty cell clears
  // "trial order (what the meet held)" of the statuses and marks the sheet clears
  std::vector<std::string> cleared_status, cleared_mark;
};

struct ReadBackEvent {
  int32_t id = 0;
  bool wind = false;
  std::string name;
};

struct InputLayoutRead {
  bool horizontal = false;
  int best_col = 0;
  std::optional<xlsx::Range> rank;
  std::map<std::string, int> row_of_order;  // trial order as text -> sheet row
};

std::string Narrowed(std::string_view text) {
  return Mod0000::TrimSpaces(ryvale::widthkana::ToNarrow(text));
}

// Reads every database row of the event that the sheet holds, and says which rows stop the
// read-back: a bib that is not the athlete's of that trial order, a mark or wind that cannot be
// one of the event.
SheetRows ReadRows(Database& db, const xlsx::Sheet& s, const InputLayoutRead& l,
                   const ReadBackEvent& ev) {
  SheetRows out;
  const int32_t limit = PlausibleMarkLimit(ev.name);
  const std::string limit_text = Mod0000::TrimSpaces(Mod0000::FormatFieldMark(limit, 0));
  Statement rows = db.Prepare(
      "SELECT [ID], [試技順], [集計部門], [ナンバー], [競技者名], [順位], [記録], [失格棄権]"
      " FROM [マスタ_フィールド]"
      " WHERE [種目ID] = ? ORDER BY [試技順]");
  rows.BindAll(ev.id);
  while (rows.Step()) {
    if (rows.IsNull(1)) continue;
    const std::string order = rows.Text(1);
    auto at = l.row_of_order.find(order);
    if (at == l.row_of_order.end()) continue;  // not on the sheet: the row keeps its values
    const int row = at->second;
    const std::string where = " 試技順" + order + " (";
    auto refuse = [&](int col, const std::string& why) {
      out.refused += where + "セル" + xlsx::CellName(row, col) + "): " + why + "\r\n";
    };
    const CellContent bib_cell = ContentOf(s, row, 5);
    const std::string bib = bib_cell.cut ? bib_cell.text : Narrowed(bib_cell.text);
    if (bib_cell.cut || bib != Narrowed(rows.Text(3))) {
      const std::string athlete = Mod0000::TrimSpaces(rows.Text(3) + " " + rows.Text(4));
      refuse(5, "ナンバー「" + Quoted(bib) + "」は、この試技順の競技者(" +
                    (athlete.empty() ? std::string("なし") : athlete) + ")と違います");
      continue;
    }
    const std::string status_text = s.DisplayText(row, l.best_col);
    if (status_text.size() > kCellTextBytes) {
      refuse(l.best_col, "「" + Quoted(status_text) + "」は長すぎて読めません");
      continue;
    }
    if (HasControlCharacter(status_text)) {
      out.skipped += where + "セル" + xlsx::CellName(row, l.best_col) +
                     "): 制御文字を含むため取り込みませんでした\r\n";
      continue;
    }
    // A row the judges left wholly empty says nothing of the competitor: one absent at the roll
    // call keeps 欠場, and marks and place typed on the screen stay.
    const auto blank = [&](int col) {
      const std::string v = s.Value(row, col);
      return v.size() <= kCellTextBytes && Narrowed(v).empty();
    };
    bool no_marks = Narrowed(status_text).empty();
    bool trials_written = false;
    for (int k = 1; k <= 6 && l.horizontal; ++k) {
      trials_written = trials_written || !blank(7 + 2 * k);
      no_marks = no_marks && blank(7 + 2 * k) && (!ev.wind || blank(8 + 2 * k));
    }
    if (no_marks && !l.horizontal) no_marks = blank(l.best_col);
    const bool empty = no_marks && (!l.rank || blank(l.rank->col1));
    if (empty) continue;
    auto mark_at = [&](int col) -> int32_t {
      const CellContent cell = ContentOf(s, row, col);
      const std::optional<int32_t> m = MarkOf(cell);
      if (!m || *m > limit) {
        refuse(col, "記録「" + Quoted(cell.text) + "」は" + ev.name + "の記録として読めません(" +
                        limit_text + "までをメートルで、例えば7m45は7.45)");
        return 0;
      }
      return *m;
    };
    const size_t refused_before = out.refused.size();
    RowReading r;
    if (l.horizontal) {
      std::vector<std::pair<int32_t, int32_t>> trials;
      for (int k = 1; k <= 6; ++k) {
        const int32_t mark = mark_at(7 + 2 * k);
        int32_t wind = 0;
        // The wind columns of an event without wind are hidden and mean nothing.
        if (ev.wind) {
          const CellContent cell = ContentOf(s, row, 8 + 2 * k);
          const std::optional<int32_t> w = WindOf(cell);
          if (!w || *w > kPlausibleWind || *w < -kPlausibleWind) {
            refuse(8 + 2 * k, "風「" + Quoted(cell.text) +
                                  "」は風速として読めません(-9.9から+9.9までをm/sで)");
          } else {
            wind = *w;
          }
        }
        trials.emplace_back(mark, wind);
      }
      r = BestOfTrials(trials);
    } else {
      r.mark = mark_at(l.best_col);
    }
    if (l.rank) {
      const CellContent rank = ContentOf(s, row, l.rank->col1);
      if (rank.cut) refuse(l.rank->col1, "順位「" + rank.text + "」は長すぎて読めません");
      r.rank = WholeOf(rank);
    }
    if (out.refused.size() != refused_before) continue;
    Pending p;
    p.id = rows.Int64(0);
    // Only a place written: the judges placed the competitor, the marks typed on the screen stay.
    if (no_marks) {
      p.place_only = true;
      if (r.rank >= 1) {
        p.rank = r.rank;
      } else if (!rows.IsNull(5)) {
        out.cleared.push_back(order);
      }
      out.rows.push_back(std::move(p));
      continue;
    }
    r.status = l.horizontal ? HorizontalRowStatus(status_text, trials_written, r.mark, rows.Text(7))
                            : Mod0000::ParseStatus(status_text);
    if (r.mark > 0) {
      p.mark = r.mark;
      if (ev.wind) {
        p.wind = r.wind;
        if (r.mark != r.official && r.official > 0) {
          p.official = r.official;
          p.official_wind = r.official_wind;
        } else if (r.mark != r.official) {
          p.official = 0;
        } else if (r.wind > 20) {
          p.wind = r.official_wind;
        }
      }
    }
    if (r.rank >= 1) {
      p.rank = r.rank;
    } else if (!rows.IsNull(5)) {
      out.cleared.push_back(order);
    }
    if (!r.status.empty()) p.status = r.status;
    if (!p.status && !rows.Text(7).empty()) {
      out.cleared_status.push_back(order + " (" + rows.Text(7) + ")");
    }
    if (!p.mark && !rows.IsNull(6)) {
      out.cleared_mark.push_back(
          order + " (" + Mod0000::TrimSpaces(Mod0000::FormatFieldMark(rows.Int64(6), 0)) + ")");
    }
    out.rows.push_back(std::move(p));
  }
  return out;
}

// Tells the operator why the workbook was not read.
void Refuse(const ImportHooks& hooks, const std::string& file, const std::string& lines) {
  ryvale::ShowDataCheckBox("フィールド入力シート「" + file +
                               "」は、次の行が競技会と合わないため取り込みませんでした。\r\n" +
                               lines,
                           ryvale::data_check_type::kStop);
  Progress(hooks, ryvale::output::kStopped, 0);
}

}  // namespace

int32_t ImportExcelSheet(Database& db, const fs::path& file, const ImportHooks& hooks) {
  return ryvale::Traced("Frm9430.ImportExcelSheet", int32_t{-1}, [&]() -> int32_t {
    if (hooks.progress) {
      hooks.progress->SetFileName(file.string());
      Progress(hooks, "フィールド入力シート読込...", 0);
    }
    // No file is no workbook: it is not handed to LibreOffice to wait for.
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec)) {
      MsgBox(file.empty() ? std::string("読み込むファイルが指定されていません。")
                          : "ファイルが見つかりません。\r\n" + file.string(),
             MsgButtons::kOk, MsgIcon::kCritical, "エラー");
      Progress(hooks, ryvale::output::kStopped, 0);
      return -1;
    }
    std::optional<xlsx::Workbook> wb = OpenInput(file, hooks);
    if (!wb) {
      Progress(hooks, ryvale::output::kStopped, 0);
      return -1;
    }
    const xlsx::Sheet& s = wb->sheet(wb->ActiveSheet());
    const std::optional<xlsx::Range> best_h = s.FindNamedRange("記録最高");
    const std::optional<xlsx::Range> best_v = s.FindNamedRange("最高記録");
    const std::optional<xlsx::Range> order_r = s.FindNamedRange("試技順");
    const std::optional<xlsx::Range> title_r = s.FindNamedRange("種目名");
    if ((!best_h && !best_v) || !order_r || !title_r) {
      MsgBox("フィールド入力シートではありません。\r\n" + file.filename().string() +
                 "\r\n(名前「種目名」「試技順」と「記録最高」か「最高記録」が必要です)",
             MsgButtons::kOk, MsgIcon::kCritical, "エラー");
      Progress(hooks, ryvale::output::kStopped, 0);
      return -1;
    }
    InputLayoutRead layout;
    layout.horizontal = best_h.has_value();
    layout.best_col = layout.horizontal ? best_h->col1 : best_v->col1;
    layout.rank = s.FindNamedRange("順位");
    std::string title = s.DisplayText(title_r->row1, title_r->col1);
    // No event has a title this long: it is neither trimmed nor looked up, and quoted short.
    const bool long_title = title.size() > 4 * kCellTextBytes;
    if (long_title) title = Quoted(title);
    // The event: "部門 種目" before a "(", else "部門 種目 ラウンド"; the first by display order.
    const size_t paren = title.find('(');
    Statement st;
    if (paren != std::string::npos) {
      title = title.substr(0, paren);
      st = db.Prepare(
          "SELECT [ID], [風計測], [種目名], [部門名] FROM [マスタ_実施競技]"
          " WHERE IFNULL([部門名], '') || ' ' || IFNULL([種目名], '') = ? ORDER BY [表示順], [ID]");
    } else {
      st = db.Prepare(
          "SELECT [ID], [風計測], [種目名], [部門名] FROM [マスタ_実施競技]"
          " WHERE IFNULL([部門名], '') || ' ' || IFNULL([種目名], '') || ' ' ||"
          "       IFNULL([ラウンド呼称2], '') = ? ORDER BY [表示順], [ID]");
    }
    st.BindAll(title);
    if (long_title || HasControlCharacter(title) || !st.Step()) {
      MsgBox("Excelシートの種目「" + title +
                 "」\r\nは登録されていない種目のため、取り込むことができません",
             MsgButtons::kOk, MsgIcon::kCritical, "エラー");
      Progress(hooks, ryvale::output::kStopped, 0);
      return -1;
    }
    ReadBackEvent ev;
    ev.id = st.Int(0);
    ev.wind = st.OptInt64(1).value_or(0) != 0;
    ev.name = st.Text(2);
    st = Statement();

    // Where each trial order stands on the sheet.
    for (const xlsx::CellRef& c : s.CellsWithin(*order_r)) {
      const std::string v = s.Value(c.row, c.col);
      if (!v.empty() && v.size() <= kCellTextBytes && !layout.row_of_order.count(v)) {
        layout.row_of_order[v] = c.row;
      }
    }
    // A workbook that does not fit the event is refused before anything is asked.
    if (const SheetRows first = ReadRows(db, s, layout, ev); !first.refused.empty()) {
      Refuse(hooks, file.filename().string(), first.refused);
      return -1;
    }
    if (MsgBox("「" + title + "」を取り込みます\r\n実行しますか？", MsgButtons::kYesNo,
               MsgIcon::kInformation, "確認") != MsgAnswer::kYes) {
      Progress(hooks, ryvale::output::kStopped, 0);
      return -1;
    }
    if (db.QueryInt(
              "SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [記録] IS NOT NULL",
              ev.id)
                .value_or(0) > 0 &&
        MsgBox(
            "「" + title + "」\r\nには既に記録が入力されています\r\n改めて取り込みを実行しますか？",
            MsgButtons::kYesNoDefaultNo, MsgIcon::kExclamation, "確認") != MsgAnswer::kYes) {
      Progress(hooks, ryvale::output::kStopped, 0);
      return -1;
    }
    if (hooks.title) hooks.title(title);

    std::string skipped;
    std::vector<std::string> cleared, cleared_status, cleared_mark;
    {
      ryvale::Transaction tx(db);
      // Read again in the transaction: another user may have changed the order meanwhile.
      const SheetRows read = ReadRows(db, s, layout, ev);
      if (!read.refused.empty()) {
        tx.Rollback();
        Refuse(hooks, file.filename().string(), read.refused);
        return -1;
      }
      skipped = read.skipped;
      cleared = read.cleared;
      cleared_status = read.cleared_status;
      cleared_mark = read.cleared_mark;
      ryvale::views::AthleteRows athletes(db);
      for (const Pending& p : read.rows) {
        // A row holding only a place says nothing of the status or remark: one typed on the
        // screen stays, and the places behind it close up.
        ryvale::views::FieldLine line;
        line.marks = !p.place_only;
        line.mark = p.mark;
        line.wind = p.wind;
        line.official = true;
        line.official_mark = p.official;
        line.official_wind = p.official_wind;
        line.place = p.rank;
        line.status = p.status;
        line.says = {!p.place_only, p.rank.has_value(), !p.place_only};
        athletes.WriteField(p.id, line);
      }
      // A row the sheet gives marks keeps no remark of its own: its record words are worked out
      // from the marks stored, as every result's are.
      athletes.Settle();
      // Another user's field-results view of this event now refuses its edit instead of
      // overwriting what was read.
      db.Execute(
          "UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数2] = [エントリー更新回数2] + 1"
          " WHERE [ID] = ?",
          ev.id);
      tx.Commit();
    }
    if (!skipped.empty()) ryvale::ShowDataCheckBox(skipped, ryvale::data_check_type::kWarning);
    Progress(hooks, kReadBackDone, 100);
    // A status, a mark or a place the meet held and the sheet does not give is not lost without
    // a word: the officials seldom type the places, and a status set on the screen is easily
    // left off the sheet.
    auto listed = [](const std::vector<std::string>& items) {
      std::string text;
      for (const std::string& o : items) text += (text.empty() ? "" : ", ") + o;
      return text;
    };
    std::string told;
    if (!cleared_status.empty()) {
      told += "\r\nシートに記載がないため、次の試技順の失格・棄権などを消しました: " +
              listed(cleared_status);
    }
    if (!cleared_mark.empty()) {
      told += "\r\nシートに記録がないため、次の試技順の記録を消しました: " + listed(cleared_mark);
    }
    if (!cleared.empty()) {
      told += "\r\nシートの順位が空欄のため、次の試技順の順位を消しました: " + listed(cleared) +
              "\r\n順位は「フィールド順位付け」で付け直せます。";
    }
    if (!told.empty()) {
      MsgBox(std::string(kReadBackDone) + "。" + told, MsgButtons::kOk,
             cleared_status.empty() && cleared_mark.empty() ? MsgIcon::kInformation
                                                            : MsgIcon::kExclamation,
             "フィールド入力シート読込");
    }
    return ev.id;
  });
}

}  // namespace Frm9430
