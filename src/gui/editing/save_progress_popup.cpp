#include "gui/editing/save_progress_popup.h"

#include <QProgressBar>

#include "gui/core/twips.h"

Frm0050::Frm0050(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint) {
  using ryvale::gui::TwipsRect;
  setModal(false);
  const QRect size = TwipsRect(0, 0, 4680, 480);
  setFixedSize(size.size());
  QFont f = font();
  f.setPointSize(12);
  setFont(f);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(TwipsRect(120, 120, 4455, 255));
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  if (owner) {
    const QPoint centre = owner->mapToGlobal(owner->rect().center());
    move(centre - QPoint(width() / 2, height() / 2));
  }
}
