#include "gui/setup/printer_dialog.h"

#include <QComboBox>
#include <QPushButton>

#include "core/error_handling.h"
#include "core/selection_helpers.h"
#include "gui/core/selection_combos.h"
#include "gui/core/twips.h"
#include "gui/setup/dialog_style.h"

using ryvale::gui::Px;
using ryvale::gui::TwipsRect;

Frm1060::Frm1060(QWidget* owner, std::function<ryvale::office::PrinterList()> installed)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags) {
  setObjectName("Frm1060");
  setWindowTitle(QString::fromUtf8("プリンタ設定"));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 12);
  setFixedSize(Px(5640), Px(1500));

  cboPrinter = new QComboBox(this);
  cboPrinter->setObjectName("cboPrinter");
  cboPrinter->setEditable(false);
  cboPrinter->setGeometry(TwipsRect(120, 120, 5400, 390));
  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setGeometry(TwipsRect(2520, 840, 1440, 450));
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setGeometry(TwipsRect(4080, 840, 1440, 450));
  connect(cmdOK, &QPushButton::clicked, this, &Frm1060::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &Frm1060::reject);

  ryvale::TracedVoid("Frm1060.Form_Load", [&] {
    if (installed) {
      Mod0180::SetcboPrinter(*cboPrinter, installed());
    } else {
      Mod0180::SetcboPrinter(*cboPrinter);
    }
  });
}

void Frm1060::cmdOK_Click() {
  ryvale::TracedVoid("Frm1060.cmdOK_Click", [&] { Mod0180::TakePrinter(*cboPrinter); });
  accept();
}

namespace ryvale::gui {

bool ShowPrinterSettings(QWidget* owner) {
  Frm1060 dialog(owner);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace ryvale::gui
