#include "gui/core/menu_click_through.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include "core/fault_plant.h"

namespace ryvale::gui {

namespace {

// Whether a menu shown now covers the point (a submenu, the menu it came from).
bool OverAMenu(const QPoint& global) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMenu*>(w) && w->isVisible() && w->geometry().contains(global)) return true;
  }
  return false;
}

// The keyboard to the widget a click gives it to: the first of it and those it lies in that takes
// the focus by a click, unless one of them has it already.
void GiveFocusAsAClick(QWidget* target) {
  for (QWidget* w = target; w; w = w->parentWidget()) {
    if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
      w->setFocus(Qt::MouseFocusReason);
      return;
    }
    const QWidget* proxy = w->focusProxy() ? w->focusProxy() : w;
    if (w->isWindow() || proxy->hasFocus()) return;
  }
}

}  // namespace

MenuClickThrough::MenuClickThrough(QWidget* window) : QObject(window), window_(window) {}

void MenuClickThrough::Watch(QMenu* menu) {
  if (menu) menu->installEventFilter(this);
}

bool MenuClickThrough::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress || closing_) return false;
  // Put back: the click only closes the menu.
  if (::ryvale::fault_plant::Planted(12)) return false;
  auto* menu = qobject_cast<QMenu*>(watched);
  const auto* press = static_cast<QMouseEvent*>(event);
  // The right button closes the menu only, as before: it would open another over the closing one.
  if (press->button() != Qt::LeftButton) return false;
  const QPoint global = press->globalPosition().toPoint();
  if (!menu || !window_ || menu->rect().contains(press->position().toPoint()) ||
      OverAMenu(global)) {
    return false;
  }
  QWidget* target = QApplication::widgetAt(global);
  // The menu bar opens and closes its menus itself; another window's click stays Qt's.
  if (!target || target->window() != window_ || qobject_cast<QMenuBar*>(target) ||
      QApplication::activeModalWidget()) {
    return false;
  }
  // The menu closes as a click outside it closes it, giving the keyboard back where it was; no
  // click of Qt's own follows.
  menu->setAttribute(Qt::WA_NoMouseReplay);
  {
    closing_ = true;
    QMouseEvent outside(press->type(), press->position(), press->scenePosition(),
                        press->globalPosition(), press->button(), press->buttons(),
                        press->modifiers(), press->pointingDevice());
    QApplication::sendEvent(menu, &outside);
    closing_ = false;
  }
  menu->setAttribute(Qt::WA_NoMouseReplay, false);
  while (QWidget* popup = QApplication::activePopupWidget()) {
    if (!qobject_cast<QMenu*>(popup)) break;
    popup->close();
  }
  // Then the click where it points, its button coming up where the window system sends it.
  target = QApplication::widgetAt(global);
  if (!target || target->window() != window_ || QApplication::activePopupWidget()) return true;
  GiveFocusAsAClick(target);
  const QPointer<QWidget> to = target;
  QMouseEvent click(QEvent::MouseButtonPress, target->mapFromGlobal(press->globalPosition()),
                    press->scenePosition(), press->globalPosition(), press->button(),
                    press->buttons(), press->modifiers(), press->pointingDevice());
  if (to) QApplication::sendEvent(to, &click);
  return true;
}

}  // namespace ryvale::gui
