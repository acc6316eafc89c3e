#pragma once
// The settle of a track round: what follows from the facts of a round (its times, places and
// statuses, the event's settings) is worked out here and nowhere else, after any write to it:
// the record remarks, the overall ranks, the heat places a build reads and who goes on (Q, q,
// 抽選), and, for a round already built from it, the notice of who came in and who went out with
// the rebuild offered. Every writer of a round calls it: the grid's save (typed, pasted, undone), the
// photo-finish device, every import, a change of the event's settings. Settling a settled round
// changes nothing.
//
// A writer watches the rounds it may change before it writes, settles them once written (inside
// its transaction or after it), and tells once the write is committed: one notice a save, however
// many rows it corrected.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "core/database.h"
#include "programme/heat_building.h"

namespace ryvale::views {

class RoundSettle {
 public:
  explicit RoundSettle(Database& db);

  // Before the write: a round it may change, and who goes on from it into a round already built.
  void Watch(int32_t event_id, int16_t round);
  // Before the write: every round of the event (an import names the event, not the round).
  void WatchEvent(int32_t event_id);
  // Once written: every round watched settled.
  void Settle();
  // Once the write is committed: who came into and who went out of each round built from a
  // round watched, and the rebuild offered; nothing while a transaction holds the meet.
  void Tell();

 private:
  Database& db_;
  std::set<std::pair<int32_t, int16_t>> rounds_;
  std::vector<Mod4000::BuiltRoundWatch> watches_;
};

// Settles one round now: its record remarks worked out again, its places ranked afresh and who
// goes on from it. A field event's, or a round the meet lacks, is left alone.
void SettleRound(Database& db, int32_t event_id, int16_t round);

}  // namespace ryvale::views
