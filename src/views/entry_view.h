#pragma once
// The entry view (view digit 2): for the event of the node, one round tab per round that has
// heats and lanes, and the tab "K9" (県出場＋) of the prefecture-meet list for every event that
// is not run on the road; below them the grid of the selected tab and the event's kind.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "views/individual_entry_grid.h"
#include "views/relay_entry_grid.h"
#include "views/view_context.h"

namespace ryvale::views {

// What the view reads of the event's row of [マスタ_実施競技].
struct EntryEventRow {
  int16_t kind = 0;
  int32_t master_id = 0;
  std::array<int, 3> heats{};
  std::array<int, 3> lanes{};
  int32_t time_display = 0;
  std::array<std::optional<std::string>, 3> round_names;
  std::array<std::optional<int64_t>, 2> by_place;  // 通過着0, 通過着1
  std::array<std::optional<int64_t>, 2> by_time;   // 通過プラス0, 通過プラス1
};

// The caption of round 0, 1 or 2: its name (ラウンド① .. when empty), and for rounds 0 and 1
// that are not B finals the qualification "[3着+2]" when either count is above 0.
std::string RoundTabCaption(int round, const std::optional<std::string>& name,
                            std::optional<int64_t> by_place, std::optional<int64_t> by_time);
// The tabs "K0".."K2" of an event's rounds that have heats and lanes, with their captions; for
// the event rows of the entry and the track result views alike.
template <typename EventRow>
void AddRoundTabs(RoundTabs& tabs, const EventRow& ev) {
  for (int r = 0; r < 3; ++r) {
    if (ev.heats[r] * ev.lanes[r] <= 0) continue;
    tabs.emplace_back("K" + std::to_string(r),
                      RoundTabCaption(r, ev.round_names[r], r < 2 ? ev.by_place[r] : std::nullopt,
                                      r < 2 ? ev.by_time[r] : std::nullopt));
  }
}
// The tabs of an event, in strip order.
RoundTabs EntryRoundTabs(const EntryEventRow& event);

class EntryView {
 public:
  EntryView(ViewContext& ctx, IndividualEntryGrid& individual, RelayEntryGrid& relay)
      : ctx_(ctx), individual_(individual), relay_(relay) {}

  // Frm0000.Redraw_Entry. keep_tab: the tab shown stays selected when the event still has it.
  void Redraw_Entry(const std::string& node_key, bool keep_position, bool keep_tab = false);
  // The grid of the selected tab (a round-tab click): routine 0 round grid, 2 pool of round 9,
  // 1 and 3 their relay counterparts.
  void DrawGrid(int routine, bool keep_position);

 private:
  ViewContext& ctx_;
  IndividualEntryGrid& individual_;
  RelayEntryGrid& relay_;
};

}  // namespace ryvale::views
