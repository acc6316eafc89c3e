#pragma once
// Frm1060: the printer for the documents of this program run ("プリンタ設定").

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "office/office_service.h"

class QComboBox;
class QPushButton;

class Frm1060 : public QDialog {
  Q_OBJECT
 public:
  // installed: the printers to offer; by default the printers CUPS knows.
  explicit Frm1060(QWidget* owner = nullptr,
                   std::function<ryvale::office::PrinterList()> installed = {});

  QComboBox* cboPrinter = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

 private:
  void cmdOK_Click();
};

namespace ryvale::gui {

// Frm1060 shown modally over owner (the Setting menu's "プリンタ設定(&U)"). True when OK stored
// the choice in ryvale::PrinterName ("" = the default printer).
bool ShowPrinterSettings(QWidget* owner);

}  // namespace ryvale::gui
