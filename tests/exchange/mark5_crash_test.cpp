// A MARK5 import or entry output killed at any point leaves nothing half-written: a child process
// runs it and kills itself at the n-th progress report (or just before the commit, or once the run
// returned); the parent then looks at the competition file or the output file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/kill_fixture.h"
#include "exchange/mark5_fixture.h"
#include "exchange/mark5_output.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;

class Mark5CrashTest : public test::KillTest {};

TEST_F(Mark5CrashTest, AKilledImportIsWhollyBeforeOrAfter) {
  const test::Mark5Export files = test::SampleExport();
  const std::vector<std::string> before = Dump();
  db_.Close();
  const fs::path base = dir_.path() / "meet.qrl";
  const fs::path work = dir_.path() / "work.qrl";
  const Import import = [&](Database& db, ImportHooks& hooks) {
    return Mark5Import(db).Data_Import(test::SourceOf(files), hooks);
  };
  std::vector<std::string> after;
  int reports = 0;
  ASSERT_TRUE(WholeImport(base, work, import, after, reports));
  ASSERT_NE(after, before);
  ASSERT_GT(reports, 10);
  Kills kills;
  KillEverywhere(base, work, import, before, after, reports, kills);
  EXPECT_EQ(kills.left_after, 1);  // only the kill once the run returned
}

TEST_F(Mark5CrashTest, AKilledOutputLeavesTheEarlierFileWhole) {
  ASSERT_TRUE(Mark5Import(db_).Data_Import(test::SourceOf(test::SampleExport())));
  const fs::path target = dir_.path() / "entries.txt";
  const std::string earlier = "an earlier file\r\n";
  std::ofstream(target, std::ios::binary) << earlier;
  int reports = 0;
  {
    test::KillAt count;
    ProgressPanel panel;
    panel.SetDisplay(&count);
    ASSERT_TRUE(Mark5Output(db_, &panel).OutputMark5EntryMain(dir_.path() / "whole.txt"));
    reports = count.seen;
  }
  const std::string whole = test::ReadBytes(dir_.path() / "whole.txt");
  ASSERT_GT(reports, 2);
  db_.Close();
  for (int n = 1; n <= reports + 1; ++n) {
    std::ofstream(target, std::ios::binary) << earlier;
    ASSERT_TRUE(KilledRun(n,
                          [&](ProgressPanel& panel) {
                            Database db(file());
                            Mark5Output(db, &panel).OutputMark5EntryMain(target);
                          }))
        << "report " << n;
    const std::string found = test::ReadBytes(target);
    if (n <= reports) {
      EXPECT_EQ(found, earlier) << "killed at report " << n;
    } else {
      EXPECT_EQ(found, whole);
    }
  }
}

}  // namespace
}  // namespace ryvale::exchange
