#pragma once
// What the windows of the exchange menu share: the hourglass for the length of a run, the modal
// opening over the competition, the folder check, and the import windows that start by
// themselves (Frm9010, Frm9260): a progress panel and a close button, the start once the window
// shows, a close box that waits for the run, and the run with its closing message. Named buttons
// and the file box's answer are the dialog parts of gui/core.

#include <QApplication>
#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/globals.h"
#include "exchange/import_support.h"
#include "gui/core/dialog_parts.h"

class QPushButton;
class QTimer;
class ctlProgress;

namespace ryvale::gui {

inline constexpr const char* kNothingImported =
    "取込を中止しました。データは取り込まれていません。";

// The hourglass for the length of a run.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Whether the text names an existing folder.
bool IsFolder(const std::string& text);

// A menu command: the window over the owner, modal, when a competition is open.
template <typename Window>
void ExecOverCompetition(QWidget* owner) {
  if (!CompetitionDb.IsOpen()) return;
  Window w(CompetitionDb, owner);
  w.exec();
}

class ImportRunWindow : public QDialog {
  Q_OBJECT
 public:
  // Made by the window itself, each with its own place and face.
  ctlProgress* ctlProgress1 = nullptr;
  QPushButton* cmdCancel = nullptr;
  QTimer* Timer1 = nullptr;  // fires once, 1 ms after the window shows

  // The one-shot start.
  virtual void Timer1_Timer() = 0;

 protected:
  explicit ImportRunWindow(QWidget* owner);
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

  // The start fires no more, and the close button waits until the run has ended.
  void BeginStart();
  // The import with the hourglass and its hooks on the progress panel; the close box waits for
  // it. True when it committed.
  bool RunImport(const std::function<bool(exchange::ImportHooks&)>& import);
  // The closing message (done, or nothing imported) and the close button back, focused.
  void EndRun(bool committed);

 private:
  bool running_ = false;
};

}  // namespace ryvale::gui
