#pragma once
// Runs killed at any point, for the tests that such a run leaves nothing half-written: a child
// process runs the work and kills itself at the n-th progress report (or at its end); for an
// import, the round of kills at every report, just before the commit and once the run returned,
// each on a fresh copy of the competition that the parent then opens as the next user would:
// through the program's own open, and as the source of データベース再構築.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/program_open.h"
#include "core/database.h"
#include "core/progress.h"
#include "exchange/import_fixture.h"
#include "exchange/import_support.h"

namespace ryvale::test {

// Kills the process at the n-th report of the progress panel it shows; counts the reports.
struct KillAt : ProgressDisplay {
  int n = 0;
  int seen = 0;
  void ProgressChanged() override {
    if (++seen == n) ::raise(SIGKILL);
  }
  void PaintNow() override {}
};

class KillTest : public ImportTest {
 protected:
  using Import = std::function<bool(Database&, exchange::ImportHooks&)>;

  // Runs `work` in a child that kills itself at report n, and at its end should it get there
  // (a connection still open); true when the child was killed.
  static bool KilledRun(int n, const std::function<void(ProgressPanel&)>& work) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
      KillAt kill;
      kill.n = n;
      ProgressPanel panel;
      panel.SetDisplay(&kill);
      work(panel);
      ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
  }

  // The import run whole on a fresh copy of `base` at `work`: whether it committed, the file
  // after it and the reports it made.
  static bool WholeImport(const std::filesystem::path& base, const std::filesystem::path& work,
                          const Import& import, std::vector<std::string>& after, int& reports) {
    std::filesystem::copy_file(base, work, std::filesystem::copy_options::overwrite_existing);
    Database db(work);
    KillAt count;
    ProgressPanel panel;
    panel.SetDisplay(&count);
    exchange::ImportHooks hooks;
    hooks.progress = &panel;
    const bool committed = import(db, hooks);
    after = DumpOf(db);
    reports = count.seen;
    return committed;
  }

  // What the kills of an import left: how many left the file as before the run, how many as
  // after the whole run.
  struct Kills {
    int left_before = 0, left_after = 0;
  };

  // The import killed at each of the `reports` of a whole run, then just before its commit and
  // once it returned, each on a fresh copy of `base` at `work`. Every kill leaves a file that the
  // rebuild takes and the program's open opens without a word, leaving nothing beside it, wholly
  // as `before` or wholly as `after`.
  static void KillEverywhere(const std::filesystem::path& base, const std::filesystem::path& work,
                             const Import& import, const std::vector<std::string>& before,
                             const std::vector<std::string>& after, int reports, Kills& kills) {
    namespace fs = std::filesystem;
    ProgramChecks checks;
    TempDir side;
    const fs::path journal = work.string() + "-journal";
    for (int n = 1; n <= reports + 2; ++n) {
      std::filesystem::copy_file(base, work, std::filesystem::copy_options::overwrite_existing);
      std::filesystem::remove(std::filesystem::path(work) += "-journal");
      ASSERT_TRUE(KilledRun(n,
                            [&](ProgressPanel& panel) {
                              Database db(work);
                              exchange::ImportHooks hooks;
                              hooks.progress = &panel;
                              if (n == reports + 1) hooks.before_commit = [] { ::raise(SIGKILL); };
                              import(db, hooks);
                            }))
          << "report " << n;
      const std::vector<std::string> names = NamesBeside(work.parent_path(), {});
      const fs::path copy = side.path() / "copy.qrl";
      fs::remove(copy);
      fs::remove(copy.string() + "-journal");
      fs::copy_file(work, copy);
      if (fs::exists(journal)) fs::copy_file(journal, copy.string() + "-journal");
      const fs::path rebuilt = side.path() / ("rebuilt" + std::to_string(n) + ".qrl");
      EXPECT_EQ(checks.Rebuild(copy, rebuilt), std::vector<std::string>{}) << "report " << n;
      EXPECT_EQ(checks.Open(work), std::vector<std::string>{}) << "report " << n;
      EXPECT_FALSE(fs::exists(journal)) << "report " << n;
      for (const std::string& name : NamesBeside(work.parent_path(), names)) {
        ADD_FAILURE() << name << " appeared beside the file, killed at report " << n;
      }
      Database db(work);
      const std::vector<std::string> found = DumpOf(db);
      if (found == before) {
        ++kills.left_before;
      } else {
        EXPECT_EQ(found, after) << "killed at report " << n;
        ++kills.left_after;
      }
    }
  }
};

}  // namespace ryvale::test
