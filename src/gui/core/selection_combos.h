#pragma once
// Fills the selection combos of the dialogs from the lists of core/selection_helpers.h. The
// fillers add to what the combo holds (callers give them a new, empty combo once) and set each
// item's data to its item code.

#include <QComboBox>
#include <cstdint>
#include <string>

#include "core/database.h"
#include "core/selection_helpers.h"
#include "office/office_service.h"

namespace Mod3000 {

// One item per used round of every event; selects the item whose code is `select`
// (event ID x 10 + round).
void Refresh_cboShmkRound(QComboBox& combo, ryvale::Database& db, int32_t select);

// `first_item` (code 0, never selected here; none when "") and one item per event of the filter;
// selects the event whose ID is `select`.
void Refresh_cboShmkOnly(QComboBox& combo, ryvale::Database& db, ryvale::EventFilter filter,
                         const std::string& first_item, int32_t select);

}  // namespace Mod3000

namespace Mod0180 {

// "(通常使うプリンタ)" and the printers the print service lists (`printers`, by default asked
// of it now), selecting ryvale::PrinterName's entry: one of its own, saying why, when the
// service does not list that printer now.
void SetcboPrinter(QComboBox& combo);
void SetcboPrinter(QComboBox& combo, const ryvale::office::PrinterList& printers);
// ryvale::PrinterName from the combo's choice: "" for the default printer's entry, the
// printer's name for another; the entry of a printer not listed keeps the name as it is.
void TakePrinter(const QComboBox& combo);

}  // namespace Mod0180
