#pragma once
// Frm1070 ("大会記録マスタの設定"): a binding of its widgets to the headless form of
// setup/meet_record_master.h, and the commands of the main window that open it.

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

#include "core/database.h"
#include "setup/meet_record_master.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Frm1070 : public QDialog {
  Q_OBJECT
 public:
  // window: the main window the dialog brings up to date after a save (may be null).
  Frm1070(ryvale::Database& db, ryvale::setup::MasterWindow* window, int64_t pmlngSelID,
          QWidget* owner = nullptr);

  std::optional<int64_t> SavedId() const { return form_.SavedId(); }

  QLabel* lblMstName = nullptr;
  QLineEdit* txtMstName = nullptr;
  QLabel* lblBikoNew = nullptr;
  QLineEdit* txtBikoNew = nullptr;
  QLabel* lblBikoTie = nullptr;
  QLineEdit* txtBikoTie = nullptr;
  QCheckBox* chkHand = nullptr;
  QCheckBox* chkNoWind = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdApply = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowValues();
  bool Apply();
  ryvale::setup::MeetRecordMasterForm form_;
};

namespace ryvale::gui {

// mnuInsertGameRec and mnuPup2AddGameRec: Frm1070 for a new master. The key of the last master
// it saved ("" when none): its node is already selected and shown.
std::string InsertMeetRecordMaster(QWidget* owner, Database& db, setup::MasterWindow& window);
// mnuSettingPrpGameRec and mnuPup2PrpGameRec: Frm1070 for the meet-record master on screen;
// nothing unless the view on screen is one. The master's key when it was saved, else "".
std::string EditMeetRecordMaster(QWidget* owner, Database& db, setup::MasterWindow& window);
std::string ShowMeetRecordMasterSettings(QWidget* owner, Database& db, setup::MasterWindow& window,
                                         int64_t pmlngSelID);

}  // namespace ryvale::gui
