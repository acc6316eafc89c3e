#include "gui/explorer/menu_state_apply.h"

#include <QAction>
#include <QLabel>
#include <QWidget>

namespace ryvale::gui {

using explorer::StateProperty;
using explorer::StateTarget;

void SetTitleColour(QLabel& title, unsigned rgb) {
  QPalette palette = title.palette();
  palette.setColor(QPalette::Window, QColor::fromRgb(rgb));
  title.setAutoFillBackground(true);
  title.setPalette(palette);
}

void ApplyMenuState(const MainCommands& commands, const explorer::MenuState& state,
                    const MenuStateControls& controls) {
  for (const explorer::StateWrite& w : state.writes) {
    switch (w.target) {
      case StateTarget::kMenuItem: {
        QAction* item = commands.Item(w.name);
        if (w.property == StateProperty::kVisible) item->setVisible(w.value);
        if (w.property == StateProperty::kEnabled) item->setEnabled(w.value);
        break;
      }
      case StateTarget::kButton: {
        QAction* button = commands.Button(w.name);
        if (w.property == StateProperty::kEnabled) button->setEnabled(w.value);
        if (w.property == StateProperty::kPressed) button->setChecked(w.value);
        if (w.property == StateProperty::kVisible) button->setVisible(w.value);
        break;
      }
      case StateTarget::kControl: {
        auto it = controls.widgets.find(w.name);
        if (it == controls.widgets.end() || !it->second) break;
        if (w.property == StateProperty::kVisible) it->second->setVisible(w.value);
        if (w.property == StateProperty::kEnabled) it->second->setEnabled(w.value);
        break;
      }
    }
  }
  if (state.clear_title && controls.lblTitle) {
    controls.lblTitle->setText(QString());
    SetTitleColour(*controls.lblTitle, explorer::kTitleGrey);
  }
  if (state.empty_main_grid && controls.empty_main_grid) controls.empty_main_grid();
}

}  // namespace ryvale::gui
