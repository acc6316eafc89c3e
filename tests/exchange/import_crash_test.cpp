// An import killed at any point leaves the competition file wholly as before or wholly as after
// the run: a child process imports and kills itself at the n-th progress report, just before the
// commit, or just after the run returned; the parent then opens the file, as the next user would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "exchange/csv_import.h"
#include "exchange/kill_fixture.h"
#include "support/kill_midway.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kLines = {
    "一般男子,男,100m,1,1,0,101,山田 太郎,やまだ たろう,3,ABC高,えーびーしー,岡山,",
    "一般男子,男,100m,1,2,0,102,鈴木 一郎,,2,,,広島,",
    "一般男子,男,4×100mR,1,5,0,201,走者A,,1,XYZ高,えっくすわい,岡山,",
    "一般男子,男,走幅跳,,1,0,301,跳一,,,ABC,,岡山,",
};

class ImportCrashTest : public test::KillTest {};

TEST_F(ImportCrashTest, AKilledImportIsWhollyBeforeOrAfter) {
  const std::string bytes = test::Sjis(kLines);
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID]) VALUES "
      "('一般男子', '100m', 1, 0)");
  const std::vector<std::string> before = Dump();
  db_.Close();
  const fs::path base = dir_.path() / "meet.qrl";
  const fs::path work = dir_.path() / "work.qrl";
  const Import import = [&](Database& db, ImportHooks& hooks) {
    return CsvImport(db).Data_Import(bytes, hooks);
  };

  // The state after a whole run, and the number of reports it makes.
  std::vector<std::string> after;
  int reports = 0;
  ASSERT_TRUE(WholeImport(base, work, import, after, reports));
  ASSERT_NE(after, before);
  ASSERT_GT(reports, 5);

  Kills kills;
  KillEverywhere(base, work, import, before, after, reports, kills);
  EXPECT_GT(kills.left_before, 0);
  EXPECT_EQ(kills.left_after, 1);  // only the kill after the run
}

// An entry import of a few thousand lines killed at random moments, as on a record office's bad
// day: every file the kills leave opens through the program's own open without a word, leaves
// nothing beside it (no journal, no temporary file) and holds the import wholly or not at all.
// RYVALE_KILLS=40 makes a longer run.
TEST_F(ImportCrashTest, AnImportKilledAtRandomMomentsOpensAsBeforeOrAfterIt) {
  // Eight lanes of 99 heats in each of 26 events.
  constexpr int kEvents = 26, kPerEvent = 99 * 8, kRunners = kEvents * kPerEvent;
  std::vector<std::string> lines;
  for (int i = 0; i < kRunners; ++i) {
    const int in_event = i % kPerEvent;
    lines.push_back("部門" + std::to_string(i / kPerEvent) + ",男,100m," +
                    std::to_string(in_event / 8 + 1) + "," + std::to_string(in_event % 8 + 1) +
                    ",0," + std::to_string(10000 + i) + ",選手 " + std::to_string(i) + ",,3,所属" +
                    std::to_string(i % 50) + ",,岡山,");
  }
  const std::string bytes = test::Sjis(lines);
  for (int e = 0; e < kEvents; ++e) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID]) VALUES "
        "(?, '100m', ?, 0)",
        "部門" + std::to_string(e), e + 1);
  }
  const std::vector<std::string> before = Dump();
  db_.Close();
  const fs::path folder = dir_.path() / "meets";
  fs::create_directories(folder);
  const fs::path base = file();
  const fs::path work = folder / "meet.qrl";
  const fs::path journal = work.string() + "-journal";

  std::vector<std::string> after;
  const auto start = std::chrono::steady_clock::now();
  {
    fs::copy_file(base, work);
    Database db(work);
    ASSERT_TRUE(CsvImport(db).Data_Import(bytes));
    ASSERT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [競技者名] IS NOT NULL"),
              kRunners);
    after = DumpOf(db);
  }
  const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
  ASSERT_NE(after, before);

  const int kills = test::KillCount(8);
  std::mt19937 rng(20261215);  // the same kill moments on every run
  std::uniform_int_distribution<int> moment(1, static_cast<int>(whole + whole / 5 + 1));
  test::ProgramChecks checks;
  int journals = 0, as_before = 0, as_after = 0;
  for (int kill = 1; kill <= kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    fs::copy_file(base, work, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(test::KilledMidway(std::chrono::milliseconds(moment(rng)), [&](const auto& ready) {
      try {
        Database db(work);
        ready();
        CsvImport(db).Data_Import(bytes);
      } catch (...) {
      }
      for (;;) ::pause();
    }));
    journals += fs::exists(journal);
    EXPECT_EQ(checks.Open(work), std::vector<std::string>{});
    EXPECT_EQ(test::NamesBeside(folder, {"meet.qrl"}), std::vector<std::string>{});
    Database db(work);
    const std::vector<std::string> found = DumpOf(db);
    if (found == before) {
      ++as_before;
    } else {
      EXPECT_TRUE(found == after) << "half an import";
      ++as_after;
    }
  }
  std::cout << "[ crash    ] " << kills << " kills of a " << kRunners << "-line import (" << whole
            << " ms): " << journals << " left a journal, " << as_before << " opened as before it, "
            << as_after << " as after it\n";
}

}  // namespace
}  // namespace ryvale::exchange
