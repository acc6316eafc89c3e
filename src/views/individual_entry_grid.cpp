#include "views/individual_entry_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_handling.h"
#include "views/grid_layout.h"
#include "views/grid_support.h"

namespace ryvale::views {
namespace {

using editing::GridModel;
using editing::GridAlign::kCenterCenter;
using editing::GridAlign::kLeftCenter;
using editing::GridColor::kBlue;
using editing::GridColor::kRed;

std::string Cell(const Statement& st, int col) { return st.Text(col); }

}  // namespace

void Redraw_GroupStatus(ViewContext& ctx, int32_t event_id, int round, int col) {
  TracedVoid("Frm0000.Redraw_GroupStatus", [&] {
    ctx.window.SetTitleBackColor(ViewColor::kTitleGrey);
    const std::optional<std::string> status = ctx.db.QueryText(
        "SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ? AND [ラウンド] = ?"
        " ORDER BY [ID]",
        event_id, round);
    GridModel& g = ctx.editor.vsgGrid(0);
    bool all_recorded = true;
    const std::string flags = status.value_or("");
    const int k = static_cast<int>(flags.size());
    if (k > 0) {
      const int n =
          static_cast<int>(std::lround(static_cast<double>(g.Rows() - g.FixedRows()) / k));
      for (int i = 1; i <= k; ++i) {
        const int digit = flags[i - 1] >= '0' && flags[i - 1] <= '9' ? flags[i - 1] - '0' : 0;
        uint32_t color = 0xC8D0D4;
        if (digit & 2) {
          color = 0x80FF80;
        } else if (digit & 1) {
          color = 0x80FFFF;
        } else if (digit & 4) {
          color = 0xFFC0C0;
        }
        if (!(digit & 2)) all_recorded = false;
        const int row = g.FixedRows() + (i - 1) * n;
        if (row >= g.FixedRows() && row < g.Rows()) g.SetCellBackColor(row, col, row, col, color);
      }
    }
    if (all_recorded) ctx.window.SetTitleBackColor(0x00C000);
  });
}

// ---- round grid ----------------------------------------------------------------------------

void IndividualEntryGrid::Redraw_EntryGrid0_SetGrid() {
  TracedVoid("Frm0000.Redraw_EntryGrid0_SetGrid", [&] {
    const SchemaSizes sizes = SizesFor(Schema());
    const std::string& nb = sizes.name_bytes;
    const bool road = ctx_.globals.CurrentTimeDisplay == 3;
    const std::vector<GridColumn> columns = {
        {"", "", "", "", "", "", 0, std::nullopt},
        {"OUTMST", "", "", "", "", "", 0, std::nullopt},
        {"SELECT", "", "X", "", "", "", 300, kCenterCenter},
        {"KUMI", "組", "X", "", "", "組", road ? 0 : 600, kCenterCenter, true},
        {"LANE", "レーン", "X", "", "", road ? "行" : "ﾚｰﾝ", 400, kCenterCenter},
        {"NUMBER", "ナンバー", "N", "6", "", "№", 600, kCenterCenter},
        {"NAME", "競技者名", "S", nb, "", "競技者名", 1320, kLeftCenter},
        {"NAMEKN", "競技者名カナ", "S", nb, "", "競技者名カナ", 1320, kLeftCenter},
        {"GRADE", "学年", "S", "4", "", "学年", 450, kCenterCenter},
        {"TEAM", "所属", "S", nb, "", "所属", 1320, kLeftCenter},
        {"TEAMKN", "所属カナ", "S", nb, "", "所属カナ", 1320, kLeftCenter},
        {"COUNTRY", "都道府県", "S", sizes.prefecture_bytes, "", "府県",
         sizes.wide_prefecture ? 1320 : 600, kLeftCenter},
        {"RCALL", "参考記録", "S", "10", "", "参加", 750, kLeftCenter},
        {"SUMSEC", "集計部門", "S", "20", "", "集計部門", 1320, kLeftCenter},
    };
    LayOutViewGrid(ctx_, 5, columns, entry_col::kRollCall, "|出場|欠場");
  });
}

void IndividualEntryGrid::Redraw_EntryGrid0(bool keep) {
  TracedVoid("Frm0000.Redraw_EntryGrid0", [&] {
    const int round = SelectedRound(ctx_.window);
    DrawEntryGrid(ctx_, round, true, [&](int32_t event_id, const GridPosition& pos) {
      GridModel& g = ctx_.editor.vsgGrid(0);
      ViewWindow& w = ctx_.window;
      Redraw_EntryGrid0_SetGrid();
      w.ShowControl("fraGrid1", false);
      w.SizeControls();
      g.SetRedraw(false);
      RedrawOn on{g};
      const HeatRows rows = SizeToHeats(g, ctx_.globals, round);
      ctx_.CmptLookup.Cmpt_Open(ctx_.db, ctx_.globals.CurrentMasterId);

      Statement st = ctx_.db.Prepare(
          "SELECT [ID], [マスタ外], [組], [レーン], [ナンバー], [競技者名], [競技者名カナ], [学年],"
          " [所属], [所属カナ], [都道府県], [参考記録], [集計部門]"
          "  FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
          " ORDER BY [組], [レーン]");
      st.BindAll(event_id, round);

      PaintHeatBands(g, rows);
      // A round holding more slots than heats x lanes shows those it has rows for.
      for (int r = rows.first; r < g.Rows() && st.Step(); ++r) {
        const bool out = st.OptInt64(1).value_or(0) != 0;
        std::string line = Cell(st, 0);
        line += out ? "\t×\t\t" : "\t\t\t";
        line += st.IsNull(2) ? std::string("組") : st.Text(2) + "組";
        for (int c = 3; c <= 12; ++c) {
          line += '\t';
          line += Cell(st, c);
        }
        g.SetRowText(r, entry_col::kId, line);
        g.SetCellForeColor(r, entry_col::kName, r, entry_col::kCountry, out ? kRed : kBlue);
        if (const std::optional<uint32_t> c = RollCallColor(st.Text(11))) {
          g.SetCellBackColor(r, entry_col::kRollCall, r, entry_col::kRollCall, c);
        }
      }
      Redraw_GroupStatus(ctx_, event_id, round, entry_col::kKumi);
      if (g.Rows() > rows.first) RestorePosition(g, pos, keep);
      w.SetCommandEnabled("mnuEditDelRow", false);
    });
  });
}

// ---- pool of round 9 -----------------------------------------------------------------------

void IndividualEntryGrid::Redraw_EntryGrid2_SetGrid() {
  TracedVoid("Frm0000.Redraw_EntryGrid2_SetGrid", [&] {
    const SchemaSizes sizes = SizesFor(Schema());
    const std::string& nb = sizes.name_bytes;
    const std::vector<GridColumn> columns = {
        {"", "", "", "", "", "", 0, std::nullopt},
        {"OUTMST", "", "", "", "", "", 0, std::nullopt},
        {"KUMI", "組", "X", "", "", "", 0, kCenterCenter},
        {"LANE", "レーン", "X", "", "", "", 0, kCenterCenter},
        {"SELECT", "", "X", "", "", "", 300, kCenterCenter},
        {"JUN", "順位", "N", "2", "", "順位", 600, kCenterCenter},
        {"NUMBER", "ナンバー", "N", "6", "", "ナンバー", 780, kCenterCenter},
        {"NAME", "競技者名", "S", nb, "", "競技者名", 1320, kLeftCenter},
        {"NAMEKN", "競技者名カナ", "S", nb, "", "競技者名カナ", 1320, kLeftCenter},
        {"GRADE", "学年", "S", "4", "", "学年", 450, kCenterCenter},
        {"TEAM", "所属", "S", nb, "", "所属", 1320, kLeftCenter},
        {"TEAMKN", "所属カナ", "S", nb, "", "所属カナ", 1320, kLeftCenter},
        {"COUNTRY", "都道府県", "S", sizes.prefecture_bytes, "", "都道府県",
         sizes.wide_prefecture ? 1320 : 800, kLeftCenter},
    };
    LayOutViewGrid(ctx_, 5, columns);
  });
}

void IndividualEntryGrid::Redraw_EntryGrid2(bool keep) {
  TracedVoid("Frm0000.Redraw_EntryGrid2", [&] {
    DrawEntryGrid(ctx_, 9, true, [&](int32_t event_id, const GridPosition& pos) {
      GridModel& g = ctx_.editor.vsgGrid(0);
      ViewWindow& w = ctx_.window;
      Redraw_EntryGrid2_SetGrid();
      w.ShowControl("fraGrid1", false);
      w.SizeControls();
      g.SetRedraw(false);
      RedrawOn on{g};
      ctx_.CmptLookup.Cmpt_Open(ctx_.db, ctx_.globals.CurrentMasterId);
      Statement st = ctx_.db.Prepare(
          "SELECT [ID], [マスタ外], [組], [レーン], [順位], [ナンバー], [競技者名], [競技者名カナ],"
          " [学年], [所属], [所属カナ], [都道府県]"
          "  FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = 9"
          " ORDER BY [組], [レーン]");
      st.BindAll(event_id);
      std::vector<std::string> lines;
      std::vector<char> outs;
      while (st.Step()) {
        const bool out = st.OptInt64(1).value_or(0) != 0;
        std::string line = Cell(st, 0);
        line += out ? "\t×\t" : "\t\t";
        line += Cell(st, 2) + "\t" + Cell(st, 3) + "\t";
        for (int c = 4; c <= 11; ++c) {
          line += '\t';
          line += Cell(st, c);
        }
        lines.push_back(std::move(line));
        outs.push_back(out);
      }
      ShowPoolList(ctx_, lines, pool_col::kId, pos, keep);
      for (size_t i = 0; i < outs.size(); ++i) {
        const int r = g.FixedRows() + static_cast<int>(i);
        g.SetCellForeColor(r, pool_col::kName, r, pool_col::kCountry, outs[i] ? kRed : kBlue);
      }
    });
  });
}

}  // namespace ryvale::views
