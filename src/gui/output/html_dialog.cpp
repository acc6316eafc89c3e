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

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

Frm3050::Frm3050(Database& db, QWidget* owner, output::HtmlWriters* writers)
    : QDialog(owner, kFixedDialogFlags), db_(db) {
  if (!writers) {
    own_writers_ = std::make_unique<ProgramHtmlWriters>();
    writers = own_writers_.get();
  }
  writers_ = writers;
  setObjectName("Frm3050");
  setWindowTitle(QString::fromUtf8("HTML出力"));
  ApplyDialogFont(this, 10);

  auto* kinds = new QGroupBox(QString::fromUtf8("出力内容"), this);
  auto* kindBox = new QVBoxLayout(kinds);
  for (int i = 0; i < 5; ++i) {
    optKind[i] = new QRadioButton(QString::fromUtf8(::Frm3050::kKindCaptions[i]), kinds);
    optKind[i]->setObjectName(QString("optKind(%1)").arg(i));
    kindBox->addWidget(optKind[i]);
  }
  optKind[0]->setChecked(true);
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

void Frm3050::KindChanged() {
  int kind = 0;
  for (int i = 0; i < 5; ++i) {
    if (optKind[i]->isChecked()) kind = i;
  }
  chkIndex->setEnabled(::Frm3050::IndexAllowed(kind));
}

void Frm3050::ShowEvents() {
  const size_t n = SelectedEvents.empty() || SelectedEvents[0] == 0 ? 0 : SelectedEvents.size() - 1;
  lblEvents->setText(n == 0 ? QString::fromUtf8("全種目")
                            : QString::fromUtf8("%1種目を選択").arg(n));
}

void Frm3050::cmdOutput_Click() {
  TracedVoid("Frm3050.cmdOutput_Click", [&] {
    ::Frm3050::Choice c;
    for (int i = 0; i < 5; ++i) {
      if (optKind[i]->isChecked()) c.kind = i;
    }
    c.index = chkIndex->isChecked();
    c.dist_open = chkDistOpen->isChecked();
    const std::optional<std::string> file = ask_file(
        this, ::Frm3050::kHtmlFilter, written_.empty() ? std::string("index.htm") : written_);
    if (!file) return;
    output::WriterOutcome outcome;
    {
      BusyGuard busy(this);
      outcome = writers_->Frm6120(::Frm3050::Params(c, *file, &ctlProgress1->progress()));
    }
    TellOutcome(outcome);
    if (outcome.written && !outcome.file.empty()) {
      written_ = outcome.file.string();
      cmdOpen->setEnabled(true);
    }
  });
}

void Frm3050::cmdOpen_Click() { OpenWrittenFile(this, written_); }

}  // namespace ryvale::gui
