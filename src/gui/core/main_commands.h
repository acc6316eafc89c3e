#pragma once
// The main window's commands as the windows of every area reach them: the menu items, the menus
// and the toolbar buttons by name. The main window builds them (gui/app/main_menus.h).

#include <map>
#include <string>

class QAction;
class QMenu;
class QToolBar;

namespace ryvale::gui {

struct MainCommands {
  // Every menu item (and menu) by its control name: "mnuFileNew", "mnuFileMRU(3)", "mnuPup2AddCpt".
  std::map<std::string, QAction*> menu_items;
  // The menus by control name ("mnuFile", "mnuPup1", "mnuPup2", "mnuViewSort" ...).
  std::map<std::string, QMenu*> menus;
  QToolBar* toolbar = nullptr;
  // Toolbar buttons by key.
  std::map<std::string, QAction*> buttons;

  // The item with this control name; throws std::out_of_range for an unknown name.
  QAction* Item(const std::string& control_name) const { return menu_items.at(control_name); }
  QAction* Button(const std::string& key) const { return buttons.at(key); }
};

}  // namespace ryvale::gui
