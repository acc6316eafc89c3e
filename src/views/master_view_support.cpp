#include "views/master_view_support.h"

#include "core/text_utils.h"

namespace ryvale::views {

using editing::GridModel;

bool BeginMasterDraw(ViewContext& ctx, const std::string& node_key, int view_digit,
                     std::string_view counter_table) {
  ViewWindow& w = ctx.window;
  editing::GridEditor& e = ctx.editor;
  e.view.CurrentNodeKey = node_key;
  w.MenuSetView(view_digit);
  e.UndoStackClear();
  w.SetTitleBackColor(ViewColor::kTitleGrey);
  if (!Mod0130::Lock_Set(ctx.db, node_key, counter_table, Mod0130::kCounterColumn, ctx.lock)) {
    e.vsgGrid(0).SetRedraw(true);
    return false;
  }
  return true;
}

void LayOutMasterGrid(ViewContext& ctx, const GridShape& shape,
                      const std::vector<GridColumn>& columns,
                      const std::function<void(GridModel&)>& while_held) {
  GridModel& g = ctx.editor.vsgGrid(0);
  const bool redraw = g.Redraw();
  g.SetRedraw(false);
  LayOutGrid(g, shape, columns, GridFont());
  if (while_held) while_held(g);
  g.SetRedraw(redraw);
  ctx.window.ShowControl("chkKana", false);
}

GridPosition ShowFreshGrid(ViewContext& ctx, const std::function<void()>& set_grid) {
  ViewWindow& w = ctx.window;
  const GridPosition pos = RememberPosition(ctx.editor.vsgGrid(0));
  w.ShowControl("fraGrid1", false);
  w.ShowControl("fraGrid0", false);
  set_grid();
  w.SizeControls();
  w.ShowControl("fraGrid0", true);
  return pos;
}

DrawingHold::DrawingHold(ViewWindow& w, GridModel& g) : w_(w), g_(g) {
  g_.SetRedraw(false);
  w_.SetBusy(true);
}

DrawingHold::~DrawingHold() {
  w_.SetBusy(false);
  g_.SetRedraw(true);
}

void FillRows(GridModel& g, int first_col, const std::vector<std::string>& lines) {
  const int first = g.FixedRows();
  g.SetRows(first + static_cast<int>(lines.size()) + 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    g.SetRowText(first + static_cast<int>(i), first_col, lines[i]);
  }
}

void EndMasterDraw(ViewWindow& w) {
  w.ShowControl("vsgChecker", false);
  w.SizeControls();
}

bool OpenRowRecord(TableRecord& rec, const std::string& id_text) {
  if (id_text.empty()) {
    rec.New();
    return false;
  }
  LoadOrFail(rec, id_text);
  return true;
}

std::string BlockText(const editing::GridModel& g, const editing::SaveBlock& b) {
  std::string said;
  for (int r = b.row_from; r <= b.row_to; ++r) {
    for (int c = b.col_from; c <= b.col_to; ++c) {
      if (g.FieldName(c).empty() || g.IsDisplayOnly(c)) continue;
      const std::string t = Mod0000::TrimSpaces(g.TextMatrix(r, c));
      if (!t.empty()) said += (said.empty() ? "" : ", ") + t;
    }
  }
  return said;
}

void NewRowIds::Store(TableRecord& rec, int row) {
  const bool was_new = rec.IsNew();
  rec.Store();
  if (was_new) rows_.push_back({row, rec.Id()});
}

void NewRowIds::Show(GridModel& g, int id_col) const { ShowNewRows(g, id_col, rows_); }

void RefusedCells::Add(int row, int col, std::string held, std::string said) {
  held_.push_back({row, col, std::move(held)});
  said_.push_back(std::move(said));
}

void RefusedCells::ShowHeld(GridModel& g) const {
  for (const Held& h : held_) g.SetTextMatrix(h.row, h.col, h.text);
}

std::string RefusedCells::Said(std::string_view separator) const {
  std::string text;
  for (const std::string& s : said_) {
    if (!text.empty()) text += separator;
    text += s;
  }
  return text;
}

}  // namespace ryvale::views
