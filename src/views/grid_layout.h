#pragma once
// The layout convention every main-window grid shares: the hidden metadata rows, widths scaled
// to the grid font, one row height, keys, alignment and merge flags from one column table; the
// byte limits that depend on the file's schema date; the cursor kept across a redraw; the heat
// stripes and roll-call colours of the entry and result grids.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/grid_model.h"

namespace ryvale::views {

struct GridColumn {
  std::string key;
  std::string field;
  std::string type;
  std::string max_bytes;
  std::string format;
  std::string caption;
  int base_width = 0;            // twips at grid font size 9
  std::optional<int> alignment;  // nullopt: the grid's own
  bool merge = false;
};

struct GridShape {
  int fixed_rows = editing::GridMetaRow::Count;
  int fixed_cols = 0;
  int rows = editing::GridMetaRow::Count + 1;
  bool sort_on_caption_click = false;
};

// Clears the grid and lays it out from the table (Redraw stays as the caller set it).
void LayOutGrid(editing::GridModel& grid, const GridShape& shape,
                const std::vector<GridColumn>& columns, int grid_font_size);

// Byte limits and widths that grew with the schema date (compared as text; "" is oldest).
struct SchemaSizes {
  std::string name_bytes;        // names and affiliations: "20" up to 2009/01/01, else "30"
  std::string prefecture_bytes;  // "6" up to 2008/01/01, else "12"
  bool wide_prefecture = false;  // after 2008/01/01
};
SchemaSizes SizesFor(std::string_view schema_version);

// Row, Col, RowSel, ColSel and TopRow of a grid, remembered before a redraw.
struct GridPosition {
  int row = 0, col = 0, row_sel = 0, col_sel = 0, top_row = 0;
};
GridPosition RememberPosition(const editing::GridModel& grid);
// Sets each remembered value back that still lies inside the grid, in the order Row, Col,
// RowSel, ColSel, TopRow; keep false puts the cursor on the first data cell.
void RestorePosition(editing::GridModel& grid, const GridPosition& pos, bool keep);

// Background of the editable cells of heat h: the window colour for odd heats, grey for even.
uint32_t HeatBandColor(int heat);
// The roll-call cell's background: green for 出場, red for 欠場, else nullopt (the heat's band).
std::optional<uint32_t> RollCallColor(std::string_view text);
// The heat number a heat cell begins with ("3組" -> 3); 0 when it begins with no digit.
int LeadingNumber(std::string_view text);

// Colours of the competitor columns and of the roll call.
namespace ViewColor {
inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kPresent = 0xC0FFC0;
inline constexpr uint32_t kAbsent = 0xC0C0FF;
inline constexpr uint32_t kTitleGrey = 0x808080;
}  // namespace ViewColor

// The ID part of a node key as a number ("C1000123" -> 123); 0 when there is none.
int32_t NodeRecordId(std::string_view node_key);

}  // namespace ryvale::views

namespace ryvale {
class Database;
}

namespace ryvale::views {

// The reads of one drawing in one read transaction: one consistent picture of the file, and one
// round of file locking instead of one per statement. Only reads may run inside it (a write
// would have to upgrade the lock while other users wait for it); within a caller's transaction
// it does nothing.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(Database& db);
  ~ReadSnapshot();
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

 private:
  Database& db_;
  bool own_ = false;
};

}  // namespace ryvale::views
