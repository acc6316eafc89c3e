// Next-round heat building: serpentine heats, the traditional draw, seed orders, B finals,
// relay runners and the counters.

#include "programme/heat_building.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "core/update_counters.h"
#include "printed_round.h"
#include "programme/lane_draw.h"
#include "programme_fixture.h"
#include "support/scripted_prompter.h"

namespace ryvale::test {
namespace {

using Mod4000::Banhen;
using Mod4000::Seat;
using Mod4000::TraditionalSeats;

TEST(SerpentineTest, ThreeHeatsGoOutAndBack) {
  std::vector<int> heats;
  for (int n = 0; n < 7; ++n) heats.push_back(Mod4000::SerpentineHeat(n, 3));
  EXPECT_EQ(heats, (std::vector<int>{1, 2, 3, 3, 2, 1, 1}));
  std::vector<int> eight, nine;
  for (int t = 0; t < 8; ++t) eight.push_back(Mod4000::CentreOutLane(t, 8));
  for (int t = 0; t < 9; ++t) nine.push_back(Mod4000::CentreOutLane(t, 9));
  EXPECT_EQ(eight, (std::vector<int>{5, 4, 6, 3, 7, 2, 8, 1}));
  EXPECT_EQ(nine, (std::vector<int>{5, 6, 4, 7, 3, 8, 2, 9, 1}));
}

class TraditionalDrawTest : public ::testing::Test {
 protected:
  // The lanes each seed of one full heat of `lanes` lanes took over many random starts.
  std::vector<std::set<int>> LanesBySeed(int heats, int lanes, int qualifiers) {
    std::vector<std::set<int>> by_seed(static_cast<size_t>(qualifiers));
    for (uint64_t start = 1; start <= 200; ++start) {
      Mod4000::UniformRandom r(start);
      Mod4000::RandomSource* previous = Mod4000::SetRandom(&r);
      int32_t forced = 0;
      const std::vector<Seat> seats =
          TraditionalSeats(heats, lanes, qualifiers, qualifiers, forced);
      Mod4000::SetRandom(previous);
      EXPECT_EQ(forced, 0);
      std::set<std::pair<int, int>> taken;
      for (int n = 0; n < qualifiers; ++n) {
        EXPECT_EQ(seats[n].heat, Mod4000::SerpentineHeat(n, heats));
        EXPECT_TRUE(taken.insert({seats[n].heat, seats[n].lane}).second) << "lane given twice";
        by_seed[n].insert(seats[n].lane);
      }
    }
    return by_seed;
  }
};

std::set<int> Range(int from, int to) {
  std::set<int> s;
  for (int i = from; i <= to; ++i) s.insert(i);
  return s;
}

// The lanes each seed group of a full heat is drawn among, for 1 to 9 lanes.
TEST_F(TraditionalDrawTest, FullHeatsFollowTheLaneTable) {
  struct Case {
    int lanes;
    std::set<int> best4, next, others;
  };
  const Case cases[] = {
      {1, {1}, {}, {}},
      {2, {1, 2}, {}, {}},
      {3, {1, 2, 3}, {}, {}},
      {4, Range(1, 4), {}, {}},
      {5, Range(2, 5), {}, {1}},
      {6, Range(2, 5), {6}, {1}},
      {7, Range(3, 6), {7}, {1, 2}},
      {8, Range(3, 6), {7, 8}, {1, 2}},
      {9, Range(4, 7), {8, 9}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    const std::vector<std::set<int>> by_seed = LanesBySeed(1, c.lanes, c.lanes);
    for (int n = 0; n < c.lanes; ++n) {
      const std::set<int>& expected = n < 4                                     ? c.best4
                                      : n < 4 + static_cast<int>(c.next.size()) ? c.next
                                                                                : c.others;
      EXPECT_EQ(by_seed[n], expected) << c.lanes << " lanes, seed " << n + 1;
    }
  }
}

TEST_F(TraditionalDrawTest, TwoHeatsOfEightWithSixteenQualifiers) {
  const std::vector<std::set<int>> by_seed = LanesBySeed(2, 8, 16);
  for (int n = 0; n < 16; ++n) {
    const std::set<int> expected = n < 8 ? Range(3, 6) : n < 12 ? Range(7, 8) : Range(1, 2);
    EXPECT_EQ(by_seed[n], expected) << "seed " << n + 1;
  }
}

TEST_F(TraditionalDrawTest, TenToSixteenLanesGiveEvenLanesToTheFirstHalf) {
  const std::vector<std::set<int>> by_seed = LanesBySeed(2, 12, 24);
  std::set<int> first_half, second_half;
  for (int n = 0; n < 24; ++n)
    (n / 2 < 6 ? first_half : second_half).insert(by_seed[n].begin(), by_seed[n].end());
  EXPECT_EQ(first_half, (std::set<int>{2, 4, 6, 8, 10, 12}));
  EXPECT_EQ(second_half, (std::set<int>{1, 3, 5, 7, 9, 11}));
}

TEST_F(TraditionalDrawTest, SeventeenLanesAndMoreKeepTheFirstRowsInside) {
  const std::vector<std::set<int>> by_seed = LanesBySeed(1, 18, 18);
  for (int n = 0; n < 12; ++n) EXPECT_LE(*by_seed[n].rbegin(), 12) << "seed " << n + 1;
  for (int n = 12; n < 18; ++n) EXPECT_GE(*by_seed[n].begin(), 13) << "seed " << n + 1;
}

// 13 qualifiers in two heats of 8 lanes: seed 11 falls in heat 2, whose only planned outer lane
// went to seed 10. The draw ends, and the seed takes a lane left in its heat.
TEST_F(TraditionalDrawTest, AnImpossibleGroupEndsTheDraw) {
  for (uint64_t start = 1; start <= 50; ++start) {
    Mod4000::UniformRandom r(start);
    Mod4000::RandomSource* previous = Mod4000::SetRandom(&r);
    int32_t forced = 0;
    const std::vector<Seat> seats = TraditionalSeats(2, 8, 13, 13, forced);
    Mod4000::SetRandom(previous);
    EXPECT_EQ(forced, 1);
    std::set<std::pair<int, int>> taken;
    for (const Seat& s : seats) {
      EXPECT_GE(s.lane, 1);
      EXPECT_TRUE(taken.insert({s.heat, s.lane}).second);
    }
    EXPECT_EQ(seats[10].heat, 2);
    EXPECT_EQ(seats[10].lane, 2);  // the one lane heat 2 had left
  }
}

// ---- builds on a competition ----------------------------------------------------------------

class BanhenTest : public ProgrammeTest {
 protected:
  // Round 0 of one heat, every runner qualified by place; round 1 as given.
  int32_t OneHeatFeeding(int runners, int heats1, int lanes1, const std::string& name1 = "",
                         std::optional<int> quota = std::nullopt) {
    EventSetup e;
    e.heats0 = 1;
    e.lanes0 = std::max(runners, 1);
    e.heats1 = heats1;
    e.lanes1 = lanes1;
    e.place0 = runners;
    e.round1_name = name1;
    const int32_t id = MakeEvent(e, quota);
    for (int i = 1; i <= runners; ++i) Run(id, 0, 1, i, 100 + i, 1000 + i, i);
    return id;
  }
};

TEST_F(BanhenTest, SeedOrderGivesEveryHeatTheSameLanes) {
  const int32_t id = OneHeatFeeding(24, 3, 8);
  ASSERT_EQ(Banhen(db_, id, 0, "4,5,3,6,2,7,1,8"), 1);
  const auto seat = SeatOf(id, 1);
  ASSERT_EQ(seat.size(), 24u);
  const int order[] = {4, 5, 3, 6, 2, 7, 1, 8};
  for (int n = 0; n < 24; ++n) {
    EXPECT_EQ(seat.at(101 + n), std::make_pair(Mod4000::SerpentineHeat(n, 3), order[n / 3]))
        << "seed " << n + 1;
  }
  EXPECT_EQ(Counter(id, "エントリー更新回数1"), 1);
  EXPECT_EQ(Counter(id, "エントリー更新回数9"), 1);
  EXPECT_EQ(Counter(id, "エントリー更新回数0"), 0);
}

TEST_F(BanhenTest, TraditionalDrawWritesEverySeedIntoItsGroup) {
  const int32_t id = OneHeatFeeding(16, 2, 8);
  ASSERT_EQ(Banhen(db_, id, 0, ""), 1);
  const auto seat = SeatOf(id, 1);
  ASSERT_EQ(seat.size(), 16u);
  for (int n = 0; n < 16; ++n) {
    const auto [heat, lane] = seat.at(101 + n);
    EXPECT_EQ(heat, Mod4000::SerpentineHeat(n, 2));
    const std::set<int> group = n < 8 ? Range(3, 6) : n < 12 ? Range(7, 8) : Range(1, 2);
    EXPECT_TRUE(group.count(lane)) << "seed " << n + 1 << " lane " << lane;
  }
}

// Thirteen qualifiers for two heats of 8: once looped for ever.
TEST_F(BanhenTest, ThirteenQualifiersDoNotHang) {
  const int32_t id = OneHeatFeeding(13, 2, 8);
  ASSERT_EQ(Banhen(db_, id, 0, ""), 1);
  EXPECT_EQ(Seats(id, 1).size(), 13u);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_NE(prompter_.messages[0].text.find("1 人"), std::string::npos);
}

// A seed order that leaves a seed without a lane, names a lane twice or one the round lacks is
// refused before anything is cleared.
TEST_F(BanhenTest, BadSeedOrdersChangeNothing) {
  for (const char* order : {"4,5,3", "4,x,3,6,2", "*:4,5,3,6,2", "4,5,3,6,70000", "4,5,4,3,6",
                            "4,9,5,3,6", "4:5,3:6,2:7,1:1"}) {
    const int32_t id = OneHeatFeeding(5, 1, 8);
    Run(id, 1, 1, 8, 999, std::nullopt, std::nullopt);  // an entry of an earlier build
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー])"
        " VALUES (?, 9, 1, 1, 555)",
        id);
    EXPECT_EQ(Banhen(db_, id, 0, order), -1) << order;
    EXPECT_EQ(SeatOf(id, 1), (std::map<int64_t, std::pair<int, int>>{{999, {1, 8}}})) << order;
    EXPECT_EQ(Seats(id, 9).size(), 1u) << order;
    EXPECT_EQ(Counter(id, "エントリー更新回数1"), 0) << order;
  }
}

TEST_F(BanhenTest, RuleCaptionDrawsByItsTable) {
  const int32_t id = OneHeatFeeding(5, 1, 8);
  ASSERT_EQ(Banhen(db_, id, 0, Mod4000::kLaneRuleCaptions[0]), 1);
  const auto seat = SeatOf(id, 1);
  for (int n = 0; n < 4; ++n) EXPECT_TRUE(Range(3, 6).count(seat.at(101 + n).second));
  EXPECT_EQ(seat.at(105).second, 7);
}

TEST_F(BanhenTest, NothingQualifiedClearsTheTargetAndStillCounts) {
  const int32_t id = OneHeatFeeding(0, 1, 8);
  Run(id, 1, 1, 4, 999, 1234, 1);
  ASSERT_EQ(Banhen(db_, id, 0, ""), 1);
  EXPECT_TRUE(Seats(id, 1).empty());
  EXPECT_FALSE(
      db_.QueryInt("SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = ?"
                   " AND [ラウンド] = 1 AND [記録] IS NOT NULL",
                   id));
  EXPECT_EQ(Counter(id, "エントリー更新回数1"), 1);
}

TEST_F(BanhenTest, WhatCannotBeBuiltReturnsMinusOne) {
  EventSetup single;
  single.place0 = 8;
  const int32_t alone = MakeEvent(single);
  Run(alone, 0, 1, 1, 101, 1000, 1);
  EXPECT_EQ(Banhen(db_, alone, 0, ""), -1);
  EXPECT_EQ(Banhen(db_, alone, 2, ""), -1);
  EXPECT_EQ(Counter(alone, "エントリー更新回数9"), 0);
}

// A round-1 name with "B" while round 1 has no heats: built as an ordinary event into round 2.
TEST_F(BanhenTest, BNameWithoutRoundOneBuildsTheFinal) {
  EventSetup e;
  e.lanes0 = 8;
  e.place0 = 4;
  e.heats2 = 1;
  e.lanes2 = 8;
  e.round1_name = "B決勝";
  const int32_t id = MakeEvent(e);
  for (int i = 1; i <= 4; ++i) Run(id, 0, 1, i, 100 + i, 1000 + i, i);
  ASSERT_EQ(Banhen(db_, id, 0, "1,2,3,4"), 2);
  EXPECT_EQ(Seats(id, 2).size(), 4u);
  EXPECT_EQ(Counter(id, "エントリー更新回数2"), 1);
}

// Two heats of 8 into a final and a B final of 8: 3 by place and 2 by time, the last time
// place shared by two. 7 go to the final, the 2 tied are drawn for its last lane.
class BFinalTest : public ProgrammeTest {
 protected:
  int32_t Meet(std::optional<int> quota = std::nullopt) {
    EventSetup e;
    e.heats0 = 2;
    e.lanes0 = 8;
    e.heats1 = 1;
    e.lanes1 = 8;
    e.heats2 = 1;
    e.lanes2 = 8;
    e.place0 = 3;
    e.plus0 = 2;
    e.place1 = 0;
    e.plus1 = 6;
    e.round1_name = "B決勝";
    const int32_t id = MakeEvent(e, quota);
    // Heat 1: bibs 101..108, heat 2: 201..208. Places 1-3 go on; 104 is the fastest of the
    // rest, 105 and 204 tie for the last time place.
    const int t1[] = {1000, 1010, 1020, 1030, 1050, 1060, 1070, 1080};
    const int t2[] = {1001, 1011, 1021, 1050, 1055, 1065, 1075, 1085};
    for (int i = 0; i < 8; ++i) {
      Run(id, 0, 1, i + 1, 101 + i, t1[i], i + 1);
      Run(id, 0, 2, i + 1, 201 + i, t2[i], i + 1);
    }
    return id;
  }
};

TEST_F(BFinalTest, FinalAndBFinalFromRoundZero) {
  const int32_t id = Meet();
  ASSERT_EQ(Banhen(db_, id, 0, ""), 2);
  std::set<int64_t> final_bibs;
  for (const Seated& s : Seats(id, 2)) final_bibs.insert(s.bib);
  EXPECT_EQ(final_bibs, (std::set<int64_t>{101, 102, 103, 104, 201, 202, 203}));
  // One tied athlete is stepped past; the other holds the B final's first seed slot, empty.
  const std::vector<Seated> b = Seats(id, 1);
  std::set<int64_t> b_bibs;
  std::set<int> b_lanes;
  for (const Seated& s : b) {
    b_bibs.insert(s.bib);
    b_lanes.insert(s.lane);
  }
  EXPECT_EQ(b_bibs, (std::set<int64_t>{106, 107, 205, 206, 207}));
  // The plan counts the stepped-past row too: seven planned lanes, so 7 and 8 are the outer ones.
  EXPECT_EQ(b_lanes.count(7) + b_lanes.count(8), 2u);
  int centre = 0;
  for (int lane : {3, 4, 5, 6}) centre += static_cast<int>(b_lanes.count(lane));
  EXPECT_EQ(centre, 3);
  // The box names the final's lane left for the two tied and the B final's slot kept for the one
  // who loses the draw: the centre lane nobody took.
  int kept = 0;
  for (int lane : {3, 4, 5, 6}) kept += b_lanes.count(lane) ? 0 : lane;
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "記録が同じため、次のラウンドに進む競技者が決まらないところがあります。抽選で決めて、"
            "空けておいたレーンに入れてください。\n③ラウンド　空きレーン：1組1レーン\n　204 "
            "選手204（陸上部）\n　105 選手105（陸上部）\nB決勝　空きレーン：1組" +
                std::to_string(kept) + "レーン\n　③ラウンドの抽選に外れた競技者");
  EXPECT_EQ(Counter(id, "エントリー更新回数1"), 1);
  EXPECT_EQ(Counter(id, "エントリー更新回数2"), 1);
  EXPECT_EQ(Counter(id, "エントリー更新回数9"), 1);
}

TEST_F(BFinalTest, FromTheBFinalOnlyThePrefectureListIsRebuilt) {
  const int32_t id = Meet(10);
  ASSERT_EQ(Banhen(db_, id, 0, ""), 2);
  // Final entrants: 7. The B final is run with times in lane order.
  const auto b_before = Seats(id, 1);
  int place = 0;
  for (const Seated& s : b_before) SetResult(id, 1, 1, s.lane, 1100 + s.lane, ++place);
  EXPECT_EQ(Banhen(db_, id, 1, ""), 9);
  EXPECT_EQ(Seats(id, 1).size(), b_before.size());
  // Places after the final's 7 entrants, within the quota of 10: three.
  Statement st = db_.Prepare(
      "SELECT [順位], [レーン] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = 9"
      " ORDER BY [レーン]");
  st.BindAll(id);
  std::vector<std::pair<int, int>> rows;
  while (st.Step()) rows.push_back({st.Int(0), st.Int(1)});
  EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{8, 1}, {9, 2}, {10, 3}}));
  EXPECT_EQ(Counter(id, "エントリー更新回数1"), 1);
  EXPECT_EQ(Counter(id, "エントリー更新回数9"), 2);
}

// What a build writes over, asked before it: the rounds it fills, both for a final with a B
// final, none when it rebuilds only the prefecture list. With the final and the B final built
// and run, No keeps both.
TEST_F(BFinalTest, TheAskedBuildNamesTheRoundsItWritesOverAndNoKeepsThem) {
  const int32_t b = Meet();
  EventSetup plain;
  plain.heats1 = 1;
  plain.lanes1 = 8;
  plain.heats2 = 1;
  plain.lanes2 = 8;
  const int32_t three = MakeEvent(plain);
  const struct {
    int32_t id;
    int16_t source;
    std::vector<int16_t> rounds;
  } cases[] = {{b, 0, {2, 1}}, {b, 1, {}}, {three, 0, {1}}, {three, 1, {2}}, {three, 2, {}}};
  for (const auto& c : cases) {
    EXPECT_EQ(Mod4000::RoundsBuilt(db_, c.id, c.source), c.rounds) << c.id << " " << c.source;
  }

  ASSERT_EQ(Banhen(db_, b, 0, ""), 2);
  int place = 0;
  for (const Seated& s : Seats(b, 2)) SetResult(b, 2, 1, s.lane, 1000 + s.lane, ++place);
  const auto final_before = Seats(b, 2);
  const auto b_before = Seats(b, 1);
  ScriptedPrompter prompter;
  prompter.message_answers = {MsgAnswer::kNo};
  EXPECT_EQ(Mod4000::BanhenAsked(db_, b, 0), std::nullopt);
  ASSERT_EQ(prompter.messages.size(), 1u);
  // Each round by its event and name, as the entry file's question names them.
  const std::string held = "エントリーと記録（" + std::to_string(final_before.size()) + "件）";
  EXPECT_EQ(prompter.messages[0].text, "すでに" + held +
                                           "が入力されていますが、上書きしますか？\r一般男子 "
                                           "100m：" +
                                           held + "\r一般男子 100m B決勝：エントリー");
  EXPECT_EQ(Seats(b, 2).size(), final_before.size());
  EXPECT_EQ(Seats(b, 1).size(), b_before.size());
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND"
                         " [ラウンド] = 2 AND [記録] IS NOT NULL",
                         b),
            static_cast<int64_t>(final_before.size()));
  EXPECT_EQ(Counter(b, "エントリー更新回数2"), 1);
  prompter.message_answers = {MsgAnswer::kYes};
  EXPECT_EQ(Mod4000::BanhenAsked(db_, b, 0), 2);
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND"
                         " [ラウンド] = 2 AND [記録] IS NOT NULL",
                         b),
            0);
}

// A team goes on with every member it holds, each in his place, and no running order: teams
// change runners between rounds, and a heat may have had none typed. Readings go with the
// members where the file keeps them.
TEST_F(BanhenTest, RelayTeamsGoOnWithEveryMember) {
  struct Case {
    const char* title;
    int members;
    std::vector<int> legs;  // of members 1, 2 ...; 0 none
  } cases[] = {
      {"legs run by members 3, 5, 1 and 2, member 4 a reserve", 5, {3, 4, 1, 0, 2}},
      {"no running order typed in the heat", 4, {}},
      {"six members, the reserves 5 and 6 with legs typed", 6, {0, 0, 1, 2, 3, 4}},
  };
  for (const char* schema : {"2010/01/01", "2007/01/02"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.title) + " " + schema);
      SchemaVersion = schema;
      EventSetup e;
      e.kind = 1;
      e.place0 = 1;
      e.heats1 = 1;
      e.lanes1 = 8;
      const int32_t id = MakeEvent(e);
      db_.Execute(
          "UPDATE [マスタ_Rエントリー] SET [チーム名] = '北高', [チーム名カナ] = 'ｷﾀｺｳ',"
          " [都道府県] = '東京' WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = 1 AND [レーン] = "
          "4",
          id);
      for (int m = 1; m <= c.members; ++m) {
        const std::string d = std::to_string(m);
        const int leg = m <= static_cast<int>(c.legs.size()) ? c.legs[m - 1] : 0;
        const DbValue order = leg > 0 ? DbValue(int64_t{leg}) : DbValue(kNull);
        db_.Execute("UPDATE [マスタ_Rエントリー] SET [ナンバー" + d + "] = ?, [競技者名" + d +
                        "] = ?, [競技者名カナ" + d + "] = ?, [学年" + d + "] = ?, [マスタ外" + d +
                        "] = ?, [走順" + d +
                        "] = ? WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = 1 AND [レーン] = 4",
                    400 + m, "走者" + d, "ｿｳｼｬ" + d, d, m % 2, order, id);
      }
      SetResult(id, 0, 1, 4, 4000, 1);
      ASSERT_EQ(Banhen(db_, id, 0, "4"), 1);
      Statement st = db_.Prepare(
          "SELECT * FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = 1 AND [組] = 1"
          " AND [レーン] = 4");
      st.BindAll(id);
      ASSERT_TRUE(st.Step());
      EXPECT_EQ(st.Text("チーム名"), "北高");
      EXPECT_EQ(st.Text("チーム名カナ"), "ｷﾀｺｳ");
      EXPECT_EQ(st.Text("都道府県"), "東京");
      for (int m = 1; m <= 8; ++m) {
        const std::string d = std::to_string(m);
        const bool held = m <= c.members;
        EXPECT_EQ(st.OptInt64("ナンバー" + d),
                  held ? std::optional<int64_t>(400 + m) : std::nullopt)
            << m;
        EXPECT_EQ(st.OptText("競技者名" + d),
                  held ? std::optional<std::string>("走者" + d) : std::nullopt)
            << m;
        EXPECT_EQ(st.OptText("競技者名カナ" + d), held && SchemaVersion == std::string("2010/01/01")
                                                      ? std::optional<std::string>("ｿｳｼｬ" + d)
                                                      : std::nullopt)
            << m;
        EXPECT_EQ(st.OptText("学年" + d), held ? std::optional<std::string>(d) : std::nullopt) << m;
        EXPECT_EQ(st.Int("マスタ外" + d), held ? m % 2 : 0) << m;
        EXPECT_TRUE(st.IsNull("走順" + d)) << m;
      }
      st.Reset();
      // The final's start list prints every member of the team.
      if (SchemaVersion == std::string("2010/01/01")) {
        std::set<int64_t> printed, held;
        for (const Word& w : PrintedStartList(db_, id, 1, dir_.path(), CaseName(c.title))) {
          if (IsBib(w)) printed.insert(std::stoll(w.text));
        }
        for (int m = 1; m <= c.members; ++m) held.insert(400 + m);
        EXPECT_EQ(printed, held);
      }
      db_.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = ?", id);
    }
  }
}

}  // namespace
}  // namespace ryvale::test

namespace ryvale::test {
namespace {

// A failure while the new heats are written leaves the round, the list and the counters as they
// were: the build is one transaction.
TEST_F(BanhenTest, AFailedWriteKeepsTheOldRound) {
  const int32_t id = OneHeatFeeding(4, 1, 8);
  Run(id, 1, 1, 8, 999, std::nullopt, std::nullopt);
  db_.ExecScript(
      "CREATE TEMP TRIGGER [壊れた枠] BEFORE UPDATE ON [マスタ_エントリー]"
      " WHEN NEW.[ラウンド] = 1 AND NEW.[ナンバー] = 103 BEGIN SELECT RAISE(ABORT, '書けません'); "
      "END");
  prompter_.error_box_answers = {Mod0070::kLeave};
  EXPECT_EQ(Banhen(db_, id, 0, "4,5,3,6"), -1);
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(SeatOf(id, 1), (std::map<int64_t, std::pair<int, int>>{{999, {1, 8}}}));
  EXPECT_EQ(Counter(id, "エントリー更新回数1"), 0);
  EXPECT_FALSE(db_.InTransaction());
}

// Another user's view of the rebuilt round notices the build through the raised counter.
TEST_F(BanhenTest, AnotherUsersLockOnTheRebuiltRoundFails) {
  const int32_t id = OneHeatFeeding(4, 1, 8);
  Database other(dir_.path() / "meet.qrl");
  Mod0130::Lock lock;
  char key[16];
  std::snprintf(key, sizeof key, "C2%06d", id);
  ASSERT_TRUE(Mod0130::Lock_Set(other, key, Mod0130::kEventCounterTable,
                                Mod0130::EntryCounterColumn(1), lock));
  ASSERT_EQ(Banhen(db_, id, 0, ""), 1);
  EXPECT_EQ(Mod0130::Lock_Check(other, lock), Mod0130::kLockChanged);
}

}  // namespace
}  // namespace ryvale::test
