#include "app/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::app {
namespace {

namespace fs = std::filesystem;
using test::ScriptedPrompter;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    WorkFolder = dir_.path();
    env_.program_folder = dir_.path() / "prog";
    env_.app_data = dir_.path() / "data";
    env_.my_documents = dir_.path() / "docs";
    env_.screen_width_twips = 1920 * 15;
    env_.screen_height_twips = 1080 * 15;
    fs::create_directories(env_.program_folder);
    fs::create_directories(env_.my_documents);
    BatchSettings = {};
    GridFontSize = 0;
    EnterDirection = {};
  }
  fs::path Ini() const { return dir_.path() / "QUARLE.ini"; }
  std::string Read(const char* key) { return SettingsFile.GetIni("Settings", key, "-"); }

  test::TempDir dir_;
  StartupEnv env_;
};

TEST_F(StartupTest, FirstStartWithoutSettingsFileTakesEveryDefault) {
  ScriptedPrompter prompter;
  WindowSettings s = Init_GetIni(dir_.path(), env_);
  EXPECT_EQ(SettingsFile.FileName(), Ini());
  EXPECT_EQ(s.placement.left, 480);
  EXPECT_EQ(s.placement.top, 480);
  EXPECT_EQ(s.placement.width, 1920 * 15 - 960);
  EXPECT_EQ(s.placement.height, 1080 * 15 - 960);
  EXPECT_EQ(s.placement.window_state, 0);
  EXPECT_EQ(s.placement.splitter, 3000);
  EXPECT_EQ(s.explorer_font_size, 12);
  EXPECT_EQ(s.toolbar_style, ToolbarStyle::kStandard);
  EXPECT_FALSE(s.erase_button_captions);
  EXPECT_EQ(GridFontSize, 9);
  EXPECT_EQ(BatchSettings.RecPrt, 1);
  EXPECT_EQ(BatchSettings.BusuRelay, 4);
  EXPECT_EQ(BatchSettings.Banhen, 0);
  EXPECT_EQ(BatchSettings.SokuhoFile, (env_.my_documents / "Sokuho.htm").string());
  EXPECT_EQ(CertificateDbPath2, env_.program_folder / "Kirokusho.docx");
  EXPECT_EQ(DefaultFolder, env_.my_documents);

  FinishLoad(env_);
  EXPECT_EQ(DefaultFolder.string(), env_.my_documents.string() + "/");
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(prompter.error_boxes.empty());
}

TEST_F(StartupTest, StoredSettingsReachTheWindowAndTheProgram) {
  std::ofstream(Ini(), std::ios::binary)
      << "[Settings]\r\nMainLeft=1200\r\nMainTop=900.5\r\nMainWidth=15000\r\nMainHeight=9000\r\n"
         "WindowState=2\r\nSplitter=4200\r\nEnter1=1\r\nEnter5=2\r\nBtnNameErase=1\r\n"
         "BtnFlat=2\r\nFontSizeExplorer=10.5\r\nFontSizeGrid=12\r\nBanhen=1\r\nBusuRelay=6\r\n"
         "Sokuho=1\r\nDefFolder=/nowhere\r\nKirokushoFile=/nowhere/k.mdb\r\n"
         "KirokushoFile2=/nowhere/k2.mdb\r\n";
  ScriptedPrompter prompter;
  WindowSettings s = Init_GetIni(dir_.path(), env_);
  EXPECT_EQ(s.placement.left, 1200);
  EXPECT_EQ(s.placement.top, 900.5);
  EXPECT_EQ(s.placement.width, 15000);
  EXPECT_EQ(s.placement.window_state, 2);
  EXPECT_EQ(s.placement.splitter, 4200);
  EXPECT_TRUE(s.erase_button_captions);
  EXPECT_EQ(s.toolbar_style, ToolbarStyle::kAsDesigned);  // "2" leaves the design
  EXPECT_EQ(s.explorer_font_size, 10.5);
  EXPECT_EQ(GridFontSize, 12);
  EXPECT_EQ(EnterDirection[1], 1);
  EXPECT_EQ(EnterDirection[5], 2);
  EXPECT_EQ(BatchSettings.Banhen, 1);
  EXPECT_EQ(BatchSettings.BusuRelay, 6);
  EXPECT_EQ(BatchSettings.Sokuho, 1);
  // The quick-results default follows DefFolder as read, before it is checked.
  EXPECT_EQ(BatchSettings.SokuhoFile, "/nowhere/Sokuho.htm");

  FinishLoad(env_);
  // A missing default folder falls back to My Documents; a missing first certificate database
  // to the program folder's; the other two keep what the file says.
  EXPECT_EQ(DefaultFolder.string(), env_.my_documents.string() + "/");
  EXPECT_EQ(CertificateDbPath1, env_.program_folder / "Kirokusho.docx");
  EXPECT_EQ(CertificateDbPath2, "/nowhere/k2.mdb");
  EXPECT_TRUE(prompter.error_boxes.empty());
}

TEST_F(StartupTest, ValueThatIsNotANumberGoesToTheHandlerAndTheNextKeyIsStillRead) {
  std::ofstream(Ini(), std::ios::binary)
      << "[Settings]\r\nMainLeft=left\r\nMainTop=700\r\nFontSizeGrid=99999999999\r\n"
         "Banhen=1\r\n";
  ScriptedPrompter prompter;
  prompter.error_box_answers = {Mod0070::kContinue, Mod0070::kContinue};
  WindowSettings s = Init_GetIni(dir_.path(), env_);
  ASSERT_EQ(prompter.error_boxes.size(), 2u);
  EXPECT_NE(prompter.error_boxes[0].find("13 "), std::string::npos);
  EXPECT_NE(prompter.error_boxes[0].find("Frm0000.Init_GetIni"), std::string::npos);
  EXPECT_NE(prompter.error_boxes[1].find("6 "), std::string::npos);
  EXPECT_EQ(s.placement.left, 480);
  EXPECT_EQ(s.placement.top, 700);
  EXPECT_EQ(BatchSettings.Banhen, 1);
}

TEST_F(StartupTest, PlacementIsSavedByWindowState) {
  struct Case {
    WindowState state;
    const char* window_state;
    const char* left;  // "-": the key is not written
    const char* width;
  };
  const Case cases[] = {
      {WindowState::kNormal, "0", "1500", "12345.5"},
      {WindowState::kMaximized, "2", "-", "-"},
      {WindowState::kMinimized, "0", "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window_state);
    fs::remove(Ini());
    SettingsFile.SetFileName(Ini());
    SavePlacement(SettingsFile, c.state, {1500, 600, 12345.5, 8000, 0, 0}, 3600);
    EXPECT_EQ(Read("WindowState"), c.window_state);
    EXPECT_EQ(Read("MainLeft"), c.left);
    EXPECT_EQ(Read("MainWidth"), c.width);
    EXPECT_EQ(Read("Splitter"), "3600");
  }
  // Closing maximised keeps the last normal placement in the file.
  SavePlacement(SettingsFile, WindowState::kNormal, {1500, 600, 12000, 8000, 0, 0}, 3000);
  SavePlacement(SettingsFile, WindowState::kMaximized, {0, 0, 30000, 20000, 0, 0}, 3300);
  EXPECT_EQ(Read("WindowState"), "2");
  EXPECT_EQ(Read("MainWidth"), "12000");
  EXPECT_EQ(Read("Splitter"), "3300");
}

TEST_F(StartupTest, StartCloseStartKeepsThePlacementWhateverTheFrame) {
  struct Case {
    const char* what;
    FrameMargins frame;
    const char* settings;  // "" = first start
  };
  const Case cases[] = {
      {"no frame",
       {0, 0, 0, 0},
       "MainLeft=1200\r\nMainTop=900\r\nMainWidth=15000\r\n"
       "MainHeight=14415\r\n"},
      {"title bar and borders",
       {60, 375, 60, 60},
       "MainLeft=1200\r\nMainTop=900\r\n"
       "MainWidth=15000\r\nMainHeight=14415\r\n"},
      {"first start", {60, 375, 60, 60}, ""},
      {"too narrow",
       {60, 375, 60, 60},
       "MainLeft=0\r\nMainTop=0\r\nMainWidth=1500\r\n"
       "MainHeight=3000\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(Ini(), std::ios::binary) << "[Settings]\r\n" << c.settings;
    ScriptedPrompter prompter;
    std::vector<NormalGeometry> starts;
    for (int run = 0; run < 3; ++run) {
      // Start: the window takes the restored geometry, which a window manager keeps as its
      // normal geometry; close: that geometry is saved.
      const WindowSettings s = Init_GetIni(dir_.path(), env_);
      const NormalGeometry g = RestoredGeometry(s.placement, c.frame);
      starts.push_back(g);
      // The window with its frame is never narrower than 3000 twips.
      EXPECT_GE(g.width + c.frame.left + c.frame.right, 3000);
      SavePlacement(SettingsFile, WindowState::kNormal, PlacementToSave(g, s.placement.splitter),
                    s.placement.splitter);
    }
    EXPECT_EQ(starts[1], starts[0]);
    EXPECT_EQ(starts[2], starts[0]);
    EXPECT_TRUE(prompter.error_boxes.empty());
  }
  // The minimum is on the outer width: a frame leaves that much less to the client area.
  EXPECT_EQ(MinimumClientWidth({0, 0, 0, 0}), 3000);
  EXPECT_EQ(MinimumClientWidth({60, 375, 90, 60}), 2850);
}

TEST_F(StartupTest, WorkFolderIsTheProgramFolderWhenWritableElseThePerUserFolder) {
  EXPECT_EQ(ChooseWorkFolder(env_.program_folder, env_.app_data), env_.program_folder);
  // A folder this user cannot write (root writes everywhere, so a missing folder stands in).
  const fs::path locked = dir_.path() / "missing-program-folder";
  // A data folder that does not exist yet is made with the program's own folder in it.
  const fs::path fresh = dir_.path() / "fresh" / ".local" / "share";
  EXPECT_EQ(ChooseWorkFolder(locked, fresh), fresh / "Ryvale");
  EXPECT_TRUE(fs::is_directory(fresh / "Ryvale"));
  fs::create_directories(env_.app_data);
  EXPECT_EQ(ChooseWorkFolder(locked, env_.app_data), env_.app_data / "Ryvale");
  EXPECT_TRUE(fs::is_directory(env_.app_data / "Ryvale"));
  if (::geteuid() != 0) {
    fs::permissions(env_.program_folder, fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    EXPECT_EQ(ChooseWorkFolder(env_.program_folder, env_.app_data), env_.app_data / "Ryvale");
    fs::permissions(env_.program_folder, fs::perms::owner_all, fs::perm_options::replace);
  }
}

TEST(SettingConversions, NumbersOfTheSettingsFile) {
  struct Case {
    const char* text;
    int32_t error;  // 0: converts
    int16_t as_int16;
  };
  const Case cases[] = {
      {"3", 0, 3},    {" 12 ", 0, 12},     {"2.5", 0, 2},   {"3.5", 0, 4},
      {"-1", 0, -1},  {"32767", 0, 32767}, {"32768", 6, 0}, {"", 13, 0},
      {"abc", 13, 0}, {"1x", 13, 0},       {"0x10", 13, 0}, {"nan", 13, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.error == 0) {
      EXPECT_EQ(SettingInt16(c.text), c.as_int16);
    } else {
      try {
        SettingInt16(c.text);
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_EQ(e.number(), c.error);
      }
    }
  }
  EXPECT_EQ(SettingText(480), "480");
  EXPECT_EQ(SettingText(-15), "-15");
  EXPECT_EQ(SettingText(1234.5), "1234.5");
}

}  // namespace
}  // namespace ryvale::app
