// The MARK5 output files, byte for byte, from one small meet; the event codes as one table; what
// the writers do when there is nothing to write or the target cannot be written.

#include "exchange/mark5_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "exchange/import_fixture.h"
#include "exchange/mark5_codes.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;

// The expected file: UTF-8 lines in CP932, each ended by CR LF.
std::string Expected(const std::vector<std::string>& lines) { return test::Sjis(lines); }

// The columns of one round of an event.
struct Round {
  int heats = 0, lanes = 0;
  const char* name = nullptr;
  const char* date = nullptr;
  const char* start = nullptr;
  const char* call = nullptr;
  int pass = 0, plus = 0;
};

class Mark5OutputTest : public test::ImportTest {
 protected:
  int64_t Event(int order, const char* division, const char* name, const char* standard, int kind,
                bool wind, int display, Round r0 = {}, Round r1 = {}, Round r2 = {}) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [規格], [種目種類],"
        " [風計測], [タイム表示], [使用マスタID]) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
        order, division, name, standard ? std::optional<std::string>(standard) : std::nullopt, kind,
        wind, display);
    const int64_t id = db_.LastInsertId();
    const Round rounds[3] = {r0, r1, r2};
    for (int r = 0; r < 3; ++r) {
      const std::string d = std::to_string(r);
      const Round& x = rounds[r];
      auto text = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
      db_.Execute("UPDATE [マスタ_実施競技] SET [組数" + d + "] = ?, [レーン数" + d +
                      "] = ?, [ラウンド呼称" + d + "] = ?, [日付" + d + "] = ?, [開始時刻" + d +
                      "] = ?, [招集時刻" + d + "] = ? WHERE [ID] = ?",
                  x.heats, x.lanes, text(x.name), text(x.date), text(x.start), text(x.call), id);
      if (r < 2) {
        db_.Execute("UPDATE [マスタ_実施競技] SET [通過着" + d + "] = ?, [通過プラス" + d +
                        "] = ? WHERE [ID] = ?",
                    x.pass, x.plus, id);
      }
    }
    return id;
  }

  // The meet of the golden files.
  void GoldenMeet() {
    db_.Execute(
        "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('期日1', '2009/12/28')");
    m100 = Event(1, "一般男子", "100m", nullptr, 0, true, 0,
                 {2, 8, "予選", "12/28", "10:00", "09:40", 3, 2}, {},
                 {1, 8, "決勝", "01/05", "13:00", "12:40"});
    m150 = Event(2, "一般男子", "150m", nullptr, 0, true, 0, {}, {}, {1, 8, "決勝"});
    hurdles = Event(3, "共通", "110mH", "1.000m", 0, false, 0,
                    {3, 8, "予選", "12/28", "09:00", "08:40", 2, 2},
                    {2, 8, "準決勝", "12/29", "11:00", "10:40", 4, 0},
                    {1, 8, "決勝", "12/30", "14:00", "13:40"});
    relay = Event(3, "共通", "4×100mR", nullptr, 1, false, 0, {}, {}, {1, 8, "決勝", "12/29"});
    jump = Event(5, "一般女子", "走幅跳", nullptr, 2, true, 0, {}, {},
                 {0, 0, "決勝", "12/30", "10:30", "10:00"});
    mixed = Event(6, "男女混合", "4×400mR", nullptr, 1, false, 1, {1, 8, "タイム決勝", "12/30"});
  }

  void Entry(int64_t event, int round, int heat, int lane, int bib, const char* name,
             const char* reading, const char* grade, const char* affiliation,
             const char* affiliation_reading, const char* prefecture) {
    auto t = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
        " [競技者名], [競技者名カナ], [学年], [所属], [所属カナ], [都道府県]) VALUES (?, ?, ?, ?,"
        " ?, ?, ?, ?, ?, ?, ?)",
        event, round, heat, lane, bib, t(name), t(reading), t(grade), t(affiliation),
        t(affiliation_reading), t(prefecture));
  }

  void Team(int64_t event, int round, int heat, int lane, const char* team, const char* reading,
            const char* prefecture,
            std::vector<std::tuple<int, const char*, const char*>> runners) {
    auto t = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
    db_.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
        " [チーム名カナ], [都道府県], [集計所属名]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        event, round, heat, lane, t(team), t(reading), t(prefecture), t(team));
    const int64_t id = db_.LastInsertId();
    for (size_t n = 0; n < runners.size(); ++n) {
      const std::string k = std::to_string(n + 1);
      const auto& [bib, name, grade] = runners[n];
      db_.Execute("UPDATE [マスタ_Rエントリー] SET [ナンバー" + k + "] = ?, [競技者名" + k +
                      "] = ?, [学年" + k + "] = ? WHERE [ID] = ?",
                  bib, t(name), t(grade), id);
    }
  }

  void GoldenEntries() {
    Entry(m100, 0, 1, 3, 101, "山田 太郎", "ヤマダ タロウ", "3", "ＴＥＡＭ岡1", "チーム", "岡山");
    Entry(m100, 0, 2, 5, 102, "鈴木一郎", nullptr, nullptr, "広島大", nullptr, "広島");
    Entry(m100, 0, 2, 6, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);  // empty slot
    Entry(m100, 2, 1, 4, 101, "山田 太郎", nullptr, "3", "ＴＥＡＭ岡1", nullptr, "岡山");
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [学年], "
        "[所属],"
        " [都道府県]) VALUES (?, 2, 301, '佐藤 花子', '1', 'ＸＹＺ', '東京'),"
        " (?, 1, 302, '高橋 恵', '2', '東高', '東京'), (?, 3, NULL, NULL, NULL, NULL, NULL)",
        jump, jump, jump);
    Team(relay, 2, 1, 4, "岡山ＡＣ", "オカヤマエーシー", "岡山",
         {{401, "田中 一", "2"}, {0, nullptr, nullptr}, {403, "中村 三郎", "1"}});
    Team(mixed, 0, 1, 2, "混合Ｃ", nullptr, "広島", {});
    Team(mixed, 9, 1, 1, "岡山ＡＣ", "オカヤマエーシー", "広島", {});
    Team(mixed, 9, 1, 2, "プールＴ", nullptr, "岡山", {});
  }

  fs::path Out(const char* name) { return dir_.path() / name; }

  int64_t m100 = 0, m150 = 0, hurdles = 0, relay = 0, jump = 0, mixed = 0;
};

TEST_F(Mark5OutputTest, ClassFileCodesDivisionsByTheirFirstEventAndTellsTheirSex) {
  GoldenMeet();
  Mark5Output out(db_, nullptr);
  ASSERT_TRUE(out.OutputMark5Class(Out("c")));
  EXPECT_EQ(test::ReadBytes(Out("c")), Expected({
                                           "1\t一般男子\t\t\t一般男子\t\t1\t\t",
                                           "2\t共通\t\t\t共通\t\t0\t\t",
                                           "3\t一般女子\t\t\t一般女子\t\t2\t\t",
                                           "4\t男女混合\t\t\t男女混合\t\t3\t\t",
                                       }));
  EXPECT_EQ(out.GetClassCode("共通"), 2);
  EXPECT_EQ(out.GetClassCode("一般男子 "), 0);  // exact names only
}

TEST_F(Mark5OutputTest, EventFileListsOnlyTheEventsWithoutAStandardCode) {
  GoldenMeet();
  Mark5Output out(db_, nullptr);
  ASSERT_TRUE(out.OutputMark5Events(Out("e")));
  EXPECT_EQ(test::ReadBytes(Out("e")), Expected({
                                           "901\t１５０ｍ\t150m\t150m\t1\t1",
                                           "902\t１１０ｍＨ\t110mH\t110mH\t2\t1",
                                       }));
}

TEST_F(Mark5OutputTest, ScheduleFileHasALinePerHeldRoundAndTheFieldFinal) {
  GoldenMeet();
  Mark5Output out(db_, nullptr);
  ASSERT_TRUE(out.OutputMark5Scedule(Out("s")));
  EXPECT_EQ(test::ReadBytes(Out("s")),
            Expected({
                "2009/12/28\t1\t002\t1\t一般男子\t100m\t予選\t2\t3\t2\t10:00\t09:40",
                // The year always comes from 期日1, also for a day in January.
                "2009/01/05\t1\t002\t4\t一般男子\t100m\t決勝\t1\t\t\t13:00\t12:40",
                // No day of its own: 期日1 whole.
                "2009/12/28\t1\t901\t4\t一般男子\t150m\t決勝\t1\t\t\t\t",
                "2009/12/28\t2\t902\t1\t共通\t110mH\t予選\t3\t2\t2\t09:00\t08:40",
                "2009/12/29\t2\t902\t2\t共通\t110mH\t準決勝\t2\t4\t0\t11:00\t10:40",
                "2009/12/30\t2\t902\t4\t共通\t110mH\t決勝\t1\t\t\t14:00\t13:40",
                "2009/12/29\t2\t601\t4\t共通\t4×100mR\t決勝\t1\t\t\t\t",
                // A field event: one line from its final's columns, whatever its counts.
                "2009/12/30\t3\t073\t4\t一般女子\t走幅跳\t決勝\t1\t\t\t10:30\t10:00",
                "2009/12/30\t4\t603\t4\t男女混合\t4×400mR\tタイム決勝\t1\t0\t0\t\t",
            }));
}

TEST_F(Mark5OutputTest, ScheduleDatesWithoutAFirstMeetDay) {
  Event(1, "一般男子", "100m", nullptr, 0, true, 0, {1, 8, "予選", "05/03"}, {}, {1, 8, "決勝"});
  Mark5Output out(db_, nullptr);
  ASSERT_TRUE(out.OutputMark5Scedule(Out("s")));
  EXPECT_EQ(test::ReadBytes(Out("s")), Expected({
                                           "05/03\t1\t002\t1\t一般男子\t100m\t予選\t1\t0\t0\t\t",
                                           "\t1\t002\t4\t一般男子\t100m\t決勝\t1\t\t\t\t",
                                       }));
}

TEST_F(Mark5OutputTest, EntryFileWritesTheFirstRoundRunnersAndEveryTeam) {
  GoldenMeet();
  GoldenEntries();
  ProgressPanel panel;
  Mark5Output out(db_, &panel);
  ASSERT_TRUE(out.OutputMark5EntryMain(Out("n")));
  const std::string empty9 = "\t\t\t\t\t\t\t\t\t";
  EXPECT_EQ(
      test::ReadBytes(Out("n")),
      Expected({
          // Round 0 of an event held in rounds 0 and 2: type 1. A name of 8 bytes padded apart
          // to 10; an 11-byte affiliation half-width in field 20 only.
          "1\t002\t1\t一般男子\t100m\t\t1\t3\t101\t山田  太郎\tヤマダ タロウ\t\t山田  "
          "太郎\t\t1\t3\t"
          "ＴＥＡＭ岡1\tチーム\t\tTEAM岡1\t\t岡山\t\t\t\t",
          "1\t002\t1\t一般男子\t100m\t\t2\t5\t102\t鈴木一郎\t\t\t鈴木一郎\t\t1\t\t広島大\t\t\t広島"
          "大"
          "\t\t広島\t\t\t\t",
          // Relay runners of a one-round event: type 4, the team's name in field 23.
          "2\t601\t4\t共通\t4×100mR\t\t1\t4\t401\t田中    一\t\t\t田中    "
          "一\t\t3\t2\t岡山ＡＣ\t\t\t"
          "岡山ＡＣ\t\t岡山\t岡山ＡＣ\t\t\t",
          "2\t601\t4\t共通\t4×100mR\t\t1\t4\t403\t中村  三郎\t\t\t中村  "
          "三郎\t\t3\t1\t岡山ＡＣ\t\t\t"
          "岡山ＡＣ\t\t岡山\t岡山ＡＣ\t\t\t",
          // A field event: heat 1, the trial order as lane, type 4.
          "3\t073\t4\t一般女子\t走幅跳\t\t1\t1\t302\t高橋    恵\t\t\t高橋    恵\t\t2\t2\t東高\t\t\t"
          "東高\t\t東京\t\t\t\t",
          "3\t073\t4\t一般女子\t走幅跳\t\t1\t2\t301\t佐藤  花子\t\t\t佐藤  "
          "花子\t\t2\t1\tＸＹＺ\t\t\t"
          "ＸＹＺ\t\t東京\t\t\t\t",
          // The teams of every round, the entry pool too; one team under two prefectures twice.
          empty9 + "プールＴ\t\t\tプールＴ\t\t0" + empty9,
          empty9 + "岡山ＡＣ\tオカヤマエーシー\t\t岡山ＡＣ\t\t0" + empty9,
          empty9 + "岡山ＡＣ\tオカヤマエーシー\t\t岡山ＡＣ\t\t0" + empty9,
          empty9 + "混合Ｃ\t\t\t混合Ｃ\t\t0" + empty9,
      }));
  EXPECT_EQ(panel.Max(), 6);
  EXPECT_EQ(panel.ProgressValue(), 6);
}

// A TAB of a stored value becomes a space and every other control character is dropped: an
// entry line keeps its 26 fields and the file holds no control character but its separators.
TEST_F(Mark5OutputTest, ControlCharactersOfAValueNeverReachTheFile) {
  GoldenMeet();
  Entry(m100, 0, 1, 3, 105, "山田\t太郎", "ヤマダ\x01タロウ", "3", "東\xc2\x85高", "ﾄｳ\x7fｺｳ",
        "岡\r\n山");
  Mark5Output out(db_, nullptr);
  ASSERT_TRUE(out.OutputMark5EntryMain(Out("n")));
  const std::string line =
      "1\t002\t1\t一般男子\t100m\t\t1\t3\t105\t山田 太郎\tヤマダタロウ\t\t山田 太郎\t\t1\t3\t"
      "東高\tﾄｳｺｳ\t\t東高\t\t岡山\t\t\t\t";
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 25);
  EXPECT_EQ(test::ReadBytes(Out("n")), Expected({line}));
}

TEST_F(Mark5OutputTest, NothingToWriteSaysSoAndLeavesNoFile) {
  Event(1, "一般男子", "100m", nullptr, 0, true, 0, {1, 8});
  Mark5Output out(db_, nullptr);
  EXPECT_FALSE(out.OutputMark5Events(Out("e")));  // every event has its standard code
  db_.Execute("DELETE FROM [マスタ_実施競技]");
  EXPECT_FALSE(out.OutputMark5Class(Out("c")));
  EXPECT_FALSE(out.OutputMark5Scedule(Out("s")));
  EXPECT_FALSE(out.OutputMark5EntryMain(Out("n")));
  ASSERT_EQ(prompter_.messages.size(), 4u);
  for (const auto& m : prompter_.messages) {
    EXPECT_EQ(m.text, "出力するデータはありませんでした");
    EXPECT_EQ(m.icon, MsgIcon::kExclamation);
    EXPECT_EQ(m.title, "ＭＡＲＫ５データ出力");
  }
  for (const char* f : {"e", "c", "s", "n"}) EXPECT_FALSE(fs::exists(Out(f))) << f;
}

// The file size limit of the process for the life of the object: a write beyond it fails (EFBIG)
// whoever runs the test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit l = saved_;
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

TEST_F(Mark5OutputTest, ATargetThatCannotBeWrittenIsReportedAndKeptWhole) {
  GoldenMeet();
  GoldenEntries();
  const std::string earlier(40, 'x');
  for (const char* f : {"c", "s"}) std::ofstream(Out(f), std::ios::binary) << earlier;
  Mark5Output out(db_, nullptr);
  {
    // Only writers that read the competition: a write to its file would fail too.
    FileSizeLimit limit(32);
    prompter_.ExpectErrorBoxes();  // the class file's write goes to the error box
    EXPECT_FALSE(out.OutputMark5Class(Out("c")));
    EXPECT_FALSE(out.OutputMark5Scedule(Out("s")));
  }
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_NE(prompter_.error_boxes[0].find("ファイルに書き込めません"), std::string::npos);
  for (const char* f : {"c", "s"}) EXPECT_EQ(test::ReadBytes(Out(f)), earlier) << f;
  // Nothing of a temporary file stays beside the target.
  for (const auto& e : fs::directory_iterator(dir_.path())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name.rfind("TEMP", 0) != 0 && name.rfind(".", 0) != 0) << e.path();
  }
  // A folder as the target.
  fs::create_directory(Out("folder"));
  EXPECT_FALSE(out.OutputMark5EntryMain(Out("folder")));
  EXPECT_TRUE(fs::is_directory(Out("folder")));
  ASSERT_EQ(prompter_.messages.size(), 2u);
  // The schedule file's full disk is told as one, the folder as a file in use.
  EXPECT_EQ(prompter_.messages[0].text, Mod0070::TargetFailureText(Out("s"), EFBIG));
  EXPECT_EQ(prompter_.messages[1].text,
            "指定したファイルは使用中の可能性があります。処理を中断しました。");
  for (const auto& m : prompter_.messages) EXPECT_EQ(m.icon, MsgIcon::kCritical);
}

// A character Shift-JIS cannot hold is told with the division, the event and the value holding
// it, and a folder is told as a file in use, by every writer; the target stays as it was.
TEST_F(Mark5OutputTest, AnUnwritableCharacterOrAFolderIsToldAndTheTargetKept) {
  GoldenMeet();
  GoldenEntries();
  struct Case {
    int kind;
    const char* sql;
    const char* told;  // after the first line of the message
  } cases[] = {
      {kMark5Entry, "UPDATE [マスタ_エントリー] SET [競技者名] = '𠮷田 一郎' WHERE [ナンバー] = 102",
       "一般男子 100m 𠮷田"},
      {kMark5Schedule, "UPDATE [マスタ_実施競技] SET [種目名] = '𠮷走' WHERE [種目名] = '150m'",
       "一般男子 𠮷走"},
      {kMark5Events, nullptr, "𠮷走"},
      {kMark5Class, "UPDATE [マスタ_実施競技] SET [部門名] = '𠮷組' WHERE [部門名] = '共通'",
       "𠮷組"},
  };
  const std::string earlier = "earlier";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    if (c.sql) db_.Execute(c.sql);
    std::ofstream(Out("t"), std::ios::binary) << earlier;
    prompter_.messages.clear();
    Mark5Output out(db_, nullptr);
    EXPECT_FALSE(out.Output(c.kind, Out("t")));
    ASSERT_EQ(prompter_.messages.size(), 1u);
    const std::string& text = prompter_.messages[0].text;
    const std::string first = "Shift-JIS で書けない文字「𠮷」があるため、出力しませんでした。\n";
    EXPECT_EQ(text.rfind(first + c.told, 0), 0u) << text;
    EXPECT_EQ(test::ReadBytes(Out("t")), earlier);
  }
  fs::create_directory(Out("folder"));
  for (int kind : {kMark5Class, kMark5Events, kMark5Schedule, kMark5Entry}) {
    db_.Execute("UPDATE [マスタ_実施競技] SET [部門名] = '共通', [種目名] = '150m' WHERE [ID] = ?",
                m150);
    db_.Execute("UPDATE [マスタ_実施競技] SET [部門名] = '共通' WHERE [部門名] = '𠮷組'");
    db_.Execute("UPDATE [マスタ_エントリー] SET [競技者名] = '鈴木一郎' WHERE [ナンバー] = 102");
    prompter_.messages.clear();
    Mark5Output out(db_, nullptr);
    EXPECT_FALSE(out.Output(kind, Out("folder"))) << kind;
    ASSERT_EQ(prompter_.messages.size(), 1u) << kind;
    EXPECT_EQ(prompter_.messages[0].text, kMark5FileInUse) << kind;
    EXPECT_TRUE(fs::is_directory(Out("folder")));
  }
}

TEST_F(Mark5OutputTest, DefaultNames) {
  struct Case {
    int kind;
    const char* first_day;
    const char* name;
  } cases[] = {
      {kMark5Class, "2025/03/15", "250315MARK5クラス"},
      {kMark5Events, "2025/3/5", "250305MARK5種目"},
      {kMark5Schedule, "2025/03/15", "250315MARK5スケジュール"},
      {kMark5Entry, "2025/03/15", "250315MARK5エントリー"},
      {kMark5Class, "", "MARK5クラス"},
      // Not a date: no "/" may reach the name.
      {kMark5Class, "2025/13/01", "MARK5クラス"},
      {kMark5Class, "../../x", "MARK5クラス"},
  };
  for (const Case& c : cases) EXPECT_EQ(Mark5DefaultFileName(c.kind, c.first_day), c.name);
}

TEST(Mark5Codes, StandardEventCodes) {
  struct Case {
    const char* division;
    const char* name;
    const char* standard;
    const char* code;
  } cases[] = {
      {"一般男子", "100m", "", "002"},
      {"一般女子", "１００ｍ", "", "002"},
      {"共通", "100M", "", "002"},
      {"一般男子", "110mH", "1.067m", "034"},
      {"一般男子", "１１０ｍＨ", "０．９１４ｍ", "032"},
      {"一般男子", "110mH", "1.000m", ""},
      {"一般男子", "400mH", "0.762m", "036"},
      {"一般男子", "400mH", "0.914m", "037"},
      {"一般女子", "400mH", "0.762m", "046"},
      {"共通", "400mH", "0.914m", "037"},
      {"男女混合", "400mH", "0.914m", "037"},
      {"一般男子", "砲丸投", "7.260kg", "081"},
      {"一般女子", "砲丸投", "7.260kg", "080"},
      {"一般男子", "砲丸投", "4.0kg", "083"},
      {"一般女子", "砲丸投", "4.0kg", "084"},
      {"一般男子", "砲丸投", "6.000kg", "080"},
      {"一般男子", "砲丸投", "7.26kg", "080"},
      {"共通", "砲丸投", "4.0kg", "080"},
      {"一般女子", "円盤投", "2.0kg", "088"},
      {"一般男子", "円盤投", "1.0kg", "088"},
      {"一般男子", "円盤投", "1.75kg", "086"},
      {"一般男子", "ハンマー投", "6.351kg", "090"},
      {"一般女子", "やり投", "", "093"},
      {"一般男子", "やり投", "", "092"},
      {"共通", "やり投", "", "092"},
      {"男女混合", "やり投", "", "092"},
      {"共通", "4種競技", "", ""},
      {"中学男子", "4種競技", "", "210"},
      {"共通", "4×100mR", "", "601"},
      // As an operator types them: a Latin x, full width, upper case.
      {"共通", "4x100mR", "", "601"},
      {"一般男子", "４Ｘ４００ｍＲ", "", "603"},
      {"一般女子", "4x200mr", "", "602"},
      {"共通", "4y100mR", "", ""},
      {"共通", "スウェーデンR", "", "604"},
      {"共通", "80mH", "0.838m", ""},
      {"共通", "100mH", "0.838m", "044"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StandardEventCode(c.name, c.standard, SexCode(c.division)), c.code)
        << c.division << " " << c.name << " " << c.standard;
  }
}

TEST(Mark5Codes, TypeCodesAndNarrowing) {
  struct Case {
    int kind;
    bool wind;
    int display;
    const char* name;
    const char* type;
    const char* format;
  } cases[] = {
      {0, true, 0, "150m", "1", "1"},
      {0, false, 0, "150m", "2", "1"},
      {0, false, 1, "600m", "3", "2"},
      {1, false, 0, "4×50mR", "6", "1"},
      {1, false, 1, "4×800mR", "7", "1"},
      {2, false, 0, "立高跳", "8", "0"},
      {2, true, 0, "立幅跳", "9", "0"},
      {2, false, 2, "3種競技", "11", "0"},
      {2, false, 0, "ジャベリックスロー", "10", "0"},
  };
  for (const Case& c : cases) {
    const Mark5TypeCodes t = EventTypeCodes(c.kind, c.wind, c.display, c.name);
    EXPECT_EQ(t.type_code, c.type) << c.name;
    EXPECT_EQ(t.format_code, c.format) << c.name;
  }
  EXPECT_EQ(NarrowLongText("ＡＢＣＤＥ"), "ＡＢＣＤＥ");  // 10 bytes
  EXPECT_EQ(NarrowLongText("ＡＢＣＤＥ1"), "ABCDE1");     // 11 bytes
  EXPECT_EQ(NarrowLongText("岡山県立岡山朝日高等学校"), "岡山県立岡山朝日高等学校");
}

TEST_F(Mark5OutputTest, AnUnknownNameInTwoDivisionsHasOneCode) {
  Event(4, "中学男子", "ジャベリックスロー", nullptr, 2, false, 0, {}, {}, {1, 20});
  Event(9, "中学女子", "ジャベリックスロー", nullptr, 2, false, 0, {}, {}, {1, 20});
  Event(1, "中学男子", "4種競技", nullptr, 2, false, 2, {}, {}, {1, 20});
  Event(2, "共通", "4種競技", nullptr, 2, false, 2, {}, {}, {1, 20});
  Mark5Output out(db_, nullptr);
  out.SetEventsTable();
  ASSERT_EQ(out.EventsTable.size(), 3u);
  EXPECT_EQ(out.EventsTable[1].EventName, "4種競技");  // 共通 has no standard code
  EXPECT_EQ(out.EventsTable[1].Code, "901");
  EXPECT_EQ(out.EventsTable[2].Code, "902");
  EXPECT_EQ(out.GetEventCode("中学男子", "ジャベリックスロー", ""), "902");
  EXPECT_EQ(out.GetEventCode("中学女子", "ジャベリックスロー", ""), "902");
  EXPECT_EQ(out.GetEventCode("中学男子", "4種競技", ""), "210");
  EXPECT_EQ(out.GetEventCode("共通", "4種競技", ""), "901");
}

}  // namespace
}  // namespace ryvale::exchange
