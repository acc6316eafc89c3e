#include "gui/core/qt_prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "gui/core/error_box.h"
#include "gui/core/typed_ahead.h"

namespace ryvale::gui {

QString MessageToDisplay(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}

namespace {

// The message list of the program's own boxes (the error box, the result checks' boxes).
QPlainTextEdit* MessageList(QWidget* box) {
  auto* list = box->findChild<QPlainTextEdit*>(QStringLiteral("txtMsg"));
  return list && list->isReadOnly() ? list : nullptr;
}

}  // namespace

QString ShownMessageText() {
  QWidget* up = QApplication::activeModalWidget();
  if (!up) return {};
  if (auto* box = qobject_cast<QMessageBox*>(up)) return box->text();
  if (QPlainTextEdit* list = MessageList(up)) return list->toPlainText();
  return {};
}

void SetShownMessageText(const QString& text) {
  QWidget* up = QApplication::activeModalWidget();
  if (!up) return;
  if (auto* box = qobject_cast<QMessageBox*>(up)) {
    box->setText(text);
  } else if (QPlainTextEdit* list = MessageList(up)) {
    // What the box says first stays in view, or where the operator scrolled to.
    const int scrolled = list->verticalScrollBar()->value();
    list->setPlainText(text);
    list->verticalScrollBar()->setValue(scrolled);
  }
}

bool TakesMnemonicAlone(const QWidget* box) { return qobject_cast<const QMessageBox*>(box); }

bool AnsweredOnlyOnPurpose(const QWidget* box) {
  const auto* question = qobject_cast<const QMessageBox*>(box);
  if (!question || !question->defaultButton()) return false;
  return static_cast<QAbstractButton*>(question->defaultButton()) ==
         question->button(QMessageBox::No);
}

MsgAnswer QtPrompter::Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                              const std::string& title) {
  QMessageBox box(owner_);
  box.setWindowTitle(QString::fromStdString(title.empty() ? std::string(kAppTitle) : title));
  // Paths, names and file contents are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(MessageToDisplay(text));
  switch (icon) {
    case MsgIcon::kInformation:
      box.setIcon(QMessageBox::Information);
      break;
    case MsgIcon::kExclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case MsgIcon::kCritical:
      box.setIcon(QMessageBox::Critical);
      break;
    case MsgIcon::kQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    case MsgIcon::kNone:
      break;
  }
  switch (buttons) {
    case MsgButtons::kOk:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MsgButtons::kOkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MsgButtons::kYesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MsgButtons::kYesNoDefaultNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      break;
    case MsgButtons::kYesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case MsgButtons::kRetryCancel:
      box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Ok:
      return MsgAnswer::kOk;
    case QMessageBox::Yes:
      return MsgAnswer::kYes;
    case QMessageBox::No:
      return MsgAnswer::kNo;
    case QMessageBox::Retry:
      return MsgAnswer::kRetry;
    default:
      return MsgAnswer::kCancel;
  }
}

// An error nobody expected may come up while the operator types: the keys are held as for a
// refused entry.
int QtPrompter::ErrorBox(const std::string& message_text) {
  return ErrorBoxHoldingKeys(message_text, [this](const std::string& text) {
    Frm0070 box(QString::fromStdString(text), owner_);
    box.exec();
    return box.response();
  });
}

void QtPrompter::RestoreCursor() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace ryvale::gui
