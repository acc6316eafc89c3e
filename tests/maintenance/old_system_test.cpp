// The conversion of an old-system meet (a Jet file, both layouts of team and prefecture names)
// into a new competition.

#include "maintenance/old_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <set>

#include "app/program_open.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/schema.h"
#include "maintenance/file_hand_offs.h"
#include "support/every_row.h"
#include "support/failed_write_words.h"
#include "support/failing_writes.h"
#include "support/old_system_meet.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::maintenance {
namespace {

namespace fs = std::filesystem;

using test::JetColumn;
using test::JetTable;
using test::JetType;
using test::JetValue;

JetValue Txt(const char* v) { return JetValue(std::string(v)); }
JetValue Num(int64_t v) { return JetValue(v); }

// A small meet of the old system in the names layout: class A 一般男子 with the 10000m (a final of
// one heat of 8 lanes, old round 4) and the shot put (a field event of 8 trial orders); the
// competitors (class, bib, name, team) and results given. `compressed_teams`: the team names are
// stored in Jet's compressed form; `persons`: the NPERSON of both events.
std::vector<JetTable> SmallOldMeet(const std::vector<std::vector<JetValue>>& competitors,
                                   const std::vector<std::vector<JetValue>>& results,
                                   const std::string& heats = "1", bool compressed_teams = false,
                                   const std::string& persons = "8") {
  auto text = [](const char* n, int chars = 30) { return JetColumn{n, JetType::kText, chars}; };
  auto integer = [](const char* n) { return JetColumn{n, JetType::kInteger}; };
  auto whole = [](const char* n) { return JetColumn{n, JetType::kLong}; };
  const JetValue none;
  std::vector<JetTable> t;
  t.push_back({"A_Mst_CptInfo",
               {text("CPTNAME"),
                text("CPTCODE"),
                text("GROUNDNAME"),
                text("GROUNDCODE"),
                text("RKNAME"),
                text("AUSPICES"),
                {"BGNDATE", JetType::kDateTime},
                {"ENDDATE", JetType::kDateTime},
                integer("RANKALLDISP")},
               {{Txt("記録会"), none, none, none, none, none, none, none, Num(8)}}});
  t.push_back(
      {"A_Mst_Class", {text("CLASS", 4), text("CLASSNAME")}, {{Txt("A"), Txt("一般男子")}}});
  t.push_back({"A_Mst_Event",
               {text("EVENT", 6), text("EVENTNAME")},
               {{Txt("10000"), Txt("10000m")}, {Txt("500"), Txt("砲丸投")}}});
  t.push_back(
      {"A_Mst_Round",
       {text("CLASS", 4),
        text("EVENT", 6),
        integer("ROUND"),
        text("ROUNDNAME", 10),
        text("NPERSON", 6),
        text("NGROUP", 6),
        text("QRANK", 4),
        text("QPLUS", 4),
        {"BGNDATE", JetType::kDateTime},
        {"FIELDFLG", JetType::kBoolean},
        {"RELAYFLG", JetType::kBoolean},
        {"WINDFLG", JetType::kBoolean},
        text("RECFORMAT1", 12)},
       {{Txt("A"), Txt("10000"), Num(4), Txt("決勝"), Txt(persons.c_str()), Txt(heats.c_str()),
         none, none, none, JetValue(false), JetValue(false), JetValue(false), Txt("0'00.00")},
        {Txt("A"), Txt("500"), Num(4), Txt("決勝"), Txt(persons.c_str()), Txt("1"), none, none,
         none, JetValue(true), JetValue(false), JetValue(false), Txt("0.00")}}});
  JetColumn team = text("TEAMNAME");
  team.compressed = compressed_teams;
  t.push_back({"A_Mst_Competitor",
               {text("CLASS", 4), whole("NUMBER"), integer("BRANCHNO"), text("NAMEKANJI"),
                text("NAMEKANA"), text("GRADE", 4), team, text("COUNTRYNAME")},
               {}});
  for (const auto& c : competitors) {
    t.back().rows.push_back({c[0], c[1], Num(0), c[2], none, none, c[3], Txt("千葉")});
  }
  JetTable rec{"A_Rec_Record",
               {text("CLASS", 4), text("EVENT", 6), integer("ROUND"), integer("GROUP"),
                integer("LANE"), whole("NUMBER"), integer("BRANCHNO")},
               {}};
  for (const char* n : {"NUMBER1", "NUMBER2", "NUMBER3", "NUMBER4"})
    rec.columns.push_back(whole(n));
  for (const char* n : {"BRANCHNO1", "BRANCHNO2", "BRANCHNO3", "BRANCHNO4", "RANK"}) {
    rec.columns.push_back(integer(n));
  }
  rec.columns.push_back(whole("RECORD"));
  rec.columns.push_back(text("JUDGE", 6));
  rec.columns.push_back(integer("WIND"));
  rec.columns.push_back(text("TEAMNAME"));
  // event, group, lane, bib, rank, record
  for (const auto& r : results) {
    rec.rows.push_back({Txt("A"), r[0], Num(4), r[1], r[2], r[3], Num(0), none, none, none,
                        none,     none, none,   none, none, r[4], r[5],   none, none, none});
  }
  t.push_back(rec);
  return t;
}

class FakeConversionWindow : public ConversionWindow, public ProgressDisplay {
 public:
  FakeConversionWindow() { panel.SetDisplay(this); }
  ProgressPanel& Progress() override { return panel; }
  std::optional<std::string> AskTarget(const TargetDialog& dialog) override {
    dialogs.push_back(dialog);
    if (targets.empty()) return std::nullopt;
    auto t = targets.front();
    targets.pop_front();
    return t;
  }
  void ProgressChanged() override {
    const int v = panel.ProgressValue();
    if (values.empty() ? v != 0 : values.back() != v) values.push_back(v);
  }
  void PaintNow() override {}

  ProgressPanel panel;
  std::vector<int> values;
  std::deque<std::optional<std::string>> targets;
  std::vector<TargetDialog> dialogs;
};

class OldSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path();
    fs::create_directories(program_);
    schema::CreateTemplateFile(program_ / "Shell.qrl");
  }
  void TearDown() override {
    WorkFolder = saved_folder_;
    Mod0070::ResetForTesting();
  }

  std::set<std::string> Listing() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      if (e.is_regular_file()) names.insert(e.path().filename().string());
    }
    return names;
  }

  // The conversion as the open of an old-system file hands it over: the question answered Yes and
  // the conversion window's job run with `target` chosen. What the open then opens ("" for
  // nothing) and what the conversion listed as not converted.
  struct Converted {
    std::string opened;
    std::vector<std::string> left_out;
  };
  Converted ConvertAsOpened(const fs::path& old, const fs::path& target,
                            test::ScriptedPrompter& prompter) {
    struct Windows : HandOffWindows {
      Windows(const fs::path& program, const fs::path& target) : program(program), target(target) {}
      std::string ShowOldSystemConversion(const std::string& old_file) override {
        FakeConversionWindow window;
        OldSystemConversion conversion(window, program);
        conversion.mstrReadFile = old_file;
        window.targets.push_back(target.string());
        conversion.Timer1_Timer();
        result.left_out = conversion.LeftOut();
        return conversion.mstrWriteFile;
      }
      void ShowRebuild(const std::string& source, bool) override {
        ADD_FAILURE() << "rebuild of " << source;
      }
      bool OpenCompetition(const std::string& path) override {
        result.opened = path;
        return true;
      }
      fs::path program, target;
      Converted result;
    } windows(program_, target);
    prompter.message_answers.push_back(MsgAnswer::kYes);
    EXPECT_TRUE(ConvertJetCompetitionFile(windows, old.string()));
    EXPECT_FALSE(prompter.messages.empty());
    if (!prompter.messages.empty()) {
      EXPECT_EQ(prompter.messages[0].text, kMsgOldSystem);
    }
    return windows.result;
  }

  // Every row of a query as "a|b;c|d".
  static std::string Rows(Database& db, const std::string& sql) {
    Statement st = db.Prepare(sql);
    std::string out;
    while (st.Step()) {
      if (!out.empty()) out += ';';
      for (int i = 0; i < st.ColumnCount(); ++i) out += (i ? "|" : "") + st.Text(i);
    }
    return out;
  }

  test::TempDir dir_;
  fs::path program_ = dir_.path() / "prog";
  test::ScriptedPrompter prompter_;

 private:
  fs::path saved_folder_;
};

TEST_F(OldSystemTest, BothLayoutsConvertTheOldMeet) {
  struct Check {
    const char* what;
    std::string sql;
    std::string expected;
    std::string expected_names_layout;  // when it differs
  };
  const std::vector<Check> checks = {
      {"properties from the first row, dates as YYYY/MM/DD",
       "SELECT [プロパティ名], [値] FROM [マスタ_プロパティ] ORDER BY rowid",
       "競技会名|旧県大会;大会コード|03123456;競技場名|県営競技場;競技場コード|301;陸協名|県陸協;"
       "主催団体|県;期日1|2003/05/02;期日2|2003/05/03;入賞順位|8",
       ""},
      {"one master per class in class order, named",
       "SELECT [ID], [マスタ名称], [表示順] FROM [マスタ_競技者M名称] ORDER BY [ID]",
       "1|一般男子|0;2|一般女子|1;3|高校男子|2", ""},
      {"competitors: branch numbers above 0 invalid, names as stored, a team code of no team",
       "SELECT [マスタID], [ナンバー], [競技者名], [学年], [所属], [都道府県], [無効]"
       " FROM [マスタ_競技者詳細] ORDER BY [ID]",
       "1|201|一走|1|県立高|千葉|0;1|202|二走|2|県立高|千葉|0;1|203|三走|3|県立高|千葉|0;"
       "1|205|外部選手| 3 |||1;1|210|高橋| 2 |市立高|東京|0;2|101|山田花子| 2 |県立高|千葉|0;"
       "2|101|山田花子二||県立高|千葉|1;2|102|佐藤||市立高|千葉|0;2|103|鈴木|||東京|0",
       ""},
      {"events: both flags give a field event, an apostrophe in the format gives minutes",
       "SELECT [ID], [部門名], [種目名], [表示順], [種目種類], [風計測], [タイム表示],"
       " [使用マスタID] FROM [マスタ_実施競技] ORDER BY [ID]",
       "1|一般男子|走幅跳|0|2|1|0|1;2|一般男子|4x100mR|1|1|0|1|1;3|一般女子|100m|2|0|1|0|2", ""},
      {"old rounds 1, 3, 4 are rounds 0, 1, 2; round 2 is not taken; no qualification in round 2",
       "SELECT [ラウンド呼称0], [組数0], [レーン数0], [通過着0], [通過プラス0], [日付0],"
       " [計測単位0], [ラウンド呼称1], [組数1], [レーン数1], [通過着1], [通過プラス1], [日付1],"
       " [ラウンド呼称2], [組数2], [レーン数2], [日付2], [計測単位2]"
       " FROM [マスタ_実施競技] WHERE [ID] = 3",
       "予選|2|8|3|2|05/02|1|準決勝|1|8|2|0|05/02|決勝|1|8|05/03|1", ""},
      {"hundredths in the format: electronic timing",
       "SELECT [計測単位2], [組数2], [レーン数2] FROM [マスタ_実施競技] WHERE [ID] = 2", "0|1|8",
       ""},
      {"a counter row per event", "SELECT [ID] FROM [マスタ_実施競技_更新回数] ORDER BY [ID]",
       "1;2;3", ""},
      {"the long jump's trial-order rows come from its person count",
       "SELECT COUNT(*), MAX([試技順]) FROM [マスタ_フィールド] WHERE [種目ID] = 1", "12|12", ""},
      {"lanes 3, 4 and 6 fill positions 1 to 3; an unknown status stores Null",
       "SELECT [画面表示順], [着順], [レーン], [記録], [失格棄権] FROM [マスタ_トラック記録]"
       " WHERE [種目ID] = 3 AND [ラウンド] = 0 AND [組] = 1 AND [画面表示順] <= 4"
       " ORDER BY [画面表示順]",
       "1|1|3|1234|;2|2|4|1256|;3|3|6||欠場;4|4|||", ""},
      {"the slots of those lanes; a branch number above 0 is outside the master",
       "SELECT [レーン], [ナンバー], [競技者名], [学年], [所属], [都道府県], [マスタ外]"
       " FROM [マスタ_エントリー] WHERE [種目ID] = 3 AND [ラウンド] = 0 AND [組] = 1"
       " AND [レーン] IN (3, 4, 6) ORDER BY [レーン]",
       "3|101|山田花子|2|県立高|千葉|0;4|101|山田花子二||県立高|千葉|1;6|102|佐藤||市立高|千葉|0",
       ""},
      {"the wind of a heat comes from its first row only",
       "SELECT [組], [風] FROM [マスタ_トラック風] WHERE [種目ID] = 3 AND [ラウンド] = 0 ORDER BY"
       " [組]",
       "1|12;2|", ""},
      {"old round 4 is the final",
       "SELECT [失格棄権], [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = 3 AND [ラウンド] = 2"
       " AND [組] = 1 AND [画面表示順] = 1",
       "失格|1199", ""},
      {"relay team and members; the member outside the master is looked up by its branch",
       "SELECT [チーム名], [都道府県], [走順1], [走順2], [走順3], [走順4], [ナンバー1],"
       " [ナンバー4], [マスタ外3], [マスタ外4], [競技者名1], [競技者名4], [学年4]"
       " FROM [マスタ_Rエントリー] WHERE [種目ID] = 2 AND [ラウンド] = 2 AND [組] = 1 AND [レーン] "
       "= 2",
       "県立高 A||1|2|3|4|201|205|0|1||外部選手| 3 ", "県立高A||1|2|3|4|201|205|0|1||外部選手| 3 "},
      {"a team of three still gets running order 4",
       "SELECT [走順4], [ナンバー4], [着順], [記録] FROM [マスタ_Rエントリー] e JOIN"
       " [マスタ_トラック記録] r USING ([種目ID], [ラウンド], [組]) WHERE e.[種目ID] = 2 AND"
       " e.[レーン] = 3 AND r.[レーン] = 3",
       "4||2|4515", ""},
      {"the long jump: the final over the heats' trial orders, LANE 0 counting through the "
       "round",
       "SELECT [試技順], [ナンバー], [競技者名], [学年], [記録], [風], [順位], [マスタ外],"
       " [失格棄権] FROM [マスタ_フィールド] WHERE [種目ID] = 1 AND [試技順] <= 4 ORDER BY"
       " [試技順]",
       "1|210|高橋|2|712|15|1|0|;2|205|外部選手|3|700||2|1|;3|201|一走|1|690|-2|3|0|記ﾅｼ;"
       "4|||||||0|",
       ""},
      {"nothing went into class B's 100m from class A's rows",
       "SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [ナンバー] = 201", "0", ""},
  };
  for (bool code_layout : {true, false}) {
    SCOPED_TRACE(code_layout ? "codes" : "names");
    test::ScriptedPrompter prompter;
    const fs::path old = dir_.path() / (code_layout ? "codes.MDB" : "names.mdb");
    test::WriteJetFile(old, test::OldSystemTables(code_layout));
    const std::string target =
        (dir_.path() / (code_layout ? "変換-codes.qrl" : "変換-names.qrl")).string();
    FakeConversionWindow window;
    OldSystemConversion conversion(window, program_);
    conversion.mstrReadFile = old.string();
    window.targets.push_back(target);
    conversion.Timer1_Timer();
    ASSERT_EQ(conversion.mstrWriteFile, target);
    ASSERT_EQ(window.dialogs.size(), 1u);
    EXPECT_EQ(window.dialogs[0].file_name, code_layout ? "変換-codes.qrl" : "変換-names.qrl");
    EXPECT_EQ(window.dialogs[0].initial_folder, dir_.path().string() + "/");
    EXPECT_EQ(window.panel.Msg(), kMsgConversionDone);
    EXPECT_EQ(window.values, (std::vector<int>{10, 25, 40, 55, 70, 85, 100}));
    const std::vector<std::string> left_out = {
        "記録 CLASS=A EVENT=100 ROUND=1 GROUP=1 LANE=1: 種目がありません",
        "記録 CLASS=A EVENT=200 ROUND=1 GROUP=1 LANE=0 NUMBER=210: 試技順 1 は ROUND=4 "
        "の記録になりました",
        "記録 CLASS=A EVENT=200 ROUND=1 GROUP=1 LANE=0 NUMBER=205: 試技順 2 は ROUND=4 "
        "の記録になりました",
        "記録 CLASS=B EVENT=100 ROUND=2 GROUP=1 LANE=1: ラウンドがありません"};
    EXPECT_EQ(conversion.LeftOut(), left_out);
    ASSERT_EQ(prompter.messages.size(), 1u);
    std::string told = kMsgConversionLeftOut;
    for (const std::string& line : left_out) told += "\r" + line;
    EXPECT_EQ(prompter.messages[0].text, told);

    Database db(target, Database::Mode::kReadOnly);
    EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.QueryText("SELECT [更新日] FROM [更新日]"), "2010/01/01");
    for (const Check& c : checks) {
      const std::string& expected =
          !code_layout && !c.expected_names_layout.empty() ? c.expected_names_layout : c.expected;
      EXPECT_EQ(Rows(db, c.sql), expected) << c.what;
    }
  }
}

// A round's format tells its timing: one without hundredths is hand-timed, and one that holds no
// format at all, Null or a text of no characters, is timed electronically.
TEST_F(OldSystemTest, ARoundWithoutAFormatIsTimedElectronically) {
  const struct {
    const char* what;
    JetValue format;
    const char* unit;  // [計測単位2] of the relay
  } cases[] = {{"no format", JetValue(), "0"},
               {"a format of no characters", JetValue(std::string()), "0"},
               {"tenths", JetValue(std::string("0'00.0")), "1"},
               {"hundredths", JetValue(std::string("0'00.00")), "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<JetTable> tables = test::OldSystemTables(true);
    for (JetTable& t : tables) {
      if (t.name != "A_Mst_Round") continue;
      for (std::vector<JetValue>& row : t.rows) {
        const auto* event = std::get_if<std::string>(&row[1]);
        if (event && *event == "300") row[12] = c.format;
      }
    }
    const fs::path old = dir_.path() / "old.mdb";
    fs::remove(old);
    test::WriteJetFile(old, tables);
    const fs::path target = dir_.path() / "new.qrl";
    fs::remove(target);
    test::ScriptedPrompter prompter;
    ASSERT_EQ(ConvertAsOpened(old, target, prompter).opened, target.string());
    Database db(target, Database::Mode::kReadOnly);
    EXPECT_EQ(Rows(db, "SELECT [計測単位2] FROM [マスタ_実施競技] WHERE [種目名] = '4x100mR'"),
              c.unit);
  }
}

TEST_F(OldSystemTest, NamesAndRefusalsOfTheTarget) {
  const fs::path old = dir_.path() / "meet.MDB";
  test::WriteJetFile(old, test::OldSystemTables(true));
  EXPECT_EQ(ProposedConversionName(old), "変換-meet.qrl");
  EXPECT_EQ(ProposedConversionName(dir_.path() / "meet.qrl"), "変換-meet.qrl");
  const std::string shell = (program_ / "Shell.qrl").string();
  struct Case {
    const char* what;
    std::optional<std::string> answer;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"cancelled", std::nullopt, nullptr},
      {"empty", "", nullptr},
      {"the old file itself", old.string(), kMsgTargetIsSource},
      {"the template", shell, kMsgTargetIsTemplate},
  };
  const std::set<std::string> before = Listing();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedPrompter prompter;
    FakeConversionWindow window;
    OldSystemConversion conversion(window, program_);
    conversion.mstrReadFile = old.string();
    window.targets.push_back(c.answer);
    conversion.Timer1_Timer();
    EXPECT_EQ(conversion.mstrWriteFile, "");
    if (c.message) {
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_EQ(prompter.messages[0].text, c.message);
    } else {
      EXPECT_TRUE(prompter.messages.empty());
    }
    EXPECT_EQ(Listing(), before);
  }
}

TEST_F(OldSystemTest, AStepLeftThroughTheErrorBoxLeavesNoFile) {
  const fs::path old = dir_.path() / "meet.mdb";
  test::WriteJetFile(old, test::OldSystemTables(false));
  // A template without the time display column: the events cannot be written.
  {
    Database shell(program_ / "Shell.qrl");
    shell.ExecScript("ALTER TABLE [マスタ_実施競技] DROP COLUMN [タイム表示]");
  }
  const fs::path target = dir_.path() / "new.qrl";
  std::ofstream(target) << "an earlier file";
  prompter_.error_box_answers = {Mod0070::kLeave};
  FakeConversionWindow window;
  OldSystemConversion conversion(window, program_);
  conversion.mstrReadFile = old.string();
  window.targets.push_back(target.string());
  conversion.Timer1_Timer();
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(conversion.mstrWriteFile, "");
  EXPECT_EQ(window.panel.Msg(), kMsgConversionFailed);
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier file");
  for (const std::string& name : Listing()) {
    EXPECT_NE(name.rfind("TEMP", 0), 0u) << name;
    EXPECT_FALSE(IsSideTempOf(name, "new.qrl")) << name;
  }
}

// Each write of a conversion failing once (a full disk, a write the disk did not take): the
// error box comes once and says so; 再試行 converts the meet whole, as a conversion without the
// failure does, and 中止 leaves no file, nothing beside the target, and says the conversion failed.
// (A conversion let a write that ended its transaction out of it uncaught.)
TEST_F(OldSystemTest, AWriteThatFailsIsConvertedWholeOnRetryOrLeavesNoFile) {
  const fs::path old = dir_.path() / "meet.mdb";
  test::WriteJetFile(old, test::OldSystemTables(false));
  test::FailingWrites writes;
  const fs::path target = dir_.path() / "new.qrl";
  auto convert = [&] {
    FakeConversionWindow window;
    OldSystemConversion conversion(window, program_);
    conversion.mstrReadFile = old.string();
    window.targets.push_back(target.string());
    conversion.Timer1_Timer();
    return std::pair{conversion.mstrWriteFile, window.panel.Msg()};
  };
  auto converted = [&] {
    Database db(target, Database::Mode::kReadOnly);
    return test::EveryRow(db);
  };
  writes.Arm(0, test::WriteFault::kDiskFull);
  convert();
  writes.Disarm();
  const int count = writes.writes();
  const std::string whole = converted();
  const size_t told_whole = prompter_.messages.size();
  ASSERT_GT(count, 0);
  for (const test::WriteFault fault : {test::WriteFault::kDiskFull, test::WriteFault::kIoError}) {
    for (const int answer : {Mod0070::kRetry, Mod0070::kLeave}) {
      for (int k = 1; k <= count; ++k) {
        SCOPED_TRACE("write " + std::to_string(k) + " of " + std::to_string(count) +
                     (fault == test::WriteFault::kDiskFull ? ", disk full" : ", I/O error") +
                     (answer == Mod0070::kRetry ? ", 再試行" : ", 中止"));
        fs::remove(target);
        prompter_.messages.clear();
        prompter_.error_boxes.clear();
        prompter_.error_box_answers = {answer};
        writes.Arm(k, fault);
        const auto [written, said] = convert();
        writes.Disarm();
        ASSERT_TRUE(writes.failed());
        // A write the disk did not take once the meet is written (its check and its move into
        // place) is tried again unasked, which converts it whole.
        const bool asked = !prompter_.error_boxes.empty() || fault == test::WriteFault::kDiskFull;
        if (asked) {
          ASSERT_EQ(prompter_.error_boxes.size(), 1u);
          EXPECT_EQ(prompter_.error_boxes[0].rfind(test::FailedSaveWords(fault), 0), 0u)
              << prompter_.error_boxes[0];
        }
        if (answer == Mod0070::kRetry || !asked) {
          EXPECT_EQ(written, target.string());
          EXPECT_EQ(said, kMsgConversionDone);
          EXPECT_EQ(prompter_.messages.size(), told_whole);
          ASSERT_TRUE(fs::exists(target));
          EXPECT_EQ(test::RowsDiffering(converted(), whole), "");
        } else {
          EXPECT_EQ(written, "");
          EXPECT_EQ(said, kMsgConversionFailed);
          EXPECT_FALSE(fs::exists(target));
        }
        for (const std::string& name : Listing()) {
          EXPECT_NE(name.rfind("TEMP", 0), 0u) << name;
          EXPECT_FALSE(IsSideTempOf(name, "new.qrl")) << name;
        }
      }
    }
  }
}

// A conversion killed half-way (in its fourth step, the copy beside the target being filled)
// leaves that copy under a temporary name of the target's; the next conversion into the target
// removes it, and so does the next open of the target.
TEST_F(OldSystemTest, WhatAKilledConversionLeftGoesAtTheNextConversionOrOpen) {
  const fs::path old = dir_.path() / "old.mdb";
  test::WriteJetFile(old,
                     SmallOldMeet({{Txt("A"), Num(401), Txt("砲丸一"), Txt("県立高")}},
                                  {{Txt("500"), Num(1), Num(0), Num(401), Num(1), Num(1250)}}));
  const fs::path target = dir_.path() / "new.qrl";
  auto killed = [&] {
    const pid_t child = ::fork();
    if (child == 0) {
      struct Killed : FakeConversionWindow {
        void ProgressChanged() override {
          if (panel.ProgressValue() >= 55) ::raise(SIGKILL);
        }
      } window;
      OldSystemConversion conversion(window, program_);
      conversion.mstrReadFile = old.string();
      window.targets.push_back(target.string());
      conversion.Timer1_Timer();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  };
  auto left = [&] {
    int n = 0;
    for (const std::string& name : Listing()) n += IsSideTempOf(name, "new.qrl") ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(killed());
  EXPECT_EQ(left(), 1);
  EXPECT_FALSE(fs::exists(target));
  test::ScriptedPrompter prompter;
  ASSERT_EQ(ConvertAsOpened(old, target, prompter).opened, target.string());
  EXPECT_EQ(Listing(), (std::set<std::string>{"new.qrl", "old.mdb"}));

  ASSERT_TRUE(killed());
  EXPECT_EQ(left(), 1);
  EXPECT_EQ(test::ProgramChecks().Open(target), std::vector<std::string>{});
  EXPECT_EQ(Listing(), (std::set<std::string>{"new.qrl", "old.mdb"}));
}

// A name with a character outside the basic plane (𠮷, a surrogate pair in the Jet file, plain or
// in the compressed form) comes through whole into the competitors and the results, row for row
// as the old file holds it; a name that is no UTF-16 is named as not converted, never stored as
// "?".
TEST_F(OldSystemTest, NamesOutsideTheBasicPlaneAreKeptWhole) {
  std::string bytes = test::JetFileBytes(
      SmallOldMeet({{Txt("A"), Num(104), Txt("〓〓田髙子"), Txt("AC〓〓")},
                    {Txt("A"), Num(105), Txt("〒〒一郎"), Txt("県立高")},
                    {Txt("A"), Num(106), Txt("髙橋"), Txt("市立高")}},
                   {{Txt("10000"), Num(1), Num(3), Num(104), Num(1), Num(300000)},
                    {Txt("10000"), Num(1), Num(4), Num(105), Num(2), Num(310000)},
                    {Txt("500"), Num(1), Num(0), Num(104), Num(1), Num(1250)},
                    {Txt("500"), Num(1), Num(0), Num(106), Num(2), Num(1100)}},
                   "1", true));
  test::ReplaceUtf16(bytes, "〓〓", "\x42\xD8\xB7\xDF");                  // 𠮷
  test::ReplaceUtf16(bytes, "〒〒", std::string("\x42\xD8\x41\x00", 4));  // a surrogate alone
  const fs::path old = dir_.path() / "old.mdb";
  std::ofstream(old, std::ios::binary) << bytes;
  const fs::path target = dir_.path() / "new.qrl";
  test::ScriptedPrompter prompter;
  const Converted converted = ConvertAsOpened(old, target, prompter);
  ASSERT_EQ(converted.opened, target.string());
  EXPECT_EQ(converted.left_out,
            (std::vector<std::string>{
                "値 [マスタ_競技者詳細][競技者名] CLASS=A NUMBER=105 BRANCHNO=0: 入りません",
                "値 [マスタ_エントリー][競技者名] CLASS=A EVENT=10000 ROUND=4 GROUP=1 LANE=4: "
                "入りません"}));

  Database db(target, Database::Mode::kReadOnly);
  EXPECT_EQ(Rows(db,
                 "SELECT [ナンバー], [競技者名], [所属], [都道府県] FROM [マスタ_競技者詳細]"
                 " ORDER BY [ID]"),
            "104|𠮷田髙子|AC𠮷|千葉;105||県立高|千葉;106|髙橋|市立高|千葉");
  EXPECT_EQ(Rows(db,
                 "SELECT [レーン], [ナンバー], [競技者名], [所属] FROM [マスタ_エントリー]"
                 " WHERE [ナンバー] IS NOT NULL ORDER BY [レーン]"),
            "3|104|𠮷田髙子|AC𠮷;4|105||県立高");
  EXPECT_EQ(Rows(db,
                 "SELECT [試技順], [ナンバー], [競技者名], [所属], [記録] FROM"
                 " [マスタ_フィールド] WHERE [ナンバー] IS NOT NULL ORDER BY [試技順]"),
            "1|104|𠮷田髙子|AC𠮷|1250;2|106|髙橋|市立高|1100");
  for (const char* table : {"マスタ_競技者詳細", "マスタ_エントリー", "マスタ_フィールド"}) {
    EXPECT_EQ(Rows(db, std::string("SELECT COUNT(*) FROM [") + table +
                           "] WHERE instr([競技者名], '?') OR instr([所属], '?')"),
              "0")
        << table;
  }
}

// Two old rows for one slot: the first keeps it, the second is not converted and is named with its
// heat and lane (or trial order), so that no result moves to another athlete. A count of heats
// beyond what an event can hold is named and cut to it.
TEST_F(OldSystemTest, WhatTheMeetCannotHoldIsNamedAndNoResultMoves) {
  const fs::path old = dir_.path() / "old.mdb";
  test::WriteJetFile(old,
                     SmallOldMeet({{Txt("A"), Num(401), Txt("砲丸一"), Txt("県立高")},
                                   {Txt("A"), Num(403), Txt("砲丸三"), Txt("県立高")},
                                   {Txt("A"), Num(407), Txt("長距離七"), Txt("市立高")},
                                   {Txt("A"), Num(408), Txt("長距離八"), Txt("市立高")}},
                                  {{Txt("10000"), Num(1), Num(2), Num(407), Num(2), Num(310000)},
                                   {Txt("10000"), Num(1), Num(2), Num(408), Num(3), Num(320000)},
                                   {Txt("500"), Num(1), Num(0), Num(401), Num(1), Num(1250)},
                                   {Txt("500"), Num(1), Num(1), Num(403), Num(2), Num(1100)}},
                                  "99999"));
  const fs::path target = dir_.path() / "new.qrl";
  test::ScriptedPrompter prompter;
  const Converted converted = ConvertAsOpened(old, target, prompter);
  ASSERT_EQ(converted.opened, target.string());
  EXPECT_EQ(
      converted.left_out,
      (std::vector<std::string>{
          "ラウンド CLASS=A EVENT=10000 ROUND=4: NGROUP 99999 は入りません（99 にしました）",
          "記録 CLASS=A EVENT=10000 ROUND=4 GROUP=1 LANE=2: 同じ組とレーンに先の記録があります",
          "記録 CLASS=A EVENT=500 ROUND=4 GROUP=1 LANE=1: 試技順 1 に先の記録があります"}));

  Database db(target, Database::Mode::kReadOnly);
  EXPECT_EQ(Rows(db,
                 "SELECT [ID], [種目名], [組数2], [レーン数2] FROM [マスタ_実施競技] ORDER BY"
                 " [ID]"),
            "1|10000m|99|8;2|砲丸投|1|8");
  EXPECT_EQ(Rows(db,
                 "SELECT [レーン], [ナンバー], [競技者名], [所属] FROM [マスタ_エントリー]"
                 " WHERE [種目ID] = 1 AND [ラウンド] = 2 AND [組] = 1 ORDER BY [レーン]"),
            "1|||;2|407|長距離七|市立高;3|||;4|||;5|||;6|||;7|||;8|||");
  EXPECT_EQ(Rows(db,
                 "SELECT [画面表示順], [着順], [レーン], [記録] FROM [マスタ_トラック記録]"
                 " WHERE [種目ID] = 1 AND [ラウンド] = 2 AND [組] = 1 ORDER BY [画面表示順]"),
            "1|2|2|310000;2|2||;3|3||;4|4||;5|5||;6|6||;7|7||;8|8||");
  EXPECT_EQ(Rows(db,
                 "SELECT [試技順], [ナンバー], [競技者名], [記録], [順位] FROM"
                 " [マスタ_フィールド] WHERE [種目ID] = 2 ORDER BY [試技順]"),
            "1|401|砲丸一|1250|1;2||||;3||||;4||||;5||||;6||||;7||||;8||||");
  EXPECT_EQ(Rows(db, "SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [ナンバー] IN (403, 408)"),
            "0");
  EXPECT_EQ(
      Rows(db, "SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = 1 AND [ラウンド] = 2"),
      std::to_string(99 * 8));
}

// A field event of two old rounds: both go into its trial orders, as the rounds of one field event
// share them. The final (round 4) takes the trial orders 1 to 3 from the heats (round 1), whose
// athletes there are named; 404 to 406 keep their heats' marks in 4 to 6, and nothing of an
// earlier athlete (the wind) stays in a trial order the final took. A row whose trial order the
// event lacks is named.
TEST_F(OldSystemTest, TheRoundsOfAFieldEventShareItsTrialOrders) {
  std::vector<std::vector<JetValue>> competitors, results;
  for (int bib = 401; bib <= 407; ++bib) {
    competitors.push_back(
        {Txt("A"), Num(bib), Txt(("砲丸" + std::to_string(bib)).c_str()), Txt("県立高")});
  }
  for (int bib = 401; bib <= 406; ++bib) {
    results.push_back({Txt("500"), Num(1), Num(0), Num(bib), Num(407 - bib), Num(bib * 2)});
  }
  results.push_back({Txt("500"), Num(1), Num(9), Num(407), Num(7), Num(700)});
  for (int bib : {403, 401, 402}) {
    results.push_back({Txt("500"), Num(1), Num(0), Num(bib), Num(bib - 400), Num(bib * 3)});
  }
  std::vector<JetTable> meet = SmallOldMeet(competitors, results);
  // The first seven rows are of the heats, with a wind; the last three of the final.
  for (size_t r = 0; r < 7; ++r) {
    meet[5].rows[r][2] = Num(1);
    meet[5].rows[r][18] = Num(5);
  }
  const fs::path old = dir_.path() / "old.mdb";
  test::WriteJetFile(old, meet);
  const fs::path target = dir_.path() / "new.qrl";
  test::ScriptedPrompter prompter;
  const Converted converted = ConvertAsOpened(old, target, prompter);
  ASSERT_EQ(converted.opened, target.string());
  EXPECT_EQ(converted.left_out,
            (std::vector<std::string>{
                "記録 CLASS=A EVENT=500 ROUND=1 GROUP=1 LANE=9: 入る試技順がありません",
                "記録 CLASS=A EVENT=500 ROUND=1 GROUP=1 LANE=0 NUMBER=401: 試技順 1 は ROUND=4 "
                "の記録になりました",
                "記録 CLASS=A EVENT=500 ROUND=1 GROUP=1 LANE=0 NUMBER=402: 試技順 2 は ROUND=4 "
                "の記録になりました",
                "記録 CLASS=A EVENT=500 ROUND=1 GROUP=1 LANE=0 NUMBER=403: 試技順 3 は ROUND=4 "
                "の記録になりました"}));
  Database db(target, Database::Mode::kReadOnly);
  EXPECT_EQ(Rows(db,
                 "SELECT [試技順], [ナンバー], [競技者名], [記録], [順位], [風] FROM"
                 " [マスタ_フィールド] WHERE [種目ID] = 2 ORDER BY [試技順]"),
            "1|403|砲丸403|1209|3|;2|401|砲丸401|1203|1|;3|402|砲丸402|1206|2|;"
            "4|404|砲丸404|808|3|5;5|405|砲丸405|810|2|5;6|406|砲丸406|812|1|5;7|||||;8|||||");
}

// A track row without a lane (LANE 0, or below) finds no slot: it is named and takes no position
// in its heat, so that the eight lanes' results fill the eight result rows.
TEST_F(OldSystemTest, ARowWithoutALaneTakesNoPositionInItsHeat) {
  std::vector<std::vector<JetValue>> competitors, results;
  for (int bib = 401; bib <= 410; ++bib) {
    competitors.push_back(
        {Txt("A"), Num(bib), Txt(("長距離" + std::to_string(bib)).c_str()), Txt("市立高")});
  }
  for (int lane = -1; lane <= 8; ++lane) {
    results.push_back(
        {Txt("10000"), Num(1), Num(lane), Num(402 + lane), Num(lane + 2), Num(300000 + lane)});
  }
  const fs::path old = dir_.path() / "old.mdb";
  test::WriteJetFile(old, SmallOldMeet(competitors, results));
  const fs::path target = dir_.path() / "new.qrl";
  test::ScriptedPrompter prompter;
  const Converted converted = ConvertAsOpened(old, target, prompter);
  ASSERT_EQ(converted.opened, target.string());
  EXPECT_EQ(converted.left_out,
            (std::vector<std::string>{
                "記録 CLASS=A EVENT=10000 ROUND=4 GROUP=1 LANE=-1: 入る枠がありません",
                "記録 CLASS=A EVENT=10000 ROUND=4 GROUP=1 LANE=0: 入る枠がありません"}));
  Database db(target, Database::Mode::kReadOnly);
  EXPECT_EQ(Rows(db,
                 "SELECT [画面表示順], [レーン], [着順], [記録] FROM [マスタ_トラック記録]"
                 " WHERE [種目ID] = 1 AND [ラウンド] = 2 ORDER BY [画面表示順]"),
            "1|1|3|300001;2|2|4|300002;3|3|5|300003;4|4|6|300004;5|5|7|300005;6|6|8|300006;"
            "7|7|9|300007;8|8|10|300008");
  EXPECT_EQ(Rows(db,
                 "SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = 1 AND [ラウンド] = 2"
                 " AND [ナンバー] = 402 + [レーン]"),
            "8");
}

// A final holds as many lanes, and a field event as many trial orders, as the event dialog gives
// a final (899, for road races), the rounds before it 99 lanes: a count within is kept whole with
// every result in it, one beyond is named and cut to the limit.
TEST_F(OldSystemTest, AFinalHoldsTheLanesAndTrialOrdersTheEventDialogAllows) {
  struct Case {
    const char* persons;
    const char* heats_lanes;  // [組数0]|[レーン数0]|[組数2]|[レーン数2] of the 10000m, the shot put
    std::vector<std::string> left_out;
  };
  const std::vector<Case> cases = {
      {"120",
       "1|99|1|120;0|0|1|120",
       {"ラウンド CLASS=A EVENT=10000 ROUND=1: NPERSON 120 は入りません（99 にしました）"}},
      {"99999",
       "1|99|1|899;0|0|1|899",
       {"ラウンド CLASS=A EVENT=10000 ROUND=1: NPERSON 99999 は入りません（99 にしました）",
        "ラウンド CLASS=A EVENT=10000 ROUND=4: NPERSON 99999 は入りません（899 にしました）",
        "ラウンド CLASS=A EVENT=500 ROUND=4: NPERSON 99999 は入りません（899 にしました）"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.persons);
    std::vector<JetTable> meet =
        SmallOldMeet({{Txt("A"), Num(401), Txt("砲丸一"), Txt("県立高")},
                      {Txt("A"), Num(407), Txt("長距離七"), Txt("市立高")}},
                     {{Txt("10000"), Num(1), Num(120), Num(407), Num(1), Num(310000)},
                      {Txt("500"), Num(1), Num(120), Num(401), Num(1), Num(1250)}},
                     "1", false, c.persons);
    // A heat of the 10000m before its final, with as many runners.
    std::vector<JetValue> heat = meet[3].rows[0];
    heat[2] = Num(1);
    heat[3] = Txt("予選");
    meet[3].rows.push_back(heat);
    const fs::path old = dir_.path() / (std::string(c.persons) + ".mdb");
    test::WriteJetFile(old, meet);
    const fs::path target = dir_.path() / (std::string(c.persons) + ".qrl");
    test::ScriptedPrompter prompter;
    const Converted converted = ConvertAsOpened(old, target, prompter);
    ASSERT_EQ(converted.opened, target.string());
    EXPECT_EQ(converted.left_out, c.left_out);
    Database db(target, Database::Mode::kReadOnly);
    EXPECT_EQ(Rows(db,
                   "SELECT [組数0], [レーン数0], [組数2], [レーン数2] FROM [マスタ_実施競技]"
                   " ORDER BY [ID]"),
              c.heats_lanes);
    EXPECT_EQ(Rows(db,
                   "SELECT [レーン], [ナンバー], [競技者名] FROM [マスタ_エントリー]"
                   " WHERE [ナンバー] IS NOT NULL"),
              "120|407|長距離七");
    EXPECT_EQ(Rows(db,
                   "SELECT [着順], [レーン], [記録] FROM [マスタ_トラック記録]"
                   " WHERE [記録] IS NOT NULL"),
              "1|120|310000");
    EXPECT_EQ(Rows(db,
                   "SELECT [試技順], [ナンバー], [競技者名], [記録] FROM [マスタ_フィールド]"
                   " WHERE [ナンバー] IS NOT NULL"),
              "120|401|砲丸一|1250");
  }
}

// A Jet file whose pages, tables or columns are not what the conversion reads is refused with the
// reason, and nothing is written: no target, nothing beside it, the old file as it was.
TEST_F(OldSystemTest, DamagedOrIncompleteFilesAreRefusedAndWriteNothing) {
  const std::vector<JetTable> meet =
      SmallOldMeet({{Txt("A"), Num(401), Txt("砲丸一"), Txt("県立高")},
                    {Txt("A"), Num(407), Txt("長距離七"), Txt("市立高")}},
                   {{Txt("10000"), Num(1), Num(2), Num(407), Num(1), Num(310000)},
                    {Txt("500"), Num(1), Num(0), Num(401), Num(1), Num(1250)}});
  enum { kCptInfo, kClass, kEvent, kRound, kCompetitor, kRecord };
  std::vector<test::JetTablePages> pages;
  const std::string sound = test::JetFileBytes(meet, &pages);
  auto at_page = [&](int page, size_t offset, const std::string& put) {
    std::string bytes = sound;
    bytes.replace(static_cast<size_t>(page) * 4096 + offset, put.size(), put);
    return bytes;
  };
  auto without = [&](int table) {
    std::vector<JetTable> t = meet;
    t.erase(t.begin() + table);
    return test::JetFileBytes(t);
  };
  auto row_damaged = [&](int table, int row, test::RowDamage damage) {
    std::string bytes = sound;
    test::DamageRow(bytes, pages[table].data[0], row, damage);
    return bytes;
  };
  auto row_named = [&](const char* table, int t, int row) {
    return std::string(table) + " のページ " + std::to_string(pages[t].data[0]) + " の行 " +
           std::to_string(row + 1) + " が壊れています";
  };
  const std::string past_the_end = row_named("A_Mst_Round", kRound, 0);
  const std::string of_0xff = row_named("A_Mst_Event", kEvent, 1);
  const std::string out_of_order = row_named("A_Mst_CptInfo", kCptInfo, 0);
  const std::string one_more = row_named("A_Mst_Competitor", kCompetitor, 1);
  std::vector<JetTable> renamed = meet;
  renamed[kCompetitor].columns[1].name = "NUMBER_";
  const std::string owner_of_events(reinterpret_cast<const char*>(&pages[kEvent].definition), 4);
  struct Case {
    const char* what;
    std::string bytes;
    const char* told;
  };
  const std::vector<Case> cases = {
      {"a data page whose row count is 32767", at_page(pages[kCompetitor].data[0], 12, "\xFF\x7F"),
       "A_Mst_Competitor のページ"},
      {"a row that lies past its page",
       at_page(pages[kRecord].data[0], 14, std::string("\x00\x11", 2)), "A_Rec_Record のページ"},
      {"a data page of another table", at_page(pages[kRound].data[0], 4, owner_of_events),
       "A_Mst_Round"},
      {"a page that is no data page", at_page(pages[kClass].data[0], 0, "\x04"), "A_Mst_Class"},
      // Rows whose own layout contradicts itself, which libmdb would read as Nulls: a round
      // without its class, an event under its code, a meet without its name, a competitor
      // without name and team.
      {"a round whose first text lies past its end",
       row_damaged(kRound, 0, test::RowDamage::kFirstTextPastTheEnd), past_the_end.c_str()},
      {"an event of 255 columns", row_damaged(kEvent, 1, test::RowDamage::kColumnCount0xFF),
       of_0xff.c_str()},
      {"the meet's texts out of order", row_damaged(kCptInfo, 0, test::RowDamage::kTextsOutOfOrder),
       out_of_order.c_str()},
      {"a competitor of one column more than its table",
       row_damaged(kCompetitor, 1, test::RowDamage::kOneColumnMore), one_more.c_str()},
      {"no A_Rec_Record", without(kRecord), "テーブル A_Rec_Record がありません"},
      {"no A_Mst_Event", without(kEvent), "テーブル A_Mst_Event がありません"},
      {"A_Mst_Competitor.NUMBER renamed", test::JetFileBytes(renamed),
       "テーブル A_Mst_Competitor に列 [NUMBER] がありません"},
      // Emptied while the operator read the question.
      {"a file of no bytes", sound, "空のファイルです"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path old = dir_.path() / "old.mdb";
    std::ofstream(old, std::ios::binary | std::ios::trunc) << c.bytes;
    const std::set<std::string> before = Listing();
    test::ScriptedPrompter prompter;
    if (std::string(c.told) == "空のファイルです") {
      prompter.on_message = [&](const test::ScriptedPrompter::Shown& shown) {
        if (shown.text == kMsgOldSystem) fs::resize_file(old, 0);
      };
    }
    const fs::path target = dir_.path() / "new.qrl";
    const Converted converted = ConvertAsOpened(old, target, prompter);
    EXPECT_EQ(converted.opened, "");
    ASSERT_EQ(prompter.messages.size(), 2u);
    const std::string& told = prompter.messages[1].text;
    EXPECT_EQ(told.rfind("ファイルを読み込めないため変換できません。\r", 0), 0u) << told;
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    EXPECT_EQ(prompter.messages[1].icon, MsgIcon::kCritical);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(Listing(), before);
    if (std::string(c.told) != "空のファイルです") {
      std::ifstream in(old, std::ios::binary);
      EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == c.bytes);
    }
  }
}

}  // namespace
}  // namespace ryvale::maintenance
