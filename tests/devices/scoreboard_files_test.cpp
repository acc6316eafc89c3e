#include "devices/scoreboard_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "core/cp932.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "ranking/result_checks.h"
#include "support/meet_file_test.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::devices {
namespace {

namespace fs = std::filesystem;

// The warning box of the result checks, answered from a script (default: continue).
class CheckAnswers : public CheckDialogs {
 public:
  CheckAnswers() { previous_ = SetCheckDialogs(this); }
  ~CheckAnswers() override { SetCheckDialogs(previous_); }
  int16_t answer = 0;
  std::vector<std::string> warnings;
  int16_t Warning(const std::string& messages) override {
    warnings.push_back(messages);
    return answer;
  }
  void DataCheck(const std::string&, int32_t) override {}

 private:
  CheckDialogs* previous_ = nullptr;
};

class ScoreboardFilesTest : public test::MeetFileTest {
 protected:
  void SetUp() override {
    MeetFileTest::SetUp();
    db_.Execute("INSERT OR IGNORE INTO [マスタ_失格棄権] VALUES ('失格', 2)");
    fs::create_directories(dir_.path() / "st");
    fs::create_directories(dir_.path() / "re");
    settings_ = {(dir_.path() / "st").string(), (dir_.path() / "re").string(), "st", "re"};
    // Event 12, 男子 110mH [1.067m], round 0 "予選": two heats of three lanes, wind measured.
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [規格], [種目種類],"
        " [タイム表示], [風計測], [組数0], [レーン数0], [ラウンド呼称0], [計測単位0])"
        " VALUES (12, 1, '男子', '110mH', '1.067m', 0, 0, 1, 2, 3, '予選', 0)");
    EXPECT_TRUE(Mod0120::Entry_Add0(db_, 12, 0, 0, 2, 3));
    Slot(12, 1, 1, 101, "山田　太郎", "東京高");
    Slot(12, 1, 2, 102, "佐藤　次郎", "大阪・北高");
    Slot(12, 1, 3, 103, "鈴木 三郎", "京都高");
    Slot(12, 2, 2, 202, "髙橋　①", "那覇高");
    // Heat 1 arrived: lane 2 first, lane 3 second, lane 1 disqualified.
    Result(12, 1, 1, 1, 2, 1398);
    Result(12, 1, 2, 2, 3, 1405);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = 1, [着順] = NULL, [失格棄権] = '失格'"
        " WHERE [種目ID] = 12 AND [組] = 1 AND [画面表示順] = 3");
    db_.Execute("UPDATE [マスタ_トラック風] SET [風] = -3 WHERE [種目ID] = 12 AND [組] = 1");
    // Event 30, 女子 走幅跳, a field event without wind measured.
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [風計測], [ラウンド呼称2]) VALUES (30, 2, '女子', '走幅跳', 2, 0, 0, '決勝')");
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
        " [記録], [順位], [推定順位]) VALUES (30, 1, 301, '伊藤', '札幌高', 512, 2, 2),"
        " (30, 2, 302, '加藤', '仙台高', 548, 1, 1), (30, 3, 303, '林', '福岡高', NULL, NULL, "
        "NULL)");
  }
  void Slot(int ev, int heat, int lane, int bib, const char* name, const char* team) {
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = ?, [競技者名] = ?, [所属] = ?"
        " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = ? AND [レーン] = ?",
        bib, name, team, ev, heat, lane);
  }
  void Result(int ev, int heat, int pos, int place, int lane, int time) {
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = ?, [レーン] = ?, [記録] = ?"
        " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = ? AND [画面表示順] = ?",
        place, lane, time, ev, heat, pos);
  }
  static std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  CheckAnswers checks_;
  ScoreboardSettings settings_;
};

TEST_F(ScoreboardFilesTest, ResultFileOfAHeatIsExactCp932) {
  const Frm7030::Outcome out =
      Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kResult, {{12, 0, 1}});
  ASSERT_TRUE(out.ok) << out.message;
  ASSERT_EQ(out.written.size(), 1u);
  EXPECT_EQ(out.written[0], dir_.path() / "re" / "000012_0_01.re");
  EXPECT_NE(out.message.find("000012_0_01.re"), std::string::npos);
  // Placed rows by place, then the disqualified one.
  const std::string expected = cp932::Encode(
      "競技結果\t男子 110mH[1.067m]\t予選\t1組\t-0.3\r\n"
      "1\t2\t102\t佐藤　次郎\t大阪・北高\t13.98\t\r\n"
      "2\t3\t103\t鈴木 三郎\t京都高\t14.05\t\r\n"
      "\t1\t101\t山田　太郎\t東京高\t\t失格\r\n");
  EXPECT_EQ(Bytes(out.written[0]), expected);
  EXPECT_EQ(Names(dir_.path() / "re"), std::vector<std::string>{"000012_0_01.re"});
}

// The rows of a heat keep the places preset to the screen order when a status is typed, and a
// disqualified runner keeps his time: the board shows the status word with no place, so that
// nobody disqualified shows as a winner.
TEST_F(ScoreboardFilesTest, AStatusRowHasNoPlaceOnTheBoard) {
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [着順] = 1, [記録] = 1390"
      " WHERE [種目ID] = 12 AND [組] = 1 AND [画面表示順] = 3");
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [着順] = [着順] + 1"
      " WHERE [種目ID] = 12 AND [組] = 1 AND [画面表示順] < 3");
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [着順] = 1, [レーン] = 2, [失格棄権] = '欠場'"
      " WHERE [種目ID] = 12 AND [組] = 2 AND [画面表示順] = 1");
  db_.Execute(
      "UPDATE [マスタ_フィールド] SET [失格棄権] = '失格' WHERE [種目ID] = 30 AND [試技順] = 1");
  db_.Execute(
      "UPDATE [マスタ_フィールド] SET [失格棄権] = '記ﾅｼ', [順位] = 3"
      " WHERE [種目ID] = 30 AND [試技順] = 3");
  ASSERT_TRUE(
      Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kResult, {{12, 0, 1}, {12, 0, 2}}).ok);
  ASSERT_TRUE(Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kResult, {{30, 2, 1}}).ok);
  EXPECT_EQ(Bytes(dir_.path() / "re" / "000012_0_01.re"),
            cp932::Encode("競技結果\t男子 110mH[1.067m]\t予選\t1組\t-0.3\r\n"
                          "2\t2\t102\t佐藤　次郎\t大阪・北高\t13.98\t\r\n"
                          "3\t3\t103\t鈴木 三郎\t京都高\t14.05\t\r\n"
                          "\t1\t101\t山田　太郎\t東京高\t13.90\t失格\r\n"));
  EXPECT_EQ(Bytes(dir_.path() / "re" / "000012_0_02.re"),
            cp932::Encode("競技結果\t男子 110mH[1.067m]\t予選\t2組\t\r\n"
                          "\t2\t202\t髙橋　①\t那覇高\t\t欠場\r\n"));
  EXPECT_EQ(Bytes(dir_.path() / "re" / "000030_2_01.re"),
            cp932::Encode("競技結果\t女子 走幅跳\t決勝\t1組\t\r\n"
                          "1\t2\t302\t加藤\t仙台高\t5m48\t\r\n"
                          "\t1\t301\t伊藤\t札幌高\t5m12\t失格\r\n"
                          "\t3\t303\t林\t福岡高\t\t記ﾅｼ\r\n"));
}

TEST_F(ScoreboardFilesTest, StartListFileOfAHeatIsExactCp932) {
  const Frm7030::Outcome out =
      Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kStartList, {{12, 0, 2}});
  ASSERT_TRUE(out.ok) << out.message;
  const std::string bytes = Bytes(dir_.path() / "st" / "000012_0_02.st");
  // Empty lanes are left out; ① and 髙 need CP932, not plain Shift-JIS.
  EXPECT_EQ(bytes, cp932::Encode("スタートリスト\t男子 110mH[1.067m]\t予選\t2組\t\r\n"
                                 "2\t202\t髙橋　①\t那覇高\r\n"));
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

// A competitor renamed in the event's master reaches the file, as it reaches the views.
TEST_F(ScoreboardFilesTest, TheFileCarriesTheCompetitorMastersCurrentName) {
  db_.Execute("INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (5, '一般', 1)");
  db_.Execute(
      "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属], [無効])"
      " VALUES (5, 202, '髙橋　一郎', '那覇西高', 0)");
  db_.Execute("UPDATE [マスタ_実施競技] SET [使用マスタID] = 5 WHERE [ID] = 12");
  db_.Execute("INSERT OR IGNORE INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (12)");
  db_.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = IFNULL([更新回数], 0) + 1 WHERE [ID] = 5");
  const Frm7030::Outcome out =
      Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kStartList, {{12, 0, 2}});
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(Bytes(dir_.path() / "st" / "000012_0_02.st"),
            cp932::Encode("スタートリスト\t男子 110mH[1.067m]\t予選\t2組\t\r\n"
                          "2\t202\t髙橋　一郎\t那覇西高\r\n"));
}

TEST_F(ScoreboardFilesTest, FieldFilesByTrialOrderAndByPlace) {
  EXPECT_EQ(Frm7030::RaceHeats(db_, 30, 2), std::vector<int>{1});
  ASSERT_TRUE(Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kResult, {{30, 2, 1}}).ok);
  ASSERT_TRUE(Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kStartList, {{30, 2, 1}}).ok);
  EXPECT_EQ(cp932::Decode(Bytes(dir_.path() / "re" / "000030_2_01.re")),
            "競技結果\t女子 走幅跳\t決勝\t1組\t\r\n"
            "1\t2\t302\t加藤\t仙台高\t5m48\t\r\n"
            "2\t1\t301\t伊藤\t札幌高\t5m12\t\r\n");
  EXPECT_EQ(cp932::Decode(Bytes(dir_.path() / "st" / "000030_2_01.st")),
            "スタートリスト\t女子 走幅跳\t決勝\t1組\t\r\n"
            "1\t301\t伊藤\t札幌高\r\n2\t302\t加藤\t仙台高\r\n3\t303\t林\t福岡高\r\n");
}

// A field event of a meet with ranking groups ranks each group apart, but its file lists the rows
// in the file's own order all the same: placed rows by place, then the statuses, then the marks
// not placed yet, best first; each line with its own place. Marks and combined points alike.
TEST_F(ScoreboardFilesTest, AFieldEventWithRankingGroupsListsItsRowsByPlace) {
  struct Row {
    int order;
    const char* name;
    const char* group;
    std::optional<int> mark, place, provisional;  // provisional: the rank within the group
    const char* status;
  };
  const std::vector<Row> rows = {
      {1, "佐々木", "高校", 640, 2, 1, nullptr},
      {2, "山﨑", "一般", 652, 1, 1, nullptr},
      {3, "井上", "高校", 610, 4, 2, nullptr},
      {4, "上田", "一般", 620, 3, 2, nullptr},
      {5, "江藤", "一般", 610, 4, 3, nullptr},
      {6, "岡田", "高校", 590, 6, 3, nullptr},
      {7, "木村", "一般", std::nullopt, std::nullopt, std::nullopt, "記ﾅｼ"},
      {8, "久保", "高校", 600, std::nullopt, 4, nullptr},
      {9, "小島", "一般", 605, std::nullopt, 4, nullptr},
  };
  const struct {
    int id, display;
    const char* name;
    const char* mark_of_the_winner;  // as the field view shows it
  } events[] = {{32, 0, "走幅跳", "\t6m52\t"}, {33, 2, "七種競技", "\t652\t"}};
  for (const auto& e : events) {
    SCOPED_TRACE(e.name);
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [風計測], [ラウンド呼称2]) VALUES (?, 3, '一般女子', ?, 2, ?, 0, '決勝')",
        e.id, e.name, e.display);
    for (const Row& r : rows) {
      db_.Execute(
          "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
          " [集計部門], [記録], [順位], [推定順位], [失格棄権]) VALUES (?, ?, ?, ?, '岡山', ?, ?,"
          " ?, ?, ?)",
          e.id, r.order, 400 + r.order, r.name, r.group, r.mark, r.place, r.provisional,
          r.status ? std::optional<std::string>(r.status) : std::nullopt);
    }
    ASSERT_TRUE(Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kResult, {{e.id, 2, 1}}).ok);
    std::string lines;
    const std::string text =
        cp932::Decode(Bytes(dir_.path() / "re" / ("0000" + std::to_string(e.id) + "_2_01.re")));
    // Place, trial order and name of each line.
    for (size_t at = text.find("\r\n") + 2; at < text.size(); at = text.find("\r\n", at) + 2) {
      std::vector<std::string> f;
      std::istringstream line(text.substr(at, text.find("\r\n", at) - at));
      for (std::string field; std::getline(line, field, '\t');) f.push_back(field);
      lines += f.at(0) + "\t" + f.at(1) + "\t" + f.at(3) + "\n";
    }
    EXPECT_EQ(lines,
              "1\t2\t山﨑\n2\t1\t佐々木\n3\t4\t上田\n4\t3\t井上\n4\t5\t江藤\n"
              "6\t6\t岡田\n\t7\t木村\n\t9\t小島\n\t8\t久保\n");
    EXPECT_NE(text.find(e.mark_of_the_winner), std::string::npos) << text;
  }
}

// A field event with wind measured: each line carries the mark the field view shows, the
// official mark where the best mark's wind was too strong, else the mark itself.
TEST_F(ScoreboardFilesTest, AFieldEventWithWindShowsTheMarkTheViewShows) {
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
      " [タイム表示], [風計測], [ラウンド呼称2]) VALUES (31, 3, '男子', '走幅跳', 2, 0, 1, "
      "'決勝')");
  db_.Execute(
      "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
      " [記録], [風], [公認記録], [公認風], [推定順位])"
      " VALUES (31, 1, 11, '選手0', '東高', 760, 25, 745, 15, 1),"
      " (31, 2, 12, '選手1', '西高', 750, 15, NULL, NULL, 2),"
      " (31, 3, 13, '選手2', '南高', 740, 21, NULL, NULL, 3)");
  ASSERT_TRUE(Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kResult, {{31, 2, 1}}).ok);
  EXPECT_EQ(Bytes(dir_.path() / "re" / "000031_2_01.re"),
            cp932::Encode("競技結果\t男子 走幅跳\t決勝\t1組\t\r\n"
                          "\t1\t11\t選手0\t東高\t7m45\t\r\n"
                          "\t2\t12\t選手1\t西高\t7m50\t\r\n"
                          "\t3\t13\t選手2\t南高\t7m40\t\r\n"));
}

TEST_F(ScoreboardFilesTest, ResultsPassTheResultChecksFirstStartListsDoNot) {
  // 林 has neither mark nor status: the checks find it before the results are written.
  checks_.answer = 1;
  const Frm7030::Outcome out =
      Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kResult, {{30, 2, 1}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "出力を中止しました");
  ASSERT_EQ(checks_.warnings.size(), 1u);
  EXPECT_TRUE(Names(dir_.path() / "re").empty());
  EXPECT_TRUE(Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kStartList, {{30, 2, 1}}).ok);
  EXPECT_EQ(checks_.warnings.size(), 1u);
}

TEST_F(ScoreboardFilesTest, EveryHeatOfARoundAndAnOverwriteLeaveOnlyWholeFiles) {
  EXPECT_EQ(Frm7030::RaceHeats(db_, 12, 0), (std::vector<int>{1, 2}));
  EXPECT_TRUE(Frm7030::RaceHeats(db_, 12, 1).empty());
  EXPECT_TRUE(Frm7030::RaceHeats(db_, 99, 0).empty());
  std::ofstream(dir_.path() / "st" / "000012_0_01.st") << "old";
  const Frm7030::Outcome out =
      Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kStartList, {{12, 0, 1}, {12, 0, 2}});
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.written.size(), 2u);
  // No temporary file is left beside them.
  EXPECT_EQ(Names(dir_.path() / "st"),
            (std::vector<std::string>{"000012_0_01.st", "000012_0_02.st"}));
  EXPECT_EQ(
      cp932::Decode(Bytes(dir_.path() / "st" / "000012_0_01.st")).rfind("スタートリスト\t", 0), 0u);
}

TEST_F(ScoreboardFilesTest, FoldersAndSettingsThatCannotTakeTheFilesWriteNothing) {
  struct Case {
    const char* what;
    ScoreboardSettings settings;
    ScoreboardKind kind;
    const char* message;
  };
  const std::string missing = (dir_.path() / "nowhere").string();
  const std::string st = settings_.FolderStLst;
  const std::string re = settings_.FolderReslut;
  const Case cases[] = {
      {"missing result folder",
       {st, missing, "st", "re"},
       ScoreboardKind::kResult,
       "出力先フォルダがありません"},
      {"missing start-list folder",
       {missing, re, "st", "re"},
       ScoreboardKind::kStartList,
       "出力先フォルダがありません"},
      {"a path in the extension",
       {st, re, "st", "../x"},
       ScoreboardKind::kResult,
       "拡張子は英数字で指定してください"},
      {"a relative folder",
       {"re", re, "st", "re"},
       ScoreboardKind::kResult,
       "フォルダは絶対パスで指定してください"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Frm7030::Outcome out = Frm7030::ExecOutput(db_, c.settings, c.kind, {{12, 0, 1}});
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.written.empty());
    EXPECT_NE(out.message.find(c.message), std::string::npos) << out.message;
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(Names(dir_.path() / "re").empty());
  EXPECT_TRUE(Names(dir_.path() / "st").empty());

  // A folder that cannot be written (unless the tests run as root, who writes anyway).
  if (::geteuid() != 0) {
    fs::permissions(dir_.path() / "re", fs::perms::owner_read | fs::perms::owner_exec);
    const Frm7030::Outcome out =
        Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kResult, {{12, 0, 1}});
    fs::permissions(dir_.path() / "re", fs::perms::owner_all);
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.message.find("書き込めません"), std::string::npos) << out.message;
    EXPECT_TRUE(Names(dir_.path() / "re").empty());
  }
  // A folder no file can be created in, whoever runs the tests.
  {
    const Frm7030::Outcome out =
        Frm7030::ExecOutput(db_, {st, "/proc", "st", "re"}, ScoreboardKind::kResult, {{12, 0, 1}});
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.written.empty());
    EXPECT_NE(out.message.find("/proc"), std::string::npos) << out.message;
  }
  // Nothing to write is not a success either.
  EXPECT_FALSE(Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kResult, {}).ok);
}

TEST_F(ScoreboardFilesTest, ARaceThatCannotBeReadWritesNoFileOfTheRun) {
  prompter_.ExpectErrorBoxes();
  // Event 77 does not exist: the error goes to the error box (answered "leave") and heat 1 of
  // event 12, read before it, is not written either.
  const Frm7030::Outcome out =
      Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kResult, {{12, 0, 1}, {77, 0, 1}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_TRUE(Names(dir_.path() / "re").empty());
}

TEST_F(ScoreboardFilesTest, RelayFilesNameTheTeamAndItsPrefecture) {
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [タイム表示],"
      " [風計測], [組数1], [レーン数1], [ラウンド呼称1], [計測単位1])"
      " VALUES (21, 3, '女子', '4x100mR', 1, 0, 0, 1, 2, '決勝', 1)");
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, 21, 1, 1, 1, 2));
  db_.Execute(
      "UPDATE [マスタ_Rエントリー] SET [チーム名] = '青森高', [都道府県] = '青森'"
      " WHERE [種目ID] = 21 AND [ラウンド] = 1 AND [レーン] = 2");
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [着順] = 1, [レーン] = 2, [記録] = 482"
      " WHERE [種目ID] = 21 AND [ラウンド] = 1 AND [画面表示順] = 1");
  ASSERT_TRUE(Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kResult, {{21, 1, 1}}).ok);
  ASSERT_TRUE(Frm7030::ExecOutput(db_, settings_, ScoreboardKind::kStartList, {{21, 1, 1}}).ok);
  // Timed in tenths; no bib; relays carry no wind per heat.
  EXPECT_EQ(cp932::Decode(Bytes(dir_.path() / "re" / "000021_1_01.re")),
            "競技結果\t女子 4x100mR\t決勝\t1組\t\r\n"
            "1\t2\t\t青森高\t青森\t48.2\t\r\n");
  EXPECT_EQ(cp932::Decode(Bytes(dir_.path() / "st" / "000021_1_01.st")),
            "スタートリスト\t女子 4x100mR\t決勝\t1組\t\r\n"
            "2\t\t青森高\t青森\r\n");
}

// A control character in any text of a race refuses the run with the value shown, as a
// character CP932 cannot hold does; no file of the run is written.
TEST_F(ScoreboardFilesTest, AControlCharacterInATextWritesNothing) {
  struct Case {
    const char* what;
    const char* sql;
    std::string value;
    ScoreboardKind kind;
    const char* shown;
  } cases[] = {
      {"NUL in a name", "UPDATE [マスタ_エントリー] SET [競技者名] = ? WHERE [ナンバー] = 103",
       std::string("鈴木\0三郎", 13), ScoreboardKind::kResult, "鈴木<00>三郎"},
      {"TAB in a name", "UPDATE [マスタ_エントリー] SET [競技者名] = ? WHERE [ナンバー] = 103",
       "鈴木\t三郎", ScoreboardKind::kStartList, "鈴木<09>三郎"},
      {"CR LF in a team", "UPDATE [マスタ_エントリー] SET [所属] = ? WHERE [ナンバー] = 102",
       "大阪\r\n北高", ScoreboardKind::kStartList, "大阪<0D><0A>北高"},
      {"unit separator in a round name",
       "UPDATE [マスタ_実施競技] SET [ラウンド呼称0] = ? WHERE [ID] = 12", "予\x1f選",
       ScoreboardKind::kResult, "予<1F>選"},
      {"DEL in a status", "UPDATE [マスタ_トラック記録] SET [失格棄権] = ? WHERE [レーン] = 1",
       "失格\x7f", ScoreboardKind::kResult, "失格<7F>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_.Execute("SAVEPOINT c");
    db_.Execute(c.sql, c.value);
    const Frm7030::Outcome out =
        Frm7030::ExecOutput(db_, settings_, c.kind, {{12, 0, 2}, {12, 0, 1}});
    db_.ExecScript("ROLLBACK TO c; RELEASE c");
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.written.empty());
    EXPECT_NE(out.message.find("制御文字"), std::string::npos) << out.message;
    EXPECT_NE(out.message.find(c.shown), std::string::npos) << out.message;
    EXPECT_TRUE(Names(dir_.path() / "re").empty());
    EXPECT_TRUE(Names(dir_.path() / "st").empty());
  }
}

// A character CP932 cannot hold refuses the run naming the character, the heat and the row
// that holds it; no file of the run is written.
TEST_F(ScoreboardFilesTest, ACharacterShiftJisCannotHoldIsNamedWithItsHeatAndRow) {
  const std::string head = "Shift-JIS で書けない文字「𠮷」があるため、出力しませんでした。\n";
  struct Case {
    const char* what;
    const char* sql;
    const char* value;
    ScoreboardKind kind;
    std::string message;
  } cases[] = {
      {"a name in the results", "UPDATE [マスタ_エントリー] SET [競技者名] = ? WHERE [ナンバー] = 103",
       "𠮷田 三郎", ScoreboardKind::kResult,
       head + "男子 110mH[1.067m] 予選 1組: 2 3 103 𠮷田 三郎 京都高 14.05"},
      {"a team in the start list", "UPDATE [マスタ_エントリー] SET [所属] = ? WHERE [ナンバー] = 202",
       "𠮷高", ScoreboardKind::kStartList, head + "男子 110mH[1.067m] 予選 2組: 2 202 髙橋　① 𠮷高"},
      {"the round name", "UPDATE [マスタ_実施競技] SET [ラウンド呼称0] = ? WHERE [ID] = 12", "𠮷選",
       ScoreboardKind::kResult, head + "男子 110mH[1.067m] 𠮷選 2組"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_.Execute("SAVEPOINT c");
    db_.Execute(c.sql, c.value);
    const Frm7030::Outcome out =
        Frm7030::ExecOutput(db_, settings_, c.kind, {{12, 0, 2}, {12, 0, 1}});
    db_.ExecScript("ROLLBACK TO c; RELEASE c");
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.written.empty());
    EXPECT_EQ(out.message, c.message);
    EXPECT_TRUE(Names(dir_.path() / "re").empty());
    EXPECT_TRUE(Names(dir_.path() / "st").empty());
  }
}

TEST(ScoreboardFileNameTest, OnlyNumbersAndAPlainExtension) {
  EXPECT_EQ(Frm7030::FileName({12, 0, 3}, "re"), "000012_0_03.re");
  EXPECT_EQ(Frm7030::FileName({123456, 2, 99}, "TXT"), "123456_2_99.TXT");
  EXPECT_EQ(Frm7030::FileName({12, 0, 100}, "re"), "");
  EXPECT_EQ(Frm7030::FileName({-1, 0, 1}, "re"), "");
  EXPECT_EQ(Frm7030::FileName({1, 0, 1}, "r/e"), "");
  EXPECT_EQ(Frm7030::FileName({1, 0, 1}, ""), "");
}

TEST(ScoreboardPresetTest, F12PresetsByViewTabHeatCellAndMarks) {
  using K = ScoreboardKind;
  struct Case {
    const char* what;
    const char* node;
    const char* tab;
    const char* heat_cell;
    int64_t marks;
    ScoreboardPreset want;
  };
  const Case cases[] = {
      {"track entries", "C2000012", "K1", "3組", 0, {12, K::kStartList, 1, 0}},
      {"track results, round tab", "C4000012", "K0", "2組", 0, {12, K::kResult, 0, 2}},
      {"track results, relay round 2", "C4000040", "K2", "1組", 0, {40, K::kResult, 2, 1}},
      {"track results, overall tab", "C4000012", "S1", "2組", 0, {12, K::kResult, 1, 0}},
      {"track results, empty heat cell", "C4000012", "K0", "", 0, {12, K::kResult, 0, 0}},
      {"field without a mark", "C5000030", "F0", "", 0, {30, K::kStartList, 2, 0}},
      {"field with one mark", "C5000030", "F1", "", 1, {30, K::kResult, 2, 0}},
      {"time table", "C6000001", "", "", 0, {1, K::kStartList, 0, 0}},
      {"no current node", "", "K1", "2組", 5, {0, K::kStartList, 0, 0}},
      {"a root node", "R4", "", "", 0, {0, K::kResult, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DenkoPreset(c.node, c.tab, c.heat_cell, c.marks), c.want);
  }
}

TEST_F(ScoreboardFilesTest, FieldMarkCountCountsRowsWithAMark) {
  EXPECT_EQ(FieldMarkCount(db_, 30), 2);
  EXPECT_EQ(FieldMarkCount(db_, 12), 0);
}

}  // namespace
}  // namespace ryvale::devices
