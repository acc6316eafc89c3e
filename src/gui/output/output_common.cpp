#include "gui/output/output_common.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QStringList>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "gui/core/dialog_parts.h"
#include "gui/output/frm6100.h"
#include "gui/output/frm6120.h"
#include "gui/output/frm9460.h"
#include "gui/setup/up_down.h"
#include "office/office_service.h"
#include "office/target_format.h"
#include "output/affiliation_lists.h"
#include "output/entry_confirmation_doc.h"

namespace ryvale::gui {

QString QtFilter(const char* filter) {
  const QStringList parts = QString::fromUtf8(filter).split('|');
  QStringList labels;
  for (int i = 0; i + 1 < parts.size(); i += 2) labels << parts[i];
  return labels.join(";;");
}

namespace {

// The save box of the Word documents. Their writers ask before putting a document over a file
// of the other form (a .doc over a .docx and the other way round), naming both; the box's own
// question about a file that is there stands back for that one, so the operator is asked once.
class SaveFileBox : public QFileDialog {
 public:
  SaveFileBox(QWidget* owner, const QString& start, const char* filter)
      : QFileDialog(owner, QString::fromUtf8("名前を付けて保存"), start, QtFilter(filter)) {
    const QStringList parts = QString::fromUtf8(filter).split('|');
    const QString pattern = parts.size() >= 2 ? parts[1] : QString();
    writing_ = pattern == "*.docx"  ? office::FileFormat::kWordPackage
               : pattern == "*.doc" ? office::FileFormat::kWord97
                                    : office::FileFormat::kNone;
    // A desktop's own file box asks about a file that is there before accept() below can stand
    // its question back: Qt's box asks in accept().
    if (writing_ != office::FileFormat::kNone) setOption(DontUseNativeDialog);
  }

  void accept() override {
    const QStringList files = selectedFiles();
    setOption(DontConfirmOverwrite,
              writing_ != office::FileFormat::kNone && !files.isEmpty() &&
                  office::AsksBeforeReplacing(files.front().toStdString(), writing_));
    QFileDialog::accept();
  }

 private:
  office::FileFormat writing_ = office::FileFormat::kNone;
};

}  // namespace

std::optional<std::string> AskSaveFile(QWidget* owner, const char* filter,
                                       const std::string& preset) {
  QString start = U(preset);
  if (start.isEmpty() || QFileInfo(start).isRelative()) {
    start = QString::fromStdString((ryvale::DefaultFolder / preset).string());
  }
  SaveFileBox dialog(owner, start, filter);
  dialog.setObjectName("dlgFile");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QStringList parts = QString::fromUtf8(filter).split('|');
  if (parts.size() >= 2 && parts[1].startsWith("*.") && parts[1] != "*.*") {
    dialog.setDefaultSuffix(parts[1].mid(2));
  }
  const std::optional<std::filesystem::path> file = ExecFileBox(dialog);
  if (!file) return std::nullopt;
  return file->string();
}

BusyGuard::BusyGuard(QWidget* dialog)
    : dialog_(dialog), was_enabled_(dialog->isEnabled()), focus_(dialog->focusWidget()) {
  dialog_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyGuard::~BusyGuard() {
  QApplication::restoreOverrideCursor();
  dialog_->setEnabled(was_enabled_);
  if (focus_ && focus_->isEnabled() && focus_->isVisible() && !dialog_->focusWidget()) {
    focus_->setFocus(Qt::OtherFocusReason);
  }
}

void TellOutcome(const output::WriterOutcome& outcome) {
  if (!outcome.after_action_ok && !outcome.message.empty()) {
    MsgBox(outcome.message, MsgButtons::kOk, MsgIcon::kExclamation, kAppTitle);
  }
}

void KeyboardBackAfterJob(QDialog* dialog, QPushButton* close) {
  if (!dialog->isVisible()) return;
  dialog->raise();
  dialog->activateWindow();
  // A button the operator pressed from the keyboard keeps it, its focus shown; anywhere else
  // Enter would press the default button, which ran the job.
  QWidget* focus = dialog->focusWidget();
  const bool on_button = qobject_cast<QPushButton*>(focus) && focus->isEnabled();
  if (!on_button && close->isEnabled()) close->setFocus(Qt::OtherFocusReason);
}

namespace {

void OpenWritten(QWidget* dialog, const std::string& file,
                 office::ActionResult (*open)(const std::filesystem::path&, const WaitHook&)) {
  if (file.empty()) return;
  output::WriterOutcome o;
  {
    BusyGuard busy(dialog);
    const office::ActionResult r = open(file, [] { QApplication::processEvents(); });
    o.after_action_ok = r.ok;
    o.message = r.message;
  }
  TellOutcome(o);
}

}  // namespace

void OpenWrittenFile(QWidget* dialog, const std::string& file) {
  OpenWritten(dialog, file, &office::Open);
}

void OpenWrittenWorkbook(QWidget* dialog, const std::string& file) {
  OpenWritten(dialog, file, &office::OpenWorkbook);
}

output::WriterOutcome RunWriter(QWidget* dialog,
                                const std::function<output::WriterOutcome()>& run) {
  output::WriterOutcome outcome;
  {
    BusyGuard busy(dialog);
    outcome = run();
  }
  TellOutcome(outcome);
  return outcome;
}

void KeepWrittenFile(const output::WriterOutcome& outcome, std::string& written,
                     QPushButton* open) {
  if (!outcome.written || outcome.file.empty()) return;
  written = outcome.file.string();
  open->setEnabled(true);
}

namespace {

// Takes a button's mnemonic (Alt and its letter) as a press at once. Qt shows the button pressed
// for a tenth of a second before it acts; the job's own window shows soon enough that the key
// was taken.
class PressAtOnce : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Shortcut) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || static_cast<QShortcutEvent*>(event)->isAmbiguous()) return false;
    if (button->isEnabled()) button->click();
    return true;
  }
};

}  // namespace

void PressOnMnemonic(QAbstractButton* button) {
  button->installEventFilter(new PressAtOnce(button));
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  // Left auto-default: Enter on a focused button presses it, as the operator expects; the
  // default button takes Enter from the other controls.
  b->setObjectName(name);
  PressOnMnemonic(b);
  return b;
}

QGroupBox* KindChoice(QWidget* parent, const char* const* captions, QRadioButton** buttons, int n) {
  auto* kinds = new QGroupBox(QString::fromUtf8("出力内容"), parent);
  auto* kindBox = new QVBoxLayout(kinds);
  for (int i = 0; i < n; ++i) {
    buttons[i] = new QRadioButton(QString::fromUtf8(captions[i]), kinds);
    buttons[i]->setObjectName(QString("optKind(%1)").arg(i));
    kindBox->addWidget(buttons[i]);
  }
  buttons[0]->setChecked(true);
  return kinds;
}

int ChosenKind(QRadioButton* const* buttons, int n) {
  int kind = 0;
  for (int i = 0; i < n; ++i) {
    if (buttons[i]->isChecked()) kind = i;
  }
  return kind;
}

CopiesBox MakeCopiesBox(QWidget* parent) {
  CopiesBox c;
  c.label = new QLabel(QString::fromUtf8("部数(&N)"), parent);
  c.box = new QLineEdit(QStringLiteral("1"), parent);
  c.box->setObjectName("txtBusu");
  c.box->setAlignment(Qt::AlignRight);
  c.box->setMaxLength(2);
  c.box->setFixedWidth(48);
  c.label->setBuddy(c.box);
  c.updown = new UpDown(c.box, 1, 99, parent);
  c.updown->setObjectName("updBusu");
  c.updown->setFixedSize(18, c.box->sizeHint().height());
  return c;
}

QString ChosenEventsCaption() { return ChosenEventsCaption(SelectedEvents); }

QString ChosenEventsCaption(const std::vector<int32_t>& events) {
  const size_t n = events.empty() || events[0] == 0 ? 0 : events.size() - 1;
  return n == 0 ? QString::fromUtf8("全種目") : QString::fromUtf8("%1種目を選択").arg(n);
}

namespace {

// The .doc writer takes the .docx writer's parameters it knows; the rest are its defaults.
::Frm6100::Params WordParams(const ::Frm9460::Params& p) {
  ::Frm6100::Params w;
  w.pmintKbn = p.pmintKbn;
  w.pmstrFileName = p.pmstrFileName;
  w.pmlngEventID = p.pmlngEventID;
  w.pmlngRound = p.pmlngRound;
  w.pmblnKaiPage = p.pmblnKaiPage;
  w.pmblnBest8 = p.pmblnBest8;
  w.pmblnKenDisp = p.pmblnKenDisp;
  w.pmintAfterAction = p.pmintAfterAction;
  w.pmintBusu = p.pmintBusu;
  w.pmblnNextDisp = p.pmblnNextDisp;
  w.pmstrFilter = p.pmstrFilter;
  w.pmblnSogo = p.pmblnSogo;
  w.pmintShigijun = p.pmintShigijun;
  w.pmstrTitle = p.pmstrTitle;
  w.pmblnPage = p.pmblnPage;
  w.pmintPageStart = p.pmintPageStart;
  w.pmbytRubyName = p.pmbytRubyName;
  w.pmbytRubyTeam = p.pmbytRubyTeam;
  w.pmbytTeamChk = p.pmbytTeamChk;
  w.pmbytDistOpen = p.pmbytDistOpen;
  w.pmbln1Page = p.pmbln1Page;
  // The dialogs' box reaches the older form too.
  w.pmblnPassDisp = p.pmblnPassDisp;
  w.pmOwnerProgress = p.pmOwnerProgress;
  return w;
}

// The .doc runs tell their own failure; the dialog only learns what was written.
template <typename WordOutcome>
output::WriterOutcome FromWord(const WordOutcome& r, const std::string& file) {
  output::WriterOutcome o;
  o.written = r.converted;
  if (r.converted && r.after_action_ok && !file.empty()) o.file = file;
  return o;
}

}  // namespace

output::WriterOutcome DirectProgrammeWriters::Frm9460(const ::Frm9460::Params& p) {
  if (!CompetitionDb.IsOpen()) return {};
  ::Frm9460::Params run = p;
  run.waiting = [] { QApplication::processEvents(); };
  ::Frm9460::Writer writer(CompetitionDb, std::move(run));
  return writer.Timer1_Timer();
}

output::WriterOutcome DirectProgrammeWriters::Frm6100(const ::Frm9460::Params& p) {
  return FromWord(RunWordProgrammeDirect(WordParams(p)), p.pmstrFileName);
}

output::WriterOutcome WindowProgrammeWriters::Frm9460(const ::Frm9460::Params& p) {
  return RunProgrammeWriter(owner_, p);
}

output::WriterOutcome WindowProgrammeWriters::Frm6100(const ::Frm9460::Params& p) {
  return FromWord(RunWordProgrammeWriter(owner_, WordParams(p)), p.pmstrFileName);
}

output::WriterOutcome ProgramAffiliationWriters::Frm9470(const output::AffiliationParams& p) {
  if (!CompetitionDb.IsOpen()) return {};
  ::Frm9470::Params run;
  run.pmintKbn = p.pmintKbn;
  run.pmstrFileName = p.pmstrFileName;
  run.pmintAfterAction = p.pmintAfterAction;
  run.pmintBusu = p.pmintBusu;
  run.pmbytNoDNS = p.pmbytNoDNS;
  run.pmOwnerProgress = p.pmOwnerProgress;
  run.printer = p.printer;
  run.waiting = p.waiting ? p.waiting : [] { QApplication::processEvents(); };
  // The run reads the choice from SelectedTeams, which the dialog set from the same list.
  ryvale::SelectedTeams = p.pmstrSelTeam;
  ::Frm9470::Writer writer(CompetitionDb, std::move(run));
  return writer.Timer1_Timer();
}

output::WriterOutcome ProgramAffiliationWriters::Frm6110(const output::AffiliationParams& p) {
  ::Frm6110::Params w;
  w.pmintKbn = p.pmintKbn;
  w.pmstrFileName = p.pmstrFileName;
  w.pmintAfterAction = p.pmintAfterAction;
  w.pmintBusu = p.pmintBusu;
  w.selectedTeams = p.pmstrSelTeam;
  w.pmbytNoDNS = p.pmbytNoDNS;
  w.pmOwnerProgress = p.pmOwnerProgress;
  return FromWord(RunWordAffiliationDirect(std::move(w)), p.pmstrFileName);
}

output::WriterOutcome ProgramAffiliationWriters::Frm9330(const output::AffiliationParams& p) {
  if (!CompetitionDb.IsOpen()) return {};
  ::Frm9330::Params run;
  static_cast<output::AffiliationParams&>(run) = p;
  if (!run.waiting) run.waiting = [] { QApplication::processEvents(); };
  ::Frm9330::Writer writer(CompetitionDb, std::move(run));
  return writer.Timer1_Timer();
}

bool ProgramAffiliationWriters::OldFormBuilt() const { return true; }

output::WriterOutcome ProgramHtmlWriters::Frm6120(const output::HtmlParams& p) {
  ::Frm6120::Params run;
  run.pmintKbn = p.pmintKbn;
  run.pmstrFileName = p.pmstrFileName;
  run.pmlngEventID = p.pmlngEventID;
  run.pmlngRound = p.pmlngRound;
  run.pmblnIndex = p.pmblnIndex;
  run.pmbytDistOpen = p.pmbytDistOpen;
  run.pmOwnerProgress = p.pmOwnerProgress;
  // A failure to publish is told in the dialog's own progress control, as the writer says it.
  const ::Frm6120::RunOutcome r = RunWebWriterDirect(std::move(run));
  output::WriterOutcome o;
  o.written = r.written;
  if (r.written) o.file = p.pmstrFileName;
  return o;
}

}  // namespace ryvale::gui
