#pragma once
// A SpreadsheetML workbook (.xlsx) read into memory, changed and written again: what the Excel
// writers of the program do to their templates and what the read-back reads of a filled workbook.
//
// Every part the layer does not understand is written back byte for byte. Cells, rows, merges,
// column widths, row breaks, defined names (global and sheet-local), shared strings (with their
// readings) and cell styles are modelled; the rest of a worksheet (page set-up, views, print
// options) is kept as it was and travels with a copied sheet. Formulas are kept as text, follow
// copied, inserted and deleted rows and columns and renamed sheets, and the saved workbook asks
// for a full calculation on load (its stored results may be stale).
//
// Anything wrong with the file (no zip, a missing or broken part, too large) and any request the
// workbook cannot meet (a sheet or name that does not exist, a refused sheet name) raises
// XlsxError with a message for the operator.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "office/xlsx/cell_ref.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace ryvale::xlsx {

// The number the spreadsheet program gives a failed object operation.
inline constexpr int32_t kXlsxErrorNumber = 1004;

class XlsxError : public Error {
 public:
  explicit XlsxError(const std::string& text) : Error(kXlsxErrorNumber, text) {}
};

// What the layer accepts: bigger files are refused before they are read into memory. Every sheet
// the program reads (its templates, the field input workbooks, the NANS input workbook) was made
// for the 65536 rows of an Excel 97-2003 sheet and stays far below these sizes; they bound what a
// workbook read takes in memory, whatever its packed size.
inline constexpr size_t kMaxPackageBytes = 64u << 20;
inline constexpr size_t kMaxPartBytes = 32u << 20;
inline constexpr size_t kMaxParts = 4096;
inline constexpr int kMaxSheetRows = 65536;
inline constexpr int kMaxSheetCells = 1 << 20;
inline constexpr size_t kMaxElements = size_t{1} << 21;
// Elements inside elements: a cell nests a handful, the deepest part of a real workbook about ten.
// The XML library removes an element with its children by recursion: a part nested far deeper
// would end the program.
inline constexpr int kMaxXmlDepth = 100;

enum class CellKind : uint8_t { kBlank, kNumber, kText, kBool, kError };

struct Cell {
  CellKind kind = CellKind::kBlank;
  bool phonetic_shown = false;  // the cell's "ph": readings shown above the text
  int32_t style = 0;            // index of the cell format (xf)
  int32_t string_index = -1;    // kText from the shared strings; -1: `text` holds it
  double number = 0;            // kNumber; kBool 0 or 1
  std::string text;             // kText of a formula result, kError
  std::string formula;          // without "="; "" when the cell has none
  std::string formula_attrs;    // array formulas keep their attributes as written
};

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The cells of a row by column, ascending: a sorted vector, since rows are mostly filled from
// left to right and read in order.
class CellRow {
 public:
  using value_type = std::pair<int, Cell>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  iterator begin() { return cells_.begin(); }
  iterator end() { return cells_.end(); }
  const_iterator begin() const { return cells_.begin(); }
  const_iterator end() const { return cells_.end(); }
  auto rbegin() const { return cells_.rbegin(); }
  auto rend() const { return cells_.rend(); }
  bool empty() const { return cells_.empty(); }
  size_t size() const { return cells_.size(); }
  iterator find(int col);
  const_iterator find(int col) const;
  // The cell of the column, a blank one made when there is none.
  Cell& operator[](int col);
  // A new cell right of every other (operator[] otherwise).
  Cell& Append(int col);
  void reserve(size_t n) { cells_.reserve(n); }

 private:
  std::vector<value_type> cells_;
};

struct Row {
  Attributes attrs;  // as written, without r and spans
  CellRow cells;
};

struct DefinedName {
  std::string name;
  uint32_t scope = 0;  // the uid of the sheet it is local to; 0 global
  std::string formula;
  Attributes other;  // hidden, comment ...
};

class Workbook;

class Sheet {
 public:
  const std::string& Name() const { return name_; }
  int Index() const;

  // ---- cells. Setting a value keeps the cell's style and drops its formula; an empty text
  // clears the cell's value.
  const Cell* CellAt(int row, int col) const;
  void SetText(int row, int col, std::string_view text);
  // Text with its reading as the cell's phonetic run (over the whole text); "" reading: none.
  void SetTextWithReading(int row, int col, std::string_view text, std::string_view reading);
  void SetNumber(int row, int col, double value);
  void ClearValue(int row, int col);
  // The stored value as text: "" blank, the text, a number in its shortest form (7.2, 745),
  // TRUE/FALSE, the error text.
  std::string Value(int row, int col) const;
  // The number stored, when the cell holds one.
  std::optional<double> Number(int row, int col) const;
  // What the cell shows: the value under the cell's number format.
  std::string DisplayText(int row, int col) const;
  // The reading of a text cell ("" when it has none).
  std::string Reading(int row, int col) const;
  // A text (or, for "", no value) and a format at once: a writer filling a sheet row by row,
  // column by column, appends without searching.
  void SetCell(int row, int col, std::string_view text, int style);
  // The cell's format, else its row's, else its column's.
  int Style(int row, int col) const;
  void SetStyle(int row, int col, int style);

  // The last row and column holding a value (0 when the sheet holds none).
  int LastRow() const;
  int LastColumn() const;

  // ---- rows and columns; cells, merges, names, row breaks and formulas follow.
  // Inserts `count` rows above row `at`, filled with copies of rows first..last (repeated, the
  // last repetition cut short): values, formulas moved with them, styles, heights, merges.
  void InsertRowCopies(int first, int last, int at, int count);
  void DeleteRows(int first, int last);
  void DeleteColumns(int first, int last);
  // A manual page break above `row`.
  void AddRowBreak(int row);
  // The rows that have a page break above them, ascending.
  std::vector<int> RowBreaks() const;
  void SetColumnHidden(int col, bool hidden);
  bool ColumnHidden(int col) const;
  void SetColumnWidth(int col, double width);
  // The width of the column (the sheet's default when it has none of its own).
  double ColumnWidth(int col) const;
  void SetPhoneticVisible(const Range& range, bool visible);
  const std::vector<Range>& Merges() const { return merges_; }

  // ---- search
  // The cells holding a value inside the range, row after row: however wide the range, no more
  // than the sheet holds (a name may stand for the whole sheet).
  std::vector<CellRef> CellsWithin(const Range& range) const;
  // The cells whose value text equals `what` (whole) or holds it, letters compared without
  // case; by rows (row after row) or by columns, from A1.
  std::vector<CellRef> Find(std::string_view what, bool whole, bool by_columns = false) const;
  // Replaces `what` by `with` inside every text cell (of `within` only, when given); returns the
  // cells changed.
  int Replace(std::string_view what, std::string_view with,
              const std::optional<Range>& within = std::nullopt);
  // The formats of `pattern` on `source` (a sheet of the same workbook) pasted over `target`,
  // repeated down and across.
  void PasteStyles(const Range& target, const Sheet& source, const Range& pattern);

  // ---- defined names resolved from this sheet (its own first, then the workbook's).
  // The range a name stands for on this sheet; throws when the name does not exist or points
  // elsewhere.
  Range NamedRange(std::string_view name) const;
  std::optional<Range> FindNamedRange(std::string_view name) const;
  // Writes text into the top-left cell of the named range.
  void SetNamedText(std::string_view name, std::string_view text);

 private:
  friend class Workbook;
  Sheet() = default;
  Cell& Touch(int row, int col);
  const Row* RowAt(int row) const;
  int ColumnStyle(int col) const;
  std::string ValueOf(const Cell& c) const;

  Workbook* wb_ = nullptr;
  uint32_t uid_ = 0;
  std::string name_;
  std::string part_;  // e.g. "xl/worksheets/sheet1.xml"
  std::string rel_id_;
  Attributes sheet_attrs_;                   // the sheet element's other attributes (state ...)
  std::shared_ptr<pugi::xml_document> doc_;  // the worksheet without what is modelled
  std::string prefix_;                       // namespace prefix of the elements ("" or "x:")
  std::map<int, Row> rows_;
  std::vector<Range> merges_;
  std::set<int> breaks_;  // rows with a break above them
  struct ColSpan {
    int min, max;
    Attributes attrs;
  };
  std::vector<ColSpan> cols_;
  double default_width_ = 9;
  // False while no cell of the sheet can hold a formula: edits of references pass it over.
  bool may_have_formulas_ = false;
};

class Workbook {
 public:
  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;
  ~Workbook();

  static Workbook Open(const std::filesystem::path& file);
  static Workbook FromBytes(std::string_view bytes);
  // The workbook as an .xlsx package.
  std::string ToBytes() const;
  // Written whole (a temporary file beside it, then renamed): the file is the old one or the new
  // one, never half of either. A file that cannot be written throws XlsxError saying why and what
  // to do (Mod0070::TargetFailureText).
  void Save(const std::filesystem::path& file) const;

  // ---- sheets
  int SheetCount() const { return static_cast<int>(sheets_.size()); }
  Sheet& sheet(int index);
  const Sheet& sheet(int index) const;
  // -1 when there is none (names compare with ASCII letters without case).
  int SheetIndex(std::string_view name) const;
  Sheet& SheetNamed(std::string_view name);
  int ActiveSheet() const { return active_; }
  void SelectSheet(int index);
  // Copies a sheet with its local names and page set-up and places the copy before `before`
  // (SheetCount(): at the end); returns the copy's index. The copy is named as the source with
  // " (2)", " (3)" ...
  int CopySheet(int source, int before);
  // Throws for a name the spreadsheet program refuses or another sheet holds.
  void RenameSheet(int index, std::string_view name);
  void DeleteSheet(int index);
  void MoveSheet(int from, int to);
  // The name made acceptable: the characters []:*?/\ replaced by their full-width forms, an
  // apostrophe at either end replaced, cut to 31 characters; "Sheet" for an empty text.
  static std::string ValidSheetName(std::string_view wanted);
  // ValidSheetName, then " (2)", " (3)" ... until no sheet holds it.
  std::string UniqueSheetName(std::string_view wanted) const;

  // ---- defined names
  struct NameTarget {
    int sheet = -1;
    Range range;
  };
  // A name as seen from `sheet`: its local name first, then the global one.
  std::optional<NameTarget> FindName(int sheet, std::string_view name) const;
  // Creates or replaces a name (local to `scope_sheet`, or global for -1) for a range of
  // `target_sheet`.
  void SetName(std::string_view name, int scope_sheet, int target_sheet, const Range& range);
  std::vector<DefinedName> Names() const { return names_; }
  // The index of the sheet a name is local to, -1 for a global name.
  int ScopeIndex(const DefinedName& name) const;

  // ---- cell formats
  int StyleCount() const;
  // A format like `style` with a bottom border of `border` ("medium", "thin"; "" none).
  int StyleWithBottomBorder(int style, std::string_view border);
  // A format like `style` in another font: name and/or size and/or an indexed colour.
  int StyleWithFont(int style, std::optional<std::string> name, std::optional<double> size,
                    std::optional<int> color_index);
  // A format like `style` in regular type, and whether a format's font is bold.
  int StyleWithoutBold(int style);
  bool Bold(int style) const;
  std::string NumberFormat(int style) const;
  std::string LeftBorder(int style) const;
  std::string BottomBorder(int style) const;
  struct FontInfo {
    std::string name;
    double size = 0;
    std::optional<int> color_index;
  };
  FontInfo Font(int style) const;

  // The text of a shared string (for the sheets).
  const std::string& SharedText(int index) const;

 private:
  friend class Sheet;
  Workbook();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<Sheet>> sheets_;
  std::vector<DefinedName> names_;
  int active_ = 0;
  uint32_t next_uid_ = 1;

  Sheet& AddSheetObject();
  std::string EdgeStyle(int style, std::string_view edge) const;
  int AddString(std::string_view text, std::string_view reading, int font);
  void ParseSheet(Sheet& s, std::string_view xml);
  std::string SheetXml(const Sheet& s, const std::vector<int32_t>& string_map) const;
  int SheetIndexOfUid(uint32_t uid) const;
  // Formulas of every name and cell after a change on `sheet`; `edit` gets the formula and
  // whether an unqualified reference points at that sheet.
  template <typename Edit>
  void EditFormulas(const Sheet& sheet, Edit edit);
};

// Decodes the "_xHHHH_" escapes of spreadsheet text, and writes text with them where XML cannot
// hold a character (controls other than tab and line feed; a carriage return).
std::string DecodeEscapes(std::string_view text);
std::string EncodeEscapes(std::string_view text);

}  // namespace ryvale::xlsx
