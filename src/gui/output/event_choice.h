#pragma once
// The event choice of the output dialogs ("種目選択"): it leaves the chosen events in
// SelectedEvents (core/selection_helpers.h). Bound to the event selection dialog Frm3031; tests
// put their own choice here.

#include <functional>

#include "core/database.h"

class QWidget;

namespace ryvale::gui {

using EventChoice = std::function<void(QWidget* owner, Database& db)>;

// The choice the dialogs call.
EventChoice& EventChoicePort();

}  // namespace ryvale::gui
