#include "gui/maintenance/maintenance_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/prompter.h"
#include "gui/core/progress_widget.h"
#include "gui/core/twips.h"
#include "gui/core/typed_ahead.h"
#include "gui/setup/dialog_style.h"

namespace ryvale::gui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// "説明|パターン|..." as Qt's "説明 (パターン);;...".
QString QtFilter(const std::string& filter) {
  const QStringList parts = Q(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString pattern = QString(parts[i + 1]).replace(';', ' ');
    out << (parts[i].endsWith(")") ? parts[i] : parts[i] + " (" + pattern + ")");
  }
  return out.join(";;");
}

}  // namespace

std::optional<std::string> AskTargetFile(QWidget* owner, const maintenance::TargetDialog& d) {
  QFileDialog dlg(owner, Q(d.title), Q(d.initial_folder), QtFilter(d.filter));
  dlg.setObjectName("dlgCommonDialog");
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.selectFile(Q(d.file_name));
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  if (dlg.selectedFiles().isEmpty()) return std::string();
  QString chosen = dlg.selectedFiles().first();
  if (QFileInfo(chosen).fileName().isEmpty()) return std::string();
  // A name typed without an extension gets the competition extension.
  if (QFileInfo(chosen).suffix().isEmpty() && dlg.selectedNameFilter().contains("*.qrl")) {
    chosen += ".qrl";
  }
  return chosen.toStdString();
}

// ---- Frm4040 ------------------------------------------------------------------------------

Frm4040::Frm4040(QWidget* owner, maintenance::RebuildSetup setup)
    : QDialog(owner, kFixedDialogFlags), setup_(std::move(setup)) {
  setObjectName("Frm4040");
  setWindowTitle(Q(maintenance::kRebuildTitle));
  setFixedSize(Px(6360), Px(3120));
  txtMsg = new QPlainTextEdit(this);
  txtMsg->setObjectName("txtMsg");
  txtMsg->setReadOnly(true);
  // Read-only, yet reached by Tab and scrolled by the keys.
  txtMsg->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  txtMsg->setFocusPolicy(Qt::StrongFocus);
  txtMsg->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txtMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtMsg->setGeometry(TwipsRect(120, 120, 6135, 1575));
  ApplyDialogFont(txtMsg, 12);
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 1800, 6135, 735));
  cmdCancel = new QPushButton(Q("閉じる(&C)"), this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setGeometry(TwipsRect(4815, 2640, 1440, 360));
  cmdCancel->setDefault(true);
  connect(cmdCancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
  // Form_Load: the panel painted, txtMsg empty and disabled until the damage check has run.
  ctlProgress1->progress().Refresh();
  txtMsg->setEnabled(false);
  txtMsg->clear();
}

ProgressPanel& Frm4040::Progress() { return ctlProgress1->progress(); }

void Frm4040::AppendMessage(const std::string& line) { txtMsg->appendPlainText(Q(line)); }

void Frm4040::EnableMessages() {
  txtMsg->setEnabled(true);
  txtMsg->verticalScrollBar()->setValue(0);
}

void Frm4040::SetCloseEnabled(bool enabled) { cmdCancel->setEnabled(enabled); }

std::optional<std::string> Frm4040::AskTarget(const maintenance::TargetDialog& dialog) {
  return AskTargetFile(this, dialog);
}

void Frm4040::PaintNow() { repaint(); }

void Frm4040::Timer1_Timer() {
  if (ran_) return;
  ran_ = true;
  maintenance::Rebuild job(*this, setup_);
  job.pstrFileName = pstrFileName;
  {
    // For the run only: the window stays up for the operator to close it once it has ended.
    const HoldWhileBusy busy(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    outcome_ = job.Timer1_Timer();
    QApplication::restoreOverrideCursor();
  }
  cmdCancel->setEnabled(true);
  if (outcome_ == maintenance::RebuildOutcome::kClosed) QDialog::reject();
}

void Frm4040::reject() {
  if (cmdCancel->isEnabled()) QDialog::reject();
}

void Frm4040::closeEvent(QCloseEvent* event) {
  if (!cmdCancel->isEnabled()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

maintenance::RebuildOutcome RunRebuildWindow(QWidget* owner, maintenance::RebuildSetup setup,
                                             const std::string& target) {
  Frm4040 window(owner, std::move(setup));
  window.pstrFileName = target;
  QTimer::singleShot(1, &window, [&window] { window.Timer1_Timer(); });
  window.exec();
  return window.Outcome();
}

// ---- Frm9100 ------------------------------------------------------------------------------

Frm9100::Frm9100(QWidget* owner, std::filesystem::path program_folder)
    : QDialog(owner), program_folder_(std::move(program_folder)) {
  setObjectName("Frm9100");
  setWindowTitle(Q(maintenance::kConversionTitle));
  // No control box: the job ends the window.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(Px(5880), Px(960));
  ApplyDialogFont(this, 12);
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 120, 5655, 735));
  ctlProgress1->progress().Refresh();
}

ProgressPanel& Frm9100::Progress() { return ctlProgress1->progress(); }

std::optional<std::string> Frm9100::AskTarget(const maintenance::TargetDialog& dialog) {
  return AskTargetFile(this, dialog);
}

void Frm9100::PaintNow() { repaint(); }

void Frm9100::Timer1_Timer() {
  if (done_) return;
  maintenance::OldSystemConversion job(*this, program_folder_);
  job.mstrReadFile = mstrReadFile;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  job.Timer1_Timer();
  QApplication::restoreOverrideCursor();
  mstrWriteFile = job.mstrWriteFile;
  done_ = true;
  accept();
}

void Frm9100::reject() {
  if (done_) QDialog::reject();
}

void Frm9100::closeEvent(QCloseEvent* event) {
  if (!done_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

std::string RunConversionWindow(QWidget* owner, const std::filesystem::path& program_folder,
                                const std::string& old_file) {
  Frm9100 window(owner, program_folder);
  window.mstrReadFile = old_file;
  const HoldWhileBusy busy(&window);
  QTimer::singleShot(1, &window, [&window] { window.Timer1_Timer(); });
  window.exec();
  return window.mstrWriteFile;
}

// ---- Frm4020 ------------------------------------------------------------------------------

Frm4020::Frm4020(QWidget* owner, Database& db, EventChoice choose,
                 std::function<void()> redraw_events)
    : QDialog(owner, kFixedDialogFlags),
      db_(db),
      choose_(std::move(choose)),
      redraw_events_(std::move(redraw_events)) {
  setObjectName("Frm4020");
  setWindowTitle(Q(maintenance::kBulkClearTitle));
  ApplyDialogFont(this, 9);
  fraOption = new QGroupBox(Q("オプション"), this);
  auto box = [&](const char* name, const char* caption) {
    auto* c = new QCheckBox(Q(caption), fraOption);
    c->setObjectName(name);
    return c;
  };
  chkCondition = box("chkCondition", "グラウンドコンディションのクリア");
  chkCmpMst = box("chkCmpMst", "競技者マスタのクリア");
  chkDelete = box("chkDelete", "種目ごと削除");
  chkEntry = box("chkEntry", "エントリーデータのクリア");
  chkRecord = box("chkRecord", "記録データのクリア");
  chkFlag = box("chkFlag", "判定機受信済、記録済のクリア");
  auto* options = new QVBoxLayout(fraOption);
  options->addWidget(chkCondition);
  options->addWidget(chkCmpMst);
  options->addWidget(chkDelete);
  for (QCheckBox* c : {chkEntry, chkRecord, chkFlag}) {
    auto* row = new QHBoxLayout;
    row->addSpacing(Px(360));
    row->addWidget(c);
    options->addLayout(row);
  }
  cmdSelEvents = new QPushButton(Q("種目選択"), this);
  cmdSelEvents->setObjectName("cmdSelEvents");
  cmdOK = new QPushButton(Q("実行(&E)"), this);
  cmdOK->setObjectName("cmdOK");
  cmdCancel = new QPushButton(Q("閉じる(&C)"), this);
  cmdCancel->setObjectName("cmdCancel");
  cmdOK->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdSelEvents);
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* page = new QVBoxLayout(this);
  page->addWidget(fraOption);
  page->addLayout(buttons);
  setFixedSize(sizeHint());

  connect(chkDelete, &QCheckBox::toggled, this, [this](bool on) {
    for (QCheckBox* c : {chkEntry, chkRecord, chkFlag}) c->setEnabled(!on);
  });
  connect(cmdSelEvents, &QPushButton::clicked, this, [this] { cmdSelEvents_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Frm4020::cmdSelEvents_Click() {
  if (choose_) SelectedEvents = choose_(this, SelectedEvents);
}

void Frm4020::cmdOK_Click() {
  maintenance::BulkClearOptions o;
  o.chkCondition = chkCondition->isChecked();
  o.chkCmpMst = chkCmpMst->isChecked();
  o.chkDelete = chkDelete->isChecked();
  o.chkEntry = chkEntry->isChecked();
  o.chkRecord = chkRecord->isChecked();
  o.chkFlag = chkFlag->isChecked();
  const std::string title = windowTitle().toStdString();
  cmdOK->setEnabled(false);
  cmdCancel->setEnabled(false);
  bool deleted = false;
  const maintenance::BulkClearResult r =
      maintenance::RunBulkClear(db_, o, SelectedEvents, SchemaVersion, &deleted);
  cmdOK->setEnabled(true);
  cmdCancel->setEnabled(true);
  if (deleted && redraw_events_) redraw_events_();
  switch (r) {
    case maintenance::BulkClearResult::kChooseEvents:
      MsgBox(maintenance::kMsgChooseEvents, MsgButtons::kOk, MsgIcon::kExclamation, title);
      break;
    case maintenance::BulkClearResult::kDone:
      MsgBox(maintenance::kMsgBulkClearDone, MsgButtons::kOk, MsgIcon::kInformation, title);
      break;
    case maintenance::BulkClearResult::kFailed:
      break;
  }
}

}  // namespace ryvale::gui
