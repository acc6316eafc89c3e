#pragma once
// The meet-record master view (view digit 7): the standing records of one master, one per row in
// the order they were created, and a blank row for a new one. The record column shows each mark
// in a format chosen by the event's time display and the master's timing unit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editing/saver_registry.h"
#include "views/view_context.h"

namespace ryvale::views {

namespace gamerec_col {
inline constexpr int kId = 0;
inline constexpr int kSelect = 1;
inline constexpr int kKind = 2;
inline constexpr int kDivision = 3;
inline constexpr int kEvent = 4;
inline constexpr int kRecord = 5;
inline constexpr int kCount = 14;
}  // namespace gamerec_col

// The display kind of a field event's records: a mark in centimetres, shown in metres ("7.85")
// and typed so whatever the master's unit.
inline constexpr std::string_view kFieldMarkKind = "F";
// The display pattern of a record: display kind text ("0", "1", "3", kFieldMarkKind, other), the
// master's unit (0 hundredths, 1 tenths) and the record's value.
std::string RecordFormat(std::string_view kind, int unit, int64_t value);
// The record as the grid shows it; "" for an empty record.
std::string FormatRecord(std::string_view digits, std::string_view kind, int unit);
// The digits to store for a typed record. A time or distance (display kind "0", "1", or none
// yet) typed with a decimal point and fewer decimals than the unit keeps its meaning: "10.3" is
// 1030 in hundredths, 103 in tenths. Other input is its digits as typed ("10.34" -> 1034); ""
// when no digit was typed.
std::string RecordDigits(std::string_view typed, std::string_view kind, int unit);
// The message refusing a time typed with more decimals than the master's unit holds (10.34 in
// tenths would be stored as 1:03.4); nullopt when it fits.
std::optional<std::string> FinerThanUnit(std::string_view typed, int unit);

class MeetRecordView {
 public:
  explicit MeetRecordView(ViewContext& ctx) : ctx_(ctx) {}

  // Frm0000.Redraw_GameRec for the master of the node key ("C7000012").
  void Redraw_GameRec(const std::string& node_key, bool keep_position);
  void Redraw_GameRec_SetGrid();
  // Frm0000.Update_GameRec: one transaction for the block; new records take the ID SQLite gives.
  // A time of a timed event of the meet typed finer than the master's unit is refused with a
  // message, and the stored record is shown again.
  bool Update_GameRec(editing::GridEditor& editor, const editing::SaveBlock& block);

  // CurrentUnit: the timing unit of the master drawn last.
  int CurrentUnit() const { return unit_; }

 private:
  ViewContext& ctx_;
  int unit_ = 0;
};

}  // namespace ryvale::views
