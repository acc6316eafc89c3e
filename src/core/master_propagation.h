#pragma once
// Competitor-master propagation into entries (module Mod0190). An entry slot keeps a copy of its
// competitor's data taken from the event's competitor master; these procedures bring the copies
// of one event round in step with the master when the master or the round's entries changed
// since the last time, so views and documents always show the master's current data.
//
// Rows whose [マスタ外] (relay members: [マスタ外n]) is set were typed in by hand and are never
// touched. Any other copy ends up equal to the master's enabled row with the same bib; a copy
// whose bib has no enabled row (the row deleted, or disabled by a bib given twice) keeps what it
// holds.
//
// Whether a round is current is kept in the file ([マスタ_実施競技_更新回数]), so the refresh runs
// once per change for every user of the file, and it never raises the round's entry counter, so
// it invalidates no other user's entry lock.
//
// Each procedure writes in one transaction (joining the caller's, when there is one), so a
// failure leaves nothing half-written. Errors go to the central handler (Mod0070).

#include <cstdint>
#include <string>
#include <vector>

#include "core/database.h"

namespace Mod0190 {

// Brings the copies of event round (0, 1, 2 or 9; field events 2) in step with master
// `master_id` (the event's [使用マスタID]) when they are not current, then records the counters.
// Relays (kind 1) get their affiliation names recomputed every time. The counters are recorded
// only when the refresh itself succeeded, so a failed refresh is tried again next time.
void EntryCmptUpdate(ryvale::Database& db, int32_t event_id, int16_t round, int32_t master_id,
                     int16_t kind);

// Individual copies of the round (kind 0, [マスタ_エントリー]) or field copies of the event
// (any other kind, [マスタ_フィールド]).
void EntryCmptUpdate0(ryvale::Database& db, int32_t event_id, int16_t round, int16_t kind);

// A relay round: team readings, members' names and grades, and affiliation names.
void EntryCmptUpdate1(ryvale::Database& db, int32_t event_id, int16_t round);

// A relay round's member readings; nothing in a file whose schema has none.
void EntryCmptUpdate2(ryvale::Database& db, int32_t event_id, int16_t round);

// [集計所属名] of every relay slot of the round: the team name up to its first space.
void EntryTeamUpdate(ryvale::Database& db, int32_t event_id, int16_t round);

// The rows holding copies of an event's entrants that another master would change, by the rule
// above: each a table and a condition on its rows binding the event as ?1 and the master as ?2,
// one for the entries, one for the field rows and one for each relay member (a team row counted
// once for each member it would change).
struct CopiesOfMaster {
  const char* table;
  std::string where;
};
std::vector<CopiesOfMaster> CopiesAMasterChanges();

// Refreshes rounds 0 to 2 of every track and relay event and round 2 of every field event, each
// followed by its ranking (ryvale::ranking_hooks).
void ReNewEntryRank(ryvale::Database& db);

}  // namespace Mod0190
