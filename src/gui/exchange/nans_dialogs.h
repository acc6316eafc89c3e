#pragma once
// The two NANS windows: the result import Frm9500 ("NANS出力データCSVインポート") and the
// simple-data export Frm9520 ("NANS簡易データエクスポート"). Thin windows over
// exchange/nans_import.h and exchange/nans_export.h.

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/database.h"
#include "exchange/nans_import.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class ctlProgress;

class Frm9500 : public QDialog {
  Q_OBJECT
 public:
  explicit Frm9500(ryvale::Database& db, QWidget* owner = nullptr);

  int32_t pmlngEventID = 0;
  int32_t pmlngRound = 0;

  QLabel* lblShumoku = nullptr;
  QComboBox* cboShumoku = nullptr;
  QCheckBox* chkEntry = nullptr;
  QCheckBox* chkOrder = nullptr;
  QCheckBox* chkKiroku = nullptr;
  QCheckBox* chkKonsei = nullptr;
  QCheckBox* chkNumber = nullptr;
  QCheckBox* chkFuken = nullptr;
  ctlProgress* ctlProgress1 = nullptr;
  QPushButton* cmdExecute = nullptr;
  QPushButton* cmdCancel = nullptr;

  // The event values of the last 実行 (kept when the event is not found).
  int64_t mlngMasterID = 0;
  int mintEventKind = 0;
  bool mblnWindMeasured = false;

  void Form_Activate();
  void cboShumoku_Click();
  void cmdExecute_Click();

  // The save-mode file box, given the start folder and the name chosen before (tests answer it).
  // Nothing: cancelled.
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path& folder,
                                                     const std::string& previous)>
      choose_file;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  ryvale::exchange::NansOptions Options() const;
  ryvale::Database& db_;
  bool mblnActivated = false;
  std::string previous_name_;
};

class Frm9520 : public QDialog {
  Q_OBJECT
 public:
  explicit Frm9520(ryvale::Database& db, QWidget* owner = nullptr);

  QPushButton* cmdSelEvents = nullptr;
  QGroupBox* Frame1 = nullptr;
  QCheckBox* chkAdjust = nullptr;
  ctlProgress* ctlProgress1 = nullptr;
  QPushButton* cmdOpen = nullptr;
  QPushButton* cmdOutput1 = nullptr;
  QPushButton* cmdCancel = nullptr;

  // The filled copy of the last completed export.
  std::string mstrOutputFile;

  void cmdSelEvents_Click();
  void cmdOutput1_Click();
  void cmdOpen_Click();

  // The file box for the workbook, given the suggested path (tests answer it). Nothing: cancelled.
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path& suggested)>
      choose_file;
  // The export run itself (tests replace it): true when the filled copy was made.
  std::function<bool(const std::filesystem::path& workbook, std::filesystem::path* filled)> run;

 private:
  ryvale::Database& db_;
};

namespace ryvale::gui {

// The maintenance command: the import window for the event and round of the explorer node
// (`tab` the selected round tab: "K0" to "K2", "K9").
void ShowNansImport(QWidget* owner, const std::string& node_key, const std::string& tab);
// The Special menu's export window.
void ShowNansExport(QWidget* owner);

}  // namespace ryvale::gui
