#include "exchange/csv_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/entry_slots.h"
#include "exchange/import_fixture.h"
#include "output/results_csv.h"
#include "output/web/web_writer.h"
#include "ranking/field_ranking.h"
#include "ranking/result_checks.h"
#include "ranking/status_places.h"

namespace ryvale::exchange {
namespace {

// Records the data-check boxes a run shows.
class DataChecks : public CheckDialogs {
 public:
  DataChecks() { previous_ = SetCheckDialogs(this); }
  ~DataChecks() override { SetCheckDialogs(previous_); }
  DataChecks(const DataChecks&) = delete;
  DataChecks& operator=(const DataChecks&) = delete;
  int16_t Warning(const std::string&) override { return 1; }
  void DataCheck(const std::string& message, int32_t) override { shown.push_back(message); }
  std::vector<std::string> shown;

 private:
  CheckDialogs* previous_ = nullptr;
};

TEST(CsvImportRulesTest, ClassifierByEventName) {
  struct Case {
    const char* name;
    EventClass::Category category;
    int kind;
    bool wind;
    int display;
  } cases[] = {
      {"100m", EventClass::kTrack, 0, true, 0},
      {"400m", EventClass::kTrack, 0, false, 1},
      {"110mH", EventClass::kTrack, 0, true, 0},
      {"400mR", EventClass::kRelay, 1, false, 0},
      {"4×100mR", EventClass::kRelay, 1, false, 1},
      {"４×１００ｍＲ", EventClass::kRelay, 1, false, 1},
      {"スウェーデンリレー", EventClass::kRelay, 1, false, 0},
      {"10km", EventClass::kRoad, 0, false, 3},
      {"10KM", EventClass::kRoad, 0, false, 3},
      {"10kmR", EventClass::kRelay, 1, false, 0},
      {"走幅跳", EventClass::kField, 2, true, 0},
      {"三段跳", EventClass::kField, 2, true, 0},
      {"走高跳", EventClass::kField, 2, false, 0},
      {"十種競技", EventClass::kCombined, 2, false, 2},
      // A road race named without "k" reads as one.
      {"ハーフマラソン", EventClass::kRoad, 0, false, 3},
      {"駅伝", EventClass::kRoad, 0, false, 3},
      {"ロードレース", EventClass::kRoad, 0, false, 3},
      {"ロードリレー", EventClass::kRelay, 1, false, 0},
      {"m", EventClass::kTrack, 0, true, 0},  // no digits: distance 0
  };
  for (const Case& c : cases) {
    EventClass e = ClassifyEventName(c.name);
    EXPECT_EQ(e.category, c.category) << c.name;
    EXPECT_EQ(e.kind, c.kind) << c.name;
    EXPECT_EQ(e.wind, c.wind) << c.name;
    EXPECT_EQ(e.display, c.display) << c.name;
  }
}

TEST(CsvImportRulesTest, LayoutAndTimingUnit) {
  EXPECT_EQ(Get_Rayout("a,b,c"), 1);
  EXPECT_EQ(Get_Rayout(std::string(13, ',')), 1);
  EXPECT_EQ(Get_Rayout(std::string(14, ',')), 2);
  EXPECT_EQ(Get_Rayout(std::string(30, ',')), 2);
  EXPECT_EQ(TimingUnitOf(std::nullopt), 0);
  EXPECT_EQ(TimingUnitOf("10.34"), 0);
  // Tenths are a hand time however they are written; a status word is no time.
  EXPECT_EQ(TimingUnitOf("10.3"), 1);
  EXPECT_EQ(TimingUnitOf("10秒3"), 1);
  EXPECT_EQ(TimingUnitOf("1分02秒3"), 1);
  EXPECT_EQ(TimingUnitOf("DNS"), 0);
}

class CsvImportTest : public test::ImportTest {
 protected:
  bool Import(const std::vector<std::string>& lines, const ImportHooks& hooks = {},
              const std::string& eol = "\r\n") {
    imp_ = std::make_unique<CsvImport>(db_);
    return imp_->Data_Import(test::Sjis(lines, eol), hooks);
  }
  std::string Errors() const { return imp_->ImportErrorText(); }
  // The long jump's results file of 401, 402 and 403 in trial orders 1 to 3 (7.10, 7.00, 6.90),
  // read into a long jump without jumpers.
  void ThreeJumpers() {
    db_.Execute("DELETE FROM [マスタ_フィールド]");
    ASSERT_TRUE(Import({"一般男子,走幅跳,決勝,1,1,1,401,跳甲,,,,,,7.10,",
                        "一般男子,走幅跳,決勝,1,2,2,402,跳乙,,,,,,7.00,",
                        "一般男子,走幅跳,決勝,1,3,3,403,跳丙,,,,,,6.90,"}));
    ASSERT_EQ(Errors(), "");
  }
  std::string Ev(const std::string& name, const std::string& col) {
    return Text("SELECT IFNULL([" + col + "], '<null>') FROM [マスタ_実施競技] WHERE [種目名] = '" +
                name + "'");
  }
  std::unique_ptr<CsvImport> imp_;
};

const std::vector<std::string> kEntryFile = {
    "一般男子,男,100m,1,1,0,101,山田 太郎,やまだ たろう,3,ABC高,えーびーしー,岡山,",
    "一般男子,男,100m,1,2,0,102,鈴木 一郎,,2,長い名前の学校です,,広島,オープン",
    "一般男子,男,100m,,3,0,103,田中,,,,,,",
    "一般男子,男,4×100mR,1,5,0,201,走者A,そうしゃえー,1,XYZ高,えっくすわい,岡山,",
    "一般男子,男,4×100mR,1,5,0,202,走者B,,2,XYZ高,えっくすわい,岡山,",
    "一般男子,男,走幅跳,,1,0,301,跳一,,,ABC,,岡山,",
    "一般男子,男,走幅跳,,2,0,,跳二,,,,,,",
};

TEST_F(CsvImportTest, EntryFileWithIndividualRelayAndFieldRows) {
  ASSERT_TRUE(Import(kEntryFile));
  EXPECT_EQ(imp_->Layout(), 1);
  EXPECT_EQ(Errors(), "●行3 組またはレーンの値が不正です\r\n");
  EXPECT_EQ(Ev("100m", "種目種類") + Ev("100m", "風計測") + Ev("100m", "タイム表示"), "010");
  // Line 3 is refused: the event is sized by the two lines it takes.
  EXPECT_EQ(Ev("100m", "組数2") + "/" + Ev("100m", "レーン数2"), "1/2");
  EXPECT_EQ(Ev("100m", "ラウンド呼称0"), "<null>");  // no property set
  EXPECT_EQ(Ev("4×100mR", "種目種類") + Ev("4×100mR", "タイム表示"), "11");
  EXPECT_EQ(Ev("走幅跳", "種目種類") + Ev("走幅跳", "風計測") + Ev("走幅跳", "レーン数2"), "212");
  EXPECT_EQ(Text("SELECT [競技者名]||'/'||[所属]||'/'||[所属カナ]||'/'||[マスタ外] FROM "
                 "[マスタ_エントリー]"
                 " WHERE [ラウンド] = 2 AND [組] = 1 AND [レーン] = 1"),
            "山田 太郎/ＡＢＣ高/えーびーしー/1");
  EXPECT_EQ(Text("SELECT [集計部門] FROM [マスタ_エントリー] WHERE [ナンバー] = 102"), "オープン");
  EXPECT_EQ(Text("SELECT [チーム名]||'/'||[チーム名カナ]||'/'||[競技者名1]||'/'||[競技者名2]||'/'||"
                 "[ナンバー2] FROM [マスタ_Rエントリー] WHERE [レーン] = 5"),
            "ＸＹＺ高/えっくすわい/走者A/走者B/202");
  EXPECT_EQ(Text("SELECT [競技者名]||'/'||[所属] FROM [マスタ_フィールド] WHERE [試技順] = 1"),
            "跳一/ABC");
  EXPECT_EQ(Text("SELECT IFNULL([ナンバー], '-')||'/'||[マスタ外] FROM [マスタ_フィールド] WHERE "
                 "[試技順] = 2"),
            "-/1");
}

TEST_F(CsvImportTest, EntryMatchingAddsNoDuplicateOnASecondImport) {
  AddMaster(1, {{101, "山田　太郎"}});
  db_.Execute(
      "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [無効]) VALUES (1, "
      "102, '鈴木 一郎', 1)");
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID]) VALUES "
      "('一般男子', '100m', 1, 1)");
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID]) VALUES "
      "('一般男子', '4×100mR', 2, 1)");
  ASSERT_TRUE(Import(kEntryFile));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] = 101"), 1);
  EXPECT_EQ(Text("SELECT [所属] FROM [マスタ_競技者詳細] WHERE [ナンバー] = 101"), "ＡＢＣ高");
  // A bib that the master has only disabled counts as new.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] = 102 AND [無効] = 0"),
            1);
  EXPECT_EQ(Count("SELECT [マスタ外] FROM [マスタ_エントリー] WHERE [ナンバー] = 101"), 0);
  // The relay team's row.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] IS NULL AND [所属] = "
                  "'ＸＹＺ高'"),
            1);
  const std::vector<std::string> once = Dump(false);
  // Asked first, as it writes over the entries of the first.
  prompter_.message_answers = {MsgAnswer::kYes};
  ASSERT_TRUE(Import(kEntryFile));
  EXPECT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(Dump(false), once);
}

const std::vector<std::string> kResultFile = {
    "一般男子,100m,決勝,1,1,4,101,山田 太郎,ﾔﾏﾀﾞ,3,ABC高,,岡山,10.50,+1.2",
    "一般男子,100m,決勝,1,DNS,3,103,田中,,,,,,,",
    "一般男子,100m,決勝,1,10,6,104,遠藤,,,,,,11.50,",
    "一般男子,100m,決勝,1,2,5,102,鈴木,,,,,,10.60,",
    "一般男子,4×100mR,決勝,1,1,4,201,走者A,,,XYZ,,岡山,40.12,",
    ",,,,,,202,走者B,,,,,,,",
    ",,,,,,203,走者C,,,,,,,",
    "一般男子,走幅跳,決勝,,2,,301,跳一,,,,,,7.45,+0.5",
    "一般男子,走幅跳,決勝,,1,,302,跳二,,,,,,記録なし,",
};

TEST_F(CsvImportTest, ResultFile) {
  ASSERT_TRUE(Import(kResultFile));
  EXPECT_EQ(imp_->Layout(), 2);
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Ev("100m", "ラウンド呼称0") + "/" + Ev("100m", "組数0") + "/" +
                Ev("100m", "レーン数0") + "/" + Ev("100m", "計測単位0"),
            "決勝/1/6/0");
  const std::string id = Ev("100m", "ID");
  auto result = [&](int pos) {
    return Text(
        "SELECT IFNULL([着順],'-')||'/'||IFNULL([失格棄権],'-')||'/'||[レーン]||'/'||"
        "IFNULL([記録],'-') FROM [マスタ_トラック記録] WHERE [種目ID] = " +
        id + " AND [ラウンド] = 0 AND [組] = 1 AND [画面表示順] = " + std::to_string(pos));
  };
  // Places sort as numbers (2 before 10), the status row last, with no place: its athlete
  // crossed in none.
  EXPECT_EQ(result(1), "1/-/4/1050");
  EXPECT_EQ(result(2), "2/-/5/1060");
  EXPECT_EQ(result(3), "10/-/6/1150");
  EXPECT_EQ(result(4), "-/欠場/3/-");
  EXPECT_EQ(
      Text("SELECT [風] FROM [マスタ_トラック風] WHERE [種目ID] = " + id + " AND [ラウンド] = 0"),
      "12");
  EXPECT_EQ(Text("SELECT [競技者名] FROM [マスタ_エントリー] WHERE [種目ID] = " + id +
                 " AND [レーン] = 4"),
            "山田 太郎");

  EXPECT_EQ(Text("SELECT [チーム名]||'/'||[競技者名1]||'/'||[競技者名2]||'/'||[走順2] FROM "
                 "[マスタ_Rエントリー]"
                 " WHERE [レーン] = 4 AND [組] = 1 AND [ラウンド] = 0"),
            "ＸＹＺ/走者A/走者B/2");
  EXPECT_EQ(Text("SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = " +
                 Ev("4×100mR", "ID") + " AND [画面表示順] = 1 AND [ラウンド] = 0"),
            "4012");
  auto field = [&](int order) {
    return Text(
        "SELECT "
        "[競技者名]||'/'||IFNULL([記録],'-')||'/'||IFNULL([備考],'-')||'/'||IFNULL([風],'-')||'/'||"
        "IFNULL([順位],'-') FROM [マスタ_フィールド] WHERE [試技順] = " +
        std::to_string(order));
  };
  EXPECT_EQ(field(1), "跳一/745/-/5/2");
  EXPECT_EQ(field(2), "跳二/-/記録なし/-/1");
}

TEST_F(CsvImportTest, ResultFileTwiceGivesTheSameRows) {
  AddMaster(1, {{101, "山田 太郎"}, {102, "別人"}});
  for (const char* e : {"100m", "4×100mR", "走幅跳"}) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID]) VALUES "
        "('一般男子', ?, 1, 1)",
        e);
  }
  ASSERT_TRUE(Import(kResultFile));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] = 102 AND [無効] = 1"),
            1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] = 101"), 1);
  const std::vector<std::string> once = Dump(false);
  ASSERT_TRUE(Import(kResultFile));
  EXPECT_EQ(Dump(false), once);
}

// A heat imported again in another order, over a status typed meanwhile: each row takes the
// place or the status the file gives its athlete, and no athlete takes another's status; the
// disqualified athlete keeps the place of his own row, which no output prints.
TEST_F(CsvImportTest, AResultRowTakesTheFilesStatusAndNeverAnotherAthletes) {
  const auto line = [](const char* place, int lane) {
    return std::string("一般男子,100m,決勝,1,") + place + "," + std::to_string(lane) + "," +
           std::to_string(100 + lane) + ",選手" + std::to_string(lane) + ",,,,,,10." +
           std::to_string(10 * lane) + ",";
  };
  ASSERT_TRUE(Import({line("1", 1), line("2", 2), line("3", 3), line("4", 4)}));
  const std::string id = Ev("100m", "ID");
  db_.Execute("UPDATE [マスタ_トラック記録] SET [失格棄権] = '失格' WHERE [種目ID] = " + id +
              " AND [レーン] = 3");
  ASSERT_TRUE(Import({line("1", 4), line("2", 3), line("3", 2), line("失格", 1)}));
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT(x, ' ') FROM (SELECT [レーン] || ':' ||"
                 " IFNULL([着順], '-') || IFNULL([失格棄権], '') AS x FROM [マスタ_トラック記録]"
                 " WHERE [種目ID] = " +
                 id + " ORDER BY [レーン])"),
            "1:1失格 2:3 3:2 4:1");
}

// A results file carries no finer time: a line over a row holding one (the photo-finish
// device's) keeps it beside the same time, as the meet's own file read back must, and clears it
// beside another time or none, so that no finer time disagrees with its time.
TEST_F(CsvImportTest, ALineLeavesNoFinerTimeDisagreeingWithItsTime) {
  const struct {
    const char* name;
    const char* place;
    const char* time;
    const char* after;  // time|finer|status
  } cases[] = {
      {"the same time", "1", "10.27", "1027|10261|N"},
      {"another time", "1", "10.30", "1030|N|N"},
      {"a status", "失格", "", "N|N|失格"},
      // A status beside the time it kept (a runner disqualified after the device's time).
      {"a status beside the same time", "失格", "10.27", "1027|10261|失格"},
      {"a status beside another time", "失格", "10.30", "1030|N|失格"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const auto line = [](const char* place, const char* time) {
      return std::string("一般男子,100m,決勝,1,") + place + ",2,102,選手2,,,,,," + time + ",";
    };
    ASSERT_TRUE(Import({line("1", "10.27")}));
    db_.Execute("UPDATE [マスタ_トラック記録] SET [記録詳細] = 10261 WHERE [レーン] = 2");
    ASSERT_TRUE(Import({line(c.place, c.time)}));
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(Text("SELECT IFNULL([記録], 'N') || '|' || IFNULL([記録詳細], 'N') || '|' ||"
                   " IFNULL([失格棄権], 'N') FROM [マスタ_トラック記録] WHERE [レーン] = 2"),
              c.after);
  }
}

// Six relay teams, or five long jumpers, placed by one file; 失格 typed for the third, whom the
// others then pass, as a typed save leaves them; a second file places them in another order.
// Each team and jumper takes the place the file gives it and the file's status, none: nobody
// keeps the one typed, nobody takes it over.
TEST_F(CsvImportTest, RelayAndFieldRowsTakeTheFilesStatusAndNeverAnotherAthletes) {
  for (const bool relay : {true, false}) {
    SCOPED_TRACE(relay ? "relay" : "field");
    Fresh();
    const auto file = [&](const std::vector<int>& places) {
      std::vector<std::string> lines;
      for (size_t i = 0; i < places.size(); ++i) {
        const std::string lane = std::to_string(i + 1);
        const std::string place = std::to_string(places[i]);
        lines.push_back(relay ? "一般男子,4×100mR,決勝,1," + place + "," + lane + ",,,,,チーム" +
                                    lane + ",,,40." + lane + "0,"
                              : "一般男子,走幅跳,決勝,1," + place + "," + lane + ",30" + lane +
                                    ",跳" + lane + ",,,,,,7." + lane + "0,");
      }
      return lines;
    };
    const char* table = relay ? "[マスタ_トラック記録]" : "[マスタ_フィールド]";
    const char* key = relay ? "[レーン]" : "[試技順]";
    const char* place = relay ? "[着順]" : "[順位]";
    ASSERT_TRUE(
        Import(file(relay ? std::vector<int>{3, 1, 5, 2, 6, 4} : std::vector<int>{3, 1, 5, 2, 4})));
    const std::string id = Ev(relay ? "4×100mR" : "走幅跳", "ID");
    const int64_t third = db_.QueryInt(std::string("SELECT [ID] FROM ") + table +
                                       " WHERE [種目ID] = " + id + " AND " + key + " = 1")
                              .value_or(0);
    db_.Execute(std::string("UPDATE ") + table + " SET [失格棄権] = '失格' WHERE [ID] = ?", third);
    if (relay) {
      ranking::FollowStatuses(db_, {third}, {});
    } else {
      Mod0110::FollowFieldStatuses(db_, {third}, {});
    }
    const std::vector<int> second =
        relay ? std::vector<int>{4, 1, 5, 2, 6, 3} : std::vector<int>{4, 1, 5, 2, 3};
    ASSERT_TRUE(Import(file(second)));
    EXPECT_EQ(Errors(), "");
    std::string got, want;
    Statement st = db_.Prepare(
        std::string("SELECT ") + key + ", " + place + ", IFNULL([失格棄権], '') FROM " + table +
        " WHERE [種目ID] = " + id + " AND " + key + " IS NOT NULL ORDER BY " + key);
    while (st.Step()) got += st.Text(0) + ":" + st.Text(1) + st.Text(2) + " ";
    for (size_t i = 0; i < second.size(); ++i)
      want += std::to_string(i + 1) + ":" + std::to_string(second[i]) + " ";
    EXPECT_EQ(got, want);
  }
}

TEST_F(CsvImportTest, DataHoseiCompletesRelayRows) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> staged;  // 部門名/種目名/ラウンド名/組/レーン per row
  } cases[] = {
      {{"一般男子,4×100mR,決勝,2,,4,,走者A,,,XYZ,,,,,", ",,,,,,,走者B,,,,,,,",
        ",,,,,,,走者C,,,,,,,"},
       {"一般男子/4×100mR/決勝/2/4", "一般男子/4×100mR/決勝/2/4", "一般男子/4×100mR/決勝/2/4"}},
      // A team row without a first runner passes its lane on all the same.
      {{"一般男子,4×100mR,,2,,4,,,,,XYZ,,,,", ",,,,,,,走者B,,,,,,,"},
       {"一般男子/4×100mR/-/2/4", "一般男子/4×100mR/-/2/4"}},
      // An individual row without a competitor does not.
      {{"一般男子,100m,決勝,2,,4,,,,,,,,10.50,", ",,,,,,,X,,,,,,,"},
       {"一般男子/100m/決勝/2/4", "一般男子/100m/決勝/2/-"}},
      // No heat and no lane: heat 1 and the position as lane.
      {{"一般女子,走幅跳,決勝,,,,,A,,,,,,,", "一般女子,走幅跳,決勝,,,,,B,,,,,,,",
        "一般女子,走幅跳,予選,,,,,C,,,,,,,"},
       {"一般女子/走幅跳/決勝/1/1", "一般女子/走幅跳/決勝/1/2", "一般女子/走幅跳/予選/1/1"}},
      // A first row without an event name is a row error and stays as it was.
      {{",,,,,,,孤立,,,,,,,", "一般男子,100m,決勝,1,1,,,X,,,,,,,"},
       {"-/-/-/-/-", "一般男子/100m/決勝/1/1"}},
  };
  for (const Case& c : cases) {
    Fresh();
    ASSERT_TRUE(Import(c.lines));
    const StagedRows& rows = imp_->staged();
    auto text = [&](size_t i, const char* col) {
      const std::string_view v = rows.Text(i, rows.Column(col));
      return v.empty() ? std::string("-") : std::string(v);
    };
    auto number = [&](size_t i, const char* col) {
      const std::optional<int64_t> v = rows.Int(i, rows.Column(col));
      return v ? std::to_string(*v) : std::string("-");
    };
    std::vector<std::string> staged;
    for (size_t i = 0; i < rows.size(); ++i) {
      staged.push_back(text(i, "部門名") + "/" + text(i, "種目名") + "/" + text(i, "ラウンド名") +
                       "/" + number(i, "組") + "/" + number(i, "レーン"));
    }
    EXPECT_EQ(staged, c.staged) << c.lines[0];
  }
  EXPECT_EQ(Errors(), "●行1 組またはレーンの値が不正です\r\n");
}

// A relay team whose first leg nobody runs keeps its runners on their legs; a runner line that
// still gets no place is named, not dropped unsaid.
TEST_F(CsvImportTest, ATeamWithoutAFirstRunnerKeepsItsRunners) {
  ASSERT_TRUE(
      Import({"一般男子,4×100mR,決勝,1,1,3,,,,,ＧＨＩ,,乙県,45.00,", ",,,,,,222,走者二,,2,,,,,",
              ",,,,,,223,走者三,,2,,,,,", ",,,,,,224,走者四,,1,,,,,",
              "一般男子,100m,決勝,1,,4,,,,,,,,10.50,", ",,,,,,105,迷子,,,,,,,"}));
  EXPECT_EQ(Errors(), "●行6 組またはレーンの値が不正です\r\n");
  EXPECT_EQ(Text("SELECT [チーム名]||'/'||IFNULL([ナンバー1],'-')||'/'||[ナンバー2]||'/'||"
                 "[ナンバー3]||'/'||[ナンバー4]||'/'||[走順2]||[走順3]||[走順4]||'/'||[競技者名4]"
                 " FROM [マスタ_Rエントリー] WHERE [組] = 1 AND [レーン] = 3"),
            "ＧＨＩ/-/222/223/224/234/走者四");
  EXPECT_EQ(Text("SELECT [着順]||'/'||[記録] FROM [マスタ_トラック記録] WHERE [種目ID] = " +
                 Ev("4×100mR", "ID") + " AND [レーン] = 3"),
            "1/4500");
}

// The overall ranking and the prefectural list of the results export are no rounds: passed over,
// runner lines and all, without a word. A round of that name with heats is a round.
TEST_F(CsvImportTest, OverallAndPrefecturalBlocksAreNoRounds) {
  ASSERT_TRUE(Import({
      "一般男子,100m,予選,1,1,1,101,甲,,,,,,11.00,",
      "一般男子,100m,予選,2,1,1,102,乙,,,,,,11.10,",
      "一般男子,100m,総合,,1,,101,甲,,,,,,11.00,",
      "一般男子,100m,総合,,2,,102,乙,,,,,,11.10,",
      "一般男子,100m,県出場,,1,,101,甲,,,,,,,",
      "一般男子,4×100mR,決勝,1,1,1,201,走者一,,,ＡＢＣ,,,45.00,",
      ",,,,,,202,走者二,,,,,,,",
      "一般男子,4×100mR,総合,,1,,201,走者一,,,ＡＢＣ,,,45.00,",
      ",,,,,,202,走者二,,,,,,,",
      "一般男子,4×100mR,県出場,,1,,,,,,ＡＢＣ,,,,",
      "一般女子,100m,総合,1,1,1,301,丙,,,,,,12.00,",
  }));
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [部門名] = '一般男子' AND"
                  " ('総合' IN ([ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2]) OR"
                  "  '県出場' IN ([ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2]))"),
            0);
  EXPECT_EQ(Text("SELECT [組数0]||'/'||[ラウンド呼称0] FROM [マスタ_実施競技] WHERE"
                 " [部門名] = '一般男子' AND [種目名] = '100m'"),
            "2/予選");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [記録] IS NOT NULL"), 4);
  EXPECT_EQ(Text("SELECT [ナンバー1]||'/'||[ナンバー2]||'/'||IFNULL([ナンバー3],'-') FROM"
                 " [マスタ_Rエントリー] WHERE [チーム名] = 'ＡＢＣ'"),
            "201/202/-");
  EXPECT_EQ(Text("SELECT [ラウンド呼称0] FROM [マスタ_実施競技] WHERE [部門名] = '一般女子'"),
            "総合");
}

// A file that gives nothing to take says so, shows the lines it refused, and changes nothing:
// no event, no counter.
TEST_F(CsvImportTest, AFileThatGivesNothingSaysSoAndChangesNothing) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    const char* refused;  // the data-check box, "" for none
  } cases[] = {
      {"empty", {}, ""},
      {"blank lines", {"", "   ", ""}, ""},
      {"every entry line refused",
       {"一般男子,男,100m,100,1,0,101,山田,,,,,,", "一般男子,男,走幅跳,,900,0,102,鈴木,,,,,,"},
       "●行1 組またはレーンの値が不正です\r\n●行2 試技順の値が不正です\r\n"},
      {"every result line refused",
       {"一般男子,100m,決勝,100,1,1,,A,,,,,,10.50,", "一般男子,100m,決勝,1,2,100,,B,,,,,,10.60,"},
       "●行2 組またはレーンの値が不正です\r\n●行1 組またはレーンの値が不正です\r\n"},
      {"three fields a line",
       {"一般男子,男,100m", "一般男子,男,走幅跳"},
       "●行1 組またはレーンの値が不正です\r\n●行2 試技順の値が不正です\r\n"},
  };
  const std::vector<std::string> before = Dump();
  for (const auto& c : cases) {
    prompter_.messages.clear();
    DataChecks checks;
    EXPECT_FALSE(Import(c.lines)) << c.what;
    EXPECT_EQ(Dump(), before) << c.what;
    ASSERT_EQ(prompter_.messages.size(), 1u) << c.what;
    EXPECT_EQ(prompter_.messages[0].text, kCsvNoLines) << c.what;
    EXPECT_EQ(prompter_.messages[0].title, kCsvImportCaption) << c.what;
    EXPECT_EQ(checks.shown,
              *c.refused ? std::vector<std::string>{c.refused} : std::vector<std::string>{})
        << c.what;
  }
}

// The first line tells an entry file from a results file. A results file whose first line is
// blank would be read as an entry file, its round names taken for events: nothing is read, and
// the box says why and what to do. An entry file that begins with a blank line is one.
TEST_F(CsvImportTest, AResultsFileWhoseFirstLineIsBlankIsReadAsNothingAndSaysWhy) {
  const std::vector<std::string> before = Dump();
  for (const char* first : {"", " ", ",,,"}) {
    prompter_.messages.clear();
    DataChecks checks;
    EXPECT_FALSE(Import({first, "一般男子,100m,決勝,1,1,4,101,山田 太郎,,,,,,10.50,+1.2,,,",
                         "一般男子,100m,決勝,1,2,5,102,鈴木 次郎,,,,,,10.60,+1.2,,,"}))
        << "[" << first << "]";
    EXPECT_EQ(Dump(), before);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, kCsvBlankFirstLine);
    EXPECT_EQ(prompter_.messages[0].title, kCsvImportCaption);
    EXPECT_TRUE(checks.shown.empty());
  }
  prompter_.messages.clear();
  EXPECT_TRUE(Import({"", "一般男子,男,100m,1,4,0,101,山田 太郎,,,,,,"}));
  EXPECT_TRUE(prompter_.messages.empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [ナンバー] = 101"), 1);
}

TEST_F(CsvImportTest, FourthRoundGivesRowErrors) {
  std::vector<std::string> lines;
  for (const char* r : {"一次", "二次", "三次", "四次"}) {
    lines.push_back(std::string("一般男子,100m,") + r + ",1,1,1,,X,,,,,,11.00,");
  }
  ASSERT_TRUE(Import(lines));
  EXPECT_EQ(Errors(), "●行4 ラウンドの値が不正です\r\n");
  EXPECT_EQ(Ev("100m", "ラウンド呼称2"), "三次");
}

TEST_F(CsvImportTest, ARefusedLineNeitherSizesNorCreatesAnEvent) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string errors;
    std::string event;  // its 組数, レーン数 of the round the file fills, and slot count
    std::string sized;
    const char* absent;  // an event that only refused lines name
  } cases[] = {
      {"entry heat 100",
       {"一般男子,男,100m,1,1,0,101,山田,,,,,,", "一般男子,男,100m,1,2,0,102,鈴木,,,,,,",
        "一般男子,男,100m,100,1,0,103,田中,,,,,,", "一般男子,男,200m,100,1,0,104,佐藤,,,,,,"},
       "●行3 組またはレーンの値が不正です\r\n●行4 組またはレーンの値が不正です\r\n",
       "100m",
       "1/2/2",
       "200m"},
      {"entry lane 100 and a bib that is no number",
       {"一般男子,男,100m,1,1,0,101,山田,,,,,,", "一般男子,男,100m,1,100,0,102,鈴木,,,,,,",
        "一般男子,男,100m,2,2,0,1O3,田中,,,,,,"},
       "●行2 組またはレーンの値が不正です\r\n●行3 ナンバーの値が不正です\r\n",
       "100m",
       "1/1/1",
       nullptr},
      {"entry trial order 900",
       {"一般男子,男,走幅跳,,2,0,301,跳一,,,,,,", "一般男子,男,走幅跳,,900,0,302,跳二,,,,,,"},
       "●行2 試技順の値が不正です\r\n",
       "走幅跳",
       "1/2/2",
       nullptr},
      {"result heat 100",
       {"一般男子,100m,決勝,1,1,1,,A,,,,,,10.50,", "一般男子,100m,決勝,100,2,2,,B,,,,,,10.60,",
        "一般男子,200m,決勝,100,1,1,,C,,,,,,21.00,"},
       "●行2 組またはレーンの値が不正です\r\n●行3 組またはレーンの値が不正です\r\n",
       "100m",
       "1/1/1",
       "200m"},
  };
  for (const Case& c : cases) {
    Fresh();
    ASSERT_TRUE(Import(c.lines)) << c.what;
    EXPECT_EQ(Errors(), c.errors) << c.what;
    const std::string id = Ev(c.event, "ID");
    const int round = Count("SELECT [組数0] FROM [マスタ_実施競技] WHERE [ID] = " + id) > 0 ? 0 : 2;
    const std::string r = std::to_string(round);
    const bool field = c.event == std::string("走幅跳");
    const std::string slots =
        field ? "SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = " + id
              : "SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = " + id +
                    " AND [ラウンド] = " + r;
    EXPECT_EQ(Ev(c.event, "組数" + r) + "/" + Ev(c.event, "レーン数" + r) + "/" +
                  std::to_string(Count(slots)),
              c.sized)
        << c.what;
    if (c.absent) {
      EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [種目名] = '") +
                      c.absent + "'"),
                0)
          << c.what;
    }
    // The photo-finish status has one character per heat of the events that exist.
    EXPECT_EQ(Count("SELECT MAX(LENGTH([状況])) FROM [マスタ_写真判定状況]") <= 1, true) << c.what;
  }
}

TEST_F(CsvImportTest, AFieldWithAControlCharacterRefusesItsLine) {
  using namespace std::string_literals;
  struct Case {
    std::string line;  // line 2 of the file
    bool result_file;
  } cases[] = {
      {"一般男子,男,100m\0x,1,2,0,102,鈴木,,,,,,"s, false},
      {"一般男子,男,100m,1,2,0,102,鈴\t木,,,,,,", false},
      {"一般男子,男,100m,1,2,0,102,鈴木,,,ABC\x7f,,,", false},
      {"一般男子,100m\x1b,決勝,1,2,2,,B,,,,,,10.60,", true},
      {"一般男子,100m,決勝,1,2,2,,B,,,,,,10.60,+1.0\x01", true},
  };
  for (const Case& c : cases) {
    Fresh();
    const std::string first = c.result_file ? "一般男子,100m,決勝,1,1,1,,A,,,,,,10.50,"
                                            : "一般男子,男,100m,1,1,0,101,山田,,,,,,";
    ASSERT_TRUE(Import({first, c.line})) << c.line;
    EXPECT_EQ(Errors(), "●行2 制御文字を含む値があります\r\n") << c.line;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_実施競技]"), 1) << c.line;
    for (const std::string& row : Dump()) {
      for (char ch : row) {
        ASSERT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << row;
      }
    }
  }
}

// A file that is no Shift-JIS text is refused in a plain message (no error box to retry the same
// bytes), naming why, and nothing is changed.
TEST_F(CsvImportTest, AFileThatIsNoShiftJisIsRefusedInAPlainMessage) {
  std::string utf8;
  for (const std::string& line : kEntryFile) utf8 += line + "\r\n";
  const struct {
    const char* what;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"UTF-8", utf8, kUtf8FileError},
      {"a byte order mark", "\xEF\xBB\xBF" + test::Sjis(kEntryFile), kUtf8FileError},
      {"a line too long",
       test::Sjis({"一般男子,男,100m,1,1,0,101,山田,,,,,,",
                   "一般男子,男,100m,1,2,0,102," + std::string(kMaxLineBytes, ',')}),
       "2行目が長すぎます"},
  };
  const std::vector<std::string> before = Dump();
  for (const auto& c : cases) {
    prompter_.messages.clear();
    imp_ = std::make_unique<CsvImport>(db_);
    EXPECT_FALSE(imp_->Data_Import(c.bytes)) << c.what;
    EXPECT_EQ(Dump(), before) << c.what;
    ASSERT_EQ(prompter_.messages.size(), 1u) << c.what;
    const std::string& text = prompter_.messages[0].text;
    EXPECT_EQ(text.rfind(c.why, 0), 0u) << text;
    EXPECT_NE(text.find(kCsvImportStopped), std::string::npos) << text;
    EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical) << c.what;
    EXPECT_EQ(Errors(), "") << c.what;
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(CsvImportTest, AFileReadLineByLineImportsAsItsBytes) {
  const std::filesystem::path file = dir_.path() / "entries.csv";
  std::ofstream(file, std::ios::binary) << test::Sjis(kEntryFile);
  imp_ = std::make_unique<CsvImport>(db_);
  ASSERT_TRUE(imp_->Data_ImportFile(file));
  const std::vector<std::string> from_file = Dump(false);
  const std::string errors = Errors();
  Fresh();
  ASSERT_TRUE(Import(kEntryFile));
  EXPECT_EQ(Dump(false), from_file);
  EXPECT_EQ(Errors(), errors);
}

TEST_F(CsvImportTest, AllOrNothingAndProgress) {
  prompter_.ExpectErrorBoxes();
  const std::vector<std::string> before = Dump();
  db_.ExecScript(
      "CREATE TEMP TRIGGER fail_last BEFORE UPDATE OF [競技者名] ON [マスタ_フィールド]"
      " WHEN NEW.[競技者名] = '跳二' BEGIN SELECT RAISE(ABORT, 'injected'); END;");
  EXPECT_FALSE(Import(kEntryFile));  // the error box is answered with "leave"
  EXPECT_EQ(Dump(), before);
  db_.ExecScript("DROP TRIGGER fail_last");

  test::ProgressRecorder progress;
  ImportHooks hooks;
  hooks.progress = &progress.panel;
  Database other(dir_.path() / "meet.qrl");
  int64_t seen = -1;
  hooks.before_commit = [&] {
    seen = other.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]").value_or(-1);
  };
  ASSERT_TRUE(Import(kEntryFile, hooks, "\r"));
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(other.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]"), 3);
  // 0, 20, 40, 60, then 60 + 40 x done/7 for the seven rows, halves to even.
  EXPECT_EQ(progress.values, (std::vector<int>{20, 40, 60, 66, 71, 77, 83, 89, 94, 100}));
}

// An entry file over rounds that hold results: the 200m final typed and placed, three long
// jumpers measured. The operator is asked first, naming what would be written over; No changes
// nothing, Yes takes the file with the results of the slots it empties (the whole round) or
// writes over (the trial orders it names), so that no result stays beside whoever the file puts
// there. Typed into meanwhile by another user, the question comes again.
TEST_F(CsvImportTest, AnEntryFileOverResultsAsksFirstAndTakesTheirResultsWithThem) {
  std::vector<std::string> entries;
  for (int lane = 1; lane <= 8; ++lane) {
    entries.push_back("一般男子,男,200m,1," + std::to_string(lane) + ",0," +
                      std::to_string(100 + lane) + ",選手" + std::to_string(lane) + ",,,,,,");
  }
  for (int order = 1; order <= 3; ++order) {
    entries.push_back("一般男子,男,走幅跳,," + std::to_string(order) + ",0," +
                      std::to_string(200 + order) + ",跳" + std::to_string(order) + ",,,,,,");
  }
  const std::vector<std::string> late = {"一般男子,男,200m,1,3,0,301,遅延 登録,,,,,,",
                                         "一般男子,男,走幅跳,,2,0,302,遅延 跳,,,,,,"};
  const std::string question =
      "すでにエントリーと記録（9件）が入力されていますが、エントリーを上書きし、記録を消去しますか"
      "？"
      "\r一般男子 200m 決勝：エントリーと記録（8件）\r一般男子 走幅跳：エントリーと記録（1件）";
  const std::string again =
      "前回の確認の後に、上書きされるエントリーや記録へさらに入力されました。\r" + question;
  const auto typed = [&](Database& db) {
    db.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [記録] = 2000 + [画面表示順],"
        " [着順] = [画面表示順] WHERE [ラウンド] = 2");
    db.Execute("UPDATE [マスタ_トラック記録] SET [失格棄権] = '失格' WHERE [画面表示順] = 5");
    db.Execute("UPDATE [マスタ_トラック風] SET [風] = 12");
    db.Execute(
        "UPDATE [マスタ_フィールド] SET [記録] = 700 + [試技順], [順位] = 4 - [試技順]"
        " WHERE [試技順] <> 3");
  };
  const struct {
    const char* what;
    std::vector<MsgAnswer> answers;
    bool another_types;  // into the trial order the file names, while the question is open
    std::vector<std::string> questions;
    bool taken;
  } cases[] = {
      {"No", {MsgAnswer::kNo}, false, {question}, false},
      {"Yes", {MsgAnswer::kYes}, false, {question}, true},
      {"typed into meanwhile, then No",
       {MsgAnswer::kYes, MsgAnswer::kNo},
       true,
       {question, again},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    ASSERT_TRUE(Import(entries));
    db_.Execute("UPDATE [マスタ_実施競技] SET [ラウンド呼称2] = '決勝'");
    typed(db_);
    Database other(file());
    prompter_.messages.clear();
    prompter_.message_answers.assign(c.answers.begin(), c.answers.end());
    prompter_.on_message = [&](const test::ScriptedPrompter::Shown&) {
      if (c.another_types && prompter_.messages.size() == 1) {
        other.Execute("UPDATE [マスタ_フィールド] SET [記録] = 690 WHERE [試技順] = 2");
      }
    };
    std::vector<std::string> before = Dump();
    EXPECT_EQ(Import(late), c.taken);
    prompter_.on_message = nullptr;
    std::vector<std::string> shown;
    for (const auto& m : prompter_.messages) shown.push_back(m.text);
    EXPECT_EQ(shown, c.questions);
    if (!c.taken) {
      if (c.another_types)
        other.Execute("UPDATE [マスタ_フィールド] SET [記録] = 702 WHERE [試技順] = 2");
      EXPECT_EQ(Dump(), before);
      continue;
    }
    EXPECT_EQ(Errors(), "");
    // The round holds 301 alone, and no result: no place, time, status, lane or wind.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT([レーン] || ':' || [ナンバー]) FROM [マスタ_エントリー]"
                   " WHERE [ラウンド] = 2 AND [ナンバー] IS NOT NULL"),
              "3:301");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [ラウンド] = 2 AND ([レーン]"
                    " IS NOT NULL OR [記録] IS NOT NULL OR [失格棄権] IS NOT NULL"
                    " OR [着順] <> [画面表示順])"),
              0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_トラック風] WHERE [風] IS NOT NULL"), 0);
    // The trial order the file names holds its entrant without the mark of another; the others
    // keep theirs, placed again without the result that went (2nd).
    EXPECT_EQ(Text("SELECT GROUP_CONCAT([試技順] || ':' || [ナンバー] || ':' || IFNULL([記録], '-')"
                   " || ':' || IFNULL([順位], '-'), ' ') FROM (SELECT * FROM [マスタ_フィールド]"
                   " ORDER BY [試技順])"),
              "1:201:701:1 2:302:-:- 3:203:-:-");
  }
}

// A long jump received and recorded, its jumpers replaced by an entry file (Yes): its marks go
// with its results, as those of a 200m final do under the same file, so the quick-results page
// lists both as not begun instead of complete with an empty list; the entries-done mark stays.
TEST_F(CsvImportTest, AnEntryFileThatReplacesTheJumpersTakesTheRecordedMarkWithTheirMarks) {
  const auto lines = [](int first_bib) {
    std::vector<std::string> lines;
    for (int lane = 1; lane <= 8; ++lane) {
      lines.push_back("一般女子,女,200m,1," + std::to_string(lane) + ",0," +
                      std::to_string(first_bib + lane) + ",走者,,,,,,");
    }
    for (int order = 1; order <= 3; ++order) {
      lines.push_back("一般女子,女,走幅跳,," + std::to_string(order) + ",0," +
                      std::to_string(first_bib + 50 + order) + ",跳者,,,,,,");
    }
    return lines;
  };
  ASSERT_TRUE(Import(lines(100)));
  db_.Execute("UPDATE [マスタ_実施競技] SET [ラウンド呼称2] = '決勝', [開始時刻2] = '10:00'");
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [記録] = 2500 + [画面表示順],"
      " [着順] = [画面表示順]");
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '7'");
  db_.Execute("UPDATE [マスタ_フィールド] SET [記録] = 500 + [試技順], [順位] = 4 - [試技順]");
  db_.Execute("UPDATE [マスタ_実施競技] SET [記録済状況] = '6' WHERE [種目名] = '走幅跳'");
  // The status cell of each event's line in the page's time table.
  const auto shown = [&] {
    Frm6120::Writer w(db_, Frm6120::QuickResultsParams("", nullptr));
    std::string bytes;
    EXPECT_TRUE(w.WritePage(bytes));
    const std::string page = cp932::Decode(bytes);
    std::string cells;
    for (const char* event : {"２００ｍ決勝", "走幅跳決勝"}) {
      const size_t at = page.find(std::string(event) + "</A></td>");
      if (at == std::string::npos) return page;
      const size_t cell = page.find("'>", at + std::strlen(event) + 9);
      cells += std::string(event) + ":" +
               page.substr(cell + 2, page.find("</td>", cell) - cell - 2) + " ";
    }
    return cells;
  };
  ASSERT_EQ(shown(), "２００ｍ決勝:完了 走幅跳決勝:完了 ");
  prompter_.message_answers = {MsgAnswer::kYes};
  ASSERT_TRUE(Import(lines(300)));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [記録] IS NOT NULL"), 0);
  EXPECT_EQ(Text("SELECT [記録済状況] FROM [マスタ_実施競技] WHERE [種目名] = '走幅跳'"), "4");
  EXPECT_EQ(shown(), "２００ｍ決勝:未入力 走幅跳決勝:未入力 ");
}

// An event of the meet without a kind is read by its name: "100M" reads as a field event, whose
// trial orders the file fills and whose individual slots are emptied. A final held there with its
// entrant and his time is named in the question; No changes nothing, Yes takes the time with him.
TEST_F(CsvImportTest, AnEventWithoutAKindReadAsAFieldEventAsksBeforeItsFinalGoes) {
  for (const MsgAnswer answer : {MsgAnswer::kNo, MsgAnswer::kYes}) {
    SCOPED_TRACE(answer == MsgAnswer::kYes ? "Yes" : "No");
    Fresh();
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID], [組数2],"
        " [レーン数2]) VALUES ('一般男子', '100M', 1, 0, 1, 8)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, 1, 2, 0, 1, 8));
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 101, [競技者名] = '甲' WHERE [レーン] = 1");
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = 1, [記録] = 1050 WHERE [画面表示順] = 1");
    const std::vector<std::string> before = Dump();
    prompter_.messages.clear();
    prompter_.message_answers = {answer};
    EXPECT_EQ(Import({"一般男子,男,100M,,3,0,301,新,,,,,,"}), answer == MsgAnswer::kYes);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text,
              "すでにエントリーと記録（1件）が入力されていますが、エントリーを上書きし、記録を消去"
              "しますか？\r一般男子 100M：エントリーと記録（1件）");
    if (answer == MsgAnswer::kNo) {
      EXPECT_EQ(Dump(), before);
      continue;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [記録] IS NOT NULL"
                    " OR [レーン] IS NOT NULL"),
              0);
    EXPECT_EQ(Text("SELECT [試技順] || ':' || [ナンバー] FROM [マスタ_フィールド]"
                   " WHERE [ナンバー] IS NOT NULL"),
              "3:301");
  }
}

// Another user changes the event while the question is open (the 200m run without wind): the
// file fills it as it stands then, and the other user's setting stays.
TEST_F(CsvImportTest, AnEventChangedWhileTheQuestionIsOpenIsFilledAsItStands) {
  std::vector<std::string> entries;
  for (int lane = 1; lane <= 8; ++lane) {
    entries.push_back("一般男子,男,200m,1," + std::to_string(lane) + ",0," +
                      std::to_string(100 + lane) + ",選手" + std::to_string(lane) + ",,,,,,");
  }
  ASSERT_TRUE(Import(entries));
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [記録] = 2000 + [画面表示順]");
  Database other(file());
  prompter_.messages.clear();
  prompter_.message_answers = {MsgAnswer::kYes};
  prompter_.on_message = [&](const test::ScriptedPrompter::Shown&) {
    other.Execute("UPDATE [マスタ_実施競技] SET [風計測] = 0");
  };
  EXPECT_TRUE(Import({"一般男子,男,200m,1,3,0,301,遅延 登録,,,,,,"}));
  prompter_.on_message = nullptr;
  EXPECT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Ev("200m", "種目種類") + Ev("200m", "風計測") + Ev("200m", "タイム表示"), "000");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT([レーン] || ':' || [ナンバー]) FROM [マスタ_エントリー]"
                 " WHERE [ナンバー] IS NOT NULL"),
            "3:301");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [記録] IS NOT NULL"), 0);
}

// Two entry lines for one individual slot or one trial order: the later is refused, naming the
// earlier, and nothing of it is written (no entry, no competitor); a relay team's lines share
// their slot. An event spelt in other letters (100M) is the same event.
TEST_F(CsvImportTest, TwoEntryLinesForOneSlotRefuseTheLater) {
  AddMaster(1, {});
  const std::vector<std::string> lines = {
      "一般男子,男,100m,1,1,0,109,先 一,,,,,,",
      "一般男子,男,100m,1,2,0,111,隣 二,,,,,,",
      "一般男子,男,100m,1,1,0,110,後 三,,,,,,",
      "一般男子,男,走幅跳,,1,0,209,先 跳,,,,,,",
      "一般男子,男,走幅跳,,1,0,210,後 跳,,,,,,",
      "一般男子,男,4×100mR,1,3,0,301,走者A,,,XYZ高,,,",
      "一般男子,男,4×100mR,1,3,0,302,走者B,,,XYZ高,,,",
      "一般男子,男,100M,1,2,0,112,別 四,,,,,,",
  };
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID]) VALUES "
      "('一般男子', '100m', 1, 1), ('一般男子', '走幅跳', 2, 1)");
  ASSERT_TRUE(Import(lines));
  EXPECT_EQ(Errors(),
            "●行3 組1レーン1が行1と重複しています\r\n●行8 組1レーン2が行2と重複しています\r\n"
            "●行5 試技順1が行4と重複しています\r\n");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT([レーン] || ':' || [ナンバー]) FROM [マスタ_エントリー]"
                 " WHERE [ナンバー] IS NOT NULL"),
            "1:109,2:111");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT([試技順] || ':' || [ナンバー]) FROM [マスタ_フィールド]"),
            "1:209");
  EXPECT_EQ(
      Text("SELECT [ナンバー1] || ',' || [ナンバー2] FROM [マスタ_Rエントリー] WHERE [レーン] = 3"),
      "301,302");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] IN (110, 210, 112)"),
            0);
}

// One entrant on two lines of a heat or of a field event, by bib or, without one, by name: the
// later line is refused, naming the earlier, and writes nothing; nobody is entered twice and the
// slot the later line named stays empty. A field event that holds him already keeps him where he
// stands: the line naming him there is kept, whichever comes first.
TEST_F(CsvImportTest, AnEntrantOnTwoLinesIsEnteredOnce) {
  AddMaster(1, {});
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID]) VALUES "
      "('一般男子', '走高跳', 3, 1)");
  const int64_t high = db_.LastInsertId();
  db_.Execute(
      "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名]) VALUES"
      " (?, 2, 301, '高 一'), (?, 4, NULL, 'ﾅﾏｴ 三')",
      high, high);
  prompter_.message_answers = {MsgAnswer::kYes};  // the entry of 走高跳 written over
  ASSERT_TRUE(Import({
      "一般男子,男,100m,1,1,0,101,甲 一,,,,,,",
      "一般男子,男,100m,1,2,0,102,乙 二,,,,,,",
      "一般男子,男,100m,1,3,0,１０１,甲 一,,,,,,",
      "一般男子,男,走幅跳,,1,0,201,跳 一,,,,,,",
      "一般男子,男,走幅跳,,2,0,202,跳 二,,,,,,",
      "一般男子,男,走幅跳,,3,0,201,跳 一,,,,,,",
      "一般男子,男,200m,1,1,0,,名 無,,,,,,",
      "一般男子,男,200m,1,2,0,,名　無,,,,,,",
      "一般男子,男,走高跳,,1,0,301,高 一,,,,,,",
      "一般男子,男,走高跳,,2,0,301,高 一,,,,,,",
      "一般男子,男,走高跳,,3,0,,ナマエ 三,,,,,,",
      "一般男子,男,走高跳,,4,0,,ナマエ 三,,,,,,",
  }));
  EXPECT_EQ(Errors(),
            "●行3 ナンバー101が行1と重複しています\r\n"
            "●行8 「名　無」が行7と重複しています\r\n"
            "●行6 ナンバー201が行4と重複しています\r\n"
            "●行9 ナンバー301が行10と重複しています\r\n"
            "●行11 「ナマエ 三」が行12と重複しています\r\n");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT(x, ' ') FROM (SELECT e.[種目名] || ':' || s.[レーン] || ':'"
                 " || IFNULL(s.[ナンバー], s.[競技者名]) AS x FROM [マスタ_エントリー] AS s JOIN"
                 " [マスタ_実施競技] AS e ON e.[ID] = s.[種目ID] WHERE s.[競技者名] IS NOT NULL"
                 " ORDER BY e.[種目名], s.[レーン])"),
            "100m:1:101 100m:2:102 200m:1:名 無");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT(x, ' ') FROM (SELECT e.[種目名] || ':' || f.[試技順] || ':'"
                 " || f.[ナンバー] AS x FROM [マスタ_フィールド] AS f JOIN [マスタ_実施競技] AS e"
                 " ON e.[ID] = f.[種目ID] WHERE f.[ナンバー] IS NOT NULL"
                 " ORDER BY f.[ナンバー])"),
            "走幅跳:1:201 走幅跳:2:202 走高跳:2:301");
  // Held by his name alone, written in the other width: the line of his own trial order stays.
  EXPECT_EQ(Text("SELECT GROUP_CONCAT([試技順]) FROM [マスタ_フィールド] WHERE [種目ID] = " +
                 std::to_string(high) + " AND [ナンバー] IS NULL AND [競技者名] IS NOT NULL"),
            "4");
}

// A line of a heat's lane or of a trial order that names nobody, as the program's own start list
// writes an empty slot, leaves the slot empty: nobody there is outside the master, whether the
// event has a master or not, and whether the slot held an entrant before or was empty already.
TEST_F(CsvImportTest, ALineNamingNobodyLeavesItsSlotEmptyAndInsideTheMaster) {
  for (const bool master : {false, true}) {
    SCOPED_TRACE(master ? "with a master" : "without a master");
    db_.Execute("DELETE FROM [マスタ_エントリー]");
    db_.Execute("DELETE FROM [マスタ_フィールド]");
    db_.Execute("DELETE FROM [マスタ_実施競技]");
    if (master) {
      AddMaster(1, {{101, "甲 一"}});
      db_.Execute(
          "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID]) VALUES "
          "('一般男子', '100m', 1, 1), ('一般男子', '走幅跳', 2, 1)");
    }
    const auto file = [](const std::string& second_lane, const std::string& second_jumper) {
      return std::vector<std::string>{
          "一般男子,男,100m,1,1,0,101,甲 一,,,,,,",
          "一般男子,男,100m,1,2,0," + second_lane + ",,,,,,",
          "一般男子,男,100m,1,3,0,,,,,,,,",
          "一般男子,男,走幅跳,,1,0,201,跳 一,,,,,,",
          "一般男子,男,走幅跳,,2,0," + second_jumper + ",,,,,,",
          "一般男子,男,走幅跳,,3,0,,,,,,,,",
      };
    };
    ASSERT_TRUE(Import(file("102,乙 二", "202,跳 二")));
    // Read again with the two who stood second withdrawn: their slots are written empty.
    prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
    ASSERT_TRUE(Import(file(",", ",")));
    EXPECT_EQ(Errors(), "");
    for (const char* table : {"マスタ_エントリー", "マスタ_フィールド"}) {
      EXPECT_EQ(Text(std::string("SELECT IFNULL(GROUP_CONCAT(IFNULL([ナンバー], '-') || ':' ||"
                                 " [マスタ外], ' '), '') FROM (SELECT * FROM [") +
                     table + "] WHERE [競技者名] IS NULL ORDER BY [ID])"),
                "-:0 -:0")
          << table;
    }
  }
}

// Two result lines for one heat and lane, one relay lane or one trial order: the later is
// refused, naming the earlier, runner lines and all, and nothing of it is written: the earlier
// athlete keeps his slot, his result and his place alone.
TEST_F(CsvImportTest, TwoResultLinesForOneSlotRefuseTheLater) {
  AddMaster(1, {});
  ASSERT_TRUE(Import({
      "一般男子,100m,予選,1,1,3,101,甲,,,,,,10.85,",
      "一般男子,100m,予選,1,2,3,102,乙,,,,,,10.95,",
      "一般男子,100m,予選,1,3,4,103,丙,,,,,,11.05,",
      "一般男子,100m,予選,2,1,3,104,丁,,,,,,10.99,",
      "一般男子,4×100mR,決勝,1,1,2,201,走者A,,,ＡＢＣ,,,40.10,",
      ",,,,,,202,走者B,,,,,,,",
      "一般男子,4×100mR,決勝,1,2,2,301,走者X,,,ＸＹＺ,,,40.20,",
      ",,,,,,302,走者Y,,,,,,,",
      "一般男子,走幅跳,決勝,1,1,1,401,跳甲,,,,,,7.10,",
      "一般男子,走幅跳,決勝,1,2,1,402,跳乙,,,,,,7.00,",
  }));
  EXPECT_EQ(Errors(),
            "●行2 組1レーン3が行1と重複しています\r\n"
            "●行7 組1レーン2が行5と重複しています\r\n"
            "●行8 組1レーン2が行5と重複しています\r\n"
            "●行10 試技順1が行9と重複しています\r\n");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT(x, ' ') FROM (SELECT r.[組] || ':' || r.[レーン] || ':' ||"
                 " e.[ナンバー] || ':' || r.[着順] || ':' || r.[記録] AS x"
                 " FROM [マスタ_トラック記録] AS r JOIN [マスタ_エントリー] AS e USING ([種目ID],"
                 " [ラウンド], [組], [レーン]) ORDER BY r.[組], r.[レーン])"),
            "1:3:101:1:1085 1:4:103:3:1105 2:3:104:1:1099");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [記録] IN (1095, 4020)"), 0);
  EXPECT_EQ(Text("SELECT [チーム名] || ':' || [ナンバー1] || ':' || IFNULL([ナンバー3], '-') || ':'"
                 " || r.[着順] || ':' || r.[記録] FROM [マスタ_Rエントリー] AS e JOIN"
                 " [マスタ_トラック記録] AS r USING ([種目ID], [ラウンド], [組], [レーン])"
                 " WHERE e.[レーン] = 2"),
            "ＡＢＣ:201:-:1:4010");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT([試技順] || ':' || [ナンバー] || ':' || [記録] || ':' ||"
                 " [順位]) FROM [マスタ_フィールド] WHERE [ナンバー] IS NOT NULL"),
            "1:401:710:1");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] IN (102, 301, 402)"),
            0);
}

// A results file that puts a jumper in another trial order while no line names the one he holds
// would leave him twice and the jumper of that order gone: the line is refused, naming his order.
// A file that moves both (a swap) is taken.
TEST_F(CsvImportTest, AJumperMovedWhileHisOwnOrderStaysIsRefused) {
  AddMaster(1, {});
  const struct {
    const char* what;
    bool taken;  // a file whose every line is refused is not
    std::vector<std::string> lines;
    const char* errors;
    const char* stored;
  } cases[] = {
      {"moved alone",
       false,
       {"一般男子,走幅跳,決勝,1,1,1,403,跳丙,,,,,,7.20,"},
       "●行1 ナンバー403が試技順3と重複しています\r\n",
       "1:401:710,2:402:700,3:403:690"},
      {"swapped",
       true,
       {"一般男子,走幅跳,決勝,1,1,1,403,跳丙,,,,,,7.20,",
        "一般男子,走幅跳,決勝,1,2,3,401,跳甲,,,,,,7.10,"},
       "",
       "1:403:720,2:402:700,3:401:710"},
      {"a move into the order a refused move left",
       false,
       {"一般男子,走幅跳,決勝,1,1,1,403,跳丙,,,,,,7.20,",
        "一般男子,走幅跳,決勝,1,2,2,401,跳甲,,,,,,7.10,"},
       "●行1 ナンバー403が試技順3と重複しています\r\n●行2 ナンバー401が試技順1と重複しています\r\n",
       "1:401:710,2:402:700,3:403:690"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(ThreeJumpers());
    EXPECT_EQ(Import(c.lines), c.taken);
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(r, ',') FROM (SELECT [試技順] || ':' || [ナンバー] || ':'"
                   " || [記録] AS r FROM [マスタ_フィールド] WHERE [ナンバー] IS NOT NULL"
                   " ORDER BY [試技順])"),
              c.stored);
  }
}

// An entry file read again over a long jump with results, without one of its jumpers, after はい
// to the question: the jumpers it names lose their marks, the one it leaves out keeps his, and the
// places left run from 1 (he was 2nd behind a jumper whose mark went).
TEST_F(CsvImportTest, AnEntryFileReadAgainOverFieldResultsLeavesPlacesFromOne) {
  AddMaster(1, {});
  const struct {
    const char* what;
    std::vector<std::string> lines;
    const char* stored;  // trial order:bib:mark:place
  } cases[] = {
      {"the 2nd left out",
       {"一般男子,男,走幅跳,1,1,0,401,跳甲,,,,,,", "一般男子,男,走幅跳,1,3,0,403,跳丙,,,,,,"},
       "1:401:-:-,2:402:700:1,3:403:-:-"},
      {"the 1st and 2nd left out",
       {"一般男子,男,走幅跳,1,3,0,403,跳丙,,,,,,"},
       "1:401:710:1,2:402:700:2,3:403:-:-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(ThreeJumpers());
    prompter_.message_answers = {MsgAnswer::kYes};
    ASSERT_TRUE(Import(c.lines));
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(r, ',') FROM (SELECT [試技順] || ':' || [ナンバー] || ':'"
                   " || IFNULL([記録], '-') || ':' || IFNULL([順位], '-') AS r FROM"
                   " [マスタ_フィールド] WHERE [ナンバー] IS NOT NULL ORDER BY [試技順])"),
              c.stored);
  }
}

// A race whose name does not tell the road, kept in road form, is a road race by its times
// (whole seconds after the minutes), and a road race has one heat of runners: a second round
// the file names for it is that heat too, and a line for a position a line of it took is refused.
TEST_F(CsvImportTest, ARoadRaceIsKnownByItsTimesAndHasOneHeat) {
  ASSERT_TRUE(Import({
      "一般男子,クロスカントリー,決勝,1,1,1,101,甲,,,,,,59分59秒,",
      "一般男子,クロスカントリー,決勝,1,2,2,102,乙,,,,,,1時間00分00秒,",
      "一般男子,クロスカントリー,予選,1,1,1,103,丙,,,,,,1時間05分00秒,",
  }));
  EXPECT_EQ(Errors(), "●行3 組1レーン1が行1と重複しています\r\n");
  EXPECT_EQ(Ev("クロスカントリー", "種目種類") + "/" + Ev("クロスカントリー", "タイム表示"), "0/3");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT([レーン] || ':' || [記録], ' ') FROM (SELECT * FROM"
                 " [マスタ_トラック記録] WHERE [記録] IS NOT NULL ORDER BY [レーン])"),
            "1:5959 2:10000");
}

// A file that spells an event of the meet in other letters (100M for its 100m) fills it as the
// meet holds it, entry and result files alike: a track event of heats and lanes that keeps its
// wind flag, not a field event of trial orders whose second heat's lane 3 clashes with the
// first's.
TEST_F(CsvImportTest, AFileSpellingAnEventInOtherLettersFillsItAsTheMeetHoldsIt) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
  } cases[] = {
      {"entry", {"一般男子,男,100M,1,3,0,101,甲,,,,,,", "一般男子,男,100M,2,3,0,104,丁,,,,,,"}},
      {"results",
       {"一般男子,100M,予選,1,1,3,101,甲,,,,,,10.85,",
        "一般男子,100M,予選,2,1,3,104,丁,,,,,,10.99,"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    // The meet's 100m, run without wind measured.
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID], [種目種類],"
        " [風計測], [タイム表示]) VALUES ('一般男子', '100m', 1, 0, 0, 0, 0)");
    ASSERT_TRUE(Import(c.lines));
    EXPECT_EQ(Errors(), "");
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_実施競技]"), 1);
    EXPECT_EQ(Ev("100m", "種目種類") + Ev("100m", "風計測") + Ev("100m", "タイム表示"), "000");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_フィールド]"), 0);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(x, ' ') FROM (SELECT [組] || ':' || [レーン] || ':' ||"
                   " [ナンバー] AS x FROM [マスタ_エントリー] WHERE [ナンバー] IS NOT NULL"
                   " ORDER BY [組])"),
              "1:3:101 2:3:104");
  }
}

// One runner on two lines of an event the file makes, the second spelling it otherwise (100M for
// 100m), in the lane of the first or in another: the second line is refused as it is with one
// spelling, and the lane holds one result row, printed once by the results CSV.
TEST_F(CsvImportTest, ARunnerTwiceInAnEventTheFileMakesIsRefusedWhateverItsSpelling) {
  const struct {
    const char* what;
    const char* second;
    const char* error;
  } cases[] = {
      {"one spelling", "一般男子,100m,決勝,1,2,3,101,山田,,,,,,11.05,",
       "●行2 ナンバー101が行1と重複しています\r\n"},
      {"another spelling", "一般男子,100M,決勝,1,2,3,101,山田,,,,,,11.05,",
       "●行2 ナンバー101が行1と重複しています\r\n"},
      {"another spelling and lane", "一般男子,100M,決勝,1,2,4,101,山田,,,,,,11.05,",
       "●行2 ナンバー101が行1と重複しています\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    ASSERT_TRUE(Import({"一般男子,100m,決勝,1,2,3,101,山田,,,,,,11.00,", c.second,
                        "一般男子,100m,決勝,1,1,5,102,鈴木,,,,,,10.90,"}));
    EXPECT_EQ(Errors(), c.error);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_実施競技]"), 1);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(x, ' ') FROM (SELECT r.[レーン] || ':' || e.[ナンバー] ||"
                   " ':' || r.[着順] || ':' || r.[記録] AS x FROM [マスタ_トラック記録] AS r"
                   " JOIN [マスタ_エントリー] AS e USING ([種目ID], [ラウンド], [組], [レーン])"
                   " ORDER BY r.[レーン])"),
              "3:101:2:1100 5:102:1:1090");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [レーン] IS NOT NULL"), 2);
    const std::filesystem::path file = dir_.path() / "results.csv";
    ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr)
                    .OutputResultMain(file, Count("SELECT [ID] FROM [マスタ_実施競技]"), -1, {}));
    const std::string printed = cp932::Decode(test::ReadBytes(file));
    size_t lines = 0;
    for (size_t at = printed.find(",101,"); at != std::string::npos;
         at = printed.find(",101,", at + 1))
      ++lines;
    EXPECT_EQ(lines, 1u) << printed;
  }
}

}  // namespace
}  // namespace ryvale::exchange
