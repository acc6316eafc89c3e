// A run of the six federation files killed at any point leaves every file whole: those written
// before the kill as the run writes them, the one being written and those after it as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/selection_helpers.h"
#include "exchange/federation_output.h"
#include "exchange/federation_output_fixture.h"
#include "exchange/kill_fixture.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;

class FederationCrashTest : public test::KillTest {};

std::string FileName(int kind) { return "24330123" + FederationFileSuffix(kind); }

// The six files into `folder`, as the dialog runs them.
void RunAll(Database& db, ProgressPanel* panel, const fs::path& folder) {
  FederationOutput run(db, panel);
  run.GetNewRecString();
  run.GetMstProperty();
  for (int kind = 1; kind <= 6; ++kind) {
    run.OutputCSV_00Main(kind, folder, FileName(kind), kind <= 2 ? 1 : 0, "");
  }
}

TEST_F(FederationCrashTest, AKilledRunLeavesEveryFileWhole) {
  test::BuildFederationMeet(db_);
  Mod3030::SelectAllEvents(db_);
  const fs::path whole = dir_.path() / "whole";
  const fs::path target = dir_.path() / "target";
  fs::create_directories(whole);
  fs::create_directories(target);
  int reports = 0;
  {
    test::KillAt count;
    ProgressPanel panel;
    panel.SetDisplay(&count);
    RunAll(db_, &panel, whole);
    reports = count.seen;
  }
  std::vector<std::string> written(7), earlier(7);
  for (int kind = 1; kind <= 6; ++kind) {
    written[kind] = test::ReadBytes(whole / FileName(kind));
    earlier[kind] = "an earlier file " + std::to_string(kind) + "\r\n";
    ASSERT_GT(written[kind].size(), earlier[kind].size()) << kind;
  }
  ASSERT_GT(reports, 6);
  db_.Close();
  std::set<int> done_counts;
  for (int n = 1; n <= reports + 1; ++n) {
    for (int kind = 1; kind <= 6; ++kind) {
      std::ofstream(target / FileName(kind), std::ios::binary) << earlier[kind];
    }
    ASSERT_TRUE(KilledRun(n,
                          [&](ProgressPanel& panel) {
                            Database db(file());
                            RunAll(db, &panel, target);
                          }))
        << "report " << n;
    // The files of the kinds before the kill are the new ones, the rest the earlier ones.
    int done = 0;
    for (int kind = 1; kind <= 6; ++kind) {
      const std::string found = test::ReadBytes(target / FileName(kind));
      if (found == written[kind]) {
        EXPECT_EQ(done, kind - 1) << "killed at report " << n << ": kind " << kind
                                  << " written after an earlier kind was not";
        ++done;
      } else {
        EXPECT_EQ(found, earlier[kind]) << "killed at report " << n << ", kind " << kind;
      }
    }
    if (n > reports) {
      EXPECT_EQ(done, 6);
    }
    done_counts.insert(done);
  }
  // The kills fell between files as well as inside them.
  EXPECT_GE(done_counts.size(), 4u);
}

}  // namespace
}  // namespace ryvale::exchange
