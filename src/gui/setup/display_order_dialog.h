#pragma once
// Frm1050 (the display orders): a binding of its two lists and buttons to the headless form of
// setup/display_orders.h, and the main window's three Setting-menu commands that open it.

#include <QDialog>
#include <cstdint>

#include "core/database.h"
#include "setup/display_orders.h"

class QLabel;
class QListWidget;
class QPushButton;

class Frm1050 : public QDialog {
  Q_OBJECT
 public:
  // pmintSelect: 0 competitor masters, 1 events, 2 meet-record masters. window: the main window
  // whose tree branch is redrawn after a save (may be null).
  Frm1050(ryvale::Database& db, ryvale::setup::MasterWindow* window, int16_t pmintSelect,
          QWidget* owner = nullptr);

  const ryvale::setup::DisplayOrderForm& Form() const { return form_; }

  QLabel* lblList1 = nullptr;
  QListWidget* List1 = nullptr;
  QLabel* lblList2 = nullptr;
  QListWidget* List2 = nullptr;
  QPushButton* cmdDown = nullptr;  // "↑"
  QPushButton* cmdUp = nullptr;    // "↓"
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdApply = nullptr;

 private:
  void TakeSelection();
  void ShowLists();
  ryvale::setup::DisplayOrderForm form_;
};

namespace ryvale::gui {

// mnuSettingOrderCmpt (0), mnuSettingOrderEvent (1), mnuSettingOrderGameRec (2): Frm1050 owned
// by owner. True when an Apply or OK saved an order (its tree branch has been rebuilt).
bool ShowDisplayOrders(QWidget* owner, Database& db, setup::MasterWindow& window,
                       int16_t pmintSelect);

}  // namespace ryvale::gui
