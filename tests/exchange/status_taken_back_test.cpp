// A status that came in by file and is taken back in the results grid gives the athlete the place
// he crossed the line in, or, where the file gave none, the one his time gives, as a status the
// device's heat kept does: never the screen position of the row the file put him on. One table
// crosses the four imports of results with a 100m heat and a relay heat of entries only, and two
// files of each: the meet's own results as it writes them after a typed 失格 (the others closed up
// around him), and one that gives the places the others crossed in. Judged by the stored places
// and by the results CSV written afterwards.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/entry_slots.h"
#include "exchange/csv_import.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "exchange/four_imports_fixture.h"
#include "exchange/mark5_fixture.h"
#include "exchange/mark5_import.h"
#include "exchange/nans_fixture.h"
#include "exchange/nans_import.h"
#include "exchange/own_files_fixture.h"
#include "exchange/own_files_io.h"
#include "support/results_lines.h"
#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::exchange {
namespace {

using test::Name;
using test::Via;

// A line of a heat's file: its place (a status word), lane, athlete and time.
struct Line {
  const char* place;
  int lane;
  const char* who;  // a bib, or a relay team
  const char* time;
};

struct File {
  const char* what;
  std::vector<Line> runners, teams;
};

// 105 (岡山工業 in the relay) in lane 5 ran 10.60 (41.60), second across the line, and was
// disqualified.
const File kFiles[] = {
    {"the meet's own results after a typed 失格",
     {{"1", 4, "104", "10.50"},
      {"2", 3, "103", "10.70"},
      {"2", 6, "106", "10.70"},
      {"4", 2, "102", "10.80"},
      {"失格", 5, "105", "10.60"}},
     {{"1", 4, "岡山ＡＣ", "41.20"},
      {"2", 3, "広島大学", "41.80"},
      {"2", 6, "倉敷大学", "41.80"},
      {"4", 2, "津山高校", "42.00"},
      {"失格", 5, "岡山工業", "41.60"}}},
    {"the places they crossed the line in",
     {{"1", 4, "104", "10.50"},
      {"失格", 5, "105", "10.60"},
      {"3", 3, "103", "10.70"},
      {"3", 6, "106", "10.70"},
      {"5", 2, "102", "10.80"}},
     {{"1", 4, "岡山ＡＣ", "41.20"},
      {"失格", 5, "岡山工業", "41.60"},
      {"3", 3, "広島大学", "41.80"},
      {"3", 6, "倉敷大学", "41.80"},
      {"5", 2, "津山高校", "42.00"}}},
};

const std::map<std::string, const char*> kNames = {
    {"102", "鈴木 一郎"}, {"103", "佐藤 次郎"}, {"104", "田中 四郎"},
    {"105", "伊藤 五郎"}, {"106", "渡辺 六郎"}};

bool IsStatus(const char* place) { return std::string(place) == "失格"; }

std::string Digits(const std::string& time) {
  std::string d;
  for (const char c : time)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

class StatusTakenBackTest : public test::NansTest {
 protected:
  // A 100m and a 4×100mR of 一般男子, each a final of one heat of eight lanes, their entrants in
  // lanes 2 to 6 and nothing run yet: every result row stands at its screen position.
  void Meet() {
    Fresh();
    test::SetMeetProperties(db_);
    for (const auto& [bib, name] : kNames) AddCompetitor(std::stoi(bib), name);
    m100_ = Final(0, "100m", true);
    relay_ = Final(1, "4×100mR", false);
    for (const Line& l : kFiles[0].runners) {
      db_.Execute(
          "UPDATE [マスタ_エントリー] SET [ナンバー] = ?, [競技者名] = ?, [マスタ外] = 0"
          " WHERE [種目ID] = ? AND [レーン] = ?",
          std::stoi(l.who), kNames.at(l.who), m100_, l.lane);
    }
    for (const Line& l : kFiles[0].teams) {
      db_.Execute("UPDATE [マスタ_Rエントリー] SET [チーム名] = ? WHERE [種目ID] = ? AND [レーン] = ?",
                  l.who, relay_, l.lane);
    }
  }
  int64_t Final(int kind, const char* name, bool wind) {
    const int64_t id = AddEvent(kind, wind, "一般男子", name);
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [組数0] = 0, [レーン数0] = 0, [組数2] = 1, [レーン数2] = 8,"
        " [ラウンド呼称2] = '決勝', [タイム表示] = 0, [日付2] = '05/04', [開始時刻2] = '10:00'"
        " WHERE [ID] = ?",
        id);
    EXPECT_TRUE(Mod0120::Entry_Add0(db_, static_cast<int32_t>(id), 2, static_cast<int16_t>(kind),
                                    1, 8));
    return id;
  }

  void Import(Via via, bool teams, const std::vector<Line>& lines) {
    const char* event = teams ? "4×100mR" : "100m";
    switch (via) {
      case Via::kCsv: {
        std::vector<std::string> csv;
        for (const Line& l : lines) {
          const std::string at = std::string("一般男子,") + event + ",決勝,1," + l.place + "," +
                                 std::to_string(l.lane) + ",";
          csv.push_back(teams ? at + ",,,," + l.who + ",,," + l.time + ","
                              : at + l.who + "," + kNames.at(l.who) + ",,,,,," + l.time + ",+0.5");
        }
        CsvImport imp(db_);
        ASSERT_TRUE(imp.Data_Import(test::Sjis(csv)));
        EXPECT_EQ(imp.ImportErrorText(), "");
        break;
      }
      case Via::kFederation: {
        const int kind = teams ? 2 : 1;
        std::vector<std::string> file = {FederationHeaderLine(kind)};
        for (const Line& l : lines) {
          file.push_back(test::FedLine(
              kind, {{"種目", event},
                     {"組", "1"},
                     {"レーン／試技順", std::to_string(l.lane)},
                     {"順位", l.place},
                     {"ナンバー", teams ? "" : l.who},
                     {"選手名／チーム名", teams ? l.who : kNames.at(l.who)},
                     {"記録", l.time}}));
        }
        FederationImport imp(db_);
        ASSERT_TRUE(imp.RunBytes({{kind, test::Sjis(file)}}));
        EXPECT_EQ(imp.ImportErrorText(), "");
        break;
      }
      case Via::kNans: {
        std::vector<std::string> file;
        for (const Line& l : lines) {
          std::map<int, std::string> f = {{4, "1"},
                                          {5, std::to_string(l.lane)},
                                          {22, l.time},
                                          {24, IsStatus(l.place) ? "" : l.place},
                                          {26, IsStatus(l.place) ? "DQ" : ""}};
          if (teams) {
            f[7] = l.who;
          } else {
            f[9] = l.who;
            f[10] = kNames.at(l.who);
            f[23] = "0.5";
          }
          file.push_back(test::NansCsv(f));
        }
        NansOptions o;
        o.entry = true;
        o.kiroku = true;
        ASSERT_TRUE(NansTest::Import(teams ? relay_ : m100_, 2, file, o));
        break;
      }
      case Via::kMark5: {
        test::Mark5Export files = test::SampleExport();
        files["種目.txt"] = {files["種目.txt"][0], "002,100m,1,99.99", "601,4×100mR,6,99.99"};
        files["選手.txt"].resize(1);
        for (const auto& [bib, name] : kNames)
          files["選手.txt"].push_back("A" + bib + "," + bib + "," + name + ",,2,S1,33");
        files["スケジュール.txt"] = {files["スケジュール.txt"][0],
                                     "2024/05/04,1,002,4,決勝,1,8,,,10:00,",
                                     "2024/05/04,1,601,4,決勝,1,8,,,10:00,"};
        files["記録.txt"].resize(1);
        for (const Line& l : lines) {
          const std::string place = IsStatus(l.place) ? "" : l.place;
          const std::string status = IsStatus(l.place) ? l.place : "";
          files["記録.txt"].push_back(
              std::string("1,") + (teams ? "601" : "002") + ",4,1," + std::to_string(l.lane) +
              "," + (teams ? std::string(",") + l.who + ",,33," : "A" + std::string(l.who) + ",,,,") +
              l.time + "," + place + "," + Digits(l.time) + "," + status + ",," +
              (teams ? "" : "+0.5"));
        }
        files["リレー詳細.txt"].resize(1);
        files["幅投詳細.txt"].resize(1);
        Mark5Import imp(db_);
        ASSERT_TRUE(imp.Data_Import(test::SourceOf(files)));
        break;
      }
    }
  }

  // Delete on the status cell of lane 5 in the results grid of the other operator's program.
  void DeleteStatusOfLane5(bool teams) {
    namespace rc = views::result_col;
    namespace rr = views::relay_result_col;
    test::OtherOperator op(file());
    char id[8];
    std::snprintf(id, sizeof id, "%06d", static_cast<int>(teams ? relay_ : m100_));
    const std::string node = std::string("C4") + id;
    op.editor.view.CurrentNodeKey = node;
    op.host.redraw = [&] { op.views.track().Redraw_TrackRec(node, true); };
    op.views.track().Redraw_TrackRec(node, false);
    editing::GridModel& g = op.editor.vsgGrid(0);
    const int lane_col = teams ? rr::kLane : rc::kLane;
    const int status_col = teams ? rr::kStatus : rc::kStatus;
    int row = -1;
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
      if (g.TextMatrix(r, lane_col) == "5") row = r;
    ASSERT_GE(row, 0) << "no row of lane 5";
    ASSERT_EQ(g.TextMatrix(row, status_col), "失格");
    g.Select(row, status_col, row, status_col);
    int key = 46;  // Delete
    op.editor.vsgGrid_KeyDown(0, key, 0);
    EXPECT_EQ(key, 0);
  }

  // A newcomer and his time typed onto the first row of nobody in the results grid of the other
  // operator's program.
  void TypeNewcomer(const char* bib, const char* time) {
    namespace rc = views::result_col;
    test::OtherOperator op(file());
    char id[8];
    std::snprintf(id, sizeof id, "%06d", static_cast<int>(m100_));
    const std::string node = std::string("C4") + id;
    op.editor.view.CurrentNodeKey = node;
    op.host.redraw = [&] { op.views.track().Redraw_TrackRec(node, true); };
    op.views.track().Redraw_TrackRec(node, false);
    editing::GridModel& g = op.editor.vsgGrid(0);
    int row = g.FixedRows();
    while (row < g.Rows() && !g.TextMatrix(row, rc::kNumber).empty()) ++row;
    ASSERT_LT(row, g.Rows()) << "no row of nobody";
    for (const auto& [col, text] : {std::pair{rc::kNumber, bib}, std::pair{rc::kRec, time}}) {
      g.Select(row, col, row, col);
      op.editor.EditBlock[0] = {row, col, row, col};
      ASSERT_TRUE(op.editor.CommitEdit(0, row, col, text));
    }
  }

  // Each athlete's (team's) place and status as stored, by lane.
  std::string Places(bool teams) {
    std::string out;
    Statement st = db_.Prepare(
        "SELECT [レーン] || ':' || IFNULL([着順], '-') || IFNULL([失格棄権], '')"
        " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [レーン] IS NOT NULL ORDER BY [レーン]");
    st.BindAll(teams ? relay_ : m100_);
    while (st.Step()) out += st.Text(0) + " ";
    return out;
  }

  // What the results CSV written now prints of the heat: place, athlete (team) and time.
  std::string Printed(bool teams) {
    const std::filesystem::path file = dir_.path() / "after.csv";
    test::WriteCsv(db_, file);
    std::string out;
    for (const std::string& line : test::CrLfLines(test::ReadBytes(file))) {
      const std::vector<std::string> f = test::CommaFields(line);
      if (f.size() < 14 || f[1] != (teams ? "4×100mR" : "100m")) continue;
      const std::string who = teams ? f[10] : f[6];
      if (!who.empty()) out += f[4] + " " + who + " " + f[13] + " / ";
    }
    return out;
  }

  int64_t m100_ = 0, relay_ = 0;
};

TEST_F(StatusTakenBackTest, AStatusFromAFileTakenBackGivesThePlaceHeCrossedIn) {
  // By lane: 102 5th, 103 and 106 3rd, 104 1st, 105 2nd (the teams of those lanes alike).
  const char* places = "2:5 3:3 4:1 5:2 6:3 ";
  const std::map<bool, const char*> printed = {
      {false, "1 104 10秒50 / 2 105 10秒60 / 3 103 10秒70 / 3 106 10秒70 / 5 102 10秒80 / "},
      {true,
       "1 岡山ＡＣ 41秒20 / 2 岡山工業 41秒60 / 3 広島大学 41秒80 / 3 倉敷大学 41秒80 / "
       "5 津山高校 42秒00 / "}};
  for (const Via via : {Via::kCsv, Via::kFederation, Via::kNans, Via::kMark5}) {
    for (const File& f : kFiles) {
      for (const bool teams : {false, true}) {
        SCOPED_TRACE(std::string(Name(via)) + ", " + f.what + (teams ? ", relay" : ", 100m"));
        Meet();
        ASSERT_NO_FATAL_FAILURE(Import(via, teams, teams ? f.teams : f.runners));
        ASSERT_NO_FATAL_FAILURE(DeleteStatusOfLane5(teams));
        EXPECT_EQ(Places(teams), places);
        EXPECT_EQ(Printed(teams), printed.at(teams));
        EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages.front().text;
        EXPECT_TRUE(prompter_.error_boxes.empty()) << prompter_.error_boxes.front();
        prompter_.messages.clear();
      }
    }
  }
}


// The heat run and typed as they crossed the line (104, 105, 103 and 106, 102), then a file that
// disqualifies 105 read twice: the place he crossed in stays hidden beside his status, and the
// rows of nobody move up behind the places the file closed up, as behind a status typed, so 107
// typed onto one afterwards takes the place after the last runner's; 105's status taken back, he
// is 2nd again and the others behind him move down.
TEST_F(StatusTakenBackTest, AStatusAFileGivesAPlacedRunnerMovesTheRowsOfNobodyUp) {
  const std::map<std::string, const char*> typed = {
      {kFiles[0].what, "1 104 10秒50 / 2 103 10秒70 / 2 106 10秒70 / 4 102 10秒80 / "
                       "5 107 10秒90 / 失格 105 10秒60 / "},
      {kFiles[1].what, "1 104 10秒50 / 3 103 10秒70 / 3 106 10秒70 / 5 102 10秒80 / "
                       "6 107 10秒90 / 失格 105 10秒60 / "}};
  const char* taken_back =
      "1 104 10秒50 / 2 105 10秒60 / 3 103 10秒70 / 3 106 10秒70 / 5 102 10秒80 / 6 107 10秒90 / ";
  for (const Via via : {Via::kCsv, Via::kFederation, Via::kNans, Via::kMark5}) {
    for (const File& f : kFiles) {
      SCOPED_TRACE(std::string(Name(via)) + ", " + f.what);
      Meet();
      AddCompetitor(107, "中村 七郎");
      db_.Execute(
          "UPDATE [マスタ_エントリー] SET [ナンバー] = 107, [競技者名] = '中村 七郎', [マスタ外] = 0"
          " WHERE [種目ID] = ? AND [レーン] = 7",
          m100_);
      const struct {
        int lane, place, time;
      } crossed[] = {{4, 1, 1050}, {5, 2, 1060}, {3, 3, 1070}, {6, 3, 1070}, {2, 5, 1080}};
      int position = 0;
      for (const auto& r : crossed) {
        db_.Execute(
            "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [着順] = ?, [記録] = ?"
            " WHERE [種目ID] = ? AND [画面表示順] = ?",
            r.lane, r.place, r.time, m100_, ++position);
      }
      ASSERT_NO_FATAL_FAILURE(Import(via, false, f.runners));
      ASSERT_NO_FATAL_FAILURE(Import(via, false, f.runners));
      ASSERT_NO_FATAL_FAILURE(TypeNewcomer("107", "1090"));
      EXPECT_EQ(Printed(false), typed.at(f.what));
      ASSERT_NO_FATAL_FAILURE(DeleteStatusOfLane5(false));
      EXPECT_EQ(Printed(false), taken_back);
      EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages.front().text;
      EXPECT_TRUE(prompter_.error_boxes.empty()) << prompter_.error_boxes.front();
      prompter_.messages.clear();
    }
  }
}

}  // namespace
}  // namespace ryvale::exchange
