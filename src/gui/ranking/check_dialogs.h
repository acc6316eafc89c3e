#pragma once
// The boxes of the result checks: the warning box Frm4060 ("警告"), which shows CheckMessages and
// lets the operator continue or abort, and the data-check box Frm4070 ("データチェック"), which
// shows a message list with a stop, warning or OK icon. The checks reach them through
// ryvale::CheckDialogs (ranking/result_checks.h).

#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>

#include "ranking/result_checks.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class Frm4060 : public QDialog {
  Q_OBJECT
 public:
  // messages: CheckMessages when the box loads (ryvale::ShowWarningBox passes them).
  explicit Frm4060(const QString& messages, QWidget* owner = nullptr);

  QLabel* picIcon = nullptr;
  QLabel* lblMsg = nullptr;
  QPlainTextEdit* txtMsg = nullptr;
  QPushButton* OKButton = nullptr;      // "無視して続行(&I)": WarningAnswer 0
  QPushButton* CancelButton = nullptr;  // "処理を中止(&C)": WarningAnswer 1

  // Only the two buttons answer: Escape and the window's close do nothing.
  void reject() override {}

 protected:
  // Enter presses the focused button; no button is the default.
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Answer(int16_t answer);
  bool answered_ = false;
};

class Frm4070 : public QDialog {
  Q_OBJECT
 public:
  // pmstrMsg and pmlngType as the caller sets them before the box is shown.
  Frm4070(const QString& pmstrMsg, int32_t pmlngType, QWidget* owner = nullptr);

  const QString pmstrMsg;
  const int32_t pmlngType;

  QLabel* picOK = nullptr;
  QLabel* picWarning = nullptr;
  QLabel* picCritical = nullptr;
  QLabel* lblMsg = nullptr;
  QPlainTextEdit* txtMsg = nullptr;
  QPushButton* OKButton = nullptr;
};

namespace ryvale::gui {

// The boxes as Qt dialogs, centred on the owner window.
class QtCheckDialogs : public CheckDialogs {
 public:
  explicit QtCheckDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  int16_t Warning(const std::string& messages) override;
  void DataCheck(const std::string& message, int32_t type) override;

 private:
  // The dialog up, whose job the box belongs to, else the owner: the box closing gives the front
  // back to the window that asked.
  QWidget* Owner() const;
  QPointer<QWidget> owner_;
};

// Makes every check run show its boxes over the owner (the main window calls it once at load).
void InstallCheckDialogs(QWidget* owner);

// The command "データチェック(&C)" of the menu "申請(&R)" (mnuShinseiDataChk): checks the whole
// open competition and shows the result in Frm4070 over the owner.
void RunDataCheckCommand(QWidget* owner);

}  // namespace ryvale::gui
