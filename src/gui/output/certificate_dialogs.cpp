#include "gui/output/certificate_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/startup.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/selection_helpers.h"
#include "gui/core/progress_widget.h"
#include "gui/core/selection_combos.h"
#include "gui/core/twips.h"
#include "gui/core/typed_ahead.h"
#include "gui/output/output_common.h"
#include "gui/setup/dialog_style.h"
#include "gui/setup/up_down.h"

namespace ryvale::gui {

Frm6090::Frm6090(QWidget* owner, ::Frm6090::Params params)
    : QDialog(owner), params_(std::move(params)) {
  setObjectName("Frm6090");
  setWindowTitle(QString::fromUtf8("記録証・賞状出力"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(Px(5880), Px(960));
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 120, 5655, 735));
  ctlProgress1->progress().Reset();
}

void Frm6090::Timer1_Timer() {
  if (ran_) return;
  ran_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ::Frm6090::Params p = params_;
  if (!p.pmOwnerProgress) p.pmOwnerProgress = &ctlProgress1->progress();
  p.waiting = [] { QApplication::processEvents(); };
  outcome_ = ::Frm6090::Run(CompetitionDb, p);
  QApplication::restoreOverrideCursor();
  done_ = true;
  accept();
}

void Frm6090::reject() {
  if (done_) QDialog::reject();
}

void Frm6090::closeEvent(QCloseEvent* event) {
  if (!done_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

::Frm6090::Outcome RunCertificates(QWidget* owner, ::Frm6090::Params params) {
  if (!CompetitionDb.IsOpen()) return {};
  params.printer = PrinterName;
  Frm6090 window(owner, std::move(params));
  const HoldWhileBusy busy(&window);
  QTimer::singleShot(1, &window, [&window] { window.Timer1_Timer(); });
  window.exec();
  return window.Outcome();
}

Frm9110::Frm9110(Database& db, QWidget* owner) : QDialog(owner, kFixedDialogFlags), db_(db) {
  setObjectName("Frm9110");
  setWindowTitle(QString::fromUtf8("記録証・賞状出力"));
  ApplyDialogFont(this, 10);
  auto* eventLabel = new QLabel(QString::fromUtf8("種目・ラウンド(&E)"), this);
  cboShmk = new QComboBox(this);
  cboShmk->setObjectName("cboShmk");
  cboShmk->setMinimumWidth(320);
  eventLabel->setBuddy(cboShmk);
  auto* files = new QGroupBox(QString::fromUtf8("記録証・賞状ファイル"), this);
  auto* fileBox = new QVBoxLayout(files);
  const std::array<std::filesystem::path*, 3> paths{&CertificateDbPath1, &CertificateDbPath2,
                                                    &CertificateDbPath3};
  for (int i = 0; i < 3; ++i) {
    optFile[i] = new QRadioButton(QString::fromUtf8("&%1: ").arg(i + 1) +
                                      QString::fromStdString(paths[i]->filename().string()),
                                  files);
    optFile[i]->setObjectName(QString("optFile(%1)").arg(i));
    optFile[i]->setToolTip(QString::fromStdString(paths[i]->string()));
    // A template the settings leave empty cannot be chosen.
    optFile[i]->setEnabled(!paths[i]->empty());
    fileBox->addWidget(optFile[i]);
  }
  optFile[0]->setChecked(true);
  const CopiesBox copies = MakeCopiesBox(this);
  txtBusu = copies.box;
  updBusu = copies.updown;
  cmdPrint = new QPushButton(QString::fromUtf8("印刷(&P)"), this);
  cmdPrint->setObjectName("cmdPrint");
  cmdPrint->setDefault(true);
  cmdPreview = Button(this, "cmdPreview", "プレビュー(&V)");
  cmdClose = Button(this, "cmdClose", "閉じる");

  auto* eventRow = new QHBoxLayout;
  eventRow->addWidget(eventLabel);
  eventRow->addWidget(cboShmk, 1);
  auto* busuRow = new QHBoxLayout;
  busuRow->addWidget(copies.label);
  busuRow->addWidget(txtBusu);
  busuRow->addWidget(updBusu);
  busuRow->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdPrint);
  buttons->addWidget(cmdPreview);
  buttons->addWidget(cmdClose);
  auto* box = new QVBoxLayout(this);
  box->addLayout(eventRow);
  box->addWidget(files);
  box->addLayout(busuRow);
  box->addLayout(buttons);

  connect(cmdPrint, &QPushButton::clicked, this, [this] { Output(false); });
  connect(cmdPreview, &QPushButton::clicked, this, [this] { Output(true); });
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void Frm9110::showEvent(QShowEvent* event) {
  if (!loaded_) Form_Load();
  QDialog::showEvent(event);
}

void Frm9110::Form_Load() {
  loaded_ = true;
  TracedVoid("Frm9110.Form_Load", [&] {
    Mod3000::Refresh_cboShmkRound(*cboShmk, db_, EventRoundCode(pmlngSelID, pmlngSelRound));
  });
  if (cboShmk->currentIndex() < 0 && cboShmk->count() > 0) cboShmk->setCurrentIndex(0);
  cmdPrint->setEnabled(cboShmk->count() > 0);
  cmdPreview->setEnabled(cboShmk->count() > 0);
}

::Frm6090::Params Frm9110::ParamsFor(bool preview) const {
  ::Frm6090::Params p;
  const int32_t code = cboShmk->currentData().toInt();
  p.pmlngSelID = EventOfCode(code);
  p.pmlngSelRound = RoundOfCode(code);
  const std::array<const std::filesystem::path*, 3> paths{&CertificateDbPath1, &CertificateDbPath2,
                                                          &CertificateDbPath3};
  for (int i = 0; i < 3; ++i) {
    if (optFile[i]->isChecked()) p.pmstrKirokushoFile = paths[i]->string();
  }
  p.pmlngSelLane = 0;
  p.pmstrFilter = "";
  p.pmbolPreview = preview;
  p.pmintBusu = txtBusu->text().toStdString();
  return p;
}

void Frm9110::Output(bool preview) {
  if (cboShmk->currentIndex() < 0) return;
  RunCertificates(this, ParamsFor(preview));
  // The certificate window, its messages and the viewer have come and gone: the keyboard comes
  // back here, and an Enter meant for another window never prints.
  KeyboardBackAfterJob(this, cmdClose);
}

}  // namespace ryvale::gui
