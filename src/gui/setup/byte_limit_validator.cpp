#include "gui/setup/byte_limit_validator.h"

#include <QLineEdit>
#include <QToolTip>

#include "setup/byte_limited_text.h"

namespace ryvale::gui {

namespace {

std::u32string ToU32(const QString& s) {
  const QList<uint> ucs = s.toUcs4();
  return std::u32string(ucs.begin(), ucs.end());
}

QString FromU32(const std::u32string& s) {
  return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

ByteLimitValidator::ByteLimitValidator(int limit_bytes, QLineEdit* box)
    : QValidator(box), box_(box), limit_(limit_bytes), accepted_(box->text()) {
  box->setValidator(this);
  connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { accepted_ = text; });
}

QValidator::State ByteLimitValidator::validate(QString& input, int& pos) const {
  if (loading_ || input == accepted_) return Acceptable;
  // A character outside the basic plane is two UTF-16 units but one character here; none of
  // them is in CP932, so positions only matter for texts without them.
  const std::u32string after = ToU32(input);
  const size_t cursor = static_cast<size_t>(ToU32(input.left(pos)).size());
  const setup::LimitedEdit edit =
      setup::FitEdit(ToU32(accepted_), after, cursor, static_cast<size_t>(limit_));
  switch (edit.verdict) {
    case setup::LimitVerdict::kFits:
      return Acceptable;
    case setup::LimitVerdict::kClipped:
      input = FromU32(edit.text);
      pos = static_cast<int>(FromU32(edit.text.substr(0, edit.cursor)).size());
      return Acceptable;
    case setup::LimitVerdict::kRefused:
      return Invalid;
    case setup::LimitVerdict::kUnencodable:
      QToolTip::showText(
          box_->mapToGlobal(QPoint(0, box_->height())),
          QString::fromUtf8("「%1」はShift-JIS(CP932)で表せない文字のため入力できません。")
              .arg(FromU32(std::u32string(1, edit.unencodable))),
          box_);
      return Invalid;
  }
  return Invalid;
}

void ByteLimitValidator::SetText(QLineEdit* box, const QString& text) {
  auto* v = qobject_cast<ByteLimitValidator*>(const_cast<QValidator*>(box->validator()));
  if (v) v->loading_ = true;
  box->setText(text);
  if (v) v->loading_ = false;
}

}  // namespace ryvale::gui
