#pragma once
// Frm9490: the quick-results watcher window "速報HTML自動出力". While it is open the main window is
// hidden and every 15 seconds the watcher rewrites the quick-results page when a heat was marked
// recorded or entries done (the work is the headless ::Frm9490::Watcher).

#include <QDialog>
#include <functional>
#include <memory>

#include "output/web/quick_results_watcher.h"

class QLabel;
class QPushButton;
class QTimer;
class ctlProgress;

namespace ryvale::gui {

class Frm9490 : public QDialog {
  Q_OBJECT
 public:
  // main_window: hidden while the watcher is open and shown on every close; relayout: run after
  // it is shown again by "終了(&C)" (the main window's SizeControls).
  Frm9490(QWidget* main_window, std::function<void()> relayout);

  // The confirmation; false when the operator cancelled it (nothing was hidden, the window is to
  // close at once).
  bool Form_Load();

  void Timer1_Timer();
  void cmdSettingComlete_Click();
  void cmdOutput_Click();
  void cmdMin_Click();
  void cmdCancel_Click();

  ::Frm9490::Watcher& Watcher() { return *watcher_; }

  QLabel* Label2 = nullptr;
  QLabel* lblFileName = nullptr;
  ctlProgress* ctlProgress1 = nullptr;
  QPushButton* cmdSettingComlete = nullptr;
  QPushButton* cmdOutput = nullptr;
  QPushButton* cmdMin = nullptr;
  QPushButton* cmdCancel = nullptr;
  QLabel* Label1 = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  // Escape answers "終了(&C)".
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* main_window_;
  std::function<void()> relayout_;
  std::unique_ptr<::Frm9490::Watcher> watcher_;
};

// The Special menu's "速報HTML自動出力(お試し中)(&Q)": the watcher, modeless and without an
// owner, once confirmed. Returns the window, or nullptr when the confirmation was cancelled or no
// competition is open.
Frm9490* ShowQuickResultsWatcher(QWidget* main_window, std::function<void()> relayout);

}  // namespace ryvale::gui
