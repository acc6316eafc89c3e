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

  // The one-shot run (started by the window's timer after it has painted).
  void Timer1_Timer();

 private:
  ::Frm9460::Params params_;
  ::Frm9460::RunOutcome outcome_;
  bool ran_ = false;
};

// Shows the window modally over owner for one run; an after-action that failed is reported in a
// message box. Without an open competition nothing runs.
::Frm9460::RunOutcome RunProgrammeWriter(QWidget* owner, ::Frm9460::Params params);

}  // namespace ryvale::gui
