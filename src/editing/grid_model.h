#pragma once
// The main window's grids without a window: a table of text cells with the grid notions the
// views, savers and editing commands rely on (fixed rows and columns, the five metadata rows,
// column keys, cell colours, merged columns, drop-down lists, the cursor and the selection, the
// first visible row, TAB/CR block text). The Qt view shows one of these; everything else works
// on it directly.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ryvale::editing {

// The hidden rows that describe each column of a main-window grid; data rows begin at row 5.
namespace GridMetaRow {
inline constexpr int FieldName = 0;  // database column the cells are saved to ("" = never)
inline constexpr int InputType = 1;  // a CellInputType
inline constexpr int MaxBytes = 2;   // maximum CP932 bytes ("N": digits) as decimal text
inline constexpr int Format = 3;     // display format, "" for none
inline constexpr int Caption = 4;    // the visible caption row
inline constexpr int Count = 5;      // FixedRows of every data grid
}  // namespace GridMetaRow

namespace CellInputType {
inline constexpr std::string_view Numeric = "N";
inline constexpr std::string_view Text = "S";
inline constexpr std::string_view Display = "X";  // never stored, never edited
}  // namespace CellInputType

// Colours are 0xBBGGRR. System colours keep their 0x80000000 form and are resolved by the view.
namespace GridColor {
inline constexpr uint32_t kWindowBackground = 0x80000005;
inline constexpr uint32_t kBandEven = 0xE0E0E0;
inline constexpr uint32_t kRed = 0x0000FF;
inline constexpr uint32_t kBlue = 0xFF0000;
}  // namespace GridColor

// ColAlignment values the layouts use.
namespace GridAlign {
inline constexpr int kGeneral = 9;  // the grid's own: left, numbers right
inline constexpr int kLeftCenter = 1;
inline constexpr int kCenterCenter = 4;
inline constexpr int kRightCenter = 7;
}  // namespace GridAlign

// base twips at grid font size 9 scaled to the grid font, rounded to the nearest twip.
int ScaledTwips(int base_twips, int grid_font_size);

class GridModel;
// The texts a column of a main-window grid usually shows at their widest, read from its metadata
// rows: a formatted number by its format ("#0m00" -> "88m88"; each section of a signed format;
// a time's minutes, or its seconds, with two digits: "0\\:00\\.00" -> "88:88.88"), a bib or
// another plain number of up to four digits, a name and an affiliation in kanji and in kana, a
// prefecture with its 県 ("神奈川県"), an event name ("ハーフマラソン"). A formatted column also
// names each longer value it holds, its digits as 8 (a time past the hour: "8:88:88.88").
// The view widens a column that cannot show them whole at its font.
std::vector<std::string> UsualWidestTexts(const GridModel& grid, int col);
// Of those, the longer values of rows row1 to row2 alone: what a change of those cells adds.
std::vector<std::string> LongerValues(const GridModel& grid, int col, int row1, int row2);

class GridModel {
 public:
  // What a change touched; the Qt view rebuilds on kLayout and repaints the cells on kCells.
  enum class Change { kLayout, kCells, kCursor, kTopRow, kShowCell, kEditText };
  struct Notice {
    Change change;
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;  // kCells: the rectangle; kShowCell: the cell
  };
  using Listener = std::function<void(const Notice&)>;

  GridModel();
  GridModel(const GridModel&) = delete;
  GridModel& operator=(const GridModel&) = delete;

  // ---- shape ---------------------------------------------------------------------------------
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // Growing adds empty rows/columns, shrinking drops the last ones; the rest keep their cells.
  void SetRows(int rows);
  void SetCols(int cols);
  int FixedRows() const { return fixed_rows_; }
  int FixedCols() const { return fixed_cols_; }
  void SetFixedRows(int n);
  void SetFixedCols(int n);
  // Every cell text and cell colour removed; shape, widths, keys and lists stay.
  void Clear();
  // Removes one row; the rows below move up.
  void RemoveItem(int row);
  // Moves one row to another position (the rows between shift by one).
  void MoveRow(int from, int to);

  // ---- cells ---------------------------------------------------------------------------------
  const std::string& TextMatrix(int row, int col) const;
  void SetTextMatrix(int row, int col, std::string_view text);
  std::optional<uint32_t> CellBackColor(int row, int col) const;
  std::optional<uint32_t> CellForeColor(int row, int col) const;
  // The colour of a rectangle of cells (the fill style "whole selection").
  void SetCellBackColor(int row1, int col1, int row2, int col2, std::optional<uint32_t> color);
  void SetCellForeColor(int row1, int col1, int row2, int col2, std::optional<uint32_t> color);
  // Block text of a rectangle (corners in any order): cells joined by TAB, rows by CR, no CR at
  // the end.
  std::string Clip(int row1, int col1, int row2, int col2) const;
  // Writes block text into a rectangle from its top-left cell; lines and cells beyond the
  // rectangle are ignored, cells the text does not reach keep their text.
  void SetClip(int row1, int col1, int row2, int col2, std::string_view text);
  // Writes one tab-separated line into row from col on (how the views fill a row at once).
  void SetRowText(int row, int col, std::string_view tab_text);

  // ---- the metadata rows ----------------------------------------------------------------------
  const std::string& FieldName(int col) const { return TextMatrix(GridMetaRow::FieldName, col); }
  const std::string& InputType(int col) const { return TextMatrix(GridMetaRow::InputType, col); }
  const std::string& MaxBytesText(int col) const { return TextMatrix(GridMetaRow::MaxBytes, col); }
  const std::string& Format(int col) const { return TextMatrix(GridMetaRow::Format, col); }
  bool IsDisplayOnly(int col) const { return InputType(col) == CellInputType::Display; }
  // Writes rows 0..4 of a column at once.
  void SetColumnMeta(int col, std::string_view field, std::string_view type,
                     std::string_view max_bytes, std::string_view format, std::string_view caption);

  // ---- rows and columns --------------------------------------------------------------------
  bool RowHidden(int row) const;
  void SetRowHidden(int row, bool hidden);
  // Twips; -1 is the grid's default width.
  int ColWidth(int col) const;
  void SetColWidth(int col, int twips);
  int ColAlignment(int col) const;
  void SetColAlignment(int col, int alignment);
  bool MergeCol(int col) const;
  void SetMergeCol(int col, bool merge);
  // The run of data rows around row whose cells in a merged column hold the same non-empty
  // text: {first, last}. {row, row} outside a merged column.
  std::pair<int, int> MergedRange(int row, int col) const;
  const std::string& ColKey(int col) const;
  void SetColKey(int col, std::string_view key);
  // The column carrying key, -1 when none does.
  int ColIndex(std::string_view key) const;
  // Drop-down list: items separated by "|"; a leading "|" lets the operator type other text too.
  const std::string& ColComboList(int col) const;
  void SetColComboList(int col, std::string_view list);
  // Both row-height bounds, twips (every row has this height).
  int RowHeightTwips() const { return row_height_twips_; }
  void SetRowHeightTwips(int twips);
  int64_t RowData(int row) const;
  void SetRowData(int row, int64_t value);

  // Sorting by a click on a column caption allowed.
  bool SortOnCaptionClick() const { return sort_on_caption_click_; }
  void SetSortOnCaptionClick(bool on);
  // Sorts the data rows by the text of col (numbers as numbers, text in the database's order);
  // stable. Returns, for each new position from FixedRows on, the row that was there before.
  std::vector<int> Sort(int col, bool ascending);

  // ---- cursor, selection, scrolling ------------------------------------------------------------
  int Row() const { return row_; }
  int Col() const { return col_; }
  int RowSel() const { return row_sel_; }
  int ColSel() const { return col_sel_; }
  // Moves the cursor and collapses the selection onto it (the grid's Row/Col).
  void SetRow(int row);
  void SetCol(int col);
  void SetRowSel(int row);
  void SetColSel(int col);
  // Cursor at (row, col), the selection's other corner at (row_sel, col_sel).
  void Select(int row, int col, int row_sel, int col_sel);
  int TopRow() const { return top_row_; }
  void SetTopRow(int row);
  // Asks the view to bring the cell into sight (only a view knows how many rows fit).
  void ShowCell(int row, int col);

  // ---- the cell editor (kept by the view) ------------------------------------------------------
  bool EditorOpen() const { return editor_open_; }
  const std::string& EditText() const { return edit_text_; }
  void SetEditorOpen(bool open) {
    editor_open_ = open;
    edit_typed_ = false;
  }
  // Keys typed into the open editor: an entry even where it is the very text the cell shows.
  bool EditTyped() const { return edit_typed_; }
  void NoteEditTyped() { edit_typed_ = true; }
  // A changed text is passed on to the open editor widget.
  void SetEditText(std::string_view text);

  // ---- painting ------------------------------------------------------------------------------
  // With Redraw off changes are only collected; switching it on tells the view once.
  bool Redraw() const { return redraw_; }
  void SetRedraw(bool on);

  void SetListener(Listener listener) { listener_ = std::move(listener); }

 private:
  struct Cell {
    std::string text;
    std::optional<uint32_t> back;
    std::optional<uint32_t> fore;
  };
  struct Column {
    int width = -1;
    int alignment = GridAlign::kGeneral;
    bool merge = false;
    std::string key;
    std::string combo;
  };
  struct RowInfo {
    bool hidden = false;
    int64_t data = 0;
  };

  Cell& At(int row, int col);
  const Cell& At(int row, int col) const;
  void CheckRow(int row) const;
  void CheckCol(int col) const;
  void ClampCursor();
  void Notify(const Notice& n);
  void Layout() { Notify({Change::kLayout}); }
  void Cells(int r1, int c1, int r2, int c2) { Notify({Change::kCells, r1, c1, r2, c2}); }

  int rows_ = 0, cols_ = 0;
  int fixed_rows_ = 0, fixed_cols_ = 0;
  std::vector<Cell> cells_;  // row-major, rows_ x cols_
  std::vector<Column> columns_;
  std::vector<RowInfo> row_info_;
  int row_height_twips_ = 300;
  bool sort_on_caption_click_ = false;
  int row_ = 0, col_ = 0, row_sel_ = 0, col_sel_ = 0;
  int top_row_ = 0;
  bool editor_open_ = false;
  bool edit_typed_ = false;
  std::string edit_text_;
  bool redraw_ = true;
  bool pending_layout_ = false;
  Listener listener_;
};

}  // namespace ryvale::editing
