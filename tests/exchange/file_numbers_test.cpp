// Times, marks and winds as the files write them: every import reads a number written with its
// decimal point as the value it writes, in the digits its column keeps, judged by the stored row
// and by the results CSV written afterwards.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/result_values.h"
#include "exchange/csv_import.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "exchange/four_imports_fixture.h"
#include "exchange/mark5_fixture.h"
#include "exchange/nans_fixture.h"
#include "exchange/nans_import.h"
#include "output/results_csv.h"

namespace ryvale::exchange {
namespace {

enum class Column { kTime, kHandTime, kMinutesTime, kMark, kWind };

using test::FedLine;
using test::Name;
using test::Via;

class FileNumbersTest : public test::NansTest {
 protected:
  // A 100m final of one heat, its timing `hand`, its times shown xx分xx秒xx where `minutes`, and
  // a long jump, both measuring wind; athlete 101 in the master.
  void Meet(bool hand, bool minutes = false) {
    Fresh();
    AddCompetitor(101, "山田 太郎");
    track_ = AddEvent(0, true, "一般男子", "100m");
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [組数0] = 0, [レーン数0] = 0, [組数2] = 1, [レーン数2] = 8,"
        " [ラウンド呼称2] = '決勝', [計測単位2] = ?, [タイム表示] = ? WHERE [ID] = ?",
        hand ? 1 : 0, minutes ? time_display::kMinutes : time_display::kSeconds, track_);
    for (int lane = 1; lane <= 8; ++lane) {
      db_.Execute(
          "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン]) VALUES (?, 2, 1, ?)",
          track_, lane);
      db_.Execute(
          "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順])"
          " VALUES (?, 2, 1, ?, ?)",
          track_, lane, lane);
    }
    db_.Execute("INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組]) VALUES (?, 2, 1)",
                track_);
    jump_ = AddEvent(2, true, "一般男子", "走幅跳");
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [組数0] = 0, [レーン数0] = 0, [組数2] = 1, [レーン数2] = 8,"
        " [ラウンド呼称2] = '決勝' WHERE [ID] = ?",
        jump_);
    AddFieldRows(jump_, 8);
    db_.Execute("UPDATE [マスタ_フィールド] SET [ナンバー] = 101, [競技者名] = '山田 太郎'"
                " WHERE [種目ID] = ? AND [試技順] = 1",
                jump_);
  }

  // Athlete 101 in lane 4 of the 100m with `time`, or in trial order 1 of the long jump with
  // `mark` and `wind`, through the import.
  void Read(Via i, bool track, const std::string& time, const std::string& mark,
            const std::string& wind) {
    switch (i) {
      case Via::kCsv: {
        const std::string line =
            track ? "一般男子,100m,決勝,1,1,4,101,山田 太郎,,,,,," + time + ","
                  : "一般男子,走幅跳,決勝,1,1,1,101,山田 太郎,,,,,," + mark + "," + wind;
        CsvImport imp(db_);
        ASSERT_TRUE(imp.Data_Import(test::Sjis({line})));
        EXPECT_EQ(imp.ImportErrorText(), "");
        break;
      }
      case Via::kFederation: {
        const int kind = track ? 1 : 3;
        const std::string line =
            track ? FedLine(1, {{"種目", "100m"}, {"組", "1"}, {"レーン／試技順", "4"},
                                {"記録", time}})
                  : FedLine(3, {{"種目", "走幅跳"}, {"レーン／試技順", "1"}, {"記録", mark},
                                {"風速", wind}});
        FederationImport imp(db_);
        ASSERT_TRUE(imp.RunBytes({{kind, test::Sjis({FederationHeaderLine(kind), line})}}));
        EXPECT_EQ(imp.ImportErrorText(), "");
        break;
      }
      case Via::kNans: {
        NansOptions o;
        o.kiroku = true;
        const std::string line =
            track ? test::NansCsv({{4, "1"}, {5, "4"}, {22, time}, {24, "1"}})
                  : test::NansCsv({{5, "1"}, {22, mark}, {23, wind}, {24, "1"}});
        const int64_t ev = track ? track_ : jump_;
        ASSERT_TRUE(ImportNans(db_, NansFile({line}), ev, 2, ReadNansEvent(db_, ev).value(), o));
        break;
      }
      case Via::kMark5: {
        test::Mark5Export files = test::SampleExport();
        files["種目.txt"] = {"種目コード,種目名,種目種類,記録最大", "002,100m,1,99.99",
                             "073,走幅跳,9,"};
        files["スケジュール.txt"] = {
            files["スケジュール.txt"][0], "2009/05/04,1,002,4,決勝,1,8,,,14:00,13:40",
            "2009/05/02,1,073,4,決勝,1,8,,,11:00,10:30"};
        files["記録.txt"] = {
            files["記録.txt"][0],
            track ? "1,002,4,1,4,A1,,,,10.90,1," + time + ",,,"
                  : "1,073,4,1,1,A1,,,,7.50,1," + mark + ",,," + wind};
        files["幅投詳細.txt"].resize(1);
        files["リレー詳細.txt"].resize(1);
        Mark5Import imp(db_);
        ASSERT_TRUE(imp.Data_Import(test::SourceOf(files)));
        break;
      }
    }
  }

  // The stored columns of athlete 101's row: time and finer time, or mark and wind.
  std::string Stored(bool track) {
    return track ? Text("SELECT IFNULL([記録], 'N') || '|' || IFNULL([記録詳細], 'N') FROM"
                        " [マスタ_トラック記録] WHERE [種目ID] = " +
                        std::to_string(track_) + " AND [レーン] = 4")
                 : Text("SELECT IFNULL([記録], 'N') || '|' || IFNULL([風], 'N') FROM"
                        " [マスタ_フィールド] WHERE [種目ID] = " +
                        std::to_string(jump_) + " AND [ナンバー] = 101");
  }

  // The results CSV's line of the event, as the program writes it afterwards.
  std::string Written(bool track) {
    Frm9170::ResultWriter w(db_, nullptr);
    EXPECT_TRUE(w.OutputResultMain(dir_.path() / "out.csv", static_cast<int32_t>(track ? track_ : jump_),
                                   -1, {}));
    return w.Text();
  }

  int64_t track_ = 0, jump_ = 0;
};

TEST_F(FileNumbersTest, ANumberWithItsPointIsTheValueItWritesInEveryImport) {
  struct Case {
    Column column;
    const char* written;  // fewer decimals than the column keeps, more, none
    const char* stored;   // time|finer, or mark|wind
    const char* printed;  // in the results CSV written afterwards
  };
  // MARK5's 記録数値 holds hundredths; the other files write the time as it reads.
  const std::map<Via, std::vector<Case>> cases = {
      {Via::kCsv,
       {{Column::kTime, "10.9", "1090|N", "10秒90"},
        {Column::kTime, "10.901", "1091|10901", "10秒91"},
        {Column::kTime, "1090", "1090|N", "10秒90"},
        {Column::kHandTime, "10.66", "107|1066", "10秒7"},
        {Column::kHandTime, "10.6", "106|N", "10秒6"},
        {Column::kTime, "1:01.20", "6120|N", "61秒20"},
        {Column::kMinutesTime, "61.20", "10120|N", "1分01秒20"},
        {Column::kMinutesTime, "1:01.2", "10120|N", "1分01秒20"},
        {Column::kTime, "1:01.20", "6120|N", "61秒20"},
        {Column::kMinutesTime, "61.20", "10120|N", "1分01秒20"},
        {Column::kMinutesTime, "1:01.2", "10120|N", "1分01秒20"},
        {Column::kMark, "7.5", "750|12", "7m50"},
        {Column::kMark, "7.456", "746|12", "7m46"},
        {Column::kMark, "745", "745|12", "7m45"},
        {Column::kWind, "+3.", "745|30", "+3.0m"},
        {Column::kWind, "+1.21", "745|13", "+1.3m"},
        {Column::kWind, "12", "745|12", "+1.2m"}}},
      {Via::kFederation,
       {{Column::kTime, "10.9*", "1090|N", "10秒90"},
        {Column::kTime, "10.901", "1091|10901", "10秒91"},
        {Column::kTime, "1090", "1090|N", "10秒90"},
        {Column::kHandTime, "10.66", "107|1066", "10秒7"},
        {Column::kHandTime, "10.6*", "106|N", "10秒6"},
        {Column::kTime, "1:01.20*", "6120|N", "61秒20"},
        {Column::kMinutesTime, "61.20*", "10120|N", "1分01秒20"},
        {Column::kMinutesTime, "1:01.2", "10120|N", "1分01秒20"},
        {Column::kMark, "7.5*", "750|12", "7m50"},
        {Column::kMark, "7.456", "746|12", "7m46"},
        {Column::kMark, "745", "745|12", "7m45"},
        {Column::kWind, "+3.*", "745|30", "+3.0m"},
        {Column::kWind, "+1.21", "745|13", "+1.3m"},
        {Column::kWind, "12", "745|12", "+1.2m"}}},
      {Via::kNans,
       {{Column::kTime, "10.9", "1090|N", "10秒90"},
        {Column::kTime, "10.901", "1091|10901", "10秒91"},
        {Column::kTime, "1090", "1090|N", "10秒90"},
        {Column::kHandTime, "10.66", "107|1066", "10秒7"},
        {Column::kHandTime, "10.6", "106|N", "10秒6"},
        {Column::kMark, "7.5", "750|12", "7m50"},
        {Column::kMark, "7.456", "746|12", "7m46"},
        {Column::kMark, "745", "745|12", "7m45"},
        {Column::kWind, "+3.", "745|30", "+3.0m"},
        {Column::kWind, "+1.21", "745|13", "+1.3m"},
        {Column::kWind, "12", "745|12", "+1.2m"}}},
      {Via::kMark5,
       {{Column::kTime, "10.9", "1090|N", "10秒90"},
        {Column::kTime, "10.901", "1091|N", "10秒91"},
        {Column::kTime, "1090", "1090|N", "10秒90"},
        {Column::kHandTime, "1066", "107|1066", "10秒7"},
        {Column::kHandTime, "10.66", "107|1066", "10秒7"},
        {Column::kMark, "7.5", "750|12", "7m50"},
        {Column::kMark, "7.456", "746|12", "7m46"},
        {Column::kMark, "745", "745|12", "7m45"},
        {Column::kWind, "+3.", "745|30", "+3.0m"},
        {Column::kWind, "+1.21", "745|13", "+1.3m"},
        {Column::kWind, "12", "745|12", "+1.2m"}}},
  };
  for (const auto& [import, list] : cases) {
    for (const Case& c : list) {
      SCOPED_TRACE(std::string(Name(import)) + " " + c.written);
      const bool track = c.column == Column::kTime || c.column == Column::kHandTime ||
                         c.column == Column::kMinutesTime;
      Meet(c.column == Column::kHandTime, c.column == Column::kMinutesTime);
      const bool wind = c.column == Column::kWind;
      Read(import, track, c.written, wind ? "745" : c.written, wind ? c.written : "12");
      EXPECT_EQ(Stored(track), c.stored);
      const std::string printed = Written(track);
      EXPECT_NE(printed.find(std::string(c.printed) + ","), std::string::npos) << printed;
    }
  }
}

TEST_F(FileNumbersTest, ATimeCellThatIsNoTimeRefusesItsLine) {
  for (const char* time : {"1O.80", "Z W", "10秒5X"}) {
    SCOPED_TRACE(time);
    Meet(false);
    db_.Execute("UPDATE [マスタ_エントリー] SET [ナンバー] = 101, [競技者名] = '山田 太郎'"
                " WHERE [種目ID] = ? AND [レーン] = 4",
                track_);
    db_.Execute("UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順] WHERE [種目ID] = ?",
                track_);
    db_.Execute("UPDATE [マスタ_トラック記録] SET [記録] = 1050, [備考] = 'OP' WHERE [種目ID] = ?"
                " AND [レーン] = 4",
                track_);
    CsvImport imp(db_);
    ASSERT_TRUE(imp.Data_Import(test::Sjis(
        {"一般男子,100m,決勝,1,1,4,101,山田 太郎,,,,,," + std::string(time) + ",",
         "一般男子,100m,決勝,1,2,5,102,鈴木 一郎,,,,,,10.80,"})));
    EXPECT_EQ(imp.ImportErrorText(), "●行1 記録の値が不正です\r\n");
    // The refused line wrote nothing: the athlete of lane 4 keeps his time and remark.
    EXPECT_EQ(Text("SELECT [記録] || '|' || [備考] FROM [マスタ_トラック記録] WHERE [種目ID] = " +
                   std::to_string(track_) + " AND [レーン] = 4"),
              "1050|OP");
  }
}

// A results CSV that puts another athlete in a lane gives him nothing of the one before: no
// time where his time cell is empty, no remark, no place, no finer time.
TEST_F(FileNumbersTest, ANewcomerToALaneTakesNothingOfTheAthleteBefore) {
  Meet(false);
  db_.Execute("UPDATE [マスタ_エントリー] SET [ナンバー] = 101, [競技者名] = '山田 太郎'"
              " WHERE [種目ID] = ? AND [レーン] = 4",
              track_);
  db_.Execute("UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順] WHERE [種目ID] = ?", track_);
  db_.Execute("UPDATE [マスタ_トラック記録] SET [記録] = 1050, [記録詳細] = 10498, [着順] = 1,"
              " [備考] = 'OP' WHERE [種目ID] = ? AND [レーン] = 4",
              track_);
  CsvImport imp(db_);
  ASSERT_TRUE(imp.Data_Import(test::Sjis({"一般男子,100m,決勝,1,,4,999,新人 一,,,,,,,",
                                          "一般男子,100m,決勝,1,1,5,101,山田 太郎,,,,,,10.50,"})));
  EXPECT_EQ(imp.ImportErrorText(), "");
  EXPECT_EQ(Text("SELECT IFNULL([記録], 'N') || '|' || IFNULL([記録詳細], 'N') || '|' ||"
                 " IFNULL([備考], 'N') FROM [マスタ_トラック記録] WHERE [種目ID] = " +
                 std::to_string(track_) + " AND [レーン] = 4"),
            "N|N|N");
  EXPECT_EQ(Text("SELECT [着順] || '|' || [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = " +
                 std::to_string(track_) + " AND [レーン] = 5"),
            "1|1050");
}

// A results CSV naming two lanes of one heat keeps the results and entries of the lanes and heats
// it does not name.
TEST_F(FileNumbersTest, AResultsCsvOfPartOfARoundKeepsTheRest) {
  Meet(false);
  db_.Execute("UPDATE [マスタ_実施競技] SET [組数2] = 2 WHERE [ID] = ?", track_);
  for (int lane = 1; lane <= 8; ++lane) {
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン]) VALUES (?, 2, 2, ?)",
        track_, lane);
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順])"
        " VALUES (?, 2, 2, ?, ?)",
        track_, lane, lane);
  }
  db_.Execute("INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組]) VALUES (?, 2, 2)",
              track_);
  const std::vector<std::tuple<int, int, int, int>> held = {
      {1, 1, 101, 1050}, {1, 2, 102, 1060}, {1, 3, 103, 1070}, {1, 4, 104, 1080},
      {2, 1, 201, 1100}, {2, 2, 202, 1110}};
  for (const auto& [heat, lane, bib, time] : held) {
    db_.Execute("UPDATE [マスタ_エントリー] SET [ナンバー] = ?, [競技者名] = ? WHERE [種目ID] = ?"
                " AND [組] = ? AND [レーン] = ?",
                bib, "選手" + std::to_string(bib), track_, heat, lane);
    db_.Execute("UPDATE [マスタ_トラック記録] SET [レーン] = ?, [記録] = ? WHERE [種目ID] = ?"
                " AND [組] = ? AND [画面表示順] = ?",
                lane, time, track_, heat, lane);
  }
  CsvImport imp(db_);
  ASSERT_TRUE(imp.Data_Import(test::Sjis({"一般男子,100m,決勝,1,1,1,101,選手101,,,,,,10.40,",
                                          "一般男子,100m,決勝,1,2,2,102,選手102,,,,,,10.45,"})));
  EXPECT_EQ(imp.ImportErrorText(), "");
  std::vector<std::string> rows;
  Statement st = db_.Prepare(
      "SELECT r.[組] || '/' || r.[レーン] || '/' || IFNULL(e.[ナンバー], '-') || '/' ||"
      " IFNULL(r.[記録], '-') FROM [マスタ_トラック記録] AS r LEFT JOIN [マスタ_エントリー] AS e"
      " ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組]"
      " AND e.[レーン] = r.[レーン] WHERE r.[種目ID] = ? AND r.[記録] IS NOT NULL"
      " ORDER BY r.[組], r.[レーン]");
  st.BindAll(track_);
  while (st.Step()) rows.push_back(st.Text(0));
  EXPECT_EQ(rows, (std::vector<std::string>{"1/1/101/1040", "1/2/102/1045", "1/3/103/1070",
                                            "1/4/104/1080", "2/1/201/1100", "2/2/202/1110"}));
}

// A round the file makes takes the timing its times are written in; the meet's own hand-timed
// results read into an empty meet print as they were written.
TEST_F(FileNumbersTest, ARoundAFileMakesTakesTheTimingItsTimesAreWrittenIn) {
  struct Case {
    Via import;
    std::vector<std::string> times;
    int timing;
    std::vector<std::string> stored;
  } cases[] = {
      {Via::kCsv, {"10秒6", "10.8"}, 1, {"106", "108"}},
      {Via::kCsv, {"10.6", "10.85"}, 0, {"1060", "1085"}},
      {Via::kFederation, {"10.6*", "10.8*"}, 1, {"106", "108"}},
      {Via::kFederation, {"10.60*", "10.8*"}, 0, {"1060", "1080"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.import)) + " " + c.times[0]);
    Fresh();
    if (c.import == Via::kCsv) {
      std::vector<std::string> lines;
      for (size_t n = 0; n < c.times.size(); ++n) {
        const std::string lane = std::to_string(n + 1);
        lines.push_back("一般男子,100m,決勝,1," + lane + "," + lane + ",10" + lane + ",走者" +
                        lane + ",,,,,," + c.times[n] + ",");
      }
      CsvImport imp(db_);
      ASSERT_TRUE(imp.Data_Import(test::Sjis(lines)));
    } else {
      std::vector<std::string> lines = {FederationHeaderLine(1)};
      for (size_t n = 0; n < c.times.size(); ++n) {
        const std::string lane = std::to_string(n + 1);
        lines.push_back(FedLine(1, {{"種目", "100m"}, {"組", "1"}, {"レーン／試技順", lane},
                                    {"順位", lane}, {"ナンバー", "10" + lane},
                                    {"選手名／チーム名", "走者" + lane}, {"記録", c.times[n]}}));
      }
      FederationImport imp(db_);
      ASSERT_TRUE(imp.RunBytes({{1, test::Sjis(lines)}}));
    }
    // The results CSV's new event holds its round first, the federation's as its final.
    EXPECT_EQ(Count("SELECT MAX(IFNULL([計測単位0], 0), IFNULL([計測単位2], 0)) FROM"
                    " [マスタ_実施競技] WHERE [種目名] = '100m'"),
              c.timing);
    std::vector<std::string> stored;
    Statement st = db_.Prepare(
        "SELECT [記録] FROM [マスタ_トラック記録] WHERE [記録] IS NOT NULL ORDER BY [レーン]");
    while (st.Step()) stored.push_back(st.Text(0));
    EXPECT_EQ(stored, c.stored);
  }
}

}  // namespace
}  // namespace ryvale::exchange
