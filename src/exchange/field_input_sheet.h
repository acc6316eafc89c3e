#pragma once
// The trials of a field event as the judges typed them into the event's field-input workbook,
// read for the federation files: the competitor's row found by trial order, the workbook checked
// against the database's marks, then the displayed texts of the trial (or height) cells.
//
// Nothing here raises: a workbook that is missing, damaged, of another kind or without the names
// the reader needs opens as nothing, and a row that cannot be taken says why by its prefix.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "office/xlsx/workbook.h"

namespace ryvale::exchange {

// The number of height pairs of the vertical file's rows.
inline constexpr int kFederationHeights = 30;

// What taking one row gave: the columns, or the prefix of the line that says why not.
struct FieldTrialRow {
  bool ok = false;
  std::string prefix;  // "明細なし:", "最高記録不一致:", "公認記録不一致:"
  std::vector<std::string> columns;  // 12 (horizontal) or 2 per height column (vertical)
};

class FieldInputSheet {
 public:
  // The workbook "<name>.xlsx" of the folder, else "<name>.xls" converted through LibreOffice.
  // Nothing when there is none or it cannot be read; `note` then gets a line for the operator
  // when the reason is more than a missing file (LibreOffice missing, a failed conversion).
  static std::optional<FieldInputSheet> Open(const std::filesystem::path& folder,
                                             const std::string& name, bool vertical,
                                             std::string* note = nullptr);
  // A workbook already in memory (the names it lacks make it nothing).
  static std::optional<FieldInputSheet> FromWorkbook(xlsx::Workbook book, bool vertical);

  // Horizontal jumps and throws: six marks with their winds, read as the read-back reads them
  // (metres and m/s, numbers or text). The row agrees with the database when its best trial is
  // `mark_text` (none for none), its best trial with a legal wind (below 21 tenths) is
  // `official_text` where that differs from the best, and the status its best cell shows is
  // `status`; a trial that is no mark of the event (above `mark_limit` centimetres, or not
  // metres) or, where the event measures wind, no wind of a gauge disagrees, as it stops the
  // read-back. A row the judges left empty agrees with a row without a mark. The trial columns
  // write every mark and wind in one form, "7.45*" and "+1.2*", and other cells (a foul, a
  // pass) as shown.
  FieldTrialRow Horizontal(const std::string& order, const std::string& mark_text,
                           const std::string& official_text, const std::string& status,
                           int32_t mark_limit, bool wind_measured) const;
  // Vertical jumps: the best cell's text against the mark text and `remark` (a row that clears
  // no height may leave the best empty, or 0, for a competitor without a height), then one
  // height and verdict pair per height column.
  FieldTrialRow Vertical(const std::string& order, const std::string& mark_text,
                         const std::string& remark) const;

  // The height columns of a vertical workbook.
  int HeightColumns() const { return vertical_ ? best_col_ - first_col_ : 0; }

 private:
  FieldInputSheet(xlsx::Workbook book, bool vertical);
  const xlsx::Sheet& sheet() const { return book_.sheet(book_.ActiveSheet()); }
  // The row of the order cell holding exactly `order`; 0 when there is none.
  int RowOf(const std::string& order) const;
  // No height column of a vertical row shows a clearance (O).
  bool ClearedNothing(const xlsx::Sheet& s, int row) const;

  xlsx::Workbook book_;
  bool vertical_ = false;
  xlsx::Range orders_{};
  int first_col_ = 0;   // 記録1, or 試技内容
  int best_col_ = 0;    // 記録最高, or 最高記録
  int height_row_ = 0;  // 高さ
};

}  // namespace ryvale::exchange
