#pragma once
// The small "出力中" window of the .docx writers (Frm9460, Frm9470, Frm9480; the writers
// themselves are headless). It shows its progress, runs the writer's job once after it has
// painted, tells the operator when the after-action failed, and closes itself.

#include <QDialog>
#include <functional>

#include "core/office_probes.h"
#include "core/progress.h"
#include "output/affiliation_lists.h"
#include "output/docx_job.h"
#include "output/meet_record_list.h"
#include "output/programme_docx.h"

class ctlProgress;

namespace ryvale::gui {

// A writer's job: run once with the panel to mirror into (the caller's, else the window's own)
// and the hook to turn while LibreOffice or lp runs.
using WriterJob = std::function<output::DocxRunOutcome(ProgressPanel* panel, WaitHook waiting)>;

class DocxWriterWindow : public QDialog {
  Q_OBJECT
 public:
  // The window of the named writer ("Frm9470") running job.
  DocxWriterWindow(QWidget* owner, const QString& name, WriterJob job);
  DocxWriterWindow(QWidget* owner, ::Frm9460::Params params);
  DocxWriterWindow(QWidget* owner, ::Frm9470::Params params);
  DocxWriterWindow(QWidget* owner, ::Frm9480::Params params);

  ctlProgress* ctlProgress1 = nullptr;
  const output::DocxRunOutcome& Outcome() const { return outcome_; }

  // The one-shot run (started by the window's timer after it has painted). While LibreOffice or
  // lp runs, the event loop keeps turning: this window and the ones under it repaint, and input
  // to other windows is held off by this modal one.
  void Timer1_Timer();

 protected:
  // The operator cannot close it (Escape, the window manager's close): the run ends it.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  WriterJob job_;
  output::DocxRunOutcome outcome_;
  bool ran_ = false;
  bool done_ = false;  // the run has ended: the window may close
};

// The windows of the three writers are one.
using Frm9460 = DocxWriterWindow;
using Frm9470 = DocxWriterWindow;
using Frm9480 = DocxWriterWindow;

// Shows the writer's window modally over owner for one run; an after-action that failed is
// reported in a message box (a target that could not be written the job has told already).
// Without an open competition nothing runs.
output::DocxRunOutcome RunProgrammeWriter(QWidget* owner, ::Frm9460::Params params);
output::DocxRunOutcome RunAffiliationWriter(QWidget* owner, ::Frm9470::Params params);
output::DocxRunOutcome RunMeetRecordWriter(QWidget* owner, ::Frm9480::Params params);

}  // namespace ryvale::gui
