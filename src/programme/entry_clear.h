#pragma once
// Clearing entries and results (module Mod4000). Slot, result and wind rows stay (the views need
// a row for every heat and lane); their columns are emptied. Only the entry pool of round 9 is
// deleted outright.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/held_rows.h"

namespace Mod4000 {

// Empties the entries (clearEntries) and the results (clearResults) of `round` (0, 1, 2), or of
// every round (-1, which also deletes the round-9 pool), of the events. Field rows carry no
// round: they are deleted (entries) or emptied (results) whatever the round. The results of one
// round take the received and recorded marks of its heats with them. What the file keeps aside of
// the results (schema::DeleteKeptAside) goes with the entries or the results it belongs to.
// Runs inside the caller's transaction when there is one; an empty event list clears nothing.
// `slots_left`: the slots of the individual (false) or relay (true) table are left to the caller,
// who writes them with WritePlacedSlots.
void EntryRecordClear(ryvale::Database& db, bool clearEntries, bool clearResults,
                      const std::vector<int32_t>& events, int16_t round,
                      std::optional<bool> slots_left = std::nullopt);

// A slot a build fills: its heat and lane, and the values of the columns it writes.
struct PlacedSlot {
  int32_t heat = 0;
  int32_t lane = 0;
  std::vector<ryvale::DbValue> values;
};

// The slots of one table a build fills in a round: the columns it writes and the slots placed.
struct SlotsPlaced {
  bool relay = false;
  std::vector<std::string> columns;
  std::vector<PlacedSlot> placed;
};

// Writes the slots of the event's round in the table of `slots` as a build places them, in the
// clear's stead: a slot placed takes its values, with the rest of what the clear empties emptied;
// every other slot is emptied as EntryRecordClear empties it. Each slot is written once, and only
// where it changes, a few statements for the whole round.
void WritePlacedSlots(ryvale::Database& db, int32_t eventId, int16_t round,
                      const SlotsPlaced& slots);

// [状況] of a round's photo-finish row (a HeatStatusFlag digit per heat) once its heats' results
// are gone: no heat received or recorded, each keeping its entries-done mark.
inline constexpr const char* kStatusOfHeatsWithoutResults =
    "replace(replace(replace(replace(replace(replace([状況], '1', '0'), '2', '0'), '3', '0'),"
    " '5', '4'), '6', '4'), '7', '4')";

// A field event whose entrants an entry file has changed, its results with them, is neither
// received nor recorded any more: its [記録済状況] keeps only the entries-done mark, as a track
// round built or drawn again does (nothing where the meet keeps no such mark).
void FieldMarksClear(ryvale::Database& db, int32_t eventId);

// What a build or a draw of rounds of an event writes over: the entries of those rounds (a bib
// or a name; a relay team's name or prefecture) and their typed results (a time, a detailed time
// or a status), every column of each row. Read for the question, and again under the writer's
// write lock, where rows holding more than the operator was asked about stop the write.
struct Overwritten : ryvale::HeldRows {
  std::vector<int16_t> rounds;
  bool entries = false;
  int64_t results = 0;
  // The question asked before writing over them; "" when they hold nothing.
  std::string Question(std::string_view ask) const;
  // Asked instead when, since the operator answered, more was typed into them.
  std::string QuestionAgain(std::string_view ask) const;
};
Overwritten ReadOverwritten(const ryvale::Database& db, int32_t eventId,
                            const std::vector<int16_t>& rounds);

// Asks before the rounds' rows are written over, naming what they hold (ask: the question's
// last words for what they hold), and asks again whenever `write` finds more typed into them
// since the operator answered (it then writes nothing and returns false). False when the
// operator answered No.
bool AskAndWriteOver(const ryvale::Database& db, int32_t eventId,
                     const std::vector<int16_t>& rounds,
                     const std::function<std::string(const Overwritten&)>& ask,
                     const std::function<bool(const Overwritten&)>& write);

// "すでに<what>が入力されていますが、<ask>" for the questions asked before entries (entries) or
// typed results (results, a count) are overwritten; "" when there is neither.
std::string OverwriteQuestion(bool entries, int64_t results, std::string_view ask);
// <what> of that question: "エントリー", "記録（n件）" or "エントリーと記録（n件）"; "" for
// neither.
std::string HeldWhat(bool entries, int64_t results);
// The rounds of the event that hold entries or results, named after the question as the entry
// file's names them: a line "部門 種目 ラウンド：<what>" for each, CR before each.
std::string HeldRounds(const ryvale::Database& db, int32_t eventId,
                       const std::vector<int16_t>& rounds);

}  // namespace Mod4000
