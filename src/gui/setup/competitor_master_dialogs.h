#pragma once
// Frm1010 ("競技者マスタ名称") and Frm1020 ("競技者マスタの設定"): bindings of their widgets to
// the headless forms of setup/competitor_master.h, and the commands of the main window that
// open them.

#include <QDialog>
#include <cstdint>
#include <string>

#include "core/database.h"
#include "setup/competitor_master.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The rename dialog: no close box; OK or Esc close it, and the opener reads Action and CmptName.
class Frm1010 : public QDialog {
  Q_OBJECT
 public:
  Frm1010(ryvale::Database& db, int64_t pmSelID, QWidget* owner = nullptr);

  void SetCmptName(const QString& name);
  QString CmptName() const;
  int16_t Action() const { return form_.Action(); }
  bool ChangedByOther() const { return form_.ChangedByOther(); }

  QLineEdit* txtCmptName = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void cmdOK_Click();
  ryvale::setup::CompetitorMasterNameForm form_;
};

class Frm1020 : public QDialog {
  Q_OBJECT
 public:
  // window: the main window the dialog brings up to date after a save (may be null).
  Frm1020(ryvale::Database& db, ryvale::setup::MasterWindow* window, int64_t pmlngSelID,
          QWidget* owner = nullptr);

  // The master written by the last successful save.
  std::optional<int64_t> SavedId() const { return form_.SavedId(); }

  QLabel* Label1 = nullptr;
  QLineEdit* txtCmptName = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lblRecCnt = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* lblMukoCnt = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdApply = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Apply();
  ryvale::setup::CompetitorMasterSettingsForm form_;
};

namespace ryvale::gui {

// mnuInsertCmpt and mnuPup2AddCpt: Frm1020 for a new master, owned by owner. The key of the
// last master it saved ("" when none): its node is already selected and shown.
std::string InsertCompetitorMaster(QWidget* owner, Database& db, setup::MasterWindow& window);
// mnuSettingPrpCmpt and mnuPup2PrpCpt: Frm1020 for the master on screen; nothing unless the
// view on screen is a competitor master. The master's key when it was saved, else "".
std::string EditCompetitorMaster(QWidget* owner, Database& db, setup::MasterWindow& window);
// Frm1020 for any master (pmlngSelID 0 = new).
std::string ShowCompetitorMasterSettings(QWidget* owner, Database& db, setup::MasterWindow& window,
                                         int64_t pmlngSelID);

// mnuSettingCmptName: Frm1010 for the master on screen, starting with its node's caption; when
// the name was stored, the node shows it and the view is drawn again. Nothing unless the view on
// screen is a competitor master. The master's key when the name was stored, else "".
std::string ShowCompetitorMasterName(QWidget* owner, Database& db, setup::MasterWindow& window);

}  // namespace ryvale::gui
