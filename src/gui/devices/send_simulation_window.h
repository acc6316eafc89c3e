#pragma once
// Frm9340 "判定機送信シミュレーション": the photo-finish send simulation. A modeless window, one
// for the program run, owned by the main window: the block typed in its box goes out on the serial
// port of the settings as a photo-finish device would send it.

#include <QDialog>

#include "devices/send_simulation.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ryvale::gui {

class Frm9340 : public QDialog {
  Q_OBJECT
 public:
  explicit Frm9340(QWidget* owner);

  QLabel* lblPort = nullptr;
  QPlainTextEdit* txtBlock = nullptr;
  QPushButton* cmdSend = nullptr;
  QPushButton* cmdClose = nullptr;
  QLabel* lblMessage = nullptr;

  // Form_Load: the port and device model of the settings, read again at every show.
  void Form_Load();
  void cmdSend_Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  devices::SendTarget target_;
};

// The one window, created on first use and shown (raised when already open).
Frm9340* ShowSendSimulation(QWidget* owner);

}  // namespace ryvale::gui
