#pragma once
// Events with their slots, result rows and counters, runners added by bib, time and place, and
// the built rounds read back: for the heat-building tests.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/entry_slots.h"
#include "programme/random_source.h"
#include "ranking/ranking_fixture.h"

namespace ryvale::test {

struct Seated {
  int heat;
  int lane;
  int64_t bib;
};

class ProgrammeTest : public RankingTest {
 protected:
  void SetUp() override {
    RankingTest::SetUp();
    db_.ExecScript("PRAGMA synchronous = OFF");
    previous_random_ = Mod4000::SetRandom(&random_);
  }
  void TearDown() override {
    Mod4000::SetRandom(previous_random_);
    RankingTest::TearDown();
  }

  // An event with every slot, result row and counter of its rounds.
  int32_t MakeEvent(const EventSetup& e, std::optional<int> quota = std::nullopt,
                    const std::string& name = "100m") {
    const int32_t id = AddEvent(e);
    db_.Execute("UPDATE [マスタ_実施競技] SET [県出場人数] = ?, [種目名] = ? WHERE [ID] = ?", quota,
                name, id);
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    const int heats[3] = {e.heats0, e.heats1, e.heats2};
    const int lanes[3] = {e.lanes0, e.lanes1, e.lanes2};
    for (int16_t r = 0; r < 3; ++r) {
      if (heats[r] * lanes[r] > 0) {
        Mod0120::Entry_Add0(db_, id, r, static_cast<int16_t>(e.kind),
                            static_cast<int16_t>(heats[r]), static_cast<int16_t>(lanes[r]));
      }
    }
    return id;
  }

  // A competitor in a slot and a result at the screen position of the lane.
  void Run(int32_t event, int round, int heat, int lane, int64_t bib, std::optional<int> time,
           std::optional<int> place) {
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = ?, [競技者名] = ?, [所属] = '陸上部'"
        " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] = ?",
        bib, "選手" + std::to_string(bib), event, round, heat, lane);
    SetResult(event, round, heat, lane, time, place);
  }

  void SetResult(int32_t event, int round, int heat, int lane, std::optional<int> time,
                 std::optional<int> place) {
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [記録] = ?, [着順] = ?"
        " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [画面表示順] = ?",
        lane, time, place, event, round, heat, lane);
  }

  // The occupied individual slots of a round, by heat and lane.
  std::vector<Seated> Seats(int32_t event, int round) {
    std::vector<Seated> out;
    Statement st = db_.Prepare(
        "SELECT [組], [レーン], [ナンバー] FROM [マスタ_エントリー]"
        " WHERE [種目ID] = ? AND [ラウンド] = ? AND [ナンバー] IS NOT NULL ORDER BY [組], "
        "[レーン]");
    st.BindAll(event, round);
    while (st.Step()) out.push_back({st.Int(0), st.Int(1), st.Int64(2)});
    return out;
  }

  // bib -> {heat, lane}
  std::map<int64_t, std::pair<int, int>> SeatOf(int32_t event, int round) {
    std::map<int64_t, std::pair<int, int>> out;
    for (const Seated& s : Seats(event, round)) out[s.bib] = {s.heat, s.lane};
    return out;
  }

  int64_t Counter(int32_t event, const std::string& column) {
    return db_
        .QueryInt("SELECT [" + column + "] FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?", event)
        .value_or(-1);
  }

  Mod4000::UniformRandom random_{12345};
  Mod4000::RandomSource* previous_random_ = nullptr;
};

}  // namespace ryvale::test
