#include "gui/devices/race_event_gui.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "devices/race_event_file.h"
#include "gui/core/folder_dialog.h"
#include "gui/core/progress_widget.h"
#include "gui/devices/photo_finish_gui.h"

namespace ryvale::gui {
namespace {

QString U(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

Frm5050::Frm5050(Database& db, QWidget* parent) : QDialog(parent), db_(db) {
  setObjectName("Frm5050");
  setWindowTitle(U("写真判定機種目設定ファイル出力"));
  auto* v = new QVBoxLayout(this);

  auto* fraStraight = new QGroupBox(U("ストレート"), this);
  auto* hs = new QHBoxLayout(fraStraight);
  optHome = new QRadioButton(U("ホーム"), fraStraight);
  optHome->setObjectName("optHome");
  optBack = new QRadioButton(U("バック"), fraStraight);
  optBack->setObjectName("optBack");
  auto* group = new QButtonGroup(this);
  group->addButton(optHome);
  group->addButton(optBack);
  optHome->setChecked(true);
  hs->addWidget(optHome);
  hs->addWidget(optBack);
  hs->addStretch(1);
  v->addWidget(fraStraight);

  v->addWidget(new QLabel(U("出力先フォルダ"), this));
  auto* hf = new QHBoxLayout;
  txtFolder = new QLineEdit(U(DefaultFolder.string()), this);
  txtFolder->setObjectName("txtFolder");
  txtFolder->setMinimumWidth(360);
  cmdRef = new QPushButton(U("参照"), this);
  cmdRef->setObjectName("cmdRef");
  hf->addWidget(txtFolder, 1);
  hf->addWidget(cmdRef);
  v->addLayout(hf);

  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setMinimumHeight(52);
  ctlProgress1->progress().Reset();
  v->addWidget(ctlProgress1);

  lblMessage = new QLabel(this);
  lblMessage->setObjectName("lblMessage");
  lblMessage->setTextFormat(Qt::PlainText);
  lblMessage->setWordWrap(true);
  lblMessage->setMinimumHeight(36);
  v->addWidget(lblMessage);

  auto* hb = new QHBoxLayout;
  cmdOrder = new QPushButton(U("順序設定"), this);
  cmdOrder->setObjectName("cmdOrder");
  cmdOutput = new QPushButton(U("出力(&O)"), this);
  cmdOutput->setObjectName("cmdOutput");
  cmdClose = new QPushButton(U("閉じる(&C)"), this);
  cmdClose->setObjectName("cmdClose");
  hb->addWidget(cmdOrder);
  hb->addStretch(1);
  hb->addWidget(cmdOutput);
  hb->addWidget(cmdClose);
  v->addLayout(hb);

  // Enter in the folder box writes the file; the browser opens only when asked for.
  cmdOutput->setDefault(true);
  txtFolder->setFocus();

  connect(cmdRef, &QPushButton::clicked, this, [this] {
    const std::optional<std::filesystem::path> chosen = Mod0000::SelectFolder(
        this, txtFolder->text().trimmed().toStdString(), "フォルダを指定してください。");
    if (chosen) txtFolder->setText(U(chosen->string()));
  });
  connect(cmdOrder, &QPushButton::clicked, this, [this] { cmdOrder_Click(); });
  connect(cmdOutput, &QPushButton::clicked, this, [this] { cmdOutput_Click(); });
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void Frm5050::cmdOrder_Click() {
  TracedVoid("Frm5050.cmdOrder_Click", [&] {
    Frm5010 dlg(db_, this);
    dlg.exec();
    ctlProgress1->progress().Reset();
    lblMessage->clear();
  });
}

void Frm5050::cmdOutput_Click() {
  TracedVoid("Frm5050.cmdOutput_Click", [&] {
    ProgressPanel& p = ctlProgress1->progress();
    p.Reset();
    p.SetMsg("出力しています");
    const int straight = optBack->isChecked() ? 1 : 0;
    p.SetFileName(devices::Frm5050::FileName(straight));
    p.Refresh();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const devices::Frm5050::Outcome out = devices::Frm5050::Output(
        db_, txtFolder->text().trimmed().toStdString(), straight, [&p](size_t done, size_t total) {
          p.SetMax(static_cast<int>(std::max<size_t>(total, 1)));
          p.SetProgressValue(static_cast<int>(done));
          p.Refresh();
        });
    QApplication::restoreOverrideCursor();
    p.SetMsg(out.ok ? "出力しました" : "出力しませんでした");
    p.Refresh();
    lblMessage->setText(U(out.message));
    MsgBox(out.message, MsgButtons::kOk, out.ok ? MsgIcon::kInformation : MsgIcon::kCritical,
           windowTitle().toStdString());
  });
}

}  // namespace ryvale::gui
