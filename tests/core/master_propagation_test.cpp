#include "core/master_propagation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ranking_hooks.h"
#include "core/schema.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

using Text = std::optional<std::string>;

constexpr int kMaster = 1;

class PropagationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path();
    db_ = Database(path_, Database::Mode::kCreate);
    db_.ExecScript("PRAGMA synchronous = OFF");  // a scratch file: no need to wait for the disk
    schema::CreateTables(db_);
    schema::FillTemplateRows(db_);
    db_.Execute(
        "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (?, '一般', 1)",
        kMaster);
    db_.Execute(
        "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (2, '別', 2)");
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
  }

  void Competitor(int bib, const std::string& name, int disabled = 0, int master = kMaster) {
    db_.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ],"
        " [学年], [所属], [所属カナ], [都道府県], [無効]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        master, bib, name, name + "カナ", "2", "所属" + std::to_string(bib),
        "ショゾク" + std::to_string(bib), "東京", disabled);
  }
  void Affiliation(const std::string& name, const Text& reading, int disabled = 0) {
    db_.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [所属], [所属カナ], [無効])"
        " VALUES (?, ?, ?, ?)",
        kMaster, name, reading, disabled);
  }
  void Event(int id, int kind, int master) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [使用マスタID]) VALUES (?, ?, '男子', '種目', ?, ?)",
        id, id, kind, master);
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
  }
  // An individual slot holding a copy (or a typed entry) of bib.
  void Slot(int event, int round, int lane, std::optional<int> bib, const Text& name,
            int typed = 0) {
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
        " [競技者名], [所属], [マスタ外]) VALUES (?, ?, 1, ?, ?, ?, ?, ?)",
        event, round, lane, bib, name, name ? Text("古い所属") : Text(), typed);
  }
  void MasterChanged() {
    db_.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = [更新回数] + 1 WHERE [ID] = ?",
                kMaster);
  }
  Text SlotText(const char* table, int event, int lane, const std::string& column) {
    return db_.QueryText("SELECT [" + column + "] FROM " + table +
                             " WHERE [種目ID] = ? AND [レーン] = ? AND [ラウンド] = 0",
                         event, lane);
  }
  Text Name(int event, int lane) {
    return SlotText("[マスタ_エントリー]", event, lane, "競技者名");
  }
  // (master counter at refresh, entry counter, entry counter at refresh) of round 0.
  std::tuple<int64_t, int64_t, int64_t> Round0Counters(int event) {
    Statement st = db_.Prepare(
        "SELECT [競技者マスタ更新回数0], [エントリー更新回数0],"
        " [エントリー競技者更新回数0] FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?");
    st.BindAll(event);
    EXPECT_TRUE(st.Step());
    return {st.Int64(0), st.Int64(1), st.Int64(2)};
  }

  test::TempDir dir_;
  std::filesystem::path path_ = dir_.path() / "meet.qrl";
  std::filesystem::path saved_folder_;
  Database db_;
  test::ScriptedPrompter prompter_;
};

TEST_F(PropagationTest, MasterEditReachesCopiesButNotTypedEntries) {
  Competitor(101, "山田太郎");
  Competitor(102, "鈴木");
  Event(10, 0, kMaster);
  db_.Execute(
      "UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数0] = 7,"
      " [エントリー競技者更新回数0] = 7 WHERE [ID] = 10");
  Slot(10, 0, 1, 101, "山田太郎");
  Slot(10, 0, 2, 102, "手入力", /*typed=*/1);
  Slot(10, 0, 3, std::nullopt, std::nullopt);

  db_.Execute(
      "UPDATE [マスタ_競技者詳細] SET [競技者名] = '山田太朗', [所属] = '新所属' WHERE [ナンバー] "
      "= 101");
  db_.Execute("UPDATE [マスタ_競技者詳細] SET [競技者名] = '鈴木二郎' WHERE [ナンバー] = 102");
  MasterChanged();
  Mod0190::EntryCmptUpdate(db_, 10, 0, kMaster, 0);

  EXPECT_EQ(Name(10, 1), "山田太朗");
  EXPECT_EQ(SlotText("[マスタ_エントリー]", 10, 1, "所属"), "新所属");
  EXPECT_EQ(SlotText("[マスタ_エントリー]", 10, 1, "競技者名カナ"), "山田太郎カナ");
  EXPECT_EQ(SlotText("[マスタ_エントリー]", 10, 1, "都道府県"), "東京");
  EXPECT_EQ(Name(10, 2), "手入力");
  EXPECT_EQ(SlotText("[マスタ_エントリー]", 10, 2, "所属"), "古い所属");
  EXPECT_EQ(Name(10, 3), std::nullopt);
  // The round now reflects master counter 1; its entry counter was not raised, so no other
  // user's entry lock is broken.
  EXPECT_EQ(Round0Counters(10), std::make_tuple(1, 7, 7));
  EXPECT_EQ(db_.QueryInt(
                "SELECT [競技者マスタ更新回数1] FROM [マスタ_実施競技_更新回数] WHERE [ID] = 10"),
            0);
}

TEST_F(PropagationTest, ARoundIsRefreshedOnlyAfterAMasterOrEntryChange) {
  struct Case {
    const char* what;
    bool master_changed, entries_changed, refreshed;
  };
  const Case cases[] = {
      {"nothing changed", false, false, false},
      {"master saved", true, false, true},
      {"round's entries saved", false, true, true},
      {"both", true, true, true},
  };
  int event = 10;
  for (const Case& c : cases) {
    ++event;
    Competitor(event * 10, "本名");
    Event(event, 0, kMaster);
    db_.Execute(
        "UPDATE [マスタ_実施競技_更新回数] SET [競技者マスタ更新回数0] ="
        " (SELECT [更新回数] FROM [マスタ_競技者M名称] WHERE [ID] = ?) WHERE [ID] = ?",
        kMaster, event);
    Slot(event, 0, 1, event * 10, "古い名前");  // out of step, but nothing says so
    if (c.master_changed) MasterChanged();
    if (c.entries_changed) {
      db_.Execute("UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数0] = 3 WHERE [ID] = ?",
                  event);
    }
    Mod0190::EntryCmptUpdate(db_, event, 0, kMaster, 0);
    EXPECT_EQ(Name(event, 1), c.refreshed ? "本名" : "古い名前") << c.what;
    if (c.refreshed) {
      // Current again: a stale copy written now stays until the next change.
      db_.Execute("UPDATE [マスタ_エントリー] SET [競技者名] = 'x' WHERE [種目ID] = ?", event);
      Mod0190::EntryCmptUpdate(db_, event, 0, kMaster, 0);
      EXPECT_EQ(Name(event, 1), "x") << c.what;
    }
  }
}

// The outputs refresh the copies before they read them: an entrant whose master row is disabled
// (his bib given to someone else), belongs to another master or is gone keeps what his entry
// holds, and so does a relay member.
TEST_F(PropagationTest, ABibWithoutAnEnabledMasterRowKeepsItsCopiedColumns) {
  Competitor(101, "無効選手", /*disabled=*/1);
  Competitor(102, "別マスタの選手", 0, /*master=*/2);
  Competitor(103, "旧登録", /*disabled=*/1);
  Competitor(103, "新登録");
  Event(10, 0, kMaster);
  Slot(10, 0, 1, 101, "無効選手");
  Slot(10, 0, 2, 102, "別マスタの選手");
  Slot(10, 0, 3, 104, "削除された選手");
  Slot(10, 0, 4, 103, "旧登録");
  db_.Execute("UPDATE [マスタ_エントリー] SET [学年] = '3', [都道府県] = '岡山'");
  Event(20, 1, kMaster);
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
      " [ナンバー1], [競技者名1], [学年1], [競技者名カナ1], [ナンバー2], [競技者名2])"
      " VALUES (20, 0, 1, 1, 'A', 104, '削除された選手', '2', 'サクジョ', 103, '旧登録')");
  MasterChanged();
  Mod0190::EntryCmptUpdate(db_, 10, 0, kMaster, 0);
  Mod0190::EntryCmptUpdate(db_, 20, 0, kMaster, 1);

  const char* names[] = {"無効選手", "別マスタの選手", "削除された選手"};
  for (int lane = 1; lane <= 3; ++lane) {
    EXPECT_EQ(Name(10, lane), names[lane - 1]) << lane;
    EXPECT_EQ(SlotText("[マスタ_エントリー]", 10, lane, "所属"), "古い所属") << lane;
    EXPECT_EQ(SlotText("[マスタ_エントリー]", 10, lane, "学年"), "3") << lane;
    EXPECT_EQ(SlotText("[マスタ_エントリー]", 10, lane, "都道府県"), "岡山") << lane;
  }
  EXPECT_EQ(db_.QueryInt("SELECT [ナンバー] FROM [マスタ_エントリー] WHERE [レーン] = 1"), 101);
  EXPECT_EQ(Name(10, 4), "新登録");
  auto member = [&](const char* column) { return SlotText("[マスタ_Rエントリー]", 20, 1, column); };
  EXPECT_EQ(member("競技者名1"), "削除された選手");
  EXPECT_EQ(member("学年1"), "2");
  EXPECT_EQ(member("競技者名カナ1"), "サクジョ");
  EXPECT_EQ(member("競技者名2"), "新登録");
}

TEST_F(PropagationTest, TextsCompareWithNullAsEmptyButCaseCounts) {
  Competitor(101, "abc");
  Competitor(102, "def");
  db_.Execute("UPDATE [マスタ_競技者詳細] SET [学年] = NULL");
  Event(10, 0, kMaster);
  for (int lane = 1; lane <= 2; ++lane) {
    int bib = 100 + lane;
    std::string name = lane == 1 ? "abc" : "DEF";
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
        "[競技者名],"
        " [競技者名カナ], [学年], [所属], [所属カナ], [都道府県])"
        " SELECT 10, 0, 1, ?, [ナンバー], ?, [競技者名カナ], '', [所属], [所属カナ], [都道府県]"
        "   FROM [マスタ_競技者詳細] WHERE [ナンバー] = ?",
        lane, name, bib);
  }
  MasterChanged();
  Mod0190::EntryCmptUpdate(db_, 10, 0, kMaster, 0);
  // An empty grade equals the master's missing one: the row is not rewritten.
  EXPECT_EQ(SlotText("[マスタ_エントリー]", 10, 1, "学年"), "");
  // A name differing only in letter case is brought in step.
  EXPECT_EQ(Name(10, 2), "def");
  EXPECT_EQ(SlotText("[マスタ_エントリー]", 10, 2, "学年"), std::nullopt);
}

TEST_F(PropagationTest, RelayRefreshKeepsTypedMembersAndFollowsAffiliationRows) {
  for (int bib = 1; bib <= 8; ++bib) Competitor(bib, "走者" + std::to_string(bib));
  Affiliation("A高校", "エーコウコウ");
  Affiliation("B高校", std::nullopt);
  Affiliation("C高校", "シーコウ", /*disabled=*/1);
  Event(20, 1, kMaster);
  struct Team {
    Text name, reading;
  };
  const Team teams[] = {
      {"A高校", std::nullopt}, {"B高校", "ビーコウ"},        {"C高校 A", "元"},
      {"C高校", std::nullopt}, {std::nullopt, std::nullopt}, {"D高校　B", std::nullopt}};
  int lane = 0;
  for (const Team& t : teams) {
    db_.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
        " [チーム名カナ], [集計所属名]) VALUES (20, 0, 1, ?, ?, ?, 'x')",
        ++lane, t.name, t.reading);
  }
  for (int n = 1; n <= 8; ++n) {
    const std::string m = std::to_string(n);
    bool typed = n == 2 || n == 5;
    db_.Execute("UPDATE [マスタ_Rエントリー] SET [ナンバー" + m + "] = ?, [競技者名" + m +
                    "] = ?,"
                    " [競技者名カナ" +
                    m + "] = 'フルイ', [学年" + m + "] = '9', [マスタ外" + m +
                    "] = ?"
                    " WHERE [レーン] = 1",
                n, typed ? "手入力" : "古い名前", typed ? 1 : 0);
  }
  MasterChanged();
  Mod0190::EntryCmptUpdate(db_, 20, 0, kMaster, 1);

  auto member = [&](const char* stem, int n) {
    return SlotText("[マスタ_Rエントリー]", 20, 1, stem + std::to_string(n));
  };
  for (int n = 1; n <= 8; ++n) {
    bool typed = n == 2 || n == 5;
    EXPECT_EQ(member("競技者名", n), typed ? "手入力" : "走者" + std::to_string(n)) << n;
    EXPECT_EQ(member("学年", n), typed ? "9" : "2") << n;
    EXPECT_EQ(member("競技者名カナ", n), typed ? "フルイ" : "走者" + std::to_string(n) + "カナ")
        << n;
  }
  auto team = [&](int l, const char* column) {
    return SlotText("[マスタ_Rエントリー]", 20, l, column);
  };
  EXPECT_EQ(team(1, "チーム名カナ"), "エーコウコウ");
  EXPECT_EQ(team(2, "チーム名カナ"), "ビーコウ");  // an empty master reading replaces none
  EXPECT_EQ(team(3, "チーム名カナ"), "元");        // no affiliation of that name
  EXPECT_EQ(team(4, "チーム名カナ"), "シーコウ");  // affiliation rows count even when disabled
  const Text affiliations[] = {"A高校", "B高校", "C高校", "C高校", std::nullopt, "D高校"};
  for (int l = 1; l <= 6; ++l) EXPECT_EQ(team(l, "集計所属名"), affiliations[l - 1]) << l;
}

TEST_F(PropagationTest, FieldEventIsRefreshedThroughRound2) {
  Competitor(101, "跳躍選手");
  Event(30, 2, kMaster);
  db_.Execute(
      "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名])"
      " VALUES (30, 1, 101, '古い名前'), (30, 2, 101, '手入力')");
  db_.Execute("UPDATE [マスタ_フィールド] SET [マスタ外] = 1 WHERE [試技順] = 2");
  MasterChanged();
  Mod0190::EntryCmptUpdate(db_, 30, 2, kMaster, 2);
  EXPECT_EQ(db_.QueryText("SELECT [競技者名] FROM [マスタ_フィールド] WHERE [試技順] = 1"),
            "跳躍選手");
  EXPECT_EQ(db_.QueryText("SELECT [所属] FROM [マスタ_フィールド] WHERE [試技順] = 1"), "所属101");
  EXPECT_EQ(db_.QueryText("SELECT [競技者名] FROM [マスタ_フィールド] WHERE [試技順] = 2"),
            "手入力");
  EXPECT_EQ(db_.QueryInt(
                "SELECT [競技者マスタ更新回数2] FROM [マスタ_実施競技_更新回数] WHERE [ID] = 30"),
            1);
}

TEST_F(PropagationTest, EventWithoutMasterIsLeftAloneExceptRelayAffiliationNames) {
  Competitor(101, "本名");
  Event(40, 0, 0);
  Event(41, 1, 0);
  db_.Execute("UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数0] = 5");
  Slot(40, 0, 1, 101, "古い名前");
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名])"
      " VALUES (41, 0, 1, 1, 'E高校 A')");
  Mod0190::EntryCmptUpdate(db_, 40, 0, 0, 0);
  Mod0190::EntryCmptUpdate(db_, 41, 0, 0, 1);
  EXPECT_EQ(Name(40, 1), "古い名前");
  EXPECT_EQ(Round0Counters(40), std::make_tuple(0, 5, 0));
  EXPECT_EQ(SlotText("[マスタ_Rエントリー]", 41, 1, "集計所属名"), "E高校");
}

TEST_F(PropagationTest, FileWithoutMemberReadingsRefreshesTheRestSilently) {
  for (int n = 1; n <= 8; ++n) {
    db_.ExecScript("ALTER TABLE [マスタ_Rエントリー] DROP COLUMN [競技者名カナ" +
                   std::to_string(n) + "]");
  }
  Competitor(1, "走者");
  Event(20, 1, kMaster);
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
      " [ナンバー1], [競技者名1]) VALUES (20, 0, 1, 1, 'A', 1, '古い名前')");
  MasterChanged();
  Mod0190::EntryCmptUpdate(db_, 20, 0, kMaster, 1);
  EXPECT_TRUE(prompter_.error_boxes.empty());
  EXPECT_EQ(SlotText("[マスタ_Rエントリー]", 20, 1, "競技者名1"), "走者");
  EXPECT_EQ(std::get<0>(Round0Counters(20)), 1);
}

TEST_F(PropagationTest, AFailedRefreshLeavesTheRoundDue) {
  Competitor(101, "本名");
  Event(10, 0, kMaster);
  Slot(10, 0, 1, 101, "古い名前");
  MasterChanged();
  db_.ExecScript(
      "CREATE TEMP TRIGGER [拒否] BEFORE UPDATE ON [マスタ_エントリー]"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  prompter_.error_box_answers = {Mod0070::kLeave};
  Mod0190::EntryCmptUpdate(db_, 10, 0, kMaster, 0);
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_NE(prompter_.error_boxes[0].find("Mod0190.EntryCmptUpdate0"), std::string::npos);
  EXPECT_EQ(Name(10, 1), "古い名前");
  EXPECT_EQ(Round0Counters(10), std::make_tuple(0, 0, 0));

  db_.ExecScript("DROP TRIGGER [拒否]");
  Mod0190::EntryCmptUpdate(db_, 10, 0, kMaster, 0);
  EXPECT_EQ(Name(10, 1), "本名");
  EXPECT_EQ(std::get<0>(Round0Counters(10)), 1);
}

TEST_F(PropagationTest, TheRefreshStateIsSharedByEveryUserOfTheFile) {
  Competitor(101, "本名");
  Event(10, 0, kMaster);
  Slot(10, 0, 1, 101, "本名");
  Database other(path_);

  db_.Execute("UPDATE [マスタ_競技者詳細] SET [競技者名] = '改名' WHERE [ナンバー] = 101");
  MasterChanged();
  Mod0190::EntryCmptUpdate(other, 10, 0, kMaster, 0);
  EXPECT_EQ(Name(10, 1), "改名");

  // The first user's program now finds the round current and runs no refresh of its own.
  db_.Execute("UPDATE [マスタ_エントリー] SET [所属] = '触らない' WHERE [レーン] = 1");
  Mod0190::EntryCmptUpdate(db_, 10, 0, kMaster, 0);
  EXPECT_EQ(SlotText("[マスタ_エントリー]", 10, 1, "所属"), "触らない");
}

TEST_F(PropagationTest, SweepRefreshesAndRanksEveryRoundOfEveryEvent) {
  Competitor(101, "本名");
  Event(50, 0, kMaster);
  Event(51, 1, kMaster);
  Event(52, 2, kMaster);
  Event(53, 7, kMaster);
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
      "[競技者名])"
      " VALUES (50, 1, 1, 1, 101, '古い名前'), (50, 9, 1, 1, 101, '古い名前')");
  MasterChanged();

  std::vector<std::string> calls;
  auto saved_all = ranking_hooks::RankAll;
  auto saved_field = ranking_hooks::RankField;
  ranking_hooks::RankAll = [&](Database&, int32_t e, int16_t r) {
    calls.push_back("RankAll " + std::to_string(e) + " " + std::to_string(r));
  };
  ranking_hooks::RankField = [&](Database&, int32_t e) {
    calls.push_back("RankField " + std::to_string(e));
  };
  Mod0190::ReNewEntryRank(db_);
  ranking_hooks::RankAll = saved_all;
  ranking_hooks::RankField = saved_field;

  EXPECT_EQ(calls, (std::vector<std::string>{"RankAll 50 0", "RankAll 50 1", "RankAll 50 2",
                                             "RankAll 51 0", "RankAll 51 1", "RankAll 51 2",
                                             "RankField 52"}));
  EXPECT_EQ(db_.QueryText("SELECT [競技者名] FROM [マスタ_エントリー] WHERE [ラウンド] = 1"),
            "本名");
  // The pool of round 9 is not part of the sweep.
  EXPECT_EQ(db_.QueryText("SELECT [競技者名] FROM [マスタ_エントリー] WHERE [ラウンド] = 9"),
            "古い名前");
  EXPECT_EQ(db_.QueryInt(
                "SELECT [競技者マスタ更新回数2] FROM [マスタ_実施競技_更新回数] WHERE [ID] = 52"),
            1);
}

}  // namespace
}  // namespace ryvale
