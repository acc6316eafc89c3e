// The search of results that beat or equal a meet record: the units of record and round, the
// wind, field marks made with a legal wind, status codes, ranking groups, several masters, and
// the order in which the hits reach their receiver.

#include "output/meet_record_search.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/cp932.h"
#include "core/result_values.h"
#include "output/affiliation_fixture.h"
#include "output/meet_record_breakers.h"
#include "views/round_settle.h"

namespace ryvale::test {
namespace {

using output::MeetRecordHit;

struct Recorder : output::MeetRecordReceiver {
  void Open() override { ++opened; }
  void Hit(const MeetRecordHit& h) override { hits.push_back(h); }
  void Close() override { ++closed; }
  int opened = 0, closed = 0;
  std::vector<MeetRecordHit> hits;
};

// "mark wind remark" of each hit ("-" for no wind).
std::vector<std::string> Summary(const std::vector<MeetRecordHit>& hits) {
  std::vector<std::string> out;
  for (const MeetRecordHit& h : hits) {
    out.push_back(std::to_string(h.mark) + " " + (h.wind ? std::to_string(*h.wind) : "-") + " " +
                  h.remark);
  }
  return out;
}

class MeetRecordSearchTest : public AffiliationTest {
 protected:
  std::vector<MeetRecordHit> Search(const std::vector<int32_t>& masters) {
    Recorder r;
    EXPECT_TRUE(output::SearchMeetRecords(db_, masters, r));
    EXPECT_EQ(r.opened, 1);
    EXPECT_EQ(r.closed, 1);
    return r.hits;
  }
  void Clear() {
    db_.ExecScript(
        "DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_エントリー]; DELETE FROM "
        "[マスタ_Rエントリー];"
        " DELETE FROM [マスタ_トラック記録]; DELETE FROM [マスタ_トラック風];"
        " DELETE FROM [マスタ_フィールド]; DELETE FROM [マスタ_大会記録ヘッダ];"
        " DELETE FROM [マスタ_大会記録本体];");
  }
};

struct Row {
  Row(std::optional<int> m, std::optional<int> w = std::nullopt, std::string s = "",
      std::optional<int> l = std::nullopt, std::optional<int> lw = std::nullopt)
      : mark(m), wind(w), status(std::move(s)), legal(l), legalWind(lw) {}
  std::optional<int> mark, wind;
  std::string status;
  std::optional<int> legal, legalWind;
};

// One event, one master, one record: which results are listed, with which wind and remark.
TEST_F(MeetRecordSearchTest, WhatBeatsOrEqualsARecord) {
  struct Case {
    const char* what;
    int masterUnit;
    bool ignoreWind;
    std::optional<int64_t> record;
    int kind;  // 0 track, 2 field
    bool eventWind;
    int roundUnit;
    std::vector<Row> rows;
    std::vector<std::string> listed;
  } cases[] = {
      {"record in hundredths, hand times",
       0,
       false,
       1034,
       0,
       false,
       1,
       {{103}, {104}},
       {"103 - 大会新"}},
      {"record equalled in hand times", 0, false, 1030, 0, false, 1, {{103}}, {"103 - 大会タイ"}},
      {"hand record, times in hundredths",
       1,
       false,
       103,
       0,
       false,
       0,
       {{1030}, {1031}, {1029}},
       {"1030 - 大会タイ", "1029 - 大会新"}},
      {"wind-aided and windless heats",
       0,
       false,
       1100,
       0,
       true,
       0,
       {{1050, 21}, {1060}, {1070, 20}, {1080, -5}},
       {"1070 20 大会新", "1080 -5 大会新"}},
      {"a master that ignores the wind",
       0,
       true,
       1100,
       0,
       true,
       0,
       {{1050, 21}, {1060}},
       {"1050 - 大会新", "1060 - 大会新"}},
      {"an event without wind", 0, false, 1100, 0, false, 0, {{1050, 21}}, {"1050 - 大会新"}},
      {"a disqualified faster time",
       0,
       false,
       1100,
       0,
       false,
       0,
       {{1000, {}, "失格"}, {1099}},
       {"1099 - 大会新"}},
      {"no mark", 0, false, 1100, 0, false, 0, {{std::nullopt}}, {}},
      {"a record without a mark", 0, false, std::nullopt, 0, false, 0, {{900}}, {}},
      {"field: legal best mark",
       0,
       false,
       750,
       2,
       true,
       0,
       {{780, 25, "", 755, 18}, {790, 30, "", 740, 10}, {750, std::nullopt}, {760, 20}},
       {"755 18 大会新", "750 - 大会タイ", "760 20 大会新"}},
      {"field: wind left out",
       0,
       true,
       750,
       2,
       true,
       0,
       {{780, 25, "", 740, 10}},
       {"780 - 大会新"}},
      {"field: no status", 0, false, 750, 2, false, 0, {{800, {}, "棄権"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    OutEvent e;
    e.kind = c.kind;
    e.name = c.kind == 2 ? "走幅跳" : "100m";
    e.wind = c.eventWind;
    e.heats0 = 8;
    const int32_t ev = AddEvent(e);
    db_.Execute("UPDATE [マスタ_実施競技] SET [計測単位0] = ? WHERE [ID] = ?", c.roundUnit, ev);
    int n = 0;
    for (const Row& r : c.rows) {
      ++n;
      if (c.kind == 2) {
        Field(ev, n, "跳" + std::to_string(n), "東高", r.mark, r.wind, r.legal, r.legalWind,
              r.status);
      } else {
        Track(ev, 0, n, 1, "走" + std::to_string(n), "東高", r.mark, 1, r.status);
        if (r.wind) Wind(ev, 0, n, r.wind);
      }
    }
    const int32_t m = RecordMaster(1, c.masterUnit, c.ignoreWind);
    MeetRecord(m, "一般男子", e.name, c.record);
    EXPECT_EQ(Summary(Search({m})), c.listed);
  }
}

// Every master chosen lists its own hits with its own remarks, masters in display order; one not
// chosen lists nothing; no master chosen lists nothing at all.
TEST_F(MeetRecordSearchTest, MastersInDisplayOrder) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Track(ev, 0, 1, 1, "走者", "東高", 1050);
  const int32_t second = RecordMaster(2, 0, false, "県新", "県タイ");
  const int32_t first = RecordMaster(1, 0, false, "大会新", "大会タイ");
  const int32_t other = RecordMaster(3, 0, false, "他新", "他タイ");
  for (int32_t m : {first, second, other}) MeetRecord(m, "一般男子", "100m", 1050);
  EXPECT_EQ(Summary(Search({second, first})),
            (std::vector<std::string>{"1050 - 大会タイ", "1050 - 県タイ"}));
  EXPECT_TRUE(Search({}).empty());
}

// Each ranking group is compared once: no group and an empty group are one (a hit is never listed
// twice, a field row of the group "" is not lost), and without a group the division is the
// event's own, matched against the records' [適用部門].
TEST_F(MeetRecordSearchTest, RankingGroupsAndDivisions) {
  OutEvent e;
  e.heats0 = 2;
  const int32_t ev = AddEvent(e);
  Track(ev, 0, 1, 1, "無", "東高", 1050, 1, "", "", std::nullopt);
  Track(ev, 0, 1, 2, "空", "東高", 1060, 2, "", "", std::string(""));
  Track(ev, 0, 1, 3, "高校生", "東高", 1070, 3, "", "", std::string("高校"));
  OutEvent f;
  f.kind = 2;
  f.name = "砲丸投";
  const int32_t fe = AddEvent(f);
  Field(fe, 1, "投無", "東高", 1500, std::nullopt, std::nullopt, std::nullopt, "", std::nullopt);
  Field(fe, 2, "投空", "東高", 1510, std::nullopt, std::nullopt, std::nullopt, "", std::string(""));
  const int32_t m = RecordMaster(1, 0);
  MeetRecord(m, "一般男子", "100m", 1100);
  MeetRecord(m, "高校", "100m", 1080);
  MeetRecord(m, "一般男子", "砲丸投", 1400);
  const auto hits = Search({m});
  std::vector<std::string> got;
  for (const auto& h : hits) got.push_back(h.name + "/" + h.division);
  EXPECT_EQ(got, (std::vector<std::string>{"無/一般男子", "空/一般男子", "高校生/高校",
                                           "投無/一般男子", "投空/一般男子"}));
}

// [適用部門] is a pattern: * and % any run, ? and _ one character, # a digit, [ ] a set; a plain
// division matches only itself.
TEST_F(MeetRecordSearchTest, DivisionPatterns) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Track(ev, 0, 1, 1, "走者", "東高", 1050);
  struct Case {
    const char* pattern;
    bool listed;
  } cases[] = {{"一般男子", true},     {"一般女子", false}, {"*", true},       {"%", true},
               {"一般%", true},        {"一般_子", true},   {"一般?子", true}, {"一般", false},
               {"[一二]般男子", true}, {"高校%", false}};
  for (const Case& c : cases) {
    db_.ExecScript("DELETE FROM [マスタ_大会記録ヘッダ]; DELETE FROM [マスタ_大会記録本体];");
    const int32_t m = RecordMaster(1, 0);
    MeetRecord(m, c.pattern, "100m", 1100);
    EXPECT_EQ(Search({m}).size(), c.listed ? 1u : 0u) << c.pattern;
  }
}

// A relay hit carries the runners of legs 1 to 4 that somebody runs, in leg order, and no wind;
// rows come heat by heat, lane by lane.
TEST_F(MeetRecordSearchTest, RelayRunnersAndOrder) {
  OutEvent relay;
  relay.kind = 1;
  relay.name = "4×100mR";
  relay.wind = true;
  relay.heats0 = 2;
  const int32_t r = AddEvent(relay);
  Relay(r, 0, 2, 1, "南高", "南高", {{"南一", "1", 1}}, 4100, 1);
  Relay(r, 0, 1, 5, "東高", "東高",
        {{"補欠", "1", std::nullopt}, {"三走", "2", 3}, {"一走", "3", 1}}, 4150, 2);
  Relay(r, 0, 1, 2, "西高", "西高", {}, 4120, 1);
  const int32_t m = RecordMaster(1, 0);
  MeetRecord(m, "一般男子", "4×100mR", 4200);
  const auto hits = Search({m});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].team, "西高");
  EXPECT_EQ(hits[1].team, "東高");
  EXPECT_EQ(hits[2].team, "南高");
  ASSERT_EQ(hits[1].runners.size(), 2u);
  EXPECT_EQ(hits[1].runners[0].name, "一走");
  EXPECT_EQ(hits[1].runners[0].grade, "3");
  EXPECT_EQ(hits[1].runners[1].name, "三走");
  EXPECT_TRUE(hits[0].runners.empty());
  EXPECT_FALSE(hits[1].wind.has_value());
  EXPECT_EQ(hits[1].kind, 1);
}

// What a hit names: the round's date or the meet's first day, the round, the event with its
// 規格, the competitor.
TEST_F(MeetRecordSearchTest, TheHitNamesItsRound) {
  OutEvent e;
  e.kikaku = "(0.914m)";
  e.name = "110mH";
  e.heats2 = 1;
  e.lanes2 = 8;
  e.date2 = "05/04";
  const int32_t ev = AddEvent(e);
  Track(ev, 0, 1, 1, "予選者", "東高", 1400);
  Track(ev, 2, 1, 1, "決勝者", "西高", 1390, 1, "", "3");
  const int32_t m = RecordMaster(1, 0);
  MeetRecord(m, "一般男子", "110mH", 1450);
  const auto hits = Search({m});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].date, "05/03");  // 期日1 for a round without a date
  EXPECT_EQ(hits[0].round, "予選");
  EXPECT_EQ(hits[1].date, "05/04");
  EXPECT_EQ(hits[1].round, "決勝");
  EXPECT_EQ(hits[1].event, "110mH(0.914m)");
  EXPECT_EQ(hits[1].name, "決勝者");
  EXPECT_EQ(hits[1].grade, "3");
  EXPECT_EQ(hits[1].team, "西高");
  EXPECT_EQ(hits[1].record, 1450);
}

}  // namespace
}  // namespace ryvale::test

namespace ryvale::test {
namespace {

// The list of records set at the meet (the tab list written as a file) and the remarks of the
// results judge a time against a record alike: a hand-timed master's road records as they are
// (a road race keeps whole seconds, no tenths), and a time of an event shown in minutes against a
// record written in seconds as one time. Each case lists exactly the results whose remarks carry
// the master's words, with those words.
TEST_F(MeetRecordSearchTest, TheListJudgesAsTheRemarks) {
  struct Case {
    const char* what;
    int time_display;  // of the event the results are run in
    int master_unit;
    int64_t record;
    std::vector<std::pair<const char*, int>> results;  // name, time as stored
    std::vector<std::string> listed;  // "name remark"
  } cases[] = {
      {"road records of a hand-timed master: 1:59:59 is slower than 1:30:00",
       time_display::kRoad,
       1,
       13000,
       {{"林", 15959}},
       {}},
      {"road records of a hand-timed master: 1:00:18 equals 1:00:18",
       time_display::kRoad,
       1,
       10018,
       {{"山口", 10018}},
       {"山口 県タイ"}},
      {"1:00.20 in an event shown in minutes beats 60.50",
       time_display::kMinutes,
       0,
       6050,
       {{"佐々木", 10020}, {"高橋", 10050}, {"田中", 10100}},
       {"佐々木 県新", "高橋 県タイ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    OutEvent e;
    e.name = "400m";
    e.time_display = c.time_display;
    const int32_t ev = AddEvent(e);
    // Another event of the name, shown in seconds.
    OutEvent other = e;
    other.time_display = time_display::kSeconds;
    AddEvent(other);
    int lane = 0;
    for (const auto& [name, time] : c.results) Track(ev, 0, 1, ++lane, name, "東高", time, lane);
    const int32_t m = RecordMaster(1, c.master_unit, true, "県新", "県タイ");
    MeetRecord(m, "一般男子", "400m", c.record);
    // The results as their writers leave them: settled, with the remarks their times earn.
    {
      Transaction tx(db_);
      views::SettleRound(db_, ev, 0);
      tx.Commit();
    }
    std::vector<std::string> remarked;
    Statement st = db_.Prepare(
        "SELECT e.[競技者名], IFNULL(r.[備考], '') FROM [マスタ_トラック記録] AS r"
        " JOIN [マスタ_エントリー] AS e ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド]"
        " AND e.[組] = r.[組] AND e.[レーン] = r.[レーン] WHERE r.[種目ID] = ? ORDER BY r.[レーン]");
    st.BindAll(ev);
    while (st.Step()) {
      if (!st.Text(1).empty()) remarked.push_back(st.Text(0) + " " + st.Text(1));
    }
    st = Statement();
    EXPECT_EQ(remarked, c.listed) << "the remarks";
    const std::filesystem::path file = dir_.path() / "records.txt";
    ASSERT_TRUE(Frm9360::OutputWorkFile(db_, nullptr, file, {m}));
    std::vector<std::string> listed;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> f(1);
      for (const char ch : cp932::Decode(line.substr(0, line.find('\r')))) {
        if (ch == '\t') {
          f.emplace_back();
        } else {
          f.back() += ch;
        }
      }
      ASSERT_EQ(f.size(), 15u) << cp932::Decode(line);
      listed.push_back(f[7] + " " + f[14]);
    }
    EXPECT_EQ(listed, c.listed) << "the list";
  }
}

}  // namespace
}  // namespace ryvale::test
