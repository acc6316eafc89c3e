#include "ranking/ranking_wiring.h"

#include "core/ranking_hooks.h"
#include "ranking/field_ranking.h"
#include "ranking/overall_ranking.h"

namespace ryvale {

void InstallRankingHooks() {
  ranking_hooks::RankAll = [](Database& db, int32_t event_id, int16_t round) {
    Mod0110::RankAll(db, event_id, round);
  };
  ranking_hooks::RankField = [](Database& db, int32_t event_id) {
    Mod0110::RankField(db, event_id);
  };
}

}  // namespace ryvale
