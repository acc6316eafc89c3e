#include "core/office_probes.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(OfficeProbes, VersionTextCheck) {
  struct Case {
    const char* text;
    double minimum;
    bool passes;
  } cases[] = {
      {"16.0", 9, true},      {"8.0", 9, false},       {"9", 9, true},
      {"", 9, false},         {"abc", 9, false},       {" 12.5x", 9, true},
      {"7.4.7.2", 3.3, true}, {"24.2.7.2", 3.3, true}, {"3.3.0.4", 3.3, true},
      {"3.2.1", 3.3, false},  {".5", 0.5, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(probes::VersionPasses(c.text, c.minimum), c.passes) << '"' << c.text << '"';
  }
}

TEST(OfficeProbes, VersionIsTakenFromTheLibreOfficeLine) {
  struct Case {
    const char* output;
    const char* version;
  } cases[] = {
      {"LibreOffice 7.4.7.2 40(Build:2)\n", "7.4.7.2"},
      {"javaldx: Could not find a Java Runtime Environment!\r\n"
       "LibreOffice 24.2.7.2 420(Build:2)\r\n",
       "24.2.7.2"},
      {"LibreOfficeDev 7.6.0.0.alpha0 abc\n", "7.6.0.0.alpha0"},
      {"LibreOffice \r\n", ""},
      {"OpenOffice 4.1.14\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(probes::VersionFromSofficeOutput(c.output), c.version) << c.output;
  }
}

TEST(OfficeProbes, ArgumentsReachTheProgramUnchangedWithNoShell) {
  ProgramRun run = RunProgram({"printf", "%s|", "a b", "$(echo x);*", "'q'"}, 5s);
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "a b|$(echo x);*|'q'|");
}

TEST(OfficeProbes, StandardErrorIsKeptApartAndBounded) {
  // 100 000 bytes on standard error must neither stall the program nor be kept whole.
  ProgramRun run = RunProgram(
      {"sh", "-c", "echo out; echo first >&2; head -c 100000 /dev/zero | tr '\\0' x >&2; exit 3"},
      10s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.output, "out\n");
  EXPECT_EQ(run.error_output.substr(0, 6), "first\n");
  EXPECT_LE(run.error_output.size(), 16u * 1024);

  ProgramRun killed = RunProgram({"sh", "-c", "kill -9 $$"}, 10s);
  EXPECT_TRUE(killed.finished);
  EXPECT_EQ(killed.exit_code, -1);
  EXPECT_EQ(killed.signal, 9);
}

TEST(OfficeProbes, TheWaitHookTurnsWhileTheProgramRuns) {
  // While it writes nothing, and after it has closed its output but not yet ended.
  for (const char* script : {"sleep 0.5", "exec >&- 2>&-; sleep 0.5"}) {
    int turns = 0;
    ProgramRun run = RunProgram({"sh", "-c", script}, 10s, {}, [&] { ++turns; });
    EXPECT_TRUE(run.finished) << script;
    EXPECT_GE(turns, 5) << script;
  }
}

// The quick failure gets a grace of an hour: waiting it out would be a hang, not a slow pass.
TEST(OfficeProbes, AStartedViewerIsLeftRunningAndAQuickFailureIsAnswered) {
  test::TempDir dir;
  const fs::path pid_file = dir.path() / "pid";
  int turns = 0;
  ProgramRun viewer = StartProgram(
      {"sh", "-c", "echo $$ > '" + pid_file.string() + "'; echo noise >&2; exec sleep 300"}, 300ms,
      [&] { ++turns; });
  EXPECT_TRUE(viewer.started);
  EXPECT_FALSE(viewer.finished);
  EXPECT_GT(turns, 0);
  std::ifstream in(pid_file);
  pid_t pid = 0;
  in >> pid;
  ASSERT_GT(pid, 0);
  EXPECT_EQ(::kill(pid, 0), 0);  // still there
  ::kill(pid, SIGTERM);

  ProgramRun failed = StartProgram({"sh", "-c", "echo 'no method' >&2; exit 3"}, 1h);
  EXPECT_TRUE(failed.finished);
  EXPECT_EQ(failed.exit_code, 3);
  EXPECT_EQ(failed.error_output, "no method\n");
  EXPECT_FALSE(StartProgram({"ryvale-no-such-program"}, 1s).started);
}

// A program still running at the end of its grace is heard of when it ends, with its exit code
// and what it said, also when a program it started holds its output open; one that ended within
// the grace is answered at once and never heard of again.
TEST(OfficeProbes, AProgramLeftRunningIsHeardOfWhenItEnds) {
  test::TempDir dir;
  const fs::path go = dir.path() / "go", child = dir.path() / "child";
  std::mutex mutex;
  std::condition_variable heard;
  std::vector<ProgramRun> ends;
  auto ended = [&](const ProgramRun& run) {
    std::lock_guard lock(mutex);
    ends.push_back(run);
    heard.notify_all();
  };
  const ProgramRun quick = StartProgram({"sh", "-c", "exit 4"}, 1h, {}, ended);
  EXPECT_TRUE(quick.finished);
  EXPECT_EQ(quick.exit_code, 4);

  const ProgramRun late = StartProgram(
      {"sh", "-c",
       "while [ ! -e '" + go.string() + "' ]; do sleep 0.05; done\nsleep 300 & echo $! > '" +
           child.string() + "'\necho 'no method' >&2; exit 3"},
      100ms, {}, ended);
  EXPECT_TRUE(late.started);
  EXPECT_FALSE(late.finished);
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(ends.empty());
  }
  std::ofstream(go) << "go";
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(heard.wait_for(lock, 120s, [&] { return !ends.empty(); }));
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].finished);
    EXPECT_EQ(ends[0].exit_code, 3);
    EXPECT_EQ(ends[0].error_output, "no method\n");
  }
  pid_t held = 0;
  std::ifstream(child) >> held;
  if (held > 0) ::kill(held, SIGKILL);
}

class OfficeProbesWithFakeSoffice : public ::testing::Test {
 protected:
  void TearDown() override { probes::SetSofficeForTesting(""); }
  std::string Script(const char* name, const std::string& body) {
    fs::path p = dir_.path() / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  }
  test::TempDir dir_;
  test::ScriptedPrompter prompter_;
};

TEST_F(OfficeProbesWithFakeSoffice, AMissingOrHangingProgramGivesNoVersionAndNoHang) {
  ProgramRun missing = RunProgram({"ryvale-no-such-program"}, 5s);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(probes::LibreOfficeVersion("ryvale-no-such-program"), "");
  EXPECT_EQ(probes::LibreOfficeVersion((dir_.path() / "soffice").string()), "");

  // It prints a version but never ends, and leaves a child holding its output open.
  // Held for an hour: a probe that waited for it would be a hang, not a slow pass.
  std::string hanging =
      Script("soffice-hangs", "echo 'LibreOffice 7.4.7.2'\nsleep 3600 &\nexec sleep 3600");
  EXPECT_EQ(probes::LibreOfficeVersion(hanging, 300ms), "");
}

TEST_F(OfficeProbesWithFakeSoffice, ChecksPassOrShowTheirMessage) {
  struct Case {
    const char* output;
    bool passes;
  } cases[] = {
      {"LibreOffice 7.4.7.2 40(Build:2)", true},
      {"LibreOffice 3.2.1 OOO320m19", false},
      {"", false},
  };
  for (const Case& c : cases) {
    probes::SetSofficeForTesting(Script("soffice", std::string("echo '") + c.output + "'"));
    prompter_.messages.clear();
    EXPECT_EQ(Mod0200::CheckWord(), c.passes) << c.output;
    EXPECT_EQ(Mod0200::CheckExcel(), c.passes) << c.output;
    if (c.passes) {
      EXPECT_TRUE(prompter_.messages.empty());
      EXPECT_EQ(Mod0190::WordVersion(), "7.4.7.2");
    } else {
      ASSERT_EQ(prompter_.messages.size(), 2u);
      EXPECT_EQ(prompter_.messages[0].text, probes::kOfficeMissingMessage);
      EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
      EXPECT_EQ(prompter_.messages[0].title, "");  // the application's title
    }
  }
  probes::SetSofficeForTesting((dir_.path() / "not-installed").string());
  prompter_.messages.clear();
  EXPECT_FALSE(Mod0200::CheckWord());
  EXPECT_EQ(prompter_.messages.size(), 1u);

  EXPECT_EQ(Mod0200::AccessVersion(), "");
  EXPECT_FALSE(Mod0200::CheckAccess());
  ASSERT_EQ(prompter_.messages.size(), 2u);
  EXPECT_EQ(prompter_.messages[1].text, "Access2000以上がインストールされていません");
}

// Every print asks whether LibreOffice is there. LibreOffice is asked once per run, and the
// answer learnt ahead costs the command nothing.
TEST_F(OfficeProbesWithFakeSoffice, LibreOfficeIsAskedOncePerRunAndAheadOfTheCommands) {
  const fs::path runs = dir_.path() / "runs";
  const std::string soffice = Script(
      "soffice", "echo run >> '" + runs.string() + "'\nsleep 0.3\necho 'LibreOffice 7.4.7.2'");
  auto asked = [&] {
    std::ifstream in(runs);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  };
  probes::SetSofficeForTesting(soffice);
  for (int click = 0; click < 3; ++click) {
    EXPECT_TRUE(Mod0200::CheckWord());
    EXPECT_TRUE(Mod0200::CheckExcel());
  }
  EXPECT_EQ(Mod0190::WordVersion(), "7.4.7.2");
  EXPECT_EQ(asked(), 1);

  probes::SetSofficeForTesting(soffice);  // a new run
  probes::LearnLibreOfficeVersionAhead();
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (asked() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(1s);  // its answer is in
  for (int click = 0; click < 3; ++click) EXPECT_TRUE(Mod0200::CheckWord());
  EXPECT_EQ(asked(), 2);
  EXPECT_TRUE(prompter_.messages.empty());
}

}  // namespace
}  // namespace ryvale
