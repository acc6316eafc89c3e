#pragma once
// How far each heat of a track round has got (photo-finish results received, recorded, entries
// done), read from the round's [状況] digits, and the colours the main window shows for it: one
// cell per heat in the heat column and the title above the grids. The states are decided here;
// only HeatCellColor and TitleColor know colours.

#include <cstdint>
#include <string_view>
#include <vector>

#include "views/view_context.h"

namespace ryvale::views {

// HeatStatusFlag bits of a [状況] digit.
namespace HeatStatusFlag {
inline constexpr int kReceived = 1;
inline constexpr int kRecorded = 2;
inline constexpr int kEntryDone = 4;
}  // namespace HeatStatusFlag

// The state a digit shows: Recorded wins over Received, Received over EntryDone.
enum class HeatState { kNone, kEntryDone, kReceived, kRecorded };
HeatState HeatStateOf(int digit);

// The title: grey until every heat is recorded (track) or the event is (field).
enum class TitleState { kPending, kComplete, kReceived, kEntryDone };

struct RoundStatus {
  std::vector<HeatState> heats;  // heat 1 first; empty when there is no row or no digit
  // Every heat recorded. A round without a status row or without digits has nothing recorded.
  bool Complete() const;
};
// The [状況] of the event's round (the first row when several exist).
RoundStatus ReadRoundStatus(Database& db, int32_t event_id, int round);
// One state per character of a [状況] text; a character that is no digit counts as 0.
RoundStatus ParseRoundStatus(std::string_view flags);

// 0xBBGGRR of a heat cell and of the title.
uint32_t HeatCellColor(HeatState state);
uint32_t TitleColor(TitleState state);
// The title state of a field event's single [記録済状況] digit.
TitleState FieldTitleState(int digit);

// The grid row of heat i's first cell (1-based) when the data rows are shared out evenly over
// the heats (half rounds to even); heats must be above 0.
int HeatFirstRow(int fixed_rows, int data_rows, int heats, int heat);

// Frm0000.Redraw_GroupStatus for the track result grids: the title and the first cell of each
// heat in column `col` of vsgGrid(0).
void PaintRoundStatus(ViewContext& ctx, int32_t event_id, int round, int col);
// Frm0000.Redraw_GroupStatus2: the title alone (overall-ranking tabs).
void Redraw_GroupStatus2(ViewContext& ctx, int32_t event_id, int round);

// Frm0000.Redraw_GroupStatus_Field: the title by the field event's [記録済状況].
void Redraw_GroupStatus_Field(ViewContext& ctx, int32_t event_id);
// Frm0000.Redraw_GroupStatus_Current: whatever the view on screen shows, after a status changed.
// An overall-ranking tab gets its title only: its rows are not grouped by heat.
void Redraw_GroupStatus_Current(ViewContext& ctx);

}  // namespace ryvale::views
