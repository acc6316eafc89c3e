#pragma once
// Which menu items, toolbar buttons and main-window controls are shown, enabled or pressed:
// with no competition (MenuSet00), right after an open (MenuSet01), per view kind (MenuSet1 to
// MenuSet8), and the single-item changes of tab clicks, tree focus, the View menu's drop-down and
// the view history. Each state is the list of writes the window makes, in order; an item not in
// the list keeps what it had.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale::explorer {

enum class StateTarget {
  kMenuItem,  // a menu or menu item by control name ("mnuEdit", "mnuEditDelRow")
  kButton,    // a toolbar button by key ("印刷")
  kControl,   // another control of the window ("tabRound", "chkKana")
};

enum class StateProperty {
  kVisible,
  kEnabled,
  kPressed,  // a toolbar button's Value: true pressed, false up
};

struct StateWrite {
  StateTarget target;
  std::string name;
  StateProperty property;
  bool value;
  bool operator==(const StateWrite&) const = default;
};

struct MenuState {
  std::vector<StateWrite> writes;
  // lblTitle emptied and coloured grey (&H808080).
  bool clear_title = false;
  // vsgGrid(0) left without rows.
  bool empty_main_grid = false;

  // The value the state leaves on an item (its last write), or nullopt when it is not written.
  std::optional<bool> Value(StateTarget target, std::string_view name,
                            StateProperty property) const;
  void Append(const MenuState& other);
};

// The grey of the title label while no view is drawn.
inline constexpr unsigned kTitleGrey = 0x808080;

// No competition open.
MenuState MenuSet00();
// A competition just opened: uncertified is the property "非公認競技会" as stored ("" when
// missing); the record-application items follow it and then the schema date.
MenuState MenuSet01(std::string_view schema_version, std::string_view uncertified);
// The same, reading the property from the competition.
MenuState MenuSet01(Database& db, std::string_view schema_version);
// The scoreboard menu shown.
MenuState MenuSetGround();

// The state of a view kind (1, 2, 4, 5, 6, 7, 8); selected_tab is the key of the round tab
// selected when the view starts drawing, which decides the entry view's print and delete
// commands ("K9": the entry pool). Any other digit has no state (no writes).
MenuState MenuSetView(int view_digit, std::string_view selected_tab);
MenuState MenuSet1();
MenuState MenuSet2(std::string_view selected_tab);
MenuState MenuSet4();
MenuState MenuSet5();
MenuState MenuSet6();
MenuState MenuSet7();
MenuState MenuSet8();

// No view any more (its record was deleted): what every view has stays, whatever belongs to a
// view kind goes (its tabs, grids, checker, kana box, row deletion, printing, pressed buttons),
// and the title is emptied.
MenuState NoViewMenuState();

// A round tab was clicked: cut, copy and paste disabled; printing off and row deletion on at the
// entry pool tab "K9", the reverse at any other tab.
MenuState TabClickMenuState(std::string_view tab_key);
// The explorer tree got the focus: cut, copy and paste disabled.
MenuState TreeFocusMenuState();
// The View menu drops down: the entries/results switch and the refresh by view kind (0 = none).
MenuState ViewMenuDropDownState(int view_digit);
// SetHistryEnabled: back and forward (items and buttons) as the history allows.
MenuState HistoryMenuState(bool back, bool forward);

}  // namespace ryvale::explorer
