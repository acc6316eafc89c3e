#pragma once
// Frm9460: the small "出力中" window of the programme and results writer (the writer itself is
// the headless ::Frm9460::Writer). It shows its progress, runs the writer once after it has
// painted, tells the operator when the after-action failed, and closes itself.

#include <QDialog>

#include "output/programme_docx.h"

class ctlProgress;

namespace ryvale::gui {

class Frm9460 : public QDialog {
  Q_OBJECT
 public:
  Frm9460(QWidget* owner, ::Frm9460::Params params);

  ctlProgress* ctlProgress1 = nullptr;
  const ::Frm9460::RunOutcome& Outcome() const { return outcome_; }

  // The one-shot run (started by the window's timer after it has painted). While LibreOffice or
  // lp runs, the event loop keeps turning: this window and the ones under it repaint, and input
  // to other windows is held off by this modal one.
  void Timer1_Timer();

 protected:
  // The operator cannot close it (Escape, the window manager's close): the run ends it.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  ::Frm9460::Params params_;
  ::Frm9460::RunOutcome outcome_;
  bool ran_ = false;
  bool done_ = false;  // the run has ended: the window may close
};

// Shows the window modally over owner for one run; an after-action that failed is reported in a
// message box. Without an open competition nothing runs.
::Frm9460::RunOutcome RunProgrammeWriter(QWidget* owner, ::Frm9460::Params params);

}  // namespace ryvale::gui
