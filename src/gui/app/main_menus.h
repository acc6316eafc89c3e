#pragma once
// The menu bar, the two pop-up menus and the toolbar of the main window, built from one table.

#include <QString>
#include <map>
#include <string>

class QAction;
class QMainWindow;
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

// Builds the whole menu bar, the pop-ups and the toolbar on the window, in their design state
// (captions with "&", shortcuts, hidden/disabled/checked items). Commands are not connected:
// the window connects the items whose commands exist.
MainCommands BuildMainCommands(QMainWindow& window);

}  // namespace ryvale::gui
