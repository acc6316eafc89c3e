#pragma once
// The settle of a track round: what follows from the facts of a round (its times, places and
// statuses, its entrants' ranking groups, the event's settings, the meet records) is worked out
// here and nowhere else: the record remarks, the overall ranks, the heat places a build reads and
// who goes on (Q, q, 抽選). Settling a settled round changes nothing.
//
// No writer calls it. Every write of a fact it reads marks the rounds it touches in the database
// itself (core/round_marks.h), and the commit path settles every round marked before COMMIT, in
// the same transaction: a writer added later settles without knowing it. Once its save is
// committed a writer calls TellNextRound: a save that changed who goes on from a round into a
// round already built is told then, judged against the round as built, once a save however
// many rows it corrected.

#include <cstdint>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/round_marks.h"

namespace ryvale::views {

// The settle as the settler of every connection opened from now on: called once at start.
void InstallRoundSettle();

// Settles one round now, inside the caller's transaction or in one of its own: its record remarks
// worked out again, its places ranked afresh and who goes on from it; its mark is taken. A field
// event's round, or a round the meet lacks, is left alone.
void SettleRound(Database& db, int32_t event_id, int16_t round);

// Settles the rounds given in one go, as SettleRound each: one ranking of them all. A field
// event among them has its record remarks worked out (its places are ranked by its own command).
// `former_words`: remark words the records no longer carry, taken off as well.
void SettleRounds(Database& db, const std::vector<round_marks::RoundKey>& rounds,
                  const std::vector<std::string>& former_words = {});

// Settles now every round marked on the connection, and the rounds `also`, for a writer that reads
// them settled before its commit (an import whose next files find the meet as the earlier ones
// left it). The commit settles what is marked after.
void SettleMarkedRounds(Database& db, const std::vector<round_marks::RoundKey>& also = {});

// Once a save is committed: who came into and who went out of each round built from a round the
// connection's commits changed who goes on from, judged against the round as built, with the
// rebuild offered. Nothing while a transaction holds the meet; a round whose heat shows one
// athlete on two rows (a correction under way) waits for the save that completes it.
void TellNextRound(Database& db);

}  // namespace ryvale::views
