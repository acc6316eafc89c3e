#include "gui/core/error_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "gui/core/focused_button.h"
#include "gui/core/twips.h"

using ryvale::gui::Px;
using ryvale::gui::TwipsRect;

Frm0070::Frm0070(const QString& message_text, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("Frm0070");
  setWindowTitle("ERROR!!!");
  setModal(true);
  setFixedSize(Px(6360), Px(3120));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::red);
  setPalette(pal);

  auto* picIcon = new QLabel(this);
  picIcon->setObjectName("picIcon");
  picIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  picIcon->setGeometry(TwipsRect(120, 60, 480, 480));

  auto* lblMsg = new QLabel(QString::fromUtf8("予期せぬエラーが発生しました"), this);
  lblMsg->setObjectName("lblMsg");
  lblMsg->setTextFormat(Qt::PlainText);
  QFont f = lblMsg->font();
  f.setPointSize(18);
  f.setBold(true);
  lblMsg->setFont(f);
  QPalette lp = lblMsg->palette();
  lp.setColor(QPalette::WindowText, Qt::white);
  lblMsg->setPalette(lp);
  lblMsg->setGeometry(TwipsRect(720, 60, 5520, 480));

  auto* txtMsg = new QPlainTextEdit(this);
  txtMsg->setObjectName("txtMsg");
  txtMsg->setReadOnly(true);
  txtMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QString shown = message_text;
  shown.replace("\r\n", "\n");
  txtMsg->setPlainText(shown);
  txtMsg->setGeometry(TwipsRect(120, 600, 6135, 1935));

  struct ButtonDef {
    QPushButton** slot;
    const char* name;
    const char* caption;
    int x;
    int response;
  };
  const ButtonDef defs[] = {
      {&cmdDebug, "cmdDebug", "デバッグ(&D)", 120, 3},
      {&cmdRetry, "cmdRetry", "再試行(&R)", 1680, 0},
      {&OKButton, "OKButton", "無視して続行(&I)", 3240, 1},
      {&CancelButton, "CancelButton", "処理を中止(&C)", 4800, 2},
  };
  for (const ButtonDef& d : defs) {
    auto* b = new QPushButton(QString::fromUtf8(d.caption), this);
    b->setObjectName(d.name);
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setGeometry(TwipsRect(d.x, 2640, 1440, 375));
    int r = d.response;
    connect(b, &QPushButton::clicked, this, [this, r] { Answer(r); });
    *d.slot = b;
  }
}

void Frm0070::Answer(int response) {
  response_ = response;
  answered_ = true;
  done(QDialog::Accepted);
}

void Frm0070::keyPressEvent(QKeyEvent* e) {
  if (!ryvale::gui::PressFocusedButtonOnEnter(this, e)) QDialog::keyPressEvent(e);
}

void Frm0070::closeEvent(QCloseEvent* e) {
  if (!answered_) e->ignore();
}
