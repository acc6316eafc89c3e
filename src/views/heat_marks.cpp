#include "views/heat_marks.h"

#include <set>

#include "core/error_handling.h"
#include "core/properties.h"
#include "core/schema.h"
#include "core/text_utils.h"
#include "ranking/result_checks.h"
#include "views/grid_layout.h"
#include "views/heat_status.h"

namespace ryvale::views {
namespace {

int HeatOfRow(editing::GridModel& g, int row, int col) {
  const std::string digits = Mod0000::DigitsOnly(g.TextMatrix(row, col));
  if (digits.empty()) throw Error(errnum::kTypeMismatch, "型が一致しません。");
  return std::stoi(digits);
}

// The round of the selected tab; a tab without a key is the final.
int TabRound(const ViewContext& ctx) {
  const std::string key = ctx.window.SelectedTabKey();
  return key.size() > 1 ? LeadingNumber(key.substr(1)) : 2;
}

// The heats of the selected rows: from the top row's heat to the bottom row's, as the rows of a
// result or entry grid run in heat order.
std::vector<int> HeatRange(editing::GridModel& g, int top, int bottom, int col) {
  std::vector<int> heats;
  const int last = HeatOfRow(g, bottom, col);
  for (int h = HeatOfRow(g, top, col); h <= last; ++h) heats.push_back(h);
  return heats;
}

// The heats the selected rows of an overall-ranking grid come from; its rows run in rank order.
std::vector<int> HeatsOfRows(editing::GridModel& g, int top, int bottom, int col) {
  std::set<int> heats;
  for (int r = top; r <= bottom; ++r) {
    if (!Mod0000::DigitsOnly(g.TextMatrix(r, col)).empty()) heats.insert(HeatOfRow(g, r, col));
  }
  return {heats.begin(), heats.end()};
}

// Marks heats of the selected rows of vsgGrid(0) with `bit`; `check` may stop it before writing.
template <typename Heats, typename Check>
void MarkRoundHeats(ViewContext& ctx, Heats heats_of, int bit, CheckKind kind, Check check) {
  Database& db = ctx.db;
  editing::GridModel& g = ctx.editor.vsgGrid(0);
  const int32_t event_id = NodeRecordId(ctx.editor.view.CurrentNodeKey);
  const int round = TabRound(ctx);
  Statement st = db.Prepare(
      "SELECT [ID], [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ? AND [ラウンド] = ?"
      " ORDER BY [ID]");
  st.BindAll(event_id, round);
  if (!st.Step()) return;
  const int64_t row_id = st.Int64(0);
  st.Reset();
  const int top = std::min(g.Row(), g.RowSel());
  const int bottom = std::max(g.Row(), g.RowSel());
  if (top < g.FixedRows() || bottom >= g.Rows()) return;
  const std::vector<int> heats = heats_of(g, top, bottom);
  Mod4060::IdList filter{0};
  filter.insert(filter.end(), heats.begin(), heats.end());
  if (!check(event_id, round, filter)) return;
  // Read again under the write lock: another user may have marked a heat while the checks were
  // answered, and writing the digits read before would undo it.
  Transaction tx(db);
  st.BindAll(event_id, round);
  if (!st.Step() || st.Int64(0) != row_id) return;
  MarkedHeats marked{st.Text(1), {}};
  st.Reset();
  for (int h : heats) {
    const std::optional<MarkedHeats> one = OrHeatDigits(marked.flags, h, h, bit);
    if (!one) {
      throw Error(errnum::kDbGeneral, "組の状況がありません: " + std::to_string(h) + "組");
    }
    marked.flags = one->flags;
    marked.newly_marked.insert(marked.newly_marked.end(), one->newly_marked.begin(),
                               one->newly_marked.end());
  }
  db.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = ? WHERE [ID] = ?", marked.flags, row_id);
  for (int h : marked.newly_marked) Mod5000::CheckDateInsert(db, event_id, round, h, kind);
  tx.Commit();
  Redraw_GroupStatus_Current(ctx);
}

}  // namespace

std::optional<MarkedHeats> OrHeatDigits(std::string_view flags, int first, int last, int bit) {
  MarkedHeats out{std::string(flags), {}};
  for (int h = first; h <= last; ++h) {
    const std::optional<int> d = ChangeHeatStatusBit(out.flags, h, bit, true);
    if (!d) return std::nullopt;
    if ((*d & bit) == 0) out.newly_marked.push_back(h);
  }
  return out;
}

void mnuPup1Kirokuzumi_Click(ViewContext& ctx) {
  TracedVoid("Frm0000.mnuPup1Kirokuzumi_Click", [&] {
    const std::string kind = ctx.editor.view.ViewKind();
    if (kind != "4" && kind != "5") return;
    if (!ctx.editor.Lock_Check_Refresh(ctx.editor.Lock_Check())) return;
    if (kind == "4") {
      // An overall-ranking tab lists the round by rank; its heat column is another one.
      const bool overall = ctx.window.SelectedTabKey().rfind("S", 0) == 0;
      const int overall_col = ctx.globals.CurrentEventKind == 1 ? 9 : 12;
      MarkRoundHeats(
          ctx,
          [&](editing::GridModel& g, int top, int bottom) {
            return overall ? HeatsOfRows(g, top, bottom, overall_col)
                           : HeatRange(g, top, bottom, 3);
          },
          HeatStatusFlag::kRecorded, CheckKind::Recorded,
          [&](int32_t event_id, int round, const Mod4060::IdList& heats) {
            return Mod4060::RankCheck2(ctx.db, {event_id}, {round}, heats);
          });
      return;
    }
    // A file of an older schema keeps no mark for a field event: nothing to set.
    if (!schema::Keeps(ctx.db, schema::LaterPart::kRecordedMark)) return;
    const int32_t event_id = NodeRecordId(ctx.editor.view.CurrentNodeKey);
    Transaction tx(ctx.db);
    Statement st = ctx.db.Prepare("SELECT [記録済状況] FROM [マスタ_実施競技] WHERE [ID] = ?");
    st.BindAll(event_id);
    if (!st.Step()) return;
    const int digit = LeadingNumber(st.Text(0));
    st.Reset();
    if ((digit & HeatStatusFlag::kRecorded) == 0) {
      Mod5000::CheckDateInsert(ctx.db, event_id, 2, 1, CheckKind::Recorded);
    }
    ctx.db.Execute("UPDATE [マスタ_実施競技] SET [記録済状況] = ? WHERE [ID] = ?",
                   std::to_string(digit | HeatStatusFlag::kRecorded), event_id);
    tx.Commit();
    Redraw_GroupStatus_Field(ctx, event_id);
  });
}

void mnuPup1Entryzumi_Click(ViewContext& ctx) {
  TracedVoid("Frm0000.mnuPup1Entryzumi_Click", [&] {
    if (ctx.editor.view.ViewKind() != "2") return;
    if (!ctx.editor.Lock_Check_Refresh(ctx.editor.Lock_Check())) return;
    const int col = ctx.globals.CurrentEventKind == 1 ? 51 : 3;
    MarkRoundHeats(
        ctx,
        [&](editing::GridModel& g, int top, int bottom) { return HeatRange(g, top, bottom, col); },
        HeatStatusFlag::kEntryDone, CheckKind::EntryDone,
        [](int32_t, int, const Mod4060::IdList&) { return true; });
  });
}

}  // namespace ryvale::views
