#pragma once
// The field result view (view digit 5): every result row of a field event in vsgGrid(0), one
// row per trial-order slot of [マスタ_フィールド] plus an empty row for a new entrant, in trial
// order (tab "F0") or ranking order (tab "F1"); and its saver Update_Field, which takes a mark
// typed together with its wind, a status typed in place of a mark, and a bib looked up in the
// event's competitor master.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editing/saver_registry.h"
#include "views/grid_layout.h"
#include "views/view_context.h"

namespace ryvale::views {

// Positions of the keyed columns of the current field layout; -1 where the layout has none.
// Without wind REC2 and WIND2 name the mark and status columns, so a reader of the official
// mark reads the mark.
struct FieldGridColumns {
  int NUMBER = -1, NAME = -1, NAMEKN = -1, GRADE = -1, TEAM = -1, TEAMKN = -1, COUNTRY = -1;
  int REC = -1, WIND = -1, SK = -1, BIKO = -1, CHAKU = -1, REC2 = -1, WIND2 = -1, SUMSEC = -1;
  bool operator==(const FieldGridColumns&) const = default;
};

namespace field_col {
inline constexpr int kId = 0;
inline constexpr int kOutMst = 1;
inline constexpr int kSelect = 2;
inline constexpr int kShigi = 3;
}  // namespace field_col

FieldGridColumns FieldColumnPositions(bool wind, bool kana);
// The column table of a variant in column order; the schema date widens names and prefecture
// and makes the ranking group editable from "2007/01/02" on.
std::vector<GridColumn> FieldResultColumns(bool wind, int32_t time_display, bool kana,
                                           std::string_view schema_version);

// Mark "###0" for a points event (time display 2), else metres "#0m00"; wind in tenths.
std::string FieldMarkFormat(int32_t time_display);
inline constexpr const char* kFieldWindFormat = "+0\\.0;-0\\.0;0\\.0";

// The event's rows in ranking order: by group, mark (highest first, rows without one after),
// provisional rank, then status display order, rows without status, empty slots; trial order
// last; a file without ranking groups reads as one group. One bound parameter: the event.
std::string FieldRankingOrderSql(const Database& db);

// A mark cell's text cut at its wind: the first half-width "+" (or, failing that, "-") at the
// second character or later starts the wind part.
struct MarkAndWind {
  std::string mark;
  std::string wind;
  bool operator==(const MarkAndWind&) const = default;
};
MarkAndWind SplitMarkWind(std::string_view text);

class FieldResultView {
 public:
  explicit FieldResultView(ViewContext& ctx) : ctx_(ctx) {}

  // Frm0000.Redraw_Field: sort 0 trial order, 1 ranking order.
  void Redraw_Field(const std::string& node_key, int sort, bool keep_position, bool kana);
  void Redraw_Field_SetGrid(bool wind, int32_t time_display, bool kana);

  // The saver; the block is one transaction.
  bool Update_Field(editing::GridEditor& editor, const editing::SaveBlock& block);

  const FieldGridColumns& Columns() const { return cols_; }
  bool CurrentWindMeasured() const { return wind_; }

 private:
  bool SaveBlock(editing::GridEditor& editor, const editing::SaveBlock& block);

  ViewContext& ctx_;
  FieldGridColumns cols_;
  bool wind_ = false;
};

}  // namespace ryvale::views
