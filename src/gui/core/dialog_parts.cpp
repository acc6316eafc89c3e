#include "gui/core/dialog_parts.h"

#include <QFileDialog>
#include <QPushButton>

namespace ryvale::gui {

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption,
                         const QRect& at) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setGeometry(at);
  return b;
}

std::optional<std::filesystem::path> ExecFileBox(QFileDialog& dlg) {
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dlg.selectedFiles().front().toStdString());
}

}  // namespace ryvale::gui
