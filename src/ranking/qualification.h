#pragma once
// Next-round qualification of a track round (module Mod0110).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "ranking/track_results.h"

namespace Mod0110 {

// Values of [次ラウンド進出].
namespace NextRoundCode {
inline constexpr int64_t ByPlace = 0;          // "Q"
inline constexpr int64_t FirstByTime = 1;      // 1..998 "q": position among the time qualifiers
inline constexpr int64_t DrawAtCut = 999;      // tied at the next round's capacity: a draw
inline constexpr int64_t BByPlace = 1000;      // into the B final by place
inline constexpr int64_t BFirstByTime = 1001;  // 1001..1998 into the B final by time
inline constexpr int64_t BDrawAtCut = 1999;    // tied at the B final's capacity
inline constexpr int64_t Out = 9999;           // not going on
}  // namespace NextRoundCode

// Recomputes the next-round codes of the round from [総合順位], [順位集計部門] and
// [番組編成着順], in one transaction. True when it ran to a normal end, false when it was left
// through the error handler (then nothing of it is written).
bool Qualify(ryvale::Database& db, int32_t eventId, int32_t round);

}  // namespace Mod0110

namespace ryvale::ranking {

// Qualify over the overall ranking's rows in memory (reading the event's settings); the caller
// writes them. On failure the rows keep the codes they had.
bool QualifyRows(StatementCache& sql, int32_t event_id, int32_t round,
                 std::vector<TrackResultRow>& rows);

// What to tell the operator when the round, as last ranked, has ranked results but none of them
// can go on because they all belong to ranking groups other than the event's 番組編成対象部門
// (blank: only entrants without a group go on). nullopt when somebody can qualify, nobody is
// ranked, or the round feeds no next round.
std::optional<std::string> TargetGroupNotice(Database& db, int32_t event_id, int32_t round);

}  // namespace ryvale::ranking
