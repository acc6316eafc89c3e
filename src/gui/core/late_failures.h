#pragma once
// A viewer that fails after its preview or open has returned (xdg-open trying browsers for
// 20 s before it gives up) is told in the same box a quick failure gets, on the GUI thread.

#include <string>

namespace ryvale::gui {

// Called once the QApplication exists (and again with false before it goes).
void ShowLateOfficeFailures(bool shown = true);

// Tells the failure (from any thread) in a box on the GUI thread. It comes up while the operator
// may be typing: the keys typed meanwhile are held and named in it.
void TellLateFailure(const std::string& message);

}  // namespace ryvale::gui
