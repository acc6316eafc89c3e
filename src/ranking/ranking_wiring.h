#pragma once
// Connects the ranking to the layers below it that run it (the entry refresh sweep).

namespace ryvale {

// Installs Mod0110::RankAll and Mod0110::RankField into the ranking hooks. Called once at start
// (and by tests that need the sweep to rank).
void InstallRankingHooks();

}  // namespace ryvale
