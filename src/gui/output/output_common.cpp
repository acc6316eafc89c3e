#include "gui/output/output_common.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "core/globals.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "gui/output/frm9460.h"
#include "office/office_service.h"
#include "output/affiliation_lists.h"
#include "output/entry_confirmation_doc.h"

namespace ryvale::gui {

QString QtFilter(const char* filter) {
  const QStringList parts = QString::fromUtf8(filter).split('|');
  QStringList labels;
  for (int i = 0; i + 1 < parts.size(); i += 2) labels << parts[i];
  return labels.join(";;");
}

std::optional<std::string> AskSaveFile(QWidget* owner, const char* filter,
                                       const std::string& preset) {
  QString start = U(preset);
  if (start.isEmpty() || QFileInfo(start).isRelative()) {
    start = QString::fromStdString((ryvale::DefaultFolder / preset).string());
  }
  QFileDialog dialog(owner, QString::fromUtf8("名前を付けて保存"), start, QtFilter(filter));
  dialog.setObjectName("dlgFile");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QStringList parts = QString::fromUtf8(filter).split('|');
  if (parts.size() >= 2 && parts[1].startsWith("*.") && parts[1] != "*.*") {
    dialog.setDefaultSuffix(parts[1].mid(2));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

BusyGuard::BusyGuard(QWidget* dialog) : dialog_(dialog), was_enabled_(dialog->isEnabled()) {
  dialog_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyGuard::~BusyGuard() {
  QApplication::restoreOverrideCursor();
  dialog_->setEnabled(was_enabled_);
}

void TellOutcome(const output::WriterOutcome& outcome) {
  if (!outcome.after_action_ok && !outcome.message.empty()) {
    MsgBox(outcome.message, MsgButtons::kOk, MsgIcon::kExclamation, kAppTitle);
  }
}

void OpenWrittenFile(QWidget* dialog, const std::string& file) {
  if (file.empty()) return;
  output::WriterOutcome o;
  {
    BusyGuard busy(dialog);
    const office::ActionResult r = office::Open(file, [] { QApplication::processEvents(); });
    o.after_action_ok = r.ok;
    o.message = r.message;
  }
  TellOutcome(o);
}

namespace {

output::WriterOutcome Missing() {
  output::WriterOutcome o;
  o.after_action_ok = false;
  o.message = kWriterMissing;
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

output::WriterOutcome DirectProgrammeWriters::Frm6100(const ::Frm9460::Params&) {
  return Missing();
}

output::WriterOutcome WindowProgrammeWriters::Frm9460(const ::Frm9460::Params& p) {
  return RunProgrammeWriter(owner_, p);
}

output::WriterOutcome WindowProgrammeWriters::Frm6100(const ::Frm9460::Params&) {
  return Missing();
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

output::WriterOutcome ProgramAffiliationWriters::Frm6110(const output::AffiliationParams&) {
  return Missing();
}

output::WriterOutcome ProgramAffiliationWriters::Frm9330(const output::AffiliationParams& p) {
  if (!CompetitionDb.IsOpen()) return {};
  ::Frm9330::Params run;
  static_cast<output::AffiliationParams&>(run) = p;
  if (!run.waiting) run.waiting = [] { QApplication::processEvents(); };
  ::Frm9330::Writer writer(CompetitionDb, std::move(run));
  return writer.Timer1_Timer();
}

bool ProgramAffiliationWriters::OldFormBuiltFor(int kind) const {
  return kind == output::kTeamCheckList && ::Frm9330::ExecWordBuilt();
}

output::WriterOutcome ProgramHtmlWriters::Frm6120(const output::HtmlParams&) { return Missing(); }

}  // namespace ryvale::gui
