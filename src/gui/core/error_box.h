#pragma once
// Frm0070: the error box of the central error handler ("ERROR!!!").

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class Frm0070 : public QDialog {
  Q_OBJECT
 public:
  explicit Frm0070(const QString& message_text, QWidget* owner = nullptr);
  // The ErrorResponse of the pressed button (0 retry, 1 continue, 2 leave, 3 end).
  int response() const { return response_; }

  QPushButton* cmdDebug = nullptr;
  QPushButton* cmdRetry = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  // The box closes only through its buttons: Escape does nothing.
  void reject() override {}

 protected:
  // Enter presses the focused button; no button is the default.
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Answer(int response);
  int response_ = 0;
  bool answered_ = false;
};
