#pragma once
// Keys typed ahead of a box: the window system hands them on only as the program runs its events,
// and a box that comes up would take them as answers. Taken here instead, as the operator reads
// them back, so that neither the box nor a cell gets them.

#include <QString>
#include <string>

class QKeyEvent;

namespace ryvale::gui {

// A key as the operator calls it: the text it types, or its name ("Enter", "Tab", "Shift+Tab",
// "F5"); "" for a modifier pressed alone.
QString TypedKeyName(const QKeyEvent& key);

// Runs the events waiting now with every input event held back from the widgets (key presses,
// text from an input method, mouse buttons and wheel), and returns the keys among them: runs of
// typed text as one word, other keys by name, separated by spaces ("103 Enter 101 Enter").
std::string TakeTypedAhead();

}  // namespace ryvale::gui
