// The result tabs of the track result view: the heats of one round in vsgGrid(0).

#include <algorithm>

#include "core/error_handling.h"
#include "core/master_propagation.h"
#include "core/named_queries.h"
#include "core/result_values.h"
#include "editing/cell_values.h"
#include "views/grid_support.h"
#include "views/heat_checker.h"
#include "views/heat_status.h"
#include "views/track_result_view.h"

namespace ryvale::views {
namespace {

using editing::GridModel;

}  // namespace

void TrackResultView::SetGrid(bool relay) {
  TracedVoid(relay ? "Frm0000.Redraw_TRecGrid1_SetGrid" : "Frm0000.Redraw_TRecGrid0_SetGrid", [&] {
    LayOutViewGrid(ctx_, 4, TrackResultColumns(relay, ctx_.globals.CurrentTimeDisplay == 3),
                   relay ? relay_result_col::kStatus : result_col::kStatus, kStatusChoices);
  });
}

void TrackResultView::Redraw_TRecGrid0(bool keep) { DrawHeats(false, keep); }
void TrackResultView::Redraw_TRecGrid1(bool keep) { DrawHeats(true, keep); }

void TrackResultView::DrawHeats(bool relay, bool keep) {
  TracedVoid(relay ? "Frm0000.Redraw_TRecGrid1" : "Frm0000.Redraw_TRecGrid0", [&] {
    editing::GridEditor& e = ctx_.editor;
    ViewWindow& w = ctx_.window;
    GridModel& g = e.vsgGrid(0);
    const ViewGlobals& v = ctx_.globals;
    if (relay) w.ShowControl("fraGrid1", false);
    if (ctx_.window.SelectedTabKey().rfind("S", 0) == 0) {
      w.ShowControl("fraGrid1", false);
      DrawOverall(relay, keep);
      return;
    }
    e.UndoStackClear();
    const int round = TabRoundNumber();
    const std::string& key = e.view.CurrentNodeKey;
    const int32_t event_id = NodeRecordId(key);
    if (!Mod0130::Lock_Set(ctx_.db, key, Mod0130::kEventCounterTable,
                           Mod0130::ResultCounterColumn(round), ctx_.lock)) {
      return;
    }
    if (!relay && !e.DrawingAfterRefusal()) {
      Mod0190::EntryCmptUpdate(ctx_.db, event_id, static_cast<int16_t>(round), v.CurrentMasterId,
                               v.CurrentEventKind);
    }
    unit_ = units_[round];
    const GridPosition pos = RememberPosition(g);
    SetGrid(relay);
    g.SetRedraw(false);
    RedrawOn on{g};
    const HeatRows rows = SizeToHeats(g, v, round);
    const int first = rows.first;
    const TimeFormats formats = TrackTimeFormats(relay, v.CurrentTimeDisplay, unit_);
    const int rec = relay ? relay_result_col::kRec : result_col::kRec;
    const int rec2 = relay ? relay_result_col::kRec2 : result_col::kRec2;
    g.SetTextMatrix(editing::GridMetaRow::Format, rec, formats.record);
    g.SetTextMatrix(editing::GridMetaRow::Format, rec2, formats.detail);
    const TimeDigits digits = TrackTimeDigits(relay, v.CurrentTimeDisplay);
    g.SetTextMatrix(editing::GridMetaRow::MaxBytes, rec, std::to_string(digits.record));
    g.SetTextMatrix(editing::GridMetaRow::MaxBytes, rec2, std::to_string(digits.detail));

    const std::string columns =
        relay ? "[ID], [集計部門], [組], [着順], [レーン], [記録], [失格棄権], [備考], [記録詳細],"
                " [チーム名], [都道府県]"
              : "[ID], [集計部門], [組], [着順], [ナンバー], [レーン], [記録], [失格棄権], [備考],"
                " [記録詳細], [競技者名], [学年], [所属], [都道府県]";
    Statement st = ctx_.db.Prepare(
        "SELECT " + columns + " FROM (" +
        Mod0200::QuerySql(relay ? "トラック記録抽出リレー" : "トラック記録抽出個人") +
        ") WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [組], [画面表示順]");
    st.BindAll(event_id, round);

    lane_list_.clear();
    PaintHeatBands(g, rows);
    const int lane_at = relay ? 4 : 5;
    const int rec_at = lane_at + 1;
    const int rec2_at = rec_at + 3;
    std::string line;
    for (int r = first; st.Step(); ++r) {
      // A round holding more result rows than its heats and lanes still shows them all.
      if (r >= g.Rows()) g.SetRows(r + 1);
      lane_list_ += CheckerLaneItem(st.OptInt64(2), st.OptInt64(lane_at));
      line = st.Text(0);
      line += '\t';
      line += st.Text(1);
      line += "\t\t";
      if (!st.IsNull(2)) line += st.Text(2) + "組";
      for (int c = 3; c < st.ColumnCount(); ++c) {
        line += '\t';
        if (c == 3) {
          // A row with a status is placed nowhere: the place it keeps is for taking back.
          line += ShownPlace(st.Text(c), st.Text(rec_at + 1));
        } else if (c == rec_at) {
          line += ShownTime(st.OptInt64(c), v.CurrentTimeDisplay, 2 - unit_, formats.record);
        } else if (c == rec2_at) {
          line += ShownTime(st.OptInt64(c), v.CurrentTimeDisplay, 3 - unit_, formats.detail);
        } else {
          line += st.Text(c);
        }
      }
      g.SetRowText(r, 0, line);
    }
    PaintRoundStatus(ctx_, event_id, round, relay ? relay_result_col::kKumi : result_col::kKumi);
    if (g.Rows() > first) RestorePosition(g, pos, keep);
    if (!relay && wind_) {
      Redraw_TRecGridW(keep);
    } else {
      w.ShowControl("fraGrid1", false);
    }
    Redraw_Checker(ctx_, checker_, relay ? 1 : 0, round, lane_list_);
    w.ShowControl("vsgChecker", true);
    e.view.CheckerVisible = true;
    w.SizeControls();
  });
}

}  // namespace ryvale::views
