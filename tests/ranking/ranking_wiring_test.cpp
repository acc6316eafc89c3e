#include "ranking/ranking_wiring.h"

#include <gtest/gtest.h>

#include "core/ranking_hooks.h"
#include "ranking/ranking_fixture.h"

namespace ryvale {
namespace {

using RankingWiring = test::RankingTest;

TEST_F(RankingWiring, TheHooksRankTrackRoundsAndFieldEvents) {
  auto saved_all = ranking_hooks::RankAll;
  auto saved_field = ranking_hooks::RankField;
  InstallRankingHooks();

  int32_t track = AddEvent({.heats0 = 1, .lanes0 = 8});
  int64_t slow = AddRunner(track, 0, 1, 1, 2, 1010);
  int64_t fast = AddRunner(track, 0, 1, 2, 1, 1000);
  int32_t field = AddEvent({.kind = 2});
  db_.Execute("INSERT INTO [マスタ_フィールド] ([種目ID], [記録]) VALUES (?, 650)", field);

  ranking_hooks::RankAll(db_, track, 0);
  ranking_hooks::RankField(db_, field);

  EXPECT_EQ(Get(fast).rank, 1);
  EXPECT_EQ(Get(slow).rank, 2);
  EXPECT_EQ(db_.QueryInt("SELECT [推定順位] FROM [マスタ_フィールド] WHERE [種目ID] = ?", field),
            1);
  ranking_hooks::RankAll = saved_all;
  ranking_hooks::RankField = saved_field;
}

}  // namespace
}  // namespace ryvale
