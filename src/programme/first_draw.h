#pragma once
// Shuffle2: the first draw of an entry list (module Mod4000). The entrants of a round, typed or
// imported into any heats and lanes, are dealt into the round's heats and drawn into lanes.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/database.h"
#include "programme/entry_clear.h"

namespace Mod4000 {

// Draws round (0, 1, 2) of a track or relay event and, when the draw was written, raises the
// round's entry counter. Field events are left alone. More entrants than the round has places
// are refused with a message before anything is written. agreed: what the operator agreed to
// have written over (nullptr: not asked); false, with nothing drawn, when the round holds more
// than that under the draw's write lock.
bool Shuffle2(ryvale::Database& db, int32_t eventId, int16_t round,
              const Overwritten* agreed = nullptr);

// The command "自動プログラム編成": when the round holds entrants or typed results, asks first,
// naming them (the results are cleared, the entrants dealt again); then Shuffle2. False when
// the operator said No or the event is no track or relay event.
bool FirstDrawCommand(ryvale::Database& db, int32_t eventId, int16_t round);

// The two kinds; true when the draw was committed.
bool Shuffle2Track(ryvale::Database& db, int32_t eventId, int16_t round, int16_t heats,
                   int16_t lanes);
bool Shuffle2Relay(ryvale::Database& db, int32_t eventId, int16_t round, int16_t heats,
                   int16_t lanes);

// A reference mark ([参考記録]) as seconds: "10.85", "1:52.34", "1.52.34", "2:05:30",
// full-width digits too; nullopt for a text that is no time (a roll-call word, "").
std::optional<double> MarkSeconds(std::string_view mark);

}  // namespace Mod4000
