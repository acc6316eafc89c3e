#include "views/competitor_master_view.h"

#include <algorithm>
#include <vector>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/settings_values.h"
#include "views/grid_layout.h"
#include "views/master_view_support.h"
#include "views/table_record.h"

namespace ryvale::views {

int GridFont() { return ryvale::GridFontSize > 0 ? ryvale::GridFontSize : 9; }
const std::string& Schema() { return ryvale::SchemaVersion; }

namespace {

using editing::GridModel;
using editing::GridAlign::kCenterCenter;
using editing::GridAlign::kLeftCenter;
namespace cc = competitor_col;

constexpr int kLastCol = 8;

void PaintValidity(GridModel& g, int row, bool invalid) {
  g.SetCellForeColor(row, cc::kNumber, row, kLastCol,
                     invalid ? editing::GridColor::kRed : ViewColor::kBlack);
}

}  // namespace

std::optional<int64_t> ReleaseBib(Database& db, int64_t master, int64_t bib, int64_t except_id) {
  // The first of the master's invalid competitors showing the number, in the view's order.
  const std::optional<int64_t> waiting = db.QueryInt(
      "SELECT [ID] FROM [マスタ_競技者詳細] WHERE [マスタID] = ? AND [ナンバー] = ?"
      " AND [無効] <> 0 AND [ID] <> ?"
      " AND NOT EXISTS (SELECT 1 FROM [マスタ_競技者詳細] WHERE [マスタID] = ?"
      "                 AND [ナンバー] = ? AND [無効] = 0 AND [ID] <> ?)"
      " ORDER BY [ID] LIMIT 1",
      master, bib, except_id, master, bib, except_id);
  if (waiting) db.Execute("UPDATE [マスタ_競技者詳細] SET [無効] = 0 WHERE [ID] = ?", *waiting);
  return waiting;
}

void CompetitorMasterView::Redraw_Competitor_SetGrid() {
  TracedVoid("Frm0000.Redraw_Competitor_SetGrid", [&] {
    const SchemaSizes sizes = SizesFor(Schema());
    const std::string& nb = sizes.name_bytes;
    const std::vector<GridColumn> columns = {
        {"", "", "", "", "", "", 0, std::nullopt},
        {"SELECT", "", "X", "", "", "", 300, std::nullopt},
        {"NUMBER", "ナンバー", "N", "6", "", "ナンバー", 780, kCenterCenter},
        {"NAME", "競技者名", "S", nb, "", "競技者名", 1320, kLeftCenter},
        {"KANA", "競技者名カナ", "S", nb, "", "競技者名(カナ)", 1320, kLeftCenter},
        {"GRADE", "学年", "S", "4", "", "学年", 450, kCenterCenter},
        {"TEAM", "所属", "S", nb, "", "所属", 1320, kLeftCenter},
        {"TEAMKANA", "所属カナ", "S", nb, "", "所属(カナ)", 1320, kLeftCenter},
        {"COUNTRY", "都道府県", "S", sizes.prefecture_bytes, "", "都道府県",
         sizes.wide_prefecture ? 1320 : 800, kLeftCenter},
    };
    LayOutMasterGrid(
        ctx_, GridShape{editing::GridMetaRow::Count, 2, editing::GridMetaRow::Count + 1, true},
        columns);
  });
}

void CompetitorMasterView::Redraw_Competitor(const std::string& node_key, bool keep) {
  TracedVoid("Frm0000.Redraw_Competitor", [&] {
    // One picture of the file from the lock's read to the last row.
    ReadSnapshot snapshot(ctx_.db);
    if (!BeginMasterDraw(ctx_, node_key, 1, Mod0130::kCompetitorMasterTable)) return;
    GridModel& g = ctx_.editor.vsgGrid(0);
    ctx_.globals.CurrentMasterId = NodeRecordId(node_key);
    const GridPosition pos = ShowFreshGrid(ctx_, [&] { Redraw_Competitor_SetGrid(); });
    const DrawingHold hold(ctx_.window, g);

    // One read of the whole master; the grid is sized once.
    Statement st = ctx_.db.Prepare(
        "SELECT [ID], [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [所属カナ],"
        " [都道府県], [無効] FROM [マスタ_競技者詳細] WHERE [マスタID] = ?"
        " ORDER BY [ナンバー], [ID]");
    st.BindAll(ctx_.globals.CurrentMasterId);
    std::vector<std::string> lines;
    std::vector<char> invalid;
    while (st.Step()) {
      std::string line = st.Text(0);
      line += "\t";
      for (int c = 1; c <= 7; ++c) {
        line += '\t';
        line += st.Text(c);
      }
      lines.push_back(std::move(line));
      invalid.push_back(st.OptInt64(8).value_or(0) != 0);
    }
    FillRows(g, cc::kId, lines);
    for (size_t i = 0; i < invalid.size(); ++i) {
      PaintValidity(g, g.FixedRows() + static_cast<int>(i), invalid[i]);
    }
    RestorePosition(g, pos, keep);
    EndMasterDraw(ctx_.window);
  });
}

bool CompetitorMasterView::Update_Competitor(editing::GridEditor& e, const editing::SaveBlock& b) {
  return Traced("Frm0000.Update_Competitor", false, [&] {
    GridModel& g = e.vsgGrid(b.grid);
    Database& db = e.db();
    const int64_t master = NodeRecordId(e.view.CurrentNodeKey);
    const int top = std::min(b.row_from, b.row_to);
    const int bottom = std::max(b.row_from, b.row_to);
    const int left = std::min(b.col_from, b.col_to);
    const int right = std::max(b.col_from, b.col_to);

    Transaction tx(db);
    RecordStatements rs(db, CompetitorTable());
    Statement taken = db.Prepare(
        "SELECT 1 FROM [マスタ_競技者詳細] WHERE [マスタID] = ? AND [ナンバー] = ?"
        " AND [無効] = 0 AND [ID] <> ? LIMIT 1");
    NewRowIds new_rows;
    std::vector<int64_t> revived;
    std::vector<std::pair<int, bool>> colours;
    TableRecord rec(rs);
    for (int r = top; r <= bottom; ++r) {
      bool has_data = OpenRowRecord(rec, g.TextMatrix(r, cc::kId));
      bool was_invalid = false;
      std::optional<int64_t> previous;
      if (has_data) {
        was_invalid = rec.GetInt("無効").value_or(0) != 0;
        previous = rec.GetInt("ナンバー");
      } else {
        rec.Set("マスタID", master);
      }
      bool release = false;
      bool bib_saved = false;
      for (int c = left; c <= right; ++c) {
        const std::string& field = g.FieldName(c);
        if (field.empty() || g.IsDisplayOnly(c)) continue;
        const std::optional<std::string> v = e.GetCellValue(b.grid, r, c);
        if (v || has_data) {
          has_data = true;
          rec.SetText(field, v);
        }
        if (field != "ナンバー") continue;
        bib_saved = true;
        if (!v) {
          rec.Set("無効", int64_t{1});
          if (!was_invalid) release = true;
        } else {
          const int64_t bib = rec.GetInt("ナンバー").value_or(0);
          taken.Reset();
          taken.BindAll(master, bib, rec.IsNew() ? int64_t{-1} : rec.Id());
          rec.Set("無効", int64_t{taken.Step() ? 1 : 0});
          taken.Reset();
          if (!was_invalid && previous && *previous != bib) release = true;
        }
      }
      if (!has_data) continue;
      // Without a bib a new competitor cannot be valid: the view's rule, not the table default.
      if (rec.IsNew() && !bib_saved && !rec.GetInt("ナンバー")) rec.Set("無効", int64_t{1});
      if (bib_saved || rec.IsNew()) colours.emplace_back(r, rec.GetInt("無効").value_or(0) != 0);
      new_rows.Store(rec, r);
      if (release && previous) {
        if (const std::optional<int64_t> other = ReleaseBib(db, master, *previous, rec.Id())) {
          revived.push_back(*other);
        }
      }
      e.StepSaveProgress();
    }
    tx.Commit();

    // The grid learns what was stored only once it is stored.
    for (const auto& [row, invalid] : colours) PaintValidity(g, row, invalid);
    new_rows.Show(g, cc::kId);
    for (const int64_t id : revived) {
      const std::string text = std::to_string(id);
      for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        if (g.TextMatrix(r, cc::kId) == text) PaintValidity(g, r, false);
      }
    }
    return true;
  });
}

}  // namespace ryvale::views
