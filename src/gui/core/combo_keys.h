#pragma once
// Enter in the dialogs' editable combo boxes.

class QComboBox;

namespace ryvale::gui {

// Lets one Enter in editable `combo` reach its dialog's default button, as in a text box. Reached
// with Tab, the box has its text selected, and Qt's inline completer would take the first Enter
// to accept that text (which the box already shows). With the list open, Enter chooses the item.
void PassEnterToDialog(QComboBox* combo);

}  // namespace ryvale::gui
