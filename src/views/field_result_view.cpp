#include "views/field_result_view.h"

#include <algorithm>

#include "core/error_handling.h"
#include "core/master_propagation.h"
#include "core/schema.h"
#include "core/update_counters.h"
#include "editing/cell_values.h"
#include "ranking/field_ranking.h"
#include "views/grid_support.h"
#include "views/heat_status.h"

namespace ryvale::views {
namespace {

using editing::GridAlign::kCenterCenter;
using editing::GridAlign::kLeftCenter;
using editing::GridAlign::kRightCenter;
using editing::GridModel;

// The columns the rows are filled from, in this order (both orders read the same ones).
constexpr const char* kRowColumns =
    "[フィールド].[ID], [フィールド].[試技順], [フィールド].[マスタ外], [フィールド].[ナンバー],"
    " [フィールド].[競技者名], [フィールド].[競技者名カナ], [フィールド].[学年],"
    " [フィールド].[所属], [フィールド].[所属カナ], [フィールド].[都道府県],"
    " [フィールド].[記録], [フィールド].[風], [フィールド].[失格棄権], [フィールド].[備考],"
    " [フィールド].[順位], [フィールド].[公認記録], [フィールド].[公認風],"
    " [フィールド].[集計部門]";

enum RowField {
  kFId, kFShigi, kFOut, kFNumber, kFName, kFNameKana, kFGrade, kFTeam, kFTeamKana, kFPref,
  kFRec, kFWind, kFStatus, kFRemark, kFPlace, kFRec2, kFWind2, kFGroup
};

}  // namespace

FieldGridColumns FieldColumnPositions(bool wind, bool kana) {
  FieldGridColumns c;
  if (kana) {
    c.NUMBER = 4, c.NAME = 5, c.NAMEKN = 6, c.GRADE = 7, c.TEAM = 8, c.TEAMKN = 9;
  } else {
    c.NAMEKN = 4, c.TEAMKN = 5, c.NUMBER = 6, c.NAME = 7, c.GRADE = 8, c.TEAM = 9;
  }
  c.COUNTRY = 10;
  c.REC = 11;
  if (wind) {
    c.WIND = 12, c.SK = 13, c.BIKO = 14, c.CHAKU = 15, c.REC2 = 16, c.WIND2 = 17, c.SUMSEC = 18;
  } else {
    c.SK = 12, c.BIKO = 13, c.CHAKU = 14, c.REC2 = c.REC, c.WIND2 = c.SK, c.SUMSEC = 15;
  }
  return c;
}

std::string FieldMarkFormat(int32_t time_display) { return time_display == 2 ? "###0" : "#0m00"; }

std::vector<GridColumn> FieldResultColumns(bool wind, int32_t time_display, bool kana,
                                           std::string_view schema_version) {
  const SchemaSizes sizes = SizesFor(schema_version);
  const std::string& nb = sizes.name_bytes;
  const int reading_width = kana ? 1200 : 0;
  const GridColumn number{"NUMBER", "ナンバー", "N", "6", "", "№", 600, kCenterCenter};
  const GridColumn name{"NAME", "競技者名", "S", nb, "", "競技者名", 1200, kLeftCenter};
  const GridColumn name_kana{"NAMEKN",      "競技者名カナ", "S",        nb, "",
                             "競技者名カナ", reading_width, kLeftCenter};
  const GridColumn grade{"GRADE", "学年", "S", "4", "", "学年", 450, kCenterCenter};
  const GridColumn team{"TEAM", "所属", "S", nb, "", "所属", 1200, kLeftCenter};
  const GridColumn team_kana{"TEAMKN", "所属カナ", "S", nb, "", "所属カナ", reading_width,
                             kLeftCenter};
  std::vector<GridColumn> cols = {
      {"", "", "", "", "", "", 0, std::nullopt},
      {"OUTMST", "", "", "", "", "", 0, std::nullopt},
      {"SELECT", "", "", "", "", "", 300, kCenterCenter},
      {"SHIGI", "試技順", "N", "4", "", "試順", 450, kCenterCenter},
  };
  if (kana) {
    cols.insert(cols.end(), {number, name, name_kana, grade, team, team_kana});
  } else {
    cols.insert(cols.end(), {name_kana, team_kana, number, name, grade, team});
  }
  cols.push_back({"COUNTRY", "都道府県", "S", sizes.prefecture_bytes, "", "府県",
                  sizes.wide_prefecture ? 1200 : 600, kLeftCenter});
  cols.push_back(
      {"REC", "記録", "N", "6", FieldMarkFormat(time_display), "記録", 600, kRightCenter});
  if (wind) cols.push_back({"WIND", "風", "N", "3", kFieldWindFormat, "風", 480, kCenterCenter});
  cols.push_back({"SK", "失格棄権", "S", "8", "", "失棄", 600, kLeftCenter});
  cols.push_back({"BIKO", "備考", "S", "30", "", "備考", 1600, kLeftCenter});
  cols.push_back({"CHAKU", "順位", "N", "2", "", "順位", 450, kCenterCenter});
  if (wind) {
    cols.push_back({"REC2", "公認記録", "N", "6", "#0m00", "公認", 600, kRightCenter});
    cols.push_back({"WIND2", "公認風", "N", "3", kFieldWindFormat, "風", 480, kCenterCenter});
  }
  const bool group_editable = schema_version >= std::string_view("2007/01/02");
  cols.push_back({"SUMSEC", "集計部門", group_editable ? "S" : "X", "20", "", "集計部門", 1320,
                  kLeftCenter});
  return cols;
}

std::string FieldRankingOrderSql(const Database& db) {
  // Null sorts first ascending and last descending.
  return std::string("SELECT ") + kRowColumns +
         "     , CASE WHEN [フィールド].[ナンバー] IS NULL AND [フィールド].[競技者名] IS NULL"
         "            THEN 9999"
         "            WHEN [フィールド].[記録] IS NULL THEN"
         "                 CASE WHEN [フィールド].[失格棄権] IS NULL THEN 999"
         "                      ELSE 990 + IFNULL([失棄].[失棄表示順], 0) END"
         "            ELSE IFNULL([フィールド].[推定順位], 990) END AS [順位補正]"
         "  FROM " +
         schema::KeptSource(db, "マスタ_フィールド") +
         " AS [フィールド]"
         "  LEFT JOIN [マスタ_失格棄権] AS [失棄]"
         "         ON [フィールド].[失格棄権] = [失棄].[失格棄権コード]"
         " WHERE [フィールド].[種目ID] = ?"
         " ORDER BY [フィールド].[集計部門], [フィールド].[記録] DESC, [順位補正],"
         " [フィールド].[試技順]";
}

MarkAndWind SplitMarkWind(std::string_view text) {
  for (char sign : {'+', '-'}) {
    const size_t at = text.find(sign);
    if (at != std::string_view::npos && at >= 1) {
      return {std::string(text.substr(0, at)), std::string(text.substr(at))};
    }
    // A "+" in the first place is a sign of the mark: the "-" may still start a wind.
  }
  return {std::string(text), ""};
}

void FieldResultView::Redraw_Field_SetGrid(bool wind, int32_t time_display, bool kana) {
  TracedVoid("Frm0000.Redraw_Field_SetGrid", [&] {
    GridModel& g = ctx_.editor.vsgGrid(0);
    const bool redraw = g.Redraw();
    g.SetRedraw(false);
    cols_ = FieldColumnPositions(wind, kana);
    LayOutGrid(g,
               GridShape{editing::GridMetaRow::Count, kana ? 4 : 6,
                         editing::GridMetaRow::Count + 1, false},
               FieldResultColumns(wind, time_display, kana, Schema()), GridFont());
    g.SetColComboList(cols_.SK, kStatusChoices);
    g.SetRedraw(redraw);
  });
}

void FieldResultView::Redraw_Field(const std::string& node_key, int sort, bool keep, bool kana) {
  GridModel& g = ctx_.editor.vsgGrid(0);
  const RedrawOn on{g};
  TracedVoid("Frm0000.Redraw_Field", [&] {
    ViewWindow& w = ctx_.window;
    editing::GridEditor& e = ctx_.editor;
    e.view.CurrentNodeKey = node_key;
    w.MenuSetView(5);
    e.UndoStackClear();
    w.SetTitleBackColor(ViewColor::kTitleGrey);
    if (!Mod0130::Lock_Set(ctx_.db, node_key, Mod0130::kEventCounterTable,
                           Mod0130::EntryCounterColumn(2), ctx_.lock)) {
      return;
    }
    const int32_t event_id = NodeRecordId(node_key);
    Statement ev = ctx_.db.Prepare(
        "SELECT [使用マスタID], [風計測], [タイム表示] FROM [マスタ_実施競技] WHERE [ID] = ?");
    ev.BindAll(event_id);
    if (!ev.Step()) throw Error(errnum::kDbGeneral, "カレント レコードがありません。");
    ViewGlobals& v = ctx_.globals;
    v.CurrentMasterId = static_cast<int32_t>(ev.OptInt64(0).value_or(0));
    wind_ = ev.OptInt64(1).value_or(0) != 0;
    const int32_t time_display = static_cast<int32_t>(ev.OptInt64(2).value_or(0));
    ev.Reset();
    v.CurrentEventKind = 2;
    w.SetCurrentEventKind(2);
    e.view.CurrentEventKind = 2;

    // Drawn again after a refused save, the view writes nothing either.
    if (!e.DrawingAfterRefusal()) {
      Mod0190::EntryCmptUpdate(ctx_.db, event_id, 2, v.CurrentMasterId, 2);
      Mod0110::RankField(ctx_.db, event_id);
    }
    v.NewRecs.GetNewRecs(ctx_.db, event_id, 2, Schema());
    ctx_.CmptLookup.Cmpt_Open(ctx_.db, v.CurrentMasterId);
    const GridPosition pos = RememberPosition(g);

    w.ShowControl("fraGrid1", false);
    w.ShowControl("fraGrid0", false);
    sort = sort == 1 ? 1 : 0;
    w.SetRoundTabs({{"F0", "試技順"}, {"F1", "順位順"}}, "F" + std::to_string(sort));
    e.view.RoundTabKey = w.SelectedTabKey();
    // The readings switch belongs to this view alone: beside its tabs, as the operator left it.
    w.ShowControl("chkKana", true);
    Redraw_Field_SetGrid(wind_, time_display, kana);
    w.SizeControls();
    w.ShowControl("fraGrid0", true);
    g.SetRedraw(false);

    for (const char* item : {"mnuViewSortShigi", "mnuPup1SortShigi"}) {
      w.SetCommandChecked(item, sort == 0);
    }
    for (const char* item : {"mnuViewSortKiroku", "mnuPup1SortKiroku"}) {
      w.SetCommandChecked(item, sort == 1);
    }
    ReadSnapshot snapshot(ctx_.db);
    const int count = static_cast<int>(
        ctx_.db.QueryInt("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = ?", event_id)
            .value_or(0));
    const int first = g.FixedRows();
    g.SetRows(first + count);
    Statement st =
        ctx_.db.Prepare(sort == 0 ? std::string("SELECT ") + kRowColumns + " FROM " +
                                        schema::KeptSource(ctx_.db, "マスタ_フィールド") +
                                        " AS [フィールド] WHERE [種目ID] = ? ORDER BY [試技順]"
                                  : FieldRankingOrderSql(ctx_.db));
    st.BindAll(event_id);
    const std::string mark_format = FieldMarkFormat(time_display);
    const auto formatted = [&](int col, const std::string& format) {
      return st.IsNull(col) ? std::string() : editing::FormatDigits(st.Text(col), format);
    };
    const FieldGridColumns& c = cols_;
    std::vector<std::string> cells(static_cast<size_t>(g.Cols()));
    int r = first;
    for (; st.Step(); ++r) {
      // Rows added by another user since the count still show.
      if (r >= g.Rows()) g.SetRows(r + 1);
      std::fill(cells.begin(), cells.end(), std::string());
      const bool out = st.OptInt64(kFOut).value_or(0) != 0;
      cells[field_col::kId] = st.Text(kFId);
      cells[field_col::kOutMst] = out ? "×" : "";
      cells[field_col::kShigi] = st.Text(kFShigi);
      cells[c.NUMBER] = st.Text(kFNumber);
      cells[c.NAME] = st.Text(kFName);
      cells[c.NAMEKN] = st.Text(kFNameKana);
      cells[c.GRADE] = st.Text(kFGrade);
      cells[c.TEAM] = st.Text(kFTeam);
      cells[c.TEAMKN] = st.Text(kFTeamKana);
      cells[c.COUNTRY] = st.Text(kFPref);
      cells[c.REC] = formatted(kFRec, mark_format);
      if (wind_) cells[c.WIND] = formatted(kFWind, kFieldWindFormat);
      cells[c.SK] = st.Text(kFStatus);
      cells[c.BIKO] = st.Text(kFRemark);
      cells[c.CHAKU] = st.Text(kFPlace);
      if (wind_) {
        cells[c.REC2] = formatted(kFRec2, "#0m00");
        cells[c.WIND2] = formatted(kFWind2, kFieldWindFormat);
      }
      if (Schema() >= std::string_view("2007/01/02")) cells[c.SUMSEC] = st.Text(kFGroup);
      std::string line;
      for (size_t i = 0; i < cells.size(); ++i) {
        if (i) line += '\t';
        line += cells[i];
      }
      g.SetCellForeColor(r, c.NAME, r, c.COUNTRY,
                         out ? editing::GridColor::kRed : editing::GridColor::kBlue);
      g.SetRowText(r, 0, line);
    }
    g.SetRows(r + 1);  // the new-entry row
    RestorePosition(g, pos, keep);
    Redraw_GroupStatus_Field(ctx_, event_id);
    w.ShowControl("vsgChecker", false);
    e.view.CheckerVisible = false;
    w.SizeControls();
  });
}

bool FieldResultView::Update_Field(editing::GridEditor& e, const editing::SaveBlock& b) {
  return Traced("Frm0000.Update_Field", false, [&] { return SaveBlock(e, b); });
}

}  // namespace ryvale::views
