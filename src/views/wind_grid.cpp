// The wind per heat of a round of an individual track event, in vsgGrid(1).

#include <algorithm>

#include "core/error_handling.h"
#include "editing/cell_values.h"
#include "views/grid_support.h"
#include "views/track_result_view.h"

namespace ryvale::views {

std::vector<GridColumn> WindColumns() {
  using editing::GridAlign::kCenterCenter;
  return {
      {"", "", "", "", "", "", 0, std::nullopt},
      {"KUMI", "組", "X", "2", "", "組", 600, kCenterCenter},
      {"WIND", "風", "N", "3", "+0\\.0;-0\\.0;0\\.0", "風", 600, kCenterCenter},
  };
}

void TrackResultView::Redraw_TRecGridW(bool keep) {
  TracedVoid("Frm0000.Redraw_TRecGridW", [&] {
    editing::GridEditor& e = ctx_.editor;
    editing::GridModel& g = e.vsgGrid(1);
    ctx_.window.SetSubGridTitle("風速");
    e.UndoStackClear();
    const int round = TabRoundNumber();
    const GridPosition pos = RememberPosition(g);
    LayOutGrid(g, GridShape{editing::GridMetaRow::Count, 2, editing::GridMetaRow::Count + 1, false},
               WindColumns(), GridFont());
    g.SetRedraw(false);
    const RedrawOn on{g};
    const int first = g.FixedRows();
    g.SetRows(first + std::max(0, ctx_.globals.RoundHeats[round]));
    Statement st = ctx_.db.Prepare(
        "SELECT [ID], [組], [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ?"
        " ORDER BY [組]");
    st.BindAll(NodeRecordId(e.view.CurrentNodeKey), round);
    for (int r = first; st.Step(); ++r) {
      // One row per stored heat, also when the table holds more heats than the round.
      if (r >= g.Rows()) g.SetRows(r + 1);
      g.SetRowText(r, 0,
                   st.Text(0) + "\t" + st.Text(1) + "組\t" +
                       editing::GetFormat(g, wind_col::kWind, st.Text(2)));
    }
    if (g.Rows() > first) RestorePosition(g, pos, keep);
    ctx_.window.ShowControl("fraGrid1", true);
  });
}

}  // namespace ryvale::views
