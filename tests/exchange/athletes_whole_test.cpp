// Everything that is an athlete's own goes with him when a file puts him in another lane or trial
// order: his ranking group, his roll call and the readings the file does not carry, a relay's
// group with its team. Judged by the stored rows and by the federation files written afterwards,
// whose class column names the group each line is filed in.
// The rows of nobody a file leaves in a heat follow the runners it places.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/cp932.h"
#include "core/selection_helpers.h"
#include "exchange/csv_import.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "exchange/federation_output.h"
#include "exchange/four_imports_fixture.h"
#include "exchange/mark5_fixture.h"
#include "exchange/nans_fixture.h"
#include "exchange/nans_import.h"
#include "exchange/own_files_fixture.h"
#include "ranking/status_places.h"
#include "views/heat_checker.h"
#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::exchange {
namespace {

using test::FedLine;
using test::Name;
using test::Via;

// The athletes a case moves: runners of a 100m, relay teams, jumpers of a long jump.
enum class Kind { kRunners, kTeams, kJumpers };

const char* Name(Kind k) {
  return k == Kind::kRunners ? " 100m" : k == Kind::kTeams ? " relay" : " long jump";
}

class AthletesWholeTest : public test::NansTest {
 protected:
  // A 100m, a 4×400mR and a long jump, each a final of one heat. 101 (岡山高校, group 高校, called
  // 出場) runs in lane 1 and jumps first, 102 (広島大, no group, no roll call) runs in lane 2 and
  // jumps second; the relay team 広島大学 (高校, 出場) runs in lane 1, 岡山ＡＣ in lane 2. Both
  // athletes are in the master with their readings.
  void Meet() {
    Fresh();
    test::SetMeetProperties(db_);
    db_.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ],"
        " [学年], [所属], [所属カナ], [都道府県], [無効]) VALUES (?, 101, '山田 太郎',"
        " 'ﾔﾏﾀﾞ ﾀﾛｳ', '3', '岡山高校', 'ｵｶﾔﾏｺｳｺｳ', '岡山', 0), (?, 102, '鈴木 一郎',"
        " 'ｽｽﾞｷ ｲﾁﾛｳ', '2', '広島大', 'ﾋﾛｼﾏﾀﾞｲ', '広島', 0)",
        kMaster, kMaster);
    track_ = Event(0, "100m", 0, true);
    relay_ = Event(1, "4×400mR", 1, false);
    jump_ = Event(2, "走幅跳", 0, true);
    for (const char* table : {"マスタ_エントリー", "マスタ_フィールド"}) {
      const bool field = std::string(table) == "マスタ_フィールド";
      const std::string at = field ? "[試技順]" : "[レーン]";
      db_.Execute(std::string("UPDATE [") + table +
                      "] SET [ナンバー] = 101, [競技者名] = '山田 太郎', [所属] = '岡山高校',"
                      " [所属カナ] = 'ｵｶﾔﾏｺｳｺｳ', [集計部門] = '高校' WHERE [種目ID] = ? AND " +
                      at + " = 1",
                  field ? jump_ : track_);
      db_.Execute(std::string("UPDATE [") + table +
                      "] SET [ナンバー] = 102, [競技者名] = '鈴木 一郎', [所属] = '広島大',"
                      " [所属カナ] = 'ﾋﾛｼﾏﾀﾞｲ' WHERE [種目ID] = ? AND " +
                      at + " = 2",
                  field ? jump_ : track_);
    }
    db_.Execute("UPDATE [マスタ_エントリー] SET [参考記録] = '出場' WHERE [ナンバー] = 101");
    db_.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = '広島大学', [チーム名カナ] = 'ﾋﾛｼﾏﾀﾞｲｶﾞｸ',"
        " [集計部門] = '高校', [参考記録] = '出場' WHERE [種目ID] = ? AND [レーン] = 1",
        relay_);
    db_.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = '岡山ＡＣ', [チーム名カナ] = 'ｵｶﾔﾏｴｰｼｰ'"
        " WHERE [種目ID] = ? AND [レーン] = 2",
        relay_);
    for (const int64_t ev : {track_, relay_}) {
      db_.Execute(
          "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順] WHERE [種目ID] = ?"
          " AND [画面表示順] <= 2",
          ev);
    }
  }

  // A final of one heat of eight lanes (trial orders), its slots and result rows.
  int64_t Event(int kind, const std::string& name, int display, bool wind) {
    const int64_t id = AddEvent(kind, wind, "一般男子", name);
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [組数0] = 0, [レーン数0] = 0, [組数2] = 1, [レーン数2] = 8,"
        " [ラウンド呼称2] = '決勝', [タイム表示] = ?, [日付2] = '05/03', [開始時刻2] = '10:00'"
        " WHERE [ID] = ?",
        display, id);
    if (kind == 2) {
      AddFieldRows(id, 8);
      return id;
    }
    for (int lane = 1; lane <= 8; ++lane) {
      db_.Execute(std::string("INSERT INTO [") +
                      (kind == 1 ? "マスタ_Rエントリー" : "マスタ_エントリー") +
                      "] ([種目ID], [ラウンド], [組], [レーン]) VALUES (?, 2, 1, ?)",
                  id, lane);
      db_.Execute(
          "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順])"
          " VALUES (?, 2, 1, ?, ?)",
          id, lane, lane);
    }
    db_.Execute("INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組]) VALUES (?, 2, 1)",
                id);
    return id;
  }

  // The file puts 102 in lane 1 (first) and 101 in lane 2 (second), or 岡山ＡＣ in lane 1 and
  // 広島大学 in lane 2.
  void Swap(Via i, Kind k) {
    switch (i) {
      case Via::kCsv: {
        const std::map<Kind, std::vector<std::string>> lines = {
            {Kind::kRunners,
             {"一般男子,100m,決勝,1,1,1,102,鈴木 一郎,,,広島大,,,10.50,",
              "一般男子,100m,決勝,1,2,2,101,山田 太郎,,,岡山高校,,,10.60,"}},
            {Kind::kTeams,
             {"一般男子,4×400mR,決勝,1,1,1,,,,,岡山ＡＣ,ｵｶﾔﾏｴｰｼｰ,,3:15.00,",
              "一般男子,4×400mR,決勝,1,2,2,,,,,広島大学,ﾋﾛｼﾏﾀﾞｲｶﾞｸ,,3:16.00,"}},
            {Kind::kJumpers,
             {"一般男子,走幅跳,決勝,1,1,1,102,鈴木 一郎,,,広島大,,,7.50,+1.0",
              "一般男子,走幅跳,決勝,1,2,2,101,山田 太郎,,,岡山高校,,,7.40,+1.0"}}};
        CsvImport imp(db_);
        ASSERT_TRUE(imp.Data_Import(test::Sjis(lines.at(k))));
        EXPECT_EQ(imp.ImportErrorText(), "");
        break;
      }
      case Via::kFederation: {
        const int kind = k == Kind::kRunners ? 1 : k == Kind::kTeams ? 2 : 3;
        std::vector<std::string> lines = {FederationHeaderLine(kind)};
        for (const auto& [at, bib, name, mark] :
             {std::tuple{"1", "102", "鈴木 一郎", "10.50"}, {"2", "101", "山田 太郎", "10.60"}}) {
          std::map<std::string, std::string> line = {
              {"種目", "100m"}, {"組", "1"},       {"レーン／試技順", at},
              {"順位", at},     {"ナンバー", bib}, {"選手名／チーム名", name},
              {"記録", mark}};
          if (k == Kind::kTeams) {
            line["種目"] = "4×400mR";
            line["ナンバー"] = "";
            line["選手名／チーム名"] = *at == '1' ? "岡山ＡＣ" : "広島大学";
            line["記録"] = *at == '1' ? "3:15.00" : "3:16.00";
          } else if (k == Kind::kJumpers) {
            line["種目"] = "走幅跳";
            line["記録"] = *at == '1' ? "7.50" : "7.40";
            line["風速"] = "+1.0";
          }
          lines.push_back(FedLine(kind, line));
        }
        FederationImport imp(db_);
        ASSERT_TRUE(imp.RunBytes({{kind, test::Sjis(lines)}}));
        EXPECT_EQ(imp.ImportErrorText(), "");
        break;
      }
      case Via::kNans: {
        NansOptions o;
        o.entry = true;
        o.kiroku = true;
        std::vector<std::string> lines;
        for (const auto& [at, bib, name, affiliation, team, time, mark] :
             {std::tuple{"1", "102", "鈴木 一郎", "広島大", "岡山ＡＣ", "10.50", "7.50"},
              {"2", "101", "山田 太郎", "岡山高校", "広島大学", "10.60", "7.40"}}) {
          if (k == Kind::kTeams) {
            lines.push_back(test::NansCsv({{4, "1"},
                                           {5, at},
                                           {7, team},
                                           {22, *at == '1' ? "3:15.00" : "3:16.00"},
                                           {24, at}}));
          } else {
            std::map<int, std::string> fields = {{5, at},           {9, bib},   {10, name},
                                                 {16, affiliation}, {22, time}, {24, at}};
            if (k == Kind::kJumpers) {
              fields[22] = mark;
              fields[23] = "1.0";
            } else {
              fields[4] = "1";
            }
            lines.push_back(test::NansCsv(fields));
          }
        }
        const int64_t ev = k == Kind::kRunners ? track_ : k == Kind::kTeams ? relay_ : jump_;
        ASSERT_TRUE(Import(ev, 2, lines, o));
        break;
      }
      case Via::kMark5: {
        test::Mark5Export files = test::SampleExport();
        files["種目.txt"] = {"種目コード,種目名,種目種類,記録最大", "002,100m,1,99.99",
                             "603,4×400mR,7,9:59.99", "073,走幅跳,9,"};
        files["スケジュール.txt"] = {files["スケジュール.txt"][0],
                                     "2009/05/03,1,002,4,決勝,1,8,,,10:00,09:40",
                                     "2009/05/03,1,603,4,決勝,1,8,,,10:00,09:40",
                                     "2009/05/03,1,073,4,決勝,1,8,,,10:00,09:40"};
        const std::map<Kind, std::vector<std::string>> lines = {
            {Kind::kRunners,
             {"1,002,4,1,1,A2,,,,10.50,1,1050,,,", "1,002,4,1,2,A1,,,,10.60,2,1060,,,"}},
            {Kind::kTeams,
             {"1,603,4,1,1,,岡山ＡＣ,ｵｶﾔﾏｴｰｼｰ,33,3:15.00,1,31500,,,",
              "1,603,4,1,2,,広島大学,ﾋﾛｼﾏﾀﾞｲｶﾞｸ,34,3:16.00,2,31600,,,"}},
            {Kind::kJumpers,
             {"1,073,4,1,1,A2,,,,7.50,1,750,,,+1.0", "1,073,4,1,2,A1,,,,7.40,2,740,,,+1.0"}}};
        files["記録.txt"].resize(1);
        for (const std::string& l : lines.at(k)) files["記録.txt"].push_back(l);
        files["幅投詳細.txt"].resize(1);
        files["リレー詳細.txt"].resize(1);
        Mark5Import imp(db_);
        ASSERT_TRUE(imp.Data_Import(test::SourceOf(files)));
        break;
      }
    }
  }

  // Each athlete's (team's) lane or trial order, time or mark, group, roll call and reading, by
  // bib (team name).
  std::vector<std::string> Stored(Kind k) {
    const char* sql = nullptr;
    switch (k) {
      case Kind::kRunners:
        sql =
            "SELECT e.[ナンバー], e.[レーン], r.[記録], IFNULL(e.[集計部門], '-'),"
            " IFNULL(e.[参考記録], '-'), IFNULL(e.[所属カナ], '-') FROM [マスタ_エントリー] AS e"
            " JOIN [マスタ_トラック記録] AS r ON r.[種目ID] = e.[種目ID] AND r.[ラウンド] = 2"
            " AND r.[組] = e.[組] AND r.[レーン] = e.[レーン] WHERE e.[種目ID] = ?"
            " AND e.[ナンバー] IS NOT NULL ORDER BY e.[ナンバー]";
        break;
      case Kind::kTeams:
        sql =
            "SELECT e.[チーム名], e.[レーン], r.[記録], IFNULL(e.[集計部門], '-'),"
            " IFNULL(e.[参考記録], '-'), IFNULL(e.[チーム名カナ], '-')"
            " FROM [マスタ_Rエントリー] AS e JOIN [マスタ_トラック記録] AS r"
            " ON r.[種目ID] = e.[種目ID] AND r.[ラウンド] = 2 AND r.[組] = e.[組]"
            " AND r.[レーン] = e.[レーン] WHERE e.[種目ID] = ? AND e.[チーム名] IS NOT NULL"
            " ORDER BY e.[チーム名]";
        break;
      case Kind::kJumpers:
        // A field row has no roll call.
        sql =
            "SELECT [ナンバー], [試技順], [記録], IFNULL([集計部門], '-'), '-',"
            " IFNULL([所属カナ], '-') FROM [マスタ_フィールド] WHERE [種目ID] = ?"
            " AND [ナンバー] IS NOT NULL ORDER BY [ナンバー]";
        break;
    }
    std::vector<std::string> out;
    Statement st = db_.Prepare(sql);
    st.BindAll(k == Kind::kRunners ? track_ : k == Kind::kTeams ? relay_ : jump_);
    while (st.Step()) {
      std::string row;
      for (int c = 0; c < st.ColumnCount(); ++c) row += (c ? "|" : "") + st.Text(c);
      out.push_back(row);
    }
    return out;
  }

  // The class the federation file written now files each athlete (team) of the event in, by his
  // bib (the team by its name).
  std::map<std::string, std::string> Filed(Kind k) {
    SelectedEvents = {static_cast<int32_t>(k == Kind::kRunners ? track_
                                           : k == Kind::kTeams ? relay_
                                                               : jump_),
                      0};
    FederationOutput w(db_, nullptr);
    w.GetMstProperty();
    w.GetNewRecString();
    const int kind = k == Kind::kRunners ? 1 : k == Kind::kTeams ? 2 : 3;
    const std::string name = "24330123" + FederationFileSuffix(kind);
    EXPECT_TRUE(w.OutputCSV_00Main(kind, dir_.path(), name, 0, {}));
    const std::string text = cp932::Decode(test::ReadBytes(dir_.path() / name));
    std::map<std::string, std::string> filed;
    size_t at = text.find("\r\n");  // past the header
    while (at != std::string::npos && at + 2 < text.size()) {
      const size_t end = text.find("\r\n", at + 2);
      std::vector<std::string> f;
      const std::string line = text.substr(at + 2, end - at - 2);
      for (size_t from = 0;;) {
        const size_t comma = line.find(',', from);
        f.push_back(line.substr(from, comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      // クラス is the tenth column; a runner's ナンバー the twentieth, a team's name the
      // nineteenth (the relay file has no hurdle column).
      if (f.size() > 20) filed[k == Kind::kTeams ? f[18] : f[19]] = f[9];
      at = end;
    }
    return filed;
  }

  // The 100m's rows in screen order: "lane:place" and the status, "-" for a row of nobody.
  std::string Places() {
    std::string places;
    Statement st = db_.Prepare(
        "SELECT IFNULL([レーン], '-'), [着順], IFNULL([失格棄権], '') FROM [マスタ_トラック記録]"
        " WHERE [種目ID] = ? ORDER BY [画面表示順]");
    st.BindAll(track_);
    while (st.Step()) places += st.Text(0) + ":" + st.Text(1) + st.Text(2) + " ";
    return places;
  }

  int64_t track_ = 0, relay_ = 0, jump_ = 0;
};

TEST_F(AthletesWholeTest, AnAthleteMovedToAnotherLaneTakesHisGroupRollCallAndReadingWithHim) {
  const std::map<Kind, std::vector<std::string>> stored = {
      {Kind::kRunners, {"101|2|1060|高校|出場|ｵｶﾔﾏｺｳｺｳ", "102|1|1050|-|-|ﾋﾛｼﾏﾀﾞｲ"}},
      {Kind::kTeams, {"岡山ＡＣ|1|31500|-|-|ｵｶﾔﾏｴｰｼｰ", "広島大学|2|31600|高校|出場|ﾋﾛｼﾏﾀﾞｲｶﾞｸ"}},
      {Kind::kJumpers, {"101|2|740|高校|-|ｵｶﾔﾏｺｳｺｳ", "102|1|750|-|-|ﾋﾛｼﾏﾀﾞｲ"}}};
  const std::map<Kind, std::map<std::string, std::string>> filed = {
      {Kind::kRunners, {{"101", "高校"}, {"102", "一般男子"}}},
      {Kind::kTeams, {{"岡山ＡＣ", "一般男子"}, {"広島大学", "高校"}}},
      {Kind::kJumpers, {{"101", "高校"}, {"102", "一般男子"}}}};
  for (const Via import : {Via::kCsv, Via::kFederation, Via::kNans, Via::kMark5}) {
    for (const Kind k : {Kind::kRunners, Kind::kTeams, Kind::kJumpers}) {
      SCOPED_TRACE(std::string(Name(import)) + Name(k));
      Meet();
      Swap(import, k);
      EXPECT_EQ(Stored(k), stored.at(k));
      EXPECT_EQ(Filed(k), filed.at(k));
    }
  }
}

// An entry file read again puts each athlete where it says, and what is his own that the file does
// not carry goes with him: his roll call, a team's reading the file leaves empty (moved or not),
// and a team's runners' readings stay with the runners the file names. One who comes onto a slot
// takes none of its former athlete's, and a slot the file leaves empty, or names nobody on, keeps
// nothing of the athlete who withdrew and is not one typed in (マスタ外). Judged by the stored
// slots and by the heat checker of the results view, which prints a 欠場.
TEST_F(AthletesWholeTest, AnEntryFileReadAgainMovesARollCallAndReadingsWithTheirAthlete) {
  const std::string m100 = "一般男子,男,100m,1,";
  const std::string relay = "一般男子,男,4×400mR,1,";
  const struct {
    const char* what;
    Kind kind;
    std::vector<std::string> lines;
    // By lane, each slot holding anything: athlete:group:roll call:reading, a team's with the
    // readings of its runners.
    const char* slots;
    const char* checker;  // what the checker shows of each lane it shows anything of
  } cases[] = {
      {"102 into the lane of 101, called 欠場, and 101 into lane 3",
       Kind::kRunners,
       {m100 + "1,0,102,鈴木 一郎,,2,広島大,ﾋﾛｼﾏﾀﾞｲ,広島,",
        m100 + "3,0,101,山田 太郎,,3,岡山高校,ｵｶﾔﾏｺｳｺｳ,岡山,高校"},
       "1:102:-:-:ﾋﾛｼﾏﾀﾞｲ 3:101:高校:欠場:ｵｶﾔﾏｺｳｺｳ ",
       "1:102 3:欠場 "},
      {"101, called 欠場, withdrawn",
       Kind::kRunners,
       {m100 + "2,0,102,鈴木 一郎,,2,広島大,ﾋﾛｼﾏﾀﾞｲ,広島,"},
       "2:102:-:-:ﾋﾛｼﾏﾀﾞｲ ",
       "2:102 "},
      {"101 withdrawn, his lane's line left empty as the start list writes it",
       Kind::kRunners,
       {m100 + "1,0,,,,,,,,", m100 + "2,0,102,鈴木 一郎,,2,広島大,ﾋﾛｼﾏﾀﾞｲ,広島,"},
       "2:102:-:-:ﾋﾛｼﾏﾀﾞｲ ",
       "2:102 "},
      {"広島大学, called 欠場, and 岡山ＡＣ, called 出場 with four runners, exchanging lanes",
       Kind::kTeams,
       {relay + "1,0,108,森 八郎,ﾓﾘ ﾊﾁﾛｳ,2,岡山ＡＣ,ｵｶﾔﾏｴｰｼｰ,岡山,",
        relay + "1,0,109,林 九郎,ﾊﾔｼ ｸﾛｳ,3,岡山ＡＣ,ｵｶﾔﾏｴｰｼｰ,岡山,",
        relay + "2,0,,,,,広島大学,ﾋﾛｼﾏﾀﾞｲｶﾞｸ,広島,高校"},
       "1:岡山ＡＣ:-:出場:ｵｶﾔﾏｴｰｼｰ:ﾓﾘ ﾊﾁﾛｳ,ﾊﾔｼ ｸﾛｳ,-,- 2:広島大学:高校:欠場:ﾋﾛｼﾏﾀﾞｲｶﾞｸ:-,-,-,- ",
       "1:岡山ＡＣ 2:欠場 "},
      {"広島大学, called 欠場, in its lane and 岡山ＡＣ moved to lane 3, neither with its reading",
       Kind::kTeams,
       {relay + "1,0,,,,,広島大学,,広島,高校", relay + "3,0,,,,,岡山ＡＣ,,岡山,"},
       "1:広島大学:高校:欠場:ﾋﾛｼﾏﾀﾞｲｶﾞｸ:-,-,-,- 3:岡山ＡＣ:-:出場:ｵｶﾔﾏｴｰｼｰ:-,-,-,- ",
       "1:欠場 3:岡山ＡＣ "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Meet();
    db_.Execute("UPDATE [マスタ_エントリー] SET [参考記録] = '欠場' WHERE [ナンバー] = 101");
    db_.Execute(
        "UPDATE [マスタ_Rエントリー] SET [参考記録] = '欠場' WHERE [チーム名] = '広島大学'");
    db_.Execute(
        "UPDATE [マスタ_Rエントリー] SET [参考記録] = '出場' WHERE [チーム名] = '岡山ＡＣ'");
    for (int n = 1; n <= 4; ++n) {
      const std::string k = std::to_string(n);
      db_.Execute("UPDATE [マスタ_Rエントリー] SET [競技者名" + k + "] = ?, [競技者名カナ" + k +
                      "] = ? WHERE [チーム名] = '岡山ＡＣ'",
                  "岡山 " + k + "郎", "ｵｶﾔﾏ " + k);
    }
    ASSERT_NO_FATAL_FAILURE(ReadEntryFileAgain(c.lines, "上書き"));

    const bool teams = c.kind == Kind::kTeams;
    std::string slots;
    Statement st = db_.Prepare(
        teams
            ? "SELECT [レーン] || ':' || IFNULL([チーム名], '-') || ':' || IFNULL([集計部門], '-')"
              " || ':' || IFNULL([参考記録], '-') || ':' || IFNULL([チーム名カナ], '-') || ':' ||"
              " IFNULL([競技者名カナ1], '-') || ',' || IFNULL([競技者名カナ2], '-') || ',' ||"
              " IFNULL([競技者名カナ3], '-') || ',' || IFNULL([競技者名カナ4], '-')"
              " FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND ([チーム名] IS NOT NULL OR"
              " [集計部門] IS NOT NULL OR [参考記録] IS NOT NULL OR [チーム名カナ] IS NOT NULL"
              " OR [競技者名カナ1] IS NOT NULL OR [競技者名カナ3] IS NOT NULL) ORDER BY [レーン]"
            : "SELECT [レーン] || ':' || IFNULL([ナンバー], '-') || ':' || IFNULL([集計部門], '-')"
              " || ':' || IFNULL([参考記録], '-') || ':' || IFNULL([所属カナ], '-')"
              " FROM [マスタ_エントリー] WHERE [種目ID] = ? AND ([ナンバー] IS NOT NULL OR"
              " [集計部門] IS NOT NULL OR [参考記録] IS NOT NULL OR [所属カナ] IS NOT NULL"
              " OR [マスタ外] <> 0) ORDER BY [レーン]");
    st.BindAll(teams ? relay_ : track_);
    while (st.Step()) slots += st.Text(0) + " ";
    st = Statement();
    EXPECT_EQ(slots, c.slots);

    test::OtherOperator op(file());
    char id[8];
    std::snprintf(id, sizeof id, "%06d", static_cast<int>(teams ? relay_ : track_));
    const std::string node = std::string("C4") + id;
    op.editor.view.CurrentNodeKey = node;
    op.views.track().Redraw_TrackRec(node, false);
    const editing::GridModel& checker = op.views.track().checker();
    std::string shown;
    for (int r = checker.FixedRows(); r < checker.Rows(); ++r) {
      const std::string number = checker.TextMatrix(r, views::checker_col::kNumber);
      if (!number.empty())
        shown += checker.TextMatrix(r, views::checker_col::kLane) + ":" + number + " ";
    }
    EXPECT_EQ(shown, c.checker);
    EXPECT_TRUE(prompter_.error_boxes.empty()) << prompter_.error_boxes.front();
  }
}

// 101 (lane 1, 1st) 途棄 moved the final's rows of nobody up one; a file then places its two
// runners: the rows of nobody follow them again, so the next athlete typed onto one takes a place
// no runner holds.
TEST_F(AthletesWholeTest, RowsOfNobodyFollowTheRunnersAFilePlaces) {
  for (const Via import : {Via::kCsv, Via::kFederation, Via::kNans, Via::kMark5}) {
    SCOPED_TRACE(Name(import));
    Meet();
    const int64_t first = *db_.QueryInt(
        "SELECT [ID] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [レーン] = 1", track_);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [記録] = 1040, [失格棄権] = '途棄' WHERE [ID] = ?",
        first);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [記録] = 1050 WHERE [種目ID] = ? AND [レーン] = 2",
        track_);
    ranking::FollowStatuses(db_, {first}, {});
    Swap(import, Kind::kRunners);
    EXPECT_EQ(Places(), "1:1 2:2 -:3 -:4 -:5 -:6 -:7 -:8 ");
  }
}

// 103 in lane 3 placed 2nd by the device without a time, behind 102: a file then places 102 and
// 101 1st and 2nd; 103, whom it does not name, stays behind every runner with a time, 3rd, and
// the rows of nobody behind him.
TEST_F(AthletesWholeTest, ARunnerPlacedWithoutATimeStaysBehindTheRunnersAFilePlaces) {
  for (const Via import : {Via::kCsv, Via::kFederation, Via::kNans, Via::kMark5}) {
    SCOPED_TRACE(Name(import));
    Meet();
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 103, [競技者名] = '佐藤 三郎', [所属] = "
        "'岡山大'"
        " WHERE [種目ID] = ? AND [レーン] = 3",
        track_);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = NULL, [着順] = [画面表示順] + 1"
        " WHERE [種目ID] = ? AND [画面表示順] = 1",
        track_);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = 2, [着順] = 1, [記録] = 1050"
        " WHERE [種目ID] = ? AND [画面表示順] = 2",
        track_);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = 3, [着順] = 2 WHERE [種目ID] = ?"
        " AND [画面表示順] = 3",
        track_);
    Swap(import, Kind::kRunners);
    EXPECT_EQ(Places(), "1:1 2:2 3:3 -:4 -:5 -:6 -:7 -:8 ");
  }
}

// An entry file read again over results, はい to erase them: no result row of a heat follows an
// entrant to the lane the file puts him in, moved, kept or withdrawn (no place without a time
// beside him, none kept on the lane he left), and
// the marks of the jumpers it does not name are placed again from 1. Judged by the stored rows.
TEST_F(AthletesWholeTest, AnEntryFileOverResultsLeavesNoRowToFollowAndPlacesTheMarksLeftFrom1) {
  const std::string m100 = "一般男子,男,100m,1,";
  const std::string relay = "一般男子,男,4×400mR,1,";
  const std::string jump = "一般男子,男,走幅跳,,";
  const std::string m101 = "0,101,山田 太郎,,3,岡山高校,ｵｶﾔﾏｺｳｺｳ,岡山,高校";
  const std::string m102 = "0,102,鈴木 一郎,,2,広島大,ﾋﾛｼﾏﾀﾞｲ,広島,";
  const std::string m103 = "0,103,佐藤 三郎,,3,岡山大,,岡山,";
  const struct {
    const char* what;
    Kind kind;
    std::vector<std::string> lines;
    // Runners and teams: the result rows holding a lane, a time or a place off their screen
    // position. Jumpers: trial order:bib:mark:place:provisional place of each row holding a
    // jumper.
    const char* left;
  } cases[] = {
      {"101 and 102 exchanging lanes",
       Kind::kRunners,
       {m100 + "1," + m102, m100 + "3," + m101},
       ""},
      {"101 and 102 in their lanes", Kind::kRunners, {m100 + "1," + m101, m100 + "2," + m102}, ""},
      // A runner withdrawn: the lane he left keeps no place above the runner who stays.
      {"101, 1st, withdrawn", Kind::kRunners, {m100 + "2," + m102}, ""},
      {"102, 2nd, withdrawn", Kind::kRunners, {m100 + "1," + m101}, ""},
      {"広島大学, 1st, withdrawn", Kind::kTeams, {relay + "2,0,,,,,岡山ＡＣ,,岡山,"}, ""},
      {"岡山ＡＣ moved to lane 3",
       Kind::kTeams,
       {relay + "1,0,,,,,広島大学,,広島,高校", relay + "3,0,,,,,岡山ＡＣ,,岡山,"},
       ""},
      {"102 left out",
       Kind::kJumpers,
       {jump + "1," + m101, jump + "3," + m103},
       "1:101:-:-:- 2:102:710:1:2 3:103:-:-:- "},
      {"103 left out",
       Kind::kJumpers,
       {jump + "1," + m101, jump + "2," + m102},
       "1:101:-:-:- 2:102:-:-:- 3:103:700:1:3 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Meet();
    // 101 and 102 (広島大学 and 岡山ＡＣ) 1st and 2nd with their times; 101, 102 and 103 1st to
    // 3rd in the long jump with 7.20, 7.10 and 7.00.
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [記録] = 1040 + 10 * [レーン] WHERE [種目ID] = ?"
        " AND [レーン] IS NOT NULL",
        track_);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [記録] = 19040 + 10 * [レーン] WHERE [種目ID] = ?"
        " AND [レーン] IS NOT NULL",
        relay_);
    db_.Execute(
        "UPDATE [マスタ_フィールド] SET [ナンバー] = 103, [競技者名] = '佐藤 三郎' WHERE [種目ID] "
        "= ?"
        " AND [試技順] = 3",
        jump_);
    db_.Execute(
        "UPDATE [マスタ_フィールド] SET [記録] = 730 - 10 * [試技順], [順位] = [試技順],"
        " [推定順位] = [試技順]"
        " WHERE [種目ID] = ? AND [試技順] <= 3",
        jump_);
    ASSERT_NO_FATAL_FAILURE(ReadEntryFileAgain(c.lines, "記録を消去しますか"));

    std::string left;
    const bool jumpers = c.kind == Kind::kJumpers;
    Statement st = db_.Prepare(
        jumpers
            ? "SELECT [試技順] || ':' || [ナンバー] || ':' || IFNULL([記録], '-') || ':' ||"
              " IFNULL([順位], '-') || ':' || IFNULL([推定順位], '-') FROM [マスタ_フィールド]"
              " WHERE [種目ID] = ?"
              " AND [ナンバー] IS NOT NULL ORDER BY [試技順]"
            : "SELECT [画面表示順] || ':' || IFNULL([レーン], '-') || ':' || IFNULL([着順], '-')"
              " || ':' || IFNULL([記録], '-') FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND"
              " ([レーン] IS NOT NULL OR [記録] IS NOT NULL OR [着順] IS NOT [画面表示順])");
    st.BindAll(jumpers ? jump_ : c.kind == Kind::kTeams ? relay_ : track_);
    while (st.Step()) left += st.Text(0) + " ";
    EXPECT_EQ(left, c.left);
    EXPECT_TRUE(prompter_.error_boxes.empty()) << prompter_.error_boxes.front();
  }
}

}  // namespace
}  // namespace ryvale::exchange
