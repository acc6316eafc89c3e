#pragma once
// Frm6120: the small "出力中" window of the web page writer (the writer itself is the headless
// ::Frm6120::Writer). Shown modally it paints, runs the job once and closes itself; a dialog or
// the quick-results watcher runs the job directly with its own progress panel instead.

#include <QDialog>
#include <optional>

#include "output/web/web_writer.h"

class ctlProgress;

namespace ryvale::gui {

class Frm6120 : public QDialog {
  Q_OBJECT
 public:
  Frm6120(QWidget* owner, ::Frm6120::Params params);

  ctlProgress* ctlProgress1 = nullptr;
  const ::Frm6120::RunOutcome& Outcome() const { return outcome_; }

  // The one-shot run, started by the window's timer after it has painted.
  void Timer1_Timer();

 protected:
  // The operator cannot close it: the run ends it.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  ::Frm6120::Params params_;
  ::Frm6120::RunOutcome outcome_;
  bool ran_ = false;
  bool done_ = false;
};

// Shows the window modally over owner for one run. Without an open competition nothing runs.
::Frm6120::RunOutcome RunWebWriter(QWidget* owner, ::Frm6120::Params params);

// The job called directly (the window is never shown): the wait cursor while it runs, the
// progress in params.pmOwnerProgress. What the HTML output dialog and the watcher call.
::Frm6120::RunOutcome RunWebWriterDirect(::Frm6120::Params params);

// The race-completion batch's quick-results step: when the setting Sokuho is 1, the
// quick-results page of every event into SokuhoFile through the shown window; nothing otherwise.
std::optional<::Frm6120::RunOutcome> BatchQuickResults(QWidget* owner);

}  // namespace ryvale::gui
