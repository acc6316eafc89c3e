#pragma once
// The two MARK5 windows: the output dialog Frm9250 ("ＭＡＲＫ５データ出力") and the import window
// Frm9260 ("ＭＡＲＫ５データインポート"). Thin windows over exchange::Mark5Output and
// exchange::Mark5Import.

#include <QDialog>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/database.h"
#include "exchange/mark5_import.h"
#include "gui/exchange/import_window.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
class ctlProgress;

class Frm9250 : public QDialog {
  Q_OBJECT
 public:
  explicit Frm9250(ryvale::Database& db, QWidget* owner = nullptr);

  QGroupBox* Frame2 = nullptr;  // "出力するデータ"
  QWidget* picShurui = nullptr;
  std::array<QRadioButton*, 4> optSelect{};
  ctlProgress* ctlProgress1 = nullptr;
  QPushButton* cmdOpen = nullptr;
  QPushButton* cmdOutput1 = nullptr;
  QPushButton* cmdCancel = nullptr;

  // The kind chosen ("0".."3"; "" until one is).
  std::string Tag;
  // The file the last completed output of this opening wrote.
  std::string LastOutputFile;

  void optSelect_Click(int index);
  void cmdOutput1_Click();
  void cmdOpen_Click();

  // The save box, given the suggested path (tests answer it). Nothing: cancelled.
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path& suggested)>
      choose_file;

 private:
  ryvale::Database& db_;
};

class Frm9260 : public ryvale::gui::ImportRunWindow {
  Q_OBJECT
 public:
  explicit Frm9260(ryvale::Database& db, QWidget* owner = nullptr);

  // The one-shot start: the folder, the run, the closing message.
  void Timer1_Timer() override;

  // The folder browser (tests answer it). Nothing: cancelled.
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path& start)>
      choose_folder;

 private:
  ryvale::Database& db_;
  ryvale::exchange::Mark5Import import_;
};

namespace ryvale::gui {

// The Special menu's commands: the window over the owner, modal. The caller of the import
// rebuilds the tree after it.
void ShowMark5Output(QWidget* owner);
void ShowMark5Import(QWidget* owner);

}  // namespace ryvale::gui
