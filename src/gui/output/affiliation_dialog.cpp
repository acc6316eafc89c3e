#include "gui/output/affiliation_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "gui/core/progress_widget.h"
#include "gui/core/selection_combos.h"
#include "gui/setup/dialog_style.h"
#include "gui/setup/up_down.h"
#include "office/office_service.h"
#include "output/print_commands.h"

namespace ryvale::gui {

namespace {

// The copies box read as the writers take it: its whole number, at least 1.
int Copies(const QLineEdit* box) {
  const int n = box->text().trimmed().toInt();
  return n < 1 ? 1 : n;
}

}  // namespace

Frm3091::Frm3091(Database& db, QWidget* owner) : QDialog(owner, kFixedDialogFlags), db_(db) {
  setObjectName("Frm3091");
  setWindowTitle(QString::fromUtf8("所属選択"));
  ApplyDialogFont(this, 10);
  auto* label = new QLabel(QString::fromUtf8("出力する所属(&T)（選ばないときは全所属）"), this);
  lstTeam = new QListWidget(this);
  lstTeam->setObjectName("lstTeam");
  lstTeam->setMinimumSize(320, 300);
  label->setBuddy(lstTeam);
  cmdOK = Button(this, "cmdOK", "OK");
  cmdOK->setDefault(true);
  cmdCancel = Button(this, "cmdCancel", "キャンセル");
  cmdSave = Button(this, "cmdSave", "選択を保存(&S)");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdSave);
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* box = new QVBoxLayout(this);
  box->addWidget(label);
  box->addWidget(lstTeam);
  box->addLayout(buttons);

  list_ = ::Frm3091::Affiliations(db_);
  const std::vector<bool> ticked = ::Frm3091::CheckedRows(list_, SelectedTeams);
  for (size_t i = 0; i < list_.size(); ++i) {
    auto* item = new QListWidgetItem(U(list_[i]), lstTeam);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked[i] ? Qt::Checked : Qt::Unchecked);
  }
  if (lstTeam->count() > 0) lstTeam->setCurrentRow(0);
  // The space bar ticks the marked affiliation; a double-click too.
  connect(lstTeam, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
  connect(cmdSave, &QPushButton::clicked, this,
          [this] { ::Frm3091::cmdSave_Click(db_, list_, Ticks()); });
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    SelectedTeams = ::Frm3091::Result(list_, Ticks());
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::vector<bool> Frm3091::Ticks() const {
  std::vector<bool> ticks;
  for (int i = 0; i < lstTeam->count(); ++i) {
    ticks.push_back(lstTeam->item(i)->checkState() == Qt::Checked);
  }
  return ticks;
}

Frm3090::Frm3090(Database& db, QWidget* owner, output::AffiliationWriters* writers)
    : QDialog(owner, kFixedDialogFlags), db_(db) {
  writers_ = GivenOrOwn<ProgramAffiliationWriters>(writers, own_writers_);
  setObjectName("Frm3090");
  setWindowTitle(QString::fromUtf8("所属別出力"));
  ApplyDialogFont(this, 10);

  QGroupBox* kinds = KindChoice(this, ::Frm3090::kKindCaptions, optKind);
  chkDoc = new QCheckBox(QString::fromUtf8("旧形式(.doc)"), this);
  chkDoc->setObjectName("chkDoc");
  // The writers of the older .doc form decide whether it can be chosen.
  chkDoc->setEnabled(writers_->OldFormBuilt());
  chkNoDNS = new QCheckBox(QString::fromUtf8("棄権･欠場は出力しない"), this);
  chkNoDNS->setObjectName("chkNoDNS");

  cmdTeam = Button(this, "cmdTeam", "所属選択(&T)...");
  lblTeam = new QLabel(this);
  lblTeam->setObjectName("lblTeam");
  lblTeam->setTextFormat(Qt::PlainText);

  auto* printerLabel = new QLabel(QString::fromUtf8("プリンタ(&R)"), this);
  cboPrinter = new QComboBox(this);
  cboPrinter->setObjectName("cboPrinter");
  cboPrinter->setMinimumWidth(260);
  printerLabel->setBuddy(cboPrinter);
  const CopiesBox copies = MakeCopiesBox(this);
  txtBusu = copies.box;
  updBusu = copies.updown;

  cmdSave = Button(this, "cmdSave", "保存(&S)...");
  cmdPrint = Button(this, "cmdPrint", "印刷(&P)");
  cmdPrint->setDefault(true);
  cmdPreview = Button(this, "cmdPreview", "プレビュー(&V)");
  cmdOpen = Button(this, "cmdOpen", "ファイルを開く(&O)");
  cmdOpen->setEnabled(false);
  cmdClose = Button(this, "cmdClose", "閉じる");
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setMinimumHeight(48);

  auto* teamRow = new QHBoxLayout;
  teamRow->addWidget(cmdTeam);
  teamRow->addWidget(lblTeam, 1);
  auto* printRow = new QHBoxLayout;
  printRow->addWidget(printerLabel);
  printRow->addWidget(cboPrinter, 1);
  printRow->addSpacing(12);
  printRow->addWidget(copies.label);
  printRow->addWidget(txtBusu);
  printRow->addWidget(updBusu);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {cmdSave, cmdPrint, cmdPreview, cmdOpen}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(cmdClose);
  auto* options = new QVBoxLayout;
  options->addWidget(chkDoc);
  options->addWidget(chkNoDNS);
  options->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(kinds);
  top->addLayout(options);
  auto* box = new QVBoxLayout(this);
  box->addLayout(top);
  box->addLayout(teamRow);
  box->addLayout(printRow);
  box->addWidget(ctlProgress1);
  box->addLayout(buttons);

  for (QRadioButton* o : optKind)
    connect(o, &QRadioButton::toggled, this, [this] { KindChanged(); });
  connect(cmdTeam, &QPushButton::clicked, this, &Frm3090::cmdTeam_Click);
  connect(cmdSave, &QPushButton::clicked, this, [this] { Output(::Frm3090::Button::kSave); });
  connect(cmdPrint, &QPushButton::clicked, this, [this] { Output(::Frm3090::Button::kPrint); });
  connect(cmdPreview, &QPushButton::clicked, this, [this] { Output(::Frm3090::Button::kPreview); });
  connect(cmdOpen, &QPushButton::clicked, this, &Frm3090::cmdOpen_Click);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

  TracedVoid("Frm3090.Form_Load", [&] {
    Mod0180::SetcboPrinter(*cboPrinter);
    ::Frm3090::Form_Load(db_);
  });
  ctlProgress1->progress().Reset();
  ShowTeams();
  KindChanged();
}

Frm3090::~Frm3090() = default;

::Frm3090::Choice Frm3090::CurrentChoice() const {
  ::Frm3090::Choice c;
  c.kind = ChosenKind(optKind);
  c.old_form = chkDoc->isEnabled() && chkDoc->isChecked();
  c.no_dns = chkNoDNS->isEnabled() && chkNoDNS->isChecked();
  c.copies = Copies(txtBusu);
  return c;
}

void Frm3090::ShowTeams() {
  std::vector<std::string> names;
  for (const std::string& t : SelectedTeams) {
    if (!t.empty()) names.push_back(t);
  }
  if (SelectedTeams.empty() || SelectedTeams[0].empty() || names.empty()) {
    lblTeam->setText(QString::fromUtf8("全所属"));
    return;
  }
  QString text = U(names[0]);
  if (names.size() > 1) text += QString::fromUtf8(" ほか%1所属").arg(names.size() - 1);
  lblTeam->setText(text);
}

void Frm3090::KindChanged() {
  // Only the results list leaves out withdrawn and absent competitors.
  chkNoDNS->setEnabled(optKind[0]->isChecked());
}

void Frm3090::cmdTeam_Click() {
  Frm3091 pick(db_, this);
  pick.exec();
  ShowTeams();
}

void Frm3090::Output(::Frm3090::Button button) {
  TracedVoid("Frm3090.cmdOutput_Click", [&] {
    const ::Frm3090::Choice choice = CurrentChoice();
    // A results list without a result is neither written, printed nor previewed; the operator
    // is told before being asked for a file.
    if (const std::optional<std::string> why =
            ::Frm3090::NothingToList(db_, ::Frm3090::RouteFor(choice, button, ""))) {
      MsgBox(*why, MsgButtons::kOk, MsgIcon::kInformation, kAppTitle);
      return;
    }
    std::string file;
    if (button == ::Frm3090::Button::kSave) {
      const std::string preset = written_.empty()
                                     ? std::string(::Frm3090::kKindCaptions[choice.kind]) +
                                           (choice.old_form ? ".doc" : ".docx")
                                     : written_;
      const std::optional<std::string> chosen =
          ask_file(this, ::Frm3090::SaveFilter(choice.old_form), preset);
      if (!chosen) return;
      file = *chosen;
    } else {
      Mod0180::TakePrinter(*cboPrinter);
    }
    ::Frm3090::Route route = ::Frm3090::RouteFor(choice, button, file);
    route.params.pmOwnerProgress = &ctlProgress1->progress();
    route.params.waiting = [] { QApplication::processEvents(); };
    const output::WriterOutcome outcome =
        RunWriter(this, [&] { return ::Frm3090::Run(*writers_, route); });
    if (button == ::Frm3090::Button::kSave) KeepWrittenFile(outcome, written_, cmdOpen);
    KeyboardBackAfterJob(this, cmdClose);
  });
}

void Frm3090::cmdOpen_Click() { OpenWrittenFile(this, written_); }

}  // namespace ryvale::gui
