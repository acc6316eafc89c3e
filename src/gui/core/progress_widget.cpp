#include "gui/core/progress_widget.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>

#include "gui/core/twips.h"

using ryvale::gui::Px;
using ryvale::gui::TwipsRect;

ctlProgress::ctlProgress(QWidget* parent) : QWidget(parent) {
  setObjectName("ctlProgress");
  lblMsg = new QLabel(this);
  lblMsg->setObjectName("lblMsg");
  lblMsg->setTextFormat(Qt::PlainText);
  lblMsg->move(0, 0);
  lblFileName = new QLabel(this);
  lblFileName->setObjectName("lblFileName");
  lblFileName->setTextFormat(Qt::PlainText);
  lblFileName->move(0, Px(240));
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setGeometry(TwipsRect(0, 480, 6120, 240));
  resize(Px(6120), Px(720));
  panel_.SetDisplay(this);
  ProgressChanged();
}

ctlProgress::~ctlProgress() { panel_.SetDisplay(nullptr); }

void ctlProgress::ProgressChanged() {
  // Auto-sized labels, as the panel's labels always were.
  const QString msg = QString::fromStdString(panel_.Msg());
  const QString file = QString::fromStdString(panel_.FileName());
  if (msg != lblMsg->text() || file != lblFileName->text()) text_changed_ = true;
  lblMsg->setText(msg);
  lblMsg->adjustSize();
  lblFileName->setText(file);
  lblFileName->adjustSize();
  // A range of nothing is Qt's moving bar.
  ProgressBar1->setRange(ryvale::ProgressPanel::kMin, panel_.Busy() ? 0 : panel_.Max());
  ProgressBar1->setValue(panel_.ProgressValue());
}

void ctlProgress::PaintNow() {
  // A job reports row by row and does not return to the event loop until it ends. A new message
  // is painted at once, the bar at most every 50 ms; with each new message and now and then
  // every window is painted too, also where a box closed over it left it unpainted. Nothing else
  // is served: no key, timer or queued call runs in the middle of the job.
  constexpr qint64 kBarEveryMs = 50;
  constexpr qint64 kWindowsEveryMs = 250;
  if (!text_changed_ && painted_.isValid() && painted_.elapsed() < kBarEveryMs) return;
  const bool windows =
      text_changed_ || !windows_painted_.isValid() || windows_painted_.elapsed() >= kWindowsEveryMs;
  text_changed_ = false;
  painted_.start();
  if (!windows) {
    repaint();
    return;
  }
  windows_painted_.start();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) w->repaint();
  }
  if (!window()->isVisible()) repaint();
}

void ctlProgress::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ProgressBar1->setGeometry(0, Px(480), width(), Px(240));
}
