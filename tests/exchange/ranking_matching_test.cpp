// The ranking record matching: the reference marks of a round from ranking databases made by the
// Jet fixture writer (spaces, substitutions in turn, both mark tables, hand timing, the category,
// the mark's text, names with an apostrophe), what a run refuses (nothing written then), and the
// entry counter another user's view holds.

#include "exchange/ranking_matching.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/update_counters.h"
#include "exchange/import_fixture.h"
#include "exchange/ranking_fixture.h"
#include "support/jet_writer.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;
using test::JetTable;
using test::JetValue;
using test::MarkRow;

JetValue M(int64_t v) { return JetValue(v); }

class RankingMatchingTest : public test::ImportTest {
 protected:
  void SetUp() override {
    test::ImportTest::SetUp();
    event_ = test::AddEvent(db_, 1, "一般男子", "100m", nullptr, 0, false, 0, {"予選"});
  }

  // Entrants of round 0, one per lane, with what their reference mark held before.
  void Entrants(const std::vector<std::pair<const char*, const char*>>& names) {
    int lane = 0;
    for (const auto& [name, before] : names) {
      db_.Execute(
          "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [競技者名],"
          " [参考記録]) VALUES (?, 0, 1, ?, ?, ?)",
          event_, ++lane, test::T(name), test::T(before));
    }
  }

  // The reference marks of round 0 in lane order ("<null>" for Null).
  std::vector<std::string> Marks() {
    std::vector<std::string> out;
    Statement st = db_.Prepare(
        "SELECT [参考記録] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = 0"
        " ORDER BY [組], [レーン]");
    st.BindAll(event_);
    while (st.Step()) out.push_back(st.IsNull(0) ? "<null>" : st.Text(0));
    return out;
  }

  int64_t EntryCounter() {
    return db_
        .QueryInt("SELECT [エントリー更新回数0] FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?",
                  event_)
        .value_or(-1);
  }

  fs::path Ranking(const std::vector<JetTable>& tables, const char* name = "RANK.mdb") {
    const fs::path p = dir_.path() / name;
    test::WriteJetFile(p, tables);
    return p;
  }

  // The four tables with the cases of the edge list.
  std::vector<JetTable> CaseTables() {
    return {
        test::RankingEventTable({{"100m", 1}}),
        test::MarkTable("Tbl_記録",
                        {
                            {"100m", "一般", "山田太郎", M(1034)},
                            {"100m", "一般", "山田太郎", M(1060)},
                            {"200m", "一般", "山田太郎", M(999)},  // another event
                            {"100m", "一般", "Ｃ野一", M(10000)},
                            {"100m", "一般", "O'Brien健", M(10234)},
                            {"100m", "一般", "O'BRIEN健", M(900)},  // case matters
                            {"100m", "一般", "同記録", M(1100)},
                            {"100m", "一般", "手動", M(1090), true},
                            {"100m", "高校生", "鈴木次郎", M(1150)},
                            {"100m", "中学生1年", "鈴木次郎", M(1200)},
                            {"100m", "一般", "速い人", M(5)},
                        }),
        test::MarkTable("Tbl_記録_過去",
                        {
                            {"100m", "一般", "山田太郎", M(1040)},
                            {"100m", "一般", "山田花子", M(999)},
                            {"100m", "一般", "同記録", M(1100)},
                            {"100m", "一般", "手動", M(1000), true},
                        }),
        test::SubstitutionTable({{"Ａ", "Ｂ"}, {"Ｂ", "Ｃ"}, {"", "X"}}),
    };
  }

  std::vector<std::pair<const char*, const char*>> CaseEntrants() {
    return {
        {"山田 太郎", nullptr},   // the better of both tables
        {"山田　花子", nullptr},  // a full-width space; past marks only
        {"Ａ野 一", nullptr},     // Ａ -> Ｂ -> Ｃ
        {"O'Brien 健", nullptr},  // an apostrophe
        {"同記録", nullptr},      // equal marks
        {"手動", "出場"},         // hand-timed marks only
        {"鈴木 次郎", nullptr},   // two categories
        {nullptr, "出場"},        // an empty slot
        {"  ", "欠場"},           // blanks only
        {"無名 選手", "欠場"},    // not in the ranking
        {" 速い 人 ", nullptr},   // leading and trailing blanks
    };
  }

  int64_t event_ = 0;
};

TEST_F(RankingMatchingTest, TheCasesOfTheRankingTables) {
  Entrants(CaseEntrants());
  const fs::path database = Ranking(CaseTables());
  ASSERT_EQ(Matching(db_, database, static_cast<int32_t>(event_), 0, "100m", ""),
            MatchingOutcome::kDone);
  EXPECT_EQ(Marks(),
            (std::vector<std::string>{"10.34", "9.99", "1:00.00", "1:02.34", "11.00", "<null>",
                                      "11.50", "<null>", "<null>", "<null>", "0.05"}));
  EXPECT_EQ(EntryCounter(), 1);
  EXPECT_TRUE(prompter_.messages.empty());

  // A category keeps the marks whose category begins with it.
  ASSERT_EQ(Matching(db_, database, static_cast<int32_t>(event_), 0, "100m", "中学生"),
            MatchingOutcome::kDone);
  EXPECT_EQ(Marks(),
            (std::vector<std::string>{"<null>", "<null>", "<null>", "<null>", "<null>", "<null>",
                                      "12.00", "<null>", "<null>", "<null>", "<null>"}));
  EXPECT_EQ(EntryCounter(), 2);

  // No ranking event chosen finds nothing; a run that changes nothing keeps the counter.
  ASSERT_EQ(Matching(db_, database, static_cast<int32_t>(event_), 0, "", ""),
            MatchingOutcome::kDone);
  EXPECT_EQ(Marks(), std::vector<std::string>(11, "<null>"));
  EXPECT_EQ(EntryCounter(), 3);
  ASSERT_EQ(Matching(db_, database, static_cast<int32_t>(event_), 0, "", ""),
            MatchingOutcome::kDone);
  EXPECT_EQ(EntryCounter(), 3);
}

TEST_F(RankingMatchingTest, EverySubstitutionIsUsed) {
  std::vector<std::pair<const char*, const char*>> pairs;
  std::vector<std::string> keep;
  keep.reserve(300);
  for (int i = 0; i < 149; ++i) {
    keep.push_back("x" + std::to_string(i));
    keep.push_back("y" + std::to_string(i));
  }
  for (int i = 0; i < 149; ++i) pairs.emplace_back(keep[2 * i].c_str(), keep[2 * i + 1].c_str());
  pairs.emplace_back("斎", "齋");
  Entrants({{"斎藤 一", nullptr}});
  const fs::path database =
      Ranking({test::MarkTable("Tbl_記録", {{"100m", "一般", "齋藤一", M(1111)}}),
               test::MarkTable("Tbl_記録_過去", {}), test::SubstitutionTable(pairs)});
  ASSERT_EQ(Matching(db_, database, static_cast<int32_t>(event_), 0, "100m", ""),
            MatchingOutcome::kDone);
  EXPECT_EQ(Marks(), std::vector<std::string>{"11.11"});
}

TEST_F(RankingMatchingTest, MarksOfOtherKindsOfColumn) {
  // A ranking database whose mark column holds real numbers or text.
  auto table = [](const char* name, test::JetType type, std::vector<JetValue> marks) {
    JetTable t{name,
               {{"種目", test::JetType::kText, 20},
                {"補正氏名", test::JetType::kText, 20},
                {"記録", type, 20},
                {"手動計時", test::JetType::kBoolean}},
               {}};
    for (size_t i = 0; i < marks.size(); ++i) {
      t.rows.push_back({JetValue(std::string("100m")), JetValue("選手" + std::to_string(i % 4)),
                        marks[i], JetValue(false)});
    }
    return t;
  };
  const fs::path database = Ranking({
      table("Tbl_記録", test::JetType::kDouble,
            {JetValue(1034.5), JetValue(1035.5), JetValue(-5.0), JetValue(99999999.0),
             JetValue(123456789.0), JetValue()}),
      table("Tbl_記録_過去", test::JetType::kText,
            {JetValue(std::string(" 1040 ")), JetValue(std::string("速い")), JetValue(),
             JetValue(std::string("99999998"))}),
      test::SubstitutionTable({}),
  });
  std::unique_ptr<TableSource> source = OpenJetTableSource(database);
  EXPECT_EQ(BestMarks(*source, "Tbl_記録", "100m", ""),
            (std::map<std::string, int64_t>{{"選手0", 1034}, {"選手1", 1036}}));
  EXPECT_EQ(BestMarks(*source, "Tbl_記録_過去", "100m", ""),
            (std::map<std::string, int64_t>{{"選手0", 1040}, {"選手3", 99999998}}));
  Entrants({{"選手0", nullptr}, {"選手3", nullptr}, {"選手2", "出場"}});
  ASSERT_EQ(Matching(db_, *source, static_cast<int32_t>(event_), 0, "100m", ""),
            MatchingOutcome::kDone);
  // 99:99:99.98 is no time and its text does not fit the column: no reference mark.
  EXPECT_EQ(Marks(), (std::vector<std::string>{"10.34", "<null>", "<null>"}));
}

TEST_F(RankingMatchingTest, WhatARunRefusesWritesNothing) {
  Entrants({{"山田 太郎", "出場"}, {"山田　花子", nullptr}});
  const std::vector<std::string> before = Marks();
  std::vector<JetTable> no_past = CaseTables();
  no_past.erase(no_past.begin() + 2);
  std::vector<JetTable> no_hand = CaseTables();
  no_hand[1].columns.pop_back();
  for (auto& row : no_hand[1].rows) row.pop_back();
  std::vector<JetTable> no_pairs = CaseTables();
  no_pairs.pop_back();
  struct Case {
    const char* name;
    std::vector<JetTable> tables;
    const char* category;
    const char* told;
  };
  const Case cases[] = {
      {"no_past.mdb", no_past, "", "Tbl_記録_過去"},
      {"no_hand.mdb", no_hand, "", "手動計時"},
      {"no_pairs.mdb", no_pairs, "", "Tbl_文字変換"},
  };
  prompter_.ExpectErrorBoxes();
  for (const Case& c : cases) {
    for (int answer : {1, 2}) {  // continue, leave
      prompter_.error_boxes.clear();
      prompter_.error_box_answers = {answer};
      EXPECT_EQ(Matching(db_, Ranking(c.tables, c.name), static_cast<int32_t>(event_), 0, "100m",
                         c.category),
                MatchingOutcome::kLeft)
          << c.name;
      ASSERT_EQ(prompter_.error_boxes.size(), 1u) << c.name;
      EXPECT_NE(prompter_.error_boxes[0].find(c.told), std::string::npos) << c.name;
      EXPECT_EQ(Marks(), before) << c.name;
      EXPECT_EQ(EntryCounter(), 0) << c.name;
      fs::remove(dir_.path() / c.name);
    }
  }
  // A category needs the category column; without one every category is read.
  std::vector<JetTable> no_division = CaseTables();
  for (int t : {1, 2}) {
    no_division[t].columns.erase(no_division[t].columns.begin() + 2);
    for (auto& row : no_division[t].rows) row.erase(row.begin() + 2);
  }
  const fs::path database = Ranking(no_division, "no_division.mdb");
  prompter_.error_boxes.clear();
  EXPECT_EQ(Matching(db_, database, static_cast<int32_t>(event_), 0, "100m", "中学生"),
            MatchingOutcome::kLeft);
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(Marks(), before);
  EXPECT_EQ(Matching(db_, database, static_cast<int32_t>(event_), 0, "100m", ""),
            MatchingOutcome::kDone);
  EXPECT_EQ(Marks(), (std::vector<std::string>{"10.34", "9.99"}));
}

TEST_F(RankingMatchingTest, AFileThatCannotBeReadIsToldAndNothingRuns) {
  // The copies of the entries would be refreshed by a run: they stay as they were.
  AddMaster(5, {{7, "山田 太郎"}});
  db_.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = 1 WHERE [ID] = 5");
  db_.Execute("UPDATE [マスタ_実施競技] SET [使用マスタID] = 5 WHERE [ID] = ?", event_);
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
      " [競技者名], [参考記録]) VALUES (?, 0, 1, 1, 7, '山田 太朗', '出場')",
      event_);
  std::string cut = test::JetFileBytes(CaseTables());
  cut.resize(4096 * 2);
  const std::pair<const char*, std::string> files[] = {
      {"missing.mdb", ""}, {"text.mdb", "山田太郎,1034\r\n"}, {"cut.mdb", cut}};
  for (const auto& [name, bytes] : files) {
    const fs::path p = dir_.path() / name;
    if (!bytes.empty()) std::ofstream(p, std::ios::binary) << bytes;
    prompter_.messages.clear();
    EXPECT_EQ(Matching(db_, p, static_cast<int32_t>(event_), 0, "100m", ""),
              MatchingOutcome::kUnreadable)
        << name;
    ASSERT_EQ(prompter_.messages.size(), 1u) << name;
    EXPECT_EQ(prompter_.messages[0].text, "ファイルが見つかりません");
    EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
  }
  EXPECT_EQ(db_.QueryText("SELECT [競技者名] || '/' || [参考記録] FROM [マスタ_エントリー]"),
            "山田 太朗/出場");
  // A readable file runs with the master's name.
  EXPECT_EQ(Matching(db_, Ranking(CaseTables()), static_cast<int32_t>(event_), 0, "100m", ""),
            MatchingOutcome::kDone);
  EXPECT_EQ(db_.QueryText("SELECT [競技者名] || '/' || [参考記録] FROM [マスタ_エントリー]"),
            "山田 太郎/10.34");
}

TEST_F(RankingMatchingTest, AnotherUsersEntryViewIsRefusedAfterARun) {
  Entrants({{"山田 太郎", nullptr}});
  Database other(file());
  Mod0130::Lock lock;
  ASSERT_TRUE(Mod0130::Lock_Set(
      other, "C2" + std::string(6 - std::to_string(event_).size(), '0') + std::to_string(event_),
      Mod0130::kEventCounterTable, Mod0130::EntryCounterColumn(0), lock));
  ASSERT_EQ(Matching(db_, Ranking(CaseTables()), static_cast<int32_t>(event_), 0, "100m", ""),
            MatchingOutcome::kDone);
  EXPECT_EQ(other.QueryText("SELECT [参考記録] FROM [マスタ_エントリー]"), "10.34");
  EXPECT_EQ(Mod0130::Lock_Check(other, lock), Mod0130::kLockChanged);
}

TEST_F(RankingMatchingTest, ARoundWithoutEntriesChangesNothing) {
  Entrants({{"山田 太郎", "出場"}});
  EXPECT_EQ(Matching(db_, Ranking(CaseTables()), static_cast<int32_t>(event_), 1, "100m", ""),
            MatchingOutcome::kDone);
  EXPECT_EQ(Marks(), std::vector<std::string>{"出場"});
  EXPECT_EQ(db_.QueryInt("SELECT [エントリー更新回数1] FROM [マスタ_実施競技_更新回数]"), 0);
}

TEST_F(RankingMatchingTest, RankingEventsByTheirDisplayOrder) {
  JetTable events{
      "Tbl_種目", {{"種目", test::JetType::kText, 20}, {"表示順", test::JetType::kLong}}, {}};
  for (const auto& [name, order] : std::vector<std::pair<const char*, JetValue>>{
           {"200m", M(2)}, {"100m", M(1)}, {"400m", JetValue()}, {"110mH", M(2)}}) {
    events.rows.push_back({JetValue(std::string(name)), order});
  }
  EXPECT_EQ(RankingEvents(Ranking({events})),
            (std::vector<std::string>{"400m", "100m", "200m", "110mH"}));
  EXPECT_TRUE(RankingEvents(dir_.path() / "none.mdb").empty());
  EXPECT_TRUE(RankingEvents(Ranking({test::SubstitutionTable({})}, "other.mdb")).empty());
  EXPECT_TRUE(RankingEvents(file()).empty());
  EXPECT_EQ(MatchingCategories(), (std::vector<std::string>{"", "小学生", "中学生", "高校生"}));
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST(RankingMatchingRulesTest, CorrectedNamesAndMarkTexts) {
  const Substitutions pairs = {{"Ａ", "Ｂ"}, {"Ｂ", "Ｃ"}, {"", "X"}, {"髙", "高"}};
  const std::pair<const char*, const char*> names[] = {
      {"山田 太郎", "山田太郎"}, {"山田　太郎", "山田太郎"}, {" 山 田 ", "山田"}, {"Ａ野", "Ｃ野"},
      {"ＡＢ", "ＣＣ"},          {"ａ野", "ａ野"},           {"A野", "A野"},      {"髙橋", "高橋"},
      {"O'Brien", "O'Brien"}};
  for (const auto& [name, corrected] : names) {
    EXPECT_EQ(CorrectedName(name, pairs), corrected) << name;
  }
  const std::pair<int64_t, const char*> marks[] = {
      {1034, "10.34"},    {5, "0.05"}, {999, "9.99"},           {10000, "1:00.00"},
      {10234, "1:02.34"}, {0, "0.00"}, {1253000, "1:25:30.00"}, {99999998, "99:99:99.98"}};
  for (const auto& [mark, text] : marks) EXPECT_EQ(ReferenceMarkText(mark), text) << mark;
}

TEST(RankingMatchingRulesTest, TheEventRoundTheMenuOpensOn) {
  struct Case {
    const char* node;
    const char* tab;
    int32_t event, round;
  };
  const Case cases[] = {
      {"C2000015", "K1", 15, 1}, {"C2000015", "K9", 15, 9},
      {"C4000015", "S2", 15, 2}, {"C4000015", "K0", 15, 0},
      {"C5000020", "", 20, 2},   {"C6000001", "", 1, 0},
      {"C1000003", "", 3, 0},    {"", "", 0, 0},
      {"R2", "K1", 0, 1},
  };
  for (const Case& c : cases) {
    const MatchingStart s = MatchingStartFor(c.node, c.tab);
    EXPECT_EQ(s.event_id, c.event) << c.node << " " << c.tab;
    EXPECT_EQ(s.round, c.round) << c.node << " " << c.tab;
  }
}

}  // namespace
}  // namespace ryvale::exchange
