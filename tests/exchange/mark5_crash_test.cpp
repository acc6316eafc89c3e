// A MARK5 import or entry output killed at any point leaves nothing half-written: a child process
// runs it and kills itself at the n-th progress report (or just before the commit, or once the run
// returned); the parent then looks at the competition file or the output file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/mark5_fixture.h"
#include "exchange/mark5_output.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;

struct KillAt : ProgressDisplay {
  int n = 0;
  int seen = 0;
  void ProgressChanged() override {
    if (++seen == n) ::raise(SIGKILL);
  }
  void PaintNow() override {}
};

// Runs `work` in a child that kills itself at report n; true when the child was killed.
bool KilledRun(int n, const std::function<void(ProgressPanel&, KillAt&)>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    KillAt kill;
    kill.n = n;
    ProgressPanel panel;
    panel.SetDisplay(&kill);
    work(panel, kill);
    ::raise(SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status);
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class Mark5CrashTest : public test::ImportTest {};

TEST_F(Mark5CrashTest, AKilledImportIsWhollyBeforeOrAfter) {
  const test::Mark5Export files = test::SampleExport();
  const std::vector<std::string> before = Dump();
  db_.Close();
  const fs::path base = dir_.path() / "meet.qrl";
  const fs::path work = dir_.path() / "work.qrl";
  fs::copy_file(base, work, fs::copy_options::overwrite_existing);
  std::vector<std::string> after;
  int reports = 0;
  {
    Database db(work);
    KillAt count;
    ProgressPanel panel;
    panel.SetDisplay(&count);
    ImportHooks hooks;
    hooks.progress = &panel;
    ASSERT_TRUE(Mark5Import(db).Data_Import(test::SourceOf(files), hooks));
    after = DumpOf(db);
    reports = count.seen;
  }
  ASSERT_NE(after, before);
  ASSERT_GT(reports, 10);
  int killed_after = 0;
  for (int n = 1; n <= reports + 2; ++n) {
    fs::copy_file(base, work, fs::copy_options::overwrite_existing);
    fs::remove(dir_.path() / "work.qrl-journal");
    ASSERT_TRUE(KilledRun(n,
                          [&](ProgressPanel& panel, KillAt&) {
                            Database db(work);
                            ImportHooks hooks;
                            hooks.progress = &panel;
                            if (n == reports + 1) hooks.before_commit = [] { ::raise(SIGKILL); };
                            Mark5Import(db).Data_Import(test::SourceOf(files), hooks);
                          }))
        << "report " << n;
    Database db(work);  // rolls back what the killed run left in its journal
    const std::vector<std::string> found = DumpOf(db);
    if (found != before) {
      EXPECT_EQ(found, after) << "killed at report " << n;
      ++killed_after;
    }
  }
  EXPECT_EQ(killed_after, 1);  // only the kill once the run returned
}

TEST_F(Mark5CrashTest, AKilledOutputLeavesTheEarlierFileWhole) {
  ASSERT_TRUE(Mark5Import(db_).Data_Import(test::SourceOf(test::SampleExport())));
  const fs::path target = dir_.path() / "entries.txt";
  const std::string earlier = "an earlier file\r\n";
  std::ofstream(target, std::ios::binary) << earlier;
  int reports = 0;
  {
    KillAt count;
    ProgressPanel panel;
    panel.SetDisplay(&count);
    ASSERT_TRUE(Mark5Output(db_, &panel).OutputMark5EntryMain(dir_.path() / "whole.txt"));
    reports = count.seen;
  }
  const std::string whole = ReadBytes(dir_.path() / "whole.txt");
  ASSERT_GT(reports, 2);
  db_.Close();
  for (int n = 1; n <= reports + 1; ++n) {
    std::ofstream(target, std::ios::binary) << earlier;
    ASSERT_TRUE(KilledRun(n,
                          [&](ProgressPanel& panel, KillAt&) {
                            Database db(file());
                            Mark5Output(db, &panel).OutputMark5EntryMain(target);
                          }))
        << "report " << n;
    const std::string found = ReadBytes(target);
    if (n <= reports) {
      EXPECT_EQ(found, earlier) << "killed at report " << n;
    } else {
      EXPECT_EQ(found, whole);
    }
  }
}

}  // namespace
}  // namespace ryvale::exchange
