// The event dialog's change and its settle are one transaction: a process saving the 100m's
// qualification and 番組編成対象部門 again and again through 種目設定's OK, killed with SIGKILL
// at random moments, leaves a file that opens through the program's own open with every round
// settled (settling it again changes nothing) and the event's settings and the codes they give
// from one save. RYVALE_KILLS=40 makes a longer run.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/program_open.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/schema.h"
#include "programme/heat_building.h"
#include "setup/event_dialog_model.h"
#include "support/agreeing_prompter.h"
#include "support/kill_midway.h"
#include "support/temp_dir.h"
#include "views/round_settle.h"

namespace ryvale {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kEvent = 1;
constexpr int kHeats = 6;
constexpr int kLanes = 8;
constexpr uint32_t kRandomStart = 20261217;  // the same kill moments on every run


// The rows of every track round, all columns, in [ID] order.
std::vector<std::string> Rows(Database& db) {
  std::vector<std::string> out;
  Statement st = db.Prepare("SELECT * FROM [マスタ_トラック記録] ORDER BY [ID]");
  while (st.Step()) {
    std::string row;
    for (int c = 0; c < st.ColumnCount(); ++c) row += st.Text(c) + "|";
    out.push_back(row);
  }
  return out;
}

class EventDialogKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_schema_ = SchemaVersion;
    SchemaVersion = schema::kCurrentSchemaDate;
    schema::CreateTemplateFile(path_);
    Database db(path_);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [タイム表示],"
        " [組数0], [レーン数0], [組数2], [レーン数2], [ラウンド呼称0], [ラウンド呼称2], [通過着0],"
        " [通過プラス0], [番編対象部門]) VALUES (?, 1, '男子', '100m', 0, 0, ?, ?, 1, ?, '予選',"
        " '決勝', 2, 2, '一般')",
        kEvent, kHeats, kLanes, kLanes);
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", kEvent);
    ASSERT_TRUE(Mod0120::Entry_Add0(db, kEvent, 0, 0, kHeats, kLanes));
    ASSERT_TRUE(Mod0120::Entry_Add0(db, kEvent, 2, 0, 1, kLanes));
    Transaction tx(db);
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = [組] * 100 + [レーン],"
        " [競技者名] = '選手' || ([組] * 100 + [レーン]),"
        " [集計部門] = IIF([レーン] % 3 = 0, '高校', '一般') WHERE [ラウンド] = 0");
    db.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順],"
        " [記録] = 1000 + [画面表示順] * 10 + [組] WHERE [ラウンド] = 0");
    tx.Commit();
    ASSERT_EQ(Mod4000::Banhen(db, kEvent, 0, ""), 2);
  }
  void TearDown() override {
    SchemaVersion = saved_schema_;
    Mod0070::ResetForTesting();
  }

  test::TempDir dir_;
  fs::path path_ = dir_.path() / "meet.qrl";
  std::string saved_schema_;
};

TEST_F(EventDialogKillTest, EveryKillLeavesTheRoundsSettled) {
  // Each turn: 通過プラス and 番組編成対象部門 changed in 種目設定 and OK pressed, which settles
  // the heats and tells who now goes on into the final.
  const auto work = [&](const std::function<void()>& ready) {
    test::AgreeingPrompter agreeing;
    SetPrompter(&agreeing);
    Database db(path_);
    ready();
    for (int turn = 0;; ++turn) {
      setup::EventDialogModel m(db, kEvent, SchemaVersion, std::chrono::year{2024});
      if (!m.Form_Load()) continue;
      m.form().txtPlus[0] = turn % 2 == 0 ? "0" : "2";
      m.form().txtBanhen = turn % 4 < 2 ? "高校" : "一般";
      m.cmdOK_Click();
    }
  };
  std::mt19937 rng(kRandomStart);
  std::uniform_int_distribution<int> moment(20, 400);
  test::ProgramChecks checks;
  const int kills = test::KillCount(20);
  for (int kill = 1; kill <= kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    ASSERT_TRUE(test::KilledMidway(std::chrono::milliseconds(moment(rng)), work));
    ASSERT_EQ(checks.Open(path_), std::vector<std::string>{});
    Database db(path_);
    const std::vector<std::string> stored = Rows(db);
    Transaction tx(db);
    for (int16_t r = 0; r < 3; ++r) views::SettleRound(db, kEvent, r);
    EXPECT_EQ(Rows(db), stored) << "a round left unsettled";
    tx.Rollback();
  }
}

}  // namespace
}  // namespace ryvale
