#pragma once
// Frm0000.mnuToolComplete_Click: the race-completion batch. After a race the operator runs one
// command that checks the results, marks the heats recorded, builds the next round, prints the
// heat-building sheet, the results and the next start list, prints certificates and writes the
// quick-results page, each step only when its switch in BatchSettings is exactly 1. It acts on
// the event and round the window shows; the steps other than the marking run in the window.

#include <cstdint>
#include <optional>
#include <string>

#include "app/main_window_port.h"
#include "app/startup.h"
#include "core/database.h"

namespace ryvale::app {

// The working values of one run, taken once at its start. Only the entries ("2"), track
// results ("4") and field ("5") views run anything; nullopt for any other view or no node.
struct BatchTarget {
  std::string view;  // "2", "4" or "5"
  int32_t event_id = 0;
  int16_t round = 0;       // of the selected tab; 2 when the tab has no key
  int16_t next_round = 0;  // of the tab right of it, 0 on the last tab (track views)
  int event_kind = 0;
};
// Throws Error 13 (or 6) when a key that must hold a number does not.
std::optional<BatchTarget> BatchTargetOf(const ShownView& shown);

// Sets bit 2 (recorded) in every heat digit of the track round, or in the field event's
// [記録済状況], read and written in one write transaction. False when there is no status row
// (nor, in a file of an older schema, a field event's mark).
bool MarkRecorded(Database& db, const BatchTarget& target);

// What the batch tells when its quick-results page could not be published (error 76 or 75). Its
// boxes, as those of the documents it prints, bear the program's title.
std::string QuickResultsNotWritten(const std::string& file, int32_t error);

// The batch. Failures go to the central handler under its trace name; a failure of the checks
// ends it, any other step can be skipped.
void mnuToolComplete_Click(MainWindowPort& window, Database& db, const BatchSettingsData& settings);

}  // namespace ryvale::app
