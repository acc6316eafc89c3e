#pragma once
// The competitor-master view (view digit 1): the competitors of one master in vsgGrid(0), one
// per row in bib order, and a spare row for a new one. Bibs stay unique among the master's
// valid competitors: a row whose bib is missing or taken is stored invalid ([無効]) and drawn
// red, and becomes valid again when the competitor holding its number lets it go.

#include <cstdint>
#include <optional>

#include "editing/saver_registry.h"
#include "views/view_context.h"

namespace ryvale::views {

namespace competitor_col {
inline constexpr int kId = 0;
inline constexpr int kSelect = 1;
inline constexpr int kNumber = 2;
inline constexpr int kName = 3;
inline constexpr int kCount = 9;
}  // namespace competitor_col

class CompetitorMasterView {
 public:
  explicit CompetitorMasterView(ViewContext& ctx) : ctx_(ctx) {}

  // Frm0000.Redraw_Competitor for the master of the node key.
  void Redraw_Competitor(const std::string& node_key, bool keep_position);
  void Redraw_Competitor_SetGrid();
  // Frm0000.Update_Competitor: one transaction for the block.
  bool Update_Competitor(editing::GridEditor& editor, const editing::SaveBlock& block);

 private:
  ViewContext& ctx_;
};

}  // namespace ryvale::views

namespace ryvale::views {

// A valid competitor of `master` let bib go (deleted, renumbered or cleared): the first
// competitor of the master waiting for it (invalid, lowest ID), if no valid one holds it, is
// made valid. Returns its ID.
std::optional<int64_t> ReleaseBib(Database& db, int64_t master, int64_t bib, int64_t except_id);

}  // namespace ryvale::views
