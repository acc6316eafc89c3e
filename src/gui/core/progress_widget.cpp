#include "gui/core/progress_widget.h"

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
  lblMsg->setText(QString::fromStdString(panel_.Msg()));
  lblMsg->adjustSize();
  lblFileName->setText(QString::fromStdString(panel_.FileName()));
  lblFileName->adjustSize();
  ProgressBar1->setRange(ryvale::ProgressPanel::kMin, panel_.Max());
  ProgressBar1->setValue(panel_.ProgressValue());
}

void ctlProgress::PaintNow() { repaint(); }

void ctlProgress::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ProgressBar1->setGeometry(0, Px(480), width(), Px(240));
}
