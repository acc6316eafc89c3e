#pragma once
// Enter in a box that has no default button.

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace ryvale::gui {

// The box's buttons are not auto-default (Qt would make the first of them the default, and Enter
// in the message list would press it): Enter on a focused button reaches the box, which presses
// that button; Enter anywhere else presses nothing. Returns whether `e` was Enter.
inline bool PressFocusedButtonOnEnter(QWidget* box, QKeyEvent* e) {
  if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
  if (auto* b = qobject_cast<QPushButton*>(box->focusWidget()); b && b->isEnabled()) b->click();
  return true;
}

}  // namespace ryvale::gui
