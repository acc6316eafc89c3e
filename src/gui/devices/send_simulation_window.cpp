#include "gui/devices/send_simulation_window.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ini_file.h"
#include "devices/serial_port.h"

namespace ryvale::gui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A race to start from: the operator edits it before sending.
std::string SampleBlock() {
  std::string block = devices::FormatBlock(
      "+1.2",
      {{"1", "4", "1234", "10.234"}, {"2", "5", "2345", "10.301"}, {"3", "3", "3456", "10.45"}});
  std::string typed;
  for (char c : block) {
    if (c != '\r') typed += c;
  }
  return typed;
}

}  // namespace

Frm9340::Frm9340(QWidget* owner) : QDialog(owner) {
  setObjectName("Frm9340");
  setWindowTitle("判定機送信シミュレーション");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  lblPort = new QLabel(this);
  lblPort->setObjectName("lblPort");
  layout->addWidget(lblPort);
  auto* caption =
      new QLabel("送信するデータ (S / W,風速 / R,着順,レーン,ナンバー,記録 / E,件数)", this);
  layout->addWidget(caption);
  txtBlock = new QPlainTextEdit(Q(SampleBlock()), this);
  txtBlock->setObjectName("txtBlock");
  txtBlock->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  txtBlock->setMinimumSize(420, 220);
  caption->setBuddy(txtBlock);
  layout->addWidget(txtBlock);
  lblMessage = new QLabel(this);
  lblMessage->setObjectName("lblMessage");
  layout->addWidget(lblMessage);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cmdSend = new QPushButton("送信(&S)", this);
  cmdSend->setObjectName("cmdSend");
  cmdSend->setDefault(true);
  cmdClose = new QPushButton("閉じる(&C)", this);
  cmdClose->setObjectName("cmdClose");
  buttons->addWidget(cmdSend);
  buttons->addWidget(cmdClose);
  layout->addLayout(buttons);
  connect(cmdSend, &QPushButton::clicked, this, &Frm9340::cmdSend_Click);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
  Form_Load();
}

void Frm9340::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Form_Load();
}

void Frm9340::Form_Load() {
  target_ = devices::SendTargetOf(SettingsFile);
  const std::string device = devices::PortDevicePath(target_.com_port);
  lblPort->setText(Q("ポート: " + (device.empty() ? target_.com_port : device) +
                     "    機種: " + std::to_string(target_.model)));
}

void Frm9340::cmdSend_Click() {
  const std::string bytes = devices::BlockBytes(txtBlock->toPlainText().toStdString());
  if (bytes.empty()) {
    lblMessage->setText("送信するデータがありません。");
    return;
  }
  const std::string why = devices::SendToPort(target_, bytes);
  lblMessage->setText(why.empty() ? Q("送信しました (" + std::to_string(bytes.size()) + " バイト)")
                                  : Q(why));
}

Frm9340* ShowSendSimulation(QWidget* owner) {
  static QPointer<Frm9340> window;
  if (!window) window = new Frm9340(owner);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace ryvale::gui
