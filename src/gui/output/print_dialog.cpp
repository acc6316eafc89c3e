#include "gui/output/print_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/error_handling.h"
#include "core/office_probes.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "gui/core/selection_combos.h"
#include "gui/output/frm9460.h"
#include "gui/output/output_common.h"
#include "gui/setup/dialog_style.h"
#include "output/print_commands.h"
#include "output/print_dialog_model.h"

namespace ryvale::gui {

Frm3070::Frm3070(Database& db, std::string viewDigit, QWidget* owner,
                 output::ProgrammeWriters* writers)
    : QDialog(owner, kFixedDialogFlags), db_(db), view_(std::move(viewDigit)) {
  writers_ = GivenOrOwn<WindowProgrammeWriters>(writers, own_writers_, owner);
  setObjectName("Frm3070");
  setWindowTitle(QString::fromUtf8("印刷"));
  ApplyDialogFont(this, 10);

  auto* kinds = new QGroupBox(QString::fromUtf8("出力内容"), this);
  optSelect0 = new QRadioButton(QString::fromUtf8("競技結果(&K)"), kinds);
  optSelect0->setObjectName("optSelect0");
  optSelect1 = new QRadioButton(QString::fromUtf8("スタートリスト(&S)"), kinds);
  optSelect1->setObjectName("optSelect1");
  optSelect0->setChecked(true);
  chkOrder = new QCheckBox(QString::fromUtf8("オーダー確認表"), kinds);
  chkOrder->setObjectName("chkOrder");
  auto* kindBox = new QVBoxLayout(kinds);
  kindBox->addWidget(optSelect0);
  kindBox->addWidget(optSelect1);
  kindBox->addWidget(chkOrder);

  auto* heatLabel = new QLabel(QString::fromUtf8("組(&G)（選ばないときは全組）"), this);
  lstKumi = new QListWidget(this);
  lstKumi->setObjectName("lstKumi");
  lstKumi->setSelectionMode(QAbstractItemView::MultiSelection);
  lstKumi->setFixedWidth(150);
  lstKumi->setMinimumHeight(120);
  heatLabel->setBuddy(lstKumi);

  auto* marks = new QGroupBox(QString::fromUtf8("オプション"), this);
  auto* markBox = new QVBoxLayout(marks);
  chkShigijun = new QCheckBox(QString::fromUtf8("試技順で出力"), marks);
  chkShigijun->setObjectName("chkShigijun");
  chkTeamChk = new QCheckBox(QString::fromUtf8("所属重複チェック"), marks);
  chkTeamChk->setObjectName("chkTeamChk");
  markBox->addWidget(chkShigijun);
  markBox->addWidget(chkTeamChk);
  for (output::Option o : output::PrintDialogOptions()) {
    const output::OptionBox& b = output::Box(o);
    auto* box = new QCheckBox(QString::fromUtf8(b.caption), marks);
    box->setObjectName(b.control);
    chkOption[o] = box;
    markBox->addWidget(box);
  }
  chkDoc = new QCheckBox(QString::fromUtf8("旧形式(.doc)"), marks);
  chkDoc->setObjectName("chkDoc");
  chkDoc->setEnabled(writers_->Frm6100Built());
  markBox->addWidget(chkDoc);

  auto* printerLabel = new QLabel(QString::fromUtf8("プリンタ(&R)"), this);
  cboPrinter = new QComboBox(this);
  cboPrinter->setObjectName("cboPrinter");
  cboPrinter->setMinimumWidth(240);
  printerLabel->setBuddy(cboPrinter);
  auto* busu = new QLabel(QString::fromUtf8("部数(&N)"), this);
  txtBusu = new QSpinBox(this);
  txtBusu->setObjectName("txtBusu");
  txtBusu->setRange(1, 99);
  txtBusu->setValue(1);
  busu->setBuddy(txtBusu);
  cmdPrint = new QPushButton(QString::fromUtf8("印刷(&P)"), this);
  cmdPrint->setObjectName("cmdPrint");
  cmdPrint->setDefault(true);
  PressOnMnemonic(cmdPrint);
  cmdPreview = Button(this, "cmdPreview", "プレビュー(&V)");
  cmdCancel = Button(this, "cmdCancel", "キャンセル");

  auto* left = new QVBoxLayout;
  left->addWidget(kinds);
  left->addWidget(heatLabel);
  left->addWidget(lstKumi, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addWidget(marks);
  auto* printRow = new QHBoxLayout;
  printRow->addWidget(printerLabel);
  printRow->addWidget(cboPrinter, 1);
  printRow->addSpacing(12);
  printRow->addWidget(busu);
  printRow->addWidget(txtBusu);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdPrint);
  buttons->addWidget(cmdPreview);
  buttons->addWidget(cmdCancel);
  auto* box = new QVBoxLayout(this);
  box->addLayout(top);
  box->addLayout(printRow);
  box->addLayout(buttons);

  connect(optSelect0, &QRadioButton::toggled, this, [this] { Enable(); });
  connect(cmdPrint, &QPushButton::clicked, this, [this] { Output(false); });
  connect(cmdPreview, &QPushButton::clicked, this, [this] { Output(true); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

Frm3070::~Frm3070() = default;

void Frm3070::showEvent(QShowEvent* event) {
  if (!loaded_) Form_Load();
  QDialog::showEvent(event);
}

void Frm3070::Form_Load() {
  if (loaded_) return;
  loaded_ = true;
  TracedVoid("Frm3070.Form_Load", [&] {
    Mod0180::SetcboPrinter(*cboPrinter);
    event_kind_ = static_cast<int>(
        db_.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", pmlngEventID)
            .value_or(0));
    for (const ListItem& item : ::Frm3070::HeatItems(db_, pmlngEventID, pmlngRound).items) {
      auto* row = new QListWidgetItem(U(item.text), lstKumi);
      row->setData(Qt::UserRole, item.code);
    }
    const output::OptionTicks ticks = output::DefaultTicks(db_, output::PrintDialogOptions());
    for (const auto& [option, on] : ticks) chkOption[option]->setChecked(on);
  });
  Enable();
}

void Frm3070::Enable() {
  ::Frm3070::Choice c;
  c.results = optSelect0->isChecked();
  c.event_kind = event_kind_;
  chkOrder->setEnabled(::Frm3070::OrderSheetAllowed(c));
  chkShigijun->setEnabled(::Frm3070::TrialOrderAllowed(c));
  chkTeamChk->setEnabled(!c.results);
  lstKumi->setEnabled(::Frm3070::HeatListAllowed(c) && lstKumi->count() > 0);
}

void Frm3070::Output(bool preview) {
  bool ran = false;
  TracedVoid("Frm3070.cmdPrint_Click", [&] {
    // The documents are converted and printed through LibreOffice: without it nothing runs.
    if (!Mod0200::CheckWord()) return;
    Mod0180::TakePrinter(*cboPrinter);
    ::Frm3070::Choice c;
    c.results = optSelect0->isChecked();
    c.event_kind = event_kind_;
    c.order_sheet = chkOrder->isEnabled() && chkOrder->isChecked();
    if (lstKumi->isEnabled()) {
      for (int i = 0; i < lstKumi->count(); ++i) {
        if (lstKumi->item(i)->isSelected()) {
          c.heats.push_back(lstKumi->item(i)->data(Qt::UserRole).toInt());
        }
      }
    }
    c.trial_order = chkShigijun->isEnabled() && chkShigijun->isChecked();
    c.team_check = chkTeamChk->isChecked();
    for (const auto& [option, box] : chkOption) c.ticks[option] = box->isChecked();
    c.preview = preview;
    c.copies = txtBusu->value();
    const ::Frm9460::Params p = ::Frm3070::Params(c, pmlngEventID, pmlngRound);
    // A document that would print nothing is neither printed nor previewed; the dialog stays for
    // another choice.
    if (const std::optional<std::string> why = Frm0000Print::NothingToPrint(db_, p)) {
      MsgBox(*why, MsgButtons::kOk, MsgIcon::kInformation, kAppTitle);
      return;
    }
    ran = true;
    hide();
    if (chkDoc->isEnabled() && chkDoc->isChecked()) {
      writers_->Frm6100(p);
    } else {
      writers_->Frm9460(p);
    }
  });
  if (ran) accept();
}

}  // namespace ryvale::gui
