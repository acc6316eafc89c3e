#pragma once
// Frm9490's work without the window: the quick-results watcher looks every 15 seconds whether a
// heat was marked recorded or entries done since its last look (a new newest line of kind 0 or 1
// in the check-date log, or the newest one deleted) and then rewrites the quick-results page of
// every event into the file of the settings key SokuhoFile.

#include <cstdint>
#include <string>

#include "core/database.h"
#include "core/progress.h"
#include "output/web/web_writer.h"

namespace Frm9490 {

inline constexpr int kIntervalMs = 15000;
inline constexpr const char* kPathMissing = "パスが見つかりません:";

// MAX([ID]) of the check-date lines of kinds 0 and 1; -1 when there is none (or no log).
int64_t LastCheckId(ryvale::Database& db);

class Watcher {
 public:
  // progress: the watcher window's panel (ctlProgress1).
  Watcher(ryvale::Database& db, ryvale::ProgressPanel& progress) : db_(db), progress_(progress) {}

  // The last value a tick saw; 0 when the window opens, so the first tick always writes.
  int64_t mlngLastCheckID = 0;

  // The tick: the page written when the log changed, else the progress cleared. True when it
  // wrote (or tried to).
  bool Timer1_Timer();

  // The output step, also "強制出力(&U)": the page of every event into BatchSettings.SokuhoFile.
  // A missing folder shows kPathMissing with the file and writes nothing.
  Frm6120::RunOutcome HTML_Output();

 private:
  ryvale::Database& db_;
  ryvale::ProgressPanel& progress_;
};

}  // namespace Frm9490
