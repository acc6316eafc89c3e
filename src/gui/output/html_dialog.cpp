#include "gui/output/html_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/error_handling.h"
#include "core/selection_helpers.h"
#include "gui/core/progress_widget.h"
#include "gui/output/event_choice_dialog.h"
#include "gui/setup/dialog_style.h"
#include "office/office_service.h"
#include "output/html_output.h"

namespace ryvale::gui {

Frm3050::Frm3050(Database& db, QWidget* owner, output::HtmlWriters* writers)
    : QDialog(owner, kFixedDialogFlags), db_(db) {
  writers_ = GivenOrOwn<ProgramHtmlWriters>(writers, own_writers_);
  setObjectName("Frm3050");
  setWindowTitle(QString::fromUtf8("HTML出力"));
  ApplyDialogFont(this, 10);

  QGroupBox* kinds = KindChoice(this, ::Frm3050::kKindCaptions, optKind);
  chkIndex = new QCheckBox(QString::fromUtf8("先頭に各種目へのリンクをつける"), this);
  chkIndex->setObjectName("chkIndex");
  chkDistOpen = new QCheckBox(QString::fromUtf8("オープンを着順に入れない"), this);
  chkDistOpen->setObjectName("chkDistOpen");
  cmdSelEvents = Button(this, "cmdSelEvents", "種目選択(&E)...");
  lblEvents = new QLabel(this);
  lblEvents->setObjectName("lblEvents");
  cmdOutput = Button(this, "cmdOutput", "出力(&O)...");
  cmdOutput->setDefault(true);
  cmdOpen = Button(this, "cmdOpen", "ファイルを開く(&W)");
  cmdOpen->setEnabled(false);
  cmdClose = Button(this, "cmdClose", "閉じる");
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setMinimumHeight(48);
  ctlProgress1->setMinimumWidth(360);

  auto* options = new QVBoxLayout;
  options->addWidget(chkIndex);
  options->addWidget(chkDistOpen);
  options->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(kinds);
  top->addLayout(options);
  auto* eventRow = new QHBoxLayout;
  eventRow->addWidget(cmdSelEvents);
  eventRow->addWidget(lblEvents, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdOutput);
  buttons->addWidget(cmdOpen);
  buttons->addStretch();
  buttons->addWidget(cmdClose);
  auto* box = new QVBoxLayout(this);
  box->addLayout(top);
  box->addLayout(eventRow);
  box->addWidget(ctlProgress1);
  box->addLayout(buttons);

  for (QRadioButton* o : optKind)
    connect(o, &QRadioButton::toggled, this, [this] { KindChanged(); });
  connect(cmdSelEvents, &QPushButton::clicked, this, [this] {
    SelectEvents(this, db_);
    ctlProgress1->progress().Reset();
    ShowEvents();
  });
  connect(cmdOutput, &QPushButton::clicked, this, &Frm3050::cmdOutput_Click);
  connect(cmdOpen, &QPushButton::clicked, this, &Frm3050::cmdOpen_Click);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

  // Every page starts from all events; the operator narrows them here.
  SelectedEvents = {0};
  ctlProgress1->progress().Reset();
  ShowEvents();
  KindChanged();
}

Frm3050::~Frm3050() = default;

void Frm3050::KindChanged() { chkIndex->setEnabled(::Frm3050::IndexAllowed(ChosenKind(optKind))); }

void Frm3050::ShowEvents() { lblEvents->setText(ChosenEventsCaption()); }

void Frm3050::cmdOutput_Click() {
  TracedVoid("Frm3050.cmdOutput_Click", [&] {
    ::Frm3050::Choice c;
    c.kind = ChosenKind(optKind);
    c.index = chkIndex->isChecked();
    c.dist_open = chkDistOpen->isChecked();
    const std::optional<std::string> file = ask_file(
        this, ::Frm3050::kHtmlFilter, written_.empty() ? std::string("index.htm") : written_);
    if (!file) return;
    const output::WriterOutcome outcome = RunWriter(this, [&] {
      return writers_->Frm6120(::Frm3050::Params(c, *file, &ctlProgress1->progress()));
    });
    KeepWrittenFile(outcome, written_, cmdOpen);
  });
}

void Frm3050::cmdOpen_Click() { OpenWrittenFile(this, written_); }

}  // namespace ryvale::gui
