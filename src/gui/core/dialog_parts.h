#pragma once
// Small parts the dialogs of every menu build from: the text of a string, a named button at its
// place and the file box's answer.

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

class QFileDialog;
class QPushButton;
class QRect;
class QWidget;

namespace ryvale::gui {

inline QString U(const std::string& s) { return QString::fromStdString(s); }

// A button at its place, named so that tests find it.
QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption,
                         const QRect& at);

// Runs the file box; the first chosen file, nothing when cancelled.
std::optional<std::filesystem::path> ExecFileBox(QFileDialog& dlg);

}  // namespace ryvale::gui
