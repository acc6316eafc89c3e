#include "gui/output/frm6100.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include "core/globals.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "gui/core/progress_widget.h"
#include "gui/core/twips.h"
#include "gui/core/typed_ahead.h"

namespace ryvale::gui {

WordWriterWindow::WordWriterWindow(QWidget* owner, const char* name) : QDialog(owner) {
  setObjectName(name);
  setWindowTitle(QString::fromUtf8("出力中"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(Px(5880), Px(960));
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 120, 5655, 735));
}

void WordWriterWindow::Run(const std::function<void(ProgressPanel* own)>& job) {
  if (ran_) return;
  ran_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  job(&ctlProgress1->progress());
  QApplication::restoreOverrideCursor();
  done_ = true;
  accept();
}

void WordWriterWindow::reject() {
  if (done_) QDialog::reject();
}

void WordWriterWindow::closeEvent(QCloseEvent* event) {
  if (!done_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

namespace {

template <typename Outcome>
void Tell(const Outcome& outcome) {
  if (outcome.converted && !outcome.after_action_ok) {
    MsgBox(outcome.message, MsgButtons::kOk, MsgIcon::kExclamation, kAppTitle);
  }
}

// What every run gets: the chosen printer and an event loop that turns while a program runs.
template <typename Params>
void Prepare(Params& p) {
  p.printer = PrinterName;
  p.waiting = [] { QApplication::processEvents(); };
}

template <typename Writer, typename Params, typename Outcome>
Outcome RunInWindow(QWidget* owner, const char* name, Params params) {
  if (!CompetitionDb.IsOpen()) return {};
  Prepare(params);
  Outcome outcome;
  WordWriterWindow window(owner, name);
  const HoldWhileBusy busy(&window);
  QTimer::singleShot(1, &window, [&] {
    window.Run([&](ProgressPanel* own) {
      Params p = params;
      // The writer mirrors into this window's panel unless a caller's panel was given.
      if (!p.pmOwnerProgress) p.pmOwnerProgress = own;
      outcome = Writer(CompetitionDb, std::move(p)).Timer1_Timer();
    });
  });
  window.exec();
  Tell(outcome);
  return outcome;
}

}  // namespace

::Frm6100::RunOutcome RunWordProgrammeWriter(QWidget* owner, ::Frm6100::Params params) {
  return RunInWindow<::Frm6100::Writer, ::Frm6100::Params, ::Frm6100::RunOutcome>(
      owner, "Frm6100", std::move(params));
}

::Frm6100::RunOutcome RunWordProgrammeDirect(::Frm6100::Params params) {
  if (!CompetitionDb.IsOpen()) return {};
  Prepare(params);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const ::Frm6100::RunOutcome outcome =
      ::Frm6100::Writer(CompetitionDb, std::move(params)).Timer1_Timer();
  QApplication::restoreOverrideCursor();
  Tell(outcome);
  return outcome;
}

::Frm6110::RunOutcome RunWordAffiliationWriter(QWidget* owner, ::Frm6110::Params params) {
  return RunInWindow<::Frm6110::Writer, ::Frm6110::Params, ::Frm6110::RunOutcome>(
      owner, "Frm6110", std::move(params));
}

::Frm6110::RunOutcome RunWordAffiliationDirect(::Frm6110::Params params) {
  if (!CompetitionDb.IsOpen()) return {};
  Prepare(params);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const ::Frm6110::RunOutcome outcome =
      ::Frm6110::Writer(CompetitionDb, std::move(params)).Timer1_Timer();
  QApplication::restoreOverrideCursor();
  Tell(outcome);
  return outcome;
}

}  // namespace ryvale::gui
