// A writer killed with SIGKILL at random moments: the ranking of a whole meet with event saves
// in between, and the compaction. After every kill the file must open through the program's own
// open with nothing left beside it, pass integrity_check and hold every write wholly or not at
// all; the file as the ranking's kill left it is also given to the rebuild.
// RYVALE_KILLS=40 makes a longer run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program_open.h"
#include "core/database.h"
#include "core/error_handling.h"
#include "core/file_open_mark.h"
#include "core/file_utils.h"
#include "core/schema.h"
#include "maintenance/compaction.h"
#include "ranking/overall_ranking.h"
#include "setup/event_save.h"
#include "support/kill_midway.h"
#include "support/large_meet.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

namespace fs = std::filesystem;
using Mod0110::TrackRound;

const int kKills = test::KillCount(12);
constexpr uint32_t kRandomStart = 20261214;  // the same kill moments on every run
constexpr const char* kExcluded = "集計除外部門";

// Runs `work` in a child process until it is killed; returns false when the child ended by
// itself (it failed) instead.
template <typename Work>
bool KillMidway(Work work, std::chrono::milliseconds after) {
  int ready[2];
  if (::pipe(ready) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(ready[0]);
    int code = 0;
    try {
      test::ScriptedPrompter prompter;
      work(ready[1]);
    } catch (...) {
      code = 3;
    }
    ::_exit(code == 0 ? 2 : code);  // the work loops until killed
  }
  ::close(ready[1]);
  char c = 0;
  const bool started = ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  if (started) std::this_thread::sleep_for(after);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void SetExcluded(Database& db, const std::string& group) {
  db.Execute("UPDATE [マスタ_プロパティ] SET [値] = ? WHERE [プロパティ名] = ?", group, kExcluded);
}

void SayStarted(int fd) {
  const char c = 'r';
  (void)!::write(fd, &c, 1);
  ::close(fd);
}

// The ranked columns of each round's rows, in ID order.
using RoundLines = std::map<std::pair<int32_t, int32_t>, std::vector<std::string>>;
RoundLines Ranked(Database& db) {
  Statement st = db.Prepare(
      "SELECT [種目ID], [ラウンド], [ID], IFNULL([総合順位], 'Null'), IFNULL([順位集計部門], "
      "'Null'),"
      "       IFNULL([番組編成着順], 'Null'), IFNULL([次ラウンド進出], 'Null')"
      "  FROM [マスタ_トラック記録] ORDER BY [ID]");
  RoundLines lines;
  while (st.Step()) {
    lines[{st.Int(0), st.Int(1)}].push_back(st.Text(2) + ": " + st.Text(3) + " " + st.Text(4) +
                                            " " + st.Text(5) + " " + st.Text(6));
  }
  return lines;
}

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    schema::CreateTemplateFile(path_);
    Database db(path_);
    test::LargeMeetShape shape;
    shape.events = 30;
    shape.heats = kHeats;
    shape.lanes = kLanes;
    for (const test::MeetRound& r : test::BuildLargeMeet(db, shape)) {
      // The first events are the ones the loop saves; the others it ranks.
      if (r.event_id <= kSavedEvents) {
        if (r.round == 0) saved_.push_back(r.event_id);
      } else {
        ranked_.push_back({r.event_id, r.round});
      }
    }
  }
  void TearDown() override { Mod0070::ResetForTesting(); }

  // The event form of state 0 (the generated heats and lanes) or 1 (one more of each).
  static setup::EventForm SavedForm(int state) {
    setup::EventForm f;
    f.cboBumon = "一般男子";
    f.cboShumoku = "100m";
    const std::string heats = std::to_string(kHeats + state);
    const std::string lanes = std::to_string(kLanes + state);
    f.txtKumi = {heats, heats, heats};
    f.txtLanes = {lanes, lanes, lanes};
    f.txtKosho = {"予選", "準決勝", "決勝"};
    return f;
  }

  static constexpr int kHeats = 3;
  static constexpr int kLanes = 8;
  static constexpr int32_t kSavedEvents = 3;

  test::TempDir dir_;
  fs::path path_ = dir_.path() / "meet.qrl";
  std::vector<int32_t> saved_;
  std::vector<TrackRound> ranked_;
};

TEST_F(CrashTest, RankingAndEventSavesAreWhollyBeforeOrAfterEveryKill) {
  test::ScriptedPrompter prompter;
  RoundLines with_group, without_group;
  {
    Database db(path_);
    for (int32_t id : saved_) {
      setup::EventForm f = SavedForm(0);
      ASSERT_EQ(setup::Shmk_Update(db, id, f, schema::kCurrentSchemaDate, nullptr).status,
                setup::SaveStatus::kSaved);
    }
    Mod0110::RankMeet(db, ranked_);
    with_group = Ranked(db);
    SetExcluded(db, "");
    Mod0110::RankMeet(db, ranked_);
    without_group = Ranked(db);
  }
  int rounds_that_differ = 0;
  for (const TrackRound& r : ranked_) {
    rounds_that_differ += with_group[{r.eventId, r.round}] != without_group[{r.eventId, r.round}];
  }
  ASSERT_GT(rounds_that_differ, 10) << "the loop's rankings must write";

  // Each turn: the excluded group set or cleared, the meet ranked, the saved events grown or
  // shrunk by a heat and a lane; each of these is one transaction.
  auto work = [&](int ready) {
    Database db(path_);
    SayStarted(ready);
    for (int turn = 0;; ++turn) {
      SetExcluded(db, turn % 2 == 0 ? test::kLargeMeetExcludedGroup : "");
      Mod0110::RankMeet(db, ranked_);
      for (int32_t id : saved_) {
        setup::EventForm f = SavedForm((turn + 1) % 2);
        setup::Shmk_Update(db, id, f, schema::kCurrentSchemaDate, nullptr);
      }
    }
  };

  std::mt19937 rng(kRandomStart);
  std::uniform_int_distribution<int> moment(1, 250);
  int hot_journals = 0;
  test::ProgramChecks checks;
  test::TempDir side;
  const fs::path journal = path_.string() + "-journal";
  for (int kill = 1; kill <= kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    ASSERT_TRUE(KillMidway(work, std::chrono::milliseconds(moment(rng))));
    std::error_code ec;
    hot_journals += fs::file_size(journal, ec) > 0 && !ec;

    // The operator's ways back: データベース再構築 of the file as the kill left it (a copy, with
    // its journal), and the program's own open, after which nothing is left beside the file.
    const fs::path copy = side.path() / ("copy" + std::to_string(kill) + ".qrl");
    fs::copy_file(path_, copy);
    if (fs::exists(journal)) fs::copy_file(journal, copy.string() + "-journal");
    EXPECT_EQ(checks.Rebuild(copy, side.path() / ("rebuilt" + std::to_string(kill) + ".qrl")),
              std::vector<std::string>{});
    ASSERT_EQ(checks.Open(path_), std::vector<std::string>{});
    EXPECT_EQ(test::NamesBeside(dir_.path(), {"meet.qrl"}), std::vector<std::string>{});

    Database db(path_);
    ASSERT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");

    // The ranking: each round as ranked with the group excluded or without, all rounds alike
    // (the meet is ranked in one transaction).
    const RoundLines now = Ranked(db);
    int as_with = 0, as_without = 0;
    for (const TrackRound& r : ranked_) {
      const auto& lines = now.at({r.eventId, r.round});
      const bool a = lines == with_group[{r.eventId, r.round}];
      const bool b = lines == without_group[{r.eventId, r.round}];
      EXPECT_TRUE(a || b) << "event " << r.eventId << " round " << r.round << " half-ranked";
      as_with += a && !b;
      as_without += b && !a;
    }
    EXPECT_TRUE(as_with == 0 || as_without == 0) << "the meet's ranking is half-written";

    // Each saved event: its row and every slot row of its three rounds in one state.
    for (int32_t id : saved_) {
      const int64_t heats =
          *db.QueryInt("SELECT [組数0] FROM [マスタ_実施競技] WHERE [ID] = ?", id);
      ASSERT_TRUE(heats == kHeats || heats == kHeats + 1) << heats;
      const int64_t lanes = heats - kHeats + kLanes;
      for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE("event " + std::to_string(id) + " round " + std::to_string(r));
        const std::string n = std::to_string(r);
        EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [ID] = ? AND [組数" +
                                  n + "] = ? AND [レーン数" + n + "] = ?",
                              id, heats, lanes),
                  1);
        const auto count = [&](const char* table) {
          return *db.QueryInt(std::string("SELECT COUNT(*) FROM [") + table +
                                  "] WHERE [種目ID] = ? AND [ラウンド] = ?",
                              id, r);
        };
        EXPECT_EQ(count("マスタ_エントリー"), heats * lanes);
        EXPECT_EQ(count("マスタ_トラック記録"), heats * lanes);
        EXPECT_EQ(count("マスタ_トラック風"), heats);
        EXPECT_EQ(db.QueryInt("SELECT LENGTH([状況]) FROM [マスタ_写真判定状況]"
                              " WHERE [種目ID] = ? AND [ラウンド] = ?",
                              id, r),
                  heats);
        // The generated entrants are never touched by the growing and shrinking.
        EXPECT_EQ(*db.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = ?"
                               " AND [ラウンド] = ? AND [競技者名] IS NOT NULL",
                               id, r),
                  kHeats * kLanes);
      }
    }
  }
  std::cout << "[ crash    ] " << hot_journals << " of " << kKills
            << " kills left a journal to roll back\n";
}

TEST_F(CrashTest, TheCompactedFileKeepsItsNameThroughEveryKill) {
  test::ScriptedPrompter prompter;
  int64_t results = 0;
  {
    Database db(path_);
    results = *db.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録]");
  }
  auto work = [&](int ready) {
    SayStarted(ready);
    for (;;) maintenance::DatabaseCompress(path_);
  };

  std::mt19937 rng(kRandomStart + 1);
  std::uniform_int_distribution<int> moment(1, 120);
  int inside = 0;
  test::ProgramChecks checks;
  for (int kill = 1; kill <= kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    ASSERT_TRUE(KillMidway(work, std::chrono::milliseconds(moment(rng))));
    ASSERT_TRUE(fs::exists(path_));
    {
      Database db(path_, Database::Mode::kReadOnly);
      ASSERT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
      EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録]"), results);
    }
    // A kill inside a compaction leaves its files behind; the program's next open removes them
    // all.
    const std::vector<std::string> left = test::NamesBeside(dir_.path(), {"meet.qrl"});
    inside += !left.empty();
    ASSERT_EQ(checks.Open(path_), std::vector<std::string>{});
    const std::vector<std::string> after = test::NamesBeside(dir_.path(), {"meet.qrl"});
    EXPECT_TRUE(after.empty()) << testing::PrintToString(after) << " of "
                               << testing::PrintToString(left);
  }
  std::cout << "[ crash    ] " << inside << " of " << kKills << " kills fell inside a compaction\n";
}

// The files handed to other programs (settings, scoreboard, photo-finish event file) are replaced
// whole: whenever the writer dies, the file holds one version entirely.
TEST(CrashFileTest, AReplacedFileHoldsOneWholeVersionThroughEveryKill) {
  test::TempDir dir;
  const fs::path target = dir.path() / "000012_0_01.re";
  const std::string a(3 << 20, 'a');
  const std::string b = std::string(2 << 20, 'b') + "\r\n";
  ASSERT_EQ(ReplaceFileWhole(target, a), 0);
  auto work = [&](int ready) {
    SayStarted(ready);
    for (int i = 0;; ++i) {
      if (ReplaceFileWhole(target, i % 2 ? a : b) != 0) throw std::runtime_error("write");
    }
  };
  std::mt19937 rng(kRandomStart + 2);
  std::uniform_int_distribution<int> moment(1, 60);
  for (int kill = 1; kill <= kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    ASSERT_TRUE(KillMidway(work, std::chrono::milliseconds(moment(rng))));
    std::ifstream in(target, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string got = bytes.str();
    EXPECT_TRUE(got == a || got == b) << got.size() << " bytes";
  }
}

}  // namespace
}  // namespace ryvale
