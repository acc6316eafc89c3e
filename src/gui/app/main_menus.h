#pragma once
// The menu bar, the two pop-up menus and the toolbar of the main window, built from one table.

#include <QString>
#include <map>
#include <string>

#include "gui/core/main_commands.h"

class QMainWindow;

namespace ryvale::gui {

// Builds the whole menu bar, the pop-ups and the toolbar on the window, in their design state
// (captions with "&", shortcuts, hidden/disabled/checked items). Commands are not connected:
// the window connects the items whose commands exist.
MainCommands BuildMainCommands(QMainWindow& window);

}  // namespace ryvale::gui
