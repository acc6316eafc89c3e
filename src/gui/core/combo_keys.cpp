#include "gui/core/combo_keys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace ryvale::gui {

namespace {

class EnterToDialog : public QObject {
 public:
  explicit EnterToDialog(QComboBox* combo) : QObject(combo), combo_(combo) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if (combo_->view()->isVisible()) return false;
    // Without a selection the completer lets Enter go on: the box finishes its editing (a mask
    // runs) and the dialog presses its default button.
    if (QLineEdit* box = combo_->lineEdit()) box->deselect();
    return false;
  }

 private:
  QComboBox* combo_;
};

}  // namespace

void PassEnterToDialog(QComboBox* combo) {
  // The combo box has the focus and hands its keys to its line edit past any filter there.
  combo->installEventFilter(new EnterToDialog(combo));
}

}  // namespace ryvale::gui
