#include "gui/output/print_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "core/error_handling.h"
#include "gui/output/frm9460.h"
#include "output/print_commands.h"

namespace ryvale::gui {

Frm3070::Frm3070(Database& db, std::string viewDigit, QWidget* owner)
    : QDialog(owner), db_(db), view_(std::move(viewDigit)) {
  setObjectName("Frm3070");
  setWindowTitle(QString::fromUtf8("印刷"));
  optSelect0 = new QRadioButton(QString::fromUtf8("競技結果"), this);
  optSelect0->setObjectName("optSelect0");
  optSelect1 = new QRadioButton(QString::fromUtf8("スタートリスト"), this);
  optSelect1->setObjectName("optSelect1");
  optSelect0->setChecked(true);
  auto* busu = new QLabel(QString::fromUtf8("部数"), this);
  busu->setTextFormat(Qt::PlainText);
  txtBusu = new QSpinBox(this);
  txtBusu->setObjectName("txtBusu");
  txtBusu->setRange(1, 99);
  txtBusu->setValue(1);
  cmdPrint = new QPushButton(QString::fromUtf8("印刷(&P)"), this);
  cmdPrint->setObjectName("cmdPrint");
  cmdPrint->setDefault(true);
  cmdPreview = new QPushButton(QString::fromUtf8("プレビュー(&V)"), this);
  cmdPreview->setObjectName("cmdPreview");
  cmdCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  cmdCancel->setObjectName("cmdCancel");

  auto* grid = new QGridLayout(this);
  grid->addWidget(optSelect0, 0, 0, 1, 2);
  grid->addWidget(optSelect1, 1, 0, 1, 2);
  grid->addWidget(busu, 2, 0);
  grid->addWidget(txtBusu, 2, 1);
  grid->addWidget(cmdPrint, 3, 0);
  grid->addWidget(cmdPreview, 3, 1);
  grid->addWidget(cmdCancel, 3, 2);

  connect(cmdPrint, &QPushButton::clicked, this, [this] { Output(false); });
  connect(cmdPreview, &QPushButton::clicked, this, [this] { Output(true); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Frm3070::Output(bool preview) {
  TracedVoid("Frm3070.Output", [&] {
    const int kind = Frm0000Print::PrintDialogKind(view_, optSelect0->isChecked());
    // A field event's lists are of its one round, whichever option is chosen.
    const int round = view_ == "5" ? 2 : pmlngRound;
    ::Frm9460::Params p = Frm0000Print::ResultPrintParams(db_, kind, pmlngEventID, round, preview,
                                                        txtBusu->value(), false);
    p.pmlngRound = round;
    hide();
    RunProgrammeWriter(parentWidget(), std::move(p));
  });
  accept();
}

}  // namespace ryvale::gui
