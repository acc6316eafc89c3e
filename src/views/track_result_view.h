#pragma once
// The track result view (view digit 4): for the event of the node, one result tab per round
// that has heats and lanes ("K0".."K2") and one overall-ranking tab per such round ("S0".."S2").
// A result tab shows every heat of the round as a band of rows in vsgGrid(0), with the heat/lane
// checker beside it and, for individual events with wind measured, the wind per heat in
// vsgGrid(1); an overall tab ranks the round afresh and lists it by ranking group and rank.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "editing/grid_model.h"
#include "views/grid_layout.h"
#include "views/track_result_save_athletes.h"
#include "views/view_context.h"

namespace ryvale::views {

// Columns of the individual result grid (relay: see relay_result_col).
namespace result_col {
inline constexpr int kId = 0;
inline constexpr int kGroup = 1;
inline constexpr int kKumi = 3;
inline constexpr int kChaku = 4;
inline constexpr int kNumber = 5;
inline constexpr int kLane = 6;
inline constexpr int kRec = 7;
inline constexpr int kStatus = 8;
inline constexpr int kRec2 = 10;
inline constexpr int kCount = 15;
}  // namespace result_col

namespace relay_result_col {
inline constexpr int kKumi = 3;
inline constexpr int kLane = 5;
inline constexpr int kRec = 6;
inline constexpr int kStatus = 7;
inline constexpr int kRec2 = 9;
inline constexpr int kCount = 12;
}  // namespace relay_result_col

namespace wind_col {
inline constexpr int kId = 0;
inline constexpr int kKumi = 1;
inline constexpr int kWind = 2;
}  // namespace wind_col

// The two time formats of a round: the time and the detailed time.
struct TimeFormats {
  std::string record;
  std::string detail;
  bool operator==(const TimeFormats&) const = default;
};
// By time display (0 seconds, 1 minutes, 3 road) and timing unit (0 hundredths, 1 tenths);
// relays have no road form.
TimeFormats TrackTimeFormats(bool relay, int time_display, int unit);
// A stored time as a time column of that format shows it: the seconds display counts minutes as
// seconds (1:40.00 shows 100.00), with `digits` fraction digits; Null shows empty.
std::string ShownTime(std::optional<int64_t> stored, int time_display, int digits,
                      const std::string& format);
// The digits the time and the detailed time columns take: a time shown with minutes takes one
// more for its hours.
struct TimeDigits {
  int record;
  int detail;
};
TimeDigits TrackTimeDigits(bool relay, int time_display);

// The column tables of the four track layouts.
std::vector<GridColumn> TrackResultColumns(bool relay, bool road);
std::vector<GridColumn> OverallRankingColumns(bool relay);
std::vector<GridColumn> WindColumns();

// What the view reads of the event's row of [マスタ_実施競技].
struct TrackEventRow {
  int16_t kind = 0;
  int32_t master_id = 0;
  bool wind = false;
  int32_t time_display = 0;
  std::array<int, 3> heats{};
  std::array<int, 3> lanes{};
  std::array<int32_t, 3> units{};
  std::array<std::optional<std::string>, 3> round_names;
  std::array<std::optional<int64_t>, 2> by_place;
  std::array<std::optional<int64_t>, 2> by_time;
};
// The tabs of the strip: result tabs first, then overall tabs; groups[r] is the number of
// distinct ranking groups of round r.
RoundTabs TrackRoundTabs(const TrackEventRow& ev, const std::array<int, 3>& groups);
// "(部門別)" for road events and rounds of two or more ranking groups, else "(TR総合)".
std::string OverallTabSuffix(int32_t time_display, int ranking_groups);

class TrackResultView {
 public:
  explicit TrackResultView(ViewContext& ctx) : ctx_(ctx) {}

  // Frm0000.Redraw_TrackRec. keep_tab: the tab shown stays selected when the event still has it.
  void Redraw_TrackRec(const std::string& node_key, bool keep_position, bool keep_tab = false);
  // The grid of the selected tab: routine 0 individual, 1 relay.
  void DrawGrid(int routine, bool keep_position);
  void Redraw_TRecGrid0(bool keep_position);
  void Redraw_TRecGrid1(bool keep_position);
  void Redraw_SogoGrid0(bool keep_position);
  void Redraw_SogoGrid1(bool keep_position);
  void Redraw_TRecGridW(bool keep_position);

  // The checker grid (vsgChecker) and the state of the event shown.
  editing::GridModel& checker() { return checker_; }
  bool CurrentWindMeasured() const { return wind_; }
  const std::array<int32_t, 3>& RoundUnits() const { return units_; }
  int32_t CurrentUnit() const { return unit_; }
  // The heat-lane list the last result grid handed to the checker.
  const std::string& CheckerLaneList() const { return lane_list_; }

  // The savers of the result grid (Frm0000.Update_TRec0 individual, Update_TRec1 relay) and of
  // the wind per heat (Frm0000.Update_TRecW). A refused value or a bib that no slot of the
  // row's heat holds is reported once the block is stored.
  bool Update_TRec0(editing::GridEditor& e, const editing::SaveBlock& b);
  bool Update_TRec1(editing::GridEditor& e, const editing::SaveBlock& b);
  bool Update_TRecW(editing::GridEditor& e, const editing::SaveBlock& b);
  // A click on the checker row `row` (button 2 is the right one): puts the slot's lane into the
  // first row of its heat without a lane, or takes it out of the first row holding it when the
  // slot is marked, and saves that row. Checks the update counter first, like any edit.
  void vsgChecker_MouseDown(int button, int row);

 private:
  void DrawHeats(bool relay, bool keep_position);
  void DrawOverall(bool relay, bool keep_position);
  void SetGrid(bool relay);
  void SetOverallGrid(bool relay);
  int TabRoundNumber() const;
  bool SaveResults(editing::GridEditor& e, const editing::SaveBlock& b, bool relay);

  ViewContext& ctx_;
  editing::GridModel checker_;
  bool wind_ = false;
  std::array<int32_t, 3> units_{};
  int32_t unit_ = 0;
  std::string lane_list_;
  // The (event, round) pairs whose overall tab has told that the target group shuts everybody
  // out, while that lasts.
  std::set<std::pair<int32_t, int>> told_;
  // By (event, round, heat): the athletes a save took off every row of their heat, with the
  // status, hidden place and remark they come back with. The file keeps them where it can
  // (ReadHeldAside), for every view, operator and later opening; a file made before it could
  // keeps them here, until the view is drawn anew.
  using HeatKey = std::tuple<int64_t, int, int64_t>;
  AwayFromHeat HeldAside(Database& db, const HeatKey& heat);
  void KeepAside(Database& db, const HeatKey& heat, const AwayFromHeat& away);
  std::map<HeatKey, AwayFromHeat> away_;
};

}  // namespace ryvale::views
