// Ties at the cut into the next round, by place and by time, with and without room: who the
// final holds after 自動番組編成 and after the batch's build, what each of them says, and the
// printed start list of the final. Slow in part (the start list goes through LibreOffice).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "printed_round.h"
#include "programme/heat_building.h"
#include "programme/heat_dialog_model.h"
#include "programme_fixture.h"
#include "ranking/checks_fixture.h"

namespace ryvale::test {
namespace {

struct Runner {
  int heat;
  int64_t bib;
  int place;
  int time;   // hundredths
  int finer;  // thousandths
};

struct TieCase {
  const char* title;
  int heats, by_place, by_time, final_lanes;
  std::vector<Runner> runners;
  std::set<int64_t> final_holds;  // seated in the final
  std::string box;                // what the build says after it; "" for nothing
};

// Heats whose runners after the first `sure` of every heat are as given; the rest of each heat
// follows in 10.60, 10.70 ...
std::vector<Runner> Heats(int heats, int sure, const std::vector<Runner>& marked) {
  std::vector<Runner> out;
  for (int h = 1; h <= heats; ++h) {
    for (int p = 1; p <= sure; ++p) {
      const int t = 1000 + 10 * p + h;
      out.push_back({h, 100 * h + p, p, t, 10 * t});
    }
  }
  out.insert(out.end(), marked.begin(), marked.end());
  for (int h = 1; h <= heats; ++h) {
    int next = sure + 1;
    for (const Runner& r : marked) next = std::max(next, r.heat == h ? r.place + 1 : 0);
    const int t = 1060 + h;
    out.push_back({h, 100 * h + 9, next, t, 10 * t});
  }
  return out;
}

const std::string kDrawLead =
    "記録が同じため、次のラウンドに進む競技者が決まらないところがあります。"
    "抽選で決めて、空けておいたレーンに入れてください。";

const std::vector<TieCase>& Cases() {
  static const std::vector<TieCase> cases = {
      // First 4 of 2 heats into a final of 8; 104 and 105 both 4th in 10.400.
      {"place: a dead heat for the last place, one lane for two",
       2,
       4,
       0,
       8,
       Heats(2, 3, {{1, 104, 4, 1040, 10400}, {1, 105, 4, 1040, 10400}, {2, 204, 4, 1041, 10410}}),
       {101, 102, 103, 201, 202, 203, 204},
       kDrawLead +
           "\n決勝　空きレーン：1組1レーン\n　104 選手104（陸上部）\n　105 選手105（陸上部）"},
      {"place: a dead heat for the last place with room for both",
       2,
       4,
       0,
       9,
       Heats(2, 3, {{1, 104, 4, 1040, 10400}, {1, 105, 4, 1040, 10400}, {2, 204, 4, 1041, 10410}}),
       {101, 102, 103, 104, 105, 201, 202, 203, 204},
       ""},
      // First 2 of 3 heats into 6 lanes; a dead heat for 2nd in heat 3.
      {"place: a dead heat for 2nd in the third heat",
       3,
       2,
       0,
       6,
       Heats(3, 1,
             {{1, 102, 2, 1021, 10210},
              {2, 202, 2, 1022, 10220},
              {3, 302, 2, 1023, 10230},
              {3, 303, 2, 1023, 10230}}),
       {101, 102, 201, 202, 301},
       kDrawLead +
           "\n決勝　空きレーン：1組1レーン\n　302 選手302（陸上部）\n　303 選手303（陸上部）"},
      // First 2 and 2 more by time into 6 lanes; 103 is the fastest of the rest, 104 and 203
      // tie for the last time place in 10.302.
      {"time: a tie for the last lane, one lane for two",
       2,
       2,
       2,
       6,
       Heats(2, 2, {{1, 103, 3, 1028, 10280}, {1, 104, 4, 1031, 10302}, {2, 203, 3, 1031, 10302}}),
       {101, 102, 103, 201, 202},
       kDrawLead +
           "\n決勝　空きレーン：1組1レーン\n　203 選手203（陸上部）\n　104 選手104（陸上部）"},
      {"time: a tie for the last lane with room for both",
       2,
       2,
       2,
       7,
       Heats(2, 2, {{1, 103, 3, 1028, 10280}, {1, 104, 4, 1031, 10302}, {2, 203, 3, 1031, 10302}}),
       {101, 102, 103, 104, 201, 202, 203},
       ""},
      {"time: a tie for a lane the others fill",
       2,
       2,
       2,
       5,
       Heats(2, 2, {{1, 103, 3, 1028, 10280}, {1, 104, 4, 1031, 10302}, {2, 203, 3, 1031, 10302}}),
       {101, 102, 103, 201, 202},
       ""},
      {"time: a thousandth faster goes",
       2,
       2,
       2,
       6,
       Heats(2, 2, {{1, 103, 3, 1028, 10280}, {1, 104, 4, 1031, 10303}, {2, 203, 3, 1031, 10302}}),
       {101, 102, 103, 201, 202, 203},
       ""},
  };
  return cases;
}

class TiesAtTheCut : public ProgrammeTest {
 protected:
  void SetUp() override {
    ProgrammeTest::SetUp();
    checks_.answers.assign(16, 0);
  }

  int32_t Meet(const TieCase& c) {
    EventSetup e;
    e.heats0 = c.heats;
    e.lanes0 = 8;
    e.heats2 = 1;
    e.lanes2 = c.final_lanes;
    e.place0 = c.by_place;
    e.plus0 = c.by_time;
    const int32_t id = MakeEvent(e);
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [ラウンド呼称0] = '予選', [ラウンド呼称2] = '決勝'"
        " WHERE [ID] = ?",
        id);
    std::map<int, int> lanes;
    for (const Runner& r : c.runners) {
      const int lane = ++lanes[r.heat];
      Run(id, 0, r.heat, lane, r.bib, r.time, r.place);
      db_.Execute(
          "UPDATE [マスタ_トラック記録] SET [記録詳細] = ? WHERE [種目ID] = ? AND [ラウンド] = 0"
          " AND [組] = ? AND [画面表示順] = ?",
          r.finer, id, r.heat, lane);
    }
    return id;
  }

  std::set<int64_t> FinalHolds(int32_t id) {
    std::set<int64_t> bibs;
    for (const Seated& s : Seats(id, 2)) bibs.insert(s.bib);
    return bibs;
  }

  // The texts of the boxes since `from` other than the question before writing over the final.
  std::vector<std::string> Said(size_t from) {
    std::vector<std::string> said;
    for (size_t i = from; i < prompter_.messages.size(); ++i) {
      if (prompter_.messages[i].buttons != MsgButtons::kYesNoDefaultNo) {
        said.push_back(prompter_.messages[i].text);
      }
    }
    return said;
  }

  // The final's start list on paper: the lane printed left of each bib on its line, by bib.
  std::map<int64_t, std::string> PrintedFinal(int32_t id, const std::string& name) {
    std::map<int64_t, std::string> lanes;
    const std::vector<Word> words = PrintedStartList(db_, id, 2, dir_.path(), name);
    for (const Word& bib : words) {
      if (!IsBib(bib)) continue;
      std::string lane = "(none)";
      for (const Word& w : words) {
        if (w.page == bib.page && std::abs(w.y - bib.y) < 2 && w.x < bib.x) lane = w.text;
      }
      lanes[std::stoll(bib.text)] = lane;
    }
    return lanes;
  }

  ScriptedCheckDialogs checks_;
};

TEST_F(TiesAtTheCut, TheSureGoOnAndTheTiedAreNamedForTheLaneLeft) {
  for (const TieCase& c : Cases()) {
    SCOPED_TRACE(c.title);
    const int32_t id = Meet(c);
    const std::vector<std::string> box =
        c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box};

    // 自動番組編成, the traditional draw.
    const std::optional<Mod4000::HeatDialogEvent> ev = Mod4000::LoadHeatDialogEvent(db_, id);
    ASSERT_TRUE(ev);
    Mod4000::HeatBuildChoice choice;
    choice.step = 0;
    size_t from = prompter_.messages.size();
    EXPECT_EQ(Mod4000::BuildNextRound(db_, &*ev, choice, [] {}).next_round, 2);
    EXPECT_EQ(FinalHolds(id), c.final_holds);
    EXPECT_EQ(Said(from), box);

    // The batch builds it again over what the dialog built.
    from = prompter_.messages.size();
    prompter_.message_answers = {MsgAnswer::kYes};
    EXPECT_EQ(Mod4000::BanhenAsked(db_, id, 0), int16_t{2});
    EXPECT_EQ(FinalHolds(id), c.final_holds);
    EXPECT_EQ(Said(from), box);

    // On paper: every entrant of the final in his lane, and nobody else.
    std::map<int64_t, std::string> stored;
    for (const Seated& s : Seats(id, 2)) stored[s.bib] = std::to_string(s.lane);
    EXPECT_EQ(PrintedFinal(id, test::CaseName(c.title)), stored);
    db_.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = ?", id);
  }
}

}  // namespace
}  // namespace ryvale::test
