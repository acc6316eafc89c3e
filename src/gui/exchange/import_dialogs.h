#pragma once
// The two import dialogs: the federation application data import Frm9450 ("陸連申請データ取込")
// and the CSV data import Frm9010 ("ＣＳＶデータインポート"). Thin windows over
// exchange::FederationImport and exchange::CsvImport, which do the work in one transaction.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "exchange/csv_import.h"
#include "exchange/federation_import.h"
#include "gui/exchange/import_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class ctlProgress;

class Frm9450 : public QDialog {
  Q_OBJECT
 public:
  explicit Frm9450(ryvale::Database& db, QWidget* owner = nullptr);

  QLabel* lblOutput = nullptr;
  QPushButton* cmdRef = nullptr;
  QLineEdit* txtImpFolder = nullptr;
  QLabel* lblShumoku = nullptr;
  QComboBox* cboKyogikai = nullptr;
  QLabel* lblFiles = nullptr;
  QTreeWidget* lvwFiles = nullptr;  // columns 種類, ファイル名; a check box per file
  ctlProgress* ctlProgress1 = nullptr;
  QPushButton* cmdExecute = nullptr;
  QPushButton* cmdCancel = nullptr;

  void cmdRef_Click();
  void txtImpFolder_Validate();
  void cboKyogikai_Click(int index);
  void cmdExecute_Click();

  // The folder browser (the shell's in the program; tests answer it). Nothing: cancelled.
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path& start)>
      choose_folder;

 private:
  void SetCombo(const std::string& folder);
  ryvale::Database& db_;
  ryvale::exchange::FederationImport import_;
  std::string validated_folder_;
  std::vector<ryvale::exchange::FederationFile> files_;
};

class Frm9010 : public ryvale::gui::ImportRunWindow {
  Q_OBJECT
 public:
  explicit Frm9010(ryvale::Database& db, QWidget* owner = nullptr);

  // The one-shot start: file choice, the run, the row errors, the closing message.
  void Timer1_Timer() override;

  // The Open box (tests answer it). Nothing: cancelled.
  std::function<std::optional<std::filesystem::path>()> choose_file;

 private:
  ryvale::Database& db_;
  ryvale::exchange::CsvImport import_;
};

namespace ryvale::gui {

// The menu commands: the dialog over the owner, modal; the caller rebuilds the tree after it.
void ShowFederationImport(QWidget* owner);
void ShowCsvImport(QWidget* owner);

}  // namespace ryvale::gui
