#pragma once
// Moving between the views of the main window: the click on an explorer node, the node
// selection that titles and draws a view, the round tabs and the kana check box, the View
// menu's commands, back and forward through the view history, and the menu states.
//
// The views themselves are drawn by whoever registered for their view digit in the dispatch
// table (views()); a view nobody has registered yet leaves the grid area empty. What only the
// window can do comes in through NavigationPort; the tree is a TreeControl.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "explorer/explorer_tree.h"
#include "explorer/menu_state.h"
#include "explorer/view_history.h"

namespace ryvale::explorer {

// What a view's draw routine is asked to do (Redraw_Competitor, Redraw_Entry, Redraw_TrackRec,
// Redraw_Field, Redraw_TimeTable, Redraw_GameRec, Redraw_Condition).
struct DrawRequest {
  std::string node_key;        // CurrentNodeKey: the view digit and the record ID
  bool keep_position = false;  // ablnSaveSelPos: keep the grid's cursor and scroll position
  int sort = 0;                // field view: 0 trial order ("F0"), 1 ranking order ("F1")
  bool kana = true;            // field view: readings shown (chkKana)
  // The round tab shown stays selected when the view still has it (a redraw after a refused or
  // failed save: the operator goes on in the round they were typing in).
  bool keep_tab = false;
  bool operator==(const DrawRequest&) const = default;
};

// The grid of one round tab, drawn on a tab click: routine n is Redraw_EntryGrid<n> in the entry
// view (0 individual, 1 relay, 2 individual pool, 3 relay pool) and Redraw_TRecGrid<n> in the
// track-result view (0 individual, 1 relay).
struct GridRequest {
  int routine = 0;
  bool keep_position = false;
  bool operator==(const GridRequest&) const = default;
};

struct ViewDrawer {
  std::function<void(const DrawRequest&)> draw;
  // Only the entry and track-result views have one.
  std::function<void(const GridRequest&)> draw_grid;
};

// View digit -> the routines that draw that view. A second registration replaces the first.
class ViewDispatch {
 public:
  void Register(int view_digit, ViewDrawer drawer);
  void Unregister(int view_digit);
  const ViewDrawer* Find(int view_digit) const;

 private:
  std::map<int, ViewDrawer> drawers_;
};

// The keep flag of a node selection: only from the entry or track-result view with a round tab
// "K0".."K2" selected, to a node of the same record ID.
bool KeepPosition(std::string_view previous_key, std::string_view new_key,
                  std::string_view selected_tab);
// lblTitle for a node: the parent's caption, " : " and the node's caption; the ground
// conditions (view 8) show the node's caption alone.
std::string ViewTitle(int view_digit, std::string_view parent_caption, std::string_view caption);
// The grid routine a tab click runs, by view digit, selected tab and CurrentEventKind; nullopt
// where nothing is drawn (and for the field view, which redraws as a whole).
std::optional<int> TabGridRoutine(int view_digit, std::string_view tab_key, int event_kind);
// The field view's order of a tab: the number after its first character ("F1" -> 1), else 0.
int FieldSort(std::string_view tab_key);

// What the navigation needs of the main window.
class NavigationPort {
 public:
  virtual ~NavigationPort() = default;
  // lblTitle's caption.
  virtual void SetTitle(const std::string& text) = 0;
  // Selection highlight of vsgGrid(0) and vsgGrid(1): true = only while the grid has the focus.
  virtual void SetGridHighlightFocusOnly(bool focus_only) = 0;
  // Key of the round tab selected in tabRound; "" when none is.
  virtual std::string SelectedTabKey() const = 0;
  // chkKana ticked.
  virtual bool KanaChecked() const = 0;
  // Sets the menus, toolbar buttons and controls as the state says.
  virtual void ApplyMenuState(const MenuState& state) = 0;
  // The view selected has nothing registered to draw it: the grid area shows nothing.
  virtual void ShowEmptyView() {}
  virtual void FocusMainGrid() {}
  // Around a redraw that keeps the operator's place: the cursor noted by its record and column,
  // then put back there in the grid it was in, which takes the focus back.
  virtual void MarkPlace() {}
  virtual void ReturnToPlace() {}
  virtual void FocusTree() {}
  // The tree pop-up mnuPup2 at the mouse.
  virtual void ShowTreePopup() {}
  virtual void UndoStackClear() {}
  // After the full rebuild: round tabs, fraGrid1 and vsgChecker hidden, the main grid without
  // columns, the window laid out again.
  virtual void ResetGridArea() {}
};

enum class MouseButton { kLeft = 1, kRight = 2, kMiddle = 4 };

class Navigator {
 public:
  // db is the open competition the tree and the menu state read (CompetitionDb in the program).
  Navigator(TreeControl& tree, NavigationPort& window, Database& db);
  Navigator(const Navigator&) = delete;
  Navigator& operator=(const Navigator&) = delete;

  ViewDispatch& views() { return views_; }
  clsHistry& ViewHistory() { return history_; }
  TreeControl& tree() { return tree_; }

  // ---- state shared with the views and dialogs ------------------------------------------------
  const std::string& CurrentNodeKey() const { return current_node_key_; }
  void SetCurrentNodeKey(std::string key) { current_node_key_ = std::move(key); }
  // Key of the node drawn last; a click on it does nothing.
  const std::string& LastNodeKey() const { return last_node_key_; }
  // The next click on any node draws it, the node on screen included.
  void ForceRedrawOnNextClick() { last_node_key_ = kNoNodeKey; }
  int16_t CurrentEventKind() const { return current_event_kind_; }
  void SetCurrentEventKind(int16_t kind) { current_event_kind_ = kind; }
  // Views turn this off while they change tabs from code, so that nothing draws.
  bool TabClickEnabled() const { return tab_click_enabled_; }
  void SetTabClickEnabled(bool enabled) { tab_click_enabled_ = enabled; }
  // A competition was opened: no view is current and the history is empty.
  void ResetForOpenedFile();

  // A key that no node has.
  static constexpr const char* kNoNodeKey = "-1";

  // ---- the tree
  // ----------------------------------------------------------------------------------- The whole
  // tree for SchemaVersion, the grid area reset. The node drawn last is drawn again at its next
  // click, since its view has been cleared.
  void Redraw_Tree();
  // The whole tree built again after a command that may have added to any branch (the imports):
  // the branches open before stay open, and the view on screen is selected and drawn again when
  // its node is still there; otherwise the grid area stays empty without a title.
  void Redraw_Tree_KeepView();
  void Redraw_Tree_Cmpt();
  void Redraw_Tree_Shmk();
  void Redraw_Tree_TimeTable();
  void Redraw_Tree_GameRec();
  // The nodes a view goes to when the record of `key` goes: the nodes after it under its parent,
  // then those before it (the nearest first), then the parent.
  std::vector<std::string> NodesAfter(std::string_view key) const;
  // The record of the view on screen is gone: nothing of it stays on screen (tabs, grids, title,
  // undo, the commands of its kind), and the first of `candidates` still in the tree is selected
  // and drawn (a grouping node only selected).
  void LeaveView(const std::vector<std::string>& candidates);
  // Another user deleted the record of the view on screen: they are told unless `told`, the
  // branch is built again without it, and the view moves on as LeaveView does.
  void ViewDeletedByOtherUser(bool told = false);
  // Renames a node; the title of the view on screen follows when it names that node.
  void SetNodeCaption(std::string_view key, const std::string& caption);

  // ---- selection
  // ----------------------------------------------------------------------------------- A click on
  // a node (key "" = no node: nothing). Dialogs that want a node shown select it and call this too.
  void treExplorer_NodeClick(std::string_view key);
  // Makes the node's view current and draws it; adds nothing to the history.
  void NodeSelect(std::string_view key);
  // The other view of the current event: prefix "C2" entries, "C4" track results, on the round
  // shown (an overall tab's round; from the prefecture list, the last round).
  void ViewChange(std::string_view prefix);
  // Draws the current view again; keep_tab as DrawRequest::keep_tab.
  void Redraw_Data(bool keep_position, bool keep_tab = false);
  void tabRound_Click();
  void chkKana_Click();
  // A mouse button went down in the tree over the node key_at_point ("" = none).
  void treExplorer_MouseDown(MouseButton button, std::string_view key_at_point);
  void treExplorer_GotFocus();

  // ---- View menu
  // ---------------------------------------------------------------------------------
  void mnuView_Click();
  void mnuViewBack_Click();
  void mnuViewForward_Click();
  void SetHistryEnabled();
  void mnuViewChange_Click();
  void mnuViewSortShigi_Click();
  void mnuViewSortKiroku_Click();
  // 最新の情報に更新: the tree's branches of masters and events built again, then the view.
  void mnuViewRedraw_Click();

  // ---- menu state
  // ----------------------------------------------------------------------------------
  void MenuSet00();
  void MenuSet01();
  void MenuSetGround();
  // The state of a view kind; the draw routines call it as their first step.
  void MenuSetView(int view_digit);

 private:
  void Draw(int view_digit, const DrawRequest& request);
  void DrawField(int sort, bool keep_position);
  // lblTitle again from the captions the tree now holds for the current node.
  void RetitleCurrentView();
  // Runs a rebuild of a branch, keeping the selected node selected and the title current.
  void RebuildBranch(const std::function<void()>& rebuild);
  // A view is current whose record another user has deleted meanwhile.
  bool CurrentRecordGone();

  TreeControl& tree_;
  NavigationPort& window_;
  Database& db_;
  ViewDispatch views_;
  clsHistry history_;
  std::string current_node_key_;
  std::string last_node_key_;
  int16_t current_event_kind_ = 0;
  bool tab_click_enabled_ = true;
  bool switching_view_ = false;  // ViewChange at work: the other view opens on the same round
};

}  // namespace ryvale::explorer
