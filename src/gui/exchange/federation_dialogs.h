#pragma once
// The federation record-application output dialog Frm4080 ("陸連申請データ出力"): a thin window
// over exchange::FederationOutput.

#include <QDialog>
#include <array>
#include <filesystem>
#include <string>

#include "core/database.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ctlProgress;

class Frm4080 : public QDialog {
  Q_OBJECT
 public:
  explicit Frm4080(ryvale::Database& db, QWidget* owner = nullptr);

  std::array<QCheckBox*, 7> chk{};  // chk01..chk06 at 1..6
  QLineEdit* txtOutFolder = nullptr;
  QPushButton* cmdRef1 = nullptr;
  QCheckBox* chkSelShumoku = nullptr;
  QPushButton* cmdSelEvents = nullptr;
  QCheckBox* chkFieldDtl = nullptr;
  QLineEdit* txtImpFolder = nullptr;
  QPushButton* cmdRef2 = nullptr;
  std::array<QRadioButton*, 3> optSelect{};
  QCheckBox* chkKen = nullptr;
  QLineEdit* txtKen = nullptr;
  ctlProgress* ctlProgress1 = nullptr;
  QPushButton* cmdOpen = nullptr;
  QPushButton* cmdExecute = nullptr;
  QPushButton* cmdCancel = nullptr;

  std::string LastOutputFolder;

  void cmdExecute_Click();
  void ClearProgress();
  // 0 しない, 1 する, 2 ラウンド名称がある場合出力.
  int OverallOption() const;

 private:
  ryvale::Database& db_;
};

namespace ryvale::gui {

// The command "陸連申請データ出力(&D)": the dialog over the owner, modal.
void ShowFederationOutput(QWidget* owner);

}  // namespace ryvale::gui
