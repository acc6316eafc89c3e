#pragma once
// Frm0050: the borderless pop-up with one progress bar that a write of more than 50 grid rows
// shows over the main window while the saver runs.

#include <QDialog>

class QProgressBar;

class Frm0050 : public QDialog {
  Q_OBJECT
 public:
  explicit Frm0050(QWidget* owner);
  QProgressBar* ProgressBar1 = nullptr;
};
