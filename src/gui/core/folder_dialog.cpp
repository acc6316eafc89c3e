#include "gui/core/folder_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>

#include "core/file_utils.h"
#include "gui/core/twips.h"

namespace Mod0000 {

void SelectAllText(QLineEdit* box) {
  if (!box) return;
  box->selectAll();
  // A mouse click that gave the focus would place the cursor after this and undo the selection.
  QTimer::singleShot(0, box, [box] { box->selectAll(); });
}

std::optional<std::filesystem::path> SelectFolder(QWidget* owner,
                                                  const std::filesystem::path& initialFolder,
                                                  const std::string& title) {
  QString start;
  std::error_code ec;
  if (!initialFolder.empty() && std::filesystem::is_directory(initialFolder, ec)) {
    start = QString::fromStdString(initialFolder.string());
  }
  QString chosen = QFileDialog::getExistingDirectory(
      owner, QString::fromStdString(title), start,
      QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  if (chosen.isEmpty()) return std::nullopt;
  return std::filesystem::path(chosen.toStdString());
}

int32_t StyleScrollBarHeight() {
  QStyle* style = QApplication::style();
  return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) * ryvale::gui::kTwipsPerPixel : 0;
}

void InstallGuiUtilities() {
  SetFolderBrowser([](const std::filesystem::path& initial, const std::string& title) {
    return SelectFolder(QApplication::activeWindow(), initial, title);
  });
  SetScrollBarHeight(StyleScrollBarHeight());
}

}  // namespace Mod0000
