#include "views/grid_layout.h"

#include <algorithm>
#include <charconv>

#include "explorer/explorer_tree.h"

namespace ryvale::views {

using editing::GridModel;

void LayOutGrid(GridModel& g, const GridShape& shape, const std::vector<GridColumn>& columns,
                int grid_font_size) {
  g.Clear();
  const int cols = static_cast<int>(columns.size());
  g.SetFixedRows(0);
  g.SetFixedCols(0);
  g.SetCols(cols);
  g.SetRows(shape.rows);
  g.SetFixedCols(shape.fixed_cols);
  g.SetFixedRows(shape.fixed_rows);
  g.SetRowHeightTwips(editing::ScaledTwips(300, grid_font_size));
  for (int r = 0; r < shape.rows; ++r) g.SetRowHidden(r, r < editing::GridMetaRow::Caption);
  for (int c = 0; c < cols; ++c) {
    const GridColumn& col = columns[c];
    g.SetColWidth(c,
                  col.base_width <= 0 ? 0 : editing::ScaledTwips(col.base_width, grid_font_size));
    g.SetColAlignment(c, col.alignment.value_or(editing::GridAlign::kGeneral));
    g.SetMergeCol(c, col.merge);
    g.SetColumnMeta(c, col.field, col.type, col.max_bytes, col.format, col.caption);
    g.SetColKey(c, col.key);
    g.SetColComboList(c, "");
  }
  g.SetSortOnCaptionClick(shape.sort_on_caption_click);
}

SchemaSizes SizesFor(std::string_view schema_version) {
  SchemaSizes s;
  s.name_bytes = schema_version <= std::string_view("2009/01/01") ? "20" : "30";
  s.wide_prefecture = schema_version > std::string_view("2008/01/01");
  s.prefecture_bytes = s.wide_prefecture ? "12" : "6";
  return s;
}

GridPosition RememberPosition(const GridModel& g) {
  return {g.Row(), g.Col(), g.RowSel(), g.ColSel(), g.TopRow()};
}

void RestorePosition(GridModel& g, const GridPosition& pos, bool keep) {
  if (!keep) {
    if (g.Cols() > g.FixedCols()) g.SetCol(g.FixedCols());
    if (g.Rows() > g.FixedRows()) g.SetRow(g.FixedRows());
    return;
  }
  // A value the redrawn grid no longer has is skipped, the others still apply.
  const auto row_ok = [&](int r) { return r >= 0 && r < g.Rows(); };
  const auto col_ok = [&](int c) { return c >= 0 && c < g.Cols(); };
  if (row_ok(pos.row)) g.SetRow(pos.row);
  if (col_ok(pos.col)) g.SetCol(pos.col);
  if (row_ok(pos.row_sel)) g.SetRowSel(pos.row_sel);
  if (col_ok(pos.col_sel)) g.SetColSel(pos.col_sel);
  if (row_ok(pos.top_row)) g.SetTopRow(pos.top_row);
}

uint32_t HeatBandColor(int heat) {
  return heat % 2 == 0 ? editing::GridColor::kBandEven : editing::GridColor::kWindowBackground;
}

std::optional<uint32_t> RollCallColor(std::string_view text) {
  if (text == "出場") return ViewColor::kPresent;
  if (text == "欠場") return ViewColor::kAbsent;
  return std::nullopt;
}

int LeadingNumber(std::string_view text) {
  int value = 0;
  size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000) {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  return value;
}

int32_t NodeRecordId(std::string_view node_key) {
  const std::optional<int64_t> id = explorer::RecordId(node_key);
  return id ? static_cast<int32_t>(*id) : 0;
}

}  // namespace ryvale::views

#include "core/database.h"
#include "core/round_marks.h"

namespace ryvale::views {

ReadSnapshot::ReadSnapshot(Database& db) : db_(db) {
  if (db_.InTransaction()) return;
  db_.ExecScript("BEGIN DEFERRED");
  own_ = true;
}

ReadSnapshot::~ReadSnapshot() {
  if (!own_ || !db_.InTransaction()) return;
  try {
    round_marks::CommitBegun(db_);
  } catch (const std::exception&) {
    try {
      db_.ExecScript("ROLLBACK");
    } catch (const std::exception&) {
    }
  }
}

}  // namespace ryvale::views
