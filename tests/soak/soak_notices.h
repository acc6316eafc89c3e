#pragma once
// The next-round notice held to the round as built: after a save that changed who goes on from a
// round into a round already built, the operator who saved is told who the qualifiers add to and
// take from the round as it is built, and who draws where the save began a draw the round gives
// no open lane to; nothing when they match. The 県出場＋ list built with that round is watched
// alike: the notice names who comes onto it, who leaves it and whose place on it changes, against
// the list the rules give (those out of the round built from whose place, the qualifiers counted
// first, lies within 県出場人数, ties at the last place taken whole). A save made while a heat
// shows one athlete on two rows (a correction under way) is told with the save that completes it.
// Who goes on is read from the stored codes, the round as built from its slots: the check knows
// nothing of how the program works the notice out.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "soak/soak_checks.h"
#include "soak/soak_state.h"
#include "soak/soak_steps.h"
#include "soak/soak_world.h"

namespace ryvale::soak {

// The round under which OwedNotices keeps the 県出場＋ list the rules gave (the list's own).
inline constexpr int kListRound = 9;

// After a step of operator `op`: the changes of who goes on it made join `owed`, and where the
// step told (a save that wrote, or any step a notice followed) every change owed and no longer
// under way must be told exactly, and nothing else.
void CheckNotices(const MeetState& before, const MeetState& after, bool tells, OwedNotices& owed,
                  const SoakPrompter& prompter, CheckReport& report);

// The 県出場＋ list as stored holds what the rules give whenever it was written (built with the
// final, or built again by a notice answered Yes); where the step's last notice that names it
// left it (No to the notice or to the rebuild's question, or a rebuild stopped), it stays as that
// notice found it.
void CheckPrefectureList(const MeetState& before, const MeetState& after,
                         const SoakPrompter& prompter, CheckReport& report);

// A notice of a round built answered はい and then 上書き はい built that round again: the step
// is not held to the values of its athletes, the other operator's view of it is stale and an
// undo of its heats takes back nothing the model knows. The rounds built again ("event/round").
std::set<std::string> NoteNoticeRebuilds(const SoakPrompter& prompter, Expect& expect);

// A notice of a round built answered はい: where nobody goes on the rebuild stops, told why, and
// the round stays as built; else the rebuild's question names what the round holds as it stands
// (its entries, its results counted), and is asked exactly when it holds any; after Yes the round
// holds exactly those the results send on by place or by time (a draw waits for the office) and
// no result, after No it is as it was.
void CheckNoticeRebuilds(const MeetState& after, const SoakPrompter& prompter, CheckReport& report);

// Whether a step of this kind tells the next-round notice once its save is committed.
bool TellsNotices(const std::string& kind);

// The overall tab's notice that nobody goes on is told only as it stands: its text is the one the
// ranking gives for a round of the meet now.
void CheckTargetGroupNotices(Database& db, const MeetState& after, const SoakPrompter& prompter,
                             CheckReport& report);

}  // namespace ryvale::soak
