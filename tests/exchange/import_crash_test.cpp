// An import killed at any point leaves the competition file wholly as before or wholly as after
// the run: a child process imports and kills itself at the n-th progress report, just before the
// commit, or just after the run returned; the parent then opens the file, as the next user would.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/csv_import.h"
#include "exchange/import_fixture.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kLines = {
    "一般男子,男,100m,1,1,0,101,山田 太郎,やまだ たろう,3,ABC高,えーびーしー,岡山,",
    "一般男子,男,100m,1,2,0,102,鈴木 一郎,,2,,,広島,",
    "一般男子,男,4×100mR,1,5,0,201,走者A,,1,XYZ高,えっくすわい,岡山,",
    "一般男子,男,走幅跳,,1,0,301,跳一,,,ABC,,岡山,",
};

// Kills the process at the n-th report of the progress panel.
struct KillAt : ProgressDisplay {
  int n = 0;
  int seen = 0;
  void ProgressChanged() override {
    if (++seen == n) ::raise(SIGKILL);
  }
  void PaintNow() override {}
};

class ImportCrashTest : public test::ImportTest {};

TEST_F(ImportCrashTest, AKilledImportIsWhollyBeforeOrAfter) {
  const std::string bytes = test::Sjis(kLines);
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID]) VALUES "
      "('一般男子', '100m', 1, 0)");
  const std::vector<std::string> before = Dump();
  db_.Close();
  const fs::path base = dir_.path() / "meet.qrl";
  const fs::path work = dir_.path() / "work.qrl";

  // The state after a whole run, and the number of reports it makes.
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
    ASSERT_TRUE(CsvImport(db).Data_Import(bytes, hooks));
    after = DumpOf(db);
    reports = count.seen;
  }
  ASSERT_NE(after, before);
  ASSERT_GT(reports, 5);

  int killed_before = 0, killed_after = 0;
  // n = reports + 1: just before the commit; n = reports + 2: once the run has returned.
  for (int n = 1; n <= reports + 2; ++n) {
    fs::copy_file(base, work, fs::copy_options::overwrite_existing);
    fs::remove(dir_.path() / "work.qrl-journal");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Database db(work);
      KillAt kill;
      kill.n = n;
      ProgressPanel panel;
      panel.SetDisplay(&kill);
      ImportHooks hooks;
      hooks.progress = &panel;
      if (n == reports + 1) hooks.before_commit = [] { ::raise(SIGKILL); };
      CsvImport imp(db);
      imp.Data_Import(bytes, hooks);
      ::raise(SIGKILL);  // with the connection still open
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "report " << n;
    Database db(work);  // rolls back what the killed run left in its journal
    const std::vector<std::string> found = DumpOf(db);
    if (found == before) {
      ++killed_before;
    } else {
      EXPECT_EQ(found, after) << "killed at report " << n;
      ++killed_after;
    }
  }
  EXPECT_GT(killed_before, 0);
  EXPECT_EQ(killed_after, 1);  // only the kill after the run
}

}  // namespace
}  // namespace ryvale::exchange
