#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ranking/overall_ranking.h"
#include "ranking/ranking_fixture.h"
#include "support/commit_count.h"
#include "support/large_meet.h"

namespace ryvale {
namespace {

using Mod0110::TrackRound;
using Rounds = std::vector<TrackRound>;

// Every derived column of every result row, one line a row in ID order.
std::vector<std::string> DerivedColumns(Database& db) {
  Statement st = db.Prepare(
      "SELECT [ID], [総合順位], [順位集計部門], [番組編成着順], [次ラウンド進出]"
      "  FROM [マスタ_トラック記録] ORDER BY [ID]");
  std::vector<std::string> lines;
  while (st.Step()) {
    std::string line = "row " + st.Text(0) + ":";
    for (int c = 1; c <= 4; ++c) line += " " + (st.IsNull(c) ? std::string("Null") : st.Text(c));
    lines.push_back(line);
  }
  return lines;
}

// The first line of each error box: number and text, without the trace below it.
std::vector<std::string> ErrorLines(const std::vector<std::string>& boxes) {
  std::vector<std::string> lines;
  for (const std::string& box : boxes) lines.push_back(box.substr(0, box.find("\r\n")));
  return lines;
}

// A small generated meet (15 events: relays, a B final, target groups) made untidy the way
// real files are: stale derived values, results without an entry slot or a heat, a heat and
// lane with two slots, event and round columns holding what is not an integer, and an event
// whose qualification count is unset.
class RankingMeet : public test::RankingTest {
 protected:
  void SetUp() override {
    RankingTest::SetUp();
    test::LargeMeetShape shape;
    shape.events = 15;
    shape.heats = 2;
    shape.lanes = 4;
    for (const test::MeetRound& r : test::BuildLargeMeet(db_, shape)) {
      rounds_.push_back({r.event_id, r.round});
    }
    db_.ExecScript(
        "UPDATE [マスタ_トラック記録] SET [総合順位] = 99, [順位集計部門] = '古い',"
        "  [番組編成着順] = 9, [次ラウンド進出] = 5 WHERE [ID] % 5 = 0;"
        "DELETE FROM [マスタ_エントリー] WHERE [ID] % 11 = 0;"
        "UPDATE [マスタ_トラック記録] SET [組] = NULL WHERE [ID] % 13 = 0;"
        "INSERT INTO [マスタ_Rエントリー]"
        "  ([種目ID], [ラウンド], [組], [レーン], [チーム名], [集計部門])"
        "  SELECT [種目ID], [ラウンド], [組], [レーン], 'チーム', '高校' FROM [マスタ_エントリー]"
        "  WHERE [ID] % 17 = 0;"
        "UPDATE [マスタ_エントリー] SET [ラウンド] = 'x' WHERE [ID] IN"
        "  (SELECT [ID] FROM [マスタ_エントリー] WHERE [ラウンド] = 0 ORDER BY [ID] LIMIT 3);"
        "UPDATE [マスタ_トラック記録] SET [ラウンド] = 0.5 WHERE [ID] IN"
        "  (SELECT [ID] FROM [マスタ_トラック記録] WHERE [ラウンド] = 0 ORDER BY [ID] LIMIT 2);"
        "UPDATE [マスタ_トラック記録] SET [種目ID] = '1x' WHERE [ID] IN"
        "  (SELECT [ID] FROM [マスタ_トラック記録] WHERE [種目ID] = 2 ORDER BY [ID] LIMIT 2);");
    // The seventh event without a count by place, as files of earlier versions hold it (Null).
    db_.ExecScript(
        "ALTER TABLE [マスタ_実施競技] RENAME COLUMN [通過着0] TO [通過着0_];"
        "ALTER TABLE [マスタ_実施競技] ADD COLUMN [通過着0] INTEGER;"
        "UPDATE [マスタ_実施競技] SET [通過着0] = [通過着0_];"
        "ALTER TABLE [マスタ_実施競技] DROP COLUMN [通過着0_];");
    db_.Execute("UPDATE [マスタ_実施競技] SET [通過着0] = NULL WHERE [ID] = ?",
                rounds_[18].eventId);
  }

  Rounds rounds_;
};

struct MeetCase {
  const char* title;
  std::function<Rounds(const Rounds& meet)> pick;
  std::function<void(Database& db, const Rounds& meet)> untidy = {};  // before both rank
};

// Rounds without a time (a round just built, a final not run yet) with stale derived values of
// every kind, among them a next-round code stored as a real number and an empty group: the first
// round of the relay, the later rounds of the first and the B-final event (one of the first
// event's keeping a single time), each with a status on some row.
void TakeTimesAway(Database& db, const Rounds& meet) {
  auto round = [&](size_t event, size_t r) { return meet[(event - 1) * 3 + r]; };
  const TrackRound without[] = {round(10, 0), round(1, 1),  round(1, 2),
                                round(15, 1), round(15, 2), round(7, 1)};
  for (const TrackRound& r : without) {
    db.Execute(
        "UPDATE [マスタ_トラック記録] SET [記録] = NULL, [記録詳細] = NULL,"
        "   [総合順位] = [レーン], [順位集計部門] = CASE [レーン] WHEN 1 THEN '' ELSE '一般' END,"
        "   [番組編成着順] = [組],"
        "   [次ラウンド進出] = CASE [レーン] WHEN 1 THEN NULL WHEN 2 THEN 9999.0 ELSE 3 END,"
        "   [失格棄権] = CASE [レーン] WHEN 4 THEN 'DNS' ELSE [失格棄権] END"
        " WHERE [種目ID] = ? AND [ラウンド] = ?",
        r.eventId, r.round);
  }
  // A row already as the ranking leaves it, a code stored as a real number beside it.
  db.Execute(
      "UPDATE [マスタ_トラック記録] SET [総合順位] = NULL, [順位集計部門] = NULL,"
      "   [番組編成着順] = NULL, [次ラウンド進出] = 9999.0"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = 1 AND [レーン] = 3",
      round(15, 1).eventId, round(15, 1).round);
  db.Execute(
      "UPDATE [マスタ_トラック記録] SET [記録] = 1050 WHERE [ID] = (SELECT MIN([ID])"
      "  FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?)",
      round(1, 2).eventId, round(1, 2).round);
}

void PrintTo(const MeetCase& c, std::ostream* os) { *os << c.title; }

class RankingMeetCases : public RankingMeet, public ::testing::WithParamInterface<MeetCase> {};

TEST_P(RankingMeetCases, EndsAsRankingRoundByRoundDoes) {
  if (GetParam().untidy) GetParam().untidy(db_, rounds_);
  const Rounds rounds = GetParam().pick(rounds_);
  for (const TrackRound& r : rounds) {
    if (r.eventId == 4711) prompter_.ExpectErrorBoxes();  // the event that does not exist
  }
  const auto untouched = DerivedColumns(db_);
  const auto copy_path = dir_.path() / "copy.qrl";
  std::filesystem::copy_file(db_.path(), copy_path);
  Database copy(copy_path);

  for (const TrackRound& r : rounds) Mod0110::RankAll(db_, r.eventId, r.round);
  const auto by_round = DerivedColumns(db_);
  const auto by_round_errors = ErrorLines(prompter_.error_boxes);
  prompter_.error_boxes.clear();

  EXPECT_EQ(Mod0110::RankMeet(copy, rounds), 0);
  const auto whole = DerivedColumns(copy);

  ASSERT_NE(by_round, untouched) << "the rounds ranked must change something to compare";
  ASSERT_EQ(whole.size(), by_round.size());
  for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(whole[i], by_round[i]);
  EXPECT_EQ(ErrorLines(prompter_.error_boxes), by_round_errors);
  EXPECT_EQ(Mod0070::TraceDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RankingMeetCases,
    ::testing::Values(
        // As many rounds as the meet has events or more: the tables are read in one scan.
        MeetCase{"every round of the meet", [](const Rounds& meet) { return meet; }},
        MeetCase{"every round in reverse order",
                 [](const Rounds& meet) { return Rounds(meet.rbegin(), meet.rend()); }},
        MeetCase{"every round twice, the second time from what the first wrote",
                 [](const Rounds& meet) {
                   Rounds twice = meet;
                   twice.insert(twice.end(), meet.begin(), meet.end());
                   return twice;
                 }},
        MeetCase{"with rounds that hold no rows and an event that does not exist",
                 [](const Rounds& meet) {
                   Rounds more = meet;
                   more.push_back({meet.front().eventId, 3});
                   more.push_back({4711, 0});
                   more.push_back({4711, 1});
                   return more;
                 }},
        // Fewer rounds than events: each round is read on its own.
        MeetCase{"one round", [](const Rounds& meet) { return Rounds{meet[1]}; }},
        MeetCase{"the rounds of a few events, one of them twice",
                 [](const Rounds& meet) {
                   // The first event, the seventh without a count, the relay and the B final.
                   Rounds some;
                   for (size_t e : {1, 7, 10, 15, 1}) {
                     for (size_t r = 0; r < 3; ++r) some.push_back(meet[(e - 1) * 3 + r]);
                   }
                   return some;
                 }},
        // A round without a time is settled without reading its rows, unless the scan holds them.
        MeetCase{"every round, some without a time", [](const Rounds& meet) { return meet; },
                 TakeTimesAway},
        MeetCase{"the rounds of a few events, some without a time",
                 [](const Rounds& meet) {
                   Rounds some;
                   for (size_t e : {1, 7, 10, 15}) {
                     for (size_t r = 0; r < 3; ++r) some.push_back(meet[(e - 1) * 3 + r]);
                   }
                   some.push_back({4711, 1});
                   return some;
                 },
                 TakeTimesAway}),
    [](const ::testing::TestParamInfo<MeetCase>& info) {
      return test::CaseName(info.param.title);
    });

// The commits are counted where they run (the commit hook is the round marking's).
TEST_F(RankingMeet, RanksTheWholeMeetWithOneCommit) {
  test::CommitCount count(db_);
  Mod0110::RankMeet(db_, rounds_);
  EXPECT_EQ(count.commits(), 1);
}

TEST_F(RankingMeet, JoinsTheCallersTransaction) {
  const auto untouched = DerivedColumns(db_);
  test::CommitCount count(db_);
  {
    Transaction outer(db_);
    Mod0110::RankMeet(db_, rounds_);
    EXPECT_TRUE(db_.InTransaction());
    EXPECT_NE(DerivedColumns(db_), untouched);
  }  // rolled back
  EXPECT_EQ(count.commits(), 0);
  EXPECT_EQ(DerivedColumns(db_), untouched);
}

// Two users on one file: while one holds the write lock the whole-meet ranking of the other
// writes nothing at all, and once the lock is gone it ranks what the first committed.
TEST_F(RankingMeet, WaitsForAnotherWriterAndLeavesNothingHalfWritten) {
  const auto untouched = DerivedColumns(db_);
  Database other(db_.path());
  other.SetBusyTimeout(20);
  // A timed row of a first round with a slot of no group.
  const int64_t row =
      db_.QueryInt(
             "SELECT r.[ID] FROM [マスタ_トラック記録] AS r INNER JOIN [マスタ_エントリー] AS e"
             "    ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド]"
             "   AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]"
             " WHERE r.[ラウンド] = 0 AND r.[記録] IS NOT NULL AND e.[集計部門] IS NULL"
             " ORDER BY r.[ID] LIMIT 1")
          .value();
  {
    Transaction writer(db_);
    db_.Execute("UPDATE [マスタ_トラック記録] SET [記録] = 1 WHERE [ID] = ?", row);
    prompter_.error_box_answers = {Mod0070::kLeave};
    Mod0110::RankMeet(other, rounds_);  // busy: retried silently, then the box; leave
    ASSERT_EQ(prompter_.error_boxes.size(), 1u);
    writer.Commit();
  }
  EXPECT_EQ(DerivedColumns(db_), untouched);

  Mod0110::RankMeet(other, rounds_);
  // The changed time is the fastest of its round now.
  EXPECT_EQ(other.QueryInt("SELECT [総合順位] FROM [マスタ_トラック記録] WHERE [ID] = ?", row), 1);
}

}  // namespace
}  // namespace ryvale
