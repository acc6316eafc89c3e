#pragma once
// The competitor list window Frm0060 without its widgets: the affiliations of the competitor
// master the main window works with, narrowed by a key word; the competitors of the selected
// affiliation and grade; the key-word history. And what a drag from it writes into the entry
// and field grids of the main window (Frm0000.vsgGrid_DragDrop).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/database.h"
#include "editing/grid_model.h"
#include "views/view_context.h"

namespace ryvale::views {

// A row of vsgNameList, columns NUMBER, NAME, GRADE, TEAM, OUTMST, NAMEKN, TEAMKN.
struct CompetitorListRow {
  std::string number, name, grade, team;
  bool outmst = false;  // disabled in the master or without a bib: cannot be found by its bib
  std::string name_kana, team_kana;
  bool operator==(const CompetitorListRow&) const = default;
};

// The affiliations of the master that contain the key word (taken literally), ascending.
std::vector<std::string> ListAffiliations(Database& db, int32_t master_id,
                                          const std::string& keyword);
// Frm0060.TeamSelect: the named competitors of an affiliation, of one grade or of all ("").
std::vector<CompetitorListRow> TeamSelect(Database& db, int32_t master_id,
                                          const std::string& team, const std::string& grade);

inline constexpr const char* kGradeTabs[] = {"全", "1", "2", "3", "4", "5", "6"};

class CompetitorList {
 public:
  explicit CompetitorList(Database& db) : db_(db) {}

  // Frm0060.Redraw_PaneShozoku: the list for the key word (recorded when not empty), its first
  // affiliation selected, the grid for it and the current grade tab.
  void Redraw_PaneShozoku(int32_t master_id, const std::string& keyword = "");
  // After a drawing of the main window showing `view_key` (its CurrentNodeKey). Another view, or
  // another master, is listed afresh as Redraw_PaneShozoku with the empty key word does. A
  // redraw of the same view (a round tab, a save, F5) leaves the list as the operator set it up
  // (key word, affiliation, grade), only read again under those choices when the master changed
  // since (its update counter moved), so its new rows appear.
  enum class FollowResult { kUnchanged, kRefreshed, kRefilled };
  FollowResult Follow(int32_t master_id, const std::string& view_key);
  // Frm0060.AddKeyWord: most recent first, each text once.
  void AddKeyWord(const std::string& keyword);
  // Frm0060.lstShozoku_ItemClick.
  void SelectAffiliation(int index);
  // Frm0060.tabGrade_Click: 0 "全", 1..6 the grade.
  void SelectGradeTab(int tab);

  const std::vector<std::string>& Affiliations() const { return affiliations_; }
  // -1 while the list is empty.
  int SelectedAffiliation() const { return selected_; }
  std::string SelectedAffiliationText() const;
  int GradeTab() const { return grade_tab_; }
  const std::vector<CompetitorListRow>& Names() const { return names_; }
  const std::vector<std::string>& History() const { return history_; }

 private:
  void Refill();
  // The master's update counter; nullopt when it has no row.
  std::optional<int64_t> Counter(int32_t master_id);
  Database& db_;
  bool filled_ = false;
  int32_t master_id_ = 0;
  std::string view_key_;  // the main window's view the list last followed
  std::optional<int64_t> counter_;
  std::string keyword_;  // the key word the affiliations were listed for
  std::vector<std::string> affiliations_;
  int selected_ = -1;
  int grade_tab_ = 0;
  std::vector<CompetitorListRow> names_;
  std::vector<std::string> history_;
};

// What a drag carries: picDrop0 (an affiliation, or a relay team with its letter) or picDrop1
// (a competitor). The affiliation and the competitor are read from the list at the drop.
enum class DragCarrier { kTeam, kCompetitor };
struct DragPayload {
  DragCarrier carrier = DragCarrier::kCompetitor;
  std::string tag;          // "" or the relay team's letter "A".."I"
  std::string affiliation;  // selected entry of lstShozoku
  CompetitorListRow competitor;
};

// The cells a drop writes into a row of the grid dropped on, by event kind and grid index;
// nullopt for a combination that writes nothing. Columns are found by key in `target`; a missing
// key is an error.
struct DropCells {
  std::vector<std::pair<int, std::string>> cells;  // in writing order
  int first_col = 0;  // the column the cursor goes to
  int min_col = 0, max_col = 0;
};
std::optional<DropCells> DropPlan(int event_kind, int grid, const editing::GridModel& target,
                                  const DragPayload& payload);

// Frm0000.vsgGrid_DragDrop onto `row` of grid 0 or 1: only in the entry and field views and on
// a data row; writes as DropPlan says with one undo step and hands the row to the saver. The
// update counter is checked (and raised) only when the drop will write. True when it wrote.
bool vsgGrid_DragDrop(ViewContext& ctx, int grid, int row, const DragPayload& payload);

}  // namespace ryvale::views
