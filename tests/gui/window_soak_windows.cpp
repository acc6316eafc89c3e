// The window soak's windows that come up while an action plays: a box answered after a look once
// the keys typed on blind have reached it, the dialog the action opened cancelled, any other
// window a fault.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "gui/boxes_on_screen.h"
#include "gui/window_soak.h"

namespace ryvale::test::window_soak {

using ryvale::Database;

WindowSoak::WindowPlay::WindowPlay(WindowSoak& soak, const Action& a) : soak_(soak), action_(a) {
  timer_.setInterval(10);
  // Each look on a timer of its own: a box that comes up while the soak answers another (a cell
  // the activation closes saves, and its save asks) is looked at too; Qt fires no timer again
  // while its own slot runs.
  QObject::connect(&timer_, &QTimer::timeout, this,
                   [this] { QTimer::singleShot(0, this, [this] { Look(); }); });
  timer_.start();
}

void WindowSoak::WindowPlay::Look() {
  QWidget* up = QApplication::activeModalWidget();
  if (!up) return;
  const bool box = qobject_cast<QMessageBox*>(up) || !ryvale::gui::ShownMessageText().isEmpty();
  if (up == answered_) {
    // A question whose yes rewrites a round takes no Enter once it names keys typed blind:
    // the operator, who has looked at it, clicks its default button.
    auto* question = qobject_cast<QMessageBox*>(up);
    if (!box || action_.escape || !question || !question->defaultButton() ||
        ++unanswered_looks_ < 20)
      return;
    unanswered_looks_ = 0;
    QTest::mouseClick(question->defaultButton(), Qt::LeftButton);
    return;
  }
  // The operator types on blind until he is done, and only then looks up (the box holds
  // what he typed, or takes the Enter he typed after a pause as its answer).
  if (box && KeyQueue::Pending() > 0) {
    return;
  }
  if (box) {
    answered_ = up;
    unanswered_looks_ = 0;
    ++answered;
    ++soak_.tally_.boxes;
    KeyQueue::Drain();
    QApplication::setActiveWindow(up);
    Settle();
    if (soak_.boxes_) soak_.boxes_->last_read = ryvale::gui::ShownMessageText().toStdString();
    // The operator looks at the box before he answers it: by its はい where the action says
    // yes and the box asks.
    soak_.clock_->Advance(900);
    auto* question = qobject_cast<QMessageBox*>(up);
    QAbstractButton* yes = question ? question->button(QMessageBox::Yes) : nullptr;
    if (action_.yes && yes && yes->isVisible()) {
      ++soak_.tally_.answered_yes;
      QTest::mouseClick(yes, Qt::LeftButton);
      return;
    }
    QWidget* to = up->focusWidget() ? up->focusWidget() : up;
    QTest::keyClick(to, action_.escape ? Qt::Key_Escape : Qt::Key_Return);
    return;
  }
  const bool dialog = action_.way == "eventdialog" || action_.way == "print";
  if (dialog && !dialog_met_) {
    dialog_met_ = true;
    answered_ = up;
    if (action_.way == "print") {
      for (QPushButton* b : up->findChildren<QPushButton*>()) {
        if (b->isVisible() && b->text().contains(QString::fromUtf8("キャンセル"))) {
          QTest::mouseClick(b, Qt::LeftButton);
          return;
        }
      }
    }
    QTest::keyClick(up->focusWidget() ? up->focusWidget() : up, Qt::Key_Escape);
    return;
  }
  answered_ = up;
  unexpected = up->metaObject()->className() + std::string(" ") + up->windowTitle().toStdString();
  if (auto* d = qobject_cast<QDialog*>(up)) d->reject();
}

}  // namespace ryvale::test::window_soak
