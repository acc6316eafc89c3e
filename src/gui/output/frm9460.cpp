#include "gui/output/frm9460.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include "core/globals.h"
#include "core/prompter.h"
#include "gui/core/progress_widget.h"
#include "gui/core/twips.h"

namespace ryvale::gui {

Frm9460::Frm9460(QWidget* owner, ::Frm9460::Params params)
    : QDialog(owner), params_(std::move(params)) {
  setObjectName("Frm9460");
  setWindowTitle("出力中");
  // The operator cannot close it: the run ends it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(Px(5880), Px(960));
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 120, 5655, 735));
}

void Frm9460::Timer1_Timer() {
  if (ran_) return;
  ran_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ::Frm9460::Params p = params_;
  // The writer mirrors into this window's panel unless a caller's panel was given.
  if (!p.pmOwnerProgress) p.pmOwnerProgress = &ctlProgress1->progress();
  p.waiting = [] { QApplication::processEvents(); };
  ::Frm9460::Writer writer(CompetitionDb, std::move(p));
  outcome_ = writer.Timer1_Timer();
  QApplication::restoreOverrideCursor();
  done_ = true;
  accept();
}

void Frm9460::reject() {
  if (done_) QDialog::reject();
}

void Frm9460::closeEvent(QCloseEvent* event) {
  if (!done_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

::Frm9460::RunOutcome RunProgrammeWriter(QWidget* owner, ::Frm9460::Params params) {
  if (!CompetitionDb.IsOpen()) return {};
  Frm9460 window(owner, std::move(params));
  QTimer::singleShot(1, &window, [&window] { window.Timer1_Timer(); });
  window.exec();
  ::Frm9460::RunOutcome outcome = window.Outcome();
  if (outcome.written && !outcome.after_action_ok) {
    MsgBox(outcome.message, MsgButtons::kOk, MsgIcon::kExclamation, kAppTitle);
  }
  return outcome;
}

}  // namespace ryvale::gui
