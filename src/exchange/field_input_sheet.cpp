#include "exchange/field_input_sheet.h"

#include <system_error>

#include "core/file_utils.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "exchange/federation_columns.h"
#include "office/office_service.h"
#include "output/excel/field_input.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;

// Any failure reading the workbook (a broken zip, a broken part, a name pointing nowhere) makes
// the workbook or the row count as unreadable, never stops the file.
template <typename F>
auto Quietly(F&& f) -> std::optional<decltype(f())> {
  try {
    return f();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A trial cell that holds no mark, as the judges typed it: a foul, a pass, nothing.
std::string ShownTrial(std::string text) {
  if (text.find('.') != std::string::npos) text += "*";
  return text;
}

// The sheet asks for the best height in metres: a jumper whose row clears no height (failures,
// passes, or nothing at all) has none to write, or a best of 0, whatever status the meet gives
// him for it.
bool NoHeight(const Frm9430::CellContent& best, const std::string& mark_text) {
  return Frm9430::ShowsNoHeight(best) &&
         (mark_text.empty() || mark_text == Mod0000::TrimSpaces(Mod0000::FormatFieldMark(0, 0)));
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

FieldInputSheet::FieldInputSheet(xlsx::Workbook book, bool vertical)
    : book_(std::move(book)), vertical_(vertical) {}

std::optional<FieldInputSheet> FieldInputSheet::FromWorkbook(xlsx::Workbook book, bool vertical) {
  FieldInputSheet f(std::move(book), vertical);
  const std::optional<bool> named = Quietly([&] {
    const xlsx::Sheet& s = f.sheet();
    const auto orders = s.FindNamedRange("試技順");
    const auto first = s.FindNamedRange(vertical ? "試技内容" : "記録1");
    const auto best = s.FindNamedRange(vertical ? "最高記録" : "記録最高");
    const auto heights = vertical ? s.FindNamedRange("高さ") : std::optional<xlsx::Range>();
    if (!orders || !first || !best || (vertical && !heights)) return false;
    f.orders_ = *orders;
    f.first_col_ = first->col1;
    f.best_col_ = best->col1;
    if (vertical) f.height_row_ = heights->row1;
    // Heights run from the first height column up to the one before the best column.
    return !vertical || f.best_col_ > f.first_col_;
  });
  if (!named.value_or(false)) return std::nullopt;
  return f;
}

std::optional<FieldInputSheet> FieldInputSheet::Open(const fs::path& folder,
                                                     const std::string& name, bool vertical,
                                                     std::string* note) {
  const fs::path xlsx_file = folder / (name + ".xlsx");
  if (Exists(xlsx_file)) {
    std::optional<xlsx::Workbook> wb = Quietly([&] { return xlsx::Workbook::Open(xlsx_file); });
    if (!wb) return std::nullopt;
    return FromWorkbook(std::move(*wb), vertical);
  }
  const fs::path xls_file = folder / (name + ".xls");
  if (!Exists(xls_file)) return std::nullopt;
  // An older workbook: LibreOffice turns a copy into .xlsx in a folder of its own.
  std::optional<fs::path> work = Quietly([] { return Mod0000::NewTempFolderName("dir"); });
  if (!work) return std::nullopt;
  struct Remove {
    fs::path folder;
    ~Remove() {
      std::error_code e;
      fs::remove_all(folder, e);
    }
  } remove{*work};
  fs::path converted;
  const office::ActionResult r = office::ConvertToXlsx(xls_file, *work, &converted);
  if (!r.ok) {
    if (note) *note = r.message;
    return std::nullopt;
  }
  std::optional<xlsx::Workbook> wb = Quietly([&] { return xlsx::Workbook::Open(converted); });
  if (!wb) return std::nullopt;
  return FromWorkbook(std::move(*wb), vertical);
}

int FieldInputSheet::RowOf(const std::string& order) const {
  if (order.empty()) return 0;
  for (const xlsx::CellRef& c : sheet().Find(order, true)) {
    if (orders_.Contains(c.row, c.col)) return c.row;
  }
  return 0;
}

FieldTrialRow FieldInputSheet::Horizontal(const std::string& order, const std::string& mark_text,
                                          const std::string& official_text,
                                          const std::string& status, int32_t mark_limit,
                                          bool wind_measured) const {
  FieldTrialRow out;
  const std::optional<FieldTrialRow> got = Quietly([&] {
    FieldTrialRow r;
    const xlsx::Sheet& s = sheet();
    const int row = RowOf(order);
    if (row == 0) {
      r.prefix = "明細なし:";
      return r;
    }
    // The best cell is the template's formula, shown only once a spreadsheet has computed it
    // and blind to marks typed as text: the best marks come from the trials, and the cell is
    // read for a status typed over it, as the read-back reads it.
    const std::string best_shown = widthkana::ToNarrow(s.DisplayText(row, best_col_));
    bool blank = Mod0000::TrimSpaces(best_shown).empty();
    bool trials_written = false;
    bool readable = true;
    int64_t best = 0, best_legal = 0;
    for (int n = 0; n < 6; ++n) {
      const int col = first_col_ + 2 * n;
      const Frm9430::CellContent mark_cell = Frm9430::ContentOf(s, row, col);
      const Frm9430::CellContent wind_cell = Frm9430::ContentOf(s, row, col + 1);
      const std::optional<int32_t> mark = Frm9430::MarkOf(mark_cell);
      // The wind columns of an event without wind are hidden and mean nothing.
      const std::optional<int32_t> wind =
          wind_measured ? Frm9430::WindOf(wind_cell) : std::optional<int32_t>(0);
      readable = readable && mark && *mark <= mark_limit && wind &&
                 *wind <= Frm9430::kPlausibleWind && *wind >= -Frm9430::kPlausibleWind;
      const auto empty = [](const Frm9430::CellContent& c) {
        return !c.number && Mod0000::TrimSpaces(widthkana::ToNarrow(c.text)).empty();
      };
      trials_written = trials_written || !empty(mark_cell);
      blank = blank && empty(mark_cell) && empty(wind_cell);
      const int64_t m = mark.value_or(0), w = wind.value_or(0);
      if (m > best) best = m;
      if (m > best_legal && w < 21) best_legal = m;
      // Every mark and wind in one form, however it was typed; a foul or a pass as shown.
      r.columns.push_back(m > 0 ? Frm9430::MetresText(*mark) + "*"
                                : ShownTrial(s.DisplayText(row, col)));
      r.columns.push_back(wind && Frm9430::HoldsDigits(wind_cell)
                              ? Star(WindText(*wind))
                              : ShownTrial(s.DisplayText(row, col + 1)));
    }
    auto formatted = [](int64_t mark) {
      return Mod0000::TrimSpaces(Mod0000::FormatFieldMark(mark, 0));
    };
    const bool no_mark = mark_text.empty() || mark_text == formatted(0);
    const auto fail = [&](const char* prefix) {
      r.columns.clear();
      r.prefix = prefix;
      return r;
    };
    if (!readable || (best == 0 ? !no_mark : formatted(best) != mark_text)) {
      return fail("最高記録不一致:");
    }
    if (best_legal != 0 && !official_text.empty() && best != best_legal &&
        formatted(best_legal) != official_text) {
      return fail("公認記録不一致:");
    }
    // A row the judges left empty keeps the status the meet gave it (an absence at the call).
    // A mark of 0 stands for 記録なし as the status does.
    const std::string stated = status.empty() && mark_text == formatted(0)
                                   ? std::string(result_status::kNoRecord)
                                   : status;
    if (!blank && Frm9430::HorizontalRowStatus(best_shown, trials_written,
                                               static_cast<int32_t>(best), stated) != stated) {
      return fail("最高記録不一致:");
    }
    r.ok = true;
    return r;
  });
  if (got) return *got;
  // A cell that cannot be read fails the row as not found.
  out.prefix = "明細なし:";
  return out;
}

bool FieldInputSheet::ClearedNothing(const xlsx::Sheet& s, int row) const {
  for (int c = first_col_; c < best_col_; ++c) {
    if (Frm9430::VerdictClears(s.DisplayText(row, c))) return false;
  }
  return true;
}

FieldTrialRow FieldInputSheet::Vertical(const std::string& order, const std::string& mark_text,
                                        const std::string& remark) const {
  const std::optional<FieldTrialRow> got = Quietly([&] {
    FieldTrialRow r;
    const xlsx::Sheet& s = sheet();
    const int row = RowOf(order);
    if (row == 0) {
      r.prefix = "明細なし:";
      return r;
    }
    // The best height is typed in metres: as a number it compares as the mark it reads.
    const Frm9430::CellContent best = Frm9430::ContentOf(s, row, best_col_);
    const std::optional<int32_t> height = Frm9430::MarkOf(best);
    const std::string shown = best.number && height && *height > 0
                                  ? Mod0000::TrimSpaces(Mod0000::FormatFieldMark(*height, 0))
                                  : widthkana::ToNarrow(s.DisplayText(row, best_col_));
    if (shown != mark_text + remark && !(ClearedNothing(s, row) && NoHeight(best, mark_text))) {
      r.prefix = "最高記録不一致:";
      return r;
    }
    for (int c = first_col_; c < best_col_; ++c) {
      r.columns.push_back(s.DisplayText(height_row_, c));
      r.columns.push_back(s.DisplayText(row, c));
    }
    r.ok = true;
    return r;
  });
  if (got) return *got;
  FieldTrialRow out;
  out.prefix = "明細なし:";
  return out;
}

}  // namespace ryvale::exchange
