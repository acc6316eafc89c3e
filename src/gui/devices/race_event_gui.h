#pragma once
// Frm5050 "写真判定機種目設定ファイル出力": writes the photo-finish event-setting file of a
// straight (devices/race_event_file.h); its "順序設定" opens the running order first.

#include <QDialog>

#include "core/database.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ctlProgress;

namespace ryvale::gui {

class Frm5050 : public QDialog {
 public:
  Frm5050(Database& db, QWidget* parent);

  QRadioButton* optHome = nullptr;
  QRadioButton* optBack = nullptr;
  QLineEdit* txtFolder = nullptr;
  QPushButton* cmdRef = nullptr;
  QPushButton* cmdOrder = nullptr;
  QPushButton* cmdOutput = nullptr;
  QPushButton* cmdClose = nullptr;
  QLabel* lblMessage = nullptr;
  ctlProgress* ctlProgress1 = nullptr;

  void cmdOrder_Click();
  void cmdOutput_Click();

 private:
  Database& db_;
};

}  // namespace ryvale::gui
