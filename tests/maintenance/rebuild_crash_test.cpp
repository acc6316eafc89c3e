// An in-place rebuild killed with SIGKILL at random moments: after every kill the competition's
// name holds a whole competition, the file as it was before is still there, whole, and once the
// competition is opened again nothing the rebuild was making is left beside it.

#include <gtest/gtest.h>
#include <signal.h>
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
#include "support/large_meet.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::maintenance {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 12;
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
      WorkFolder = work;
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

    // Opening the competition again removes what the killed rebuild was making; only the old
    // files the finished rebuilds kept beside it stay (meet.000, meet.001 ...).
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(".", 0) == 0) left.push_back(name);
    }
    inside += !left.empty();
    {
      test::ScriptedPrompter prompter;
      Mod0070::ResetForTesting();
      WorkFolder = work;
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
  }
  std::cout << "[ crash    ] " << replaced << " of " << kKills
            << " kills fell after a first rebuild had replaced the file, " << inside
            << " left the file it was making\n";
}

}  // namespace
}  // namespace ryvale::maintenance
