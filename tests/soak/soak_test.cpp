// The soak's own parts: the invariants catch what an office would call a wrong result and pass
// what the rules allow, the shrinker keeps exactly the steps that break an invariant, and a run
// replays step for step from the text it prints.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"
#include "output/excel/excel_templates.h"
#include "ranking/ranking_wiring.h"
#include "setup/event_dialog_model.h"
#include "setup/time_form_change.h"
#include "soak/soak_checks.h"
#include "soak/soak_meet.h"
#include "soak/soak_notices.h"
#include "soak/soak_operator.h"
#include "soak/soak_run.h"
#include "soak/soak_step_support.h"
#include "support/build_paths.h"
#include "support/temp_dir.h"

namespace ryvale::soak {
namespace {

// A heat of the 100m as stored: "lane place time status" per row, "-" for nothing.
MeetState Heat(const std::vector<std::string>& rows) {
  MeetState m;
  int position = 0;
  for (const std::string& text : rows) {
    ResultRow r;
    r.id = ++position;
    r.event = 1;
    r.heat = 1;
    r.position = position;
    char lane[8], place[8], time[8], status[32];
    std::sscanf(text.c_str(), "%7s %7s %7s %31s", lane, place, time, status);
    const auto num = [](const char* s) { return s[0] == '-' ? Opt() : Opt(std::stoll(s)); };
    r.lane = num(lane);
    r.place = num(place);
    r.time = num(time);
    r.status = status[0] == '-' ? "" : status;
    m.results.push_back(r);
    if (!r.lane) continue;
    AthleteValues& a = m.athletes[TrackKey(1, 0, 1, *r.lane)];
    ++a.rows;
    a.time = r.time;
    a.place = r.place;
    a.status = r.status;
  }
  return m;
}

std::string Broken(const CheckReport& r) {
  std::string out;
  for (const std::string& b : r.broken) out += b + "\n";
  return out;
}

TEST(SoakInvariants, PlacesAndLanesOfAHeat) {
  const struct {
    const char* what;
    std::vector<std::string> rows;
    const char* broken;  // "" for none
  } cases[] = {
      {"placed in order", {"3 1 1010 -", "1 2 1020 -", "2 3 1030 -"}, ""},
      {"a tie shares a place and skips the next", {"3 1 1010 -", "1 1 1010 -", "2 3 1030 -"}, ""},
      {"a status closes up behind it", {"3 1 1010 -", "1 2 1020 失格", "2 2 1030 -"}, ""},
      {"a file leaves the status's place empty", {"3 1 1010 -", "1 2 - 失格", "2 3 1030 -"}, ""},
      {"a row of nobody holds no athlete", {"3 1 1010 -", "- 2 - -", "2 2 1030 -"}, ""},
      {"a status tied with a runner leaves the place after them",
       {"3 1 1010 -", "1 2 1020 -", "4 2 1020 失格", "2 4 1030 -"},
       ""},
      {"a tie that does not skip", {"3 1 1010 -", "1 1 1010 -", "2 2 1030 -"}, "places 1 1 2"},
      {"a tie beside a status that does not skip",
       {"3 1 1010 -", "1 2 1020 -", "4 2 1020 失格", "2 2 1020 -", "5 3 1040 -"},
       "places 1 2 2 3"},
      {"a gap nobody left", {"3 1 1010 -", "1 3 1020 -"}, "places 1 3"},
      {"no first place", {"3 2 1010 -", "1 3 1020 -"}, "places 2 3"},
      {"one lane on two rows", {"3 1 1010 -", "3 2 1020 -"}, "lane 3 on two rows"},
      {"a finisher without a place", {"3 1 1010 -", "1 - 1020 -"}, "timed 1020 without a place"},
  };
  for (const auto& c : cases) {
    CheckReport report;
    CheckMeet(Heat(c.rows), report);
    const std::string broken = Broken(report);
    if (*c.broken) {
      EXPECT_NE(broken.find(c.broken), std::string::npos) << c.what << "\n" << broken;
    } else {
      EXPECT_EQ(broken, "") << c.what;
    }
  }
}

// One athlete of a heat takes or loses a status: judged per athlete, nobody ahead of him moves,
// nor one who holds the place he comes back to with a faster time.
TEST(SoakInvariants, PlacesPerAthleteWhenAStatusComesOrGoes) {
  const std::vector<std::string> tie = {"1 1 1045 -", "4 2 1065 -", "8 3 1070 -", "7 3 1084 -"};
  const struct {
    const char* what;
    std::vector<std::string> before, after;
    const char* broken;
  } cases[] = {
      {"the slower of a tie reinstated beside it",
       {"1 1 1045 -", "4 2 1065 -", "8 3 1070 -", "7 3 1084 失格"},
       tie,
       ""},
      {"the slower of a tie reinstated ahead of the faster",
       {"1 1 1045 -", "4 2 1065 -", "8 3 1070 -", "7 3 1084 失格"},
       {"1 1 1045 -", "4 2 1065 -", "8 4 1070 -", "7 3 1084 -"},
       "lane 8 moved from 3 to 4 when lane 7 took back 3"},
      {"reinstated ahead of a slower one",
       {"1 1 1045 -", "8 2 1070 -", "7 2 1065 失格"},
       {"1 1 1045 -", "8 3 1070 -", "7 2 1065 -"},
       ""},
      // Crossed ahead of one of his time (an undo puts the order back): the rows cannot tell.
      {"reinstated ahead of one of his time",
       {"1 1 1045 -", "8 2 1065 -", "7 2 1065 失格"},
       {"1 1 1045 -", "8 3 1065 -", "7 2 1065 -"},
       ""},
      {"a status closes up those behind",
       tie,
       {"1 1 1045 -", "4 2 1065 失格", "8 2 1070 -", "7 2 1084 -"},
       ""},
      {"a status moves one ahead of him",
       tie,
       {"1 2 1045 -", "4 2 1065 -", "8 3 1070 失格", "7 3 1084 -"},
       "lane 1 moved from 1 to 2 when lane 8 gave up 3"},
      // A time changed with it: the places may follow the time, not judged here.
      {"a time changed beside the status",
       tie,
       {"1 2 1045 -", "4 2 1065 -", "8 3 1070 失格", "7 3 1083 -"},
       ""},
      // Moved to other rows (an order pasted in a road race of one time for all): each takes
      // his new row's place, not judged here.
      {"athletes moved to other rows with the status",
       {"1 1 24 -", "3 2 24 -", "4 3 24 -"},
       {"4 1 24 記ﾅｼ", "3 1 24 -", "1 2 24 -"},
       ""},
  };
  for (const auto& c : cases) {
    CheckReport report;
    CheckPlacesPerAthlete(Heat(c.before), Heat(c.after), report);
    const std::string broken = Broken(report);
    if (*c.broken) {
      EXPECT_NE(broken.find(c.broken), std::string::npos) << c.what << "\n" << broken;
    } else {
      EXPECT_EQ(broken, "") << c.what;
    }
  }
}

// A finer time stands only beside the time it rounds up to, in the round's unit (a status may
// stand beside both): an import that wrote 10.9 over a received 10.26 in a hand-timed round, or a
// DNF line over a received 10.51, left a finer time disagreeing with its time or without one.
TEST(SoakInvariants, AFinerTimeAgreesWithItsTime) {
  const struct {
    const char* what;
    int display, unit;  // [タイム表示], [計測単位] of the round
    const char* row;    // "lane place time status"
    Opt detail;
    const char* broken;
  } cases[] = {
      {"hand: tenths beside hundredths", 0, 1, "2 1 103 -", Opt(1026), ""},
      {"hand: the tenth itself", 0, 1, "2 1 103 -", Opt(1030), ""},
      {"hand: a time the finer one does not round to", 0, 1, "2 1 109 -", Opt(1026),
       "lane 2 finer time 1026 beside the time 109"},
      {"hand: one tenth too low", 0, 1, "2 1 102 -", Opt(1026), "beside the time 102"},
      {"electronic: thousandths", 0, 0, "2 1 1027 -", Opt(10261), ""},
      {"electronic: thousandths of another time", 0, 0, "2 1 1026 -", Opt(10261),
       "beside the time 1026"},
      {"minutes: 1:05.3 beside 1:05.26", 1, 1, "2 1 1053 -", Opt(10526), ""},
      {"seconds: 60.0 beside 59.91", 0, 1, "2 1 600 -", Opt(5991), ""},
      {"seconds past 100: 1:40.0 beside 99.91", 0, 1, "2 1 1400 -", Opt(9991), ""},
      {"road: whole seconds beside tenths", 3, 0, "2 1 13005 -", Opt(130046), ""},
      {"a status beside the time", 0, 1, "2 1 103 失格", Opt(1026), ""},
      {"a status without a time", 0, 1, "2 - - 途棄", Opt(1051), "lane 2 finer time 1051 without"},
      {"no time", 0, 1, "2 1 - -", Opt(1051), "lane 2 finer time 1051 without a time"},
  };
  for (const auto& c : cases) {
    MeetState m = Heat({"1 2 1100 -", c.row});
    m.results[1].detail = c.detail;
    m.events[1].time_display = c.display;
    m.events[1].units[0] = c.unit;
    CheckReport report;
    CheckMeet(m, report);
    const std::string broken = Broken(report);
    if (*c.broken) {
      EXPECT_NE(broken.find(c.broken), std::string::npos) << c.what << "\n" << broken;
    } else {
      EXPECT_EQ(broken, "") << c.what;
    }
  }
}

TEST(SoakInvariants, EveryValueOnTheAthleteItWasGivenTo) {
  const MeetState before = Heat({"3 1 1010 -", "1 2 1020 失格", "2 2 1030 -"});
  const AthleteKey lane1 = TrackKey(1, 0, 1, 1), lane2 = TrackKey(1, 0, 1, 2);
  SoakPrompter prompter;
  const struct {
    const char* what;
    std::vector<std::string> after;
    Expect expect;
    const char* broken;
  } cases[] = {
      {"a status typed on lane 2",
       {"3 1 1010 -", "1 2 1020 失格", "2 2 1030 棄権"},
       [&] {
         Expect e;
         e.given[lane2].status = "棄権";
         return e;
       }(),
       ""},
      {"the status went to the athlete beside him",
       {"3 1 1010 -", "1 2 1020 -", "2 2 1030 失格"},
       Expect{},
       "athlete 1/0/1/1 changed by a step that gave him nothing"},
      {"a time given to lane 2 landed on lane 1",
       {"3 1 1010 -", "1 2 1099 失格", "2 2 1030 -"},
       [&] {
         Expect e;
         e.given[lane2].time = Opt(1099);
         return e;
       }(),
       "athlete 1/0/1/2: time 1030 for 1099"},
      {"an athlete gone from the heat",
       {"3 1 1010 -", "- 2 - -", "2 2 1030 -"},
       Expect{},
       "athlete 1/0/1/1 lost"},
      {"an output that wrote a time",
       {"3 1 1010 -", "1 2 1020 失格", "2 2 1031 -"},
       [&] {
         Expect e;
         e.writes_nothing = true;
         return e;
       }(),
       "athlete 1/0/1/2 changed by a step that gave him nothing"},
  };
  for (const auto& c : cases) {
    CheckReport report;
    CheckStep(before, Heat(c.after), c.expect, prompter, report);
    const std::string broken = Broken(report);
    if (*c.broken) {
      EXPECT_NE(broken.find(c.broken), std::string::npos) << c.what << "\n" << broken;
    } else {
      EXPECT_EQ(broken, "") << c.what;
    }
  }
}

TEST(SoakInvariants, ARefusalIsToldAndWritesNothingAndNoBoxGoesUnasked) {
  const MeetState before = Heat({"3 1 1010 -", "1 2 1020 -"});
  MeetState wrote = Heat({"3 1 1010 -", "1 2 1020 失格"});
  wrote.tables["マスタ_トラック記録"] = {"changed"};
  wrote.data["マスタ_トラック記録"] = {"changed"};
  // The view drawn again after a refusal brings its copies of the competitor master up to date.
  MeetState refreshed = before;
  refreshed.tables["マスタ_実施競技_更新回数"] = {"4|1|1|3|1|1|1|3|0|0|0|0|0|0|3|0"};
  Expect refused;
  refused.refused = true;
  SoakPrompter prompter;
  CheckReport silent;
  CheckStep(before, before, refused, prompter, silent);
  EXPECT_NE(Broken(silent).find("refused without a word"), std::string::npos);

  prompter.messages.push_back({"この種目のデータはほかのユーザによって更新されました", {}});
  CheckReport told;
  CheckStep(before, before, refused, prompter, told);
  EXPECT_EQ(Broken(told), "");
  CheckReport written;
  CheckStep(before, wrote, refused, prompter, written);
  EXPECT_NE(Broken(written).find("a refused step wrote"), std::string::npos) << Broken(written);
  CheckReport redrawn;
  CheckStep(before, refreshed, refused, prompter, redrawn);
  EXPECT_EQ(Broken(redrawn), "");

  // The same box after a step that was to be saved, and an error box after any step.
  CheckReport unasked;
  CheckStep(before, before, Expect{}, prompter, unasked);
  EXPECT_NE(Broken(unasked).find("a box nobody asked for"), std::string::npos);
  prompter.Clear();
  prompter.error_boxes.push_back("予期せぬエラーが発生しました");
  CheckReport error_box;
  CheckStep(before, before, Expect{}, prompter, error_box);
  EXPECT_NE(Broken(error_box).find("error box: 予期せぬエラー"), std::string::npos);
}

// A heat of four (bibs 101..104 in lanes 1..4) whose first two go on into a final of two lanes,
// with the codes the settle gives: `codes` by lane ("Q", "q", "D" a draw, "-" out), and the
// final holding `finalists`.
MeetState Qualified(const std::string& codes, const std::vector<int64_t>& finalists) {
  MeetState m;
  EventInfo& e = m.events[1];
  e.heats[0] = 1;
  e.lanes[0] = 4;
  e.heats[2] = 1;
  e.lanes[2] = 2;
  e.round_names[0] = "予選";
  e.round_names[2] = "決勝";
  for (int lane = 1; lane <= 4; ++lane) {
    ResultRow r;
    r.id = lane;
    r.event = 1;
    r.heat = 1;
    r.position = lane;
    r.lane = lane;
    r.time = 1000 + lane;
    const char c = codes[static_cast<size_t>(lane - 1)];
    r.next = c == 'Q' ? 0 : c == 'q' ? 1 : c == 'D' ? 999 : 9999;
    m.results.push_back(r);
    Slot s;
    s.id = lane;
    s.event = 1;
    s.heat = 1;
    s.lane = lane;
    s.bib = 100 + lane;
    m.slots.push_back(s);
  }
  for (int lane = 1; lane <= 2; ++lane) {
    Slot s;
    s.id = 10 + lane;
    s.event = 1;
    s.round = 2;
    s.heat = 1;
    s.lane = lane;
    if (static_cast<size_t>(lane) <= finalists.size()) s.bib = finalists[lane - 1];
    m.slots.push_back(s);
  }
  return m;
}

// After every save the notice names exactly the difference between who goes on and the final as
// built: who comes in, who goes out, and who draws where the save began a draw the final holds
// no open lane for; nothing when they match (a change taken back), and a notice missing or naming
// others breaks. A save made while one athlete stands on two rows is told with the one after.
TEST(SoakInvariants, ANextRoundNoticeNamesTheDifferenceFromTheRoundAsBuilt) {
  const std::string head = "予選の記録が変わり、決勝に進む競技者が変わりました。\n";
  const std::string tail = "決勝はすでに編成されています。編成し直しますか？";
  ASSERT_TRUE(IsNextRoundNotice(head + tail));
  EXPECT_FALSE(IsNextRoundNotice("この種目のデータはほかのユーザによって更新されました"));
  const MeetState built = Qualified("Qq--", {101, 102});
  const struct {
    const char* what;
    std::string after_codes;
    std::vector<std::string> told;
    const char* broken;  // "" for none
  } cases[] = {
      {"a time that sends 103 on in 102's place, told",
       "Q-q-",
       {head + "決勝に加わる：103 選手103（陸上部）\n決勝から外れる：102 選手102（陸上部）\n" +
        tail},
       ""},
      {"told, naming another",
       "Q-q-",
       {head + "決勝に加わる：104 選手104（陸上部）\n決勝から外れる：102 選手102（陸上部）\n" +
        tail},
       "not the difference"},
      {"not told", "Q-q-", {}, "no next-round notice"},
      {"nothing changed, told",
       "Qq--",
       {head + "決勝に加わる：103 選手103（陸上部）\n" + tail},
       "not the difference"},
      {"a tie at the cut with 103 the final holds no lane for, told",
       "QDD-",
       {head + "決勝の抽選になる：102 選手102（陸上部）、103 選手103（陸上部）\n" + tail},
       ""},
      {"the same tie, not told", "QDD-", {}, "no next-round notice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MeetState after = Qualified(c.after_codes, {101, 102});
    SoakPrompter prompter;
    for (const std::string& t : c.told) {
      prompter.next_round_notices.push_back(t);
      prompter.notice_states.push_back(after);
    }
    OwedNotices owed;
    CheckReport report;
    CheckNotices(built, after, true, owed, prompter, report);
    if (*c.broken) {
      EXPECT_NE(Broken(report).find(c.broken), std::string::npos) << Broken(report);
    } else {
      EXPECT_EQ(Broken(report), "");
    }
  }

  // 102 disqualified and told, the notice answered No; the disqualification taken back: the
  // final as built holds who goes on again, and nothing is told.
  OwedNotices owed;
  SoakPrompter quiet;
  CheckReport back;
  CheckNotices(Qualified("Q-q-", {101, 102}), built, true, owed, quiet, back);
  EXPECT_EQ(Broken(back), "");
  EXPECT_TRUE(owed.empty());

  // One athlete on two rows, a lane on two rows of the heat (103 typed onto 102's row) or a bib
  // in two slots of its entries (103 typed into 102's slot, an exchange half typed): the save
  // that made it is not told, the one that ends it is, and a notice told halfway is too early.
  const struct {
    const char* what;
    void (*half)(MeetState&);
  } halves[] = {
      {"a lane on two rows", [](MeetState& m) { m.results[1].lane = 3; }},
      {"a bib in two slots", [](MeetState& m) { m.slots[1].bib = 103; }},
  };
  for (const auto& h : halves) {
    SCOPED_TRACE(h.what);
    MeetState halfway = Qualified("Q-q-", {101, 102});
    h.half(halfway);
    owed.clear();
    CheckReport waiting;
    CheckNotices(built, halfway, true, owed, quiet, waiting);
    EXPECT_EQ(Broken(waiting), "");
    EXPECT_EQ(owed.size(), 1u);
    CheckReport untold;
    CheckNotices(halfway, Qualified("Q-q-", {101, 102}), true, owed, quiet, untold);
    EXPECT_NE(Broken(untold).find("no next-round notice"), std::string::npos) << Broken(untold);
    SoakPrompter early;
    early.next_round_notices.push_back(
        head + "決勝に加わる：103 選手103（陸上部）\n決勝から外れる：102 選手102（陸上部）\n" +
        tail);
    early.notice_states.push_back(halfway);
    owed.clear();
    CheckReport told_early;
    CheckNotices(built, halfway, true, owed, early, told_early);
    EXPECT_NE(Broken(told_early).find("halfway"), std::string::npos) << Broken(told_early);
  }
}

// The heat of Qualified("Qq--") with the 県出場＋ list of `quota` places built from it: the
// runners ranked by `overall` (by lane), the list as stored `listed` (bib, place).
MeetState WithList(const std::vector<int64_t>& overall, int quota,
                   const std::map<int64_t, int64_t>& listed) {
  MeetState m = Qualified("Qq--", {101, 102});
  m.events[1].quota = quota;
  for (ResultRow& r : m.results) r.overall = overall[static_cast<size_t>(*r.lane - 1)];
  int lane = 0;
  for (const auto& [bib, place] : listed) {
    Slot& s = m.slots.emplace_back();
    s.event = 1;
    s.round = kListRound;
    s.heat = 1;
    s.lane = ++lane;
    s.bib = bib;
    s.place = place;
  }
  return m;
}

// The 県出場＋ list is held to the rules, not to the program's list: those out of the heats
// whose place, the two going on counted first, lies within the quota. A notice names who comes
// onto the list as stored, who leaves it and whose place changes; a change of the list the
// rules give is told unless the list as stored already holds it; はい leaves the list the rules
// give, いいえ the list as it was, and a list written otherwise is the rules' list.
TEST(SoakInvariants, ThePrefecturalListIsHeldToTheRules) {
  const std::string head = "予選の記録が変わり、県出場＋に進む競技者が変わりました。\n";
  const std::string tail = "\n県出場＋はすでに編成されています。編成し直しますか？";
  const std::string swapped = head +
                              "県出場＋に加わる：104 選手104（陸上部）\n"
                              "県出場＋から外れる：103 選手103（陸上部）" +
                              tail;
  const std::vector<int64_t> ranked = {1, 2, 3, 4}, crossed = {1, 2, 4, 3};
  using List = std::map<int64_t, int64_t>;
  const struct {
    const char* what;
    int quota;
    std::vector<int64_t> after;  // overall ranks after the step
    List stored_after;
    std::vector<std::string> told;
    bool yes;
    const char* broken;  // "" for none
  } cases[] = {
      {"104 comes on in 103's place, told", 3, crossed, {{103, 3}}, {swapped}, false, ""},
      {"the same, not told", 3, crossed, {{103, 3}}, {}, false, "no next-round notice"},
      {"told, naming another",
       3,
       crossed,
       {{103, 3}},
       {head + "県出場＋に加わる：102 選手102（陸上部）" + tail},
       false,
       "not the difference"},
      {"places changed on the list, told",
       4,
       crossed,
       {{103, 3}, {104, 4}},
       {head +
        "県出場＋の順位が変わる：104 選手104（陸上部）4位→3位、103 選手103（陸上部）3位→4位" +
        tail},
       false,
       ""},
      {"nothing changed", 3, ranked, {{103, 3}}, {}, false, ""},
      {"はい, the list built again", 3, crossed, {{104, 3}}, {swapped}, true, ""},
      {"はい, the list left", 3, crossed, {{103, 3}}, {swapped}, true, "after はい"},
      {"いいえ, the list built again", 3, crossed, {{104, 3}}, {swapped}, false, "after いいえ"},
      {"a list written that the rules do not give",
       3,
       ranked,
       {{104, 3}},
       {},
       false,
       "not the one the rules give"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const List stored_before = c.quota == 3 ? List{{103, 3}} : List{{103, 3}, {104, 4}};
    const MeetState before = WithList(ranked, c.quota, stored_before);
    const MeetState after = WithList(c.after, c.quota, c.stored_after);
    SoakPrompter prompter;
    for (const std::string& t : c.told) {
      prompter.next_round_notices.push_back(t);
      prompter.notice_yes.push_back(c.yes);
      // Told before it was answered: the list as it stood.
      prompter.notice_states.push_back(WithList(c.after, c.quota, stored_before));
    }
    OwedNotices owed;
    CheckReport report;
    CheckNotices(before, after, true, owed, prompter, report);
    CheckPrefectureList(before, after, prompter, report);
    if (*c.broken) {
      EXPECT_NE(Broken(report).find(c.broken), std::string::npos) << Broken(report);
    } else {
      EXPECT_EQ(Broken(report), "");
    }
  }
}

// A change of one round's timing leaves the other rounds' times alone: going from hand to
// electronic deletes that round's times and finer times after a question counting exactly the
// rows that held them, going the other way rounds them up; anything else reads a time as another
// time or deletes one unasked.
TEST(SoakInvariants, ATimingChangeKeepsOrDeletesEachTimeAsTheQuestionCountedIt) {
  // The final's lane 3 a runner who did not finish, with nothing or only a finer time.
  const auto meet = [](int final_unit, std::vector<Opt> heat, std::vector<Opt> final_times,
                       Opt dnf_detail = Opt()) {
    MeetState m;
    EventInfo& e = m.events[1];
    e.heats[0] = 1;
    e.heats[2] = 1;
    e.units[2] = final_unit;
    const auto row = [&m](int round, int64_t lane, Opt time, Opt detail) {
      ResultRow r;
      r.id = static_cast<int64_t>(m.results.size()) + 1;
      r.event = 1;
      r.round = round;
      r.heat = 1;
      r.position = static_cast<int>(lane);
      r.lane = lane;
      r.time = time;
      r.detail = detail;
      r.status = !time && round == 2 ? "途棄" : "";
      m.results.push_back(r);
      m.athletes[TrackKey(1, round, 1, lane)].time = time;
    };
    for (size_t i = 0; i < heat.size(); ++i) row(0, 1 + static_cast<int64_t>(i), heat[i], Opt());
    for (size_t i = 0; i < final_times.size(); ++i) {
      row(2, 1 + static_cast<int64_t>(i), final_times[i], Opt());
    }
    row(2, 3, Opt(), dnf_detail);
    return m;
  };
  const std::vector<Opt> heat = {1178, 1180};
  const struct {
    const char* what;
    MeetState before, after;
    int counted;  // the times the question counted; -1 for no question
    bool broken;
  } cases[] = {
      {"final to electronic, its times deleted as counted", meet(1, heat, {108, 110}),
       meet(0, heat, {Opt(), Opt()}), 2, false},
      {"the question counted the heat's times too", meet(1, heat, {108, 110}),
       meet(0, heat, {Opt(), Opt()}), 4, true},
      {"the heat's times deleted with the final's", meet(1, heat, {108, 110}),
       meet(0, {Opt(), Opt()}, {Opt(), Opt()}), 2, true},
      {"final's times deleted unasked", meet(1, heat, {108, 110}), meet(0, heat, {Opt(), Opt()}),
       -1, true},
      {"final's tenths kept, read as hundredths", meet(1, heat, {108, 110}),
       meet(0, heat, {108, 110}), -1, true},
      {"final to hand, its times rounded up", meet(0, heat, {1079, 1100}),
       meet(1, heat, {108, 110}), -1, false},
      {"final to hand, its hundredths kept", meet(0, heat, {1079, 1100}),
       meet(1, heat, {1079, 1100}), -1, true},
      // A row holding only a finer time loses it too, and the question counts it.
      {"a finer time beside a status deleted and counted", meet(1, heat, {108, 110}, 1051),
       meet(0, heat, {Opt(), Opt()}), 3, false},
      {"a finer time beside a status deleted uncounted", meet(1, heat, {108, 110}, 1051),
       meet(0, heat, {Opt(), Opt()}), 2, true},
  };
  for (const auto& c : cases) {
    SoakPrompter prompter;
    if (c.counted >= 0) {
      prompter.messages.push_back(
          {setup::CountedLine(setup::kEventMsgTimesDropped, c.counted) + setup::kEventMsgAgree,
           {}});
    }
    const std::string broken = CheckTimesKept(c.before, c.after, 1, prompter);
    EXPECT_EQ(!broken.empty(), c.broken) << c.what << ": " << broken;
  }
}

// The shrinker keeps exactly the steps that break it, in their order, out of a long run.
TEST(SoakShrink, KeepsOnlyTheStepsThatBreakIt) {
  std::vector<Step> run;
  for (int i = 0; i < 40; ++i) run.push_back({"redraw", 1 + i % 2, {std::to_string(i)}});
  const struct {
    std::vector<int> needed;  // the steps whose presence, in this order, breaks it
  } cases[] = {{{7}}, {{7, 23}}, {{0, 39}}, {{3, 4, 30}}};
  for (const auto& c : cases) {
    const auto breaks = [&](const std::vector<Step>& steps) {
      size_t at = 0;
      for (const Step& s : steps) {
        if (at < c.needed.size() && s.args[0] == std::to_string(c.needed[at])) ++at;
      }
      return at == c.needed.size();
    };
    const std::vector<Step> fewest = ShrinkWith(run, breaks, 400);
    std::vector<int> kept;
    for (const Step& s : fewest) kept.push_back(std::stoi(s.args[0]));
    EXPECT_EQ(kept, c.needed);
  }
}

// A long run whose fault lies in one event and a few steps: the cheap cuts (the other events'
// steps, the steps that only read) take most of it in a few plays, so a shrink of few plays
// still reaches the steps that break it, as halving chunks alone did not (runs of 200 steps
// once printed replays of 100 and more).
TEST(SoakShrink, ReachesTheFewStepsOfALongRunInFewPlays) {
  const std::vector<std::string> events = {"m100", "relay", "jump", "m200"};
  std::vector<Step> run;
  for (int i = 0; i < 240; ++i) {
    run.push_back(
        i % 5 == 4 ? Step{"output", 1, {"web", std::to_string(i)}}
                   : Step{"time", 1, {events[static_cast<size_t>(i % 5) % 4], std::to_string(i)}});
  }
  const std::vector<int> needed = {0, 120, 235};  // m100 steps, the last of them failing
  run.resize(236);
  int plays = 0;
  const auto breaks = [&](const std::vector<Step>& steps) {
    ++plays;
    size_t at = 0;
    for (const Step& s : steps) {
      if (at < needed.size() && s.args[1] == std::to_string(needed[at])) ++at;
    }
    return at == needed.size();
  };
  const std::vector<Step> fewest = ShrinkWith(run, breaks, 60);
  std::vector<int> kept;
  for (const Step& s : fewest) kept.push_back(std::stoi(s.args[1]));
  EXPECT_EQ(kept, needed) << plays << " plays";
}

// Runs `args` (an argument vector, no shell of ours), its output and errors into `out`; its exit
// status, or -1 where it did not run or end.
int RunCapturing(const std::vector<std::string>& args, std::string& out) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  out.clear();
  char buf[4096];
  for (ssize_t n; (n = ::read(pipe_ends[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  ::close(pipe_ends[0]);
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two failures are one fault when they read alike without their numbers and quoted values: the
// apostrophe of "meet's" quotes nothing (it once cut every read-back's text to "the meet", so a
// shrink traded one fault for another), and a difference of tables names the table it begins in.
TEST(SoakShrink, OneFaultIsToldFromAnother) {
  const std::string read_back = "the meet's own file read back changed it:\n";
  const struct {
    const char* what;
    std::string a, b;
    bool same;
  } cases[] = {
      {"one fault on other athletes", "athlete 1/0/1/2: time 1052 for 1053",
       "athlete 4/2/1/7: time 2390 for 2391", true},
      {"a time and a status", "athlete 1/0/1/2: time 1052 for 1053",
       "athlete 1/0/1/2: status '失格' for ''", false},
      {"quoted values left out", "athlete 1/0/1/2: status '失格' for ''",
       "athlete 1/0/1/4: status '欠場' for '途棄'", true},
      {"the rows of a heat moved, twice",
       read_back + "- マスタ_トラック記録: 11|1|0|2|3|3|4|107\n+ マスタ_トラック記録: 11|1|0|2|5",
       read_back + "- マスタ_トラック記録: 25|2|2|1|1|1|2|4156\n+ マスタ_トラック記録: 25|2|2|1|8",
       true},
      {"rows moved, entries changed",
       read_back + "- マスタ_トラック記録: 11|1|0|2|3|3|4|107\n+ マスタ_トラック記録: 11|1|0|2|5",
       read_back + "- マスタ_エントリー: 9|1|0|2|1|109\n+ マスタ_エントリー: 9|1|0|2|1|109", false},
      {"one athlete named, or three", "athletes 1/0/1/2: lost",
       "athletes 1/0/1/2, 1/0/1/3, 1/0/1/5: lost", true},
      {"a notice naming one, or two", "a notice not so: 決勝に加わる：104 選手104（陸上部）",
       "a notice not so: 決勝に加わる：104 選手104（陸上部）、105 選手105（陸上部）", true},
      {"lost, or twice", "athletes 1/0/1/2: lost", "athletes 1/0/1/2: twice", false},
      {"a read-back and a refused step that wrote",
       read_back + "- マスタ_トラック記録: 11|1|0|2|3|3|4|107",
       "a refused step wrote:\n- マスタ_トラック記録: 11|1|0|2|3|3|4|107", false},
  };
  const Step csv{"csv", 1, {"0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(SignatureOf(csv, {c.a}) == SignatureOf(csv, {c.b}), c.same)
        << c.what << "\n"
        << SignatureOf(csv, {c.a}) << "\n"
        << SignatureOf(csv, {c.b});
  }
}

// A full disk stops the soak with a message saying so and status 3: while the meet is built, or
// in the middle of a run (its copy of the meet made, the outputs' files fill the disk); never an
// abort, nor a fault of the program with a replay. Played in a mount namespace of its own, with a
// small tmpfs as the temporary folder; skipped where the machine allows no such namespace.
TEST(SoakDiskFull, IsToldAsSuch) {
  const std::string soak = std::string(RYVALE_BUILD_DIR) + "/ryvale_soak";
  test::TempDir dir;
  const auto run = [&](const std::string& size, const std::string& replay, std::string& out) {
    std::vector<std::string> args = {
        "unshare",
        "-m",
        "sh",
        "-c",
        "mount -t tmpfs -o size=\"$1\" tmpfs \"$2\" || exit 99; TMPDIR=\"$2\" exec \"$3\" "
        "--replay \"$4\"",
        "sh",
        size,
        dir.path().string(),
        soak,
        replay};
    return RunCapturing(args, out);
  };
  std::string out;
  if (run("1m", "redraw@1", out) != 0) GTEST_SKIP() << "no mount namespace here: " << out;
  const struct {
    const char* size;
    const char* replay;
  } cases[] = {
      {"100k", "redraw@1"},
      {"600k", "output@1 web 0; output@1 document 0; output@1 programme 0; output@1 excellist 0"},
  };
  for (const auto& c : cases) {
    const int status = run(c.size, c.replay, out);
    EXPECT_EQ(status, 3) << c.size << "\n" << out;
    EXPECT_NE(out.find("SOAK STOPPED: the disk holding"), std::string::npos) << c.size << out;
    EXPECT_EQ(out.find("replay broke"), std::string::npos) << c.size << "\n" << out;
  }
}

// Runs played on a meet built afresh in a folder of their own.
class SoakRun : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkFolder = dir.path();
    // As the soak runs: the meet records of a file of this schema are read.
    SchemaVersion = schema::kCurrentSchemaDate;
    InstallRankingHooks();
    excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
    options.folder = dir.path();
    options.base = dir.path() / "base.qrl";
  }
  void TearDown() override {
    excel::SetTemplateFolderForTesting({});
    WorkFolder = saved_folder;
    SchemaVersion = saved_schema;
  }

  // Each replay plays to its end with nothing broken.
  void PlaysWhole(const char* const* first, const char* const* last) {
    for (const char* const* text = first; text != last; ++text) {
      SCOPED_TRACE(*text);
      const auto steps = ParseSteps(*text);
      ASSERT_TRUE(steps.has_value());
      const RunResult r = PlayGiven(*steps, options);
      EXPECT_TRUE(r.ok) << r.signature << "\n" << Join(r.broken, '\n');
      EXPECT_EQ(r.steps.size(), steps->size());
    }
  }
  template <size_t N>
  void PlaysWhole(const char* const (&cases)[N]) {
    PlaysWhole(cases, cases + N);
  }
  void PlaysWhole(const char* text) { PlaysWhole(&text, &text + 1); }

  test::TempDir dir;
  const std::filesystem::path saved_folder = WorkFolder;
  const std::string saved_schema = SchemaVersion;
  RunOptions options;
};

// A run drawn from a run number is the same on every play, and its steps as printed replay it.
TEST_F(SoakRun, ARunReplaysFromTheTextItPrints) {
  options.steps = 40;
  BuildMeet(options.base);
  const RunResult first = PlayDrawn(17, options);
  const RunResult second = PlayDrawn(17, options);
  ASSERT_EQ(first.steps.size(), second.steps.size());
  for (size_t i = 0; i < first.steps.size(); ++i) {
    EXPECT_EQ(StepText(first.steps[i]), StepText(second.steps[i])) << i;
  }
  const auto parsed = ParseSteps(ReplayArgument(first.steps));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, first.steps);
  const RunResult replayed = PlayGiven(*parsed, options);
  EXPECT_EQ(replayed.ok, first.ok);
  EXPECT_EQ(replayed.steps.size(), first.steps.size());
}

// A save that takes an athlete off every row of his heat keeps his status and remark aside in
// the file; typed back by a later save, of the same view, after it was drawn anew or of the
// other operator, he brings them; brought back by the photo-finish device, he comes back with
// nothing and keeps nothing aside. The model follows the file, so none of them is a fault.
TEST_F(SoakRun, AnAthleteTypedBackBringsWhatTheFileKeptAside) {
  BuildMeet(options.base);
  const std::string relay_dns =
      "paste@1 relay 2 1 1 LANE 5,40.95,|2,41.05,dns|7,41.14,|3,41.16,|8,41.29,; "
      "lane@1 relay 2 1 2:6; ";
  const std::string relay_back =
      "heat@1 relay 2 1 8:42.54,2:42.64,5:42.65,1:42.68,3:42.70,7:42.83,4:42.85,6:42.87";
  const std::string remark_kept =
      "lane@2 m100 0 2 1:2; remark@2 m100 0 2 2 参考記録; lane@1 m100 0 2 1:1; ";
  const std::string remark_back =
      "paste@1 m100 0 2 1 NUMBER 115,7,11.99,dq|110,2,12.07,|109,1,12.14,失格";
  const std::string cases[] = {
      relay_dns + relay_back,                 // his status back from the same view
      relay_dns + "redraw@1; " + relay_back,  // drawn anew: his status back still
      remark_kept + remark_back,              // his remark back from the same view
      remark_kept + "redraw@1; " + remark_back,
      // The other operator types him back.
      "paste@1 relay 2 1 1 LANE 5,40.95,|2,41.05,dns|7,41.14,|3,41.16,|8,41.29,; "
      "lane@1 relay 2 1 2:6; heat@2 relay 2 1 8:42.54,2:42.64,5:42.65,1:42.68,3:42.70,7:42.83,"
      "4:42.85,6:42.87",
      // The disqualified team typed off by the view that then receives the heat with him in it.
      "lane@2 relay 2 1 1:4; time@1 relay 2 1 4 dq; remark@2 relay 2 1 4 追参; "
      "lane@2 relay 2 1 1:6; "
      "receive@2 relay 2 1 4:41.58,7:41.68,2:41.82,3:41.89,6:41.99,1:42.13,5:42.33,8:42.47",
  };
  for (const std::string& text : cases) {
    const auto steps = ParseSteps(text);
    ASSERT_TRUE(steps.has_value()) << text;
    const RunResult run = PlayGiven(*steps, options);
    EXPECT_TRUE(run.ok) << text << "\n" << Join(run.broken, '\n');
    EXPECT_EQ(run.steps.size(), steps->size()) << text;
  }

  // The model: taken aside by a save of a result view, kept until he is on a row again by any
  // step; an undo takes nobody aside, and a redraw keeps it.
  RunModel model;
  OperatorModel& view = model.of(1);
  view.node = NodeKey('4', 1);
  view.tab = "K0";
  const MeetState on_rows = Heat({"1 1 1100 -", "2 2 1200 失格"});
  const MeetState one_off = Heat({"1 1 1100 -", "- 2 1200 -"});
  const AthleteKey lane2 = TrackKey(1, 0, 1, 2);
  Expect applied;
  NoteAside(model, Step{"undo", 1, {}}, applied, on_rows, one_off);
  EXPECT_FALSE(model.aside.count(lane2));
  NoteAside(model, Step{"lane", 1, {}}, applied, on_rows, one_off);
  ASSERT_TRUE(model.aside.count(lane2));
  EXPECT_EQ(model.aside.at(lane2).status, "失格");
  view.Drawn();
  EXPECT_TRUE(model.aside.count(lane2));
  NoteAside(model, Step{"receive", 2, {}}, applied, one_off, on_rows);
  EXPECT_FALSE(model.aside.count(lane2));
}

// Bibs typed over the final's rows, 109 and 113 received on the first two, the empty lane 3 on
// the third. Typing that would leave one runner on two rows (113 brought onto the third row, then
// 109 onto the second while the first still holds him) is what the heat/lane checker shows an
// operator to correct, not a result: the model plays only typing that leaves every runner on one
// row, and the two runners' order corrected is played and checked.
TEST_F(SoakRun, TypingThatLeavesARunnerOnTwoRowsIsNotPlayed) {
  BuildMeet(options.base);
  const std::string final_received =
      "paste@1 m100 0 2 1 CHAKU 1,115,7,11.9,dns|1,113,5,12.0,|2,112,4,12.1,|,114,6,12.2,途棄|"
      "3,116,8,12.3,|4,111,3,12.3,失格|,110,2,12.4,dq|4,109,1,12.5,; "
      "build@1 m100; receive@1 m100 2 1 5:10.70,4:10.88,3:10.89; ";
  const struct {
    const char* typed;
    int applied;
  } cases[] = {
      {"bib@1 m100 2 1 3:113,2:109", 0},
      {"lane@1 m100 2 1 3:4,2:5", 0},
      {"bib@1 m100 2 1 1:113,2:109", 1},
  };
  for (const auto& c : cases) {
    const auto steps = ParseSteps(final_received + c.typed);
    ASSERT_TRUE(steps.has_value()) << c.typed;
    const RunResult r = PlayGiven(*steps, options);
    EXPECT_TRUE(r.ok) << c.typed << "\n" << Join(r.broken, '\n');
    EXPECT_EQ(r.steps.size(), steps->size()) << c.typed;
    const std::string kind = c.typed[0] == 'b' ? "bib" : "lane";
    EXPECT_EQ(r.kinds.count(kind) ? r.kinds.at(kind).applied : -1, c.applied) << c.typed;
  }
}

// Entrants exchanged in the entry grid slot by slot: a drawn exchange names the lanes, so that
// a replay exchanges whoever stands in them; typing that would leave a bib in two slots of the
// round is not played. Under the 県出場＋ list (runs 50027 and 60002), the save that completes
// the exchange is told, not the one halfway.
TEST_F(SoakRun, AnEntryExchangeIsPlayedByItsLanesAndToldOnceWhole) {
  BuildMeet(options.base);
  const struct {
    const char* typed;
    int applied;
  } cases[] = {
      {"entry@1 m100 0 1 swap:2:3", 1}, {"entry@1 m100 0 1 2:103,3:102", 1},
      {"entry@1 m100 0 1 2:120", 1},    {"entry@1 m100 0 1 2:103", 0},
      {"entry@1 m100 0 1 swap:2:2", 0},
  };
  for (const auto& c : cases) {
    const auto steps = ParseSteps(c.typed);
    ASSERT_TRUE(steps.has_value()) << c.typed;
    const RunResult r = PlayGiven(*steps, options);
    EXPECT_TRUE(r.ok) << c.typed << "\n" << Join(r.broken, '\n');
    EXPECT_EQ(r.kinds.count("entry") ? r.kinds.at("entry").applied : -1, c.applied) << c.typed;
  }
  PlaysWhole({
      "nans@1 m100 0 1 4:10.23,1:10.27,5:10.39,2:10.50,8:10.51,6:10.53,7:10.56,3:10.71; "
      "prefecture@1 14 yes; build@1 m100 no; entry@1 m100 0 1 swap:2:6",
      "prefecture@1 14 yes; heat@2 m100 0 1 "
      "4:11″80,7:12秒00,5:0分12秒18,6:12\"36,1:12.42,2:12″50,3:0分12秒52,8:0′12″62; "
      "build@1 m100 yes; receive@1 m100 0 2 2:10.13,4:10.15,5:10.25,1:10.26,7:10.37,6:10.37,"
      "3:10.37,8:10.46; entry@2 m100 0 2 swap:6:2",
  });
}

// The final timed by hand while its heats are timed electronically, given received times
// (stored as tenths, rounded up), then timed electronically again: 種目設定 deletes the final's
// eight times after a question counting eight, and the heat's eight times stay as they were.
TEST_F(SoakRun, TheFinalTimedByHandAndBackLosesOnlyItsOwnTimes) {
  BuildMeet(options.base);
  const auto steps = ParseSteps(
      "receive@1 m100 0 2 8:11.78,2:11.80,6:11.87,1:11.91,5:12.10,3:12.19,4:12.37,7:12.37; "
      "timing@1 m100 hand 2; "
      "receive@2 m100 2 1 1:10.79,6:10.80,5:10.80,8:10.80,3:10.87,2:11.00,4:11.12,7:11.30; "
      "timing@1 m100 hand 2");
  ASSERT_TRUE(steps.has_value());
  const RunResult r = PlayGiven(*steps, options);
  EXPECT_TRUE(r.ok) << r.signature;
  EXPECT_EQ(r.steps.size(), steps->size());
}

// A road race made a track race again: its times go, and with them every place that stood among
// them, a runner the device left with a place and no time included; a status keeps what it hides.
TEST_F(SoakRun, ARoadRaceMadeATrackRaceKeepsNoPlaceWithoutItsTime) {
  BuildMeet(options.base);
  const auto steps = ParseSteps(
      "road@1 m200 road; "
      "paste@1 m200 2 1 1 CHAKU 1,402,2,23,|2,407,7,23,失格|2,404,4,23,|3,401,1,23,|3,406,6,23,; "
      "receive@1 m200 2 1 3:22.61,1:22.63,2:22.71,5:22.76,7:22.76,8:22.85,6:22.92; "
      "road@1 m200 track");
  ASSERT_TRUE(steps.has_value());
  const RunResult r = PlayGiven(*steps, options);
  EXPECT_TRUE(r.ok) << r.signature;
  EXPECT_EQ(r.steps.size(), steps->size());
}

// ---- Record remarks and places when a runner comes back ----

// A remark says 大会新 exactly when the row's time beats the meet record of its group, 大会タイ
// exactly when it equals it, judged in hundredths (a hand time's tenths included) and with the
// heat's wind; a status, no wind or too much of it, or a group without a record earns neither.
TEST(SoakInvariants, ARemarkSaysTheRecordWordsItsTimeEarns) {
  const struct {
    int64_t lane, time;
    const char* status;
    const char* remark;
    Opt wind;
    bool hand, broken;
  } cases[] = {
      {1, 1044, "", "大会新", 15, false, false},    {1, 1044, "", "", 15, false, true},
      {1, 1045, "", "大会タイ", 15, false, false},  {1, 1045, "", "大会新", 15, false, true},
      {1, 1046, "", "PB 大会新", 15, false, true},  {1, 1046, "", "PB", 15, false, false},
      {1, 1044, "失格", "大会新", 15, false, true}, {1, 1044, "", "大会新", 21, false, true},
      {1, 1044, "", "", Opt(), false, false},       {1, 104, "", "大会新", 20, true, false},
      {1, 105, "", "大会新", 20, true, true},       {2, 1044, "", "大会新", 15, false, true},
  };
  for (const auto& c : cases) {
    MeetState m;
    EventInfo& e = m.events[1];
    e.name = "100m";
    e.division = "一般男子";
    e.wind = true;
    e.units[0] = c.hand ? 1 : 0;
    for (const int64_t lane : {1, 2}) {
      Slot& s = m.slots.emplace_back();
      s.event = 1;
      s.heat = 1;
      s.lane = static_cast<int>(lane);
      s.group = lane == 1 ? "一般" : "高校";
    }
    m.records.push_back({"100m", "一般", 1045, "大会新", "大会タイ", false, 0});
    if (c.wind) m.winds["1/0/1"] = c.wind;
    ResultRow& r = m.results.emplace_back();
    r.event = 1;
    r.heat = 1;
    r.lane = c.lane;
    r.time = c.time;
    r.status = c.status;
    r.remark = c.remark;
    CheckReport report;
    CheckRecordRemarks(m, report);
    EXPECT_EQ(!report.ok(), c.broken) << c.time << " '" << c.remark << "'\n" << Broken(report);
  }
}

// A field row's words judged on the mark its master compares: the best where the master counts no
// wind or the best's wind is legal, else the legal (公認) mark, which is none without one typed.
TEST(SoakInvariants, AFieldRemarkSaysTheWordsOfTheMarkItsMasterCompares) {
  const struct {
    const char* what;
    int64_t mark, wind;
    Opt legal;
    bool ignores_wind;
    const char* remark;
    bool broken;
  } cases[] = {
      {"a legal best over the record", 630, 19, Opt(625), false, "大会新", false},
      {"a legal best over it, the legal mark under", 630, 19, Opt(625), false, "", true},
      {"a wind-aided best, the legal mark under", 630, 25, Opt(625), false, "", false},
      {"a wind-aided best, the legal mark under, said new", 630, 25, Opt(625), false, "大会新",
       true},
      {"a wind-aided best where the master counts no wind", 630, 25, Opt(625), true, "大会新",
       false},
      {"the same, the legal mark taken", 630, 25, Opt(625), true, "", true},
      {"a wind-aided best equalled by the legal mark", 640, 25, Opt(628), false, "大会タイ", false},
      {"a wind-aided best and no legal mark", 640, 25, Opt(), false, "", false},
  };
  for (const auto& c : cases) {
    MeetState m;
    EventInfo& e = m.events[3];
    e.kind = 2;
    e.name = "走幅跳";
    e.division = "一般男子";
    e.wind = true;
    m.records.push_back({"走幅跳", "一般", 628, "大会新", "大会タイ", c.ignores_wind, 0});
    FieldRow& r = m.field.emplace_back();
    r.event = 3;
    r.order = 1;
    r.mark = c.mark;
    r.wind = c.wind;
    r.official = c.legal;
    r.group = "一般";
    r.remark = c.remark;
    CheckReport report;
    CheckFieldRecordRemarks(m, report);
    EXPECT_EQ(!report.ok(), c.broken) << c.what << "\n" << Broken(report);
  }
}

// The overall ranks and next-round codes of a round judged by the rules, not by the settle: a
// runner ranked by time in his group, none with a status or of 集計除外部門; nobody goes on with
// a status or of another group; who crossed ahead of one going on by place, or ran faster than one
// going on by time, goes on too.
TEST(SoakInvariants, RanksAndCodesFollowTheRules) {
  // "lane place time status overall next" of heat 1: next 0 by place, 1.. by time, 9999 out.
  const struct {
    const char* what;
    std::vector<std::string> rows;
    const char* excluded;
    const char* broken;  // "" for none
  } cases[] = {
      {"ranked and qualified by the rules",
       {"1 1 1010 - 1 0", "2 2 1020 - 2 0", "3 3 1030 - 3 1", "4 4 1040 - 4 9999"},
       "",
       ""},
      {"ranked out of time order", {"1 1 1010 - 2 0", "2 2 1020 - 1 0"}, "", "overall ranks"},
      {"a status ranked", {"1 1 1010 - 1 0", "2 - 1020 失格 2 9999"}, "", "with a status"},
      {"the group left out ranked",
       {"1 1 1010 - 1 0", "2 2 1020 - 1 0"},
       "高校",
       "the group left out"},
      {"a status going on", {"1 1 1010 - 1 0", "2 - 1020 失格 - 0"}, "", "goes on"},
      {"one ahead left out by place",
       {"1 1 1010 - 1 9999", "2 2 1020 - 2 0"},
       "",
       "placed 1 stays"},
      {"one faster left out by time",
       {"1 1 1010 - 1 0", "2 2 1020 - 2 9999", "3 3 1030 - 3 1"},
       "",
       "in 1020 stays"},
      // 999: tied with a runner of another heat for the last place by time.
      {"a draw by time behind one in by time",
       {"1 1 1010 - 1 0", "2 2 1020 - 2 1", "3 3 1030 - 3 999"},
       "",
       ""},
      {"one ahead of a draw left out",
       {"1 1 1010 - 1 0", "2 2 1020 - 2 9999", "3 3 1030 - 3 999"},
       "",
       "placed 2 stays"},
      // Places typed against the times: the 2nd, slower than the 3rd drawing for the last
      // place by time, is ranked by his time behind the draw.
      {"one placed ahead of a draw by time in a slower time left out",
       {"1 1 1010 - 1 0", "2 2 1050 - 3 9999", "3 3 1030 - 2 999"},
       "",
       ""},
      // A row of nobody (the window soak's checker took its runner off) keeps its place.
      {"a row of nobody between two in by place",
       {"1 1 1010 - 1 0", "- 2 - - - 9999", "3 3 1030 - 2 0", "4 4 1040 - 3 9999"},
       "",
       ""},
      {"one ahead of a row of nobody left out",
       {"1 1 1010 - 1 9999", "- 2 - - - 9999", "3 3 1030 - 2 0"},
       "",
       "placed 1 stays"},
  };
  for (const auto& c : cases) {
    MeetState m = Heat({});
    m.events[1].kind = 0;
    m.events[1].target_group = "一般";
    m.excluded_group = c.excluded;
    int id = 0;
    for (const std::string& text : c.rows) {
      char lane[8], place[8], time[8], status[32], overall[8], next[8];
      std::sscanf(text.c_str(), "%7s %7s %7s %31s %7s %7s", lane, place, time, status, overall,
                  next);
      const auto num = [](const char* v) { return v[0] == '-' ? Opt() : Opt(std::stoll(v)); };
      ResultRow& r = m.results.emplace_back();
      r.id = ++id;
      r.event = 1;
      r.heat = 1;
      r.lane = num(lane);
      r.place = num(place);
      r.time = num(time);
      r.status = status[0] == '-' ? "" : status;
      r.overall = num(overall);
      r.next = num(next);
      if (!r.lane) continue;
      Slot& s = m.slots.emplace_back();
      s.event = 1;
      s.heat = 1;
      s.lane = static_cast<int>(*r.lane);
      s.bib = 100 + *r.lane;
      s.group = std::string(c.excluded) == "高校" && *r.lane == 2 ? "高校" : "一般";
    }
    CheckReport report;
    CheckRanksAndQualifiers(m, report);
    const std::string broken = Broken(report);
    if (*c.broken) {
      EXPECT_NE(broken.find(c.broken), std::string::npos) << c.what << "\n" << broken;
    } else {
      EXPECT_EQ(broken, "") << c.what;
    }
  }
}

// Every way of writing a time the typing steps draw reads back as the time it stands for: the
// point, ″ 秒 " before the fraction, ′ 分 before the seconds, a road race's 時間 and its tenths
// rounded up.
TEST(SoakSteps, ATimeWithItsMarksReadsAsTheTimeItStandsFor) {
  const struct {
    const char* what;
    int display, unit;
    int hundredths;
    Opt stored;
  } cases[] = {
      {"electronic", 0, 0, 1052, Opt(1052)},
      {"hand: tenths rounded up", 0, 1, 1052, Opt(106)},
      {"road: whole seconds rounded up", 3, 0, 141752, Opt(2338)},
  };
  for (const auto& c : cases) {
    MeetState m;
    m.events[1].time_display = c.display;
    m.events[1].units[0] = c.unit;
    for (int marks = 0; marks < 8; ++marks) {
      const std::string typed = TypedTime(m, 1, 0, c.hundredths, false, marks);
      EXPECT_EQ(StoredTime(m, 1, 0, typed), c.stored) << c.what << ": " << typed;
    }
  }
  MeetState m;
  EXPECT_EQ(StoredTime(m, 1, 0, "0′10″52"), Opt(1052));
  EXPECT_EQ(StoredTime(m, 1, 0, "0分10秒52"), Opt(1052));
  EXPECT_EQ(StoredTime(m, 1, 0, "10\"52"), Opt(1052));
}

// A final's runner pasted in a tie of three in 1st, with his status brought beside it, leaves
// his row to a runner typed in by lane: the row's place comes back inside the tie, and the runner
// behind it takes 4th, past the rows of nobody, not 5th.
TEST_F(SoakRun, ARunnerBackInATieOfThreeLeavesTheNextPlaceFourth) {
  BuildMeet(options.base);
  PlaysWhole(
      "entry@1 m100 0 1 1:107,7:101; "
      "entry@2 m100 0 1 1:108,8:107; "
      "paste@1 m100 0 2 1 NUMBER "
      "115,7,10.03|114,6,10.12|111,3,10.21|112,4,10.28|113,5,10.33|110,2,10.42|109,1,10.55|"
      "116,8,10.59; "
      "entry@1 m100 0 2 2:120; "
      "build@1 m100; "
      "paste@2 m100 0 1 1 CHAKU "
      "1,103,3,10.56|2,107,8,10.72|3,104,4,10.80|3,102,2,10.99|5,101,7,11.01|6,106,6,11.08|"
      "7,108,1,11.12|7,105,5,11.26; "
      "build@2 m100; "
      "paste@2 m100 0 2 1 CHAKU "
      "1,120,2,11.86,|2,113,5,11.97,|3,111,3,11.99,途棄|4,116,8,12.00,|5,114,6,12.11,|"
      "6,109,1,12.28,|7,115,7,12.48,dns|8,112,4,12.55,; "
      "build@1 m100; "
      "paste@1 m100 2 1 1 NUMBER 113,3,11.36,|108,7,11.42,棄権|109,5,11.47,; "
      "paste@1 m100 2 1 1 CHAKU 1,113,3,10.62|1,101,6,10.70|1,108,7,10.89|4,109,5,10.92; "
      "lane@1 m100 2 1 3:4");
}

// The meet's own results CSV read back changes nothing, the screen order of a heat kept: a
// status standing before the runner of its hidden place (the relay's team disqualified after it
// won), a status without a place between placed runners, two statuses in a row, a heat whose
// rows a typed time or a paste left out of the order of their places; an event whose
// master MARK5 took away keeps each entrant's マスタ外 (a file says nothing of it), and an entrant
// of it typed by his bib alone, a line with no name, stays in his lane. Read into a fresh meet,
// runners whose times a change of the 200m's form deleted get no place there either.
TEST_F(SoakRun, TheMeetsOwnResultsReadBackChangeNothing) {
  BuildMeet(options.base);
  const std::string paste_statuses =
      "paste@2 m100 0 2 1 NUMBER 109,1,10.4,|111,3,10.6,|112,4,10.7,失格|110,2,10.8,記ﾅｼ|"
      "114,6,10.9,; ";
  const std::string cases[] = {
      "heat@2 relay 2 1 2:41.56,3:41.63,5:41.77,1:41.77,6:41.87,8:41.92,7:41.92,4:41.98; "
      "pastestatus@2 relay 2 1 2 失格; csv@1 9",
      "paste@2 m100 0 2 1 CHAKU 1,111,3,10.62,|2,114,6,10.71,|,116,8,10.81,dns|3,113,5,10.88,; "
      "csv@2 0",
      paste_statuses + "csv@1 5",
      paste_statuses + "build@1 m100; mark5@1 m100 2 1 4:11.47,5:11.62; csv@1 1",
      "heat@2 m100 0 2 5:11.31,4:11.32,2:11.49,7:11.53,3:11.72,8:11.92,6:12.11,1:12.30; "
      "build@2 m100; entry@1 m100 0 2 5:117; mark5@1 m100 2 1 5:10.37,3:10.39,4:10.46,6:10.48; "
      "entry@1 m100 0 2 5:113; csv@1 14",
      "mark5@1 m100 0 2 8:11.27,3:11.30,1:11.35,5:11.36,4::DNS,6:11.39,7:11.44,2:11.50; "
      "time@1 m100 0 2 4 10.49; status@2 m100 0 2 4 ~; csv@1 0",
      "entry@1 m100 0 1 8:120; paste@2 m100 0 1 1 NUMBER 103,3,11.64,失格|106,6,11.77,|"
      "101,1,11.94,|107,7,11.99,失格|120,8,12.09,|102,2,12.11,|104,4,12.19,|105,5,12.32,欠場; "
      "paste@1 m100 0 1 1 CHAKU 1,101,1,10.20,|2,107,7,10.30,|3,105,5,10.46,|4,104,4,10.49,|"
      "5,102,2,10.53,失格|5,106,6,10.54,dns|,103,3,10.73,dns|5,120,8,10.91,; "
      "paste@1 m100 0 1 1 NUMBER 107,7,11.43,|120,8,11.48,失格|103,3,11.58,|101,1,11.76,dq|"
      "102,2,11.80,|104,4,11.91,途棄|106,6,12.02,|105,5,12.05,; csv@1 5",
      "paste@1 m200 2 1 1 CHAKU ,404,4,22.90,欠場|1,408,8,22.94,|2,403,3,22.98,|,405,5,23.13,dns; "
      "road@1 m200 road; road@1 m200 track; readback@1 csv",
  };
  for (const std::string& text : cases) {
    const auto steps = ParseSteps(text);
    ASSERT_TRUE(steps.has_value()) << text;
    const RunResult r = PlayGiven(*steps, options);
    EXPECT_TRUE(r.ok) << text << "\n" << Join(r.broken, '\n');
    EXPECT_EQ(r.steps.size(), steps->size()) << text;
  }
}

// A time typed into a road race is read as the results page documents it: its point parts
// minutes from seconds (23.37 is 23:37, 23.5 is 2:35, 21.75 refused), also where the soak types
// a hand time's hundredths; the soak once expected 23.37 s there.
TEST_F(SoakRun, AFineTimeInARoadRaceIsMinutesAndSeconds) {
  BuildMeet(options.base);
  for (const char* typed : {"23.37", "23.5", "21.75"}) {
    const auto steps = ParseSteps(
        std::string("road@2 m200 road; receive@2 m200 2 1 1:23.36; finetime@2 m200 2 1 1 ") +
        typed);
    ASSERT_TRUE(steps.has_value());
    const RunResult r = PlayGiven(*steps, options);
    EXPECT_TRUE(r.ok) << typed << "\n" << Join(r.broken, '\n');
    EXPECT_EQ(r.steps.size(), steps->size()) << typed;
  }
}

// ---- The meet's own federation files read back ----

// Read back into the meet they came from, the federation files change nothing, and read into a
// fresh meet they print the same results: each case a run the soak once found broken.
TEST_F(SoakRun, TheMeetsOwnFederationFilesReadBackChangeNothing) {
  BuildMeet(options.base);
  const char* const cases[] = {
      // A grouped jumper's line names his group in his division's place: a fresh meet knows the
      // class the line writes, no more.
      "mark@1 jump 1 6.84-0.9; readback@1 federation",
      // A status keeping its hidden place beside the runner who took that place keeps its row.
      "nans@2 m100 0 1 8:11.37,2:11.40,3:11.45,6:11.59,7:11.74,4:11.84,5:11.93,1:11.94; "
      "pastestatus@1 m100 0 1 7 棄権; federation@1 1,2,3,4,5,6 0",
      "receive@1 m100 0 2 8:10.65,5:10.66,2:10.72,3:10.74,4:10.85,6:11.01,7:11.06,1:11.15; "
      "status@1 m100 0 2 6 dq; federation@1 1 0",
      // The MARK5 file leaves the 100m without a competitor master: the athletes keep their
      // affiliation readings and master flags, and the one typed by bib alone stays.
      "entry@1 m100 2 1 5:104; "
      "mark5@2 m100 0 2 5:10.28,8:10.43,1::DQ,6:10.47,3:10.59,4:10.62,7:10.73,2:10.88; "
      "receive@2 m100 0 1 3:10.90,6:11.04,8:11.17,5:11.17,1:11.31,7:11.40,4:11.40,2:11.55; "
      "entry@1 m100 0 1 5:117; federation@1 1,2,3,4,5,6 1",
      // The device's time for an empty lane of the final is in no line: its row keeps its place.
      "heat@2 m100 0 1 4:10.94,5:11.11,3:11.19,7:11.20,1:11.21,2:11.40,8:11.53,6:11.60; "
      "build@1 m100; nans@2 m100 2 1 7:11.30,5:11.33,3:11.35,4:11.41,6:11.50; federation@1 1 0",
      // A road race's file lists its runners by time, and one made a track race again holds
      // rows without times: each heat keeps the order its rows stood in.
      "road@1 m200 road; paste@1 m200 2 1 1 CHAKU 1,403,3,23,|2,408,8,23,|3,401,1,23,|"
      "4,402,2,23,|5,406,6,23,|6,407,7,23,|,405,5,23,棄権; time@1 m200 2 1 6 22; "
      "federation@1 1,2,3,4,5,6 0",
      "paste@1 m200 2 1 1 CHAKU 1,407,7,23.00,|2,408,8,23.19,|3,401,1,23.39,|4,404,4,23.49,|"
      "5,405,5,23.68,|6,402,2,23.88,棄権; road@1 m200 road; road@1 m200 track; "
      "federation@1 1,2,3,4 0",
      // A legal mark left past a legal best, or equal to it with another wind (the best
      // corrected since), reads back as stored.
      "official@1 jump 9 7.22-1.1; mark@1 jump 9 6.53+1.3; readback@2 federation",
      "official@1 jump 9 7.22-1.1; mark@1 jump 9 7.22+1.3; readback@2 federation",
      // A legal mark kept beside a status on a row without a mark, with its wind.
      "official@1 jump 4 7.00-1.4; fieldstatus@1 jump 4 棄権; federation@1 3 0; "
      "readback@1 federation",
      // The road file carries no runner positions.
      "heat@1 m200 2 1 1:21.15,5:21.26,3:21.26,7:21.33,4:21.45,8:21.63,6:21.68,2:21.76; "
      "road@2 m200 road; readback@1 federation",
      // An athlete typed by a bib no master knows is written by his bib alone, and a fresh meet
      // enters him so.
      "mark@1 jump 10 6.59+1.2; "
      "receive@1 m100 0 2 7:10.68,3:10.68,5:10.68,6:10.79,8:10.87,4:11.05,2:11.10,1:11.14; "
      "build@2 m100; mark5@1 m100 2 1 3:11.03,5:11.15,4:11.24,6:11.30; "
      "entry@1 m100 0 1 1:102,2:118; "
      "receive@1 m100 0 1 4:10.71,8:10.71,3:10.88,6:10.93,2:10.93,5:11.08,7:11.25,1:11.34; "
      "readback@1 federation",
      // A heat whose times a change of timing deleted: a fresh meet places none of its runners.
      "timing@1 m100 hand 0; "
      "nans@1 m100 0 2 3:10.59,8:10.68,2:10.83,6:10.92,7:11.01,5:11.09,4::DNF,1:11.22; "
      "timing@1 m100 hand 0; readback@1 federation",
      // The files write a heat's wind beside a time only.
      "wind@1 m100 0 2 -0.5; paste@1 m100 0 2 1 CHAKU 1,116,8,11.80,|2,113,5,11.85,; "
      "time@2 m100 0 2 5 0; readback@1 federation",
      // Nor do they write the device's times for lanes nobody holds.
      "receive@1 m100 2 1 8:11.64,7:11.67,3:11.82,2:11.94,5:12.11,4:12.14,6:12.25; "
      "fieldstatus@1 jump 7 棄権; readback@1 federation",
      // A final holding a runner without a group names its division beside the groups: a fresh
      // meet knows the division then.
      "receive@2 m100 0 1 3:10.90,6:11.04,8:11.17,5:11.17,1:11.31,7:11.40,4:11.40,2:11.55; "
      "build@1 m100; entry@1 m100 2 1 8:117; "
      "receive@1 m100 2 1 8:10.31,3:10.32,5:10.47,6:10.66,1:10.81; readback@1 federation",
      // A heat of no group is listed by its places too: the disqualified winner keeps his row
      // ahead of the runner left with the place and no time.
      "entry@2 m100 2 1 6:101; paste@1 m100 2 1 1 CHAKU 1,101,6,10.54,; entry@1 m100 2 1 3:119; "
      "status@1 m100 2 1 6 dq; lane@1 m100 2 1 2:3; federation@1 1,2,3,4,5,6 1",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const auto steps = ParseSteps(text);
    ASSERT_TRUE(steps.has_value());
    const RunResult r = PlayGiven(*steps, options);
    EXPECT_TRUE(r.ok) << r.signature;
    EXPECT_EQ(r.steps.size(), steps->size());
  }
}

// A status typed over the same status under another name (dns over 欠場) changes nothing: undo
// takes back the change before it, a status typed on the row or a time typed on another row.
TEST_F(SoakRun, UndoPassesOverAStatusTypedThatChangesNothing) {
  BuildMeet(options.base);
  const char* const cases[] = {
      "receive@1 m100 0 2 7:10.91,5:11.08,1:11.12,2:11.32,3:11.38,8:11.53,4:11.66,6:11.83; "
      "status@1 m100 0 2 6 欠場; status@1 m100 0 2 6 dns; undo@1",
      "nans@2 m100 0 2 4:10.71,6:10.79,3:10.80,7:10.92,1:10.97,8:11.09,2::DQ,5:11.21; "
      "pastestatus@2 m100 0 2 6 dns; time@1 m100 0 2 1 11.25; status@1 m100 0 2 6 dns; undo@1",
  };
  PlaysWhole(cases);
}

// An undo of a paste that gave statuses to runners of a heat without times takes the statuses
// away with the places the paste put beside them: the rows come back placed as they were, and
// the runner whose 欠場 the paste took off has it back with the 5th place it hid.
TEST_F(SoakRun, AnUndonePasteTakesThePlacesBesideItsStatusesAway) {
  BuildMeet(options.base);
  options.keep = dir.path() / "kept";
  const auto steps = ParseSteps(
      "heat@1 m200 2 1 4:21.64,8:21.80,3:21.86,1:21.92,2:21.94,7:22.12,6:22.30,5:22.47; "
      "road@1 m200 road; status@1 m200 2 1 2 欠場; road@1 m200 track; "
      "paste@1 m200 2 1 1 CHAKU 1,405,5,23.70,棄権|2,401,1,23.73,|3,406,6,23.77,|"
      "4,403,3,23.86,|5,407,7,24.04,|6,408,8,24.12,|7,402,2,24.13,失格|8,404,4,24.31,dns; "
      "undo@1");
  ASSERT_TRUE(steps.has_value());
  const RunResult r = PlayGiven(*steps, options);
  EXPECT_TRUE(r.ok) << r.signature << "\n" << Join(r.broken, '\n');
  EXPECT_EQ(r.steps.size(), steps->size());
  Database db(options.keep / "meet.qrl");
  EXPECT_EQ(
      db.QueryInt("SELECT [着順] FROM [マスタ_トラック記録] WHERE [種目ID] = 4"
                  " AND [ラウンド] = 2 AND [組] = 1 AND [レーン] = 2 AND [失格棄権] = '欠場'"),
      std::optional<int64_t>(5));
}

// A paste over the place column leaves the rows of nobody after every runner it places, never
// in the place a tie or a status left free: the 8th runner typed onto the last row is 7th, not
// 2nd. Times pasted onto rows whose times a change of timing deleted take places the grid shows,
// so an undo of a time typed later gives the row its place back.
TEST_F(SoakRun, PlacesFollowRowsOfNobodyAndPastedTimesAsShown) {
  BuildMeet(options.base);
  const char* const cases[] = {
      "paste@1 m200 2 1 1 NUMBER 401,1,21.47|407,7,21.62|402,2,21.76|404,4,21.88|408,8,21.99|"
      "405,5,22.03; pastestatus@1 m200 2 1 1 途棄; "
      "paste@1 m200 2 1 1 CHAKU 1,401,1,23.88|1,405,5,24.00|3,402,2,24.15|4,404,4,24.31|"
      "5,408,8,24.42|6,403,3,24.57|7,407,7,24.72; "
      "heat@1 m200 2 1 7:23.19,1:23.22,4:23.22,2:23.34,5:23.49,3:23.61,6:23.81,8:23.95",
      "heat@1 m100 0 2 6:11.25,1:11.35,5:11.43,3:11.60,2:11.70,4:11.82,8:11.89,7:11.95; "
      "paste@1 m100 0 1 1 CHAKU 1,102,2,10.94,|2,107,7,11.02,|,104,4,11.15,dq|3,101,1,11.19,|"
      "4,103,3,11.21,|4,106,6,11.40,|6,105,5,11.45,|7,108,8,11.48,; build@1 m100; "
      "entry@2 m100 0 1 3:117; "
      "paste@1 m100 0 1 1 NUMBER 101,1,11.99,|108,8,12.07,|117,3,12.10,途棄|102,2,12.30,|"
      "105,5,12.38,|107,7,12.46,|104,4,12.47,|106,6,12.48,; timing@1 m100 hand 0; "
      "heat@1 m100 2 1 3:10.9,7:11.0,4:11.1,2:11.1,5:11.2,6:11.3; timing@2 m100 hand 0; "
      "paste@1 m100 0 1 1 NUMBER 102,2,11.20|108,8,11.28|117,3,11.43|105,5,11.51|101,1,11.53|"
      "106,6,11.61|104,4,11.75|107,7,11.95; time@1 m100 0 1 6 11.91; undo@1",
  };
  PlaysWhole(cases);
}

// Ctrl+Z leaves the heat as it was before the change: times of 0.22 under a 22.30 the undo
// brings back on the row above stay 0.22 (not 22.22), and places a paste gave beside statuses
// it kept are shown as stored, so that an undo of a DNS typed afterwards puts back 4th, not the
// 6th the sheet said.
TEST_F(SoakRun, UndoPutsTheHeatBackAsItWas) {
  BuildMeet(options.base);
  const char* const cases[] = {
      "paste@1 m200 2 1 1 CHAKU 1,402,2,22,|2,401,1,22,|3,403,3,22,|4,407,7,22,|5,404,4,22,|"
      "6,405,5,22,|7,406,6,22,欠場|7,408,8,22,; finetime@1 m200 2 1 2 22.30; "
      "paste@1 m200 2 1 1 CHAKU 1,401,1,22|2,406,6,22|3,407,7,22|4,402,2,22|5,404,4,22|"
      "6,405,5,22|7,408,8,23|8,403,3,23; undo@1",
      "entry@2 m100 0 2 4:117; "
      "paste@1 m100 0 2 1 NUMBER 109,1,11.26,dq|114,6,11.36,|113,5,11.49,棄権|117,4,11.68,|"
      "111,3,11.69,|116,8,11.86,|115,7,11.88,|110,2,12.06,; "
      "paste@1 m100 0 2 1 CHAKU 1,109,1,10.27|2,116,8,10.31|3,113,5,10.34|4,115,7,10.49|"
      "5,117,4,10.64|6,111,3,10.75|7,114,6,10.87|7,110,2,11.07; time@1 m100 0 2 3 DNS; undo@1",
  };
  PlaysWhole(cases);
}

// A status typed on a row whose lane holds nobody goes to the athlete whose bib is typed onto it
// next, as one typed on a row without a lane does. A final built again keeps nothing aside of
// the athletes of the one it replaces: an athlete set aside with 欠場 in the old final, put on a
// row by the device since, is pasted into the new final without it.
TEST_F(SoakRun, StatusesOfRowsOfNobodyAndOfAFinalBuiltAgain) {
  BuildMeet(options.base);
  const char* const cases[] = {
      "paste@1 m100 0 2 1 CHAKU 1,114,6,10.32,|,116,8,10.34,途棄|2,109,1,10.42,|3,110,2,10.51,|"
      "4,111,3,10.57,|5,113,5,10.71,失格|5,112,4,10.73,|6,115,7,10.86,; build@2 m100; "
      "lane@1 m100 2 1 1:7; status@1 m100 2 1 7 棄権; bib@1 m100 2 1 1:115",
      "mark5@2 m100 0 2 5:10.24,2:10.27,7::DNS,1:10.33,3:10.35,8:10.45,6:10.56,4:10.61; "
      "entry@2 m100 0 1 2:103,3:102; "
      "heat@1 m100 0 1 5:10.32,1:10.45,2:10.60,4:10.63,6:10.70,8:10.74,3:10.94,7:11.06; "
      "build@1 m100; paste@1 m100 2 1 1 CHAKU 1,102,2,11.89,; status@1 m100 2 1 2 dns; "
      "lane@1 m100 2 1 1:4; receive@1 m100 2 1 2:10.13,7:10.17,5:10.30,6:10.38,4:10.58,3:10.75; "
      "build@1 m100; "
      "paste@2 m100 2 1 1 CHAKU 1,109,4,10.20|2,101,3,10.33|3,105,5,10.48|4,102,7,10.59",
      // An athlete given 欠場 in a final and typed off his row runs in the final built again:
      // the heat typed into it gives him no status.
      "heat@1 m100 0 1 6:11.72,3:11.83,1:11.93,4:12.09,7:12.20,8:12.21,5:12.35,2:12.53; "
      "build@1 m100; paste@2 m100 0 2 1 CHAKU 1,115,7,11.66,|2,113,5,11.84,|3,111,3,11.93,|"
      "4,116,8,12.01,|5,109,1,12.06,|6,114,6,12.23,|7,112,4,12.27,|8,110,2,12.39,; "
      "build@1 m100; bib@1 m100 2 1 1:111; pastestatus@1 m100 2 1 2 dns; bib@2 m100 2 1 1:105; "
      "build@1 m100; heat@1 m100 2 1 7:10.81,6:10.99,2:11.07,5:11.22,4:11.38,3:11.49",
      // A remark typed before is his, not the row's: pasted onto a row of nobody whose time is
      // a meet record, he keeps オーバーゾーン beside 大会新.
      "paste@1 m100 0 2 1 CHAKU 1,116,8,10.03,途棄|2,110,2,10.09,|3,112,4,10.28,|4,109,1,10.47,|"
      "5,114,6,10.49,|6,115,7,10.51,; record@1 m100 10.47; lane@1 m100 0 2 6:1,4:7; "
      "build@1 m100; bib@1 m100 2 1 1:109; remark@2 m100 2 1 5 オーバーゾーン; "
      "pastestatus@1 m100 2 1 5 dns; wind@1 m100 2 1 -1.2; redraw@2; "
      "paste@2 m100 2 1 1 CHAKU 1,115,4,10.22|2,109,5,10.30",
  };
  PlaysWhole(cases);
}

// A remark the operator typed goes with his athlete when a paste over the place column moves him
// onto a row of nobody whose pasted time earns a meet record: the runner's row shows his remark
// beside 大会新, not 大会新 alone (the record word the save worked out there was taken for a
// remark typed on that row for whoever comes onto it).
TEST_F(SoakRun, ARemarkGoesWithItsAthleteOntoARowWhoseTimeEarnsARecord) {
  BuildMeet(options.base);
  const char* const cases[] = {
      "record@1 relay 41.57; paste@1 relay 2 1 1 CHAKU ,1,42.55,欠場|1,8,42.63,|2,3,42.80,; "
      "remark@2 relay 2 1 1 参考記録; undo@1; "
      "paste@1 relay 2 1 1 CHAKU 1,7,40.51,|2,4,40.60,|3,6,40.61,|4,5,40.62,途棄|5,3,40.71,dq|"
      "6,8,40.78,|7,1,40.89,",
      "nans@1 m100 0 2 3:11.02,6:11.05,5:11.06,7:11.15,2::DNF,8::DNF,1::DNF,4:11.25; "
      "entry@1 m100 0 1 5:117; build@2 m100; lane@2 m100 0 1 1:7; remark@1 m100 0 1 7 PB; "
      "wind@1 m100 0 1 -0.2; paste@1 m100 2 1 1 CHAKU 1,115,3,11.27,|2,111,4,11.47,; "
      "status@2 m100 2 1 3 欠場; record@1 m100 12.04; "
      "paste@2 m100 0 1 1 CHAKU 1,117,5,10.43,|1,101,1,10.49,|3,102,2,10.68,|,104,4,10.80,dq|"
      "4,107,7,10.81,",
  };
  PlaysWhole(cases);
}

// Statuses kept beside a pasted tie keep the place they crossed in, counting the status ahead of
// them, while the runner of their tie moves up with the others: a relay pasted 1 2 2 4 5 5 5 8
// whose 1st and two of the 5s hold statuses shows 1 1 3 4 7, the statuses at 1 5 5, whether the
// first status came before the paste or was typed after it; a 100m heat pasted 1 2 3 4 4 4 7 8
// over three statuses shows 1 2 3 6 7, the statuses at 3 4 4; one pasted 1 2 2 4 4 4 7 8 whose
// 1st, second 2 and a 4 hold statuses shows 1 3 3 6 7, the statuses at 1 2 4.
TEST_F(SoakRun, StatusesBesideAPastedTieKeepThePlacesTheyCrossedIn) {
  BuildMeet(options.base);
  const char* const cases[] = {
      "heat@1 relay 2 1 4:40.36,7:40.44,2:40.53,1:40.71,8:40.83,3:40.92,5:41.07,6:41.12;"
      " status@2 relay 2 1 6 欠場; status@2 relay 2 1 1 記ﾅｼ; reopen@1; status@1 relay 2 1 3 dns;"
      " paste@1 relay 2 1 1 CHAKU 1,1,41.26|2,5,41.40|2,8,41.57|4,4,41.61|5,6,41.78|5,3,41.95|"
      "5,2,42.14|8,7,42.19",
      "heat@1 relay 2 1 4:40.36,7:40.44,2:40.53,1:40.71,8:40.83,3:40.92,5:41.07,6:41.12;"
      " status@1 relay 2 1 6 欠場; status@1 relay 2 1 3 dns; paste@1 relay 2 1 1 CHAKU 1,1,41.26|"
      "2,5,41.40|2,8,41.57|4,4,41.61|5,6,41.78|5,3,41.95|5,2,42.14|8,7,42.19;"
      " status@1 relay 2 1 1 記ﾅｼ",
      "bib@2 m100 0 1 1:107; entry@1 m100 2 1 5:115; status@1 m100 0 1 7 途棄;"
      " bib@2 m100 2 1 1:115; paste@1 m100 0 2 1 CHAKU 1,110,2,10.42,|2,116,8,10.58,|"
      "3,109,1,10.73,dq|3,112,4,10.80,|4,115,7,10.92,|5,113,5,11.00,|6,114,6,11.19,|"
      "7,111,3,11.27,; time@2 m100 0 2 8 DNS; build@1 m100; build@2 m100; build@1 m100;"
      " heat@1 m100 0 2 7:11.36,2:11.38,6:11.45,3:11.45,4:11.45,5:11.52,8:11.57,1:11.73;"
      " time@1 m100 0 2 5 11.34; entry@1 m100 0 2 6:117;"
      " heat@1 m100 0 1 4:10.88,2:10.96,5:11.11,7:11.13,8:11.26,3:11.34,6:11.48,1:11.51;"
      " build@1 m100; paste@2 m100 2 1 1 CHAKU 1,101,2,10.58,|2,111,3,10.59,|3,115,4,10.76,dq|"
      "3,105,6,10.80,; status@2 m100 0 2 4 dns; paste@2 m100 0 2 1 CHAKU 1,110,2,11.10|"
      "2,115,7,11.28|3,112,4,11.31|4,117,6,11.45|4,116,8,11.47|4,109,1,11.48|7,113,5,11.62|"
      "8,111,3,11.74",
      "receive@1 m100 0 2 5:11.61,4:11.69,8:11.81,3:11.83,7:12.02,2:12.20,6:12.31,1:12.31; "
      "status@1 m100 0 2 4 dq; status@2 m100 0 2 2 dq; entry@1 m100 0 1 1:103,3:101; "
      "status@1 m100 0 2 8 欠場; paste@1 m100 0 2 1 CHAKU 1,112,4,11.53|2,109,1,11.54|"
      "2,110,2,11.67|4,115,7,11.69|4,116,8,11.85|4,111,3,11.97|7,113,5,12.04|8,114,6,12.13",
  };
  PlaysWhole(cases);
}

// A meet record typed by the other operator while heat 1 has no wind yet: the wind typed then on
// the result view drawn before gives the rows whose times beat or equal the record their words
// (大会新 beside 10.81), as stored, not as that view last read the records.
TEST_F(SoakRun, AWindTypedAfterARecordTypedElsewhereGivesTheRecordWords) {
  BuildMeet(options.base);
  const char* const text =
      "receive@1 m100 0 2 4:10.14,5:10.15,3:10.16,8:10.16,7:10.27,6:10.41,2:10.47; "
      "mark5@1 m100 0 1 2::DNS,7::DQ,6:10.75,1:10.81,3:10.94,4:10.99,5::DNS,8:11.14; "
      "status@1 m100 0 2 8 失格; record@2 m100 10.82; wind@1 m100 0 1 -1.1";
  PlaysWhole(text);
}

// A road race's times rounded to one whole second for all, then a sheet pasted over the place
// column with one runner's dns: the places are the sheet's, not a status moving the others.
TEST_F(SoakRun, PlacesPastedInARoadRaceOfOneTimeAreTheSheets) {
  BuildMeet(options.base);
  PlaysWhole(
      "heat@1 m200 2 1 2:21.12,7:21.25,1:21.40,3:21.45,6:21.54,5:21.67,4:21.77,8:21.96; "
      "road@1 m200 road; "
      "paste@1 m200 2 1 1 CHAKU 1,407,7,22,dns|1,408,8,22,|2,405,5,22,|3,404,4,22,|4,401,1,22,|"
      "5,403,3,22,|5,406,6,22,|7,402,2,22,");
}

// Lanes 1 and 7 swapped in the entries under the other operator's result grid: he types the heat
// bib by bib, and 109, which his grid still shows on the row of lane 1, is saved as typed and
// moves that row to lane 7, where 109 now runs; lane 1 is not left on two rows.
TEST_F(SoakRun, ABibTypedAsAStaleGridShowsItTakesItsLaneFromTheEntries) {
  BuildMeet(options.base);
  PlaysWhole(
      "paste@1 m100 0 2 1 CHAKU 1,114,6,11.67|2,116,8,11.82|3,115,7,11.95|4,109,1,12.15|"
      "5,111,3,12.32|6,112,4,12.50|7,110,2,12.53|8,113,5,12.61; wind@2 m100 0 2 -1.6; "
      "entry@1 m100 0 2 7:109,1:115; "
      "heat@2 m100 0 2 6:11.12,5:11.28,2:11.42,7:11.49,1:11.61,4:11.66,3:11.85,8:11.91");
}

// The federation file of a 予選 heat, every runner of which holds a ranking group, cut from the
// meet's own and read back with the runners in other lanes: each class stays a group of the 100m,
// whose 予選 holds the runner, so each runner takes his result into his new lane in that event.
TEST_F(SoakRun, AFileMovingAHeatOfGroupedRunnersKeepsThemInTheirEvent) {
  BuildMeet(options.base);
  PlaysWhole(
      "heat@1 m100 0 1 4:10.90,2:11.01,3:11.09,6:11.21,5:11.32,7:11.44,8:11.61,1:11.66; "
      "move@1 federation m100 0 1 4>2,2>4,3>6+4,6>7,5>8+1,7>5,8>1+6,1>3+2");
}

// A relay team with 欠場 that crossed tied 2nd, moved with the others by the meet's own results CSV
// of the final into other lanes: its line gives a status and no place, and the team keeps the
// place its status hides in its new lane, so the places after the tie still skip one.
TEST_F(SoakRun, ATeamMovedWithAStatusKeepsThePlaceItHides) {
  BuildMeet(options.base);
  PlaysWhole(
      "heat@1 relay 2 1 4:40.06,8:40.22,6:40.31,3:40.35,7:40.45,2:40.57,5:40.57,1:40.74; "
      "pastestatus@1 relay 2 1 1 dns; "
      "paste@2 relay 2 1 1 CHAKU 1,2,41.02|2,6,41.20|2,1,41.37|4,8,41.45|5,4,41.62|6,3,41.71|"
      "7,5,41.75|8,7,41.85; "
      "move@1 csv relay 2 1 2>8+2,6>5,1>7+4,8>1+5,4>2,3>4,5>3+9,7>6");
}

// 117, typed into a lane of a 予選 heat of the 100m after a MARK5 export left the event without
// a competitor master, holds the roll call of the slot he came into; the federation file, which
// names him by his bib alone, puts him in another lane, and his roll call goes with him.
TEST_F(SoakRun, ARunnerNamedByHisBibAloneTakesHisRollCallIntoAnotherLane) {
  BuildMeet(options.base);
  PlaysWhole(
      "mark5@1 m100 0 1 2:10.13,3:10.28,6:10.29,7:10.44,8::DNF,1:10.47,4:10.53,5:10.66; "
      "entry@1 m100 0 2 1:114,6:117; "
      "nans@1 m100 0 2 3:11.37,6:11.48,4:11.49,1:11.61,7:11.72,5:11.84,8:11.98,2:12.13; "
      "move@1 federation m100 0 2 4>4+7,2>2+1,6>5,5>8,7>1,1>7+5,8>3+9,3>6");
}

// A runner given 欠場 beside his remark, moved to another lane by a NANS file: its DNS line carries
// no remark, and he keeps his.
TEST_F(SoakRun, AnAbsentRunnerMovedByANansFileKeepsHisRemark) {
  BuildMeet(options.base);
  PlaysWhole(
      "mark5@1 m100 0 2 7:11.33,2:11.47,1:11.62,4:11.73,6:11.76,5:11.85,8:11.99,3:12.00; "
      "remark@1 m100 0 2 1 追参; pastestatus@1 m100 0 2 7 記ﾅｼ; undo@1; status@2 m100 0 2 1 欠場; "
      "move@1 nans m100 0 2 7>7+1,3>1+5,2>3,8>4+4,6>6+1,5>8,1>2+7,4>5");
}

// The final, after a long meet, restated by a NANS file that moves its runners: a disqualified
// runner's line gives no place, and he keeps the one his status hides (2, beside the winner's
// tie), so the runners' places 1 3 4 keep their gap.
TEST_F(SoakRun, ARunnerMovedByANansFileKeepsThePlaceHisStatusHides) {
  BuildMeet(options.base);
  PlaysWhole(
      "build@1 m100; "
      "paste@2 m100 0 2 1 NUMBER 113,5,11.24,|116,8,11.35,|114,6,11.52,|109,1,11.69,; "
      "bib@1 m100 0 2 5:115; "
      "mark5@1 m100 0 1 5:10.33,1:10.40,3:10.53,2:10.56,4:10.66,8:10.80,6:10.84,7:10.96; "
      "reopen@1; move@1 nans m100 0 2 5>1+8,8>8+8,6>6,1>5; "
      "paste@1 m100 0 2 1 NUMBER 115,7,11.37,|110,2,11.39,|109,5,11.56,|113,1,11.65,"
      "|116,8,11.79,|114,6,11.82,; wind@1 m100 2 1 -1.1; build@2 m100; "
      "paste@1 m100 0 2 1 NUMBER 113,1,10.22,|114,6,10.28,|109,5,10.38,|116,8,10.57,"
      "|110,2,10.64,|115,7,10.73,; undo@1; "
      "move@1 nans m100 0 2 1>6+8,6>2+6,5>7+6,8>1+8,2>5,7>8; status@1 m100 0 2 6 dq; "
      "entry@1 m100 0 1 4:107,7:104; build@1 m100; "
      "paste@1 m100 0 2 1 CHAKU 1,113,6,11.44|2,109,7,11.45|3,110,5,11.65|4,115,8,11.74"
      "|5,116,1,11.93|6,114,2,11.98; undo@1; timing@1 m100 form 0; build@1 m100; undo@1; "
      "receive@2 m100 0 1 8:10.12,1:10.25,4:10.44,3:10.45,2:10.59,7:10.73,6:10.88,5:10.97; "
      "remark@1 m100 0 1 6 参考記録; build@1 m100; redraw@1; status@2 m100 0 2 5 dns; undo@1; "
      "paste@2 m100 0 1 1 NUMBER 107,4,10.30|102,5,10.37|105,2,10.44|104,7,10.64|106,6,10.65"
      "|108,8,10.70|101,1,10.84|103,3,11.00; "
      "paste@1 m100 2 1 1 NUMBER 109,3,10.44,|105,2,10.61,|104,7,10.70,|101,4,10.78,"
      "|103,6,10.86,|115,5,10.88,; "
      "nans@1 m100 2 1 3:11.28,2::DNS,4:11.33,7::DQ,5::DQ,6:11.35; "
      "receive@1 m100 0 1 8:11.10,3:11.24,5:11.39,4:11.50,2:11.63,1:11.83,6:11.95,7:12.08; "
      "paste@1 m100 2 1 1 CHAKU 1,105,2,11.10|2,101,4,11.17|2,104,7,11.23|4,109,3,11.43"
      "|5,103,6,11.63|6,115,5,11.64; pastestatus@1 m100 0 1 7 欠場; status@1 m100 2 1 6 ~; "
      "undo@1; paste@2 m100 0 1 1 CHAKU 1,108,8,11.20,|2,104,7,11.24,途棄|2,102,5,11.43,"
      "|,106,6,11.59,dns|3,105,2,11.63,|4,107,4,11.82,|5,103,3,11.88,|6,101,1,11.98,; "
      "mark5@1 m100 0 1 1:10.25,7:10.38,6:10.42,5:10.54,3::DNS,8:10.64,2:10.72,4:10.84; "
      "remark@1 m100 2 1 3 参考記録; redraw@1; time@2 m100 0 1 8 0; "
      "move@1 nans m100 2 1 2>2+4,4>4+6,7>3,3>5,6>7+6,5>6");
}

// A sheet pasted with a 失格 tied beside the runner 2nd and a 欠場 tied beside the runner 4th:
// the 欠場 taken off, his runner comes back 4th beside the faster one the sheet tied him with,
// who stays 4th; the 失格 beside the 2nd moved nobody up, so it counts for no place ahead.
TEST_F(SoakRun, ARunnerBackBesideAPastedTieBehindAStatusKeepsTheSheetsPlace) {
  BuildMeet(options.base);
  PlaysWhole(
      "entry@2 m100 0 2 7:117; "
      "nans@1 m100 0 2 6:10.13,7:10.17,5:10.29,3:10.44,4:10.45,2::DNS,8::DQ,1:10.47; "
      "paste@1 m100 0 2 1 CHAKU 1,113,5,11.89|2,114,6,11.95|2,116,8,12.02|4,111,3,12.19|"
      "4,110,2,12.29|6,112,4,12.33|7,109,1,12.44|8,117,7,12.62; "
      "pastestatus@1 m100 0 2 2 ~");
}

// An order pasted in a road race of one time for all moves every athlete to another row, one
// with a 記ﾅｼ: each takes his row's place, which is no status moving the others.
TEST_F(SoakRun, AnOrderPastedInARoadRaceOfOneTimeGivesThePlacesOfTheRows) {
  BuildMeet(options.base);
  PlaysWhole(
      "paste@1 m200 2 1 1 NUMBER 401,1,24,|403,3,24,|405,5,24,|407,7,24,|408,8,24,|404,4,24,|"
      "402,2,24,dns|406,6,24,; "
      "paste@1 m200 2 1 1 NUMBER 404,4,24,記ﾅｼ|408,8,24,|403,3,24,|401,1,24,|406,6,24,|"
      "405,5,24,|407,7,24,|402,2,24,dns");
}

// A relay pasted 1 1 3 4 4 6 7 8 whose second 4 holds a 記ﾅｼ and whose 8th holds a 途棄 he took
// before the paste: the 途棄 cleared, the team comes back 8th, behind the 7th; the place kept
// free beside the 4th counts among those ahead of him.
TEST_F(SoakRun, ARunnerBackBehindAllCountsThePlacesStatusesKeepBesideTies) {
  BuildMeet(options.base);
  const char* const cases[] = {
      "receive@1 relay 2 1 7:42.36,2:42.52,8:42.67,5:42.73,1:42.75,6:42.89,3:43.05,4:43.17; "
      "status@1 relay 2 1 8 途棄; time@1 relay 2 1 1 0; "
      "paste@1 relay 2 1 1 CHAKU 1,5,42.95|1,3,43.13|3,4,43.27|4,7,43.31|4,1,43.51|6,6,43.53|"
      "7,2,43.73|8,8,43.80; status@1 relay 2 1 8 ~",
      // The same in a 100m heat whose 6th took his 途棄 before the paste.
      "paste@1 m100 0 2 1 NUMBER 109,1,11.41,|110,2,11.47,|113,5,11.49,; "
      "status@1 m100 0 2 1 dq; "
      "paste@1 m100 0 2 1 CHAKU 1,114,6,10.67|1,113,5,10.75|3,109,1,10.83|4,115,7,10.89|"
      "4,110,2,10.93; status@1 m100 0 2 6 途棄; "
      "paste@1 m100 0 2 1 CHAKU 1,109,1,11.90|1,111,3,11.97|3,115,7,12.10|4,110,2,12.22|"
      "5,113,5,12.31|6,114,6,12.36; pastestatus@1 m100 0 2 6 ~",
  };
  PlaysWhole(cases);
}

// The device brings times for two lanes of the final whose slots name nobody: the meet's own
// results CSV, which lists them after the athletes, read back leaves every row where it stood.
TEST_F(SoakRun, TheOwnResultsCsvKeepsRowsOfLanesThatNameNobodyWhereTheyStood) {
  BuildMeet(options.base);
  PlaysWhole(
      "receive@1 m100 0 2 6:11.72,4:11.75,7:11.78,8:11.95,1:12.03,5:12.04,3:12.09,2:12.09; "
      "build@1 m100; receive@1 m100 2 1 7:11.65,5:11.73,2:11.92,4:11.92,6:12.02,3:12.10; "
      "csv@2 9");
}

// The device places two runners of the final without times after the others; a MARK5 file then
// gives one of them DNS and does not name the other, who stays behind every time, 6th.
TEST_F(SoakRun, ARunnerWithoutATimeStaysBehindTheRunnersAFilePlaces) {
  BuildMeet(options.base);
  PlaysWhole(
      "receive@1 m100 0 1 5:11.09,7:11.18,6:11.18,3:11.26,8:11.36,2:11.41,4:11.47; "
      "receive@1 m100 0 2 7:10.18,3:10.19,4:10.22,2:10.35,6:10.51,1:10.70,8:10.79,5:10.98; "
      "build@1 m100; receive@1 m100 2 1 8:11.13,3:11.30,4:11.48,7:11.60,6:11.69,2:11.74; "
      "receive@1 m100 2 1 5:11.98,7:11.98,6:12.16,2:12.29,3:12.35; "
      "mark5@1 m100 2 1 6:10.25,5:10.37,2:10.45,4::DNS,3:10.47,7:10.48");
}

// 111 typed off his row while his 10.37 there earned 大会新; the record deleted, he is pasted back
// onto another row: he brings no record word with him.
TEST_F(SoakRun, AnAthleteTypedOffBesideARecordBringsNoRecordWordBack) {
  BuildMeet(options.base);
  PlaysWhole(
      "wind@1 m100 0 2 -1.1; paste@1 m100 0 2 1 NUMBER 114,6,10.20|111,3,10.37|112,4,10.55|"
      "109,1,10.60|110,2,10.77; record@1 m100 10.60; bib@1 m100 0 2 2:115; record@1 m100 -; "
      "paste@1 m100 0 2 1 NUMBER 109,1,10.64,dq|115,7,10.74,棄権|112,4,10.75,|113,5,10.86,|"
      "114,6,10.95,|116,8,11.07,|110,2,11.10,|111,3,11.27,");
}

// A final pasted again with a 棄権 on an empty place where a 記ﾅｼ stood: the rows of nobody move
// up behind it, but onto no runner's place, so the meet's own results CSV read back moves none.
TEST_F(SoakRun, RowsOfNobodyBehindAnEmptiedPlaceMoveOntoNoRunnersPlace) {
  BuildMeet(options.base);
  PlaysWhole(
      "mark5@1 m100 0 2 1:10.60,4:10.61,5:10.70,2:10.85,3::DNF,8:10.96,7:10.99,6:11.13; "
      "receive@1 m100 0 2 4:10.02,1:10.11,7:10.29,3:10.33,5:10.34,8:10.45,6:10.60,2:10.60; "
      "nans@2 m100 0 1 8:10.95,7:11.00,2::DNF,3::DNF,4:11.12,1:11.27,5:11.42,6:11.44; "
      "build@1 m100; build@1 m100; "
      "paste@2 m100 2 1 1 CHAKU ,115,4,10.65,記ﾅｼ|1,111,2,10.68,|2,109,6,10.86,|3,113,7,10.97,|"
      "4,101,3,11.06,|5,107,5,11.16,; "
      "paste@2 m100 2 1 1 CHAKU 1,101,3,10.90,|2,109,6,11.03,|2,107,5,11.04,|,115,4,11.22,棄権|"
      "4,111,2,11.35,|5,113,7,11.38,; csv@2 9");
}

// Two statuses of other times given 1st beside the 1st by a paste, then undone onto it: the
// 失格 beside the faster 2nd cleared, he is 2nd beside him again, and the 1st does not move.
TEST_F(SoakRun, ARunnerBackBehindStatusesGivenBesideTheFirstKeepsTheSecondPlace) {
  BuildMeet(options.base);
  PlaysWhole(
      "entry@1 m100 0 2 2:117; entry@1 m100 0 2 6:110; "
      "paste@1 m100 0 2 1 CHAKU ,109,1,11.91,棄権|1,113,5,12.08,記ﾅｼ|1,110,6,12.20,|"
      "2,115,7,12.22,|3,117,2,12.32,|4,116,8,12.44,棄権|,111,3,12.54,dq|4,112,4,12.70,; "
      "time@1 m100 0 2 2 10.91; bib@2 m100 0 2 7:110,3:111; build@1 m100; "
      "paste@1 m100 0 2 1 CHAKU 1,113,5,10.31,|2,116,8,10.42,記ﾅｼ|3,111,3,10.52,|4,117,2,10.61,|"
      "5,110,6,10.68,|6,115,7,10.88,|7,109,1,10.99,|8,112,4,11.07,; undo@1; "
      "status@1 m100 0 2 3 ~");
}

// An order pasted over a heat pasted with statuses beside its runners, two runners then given
// 棄権: the second crossed 4th, as pasted, the places the statuses keep counted once.
TEST_F(SoakRun, ARunnerGivenAStatusBehindStatusesPastedBesideRunnersCrossedWhereThePasteSaid) {
  BuildMeet(options.base);
  PlaysWhole(
      "mark5@2 m100 0 1 8::DNF,4:10.25,6::DQ,3:10.29,1:10.31,7::DNS,5:10.39,2:10.47; "
      "paste@1 m100 0 1 1 CHAKU 1,104,4,10.18|2,102,2,10.28|2,106,6,10.47|4,105,5,10.60|"
      "5,103,3,10.61|5,108,8,10.73|7,107,7,10.76|8,101,1,10.85; "
      "paste@1 m100 0 1 1 NUMBER 102,2,10.90|101,1,10.97|106,6,11.09|105,5,11.14|104,4,11.19|"
      "107,7,11.21|108,8,11.35|103,3,11.38; "
      "status@1 m100 0 1 2 棄権; status@1 m100 0 1 5 棄権");
}

// A MARK5 file places the final's four runners 1 to 4 after a 記ﾅｼ moved the rows of nobody up:
// they follow the runners again, so the fifth runner pasted onto one is 5th, not a second 3rd.
TEST_F(SoakRun, RowsOfNobodyFollowTheRunnersAFilePlaced) {
  BuildMeet(options.base);
  PlaysWhole(
      "paste@1 m100 0 2 1 CHAKU ,114,6,10.55,途棄|1,115,7,10.63,|2,113,5,10.76,|2,109,1,10.84,|"
      "2,112,4,10.90,|5,116,8,11.01,|5,110,2,11.06,|7,111,3,11.25,欠場; build@1 m100; "
      "build@1 m100; entry@1 m100 2 1 7:116; "
      "paste@1 m100 2 1 1 CHAKU 1,113,3,10.59,棄権|2,115,5,10.73,|3,109,4,10.93,|4,116,7,11.08,; "
      "status@2 m100 2 1 5 記ﾅｼ; mark5@2 m100 2 1 5:11.39,7:11.52,3:11.61,4:11.62; "
      "entry@1 m100 2 1 1:110; "
      "paste@1 m100 2 1 1 NUMBER 110,1,10.58|113,3,10.70|116,7,10.90|109,4,11.04|115,5,11.18");
}

// A heat typed over one the device sent, the disqualified runner typed onto a row ahead: the
// row he left, no lane, keeps its time and the place he crossed in, and the results CSV read
// back leaves it there, a row no line names.
TEST_F(SoakRun, TheRowATypedRunnerLeftStaysWhereItStoodWhenTheResultsAreReadBack) {
  BuildMeet(options.base);
  PlaysWhole(
      "heat@1 m100 0 1 2:11.98,1:12.01,3:12.13,6:12.18,8:12.31,4:12.36,5:12.55,7:12.55; "
      "build@2 m100; lane@1 m100 2 1 1:3; status@1 m100 2 1 3 失格; "
      "receive@1 m100 2 1 4:11.29,7:11.33,5:11.52,3:11.58; "
      "heat@1 m100 2 1 4:10.29,3:10.46,5:10.59; csv@1 1");
}

// A runner taken off the rows with his 記ﾅｼ set aside, put on a row by the entries and taken
// off again by an undo: his 記ﾅｼ goes onto that row with him and aside again, so a paste naming
// him brings it.
TEST_F(SoakRun, WhatHeHeldAsideGoesWithHimOntoARowByTheEntriesAndBack) {
  BuildMeet(options.base);
  PlaysWhole(
      "paste@1 m100 0 1 1 CHAKU 1,104,4,10.56,|2,102,2,10.69,記ﾅｼ|2,106,6,10.88,|"
      ",105,5,11.05,棄権; lane@1 m100 0 1 2:4,1:3; entry@1 m100 0 1 4:102,2:104; undo@1; "
      "paste@1 m100 0 1 1 CHAKU 1,102,2,10.4|1,107,7,10.6|1,103,3,10.8|4,104,4,10.8|"
      "5,106,6,10.9|6,105,5,10.9|7,101,1,11.1");
}

// Two runners exchanged in the entries, each typed into the other's lane, the one typed over
// holding 途棄: the 途棄 goes with him to his new lane, and the row he left takes back its place.
TEST_F(SoakRun, AStatusGoesWithHisAthleteWhomTheEntriesExchange) {
  BuildMeet(options.base);
  PlaysWhole(
      "receive@1 m100 0 1 1:10.54,5:10.61,6:10.80,4:10.84,7:10.88,3:11.01,2:11.02,8:11.14; "
      "status@2 m100 0 1 4 途棄; entry@1 m100 0 1 4:102,2:104");
}

// Entrants from outside the master exchanged by their bibs (each bib corrected, the rows stay),
// then undone: each bib goes back as a correction too, and the remark or 欠場 stays on its row
// (runs 120009 and 120011).
TEST_F(SoakRun, AnExchangeOfEntrantsFromOutsideTheMasterUndoneLeavesEachOnHisRow) {
  BuildMeet(options.base);
  PlaysWhole({
      "mark5@2 m100 0 2 1:11.46,3::DQ,5:11.60,6:11.62,7:11.72,2::DNF,4:11.73,8:11.83; "
      "remark@1 m100 0 2 7 参考記録; entry@1 m100 0 2 swap:8:7; undo@1",
      "entry@1 m100 0 1 swap:7:1; entrycsv@1 m100 swap:1:8:6; "
      "mark5@1 m100 0 1 3:11.05,4:11.09,5:11.10,6:11.21,7:11.36,2:11.47,1:11.57,8:11.71; "
      "move@2 nans m100 0 1 3>1+7,4>3+7,5>5,6>7+7,7>6+5,2>2,1>8,8>4+2; "
      "move@1 federation m100 0 1 6>5,8>4,7>7,3>6,2>8+7,5>1+1,4>3,1>2+2; "
      "entrycsv@1 m100 drop:2:8; paste@1 m100 0 1 1 CHAKU 1,104,6,10秒3,|2,108,7,10″4,途棄|"
      "3,101,5,10.5,dns|4,106,3,0′10″7,|5,107,4,0分10秒8,|6,102,8,10.8,; "
      "entry@2 m100 0 1 swap:1:5; undo@2",
  });
}

// A jumper of a tie for 1st given 失格 and cleared, after another of the tie was typed a lower
// mark since the ranking: the lower mark moves behind the tie of two (1 1 3).
TEST_F(SoakRun, AJumperBackBesideATieMovesALowerMarkLeftBesideItBehindTheTie) {
  BuildMeet(options.base);
  PlaysWhole(
      "mark@2 jump 7 7.00+0.7; sheet@1 jump 3:700+3/628+2,5:611-12/729+10,10:564-18/706+1/551+19; "
      "mark@1 jump 5 7.00-1.7; fieldrank@1 jump; mark@1 jump 6 5.92-0.9; fieldstatus@2 jump 9 ~; "
      "mark@2 jump 7 6.20+0.8; undo@1; fieldstatus@1 jump 5 失格; fieldstatus@1 jump 5 ~");
}

// A runner's remark set aside, his lane given to another by the entries and that undone: the
// file kept it for him by his bib, and the heat typed with him brings it back.
TEST_F(SoakRun, WhatHeHeldAsideComesBackWithHimIntoTheHeatsEntries) {
  BuildMeet(options.base);
  PlaysWhole(
      "bib@1 m100 0 2 1:112; remark@1 m100 0 2 4 追参; bib@1 m100 0 2 1:111; "
      "entry@1 m100 0 2 4:117; undo@1; "
      "heat@1 m100 0 2 8:11.13,6:11.29,4:11.35,2:11.45,3:11.58,5:11.76,1:11.77,7:11.86");
}

// A MARK5 file gives a final two runners and three DNS lines, which leave their rows no place:
// the rows of nobody close up behind the runners, so the athlete typed onto the first is 3rd.
TEST_F(SoakRun, RowsOfNobodyCloseUpOverThePlacesAFilesStatusLinesLeaveFree) {
  BuildMeet(options.base);
  PlaysWhole(
      "paste@1 m100 0 1 1 CHAKU 1,105,5,11.76|1,101,1,11.84|3,102,2,11.99|4,103,3,12.08|"
      "5,108,8,12.24|6,104,4,12.31|7,106,6,12.36|8,107,7,12.44; "
      "paste@2 m100 0 2 1 NUMBER 110,2,10.19|116,8,10.36|112,4,10.56|113,5,10.64|111,3,10.68|"
      "109,1,10.86|114,6,10.88|115,7,11.04; build@2 m100; "
      "mark5@1 m100 2 1 5::DNS,6:10.51,3:10.63,4::DNS,7::DNS; lane@1 m100 2 1 6:8");
}

// A road race's time typed as digits under a finer time read as minutes (23.59 is 23:59): the
// digits take the minutes they lack from the row above, as the results page documents.
TEST_F(SoakRun, ARoadTimeTypedAsDigitsTakesTheMinutesItLacksFromTheRowAbove) {
  BuildMeet(options.base);
  PlaysWhole(
      "heat@2 m200 2 1 8:24,7:24,5:24,1:24,4:25,6:25,2:25,3:25; "
      "finetime@2 m200 2 1 5 23.59; time@1 m200 2 1 1 22");
}

// A status typed on the lane of a final whose slot names nobody, placed 1st by a NANS file: it
// gives the place up as a runner's, so the meet's own federation files read back change nothing.
TEST_F(SoakRun, AStatusOnALaneThatNamesNobodyGivesUpItsPlace) {
  BuildMeet(options.base);
  PlaysWhole(
      "mark5@1 m100 0 2 2:11.09,7:11.13,5:11.17,4:11.31,8:11.32,6:11.45,1::DNF,3:11.48; "
      "build@2 m100; nans@2 m100 2 1 6:10.95,2:11.09,7:11.13,5::DNF,4:11.28,3:11.41; "
      "status@1 m100 2 1 6 記ﾅｼ; federation@2 1,2,3,4 0");
}

}  // namespace
}  // namespace ryvale::soak

namespace ryvale::soak {
namespace {

// The overall tab the operator comes back onto after typing a meet record tells him that its
// 番組編成対象部門 leaves every ranked entrant out: the documented notice, true as it stands, and
// no box nobody asked for.
TEST_F(SoakRun, TheNoticeThatNobodyGoesOnIsNoBoxUnasked) {
  BuildMeet(options.base);
  PlaysWhole("rank@2 m100 0; bib@1 m100 0 1 1:104; time@1 m100 0 1 4 1065; record@2 relay 40.54");
}

// The writers the soak plays without a settle of their own: each leaves the rounds it touches
// settled, and the notice names exactly who the qualifiers add to and take from the final as
// built. データ一括クリア of the heats' results under a built final (it cleared the codes the
// settle works out, and nothing settled them again), a group corrected in the entries, a wind
// the device sends alone, 種目設定's qualification saved, held up past the wait, and killed
// mid-way, a relay's running order, a competitor corrected in the master.
TEST_F(SoakRun, EveryWriterLeavesItsRoundsSettled) {
  BuildMeet(options.base);
  static const char* const kRuns[] = {
      "build@1 m100; clear@1 m100",
      "heat@1 m100 0 1 4:10.51,2:10.55,6:10.61,1:10.62,3:10.70,5:10.74,7:10.80,8:10.92; "
      "heat@1 m100 0 2 3:10.41,4:10.52,6:10.56,1:10.60,2:10.63,5:10.75,7:10.84,8:10.90; "
      "build@1 m100; clear@2 m100",
      "heat@1 m100 0 1 4:10.51,2:10.55,6:10.61,1:10.62,3:10.70,5:10.74,7:10.80,8:10.92; "
      "build@1 m100; group@2 m100 0 1 4 高校; group@1 m100 0 1 4 一般",
      "heat@1 m100 0 1 4:10.51,2:10.55,6:10.61,1:10.62,3:10.70,5:10.74,7:10.80,8:10.92; "
      "windblock@1 m100 0 1 +2.5; windblock@2 m100 0 1 +1.0",
      "heat@1 m100 0 1 4:10.51,2:10.55,6:10.61,1:10.62,3:10.70,5:10.74,7:10.80,8:10.92; "
      "heat@1 m100 0 2 3:10.41,4:10.52,6:10.56,1:10.60,2:10.63,5:10.75,7:10.84,8:10.90; "
      "build@1 m100; dialog@1 m100 plus 0 save; dialog@2 m100 banhen 高校 held; "
      "dialog@1 m100 chaku 1 killed:120; dialog@2 m100 lanes 9 save",
      // One write of 種目設定 failing, answered 再試行 (saved whole) or 中止 (as it was).
      "heat@1 m100 0 1 4:10.51,2:10.55,6:10.61,1:10.62,3:10.70,5:10.74,7:10.80,8:10.92; "
      "heat@1 m100 0 2 3:10.41,4:10.52,6:10.56,1:10.60,2:10.63,5:10.75,7:10.84,8:10.90; "
      "build@1 m100; dialog@1 m100 plus 0 full:3:再試行; dialog@2 m100 chaku 1 io:5:再試行; "
      "dialog@1 m100 lanes 9 io:2:中止; dialog@2 m100 banhen 高校 full:1:中止",
      // Run 89655: the save left took its marks with it, so the same operator's undo after it,
      // whose counter check commits by itself, goes in or is refused with no round left marked.
      "paste@2 m100 0 1 1 CHAKU 1,104,4,11.42; dialog@2 m100 lanes 10 io:5:中止; undo@2",
      "paste@2 m100 0 1 1 CHAKU 1,104,4,11.42; dialog@2 m100 lanes 10 io:5:中止; "
      "time@1 m100 0 1 4 11\"50; undo@2",
      "heat@1 relay 2 1 8:41.58,1:41.74,5:41.79,6:41.80,3:41.97,7:42.13,4:42.23,2:42.42; "
      "order@1 relay 2 1 6 3142; csv@1 2",
      "master@1 103 team 岡山ＡＣ; master@2 104 name 選手104改",
      // Run 140043: the 県出場＋ list copies the name too, so the other operator's page after it
      // writes nothing.
      "prefecture@1 12 yes; nans@2 m100 0 2 5:10.16,8:10.29,6:10.40,7:10.44,2::DNF,4:10.48,"
      "3:10.58,1:10.71; build@2 m100 no; master@1 114 name 選手114改; output@2 web 0",
      // Ten lanes in the final, then a draw of eight: not played, the ninth lane keeps its runner.
      "receive@1 m100 0 1 5:10.73,1:10.81,2:10.99,8:11.11,3:11.12,6:11.17,7:11.20,4:11.20; "
      "entry@1 m100 0 2 8:119; dialog@1 m100 lanes 10 save; "
      "paste@1 m100 0 2 1 NUMBER 114,6,10.31|119,8,10.34|112,4,10.45|109,1,10.54|115,7,10.72|"
      "110,2,10.92|113,5,10.94|111,3,11.02; build@1 m100; "
      "heat@1 m100 2 1 8:11.36,7:11.41,3:11.53,5:11.61,4:11.79,6:11.85,9:11.98; "
      "dialog@1 m100 lanes 8 save",
      // The other operator's federation file read back under a relay's entries: the running
      // order typed after it goes in, drawn again first.
      "paste@1 relay 2 1 1 LANE 6,42.90,|7,42.95,|1,43.02,|5,43.05,|3,43.18,棄権|8,43.24,; "
      "order@1 relay 2 1 2 3124; federation@2 2 0; order@1 relay 2 1 6 4132",
  };
  PlaysWhole(kRuns);
}

// The writers of what a result earns and where it is ranked, each as a run found it: the long
// jump's start list read again without a jumper placed 2nd leaves the one it leaves out 1st, not
// 2nd of nobody; 集計除外部門 saved in the competition's settings tells who leaves the final
// built; the meet-record master's settings, a record row added and deleted, an event renamed
// and a team's group.
TEST_F(SoakRun, TheOfficesWritersLeaveWhatTheRulesSay) {
  BuildMeet(options.base);
  static const char* const kRuns[] = {
      "sheet@1 jump 3:727+1,6:555+15/766+13,9:656-6/731-3; fieldrank@2 jump; "
      "entrycsv@1 jump drop:1:3",
      "heat@2 m100 0 2 2:11.43,8:11\"54,4:11.55,5:11″64,7:11″73,6:11.74,1:11″88,3:0′12″08; "
      "exclude@1 一般; entry@1 m100 2 1 7:103; exclude@1 高校",
      "heat@1 m100 0 1 4:10.51,2:10.55,6:10.61,1:10.62,3:10.70,5:10.74,7:10.80,8:10.92; "
      "record@1 m100 10.55; recmaster@1 words 新記録/~; recmaster@2 nowind 1; "
      "recrow@1 add m100 高校 10.61; rename@1 m100 一般100m; recmaster@1 hand 1; "
      "rename@2 m100 100m; recrow@2 del m100 高校; teamgroup@1 relay 2 1 3 一般",
      "mark@1 jump 1 6.30+2.5; official@1 jump 1 6.25+1.9; record@1 jump 6.28; "
      "recmaster@1 nowind 1; recmaster@2 nowind 0; mark@2 jump 1 6.30+1.8",
  };
  PlaysWhole(kRuns);
}

}  // namespace
}  // namespace ryvale::soak
