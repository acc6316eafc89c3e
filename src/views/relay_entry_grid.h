#pragma once
// The relay entries of an event: on the round tabs K0..K2 one team row per heat and lane slot in
// vsgGrid(0), whose hidden columns carry the team's eight members, and beside it the member grid
// vsgGrid(1) of the current team with the running-order buttons (Redraw_EntryGrid1); on tab K9
// the free list of teams going on to the prefectural meet (Redraw_EntryGrid3). Savers:
// Update_Entry1 (team rows), Update_Entry2 (member rows), Update_Entry4 (the list).

#include <cstdint>
#include <string>
#include <string_view>

#include "editing/saver_registry.h"
#include "views/view_context.h"

namespace ryvale::views {

// Columns of the team grid.
namespace relay_col {
inline constexpr int kId = 0;
inline constexpr int kOutMst1 = 2;   // member n at kOutMst1 + n - 1, and so on
inline constexpr int kNumber1 = 10;
inline constexpr int kName1 = 18;
inline constexpr int kGrade1 = 26;
inline constexpr int kOrder1 = 34;
inline constexpr int kNameKana1 = 42;
inline constexpr int kSelect = 50;  // OrderCheckMark
inline constexpr int kKumi = 51;
inline constexpr int kLane = 52;
inline constexpr int kTeam = 53;
inline constexpr int kTeamKana = 54;
inline constexpr int kCountry = 55;
inline constexpr int kRollCall = 56;
inline constexpr int kSumSec = 57;
inline constexpr int kCount = 58;
}  // namespace relay_col

// Columns of the member grid; member n on row n + 4.
namespace member_col {
inline constexpr int kId = 0;
inline constexpr int kOutMst = 1;
inline constexpr int kSelect = 2;
inline constexpr int kOrder = 3;
inline constexpr int kNumber = 4;
inline constexpr int kName = 5;
inline constexpr int kNameKana = 6;
inline constexpr int kGrade = 7;
inline constexpr int kCount = 8;
inline constexpr int kFirstRunnerRow = 5;
inline constexpr int kRows = 13;
}  // namespace member_col

// Columns of the round-9 team list.
namespace relay_pool_col {
inline constexpr int kId = 0;
inline constexpr int kKumi = 1;
inline constexpr int kLane = 2;
inline constexpr int kSelect = 3;
inline constexpr int kJun = 4;
inline constexpr int kTeam = 5;
inline constexpr int kTeamKana = 6;
inline constexpr int kCountry = 7;
inline constexpr int kCount = 8;
}  // namespace relay_pool_col

// The team's running orders joined in member order: "" when none is set, "○" when they are
// exactly the four legs 1, 2, 3 and 4, "×" otherwise.
std::string OrderCheckMark(std::string_view joined_orders);

// Frm0000.GrdFindFirstRow: the first row at or below start_row whose cell in col equals text
// exactly, or -1.
int GrdFindFirstRow(const editing::GridModel& grid, std::string_view text, int col, int start_row);

// The lowest leg 1..4 no runner row of the member grid holds (a cell counts by the number its
// text begins with), or 0 when all four are held.
int NextFreeOrder(const editing::GridModel& members);

class RelayEntryGrid {
 public:
  explicit RelayEntryGrid(ViewContext& ctx) : ctx_(ctx) {}

  void Redraw_EntryGrid1(bool keep_position);
  void Redraw_EntryGrid1_SetGrid1();
  void Redraw_EntryGrid1_SetGrid2();
  // The members of the team in the current row of the team grid into the member grid.
  void Disp_Order();
  void Redraw_EntryGrid3(bool keep_position);
  void Redraw_EntryGrid3_SetGrid();

  // The running-order buttons: ">" of runner index 0..7, the number buttons 0..4 ("" and 1..4)
  // and "走順クリア". Each checks the round's update counter first.
  void cmdOrderIn_Click(int index);
  void cmdOrderNo_Click(int index);
  void cmdOrderClear_Click();

  // Savers; each call is one transaction.
  bool Update_Entry1(editing::GridEditor& editor, const editing::SaveBlock& block);
  bool Update_Entry2(editing::GridEditor& editor, const editing::SaveBlock& block);
  bool Update_Entry4(editing::GridEditor& editor, const editing::SaveBlock& block);

 private:
  // Common frame of the buttons: counter checked, change made when it is unchanged.
  template <typename Change>
  void OrderButton(const char* name, Change&& change);
  ViewContext& ctx_;
};

}  // namespace ryvale::views
