#include "gui/core/selection_combos.h"

#include <QString>
#include <QStringList>
#include <vector>

#include "core/error_handling.h"

namespace {

// Appends the list; a list without a selection leaves the combo's selection as it was (an empty
// combo would otherwise select its first new item by itself).
void Fill(QComboBox& combo, const ryvale::ItemList& list) {
  const int before = combo.currentIndex();
  const int offset = combo.count();
  for (const ryvale::ListItem& item : list.items) {
    combo.addItem(QString::fromStdString(item.text), QVariant(static_cast<int>(item.code)));
  }
  combo.setCurrentIndex(list.selected >= 0 ? offset + list.selected : before);
}

}  // namespace

namespace Mod3000 {

void Refresh_cboShmkRound(QComboBox& combo, ryvale::Database& db, int32_t select) {
  Fill(combo, EventRoundItems(db, select));
}

void Refresh_cboShmkOnly(QComboBox& combo, ryvale::Database& db, ryvale::EventFilter filter,
                         const std::string& first_item, int32_t select) {
  Fill(combo, EventItems(db, filter, first_item, select));
}

}  // namespace Mod3000

namespace Mod0180 {

void SetcboPrinter(QComboBox& combo) { SetcboPrinter(combo, ryvale::office::ListPrinters()); }

void SetcboPrinter(QComboBox& combo, const ryvale::office::PrinterList& printers) {
  ryvale::TracedVoid("Mod0180.SetcboPrinter", [&] {
    Fill(combo, PrinterItems(printers.names, ryvale::PrinterName, printers.answered));
  });
}

void TakePrinter(const QComboBox& combo) {
  const int index = combo.currentIndex();
  if (index <= 0) {
    ryvale::PrinterName.clear();
  } else if (combo.itemData(index).toInt() != kUnlistedPrinterCode) {
    ryvale::PrinterName = combo.currentText().toStdString();
  }
}

}  // namespace Mod0180
