#include "views/ground_condition_view.h"

#include <vector>

#include "core/error_handling.h"
#include "core/prompter.h"
#include "editing/cell_values.h"
#include "views/grid_layout.h"
#include "views/master_view_support.h"
#include "views/table_record.h"

namespace ryvale::views {

namespace {

using editing::GridModel;
using editing::GridAlign::kLeftCenter;
using editing::GridAlign::kRightCenter;
namespace gc = condition_col;

constexpr const char* kNodeKey = "C8000000";

const TableLayout& ConditionTable() {
  static const TableLayout layout{"マスタ_グラウンドコンディション",
                              {{"月", true},
                               {"日", true},
                               {"時", true},
                               {"分", true},
                               {"天候", false},
                               {"気温", true},
                               {"湿度", true},
                               {"風向", false},
                               {"風速", true},
                               {"備考", false}}};
  return layout;
}

std::string Formatted(const GridModel& g, int col, const std::optional<std::string>& v) {
  return v ? editing::GetFormat(g, col, *v) : std::string();
}

}  // namespace

std::optional<std::string> ConditionTimeRefusal(std::string_view field, int64_t v,
                                                std::optional<int64_t> month) {
  if (field == "月" && (v < 1 || v > 12)) return "月は1から12で入力してください";
  if (field == "日") {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = month && *month >= 1 && *month <= 12 ? kDays[*month - 1] : 31;
    if (v < 1 || v > last) return "日はその月の1から" + std::to_string(last) + "で入力してください";
  }
  if (field == "時" && (v < 0 || v > 23)) return "時は0から23で入力してください";
  if (field == "分" && (v < 0 || v > 59)) return "分は0から59で入力してください";
  return std::nullopt;
}

void GroundConditionView::Redraw_Condition_SetGrid() {
  TracedVoid("Frm0000.Redraw_Condition_SetGrid", [&] {
    // Two digits need 375 twips beside the cell padding of the Qt grid (300 elides them).
    constexpr int kTwoDigits = 375;
    const std::vector<GridColumn> columns = {
        {"", "", "X", "", "", "", 0, std::nullopt},
        {"", "", "", "", "", "", 300, std::nullopt},
        {"DATE1", "月", "N", "2", "", "月", kTwoDigits, kRightCenter},
        {"DATE2", "日", "N", "2", "", "日", kTwoDigits, kRightCenter},
        {"TIME1", "時", "N", "2", "", "時", kTwoDigits, kRightCenter},
        {"TIME2", "分", "N", "2", "00", "分", kTwoDigits, kRightCenter},
        {"WEATHER", "天候", "S", "6", "", "天候", 800, kLeftCenter},
        {"KION", "気温", "N", "4", "0\\.0", "気温℃", 800, kRightCenter},
        {"SHITUDO", "湿度", "N", "4", "", "湿度％", 800, kRightCenter},
        {"FUKO", "風向", "S", "6", "", "風向", 800, kLeftCenter},
        {"FUSOKU", "風速", "N", "4", "0\\.0", "風速m/sec", 900, kRightCenter},
        {"BIKO", "備考", "S", "20", "", "備考", 1320, kLeftCenter},
    };
    LayOutMasterGrid(
        ctx_, GridShape{editing::GridMetaRow::Count, 2, editing::GridMetaRow::Count + 1}, columns);
  });
}

void GroundConditionView::Redraw_Condition(bool keep) {
  TracedVoid("Frm0000.Redraw_Condition", [&] {
    if (!BeginMasterDraw(ctx_, kNodeKey, 8, Mod0130::kTimeTableCounterTable)) return;
    GridModel& g = ctx_.editor.vsgGrid(0);
    const GridPosition pos = ShowFreshGrid(ctx_, [&] { Redraw_Condition_SetGrid(); });
    const char* count_sql = "SELECT COUNT(*) FROM [マスタ_グラウンドコンディション]";
    if (ctx_.db.QueryInt(count_sql).value_or(0) == 0 && ShowBulkDialog) {
      ShowBulkDialog();
      // Another user may have written the log while the dialog was open (the generation then
      // refuses): what is drawn below is read now, so the lock is taken now too.
      if (!Mod0130::Lock_Set(ctx_.db, kNodeKey, Mod0130::kTimeTableCounterTable,
                             Mod0130::kCounterColumn, ctx_.lock)) {
        return;
      }
    }

    const DrawingHold hold(ctx_.window, g);
    // The dialog may have drawn the view itself; this drawing starts from the layout again.
    Redraw_Condition_SetGrid();
    g.SetRedraw(false);
    Statement st = ctx_.db.Prepare(
        "SELECT [ID], [月], [日], [時], [分], [天候], [気温], [湿度], [風向], [風速], [備考]"
        "  FROM [マスタ_グラウンドコンディション] ORDER BY [月], [日], [時], [分], [ID]");
    std::vector<std::string> lines;
    while (st.Step()) {
      std::string line = st.Text(0) + "\t";
      for (int i = 1; i <= 10; ++i) {
        const int col = gc::kMonth + i - 1;
        line += "\t" + Formatted(g, col, st.OptText(i));
      }
      lines.push_back(std::move(line));
    }
    FillRows(g, gc::kId, lines);
    RestorePosition(g, pos, keep);
    EndMasterDraw(ctx_.window);
  });
}

bool GroundConditionView::Update_Condition(editing::GridEditor& e, const editing::SaveBlock& b) {
  return Traced("Frm0000.Update_Condition", false, [&] {
    GridModel& g = e.vsgGrid(b.grid);
    if (b.row_from > b.row_to || b.col_from > b.col_to) return true;
    Database& db = e.db();
    Transaction tx(db);
    RecordStatements rs(db, ConditionTable());
    TableRecord rec(rs);
    RefusedCells refused;
    NewRowIds new_rows;
    for (int r = b.row_from; r <= b.row_to; ++r) {
      const std::string& id = g.TextMatrix(r, gc::kId);
      bool save = !id.empty();
      if (!save) {
        rec.New();
      } else if (!rec.Load(std::stoll(id))) {
        // A row gone without the counter moving: nothing of the block is written.
        e.RefuseStaleSave(BlockText(g, b));
        return false;
      }
      for (int c = b.col_from; c <= b.col_to; ++c) {
        const std::string& field = g.FieldName(c);
        if (field.empty() || g.IsDisplayOnly(c)) continue;
        const std::string typed = g.TextMatrix(r, c);
        const std::optional<std::string> v = e.GetCellValue(b.grid, r, c);
        const bool timed = field == "月" || field == "日" || field == "時" || field == "分";
        if (v && timed) {
          const std::optional<int64_t> month =
              field == "日" ? rec.GetInt("月") : std::optional<int64_t>();
          if (auto why = ConditionTimeRefusal(field, std::stoll(*v), month)) {
            const DbValue& held = rec.Get(field);
            std::optional<std::string> old;
            if (const auto* i = std::get_if<int64_t>(&held)) old = std::to_string(*i);
            refused.Add(r, c, Formatted(g, c, old), *why + ": " + typed);
            continue;
          }
        }
        if (!v && !save) continue;
        save = true;
        rec.SetText(field, v);
      }
      if (save) new_rows.Store(rec, r);
      e.StepSaveProgress();
    }
    tx.Commit();
    refused.ShowHeld(g);
    new_rows.Show(g, gc::kId);
    if (!refused.empty()) MsgBox(refused.Said("\n"), MsgButtons::kOk, MsgIcon::kExclamation);
    return true;
  });
}

}  // namespace ryvale::views
