#include "gui/output/programme_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "gui/core/progress_widget.h"
#include "gui/output/event_choice_dialog.h"
#include "gui/setup/dialog_style.h"
#include "office/office_service.h"
#include "output/programme_dialog_model.h"

namespace ryvale::gui {

Frm3010::Frm3010(Database& db, QWidget* owner, output::ProgrammeWriters* writers)
    : QDialog(owner, kFixedDialogFlags), db_(db) {
  writers_ = GivenOrOwn<DirectProgrammeWriters>(writers, own_writers_);
  setObjectName("Frm3010");
  ApplyDialogFont(this, 10);

  auto* kinds = new QGroupBox(QString::fromUtf8("種類"), this);
  optKind0 = new QRadioButton(QString::fromUtf8("プログラム(&G)"), kinds);
  optKind0->setObjectName("optKind(0)");
  optKind1 = new QRadioButton(QString::fromUtf8("デイリープロ(&D)"), kinds);
  optKind1->setObjectName("optKind(1)");
  optKind0->setChecked(true);
  auto* kindBox = new QVBoxLayout(kinds);
  kindBox->addWidget(optKind0);
  kindBox->addWidget(optKind1);

  auto* pages = new QGroupBox(QString::fromUtf8("ページ"), this);
  chkPage = new QCheckBox(QString::fromUtf8("ページ番号を付ける"), pages);
  chkPage->setObjectName("chkPage");
  auto* startLabel = new QLabel(QString::fromUtf8("開始ページ(&B)"), pages);
  txtPageStart = new QLineEdit(QStringLiteral("1"), pages);
  txtPageStart->setObjectName("txtPageStart");
  txtPageStart->setAlignment(Qt::AlignRight);
  txtPageStart->setMaxLength(5);
  txtPageStart->setFixedWidth(60);
  txtPageStart->setToolTip(
      QString::fromUtf8("-1、-2、-3: 第1、第2、第3ラウンドのスタートリスト（1ページから）\n"
                        "-10: 参考記録を括弧で示したプログラム（1ページから）"));
  startLabel->setBuddy(txtPageStart);
  auto* pageBox = new QGridLayout(pages);
  pageBox->addWidget(chkPage, 0, 0, 1, 2);
  pageBox->addWidget(startLabel, 1, 0);
  pageBox->addWidget(txtPageStart, 1, 1);

  auto* marks = new QGroupBox(QString::fromUtf8("出力オプション"), this);
  auto* markBox = new QGridLayout(marks);
  int i = 0;
  for (output::Option o : output::ProgrammeDialogOptions()) {
    const output::OptionBox& b = output::Box(o);
    auto* box = new QCheckBox(QString::fromUtf8(b.caption), marks);
    box->setObjectName(b.control);
    chkOption[o] = box;
    markBox->addWidget(box, i % 7, i / 7);
    ++i;
  }

  cmdSelEvents = Button(this, "cmdSelEvents", "種目選択(&E)...");
  lblEvents = new QLabel(this);
  lblEvents->setObjectName("lblEvents");
  auto* fileLabel = new QLabel(QString::fromUtf8("保存先(&F)"), this);
  txtFileName = new QLineEdit(this);
  txtFileName->setObjectName("txtFileName");
  txtFileName->setMinimumWidth(360);
  fileLabel->setBuddy(txtFileName);
  cmdRef = Button(this, "cmdRef", "参照...");
  cmdOutput = Button(this, "cmdOutput", "出力(&O)");
  cmdOutput->setDefault(true);
  cmdPreview = Button(this, "cmdPreview", "プレビュー(&V)");
  cmdOpen = Button(this, "cmdOpen", "ファイルを開く(&W)");
  cmdOpen->setEnabled(false);
  cmdClose = Button(this, "cmdClose", "閉じる");
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setMinimumHeight(48);

  auto* left = new QVBoxLayout;
  left->addWidget(kinds);
  left->addWidget(pages);
  left->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addWidget(marks, 1);
  auto* eventRow = new QHBoxLayout;
  eventRow->addWidget(cmdSelEvents);
  eventRow->addWidget(lblEvents, 1);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(fileLabel);
  fileRow->addWidget(txtFileName, 1);
  fileRow->addWidget(cmdRef);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {cmdOutput, cmdPreview, cmdOpen}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(cmdClose);
  auto* box = new QVBoxLayout(this);
  box->addLayout(top);
  box->addLayout(eventRow);
  box->addLayout(fileRow);
  box->addWidget(ctlProgress1);
  box->addLayout(buttons);

  connect(chkPage, &QCheckBox::toggled, txtPageStart, &QWidget::setEnabled);
  connect(cmdSelEvents, &QPushButton::clicked, this, &Frm3010::cmdSelEvents_Click);
  connect(cmdRef, &QPushButton::clicked, this, &Frm3010::cmdRef_Click);
  connect(cmdOutput, &QPushButton::clicked, this, [this] { Output(false); });
  connect(cmdPreview, &QPushButton::clicked, this, [this] { Output(true); });
  connect(cmdOpen, &QPushButton::clicked, this, &Frm3010::cmdOpen_Click);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  txtPageStart->setEnabled(false);
}

Frm3010::~Frm3010() = default;

void Frm3010::showEvent(QShowEvent* event) {
  // A programme is long: its sections go to side offices, which start while the operator chooses.
  office::StartSideOfficesAhead();
  Form_Load();
  QDialog::showEvent(event);
}

void Frm3010::Form_Load() {
  setWindowTitle(
      QString::fromUtf8(pmintOldKbn == 1 ? ::Frm3010::kOldCaption : ::Frm3010::kCaption));
  TracedVoid("Frm3010.Form_Load", [&] {
    const output::OptionTicks ticks = output::DefaultTicks(db_, output::ProgrammeDialogOptions());
    for (const auto& [option, on] : ticks) chkOption[option]->setChecked(on);
  });
  const bool readings = ::Frm3010::ReadingsAllowed(pmintOldKbn);
  for (output::Option o : {output::Option::kRubyName, output::Option::kRubyTeam}) {
    chkOption[o]->setEnabled(readings);
    if (!readings) chkOption[o]->setChecked(false);
  }
  const int form = pmintOldKbn == 1 ? 1 : 0;
  if (shown_form_ >= 0) target_[static_cast<size_t>(shown_form_)] = txtFileName->text();
  shown_form_ = form;
  txtFileName->setText(target_[static_cast<size_t>(form)]);
  cmdOpen->setEnabled(!written_[static_cast<size_t>(form)].empty());
  ctlProgress1->progress().Reset();
  ShowEvents();
}

void Frm3010::ShowEvents() { lblEvents->setText(ChosenEventsCaption(chosen_events_)); }

void Frm3010::cmdSelEvents_Click() {
  chosen_events_ = ChooseEvents(this, db_, chosen_events_);
  ctlProgress1->progress().Reset();
  ShowEvents();
}

void Frm3010::cmdRef_Click() {
  const std::optional<std::string> chosen =
      ask_file(this, ::Frm3010::SaveFilter(pmintOldKbn, writers_->Frm6100Built()),
               txtFileName->text().isEmpty()
                   ? ::Frm3010::DefaultFileName(pmintOldKbn, writers_->Frm6100Built())
                   : txtFileName->text().toStdString());
  if (chosen) txtFileName->setText(U(*chosen));
}

void Frm3010::Output(bool preview) {
  TracedVoid("Frm3010.cmdOutput_Click", [&] {
    ::Frm3010::Choice c;
    c.old_kbn = pmintOldKbn;
    c.daily = optKind1->isChecked();
    c.page = chkPage->isChecked();
    if (c.page) {
      const std::optional<int> start = ::Frm3010::ReadPageStart(txtPageStart->text().toStdString());
      if (!start) {
        MsgBox(::Frm3010::kPageStartMessage, MsgButtons::kOk, MsgIcon::kExclamation, kAppTitle);
        txtPageStart->setFocus();
        txtPageStart->selectAll();
        return;
      }
      c.page_start = *start;
    }
    for (const auto& [option, box] : chkOption) c.ticks[option] = box->isChecked();
    c.preview = preview;
    // A document that would hold nothing of the chosen events is neither written nor previewed;
    // the operator is told before being asked for a file.
    if (const std::optional<std::string> why = ::Frm3010::NothingToWrite(
            db_, ::Frm3010::RouteFor(c, writers_->Frm6100Built()).params, chosen_events_)) {
      MsgBox(*why, MsgButtons::kOk, MsgIcon::kInformation, kAppTitle);
      return;
    }
    if (!preview) {
      if (txtFileName->text().trimmed().isEmpty()) cmdRef_Click();
      if (txtFileName->text().trimmed().isEmpty()) return;
      c.file = txtFileName->text().trimmed().toStdString();
    }
    ::Frm3010::Route route = ::Frm3010::RouteFor(c, writers_->Frm6100Built());
    route.params.pmOwnerProgress = &ctlProgress1->progress();
    // The writers read the shared list, which other dialogs and writers change meanwhile.
    SelectedEvents = chosen_events_;
    const output::WriterOutcome outcome = RunWriter(this, [&] {
      return route.writer == ::Frm3010::Writer::kFrm6100 ? writers_->Frm6100(route.params)
                                                         : writers_->Frm9460(route.params);
    });
    if (!preview) KeepWrittenFile(outcome, written_[pmintOldKbn == 1 ? 1 : 0], cmdOpen);
    KeyboardBackAfterJob(this, cmdClose);
  });
}

void Frm3010::cmdOpen_Click() { OpenWrittenFile(this, written_[pmintOldKbn == 1 ? 1 : 0]); }

}  // namespace ryvale::gui
