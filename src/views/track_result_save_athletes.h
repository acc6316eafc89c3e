#pragma once
// What a save of the track result grid does to the athletes of a heat, beside what it writes
// into the rows: the heat is read before and after the block is stored, and whatever belongs to
// an athlete follows him to the row the block put him on.
//
// A status, the hidden place beside it and a remark are the athlete's. When a paste, a typed
// bib or a typed lane moves him to another row of his heat they go with him (to each row he is
// put on while the one he came from still shows him, so that typing either row over last leaves
// them with him, unless a status was typed on the row he keeps meanwhile); the athlete who comes
// onto a row takes none of the row's; a row the block leaves to nobody holds none of them, and no
// place where the block's place cell is empty. Times and places stay on the rows they were typed or
// pasted on: where the block gives no place, the row's place is where its runner crossed the line,
// and a status brought onto it hides that place; a row of nobody gives the place the heat's rows
// have moved it to, and only a row with an empty place takes the athlete's own hidden place. A
// status or remark the block itself writes into a row holds; so does one typed on a row of nobody,
// for whoever is typed onto it next. An athlete the block leaves on no row of his heat keeps what
// he holds aside (`AwayFromHeat`) until a later save of the view puts him on one again; the
// device's heat sending him gives it back as to a runner on his row (HeldAsideOffRows).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "views/meet_records.h"

namespace ryvale::views {

// One result row of a heat as stored.
struct HeatRowState {
  int64_t id = 0;
  std::string athlete;                // "" for nobody
  std::optional<std::string> status;  // a status word; nothing without one
  std::optional<int64_t> place;
  std::string remark;
  bool lane = false;  // it has one: a lane whose slot names nobody is placed as a runner's
};
// The rows of a heat in screen order.
std::vector<HeatRowState> ReadHeatState(Database& db, bool relay, int64_t event_id, int round,
                                        int64_t heat);

// What an athlete takes with him from row to row.
struct Carried {
  std::optional<std::string> status;
  std::optional<int64_t> place;  // the hidden place beside the status
  std::string remark;
  bool operator==(const Carried&) const = default;
};
// The athletes of one heat a save left on no row, by athlete.
using AwayFromHeat = std::map<std::string, Carried>;

// What the file keeps set aside for the athletes of a heat; nothing when the file was made
// before it kept them (the view then keeps them itself).
std::optional<AwayFromHeat> ReadHeldAside(Database& db, int64_t event_id, int round, int64_t heat);
// What the file holds aside for the athletes of a heat's slots whose lane no row holds, by lane:
// a writer that puts them back on a row (the device's heat) treats them as on their row.
std::map<int64_t, Carried> HeldAsideOffRows(Database& db, bool relay, int64_t event_id, int round,
                                            int64_t heat);
// Keeps `away` as all the file holds aside for the heat; false when the file keeps none.
bool WriteHeldAside(Database& db, int64_t event_id, int round, int64_t heat,
                    const AwayFromHeat& away);
// An athlete on a row of his heat holds nothing aside there, whichever writer put him on it (the
// device, a file, an entry changed, which brought it onto his row first): what he set aside ends,
// so that leaving the rows again later takes nothing of it back. Every heat of the event, or of
// one round of it.
void EndHeldAsideOnRows(Database& db, int64_t event_id, std::optional<int> round = std::nullopt);

// The entry `entry_id` now names its athlete otherwise than `was` (his bib corrected): what the
// file holds aside for `was` in the slot's heat is held for him under his new name.
void FollowEntryRenamed(Database& db, int64_t entry_id, const std::string& was);

// An entry about to be saved over: its heat as it stands, so that what the athletes own follows
// them once it names another (FollowWhoTheEntryNames).
struct EntryBefore {
  int64_t event_id = 0;
  int round = 0;
  int64_t heat = 0;
  std::vector<HeatRowState> rows;
};
std::optional<EntryBefore> ReadEntryBefore(Database& db, int64_t entry_id);
// The entry now names another athlete (not his bib corrected), as a bib typed over a row of the
// result grid does: the one it named, left on no row of the heat, holds aside his status, its
// hidden place and his remark from the row he left; the one it names comes onto the row with
// his own (from the row he stands on still, or what the file holds aside for him), else with
// none; the row keeps its time and the place it crossed the line in, which a status that came
// hides and one that went gives back. Nothing where the file keeps nothing aside.
void FollowWhoTheEntryNames(Database& db, const EntryBefore& before, const MeetRecords& records);

// What the block itself wrote into a row.
struct BlockWrote {
  bool status = false;        // the status column, or a status word typed as the time
  bool remark = false;        // the remark column
  bool place_column = false;  // the place column, filled or not
  bool place = false;         // a place in it
};

// A row's values as they follow their athletes; what is unset stays as the block stored it.
struct FollowedRow {
  int64_t id = 0;
  std::optional<std::optional<std::string>> status;
  std::optional<std::optional<int64_t>> place;
  std::optional<std::string> remark;
  // The athlete brought his status and his own hidden place onto a row that gave none: the
  // places of the others were already closed up around him.
  bool own_place = false;
  // The athlete brought his status, not the block.
  bool brought = false;
};

// The changes that put every value of an athlete on the row he holds after the block, `after`
// being the heat as the block stored it. `away` is read for athletes who come from no row and
// takes those the block leaves on none. `records` tells the record words of a remark, which are
// the time's, from what the operator typed.
std::vector<FollowedRow> FollowAthletes(const std::vector<HeatRowState>& before,
                                        const std::vector<HeatRowState>& after,
                                        const std::map<int64_t, BlockWrote>& block,
                                        const MeetRecords& records, AwayFromHeat& away);

}  // namespace ryvale::views
