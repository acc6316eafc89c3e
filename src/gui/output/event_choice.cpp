#include "gui/output/event_choice.h"

#include "gui/output/event_choice_dialog.h"

namespace ryvale::gui {

EventChoice& EventChoicePort() {
  static EventChoice choice = [](QWidget* owner, Database& db) { SelectEvents(owner, db); };
  return choice;
}

}  // namespace ryvale::gui
