#pragma once
// The competitor-master view (view digit 1): the competitors of one master in vsgGrid(0), one
// per row in bib order, and a spare row for a new one. Bibs stay unique among the master's
// valid competitors: a row whose bib is missing or taken is stored invalid ([無効]) and drawn
// red, and becomes valid again when the competitor holding its number lets it go.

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
