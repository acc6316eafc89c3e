#include "app/recent_files.h"

#include <gtest/gtest.h>

#include "app/competition_file.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "fake_main_window.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::app {
namespace {

namespace fs = std::filesystem;
using test::FakeMainWindow;
using test::MakeCompetition;
using test::ScriptedPrompter;

class RecentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    WorkFolder = dir_.path();
    SettingsFile.SetFileName(dir_.path() / "QUARLE.ini");
    RecentFiles = {};
    folders_ = {(dir_.path() / "prog").string(), (dir_.path() / "desk").string(),
                (dir_.path() / "docs").string()};
    fs::create_directories(dir_.path() / "meets");
  }
  void TearDown() override { DBDisConnect(); }

  std::string Meet(const std::string& name) {
    fs::path p = dir_.path() / "meets" / name;
    if (!fs::exists(p)) MakeCompetition(p);
    return p.string();
  }
  std::string Dir(int i) { return SettingsFile.GetIni("MRUD", "Dir" + std::to_string(i), "-"); }
  // Captions of the shown menu items, "" for hidden ones.
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (const MruMenuItem& item : window_.mru_items)
      out.push_back(item.visible ? item.caption : "");
    return out;
  }
  bool Open(const std::string& path) { return FileOpen(window_, path, folders_); }

  test::TempDir dir_;
  MruFolders folders_;
  FakeMainWindow window_;
  ScriptedPrompter prompter_;
};

TEST_F(RecentFilesTest, OpenedFilesGoToTheTopWhileTheMenuLagsOneOpenBehind) {
  const std::string a = Meet("A.qrl"), b = Meet("B.qrl"), c = Meet("C.qrl");
  ASSERT_TRUE(Open(a));
  ASSERT_TRUE(Open(b));
  ASSERT_TRUE(Open(c));
  EXPECT_EQ(Dir(1), c);
  EXPECT_EQ(Dir(2), b);
  EXPECT_EQ(Dir(3), a);
  EXPECT_EQ(Dir(4), "-");
  // The menu was read before C was written.
  EXPECT_EQ(Captions(),
            (std::vector<std::string>{"", "&1 B.qrl", "&2 A.qrl", "", "", "", "", "", "", ""}));
  EXPECT_EQ(window_.mru_items[1].tag, b);

  // Re-opening B from the list: it moves to the top and the gap closes.
  ASSERT_TRUE(Open(window_.mru_items[1].tag));
  EXPECT_EQ(Dir(1), b);
  EXPECT_EQ(Dir(2), c);
  EXPECT_EQ(Dir(3), a);
  EXPECT_EQ(Dir(4), "-");
  EXPECT_EQ(Captions()[1], "&1 C.qrl");
  EXPECT_EQ(Captions()[2], "&2 B.qrl");
  EXPECT_EQ(Captions()[3], "&3 A.qrl");

  // The next start reads the list as written.
  window_.SetRecentFileItems(MRU_Read(SettingsFile, folders_));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"", "&1 B.qrl", "&2 C.qrl", "&3 A.qrl", "", "",
                                                  "", "", "", ""}));
  EXPECT_EQ(RecentFiles[1], b);
}

TEST_F(RecentFilesTest, SixFilesKeepFiveInTheFileAndShowFourAfterTheNextStart) {
  std::vector<std::string> files;
  for (const char* n : {"1.qrl", "2.qrl", "3.qrl", "4.qrl", "5.qrl", "6.qrl"}) {
    files.push_back(Meet(n));
    ASSERT_TRUE(Open(files.back()));
  }
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(Dir(i), files[6 - i]) << i;
  window_.SetRecentFileItems(MRU_Read(SettingsFile, folders_));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"", "&1 6.qrl", "&2 5.qrl", "&3 4.qrl",
                                                  "&4 3.qrl", "", "", "", "", ""}));
}

TEST_F(RecentFilesTest, FailedOpenWritesNothingAndAMissingFileStaysListed) {
  const std::string a = Meet("A.qrl");
  ASSERT_TRUE(Open(a));
  const std::string gone = (dir_.path() / "meets" / "gone.qrl").string();
  SettingsFile.SaveIni("MRUD", "Dir2", gone);
  EXPECT_FALSE(Open(gone));
  EXPECT_EQ(Dir(1), a);
  EXPECT_EQ(Dir(2), gone);
}

TEST_F(RecentFilesTest, HandWrittenDir0ShowsAsItemZeroButIsNeverWritten) {
  SettingsFile.SaveIni("MRUD", "Dir0", "/srv/manual.qrl");
  const std::string a = Meet("A.qrl");
  ASSERT_TRUE(Open(a));
  EXPECT_EQ(Captions()[0], "&0 manual.qrl");
  EXPECT_EQ(Dir(0), "/srv/manual.qrl");
  EXPECT_EQ(Dir(1), a);
  // RecentFiles(0) held the hand-written entry before the write took the slot: it is listed once
  // as the open file, and the hand-written one is not moved into the list.
  EXPECT_EQ(Dir(2), "-");
}

TEST_F(RecentFilesTest, PathsDifferingOnlyInCaseAreTwoEntries) {
  RecentFiles = {"", "/m/Meet.qrl", "", "", ""};
  MRU_Write(SettingsFile, "/m/meet.qrl", folders_);
  EXPECT_EQ(Dir(1), "/m/meet.qrl");
  EXPECT_EQ(Dir(2), "/m/Meet.qrl");
}

TEST_F(RecentFilesTest, EmptySectionGivesTenHiddenItems) {
  MruMenuItems items = MRU_Read(SettingsFile, folders_);
  for (const MruMenuItem& item : items) EXPECT_FALSE(item.visible);
  EXPECT_EQ(RecentFiles, (std::array<std::string, 5>{}));
}

TEST(RecentFileTokens, FoldersBecomeTokensAndBack) {
  const MruFolders f{"/opt/ryvale", "/home/u/Desktop", "/home/u/Documents/"};
  struct Case {
    const char* path;
    const char* stored;
  };
  const Case cases[] = {
      {"/opt/ryvale/meets/a.qrl", "%APPPATH%/meets/a.qrl"},
      {"/home/u/Desktop/県大会.qrl", "%DESKTOP%/県大会.qrl"},
      {"/home/u/Documents/2025/x.qrl", "%PERSONAL%/2025/x.qrl"},
      // A folder that only starts like the program folder is a different folder.
      {"/opt/ryvale2/a.qrl", "/opt/ryvale2/a.qrl"},
      {"/OPT/RYVALE/a.qrl", "/OPT/RYVALE/a.qrl"},
      {"/srv/meets/a.qrl", "/srv/meets/a.qrl"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MRU_PathEncode(c.path, f), c.stored) << c.path;
    EXPECT_EQ(MRU_PathDecode(c.stored, f), c.path) << c.path;
  }
  // After the program folder has moved, the entry follows it.
  const MruFolders moved{"/usr/lib/ryvale", f.desktop, f.personal};
  EXPECT_EQ(MRU_PathDecode("%APPPATH%/meets/a.qrl", moved), "/usr/lib/ryvale/meets/a.qrl");
  // Folders that could not be found replace nothing.
  const MruFolders none{"", "", ""};
  EXPECT_EQ(MRU_PathEncode("/x/a.qrl", none), "/x/a.qrl");
}

}  // namespace
}  // namespace ryvale::app
