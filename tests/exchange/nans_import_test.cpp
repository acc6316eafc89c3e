// The NANS result import: track heats in result order, relay teams and runners, field marks with
// the official mark, the master check, counters for other users, and refused files.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/update_counters.h"
#include "exchange/kill_fixture.h"
#include "exchange/nans_fixture.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;
using test::NansCsv;

NansOptions Opts(bool entry, bool kiroku, bool order = false, bool number = false,
                 bool konsei = false, bool fuken = false) {
  NansOptions o;
  o.entry = entry;
  o.kiroku = kiroku;
  o.order = order;
  o.number = number;
  o.konsei = konsei;
  o.fuken = fuken;
  return o;
}

TEST(NansSameText, WidthAndSpacesOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"山田　太郎", "山田太郎", true},
      {"ﾔﾏﾀﾞ ﾀﾛｳ", "ヤマダタロウ", true},
      {"ＡＢＣ", "ABC", true},
      {"abc", "ABC", false},
      {"やまだ", "ヤマダ", false},
      {"", "   ", true},
      {"ﾊﾟﾝ", "パン", true},
      {"記ﾅｼ", "記ナシ", true},
      {"１年", "1年", true},
      {"山田", "山口", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(NansFile, HeaderDroppedShortLinesSkippedQuotesKept) {
  const std::string bytes =
      test::Sjis({NansCsv({{4, "1"}}), NansCsv({{4, "2"}}, 26), "",
                  NansCsv({{4, "3"}, {10, "\"山田\""}}), NansCsv({{4, "4"}}, 40)});
  const std::vector<NansLine> lines = ParseNansLines(bytes);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].number, 4u);
  EXPECT_EQ(lines[0].fields[10], "\"山田\"");
  EXPECT_EQ(lines[1].number, 5u);
  EXPECT_EQ(lines[1].fields.size(), 40u);
}

class NansTrackTest : public test::NansTest {
 protected:
  // A fresh meet with one round 0 of an individual (kind 0) or relay (1) event timed by `unit`.
  int64_t TimedRound(int kind, int unit) {
    Fresh();  // SetUp adds the master again
    const int64_t ev = AddEvent(kind);
    AddRound(ev, 0, kind == 1);
    db_.Execute("UPDATE [マスタ_実施競技] SET [計測単位0] = ? WHERE [ID] = ?", unit, ev);
    return ev;
  }
};

TEST_F(NansTrackTest, AHeatLandsInResultOrder) {
  const int64_t ev = AddEvent(0);
  AddRound(ev, 0, false);
  db_.Execute("UPDATE [マスタ_トラック記録] SET [備考] = 'keep' WHERE [画面表示順] >= 7");
  const std::vector<std::string> lines = {
      NansCsv({{4, "1"}, {5, "1"}, {22, "10.34"}, {24, "3"}}),
      NansCsv({{4, "1"}, {5, "2"}, {22, "10.12"}, {24, "1"}}),
      NansCsv({{4, "1"}, {5, "3"}, {26, "DNS"}}),
      NansCsv({{4, "1"}, {5, "4"}, {22, "1:02.34"}, {24, "2"}}),
      NansCsv({{4, "1"}, {5, "5"}, {22, "10.9"}, {25, "0"}}),
      NansCsv({{4, "1"}, {5, "6"}, {26, "DQ TR17.3.1"}}),
      // Places 2, 2, 1 in the second heat.
      NansCsv({{4, "2"}, {5, "1"}, {24, "2"}}),
      NansCsv({{4, "2"}, {5, "2"}, {24, "2"}}),
      NansCsv({{4, "2"}, {5, "3"}, {24, "1"}}),
  };
  ASSERT_TRUE(Import(ev, 0, lines, Opts(false, true)));
  // 1:02.34 in the seconds form the event shows is 62.34. A status line leaves its athlete, who
  // held no place, none (his time, once the status goes, gives him one); the rows of nobody
  // follow the runners.
  EXPECT_EQ(Results(ev, 0, 1, 8),
            (std::vector<std::string>{"1|2|1012|N|N", "2|4|6234|N|N", "3|1|1034|N|N",
                                      "4|5|1090|N|N", "N|6|N|失格|TR17.3.1", "N|3|N|欠場|N",
                                      "5|N|N|N|keep", "6|N|N|N|keep"}));
  EXPECT_EQ(Results(ev, 0, 2, 3),
            (std::vector<std::string>{"1|3|N|N|N", "2|2|N|N|N", "2|1|N|N|N"}));
}

// A file whose heats take turns (lines of heat 2, 1, 2, 1): each heat's lines are taken together,
// in place order, whatever lines of other heats stand between them.
TEST_F(NansTrackTest, InterleavedHeatsKeepEveryLine) {
  const std::vector<std::string> lines = {
      NansCsv({{4, "2"}, {5, "1"}, {22, "10.52"}, {24, "2"}}),
      NansCsv({{4, "1"}, {5, "1"}, {22, "10.31"}, {24, "1"}}),
      NansCsv({{4, "2"}, {5, "2"}, {22, "10.41"}, {24, "1"}}),
      NansCsv({{4, "1"}, {5, "2"}, {26, "DNS"}}),
      NansCsv({{4, "1"}, {5, "3"}, {22, "10.65"}, {24, "2"}}),
  };
  for (const int kind : {0, 1}) {
    Fresh();  // SetUp adds the master again
    const int64_t ev = AddEvent(kind);
    AddRound(ev, 0, kind == 1);
    ASSERT_TRUE(Import(ev, 0, lines, Opts(false, true))) << kind;
    EXPECT_EQ(Results(ev, 0, 1, 4), (std::vector<std::string>{"1|1|1031|N|N", "2|3|1065|N|N",
                                                              "N|2|N|欠場|N", "3|N|N|N|N"}))
        << kind;
    EXPECT_EQ(Results(ev, 0, 2, 3),
              (std::vector<std::string>{"1|2|1041|N|N", "2|1|1052|N|N", "3|N|N|N|N"}))
        << kind;
  }
}

// Times written finer than the round keeps them are rounded up to its unit, as a change of the
// round's timing rounds the times it holds: hundredths into a hand-timed round give tenths, for a
// runner and for a team. Times in the round's own unit are taken as written.
TEST_F(NansTrackTest, HundredthsIntoAHandTimedRoundAreRoundedUpToTenths) {
  const struct {
    const char* name;
    int unit;
    const char* written;
    const char* stored;
  } cases[] = {
      {"hand, 10.66", 1, "10.66", "107"},
      {"hand, 10.60", 1, "10.60", "106"},
      {"hand, 59.91", 1, "59.91", "600"},
      {"hand, 10.7", 1, "10.7", "107"},
      {"electronic, 10.66", 0, "10.66", "1066"},
  };
  for (const int kind : {0, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (kind == 1 ? " relay" : ""));
      const int64_t ev = TimedRound(kind, c.unit);
      ASSERT_TRUE(Import(ev, 0, {NansCsv({{4, "1"}, {5, "3"}, {22, c.written}, {24, "1"}})},
                         Opts(false, true)));
      EXPECT_EQ(Results(ev, 0, 1, 1)[0], std::string("1|3|") + c.stored + "|N|N");
    }
  }
}

// A line over a row holding a finer time (the photo-finish device's, or a file's): the row's time
// and finer time agree afterwards. The file's own finer digits stand beside the time rounded from
// them, a finer time beside the same time stays, one beside another time or a status goes.
TEST_F(NansTrackTest, ALineLeavesNoFinerTimeDisagreeingWithItsTime) {
  const struct {
    const char* name;
    int unit;
    int64_t time, finer;  // the row's before the import, 0 for none
    std::map<int, std::string> line;
    const char* after;  // time|finer|status
  } cases[] = {
      {"hand, another time", 1, 103, 1026, {{22, "10.9"}, {24, "1"}}, "109|N|N"},
      {"hand, the file's hundredths", 1, 109, 0, {{22, "10.26"}, {24, "1"}}, "103|1026|N"},
      {"hand, the file's hundredths after 秒", 1, 109, 0, {{22, "10秒26"}, {24, "1"}}, "103|1026|N"},
      {"hand, other hundredths", 1, 103, 1026, {{22, "10.21"}, {24, "1"}}, "103|1021|N"},
      {"hand, the same time", 1, 103, 1026, {{22, "10.3"}, {24, "1"}}, "103|1026|N"},
      {"hand, a status", 1, 103, 1026, {{25, "0"}, {26, "DNF"}}, "N|N|途棄"},
      {"electronic, the file's thousandths", 0, 1026, 0, {{22, "10.261"}, {24, "1"}},
       "1027|10261|N"},
      {"electronic, the same time", 0, 1027, 10261, {{22, "10.27"}, {24, "1"}}, "1027|10261|N"},
      {"electronic, another time", 0, 1027, 10261, {{22, "10.30"}, {24, "1"}}, "1030|N|N"},
  };
  for (const int kind : {0, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (kind == 1 ? " relay" : ""));
      const int64_t ev = TimedRound(kind, c.unit);
      db_.Execute(
          "UPDATE [マスタ_トラック記録] SET [レーン] = 2, [記録] = ?, [記録詳細] = NULLIF(?, 0)"
          " WHERE [組] = 1 AND [画面表示順] = 1",
          c.time, c.finer);
      std::map<int, std::string> fields = c.line;
      fields[4] = "1";
      fields[5] = "2";
      ASSERT_TRUE(Import(ev, 0, {NansCsv(fields)}, Opts(false, true)));
      EXPECT_EQ(Text("SELECT IFNULL([記録], 'N') || '|' || IFNULL([記録詳細], 'N') || '|' ||"
                     " IFNULL([失格棄権], 'N') FROM [マスタ_トラック記録] WHERE [レーン] = 2"),
                c.after);
    }
  }
}

TEST_F(NansTrackTest, StatusAndRemarkRules) {
  const int64_t ev = AddEvent(0);
  AddRound(ev, 0, false);
  struct Case {
    std::string f21, f25, f26, status, remark;
  };
  const Case cases[] = {
      {"2", "0", "DQ R1", "欠場", "N"},
      {"", "0", "DNF DQ", "途棄", "N"},
      {"", "0", "dns", "N", "dns"},
      {"", "0", "DQ TR17.3.1", "失格", "TR17.3.1"},
      {"", "0", "DQ", "失格", "N"},
      {"", "0", "text", "N", "text"},
      {"", "", "text", "N", "N"},
      {"", "1", "", "N", "1"},
      {"", "0", "DQ　規則", "失格", "規則"},
      {"", "0", "", "N", "N"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Import(ev, 0,
                       {NansCsv({{4, "1"}, {5, "1"}, {21, c.f21}, {25, c.f25}, {26, c.f26}})},
                       Opts(false, true)));
    // A status line places nobody who held no place; a line without one is numbered by its row.
    EXPECT_EQ(Results(ev, 0, 1, 1)[0],
              (c.status == "N" ? "1" : "N") + std::string("|1|N|") + c.status + "|" + c.remark)
        << c.f21 << "/" << c.f25 << "/" << c.f26;
  }
}

class NansHeatOfThreeTest : public NansTrackTest {
 protected:
  // Round 0 of a 100m whose first heat holds 101, 102 and 103 in lanes 1 to 3, each on the row of
  // his place, with the time, status and remark `row` gives the athlete of a lane.
  struct Row {
    std::optional<int64_t> time;
    std::optional<std::string> status, remark;
  };
  int64_t HeatOfThree(const std::function<Row(int)>& row) {
    const int64_t ev = AddEvent(0);
    AddRound(ev, 0, false);
    for (int lane = 1; lane <= 3; ++lane) {
      const Row r = row(lane);
      db_.Execute(
          "UPDATE [マスタ_エントリー] SET [ナンバー] = ? WHERE [種目ID] = ? AND [組] = 1"
          " AND [レーン] = ?",
          100 + lane, ev, lane);
      db_.Execute(
          "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [記録] = ?, [失格棄権] = ?,"
          " [備考] = ? WHERE [種目ID] = ? AND [組] = 1 AND [画面表示順] = ?",
          lane, r.time, r.status, r.remark, ev, lane);
    }
    return ev;
  }
  // Each athlete of the heat as `values` (SQL of the result row r and the slot e) reads him, in
  // the order of `order`.
  std::vector<std::string> Athletes(int64_t ev, const std::string& values,
                                    const std::string& order) {
    std::vector<std::string> out;
    Statement st = db_.Prepare(
        "SELECT " + values +
        " FROM [マスタ_トラック記録] AS r JOIN [マスタ_エントリー] AS e USING ([種目ID], "
        "[ラウンド],"
        " [組], [レーン]) WHERE r.[種目ID] = ? AND r.[組] = 1 AND e.[ナンバー] IS NOT NULL"
        " ORDER BY " +
        order);
    st.BindAll(ev);
    while (st.Step()) out.push_back(st.Text(0));
    return out;
  }
};

// A line of 欠場 (DNS) or 途棄 (DNF) carries no remark: the athlete keeps his own, in his own lane
// as in the one the file moves him to; a line of 失格 carries it behind DQ.
TEST_F(NansHeatOfThreeTest, AStatusLineWithoutARemarkLeavesTheAthleteHisOwn) {
  const int64_t ev = HeatOfThree([](int lane) {
    return Row{std::nullopt, std::nullopt,
               lane == 3 ? std::nullopt : std::optional<std::string>("PB" + std::to_string(lane))};
  });
  // 101 stays in lane 1 absent, 102 goes to lane 3 having given up, 103 to lane 2 disqualified.
  ASSERT_TRUE(Import(ev, 0,
                     {NansCsv({{4, "1"}, {5, "1"}, {9, "101"}, {25, "0"}, {26, "DNS"}}),
                      NansCsv({{4, "1"}, {5, "3"}, {9, "102"}, {25, "0"}, {26, "DNF"}}),
                      NansCsv({{4, "1"}, {5, "2"}, {9, "103"}, {25, "0"}, {26, "DQ 規則"}})},
                     Opts(true, true)));
  EXPECT_EQ(
      Athletes(ev, "e.[ナンバー] || ':' || IFNULL(r.[失格棄権], '') || ':' || IFNULL(r.[備考], '')",
               "r.[レーン]"),
      (std::vector<std::string>{"101:欠場:PB1", "103:失格:規則", "102:途棄:PB2"}));
}

// A heat placed 1, 失格 beside the 2nd, 3 (the device's, or a pasted sheet's): a file that restates
// it lists the 失格 after the places, and he keeps the place his status hides, 2, in his lane or
// in the one the file moves him to; the file's places stand beside it.
TEST_F(NansHeatOfThreeTest, AStatusLineLeavesTheAthleteThePlaceHisStatusHides) {
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "in his lane");
    const int64_t ev = HeatOfThree([](int lane) {
      return Row{1100 + lane, lane == 2 ? std::optional<std::string>("失格") : std::nullopt,
                 std::nullopt};
    });
    const std::string dq = moved ? "3" : "2", third = moved ? "2" : "3";
    ASSERT_TRUE(Import(ev, 0,
                       {NansCsv({{4, "1"}, {5, "1"}, {9, "101"}, {22, "11.01"}, {24, "1"}}),
                        NansCsv({{4, "1"}, {5, third}, {9, "103"}, {22, "11.03"}, {24, "3"}}),
                        NansCsv({{4, "1"}, {5, dq}, {9, "102"}, {22, "11.02"}, {26, "DQ"}})},
                       Opts(true, true)));
    EXPECT_EQ(
        Athletes(ev, "e.[ナンバー] || ':' || r.[着順] || IFNULL(r.[失格棄権], '')", "e.[ナンバー]"),
        (std::vector<std::string>{"101:1", "102:2失格", "103:3"}));
  }
}

TEST_F(NansTrackTest, WindOfTheHeatsLastLine) {
  const int64_t ev = AddEvent(0);
  AddRound(ev, 0, false);
  ASSERT_TRUE(Import(
      ev, 0,
      {NansCsv({{4, "1"}, {5, "1"}, {23, "+1.2"}}), NansCsv({{4, "2"}, {5, "1"}, {23, "+0.5"}}),
       NansCsv({{4, "2"}, {5, "2"}, {23, "-0.3"}})},
      Opts(false, true)));
  EXPECT_EQ(Text("SELECT [風] FROM [マスタ_トラック風] WHERE [組] = 1"), "12");
  EXPECT_EQ(Text("SELECT [風] FROM [マスタ_トラック風] WHERE [組] = 2"), "-3");
  ASSERT_TRUE(Import(
      ev, 0,
      {NansCsv({{4, "1"}, {5, "1"}, {23, "+1.2"}}), NansCsv({{4, "1"}, {5, "2"}, {23, "0"}})},
      Opts(false, true)));
  EXPECT_EQ(Text("SELECT [風] FROM [マスタ_トラック風] WHERE [組] = 1"), "<null>");
}

TEST_F(NansTrackTest, EntryCopiesAndChecksAgainstTheMaster) {
  const int64_t ev = AddEvent(0);
  AddRound(ev, 0, false);
  AddCompetitor(101, "山田太郎", "ヤマダタロウ", "3", "陸上部", "東京");
  AddCompetitor(102, "佐藤花子", "", "", "", "", true);
  struct Case {
    std::map<int, std::string> fields;
    bool fuken;
    std::string bib, name, outside;
  };
  const Case cases[] = {
      {{{9, "101"}, {10, "山田　太郎"}, {11, "ﾔﾏﾀﾞ ﾀﾛｳ"}, {13, "３"}, {16, "陸上部"}, {20, "東京"}},
       false,
       "101",
       "山田　太郎",
       "0"},
      {{{9, "101"},
        {10, "山田太郎"},
        {11, "ヤマダタロウ"},
        {13, "3"},
        {16, "陸上部"},
        {20, "大阪"}},
       false,
       "101",
       "山田太郎",
       "1"},
      {{{9, "101"},
        {10, "山田太郎"},
        {11, "ヤマダタロウ"},
        {13, "3"},
        {16, "陸上部"},
        {20, "大阪"}},
       true,
       "101",
       "山田太郎",
       "0"},
      // An empty name keeps the stored one, which the check then uses.
      {{{9, "101"}, {11, "ヤマダタロウ"}, {13, "3"}, {16, "陸上部"}, {20, "東京"}},
       false,
       "101",
       "山田太郎",
       "0"},
      {{{9, "102"}, {10, "佐藤花子"}}, false, "102", "佐藤花子", "1"},
      {{{9, "999"}, {10, "誰か"}}, false, "999", "誰か", "1"},
      {{{10, "名前だけ"}}, false, "<null>", "<null>", "0"},
  };
  for (const Case& c : cases) {
    std::map<int, std::string> f = c.fields;
    f[4] = "1";
    f[5] = "3";
    ASSERT_TRUE(Import(ev, 0, {NansCsv(f)}, Opts(true, false, false, false, false, c.fuken)));
    const std::string where = " FROM [マスタ_エントリー] WHERE [組] = 1 AND [レーン] = 3";
    EXPECT_EQ(Text("SELECT [ナンバー]" + where), c.bib) << c.name;
    EXPECT_EQ(Text("SELECT [競技者名]" + where), c.name);
    EXPECT_EQ(Text("SELECT [マスタ外]" + where), c.outside) << c.name;
  }
}

TEST_F(NansTrackTest, CountersForOtherUsers) {
  const int64_t ev = AddEvent(0);
  AddRound(ev, 0, false);
  // A file with no line to take (none, or all too short) is told and changes nothing, counters
  // included.
  const std::vector<std::string> before = Dump();
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{}, {"", NansCsv({{4, "1"}, {5, "1"}}, 26), "a,b"}}) {
    prompter_.messages.clear();
    EXPECT_FALSE(Import(ev, 0, lines, Opts(true, true)));
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text.rfind("取り込める行がありません", 0), 0u);
    EXPECT_EQ(Dump(), before);
  }
  // The entry counter under "エントリー" alone, the result counter once results were written.
  ASSERT_TRUE(Import(ev, 0, {NansCsv({{4, "1"}, {5, "1"}})}, Opts(true, false)));
  EXPECT_EQ(Counter(ev, "エントリー更新回数0"), 1);
  EXPECT_EQ(Counter(ev, "記録更新回数0"), 0);
  ASSERT_TRUE(Import(ev, 0, {NansCsv({{4, "1"}, {5, "1"}, {24, "1"}})}, Opts(false, true)));
  EXPECT_EQ(Counter(ev, "エントリー更新回数0"), 1);
  EXPECT_EQ(Counter(ev, "記録更新回数0"), 1);
}

TEST_F(NansTrackTest, AnOpenResultViewRefusesItsSaveAfterAnImport) {
  const int64_t ev = AddEvent(0);
  AddRound(ev, 0, false);
  char key[16];
  std::snprintf(key, sizeof key, "C4%06lld", static_cast<long long>(ev));
  Database other(file());
  Mod0130::Lock view;
  ASSERT_TRUE(Mod0130::Lock_Set(other, key, Mod0130::kEventCounterTable, "記録更新回数0", view));
  Mod0130::Lock entry_view;
  ASSERT_TRUE(Mod0130::Lock_Set(other, key, Mod0130::kEventCounterTable, "エントリー更新回数0",
                                entry_view));
  ASSERT_TRUE(
      Import(ev, 0, {NansCsv({{4, "1"}, {5, "1"}, {9, "5"}, {24, "1"}})}, Opts(true, true)));
  EXPECT_EQ(Mod0130::Lock_Check(other, view), Mod0130::kLockChanged);
  EXPECT_EQ(Mod0130::Lock_Check(other, entry_view), Mod0130::kLockChanged);
}

class NansRelayTest : public test::NansTest {
 protected:
  // A relay line with runners (bib, name, kana, grade) in blocks 1 to 4.
  static std::string RelayLine(std::map<int, std::string> f,
                               const std::vector<std::vector<std::string>>& runners,
                               int size = 89) {
    for (size_t k = 1; k <= runners.size(); ++k) {
      const int b = 17 * static_cast<int>(k);
      f[b + 16] = runners[k - 1][0];
      f[b + 17] = runners[k - 1][1];
      f[b + 18] = runners[k - 1][2];
      f[b + 20] = runners[k - 1][3];
    }
    return NansCsv(f, size);
  }
  std::string Member(int n) {
    const std::string s = std::to_string(n);
    return Text("SELECT IFNULL([走順" + s + "], 'N') || '|' || IFNULL([ナンバー" + s +
                "], 'N') || '|' || IFNULL([競技者名" + s + "], 'N') || '|' || [マスタ外" + s +
                "] FROM [マスタ_Rエントリー] WHERE [組] = 1 AND [レーン] = 1");
  }
};

TEST_F(NansRelayTest, SevenTeamsInResultOrder) {
  const int64_t ev = AddEvent(1);
  AddRound(ev, 1, true);
  const std::vector<std::string> lines = {
      NansCsv({{4, "1"}, {5, "1"}, {22, "41.23"}, {24, "2"}}),
      NansCsv({{4, "1"}, {5, "2"}, {26, "DNS"}}),
      NansCsv({{4, "1"}, {5, "3"}, {22, "40.99"}, {24, "1"}}),
      NansCsv({{4, "1"}, {5, "4"}, {26, "DQ R170.7"}}),
      NansCsv({{4, "1"}, {5, "5"}, {22, "3:05.12"}, {25, "0"}}),
      NansCsv({{4, "1"}, {5, "6"}, {26, "DNF"}}),
      NansCsv({{4, "1"}, {5, "7"}, {21, "2"}}),
  };
  ASSERT_TRUE(Import(ev, 1, lines, Opts(false, true)));
  EXPECT_EQ(
      Results(ev, 1, 1, 8),
      (std::vector<std::string>{"1|3|4099|N|N", "2|1|4123|N|N", "3|5|30512|N|N", "N|2|N|欠場|N",
                                "N|4|N|失格|R170.7", "N|6|N|途棄|N", "N|7|N|欠場|N", "4|N|N|N|N"}));
}

TEST_F(NansRelayTest, RunnersByPositionClearTheRest) {
  const int64_t ev = AddEvent(1);
  AddRound(ev, 0, true);
  AddCompetitor(11, "一郎", "ｲﾁﾛｳ", "1");
  db_.Execute(
      "UPDATE [マスタ_Rエントリー] SET [チーム名] = '旧', [走順5] = 5, [ナンバー5] = 55, "
      "[競技者名5] = '控え', [マスタ外5] = 1, [競技者名2] = '残る' WHERE [組] = 1 AND [レーン] = "
      "1");
  ASSERT_TRUE(Import(ev, 0,
                     {RelayLine({{4, "1"}, {5, "1"}, {7, "Ａ高校"}, {18, "東京"}},
                                {{"11", "一郎", "イチロウ", "1"},
                                 {"12", "", "", ""},
                                 {"13", "三郎", "", "2"},
                                 {"14", "四郎", "", "2"}})},
                     Opts(true, false, true)));
  EXPECT_EQ(Text("SELECT [チーム名] || [都道府県] FROM [マスタ_Rエントリー] WHERE [組] = 1 AND "
                 "[レーン] = 1"),
            "Ａ高校東京");
  EXPECT_EQ(Member(1), "1|11|一郎|0");
  EXPECT_EQ(Member(2), "2|12|残る|1");
  EXPECT_EQ(Member(3), "3|13|三郎|1");
  EXPECT_EQ(Member(5), "5|N|N|0");
  // An empty team name clears all eight members and keeps the running order.
  ASSERT_TRUE(Import(ev, 0, {RelayLine({{4, "1"}, {5, "1"}}, {{"11", "一郎", "", "1"}})},
                     Opts(true, false, true)));
  EXPECT_EQ(Member(1), "1|N|N|0");
  EXPECT_EQ(Text("SELECT [チーム名] FROM [マスタ_Rエントリー] WHERE [組] = 1 AND [レーン] = 1"),
            "Ａ高校");
}

TEST_F(NansRelayTest, RunnersByBib) {
  const int64_t ev = AddEvent(1);
  AddRound(ev, 0, true);
  struct Case {
    std::string setup;                // member columns set before
    std::vector<std::string> expect;  // members 1 to 3 after
  };
  const Case cases[] = {
      // A member holding the bib only gets the running order.
      {"[ナンバー1] = 301, [競技者名1] = '元', [マスタ外1] = 1",
       {"1|301|元|1", "N|N|N|0", "N|N|N|0"}},
      // The first member without bib is taken before a later one holding the bib.
      {"[ナンバー3] = 301, [競技者名3] = '三番'", {"1|301|新|1", "N|N|N|0", "N|301|三番|0"}},
      // All eight hold other bibs: the runner is dropped.
      {"[ナンバー1] = 1, [ナンバー2] = 2, [ナンバー3] = 3, [ナンバー4] = 4, [ナンバー5] = 5, "
       "[ナンバー6] = 6, [ナンバー7] = 7, [ナンバー8] = 8, [走順1] = 1",
       {"N|1|N|0", "N|2|N|0", "N|3|N|0"}},
  };
  for (const Case& c : cases) {
    db_.Execute("DELETE FROM [マスタ_Rエントリー]");
    AddRound(ev, 0, true);
    db_.Execute("UPDATE [マスタ_Rエントリー] SET " + c.setup + " WHERE [組] = 1 AND [レーン] = 1");
    ASSERT_TRUE(Import(ev, 0,
                       {RelayLine({{4, "1"}, {5, "1"}, {7, "T"}}, {{"301", "新", "", ""}}, 50)},
                       Opts(false, false, true, true)));
    EXPECT_EQ((std::vector<std::string>{Member(1), Member(2), Member(3)}), c.expect) << c.setup;
  }
}

TEST_F(NansRelayTest, ASecondImportGivesTheSameRows) {
  const int64_t ev = AddEvent(1);
  AddRound(ev, 0, true);
  const std::vector<std::string> lines = {
      RelayLine({{4, "1"}, {5, "1"}, {7, "Ａ"}, {24, "1"}},
                {{"11", "一郎", "", ""}, {"12", "次郎", "", ""}}, 55),
      RelayLine({{4, "1"}, {5, "2"}, {7, "Ｂ"}, {24, "2"}}, {{"21", "太郎", "", ""}}, 50)};
  for (bool by_bib : {false, true}) {
    Fresh();
    AddCompetitor(11, "一郎");
    const int64_t e = AddEvent(1);
    AddRound(e, 0, true);
    ASSERT_TRUE(Import(e, 0, lines, Opts(true, true, true, by_bib)));
    const std::vector<std::string> once = Dump(false);
    ASSERT_TRUE(Import(e, 0, lines, Opts(true, true, true, by_bib)));
    EXPECT_EQ(Dump(false), once) << by_bib;
  }
}

class NansFieldTest : public test::NansTest {
 protected:
  std::string Row(int order) {
    return Text(
        "SELECT IFNULL([記録], 'N') || '|' || IFNULL([風], 'N') || '|' || IFNULL([順位], 'N') || "
        "'|' || IFNULL([失格棄権], 'N') || '|' || IFNULL([備考], 'N') || '|' || IFNULL([公認記録], "
        "'N') || '|' || IFNULL([公認風], 'N') FROM [マスタ_フィールド] WHERE [試技順] = " +
        std::to_string(order));
  }
  // A field line with trials (mark, wind).
  static std::string FieldLine(std::map<int, std::string> f,
                               const std::vector<std::pair<std::string, std::string>>& trials) {
    for (size_t t = 1; t <= trials.size(); ++t) {
      f[29 + 5 * static_cast<int>(t)] = trials[t - 1].first;
      f[30 + 5 * static_cast<int>(t)] = trials[t - 1].second;
    }
    return NansCsv(f, trials.empty() ? 27 : 31 + 5 * static_cast<int>(trials.size()));
  }
};

TEST_F(NansFieldTest, MarksWindStatusAndOfficialMark) {
  struct Case {
    bool wind_measured;
    std::map<int, std::string> f;
    std::vector<std::pair<std::string, std::string>> trials;
    std::string row;
  };
  const Case cases[] = {
      {true, {{22, "7.45"}, {23, "+1.2"}, {24, "1"}, {25, "0"}}, {}, "745|12|1|N|N|N|N"},
      {false, {{22, "7.45"}, {23, "+1.2"}, {24, "1"}}, {}, "745|N|1|N|N|N|N"},
      {true, {{22, "7.45"}, {23, "-0.4"}, {25, "メモ"}}, {}, "745|-4|N|N|メモ|N|N"},
      {true, {{26, "DNS"}}, {}, "N|N|N|欠場|N|N|N"},
      {true, {{26, "DNF DQ"}}, {}, "N|N|N|途棄|N|N|N"},
      {true, {{26, "DQ"}}, {}, "N|N|N|失格|N|N|N"},
      {true, {{26, "NM"}}, {}, "N|N|N|記ﾅｼ|N|N|N"},
      {true, {{26, "dns"}}, {}, "N|N|N|N|N|N|N"},
      // Wind 20 is within the limit: no search.
      {true, {{22, "7.50"}, {23, "+2.0"}}, {{"7.50", "+2.0"}}, "750|20|N|N|N|N|N"},
      // Wind 21 starts the search; a trial at 20 counts, ties keep the earlier trial.
      {true,
       {{22, "7.50"}, {23, "+2.1"}},
       {{"7.20", "+1.0"}, {"7.50", "+2.1"}, {"7.45", "+2.0"}, {"x", ""}, {"7.45", "+0.5"}},
       "750|21|N|N|N|745|20"},
      // Every trial aided: 0 and no wind.
      {true,
       {{22, "7.50"}, {23, "+3.0"}},
       {{"7.50", "+3.0"}, {"7.40", "+2.1"}},
       "750|30|N|N|N|0|N"},
  };
  for (const Case& c : cases) {
    Fresh();
    const int64_t ev = AddEvent(2, c.wind_measured);
    AddFieldRows(ev, 3);
    std::map<int, std::string> f = c.f;
    f[5] = "2";
    ASSERT_TRUE(Import(ev, 2, {FieldLine(f, c.trials)}, Opts(false, true)));
    EXPECT_EQ(Row(2), c.row) << c.row;
    EXPECT_EQ(Row(1), "N|N|N|N|N|N|N");
  }
}

TEST_F(NansFieldTest, CombinedPointsAddOnEveryImport) {
  const int64_t ev = AddEvent(2);
  AddFieldRows(ev, 2);
  db_.Execute("UPDATE [マスタ_フィールド] SET [備考] = 'x' WHERE [試技順] = 1");
  const std::vector<std::string> lines = {FieldLine({{5, "1"}, {22, "600"}, {25, "1"}}, {})};
  ASSERT_TRUE(Import(ev, 2, lines, Opts(false, true, false, false, true)));
  ASSERT_TRUE(Import(ev, 2, lines, Opts(false, true, false, false, true)));
  EXPECT_EQ(Row(1), "1200|N|N|N|N|N|N");
  // By bib, with the entry counter of round 2 raised once per import.
  db_.Execute("UPDATE [マスタ_フィールド] SET [ナンバー] = 44 WHERE [試技順] = 2");
  ASSERT_TRUE(Import(ev, 2, {FieldLine({{5, "9"}, {9, "44"}, {10, "名"}, {22, "100"}}, {})},
                     Opts(true, true, false, true, true)));
  EXPECT_EQ(Row(2), "100|N|N|N|N|N|N");
  EXPECT_EQ(Counter(ev, "エントリー更新回数2"), 3);
  // Another athlete put in a trial order starts from none: the points there were another's.
  const std::vector<std::string> other = {FieldLine({{5, "2"}, {9, "55"}, {22, "300"}}, {})};
  ASSERT_TRUE(Import(ev, 2, other, Opts(true, true, false, false, true)));
  EXPECT_EQ(Row(2), "300|N|N|N|N|N|N");
  ASSERT_TRUE(Import(ev, 2, other, Opts(true, true, false, false, true)));
  EXPECT_EQ(Row(2), "600|N|N|N|N|N|N");
}

class NansRefusalTest : public test::NansTest {};

TEST_F(NansRefusalTest, ARefusedFileOrLineLeavesTheRoundUnchanged) {
  const int64_t ev = AddEvent(0);
  AddRound(ev, 0, false);
  const int64_t relay = AddEvent(1);
  AddRound(relay, 0, true);
  const int64_t field = AddEvent(2);
  AddFieldRows(field, 2);
  db_.Execute("UPDATE [マスタ_フィールド] SET [ナンバー] = 5 WHERE [試技順] = 1");
  db_.Execute("UPDATE [マスタ_エントリー] SET [ナンバー] = 7 WHERE [種目ID] = ? AND [組] = 1"
              " AND [レーン] = 3",
              ev);
  const std::string good = NansCsv({{4, "1"}, {5, "1"}, {9, "1"}, {10, "名"}, {24, "1"}});
  struct Case {
    int64_t event;
    std::string bytes;  // after the header
    std::string names;  // in the message
    NansOptions options;
    bool whole = false;  // `bytes` is the whole file, header included
  };
  const std::string bad_sjis = std::string("x,\x81\x20") + "\r\n";
  const Case cases[] = {
      {ev, test::Sjis({good}) + bad_sjis, "3行目: Shift-JISとして読めない文字があります。",
       Opts(true, true)},
      // What the track import refuses, the others refuse too.
      {ev, test::Sjis({good, NansCsv({{4, "1"}, {5, "2"}, {9, "ABC"}, {10, "名"}})}),
       "3行目: ナンバー「ABC」が数値ではありません", Opts(true, true)},
      {relay, test::Sjis({NansCsv({{4, "1"}, {5, "1"}, {7, "T"}, {33, "ABC"}, {34, "走"}}, 38)}),
       "2行目: 走者のナンバー「ABC」が数値ではありません", Opts(true, true, true)},
      {ev, test::Sjis({good, NansCsv({{4, "1"}, {5, "2"}, {9, "2"}, {10, "山\t田"}})}),
       "3行目: 競技者名に制御文字（0x09）があります", Opts(true, true)},
      {ev, test::Sjis({good, NansCsv({{4, "1"}, {5, "2"}, {24, "2"}, {25, "a\x01"}})}),
       "3行目: 備考に制御文字（0x01）があります", Opts(true, true)},
      {relay, test::Sjis({NansCsv({{4, "1"}, {5, "1"}, {7, "チ\x01ム"}})}),
       "2行目: チーム名に制御文字（0x01）があります", Opts(true, true)},
      {field, test::Sjis({NansCsv({{5, "1"}, {22, "ファウル"}, {23, "+1.0"}, {24, "1"}})}),
       "2行目: 記録「ファウル」が数値ではありません", Opts(true, true)},
      {field, test::Sjis({NansCsv({{5, "1"}, {10, "名\x7f"}, {9, "5"}})}),
       "2行目: 競技者名に制御文字（0x7F）があります", Opts(true, true)},
      // A UTF-8 file, most of whose bytes decode as CP932 all the same.
      {ev, "header\r\n" + NansCsv({{4, "1"}, {5, "1"}, {9, "1"}, {10, "鈴木 三郎"}}) + "\r\n",
       "UTF-8で保存されたファイルです。", Opts(true, true), true},
      {ev, "\xEF\xBB\xBFheader\r\n" + NansCsv({{4, "1"}, {5, "1"}, {24, "1"}}) + "\r\n",
       "UTF-8で保存されたファイルです。", Opts(true, true), true},
      {ev, test::Sjis({good, NansCsv({{4, "１"}, {5, "1"}})}), "3行目: 組「１」",
       Opts(false, false)},
      {ev, test::Sjis({good, NansCsv({{4, "1"}, {5, ""}})}), "3行目: レーン「」", Opts(true, true)},
      {ev, test::Sjis({good, NansCsv({{4, "1"}, {5, "2"}, {24, "一位"}})}), "3行目: 着順",
       Opts(true, true)},
      {ev, test::Sjis({good, NansCsv({{4, "1"}, {5, "2"}, {9, "2"}, {10, std::string(31, 'x')}})}),
       "3行目: 競技者名", Opts(true, true)},
      {relay, test::Sjis({NansCsv({{4, "1"}, {5, "1"}, {7, "T"}, {33, "5"}}, 34)}), "2行目: 走者1",
       Opts(true, true, true)},
      {field, test::Sjis({NansCsv({{5, "1"}, {22, "7"}, {23, "3"}}, 41), NansCsv({{5, "x"}})}),
       "3行目: 試技順", Opts(true, true)},
      // A second line for one heat and lane, or one field row, would write over the first
      // athlete's, whatever the options take.
      {ev,
       test::Sjis({good, NansCsv({{4, "1"}, {5, "2"}, {9, "2"}, {10, "乙"}, {24, "2"}}),
                   NansCsv({{4, "1"}, {5, "1"}, {9, "3"}, {10, "丙"}, {24, "3"}})}),
       "4行目: 組1レーン1が2行目と重複しています", Opts(true, true)},
      {ev, test::Sjis({good, NansCsv({{4, "1"}, {5, "1"}, {9, "3"}, {10, "丙"}, {24, "3"}})}),
       "3行目: 組1レーン1が2行目と重複しています", Opts(true, false)},
      {relay,
       test::Sjis({NansCsv({{4, "1"}, {5, "1"}, {7, "T"}, {22, "40.10"}, {24, "1"}}),
                   NansCsv({{4, "1"}, {5, "1"}, {7, "U"}, {22, "40.20"}, {24, "2"}})}),
       "3行目: 組1レーン1が2行目と重複しています", Opts(true, true)},
      {field,
       test::Sjis({NansCsv({{5, "1"}, {9, "5"}, {22, "7.10"}, {24, "1"}}),
                   NansCsv({{5, "1"}, {9, "6"}, {22, "7.00"}, {24, "2"}})}),
       "3行目: 試技順1が2行目と重複しています", Opts(true, true)},
      {field,
       test::Sjis({NansCsv({{5, "1"}, {9, "5"}, {22, "7.10"}, {24, "1"}}),
                   NansCsv({{5, "2"}, {9, "5"}, {22, "7.00"}, {24, "2"}})}),
       "3行目: ナンバー5が2行目と重複しています", Opts(false, true, false, true)},
      // A second line entering one athlete, in his heat or another, would stand him in two
      // slots, and the other athlete's would go.
      {ev, test::Sjis({good, NansCsv({{4, "1"}, {5, "2"}, {9, "1"}, {10, "名"}, {24, "2"}})}),
       "3行目: ナンバー1が2行目と重複しています", Opts(true, true)},
      {ev, test::Sjis({good, NansCsv({{4, "2"}, {5, "2"}, {9, "1"}, {10, "名"}, {24, "1"}})}),
       "3行目: ナンバー1が2行目と重複しています", Opts(true, true)},
      {field,
       test::Sjis({NansCsv({{5, "1"}, {9, "5"}, {22, "7.10"}, {24, "1"}}),
                   NansCsv({{5, "2"}, {9, "5"}, {22, "7.00"}, {24, "2"}})}),
       "3行目: ナンバー5が2行目と重複しています", Opts(true, true)},
      // Entered in another slot, of his heat or another, while no line names the one he holds,
      // he would stand in both and the athlete written over would go.
      {ev, test::Sjis({NansCsv({{4, "1"}, {5, "2"}, {9, "7"}, {10, "名"}, {24, "1"}})}),
       "2行目: ナンバー7が組1レーン3と重複しています", Opts(true, true)},
      {ev, test::Sjis({NansCsv({{4, "2"}, {5, "2"}, {9, "7"}, {10, "名"}, {24, "1"}})}),
       "2行目: ナンバー7が組1レーン3と重複しています", Opts(true, true)},
      {field, test::Sjis({NansCsv({{5, "2"}, {9, "5"}, {22, "7.10"}, {24, "1"}})}),
       "2行目: ナンバー5が試技順1と重複しています", Opts(true, true)},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> before = Dump();
    const fs::path p = dir_.path() / "bad.csv";
    std::ofstream(p, std::ios::binary) << (c.whole ? c.bytes : test::Sjis({"header"}) + c.bytes);
    prompter_.messages.clear();
    EXPECT_FALSE(ImportNans(db_, p, c.event, 0, ReadNansEvent(db_, c.event).value(), c.options));
    EXPECT_EQ(Dump(), before) << c.names;
    ASSERT_EQ(prompter_.messages.size(), 1u) << c.names;
    EXPECT_NE(prompter_.messages[0].text.find(c.names), std::string::npos)
        << prompter_.messages[0].text;
    EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
  }
}

TEST_F(NansRefusalTest, AFileInUseIsToldAndAMissingOneGoesToTheHandler) {
  const int64_t ev = AddEvent(0);
  AddRound(ev, 0, false);
  const std::vector<std::string> before = Dump();
  const NansEvent e = ReadNansEvent(db_, ev).value();
  // A folder opens but cannot be read, as a file another program holds.
  fs::create_directory(dir_.path() / "held.csv");
  EXPECT_FALSE(ImportCSV0(db_, dir_.path() / "held.csv", ev, 0, e, Opts(true, true)));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, kNansFileInUse);
  prompter_.ExpectErrorBoxes();
  EXPECT_FALSE(ImportCSV0(db_, dir_.path() / "none.csv", ev, 0, e, Opts(true, true)));
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(Dump(), before);
}

class NansKillTest : public test::KillTest {};

TEST_F(NansKillTest, AKilledImportIsWhollyBeforeOrAfter) {
  AddMaster(7, {{1, "名"}});
  db_.Execute("INSERT INTO [マスタ_実施競技] ([ID], [種目種類], [使用マスタID]) VALUES (1, 0, 7)");
  db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (1)");
  for (int lane = 1; lane <= 8; ++lane) {
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン]) VALUES "
        "(1, 0, 1, ?)",
        lane);
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順]) "
        "VALUES (1, 0, 1, ?)",
        lane);
  }
  std::vector<std::string> lines = {"header"};
  for (int lane = 1; lane <= 8; ++lane) {
    lines.push_back(NansCsv({{4, "1"},
                             {5, std::to_string(lane)},
                             {9, std::to_string(lane)},
                             {10, "名" + std::to_string(lane)},
                             {22, "10." + std::to_string(10 + lane)},
                             {24, std::to_string(9 - lane)}}));
  }
  const fs::path csv = dir_.path() / "nans.csv";
  std::ofstream(csv, std::ios::binary) << test::Sjis(lines);
  const std::vector<std::string> before = Dump();
  db_.Close();
  const fs::path base = dir_.path() / "meet.qrl";
  const fs::path work = dir_.path() / "work.qrl";
  const Import import = [&](Database& db, ImportHooks& hooks) {
    NansEvent e;
    e.master_id = 7;
    return ImportCSV0(db, csv, 1, 0, e, Opts(true, true), hooks);
  };
  std::vector<std::string> after;
  int reports = 0;
  ASSERT_TRUE(WholeImport(base, work, import, after, reports));
  ASSERT_NE(after, before);
  ASSERT_GE(reports, 8);
  Kills kills;
  KillEverywhere(base, work, import, before, after, reports, kills);
  EXPECT_EQ(kills.left_after, 1);
}

}  // namespace
}  // namespace ryvale::exchange
