#include "views/relay_entry_grid.h"

#include <algorithm>
#include <vector>

#include "core/error_handling.h"
#include "views/grid_layout.h"
#include "views/grid_support.h"
#include "views/individual_entry_grid.h"

namespace ryvale::views {
namespace {

using editing::GridModel;
using editing::GridAlign::kCenterCenter;
using editing::GridAlign::kLeftCenter;
using editing::GridColor::kBlue;
using editing::GridColor::kRed;

// Stems of the hidden member blocks of the team grid, in column order from column 2.
constexpr const char* kMemberStems[] = {"マスタ外", "ナンバー", "競技者名",
                                        "学年",     "走順",     "競技者名カナ"};

}  // namespace

std::string OrderCheckMark(std::string_view joined) {
  if (joined.empty()) return "";
  if (joined.size() == 4) {
    bool all = true;
    for (char leg : {'1', '2', '3', '4'}) all = all && joined.find(leg) != std::string_view::npos;
    if (all) return "○";
  }
  return "×";
}

int GrdFindFirstRow(const GridModel& g, std::string_view text, int col, int start_row) {
  if (start_row < 0 || start_row > g.Rows() - 1) return -1;
  for (int r = start_row; r < g.Rows(); ++r) {
    if (g.TextMatrix(r, col) == text) return r;
  }
  return -1;
}

int NextFreeOrder(const GridModel& m) {
  for (int n = 1; n <= 4; ++n) {
    bool held = false;
    for (int r = member_col::kFirstRunnerRow; r < m.Rows() && !held; ++r) {
      held = LeadingNumber(m.TextMatrix(r, member_col::kOrder)) == n;
    }
    if (!held) return n;
  }
  return 0;
}

// ---- team grid ---------------------------------------------------------------------------

void RelayEntryGrid::Redraw_EntryGrid1_SetGrid1() {
  TracedVoid("Frm0000.Redraw_EntryGrid1_SetGrid1", [&] {
    const SchemaSizes sizes = SizesFor(Schema());
    // The team name grew with the prefecture, one schema date earlier than the person names.
    const std::string team_bytes = sizes.wide_prefecture ? "30" : "20";
    std::vector<GridColumn> columns(2);
    for (const char* stem : kMemberStems) {
      for (int n = 1; n <= 8; ++n) {
        columns.push_back({"", stem + std::to_string(n), "", "", "", "", 0, std::nullopt});
      }
    }
    columns.push_back({"SELECT", "", "X", "", "", "", 300, kCenterCenter});
    columns.push_back({"KUMI", "組", "X", "", "", "組", 600, kCenterCenter, true});
    columns.push_back({"LANE", "レーン", "X", "", "", "ﾚｰﾝ", 400, kCenterCenter});
    columns.push_back({"TEAM", "チーム名", "S", team_bytes, "", "チーム名", 1700, kLeftCenter});
    columns.push_back({"", "チーム名カナ", "S", team_bytes, "", "チーム名カナ", 1320, kLeftCenter});
    columns.push_back({"COUNTRY", "都道府県", "S", sizes.prefecture_bytes, "", "府県",
                       sizes.wide_prefecture ? 1200 : 600, kLeftCenter});
    columns.push_back({"RCALL", "参考記録", "S", "10", "", "参加", 750, kLeftCenter});
    columns.push_back({"SUMSEC", "集計部門", "S", "20", "", "集計部門", 1320, kLeftCenter});
    LayOutViewGrid(ctx_, relay_col::kTeam, columns, relay_col::kRollCall, "|出場|欠場");
  });
}

void RelayEntryGrid::Redraw_EntryGrid1_SetGrid2() {
  TracedVoid("Frm0000.Redraw_EntryGrid1_SetGrid2", [&] {
    GridModel& g = ctx_.editor.vsgGrid(1);
    const std::string& nb = SizesFor(Schema()).name_bytes;
    const std::vector<GridColumn> columns = {
        {"ID", "", "", "", "", "", 0, std::nullopt},
        {"OUTMST", "", "", "", "", "", 0, std::nullopt},
        {"SELECT", "", "", "", "", "", 600, std::nullopt},
        {"ORDER", "走順", "N", "1", "", "順", 400, kCenterCenter},
        {"NUMBER", "ナンバー", "N", "6", "", "№", 600, kCenterCenter},
        {"NAME", "競技者名", "S", nb, "", "競技者名", 1320, kLeftCenter},
        {"NAMEKN", "競技者名カナ", "S", nb, "", "競技者名カナ", 1320, kLeftCenter},
        {"GRADE", "学年", "S", "4", "", "学年", 300, kCenterCenter},
    };
    g.SetRedraw(false);
    RedrawOn on{g};
    LayOutGrid(g, GridShape{editing::GridMetaRow::Count, 3, member_col::kRows, false}, columns,
               GridFont());
    ctx_.window.ShowOrderButtons(true);
  });
}

void RelayEntryGrid::Redraw_EntryGrid1(bool keep) {
  TracedVoid("Frm0000.Redraw_EntryGrid1", [&] {
    const int round = SelectedRound(ctx_.window);
    DrawEntryGrid(ctx_, round, true, [&](int32_t event_id, const GridPosition& pos) {
      GridModel& g = ctx_.editor.vsgGrid(0);
      ViewWindow& w = ctx_.window;
      Redraw_EntryGrid1_SetGrid1();
      Redraw_EntryGrid1_SetGrid2();
      w.SetSubGridTitle("");
      w.ShowControl("fraGrid1", true);
      w.ShowOrderButtons(true);
      w.SizeControls();
      g.SetRedraw(false);
      RedrawOn on{g};
      const HeatRows rows = SizeToHeats(g, ctx_.globals, round);
      ctx_.CmptLookup.Cmpt_Open(ctx_.db, ctx_.globals.CurrentMasterId);

      std::string sql = "SELECT [ID], [組], [レーン], [チーム名], [チーム名カナ], [都道府県],"
                        " [参考記録], [集計部門]";
      for (const char* stem : kMemberStems) {
        for (int n = 1; n <= 8; ++n) sql += std::string(", [") + stem + std::to_string(n) + "]";
      }
      sql += " FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [組], [レーン]";
      Statement st = ctx_.db.Prepare(sql);
      st.BindAll(event_id, round);

      PaintHeatBands(g, rows);
      constexpr int kMembersAt = 8;  // first member column of the query
      for (int r = rows.first; r < g.Rows() && st.Step(); ++r) {
        std::string line = st.Text(0) + "\t";
        std::string orders;
        for (int n = 0; n < 8; ++n) {
          line += st.OptInt64(kMembersAt + n).value_or(0) != 0 ? "\t×" : "\t";
        }
        for (int i = 8; i < 48; ++i) {
          line += '\t';
          line += st.Text(kMembersAt + i);
          if (i >= 32 && i < 40) orders += st.Text(kMembersAt + i);
        }
        line += '\t' + OrderCheckMark(orders);
        line += '\t' + (st.IsNull(1) ? std::string("組") : st.Text(1) + "組");
        for (int c = 2; c <= 7; ++c) {
          line += '\t';
          line += st.Text(c);
        }
        g.SetRowText(r, relay_col::kId, line);
        if (const std::optional<uint32_t> c = RollCallColor(st.Text(6))) {
          g.SetCellBackColor(r, relay_col::kRollCall, r, relay_col::kRollCall, c);
        }
      }
      Redraw_GroupStatus(ctx_, event_id, round, relay_col::kKumi);
      if (g.Rows() > rows.first) {
        RestorePosition(g, pos, keep);
        Disp_Order();
      }
      w.SetCommandEnabled("mnuEditDelRow", false);
    });
  });
}

void RelayEntryGrid::Disp_Order() {
  TracedVoid("Frm0000.Disp_Order", [&] {
    GridModel& t = ctx_.editor.vsgGrid(0);
    GridModel& m = ctx_.editor.vsgGrid(1);
    const int r = t.Row();
    if (r < t.FixedRows() || t.Cols() < relay_col::kCount || m.Rows() < member_col::kRows) {
      m.SetRedraw(true);
      return;
    }
    std::string title = t.TextMatrix(r, relay_col::kTeam);
    if (!t.TextMatrix(r, relay_col::kCountry).empty()) {
      title += "･" + t.TextMatrix(r, relay_col::kCountry);
    }
    ctx_.window.SetSubGridTitle(title);
    m.SetRedraw(false);
    RedrawOn on{m};
    for (int n = 1; n <= 8; ++n) {
      const int row = n + 4;
      m.SetTextMatrix(row, member_col::kOutMst, t.TextMatrix(r, relay_col::kOutMst1 + n - 1));
      m.SetTextMatrix(row, member_col::kOrder, t.TextMatrix(r, relay_col::kOrder1 + n - 1));
      m.SetTextMatrix(row, member_col::kNumber, t.TextMatrix(r, relay_col::kNumber1 + n - 1));
      m.SetTextMatrix(row, member_col::kName, t.TextMatrix(r, relay_col::kName1 + n - 1));
      m.SetTextMatrix(row, member_col::kNameKana, t.TextMatrix(r, relay_col::kNameKana1 + n - 1));
      m.SetTextMatrix(row, member_col::kGrade, t.TextMatrix(r, relay_col::kGrade1 + n - 1));
      const bool out = m.TextMatrix(row, member_col::kOutMst) == "×";
      m.SetCellForeColor(row, member_col::kName, row, member_col::kGrade, out ? kRed : kBlue);
    }
    m.Select(m.FixedRows(), m.FixedCols(), m.FixedRows(), m.FixedCols());
    ctx_.editor.EditBlock[1] = {m.FixedRows(), m.FixedCols(), m.FixedRows(), m.FixedCols()};
  });
}

// ---- running-order buttons ---------------------------------------------------------------

template <typename Change>
void RelayEntryGrid::OrderButton(const char* name, Change&& change) {
  TracedVoid(name, [&] {
    editing::GridEditor& e = ctx_.editor;
    GridModel& m = e.vsgGrid(1);
    if (m.Rows() < member_col::kRows || m.Cols() < member_col::kCount) return;
    change(e, m);
  });
}

void RelayEntryGrid::cmdOrderIn_Click(int index) {
  OrderButton("Frm0000.cmdOrderIn_Click", [&](editing::GridEditor& e, GridModel& m) {
    const int row = member_col::kFirstRunnerRow + std::clamp(index, 0, 7);
    std::string order;
    if (m.TextMatrix(row, member_col::kOrder).empty()) {
      const int free = NextFreeOrder(m);
      // Nothing to give: the counter stays, since nothing is written.
      if (free == 0) return;
      order = std::to_string(free);
    }
    if (!e.Lock_Check_Refresh(e.Lock_Check())) return;
    m.SetRedraw(false);
    RedrawOn on{m};
    e.UndoStackAdd(1, m.Clip(row, 1, row, member_col::kOrder), row, member_col::kOrder,
                   member_col::kOrder, e.vsgGrid(0).Row());
    m.Select(row, member_col::kOrder, row, member_col::kOrder);
    m.SetTextMatrix(row, member_col::kOrder, order);
    e.Update_Row(1, 0, row, row, member_col::kOrder, member_col::kOrder);
  });
}

void RelayEntryGrid::cmdOrderNo_Click(int index) {
  OrderButton("Frm0000.cmdOrderNo_Click", [&](editing::GridEditor& e, GridModel& m) {
    const int row = m.Row();
    if (row < member_col::kFirstRunnerRow) return;
    const std::string order = index >= 1 && index <= 4 ? std::to_string(index) : std::string();
    if (m.TextMatrix(row, member_col::kOrder) != order) {
      if (!e.Lock_Check_Refresh(e.Lock_Check())) return;
      m.SetRedraw(false);
      RedrawOn on{m};
      e.UndoStackAdd(1, m.Clip(row, 1, row, member_col::kOrder), row, member_col::kOrder,
                     member_col::kOrder, e.vsgGrid(0).Row());
      m.SetTextMatrix(row, member_col::kOrder, order);
      e.Update_Row(1, 0, row, row, member_col::kOrder, member_col::kOrder);
    }
    // The cursor moves on either way, so the buttons can walk down the runners.
    m.Select(row < m.Rows() - 1 ? row + 1 : row, member_col::kOrder,
             row < m.Rows() - 1 ? row + 1 : row, member_col::kOrder);
  });
}

void RelayEntryGrid::cmdOrderClear_Click() {
  OrderButton("Frm0000.cmdOrderClear_Click", [&](editing::GridEditor& e, GridModel& m) {
    const int first = member_col::kFirstRunnerRow;
    const int last = m.Rows() - 1;
    bool any = false;
    for (int r = first; r <= last; ++r) any = any || !m.TextMatrix(r, member_col::kOrder).empty();
    if (any) {
      if (!e.Lock_Check_Refresh(e.Lock_Check())) return;
      m.SetRedraw(false);
      RedrawOn on{m};
      e.UndoStackAdd(1, m.Clip(first, 1, last, member_col::kOrder), first, member_col::kOrder,
                     member_col::kOrder, e.vsgGrid(0).Row());
      for (int r = first; r <= last; ++r) m.SetTextMatrix(r, member_col::kOrder, "");
      e.Update_Row(1, 0, first, last, member_col::kOrder, member_col::kOrder);
    }
    m.Select(first, member_col::kOrder, first, member_col::kOrder);
  });
}

// ---- pool of round 9 ---------------------------------------------------------------------

void RelayEntryGrid::Redraw_EntryGrid3_SetGrid() {
  TracedVoid("Frm0000.Redraw_EntryGrid3_SetGrid", [&] {
    const SchemaSizes sizes = SizesFor(Schema());
    const std::vector<GridColumn> columns = {
        {"", "", "", "", "", "", 0, std::nullopt},
        {"KUMI", "組", "X", "", "", "組", 0, kCenterCenter},
        {"LANE", "レーン", "X", "", "", "レーン", 0, kCenterCenter},
        {"SELECT", "", "X", "", "", "", 300, kCenterCenter},
        {"JUN", "順位", "N", "2", "", "順位", 600, kCenterCenter},
        {"TEAM", "チーム名", "S", sizes.name_bytes, "", "チーム名", 2000, kLeftCenter},
        {"TEAMKN", "チーム名カナ", "S", sizes.name_bytes, "", "チーム名カナ", 2000, kLeftCenter},
        {"COUNTRY", "都道府県", "S", sizes.prefecture_bytes, "", "都道府県",
         sizes.wide_prefecture ? 1600 : 800, kLeftCenter},
    };
    LayOutViewGrid(ctx_, 4, columns);
  });
}

void RelayEntryGrid::Redraw_EntryGrid3(bool keep) {
  TracedVoid("Frm0000.Redraw_EntryGrid3", [&] {
    DrawEntryGrid(ctx_, 9, false, [&](int32_t event_id, const GridPosition& pos) {
      GridModel& g = ctx_.editor.vsgGrid(0);
      ViewWindow& w = ctx_.window;
      Redraw_EntryGrid3_SetGrid();
      w.SetSubGridTitle("");
      w.ShowControl("fraGrid1", false);
      w.SizeControls();
      g.SetRedraw(false);
      RedrawOn on{g};
      Statement st = ctx_.db.Prepare(
          "SELECT [ID], [組], [レーン], [順位], [チーム名], [チーム名カナ], [都道府県]"
          "  FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = 9"
          " ORDER BY [組], [レーン]");
      st.BindAll(event_id);
      std::vector<std::string> lines;
      while (st.Step()) {
        lines.push_back(st.Text(0) + "\t" + st.Text(1) + "\t" + st.Text(2) + "\t\t" + st.Text(3) +
                        "\t" + st.Text(4) + "\t" + st.Text(5) + "\t" + st.Text(6));
      }
      ShowPoolList(ctx_, lines, relay_pool_col::kId, pos, keep);
    });
  });
}

}  // namespace ryvale::views
