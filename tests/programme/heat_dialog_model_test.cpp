// The heat-building dialog without its window: steps and captions, the rule proposal and the
// build with its questions.

#include "core/round_marks.h"
#include "programme/heat_dialog_model.h"

#include <gtest/gtest.h>

#include <set>

#include "programme/lane_draw.h"
#include "programme_fixture.h"
#include "ranking/checks_fixture.h"

namespace ryvale::test {
namespace {

using Mod4000::HeatDialogEvent;
using Mod4000::LoadHeatDialogEvent;

class HeatDialogTest : public ProgrammeTest {
 protected:
  void SetUp() override {
    ProgrammeTest::SetUp();
    Mod4000::LastLaneRule = 0;
    checks_.answers = {0, 0, 0, 0};
  }
  void TearDown() override {
    Mod4000::LastLaneRule = 0;
    ProgrammeTest::TearDown();
  }
  int32_t Named(EventSetup e, const std::string& n0, const std::string& n2,
                const std::string& event_name = "100m") {
    const int32_t id = MakeEvent(e, std::nullopt, event_name);
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [ラウンド呼称0] = ?, [ラウンド呼称2] = ? WHERE [ID] = ?", n0,
        n2, id);
    return id;
  }
  // Round 0 of one heat with `runners` qualified by place, round 1 of one heat of 8.
  int32_t Ready(int runners) {
    EventSetup e;
    e.lanes0 = 8;
    e.place0 = runners;
    e.heats1 = 1;
    e.lanes1 = 8;
    const int32_t id = MakeEvent(e);
    for (int i = 1; i <= runners; ++i) Run(id, 0, 1, i, 100 + i, 1000 + i, i);
    return id;
  }
  Mod4000::HeatBuildOutcome Build(int32_t id, Mod4000::HeatBuildChoice choice) {
    const std::optional<HeatDialogEvent> ev = LoadHeatDialogEvent(db_, id);
    hidden_ = false;
    return Mod4000::BuildNextRound(db_, ev ? &*ev : nullptr, choice, [this] { hidden_ = true; });
  }
  ScriptedCheckDialogs checks_;
  bool hidden_ = false;
};

TEST_F(HeatDialogTest, StepsOfTheEvent) {
  struct Case {
    const char* title;
    EventSetup e;
    std::string n0, n1, n2;
    bool b_final;
    std::string caption0, qualify0, caption1, qualify1;
    bool visible1, qualify_visible1;
  };
  EventSetup heats02{0, 3, 8, 0, 0, 1, 8, 2, 2, 0, 0, ""};
  EventSetup three{0, 3, 8, 2, 8, 1, 8, 2, 2, 3, 1, ""};
  EventSetup b{0, 3, 8, 1, 8, 1, 8, 2, 2, 2, 2, "B決勝"};
  EventSetup b_no_place1 = b;
  b_no_place1.place1 = 0;
  EventSetup b_without_final = b;
  b_without_final.heats2 = 0;
  const Case cases[] = {
      {"rounds 0 and 2", heats02, "予選", "", "決勝", false, "予選→決勝", "3組 2着＋2 → 1組", "",
       "", false, false},
      {"empty names", three, "", "", "", false, "①ラウンド→②ラウンド", "3組 2着＋2 → 2組",
       "②ラウンド→③ラウンド", "2組 3着＋1 → 1組", true, true},
      {"B final", b, "予選", "B決勝", "決勝", true, "予選→決勝+B決勝", "3組 2着+2+2着+2 → 1組+1組",
       "B決勝 から県大会出場者抽出", "", true, false},
      {"B final without places in round 1", b_no_place1, "予選", "B決勝", "決勝", true,
       "予選→決勝+B決勝", "3組 2着+2+2 → 1組+1組", "B決勝 から県大会出場者抽出", "", true, false},
      {"B name without a final", b_without_final, "予選", "B決勝", "", false, "予選→B決勝",
       "3組 2着＋2 → 1組", "", "", false, false},
  };
  for (const Case& c : cases) {
    const int32_t id = Named(c.e, c.n0, c.n2);
    const std::optional<HeatDialogEvent> ev = LoadHeatDialogEvent(db_, id);
    ASSERT_TRUE(ev) << c.title;
    EXPECT_EQ(ev->b_final, c.b_final) << c.title;
    EXPECT_TRUE(ev->steps[0].visible) << c.title;
    EXPECT_EQ(ev->steps[0].caption, c.caption0) << c.title;
    EXPECT_EQ(ev->steps[0].qualify, c.qualify0) << c.title;
    EXPECT_EQ(ev->steps[1].visible, c.visible1) << c.title;
    EXPECT_EQ(ev->steps[1].qualify_visible, c.qualify_visible1) << c.title;
    if (c.visible1) {
      EXPECT_EQ(ev->steps[1].caption, c.caption1) << c.title;
    }
    if (c.qualify_visible1) {
      EXPECT_EQ(ev->steps[1].qualify, c.qualify1) << c.title;
    }
  }
}

TEST_F(HeatDialogTest, RuleProposal) {
  struct Case {
    const char* name;
    int lanes;
    int rule;
  };
  const Case cases[] = {{"100mH", 8, 0},   {"110mH", 8, 0}, {"200m", 8, 1}, {"400m", 8, 2},
                        {"4×100mR", 8, 2}, {"100m", 11, 3}, {"競歩", 8, 0}};
  for (const Case& c : cases) EXPECT_EQ(Mod4000::ChangeCboRule(c.name, c.lanes), c.rule) << c.name;
  Mod4000::LastLaneRule = 3;
  EXPECT_EQ(Mod4000::ChangeCboRule("400m", 8), 3);
}

TEST_F(HeatDialogTest, SingleRoundOrNoStepChosenStops) {
  EventSetup single;
  const int32_t alone = MakeEvent(single);
  Mod4000::HeatBuildChoice choice;
  choice.step = 0;
  EXPECT_FALSE(Build(alone, choice).close);
  const int32_t id = Ready(3);
  choice.step = 1;  // not offered by this event
  EXPECT_FALSE(Build(id, choice).close);
  ASSERT_EQ(prompter_.messages.size(), 2u);
  EXPECT_EQ(prompter_.messages[0].text, "１ラウンドしかないため、自動番組編成はできません");
  EXPECT_EQ(prompter_.messages[1].text, "自動番組編成するラウンドを選択してください");
  EXPECT_FALSE(hidden_);
}

// Entries in the target round (in either entry table) are overwritten only on Yes.
TEST_F(HeatDialogTest, OverwriteQuestion) {
  const int32_t id = Ready(3);
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名])"
      " VALUES (?, 1, 1, 9, 'チーム')",
      id);
  Mod4000::HeatBuildChoice choice;
  choice.step = 0;
  prompter_.message_answers = {MsgAnswer::kNo};
  EXPECT_FALSE(Build(id, choice).close);
  EXPECT_TRUE(Seats(id, 1).empty());
  EXPECT_EQ(Counter(id, "エントリー更新回数1"), 0);
  prompter_.message_answers = {MsgAnswer::kYes};
  const Mod4000::HeatBuildOutcome out = Build(id, choice);
  EXPECT_TRUE(out.close);
  EXPECT_TRUE(hidden_);
  EXPECT_EQ(out.next_round, 1);
  EXPECT_EQ(Seats(id, 1).size(), 3u);
  ASSERT_EQ(prompter_.messages.size(), 2u);
  EXPECT_EQ(prompter_.messages[1].text, "すでにエントリーが入力されていますが、上書きしますか？");
}

// Results already typed into the target round go with the build: the question names them.
TEST_F(HeatDialogTest, OverwriteQuestionNamesResultsOfTheTargetRound) {
  struct Case {
    const char* what;
    bool entrant;
    int results;
    const char* roll_call;  // of the entrant
    const char* question;
  } cases[] = {
      {"entries and results", true, 2, "出場",
       "すでにエントリーと記録（2件）が入力されていますが、上書きしますか？"},
      {"results only", false, 1, nullptr,
       "すでに記録（1件）が入力されていますが、上書きしますか？"},
      {"an entrant called absent", true, 0, "欠場",
       "すでにエントリーが入力されていますが、上書きしますか？\r②ラウンドの欠場の入力も消えます："
       "999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t id = Ready(3);
    if (c.entrant) {
      db_.Execute(
          "UPDATE [マスタ_エントリー] SET [ナンバー] = 999, [参考記録] = ? WHERE [種目ID] = ?"
          " AND [ラウンド] = 1 AND [レーン] = 8",
          c.roll_call ? std::optional<std::string>(c.roll_call) : std::nullopt, id);
    }
    for (int lane = 1; lane <= c.results; ++lane) SetResult(id, 1, 1, lane, 1100 + lane, lane);
    Mod4000::HeatBuildChoice choice;
    choice.step = 0;
    prompter_.messages.clear();
    prompter_.message_answers = {MsgAnswer::kNo};
    EXPECT_FALSE(Build(id, choice).close);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, c.question);
    EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND"
                           " [ラウンド] = 1 AND [記録] IS NOT NULL",
                           id)
                  .value_or(-1),
              c.results);
  }
}

// A build that would place nobody is not run: the dialog says why and stays open, and the next
// round keeps what it holds.
TEST_F(HeatDialogTest, ABuildThatWouldPlaceNobodyIsRefusedWithTheReason) {
  const int32_t id = Ready(3);
  // The entry list carried a ranking group; the event's target group is blank.
  db_.Execute("UPDATE [マスタ_エントリー] SET [集計部門] = '一般' WHERE [種目ID] = ?", id);
  Run(id, 1, 1, 8, 999, std::nullopt, std::nullopt);  // an entry of an earlier build
  Mod4000::HeatBuildChoice choice;
  choice.step = 0;
  const std::map<int64_t, std::pair<int, int>> earlier{{999, {1, 8}}};

  Mod4000::HeatBuildOutcome out = Build(id, choice);
  EXPECT_FALSE(out.close);
  EXPECT_EQ(out.next_round, -1);
  EXPECT_FALSE(hidden_);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "次のラウンドに進む競技者がいません。\n"
            "種目設定の「番組編成対象部門」が空欄のため、集計部門のない競技者だけが進出の対象"
            "ですが、このラウンドの競技者にはみな集計部門（一般）があります。\n"
            "進出を決める集計部門を、種目設定の「番組編成対象部門」に入力してください。");
  EXPECT_EQ(prompter_.messages[0].title, "自動番組編成");
  EXPECT_EQ(SeatOf(id, 1), earlier);
  EXPECT_EQ(Counter(id, "エントリー更新回数1"), 0);

  // No qualification counts: nobody goes on whatever the groups.
  db_.Execute("UPDATE [マスタ_実施競技] SET [番編対象部門] = '一般', [通過着0] = 0 WHERE [ID] = ?",
              id);
  prompter_.messages.clear();
  out = Build(id, choice);
  EXPECT_FALSE(out.close);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "次のラウンドに進む競技者がいないため、自動番組編成を行いませんでした。\n"
            "種目設定の通過人数（着・プラス）と、このラウンドの記録と着順を確かめてください。");
  EXPECT_EQ(SeatOf(id, 1), earlier);

  // With the group named and the counts set, the build runs.
  db_.Execute("UPDATE [マスタ_実施競技] SET [通過着0] = 3 WHERE [ID] = ?", id);
  prompter_.messages.clear();
  prompter_.message_answers = {MsgAnswer::kYes};
  out = Build(id, choice);
  EXPECT_TRUE(out.close);
  EXPECT_EQ(out.next_round, 1);
  EXPECT_EQ(Seats(id, 1).size(), 3u);
}

// Files of earlier versions may hold Null qualification counts in plain INTEGER columns: the
// dialog shows them as 0 and the build finds nobody to place, without an error box.
TEST_F(HeatDialogTest, UnsetQualificationCountsReadAsNone) {
  const int32_t id = Ready(3);
  round_marks::Remove(db_);
  for (const char* column : {"通過着0", "通過プラス0"}) {
    db_.Execute(std::string("ALTER TABLE [マスタ_実施競技] DROP COLUMN [") + column + "]");
    db_.Execute(std::string("ALTER TABLE [マスタ_実施競技] ADD COLUMN [") + column + "] INTEGER");
  }
  const std::optional<HeatDialogEvent> ev = LoadHeatDialogEvent(db_, id);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->steps[0].qualify, "1組 0着＋0 → 1組");
  Mod4000::HeatBuildChoice choice;
  choice.step = 0;
  EXPECT_FALSE(Build(id, choice).close);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_NE(prompter_.messages[0].text.find("通過人数"), std::string::npos);
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// The chosen rule's table draws the lanes when no seed order is typed (an empty one counts as
// none); a rule other than the proposed one is remembered.
TEST_F(HeatDialogTest, RuleOrSeedOrderAndTheRememberedRule) {
  const int32_t id = Ready(3);
  Mod4000::HeatBuildChoice choice;
  choice.step = 0;
  choice.seed_checked = true;
  choice.rule_index = 1;  // TR20.4.4: 6:7:5,...
  prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes, MsgAnswer::kYes};
  ASSERT_EQ(Build(id, choice).next_round, 1);
  std::set<int> lanes;
  for (const Seated& s : Seats(id, 1)) lanes.insert(s.lane);
  EXPECT_EQ(lanes, (std::set<int>{5, 6, 7}));  // the traditional draw keeps to 4, 5 and 6
  EXPECT_EQ(Mod4000::LastLaneRule, 1);

  choice.seed_text = "8,7,6";
  ASSERT_EQ(Build(id, choice).next_round, 1);
  EXPECT_EQ(SeatOf(id, 1),
            (std::map<int64_t, std::pair<int, int>>{{101, {1, 8}}, {102, {1, 7}}, {103, {1, 6}}}));

  choice.seed_text = "8,0,6";
  const Mod4000::HeatBuildOutcome bad = Build(id, choice);
  EXPECT_TRUE(bad.close);
  EXPECT_EQ(bad.next_round, -1);
  EXPECT_EQ(prompter_.messages.back().text, "レーンシード順指定エラーのため、処理を中止しました");
  EXPECT_EQ(SeatOf(id, 1).at(101).second, 8);  // unchanged
}

TEST(HeatDialogStartTest, EventAndRoundOfTheView) {
  EXPECT_EQ(Mod4000::HeatDialogStartFor("C2000012", "K1").sel_id, 12);
  EXPECT_EQ(Mod4000::HeatDialogStartFor("C2000012", "K1").sel_round, 1);
  EXPECT_EQ(Mod4000::HeatDialogStartFor("C4000034", "K9").sel_round, 9);
  EXPECT_EQ(Mod4000::HeatDialogStartFor("C5000034", "K0").sel_id, 0);
  EXPECT_EQ(Mod4000::EntriesNodeKey(12), "C2000012");
  ASSERT_TRUE(Mod4000::FirstDrawTarget("C2000012", "K2"));
  EXPECT_EQ(Mod4000::FirstDrawTarget("C2000012", "K2")->sel_round, 2);
  EXPECT_FALSE(Mod4000::FirstDrawTarget("C2000012", "K9"));  // the pool is never drawn
  EXPECT_FALSE(Mod4000::FirstDrawTarget("C4000012", "K0"));  // results view
  EXPECT_FALSE(Mod4000::FirstDrawTarget("C2000012", ""));
}

}  // namespace
}  // namespace ryvale::test
