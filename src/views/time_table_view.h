#pragma once
// The time-table view (view digit 6): every round of the events under one of the three
// time-table nodes, one per row in running order (timed rounds first), with the date, start and
// call time edited in place and a marker coloured by the round's progress. One counter row of
// [マスタ_タイムテーブル更新回数] per node guards the edits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/saver_registry.h"
#include "views/view_context.h"

namespace ryvale::views {

namespace timetable_col {
inline constexpr int kId = 0;
inline constexpr int kRound = 1;
inline constexpr int kMarker = 2;
inline constexpr int kDivision = 3;
inline constexpr int kEvent = 4;
inline constexpr int kHeats = 6;
inline constexpr int kQualify = 7;
inline constexpr int kDate = 8;
inline constexpr int kStart = 9;
inline constexpr int kCall = 10;
inline constexpr int kCount = 11;
}  // namespace timetable_col

// Marker colours, 0xBBGGRR.
namespace TimeTableColor {
inline constexpr uint32_t kGrey = 0xC8D0D4;
inline constexpr uint32_t kLightBlue = 0xFFC0C0;
inline constexpr uint32_t kLightGreen = 0x80FF80;
inline constexpr uint32_t kLightYellow = 0x80FFFF;
}  // namespace TimeTableColor

// The marker of a track round from its heat status digits ([状況]); nullopt leaves it bare.
std::optional<uint32_t> TrackMarker(std::string_view heat_status);
// The marker of a field event from [記録済状況].
std::optional<uint32_t> FieldMarker(std::optional<int64_t> recorded_status);

// The days offered in the date column, "MM/DD", from 期日1 and 期日2 ("YYYY/MM/DD", trimmed):
// from the first towards the second, both included, ten at most. A text that is no date gives
// no day.
std::vector<std::string> MeetDays(std::string_view first, std::string_view second);
// The date column's choice list: " |" and a bar before each day.
std::string DateChoiceList(std::string_view first, std::string_view second);

// The statement of a node: the named query, the node's filter and the running order.
std::string TimeTableSql(const Database& db, std::string_view node_key);

class TimeTableView {
 public:
  explicit TimeTableView(ViewContext& ctx) : ctx_(ctx) {}

  // Frm0000.Redraw_TimeTable for the node key ("C6000001" ...).
  void Redraw_TimeTable(const std::string& node_key, bool keep_position);
  void Redraw_TimeTable_SetGrid();
  // Frm0000.Update_TimeTable: one transaction for the block. A typed date or time that is none
  // is refused with a message and the stored value is shown again.
  bool Update_TimeTable(editing::GridEditor& editor, const editing::SaveBlock& block);

  // The event and round of a data row (for the event dialog a double-click opens); nullopt on
  // a row without an event.
  struct RowEvent {
    int64_t event_id;
    int round;
  };
  std::optional<RowEvent> EventOfRow(int row) const;

 private:
  ViewContext& ctx_;
  std::string node_key_;
};

}  // namespace ryvale::views
