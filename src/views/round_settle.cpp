// The settle of a track round; see round_settle.h.

#include "views/round_settle.h"

#include "ranking/overall_ranking.h"
#include "views/record_remarks.h"
#include "views/track_result_save_athletes.h"

namespace ryvale::views {

RoundSettle::RoundSettle(Database& db) : db_(db) {}

void RoundSettle::Watch(int32_t event_id, int16_t round) {
  if (!rounds_.insert({event_id, round}).second) return;
  watches_.emplace_back(db_, event_id, round);
}

void RoundSettle::WatchEvent(int32_t event_id) {
  for (const int16_t round : {int16_t{0}, int16_t{1}, int16_t{2}}) Watch(event_id, round);
}

void RoundSettle::Settle() {
  for (const auto& [event_id, round] : rounds_) SettleRound(db_, event_id, round);
}

void RoundSettle::Tell() {
  for (Mod4000::BuiltRoundWatch& watch : watches_) watch.Tell();
  watches_.clear();
}

void SettleRound(Database& db, int32_t event_id, int16_t round) {
  // A field event ranks by its own command; a round the event lacks holds no row to rank.
  const std::optional<int64_t> kind =
      db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", event_id);
  if (!kind || *kind > 1) return;
  // A round without result rows has nothing to work out: no remark, no place, nobody aside on a
  // row.
  if (!db.QueryInt(
          "SELECT 1 FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ? LIMIT 1",
          event_id, round)) {
    return;
  }
  WorkOutRecordRemarks(db, event_id, round);
  Mod0110::RankAll(db, event_id, round);
  EndHeldAsideOnRows(db, event_id, round);
}

}  // namespace ryvale::views
