#pragma once
// A generated large meet for benchmarks and load tests: many track events of three rounds with
// every slot filled, times with ties, ranking groups, an excluded group and B finals.

#include <cstdint>
#include <vector>

#include "core/database.h"

namespace ryvale::test {

struct LargeMeetShape {
  int events = 150;
  int rounds = 3;
  int heats = 5;
  int lanes = 8;
  int affiliations = 200;            // 第1高校 .. 第200高校, by bib
  uint32_t random_start = 20250214;  // the same meet on every run
};

struct MeetRound {
  int32_t event_id;
  int32_t round;
};

// The group name the property 集計除外部門 names in a generated meet.
inline constexpr const char* kLargeMeetExcludedGroup = "オープン";

// Fills a database that already has the competition tables (schema::CreateTables) with the
// events, entry slots and result rows of the shape, in one transaction. Every tenth event is a
// relay, every fifteenth runs round 1 as a B final. Competitors and relay teams belong to the
// shape's affiliations; a meet-record master "大会記録" holds one record for each event (100m
// and 4×100mR of every group, 10.60 each). Returns every round that holds results.
std::vector<MeetRound> BuildLargeMeet(Database& db, const LargeMeetShape& shape = {});

// A competitor master of `competitors` competitors with bibs 1.. (every fiftieth bib shared by an
// invalid second competitor) that every event of the meet uses; the events get the update
// counter rows the event dialog would have made. Returns the master's ID.
int32_t BuildLargeCompetitorMaster(Database& db, int competitors = 4000);

}  // namespace ryvale::test
