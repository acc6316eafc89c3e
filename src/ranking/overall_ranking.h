#pragma once
// Overall ranking of a track round across its heats (module Mod0110).

#include <cstdint>
#include <string>
#include <vector>

#include "core/database.h"
#include "ranking/track_results.h"

namespace Mod0110 {

// How a run of equal times (and finer times) within one ranking group is broken.
enum TieScope : int32_t {
  NotAsked = 0,
  SameHeat = 1,      // the run lies in one heat: the places in the heat decide
  SeveralHeats = 2,  // the run spans heats: every row of it shares one rank
};

// Recomputes [総合順位] and [順位集計部門] of every result row of the event's round per ranking
// group, then the heat places per group (RankBanhen) and the next-round codes (Qualify), in one
// transaction. Rows are written only where a value changes. Always returns 0.
int16_t RankAll(ryvale::Database& db, int32_t eventId, int32_t round);

// One round of a track or relay event.
struct TrackRound {
  int32_t eventId;
  int32_t round;
};

// RankAll of each round in turn, with the same results, in one transaction for them all: for
// callers that rank many rounds (the whole meet before an output or a check). A round whose
// ranking fails is handled as RankAll handles it and leaves nothing half-written; the other
// rounds are still ranked. Always returns 0.
int16_t RankMeet(ryvale::Database& db, const std::vector<TrackRound>& rounds);

// The same, a failure thrown to the caller, whose transaction goes with it: for the settle of the
// commit path, which a failure must leave the meet as it was.
void RankRounds(ryvale::Database& db, const std::vector<TrackRound>& rounds);

// Kaiketu (tie decision): the TieScope of the results of the round with this time, finer time
// (-1: none) and ranking group ("": no group, Null or empty text alike).
int32_t Kaiketu(ryvale::Database& db, int32_t eventId, int32_t round, int32_t time, int32_t finer,
                std::string group);

}  // namespace Mod0110

namespace ryvale::ranking {

// Sets rank and rank_group of rows read with their slots. A row without time, or without an
// entry slot, loses both; a row of the excluded group keeps its group but no rank.
void ComputeOverallRanks(std::vector<TrackResultRow>& rows, const std::string& excluded_group);

}  // namespace ryvale::ranking
