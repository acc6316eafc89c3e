#include "gui/setup/up_down.h"

#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "setup/basic_settings.h"

namespace ryvale::gui {

UpDown::UpDown(QLineEdit* buddy, int min, int max, QWidget* parent)
    : QWidget(parent), buddy_(buddy), min_(min), max_(max) {
  up = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  up->setAutoRepeat(true);
  up->setFocusPolicy(Qt::NoFocus);
  down = new QToolButton(this);
  down->setArrowType(Qt::DownArrow);
  down->setAutoRepeat(true);
  down->setFocusPolicy(Qt::NoFocus);
  connect(up, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDown::Step(int direction) {
  const std::string text = buddy_->text().toStdString();
  int value;
  try {
    const bool has_number = text.find_first_of("0123456789") != std::string::npos;
    value = has_number ? setup::BoxNumber(text) + direction : (direction > 0 ? min_ : max_);
  } catch (...) {
    value = direction > 0 ? max_ : min_;
  }
  value = std::clamp(value, min_, max_);
  buddy_->setText(QString::number(value));
}

void UpDown::resizeEvent(QResizeEvent*) {
  const int half = height() / 2;
  up->setGeometry(0, 0, width(), half);
  down->setGeometry(0, half, width(), height() - half);
}

}  // namespace ryvale::gui
