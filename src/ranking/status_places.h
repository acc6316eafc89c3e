#pragma once
// The places ([着順]) of a heat when some of its rows take or lose a status. A row with a
// status is placed nowhere (every output leaves its place empty, the ranking passes it by), so
// the rows that crossed the line behind it move up: the places of the others run on without a
// hole, and the outputs, the certificates and the checks give each athlete one place. The row
// keeps the place it crossed the line in, counting every row ahead of it with a status too (a
// row of its time in its place crossed beside it, a tie), to take its place back when the status
// goes, whichever status goes first. Two rows in one place tied there when they have one time: a
// place held by a row of another time, or of none, was given up to it. A place a row held alone
// when it took its status (kept in [保留_単独着順]) was given up to the row of its time on it
// too. A row without a lane holds nobody: a status on it gives up no place and stands ahead of no
// one, and its place moves with the others' without holding any of theirs.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/database.h"

namespace ryvale::ranking {

// The rows of one save whose status changed: `gained` took one, `lost` lost one, as stored
// now. The places of a row that gained a status were those of the rows without one (typed as
// seen, or received as crossed when every row ahead of it without a status is received with it);
// the rows of its heat behind it move up one. A row that lost its status takes back the place
// it crossed the line in (each status ahead of it moved him up one, but for one a paste left
// beside a runner with a place kept free behind their tie): beside the rows of its time that hold
// it, or whose tie it falls in when nobody holds it, a tie; else ahead of those that hold it; the
// rows behind it move down as far as they must to leave the place after it free (after a tie, the
// one it skips; the places a paste left free behind a runner for the statuses that crossed beside
// him move down with him). A place nobody holds is taken back as it is (a heat whose rows never
// moved up), or the place after the others' when it is behind them all, a tie among them counting
// its rows. One that never had a place takes the one its time gives it, the rows behind it moving
// down one; other rows without a place are left alone. Returns whether any place changed; `moved`,
// when given, gets each row moved with its place before.
//
// `given`: the rows whose places the save gave (a paste over the place column that moved an
// athlete or changed a place of the heat), with `gained` and `lost` then counted by athlete, in
// the rows that hold them now; `gained` also holds a row whose athlete brought his status onto a
// place the save gave. In a heat where it gave any, its places are final ones, ties included:
// every place it gave stands as given, but for those behind a status beside a place it gave
// that no row it gave without a status takes, a tie taking as many as it has rows (the save did
// not close them up: they move up one for each, whether the status was gained or kept), and the
// heat's other rows without a status are closed up around them in order.
//
// `beside`: runners a save put onto a row of nobody that no status left (`PlaceGivenUp`), in a
// place a runner holds (an untimed row: an untimed runner), the tie taking a place a row behind
// them holds
// (`TieCrowdsThoseBehind`): the place counts among the runners' already, so each stands there
// beside them, and the rows behind move down as far as they must to leave the places the tie takes
// free.
bool FollowStatuses(Database& db, const std::vector<int64_t>& gained,
                    const std::vector<int64_t>& lost, const std::vector<int64_t>& given = {},
                    std::vector<std::pair<int64_t, int64_t>>* moved = nullptr,
                    const std::vector<int64_t>& beside = {});

// A heat's rows of nobody that stand on a runner's place (a tie holding as many places as it has
// rows) moved after them all, in the order they stand, those behind as far as they must, so that
// the next athlete typed onto one takes a place no runner holds: for a writer that places the
// runners as a file gives them. Each moves up one first for every place in `emptied` ahead of it
// (rows the writer left a status and no place that had one), as they do behind a status typed.
void RowsOfNobodyFollow(Database& db, int64_t event_id, int64_t round, int64_t heat,
                        const std::vector<int64_t>& emptied = {});

// A row of nobody (no lane) a save took its athlete off: whether a status of his had given its
// place up, the runners behind closed up over it (`given_up`), or the place stands as his own,
// kept for the row with its times ([保留_返上着順]). A file made before it keeps nothing.
void KeepPlaceGivenUp(Database& db, int64_t row_id, bool given_up);

// A row of nobody whose times a save wrote over, nobody put on it (`time`, `finer`: its times
// before): the place a status gave up there stays given up, the note following its times, so
// that the row holds no place of its own behind a gap and the next runner put on it is placed
// as on any row a status left.
void PlaceGivenUpFollowsTimes(Database& db, int64_t row_id, std::optional<int64_t> time,
                              std::optional<int64_t> finer);

// Whether the place of a timed row, of nobody before a save put an athlete on it, was given up by
// a status that left the row: a runner of another time holds it, or it stands behind every
// runner, none holding it nor one behind it (the place counts the statuses ahead), and the file
// kept a status leaving the row with its times as they are now. A runner without a status who left
// it, placed beside a runner of another time as a paste places them, gave nothing up: the next
// runner put on it stands there beside him. A file made before it kept that takes every such place
// a runner of another time holds for one a status gave up.
bool PlaceGivenUp(Database& db, int64_t row_id);

// A runner without a status a save put onto an untimed row of nobody that keeps the place a
// status gave up (a file made before it kept that: one whose place a runner holds): no time puts
// him there, so the row gives the place up (its place cleared, the note of it dropped) and he
// takes the one his time gives him, behind every timed runner, as one who never had a place does
// among `lost` in `FollowStatuses`; those behind him move down. The athlete whose status it was
// brings it back and hides the place again instead. Returns whether it did.
bool GiveUpUntimedPlace(Database& db, int64_t row_id);

// Whether a row whose place a runner without a status holds (an untimed row: an untimed runner)
// stands in a tie with him that takes the place of a row behind them (the places after a tie are
// skipped): a runner's, or one a row of nobody stands at, which moves down past the tie as a
// runner would.
bool TieCrowdsThoseBehind(Database& db, int64_t row_id);

// Whether a runner (a lane, no status) stands in the row's place beside it.
bool OnARunnersPlace(Database& db, int64_t row_id);

// For the rebuild of a file made before it kept them: every timed row of nobody in a place a
// runner of another time holds, and every untimed one in a place a runner holds, kept as one a
// status left, as such a file takes it.
void WorkOutPlacesGivenUp(Database& db);

}  // namespace ryvale::ranking
