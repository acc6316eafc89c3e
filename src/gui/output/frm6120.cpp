#include "gui/output/frm6120.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include "app/startup.h"
#include "core/globals.h"
#include "gui/core/progress_widget.h"
#include "gui/core/twips.h"
#include "gui/core/typed_ahead.h"

namespace ryvale::gui {

Frm6120::Frm6120(QWidget* owner, ::Frm6120::Params params)
    : QDialog(owner), params_(std::move(params)) {
  setObjectName("Frm6120");
  setWindowTitle("出力中");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(Px(5880), Px(960));
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 120, 5655, 735));
}

void Frm6120::Timer1_Timer() {
  if (ran_) return;
  ran_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ::Frm6120::Params p = params_;
  if (!p.pmOwnerProgress) p.pmOwnerProgress = &ctlProgress1->progress();
  ::Frm6120::Writer writer(CompetitionDb, std::move(p));
  outcome_ = writer.Timer1_Timer();
  QApplication::restoreOverrideCursor();
  done_ = true;
  accept();
}

void Frm6120::reject() {
  if (done_) QDialog::reject();
}

void Frm6120::closeEvent(QCloseEvent* event) {
  if (!done_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

::Frm6120::RunOutcome RunWebWriter(QWidget* owner, ::Frm6120::Params params) {
  if (!CompetitionDb.IsOpen()) return {};
  Frm6120 window(owner, std::move(params));
  const HoldWhileBusy busy(&window);
  QTimer::singleShot(1, &window, [&window] { window.Timer1_Timer(); });
  window.exec();
  return window.Outcome();
}

::Frm6120::RunOutcome RunWebWriterDirect(::Frm6120::Params params) {
  if (!CompetitionDb.IsOpen()) return {};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ::Frm6120::Writer writer(CompetitionDb, std::move(params));
  ::Frm6120::RunOutcome outcome = writer.Timer1_Timer();
  QApplication::restoreOverrideCursor();
  return outcome;
}

std::optional<::Frm6120::RunOutcome> BatchQuickResults(QWidget* owner) {
  if (BatchSettings.Sokuho != 1) return std::nullopt;
  return RunWebWriter(owner, ::Frm6120::QuickResultsParams(BatchSettings.SokuhoFile, nullptr));
}

}  // namespace ryvale::gui
