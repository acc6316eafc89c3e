#pragma once
// Event, round and printer selection helpers: the lists that fill the selection combos of many
// dialogs, built one way so that every event list reads the same and every event-round item
// carries the same code. The Qt combo fillers (src/gui/core/selection_combos.h) only copy these
// lists into their widgets.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale {

// One combo entry: the text shown and its item code.
struct ListItem {
  std::string text;
  int32_t code = 0;
};

// Entries in order and the index to select (-1: leave the selection as it was).
struct ItemList {
  std::vector<ListItem> items;
  int selected = -1;
};

// "部門名 種目名", trimmed, followed by "[規格]" when the event has a 規格:
// 男子 100m[0.914m].
std::string EventTitle(std::string_view division, std::string_view event_name,
                       std::string_view kikaku);

// The item code of an event round (round 0, 1 or 2), and back.
constexpr int32_t EventRoundCode(int32_t event_id, int round) { return event_id * 10 + round; }
constexpr int32_t EventOfCode(int32_t code) { return code / 10; }
constexpr int RoundOfCode(int32_t code) { return code % 10; }

// The events chosen for an output, in output order, followed by one 0; slot 0 = 0 means no
// choice was made (the writer then takes every event through Mod3030::SelectAllEvents). The
// number of events is size() - 1.
extern std::vector<int32_t> SelectedEvents;

// The affiliations chosen for the lists by affiliation, followed by one ""; slot 0 = "" means
// every affiliation, and empty slots after filled ones are passed over.
extern std::vector<std::string> SelectedTeams;

// The printer chosen for printing; "" means the system's default printer.
extern std::string PrinterName;

// The first entry of every printer list: the system's default printer.
inline constexpr const char* kDefaultPrinterItem = "(通常使うプリンタ)";
inline constexpr const char* kPrinterNotFound = "（見つかりません）";
inline constexpr const char* kPrintServiceSilent = "（印刷サービスが応答しません）";

// Which events an event list offers.
enum class EventFilter {
  kAll,
  kFieldMarks,  // field events measured in marks, not combined-events points
  kRelays,
  kNotField,  // track and relay events
};

// A grid's cursor, selection and the cell under the mouse, in the grid's own row and column
// numbers (fixed rows and columns first). The selection runs from (row, col) to (row_sel,
// col_sel), either way round.
struct GridSelection {
  int rows = 0, cols = 0;
  int fixed_rows = 0, fixed_cols = 0;
  int row = 0, col = 0;
  int row_sel = 0, col_sel = 0;
  int mouse_row = 0, mouse_col = 0;
};

}  // namespace ryvale

namespace Mod3000 {

// One item per used round of every event in display order: event title + " " + round name, code
// EventRoundCode. A track or relay round is used when it has heats and lanes; a field event
// lists round 2 always. The item whose code is `select` is selected. A NULL heat or lane count
// is an error for the central handler; when the operator continues, that round is left out.
ryvale::ItemList EventRoundItems(ryvale::Database& db, int32_t select);

// `first_item` (code 0; none when "") and then one item per event of the filter in display
// order, code = event ID. The event whose ID is `select` is selected; the first item never is.
ryvale::ItemList EventItems(ryvale::Database& db, ryvale::EventFilter filter,
                            const std::string& first_item, int32_t select);

}  // namespace Mod3000

namespace Mod3030 {

// SelectedEvents := every event in display order, then 0.
void SelectAllEvents(ryvale::Database& db);

}  // namespace Mod3030

namespace Mod0180 {

// The code of the entry that stands for a chosen printer the print service does not list now:
// choosing it keeps the printer chosen.
inline constexpr int32_t kUnlistedPrinterCode = 1;

// kDefaultPrinterItem and then the installed printers in the order given; selects the entry
// that equals `printer_name` exactly. A printer name that is not listed is never dropped for
// another printer: it follows as an entry of its own, selected, with code
// kUnlistedPrinterCode, saying that it was not found, or that the print service did not answer
// (`answered` false) and so listed nothing.
ryvale::ItemList PrinterItems(const std::vector<std::string>& installed,
                              const std::string& printer_name, bool answered = true);

}  // namespace Mod0180

namespace Mod0080 {

// Adjusts the grid's selection before the pop-up menu of a right click opens: the fixed corner
// selects everything; a row or column header selects that row or column, or keeps a selection of
// whole rows or columns that it lies in; a cell inside the selection keeps it, any other cell
// becomes the cursor.
void RightButtonSelect(ryvale::GridSelection& grid);

}  // namespace Mod0080
