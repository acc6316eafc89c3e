#pragma once
// The individual entries of an event in vsgGrid(0): on the round tabs K0..K2 one row per heat
// and lane slot (Redraw_EntryGrid0), on tab K9 the free list of round 9, the prefecture-meet
// pool, with an empty row for a new entrant (Redraw_EntryGrid2); and their savers
// (Update_Entry0, Update_Entry3). A typed bib takes the competitor from the event's master
// through CmptLookup; a competitor typed in by hand is marked "×" ([マスタ外]) and shown red.

#include <cstdint>
#include <string>

#include "editing/saver_registry.h"
#include "views/view_context.h"

namespace ryvale::views {

// Columns of the round grid (tabs K0..K2).
namespace entry_col {
inline constexpr int kId = 0;
inline constexpr int kOutMst = 1;
inline constexpr int kSelect = 2;
inline constexpr int kKumi = 3;
inline constexpr int kLane = 4;
inline constexpr int kNumber = 5;
inline constexpr int kName = 6;
inline constexpr int kCountry = 11;
inline constexpr int kRollCall = 12;
inline constexpr int kSumSec = 13;
inline constexpr int kCount = 14;
}  // namespace entry_col

// Columns of the pool grid (tab K9).
namespace pool_col {
inline constexpr int kId = 0;
inline constexpr int kOutMst = 1;
inline constexpr int kKumi = 2;
inline constexpr int kLane = 3;
inline constexpr int kSelect = 4;
inline constexpr int kJun = 5;
inline constexpr int kNumber = 6;
inline constexpr int kName = 7;
inline constexpr int kCountry = 12;
inline constexpr int kCount = 13;
}  // namespace pool_col

class IndividualEntryGrid {
 public:
  explicit IndividualEntryGrid(ViewContext& ctx) : ctx_(ctx) {}

  // The round is the selected tab's ("K1" -> 1); the event is CurrentNodeKey's.
  void Redraw_EntryGrid0(bool keep_position);
  void Redraw_EntryGrid0_SetGrid();
  void Redraw_EntryGrid2(bool keep_position);
  void Redraw_EntryGrid2_SetGrid();

  // Savers; each block is one transaction.
  bool Update_Entry0(editing::GridEditor& editor, const editing::SaveBlock& block);
  bool Update_Entry3(editing::GridEditor& editor, const editing::SaveBlock& block);

 private:
  bool SaveBlock(editing::GridEditor& editor, const editing::SaveBlock& block, bool pool);
  ViewContext& ctx_;
};

// Frm0000.Redraw_GroupStatus: the first heat cell of every heat in `col` coloured by the heat's
// photo-finish status, and the title green once every heat is recorded (grey before).
void Redraw_GroupStatus(ViewContext& ctx, int32_t event_id, int round, int col);

}  // namespace ryvale::views
