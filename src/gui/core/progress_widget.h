#pragma once
// ctlProgress: the progress panel of job windows and output dialogs (message line, file-name
// line, bar), showing the ProgressPanel it owns.

#include <QElapsedTimer>
#include <QWidget>

#include "core/progress.h"

class QLabel;
class QProgressBar;

class ctlProgress : public QWidget, public ryvale::ProgressDisplay {
  Q_OBJECT
 public:
  explicit ctlProgress(QWidget* parent = nullptr);
  ~ctlProgress() override;

  // What jobs report to; a writer started from a dialog gets this as pmOwnerProgress.
  ryvale::ProgressPanel& progress() { return panel_; }

  QLabel* lblMsg = nullptr;
  QLabel* lblFileName = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ProgressChanged() override;
  void PaintNow() override;

  ryvale::ProgressPanel panel_;
  QElapsedTimer painted_;          // since the last paint of a job's report
  QElapsedTimer windows_painted_;  // since the windows were last painted with it
  bool text_changed_ = true;       // a line changed since then
};
