// Update_Field: edited rows of the field result grid written back to [マスタ_フィールド].

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/result_values.h"
#include "core/schema.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "ranking/field_ranking.h"
#include "views/field_result_view.h"
#include "views/grid_support.h"
#include "views/meet_records.h"
#include "views/table_record.h"

namespace ryvale::views {
namespace {

using editing::GridModel;

// A file of the 2006 schema keeps no ranking group for field rows.
const TableLayout& FieldTable(const Database& db) {
  static const TableLayout layout{"マスタ_フィールド",
                                  {{"種目ID", true},
                                   {"試技順", true},
                                   {"ナンバー", true},
                                   {"競技者名", false},
                                   {"競技者名カナ", false},
                                   {"学年", false},
                                   {"所属", false},
                                   {"所属カナ", false},
                                   {"都道府県", false},
                                   {"マスタ外", true},
                                   {"集計部門", false},
                                   {"記録", true},
                                   {"風", true},
                                   {"公認記録", true},
                                   {"公認風", true},
                                   {"順位", true},
                                   {"失格棄権", false},
                                   {"備考", false}}};
  static const TableLayout ungrouped = [] {
    TableLayout l = layout;
    std::erase_if(l.columns,
                  [](const TableColumn& c) { return std::string_view(c.name) == "集計部門"; });
    return l;
  }();
  return schema::Keeps(db, schema::LaterPart::kFieldGroup) ? layout : ungrouped;
}

// The fields the meet-record remark is judged from; a status takes it away.
bool IsRemarkInput(std::string_view field) {
  return field == "記録" || field == "風" || field == "公認記録" || field == "公認風" ||
         field == "集計部門" || field == "失格棄権";
}

}  // namespace

bool FieldResultView::SaveBlock(editing::GridEditor& e, const editing::SaveBlock& b) {
  GridModel& g = e.vsgGrid(b.grid);
  Database& db = e.db();
  clsCmptADO& lookup = ctx_.CmptLookup;
  const FieldGridColumns& c = cols_;
  const bool undo = b.undo_mode != 0;
  const auto [top, bottom, left, right] = BoundsOf(b);
  const int32_t event_id = NodeRecordId(e.view.CurrentNodeKey);

  Transaction tx(db);
  // Marks are judged against the records as stored: another operator may have typed one since
  // this view was drawn.
  MeetRecords records;
  records.GetNewRecs(db, event_id, 2, SchemaVersion);
  RecordStatements rs(db, FieldTable(db));
  TableRecord rec(rs);
  std::vector<NewRow> new_rows;
  std::vector<int64_t> new_orders;
  // Rows whose status this save changed: the places of their groups follow once every row of
  // the block is stored.
  std::vector<int64_t> gained, lost;
  std::set<int64_t> block_ids;
  std::vector<std::string> problems;

  for (int r = top; r <= bottom; ++r) {
    const std::string id_text = g.TextMatrix(r, field_col::kId);
    int64_t trial_order = 0;
    if (id_text.empty()) {
      rec.New();
      rec.Set("種目ID", int64_t{event_id});
      // Above the highest trial order: numbers freed by deleted rows are not given again.
      trial_order = db.QueryInt("SELECT MAX([試技順]) FROM [マスタ_フィールド] WHERE [種目ID] = ?",
                                event_id)
                        .value_or(0) +
                    1;
      rec.Set("試技順", trial_order);
    } else {
      LoadOrFail(rec, id_text);
      if (g.TextMatrix(r, field_col::kShigi).empty()) {
        const std::optional<int64_t> order = rec.GetInt("試技順");
        g.SetTextMatrix(r, field_col::kShigi, order ? std::to_string(*order) : "");
      }
    }
    const auto has_status = [&] {
      const auto* status = std::get_if<std::string>(&rec.Get("失格棄権"));
      return status && HasStatus(*status);
    };
    const bool had_status = !rec.IsNew() && has_status();
    bool row_changed = false;
    bool remark_inputs = false;
    bool remark_auto = true;

    const auto store_block = [&] {
      for (int k = c.NAME; k <= c.COUNTRY; ++k) {
        rec.SetText(g.FieldName(k), e.GetCellValue(b.grid, r, k));
      }
    };
    const auto copy_from_master = [&] {
      g.SetTextMatrix(r, c.NAME, lookup.CmptName());
      g.SetTextMatrix(r, c.GRADE, lookup.Grade());
      g.SetTextMatrix(r, c.TEAM, lookup.Team());
      g.SetTextMatrix(r, c.COUNTRY, lookup.Ken());
      g.SetTextMatrix(r, c.NAMEKN, lookup.CmptNameKana());
      g.SetTextMatrix(r, c.TEAMKN, lookup.TeamKana());
      store_block();
    };

    for (int col = left; col <= right; ++col) {
      const std::string field = g.FieldName(col);
      const std::string typed = g.TextMatrix(r, col);
      std::string status;
      std::string wind;
      std::optional<std::string> value;
      if (field == "記録" || field == "公認記録") {
        if (field == "記録") status = Mod0000::ParseStatus(typed);
        MarkAndWind split = SplitMarkWind(typed);
        // A mark holds digits (8m12, 8.12, 8-12 and +15 alike): a foul's ×, or any other letter,
        // would vanish and leave another mark, or none, stored. Refused and named, the mark kept.
        const std::string narrow = ryvale::widthkana::ToNarrow(split.mark);
        if (status.empty() && narrow.find_first_not_of("0123456789.+-m ") != std::string::npos) {
          problems.push_back(g.TextMatrix(editing::GridMetaRow::Caption, col) + "「" + typed +
                             "」は保存できません。記録は数字で入力してください。");
          const auto* kept = rec.IsNew() ? nullptr : std::get_if<int64_t>(&rec.Get(field));
          g.SetTextMatrix(r, col, kept ? e.GetFormat(b.grid, col, std::to_string(*kept)) : "");
          continue;
        }
        wind = std::move(split.wind);
        g.SetTextMatrix(r, col, split.mark);
      }
      value = e.GetCellValue(b.grid, r, col);
      const bool empty = !value || value->empty();
      if (g.IsDisplayOnly(col) || field.empty() || (rec.IsNew() && empty)) continue;
      if (field == "失格棄権" && value && !StatusTyped(*value)) {
        // A word that is no status is told, and the status kept.
        problems.push_back(StatusRefused(g.TextMatrix(editing::GridMetaRow::Caption, col), typed));
        const auto* kept = rec.IsNew() ? nullptr : std::get_if<std::string>(&rec.Get(field));
        g.SetTextMatrix(r, col, kept ? *kept : std::string());
        continue;
      }

      row_changed = true;
      const bool changed = !rec.SameText(field, value);
      if (status.empty()) {
        rec.SetText(field, value);
      } else {
        rec.Set("失格棄権", status);
        g.SetTextMatrix(r, c.SK, status);
        rec.Set("記録", kNull);
        g.SetTextMatrix(r, col, "");
      }

      if (field == "ナンバー" && right <= c.NUMBER) {
        const bool out = g.TextMatrix(r, field_col::kOutMst) == "×";
        if (undo) {
          if (!out) {
            lookup.Cmpt_NumberGet(value.value_or(""));
            copy_from_master();
          }
        } else {
          lookup.Cmpt_NumberGet(value.value_or(""));
          if (!(out && lookup.NoMatch())) {
            g.SetTextMatrix(r, field_col::kOutMst, "");
            copy_from_master();
          }
        }
      } else if (!undo && changed && col >= c.NAME && col <= c.COUNTRY) {
        g.SetTextMatrix(r, field_col::kOutMst, "×");
        store_block();
      }

      const bool out = g.TextMatrix(r, field_col::kOutMst) == "×";
      g.SetCellForeColor(r, c.NAME, r, c.COUNTRY,
                         out ? editing::GridColor::kRed : editing::GridColor::kBlue);
      rec.Set("マスタ外", int64_t{out ? 1 : 0});

      // An event without wind has no wind column: a wind typed after its mark is dropped.
      if (!wind.empty()) {
        const bool official = field == "公認記録";
        const int wind_col = official ? c.WIND2 : c.WIND;
        if (wind_col >= 0 && (official || c.WIND >= 0)) {
          g.SetTextMatrix(r, wind_col, wind);
          rec.SetText(official ? "公認風" : "風", e.GetCellValue(b.grid, r, wind_col));
        }
      }
      if (field == "失格棄権" && value) {
        const std::string parsed = StatusTyped(*value).value_or("");
        g.SetTextMatrix(r, c.SK, parsed);
        rec.Set("失格棄権", parsed.empty() ? DbValue(kNull) : DbValue(parsed));
      }
      if (IsRemarkInput(field)) remark_inputs = true;
      if (field == "備考") remark_auto = false;
    }

    if (!row_changed) {
      e.StepSaveProgress();
      continue;
    }
    if (remark_inputs && remark_auto) {
      // Judged on the marks as stored, as the settle judges them. A mark kept beside a status is
      // no result and earns none.
      const auto* status = std::get_if<std::string>(&rec.Get("失格棄権"));
      FieldMarks marks;
      if (!(status && HasStatus(*status))) {
        marks = {rec.GetInt("記録").value_or(0), rec.GetInt("風"),
                 rec.GetInt("公認記録").value_or(0), rec.GetInt("公認風")};
      }
      std::string group = c.SUMSEC >= 0 ? g.TextMatrix(r, c.SUMSEC) : std::string();
      if (group.empty()) group = records.CurrentDivisionName;
      const std::string remark = records.RebuildFieldRemark(g.TextMatrix(r, c.BIKO), group, marks,
                                                            CurrentWindMeasured());
      g.SetTextMatrix(r, c.BIKO, remark);
      rec.Set("備考", remark.empty() ? DbValue(kNull) : DbValue(remark));
    }
    const bool was_new = rec.IsNew();
    rec.Store();
    block_ids.insert(rec.Id());
    if (!was_new && has_status() != had_status) (had_status ? lost : gained).push_back(rec.Id());
    // A trial order typed into the new row wins over the next free one.
    if (was_new) {
      new_rows.push_back({r, rec.Id()});
      new_orders.push_back(rec.GetInt("試技順").value_or(trial_order));
    }
    e.StepSaveProgress();
  }
  std::set<int64_t> moved;
  if (e.Undoing()) {
    // The block's rows are back as they were before the change; so are the places it moved
    // elsewhere, typed countbacks too.
    for (const auto& [id, place] : e.PlacesToRestore()) {
      if (block_ids.count(id)) continue;
      db.Execute("UPDATE [マスタ_フィールド] SET [順位] = ? WHERE [ID] = ?", place, id);
      moved.insert(id);
    }
  } else {
    std::vector<std::pair<int64_t, int64_t>> before =
        Mod0110::FollowFieldStatuses(db, gained, lost);
    for (const auto& m : before) moved.insert(m.first);
    std::erase_if(before, [&](const auto& m) { return block_ids.count(m.first) > 0; });
    e.NotePlacesMoved(before);
  }
  tx.Commit();

  if (!moved.empty()) {
    Statement place = db.Prepare("SELECT [順位] FROM [マスタ_フィールド] WHERE [ID] = ?");
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
      const std::string id = g.TextMatrix(r, field_col::kId);
      if (id.empty() || !moved.count(std::stoll(id))) continue;
      place.Reset();
      place.BindAll(std::stoll(id));
      if (place.Step()) g.SetTextMatrix(r, c.CHAKU, place.Text(0));
    }
  }

  for (size_t i = 0; i < new_rows.size(); ++i) {
    g.SetTextMatrix(new_rows[i].row, field_col::kShigi, std::to_string(new_orders[i]));
  }
  ShowNewRows(g, field_col::kId, new_rows);
  ReportProblems(problems);
  return true;
}

}  // namespace ryvale::views
