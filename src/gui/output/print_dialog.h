#pragma once
// Frm3070: the print dialog "印刷" of the Tool menu for the event and round on screen: results or
// start list, the number of copies, printed on the chosen printer or previewed.

#include <QDialog>
#include <cstdint>
#include <string>

#include "core/database.h"

class QRadioButton;
class QSpinBox;
class QPushButton;

namespace ryvale::gui {

class Frm3070 : public QDialog {
  Q_OBJECT
 public:
  // viewDigit: the view the dialog was opened from ("2", "4" or "5").
  Frm3070(Database& db, std::string viewDigit, QWidget* owner = nullptr);

  int32_t pmlngEventID = 0;
  int32_t pmlngRound = 0;

  QRadioButton* optSelect0 = nullptr;  // 競技結果
  QRadioButton* optSelect1 = nullptr;  // スタートリスト
  QSpinBox* txtBusu = nullptr;
  QPushButton* cmdPrint = nullptr;
  QPushButton* cmdPreview = nullptr;
  QPushButton* cmdCancel = nullptr;

  // Runs the writer for the chosen document, then closes the dialog.
  void Output(bool preview);

 private:
  Database& db_;
  std::string view_;
};

}  // namespace ryvale::gui
