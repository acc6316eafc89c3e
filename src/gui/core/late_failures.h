#pragma once
// A viewer that fails after its preview or open has returned (xdg-open trying browsers for
// 20 s before it gives up) is told in the same box a quick failure gets, on the GUI thread.

namespace ryvale::gui {

// Called once the QApplication exists (and again with false before it goes).
void ShowLateOfficeFailures(bool shown = true);

}  // namespace ryvale::gui
