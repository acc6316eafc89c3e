#include "app/main_window_logic.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/competition_file.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "editing/grid_model.h"
#include "fake_main_window.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::app {
namespace {

namespace fs = std::filesystem;
using test::FakeMainWindow;
using test::MakeCompetition;
using test::ScriptedPrompter;

class MainWindowLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    env_.program_folder = dir_.path() / "prog";
    env_.app_data = dir_.path() / "data";
    env_.my_documents = dir_.path() / "docs";
    env_.screen_width_twips = 1280 * 15;
    env_.screen_height_twips = 1024 * 15;
    fs::create_directories(env_.program_folder);
    fs::create_directories(env_.my_documents);
    schema::CreateTemplateFile(env_.program_folder / "Shell.qrl");
    RecentFiles = {};
  }
  void TearDown() override { DBDisConnect(); }

  MainWindowLogic Logic() {
    return MainWindowLogic(window_, env_, [this] {
      return MruFolders{env_.program_folder.string(), "/nonexistent", env_.my_documents.string()};
    });
  }
  fs::path Ini() const { return env_.program_folder / "QUARLE.ini"; }

  test::TempDir dir_;
  StartupEnv env_;
  FakeMainWindow window_;
};

TEST_F(MainWindowLogicTest, LoadReadsSettingsListsRecentFilesAndClearsWorkFiles) {
  const fs::path meet = env_.program_folder / "meets" / "a.qrl";
  std::ofstream(Ini(), std::ios::binary)
      << "[MRUD]\r\nDir1=%APPPATH%/meets/a.qrl\r\n[Settings]\r\nSplitter=2500\r\n";
  std::ofstream(env_.program_folder / "TEMP0001.docx") << "x";
  std::ofstream(env_.program_folder / "TEMPLATE.txt") << "x";
  ScriptedPrompter prompter;
  MainWindowLogic logic = Logic();
  WindowSettings s = logic.Form_Load();
  EXPECT_EQ(WorkFolder, env_.program_folder);
  EXPECT_EQ(s.placement.splitter, 2500);
  EXPECT_EQ(RecentFiles[1], meet.string());
  EXPECT_EQ(window_.mru_items[1].caption, "&1 a.qrl");
  EXPECT_FALSE(fs::exists(env_.program_folder / "TEMP0001.docx"));
  EXPECT_TRUE(fs::exists(env_.program_folder / "TEMPLATE.txt"));
  EXPECT_EQ(window_.menu00, 1);
  EXPECT_FALSE(window_.commands_enabled);
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainWindowLogicTest, StartUpCreatesNothingInTheHomeFolder) {
  const fs::path home = dir_.path() / "home";
  fs::create_directory(home);
  const char* old_home = std::getenv("HOME");
  const std::string saved = old_home ? old_home : "";
  setenv("HOME", home.c_str(), 1);
  {
    ScriptedPrompter prompter;
    // The recent files' folders looked up as the program does: desktop, documents, program.
    MainWindowLogic logic(window_, env_);
    logic.Form_Load();
    logic.Form_Activate("");
    logic.Form_Unload(WindowState::kNormal, WindowPlacement{}, 3000);
  }
  if (old_home) {
    setenv("HOME", saved.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  EXPECT_TRUE(fs::is_empty(home));
}

TEST_F(MainWindowLogicTest, TempClearZeroKeepsWorkFiles) {
  std::ofstream(Ini(), std::ios::binary) << "[Settings]\r\nTempClear=0\r\n";
  std::ofstream(env_.program_folder / "TEMP0001.docx") << "x";
  ScriptedPrompter prompter;
  MainWindowLogic logic = Logic();
  logic.Form_Load();
  EXPECT_TRUE(fs::exists(env_.program_folder / "TEMP0001.docx"));
}

TEST_F(MainWindowLogicTest, FirstActivationOpensTheCommandLineFileOnlyOnce) {
  const fs::path meet = dir_.path() / "大会 データ.qrl";
  MakeCompetition(meet, "県大会");
  ScriptedPrompter prompter;
  MainWindowLogic logic = Logic();
  logic.Form_Load();
  logic.Form_Activate("\"" + meet.string() + "\"");
  EXPECT_TRUE(CompetitionDb.IsOpen());
  EXPECT_EQ(window_.caption, "県大会 - Ryvale");
  DBDisConnect();
  logic.Form_Activate("\"" + meet.string() + "\"");
  EXPECT_FALSE(CompetitionDb.IsOpen());  // a second activation opens nothing
  EXPECT_EQ(window_.start_dialogs, 0);
}

TEST_F(MainWindowLogicTest, StartDialogChoiceIsCarriedOut) {
  const fs::path meet = dir_.path() / "recent.qrl";
  MakeCompetition(meet, "記録会");
  struct Case {
    int exec_command;
    std::optional<std::string> file_dialog;  // the answer of the file dialog, when one is shown
    const char* title;                       // the file dialog shown, "" for none
    bool opened;
  };
  const Case cases[] = {
      {0, std::nullopt, "", false},
      {1, std::nullopt, "", true},
      {2, meet.string(), "開く", true},
      {3, (dir_.path() / "new.qrl").string(), "新規作成", true},
      {3, std::nullopt, "新規作成", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exec_command);
    FakeMainWindow window;
    window.start_answer = {c.exec_command, c.exec_command == 1 ? meet.string() : ""};
    window.file_answers = {c.file_dialog};
    ScriptedPrompter prompter;
    MainWindowLogic logic(window, env_, [] { return MruFolders{}; });
    logic.Form_Activate("");
    EXPECT_EQ(window.start_dialogs, 1);
    EXPECT_EQ(window.file_requests.size(), std::string(c.title).empty() ? 0u : 1u);
    if (!window.file_requests.empty()) {
      EXPECT_EQ(window.file_requests[0].title, c.title);
    }
    EXPECT_EQ(CompetitionDb.IsOpen(), c.opened);
    EXPECT_EQ(window.commands_enabled, c.opened);
    EXPECT_EQ(window.settings_dialogs, c.exec_command == 3 && c.opened ? 1 : 0);
    DBDisConnect();
  }
}

TEST_F(MainWindowLogicTest, UnloadReleasesTheCompetitionAndSavesPlacement) {
  const fs::path meet = dir_.path() / "a.qrl";
  MakeCompetition(meet);
  ScriptedPrompter prompter;
  MainWindowLogic logic = Logic();
  logic.Form_Load();
  ASSERT_TRUE(logic.FileOpen(meet.string()));
  logic.Form_Unload(WindowState::kNormal, {600, 450, 14400, 9600, 0, 0}, 2700);
  EXPECT_FALSE(CompetitionDb.IsOpen());
  EXPECT_EQ(SettingsFile.GetIni("Settings", "MainLeft", ""), "600");
  EXPECT_EQ(SettingsFile.GetIni("Settings", "MainHeight", ""), "9600");
  EXPECT_EQ(SettingsFile.GetIni("Settings", "Splitter", ""), "2700");
  // The next start comes back to the same place.
  WindowSettings s = logic.Form_Load();
  EXPECT_EQ(s.placement.left, 600);
  EXPECT_EQ(s.placement.width, 14400);

  logic.mnuFileClose_Click();
  EXPECT_EQ(window_.closes, 1);
}

TEST_F(MainWindowLogicTest, RecentFileItemOpensItsPath) {
  const fs::path a = dir_.path() / "a.qrl";
  MakeCompetition(a, "A大会");
  ScriptedPrompter prompter;
  MainWindowLogic logic = Logic();
  logic.Form_Load();
  logic.mnuFileMRU_Click(a.string());
  EXPECT_EQ(window_.caption, "A大会 - Ryvale");
  EXPECT_EQ(CompetitionDbPath, a);
}

TEST(MainWindowSettingsButton, OpensTheSettingsOfWhatTheViewShows) {
  struct Case {
    const char* key;
    SettingsTarget target;
  };
  const Case cases[] = {
      {"C1000003", SettingsTarget::kCompetitorMaster},
      {"C2000015", SettingsTarget::kEvent},
      {"C3000015", SettingsTarget::kEvent},
      {"C4000015", SettingsTarget::kEvent},
      {"C5000030", SettingsTarget::kEvent},
      {"C6000001", SettingsTarget::kEvent},  // the time table: the event of the grid's row
      {"C7000002", SettingsTarget::kMeetRecordMaster},
      {"C8000000", SettingsTarget::kNone},  // ground conditions
      {"", SettingsTarget::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsButtonTarget(c.key), c.target) << c.key;
}

TEST(MainWindowTimeTableRow, TheEventIsTheNumberInColumnZeroOfADataRow) {
  editing::GridModel grid;
  grid.SetCols(3);
  grid.SetRows(8);
  grid.SetFixedRows(5);
  grid.SetTextMatrix(5, 0, "42");
  grid.SetTextMatrix(6, 0, " 7 ");
  grid.SetTextMatrix(7, 0, "");

  grid.SetRow(4);
  EXPECT_EQ(CurrentRowEvent(grid), std::nullopt) << "the cursor in a caption row opens nothing";
  grid.SetRow(5);
  EXPECT_EQ(CurrentRowEvent(grid), 42);
  grid.SetRow(6);
  EXPECT_EQ(CurrentRowEvent(grid), 7);
  grid.SetRow(7);
  try {
    CurrentRowEvent(grid);
    ADD_FAILURE() << "an empty cell is no event";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), errnum::kTypeMismatch);
  }

  editing::GridModel empty;
  EXPECT_EQ(CurrentRowEvent(empty), std::nullopt);
}

}  // namespace
}  // namespace ryvale::app
