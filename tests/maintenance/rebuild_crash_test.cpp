// An in-place rebuild killed with SIGKILL at random moments: after every kill the competition's
// name holds a whole competition, the file as it was before is still there, whole, and once the
// competition is opened again nothing the rebuild was making is left beside it, and no other name
// beside it is a name of the live file. RYVALE_KILLS=40 makes a longer run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "app/competition_file.h"
#include "app/fake_main_window.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/schema.h"
#include "maintenance/rebuild.h"
#include "support/kill_midway.h"
#include "support/large_meet.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::maintenance {
namespace {

namespace fs = std::filesystem;

const int kKills = test::KillCount(12);
constexpr uint32_t kRandomStart = 20270105;  // the same kill moments on every run

class SilentWindow : public RebuildWindow {
 public:
  ProgressPanel& Progress() override { return panel; }
  void AppendMessage(const std::string&) override {}
  std::optional<std::string> AskTarget(const TargetDialog&) override { return std::nullopt; }
  ProgressPanel panel;
};

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The other names in the file's folder that name the file itself (a save to one would change
// the other).
std::vector<std::string> SecondNames(const fs::path& file) {
  struct stat live {};
  if (::stat(file.c_str(), &live) != 0) return {"(gone)"};
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(file.parent_path())) {
    struct stat st {};
    if (e.path() != file && ::lstat(e.path().c_str(), &st) == 0 && st.st_ino == live.st_ino &&
        st.st_dev == live.st_dev) {
      out.push_back(e.path().filename().string());
    }
  }
  return out;
}

// The in-place rebuild of `meet` in a child that dies of SIGKILL where `steps` kill it.
void RebuildKilled(const fs::path& meet, const fs::path& program, const fs::path& work,
                   ReplaceSteps& steps) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    test::ScriptedPrompter prompter;
    Mod0070::ResetForTesting();
    WorkFolder = work;
    SilentWindow window;
    RebuildSetup setup;
    setup.source = meet;
    setup.program_folder = program;
    setup.steps = &steps;
    Rebuild job(window, setup);
    job.pstrFileName = meet.string();
    job.Timer1_Timer();
    ::_exit(2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// Opens `meet` through the program's own open and closes it.
void OpenAsTheOperator(const fs::path& meet, const fs::path& program, const fs::path& work) {
  test::ScriptedPrompter prompter;
  Mod0070::ResetForTesting();
  WorkFolder = work;
  SettingsFile.SetFileName(work / "QUARLE.ini");
  test::FakeMainWindow window;
  EXPECT_TRUE(app::FileOpen(window, meet.string(), {program.string(), "", ""}));
  EXPECT_TRUE(prompter.messages.empty());
  app::DBDisConnect();
}

// Killed after the old file got its kept name and before the rebuilt file took the meet's name:
// the kept name is a second name of the live file. The next open takes it away, so that a save to
// the meet never shows up under meet.000, and nothing of the meet is lost.
TEST(RebuildCrashTest, AKillBeforeTheExchangeLeavesNoSecondNameOfTheMeet) {
  test::TempDir dir;
  const fs::path program = dir.path() / "prog";
  const fs::path work = dir.path() / "work";
  const fs::path folder = dir.path() / "meets";
  for (const fs::path& p : {program, work, folder}) fs::create_directories(p);
  schema::CreateTemplateFile(program / "Shell.qrl");
  const fs::path meet = folder / "meet.qrl";
  schema::CreateTemplateFile(meet);
  Database(meet).Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)",
                         "競技会名", "県選手権");

  // Where the file system trades names in one step, and where it renames.
  struct KilledAtExchange : ReplaceSteps {
    int Exchange(const fs::path&, const fs::path&) override { return ::raise(SIGKILL); }
  } at_exchange;
  struct KilledAtRename : ReplaceSteps {
    int Exchange(const fs::path&, const fs::path&) override {
      errno = EINVAL;
      return -1;
    }
    int Rename(const fs::path&, const fs::path&) override { return ::raise(SIGKILL); }
  } at_rename;
  for (ReplaceSteps* steps : std::initializer_list<ReplaceSteps*>{&at_exchange, &at_rename}) {
    const std::string original = ReadAll(meet);
    RebuildKilled(meet, program, work, *steps);
    ASSERT_EQ(SecondNames(meet), std::vector<std::string>{"meet.000"});

    OpenAsTheOperator(meet, program, work);
    EXPECT_EQ(SecondNames(meet), std::vector<std::string>{});
    struct stat st {};
    ASSERT_EQ(::stat(meet.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_TRUE(ReadAll(meet) == original) << "the meet changed";
    // A save to the meet stays in the meet.
    Database(meet).Execute("UPDATE [マスタ_プロパティ] SET [値] = ? WHERE [プロパティ名] = ?",
                           "書き換え", "競技会名");
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.path() != meet) {
        EXPECT_EQ(ReadAll(e.path()).find("書き換え"), std::string::npos) << e.path();
      }
    }
    Database(meet).Execute("UPDATE [マスタ_プロパティ] SET [値] = ? WHERE [プロパティ名] = ?",
                           "県選手権", "競技会名");
  }
}

// The operator opens what such a kill left under the kept name (File > Open, the command line):
// the meet opens under its own name, which is told, and the second name goes; nothing of the
// meet is lost. A finished rebuild's kept file is a meet of its own: it opens as itself and
// stays, and so does the meet's name beside it.
TEST(RebuildCrashTest, TheKeptSecondNameLeftByAKillOpensAsTheMeetItNames) {
  test::TempDir dir;
  const fs::path program = dir.path() / "prog";
  const fs::path work = dir.path() / "work";
  const fs::path folder = dir.path() / "meets";
  for (const fs::path& p : {program, work, folder}) fs::create_directories(p);
  schema::CreateTemplateFile(program / "Shell.qrl");
  const fs::path meet = folder / "meet.qrl";
  const fs::path kept = folder / "meet.000";
  schema::CreateTemplateFile(meet);
  Database(meet).Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)",
                         "競技会名", "県選手権");
  auto open = [&](const fs::path& file) {
    test::ScriptedPrompter prompter;
    Mod0070::ResetForTesting();
    WorkFolder = work;
    SettingsFile.SetFileName(work / "QUARLE.ini");
    test::FakeMainWindow window;
    EXPECT_TRUE(app::FileOpen(window, file.string(), {program.string(), "", ""}));
    const fs::path opened = CompetitionDbPath;
    EXPECT_EQ(window.caption, "県選手権 - Ryvale");
    app::DBDisConnect();
    CompetitionDbPath.clear();
    std::vector<std::string> told;
    for (const auto& m : prompter.messages) {
      EXPECT_EQ(m.icon, MsgIcon::kInformation);
      told.push_back(m.text);
    }
    return std::make_pair(opened, told);
  };

  struct KilledAtExchange : ReplaceSteps {
    int Exchange(const fs::path&, const fs::path&) override { return ::raise(SIGKILL); }
  } at_exchange;
  struct KilledAtRename : ReplaceSteps {
    int Exchange(const fs::path&, const fs::path&) override {
      errno = EINVAL;
      return -1;
    }
    int Rename(const fs::path&, const fs::path&) override { return ::raise(SIGKILL); }
  } at_rename;
  for (ReplaceSteps* steps : std::initializer_list<ReplaceSteps*>{&at_exchange, &at_rename}) {
    const std::string original = ReadAll(meet);
    RebuildKilled(meet, program, work, *steps);
    ASSERT_EQ(SecondNames(meet), std::vector<std::string>{"meet.000"});

    const auto [opened, told] = open(kept);
    EXPECT_EQ(opened, meet);
    EXPECT_EQ(told, std::vector<std::string>{app::KeptSecondNameMessage(kept, meet)});
    EXPECT_NE(told.at(0).find("「meet.000」は"), std::string::npos) << told.at(0);
    EXPECT_NE(told.at(0).find("「meet.qrl」を開きます"), std::string::npos) << told.at(0);
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_EQ(SecondNames(meet), std::vector<std::string>{});
    EXPECT_TRUE(ReadAll(meet) == original) << "the meet changed";
    EXPECT_EQ(RecentFiles.at(0), meet.string());
  }

  // A rebuild that ran to its end keeps the old file as a file of its own.
  fs::copy_file(meet, kept);
  for (const fs::path& file : {kept, meet}) {
    const auto [opened, told] = open(file);
    EXPECT_EQ(opened, file);
    EXPECT_EQ(told, std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(meet));
  }
  // A kill in the in-place rebuild of meet.000 itself leaves meet.001 naming it: which name is
  // the file's own is not known, so either opens as itself and neither is taken away.
  ASSERT_EQ(::link(kept.c_str(), (folder / "meet.001").c_str()), 0);
  for (const fs::path& file : {folder / "meet.001", kept}) {
    const auto [opened, told] = open(file);
    EXPECT_EQ(opened, file);
    EXPECT_EQ(told, std::vector<std::string>{});
    EXPECT_EQ(SecondNames(kept), std::vector<std::string>{"meet.001"});
  }
}

// The names of the program's work files (TEMP and four digits) in a folder.
std::vector<std::string> WorkFilesIn(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("TEMP", 0) == 0) out.push_back(name);
  }
  return out;
}

// Where the meet lies in the work folder (the program's folder, where many keep their meets), a
// rebuild killed while it replaces the meet leaves its work database beside it; the next open
// takes it away, and leaves a file of that folder the program did not make.
TEST(RebuildCrashTest, AKilledRebuildLeavesNoWorkFileBesideTheMeetOnceOpened) {
  test::TempDir dir;
  const fs::path program = dir.path() / "prog";
  const fs::path folder = dir.path() / "meets";
  for (const fs::path& p : {program, folder}) fs::create_directories(p);
  schema::CreateTemplateFile(program / "Shell.qrl");
  const fs::path meet = folder / "meet.qrl";
  schema::CreateTemplateFile(meet);
  std::ofstream(folder / "TEMPLATE.txt") << "the operator's own";
  struct KilledAtSync : ReplaceSteps {
    int Sync(const fs::path&) override { return ::raise(SIGKILL); }
  } at_sync;
  RebuildKilled(meet, program, folder, at_sync);
  ASSERT_FALSE(WorkFilesIn(folder) == std::vector<std::string>{"TEMPLATE.txt"})
      << "the kill left no work file";

  OpenAsTheOperator(meet, program, folder);
  EXPECT_EQ(WorkFilesIn(folder), std::vector<std::string>{"TEMPLATE.txt"});
  EXPECT_EQ(ReadAll(folder / "TEMPLATE.txt"), "the operator's own");
  Database db(meet, Database::Mode::kReadOnly);
  EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
}

TEST(RebuildCrashTest, TheSourceStaysWholeThroughEveryKill) {
  test::TempDir dir;
  const fs::path program = dir.path() / "prog";
  const fs::path work = dir.path() / "work";
  fs::create_directories(program);
  fs::create_directories(work);
  schema::CreateTemplateFile(program / "Shell.qrl");
  const fs::path pristine = dir.path() / "pristine.qrl";
  int64_t results = 0;
  {
    schema::CreateTemplateFile(pristine);
    Database db(pristine);
    test::LargeMeetShape shape;
    shape.events = 40;
    test::BuildLargeMeet(db, shape);
    results = *db.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録]");
  }
  const std::string original = ReadAll(pristine);

  std::mt19937 rng(kRandomStart);
  std::uniform_int_distribution<int> moment(1, 600);
  int replaced = 0;
  int inside = 0;
  for (int kill = 1; kill <= kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const fs::path folder = dir.path() / ("meets" + std::to_string(kill));
    fs::create_directories(folder);
    const fs::path meet = folder / "meet.qrl";
    fs::copy_file(pristine, meet);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      test::ScriptedPrompter prompter;
      Mod0070::ResetForTesting();
      // The meet lies in the work folder, as where the operator keeps meets in the program's
      // folder: the rebuild's work files are made beside it.
      WorkFolder = folder;
      const char c = 'r';
      (void)!::write(ready[1], &c, 1);
      ::close(ready[1]);
      for (;;) {
        SilentWindow window;
        RebuildSetup setup;
        setup.source = meet;
        setup.program_folder = program;
        Rebuild job(window, setup);
        job.pstrFileName = meet.string();
        job.Timer1_Timer();
      }
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The name holds a whole competition with every result row.
    ASSERT_TRUE(fs::exists(meet));
    {
      Database db(meet, Database::Mode::kReadOnly);
      ASSERT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
      EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録]"), results);
    }
    // The file as it was is there whole: under its name, or kept beside it.
    bool kept = ReadAll(meet) == original;
    if (!kept) {
      ++replaced;
      for (const auto& e : fs::directory_iterator(folder)) {
        kept = kept || ReadAll(e.path()) == original;
      }
    }
    EXPECT_TRUE(kept) << "the file before the rebuild is lost";

    // Opening the competition again removes what the killed rebuild was making, its work files
    // among them; only the old files the finished rebuilds kept beside it stay (meet.000,
    // meet.001 ...).
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(".", 0) == 0 || name.rfind("TEMP", 0) == 0) left.push_back(name);
    }
    inside += !left.empty();
    {
      test::ScriptedPrompter prompter;
      Mod0070::ResetForTesting();
      WorkFolder = folder;
      SettingsFile.SetFileName(work / "QUARLE.ini");
      test::FakeMainWindow window;
      EXPECT_TRUE(app::FileOpen(window, meet.string(), {program.string(), "", ""}));
      app::DBDisConnect();
    }
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      const bool kept_file = name.size() == 8 && name.rfind("meet.", 0) == 0 &&
                             std::all_of(name.begin() + 5, name.end(), ::isdigit);
      EXPECT_TRUE(name == "meet.qrl" || kept_file)
          << name << " is left of " << testing::PrintToString(left);
    }
    EXPECT_EQ(SecondNames(meet), std::vector<std::string>{});
  }
  std::cout << "[ crash    ] " << replaced << " of " << kKills
            << " kills fell after a first rebuild had replaced the file, " << inside
            << " left the file it was making\n";
}

}  // namespace
}  // namespace ryvale::maintenance
