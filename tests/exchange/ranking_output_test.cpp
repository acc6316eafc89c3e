// The ranking data output: the file of a small meet byte for byte (track rows with statuses, a
// field result with its official mark, relay legs), the category rules, wind digits and meet-day
// lists as tables, and the ranking databases it refuses (no database, no import table, a target
// that cannot be written): then nothing is written and an earlier file stays.

#include "exchange/ranking_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/selection_helpers.h"
#include "exchange/import_fixture.h"
#include "exchange/ranking_fixture.h"
#include "support/jet_writer.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;
using test::AddEvent;
using test::AddJumper;
using test::AddRunner;
using test::AddTeam;
using test::AddWind;
using test::Member;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A table laid out unlike the list of the rows: an ID first, the names before the affiliation,
// and a column the rows never assign.
const std::vector<std::string> kTableColumns = {
    "ID",         "競技会名", "場所",      "日付",      "時刻",  "部門",
    "種目",       "ラウンド", "組",        "着順",      "氏名1", "氏名かな1",
    "所属",       "学年1",    "ナンバー1", "記録",      "風",    "都道府県",
    "カテゴリー", "氏名2",    "学年2",     "ナンバー2", "氏名3", "学年3",
    "ナンバー3",  "氏名4",    "学年4",     "ナンバー4", "備考"};

class RankingOutputTest : public test::ImportTest {
 protected:
  void SetUp() override {
    test::ImportTest::SetUp();
    SelectedEvents = {0};
  }

  fs::path Ranking(const std::vector<test::JetTable>& tables, const char* name = "RANK.mdb") {
    const fs::path p = dir_.path() / name;
    test::WriteJetFile(p, tables);
    return p;
  }
  fs::path Ranking() { return Ranking({test::ImportTable(kTableColumns)}); }

  RankingOutputResult Run(const fs::path& database, const std::string& filter = "",
                          const std::string& category = kAutoCategory, bool koko = false) {
    RankingOutput out(db_, &progress_.panel);
    out.meet_name = "県選手権";
    out.venue_name = "県営陸上競技場";
    out.date_filter = filter;
    out.category_text = category;
    out.koko = koko;
    return out.OutputRanking(database);
  }

  // The meet of the golden file.
  void GoldenMeet() {
    test::SetProperty(db_, "期日1", "2024/05/03");
    test::SetProperty(db_, "期日2", "2024/05/04");
    const int64_t m100 = AddEvent(db_, 1, "一般男子", "100m", nullptr, 0, true, 0,
                                  {"予選", "05/03", "10:00"}, {}, {"決勝", nullptr, "15:00"});
    // Heat 1 in lane order; the rows come out by overall rank, then place, then lane.
    AddRunner(
        db_, m100, 0,
        {1, 1, 101, "赤井 一郎", "アカイ イチロウ", "3", "第一高", "岡山", 1052, nullptr, 2, 3});
    AddRunner(
        db_, m100, 0,
        {1, 2, 102, "井上 二郎", "イノウエ ジロウ", nullptr, "東大", "岡山", 1048, nullptr, 1, 1});
    AddRunner(db_, m100, 0,
              {1, 3, 103, "上田 三郎", "ウエダ サブロウ", "2", "第二高", "広島", std::nullopt,
               "失格", std::nullopt, std::nullopt});
    AddRunner(db_, m100, 0,
              {1, 4, 104, "江藤 四郎", "エトウ シロウ", "1", "第三高", "鳥取", 1099, "棄権", 4,
               std::nullopt});
    AddRunner(
        db_, m100, 0,
        {2, 1, 1201, "尾崎 五郎", "オザキ ゴロウ", "中3", nullptr, "岡山", 1050, nullptr, 1, 2});
    AddRunner(db_, m100, 0, {2, 2});  // an empty lane
    AddRunner(db_, m100, 0,
              {2, 3, 1203, "加藤 六郎", "カトウ ロクロウ", "中2", "北中", "岡山", std::nullopt,
               "欠場", std::nullopt, std::nullopt});
    AddRunner(db_, m100, 0,
              {2, 4, 20004, "木村 七郎", "キムラ シチロウ", nullptr, "クラブ,岡山", "岡山", 1102,
               nullptr, 2, 4});
    AddWind(db_, m100, 0, 1, 15);
    AddWind(db_, m100, 0, 2, -3);
    AddRunner(
        db_, m100, 2,
        {1, 4, 102, "井上 二郎", "イノウエ ジロウ", nullptr, "東大", "岡山", 1040, nullptr, 1, 1});
    AddWind(db_, m100, 2, 1, 0);

    const int64_t jump = AddEvent(db_, 2, "一般女子", "走幅跳", nullptr, 2, true, 0, {}, {},
                                  {"決勝", "05/04", "13:00"});
    AddJumper(db_, jump,
              {1, 301, "佐藤 花", "サトウ ハナ", nullptr, "県陸協", "岡山", 612, 25, 598, 12, 1,
               nullptr});
    AddJumper(db_, jump,
              {2, 302, "鈴木 桜", "スズキ サクラ", "高2", "南高", "岡山", 0, std::nullopt,
               std::nullopt, std::nullopt, 3, nullptr});
    AddJumper(db_, jump,
              {3, 303, "田中 梅", "タナカ ウメ", "高1", "西高", "岡山", 590, -5, std::nullopt,
               std::nullopt, 2, "棄権"});
    AddJumper(db_, jump, {4, 304, "中村 桃", "ナカムラ モモ", "高3", "東高", "岡山"});

    const int64_t hurdles = AddEvent(db_, 3, "一般男子", "110mH", "1.067m", 0, false, 0, {}, {},
                                     {"決勝", "05/04", nullptr, 1});
    AddRunner(
        db_, hurdles, 2,
        {1, 5, 501, "\"ジョー\" 野口", nullptr, "大2", "体育大学", "岡山", 143, nullptr, 1, 1});

    const int64_t relay = AddEvent(db_, 4, "一般男子", "4×100mR", nullptr, 1, false, 0, {}, {},
                                   {"決勝", "05/04", "16:00"});
    AddTeam(db_, relay, 2,
            {1,
             1,
             "第一高",
             "岡山",
             {{11, "一走 太郎", "3", 1},
              {12, "二走 次郎", "中2", 2},
              {13, "三走 三郎", nullptr, 3},
              {14, "四走 四郎", "２", 4},
              {15, "五走 五郎", "1", 5}},
             4123,
             nullptr,
             1,
             1});
    AddTeam(db_, relay, 2, {1, 2, "第二高", "広島", {{21, "控 一", "1"}}, std::nullopt, "失格"});
    AddTeam(db_, relay, 2,
            {1, 3, "第三高", "鳥取", {{31, "走者 一", "1", 1}}, 4300, "棄権", 3, std::nullopt});
    AddTeam(db_, relay, 2,
            {1,
             4,
             "第四高",
             "岡山",
             {{41, "同走 甲", "2", 1}, {42, "同走 乙", "2", 1}, {std::nullopt, "無番 丙", "1", 2}},
             4200,
             nullptr,
             2,
             2});
    AddTeam(db_, relay, 2, {1, 5});  // an empty lane
  }

  test::ProgressRecorder progress_;
};

TEST_F(RankingOutputTest, TheFileOfASmallMeetByteForByte) {
  GoldenMeet();
  const fs::path database = Ranking();
  const RankingOutputResult r = Run(database);
  ASSERT_TRUE(r.written);
  EXPECT_EQ(r.csv, dir_.path() / "RANK_インポート.csv");
  EXPECT_EQ(r.rows_read, 8 + 1 + 3 + 1 + 5);
  const std::string head = "県選手権,県営陸上競技場,";
  EXPECT_EQ(
      ReadBytes(r.csv),
      test::Sjis({
          "競技会名,場所,日付,時刻,部門,種目,ラウンド,組,着順,氏名1,氏名かな1,所属,学年1,"
          "ナンバー1,記録,風,都道府県,カテゴリー,氏名2,学年2,ナンバー2,氏名3,学年3,ナンバー3,"
          "氏名4,学年4,ナンバー4",
          // 100m heats: heat by heat, by overall rank; 棄権 and the empty lane left out.
          head + "05/03,10:00,一般男子,100m,予選,1,1,井上 二郎,イノウエ ジロウ,東大,,102,1048,15,"
                 "岡山,一般,,,,,,,,,",
          head + "05/03,10:00,一般男子,100m,予選,1,2,赤井 一郎,アカイ イチロウ,第一高,3,101,1052,"
                 "15,岡山,高校生,,,,,,,,,",
          head + "05/03,10:00,一般男子,100m,予選,1,,上田 三郎,ウエダ サブロウ,第二高,2,103,,15,"
                 "広島,高校生,,,,,,,,,",
          head + "05/03,10:00,一般男子,100m,予選,2,1,尾崎 五郎,オザキ ゴロウ,(中),3,1201,1050,"
                 "-03,岡山,中学生,,,,,,,,,",
          head + "05/03,10:00,一般男子,100m,予選,2,2,木村 七郎,キムラ シチロウ,\"クラブ,岡山\",,"
                 "20004,1102,-03,岡山,一般,,,,,,,,,",
          head + "05/03,10:00,一般男子,100m,予選,2,,加藤 六郎,カトウ ロクロウ,北中,2,1203,,-03,"
                 "岡山,中学生,,,,,,,,,",
          // The final has no date: the first meet day.
          head + "2024/05/03,15:00,一般男子,100m,決勝,1,1,井上 二郎,イノウエ ジロウ,東大,,102,"
                 "1040,00,岡山,一般,,,,,,,,,",
          // The long jump: best mark first, a mark of 0 too, 棄権 and no mark left out; the
          // official mark in a second row.
          head + "05/04,13:00,一般女子,走幅跳,決勝,0,1,佐藤 花,サトウ ハナ,県陸協,,301,612,25,"
                 "岡山,一般,,,,,,,,,",
          head + "05/04,13:00,一般女子,走幅跳,決勝,0,1,佐藤 花,サトウ ハナ,県陸協,0,301,598,12,"
                 "岡山,一般,,,,,,,,,",
          head + "05/04,13:00,一般女子,走幅跳,決勝,0,3,鈴木 桜,スズキ サクラ,南高,2,302,0,,岡山,"
                 "高校生,,,,,,,,,",
          head + "05/04,,一般男子,110mH(1.067m),決勝,1,1,\"\"\"ジョー\"\" 野口\",,体育大学,2,501,"
                 "143,,岡山,一般,,,,,,,,,",
          // The relay: legs 1-4 by the running order, never leg 5; the lower member of a
          // shared leg; no order at all gives empty legs.
          head + "05/04,16:00,一般男子,4×100mR,決勝,1,1,一走 太郎,,第一高,3,11,4123,,岡山,,"
                 "二走 次郎,2,12,三走 三郎,,13,四走 四郎,2,14",
          head + "05/04,16:00,一般男子,4×100mR,決勝,1,2,同走 甲,,第四高,2,41,4200,,岡山,,"
                 "無番 丙,1,,,,,,,",
          head + "05/04,16:00,一般男子,4×100mR,決勝,1,,,,第二高,,,,,広島,,,,,,,,,,",
      }));
  EXPECT_EQ(progress_.values.back(), 100);
  // All events were output, in display order.
  EXPECT_EQ(SelectedEvents.size(), 5u);
  EXPECT_TRUE(prompter_.messages.empty());
}

// The import table has no status column: a row with a status goes out as one without a time
// (no mark, no place), whatever time, mark or place it keeps, so that the ranking system takes
// no performance from a disqualified runner, jumper or team; 棄権 still gives no row.
TEST_F(RankingOutputTest, ARowWithAStatusCarriesNoMark) {
  test::SetProperty(db_, "期日1", "2024/05/03");
  const int64_t m100 =
      AddEvent(db_, 1, "一般男子", "100m", nullptr, 0, true, 0, {"予選", "05/03", "10:00"});
  AddRunner(db_, m100, 0,
            {1, 1, 101, "赤井 一郎", "アカイ イチロウ", "3", "第一高", "岡山", 1034, "失格", 1});
  AddRunner(db_, m100, 0,
            {1, 2, 102, "井上 二郎", "イノウエ ジロウ", nullptr, "東大", "岡山", 1048, nullptr, 2});
  AddRunner(
      db_, m100, 0,
      {1, 3, 103, "上田 三郎", "ウエダ サブロウ", "2", "第二高", "広島", std::nullopt, "途棄", 3});
  AddRunner(db_, m100, 0,
            {1, 4, 104, "江藤 四郎", "エトウ シロウ", "1", "第三高", "鳥取", 1099, "棄権", 4});
  AddWind(db_, m100, 0, 1, 15);
  const int64_t jump = AddEvent(db_, 2, "一般女子", "走幅跳", nullptr, 2, true, 0, {}, {},
                                {"決勝", "05/04", "13:00"});
  AddJumper(
      db_, jump,
      {1, 301, "佐藤 花", "サトウ ハナ", nullptr, "県陸協", "岡山", 612, 25, 598, 12, 1, "失格"});
  AddJumper(db_, jump,
            {2, 302, "鈴木 桜", "スズキ サクラ", "高2", "南高", "岡山", 550, -3, std::nullopt,
             std::nullopt, 2, nullptr});
  const int64_t relay = AddEvent(db_, 3, "一般男子", "4×100mR", nullptr, 1, false, 0, {}, {},
                                 {"決勝", "05/04", "16:00"});
  AddTeam(db_, relay, 2,
          {1,
           1,
           "第一高",
           "岡山",
           {{11, "一走 太郎", "3", 1},
            {12, "二走 次郎", "2", 2},
            {13, "三走 三郎", "1", 3},
            {14, "四走 四郎", "3", 4}},
           4123,
           "失格",
           1});
  AddTeam(db_, relay, 2, {1, 2, "第四高", "岡山", {{41, "同走 甲", "2", 1}}, 4200, nullptr, 2});
  const RankingOutputResult r = Run(Ranking());
  ASSERT_TRUE(r.written);
  EXPECT_EQ(r.rows_read, 4 + 2 + 2);
  const std::string head = "県選手権,県営陸上競技場,";
  EXPECT_EQ(
      ReadBytes(r.csv),
      test::Sjis({
          "競技会名,場所,日付,時刻,部門,種目,ラウンド,組,着順,氏名1,氏名かな1,所属,学年1,"
          "ナンバー1,記録,風,都道府県,カテゴリー,氏名2,学年2,ナンバー2,氏名3,学年3,ナンバー3,"
          "氏名4,学年4,ナンバー4",
          // The heat's wind stays, as for a status row without a time.
          head + "05/03,10:00,一般男子,100m,予選,1,2,井上 二郎,イノウエ ジロウ,東大,,102,1048,15,"
                 "岡山,一般,,,,,,,,,",
          head + "05/03,10:00,一般男子,100m,予選,1,,赤井 一郎,アカイ イチロウ,第一高,3,101,,15,"
                 "岡山,高校生,,,,,,,,,",
          head + "05/03,10:00,一般男子,100m,予選,1,,上田 三郎,ウエダ サブロウ,第二高,2,103,,15,"
                 "広島,高校生,,,,,,,,,",
          // The jump's wind goes with its mark, and so does the official-mark row.
          head + "05/04,13:00,一般女子,走幅跳,決勝,0,,佐藤 花,サトウ ハナ,県陸協,,301,,,岡山,"
                 "一般,,,,,,,,,",
          head + "05/04,13:00,一般女子,走幅跳,決勝,0,2,鈴木 桜,スズキ サクラ,南高,2,302,550,-03,"
                 "岡山,高校生,,,,,,,,,",
          head + "05/04,16:00,一般男子,4×100mR,決勝,1,2,同走 甲,,第四高,2,41,4200,,岡山,,,,,,,,,,",
          head + "05/04,16:00,一般男子,4×100mR,決勝,1,,一走 太郎,,第一高,3,11,,,岡山,,二走 次郎,"
                 "2,12,三走 三郎,1,13,四走 四郎,3,14",
      }));
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST(RankingCategoryTest, AutomaticCategoryRulesInTheirOrder) {
  struct Case {
    const char* grade;
    const char* affiliation;
    const char* division;
    std::optional<int64_t> bib;
    bool koko;
    const char* category;
  };
  const Case cases[] = {
      {"高1", "東京大学", "一般男子", 5000, false, "高校生"},  // the grade before the affiliation
      {"小6", "", "一般", std::nullopt, false, "小学生"},
      {"中2", "南高", "一般", std::nullopt, false, "中学生"},
      {"", "", "小学生男子", std::nullopt, true, "小学生"},
      {"", "東京大学", "中学男子", std::nullopt, false, "中学生"},  // the division before it
      {"", "北中", "一般男子", 5000, true, "中学生"},
      {"", "付属中等部", "一般男子", 5000, false, "中学生"},
      {"高2", "付属中等部", "一般男子", 5000, false, "高校生"},
      {"", "南高", "一般男子", 5000, false, "高校生"},
      {"", "南高定", "一般男子", 5000, false, "高校生"},
      // The two further high-school endings, before a bib under 1000.
      {"", "岡山南高校", "一般男子", 999, false, "高校生"},
      {"", "県立岡山南高等学校", "一般男子", 12, false, "高校生"},
      {"", "岡山高校クラブ", "一般男子", 999, false, "一般"},
      {"", "岡山高専", "一般男子", 999, true, ""},
      {"", "東大", "一般男子", 5000, true, "一般"},
      {"", "東京大学", "一般男子", 5000, true, "一般"},
      {"大3", "", "一般男子", 5000, true, "一般"},
      {"", "クラブ", "一般男子", 999, true, "一般"},
      {"", "クラブ", "一般男子", 1000, false, ""},
      {"", "クラブ", "一般男子", 1000, true, "高校生"},
      {"", "クラブ", "一般男子", 10000, false, ""},
      {"", "クラブ", "一般男子", 10000, true, "高校生"},
      {"", "クラブ", "一般男子", 10001, false, "一般"},
      {"", "", "一般男子", std::nullopt, true, "高校生"},
      {"", "", "一般男子", std::nullopt, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AutoCategory(c.grade, c.affiliation, c.division, c.bib, c.koko), c.category)
        << c.grade << "/" << c.affiliation << "/" << c.division << "/" << c.bib.value_or(-1) << "/"
        << c.koko;
  }
}

TEST(RankingCategoryTest, JuniorHighAffiliationAndGradeDigits) {
  const std::pair<std::pair<const char*, const char*>, const char*> affiliations[] = {
      {{"中3", ""}, "(中)"},     {{"中3", "北中"}, "北中"},
      {{"中1", "北"}, "北(中)"}, {{"中2", "南中学"}, "南中学(中)"},
      {{"3", ""}, ""},           {{"高1", "北中"}, "北中"},
  };
  for (const auto& [in, out] : affiliations) {
    EXPECT_EQ(JuniorHighAffiliation(in.first, in.second), out) << in.first << "/" << in.second;
  }
  const std::pair<const char*, const char*> grades[] = {
      {"", "0"}, {"3", "03"}, {"中3", "03"}, {"２年", "02"}, {"大", "0"}};
  for (const auto& [grade, digits] : grades) EXPECT_EQ(GradeDigits(grade), digits) << grade;
}

TEST(RankingRowsTest, WindAsTheDigitsOfItsTenths) {
  const std::pair<int64_t, const char*> cases[] = {{15, "15"}, {-3, "-03"},  {0, "00"},
                                                   {5, "05"},  {-20, "-20"}, {123, "123"}};
  for (const auto& [tenths, digits] : cases) EXPECT_EQ(WindDigits(tenths), digits) << tenths;
}

TEST(RankingOutputFormTest, MeetDayList) {
  using V = std::vector<std::string>;
  struct Case {
    const char* first;
    const char* last;
    V days;
  };
  const Case cases[] = {
      {"2024/05/03",
       "2024/05/14",
       {"05/03", "05/04", "05/05", "05/06", "05/07", "05/08", "05/09", "05/10", "05/11", "05/12"}},
      {"2024/05/05", "2024/05/03", {"05/05", "05/04", "05/03"}},
      {"2024/12/31", "2025/01/02", {"12/31", "01/01", "01/02"}},
      {"2024/05/03", "2024/05/03", {"05/03"}},
      {"", "", {}},
      {"2024/05/03", "", {"05/03"}},
      {"", "2024/05/04", {"05/04"}},
      {" 2024/5/3 ", "2024/05/04", {"05/03", "05/04"}},
  };
  for (const Case& c : cases) EXPECT_EQ(MeetDayList(c.first, c.last), c.days) << c.first;
  EXPECT_THROW(MeetDayList("あした", "2024/05/04"), Error);
  EXPECT_THROW(MeetDayList("2024/05/03", "2024/02/30"), Error);
}

TEST(RankingOutputFormTest, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"岡山", "岡山"},
      {"a,b", "\"a,b\""},
      {"\"ジョー\"", "\"\"\"ジョー\"\"\""},
      // Control characters: a TAB is a space, the others (line breaks too) are dropped.
      {"一\r\n二", "一二"},
      {"一\t二\x01", "一 二"},
      {"\x7f,\xc2\x85\"", "\",\"\"\""},
      {" 空白 ", " 空白 "},
  };
  for (const auto& [value, field] : cases) EXPECT_EQ(CsvField(value), field) << value;
  EXPECT_EQ(RankingCsvPath("/m/RANK.mdb"), fs::path("/m/RANK_インポート.csv"));
  EXPECT_EQ(RankingCsvPath("/m/RANK"), fs::path("/m/RANK_インポート.csv"));
}

TEST_F(RankingOutputTest, FormLoadShowsTheMeetAndResetsTheChoiceOfEvents) {
  test::SetProperty(db_, "競技会名", "県選手権");
  test::SetProperty(db_, "競技場名", "県営陸上競技場");
  test::SetProperty(db_, "競技場コード", "331010");
  test::SetProperty(db_, "期日1", "2024/05/04");
  test::SetProperty(db_, "期日2", "2024/05/03");
  SelectedEvents = {7, 8, 0};
  RankingOutput out(db_, &progress_.panel);
  const RankingOutputForm form = out.Form_Load();
  EXPECT_EQ(form.meet_name, "県選手権");
  EXPECT_EQ(form.venue_name, "県営陸上競技場");
  EXPECT_EQ(form.meet_days, (std::vector<std::string>{"05/04", "05/03"}));
  EXPECT_EQ(SelectedEvents, std::vector<int32_t>{0});
  EXPECT_EQ(RankingCategories(),
            (std::vector<std::string>{"(自動)", "小学生", "中学生", "高校生", "一般"}));

  // A meet day that is no date is reported; the rest of the form is still filled.
  test::SetProperty(db_, "期日2", "未定");
  prompter_.ExpectErrorBoxes();
  const RankingOutputForm bad = out.Form_Load();
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_TRUE(bad.meet_days.empty());
  EXPECT_EQ(bad.meet_name, "県選手権");
}

TEST_F(RankingOutputTest, ATableWithoutSomeColumnsGetsTheOthers) {
  test::SetProperty(db_, "期日1", "2024/05/03");
  const int64_t e = AddEvent(db_, 1, "中学男子", "100mH", "0.84m", 0, false, 0, {}, {},
                             {"決勝", nullptr, nullptr});
  AddRunner(db_, e, 2, {1, 3, 7, "山田 太郎", nullptr, "中3", "北中", "岡山", 1520, nullptr, 1, 1});
  const fs::path database =
      Ranking({test::ImportTable({"種目", "氏名1", "記録", "着順", "日付", "ナンバー1"})});
  const RankingOutputResult r = Run(database, "", "高校生");
  ASSERT_TRUE(r.written);
  EXPECT_EQ(ReadBytes(r.csv), test::Sjis({"種目,氏名1,記録,着順,日付,ナンバー1",
                                          "100mH(0.838m),山田 太郎,1520,1,2024/05/03,7"}));

  // The same with a category chosen and every column.
  const fs::path full = Ranking({test::ImportTable(kTableColumns)}, "FULL.mdb");
  ASSERT_TRUE(Run(full, "", "高校生").written);
  EXPECT_NE(ReadBytes(dir_.path() / "FULL_インポート.csv").find(cp932::Encode(",高校生,")),
            std::string::npos);
}

TEST_F(RankingOutputTest, TheDateFilterKeepsTheRoundsOfThatDay) {
  GoldenMeet();
  const RankingOutputResult r = Run(Ranking(), "05/04");
  ASSERT_TRUE(r.written);
  const std::string text = cp932::Decode(ReadBytes(r.csv));
  EXPECT_EQ(text.find("100m,"), std::string::npos);  // 05/03 and the final without a date
  EXPECT_NE(text.find("走幅跳"), std::string::npos);
  EXPECT_NE(text.find("110mH"), std::string::npos);
  EXPECT_NE(text.find("4×100mR"), std::string::npos);
  EXPECT_EQ(r.rows_read, 3 + 1 + 5);
}

TEST_F(RankingOutputTest, ChosenEventsInTheirOrderAndADeletedOnePassedOver) {
  GoldenMeet();
  const int64_t relay =
      db_.QueryInt("SELECT [ID] FROM [マスタ_実施競技] WHERE [表示順] = 4").value();
  const int64_t hurdles =
      db_.QueryInt("SELECT [ID] FROM [マスタ_実施競技] WHERE [表示順] = 3").value();
  SelectedEvents = {static_cast<int32_t>(relay), 999, static_cast<int32_t>(hurdles), 0};
  const RankingOutputResult r = Run(Ranking());
  ASSERT_TRUE(r.written);
  const std::string text = cp932::Decode(ReadBytes(r.csv));
  EXPECT_LT(text.find("4×100mR"), text.find("110mH"));
  EXPECT_EQ(text.find("走幅跳"), std::string::npos);
  EXPECT_EQ(SelectedEvents.size(), 4u);
}

TEST_F(RankingOutputTest, EntryCopiesFollowTheMasterBeforeTheRowsAreRead) {
  AddMaster(5, {{7, "山田 太郎"}});
  db_.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = 1 WHERE [ID] = 5");
  const int64_t e = AddEvent(db_, 1, "一般男子", "100m", nullptr, 0, false, 0, {}, {}, {"決勝"}, 5);
  AddRunner(db_, e, 2, {1, 3, 7, "山田 太朗", nullptr, nullptr, "北", "岡山", 1100, nullptr, 1, 1});
  const RankingOutputResult r = Run(Ranking({test::ImportTable({"氏名1", "記録"})}));
  ASSERT_TRUE(r.written);
  EXPECT_EQ(ReadBytes(r.csv), test::Sjis({"氏名1,記録", "山田 太郎,1100"}));
}

// What is refused writes nothing and leaves the file of an earlier run as it was.
class RankingOutputRefusalTest : public RankingOutputTest {
 protected:
  void SetUp() override {
    RankingOutputTest::SetUp();
    GoldenMeet();
  }
  void Earlier(const fs::path& csv) { std::ofstream(csv, std::ios::binary) << "earlier"; }
};

TEST_F(RankingOutputRefusalTest, FilesThatAreNoRankingDatabase) {
  struct Case {
    const char* name;
    std::string bytes;  // none: the file does not exist
    bool exists;
  };
  std::string truncated = test::JetFileBytes({test::ImportTable(kTableColumns)});
  truncated.resize(4096 * 2);
  const Case cases[] = {
      {"RANK", "", false},  // the offered name, taken as it is
      {"text.mdb", "競技会名,場所\r\n", true},
      {"empty.mdb", "", true},
      {"cut.mdb", truncated, true},
  };
  for (const Case& c : cases) {
    const fs::path database = dir_.path() / c.name;
    if (c.exists) std::ofstream(database, std::ios::binary) << c.bytes;
    const fs::path csv = RankingCsvPath(database);
    Earlier(csv);
    prompter_.messages.clear();
    const RankingOutputResult r = Run(database);
    EXPECT_FALSE(r.written) << c.name;
    ASSERT_EQ(prompter_.messages.size(), 1u) << c.name;
    EXPECT_EQ(prompter_.messages[0].text, "ファイルが見つかりません");
    EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
    EXPECT_EQ(ReadBytes(csv), "earlier") << c.name;
  }
  // A competition file is no ranking database either.
  prompter_.messages.clear();
  EXPECT_FALSE(Run(file()).written);
  EXPECT_EQ(prompter_.messages.size(), 1u);
  EXPECT_FALSE(fs::exists(RankingCsvPath(file())));
}

TEST_F(RankingOutputRefusalTest, ADatabaseWithoutTheImportTable) {
  const fs::path database = Ranking({test::SubstitutionTable({{"髙", "高"}})});
  const fs::path csv = RankingCsvPath(database);
  Earlier(csv);
  prompter_.ExpectErrorBoxes();
  EXPECT_FALSE(Run(database).written);
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_NE(prompter_.error_boxes[0].find("Tbl_インポート"), std::string::npos);
  EXPECT_EQ(ReadBytes(csv), "earlier");
}

TEST_F(RankingOutputRefusalTest, ATargetThatCannotBeWritten) {
  const fs::path database = Ranking();
  const fs::path csv = RankingCsvPath(database);
  Earlier(csv);
  fs::permissions(csv, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A read-only file is told as one, with 再試行 (the operator answers キャンセル).
  prompter_.ExpectErrorBoxes();
  EXPECT_FALSE(Run(database).written);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, Mod0070::TargetFailureText(csv, EACCES));
  EXPECT_EQ(prompter_.messages[0].buttons, MsgButtons::kRetryCancel);
  EXPECT_EQ(prompter_.error_boxes.size(), 0u);
  EXPECT_EQ(ReadBytes(csv), "earlier");
  EXPECT_EQ(fs::status(csv).permissions() & fs::perms::owner_write, fs::perms::none);

  // A folder of that name.
  const fs::path other = Ranking({test::ImportTable(kTableColumns)}, "R2.mdb");
  fs::create_directory(RankingCsvPath(other));
  EXPECT_FALSE(Run(other).written);
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_TRUE(fs::is_directory(RankingCsvPath(other)));
  // Nothing is left beside them.
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.rfind("TEMP", 0) != 0 && name.rfind(".", 0) != 0) << entry.path();
  }
}

TEST_F(RankingOutputRefusalTest, AValueShiftJisCannotHoldIsNamedAndNothingWritten) {
  db_.Execute("UPDATE [マスタ_エントリー] SET [競技者名] = '𠮷田 一郎' WHERE [ナンバー] = 101");
  const fs::path database = Ranking();
  const fs::path csv = RankingCsvPath(database);
  Earlier(csv);
  EXPECT_FALSE(Run(database).written);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_NE(prompter_.messages[0].text.find("𠮷田 一郎"), std::string::npos);
  EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
  EXPECT_EQ(ReadBytes(csv), "earlier");
}

TEST_F(RankingOutputRefusalTest, AStepPassedOverLeavesTheRunUnwritten) {
  // A bib the category rule cannot compare.
  db_.Execute("UPDATE [マスタ_エントリー] SET [ナンバー] = 'A12' WHERE [ナンバー] = 101");
  const fs::path database = Ranking();
  const fs::path csv = RankingCsvPath(database);
  Earlier(csv);
  for (int answer : {1, 2}) {  // continue, leave
    prompter_.error_box_answers = {answer};
    EXPECT_FALSE(Run(database).written) << answer;
    EXPECT_EQ(ReadBytes(csv), "earlier");
  }
  EXPECT_EQ(prompter_.error_boxes.size(), 2u);
  EXPECT_NE(prompter_.error_boxes[0].find("Frm9350.OutRec1"), std::string::npos);
  // With the category chosen the bib is never compared.
  EXPECT_TRUE(Run(database, "", "一般").written);
}

TEST_F(RankingOutputRefusalTest, ADatabaseCutShortAtAnyPage) {
  const std::string whole = test::JetFileBytes(
      {test::SubstitutionTable({{"髙", "高"}}), test::ImportTable(kTableColumns)});
  const fs::path database = dir_.path() / "cut.mdb";
  const fs::path csv = RankingCsvPath(database);
  prompter_.ExpectErrorBoxes();
  for (size_t pages = 1; pages * 4096 < whole.size(); ++pages) {
    std::ofstream(database, std::ios::binary | std::ios::trunc) << whole.substr(0, pages * 4096);
    Earlier(csv);
    const size_t told = prompter_.messages.size() + prompter_.error_boxes.size();
    EXPECT_FALSE(Run(database).written) << pages;
    EXPECT_EQ(prompter_.messages.size() + prompter_.error_boxes.size(), told + 1) << pages;
    EXPECT_EQ(ReadBytes(csv), "earlier") << pages;
  }
}

}  // namespace
}  // namespace ryvale::exchange
