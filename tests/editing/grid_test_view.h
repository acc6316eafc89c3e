#pragma once
// A small competitor list on a real competition file, drawn into vsgGrid(0) of a GridEditor with
// its own saver, and a host that records what the window was asked to do. Shared by the
// headless editing tests and the Qt grid test.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/update_counters.h"
#include "editing/cell_values.h"
#include "editing/grid_editor.h"

namespace ryvale::test {

class RecordingHost : public editing::GridEditorHost {
 public:
  int active_grid = 0;
  std::string clipboard;
  std::vector<std::string> calls;
  std::vector<int> progress_values;
  std::function<void()> redraw;  // what Redraw_Data draws

  int ActiveGrid() override { return active_grid; }
  std::string ClipboardText() override { return clipboard; }
  void SetClipboardText(const std::string& text) override { clipboard = text; }
  void Redraw_Tree_Cmpt() override { calls.push_back("Redraw_Tree_Cmpt"); }
  void Redraw_Tree_Shmk() override { calls.push_back("Redraw_Tree_Shmk"); }
  void Redraw_Data(bool keep) override {
    calls.push_back(keep ? "Redraw_Data(True)" : "Redraw_Data(False)");
    if (redraw) redraw();
  }
  void CloseView() override { calls.push_back("CloseView"); }
  void ShowSaveProgress(int max) override {
    calls.push_back("ShowSaveProgress(" + std::to_string(max) + ")");
  }
  void SaveProgressChanged(int value) override { progress_values.push_back(value); }
  void HideSaveProgress() override { calls.push_back("HideSaveProgress"); }
  void Disp_Order() override { calls.push_back("Disp_Order"); }
  void ShowGridPopup(int grid) override { calls.push_back("ShowGridPopup"); }
};

// Columns of the test list.
namespace test_col {
inline constexpr int kId = 0;
inline constexpr int kSelect = 1;  // fixed, display-only
inline constexpr int kBib = 2;     // ナンバー, N 6
inline constexpr int kName = 3;    // 競技者名, S 10
inline constexpr int kState = 4;   // display-only, shows 有効/無効
inline constexpr int kTeam = 5;    // 所属, S 10
inline constexpr int kPref = 6;    // 都道府県, S 8
inline constexpr int kGrade = 7;   // 学年, N 1, format "#年"
inline constexpr int kCount = 8;
}  // namespace test_col

// The competitors of one master, one row each, and a spare row for a new one (view kind "1").
class CompetitorTestView {
 public:
  CompetitorTestView(editing::GridEditor& editor, Mod0130::Lock& lock, int64_t master_id)
      : editor_(editor), lock_(lock), master_id_(master_id) {
    char key[16];
    std::snprintf(key, sizeof key, "C1%06lld", static_cast<long long>(master_id));
    node_key_ = key;
    editor_.savers().Register(
        "Frm0000.Update_Competitor",
        [this](editing::GridEditor& e, const editing::SaveBlock& b) { return Save(e, b); });
  }

  const std::string& NodeKey() const { return node_key_; }
  std::vector<editing::SaveBlock> saved_blocks;
  int fail_at_row = -1;  // the saver fails when it reaches this grid row

  void Draw() {
    using namespace test_col;
    editing::GridEditor& e = editor_;
    e.view.CurrentNodeKey = node_key_;
    e.UndoStackClear();
    Mod0130::Lock_Set(e.db(), node_key_, Mod0130::kCompetitorMasterTable, Mod0130::kCounterColumn,
                      lock_);
    editing::GridModel& g = e.vsgGrid(0);
    g.SetRedraw(false);
    g.Clear();
    g.SetCols(kCount);
    g.SetRows(6);
    g.SetFixedCols(2);
    g.SetFixedRows(5);
    g.SetRowHeightTwips(300);
    for (int r = 0; r < 4; ++r) g.SetRowHidden(r, true);
    const int widths[kCount] = {0, 240, 780, 1600, 600, 1500, 900, 600};
    for (int c = 0; c < kCount; ++c) g.SetColWidth(c, widths[c]);
    g.SetColumnMeta(kId, "", "", "", "", "");
    g.SetColumnMeta(kSelect, "", "X", "", "", "");
    g.SetColumnMeta(kBib, "ナンバー", "N", "6", "", "ナンバー");
    g.SetColumnMeta(kName, "競技者名", "S", "10", "", "氏名");
    g.SetColumnMeta(kState, "", "X", "", "", "状態");
    g.SetColumnMeta(kTeam, "所属", "S", "10", "", "所属");
    g.SetColumnMeta(kPref, "都道府県", "S", "8", "", "都道府県");
    g.SetColumnMeta(kGrade, "学年", "N", "1", "#年", "学年");
    g.SetColKey(kBib, "NUMBER");
    g.SetColKey(kName, "NAME");
    g.SetColKey(kTeam, "TEAM");
    g.SetSortOnCaptionClick(true);

    Statement st = e.db().Prepare(
        "SELECT [ID], [ナンバー], [競技者名], [無効], [所属], [都道府県], [学年]"
        "  FROM [マスタ_競技者詳細] WHERE [マスタID] = ? ORDER BY [ID]");
    st.BindAll(master_id_);
    std::vector<std::vector<std::string>> rows;
    while (st.Step()) {
      rows.push_back({st.Text(0), st.Text(1), st.Text(2), st.Int64(3) ? "無効" : "有効", st.Text(4),
                      st.Text(5), st.Text(6)});
    }
    g.SetRows(5 + static_cast<int>(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      const int r = 5 + static_cast<int>(i);
      const auto& v = rows[i];
      g.SetRowText(r, kId,
                   v[0] + "\t\t" + v[1] + "\t" + v[2] + "\t" + v[3] + "\t" + v[4] + "\t" + v[5] +
                       "\t" + e.GetFormat(0, kGrade, v[6]));
    }
    g.Select(5, kBib, 5, kBib);
    g.SetRedraw(true);
  }

 private:
  // Field names reach SQL only through this fixed list.
  static const char* UpdateSql(const std::string& field) {
    if (field == "ナンバー") return "UPDATE [マスタ_競技者詳細] SET [ナンバー] = ? WHERE [ID] = ?";
    if (field == "競技者名") return "UPDATE [マスタ_競技者詳細] SET [競技者名] = ? WHERE [ID] = ?";
    if (field == "所属") return "UPDATE [マスタ_競技者詳細] SET [所属] = ? WHERE [ID] = ?";
    if (field == "都道府県") return "UPDATE [マスタ_競技者詳細] SET [都道府県] = ? WHERE [ID] = ?";
    if (field == "学年") return "UPDATE [マスタ_競技者詳細] SET [学年] = ? WHERE [ID] = ?";
    throw Error(errnum::kDbGeneral, "unknown field " + field);
  }

  bool Save(editing::GridEditor& e, const editing::SaveBlock& b) {
    saved_blocks.push_back(b);
    return Traced("Frm0000.Update_Competitor", false, [&] {
      editing::GridModel& g = e.vsgGrid(b.grid);
      Transaction tx(e.db());
      const int top = std::min(b.row_from, b.row_to);
      const int bottom = std::max(b.row_from, b.row_to);
      for (int r = top; r <= bottom; ++r) {
        if (r == fail_at_row) throw Error(errnum::kDbGeneral, "書き込みに失敗しました");
        std::string id = g.TextMatrix(r, test_col::kId);
        if (id.empty()) {
          bool typed = false;
          for (int c = b.col_from; c <= b.col_to; ++c) {
            typed = typed ||
                    (!g.FieldName(c).empty() && !g.IsDisplayOnly(c) && !g.TextMatrix(r, c).empty());
          }
          if (!typed) continue;
          e.db().Execute("INSERT INTO [マスタ_競技者詳細] ([マスタID]) VALUES (?)", master_id_);
          id = std::to_string(e.db().LastInsertId());
          g.SetTextMatrix(r, test_col::kId, id);
        }
        for (int c = b.col_from; c <= b.col_to; ++c) {
          if (g.FieldName(c).empty() || g.IsDisplayOnly(c)) continue;
          e.db().Execute(UpdateSql(g.FieldName(c)), e.GetCellValue(b.grid, r, c), id);
        }
        e.StepSaveProgress();
      }
      tx.Commit();
      return true;
    });
  }

  editing::GridEditor& editor_;
  Mod0130::Lock& lock_;
  int64_t master_id_;
  std::string node_key_;
};

}  // namespace ryvale::test
