// An import killed at any point leaves the competition file wholly as before or wholly as after
// the run: a child process imports and kills itself at the n-th progress report, just before the
// commit, or just after the run returned; the parent then opens the file, as the next user would.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/csv_import.h"
#include "exchange/kill_fixture.h"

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

}  // namespace
}  // namespace ryvale::exchange
