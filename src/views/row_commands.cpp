#include "views/row_commands.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/schema.h"
#include "core/text_utils.h"
#include "views/competitor_master_view.h"
#include "views/field_result_view.h"
#include "views/grid_layout.h"
#include "views/individual_entry_grid.h"
#include "views/record_remarks.h"
#include "views/relay_entry_grid.h"

namespace ryvale::views {
namespace {

using editing::GridModel;

std::optional<int64_t> ParseId(const std::string& text) {
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::optional<std::string> CellOrNull(const GridModel& g, int row, int col) {
  const std::string& t = g.TextMatrix(row, col);
  return t.empty() ? std::nullopt : std::optional<std::string>(t);
}

}  // namespace

// ---- deleting grid rows -------------------------------------------------------------------

namespace {

// The records of grid rows top..bottom of the view on screen deleted and the rows taken out;
// `rows` empty: the selected rows, after a Yes and the update-counter check. Rows without a
// record stay. False when nothing was deleted.
bool DeleteRows(ViewContext& ctx, std::optional<std::pair<int, int>> rows) {
  bool deleted = false;
  {
    editing::GridEditor& e = ctx.editor;
    const std::string kind = e.view.ViewKind();
    const bool master = kind == "1";
    const bool relay = ctx.globals.CurrentEventKind == 1;
    const bool pool = kind == "2" && ctx.window.SelectedTabKey() == "K9" &&
                      (ctx.globals.CurrentEventKind == 0 || relay);
    const int lane_col = relay ? relay_pool_col::kLane : pool_col::kLane;
    const bool field = kind == "5";
    const bool records = kind == "7";
    const bool conditions = kind == "8";
    if (!master && !pool && !field && !records && !conditions) return false;
    if (!rows) {
      if (MsgBox("選択した行を削除しますか？", MsgButtons::kYesNo, MsgIcon::kExclamation, "確認") !=
          MsgAnswer::kYes) {
        return false;
      }
      if (!e.Lock_Check_Refresh(e.Lock_Check())) return false;
    }

    GridModel& g = e.vsgGrid(0);
    Database& db = ctx.db;
    const int top = std::max(g.FixedRows(), rows ? rows->first : std::min(g.Row(), g.RowSel()));
    const int bottom = std::min(g.Rows() - 1, rows ? rows->second : std::max(g.Row(), g.RowSel()));
    const int64_t master_id = NodeRecordId(e.view.CurrentNodeKey);
    const char* table = master    ? "DELETE FROM [マスタ_競技者詳細] WHERE [ID] = ?"
                        : field   ? "DELETE FROM [マスタ_フィールド] WHERE [ID] = ?"
                        : records ? "DELETE FROM [マスタ_大会記録本体] WHERE [ID] = ?"
                        : conditions
                            ? "DELETE FROM [マスタ_グラウンドコンディション] WHERE [ID] = ?"
                        : relay ? "DELETE FROM [マスタ_Rエントリー] WHERE [ID] = ?"
                                : "DELETE FROM [マスタ_エントリー] WHERE [ID] = ?";

    const editing::GridEditor::ProgressScope progress = e.ShowProgressFor(bottom - top + 1);
    Transaction tx(db);
    Statement remove = db.Prepare(table);
    Statement holder =
        db.Prepare("SELECT [ナンバー], [無効] FROM [マスタ_競技者詳細] WHERE [ID] = ?");
    std::vector<int> removed;  // grid rows, top down
    std::vector<int64_t> revived;
    Statement trial_of = db.Prepare("SELECT [試技順] FROM [マスタ_フィールド] WHERE [ID] = ?");
    std::optional<int64_t> first_trial;  // the lowest trial order deleted
    for (int r = top; r <= bottom; ++r) {
      e.StepSaveProgress();
      // A row never stored (the empty input row) is passed over like one already gone.
      const std::optional<int64_t> id = ParseId(g.TextMatrix(r, 0));
      if (!id) continue;
      std::optional<int64_t> held_bib;
      if (master) {
        holder.Reset();
        holder.BindAll(*id);
        if (holder.Step() && holder.OptInt64(1).value_or(0) == 0) held_bib = holder.OptInt64(0);
        holder.Reset();
      }
      std::optional<int64_t> trial;
      if (field) {
        trial_of.Reset();
        trial_of.BindAll(*id);
        if (trial_of.Step()) trial = trial_of.OptInt64(0);
        trial_of.Reset();
      }
      remove.Reset();
      remove.BindAll(*id);
      if (remove.Run() == 0) continue;
      if (trial && (!first_trial || *trial < *first_trial)) first_trial = trial;
      removed.push_back(r);
      if (held_bib) {
        if (const std::optional<int64_t> other = ReleaseBib(db, master_id, *held_bib, *id)) {
          revived.push_back(*other);
        }
      }
    }

    // The pool's positions run on without a gap below the deleted rows, and are stored so that
    // an entrant added later never shares a position.
    std::vector<std::pair<int, std::string>> lanes;  // position after removal -> lane text
    if (pool && !removed.empty()) {
      std::vector<int> keep;  // grid rows that stay, in order
      for (int r = 0; r < g.Rows(); ++r) {
        if (!std::binary_search(removed.begin(), removed.end(), r)) keep.push_back(r);
      }
      const int first_pos = top - static_cast<int>(std::count_if(removed.begin(), removed.end(),
                                                                 [top](int r) { return r < top; }));
      const int last_data = static_cast<int>(keep.size()) - 2;
      Statement store =
          db.Prepare(relay ? "UPDATE [マスタ_Rエントリー] SET [レーン] = ? WHERE [ID] = ?"
                           : "UPDATE [マスタ_エントリー] SET [レーン] = ? WHERE [ID] = ?");
      int previous = first_pos > 0 ? LeadingNumber(g.TextMatrix(keep[first_pos - 1], lane_col)) : 0;
      for (int pos = first_pos; pos <= last_data; ++pos) {
        const int lane = previous + 1;
        previous = lane;
        lanes.emplace_back(pos, std::to_string(lane));
        if (const std::optional<int64_t> id = ParseId(g.TextMatrix(keep[pos], 0))) {
          store.Reset();
          store.BindAll(lane, *id);
          store.Run();
        }
      }
    }
    // The trial orders run on without a gap, in trial order whichever order the view shows.
    std::vector<std::pair<std::string, std::string>> trials;  // ID text -> new trial order
    if (field && first_trial) {
      const int64_t event_id = NodeRecordId(e.view.CurrentNodeKey);
      int64_t next = db.QueryInt(
                           "SELECT MAX([試技順]) FROM [マスタ_フィールド]"
                           " WHERE [種目ID] = ? AND [試技順] < ?",
                           event_id, *first_trial)
                         .value_or(0);
      Statement later = db.Prepare(
          "SELECT [ID] FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [試技順] > ?"
          " ORDER BY [試技順], [ID]");
      later.BindAll(event_id, *first_trial);
      std::vector<int64_t> ids;
      while (later.Step()) ids.push_back(later.Int64(0));
      later.Reset();
      Statement store = db.Prepare("UPDATE [マスタ_フィールド] SET [試技順] = ? WHERE [ID] = ?");
      for (const int64_t id : ids) {
        ++next;
        store.Reset();
        store.BindAll(next, id);
        store.Run();
        trials.emplace_back(std::to_string(id), std::to_string(next));
      }
    }
    // A record deleted takes its words off the rows of its events as the commit settles them.
    tx.Commit();

    const int top_row = g.TopRow();
    g.SetRedraw(false);
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) g.RemoveItem(*it);
    for (const auto& [pos, text] : lanes) g.SetTextMatrix(pos, lane_col, text);
    for (const auto& [id, order] : trials) {
      for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        if (g.TextMatrix(r, 0) == id) g.SetTextMatrix(r, field_col::kShigi, order);
      }
    }
    for (const int64_t id : revived) {
      const std::string text = std::to_string(id);
      for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        if (g.TextMatrix(r, 0) == text) {
          g.SetCellForeColor(r, competitor_col::kNumber, r, 8, ViewColor::kBlack);
        }
      }
    }
    if (top_row < g.Rows()) g.SetTopRow(top_row);
    g.SetRedraw(true);
    deleted = !removed.empty();
  }
  return deleted;
}

}  // namespace

bool mnuEditDelRow_Click(ViewContext& ctx) {
  bool deleted = false;
  TracedVoid("Frm0000.mnuEditDelRow_Click", [&] {
    deleted = DeleteRows(ctx, std::nullopt);
    // Undo entries point at grid rows, which have moved up: an undo would write over another
    // record.
    if (deleted) ctx.editor.UndoStackClear();
  });
  return deleted;
}

bool RemoveCreatedRows(ViewContext& ctx, int first_row, int last_row) {
  return Traced("Frm0000.RemoveCreatedRows", false, [&] {
    // Such rows lie at the end of the list, so older undo entries still point at their rows.
    DeleteRows(ctx, std::make_pair(first_row, last_row));
    return true;
  });
}

// ---- deleting a master ----------------------------------------------------------------------

bool DeleteMaster(ViewContext& ctx, explorer::TreeControl& tree, MasterKind kind) {
  bool deleted = false;
  static constexpr const char* kTrace[] = {"Frm0000.mnuEditDelMst_Click",
                                           "Frm0000.mnuEditDelEvent_Click",
                                           "Frm0000.mnuEditDelGameRec_Click"};
  TracedVoid(kTrace[static_cast<int>(kind)], [&] {
    editing::GridEditor& e = ctx.editor;
    const std::string key = e.view.CurrentNodeKey;
    const std::string view = e.view.ViewKind();
    const bool ours = kind == MasterKind::kCompetitorMaster ? view == "1"
                      : kind == MasterKind::kEvent ? (view == "2" || view == "4" || view == "5")
                                                   : view == "7";
    if (!ours || !tree.Exists(key)) return;
    const char* prefix = kind == MasterKind::kCompetitorMaster ? "競技者マスタ「"
                         : kind == MasterKind::kEvent          ? "競技種目「"
                                                               : "大会記録マスタ「";
    if (MsgBox(prefix + tree.Caption(key) + "」を削除しますか？", MsgButtons::kYesNo,
               MsgIcon::kExclamation, "確認") != MsgAnswer::kYes) {
      return;
    }
    const int64_t id = NodeRecordId(key);
    // Another user's change to what is on screen is told before anything goes.
    const char* lock_table = kind == MasterKind::kCompetitorMaster ? Mod0130::kCompetitorMasterTable
                             : kind == MasterKind::kEvent          ? Mod0130::kEventCounterTable
                                                          : Mod0130::kMeetRecordMasterTable;
    if (ctx.lock.held && ctx.lock.id == id && ctx.lock.table == lock_table &&
        !e.Lock_Check_Refresh(e.Lock_Check())) {
      return;
    }
    Database& db = ctx.db;
    Transaction tx(db);
    switch (kind) {
      case MasterKind::kCompetitorMaster:
        db.Execute("DELETE FROM [マスタ_競技者詳細] WHERE [マスタID] = ?", id);
        db.Execute("DELETE FROM [マスタ_競技者M名称] WHERE [ID] = ?", id);
        break;
      case MasterKind::kEvent:
        schema::DeleteEvent(db, id);
        break;
      case MasterKind::kMeetRecordMaster:
        // The remarks its records gave go with them as the commit settles their events.
        db.Execute("DELETE FROM [マスタ_大会記録本体] WHERE [マスタID] = ?", id);
        db.Execute("DELETE FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", id);
        break;
    }
    tx.Commit();
    tree.Remove(key);
    if (kind == MasterKind::kEvent && (view == "2" || view == "4")) {
      const std::string other = std::string("C") + (view == "2" ? "4" : "2") + Mod0000::KeyId(key);
      if (tree.Exists(other)) tree.Remove(other);
    }
    ctx.window.SetTitleText("");
    ctx.window.ShowControl("fraGrid0", false);
    // Nothing of the deleted record may stay on screen to be typed into: its round tabs and
    // its wind or member grid go with the main grid.
    ctx.window.ShowControl("fraGrid1", false);
    ctx.window.SetRoundTabs({}, "");
    deleted = true;
  });
  return deleted;
}

// ---- carrying entrants into the competitor master ------------------------------------------

namespace {

// A relay team dragged from the competitor list is its affiliation, a blank and the team's
// letter ("東高 A"); the runners belong to the affiliation.
std::string TeamAffiliation(const std::string& team) {
  const size_t n = team.size();
  if (n >= 3 && team[n - 2] == ' ' && team[n - 1] >= 'A' && team[n - 1] <= 'I') {
    return Mod0000::TrimSpaces(team.substr(0, n - 2));
  }
  return team;
}

}  // namespace

void CmptMstAutoEdit(ViewContext& ctx, int mode, int grid) {
  TracedVoid("Frm0000.CmptMstAutoEdit", [&] {
    editing::GridEditor& e = ctx.editor;
    if (!e.Lock_Check_Refresh(e.Lock_Check())) return;
    const int64_t master = ctx.globals.CurrentMasterId;
    if (master == 0) return;
    // Where the seven fields are: the grid's own columns, found by key (the individual round
    // grids, their pool and the field grid with or without readings), except that relay runners
    // take their affiliation from their team's row in the team grid.
    const std::string view = e.view.ViewKind();
    const bool relay = view == "2" && ctx.globals.CurrentEventKind == 1;
    if (view == "2" && ctx.globals.CurrentEventKind == 0) {
      if (grid != 0) return;
    } else if (relay) {
      if (grid != 1) return;
    } else if (view != "5" || grid != 0) {
      return;
    }
    GridModel& g = e.vsgGrid(grid);
    static constexpr const char* kKeys[] = {"NUMBER", "NAME",   "NAMEKN", "GRADE",
                                            "TEAM",   "TEAMKN", "COUNTRY"};
    int col[7];
    for (int i = 0; i < (relay ? 4 : 7); ++i) {
      col[i] = g.ColIndex(kKeys[i]);
      if (col[i] < 0) return;
    }
    std::optional<std::string> team[3];  // 所属, 所属カナ, 都道府県 of a relay runner
    if (relay) {
      const GridModel& t = e.vsgGrid(0);
      if (t.Cols() < relay_col::kCount || t.Row() < t.FixedRows() || t.Row() >= t.Rows()) return;
      const std::string name = TeamAffiliation(t.TextMatrix(t.Row(), relay_col::kTeam));
      if (!name.empty()) team[0] = name;
      team[1] = CellOrNull(t, t.Row(), relay_col::kTeamKana);
      team[2] = CellOrNull(t, t.Row(), relay_col::kCountry);
    }
    Database& db = ctx.db;
    Transaction tx(db);
    Statement find = db.Prepare(
        "SELECT [ID], IFNULL([競技者名], ''), IFNULL([学年], ''), IFNULL([所属], ''),"
        " IFNULL([都道府県], ''), [所属] IS NULL FROM [マスタ_競技者詳細]"
        " WHERE [マスタID] = ? AND [無効] = 0 AND [ナンバー] = ? ORDER BY [ID] LIMIT 1");
    Statement update = db.Prepare(
        "UPDATE [マスタ_競技者詳細] SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?,"
        " [学年] = ?, [所属] = ?, [所属カナ] = ?, [都道府県] = ? WHERE [ID] = ?");
    Statement update_runner = db.Prepare(
        "UPDATE [マスタ_競技者詳細] SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?,"
        " [学年] = ? WHERE [ID] = ?");
    Statement insert = db.Prepare(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ], "
        "[学年],"
        " [所属], [所属カナ], [都道府県]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    bool written = false;
    const int top = std::min(g.Row(), g.RowSel());
    const int bottom = std::max(g.Row(), g.RowSel());
    for (int r = std::max(top, g.FixedRows()); r <= bottom && r < g.Rows(); ++r) {
      const std::optional<int64_t> bib = ParseId(g.TextMatrix(r, col[0]));
      if (!bib) continue;
      const auto cell = [&](int i) { return CellOrNull(g, r, col[i]); };
      find.Reset();
      find.BindAll(master, *bib);
      std::optional<int64_t> match;
      bool affiliation_unset = true;
      if (find.Step()) {
        match = find.Int64(0);
        affiliation_unset = find.Int64(5) != 0;
        if (mode == 0) {
          // The bib of somebody else: the master row stays as it is.
          bool same =
              find.Text(1) == g.TextMatrix(r, col[1]) && find.Text(2) == g.TextMatrix(r, col[3]);
          if (!relay) {
            same = same && find.Text(3) == g.TextMatrix(r, col[4]) &&
                   find.Text(4) == g.TextMatrix(r, col[6]);
          }
          if (!same) {
            find.Reset();
            continue;
          }
        }
      }
      find.Reset();
      if (mode == 1 && !match) continue;
      // A runner's affiliation is the team's only while the master has none for it.
      std::optional<std::string> affiliation[3];
      for (int i = 0; i < 3; ++i) affiliation[i] = relay ? team[i] : cell(4 + i);
      if (match && relay && !affiliation_unset) {
        update_runner.Reset();
        update_runner.BindAll(*bib, cell(1), cell(2), cell(3), *match);
        update_runner.Run();
      } else if (match) {
        update.Reset();
        update.BindAll(*bib, cell(1), cell(2), cell(3), affiliation[0], affiliation[1],
                       affiliation[2], *match);
        update.Run();
      } else {
        insert.Reset();
        insert.BindAll(master, *bib, cell(1), cell(2), cell(3), affiliation[0], affiliation[1],
                       affiliation[2]);
        insert.Run();
      }
      written = true;
      ctx.CmptLookup.Cmpt_Open(db, static_cast<int32_t>(master));
      e.Update_Row(grid, 0, r, r, col[0], col[0]);
    }
    // Other views refresh their copies only when the master really changed.
    if (written) {
      db.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = [更新回数] + 1 WHERE [ID] = ?",
                 master);
    }
    tx.Commit();
  });
}

}  // namespace ryvale::views
