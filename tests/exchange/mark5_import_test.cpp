// The MARK5 import of a hand-made export: staging, properties, events and rounds, entries and
// results; a second run, a folder without meet information, bad files, and another user's view.

#include "exchange/mark5_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/entry_slots.h"
#include "core/update_counters.h"
#include "exchange/mark5_fixture.h"
#include "ranking/status_places.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;
using OptText = std::optional<std::string>;

class Mark5ImportTest : public test::ImportTest {
 protected:
  bool Run(const test::Mark5Export& files, const ImportHooks& hooks = {}) {
    Mark5Import imp(db_);
    return imp.Data_Import(test::SourceOf(files), hooks);
  }
  int64_t EventId(const char* division, const char* name) {
    return db_
        .QueryInt("SELECT [ID] FROM [マスタ_実施競技] WHERE [部門名] = ? AND [種目名] = ?",
                  division, name)
        .value_or(0);
  }
  // A fresh meet of the sample export, its 100m final timed by `unit`; the event's id.
  int64_t SampleFinalTimed(int unit) {
    Fresh();
    EXPECT_TRUE(Run(test::SampleExport()));
    const int64_t id = EventId("一般男子", "100m");
    db_.Execute("UPDATE [マスタ_実施競技] SET [計測単位2] = ? WHERE [ID] = ?", unit, id);
    return id;
  }
  // The sample export again with one record line alone.
  bool RunRecord(const std::string& line) {
    test::Mark5Export files = test::SampleExport();
    std::vector<std::string>& records = files["記録.txt"];
    records.resize(1);
    records.push_back(line);
    return Run(files);
  }
  std::string Property(const char* name) {
    return db_.QueryText("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name)
        .value_or("<null>");
  }
  // The columns of one row as "a|b|c", Null as <null>.
  std::string Row(const std::string& sql, int64_t id) {
    Statement st = db_.Prepare(sql);
    st.BindAll(id);
    if (!st.Step()) return "<none>";
    std::string out;
    for (int i = 0; i < st.ColumnCount(); ++i) {
      out += (i ? "|" : "") + (st.IsNull(i) ? std::string("<null>") : st.Text(i));
    }
    return out;
  }
};

TEST_F(Mark5ImportTest, FieldsAreSplitAtEveryCommaTrimmedAndUnquoted) {
  struct Case {
    const char* line;
    std::vector<OptText> fields;
  } cases[] = {
      // The comma inside the quotes splits the quoted text.
      {"1,\"ABC , D\",,\"\"", {"1", "ABC", "D", std::nullopt, std::nullopt}},
      {" X ", {"X"}},
      {"\" X \"", {" X "}},
      // An ideographic space is no space to trim.
      {"　X　", {"　X　"}},
      {"", {std::nullopt}},
  };
  for (const Case& c : cases) EXPECT_EQ(Mark5Fields(c.line), c.fields) << c.line;
}

TEST_F(Mark5ImportTest, ImportsTheMeetTheEventsTheEntriesAndTheResults) {
  db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('主管', '岡山陸協')");
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID], [種目種類])"
      " VALUES ('一般女子', '走高跳', 7, 0, 2)");
  ASSERT_TRUE(Run(test::SampleExport()));

  // Properties: the 7-character code gets its "0", the meet days span the schedule, the
  // referees are joined without their inner spaces.
  EXPECT_EQ(Property("競技会名"), "第50回県選手権");
  EXPECT_EQ(Property("大会コード"), "03301234");
  EXPECT_EQ(Property("競技場名"), "県総合運動公園");
  EXPECT_EQ(Property("競技場コード"), "331010");
  EXPECT_EQ(Property("陸協名"), "岡山陸協");
  EXPECT_EQ(Property("陸協コード"), "33");
  EXPECT_EQ(Property("主催団体"), "岡山陸上競技協会");
  EXPECT_EQ(Property("期日1"), "2009/05/02");
  EXPECT_EQ(Property("期日2"), "2009/05/04");
  EXPECT_EQ(Property("審判長"), "山本一郎 鈴木花子");
  EXPECT_EQ(Property("記録主任"), "田村 正");
  EXPECT_EQ(Property("主管"), "岡山陸協");

  // Events after the highest display order, in the order of their first schedule line.
  const std::string event_columns =
      "SELECT [表示順], [種目種類], [タイム表示], [風計測], [使用マスタID], [ラウンド呼称0],"
      " [組数0], [レーン数0], [通過着0], [通過プラス0], [日付0], [開始時刻0], [招集時刻0],"
      " [ラウンド呼称1], [組数1], [レーン数1], [ラウンド呼称2], [組数2], [レーン数2], [日付2]"
      " FROM [マスタ_実施競技] WHERE [ID] = ?";
  const int64_t m100 = EventId("一般男子", "100m");
  const int64_t relay = EventId("一般男子", "4×400mR");
  const int64_t jump = EventId("一般女子", "走幅跳");
  EXPECT_EQ(Row(event_columns, m100),
            "8|0|0|1|0|予選|2|8|2|2|05/03|10:00|09:40|<null>|0|0|決勝|1|8|05/04");
  EXPECT_EQ(Row(event_columns, relay),
            "9|1|1|0|0|<null>|0|0|0|0|<null>|<null>|<null>|<null>|0|0|決勝|1|8|05/03");
  EXPECT_EQ(Row(event_columns, jump),
            "10|2|0|1|0|<null>|0|0|0|0|<null>|<null>|<null>|<null>|0|0|決勝|1|12|05/02");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_実施競技]"), 4);

  // Slots: 100m 2x8 and 1x8, the relay 1x8, twelve trial orders.
  EXPECT_EQ(
      Count("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = " + std::to_string(m100)),
      24);
  EXPECT_EQ(
      Count("SELECT COUNT(*) FROM [マスタ_トラック風] WHERE [種目ID] = " + std::to_string(m100)),
      3);
  EXPECT_EQ(
      Count("SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE [種目ID] = " + std::to_string(relay)),
      8);
  EXPECT_EQ(
      Count("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = " + std::to_string(jump)),
      12);

  // Track: the placed rows by place; the heat's wind from its first row; a status row.
  const std::string entry =
      "SELECT [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [都道府県], [マスタ外]"
      " FROM [マスタ_エントリー] WHERE [ID] = ?";
  auto slot = [&](int64_t event, int round, int heat, int lane) {
    return db_
        .QueryInt(
            "SELECT [ID] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] "
            "= ? AND [レーン] = ?",
            event, round, heat, lane)
        .value_or(0);
  };
  EXPECT_EQ(Row(entry, slot(m100, 0, 1, 4)), "101|山田 太郎|ﾔﾏﾀﾞ ﾀﾛｳ|3|岡山ＡＣ|岡山|1");
  EXPECT_EQ(Row(entry, slot(m100, 0, 1, 5)), "103|佐藤 次郎|<null>|１|岡山ＡＣ|岡山|1");
  EXPECT_EQ(Row(entry, slot(m100, 0, 2, 3)), "102|鈴木 一郎|<null>|2|広島大|広島|1");
  auto result = [&](int64_t event, int round, int heat, int pos) {
    return Row(
        "SELECT [レーン], [着順], [記録], [失格棄権], [備考] FROM [マスタ_トラック記録]"
        " WHERE [種目ID] = ? AND [ラウンド] = " +
            std::to_string(round) + " AND [組] = " + std::to_string(heat) +
            " AND [画面表示順] = " + std::to_string(pos),
        event);
  };
  EXPECT_EQ(result(m100, 0, 1, 1), "4|1|1050|<null>|<null>");
  EXPECT_EQ(result(m100, 0, 1, 2), "5|2|1080|<null>|<null>");
  EXPECT_EQ(result(m100, 0, 2, 1), "3|<null>|<null>|欠場|<null>");
  EXPECT_EQ(result(m100, 2, 1, 1), "4|1|1040|<null>|大会新");
  auto wind = [&](int64_t event, int round, int heat) {
    return Row("SELECT [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = " +
                   std::to_string(round) + " AND [組] = " + std::to_string(heat),
               event);
  };
  EXPECT_EQ(wind(m100, 0, 1), "12");
  EXPECT_EQ(wind(m100, 0, 2), "<null>");
  EXPECT_EQ(wind(m100, 2, 1), "-3");

  // Relay: the team, its result, members 1 to 3 with their order; member 4 (order 9) left.
  EXPECT_EQ(Row("SELECT [チーム名], [チーム名カナ], [都道府県], [走順1], [ナンバー1], [競技者名1],"
                " [マスタ外1], [走順2], [競技者名2], [走順3], [競技者名3], [走順4], [競技者名4],"
                " [マスタ外4] FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [組] = 1 AND "
                "[レーン] = 3",
                relay),
            "岡山ＡＣ|ｵｶﾔﾏｴｰｼｰ|岡山|2|201|田中 一|1|1|中村 二|3|小林 三|<null>|<null>|0");
  EXPECT_EQ(result(relay, 2, 1, 1), "3|1|31500|<null>|<null>");

  // Field: the final only (no remark of the qualifying row); the jump with +2.4 gets the best
  // legal mark; a row without trial order takes its place in the round, across heats.
  const std::string field =
      "SELECT [ナンバー], [競技者名], [順位], [記録], [風], [公認記録], [公認風], [備考],"
      " [マスタ外] FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [試技順] = ";
  EXPECT_EQ(Row(field + "1", jump), "301|高橋 花子|1|620|24|610|-3|<null>|1");
  EXPECT_EQ(Row(field + "2", jump), "302|伊藤 恵|2|580|10|<null>|<null>|<null>|1");
}

TEST_F(Mark5ImportTest, ASecondImportAddsNoEventAndKeepsDisplayOrders) {
  ASSERT_TRUE(Run(test::SampleExport()));
  const std::vector<std::string> first = Dump(false);
  ASSERT_TRUE(Run(test::SampleExport()));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_実施競技]"), 3);
  EXPECT_EQ(Count("SELECT MIN([表示順]) FROM [マスタ_実施競技]"), 0);
  // The same files write the same rows again.
  std::vector<std::string> second = Dump(false);
  std::sort(second.begin(), second.end());
  std::vector<std::string> sorted_first = first;
  std::sort(sorted_first.begin(), sorted_first.end());
  EXPECT_EQ(second, sorted_first);
}

TEST_F(Mark5ImportTest, ARunnerLeftOutOfTheOrderKeepsWhatItsSlotHeld) {
  ASSERT_TRUE(Run(test::SampleExport()));
  const int64_t relay = EventId("一般男子", "4×400mR");
  const std::string slot =
      " FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [組] = 1 AND [レーン] = 3";
  db_.Execute(
      "UPDATE [マスタ_Rエントリー] SET [走順4] = 4, [ナンバー4] = 999, [競技者名4] = '控え',"
      " [学年4] = '3', [競技者名カナ4] = 'ﾋｶｴ', [マスタ外4] = 0, [競技者名カナ2] = 'ｷｴﾙ'"
      " WHERE [種目ID] = ? AND [組] = 1 AND [レーン] = 3",
      relay);
  test::Mark5Export files = test::SampleExport();
  for (std::string& line : files["選手.txt"]) {
    if (line.rfind("B1,", 0) == 0) line = "B1,201,田中 一,ﾀﾅｶ ﾊｼﾞﾒ,2,S1,33";
  }
  ASSERT_TRUE(Run(files));
  // Runners 1 to 3 take the file's values (runner 2 without a reading has none); runner 4
  // (order 9) keeps every column.
  EXPECT_EQ(Row("SELECT [走順1], [ナンバー1], [競技者名1], [学年1], [競技者名カナ1], [マスタ外1],"
                " [競技者名カナ2], [走順4], [ナンバー4], [競技者名4], [学年4], [競技者名カナ4],"
                " [マスタ外4]" +
                    slot,
                relay),
            "2|201|田中 一|2|ﾀﾅｶ ﾊｼﾞﾒ|1|<null>|4|999|控え|3|ﾋｶｴ|0");
}

TEST_F(Mark5ImportTest, TheScheduleUpdatesAnExistingEventInPlace) {
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [規格], [表示順], [使用マスタID],"
      " [種目種類], [タイム表示], [風計測], [ラウンド呼称1], [組数1], [レーン数1], [組数0],"
      " [レーン数0], [組数2], [レーン数2]) VALUES ('一般男子', '1500m', '-', 3, 5, 0, 0, 1,"
      " '準決勝', 2, 8, 3, 8, 0, 0)");
  const int64_t id = db_.LastInsertId();
  test::Mark5Export files = test::SampleExport();
  files["種目.txt"] = {"種目コード,種目名,種目種類,記録最大", "008,1500m,2,4:10.00",
                       "900,O'Brien's 走,5,", "901,800m,2,1.59.99"};
  files["クラス.txt"].push_back("3,O'Brien's");
  files["スケジュール.txt"] = {
      "header",
      // Fewer heats than the event has: the slots of heat 3 stay.
      "2009/05/03,1,008,1,予選,2,12,1,4,10:00,09:40",
      "2009/05/04,1,008,4,決勝,1,12,,,14:00,13:40",
      "2009/05/04,3,900,4,決勝,1,8,,,,",
      "2009/05/04,1,901,4,決勝,1,8,,,,",
  };
  files.erase("記録.txt");
  Mod0120::Entry_Add0(db_, static_cast<int32_t>(id), 0, 0, 3, 8);
  ASSERT_TRUE(Run(files));
  EXPECT_EQ(Row("SELECT [表示順], [規格], [使用マスタID], [種目種類], [タイム表示], [風計測],"
                " [ラウンド呼称1], [組数1], [レーン数1], [組数0], [レーン数0], [通過着0],"
                " [通過プラス0], [組数2], [レーン数2] FROM [マスタ_実施競技] WHERE [ID] = ?",
                id),
            "3|-|0|0|1|0|準決勝|2|8|2|12|1|4|1|12");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [ラウンド] = 0 AND [種目ID] = " +
                  std::to_string(id)),
            3 * 8 + 2 * 4);
  // A kind this program does not map leaves the kind columns as a new row has them; a name with
  // an apostrophe is found like any other.
  EXPECT_EQ(Row("SELECT [種目種類], [表示順] FROM [マスタ_実施競技] WHERE [ID] = ?",
                EventId("O'Brien's", "O'Brien's 走")),
            "<null>|4");
  EXPECT_EQ(
      Row("SELECT [タイム表示] FROM [マスタ_実施競技] WHERE [ID] = ?", EventId("一般男子", "800m")),
      "0");
}

// An event the meet holds takes the form the file gives it where its times keep their digits,
// written in that form; a form that would round or delete them (a road race's whole seconds read
// as hundredths) is left as it was, with its times.
TEST_F(Mark5ImportTest, AnEventsTimesTakeTheFormTheFileGivesOrTheFormStays) {
  const struct Case {
    int display;
    int64_t time;
    const char* after;  // display|time
  } cases[] = {{0, 9500, "1|13500"}, {1, 13500, "1|13500"}, {3, 300, "3|300"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    Fresh();
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID], [種目種類],"
        " [タイム表示], [組数0], [レーン数0], [ラウンド呼称0]) VALUES ('一般男子', '1500m', 1, 0,"
        " 0, ?, 1, 12, '予選')",
        c.display);
    const int64_t id = db_.LastInsertId();
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    Mod0120::Entry_Add0(db_, static_cast<int32_t>(id), 0, 0, 1, 12);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = 1, [着順] = 1, [記録] = ? WHERE [種目ID] = ?"
        " AND [画面表示順] = 1",
        c.time, id);
    test::Mark5Export files = test::SampleExport();
    files["種目.txt"] = {"種目コード,種目名,種目種類,記録最大", "008,1500m,2,4:10.00"};
    files["スケジュール.txt"] = {"header", "2009/05/03,1,008,1,予選,1,12,,,10:00,09:40"};
    files.erase("記録.txt");
    ASSERT_TRUE(Run(files));
    EXPECT_EQ(Row("SELECT e.[タイム表示], r.[記録] FROM [マスタ_実施競技] AS e JOIN"
                  " [マスタ_トラック記録] AS r ON r.[種目ID] = e.[ID] AND r.[レーン] = 1"
                  " WHERE e.[ID] = ?",
                  id),
              c.after);
  }
}

TEST_F(Mark5ImportTest, FilesThatGiveNothingKeepTheirProperties) {
  for (const auto& [name, value] :
       std::vector<std::pair<std::string, std::string>>{{"競技会名", "県記録会"},
                                                        {"大会コード", "33012345"},
                                                        {"期日1", "2009/04/01"},
                                                        {"期日2", "2009/04/02"},
                                                        {"審判長", "前田 一"},
                                                        {"記録主任", "後藤 二"}}) {
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }
  test::Mark5Export files = test::SampleExport();
  files.erase("競技会情報.txt");
  files["スケジュール.txt"].resize(1);  // the header only
  files["審判.txt"].resize(1);
  files.erase("記録.txt");
  ASSERT_TRUE(Run(files));
  EXPECT_EQ(Property("競技会名"), "県記録会");
  EXPECT_EQ(Property("大会コード"), "33012345");
  EXPECT_EQ(Property("期日1"), "2009/04/01");
  EXPECT_EQ(Property("期日2"), "2009/04/02");
  EXPECT_EQ(Property("審判長"), "前田 一");
  EXPECT_EQ(Property("記録主任"), "後藤 二");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_プロパティ] WHERE [プロパティ名] = '競技会名'"), 1);
}

TEST_F(Mark5ImportTest, ProgressRunsThroughTheFilesTheScheduleAndTheRecords) {
  test::Mark5Export files = test::SampleExport();
  files["スケジュール.txt"].resize(2);  // 100m heats: one schedule row
  files["記録.txt"].resize(5);          // four rows
  files["記録.txt"][4] = "1,002,1,2,6,B1,,,,,,,,,";
  test::ProgressRecorder rec;
  ImportHooks hooks;
  hooks.progress = &rec.panel;
  ASSERT_TRUE(Run(files, hooks));
  EXPECT_EQ(rec.values, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 30, 35, 50, 62,
                                          75, 88, 100}));
}

// Eleven files with nothing past their headers, or no files at all: told, and nothing changes
// (no counter raised, no property replaced).
TEST_F(Mark5ImportTest, FilesWithNothingToTakeAreToldAndChangeNothing) {
  test::Mark5Export headers = test::SampleExport();
  for (auto& [name, lines] : headers) lines.resize(1);
  test::Mark5Export empty = test::SampleExport();
  for (auto& [name, lines] : empty) lines.clear();
  const std::vector<std::string> before = Dump();
  for (const test::Mark5Export* files : {&headers, &empty}) {
    prompter_.messages.clear();
    EXPECT_FALSE(Run(*files));
    EXPECT_EQ(Dump(), before);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text.rfind("取り込むデータがありません", 0), 0u)
        << prompter_.messages[0].text;
  }
  prompter_.messages.clear();
  Mark5Import none(db_);
  EXPECT_FALSE(none.Data_Import(dir_.path() / "nothing-here"));
  EXPECT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(Dump(), before);
}

TEST_F(Mark5ImportTest, AFolderOnDiskIsReadAndAFileThatIsNoFileRefused) {
  const fs::path folder = dir_.path() / "mark5";
  test::WriteExport(folder, test::SampleExport());
  Mark5Import imp(db_);
  ASSERT_TRUE(imp.Data_Import(folder));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_実施競技]"), 3);

  Fresh();
  fs::remove(folder / "記録.txt");
  fs::create_directory(folder / "記録.txt");
  const std::vector<std::string> before = Dump();
  prompter_.ExpectErrorBoxes();
  Mark5Import again(db_);
  EXPECT_FALSE(again.Data_Import(folder));
  EXPECT_EQ(Dump(), before);
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_NE(prompter_.error_boxes[0].find("記録.txt を読めません"), std::string::npos);
}

// Each bad file: the error box names the file and the line; leaving it leaves the competition as
// it was.
TEST_F(Mark5ImportTest, BadFilesAreRefusedByFileAndLineAndChangeNothing) {
  struct Case {
    const char* file;
    size_t line;  // index of the line replaced (0 is the header)
    std::string text;
    std::string raw;  // bytes in place of the whole file, when not empty
    const char* message;
  } cases[] = {
      {"記録.txt", 0, "", "header\r\n1,002,1,1,4,A1\r\n1,002,\x82\xA0\xFF\r\n",
       "記録.txt 3行目にShift-JISとして読めない文字があります。"},
      // A byte order mark names the file as UTF-8, whatever follows.
      {"所属.txt", 0, "", "\xEF\xBB\xBF" + test::Sjis(test::SampleExport().at("所属.txt")),
       "所属.txt UTF-8で保存されたファイルです。"},
      {"選手.txt", 2, "A2,102,鈴木 一郎", "",
       "選手.txt 3行目: 項目が足りません（7項目のところ3項目）"},
      {"選手.txt", 2, "", "", "選手.txt 3行目: 項目が足りません"},
      {"記録.txt", 1, "1,002,1,1,5,A3,,,,10.80,一位,1080,,,", "",
       "記録.txt 2行目: 11項目目の順位は数値として読めません: 一位"},
      {"スケジュール.txt", 1, "2009/02/30,1,002,1,予選,2,8,2,2,10:00,09:40", "",
       "スケジュール.txt 2行目: 1項目目の競技日は日付として読めません: 2009/02/30"},
      {"スケジュール.txt", 1, "2009/05/03,1,002,1,予\x01選,2,8,2,2,10:00,09:40", "",
       "スケジュール.txt 2行目: 制御文字（0x01）があります"},
      {"スケジュール.txt", 1, "2009/05/03,1,002,1,予選,100,8,2,2,10:00,09:40", "",
       "スケジュール.txt 2行目: 組数は0から99までです: 100"},
      {"スケジュール.txt", 1, "2009/05/03,9,002,1,予選,2,8,2,2,10:00,09:40", "",
       "スケジュール.txt 2行目: クラスコード'9'のクラス名がクラス.txtにありません"},
      {"スケジュール.txt", 1, "2009/05/03,1,002,1,第一次予選ラウンド,2,8,2,2,10:00,09:40", "",
       "スケジュール.txt 2行目: [ラウンド呼称0]に入りきりません（10バイトまで）"},
      {"クラス.txt", 2, "1,一般女子", "", "クラス.txt 3行目: クラスコードが前の行と重複しています"},
      {"記録.txt", 2, "1,002,1,1,4,A1,,,,10.50,1,1050,,,+1.2" + std::string(5000, ' ') + "x", "",
       "記録.txt 3行目: 行が長すぎます（4096バイトまで）"},
      // Refused by the competition's column, as the step writes it.
      {"選手.txt", 1, "A1,101,山田 太郎太郎太郎太郎太郎太郎太郎太,,3,S1,33", "",
       "記録.txt 3行目: [競技者名]に入りきりません（30バイトまで）"},
      {"記録.txt", 1, "1,002,1,1,5,X9,,,,10.80,2,1080,,,+0.4", "",
       "記録.txt 2行目: 選手コード'X9'が選手.txtにありません"},
      {"記録.txt", 1, "1,002,1,3,5,A3,,,,10.80,2,1080,,,+0.4", "",
       "記録.txt 2行目: 組3レーン5のエントリーの枠がありません"},
      // Two records for one slot: the later line of the file is named with the earlier, whichever
      // the places take first.
      {"記録.txt", 2, "1,002,1,1,5,A1,,,,10.90,3,1090,,,+1.2", "",
       "記録.txt 3行目: 組1レーン5が2行目と重複しています"},
      {"記録.txt", 2, "1,002,1,1,5,A1,,,,10.70,1,1070,,,+1.2", "",
       "記録.txt 3行目: 組1レーン5が2行目と重複しています"},
      // One athlete in two heats of a round.
      {"記録.txt", 3, "1,002,1,2,3,A1,,,,,,,DNS,,", "",
       "記録.txt 4行目: ナンバー101が3行目と重複しています"},
      {"記録.txt", 1, "1,603,4,1,3,,広島ＡＣ,,34,3:16.00,2,31600,,,", "",
       "記録.txt 6行目: 組1レーン3が2行目と重複しています"},
      {"記録.txt", 1, "2,073,4,1,1,W2,,,,5.90,2,590,,,+1.0", "",
       "記録.txt 8行目: 試技順1が2行目と重複しています"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Fresh();
    test::ScriptedPrompter prompter;
    prompter.ExpectErrorBoxes();
    const std::vector<std::string> before = Dump();
    test::Mark5Export files = test::SampleExport();
    if (c.raw.empty()) files[c.file][c.line] = c.text;
    Mark5Source source = [&](const std::string& name) -> std::optional<std::string> {
      if (name == c.file && !c.raw.empty()) return c.raw;
      return test::SourceOf(files)(name);
    };
    Mark5Import imp(db_);
    EXPECT_FALSE(imp.Data_Import(source));
    EXPECT_EQ(Dump(), before);
    ASSERT_EQ(prompter.error_boxes.size(), 1u);
    EXPECT_NE(prompter.error_boxes[0].find(c.message), std::string::npos)
        << prompter.error_boxes[0];
  }
}

// Passing over a refused line or record at its error box leaves the run incomplete, as every
// import does: nothing of it is kept.
TEST_F(Mark5ImportTest, ContinuingPastAnErrorBoxKeepsNothing) {
  struct Case {
    const char* what;
    const char* record;
    const char* box;
  } cases[] = {
      {"a line refused while staged", "1,002,1,1,5,A3,,,,10.80,一位,1080,,,+0.4", "記録.txt 2行目"},
      {"a record refused while written",
       "1,002,1,1,5,A3,,,,10.80,2,1080,,大会新記録かつ県新記録かつ日本新記録,+0.4",
       "記録.txt 2行目: [備考]に入りきりません（30バイトまで）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> before = Dump();
    test::Mark5Export files = test::SampleExport();
    files["記録.txt"][1] = c.record;
    prompter_.error_boxes.clear();
    prompter_.error_box_answers = {1};  // continue
    EXPECT_FALSE(Run(files));
    EXPECT_EQ(Dump(), before);
    ASSERT_EQ(prompter_.error_boxes.size(), 1u);
    EXPECT_NE(prompter_.error_boxes[0].find(c.box), std::string::npos) << prompter_.error_boxes[0];
  }
}

TEST_F(Mark5ImportTest, AnotherUsersViewTakenBeforeTheImportIsRefusedAfterIt) {
  ASSERT_TRUE(Run(test::SampleExport()));
  const int64_t m100 = EventId("一般男子", "100m");
  const int64_t relay = EventId("一般男子", "4×400mR");
  Database other(file());
  char key[16];
  std::snprintf(key, sizeof key, "C2%06lld", static_cast<long long>(m100));
  Mod0130::Lock entries, results, untouched;
  ASSERT_TRUE(Mod0130::Lock_Set(other, key, Mod0130::kEventCounterTable,
                                Mod0130::EntryCounterColumn(0), entries));
  ASSERT_TRUE(Mod0130::Lock_Set(other, key, Mod0130::kEventCounterTable,
                                Mod0130::ResultCounterColumn(2), results));
  // A relay view on a round no row writes.
  std::snprintf(key, sizeof key, "C2%06lld", static_cast<long long>(relay));
  ASSERT_TRUE(Mod0130::Lock_Set(other, key, Mod0130::kEventCounterTable,
                                Mod0130::EntryCounterColumn(0), untouched));
  ASSERT_TRUE(Run(test::SampleExport()));
  EXPECT_EQ(Mod0130::Lock_Check(other, entries), Mod0130::kLockChanged);
  EXPECT_EQ(Mod0130::Lock_Check(other, results), Mod0130::kLockChanged);
  // The schedule changed the relay event: its counters go up too.
  EXPECT_EQ(Mod0130::Lock_Check(other, untouched), Mod0130::kLockChanged);
}

// A final of three (bibs 101, 102, 103 in lanes 4, 5, 3) read in and placed; 失格 typed for
// 102, the second, whom 103 then passes as a typed save leaves them (or 欠場, as the call room
// gives it); the final read again from a file made before the status, in another order of
// places. Its lines carry no 事由印字 but place the athletes in their times: they state each
// athlete's status, none, and the file's places stand.
TEST_F(Mark5ImportTest, ALinePlacingAnAthleteGivesTheFilesStatusAndPlaces) {
  const struct {
    const char* name;
    const char* status;
    int places[3];  // of 101, 102, 103
    const char* after;
  } cases[] = {
      {"first and third swapped", "失格", {3, 2, 1}, "101:3 102:2 103:1 "},
      {"the order 1 3 2", "欠場", {1, 3, 2}, "101:1 102:3 103:2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const auto file = [](const int(&places)[3]) {
      test::Mark5Export files = test::SampleExport();
      std::vector<std::string>& records = files["記録.txt"];
      records.resize(1);
      const char* lanes[] = {"4", "5", "3"};
      for (int i = 0; i < 3; ++i) {
        const std::string place = std::to_string(places[i]);
        records.push_back(std::string("1,002,4,1,") + lanes[i] + ",A" + std::to_string(i + 1) +
                          ",,,,10." + place + "0," + place + ",10" + place + "0,,,+1.0");
      }
      return files;
    };
    const int first[3] = {1, 2, 3};
    ASSERT_TRUE(Run(file(first)));
    const int64_t id = EventId("一般男子", "100m");
    const std::string heat =
        " FROM [マスタ_トラック記録] AS r JOIN [マスタ_エントリー] AS e"
        " ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド]"
        " AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]"
        " WHERE r.[種目ID] = ? AND r.[ラウンド] = 2";
    const int64_t row =
        db_.QueryInt("SELECT r.[ID]" + heat + " AND e.[ナンバー] = 102", id).value_or(0);
    db_.Execute("UPDATE [マスタ_トラック記録] SET [失格棄権] = ? WHERE [ID] = ?", c.status, row);
    ranking::FollowStatuses(db_, {row}, {});
    ASSERT_TRUE(Run(file(c.places)));
    std::string got;
    Statement st = db_.Prepare("SELECT e.[ナンバー], r.[着順], IFNULL(r.[失格棄権], '')" + heat +
                               " ORDER BY e.[ナンバー]");
    st.BindAll(id);
    while (st.Step()) got += st.Text(0) + ":" + st.Text(1) + st.Text(2) + " ";
    EXPECT_EQ(got, c.after);
  }
}

// A round the meet times by hand stays so when a MARK5 file brings hundredths into it: each time
// is rounded up to tenths, as a change of the round's timing rounds the times it holds, and the
// times typed before keep their meaning. An electronic round takes the hundredths as they are.
TEST_F(Mark5ImportTest, HundredthsIntoAHandTimedRoundAreRoundedUpToTenths) {
  const struct {
    const char* name;
    int unit;
    const char* time;
    const char* value;
    int stored;
  } cases[] = {
      {"hand, 10.66", 1, "10.66", "1066", 107},
      {"hand, 10.60", 1, "10.60", "1060", 106},
      {"hand, 59.99", 1, "59.99", "5999", 600},
      {"electronic, 10.66", 0, "10.66", "1066", 1066},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t id = SampleFinalTimed(c.unit);
    // A time typed before, in the round's own unit.
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [記録] = 1234 WHERE [種目ID] = ? AND [ラウンド] = 2"
        " AND [組] = 1 AND [画面表示順] = 8",
        id);
    ASSERT_TRUE(
        RunRecord(std::string("1,002,4,1,4,A1,,,,") + c.time + ",1," + c.value + ",,,+1.0"));
    EXPECT_EQ(db_.QueryInt("SELECT [計測単位2] FROM [マスタ_実施競技] WHERE [ID] = ?", id),
              c.unit);
    EXPECT_EQ(db_.QueryInt("SELECT r.[記録] FROM [マスタ_トラック記録] AS r JOIN [マスタ_エントリー]"
                           " AS e USING ([種目ID], [ラウンド], [組], [レーン]) WHERE"
                           " r.[種目ID] = ? AND r.[ラウンド] = 2 AND e.[ナンバー] = 101",
                           id),
              c.stored);
    EXPECT_EQ(db_.QueryInt("SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = ?"
                           " AND [ラウンド] = 2 AND [組] = 1 AND [画面表示順] = 8",
                           id),
              1234);
  }
}

// A record line over a row holding a finer time (the photo-finish device's): the row's time and
// finer time agree afterwards. The file's hundredths in a hand-timed round stand beside the tenths
// rounded from them, a finer time beside the same time stays, one beside another time or a
// status goes.
TEST_F(Mark5ImportTest, ALineLeavesNoFinerTimeDisagreeingWithItsTime) {
  const struct {
    const char* name;
    int unit;
    int64_t time, finer;  // the row's before the import
    const char* line;     // after "1,002,4,1,4,A1,,,,"
    const char* after;    // time|finer|status
  } cases[] = {
      {"hand, the file's hundredths", 1, 109, 1086, "10.26,1,1026,,,+1.0", "103|1026|N"},
      {"hand, the same time", 1, 103, 1026, "10.30,1,1030,,,+1.0", "103|1030|N"},
      {"hand, a status", 1, 103, 1026, ",,,DNF,,", "N|N|途棄"},
      {"electronic, the same time", 0, 1027, 10261, "10.27,1,1027,,,+1.0", "1027|10261|N"},
      {"electronic, another time", 0, 1027, 10261, "10.90,1,1090,,,+1.0", "1090|N|N"},
      {"electronic, a status", 0, 1027, 10261, ",,,DNF,,", "N|N|途棄"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t id = SampleFinalTimed(c.unit);
    const std::string where = " WHERE [種目ID] = " + std::to_string(id) +
                              " AND [ラウンド] = 2 AND [組] = 1 AND [レーン] = 4";
    db_.Execute("UPDATE [マスタ_トラック記録] SET [記録] = ?, [記録詳細] = ?" + where, c.time,
                c.finer);
    ASSERT_TRUE(RunRecord(std::string("1,002,4,1,4,A1,,,,") + c.line));
    EXPECT_EQ(Text("SELECT IFNULL([記録], 'N') || '|' || IFNULL([記録詳細], 'N') || '|' ||"
                   " IFNULL([失格棄権], 'N') FROM [マスタ_トラック記録]" +
                   where),
              c.after);
  }
}

}  // namespace
}  // namespace ryvale::exchange
