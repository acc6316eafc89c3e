#pragma once
// What every main-window view works with: the competition, the grid editor with its grids and
// savers, the update-counter lock the editor checks, the window, the competitor lookup, and the
// properties of the event or master on screen.

#include <array>
#include <cstdint>
#include <string>

#include "core/database.h"
#include "core/update_counters.h"
#include "editing/grid_editor.h"
#include "views/competitor_lookup.h"
#include "views/meet_records.h"
#include "views/view_window.h"

namespace ryvale::views {

// Set by each drawing: the competitor master of the view, and for the entry and result views
// the event's kind, time display and heats and lanes of rounds 0 to 2.
struct ViewGlobals {
  int32_t CurrentMasterId = 0;
  int16_t CurrentEventKind = 0;
  int32_t CurrentTimeDisplay = 0;
  std::array<int, 3> RoundHeats{};
  std::array<int, 3> RoundLanes{};
  // The meet records of the event on screen (result views), loaded at each drawing.
  MeetRecords NewRecs;
};

struct ViewContext {
  Database& db;
  editing::GridEditor& editor;
  Mod0130::Lock& lock;
  ViewWindow& window;
  clsCmptADO& CmptLookup;
  ViewGlobals& globals;
};

// GridFontSize and SchemaVersion in force.
int GridFont();
const std::string& Schema();

}  // namespace ryvale::views
