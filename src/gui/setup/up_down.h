#pragma once
// The up-down spinner bound to the number box beside it: each arrow steps the box's number by 1
// within a fixed range. The box stays a text box: it may hold any text, and the spinner only
// writes a number into it when pressed.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ryvale::gui {

class UpDown : public QWidget {
  Q_OBJECT
 public:
  UpDown(QLineEdit* buddy, int min, int max, QWidget* parent);

  int minimum() const { return min_; }
  int maximum() const { return max_; }
  // One step up (+1) or down (-1): a box without a number starts from the nearer end.
  void Step(int direction);

  QToolButton* up = nullptr;
  QToolButton* down = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* buddy_;
  int min_;
  int max_;
};

}  // namespace ryvale::gui
