#pragma once
// The cell references inside a formula (of a cell or of a defined name), found and rewritten when
// rows are copied, inserted or deleted, columns deleted, or a sheet renamed or deleted: what the
// spreadsheet program does to formulas when a sheet's layout changes. String literals, function
// names and defined names are left alone; references of other workbooks ("[1]Sheet!A1") too.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "office/xlsx/cell_ref.h"

namespace ryvale::xlsx {

struct FormulaRef {
  std::optional<std::string> sheet;  // the sheet named before "!", unquoted; none: unqualified
  Range range;                       // a single cell has equal corners
  bool abs_row1 = false, abs_col1 = false, abs_row2 = false, abs_col2 = false;
  bool whole_columns = false;  // "A:C"
  bool whole_rows = false;     // "1:8"
  bool is_range = false;       // written with ":"
};

// What becomes of one reference.
struct RefChange {
  enum Kind { kKeep, kChange, kInvalid } kind = kKeep;
  FormulaRef ref;  // for kChange
};

// Every reference passed to `change`; changed ones written anew (a sheet name always quoted),
// invalid ones as "#REF!" (with their sheet qualifier dropped).
std::string RewriteRefs(std::string_view formula,
                        const std::function<RefChange(const FormulaRef&)>& change);

// The text of a reference as a formula writes it.
std::string RefText(const FormulaRef& ref);
// "'name'" with every apostrophe doubled.
std::string QuotedSheetName(std::string_view name);

// Sheet names compare as the spreadsheet program compares them: ASCII letters without case.
bool SameSheetName(std::string_view a, std::string_view b);

// The edits below take `sheet`, the sheet whose rows or columns change, and whether an
// unqualified reference of this formula points at it (true for the cells of that sheet).

// A formula copied by (rows, cols): its relative parts move; beyond the sheet: invalid.
std::string MoveRelativeRefs(std::string_view formula, int rows, int cols);
// `count` rows inserted above row `at`.
std::string RefsAfterRowInsert(std::string_view formula, std::string_view sheet,
                               bool unqualified_is_sheet, int at, int count);
// Rows first..last deleted.
std::string RefsAfterRowDelete(std::string_view formula, std::string_view sheet,
                               bool unqualified_is_sheet, int first, int last);
// Columns first..last deleted.
std::string RefsAfterColumnDelete(std::string_view formula, std::string_view sheet,
                                  bool unqualified_is_sheet, int first, int last);
// The sheet's qualifier follows a rename; references to a deleted sheet become invalid.
std::string RefsAfterSheetRename(std::string_view formula, std::string_view old_name,
                                 std::string_view new_name);
std::string RefsAfterSheetDelete(std::string_view formula, std::string_view name);

// The single reference a defined name stands for ("'一覧表'!$C$1"); nothing when the formula is
// anything else (a constant, several areas, a function).
std::optional<FormulaRef> SingleRef(std::string_view formula);

}  // namespace ryvale::xlsx
