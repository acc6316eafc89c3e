#pragma once
// The Qt side of the navigation: binds the explorer tree, the title, the round tabs, the kana
// check box, the grids' highlight and the View menu of the main window to an
// explorer::Navigator, and is that navigator's window.

#include <QObject>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "explorer/navigation.h"
#include "gui/core/main_commands.h"
#include "gui/explorer/explorer_tree_view.h"
#include "gui/explorer/menu_state_apply.h"

class QAbstractItemView;
class QCheckBox;
class QLabel;
class QTabBar;

namespace ryvale::gui {

struct NavigationWidgets {
  ExplorerTreeView* tree = nullptr;  // required
  QLabel* lblTitle = nullptr;
  QTabBar* tabRound = nullptr;
  QCheckBox* chkKana = nullptr;
  QAbstractItemView* vsgGrid0 = nullptr;
  QAbstractItemView* vsgGrid1 = nullptr;
  // The menus and toolbar the states are applied to (required).
  const MainCommands* commands = nullptr;
  // The other controls the states show and hide: "fraGrid0", "vsgChecker" ... (the tree, the
  // title, the tabs and the check box above are added by themselves).
  std::map<std::string, QWidget*> controls;

  // What only the window does; each may be empty.
  std::function<void()> empty_main_grid;  // vsgGrid(0) without rows
  std::function<void()> show_empty_view;  // a view nobody draws yet was selected
  std::function<void()> undo_stack_clear;
  // After the full rebuild, once the tabs, "fraGrid1" and "vsgChecker" are hidden: the main grid
  // without columns, then SizeControls.
  std::function<void()> reset_grid_area;
  std::function<void()> focus_main_grid;
  // Around a redraw that keeps the operator's place (NavigationPort::MarkPlace, ReturnToPlace).
  std::function<void()> mark_place;
  std::function<void()> return_to_place;
  // The window's view gate: before the operator leaves or redraws the view (another round tab
  // by a click, the keys or the wheel, another node, a button of the toolbar), what was typed
  // into an open cell goes to the view it was typed on. False when it did not stand.
  std::function<bool()> save_open_cells;
  // Around the operator's choice of another round tab: the place left on the tab shown, and the
  // place back on the tab chosen (GridEditor::LeaveRoundTab, BackOnRoundTab).
  std::function<void()> leave_round_tab;
  std::function<void()> back_on_round_tab;
  // mnuPup2 at the mouse; by default the menu "mnuPup2" of the commands pops up at the cursor.
  std::function<void()> show_tree_popup;
};

class NavigationBinding : public QObject, public explorer::NavigationPort {
  Q_OBJECT
 public:
  // db is the open competition (CompetitionDb in the program).
  NavigationBinding(NavigationWidgets widgets, Database& db, QObject* parent = nullptr);

  explorer::Navigator& nav() { return nav_; }
  ExplorerTreeView& tree() { return *w_.tree; }

  // Connects the View menu: back, forward, the entries/results switch, the two field orders,
  // the refresh and the menu's drop-down.
  void ConnectViewMenu();
  // Connects the toolbar buttons "戻る", "進む", "最新情報", "エントリ" and "記録入力" to the same
  // commands (for a window that does not dispatch its toolbar itself).
  void ConnectNavigationButtons();
  // The three bar items of the View menu: their check mark shows or hides the bar, then the
  // window is laid out again.
  void ConnectBarItems(QWidget* toolbar, QWidget* status_bar, std::function<void()> size_controls);

  // ---- round tabs for the views ------------------------------------------------------------
  // Replaces the tabs (key, caption) and selects `selected` (none when absent) without a click.
  void SetRoundTabs(const std::vector<std::pair<std::string, std::string>>& tabs,
                    const std::string& selected);
  // Selects the tab from code; like a click it runs tabRound_Click, which draws only while
  // tab clicks are enabled.
  void SelectRoundTab(const std::string& key);
  // The operator chooses the tab at index from the keyboard, as a click on it or the wheel does:
  // an open cell saved first, then the tab drawn (unless the save changed the tabs).
  void ChooseRoundTab(int index);

  // ---- NavigationPort ------------------------------------------------------------------------
  void SetTitle(const std::string& text) override;
  void SetGridHighlightFocusOnly(bool focus_only) override;
  std::string SelectedTabKey() const override;
  bool KanaChecked() const override;
  void ApplyMenuState(const explorer::MenuState& state) override;
  void ShowEmptyView() override;
  void FocusMainGrid() override;
  void MarkPlace() override;
  void ReturnToPlace() override;
  void FocusTree() override;
  void ShowTreePopup() override;
  void UndoStackClear() override;
  void ResetGridArea() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The explorer's mark back on the view shown when a click did not go on to another.
  void MarkViewShown();

  NavigationWidgets w_;
  MenuStateControls controls_;
  explorer::Navigator nav_;
  bool tabs_from_code_ = false;
  bool tab_chosen_ = false;     // the tab that comes is the operator's choice
  bool wheel_turning_ = false;  // the tab bar reads a turn of the wheel for the tab it points at
};

}  // namespace ryvale::gui
