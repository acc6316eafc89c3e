#include "exchange/federation_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/entry_slots.h"
#include "core/schema_limits.h"
#include "core/text_utils.h"
#include "exchange/federation_format.h"
#include "exchange/import_fixture.h"
#include "ranking/status_places.h"

namespace ryvale::exchange {
namespace {

using Fields = std::map<std::string, std::string>;

// One line of a federation file of the kind, values put by staging column name.
std::string FedLine(int kind, const Fields& values) {
  const std::vector<std::string> cols = FederationStagingColumns(kind);
  std::vector<std::string> f(cols.size());
  Fields all = {{"競技会名", "県記録会"},    {"競技会コード", "24330123"}, {"競技場", "県営陸上"},
                {"競技場コード", "331010"},  {"開催都道府県", "岡山"},     {"開催年", "2024"},
                {"開催期間", "05/03-05/04"}, {"クラス", "一般男子"}};
  for (const auto& [k, v] : values) all[k] = v;
  for (const auto& [k, v] : all) {
    bool placed = false;
    for (size_t i = 0; i < cols.size(); ++i) {
      if (cols[i] == k) {
        f[i] = v;
        placed = true;
      }
    }
    EXPECT_TRUE(placed) << k << " kind " << kind;
  }
  return test::Csv(f);
}

std::string FedFile(int kind, const std::vector<Fields>& rows, const std::string& eol = "\r\n") {
  std::vector<std::string> lines = {FederationHeaderLine(kind)};
  for (const Fields& r : rows) lines.push_back(FedLine(kind, r));
  return test::Sjis(lines, eol);
}

Fields Track(const char* round, const char* heat, const char* lane, const char* place,
             const char* bib, const char* name, const char* time) {
  return {{"種目", "100m"},           {"ラウンド", round}, {"組", heat},
          {"レーン／試技順", lane},   {"順位", place},     {"ナンバー", bib},
          {"選手名／チーム名", name}, {"記録", time}};
}

class FederationImportTest : public test::ImportTest {
 protected:
  bool Import(const std::vector<FederationImport::Input>& files, const ImportHooks& hooks = {}) {
    imp_ = std::make_unique<FederationImport>(db_);
    return imp_->RunBytes(files, hooks);
  }
  std::string Errors() const { return imp_->ImportErrorText(); }
  int64_t EventId(const std::string& name) {
    return db_.QueryInt("SELECT [ID] FROM [マスタ_実施競技] WHERE [種目名] = ?", name).value_or(0);
  }
  std::unique_ptr<FederationImport> imp_;
};

std::string TrackFile() {
  Fields first = Track("予選", "1", "3", "1", "101", "山田 太郎", "10.85");
  first["風速"] = "+1.2";
  first["氏名フリガナ"] = "ﾔﾏﾀﾞ ﾀﾛｳ";
  first["所属"] = "ABC高";
  Fields second = Track("予選", "1", "4", "DNS", "102", "鈴木 一郎", "");
  second["備考"] = "途棄";
  Fields final_row = Track("決勝", "1", "4", "1", "101", "山田 太郎", "10.50");
  final_row["新記録"] = "大会新";
  return FedFile(
      1, {first, second, Track("予選", "2", "5", "1", "103", "田中 次郎", "10.90"), final_row});
}

TEST_F(FederationImportTest, TrackFileGivesEventsRoundsResultsAndEntries) {
  ASSERT_TRUE(Import({{1, TrackFile()}}));
  EXPECT_EQ(Errors(), "");
  const int64_t id = EventId("100m");
  ASSERT_NE(id, 0);
  auto ev = [&](const std::string& col) {
    return Text("SELECT IFNULL([" + col +
                "], '<null>') FROM [マスタ_実施競技] WHERE [ID] = " + std::to_string(id));
  };
  EXPECT_EQ(ev("種目種類"), "0");
  EXPECT_EQ(ev("タイム表示"), "0");
  EXPECT_EQ(ev("風計測"), "1");
  EXPECT_EQ(ev("ラウンド呼称0"), "予選");
  EXPECT_EQ(ev("ラウンド呼称1"), "準決勝");  // the property the run set
  EXPECT_EQ(ev("ラウンド呼称2"), "決勝");
  EXPECT_EQ(ev("組数0"), "2");
  EXPECT_EQ(ev("組数1"), "0");
  EXPECT_EQ(ev("組数2"), "1");
  EXPECT_EQ(ev("レーン数0"), "5");
  EXPECT_EQ(Text("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = '期日1'"),
            "2024/05/03");
  EXPECT_EQ(Text("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = '期日2'"),
            "2024/05/04");
  EXPECT_EQ(Text("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = '大会コード'"),
            "24330123");

  auto result = [&](int round, int heat, int pos) {
    return Text(
        "SELECT IFNULL([着順],'-')||'/'||IFNULL([失格棄権],'-')||'/'||IFNULL([レーン],'-')||'/'||"
        "IFNULL([記録],'-')||'/'||IFNULL([備考],'-') FROM [マスタ_トラック記録] WHERE [種目ID] = " +
        std::to_string(id) + " AND [ラウンド] = " + std::to_string(round) +
        " AND [組] = " + std::to_string(heat) + " AND [画面表示順] = " + std::to_string(pos));
  };
  EXPECT_EQ(result(0, 1, 1), "1/-/3/1085/-");
  // "DNS" gives 欠場, then the remark "途棄" (with 途) gives 途棄; the row made for the file holds
  // no place of his.
  EXPECT_EQ(result(0, 1, 2), "-/途棄/4/-/-");
  EXPECT_EQ(result(0, 2, 1), "1/-/5/1090/-");
  EXPECT_EQ(result(2, 1, 1), "1/-/4/1050/大会新");
  EXPECT_EQ(Text("SELECT [風] FROM [マスタ_トラック風] WHERE [種目ID] = " + std::to_string(id) +
                 " AND [ラウンド] = 0 AND [組] = 1"),
            "12");
  EXPECT_EQ(
      Text("SELECT [競技者名]||'/'||[ナンバー]||'/'||[所属]||'/'||IFNULL([所属カナ],'-')||'/'||"
           "[マスタ外] FROM [マスタ_エントリー] WHERE [種目ID] = " +
           std::to_string(id) + " AND [ラウンド] = 0 AND [組] = 1 AND [レーン] = 3"),
      "山田 太郎/101/ＡＢＣ高/-/1");
  // Counters of the imported rounds were raised.
  EXPECT_GT(Count("SELECT [エントリー更新回数0] FROM [マスタ_実施競技_更新回数] WHERE [ID] = " +
                  std::to_string(id)),
            0);
}

// A row's remark: a word that begins with a status word gives the status, and the rest of the
// remark, with the new-record text after it, is the row's remark; a word that only holds a
// character of a status word (参考記録, 中学生) gives none.
TEST_F(FederationImportTest, ARemarkGivesTheStatusItNamesAndKeepsTheRest) {
  struct Case {
    const char* place;
    const char* remark;
    const char* new_record;
    const char* stored;  // [失格棄権]/[備考]
  } cases[] = {
      {"", "失格 オーバーゾーン", "", "失格/オーバーゾーン"},
      {"2", "参考記録", "", "-/参考記録"},
      {"3", "中学生", "", "-/中学生"},
      {"", "途中棄権（腹痛）", "", "途棄/（腹痛）"},
      {"", "欠場", "", "欠場/-"},
      {"", "記録なし　追参", "", "記ﾅｼ/追参"},
      {"1", "追参", "大会新", "-/追参 大会新"},
      {"4", "DNS", "", "-/DNS"},
  };
  std::vector<Fields> rows;
  int lane = 0;
  for (const Case& c : cases) {
    ++lane;
    Fields f =
        Track("決勝", "1", std::to_string(lane).c_str(), c.place,
              std::to_string(100 + lane).c_str(), ("選手" + std::to_string(lane)).c_str(), "10.50");
    f["備考"] = c.remark;
    f["新記録"] = c.new_record;
    rows.push_back(f);
  }
  ASSERT_TRUE(Import({{1, FedFile(1, rows)}}));
  EXPECT_EQ(Errors(), "");
  lane = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remark);
    ++lane;
    EXPECT_EQ(Text("SELECT IFNULL([失格棄権],'-')||'/'||IFNULL([備考],'-')"
                   " FROM [マスタ_トラック記録] WHERE [レーン] = " +
                   std::to_string(lane)),
              c.stored);
  }
}

// The federation file carries no finer time: a row over one holding it (the photo-finish
// device's) keeps it beside the same time, as the meet's own file read back must, and clears it
// beside another time or none, so that no finer time disagrees with its time.
TEST_F(FederationImportTest, ARowLeavesNoFinerTimeDisagreeingWithItsTime) {
  const struct {
    const char* name;
    const char* place;
    const char* time;
    const char* remark;
    const char* after;  // time|finer|status
  } cases[] = {
      {"the same time", "1", "10.27", "", "1027|10261|N"},
      {"another time", "1", "10.30", "", "1030|N|N"},
      {"a status", "", "", "途中棄権", "N|N|途棄"},
      {"a status beside the same time", "", "10.27", "失格", "1027|10261|失格"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    ASSERT_TRUE(Import({{1, FedFile(1, {Track("決勝", "1", "2", "1", "102", "選手2", "10.27")})}}));
    db_.Execute("UPDATE [マスタ_トラック記録] SET [記録詳細] = 10261 WHERE [レーン] = 2");
    Fields f = Track("決勝", "1", "2", c.place, "102", "選手2", c.time);
    f["備考"] = c.remark;
    ASSERT_TRUE(Import({{1, FedFile(1, {f})}}));
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(Text("SELECT IFNULL([記録], 'N') || '|' || IFNULL([記録詳細], 'N') || '|' ||"
                   " IFNULL([失格棄権], 'N') FROM [マスタ_トラック記録] WHERE [レーン] = 2"),
              c.after);
  }
}

TEST_F(FederationImportTest, CompetitorMatchingIgnoresLaidOutNamesAndImportsTwiceTheSame) {
  AddMaster(1, {{101, "山田    太郎"}, {103, "別人"}});
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID], [組数0])"
      " VALUES ('一般男子', '100m', 1, 1, 0)");
  ASSERT_TRUE(Import({{1, TrackFile()}}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] = 101"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] = 102 AND [無効] = 0"),
            1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] = 103 AND [無効] = 1"),
            1);
  EXPECT_EQ(
      Count("SELECT [マスタ外] FROM [マスタ_エントリー] WHERE [ナンバー] = 101 AND [ラウンド] = 0"),
      0);
  EXPECT_EQ(Count("SELECT [マスタ外] FROM [マスタ_エントリー] WHERE [ナンバー] = 103"), 1);
  EXPECT_GT(Count("SELECT [更新回数] FROM [マスタ_競技者M名称] WHERE [ID] = 1"), 0);

  const std::vector<std::string> once = Dump(false);
  ASSERT_TRUE(Import({{1, TrackFile()}}));
  EXPECT_EQ(Dump(false), once);
}

TEST_F(FederationImportTest, RelayFieldAndRoadFiles) {
  Fields team1 = {{"種目", "4×100mR"},
                  {"ラウンド", "決勝"},
                  {"組", "1"},
                  {"レーン／試技順", "5"},
                  {"順位", "2"},
                  {"選手名／チーム名", "XYZ"},
                  {"記録", "3:12.34"},
                  {"登録都道府県", "岡山"},
                  {"１走：選手名", "走者A"},
                  {"１走：ナンバー", "11"},
                  {"２走：選手名", "走者B"},
                  {"４走：学年", "2"}};
  Fields team2 = {
      {"種目", "4×100mR"}, {"ラウンド", "決勝"},
      {"組", "1"},         {"レーン／試技順", "4"},
      {"順位", "1"},       {"選手名／チーム名", "長いチーム名のチームです長いチーム名のチーム"},
      {"記録", "3:10.00"}};
  auto jump = [](const char* name, const char* mark, const char* place) {
    return Fields{{"種目", "走幅跳"}, {"ラウンド", "決勝"}, {"選手名／チーム名", name},
                  {"記録", mark},     {"順位", place},      {"風速", "+1.5"}};
  };
  std::vector<Fields> road;
  for (int i = 1; i <= 1200; ++i) {
    road.push_back({{"種目", "ハーフマラソン"},
                    {"順位", std::to_string(i)},
                    {"選手名／チーム名", "R" + std::to_string(i)},
                    {"記録", "1:05:00"}});
  }
  ASSERT_TRUE(Import({{2, FedFile(2, {team1, team2})},
                      {3, FedFile(3, {jump("跳一", "7.25", "1"), jump("跳二", "記録なし", "-"),
                                      jump("跳三", "途中棄権", "")})},
                      {6, FedFile(6, road, "\n")}}));

  const int64_t relay = EventId("4×100mR");
  EXPECT_EQ(Text("SELECT [チーム名]||'/'||[競技者名1]||'/'||[ナンバー1]||'/'||[走順2]||'/'||"
                 "IFNULL([競技者名3],'-') FROM [マスタ_Rエントリー] WHERE [種目ID] = " +
                 std::to_string(relay) + " AND [ラウンド] = 2 AND [レーン] = 5"),
            "ＸＹＺ/走者A/11/2/-");
  // Positions follow the file: lane 5 first, lane 4 second; the long name is cut to its column.
  EXPECT_EQ(
      Text(
          "SELECT [レーン]||'/'||[記録]||'/'||[着順] FROM [マスタ_トラック記録] WHERE [種目ID] = " +
          std::to_string(relay) + " AND [ラウンド] = 2 AND [画面表示順] = 1"),
      "5/31234/2");
  EXPECT_LE(Mod0000::LenAnsi(Text(
                "SELECT [チーム名] FROM [マスタ_Rエントリー] WHERE [レーン] = 4 AND [種目ID] = " +
                std::to_string(relay))),
            schema::TextByteLimit("マスタ_Rエントリー", "チーム名"));

  const int64_t jump_id = EventId("走幅跳");
  auto field = [&](int order) {
    return Text(
        "SELECT [競技者名]||'/'||IFNULL([記録],'-')||'/'||IFNULL([失格棄権],'-')||'/'||"
        "IFNULL([風],'-')||'/'||IFNULL([順位],'-') FROM [マスタ_フィールド] WHERE [種目ID] = " +
        std::to_string(jump_id) + " AND [試技順] = " + std::to_string(order));
  };
  EXPECT_EQ(field(1), "跳一/725/-/15/1");
  EXPECT_EQ(field(2), "跳二/-/欠場/15/-");  // 記ﾅｼ from the mark, then "-" places 欠場
  EXPECT_EQ(field(3), "跳三/-/途棄/15/-");  // 途中棄権 is 途棄

  const int64_t road_id = EventId("ハーフマラソン");
  EXPECT_EQ(
      Count("SELECT [レーン数2] FROM [マスタ_実施競技] WHERE [ID] = " + std::to_string(road_id)),
      899);
  EXPECT_EQ(
      Count("SELECT [タイム表示] FROM [マスタ_実施競技] WHERE [ID] = " + std::to_string(road_id)),
      3);
  EXPECT_EQ(
      Count("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [記録] = 10500 AND [種目ID] = " +
            std::to_string(road_id)),
      899);
  EXPECT_EQ(Count("SELECT [レーン] FROM [マスタ_エントリー] WHERE [競技者名] = 'R899'"), 899);
  // The rows the round cannot hold are reported, not dropped silently.
  size_t lines = 0;
  for (size_t at = Errors().find("●行"); at != std::string::npos;
       at = Errors().find("●行", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 301u);
}

// A final imported in the order of its places (lanes 2 4 1 6 3 5), 失格 typed for lane 1, the
// third, whom the others then pass as a typed save leaves them; the heat imported again from a
// file that lists it by lane and, made before the status, places lane 1 third in his time: a
// line that places its athlete states his status, so the file's places stand and its status,
// none, individual and relay alike. 欠場 typed for lane 1 then; a file of the heat without
// places or times (a start list) in another order leaves it with him, and gives none to another
// athlete it puts in lane 1.
TEST_F(FederationImportTest, ALinePlacingAnAthleteGivesTheFilesStatusAndALineOfNoResultLeavesHis) {
  const int places[] = {3, 1, 5, 2, 6, 4};  // by lane
  for (const int kind : {1, 2}) {
    SCOPED_TRACE(kind == 1 ? "individual" : "relay");
    Fresh();
    const char* event = kind == 1 ? "100m" : "4×100mR";
    const auto file = [&](const std::vector<int>& lanes, const char* lane1, bool placed) {
      std::vector<Fields> rows;
      for (const int lane : lanes) {
        const std::string l = std::to_string(lane);
        const std::string name = lane == 1 ? lane1 : (kind == 1 ? "選手" : "チーム") + l;
        Fields f = {{"種目", event},
                    {"ラウンド", "決勝"},
                    {"組", "1"},
                    {"レーン／試技順", l},
                    {"選手名／チーム名", name}};
        if (placed) {
          f["順位"] = std::to_string(places[lane - 1]);
          f["記録"] = (kind == 1 ? "10." : "40.") + std::to_string(places[lane - 1]) + "0";
        }
        if (kind == 1) f["ナンバー"] = name == "別人" ? "107" : std::to_string(100 + lane);
        rows.push_back(f);
      }
      return FedFile(kind, rows);
    };
    const char* lane1 = kind == 1 ? "選手1" : "チーム1";
    ASSERT_TRUE(Import({{kind, file({2, 4, 1, 6, 3, 5}, lane1, true)}}));
    const int64_t id = EventId(event);
    const std::string heat = "FROM [マスタ_トラック記録] WHERE [種目ID] = " + std::to_string(id) +
                             " AND [ラウンド] = 2 AND [組] = 1";
    const int64_t row = Count("SELECT [ID] " + heat + " AND [レーン] = 1");
    ASSERT_EQ(Count("SELECT [画面表示順] " + heat + " AND [レーン] = 1"), 3);
    db_.Execute("UPDATE [マスタ_トラック記録] SET [失格棄権] = '失格' WHERE [ID] = ?", row);
    ranking::FollowStatuses(db_, {row}, {});
    const auto lanes = [&] {
      std::string out;
      Statement st = db_.Prepare("SELECT [レーン], [着順], IFNULL([失格棄権], '') " + heat +
                                 " ORDER BY [レーン]");
      while (st.Step()) out += st.Text(0) + ":" + st.Text(1) + st.Text(2) + " ";
      return out;
    };
    ASSERT_EQ(lanes(), "1:3失格 2:1 3:4 4:2 5:5 6:3 ");

    ASSERT_TRUE(Import({{kind, file({1, 2, 3, 4, 5, 6}, lane1, true)}}));
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(lanes(), "1:3 2:1 3:5 4:2 5:6 6:4 ");
    // The screen lists the heat as the file does.
    EXPECT_EQ(Count("SELECT [画面表示順] " + heat + " AND [レーン] = 3"), 3);

    const auto statuses = [&] {
      return Text("SELECT IFNULL(GROUP_CONCAT([レーン] || ':' || [失格棄権]), '') " + heat +
                  " AND [失格棄権] IS NOT NULL");
    };
    db_.Execute("UPDATE [マスタ_トラック記録] SET [失格棄権] = '欠場' WHERE [ID] = ?", row);
    ASSERT_TRUE(Import({{kind, file({6, 5, 4, 3, 2, 1}, lane1, false)}}));
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(statuses(), "1:欠場");
    ASSERT_TRUE(Import({{kind, file({6, 5, 4, 3, 2, 1}, kind == 1 ? "別人" : "別チーム", false)}}));
    EXPECT_EQ(statuses(), "");
  }
}

TEST_F(FederationImportTest, VerticalJumpsAndCombinedEventsFiles) {
  std::vector<Fields> decathlon;
  for (int i = 1; i <= 14; ++i) {
    decathlon.push_back({{"種目", "十種競技"},
                         {"選手名／チーム名", "混" + std::to_string(i)},
                         {"記録", std::to_string(7000 - i) + "点"},
                         {"順位", std::to_string(i)}});
  }
  ASSERT_TRUE(Import({{4, FedFile(4, {{{"種目", "走高跳"},
                                       {"ラウンド", "決勝"},
                                       {"組", "1"},
                                       {"レーン／試技順", "2"},
                                       {"選手名／チーム名", "高一"},
                                       {"記録", "2.10"},
                                       {"順位", "1"},
                                       {"所属", "ABC"}}})},
                      {5, FedFile(5, decathlon)}}));
  EXPECT_EQ(Errors(), "");
  const std::string high = std::to_string(EventId("走高跳"));
  EXPECT_EQ(Text("SELECT [競技者名]||'/'||[記録]||'/'||IFNULL([風],'-')||'/'||[所属] FROM "
                 "[マスタ_フィールド]"
                 " WHERE [試技順] = 2 AND [種目ID] = " +
                 high),
            "高一/210/-/ＡＢＣ");
  EXPECT_EQ(Text("SELECT [種目種類]||'/'||[タイム表示]||'/'||[風計測] FROM [マスタ_実施競技] WHERE "
                 "[ID] = " +
                 high),
            "2/0/0");
  const std::string dec = std::to_string(EventId("十種競技"));
  EXPECT_EQ(Text("SELECT [種目種類]||'/'||[タイム表示]||'/'||[風計測]||'/'||[組数2]||'/'||"
                 "IFNULL([規格],'-')||'/'||IFNULL([ラウンド呼称2],'-') FROM [マスタ_実施競技] "
                 "WHERE [ID] = " +
                 dec),
            "2/2/0/1/-/決勝")
      << "a file without round names holds the final, named as the competition names it";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = " + dec), 14);
  EXPECT_EQ(Text("SELECT [競技者名]||'/'||[記録] FROM [マスタ_フィールド] WHERE [試技順] = 14 AND "
                 "[種目ID] = " +
                 dec),
            "混14/6986");
}

TEST_F(FederationImportTest, RoundPlacement) {
  struct Case {
    std::vector<std::pair<const char*, int>> rounds;  // round text, heats
    const char* names[3];
    int heats[3];
  } cases[] = {
      {{{"決勝", 2}}, {"予選", "準決勝", "決勝"}, {0, 0, 2}},
      {{{"予選", 3}, {"決勝", 1}}, {"予選", "準決勝", "決勝"}, {3, 0, 1}},
      {{{"決勝", 1}, {"予選", 4}, {"準決勝", 2}}, {"予選", "準決勝", "決勝"}, {4, 2, 1}},
  };
  for (const Case& c : cases) {
    Fresh();
    std::vector<Fields> rows;
    for (const auto& [round, heats] : c.rounds) {
      for (int h = 1; h <= heats; ++h) {
        rows.push_back(Track(round, std::to_string(h).c_str(), "1", "1", "", "", "11.00"));
      }
    }
    ASSERT_TRUE(Import({{1, FedFile(1, rows)}}));
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(Text("SELECT [ラウンド呼称" + std::to_string(r) + "] FROM [マスタ_実施競技]"),
                c.names[r]);
      EXPECT_EQ(Count("SELECT [組数" + std::to_string(r) + "] FROM [マスタ_実施競技]"), c.heats[r]);
    }
    EXPECT_EQ(Errors(), "");
  }
}

TEST_F(FederationImportTest, AHeatWhoseRowsAreApartContinues) {
  ASSERT_TRUE(Import({{1, FedFile(1, {Track("決勝", "1", "1", "1", "", "", "10.10"),
                                      Track("決勝", "2", "1", "1", "", "", "10.20"),
                                      Track("決勝", "1", "2", "2", "", "", "10.30")})}}));
  EXPECT_EQ(Count("SELECT [記録] FROM [マスタ_トラック記録] WHERE [組] = 1 AND [画面表示順] = 1"),
            1010);
  EXPECT_EQ(Count("SELECT [記録] FROM [マスタ_トラック記録] WHERE [組] = 1 AND [画面表示順] = 2"),
            1030);
  EXPECT_EQ(Count("SELECT [記録] FROM [マスタ_トラック記録] WHERE [組] = 2 AND [画面表示順] = 1"),
            1020);
}

TEST_F(FederationImportTest, RowErrorsSkipTheirRows) {
  Fields bad_bib = Track("決勝", "1", "2", "2", "A12", "名前", "11.00");
  Fields no_lane = Track("決勝", "1", "", "3", "5", "名前二", "11.10");
  std::vector<Fields> rows = {Track("決勝", "1", "1", "1", "4", "名前一", "10.90"), bad_bib,
                              no_lane};
  for (const char* r : {"予選", "準決勝", "決勝", "四次"}) {
    if (std::string(r) != "決勝") rows.push_back(Track(r, "1", "1", "1", "", "", "11"));
  }
  ASSERT_TRUE(Import({{1, FedFile(1, rows)}}));
  EXPECT_NE(Errors().find("●行2 ナンバーの値が不正です\r\n"), std::string::npos) << Errors();
  EXPECT_NE(Errors().find("●行3 組またはレーンの値が不正です\r\n"), std::string::npos) << Errors();
  // A fourth round text has no place in the event.
  EXPECT_NE(Errors().find("●行6 ラウンドの値が不正です\r\n"), std::string::npos) << Errors();
}

// A road race's time read from the track file is read as the race keeps it, as the road file
// reads it: a time whose seconds reach 60 is refused by row, naming why, and writes nothing; a
// good one stands, whichever file brings it.
TEST_F(FederationImportTest, ARoadRacesTimeInTheTrackFileIsReadAsTheRoadFileReadsIt) {
  const struct {
    int kind;
    const char* time;
    const char* stored;
    const char* errors;
  } cases[] = {
      {1, "2:15:60", "-", "●行1 記録の値が不正です（分と秒は59までです）\r\n"},
      {6, "2:15:60", "-", "●行1 記録の値が不正です（分と秒は59までです）\r\n"},
      {1, "2:15:59", "21559", ""},
      {6, "2:15:59", "21559", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.time);
    Fresh();
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [タイム表示],"
        " [組数2], [レーン数2], [ラウンド呼称2]) VALUES (1, '一般男子', 'ハーフマラソン', 0, 3,"
        " 1, 3, '決勝')");
    const int64_t id = db_.LastInsertId();
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, static_cast<int32_t>(id), 2, 0, 1, 3));
    Fields line = Track(c.kind == 1 ? "決勝" : "", "1", "1", "1", "102", "鈴木 一郎", c.time);
    line["種目"] = "ハーフマラソン";
    if (c.kind == 6) {
      line.erase("ラウンド");
      line.erase("組");
      line.erase("レーン／試技順");
    }
    Import({{c.kind, FedFile(c.kind, {line})}});
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(Text("SELECT IFNULL(MAX([記録]), '-') FROM [マスタ_トラック記録]"), c.stored);
  }
}

// A refused row writes nothing: no result, wind or entry, and the rows after it in its heat take
// the places it would have held.
TEST_F(FederationImportTest, ARefusedRowWritesNothing) {
  Fields bad_bib = Track("決勝", "1", "2", "2", "A5", "名前二", "11.00");
  bad_bib["風速"] = "-1.3";
  Fields first = Track("決勝", "1", "1", "1", "4", "名前一", "10.90");
  first["風速"] = "+0.5";
  ASSERT_TRUE(
      Import({{1, FedFile(1, {bad_bib, first, Track("決勝", "1", "3", "3", "6", "名前三", "11.10"),
                              Track("決勝", "1", "", "4", "7", "名前四", "11.20")})}}));
  EXPECT_EQ(Errors(), "●行1 ナンバーの値が不正です\r\n●行4 組またはレーンの値が不正です\r\n");
  EXPECT_EQ(
      Text("SELECT GROUP_CONCAT(r, ',') FROM (SELECT t.[画面表示順]||':'||t.[着順]||'/'||"
           "t.[レーン]||'/'||t.[記録]||'/'||IFNULL(e.[ナンバー],'-') AS r"
           " FROM [マスタ_トラック記録] AS t LEFT JOIN [マスタ_エントリー] AS e"
           " ON e.[種目ID] = t.[種目ID] AND e.[ラウンド] = t.[ラウンド] AND e.[組] = t.[組]"
           " AND e.[レーン] = t.[レーン] WHERE t.[記録] IS NOT NULL ORDER BY t.[画面表示順])"),
      "1:1/1/1090/4,2:3/3/1110/6");
  EXPECT_EQ(Text("SELECT [風] FROM [マスタ_トラック風] WHERE [組] = 1"), "5");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [ナンバー] IS NOT NULL"), 2);
}

// A heat's wind comes from its first line that gives one: a status line without a time (and so
// without a wind) ahead of the runners leaves the heat's wind to them, as a heat of only such
// lines leaves it empty.
TEST_F(FederationImportTest, AHeatsWindComesFromItsFirstLineThatGivesOne) {
  Fields absent = Track("決勝", "1", "2", "DNS", "5", "名前二", "");
  Fields first = Track("決勝", "1", "1", "1", "4", "名前一", "10.90");
  first["風速"] = "+0.5";
  Fields later = Track("決勝", "1", "3", "2", "6", "名前三", "11.10");
  later["風速"] = "-1.0";
  Fields alone = Track("決勝", "2", "1", "DNS", "7", "名前四", "");
  ASSERT_TRUE(Import({{1, FedFile(1, {absent, first, later, alone})}}));
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Text("SELECT [風] FROM [マスタ_トラック風] WHERE [組] = 1"), "5");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_トラック風] WHERE [組] = 2 AND [風] IS NOT NULL"),
            0);
}

// An event or round named only by refused rows is not made: of each file below, the first event
// is taken and the second, whose one row is refused, leaves no trace.
TEST_F(FederationImportTest, RowsAllRefusedMakeNoEventOrRound) {
  Fields refused_track = Track("決勝", "1", "1", "1", "A12", "名前", "10.40");
  refused_track["種目"] = "200m";
  refused_track["新記録"] = "大会新";
  refused_track["風速"] = "-1.3";
  Fields refused_round = Track("予選", "3", "1", "1", "X", "名前", "10.80");
  const Fields team = {{"種目", "4×100mR"}, {"ラウンド", "決勝"},
                       {"組", "1"},         {"レーン／試技順", "4"},
                       {"順位", "1"},       {"選手名／チーム名", "XYZ"},
                       {"記録", "40.12"},   {"１走：ナンバー", "11"}};
  Fields refused_team = team;
  refused_team["種目"] = "4×400mR";
  refused_team["２走：ナンバー"] = "B2";
  const Fields jump = {{"種目", "走幅跳"}, {"ラウンド", "決勝"}, {"選手名／チーム名", "跳一"},
                       {"ナンバー", "21"}, {"記録", "7.25"},     {"順位", "1"}};
  Fields refused_jump = jump;
  refused_jump["種目"] = "砲丸投";
  refused_jump["ナンバー"] = "２１Ａ";
  const Fields runner = {
      {"種目", "5000m"}, {"順位", "1"}, {"選手名／チーム名", "R1"}, {"記録", "14:00.00"}};
  Fields refused_runner = runner;
  refused_runner["種目"] = "10000m";
  refused_runner["ナンバー"] = "1-2";
  const struct Case {
    int kind;
    std::vector<Fields> rows;
    const char* taken;
    const char* errors;
  } cases[] = {
      {1,
       {Track("決勝", "1", "1", "1", "4", "名前一", "10.90"), refused_track, refused_round},
       "100m",
       "●行3 ナンバーの値が不正です\r\n●行2 ナンバーの値が不正です\r\n"},
      {2, {team, refused_team}, "4×100mR", "●行2 ナンバーの値が不正です\r\n"},
      {3, {jump, refused_jump}, "走幅跳", "●行2 ナンバーの値が不正です\r\n"},
      {6, {runner, refused_runner}, "5000m", "●行2 ナンバーの値が不正です\r\n"},
  };
  for (const Case& c : cases) {
    Fresh();
    ASSERT_TRUE(Import({{c.kind, FedFile(c.kind, c.rows)}})) << c.kind;
    EXPECT_EQ(Errors(), c.errors) << c.kind;
    EXPECT_EQ(Text("SELECT GROUP_CONCAT([種目名]) FROM [マスタ_実施競技]"), c.taken) << c.kind;
    // The refused round of the track file is no round of its event: the final stands alone.
    EXPECT_EQ(Text("SELECT [組数0]||'/'||[組数1]||'/'||[組数2] FROM [マスタ_実施競技]"), "0/0/1")
        << c.kind;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_実施競技_更新回数]"), 1) << c.kind;
  }
}

// Files read together give what they give read one after another: a track file whose one line
// is refused only as it is written (a heat of -1, which gives its final no heat to hold it),
// ticked beside a long-jump file, leaves no event of its own, as it leaves none read alone; the
// long jump is taken and the refused line listed.
TEST_F(FederationImportTest, AFileOfWhichNoLineIsTakenMakesNoEventBesideAnother) {
  const std::string track = FedFile(1, {Track("決勝", "-1", "1", "1", "101", "名前一", "10.50")});
  const Fields jump = {{"種目", "走幅跳"}, {"ラウンド", "決勝"}, {"選手名／チーム名", "跳一"},
                       {"ナンバー", "21"}, {"記録", "7.25"},     {"順位", "1"}};
  ASSERT_TRUE(Import({{1, track}, {3, FedFile(3, {jump})}}));
  EXPECT_EQ(Errors(), "●行1 組またはレーンの値が不正です\r\n");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT([種目名]) FROM [マスタ_実施競技]"), "走幅跳");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_エントリー]"), 0);
  EXPECT_EQ(Text("SELECT [ナンバー] || ':' || [記録] FROM [マスタ_フィールド]"), "21:725");
}

// Two ticked files of one kind that name one event: each round is set up from the rows of every
// file that name it, and no file empties what another has filled, whichever comes first.
TEST_F(FederationImportTest, TwoFilesOfOneKindKeepEveryRow) {
  const std::string heats = FedFile(1, {Track("予選", "1", "1", "1", "11", "一組一", "10.90"),
                                        Track("予選", "1", "2", "2", "12", "一組二", "11.00"),
                                        Track("予選", "2", "1", "1", "21", "二組一", "10.95")});
  const std::string final_file =
      FedFile(1, {Track("決勝", "1", "4", "1", "11", "一組一", "10.80")});
  for (const bool final_first : {false, true}) {
    Fresh();
    ASSERT_TRUE(Import(final_first
                           ? std::vector<FederationImport::Input>{{1, final_file}, {1, heats}}
                           : std::vector<FederationImport::Input>{{1, heats}, {1, final_file}}));
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(Text("SELECT [ラウンド呼称0]||'/'||[組数0]||'/'||[ラウンド呼称2]||'/'||[組数2]"
                   " FROM [マスタ_実施競技]"),
              "予選/2/決勝/1")
        << final_first;
    EXPECT_EQ(
        Text("SELECT GROUP_CONCAT(r, ',') FROM (SELECT e.[ラウンド]||'-'||e.[組]||'-'||"
             "e.[レーン]||':'||e.[ナンバー]||'/'||t.[記録] AS r FROM [マスタ_エントリー] AS e"
             " JOIN [マスタ_トラック記録] AS t ON e.[種目ID] = t.[種目ID]"
             " AND e.[ラウンド] = t.[ラウンド] AND e.[組] = t.[組] AND e.[レーン] = t.[レーン]"
             " WHERE e.[ナンバー] IS NOT NULL ORDER BY e.[ラウンド], e.[組], e.[レーン])"),
        "0-1-1:11/1090,0-1-2:12/1100,0-2-1:21/1095,2-1-4:11/1080")
        << final_first;
  }

  // Two long-jump files of one event: every jumper keeps bib and name.
  Fresh();
  auto jump = [](const char* order, const char* bib, const char* name, const char* mark) {
    return Fields{{"種目", "走幅跳"}, {"ラウンド", "決勝"},       {"レーン／試技順", order},
                  {"ナンバー", bib},  {"選手名／チーム名", name}, {"記録", mark}};
  };
  ASSERT_TRUE(
      Import({{3, FedFile(3, {jump("1", "31", "跳一", "7.01"), jump("2", "32", "跳二", "6.90")})},
              {3, FedFile(3, {jump("3", "33", "跳三", "6.80")})}}));
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(
      Text("SELECT GROUP_CONCAT(r, ',') FROM (SELECT [試技順]||':'||IFNULL([ナンバー],'-')||"
           "'/'||IFNULL([競技者名],'-')||'/'||IFNULL([記録],'-') AS r FROM [マスタ_フィールド]"
           " ORDER BY [試技順])"),
      "1:31/跳一/701,2:32/跳二/690,3:33/跳三/680");
}

// Two ticked files whose rows fill the same heat, or the same trial order of a field event, would
// overwrite each other, however each spells the event: the run is refused before anything is
// written, naming both files.
TEST_F(FederationImportTest, FilesThatFillTheSameHeatAreRefusedByName) {
  const Fields jump = {{"種目", "走幅跳"},
                       {"ラウンド", "決勝"},
                       {"レーン／試技順", "2"},
                       {"選手名／チーム名", "跳一"},
                       {"記録", "7.01"}};
  const struct Case {
    int kind;
    std::string first, second;
    const char* shared;
  } cases[] = {
      {1, TrackFile(), FedFile(1, {Track("予選", "1", "6", "3", "", "", "11.00")}),
       "●a.csv、b.csv (一般男子 100m 予選 1組)\r\n"},
      {3, FedFile(3, {jump}), FedFile(3, {jump}), "●a.csv、b.csv (一般男子 走幅跳 試技順2)\r\n"},
      // The event spelt otherwise in the second file.
      {1, TrackFile(),
       [] {
         Fields f = Track("予選", "2", "6", "3", "", "", "11.00");
         f["種目"] = "100M";
         return FedFile(1, {f});
       }(),
       "●a.csv、b.csv (一般男子 100m 予選 2組)\r\n"},
  };
  const std::vector<std::string> before = Dump();
  for (const Case& c : cases) {
    std::ofstream(dir_.path() / "a.csv", std::ios::binary) << c.first;
    std::ofstream(dir_.path() / "b.csv", std::ios::binary) << c.second;
    const std::string code = FederationKindCode(c.kind);
    prompter_.messages.clear();
    FederationImport imp(db_);
    EXPECT_FALSE(imp.Run(dir_.path(), {{1, "a.csv", code, "", ""}, {2, "b.csv", code, "", ""}}));
    EXPECT_EQ(Dump(), before) << c.kind;
    ASSERT_EQ(prompter_.messages.size(), 1u) << c.kind;
    EXPECT_EQ(prompter_.messages[0].text, std::string(kFederationFilesCollide) + "\r\n" + c.shared +
                                              "データは取り込まれていません。")
        << c.kind;
  }
}

// Two long-jump files of one event, one giving trial orders and one not: a row without one takes
// its place among the rows of its file, so the files keep every jumper when those places are
// free, and are refused by name, before anything is written, when they are another file's.
TEST_F(FederationImportTest, FieldFilesWithAndWithoutTrialOrdersKeepEveryJumperOrAreRefused) {
  auto jump = [](const char* order, const char* bib) {
    return Fields{{"種目", "走幅跳"},
                  {"ラウンド", "決勝"},
                  {"レーン／試技順", order},
                  {"ナンバー", bib},
                  {"選手名／チーム名", std::string("跳") + bib},
                  {"記録", "7.01"}};
  };
  const struct {
    const char* what;
    std::vector<Fields> a, b;
    const char* refused;  // the files and what they share; nullptr: taken
    const char* slots;    // then trial order: bib
  } cases[] = {
      {"orders 1-2 beside a file without",
       {jump("1", "31"), jump("2", "32")},
       {jump("", "41"), jump("", "42")},
       "●a.csv、b.csv (一般男子 走幅跳 試技順1)\r\n",
       nullptr},
      {"orders 5-6 beside a file without",
       {jump("5", "31"), jump("6", "32")},
       {jump("", "41"), jump("", "42")},
       nullptr,
       "1:41,2:42,5:31,6:32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    std::ofstream(dir_.path() / "a.csv", std::ios::binary) << FedFile(3, c.a);
    std::ofstream(dir_.path() / "b.csv", std::ios::binary) << FedFile(3, c.b);
    const std::vector<std::string> before = Dump();
    prompter_.messages.clear();
    FederationImport imp(db_);
    const bool taken =
        imp.Run(dir_.path(), {{1, "a.csv", "03", "", ""}, {2, "b.csv", "03", "", ""}});
    if (c.refused) {
      EXPECT_FALSE(taken);
      EXPECT_EQ(Dump(), before);
      ASSERT_EQ(prompter_.messages.size(), 1u);
      EXPECT_EQ(prompter_.messages[0].text, std::string(kFederationFilesCollide) + "\r\n" +
                                                c.refused + kFederationNothingImported);
      continue;
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(imp.ImportErrorText(), "");
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(r, ',') FROM (SELECT [試技順] || ':' || [ナンバー] AS r"
                   " FROM [マスタ_フィールド] WHERE [ナンバー] IS NOT NULL ORDER BY [試技順])"),
              c.slots);
  }
}

// Two rows of one file for one heat and lane, one relay slot or one trial order (given, or the
// place a row without one takes), or for one runner, however they spell the event: the later is
// refused, naming the earlier, and nothing of it is written; the earlier keeps its slot and its
// result.
TEST_F(FederationImportTest, TwoRowsForOneSlotRefuseTheLater) {
  auto team = [](const char* lane, const char* name) {
    return Fields{{"種目", "4×100mR"},      {"ラウンド", "決勝"}, {"組", "1"},
                  {"レーン／試技順", lane}, {"順位", "1"},        {"選手名／チーム名", name},
                  {"記録", "40.00"}};
  };
  auto jump = [](const char* order, const char* bib) {
    return Fields{{"種目", "走幅跳"}, {"ラウンド", "決勝"},      {"レーン／試技順", order},
                  {"ナンバー", bib},  {"選手名／チーム名", bib}, {"記録", std::string("7.") + bib}};
  };
  auto spelt_otherwise = [](Fields f) {
    f["種目"] = "100M";
    return f;
  };
  // The rows holding a time, with their athletes.
  const char* const timed =
      "SELECT GROUP_CONCAT(r, ',') FROM (SELECT t.[着順] || ':' || t.[記録] || ':' || e.[ナンバー]"
      " || e.[競技者名] AS r FROM [マスタ_トラック記録] AS t JOIN [マスタ_エントリー] AS e"
      " ON e.[種目ID] = t.[種目ID] AND e.[ラウンド] = t.[ラウンド] AND e.[組] = t.[組]"
      " AND e.[レーン] = t.[レーン] WHERE t.[記録] IS NOT NULL)";
  const struct {
    const char* what;
    int kind;
    std::vector<Fields> rows;
    const char* errors;
    const char* query;
    const char* stored;
  } cases[] = {
      {"a heat and lane",
       1,
       {Track("予選", "1", "3", "1", "101", "甲", "10.85"),
        Track("予選", "1", "3", "2", "102", "乙", "10.95")},
       "●行2 組1レーン3が行1と重複しています\r\n",
       timed,
       "1:1085:101甲"},
      {"a heat and lane of an event spelt otherwise",
       1,
       {Track("予選", "1", "3", "1", "101", "甲", "10.85"),
        spelt_otherwise(Track("予選", "1", "3", "2", "102", "乙", "10.95"))},
       "●行2 組1レーン3が行1と重複しています\r\n",
       timed,
       "1:1085:101甲"},
      // The runner of the first line again, in another lane of an event the file makes.
      {"a runner named again on a line spelling the event otherwise",
       1,
       {Track("予選", "1", "3", "1", "101", "甲", "10.85"),
        spelt_otherwise(Track("予選", "1", "4", "2", "101", "甲", "10.95"))},
       "●行2 ナンバー101が行1と重複しています\r\n",
       timed,
       "1:1085:101甲"},
      {"a relay slot",
       2,
       {team("5", "甲高"), team("5", "乙高")},
       "●行2 組1レーン5が行1と重複しています\r\n",
       "SELECT GROUP_CONCAT([チーム名]) FROM [マスタ_Rエントリー] WHERE [チーム名] IS NOT NULL",
       "甲高"},
      {"trial orders given and taken in turn",
       3,
       {jump("", "11"), jump("2", "22"), jump("", "33"), jump("3", "44"), jump("1", "55")},
       "●行4 試技順3が行3と重複しています\r\n●行5 試技順1が行1と重複しています\r\n",
       "SELECT GROUP_CONCAT(r, ',') FROM (SELECT [試技順] || ':' || [ナンバー] || ':' || [記録] AS "
       "r"
       " FROM [マスタ_フィールド] WHERE [ナンバー] IS NOT NULL ORDER BY [試技順])",
       "1:11:711,2:22:722,3:33:733"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    ASSERT_TRUE(Import({{c.kind, FedFile(c.kind, c.rows)}}));
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(Text(c.query), c.stored);
  }
}

// A file that puts a jumper in another trial order while no line names the one he holds would
// leave him twice and the jumper of that order gone: the line is refused, naming his order. A
// file that moves both (a swap) or names his own order is taken.
TEST_F(FederationImportTest, AJumperMovedWhileHisOwnOrderStaysIsRefused) {
  auto jump = [](const char* order, const char* bib) {
    return Fields{{"種目", "走幅跳"}, {"ラウンド", "決勝"},      {"レーン／試技順", order},
                  {"ナンバー", bib},  {"選手名／チーム名", bib}, {"記録", std::string("7.") + bib}};
  };
  const struct {
    const char* what;
    bool taken;  // a file whose every line is refused is not
    std::vector<Fields> rows;
    const char* errors;
    const char* stored;
  } cases[] = {
      {"moved alone",
       false,
       {jump("1", "33")},
       "●行1 ナンバー33が試技順3と重複しています\r\n",
       "1:31:731,2:32:732,3:33:733"},
      {"swapped", true, {jump("1", "33"), jump("3", "31")}, "", "1:33:733,2:32:732,3:31:731"},
      {"his own order", true, {jump("3", "33")}, "", "1:31:731,2:32:732,3:33:733"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    ASSERT_TRUE(Import({{3, FedFile(3, {jump("1", "31"), jump("2", "32"), jump("3", "33")})}}));
    ASSERT_EQ(Errors(), "");
    EXPECT_EQ(Import({{3, FedFile(3, c.rows)}}), c.taken);
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(
        Text("SELECT GROUP_CONCAT(r, ',') FROM (SELECT [試技順] || ':' || [ナンバー] || ':' ||"
             " [記録] AS r FROM [マスタ_フィールド] WHERE [ナンバー] IS NOT NULL"
             " ORDER BY [試技順])"),
        c.stored);
  }
}

// The import window keeps its import from one run to the next: a second run whose first file is
// of another kind than the first run's reads its refusals as they are, so the later of two rows
// for one heat and lane is refused and writes nothing there either.
TEST_F(FederationImportTest, ASecondRunOfTheWindowRefusesItsRowsAsAFirstRun) {
  FederationImport imp(db_);
  ASSERT_TRUE(imp.RunBytes({{3, FedFile(3, {{{"種目", "走幅跳"},
                                             {"ラウンド", "決勝"},
                                             {"レーン／試技順", "1"},
                                             {"ナンバー", "301"},
                                             {"選手名／チーム名", "跳一"},
                                             {"記録", "7.10"}}})}}));
  ASSERT_EQ(imp.ImportErrorText(), "");
  ASSERT_TRUE(
      imp.RunBytes({{1, FedFile(1, {Track("予選", "1", "3", "1", "101", "甲", "10.85"),
                                    Track("予選", "1", "3", "2", "102", "乙", "10.95"),
                                    Track("予選", "1", "4", "3", "103", "丙", "11.05")})}}));
  EXPECT_EQ(imp.ImportErrorText(), "●行2 組1レーン3が行1と重複しています\r\n");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT(r, ',') FROM (SELECT t.[レーン] || ':' || t.[着順] || ':' ||"
                 " t.[記録] || ':' || e.[ナンバー] AS r FROM [マスタ_トラック記録] AS t JOIN"
                 " [マスタ_エントリー] AS e USING ([種目ID], [ラウンド], [組], [レーン])"
                 " WHERE t.[記録] IS NOT NULL ORDER BY t.[レーン])"),
            "3:1:1085:101,4:3:1105:103");
}

// A row too short to name its division and event belongs to no event: listed beside the rows
// taken, not dropped unsaid. A line of nothing but separators is no row.
TEST_F(FederationImportTest, ShortRowsBesideAGoodRowAreListed) {
  const std::string file = FedFile(1, {Track("決勝", "1", "1", "1", "4", "名前一", "10.90")}) +
                           test::Sjis({"県記録会,24330123,x", "a", ",,,,", "", "  ,"});
  ASSERT_TRUE(Import({{1, file}}));
  EXPECT_EQ(Errors(),
            "●行2 クラスまたは種目の値がありません\r\n●行3 クラスまたは種目の値がありません\r\n");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [記録] IS NOT NULL"), 1);
}

TEST_F(FederationImportTest, AllOrNothing) {
  const std::vector<std::string> before = Dump();
  // The result of the last row fails; the operator leaves.
  const char* trigger =
      "CREATE TEMP TRIGGER fail_last BEFORE UPDATE OF [記録] ON [マスタ_トラック記録]"
      " WHEN NEW.[記録] = 1050 BEGIN SELECT RAISE(ABORT, 'injected'); END;";
  db_.ExecScript(trigger);
  prompter_.error_box_answers = {2};
  EXPECT_FALSE(Import({{1, TrackFile()}}));
  db_.ExecScript("DROP TRIGGER fail_last");
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);

  // Continue goes on past the failure, but a run that met an error box keeps nothing.
  db_.ExecScript(trigger);
  prompter_.error_box_answers = {1};
  EXPECT_FALSE(Import({{1, TrackFile()}}));
  db_.ExecScript("DROP TRIGGER fail_last");
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(prompter_.error_boxes.size(), 2u);

  // Retry runs the whole run again from the competition as it was: once the cause is gone (the
  // trigger is dropped while the box is up), all of it commits.
  struct DropOnRetry : test::ScriptedPrompter {
    Database* db = nullptr;
    int ErrorBox(const std::string& text) override {
      ScriptedPrompter::ErrorBox(text);
      db->ExecScript("DROP TRIGGER IF EXISTS fail_last");
      return 0;
    }
  } retrying;
  retrying.db = &db_;
  retrying.ExpectErrorBoxes();
  db_.ExecScript(trigger);
  EXPECT_TRUE(Import({{1, TrackFile()}}));
  EXPECT_EQ(retrying.error_boxes.size(), 1u);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_実施競技]"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [記録] IS NOT NULL"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [競技者名] = '山田 太郎'"), 2);
}

TEST_F(FederationImportTest, AFailedRankingCommitsNothing) {
  // The ranking that ends the import of the file's rounds fails; whatever the operator answers
  // but "retry", the run keeps nothing, and the events it would have made are not there.
  prompter_.ExpectErrorBoxes();  // one box per round ranked
  const std::vector<std::string> before = Dump();
  db_.ExecScript(
      "CREATE TEMP TRIGGER fail_rank BEFORE UPDATE OF [総合順位] ON [マスタ_トラック記録]"
      " BEGIN SELECT RAISE(ABORT, 'injected'); END;");
  for (int answer : {1, 2}) {
    prompter_.error_box_answers = {answer};
    EXPECT_FALSE(Import({{1, TrackFile()}})) << answer;
    EXPECT_EQ(Dump(), before) << answer;
  }
  EXPECT_GE(prompter_.error_boxes.size(), 2u);
}

TEST_F(FederationImportTest, NewEventsGetTheQualifierCountsOfTheEventDialog) {
  ASSERT_TRUE(Import({{1, TrackFile()}}));
  EXPECT_EQ(Text("SELECT [通過着0]||'/'||[通過プラス0]||'/'||[通過着1]||'/'||[通過プラス1]"
                 " FROM [マスタ_実施競技]"),
            "0/0/0/0");
}

TEST_F(FederationImportTest, RefusedRowsChangeNothing) {
  using namespace std::string_literals;
  // A heat no event can hold neither sizes nor creates an event; a field holding a control
  // character refuses its row.
  Fields too_far = Track("決勝", "100", "2", "2", "5", "名前二", "11.00");
  Fields nul = Track("決勝", "1", "3", "3", "6", "名前\0三"s.c_str(), "11.10");
  nul["選手名／チーム名"] = "名前\0三"s;
  Fields only_refused = Track("決勝", "100", "1", "1", "7", "名前四", "12.00");
  only_refused["種目"] = "200m";
  ASSERT_TRUE(Import({{1, FedFile(1, {Track("決勝", "1", "1", "1", "4", "名前一", "10.90"), too_far,
                                      nul, only_refused})}}));
  EXPECT_EQ(Errors(),
            "●行3 制御文字を含む値があります\r\n●行2 組またはレーンの値が不正です\r\n"
            "●行4 組またはレーンの値が不正です\r\n");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_実施競技]"), 1);
  EXPECT_EQ(Text("SELECT [組数2]||'/'||[レーン数2] FROM [マスタ_実施競技]"), "1/1");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_トラック記録]"), 1);
  EXPECT_EQ(Count("SELECT MAX(LENGTH([状況])) FROM [マスタ_写真判定状況]") <= 1, true);
}

// A run of which no row is taken changes nothing, the meet's properties included, and says so; a
// file of which no row is taken beside one that is gives no properties and does not stop the
// run; the properties come from the row taken, not from a refused first row.
TEST_F(FederationImportTest, PropertiesComeOnlyFromARowTaken) {
  auto prop = [&](const std::string& name) {
    return Text("SELECT IFNULL([値], '<null>') FROM [マスタ_プロパティ] WHERE [プロパティ名] = '" +
                name + "'");
  };
  auto reset = [&] {
    for (const auto& [name, value] :
         {std::pair{"期日1", "2023/10/01"}, {"競技場名", "市営"}, {"大会コード", "11111111"}}) {
      db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name);
      db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                  value);
    }
  };
  reset();
  Fields refused = Track("決勝", "1", "1", "1", "A12", "名前", "11.00");
  refused["競技会コード"] = "99999999";
  refused["競技場"] = "x";
  const std::string header = test::Sjis({FederationHeaderLine(1)});
  const std::vector<std::string> files = {
      header + test::Sjis({"県記録会,24330123,x", "a", ",,,,"}),
      header,
      FedFile(1, {refused}),
  };
  const std::vector<std::string> before = Dump();
  for (const std::string& file : files) {
    prompter_.messages.clear();
    EXPECT_FALSE(Import({{1, file}, {1, file}}));
    EXPECT_EQ(Dump(), before);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text,
              "取り込める行がありません。\r\nデータは取り込まれていません。");
  }
  for (const std::string& file : files) {
    reset();
    prompter_.messages.clear();
    ASSERT_TRUE(Import({{1, file}, {1, TrackFile()}}));
    EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages[0].text;
    EXPECT_EQ(prop("大会コード"), "24330123");
    EXPECT_EQ(prop("競技場名"), "県営陸上");
    EXPECT_EQ(prop("期日1"), "2024/05/03");
  }
  reset();
  ASSERT_TRUE(
      Import({{1, FedFile(1, {refused, Track("決勝", "1", "2", "2", "5", "名", "11.00")})}}));
  EXPECT_EQ(prop("大会コード"), "24330123");
  EXPECT_EQ(prop("競技場名"), "県営陸上");
  EXPECT_EQ(prop("期日1"), "2024/05/03");
}

TEST_F(FederationImportTest, TheScanReadsTheHeaderAndTheFirstRowOnly) {
  // Past its first row the file holds bytes that are no Shift-JIS: the scan lists it all the
  // same, and the import refuses it with the line.
  prompter_.ExpectErrorBoxes();
  std::string bytes = TrackFile();
  bytes.insert(bytes.find("\r\n", bytes.find("\r\n") + 2) + 2, "\x81\x7f\r\n");
  std::ofstream(dir_.path() / "a_01TRK.csv", std::ios::binary) << bytes;
  FederationImport imp(db_);
  const std::vector<FederationMeet> meets = imp.SetCombo(dir_.path());
  ASSERT_EQ(meets.size(), 1u);
  const std::vector<std::string> before = Dump();
  EXPECT_FALSE(imp.Run(dir_.path(), imp.SetListbox(meets[0].min_id)));
  EXPECT_EQ(Dump(), before);
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_NE(prompter_.error_boxes[0].find("3行目"), std::string::npos) << prompter_.error_boxes[0];
}

TEST_F(FederationImportTest, SecondConnectionSeesNothingBeforeTheCommit) {
  Database other(dir_.path() / "meet.qrl");
  int64_t seen_before = -1;
  ImportHooks hooks;
  hooks.before_commit = [&] {
    seen_before = other.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]").value_or(-1);
  };
  ASSERT_TRUE(Import({{1, TrackFile()}}, hooks));
  EXPECT_EQ(seen_before, 0);
  EXPECT_EQ(other.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]"), 1);
}

TEST_F(FederationImportTest, ProgressOfEightRows) {
  std::vector<Fields> rows;
  for (int i = 1; i <= 8; ++i)
    rows.push_back(Track("決勝", "1", std::to_string(i).c_str(), "1", "", "", "11"));
  test::ProgressRecorder progress;
  ImportHooks hooks;
  hooks.progress = &progress.panel;
  ASSERT_TRUE(Import({{1, FedFile(1, rows)}}, hooks));
  EXPECT_EQ(progress.values, (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100}));
}

TEST_F(FederationImportTest, ScanListsMeetsAndFilesByKind) {
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
  };
  write("a_02REL.csv", FedFile(2, {{{"種目", "4×100mR"},
                                    {"ラウンド", "決勝"},
                                    {"組", "1"},
                                    {"レーン／試技順", "4"},
                                    {"選手名／チーム名", "XYZ"}}}));
  write("a_01TRK.csv", TrackFile());
  write("b_01TRK.csv",
        FedFile(1, {{{"競技会名", "別大会"}, {"競技会コード", "11"}, {"種目", "100m"}}}));
  write("header_only.csv", FedFile(3, {}));
  write("other.csv", test::Sjis({"名前,値", "1,2"}));
  write("notes.txt", TrackFile());
  FederationImport imp(db_);
  std::vector<FederationMeet> meets = imp.SetCombo(dir_.path());
  ASSERT_EQ(meets.size(), 2u);
  EXPECT_EQ(meets[0].Caption(), "[11]別大会");
  EXPECT_EQ(meets[1].Caption(), "[24330123]県記録会");
  std::vector<FederationFile> files = imp.SetListbox(meets[1].min_id);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].file_name, "a_01TRK.csv");
  EXPECT_EQ(files[1].kind_code, "02");
  ASSERT_TRUE(imp.Run(dir_.path(), files));
  EXPECT_EQ(EventId("4×100mR") != 0 && EventId("100m") != 0, true);
}

// A file the scan cannot read is named with the reason beside the meets it lists, never left out
// unsaid; a file it reads that is no federation file is passed over.
TEST_F(FederationImportTest, TheScanNamesTheFilesItCannotRead) {
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
  };
  const std::string utf8 = FederationHeaderLine(1) + "\r\n" +
                           FedLine(1, Track("決勝", "1", "1", "1", "4", "名前一", "10.90")) +
                           "\r\n";
  write("a_01TRK.csv", TrackFile());
  write("bom_01TRK.csv", "\xEF\xBB\xBF" + utf8);
  write("utf8_01TRK.csv", utf8);
  write("binary.csv", std::string("\x81\x7f\x00\x01", 4));
  write("other.csv", test::Sjis({"名前,値", "1,2"}));
  FederationImport imp(db_);
  const std::vector<FederationMeet> meets = imp.SetCombo(dir_.path());
  ASSERT_EQ(meets.size(), 1u);
  EXPECT_EQ(meets[0].Caption(), "[24330123]県記録会");
  std::vector<std::string> unread;
  for (const FederationUnreadFile& f : imp.UnreadFiles()) unread.push_back(f.file_name);
  EXPECT_EQ(unread, (std::vector<std::string>{"binary.csv", "bom_01TRK.csv", "utf8_01TRK.csv"}));
  const std::string text = imp.UnreadFilesText();
  EXPECT_NE(text.find(std::string("●bom_01TRK.csv ") + kUtf8FileError + "\r\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("●binary.csv 1行目"), std::string::npos) << text;
  // A scan of a folder it reads whole names nothing.
  std::filesystem::remove(dir_.path() / "bom_01TRK.csv");
  std::filesystem::remove(dir_.path() / "utf8_01TRK.csv");
  std::filesystem::remove(dir_.path() / "binary.csv");
  imp.SetCombo(dir_.path());
  EXPECT_EQ(imp.UnreadFilesText(), "");
}

// A header whose field count is none of the six layouts (an older layout of 40 fields) is a track
// file, and a track file saved again with a comma at the end of every line stays one: the scan
// lists them, and their rows are read by position.
TEST_F(FederationImportTest, AHeaderOfAnotherFieldCountIsATrackFile) {
  const auto first = [](const std::string& line, size_t n) {
    std::vector<std::string> f = SplitAt(line, ',');
    f.resize(n);
    return test::Csv(f);
  };
  Fields r1 = Track("決勝", "1", "3", "1", "101", "山田 太郎", "10.85");
  Fields r2 = Track("決勝", "1", "4", "2", "102", "鈴木 一郎", "10.95");
  r2["種目"] = "200m";
  const std::string header = FederationHeaderLine(1);
  std::ofstream(dir_.path() / "comma.csv", std::ios::binary)
      << test::Sjis({header + ",", FedLine(1, r1) + ","});
  std::ofstream(dir_.path() / "forty.csv", std::ios::binary)
      << test::Sjis({first(header, 40), first(FedLine(1, r2), 40)});
  FederationImport imp(db_);
  const std::vector<FederationMeet> meets = imp.SetCombo(dir_.path());
  ASSERT_EQ(meets.size(), 1u);
  EXPECT_EQ(meets[0].Caption(), "[24330123]県記録会");
  const std::vector<FederationFile> files = imp.SetListbox(meets[0].min_id);
  ASSERT_EQ(files.size(), 2u);
  for (const FederationFile& f : files) {
    EXPECT_EQ(f.kind_code, "01") << f.file_name;
    EXPECT_EQ(Get_KindName(f.kind_code), "トラック");
  }
  ASSERT_TRUE(imp.Run(dir_.path(), files));
  EXPECT_EQ(imp.ImportErrorText(), "");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT([種目名] || ':' || [記録], ',') FROM (SELECT [種目名],"
                 " [記録] FROM [マスタ_トラック記録] AS t JOIN [マスタ_実施競技] AS e"
                 " ON t.[種目ID] = e.[ID] WHERE [記録] IS NOT NULL ORDER BY [種目名])"),
            "100m:1085,200m:1095");
}

// A file of a known layout saved again with a comma at the end of every line keeps its kind: a
// relay file is not read by the track file's positions, nor a jump file.
TEST_F(FederationImportTest, ALayoutSavedWithACommaAtTheEndKeepsItsKind) {
  const Fields team = {{"種目", "4×100mR"},
                       {"ラウンド", "決勝"},
                       {"組", "1"},
                       {"レーン／試技順", "5"},
                       {"順位", "1"},
                       {"選手名／チーム名", "XYZ"},
                       {"記録", "40.12"},
                       {"１走：ナンバー", "11"},
                       {"１走：選手名", "走者A"}};
  const Fields jump = {{"種目", "走幅跳"}, {"ラウンド", "決勝"}, {"選手名／チーム名", "跳一"},
                       {"記録", "7.25"},   {"順位", "1"},        {"風速", "+1.5"}};
  for (const auto& [kind, name, row] :
       {std::tuple{2, "relay.csv", team}, std::tuple{3, "jump.csv", jump}}) {
    std::ofstream(dir_.path() / name, std::ios::binary)
        << test::Sjis({FederationHeaderLine(kind) + ",", FedLine(kind, row) + ","});
  }
  FederationImport imp(db_);
  const std::vector<FederationMeet> meets = imp.SetCombo(dir_.path());
  ASSERT_EQ(meets.size(), 1u);
  const std::vector<FederationFile> files = imp.SetListbox(meets[0].min_id);
  std::vector<std::string> kinds;
  for (const FederationFile& f : files) kinds.push_back(f.file_name + ":" + f.kind_code);
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"jump.csv:03", "relay.csv:02"}));
  ASSERT_TRUE(imp.Run(dir_.path(), files));
  EXPECT_EQ(imp.ImportErrorText(), "");
  EXPECT_EQ(Text("SELECT [チーム名] || '/' || [競技者名1] FROM [マスタ_Rエントリー]"
                 " WHERE [チーム名] IS NOT NULL"),
            "ＸＹＺ/走者A");
  EXPECT_EQ(Text("SELECT [競技者名] || '/' || [記録] || '/' || [風] FROM [マスタ_フィールド]"
                 " WHERE [競技者名] IS NOT NULL"),
            "跳一/725/15");
  EXPECT_EQ(Text("SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [種目種類] = 0"), "0");
}

// The files write a ranking group in the class column in place of the event's division. Read
// into a fresh competition, a class beside which a heat shows one division is a group of that
// division's event (a heat of the group alone too, in a round the same as the file's); a class
// with a sex sign, a class alone, or two divisions in one heat stay events of their own.
TEST_F(FederationImportTest, AClassBesideADivisionInAHeatIsARankingGroup) {
  auto line = [](const char* cls, const char* heat, const char* lane, const char* bib) {
    Fields f = Track("予選", heat, lane, lane, bib, ("選手" + std::string(bib)).c_str(), "11.00");
    f["クラス"] = cls;
    f["競技実施月日"] = "05/03*";
    f["競技開始時間"] = "10:00";
    f["ラウンド通過条件"] = "2組1着+1";
    return f;
  };
  struct Case {
    const char* what;
    std::vector<Fields> lines;
    std::vector<std::string> events, groups;
  };
  const Case cases[] = {
      {"高校 in both heats",
       {line("一般男子", "1", "1", "101"), line("高校", "1", "2", "102"),
        line("高校", "2", "1", "103"), line("高校", "2", "2", "104")},
       {"一般男子|100m"},
       {"102|高校", "103|高校", "104|高校"}},
      {"the excluded division",
       {line("一般男子", "1", "1", "101"), line("一般男子オープン", "1", "2", "102")},
       {"一般男子|100m"},
       {"102|オープン"}},
      {"an event of its own", {line("高校", "1", "1", "101")}, {"高校|100m"}, {}},
      {"two divisions in a heat",
       {line("一般男子", "1", "1", "101"), line("一般女子", "1", "2", "102")},
       {"一般男子|100m", "一般女子|100m"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    ASSERT_TRUE(Import({{1, FedFile(1, c.lines)}}));
    EXPECT_EQ(Errors(), "");
    std::vector<std::string> events, groups;
    Statement st =
        db_.Prepare("SELECT [部門名] || '|' || [種目名] FROM [マスタ_実施競技] ORDER BY [ID]");
    while (st.Step()) events.push_back(st.Text(0));
    Statement g = db_.Prepare(
        "SELECT [ナンバー] || '|' || [集計部門] FROM [マスタ_エントリー] WHERE [集計部門] IS NOT "
        "NULL"
        " ORDER BY [ナンバー]");
    while (g.Step()) groups.push_back(g.Text(0));
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(groups, c.groups);
  }
}

// A line that names no group (a file of another program) leaves the athlete the group he held in
// the event; an athlete the file puts in a slot takes nothing of whoever held it before.
TEST_F(FederationImportTest, AGroupStaysWithItsAthlete) {
  auto file = [](const char* lane2) {
    return FedFile(
        1, {Track("決勝", "1", "1", "1", "101", "選手101", "11.00"),
            Track("決勝", "1", "2", "2", lane2, ("選手" + std::string(lane2)).c_str(), "11.10")});
  };
  ASSERT_TRUE(Import({{1, file("102")}}));
  db_.Execute("UPDATE [マスタ_エントリー] SET [集計部門] = '高校' WHERE [ナンバー] = 101");
  db_.Execute("UPDATE [マスタ_エントリー] SET [集計部門] = '中学' WHERE [ナンバー] = 102");
  ASSERT_TRUE(Import({{1, file("103")}}));
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(
      Text("SELECT GROUP_CONCAT([ナンバー] || ':' || IFNULL([集計部門], '-'), ' ') FROM"
           " (SELECT * FROM [マスタ_エントリー] WHERE [ナンバー] IS NOT NULL ORDER BY [レーン])"),
      "101:高校 103:-");
}

// Lines naming their runners by bib alone (an event without a competitor master writes no name),
// in each other's lanes: each runner takes his ranking group and his roll call into his new lane.
TEST_F(FederationImportTest, ARunnerNamedByHisBibAloneTakesHisOwnIntoAnotherLane) {
  ASSERT_TRUE(Import({{1, FedFile(1, {Track("決勝", "1", "1", "1", "101", "選手101", "11.00"),
                                      Track("決勝", "1", "2", "2", "102", "選手102", "11.10")})}}));
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [集計部門] = '高校', [参考記録] = '出場' WHERE [ナンバー] = 101");
  ASSERT_TRUE(Import({{1, FedFile(1, {Track("決勝", "1", "2", "1", "101", "", "11.00"),
                                      Track("決勝", "1", "1", "2", "102", "", "11.10")})}}));
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT([ナンバー] || ':' || IFNULL([集計部門], '-') || ':' ||"
                 " IFNULL([参考記録], '-'), ' ') FROM (SELECT * FROM [マスタ_エントリー]"
                 " WHERE [ナンバー] IS NOT NULL ORDER BY [レーン])"),
            "102:-:- 101:高校:出場");
}

// A heat whose runners all hold a ranking group: the file writes each runner's group as his class.
// Read back with the two runners in each other's lanes, each class is still a group of the 100m
// of 一般男子, the event whose round holds the runner, and each goes with his group into his new
// lane; no event is made of a class.
TEST_F(FederationImportTest, GroupClassesOfAthletesTheFileMovesStayGroupsOfTheirEvent) {
  ASSERT_TRUE(Import({{1, FedFile(1, {Track("決勝", "1", "1", "1", "101", "選手101", "11.00"),
                                      Track("決勝", "1", "2", "2", "102", "選手102", "11.10")})}}));
  db_.Execute("UPDATE [マスタ_エントリー] SET [集計部門] = '高校' WHERE [ナンバー] = 101");
  db_.Execute("UPDATE [マスタ_エントリー] SET [集計部門] = '一般' WHERE [ナンバー] = 102");
  Fields first = Track("決勝", "1", "2", "1", "101", "選手101", "11.00");
  first["クラス"] = "高校";
  Fields second = Track("決勝", "1", "1", "2", "102", "選手102", "11.10");
  second["クラス"] = "一般";
  ASSERT_TRUE(Import({{1, FedFile(1, {first, second})}}));
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Text("SELECT GROUP_CONCAT([部門名] || ' ' || [種目名]) FROM [マスタ_実施競技]"),
            "一般男子 100m");
  EXPECT_EQ(
      Text("SELECT GROUP_CONCAT([ナンバー] || ':' || IFNULL([集計部門], '-'), ' ') FROM"
           " (SELECT * FROM [マスタ_エントリー] WHERE [ナンバー] IS NOT NULL ORDER BY [レーン])"),
      "102:一般 101:高校");
}

}  // namespace
}  // namespace ryvale::exchange
