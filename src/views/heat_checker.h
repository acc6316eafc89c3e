#pragma once
// The heat/lane checker beside a track result grid: one row per entry slot of the round (heat,
// lane, bib or team name), whose colour tells whether no result row, one, or two or more carry
// that heat and lane. The mark is the row's back colour and nothing else, as the checker clicks
// read it; CheckerMarkOf and CheckerMarkColor are the only translations between the two.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editing/grid_model.h"
#include "views/view_context.h"

namespace ryvale::views {

enum class CheckerMark { kOpen, kEntered, kDuplicate };

// Column keys of the checker.
namespace checker_col {
inline constexpr int kGroup = 0;
inline constexpr int kLane = 1;
inline constexpr int kNumber = 2;
}  // namespace checker_col

uint32_t CheckerMarkColor(CheckerMark mark, int heat);
CheckerMark CheckerMarkOf(std::optional<uint32_t> back_color);

// One item of CheckerLaneList: heat and lane as "00", joined by "." and ended by ","; a row
// without a lane gives "01.,".
std::string CheckerLaneItem(std::optional<int64_t> heat, std::optional<int64_t> lane);
// How often "hh.ll," occurs in the list, counted up to two.
CheckerMark MarkInList(std::string_view list, int heat, int lane);

// Frm0000.Redraw_Checker: rebuilds `checker` beside vsgGrid(0) from the slots of the round
// (kind 0 individual, 1 relay) and marks them from the list.
void Redraw_Checker(ViewContext& ctx, editing::GridModel& checker, int kind, int round,
                    const std::string& lane_list);

// Frm0000.CheckerOn / CheckerOff / CheckerSearch, for the savers of the result grids.
void CheckerOn(editing::GridModel& checker, std::string_view heat, std::string_view lane);
void CheckerOff(editing::GridModel& checker, const editing::GridModel& results,
                std::string_view heat, std::string_view lane);
// "" no result row carries heat and lane, the row number when one does, "NG" for two or more.
std::string CheckerSearch(const editing::GridModel& results, std::string_view heat,
                          std::string_view lane);

}  // namespace ryvale::views
