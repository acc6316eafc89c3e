#pragma once
// Frm4010: the heat-building dialog "自動番組編成". A thin binding of its controls to
// programme/heat_dialog_model.h.

#include <QDialog>
#include <cstdint>
#include <optional>

#include "core/database.h"
#include "programme/heat_dialog_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ryvale::gui {
class UpDown;
}

class Frm4010 : public QDialog {
  Q_OBJECT
 public:
  explicit Frm4010(ryvale::Database& db, QWidget* owner = nullptr);

  // Set by the caller before Form_Load / Run; pmlngSelID is the event chosen last afterwards.
  int32_t pmlngSelID = 0;
  int32_t pmlngSelRound = 0;
  int16_t NextRound() const { return next_round_; }

  // The opening: the rule list, the events (selecting pmlngSelID), the seed box.
  void Form_Load();
  // Form_Load, then the modal show.
  int Run();

  QLabel* lblShumoku = nullptr;
  QComboBox* cboShumoku = nullptr;
  QRadioButton* optRound[2] = {nullptr, nullptr};
  QLabel* lblQualify[2] = {nullptr, nullptr};
  QLabel* lblRule = nullptr;
  QComboBox* cboRule = nullptr;
  QCheckBox* chkSeed = nullptr;
  QLineEdit* txtLaneSeed = nullptr;
  QCheckBox* chaShiryo1page = nullptr;
  QCheckBox* chkDoc = nullptr;
  QLabel* lblBusu = nullptr;
  QLineEdit* txtBusu = nullptr;
  ryvale::gui::UpDown* updBusu = nullptr;
  QPushButton* cmdShiryo = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  void cboShumoku_Click();
  void chkSeed_Click();
  void cmdOK_Click();
  // The heat-building material of the chosen event's start round, printed.
  void cmdShiryo_Click();

 private:
  ryvale::Database& db_;
  std::optional<Mod4000::HeatDialogEvent> event_;  // the event chosen last
  int16_t next_round_ = -1;
  bool loading_ = false;
};
