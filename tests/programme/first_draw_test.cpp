// The first draw of an entry list into heats and lanes.

#include "programme/first_draw.h"

#include <gtest/gtest.h>

#include <set>

#include "programme_fixture.h"

namespace ryvale::test {
namespace {

using Mod4000::Shuffle2;

class FirstDrawTest : public ProgrammeTest {
 protected:
  // Round 0 of `heats` x `lanes`; entrants typed into heat 1 from lane 1 on, then heat 2 ...
  int32_t Typed(int heats, int lanes, const std::vector<std::pair<int64_t, std::string>>& marks,
                int kind = 0) {
    EventSetup e;
    e.kind = kind;
    e.heats0 = heats;
    e.lanes0 = lanes;
    const int32_t id = MakeEvent(e);
    int slot = 0;
    for (const auto& [bib, mark] : marks) {
      const int heat = slot / lanes + 1, lane = slot % lanes + 1;
      ++slot;
      if (kind == 0) {
        Run(id, 0, heat, lane, bib, 1000, 1);
        db_.Execute(
            "UPDATE [マスタ_エントリー] SET [参考記録] = ? WHERE [種目ID] = ? AND"
            " [ラウンド] = 0 AND [組] = ? AND [レーン] = ?",
            mark.empty() ? std::optional<std::string>() : mark, id, heat, lane);
      } else {
        db_.Execute(
            "UPDATE [マスタ_Rエントリー] SET [チーム名] = ?, [参考記録] = ?,"
            " [ナンバー2] = ?, [競技者名カナ2] = 'ｶﾅ', [走順2] = 1 WHERE [種目ID] = ? AND"
            " [ラウンド] = 0 AND [組] = ? AND [レーン] = ?",
            "チーム" + std::to_string(bib), mark, bib, id, heat, lane);
      }
    }
    return id;
  }
};

// 11 entrants, bibs 101 to 111, two heats of 8: dealt by bib, the four best marks of each heat
// in the centre lanes. The marks are times: "9.98" is better than "10.01" (not as text), and
// the entrant without a mark goes last.
TEST_F(FirstDrawTest, ElevenEntrantsInTwoHeatsOfEight) {
  const std::vector<std::pair<int64_t, std::string>> marks = {
      {111, "10.90"}, {101, ""},      {102, "10.50"}, {103, "9.98"},
      {104, "10.40"}, {105, "11.10"}, {106, "10.30"}, {107, "10.01"},
      {108, "10.20"}, {109, "10.60"}, {110, "10.10"}};
  for (uint64_t start = 1; start <= 30; ++start) {
    Mod4000::UniformRandom r(start);
    Mod4000::SetRandom(&r);
    const int32_t id = Typed(2, 8, marks);
    Shuffle2(db_, id, 0);
    const auto seat = SeatOf(id, 0);
    ASSERT_EQ(seat.size(), 11u);
    std::set<int> lanes1, lanes2;
    for (int64_t bib = 101; bib <= 111; ++bib) {
      EXPECT_EQ(seat.at(bib).first, bib % 2 == 1 ? 1 : 2) << bib;
      (bib % 2 == 1 ? lanes1 : lanes2).insert(seat.at(bib).second);
    }
    EXPECT_EQ(lanes1, (std::set<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(lanes2, (std::set<int>{3, 4, 5, 6, 7}));
    // Heat 1: 103, 107, 109, 111 hold the centre (105 and the empty 101 are outside);
    // heat 2: 110, 108, 106, 104 (102 is outside).
    for (int64_t bib : {103, 107, 109, 111, 110, 108, 106, 104}) {
      EXPECT_GE(seat.at(bib).second, 3) << bib;
      EXPECT_LE(seat.at(bib).second, 6) << bib;
    }
    EXPECT_EQ(Counter(id, "エントリー更新回数0"), 1);
  }
  Mod4000::SetRandom(&random_);
}

TEST_F(FirstDrawTest, TenLanesTakeTheMarksInOrder) {
  const int32_t id = Typed(
      1, 10,
      {{101, "1:52.30"}, {102, "1.51.90"}, {103, "欠場"}, {104, "１：５０．００"}, {105, ""}});
  Shuffle2(db_, id, 0);
  const auto seat = SeatOf(id, 0);
  EXPECT_EQ(seat.at(104).second, 1);
  EXPECT_EQ(seat.at(102).second, 2);
  EXPECT_EQ(seat.at(101).second, 3);
  EXPECT_EQ(seat.at(103).second, 4);
  EXPECT_EQ(seat.at(105).second, 5);
}

TEST_F(FirstDrawTest, MoreEntrantsThanPlacesWritesNothing) {
  const int32_t id = Typed(1, 3, {{101, ""}, {102, ""}, {103, ""}});
  db_.Execute("UPDATE [マスタ_実施競技] SET [レーン数0] = 2 WHERE [ID] = ?", id);
  const auto before = SeatOf(id, 0);
  Shuffle2(db_, id, 0);
  EXPECT_EQ(SeatOf(id, 0), before);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(Counter(id, "エントリー更新回数0"), 0);
}

TEST_F(FirstDrawTest, NoEntrantClearsTheRoundAndCounts) {
  const int32_t id = Typed(1, 8, {});
  SetResult(id, 0, 1, 2, 1234, 1);
  Shuffle2(db_, id, 0);
  EXPECT_FALSE(
      db_.QueryInt("SELECT 1 FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND"
                   " [記録] IS NOT NULL",
                   id));
  EXPECT_EQ(Counter(id, "エントリー更新回数0"), 1);
}

TEST_F(FirstDrawTest, FieldEventsAreLeftAlone) {
  EventSetup e;
  e.kind = 2;
  const int32_t id = MakeEvent(e);
  const int64_t before = TotalChanges();
  Shuffle2(db_, id, 2);
  EXPECT_EQ(TotalChanges(), before);
}

TEST_F(FirstDrawTest, RelayTeamsTakeTheirMembersAlong) {
  const int32_t id = Typed(2, 8, {{3, "40.00"}, {1, "41.00"}, {2, "39.00"}}, 1);
  Shuffle2(db_, id, 0);
  Statement st = db_.Prepare(
      "SELECT [チーム名], [組], [ナンバー2], [競技者名カナ2], [走順2],"
      " [参考記録] FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND"
      " [ラウンド] = 0 AND [チーム名] IS NOT NULL ORDER BY [チーム名]");
  st.BindAll(id);
  int rows = 0;
  while (st.Step()) {
    ++rows;
    const int64_t bib = st.Int64(2);
    EXPECT_EQ(st.Text(0), "チーム" + std::to_string(bib));
    EXPECT_EQ(st.Int(1), bib == 2 ? 2 : 1);  // dealt by team name: チーム1, チーム2, チーム3
    EXPECT_EQ(st.Text(3), "ｶﾅ");
    EXPECT_EQ(st.Int(4), 1);
  }
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE [ラウンド] = 99"), 0);
}

TEST(MarkSecondsTest, TimesInTheirUsualForms) {
  struct Case {
    const char* mark;
    std::optional<double> seconds;
  };
  const Case cases[] = {{"10.85", 10.85},       {"1:52.34", 112.34},          {"1.52.34", 112.34},
                        {"2:05:30", 7530},      {"１０．８５", 10.85},        {"", std::nullopt},
                        {"欠場", std::nullopt}, {"Attendance", std::nullopt}, {"52", 52}};
  for (const Case& c : cases) {
    const std::optional<double> s = Mod4000::MarkSeconds(c.mark);
    ASSERT_EQ(s.has_value(), c.seconds.has_value()) << c.mark;
    if (s) {
      EXPECT_NEAR(*s, *c.seconds, 1e-9) << c.mark;
    }
  }
}

// The command asks before it redraws a round that holds entrants or results, naming what goes:
// No keeps every heat, lane and result; a round holding nothing is drawn without a word.
TEST_F(FirstDrawTest, TheCommandAsksBeforeARoundWithEntriesOrResultsIsDrawn) {
  struct Case {
    const char* what;
    int kind;
    int entrants;
    int results;           // typed times of heat 1
    const char* question;  // "" asks nothing
  } cases[] = {
      {"relay results", 1, 4, 4,
       "すでにエントリーと記録（4件）が入力されていますが、組とレーンを編成し直し、記録を消去し"
       "ますか？"},
      {"entrants only", 0, 3, 0,
       "すでにエントリーが入力されていますが、組とレーンを編成し直しますか？"},
      {"results only", 0, 0, 2, "すでに記録（2件）が入力されていますが、消去しますか？"},
      {"nothing", 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<int64_t, std::string>> marks;
    for (int i = 0; i < c.entrants; ++i) marks.push_back({101 + i, ""});
    const int32_t id = Typed(2, 8, marks, c.kind);
    db_.Execute("UPDATE [マスタ_トラック記録] SET [記録] = NULL WHERE [種目ID] = ?", id);
    for (int lane = 1; lane <= c.results; ++lane) SetResult(id, 0, 1, lane, 4000 + lane, lane);
    const auto results = [&] {
      return db_
          .QueryInt(
              "SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [記録] IS"
              " NOT NULL",
              id)
          .value_or(-1);
    };
    const std::string table = c.kind == 1 ? "マスタ_Rエントリー" : "マスタ_エントリー";
    const std::string key = c.kind == 1 ? "[チーム名]" : "[ナンバー]";
    const auto placed = [&] {
      std::string out;
      Statement st = db_.Prepare("SELECT [組], [レーン], " + key + " FROM [" + table +
                                 "] WHERE [種目ID] = ? AND [ラウンド] = 0 AND " + key +
                                 " IS NOT NULL ORDER BY [組], [レーン]");
      st.BindAll(id);
      while (st.Step()) out += st.Text(0) + "-" + st.Text(1) + ":" + st.Text(2) + " ";
      return out;
    };
    const std::string before = placed();
    prompter_.messages.clear();
    if (*c.question) {
      prompter_.message_answers = {MsgAnswer::kNo};
      EXPECT_FALSE(Mod4000::FirstDrawCommand(db_, id, 0));
      ASSERT_EQ(prompter_.messages.size(), 1u);
      EXPECT_EQ(prompter_.messages[0].text, c.question);
      EXPECT_EQ(prompter_.messages[0].buttons, MsgButtons::kYesNoDefaultNo);
      EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kExclamation);
      EXPECT_EQ(results(), c.results);
      EXPECT_EQ(placed(), before);
      EXPECT_EQ(Counter(id, "エントリー更新回数0"), 0);
      prompter_.message_answers = {MsgAnswer::kYes};
      prompter_.messages.clear();
    }
    EXPECT_TRUE(Mod4000::FirstDrawCommand(db_, id, 0));
    EXPECT_EQ(prompter_.messages.size(), *c.question ? 1u : 0u);
    EXPECT_EQ(results(), 0);
    EXPECT_EQ(Counter(id, "エントリー更新回数0"), 1);
  }
}

}  // namespace
}  // namespace ryvale::test
