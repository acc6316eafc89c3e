#pragma once
// Frm2010: the event settings dialog ("種目設定"), a binding of its widgets to the headless
// dialog of setup/event_dialog_model.h.

#include <QDialog>
#include <array>
#include <string>

#include "core/database.h"
#include "core/globals.h"
#include "setup/event_dialog_model.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ryvale::gui {
class UpDown;
}

class Frm2010 : public QDialog {
  Q_OBJECT
 public:
  // pmlngSelID: 0 defines a new event, any other value edits that event.
  Frm2010(ryvale::Database& db, int32_t pmlngSelID, QWidget* owner = nullptr,
          std::string schema_version = ryvale::SchemaVersion);

  // False when the event to edit no longer exists (the operator was told); such a dialog is not
  // shown.
  bool Loaded() const { return loaded_; }
  const ryvale::setup::EventDialogResult& Result() const { return model_.Result(); }
  ryvale::setup::EventDialogModel& Model() { return model_; }

  QComboBox* cboBumon = nullptr;
  QComboBox* cboShumoku = nullptr;
  QComboBox* cboCmpt = nullptr;
  QComboBox* cboKikaku = nullptr;
  QGroupBox* fraTorF = nullptr;
  std::array<QRadioButton*, 5> optTorF{};
  QGroupBox* fraWind = nullptr;
  std::array<QRadioButton*, 2> optWind{};
  QGroupBox* fraFormat = nullptr;
  std::array<QRadioButton*, 2> optFormat{};
  QGroupBox* fraRound = nullptr;
  std::array<QLineEdit*, 3> txtKosho{};
  std::array<QLineEdit*, 3> txtLanes{};
  std::array<ryvale::gui::UpDown*, 3> udnLane{};
  std::array<QLineEdit*, 3> txtKumi{};
  std::array<ryvale::gui::UpDown*, 3> udnKumi{};
  std::array<QLineEdit*, 2> txtChaku{};
  std::array<ryvale::gui::UpDown*, 2> udnChaku{};
  std::array<QLineEdit*, 2> txtPlus{};
  std::array<ryvale::gui::UpDown*, 2> udnPlus{};
  std::array<QCheckBox*, 3> chkHand{};
  std::array<QComboBox*, 3> cboDate{};
  std::array<QLineEdit*, 3> txtTimeStat{};
  std::array<QLineEdit*, 3> txtTimeMeet{};
  std::array<QCheckBox*, 3> chkBS{};
  QLabel* lblBS = nullptr;  // the heading "BS" with its tooltip
  QLineEdit* txtBanhen = nullptr;
  QLineEdit* txtOver = nullptr;
  ryvale::gui::UpDown* udnOver = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  // The widget of a field the checks name.
  QWidget* ControlOf(ryvale::setup::EventField field) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  // The model's values into the widgets, and back.
  void ShowValues();
  void ShowOptions();
  void TakeValues();
  // The enabling of the class and schema, with the grey of disabled round boxes.
  void ApplyControlStates();
  void cboShumoku_Click();
  void cmdOK_Click();

  ryvale::setup::EventDialogModel model_;
  bool loaded_ = false;
  bool updating_ = false;  // the widgets are being set from the model
};

namespace ryvale::gui {

// Frm2010 shown modally over owner on the open competition, for a new event (sel_id 0: Insert
// menu "種目", tree pop-up "種目の追加") or for an event to edit (setup::EventToEdit). Hand the
// result to setup::ApplyEventDialogResult to bring the main window up to date.
setup::EventDialogResult ShowEventDialog(QWidget* owner, Database& db, int32_t sel_id);

}  // namespace ryvale::gui
