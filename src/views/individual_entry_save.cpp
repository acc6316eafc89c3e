// Update_Entry0 and Update_Entry3: edited rows of the individual entry grids written back.

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "core/error_handling.h"
#include "core/result_values.h"
#include "views/athlete_rows.h"
#include "views/grid_layout.h"
#include "views/grid_support.h"
#include "views/individual_entry_grid.h"
#include "views/round_settle.h"
#include "views/table_record.h"
#include "views/track_result_save_athletes.h"
#include "views/view_context.h"

namespace ryvale::views {
namespace {

using editing::GridModel;

constexpr int kCompetitorColumns = 6;

struct Shape {
  int bib_col;
  int first_comp_col;  // six columns from here: name .. prefecture
  int kumi_col;
  int lane_col;
};

constexpr Shape kRoundShape{entry_col::kNumber, entry_col::kName, entry_col::kKumi,
                            entry_col::kLane};
constexpr Shape kPoolShape{pool_col::kNumber, pool_col::kName, pool_col::kKumi, pool_col::kLane};

}  // namespace

bool IndividualEntryGrid::Update_Entry0(editing::GridEditor& e, const editing::SaveBlock& b) {
  return Traced("Frm0000.Update_Entry0", false, [&] { return SaveBlock(e, b, false); });
}

bool IndividualEntryGrid::Update_Entry3(editing::GridEditor& e, const editing::SaveBlock& b) {
  return Traced("Frm0000.Update_Entry3", false, [&] { return SaveBlock(e, b, true); });
}

bool IndividualEntryGrid::SaveBlock(editing::GridEditor& e, const editing::SaveBlock& b,
                                    bool pool) {
  const Shape& s = pool ? kPoolShape : kRoundShape;
  GridModel& g = e.vsgGrid(b.grid);
  Database& db = e.db();
  clsCmptADO& lookup = ctx_.CmptLookup;
  const bool undo = b.undo_mode != 0;
  const auto [top, bottom, left, right] = BoundsOf(b);
  const int last_comp = s.first_comp_col + kCompetitorColumns - 1;
  const int out_col = entry_col::kOutMst;  // column 1 in both grids

  Transaction tx(db);
  RecordStatements rs(db, EntryTable());
  TableRecord rec(rs);
  std::vector<NewRow> new_rows;

  // Read once, for the first entry that names another athlete.
  std::optional<MeetRecords> records;
  for (int r = top; r <= bottom; ++r) {
    const std::string id_text = g.TextMatrix(r, 0);
    if (pool && id_text.empty()) {
      rec.New();
      rec.Set("種目ID", int64_t{NodeRecordId(e.view.CurrentNodeKey)});
      rec.Set("ラウンド", int64_t{9});
      rec.Set("組", int64_t{1});
      g.SetTextMatrix(r, s.kumi_col, "1");
      const int above = r > 0 ? LeadingNumber(g.TextMatrix(r - 1, s.lane_col)) : 0;
      g.SetTextMatrix(r, s.lane_col, std::to_string(above + 1));
      rec.Set("レーン", int64_t{above + 1});
    } else if (id_text.empty() || !rec.Load(std::stoll(id_text))) {
      throw Error(errnum::kDbGeneral, "カレント レコードがありません。");
    }

    // The bib changed and the competitor with it stayed: the same athlete, held aside by his new
    // bib from now on.
    bool bib_corrected = false;
    const std::string who_before = rec.IsNew() ? std::string() : EntryAthlete(db, rec.Id());
    const bool stored_outside = !rec.IsNew() && rec.GetInt("マスタ外").value_or(0) != 0;

    // Each of the six competitor cells into its own field, as the grid now shows them.
    const auto store_competitor = [&] {
      for (int c = s.first_comp_col; c <= last_comp; ++c) {
        rec.SetText(g.FieldName(c), e.GetCellValue(b.grid, r, c));
      }
    };
    const auto put_lookup = [&] {
      const std::string* results[kCompetitorColumns] = {&lookup.CmptName(), &lookup.CmptNameKana(),
                                                        &lookup.Grade(),    &lookup.Team(),
                                                        &lookup.TeamKana(), &lookup.Ken()};
      for (int i = 0; i < kCompetitorColumns; ++i) {
        g.SetTextMatrix(r, s.first_comp_col + i, *results[i]);
      }
    };

    for (int c = left; c <= right; ++c) {
      const std::string field = g.FieldName(c);
      if (field.empty() || g.IsDisplayOnly(c)) continue;
      const std::optional<std::string> value = e.GetCellValue(b.grid, r, c);
      const bool changed = !rec.SameText(field, value);
      rec.SetText(field, value);

      if (field == "ナンバー" && right <= s.bib_col) {
        if (!undo) {
          if (changed) {
            lookup.Cmpt_NumberGet(value.value_or(""));
            if (!(lookup.NoMatch() && !g.TextMatrix(r, out_col).empty())) {
              g.SetTextMatrix(r, out_col, "");
              put_lookup();
              store_competitor();
            } else {
              bib_corrected = true;
            }
          }
        } else if (g.TextMatrix(r, out_col).empty()) {
          lookup.Cmpt_NumberGet(value.value_or(""));
          put_lookup();
          store_competitor();
        } else {
          bib_corrected = changed;
        }
      } else if (field == "ナンバー" && undo) {
        // A whole row written back: a bib corrected over an entrant from outside the master goes
        // back as one too, the same athlete on the same row.
        bib_corrected = changed && stored_outside;
      } else if (!undo && changed &&
                 (pool ? c >= s.first_comp_col : field != "集計部門" && field != "参考記録")) {
        g.SetTextMatrix(r, out_col, "×");
        store_competitor();
      }

      if (!pool && field == "参考記録") {
        const std::string word = Mod0000::ParseAttendance(g.TextMatrix(r, c));
        if (!word.empty()) {
          rec.Set("参考記録", word);
          g.SetTextMatrix(r, c, word);
        }
        const std::optional<uint32_t> color = RollCallColor(g.TextMatrix(r, c));
        g.SetCellBackColor(
            r, c, r, c, color ? *color : HeatBandColor(LeadingNumber(g.TextMatrix(r, s.kumi_col))));
      }

      const bool out = g.TextMatrix(r, out_col) == "×";
      rec.Set("マスタ外", int64_t{out ? 1 : 0});
      g.SetCellForeColor(r, s.first_comp_col, r, last_comp,
                         out ? editing::GridColor::kRed : editing::GridColor::kBlue);
    }
    const bool was_new = rec.IsNew();
    std::optional<EntryBefore> entry_before;
    if (!was_new && !bib_corrected) entry_before = ReadEntryBefore(db, rec.Id());
    rec.Store();
    if (bib_corrected) FollowEntryRenamed(db, rec.Id(), who_before);
    if (entry_before && EntryAthlete(db, rec.Id()) != who_before) {
      if (!records) {
        records.emplace();
        records->GetNewRecs(db, static_cast<int32_t>(entry_before->event_id), 0, Schema());
      }
      FollowWhoTheEntryNames(db, *entry_before, *records);
    }
    if (was_new) new_rows.push_back({r, rec.Id()});
    e.StepSaveProgress();
  }
  // The commit settles the rounds whose entrants or ranking groups the block changed: an
  // athlete the block put on a result row holds nothing aside there any more.
  tx.Commit();

  ShowNewRows(g, 0, new_rows);
  // A ranking group corrected after the race may change who goes on, as a corrected time does.
  e.TellAfterSave([&] { TellNextRound(db); });
  return true;
}

}  // namespace ryvale::views
