#pragma once
// A click of the left button outside an open menu of a window closes the menu and goes on to what
// it points at, as a click does where no menu is up (after Alt alone): a cell clicked is saved into
// and moved to, a tab or a button clicked acts. Qt would hand the click on itself only where the
// platform grabbed the mouse for the menu, and otherwise let it only close the menu, leaving the
// keys typed next to the cell the menu was opened over.

#include <QObject>
#include <QPointer>

class QMenu;
class QWidget;

namespace ryvale::gui {

class MenuClickThrough : public QObject {
 public:
  // window: the window whose widgets the clicks go on to.
  explicit MenuClickThrough(QWidget* window);
  void Watch(QMenu* menu);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  bool closing_ = false;
};

}  // namespace ryvale::gui
