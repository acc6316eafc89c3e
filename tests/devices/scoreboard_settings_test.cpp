#include "devices/scoreboard_settings.h"

#include <gtest/gtest.h>

#include "core/error_handling.h"
#include "support/temp_dir.h"

namespace ryvale::devices {
namespace {

TEST(ScoreboardSettingsTest, DefaultsSaveAndRefusals) {
  Mod0070::ResetForTesting();
  test::TempDir dir;
  clsIniIO ini(dir.path() / "QUARLE.ini");
  const ScoreboardSettings d = LoadScoreboardSettings(ini);
  EXPECT_EQ(d.ExtStLst, "st");
  EXPECT_EQ(d.ExtReslut, "re");
  EXPECT_FALSE(d.FolderStLst.empty());

  const ScoreboardSettings s{"/srv/board/st", "/srv/board/re", "txt", "res"};
  ASSERT_TRUE(SaveScoreboardSettings(ini, s));
  const ScoreboardSettings back = LoadScoreboardSettings(ini);
  EXPECT_EQ(back.FolderStLst, "/srv/board/st");
  EXPECT_EQ(back.FolderReslut, "/srv/board/re");
  EXPECT_EQ(back.ExtStLst, "txt");
  EXPECT_EQ(back.ExtReslut, "res");

  // A value that could steer a file elsewhere is refused and nothing is written.
  for (const ScoreboardSettings& bad :
       {ScoreboardSettings{"relative", "/srv", "st", "re"},
        ScoreboardSettings{"/srv", "/srv", "../x", "re"},
        ScoreboardSettings{"/srv", "/srv", "st", "r/e"}, ScoreboardSettings{"/srv", "/srv", "", "re"}}) {
    EXPECT_FALSE(CheckScoreboardSettings(bad).empty());
    EXPECT_FALSE(SaveScoreboardSettings(ini, bad));
    EXPECT_EQ(LoadScoreboardSettings(ini).ExtStLst, "txt");
    EXPECT_EQ(LoadScoreboardSettings(ini).FolderStLst, "/srv/board/st");
  }
  Mod0070::ResetForTesting();
}

}  // namespace
}  // namespace ryvale::devices
