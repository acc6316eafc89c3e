#pragma once
// Applies a menu state of explorer/menu_state.h to the main window's menus, toolbar and controls.

#include <QString>
#include <functional>
#include <map>
#include <string>

#include "explorer/menu_state.h"
#include "gui/core/main_commands.h"

class QLabel;
class QWidget;

namespace ryvale::gui {

// The controls a state may show or hide, by control name ("treExplorer", "tabRound",
// "fraGrid0", "lblTitle", "vsgChecker", "chkKana"); a name without a widget is left out.
struct MenuStateControls {
  std::map<std::string, QWidget*> widgets;
  // Receives the emptied grey title.
  QLabel* lblTitle = nullptr;
  // Leaves vsgGrid(0) without rows.
  std::function<void()> empty_main_grid;
};

// Writes the state in its order. Menu items and buttons are looked up in commands; a name the
// commands do not hold throws std::out_of_range.
void ApplyMenuState(const MainCommands& commands, const explorer::MenuState& state,
                    const MenuStateControls& controls = {});

// The title's background colour (lblTitle's BackColor, 0xRRGGBB).
void SetTitleColour(QLabel& title, unsigned rgb);

}  // namespace ryvale::gui
