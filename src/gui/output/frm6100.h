#pragma once
// Frm6100 and Frm6110: the small "出力中" windows of the .doc writers (the writers themselves are
// the headless ::Frm6100::Writer and ::Frm6110::Writer). Each shows its progress, runs its writer
// once after it has painted, tells the operator when the .doc, print or preview failed, and
// closes itself. The dialogs that call a writer directly (without its window) use the Direct
// functions: the progress goes to their own panel.

#include <QDialog>

#include "output/word_affiliation.h"
#include "output/word_programme.h"

class ctlProgress;

namespace ryvale::gui {

// The one window of both writers; the run is given as a function of the window's panel.
class WordWriterWindow : public QDialog {
  Q_OBJECT
 public:
  WordWriterWindow(QWidget* owner, const char* name);

  ctlProgress* ctlProgress1 = nullptr;

  // Runs job (once), with the window's panel when no caller's panel is given, then closes.
  void Run(const std::function<void(ProgressPanel* own)>& job);

 protected:
  // The operator cannot close it (Escape, the window manager's close): the run ends it.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool ran_ = false;
  bool done_ = false;
};

// Shows the programme and results writer's window modally over owner for one run (Frm3070,
// Frm4010); a failed after-action is told in a message box. Without an open competition nothing
// runs.
::Frm6100::RunOutcome RunWordProgrammeWriter(QWidget* owner, ::Frm6100::Params params);
// The same run without the window (Frm3010): params.pmOwnerProgress shows the progress.
::Frm6100::RunOutcome RunWordProgrammeDirect(::Frm6100::Params params);

// The by-affiliation writer's window (Frm6110), and its run without the window (Frm3090).
::Frm6110::RunOutcome RunWordAffiliationWriter(QWidget* owner, ::Frm6110::Params params);
::Frm6110::RunOutcome RunWordAffiliationDirect(::Frm6110::Params params);

}  // namespace ryvale::gui
