// A ranking output or a matching killed at any point leaves nothing half-written: a child process
// runs it and kills itself at the n-th progress report (the output) or at the n-th step of the
// database engine (the matching); the parent then looks at the output file or the competition.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/selection_helpers.h"
#include "exchange/import_fixture.h"
#include "exchange/ranking_fixture.h"
#include "exchange/ranking_matching.h"
#include "exchange/ranking_output.h"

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

// Runs `work` in a child that ends by killing itself; true when the child was killed.
bool KilledRun(const std::function<void()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    work();
    ::raise(SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class RankingCrashTest : public test::ImportTest {
 protected:
  // Six events of eight entrants, the first three from a master whose copies are out of date.
  void Meet() {
    AddMaster(5, {{101, "一 一郎"}, {102, "二 二郎"}});
    db_.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = 3 WHERE [ID] = 5");
    for (int e = 1; e <= 6; ++e) {
      const int64_t id =
          test::AddEvent(db_, e, "一般男子", ("E" + std::to_string(e)).c_str(), nullptr, 0, true, 0,
                         {"予選", "05/03"}, {}, {}, e <= 3 ? 5 : 0);
      for (int lane = 1; lane <= 8; ++lane) {
        test::AddRunner(db_, id, 0,
                        {1, lane, 100 + lane, ("選手 " + std::to_string(lane)).c_str(), nullptr,
                         "2", "南高", "岡山", 1000 + 10 * lane, nullptr, lane, lane});
      }
      test::AddWind(db_, id, 0, 1, 12);
    }
  }
};

TEST_F(RankingCrashTest, AKilledOutputLeavesTheEarlierFileWhole) {
  Meet();
  const fs::path database = dir_.path() / "RANK.mdb";
  test::WriteJetFile(database, {test::ImportTable({"種目", "氏名1", "記録", "風"})});
  const fs::path csv = RankingCsvPath(database);
  const std::string earlier = "earlier\r\n";
  int reports = 0;
  std::string whole;
  {
    // The counting run works on a copy, so that every killed run starts from the same file.
    const fs::path copy = dir_.path() / "copy.qrl";
    fs::copy_file(file(), copy);
    Database db(copy);
    KillAt count;
    ProgressPanel panel;
    panel.SetDisplay(&count);
    RankingOutput out(db, &panel);
    SelectedEvents = {0};
    ASSERT_TRUE(out.OutputRanking(database).written);
    reports = count.seen;
    whole = ReadBytes(csv);
  }
  ASSERT_GT(reports, 20);
  ASSERT_NE(whole.find(cp932::Encode("一 一郎")), std::string::npos);  // refreshed copies
  db_.Close();
  int written = 0;
  for (int n = 1; n <= reports + 1; ++n) {
    std::ofstream(csv, std::ios::binary | std::ios::trunc) << earlier;
    ASSERT_TRUE(KilledRun([&] {
      Database db(file());
      KillAt kill;
      kill.n = n;
      ProgressPanel panel;
      panel.SetDisplay(&kill);
      RankingOutput out(db, &panel);
      SelectedEvents = {0};
      out.OutputRanking(database);
    })) << "report "
        << n;
    const std::string found = ReadBytes(csv);
    if (found != earlier) {
      EXPECT_EQ(found, whole) << "killed at report " << n;
      ++written;
    }
    Database db(file());
    EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
  }
  EXPECT_EQ(written, 1);  // only the run that returned
}

TEST_F(RankingCrashTest, AKilledMatchingIsWhollyBeforeOrAfter) {
  Meet();
  db_.Execute("UPDATE [マスタ_エントリー] SET [参考記録] = '出場'");
  std::vector<std::string> names;
  for (int lane = 1; lane <= 8; ++lane) names.push_back("選手" + std::to_string(lane));
  std::vector<test::MarkRow> marks;
  for (int lane = 1; lane <= 8; ++lane) {
    marks.push_back({"100m", "一般", names[lane - 1].c_str(), test::JetValue(int64_t{990 + lane})});
  }
  const fs::path database = dir_.path() / "RANK.mdb";
  test::WriteJetFile(database, {test::MarkTable("Tbl_記録", marks),
                                test::MarkTable("Tbl_記録_過去", {}), test::SubstitutionTable({})});
  const int32_t event = static_cast<int32_t>(
      db_.QueryInt("SELECT [ID] FROM [マスタ_実施競技] WHERE [種目名] = 'E4'").value());
  const std::vector<std::string> before = Dump();
  db_.Close();
  const fs::path base = dir_.path() / "base.qrl";
  const fs::path work = dir_.path() / "work.qrl";
  fs::copy_file(file(), base);

  // The engine's steps of a whole run, counted every few virtual-machine instructions: a run
  // short enough to count fewer than forty leaves too few points to kill it at.
  constexpr int kInstructionsPerStep = 25;
  static int steps = 0;
  static int kill_at = 0;
  auto count_steps = [](void*) -> int {
    if (++steps == kill_at) ::raise(SIGKILL);
    return 0;
  };
  std::vector<std::string> after;
  {
    fs::copy_file(base, work, fs::copy_options::overwrite_existing);
    Database db(work);
    steps = 0;
    kill_at = -1;
    sqlite3_progress_handler(db.handle(), kInstructionsPerStep, count_steps, nullptr);
    ASSERT_EQ(Matching(db, database, event, 0, "100m", ""), MatchingOutcome::kDone);
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    after = DumpOf(db);
  }
  const int total = steps;
  ASSERT_GT(total, 40);
  ASSERT_NE(after, before);
  std::vector<int> kill_points;
  for (int n = 1; n <= total; n += std::max(1, total / 40)) kill_points.push_back(n);
  kill_points.push_back(total + 1);  // once the run returned
  // The marks of the round and its entry counter.
  auto marks_of = [&](Database& db) {
    std::vector<std::string> out;
    Statement st = db.Prepare(
        "SELECT [参考記録] FROM [マスタ_エントリー] WHERE [種目ID] = ? ORDER BY [レーン]");
    st.BindAll(event);
    while (st.Step()) out.push_back(st.Text(0));
    out.push_back(std::to_string(
        db.QueryInt("SELECT [エントリー更新回数0] FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?",
                    event)
            .value_or(-1)));
    return out;
  };
  std::vector<std::string> untouched(8, "出場");
  untouched.push_back("0");
  int kept = 0;
  for (int n : kill_points) {
    fs::copy_file(base, work, fs::copy_options::overwrite_existing);
    fs::remove(dir_.path() / "work.qrl-journal");
    ASSERT_TRUE(KilledRun([&] {
      Database db(work);
      steps = 0;
      kill_at = n;
      sqlite3_progress_handler(db.handle(), kInstructionsPerStep, count_steps, nullptr);
      Matching(db, database, event, 0, "100m", "");
    })) << "step "
        << n;
    Database db(work);  // rolls back what the killed run left in its journal
    const std::vector<std::string> found = DumpOf(db);
    // The refresh of the entry copies comes first and may stay; the marks and the counter of
    // the round come together or not at all.
    if (found != after) {
      EXPECT_EQ(marks_of(db), untouched) << "killed at step " << n;
    } else {
      EXPECT_EQ(found, after) << "killed at step " << n;
      ++kept;
    }
    EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
  }
  EXPECT_GE(kept, 1);
  EXPECT_LT(kept, static_cast<int>(kill_points.size()));
}

}  // namespace
}  // namespace ryvale::exchange
