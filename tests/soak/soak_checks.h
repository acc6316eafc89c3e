#pragma once
// The meet's invariants, checked on the stored rows after every step of a soak.

#include <cstdint>
#include <string>
#include <vector>

#include "core/database.h"
#include "soak/soak_state.h"
#include "soak/soak_steps.h"

namespace ryvale::soak {

// What the checks found: each broken invariant as a line, and how many checks ran.
struct CheckReport {
  std::vector<std::string> broken;
  int checks = 0;
  bool ok() const { return broken.empty(); }
};

// A stored time of `digits` fraction digits (h:mm:ss.ff packed, or seconds under 100 in the
// seconds form) counted in steps of its last digit.
int64_t TimeSteps(int64_t stored, int digits);

// The invariants that hold of any meet: no lane or trial order twice in a heat or field event,
// no athlete on two rows, places as the rules give them in every heat (statuses placeless, ties
// sharing a place and the next skipped, no other gap), the same for a field event's places, and
// a finer time only beside a time it rounds up to. With `nobody_holds`, a row of nobody holds the
// place it stands at (the window soak: the operator types a runner onto any row, and the checker
// takes one off his): one a status left keeps it hidden, as the status did (the file keeps which,
// MeetState::given_up); any other crossed there, and the runners' places run on over it, but
// where it stands in a runner's place, which it holds beside him as a status does.
void CheckMeet(const MeetState& after, CheckReport& report, bool nobody_holds = false);

// What the step was meant to do against what it did: the values it gave on the athletes it gave
// them to, every other athlete's time, status and remark where they were, a refusal told and
// writing nothing, an output writing nothing, no error box, no box unasked for.
void CheckStep(const MeetState& before, const MeetState& after, const Expect& expect,
               const SoakPrompter& prompter, CheckReport& report);

// A remark of a track row says a record's new-record words (大会新) exactly when the row's time
// beats the meet record of the athlete's group, its tie words (大会タイ) exactly when it equals
// it: one time in hundredths whatever the event's form and timing; never beside a status or no
// time, nor, in an individual event that measures wind, in a heat without a wind or over 2.0 m/s
// (unless the master ignores the wind). Called by CheckMeet.
void CheckRecordRemarks(const MeetState& after, CheckReport& report);

// The overall ranks of a round against the times: within each ranking group, a runner with no
// status and a time ranks after every faster one and before every slower one; one with a status,
// without a time or of 集計除外部門 ranks nowhere. What is wrong, or "".
std::string CheckOverall(const MeetState& m, int32_t event, int round);

// Every track round's overall ranks (CheckOverall) and next-round codes by the rules: nobody goes
// on with a status, without a time or outside the group the event builds from; whoever crossed
// ahead of one going on by place goes on by place (or draws), whoever ran faster than one going
// on by time goes on. Called by CheckMeet.
void CheckRanksAndQualifiers(const MeetState& m, CheckReport& report);

// A field row's remark says the new-record words exactly when the mark its master compares beats
// the record of the athlete's group, the tie words when it equals it: the best mark where the
// master counts no wind, the event measures none or the best's wind is legal (2.0 m/s or less),
// else the legal (公認) mark; none beside a status. Called by CheckMeet.
void CheckFieldRecordRemarks(const MeetState& m, CheckReport& report);

// Places judged per athlete where one athlete of a heat took or lost a status and nothing else
// of it changed: nobody ahead of the place he gave up or took back moves, nor one who holds the
// place he took back with a faster time (the place was theirs together).
void CheckPlacesPerAthlete(const MeetState& before, const MeetState& after, CheckReport& report);

// Settling every track round again changes nothing: every writer settled what it wrote
// (views/round_settle). Run inside a transaction rolled back, on `db`, which holds `after`.
void CheckSettled(Database& db, const MeetState& after, CheckReport& report);

// After a change of the event's time form or timing: every time of the event means what it
// meant (a coarser unit rounds it up), or it was deleted after the question that counted it;
// what is broken, or "".
std::string CheckTimesKept(const MeetState& before, const MeetState& after, int32_t event,
                           const SoakPrompter& prompter);

}  // namespace ryvale::soak
