#include "gui/ranking/check_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "core/globals.h"
#include "gui/core/focused_button.h"
#include "gui/core/twips.h"
#include "gui/core/typed_ahead.h"
#include "gui/setup/dialog_style.h"

using ryvale::gui::Px;
using ryvale::gui::TwipsRect;

namespace {

constexpr Qt::WindowFlags kBoxFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;

QLabel* Icon(QWidget* parent, const char* name, QStyle::StandardPixmap which) {
  auto* pic = new QLabel(parent);
  pic->setObjectName(name);
  pic->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
  pic->setAlignment(Qt::AlignCenter);
  pic->setGeometry(TwipsRect(120, 0, 480, 480));
  return pic;
}

QLabel* Label(QWidget* parent, const QString& text) {
  auto* lbl = new QLabel(text, parent);
  lbl->setTextFormat(Qt::PlainText);
  lbl->setObjectName("lblMsg");
  lbl->setAttribute(Qt::WA_TranslucentBackground);
  lbl->setGeometry(TwipsRect(600, 120, 5655, 255));
  return lbl;
}

QPlainTextEdit* MessageList(QWidget* parent, const QString& text, int width, int height) {
  auto* txt = new QPlainTextEdit(parent);
  txt->setObjectName("txtMsg");
  txt->setReadOnly(true);
  txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Lines end in CR LF in the messages; the text box wants LF.
  QString shown = text;
  shown.replace("\r\n", "\n");
  txt->setPlainText(shown);
  txt->setGeometry(TwipsRect(120, 480, width, height));
  return txt;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int left, int top) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  ryvale::gui::ApplyProportionalFont(b, 9);
  b->setGeometry(TwipsRect(left, top, 1440, 375));
  return b;
}

}  // namespace

Frm4060::Frm4060(const QString& messages, QWidget* owner) : QDialog(owner, kBoxFlags) {
  setObjectName("Frm4060");
  setWindowTitle(QString::fromUtf8("警告"));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 12);
  setFixedSize(Px(6360), Px(3120));

  picIcon = Icon(this, "picIcon", QStyle::SP_MessageBoxWarning);
  lblMsg = Label(this, QString::fromUtf8("入力データに不備があります。確認してください。"));
  txtMsg = MessageList(this, messages, 6135, 2055);
  OKButton = Button(this, "OKButton", "無視して続行(&I)", 3240, 2640);
  CancelButton = Button(this, "CancelButton", "処理を中止(&C)", 4800, 2640);
  for (QPushButton* b : {OKButton, CancelButton}) b->setAutoDefault(false);
  connect(OKButton, &QPushButton::clicked, this, [this] { Answer(0); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { Answer(1); });
}

void Frm4060::Answer(int16_t answer) {
  ryvale::WarningAnswer = answer;
  answered_ = true;
  done(answer == 0 ? QDialog::Accepted : QDialog::Rejected);
}

void Frm4060::keyPressEvent(QKeyEvent* e) {
  if (!ryvale::gui::PressFocusedButtonOnEnter(this, e)) QDialog::keyPressEvent(e);
}

void Frm4060::closeEvent(QCloseEvent* e) {
  if (!answered_) e->ignore();
}

Frm4070::Frm4070(const QString& msg, int32_t type, QWidget* owner)
    : QDialog(owner, kBoxFlags), pmstrMsg(msg), pmlngType(type) {
  setObjectName("Frm4070");
  setWindowTitle(QString::fromUtf8("データチェック"));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 12);
  setFixedSize(Px(7800), Px(3720));

  // As designed the three icons lie on one another; the type shows one of them.
  picOK = Icon(this, "picOK", QStyle::SP_DialogApplyButton);
  picWarning = Icon(this, "picWarning", QStyle::SP_MessageBoxWarning);
  picCritical = Icon(this, "picCritical", QStyle::SP_MessageBoxCritical);
  lblMsg = Label(this, QString::fromUtf8("入力データに不備があるため処理できません。"));
  txtMsg = MessageList(this, pmstrMsg, 7575, 2655);
  OKButton = Button(this, "OKButton", "OK", 6240, 3240);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  struct Look {
    QLabel* icon;
    const char* text;
  };
  const Look looks[] = {
      {picCritical, "入力データに不備があるため、中止します"},
      {picWarning, "警告があります"},
      {picOK, "チェックOK"},
      {picCritical, "入力データに不備がありました。修正してください。"},
  };
  if (pmlngType >= 0 && pmlngType < 4) {
    const Look& look = looks[pmlngType];
    for (QLabel* icon : {picOK, picWarning, picCritical}) icon->setVisible(icon == look.icon);
    lblMsg->setText(QString::fromUtf8(look.text));
  }
}

namespace ryvale::gui {

// The boxes come up while the operator may type (the batch started from the keyboard over a
// grid): the keys typed ahead of them and behind them are held and named in them, as in the
// other boxes, instead of pressing the focused button.
QWidget* QtCheckDialogs::Owner() const {
  QWidget* up = QApplication::activeModalWidget();
  return up ? up : owner_.data();
}

int16_t QtCheckDialogs::Warning(const std::string& messages) {
  ShowHoldingKeys(messages, [this](const std::string& named) {
    Frm4060 box(QString::fromStdString(named), Owner());
    box.exec();
    return 0;
  });
  return WarningAnswer;
}

void QtCheckDialogs::DataCheck(const std::string& message, int32_t type) {
  ShowHoldingKeys(message, [&](const std::string& named) {
    Frm4070 box(QString::fromStdString(named), type, Owner());
    box.exec();
    return 0;
  });
}

namespace {
QtCheckDialogs g_installed;
}  // namespace

void InstallCheckDialogs(QWidget* owner) {
  g_installed.SetOwner(owner);
  SetCheckDialogs(&g_installed);
}

void RunDataCheckCommand(QWidget* owner) {
  if (!CompetitionDb.IsOpen()) return;
  QtCheckDialogs boxes(owner);
  CheckDialogs* previous = SetCheckDialogs(&boxes);
  struct Restore {
    CheckDialogs* previous;
    ~Restore() { SetCheckDialogs(previous); }
  } restore{previous};
  Mod4060::AllDataChk(CompetitionDb);
}

}  // namespace ryvale::gui
