#pragma once
// Fills the selection combos of the dialogs from the lists of core/selection_helpers.h. The
// fillers add to what the combo holds (callers give them a new, empty combo once) and set each
// item's data to its item code.

#include <QComboBox>
#include <cstdint>
#include <string>

#include "core/database.h"
#include "core/selection_helpers.h"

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

// "(通常使うプリンタ)" and the printers the system knows, selecting ryvale::PrinterName's entry,
// else the first.
void SetcboPrinter(QComboBox& combo);

}  // namespace Mod0180
