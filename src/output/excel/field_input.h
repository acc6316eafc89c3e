#pragma once
// The field input workbooks: Frm9290 writes one per field event from "フィールド入力1.xlsx"
// (vertical jumps) or "フィールド入力2.xlsx" (horizontal jumps and throws); the judges type the
// trials, the best mark, the status and the rank; Frm9430 reads a filled workbook back into the
// event's rows of [マスタ_フィールド], their meet-record remarks worked out from the marks stored.
//
// The input sheet is the active sheet. Competitor rows start at row 5 (trial order n on row
// n + 4), blocks of 40 rows; D trial order, E bib, F name (its reading as phonetic text), G
// grade, H affiliation and prefecture on two lines; the horizontal layout's trial k has its mark
// in column 7 + 2k and its wind right of it. The judges type metres and m/s; the competition
// keeps whole centimetres and tenths of m/s.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/progress.h"

namespace ryvale::xlsx {
class Sheet;
}

namespace Frm9290 {

inline constexpr int kFirstRow = 5;
inline constexpr int kBlockRows = 40;

// The template, and whether the wind columns are hidden, for a sheet choice and an event name.
struct InputLayout {
  const char* file;
  bool hide_wind;
};
InputLayout LayoutFor(int sheet_choice, const std::string& event_name);

// "部門 種目" trimmed, then "(規格)": the sheet's name and the heart of the file name.
std::string BaseTitle(const std::string& division, const std::string& name,
                      const std::string& kikaku);
// The file name in the folder: the meet code's digits and "_" (none without a code), the base
// title with "." as "．", each of / \ : * ? " < > | ' in its full-width form and each control
// character as "_", ".xlsx".
std::string InputFileName(const std::string& meet_code_digits, const std::string& base_title);
// Blocks of 40 rows for the largest trial order (0: none).
int Blocks(int largest);

// Writes the workbooks into `folder`; event_id 0 means every field event. Returns the number of
// workbooks saved. A workbook of the same name is replaced only after the operator's yes.
int OutputField(ryvale::Database& db, ryvale::ProgressPanel& progress,
                const std::filesystem::path& folder, int32_t event_id, int sheet_choice,
                bool show_kana);

}  // namespace Frm9290

namespace Frm9430 {

// The longest cell text the read-back reads: a mark, a wind, a bib or a rank is a few
// characters, and a longer text is not trimmed or parsed.
inline constexpr size_t kCellTextBytes = 100;

// A cell's content as the read-back sees it.
struct CellContent {
  bool number = false;
  double value = 0;  // when a number
  std::string text;  // the stored value as text (a number in its shortest form)
  bool cut = false;  // a text longer than kCellTextBytes: `text` holds its first characters
};
CellContent ContentOf(const ryvale::xlsx::Sheet& sheet, int row, int col);

// The judges type marks in metres and winds in m/s, as the tape and the gauge show them, and the
// template shows a cell as what it reads. A mark reads in whole centimetres: 7.45, "7m45" and
// "７．４５" give 745, and 7 (a typed 7.00 that the cell keeps as 7) gives 700. A wind reads in
// tenths of m/s: 1.2 and "+1.2" give 12, 3 gives 30. A cell without digits (empty, x, -, NM) is
// no mark (0) and no wind (0). Nothing when the cell holds no mark in metres or no wind in m/s: a
// fraction of a centimetre or of a tenth, a negative mark, digits in another form ("7m5"), a cut
// text.
std::optional<int32_t> MarkOf(const CellContent& c);
std::optional<int32_t> WindOf(const CellContent& c);
// A rank or another whole number: the digits (0 when there are none or the text was cut).
int32_t WholeOf(const CellContent& c);
// Whether a cell holds a mark or a wind at all: a number, or a text with a digit (full-width
// ones too).
bool HoldsDigits(const CellContent& c);
// A mark in metres as the template shows a number: 745 gives "7.45", 700 "7.00".
std::string MetresText(int32_t cm);

// The longest mark, in centimetres, that can be one of the event, by its name: a little above
// the world's best of each kind (7 m for the pole vault, 3 m for the high jump, 20 m for the
// triple jump, 10 m for the long jump, 25 m for the shot, 80 m for the discus, 90 m for the
// hammer), 100 m for the javelin and every other throw.
int32_t PlausibleMarkLimit(const std::string& event_name);
// The strongest wind, in tenths of m/s either way, that a gauge gives a field event.
inline constexpr int32_t kPlausibleWind = 99;

// What the read-back computes for one competitor row from the sheet.
struct RowReading {
  int32_t mark = 0, wind = 0, official = 0, official_wind = 0, rank = 0;
  std::string status;
};
// The best mark and its wind (the earlier trial on equal marks), the best mark with a legal wind
// (the later trial on equal marks) and its wind, from the six trials.
RowReading BestOfTrials(const std::vector<std::pair<int32_t, int32_t>>& trials);

// The status of a horizontal row of the sheet: the one its best cell shows; else, when the
// judges wrote trials and none is a mark (fouls, passes), the status the meet holds (棄権 typed on
// the screen), or 記ﾅｼ: the template's best cell shows nothing for a row without a mark, and
// nothing at all until a spreadsheet computes it.
std::string HorizontalRowStatus(std::string_view best_shown, bool trials_written, int32_t best_mark,
                                std::string_view held);

// A vertical jump's verdict cell as shown: whether it clears the height (an O among the X and -,
// also typed full-width, as ○ or 〇, or as 0).
bool VerdictClears(std::string_view shown);
// A best-height cell that shows no height: nothing typed, or a best of 0 (a number or digits).
bool ShowsNoHeight(const CellContent& best);

struct ImportHooks {
  ryvale::ProgressPanel* progress = nullptr;
  // Told the event's title once the operator confirmed the import (lblMsg).
  std::function<void(const std::string&)> title;
  // Keeps the dialogs painted while LibreOffice converts a .xls.
  std::function<void()> waiting;
};

// Reads the workbook; returns the event's ID, or -1 when nothing was written (the operator has
// been told why, or answered No). A workbook is refused whole, its rows listed, when a row's bib
// is not that of the athlete of its trial order (a workbook printed before the order changed) or
// a mark or wind cannot be one of the event.
int32_t ImportExcelSheet(ryvale::Database& db, const std::filesystem::path& file,
                         const ImportHooks& hooks);

}  // namespace Frm9430
