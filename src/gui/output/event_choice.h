#pragma once
// The event choice of the output dialogs ("種目選択"): it leaves the chosen events in
// SelectedEvents (core/selection_helpers.h). The event selection dialog binds itself here; until
// it does, a plain list of the events stands in.

#include <functional>

#include "core/database.h"

class QWidget;

namespace ryvale::gui {

using EventChoice = std::function<void(QWidget* owner, Database& db)>;

// The choice the dialogs call.
EventChoice& EventChoicePort();

// The stand-in: every event with a tick; OK keeps the ticked ones (all events when none is
// ticked), Cancel changes nothing.
void PlainEventChoice(QWidget* owner, Database& db);

}  // namespace ryvale::gui
