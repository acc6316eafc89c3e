#pragma once
// Limits a line edit to a number of CP932 bytes (Qt's maxLength counts UTF-16 units, not the
// bytes a full-width character takes in the file), and refuses characters CP932 cannot hold
// with a tooltip saying so.

#include <QString>
#include <QValidator>

class QLineEdit;

namespace ryvale::gui {

class ByteLimitValidator : public QValidator {
  Q_OBJECT
 public:
  // Installs itself on box (which owns it).
  ByteLimitValidator(int limit_bytes, QLineEdit* box);

  int limit() const { return limit_; }
  State validate(QString& input, int& pos) const override;

  // Sets the box's text as loaded: a stored text longer than the limit is shown whole, not cut.
  static void SetText(QLineEdit* box, const QString& text);

 private:
  QLineEdit* box_;
  int limit_;
  QString accepted_;  // the box's text before the edit being validated
  bool loading_ = false;
};

}  // namespace ryvale::gui
