// The overall-ranking tabs of the track result view: a round ranked afresh and listed by ranking
// group and rank, banded by group.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/error_handling.h"
#include "core/master_propagation.h"
#include "core/named_queries.h"
#include "core/prompter.h"
#include "core/result_values.h"
#include "editing/cell_values.h"
#include "ranking/overall_ranking.h"
#include "ranking/qualification.h"
#include "views/grid_support.h"
#include "views/heat_status.h"
#include "views/track_result_view.h"

namespace ryvale::views {
namespace {

using editing::GridModel;

constexpr int kGroupCol = 3;

// Consecutive rows of equal group text form a band; bands alternate window colour and grey.
void PaintGroupBands(GridModel& g) {
  const int first = g.FixedRows();
  if (g.Rows() <= first) return;
  int band = 1;
  int start = first;
  for (int i = first + 1; i <= g.Rows(); ++i) {
    if (i < g.Rows() && g.TextMatrix(i, kGroupCol) == g.TextMatrix(start, kGroupCol)) continue;
    g.SetCellBackColor(start, kGroupCol, i - 1, g.Cols() - 1, HeatBandColor(band));
    start = i;
    ++band;
  }
}

}  // namespace

void TrackResultView::SetOverallGrid(bool relay) {
  TracedVoid(relay ? "Frm0000.Redraw_SogoGrid1_SetGrid" : "Frm0000.Redraw_SogoGrid0_SetGrid", [&] {
    GridModel& g = ctx_.editor.vsgGrid(0);
    const bool redraw = g.Redraw();
    g.SetRedraw(false);
    LayOutGrid(g, GridShape{editing::GridMetaRow::Count, 3, editing::GridMetaRow::Count + 1, false},
               OverallRankingColumns(relay), GridFont());
    g.SetRedraw(redraw);
    ctx_.window.ShowControl("chkKana", false);
  });
}

void TrackResultView::Redraw_SogoGrid0(bool keep) { DrawOverall(false, keep); }
void TrackResultView::Redraw_SogoGrid1(bool keep) { DrawOverall(true, keep); }

void TrackResultView::DrawOverall(bool relay, bool keep) {
  std::optional<std::string> notice;
  TracedVoid(relay ? "Frm0000.Redraw_SogoGrid1" : "Frm0000.Redraw_SogoGrid0", [&] {
    editing::GridEditor& e = ctx_.editor;
    ViewWindow& w = ctx_.window;
    GridModel& g = e.vsgGrid(0);
    const ViewGlobals& v = ctx_.globals;
    e.UndoStackClear();
    const int round = TabRoundNumber();
    const int32_t event_id = NodeRecordId(e.view.CurrentNodeKey);
    if (!e.DrawingAfterRefusal()) {
      if (!relay) {
        Mod0190::EntryCmptUpdate(ctx_.db, event_id, static_cast<int16_t>(round),
                                 v.CurrentMasterId, v.CurrentEventKind);
      }
      Mod0110::RankAll(ctx_.db, event_id, round);
    }
    unit_ = units_[round];
    const GridPosition pos = RememberPosition(g);
    SetOverallGrid(relay);
    g.SetRedraw(false);
    const RedrawOn on{g};
    const int first = g.FixedRows();
    g.SetRows(first + std::max(0, v.RoundHeats[round]) * std::max(0, v.RoundLanes[round]));
    const TimeFormats formats = TrackTimeFormats(relay, v.CurrentTimeDisplay, unit_);
    const int rec = relay ? 7 : 10;
    g.SetTextMatrix(editing::GridMetaRow::Format, rec, formats.record);
    g.SetTextMatrix(editing::GridMetaRow::Format, rec + 1, formats.detail);

    const std::string columns =
        relay
            ? "[ID], [レーン], [集計部門], [総合順位], [チーム名], [都道府県], [記録], [記録詳細],"
              " [組], [着順], [失格棄権], [備考]"
            : "[ID], [レーン], [集計部門], [総合順位], [ナンバー], [競技者名], [学年], [所属],"
              " [都道府県], [記録], [記録詳細], [組], [着順], [失格棄権], [備考]";
    Statement st = ctx_.db.Prepare(
        "SELECT " + columns + " FROM (" +
        Mod0200::QuerySql(relay ? "トラック記録抽出リレー" : "トラック記録抽出個人") +
        ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [レーン] IS NOT NULL"
        " ORDER BY IFNULL([集計部門], '') COLLATE JET, [総合順補正], [組], [画面表示順]");
    st.BindAll(event_id, round);
    const int rec_at = relay ? 6 : 9;  // query columns of 記録, then 記録詳細, 組, 着順
    int r = first;
    std::string line;
    const int rank_at = 3;
    for (; st.Step(); ++r) {
      if (r >= g.Rows()) g.SetRows(r + 1);
      line = st.Text(0) + "\t" + st.Text(1) + "\t";
      // A row with a status is placed nowhere, here as on paper: the place it keeps from crossing
      // the line is only for taking back when the status goes.
      const bool placed = !HasStatus(st.Text(rec_at + 4));
      for (int c = 2; c < st.ColumnCount(); ++c) {
        line += '\t';
        if (st.IsNull(c) || (!placed && (c == rank_at || c == rec_at + 3))) continue;
        if (c == rec_at) {
          line += ShownTime(st.OptInt64(c), v.CurrentTimeDisplay, 2 - unit_, formats.record);
        } else if (c == rec_at + 1) {
          line += ShownTime(st.OptInt64(c), v.CurrentTimeDisplay, 3 - unit_, formats.detail);
        } else if (c == rec_at + 2) {
          line += st.Text(c) + "組";
        } else if (c == rec_at + 3) {
          line += st.Text(c) + "着";
        } else {
          line += st.Text(c);
        }
      }
      g.SetRowText(r, 0, line);
    }
    g.SetRows(r);
    PaintGroupBands(g);
    Redraw_GroupStatus2(ctx_, event_id, round);
    if (g.Rows() > first) RestorePosition(g, pos, keep);
    w.ShowControl("vsgChecker", false);
    e.view.CheckerVisible = false;
    w.SizeControls();
    // A target group that shuts every ranked entrant out is told once while it lasts, when the
    // operator opens the tab: not at each draw, nor at a reception's redraw (keep).
    const std::pair<int32_t, int> key{event_id, round};
    notice = ranking::TargetGroupNotice(ctx_.db, event_id, round);
    if (!notice) {
      told_.erase(key);
    } else if (keep || !told_.insert(key).second) {
      notice.reset();
    }
  });
  // After the draw, so that the grid is painted behind the box.
  if (notice) MsgBox(*notice, MsgButtons::kOk, MsgIcon::kExclamation);
}

}  // namespace ryvale::views
