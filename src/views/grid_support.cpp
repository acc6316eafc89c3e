#include "views/grid_support.h"

#include <algorithm>

#include "core/master_propagation.h"
#include "core/prompter.h"
#include "core/result_values.h"
#include "core/width_kana.h"

namespace ryvale::views {

int SelectedRound(const ViewWindow& window) {
  const std::string key = window.SelectedTabKey();
  return std::clamp(key.size() > 1 ? LeadingNumber(key.substr(1)) : 0, 0, 2);
}

void LayOutViewGrid(ViewContext& ctx, int fixed_cols, const std::vector<GridColumn>& columns,
                    int combo_col, std::string_view combo) {
  editing::GridModel& g = ctx.editor.vsgGrid(0);
  const bool redraw = g.Redraw();
  g.SetRedraw(false);
  LayOutGrid(g,
             GridShape{editing::GridMetaRow::Count, fixed_cols, editing::GridMetaRow::Count + 1,
                       false},
             columns, GridFont());
  if (combo_col >= 0) g.SetColComboList(combo_col, combo);
  g.SetRedraw(redraw);
  ctx.window.ShowControl("chkKana", false);
}

HeatRows SizeToHeats(editing::GridModel& g, const ViewGlobals& v, int round) {
  const HeatRows rows{std::max(0, v.RoundHeats[round]), std::max(0, v.RoundLanes[round]),
                      g.FixedRows()};
  g.SetRows(rows.first + rows.heats * rows.lanes);
  return rows;
}

void PaintHeatBands(editing::GridModel& g, const HeatRows& rows) {
  if (rows.lanes <= 0) return;
  for (int h = 1, r = rows.first; h <= rows.heats; ++h, r += rows.lanes) {
    g.SetCellBackColor(r, g.FixedCols(), r + rows.lanes - 1, g.Cols() - 1, HeatBandColor(h));
  }
}

void DrawEntryGrid(ViewContext& ctx, int round, bool refresh,
                   const std::function<void(int32_t, const GridPosition&)>& draw) {
  editing::GridEditor& e = ctx.editor;
  e.UndoStackClear();
  const std::string& key = e.view.CurrentNodeKey;
  const int32_t event_id = NodeRecordId(key);
  if (refresh && !e.DrawingAfterRefusal()) {
    Mod0190::EntryCmptUpdate(ctx.db, event_id, static_cast<int16_t>(round),
                             ctx.globals.CurrentMasterId, ctx.globals.CurrentEventKind);
  }
  ReadSnapshot snapshot(ctx.db);
  if (!Mod0130::Lock_Set(ctx.db, key, Mod0130::kEventCounterTable,
                         Mod0130::EntryCounterColumn(round), ctx.lock)) {
    return;
  }
  draw(event_id, RememberPosition(e.vsgGrid(0)));
}

void ShowPoolList(ViewContext& ctx, const std::vector<std::string>& lines, int id_col,
                  const GridPosition& pos, bool keep) {
  editing::GridModel& g = ctx.editor.vsgGrid(0);
  const int first = g.FixedRows();
  g.SetRows(first + static_cast<int>(lines.size()) + 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    g.SetRowText(first + static_cast<int>(i), id_col, lines[i]);
  }
  ctx.window.SetTitleBackColor(ViewColor::kTitleGrey);
  RestorePosition(g, pos, keep);
  ctx.window.SetCommandEnabled("mnuEditDelRow", true);
}

BlockBounds BoundsOf(const editing::SaveBlock& b) {
  return {std::min(b.row_from, b.row_to), std::max(b.row_from, b.row_to),
          std::min(b.col_from, b.col_to), std::max(b.col_from, b.col_to)};
}

void ShowNewRows(editing::GridModel& g, int id_col, const std::vector<NewRow>& rows) {
  for (const NewRow& n : rows) {
    g.SetTextMatrix(n.row, id_col, std::to_string(n.id));
    if (n.row == g.Rows() - 1) g.SetRows(g.Rows() + 1);
  }
}

void ReportProblems(const std::vector<std::string>& problems) {
  if (problems.empty()) return;
  std::string text;
  for (const std::string& p : problems) text += p + "\n";
  text.pop_back();
  MsgBox(text, MsgButtons::kOk, MsgIcon::kExclamation);
}

std::optional<std::string> StatusTyped(std::string_view text) {
  const std::string word = Mod0000::ParseStatus(text);
  if (!word.empty()) return word;
  if (!HasStatus(widthkana::ToNarrow(text))) return std::string();
  return std::nullopt;
}

std::string StatusRefused(std::string_view caption, std::string_view typed) {
  return std::string(caption) + "「" + std::string(typed) +
         "」は保存できません。記ﾅｼ、失格、途棄、棄権、欠場のいずれかを入力してください。";
}

}  // namespace ryvale::views
