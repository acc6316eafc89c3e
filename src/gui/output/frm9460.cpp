#include "gui/output/frm9460.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include "core/globals.h"
#include "core/prompter.h"
#include "gui/core/progress_widget.h"
#include "gui/core/twips.h"
#include "gui/core/typed_ahead.h"

namespace ryvale::gui {

namespace {

// The job of a writer of the given parameters on the open competition: it mirrors into the
// caller's panel when one was given, else into the window's.
template <typename Writer, typename Params>
WriterJob JobOf(Params params) {
  return [params = std::move(params)](ProgressPanel* panel, WaitHook waiting) {
    Params p = params;
    if (!p.pmOwnerProgress) p.pmOwnerProgress = panel;
    p.waiting = std::move(waiting);
    Writer writer(CompetitionDb, std::move(p));
    return writer.Timer1_Timer();
  };
}

output::DocxRunOutcome RunWindow(DocxWriterWindow& window) {
  const HoldWhileBusy busy(&window);
  QTimer::singleShot(1, &window, [&window] { window.Timer1_Timer(); });
  window.exec();
  output::DocxRunOutcome outcome = window.Outcome();
  if (outcome.written && !outcome.after_action_ok) {
    MsgBox(outcome.message, MsgButtons::kOk, MsgIcon::kExclamation, kAppTitle);
  }
  return outcome;
}

}  // namespace

DocxWriterWindow::DocxWriterWindow(QWidget* owner, const QString& name, WriterJob job)
    : QDialog(owner), job_(std::move(job)) {
  setObjectName(name);
  setWindowTitle("出力中");
  // The operator cannot close it: the run ends it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(Px(5880), Px(960));
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 120, 5655, 735));
}

DocxWriterWindow::DocxWriterWindow(QWidget* owner, ::Frm9460::Params params)
    : DocxWriterWindow(owner, "Frm9460", JobOf<::Frm9460::Writer>(std::move(params))) {}

DocxWriterWindow::DocxWriterWindow(QWidget* owner, ::Frm9470::Params params)
    : DocxWriterWindow(owner, "Frm9470", JobOf<::Frm9470::Writer>(std::move(params))) {}

DocxWriterWindow::DocxWriterWindow(QWidget* owner, ::Frm9480::Params params)
    : DocxWriterWindow(owner, "Frm9480", JobOf<::Frm9480::Writer>(std::move(params))) {}

void DocxWriterWindow::Timer1_Timer() {
  if (ran_) return;
  ran_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  outcome_ = job_(&ctlProgress1->progress(), [] { QApplication::processEvents(); });
  QApplication::restoreOverrideCursor();
  done_ = true;
  accept();
}

void DocxWriterWindow::reject() {
  if (done_) QDialog::reject();
}

void DocxWriterWindow::closeEvent(QCloseEvent* event) {
  if (!done_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

output::DocxRunOutcome RunProgrammeWriter(QWidget* owner, ::Frm9460::Params params) {
  if (!CompetitionDb.IsOpen()) return {};
  DocxWriterWindow window(owner, std::move(params));
  return RunWindow(window);
}

output::DocxRunOutcome RunAffiliationWriter(QWidget* owner, ::Frm9470::Params params) {
  if (!CompetitionDb.IsOpen()) return {};
  DocxWriterWindow window(owner, std::move(params));
  return RunWindow(window);
}

output::DocxRunOutcome RunMeetRecordWriter(QWidget* owner, ::Frm9480::Params params) {
  if (!CompetitionDb.IsOpen()) return {};
  DocxWriterWindow window(owner, std::move(params));
  return RunWindow(window);
}

}  // namespace ryvale::gui
