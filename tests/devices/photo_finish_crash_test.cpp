// A heat received from the photo-finish device, one of its runners keeping a disqualification,
// killed at random moments: the file opens through the program's own open, and the heat holds one
// arrival whole, the places of the others running on without a hole behind the disqualified runner.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/program_open.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/schema.h"
#include "devices/frame_parser.h"
#include "devices/photo_finish.h"
#include "support/kill_midway.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::devices {
namespace {

namespace fs = std::filesystem;

constexpr int kLanes = 8;
constexpr int kDisqualifiedLane = 3;

ReceivedBlock Block(const std::string& frames) {
  LineFrameParser p;
  p.Feed(frames);
  ReceivedBlock b;
  EXPECT_TRUE(p.TakeBlock(b));
  return b;
}

// The heat as the device sends it, the lanes crossing the line in `lanes` order.
std::string Arrival(const std::vector<int>& lanes) {
  std::string frames = "S\n";
  for (size_t i = 0; i < lanes.size(); ++i) {
    frames += "R," + std::to_string(i + 1) + "," + std::to_string(lanes[i]) + ",,10." +
              std::to_string(10 + i) + "\n";
  }
  return frames + "E," + std::to_string(lanes.size()) + "\n";
}

// The lanes of the runners without a status by their places, or where the places have a hole.
std::string PlacedLanes(Database& db) {
  Statement st = db.Prepare(
      "SELECT [着順], [レーン] FROM [マスタ_トラック記録] WHERE [種目ID] = 1 AND [ラウンド] = 0"
      " AND [失格棄権] IS NULL AND [着順] IS NOT NULL ORDER BY [着順]");
  std::string lanes;
  int expected_place = 1;
  while (st.Step()) {
    if (st.Int64(0) != expected_place++) return "hole before place " + std::to_string(st.Int64(0));
    lanes += std::to_string(st.Int64(1));
  }
  return lanes;
}

TEST(PhotoFinishCrashTest, AHeatReceivedWithAKeptDisqualificationIsWholeThroughEveryKill) {
  Mod0070::ResetForTesting();
  test::ScriptedPrompter prompter;
  test::TempDir dir;
  const fs::path file = dir.path() / "meet.qrl";
  schema::CreateTemplateFile(file);
  {
    Database db(file);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [風計測], [組数0], [レーン数0], [ラウンド呼称0]) VALUES (1, 1, '男子', '100m', 0, 0, 0,"
        " 1, ?, '予選')",
        kLanes);
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 1, 0, 0, 1, kLanes));
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + [レーン], [参考記録] = '出場'"
        " WHERE [種目ID] = 1");
    db.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [失格棄権] = '失格' WHERE [種目ID] = 1"
        " AND [画面表示順] = 1",
        kDisqualifiedLane);
  }
  const std::vector<int> forward = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<int> backward = {8, 7, 6, 5, 4, 3, 2, 1};
  const auto without_disqualified = [](std::vector<int> lanes) {
    std::string out;
    for (int lane : lanes) {
      if (lane != kDisqualifiedLane) out += std::to_string(lane);
    }
    return out;
  };
  const std::string as_forward = without_disqualified(forward);
  const std::string as_backward = without_disqualified(backward);

  // The device sends the heat again and again, its runners crossing in one order, then the other.
  const auto receive = [&](Database& db, PhotoFinishLink& link, int turn) {
    db.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '0' WHERE [種目ID] = 1");
    link.ctlSlitVideo1_DataGet(Block(Arrival(turn % 2 == 0 ? forward : backward)));
  };
  const auto work = [&](const std::function<void()>& ready) {
    Database db(file);
    PhotoFinishLink link(db);
    ready();
    for (int turn = 0;; ++turn) receive(db, link, turn);
  };
  // Two turns here, once: the kills fall within the time they take, and the heat is placed.
  const auto start = std::chrono::steady_clock::now();
  {
    Database db(file);
    PhotoFinishLink link(db);
    for (int turn = 0; turn < 2; ++turn) receive(db, link, turn);
    ASSERT_EQ(PlacedLanes(db), as_backward);
  }
  const auto two_turns = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();

  std::mt19937 rng(20261215);  // the same kill moments on every run
  std::uniform_int_distribution<int> moment(1, static_cast<int>(two_turns) + 1);
  test::ProgramChecks checks;
  int as_sent_forward = 0, as_sent_backward = 0;
  const int kills = test::KillCount(8);
  for (int kill = 1; kill <= kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    ASSERT_TRUE(test::KilledMidway(std::chrono::milliseconds(moment(rng)), work));
    ASSERT_EQ(checks.Open(file), std::vector<std::string>{});
    EXPECT_EQ(test::NamesBeside(dir.path(), {"meet.qrl"}), std::vector<std::string>{});
    Database db(file);
    const std::string placed = PlacedLanes(db);
    EXPECT_TRUE(placed == as_forward || placed == as_backward) << placed;
    as_sent_forward += placed == as_forward;
    as_sent_backward += placed == as_backward;
    EXPECT_EQ(db.QueryText("SELECT [失格棄権] FROM [マスタ_トラック記録] WHERE [種目ID] = 1 AND"
                           " [レーン] = ?",
                           kDisqualifiedLane),
              "失格");
  }
  std::cout << "[ crash    ] " << as_sent_forward << " kills left the heat as sent forward, "
            << as_sent_backward << " as sent backward\n";
  Mod0070::ResetForTesting();
}

}  // namespace
}  // namespace ryvale::devices
