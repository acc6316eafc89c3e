#pragma once
// The Qt side of the shared utilities: the folder browser behind Mod0000::SelectFolder, the
// select-all of a text box taking the focus and the scroll-bar height of the style.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class QLineEdit;
class QWidget;

namespace Mod0000 {

// Selects the whole text of the box (when a dialog's text box gets the focus).
void SelectAllText(QLineEdit* box);

// Folder browser owned by owner, with initialFolder preselected when it exists; nothing when
// cancelled.
std::optional<std::filesystem::path> SelectFolder(QWidget* owner,
                                                  const std::filesystem::path& initialFolder,
                                                  const std::string& title);

// Height of a horizontal scroll bar of the application's style, in twips.
int32_t StyleScrollBarHeight();

// Called once after the QApplication exists: installs the folder browser (owned by the active
// window) and sets ScrollBarHeight from the style.
void InstallGuiUtilities();

}  // namespace Mod0000
