#include "gui/exchange/import_window.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>

#include "gui/core/progress_widget.h"
#include "gui/setup/dialog_style.h"

namespace ryvale::gui {

bool IsFolder(const std::string& text) {
  std::error_code ec;
  return !text.empty() && std::filesystem::is_directory(std::filesystem::path(text), ec);
}

ImportRunWindow::ImportRunWindow(QWidget* owner) : QDialog(owner, kFixedDialogFlags) {
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(1);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void ImportRunWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!Timer1->isActive() && !running_) Timer1->start();
}

void ImportRunWindow::closeEvent(QCloseEvent* e) {
  // The close box waits for the run, as the close button does.
  if (running_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void ImportRunWindow::BeginStart() {
  Timer1->stop();
  disconnect(Timer1, nullptr, this, nullptr);
  cmdCancel->setEnabled(false);
}

bool ImportRunWindow::RunImport(const std::function<bool(exchange::ImportHooks&)>& import) {
  running_ = true;
  bool committed = false;
  {
    WaitCursor wait;
    exchange::ImportHooks hooks;
    hooks.progress = &ctlProgress1->progress();
    committed = import(hooks);
  }
  running_ = false;
  return committed;
}

void ImportRunWindow::EndRun(bool committed) {
  ProgressPanel& p = ctlProgress1->progress();
  p.SetMsg(committed ? "インポートが完了しました" : kNothingImported);
  p.Refresh();
  cmdCancel->setEnabled(true);
  cmdCancel->setFocus();
}

}  // namespace ryvale::gui
