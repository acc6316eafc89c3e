#pragma once
// The ground-condition view (view digit 8): the weather log of the meet, one observation per row
// in time order, and a blank row for a new one. Row 0 of [マスタ_タイムテーブル更新回数] guards
// the edits. An empty log first offers the bulk generation of rows (Frm4050).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editing/saver_registry.h"
#include "views/view_context.h"

namespace ryvale::views {

namespace condition_col {
inline constexpr int kId = 0;
inline constexpr int kMonth = 2;
inline constexpr int kDay = 3;
inline constexpr int kHour = 4;
inline constexpr int kMinute = 5;
inline constexpr int kTemperature = 7;
inline constexpr int kWindSpeed = 10;
inline constexpr int kCount = 12;
}  // namespace condition_col

// The message for a month, day, hour or minute out of its range; nullopt when the value fits
// (or is no such column). A day is checked against the month only when the month is known.
std::optional<std::string> ConditionTimeRefusal(std::string_view field, int64_t value,
                                                std::optional<int64_t> month);

class GroundConditionView {
 public:
  explicit GroundConditionView(ViewContext& ctx) : ctx_(ctx) {}

  // Frm4050 shown modally over the window while the log is empty; it may redraw this view.
  std::function<void()> ShowBulkDialog;

  // Frm0000.Redraw_Condition.
  void Redraw_Condition(bool keep_position);
  void Redraw_Condition_SetGrid();
  // Frm0000.Update_Condition: one transaction for the block. A month, day, hour or minute out of
  // range is refused with a message and the stored value is shown again.
  bool Update_Condition(editing::GridEditor& editor, const editing::SaveBlock& block);

 private:
  ViewContext& ctx_;
};

}  // namespace ryvale::views
