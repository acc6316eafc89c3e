#include "core/named_queries.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/schema.h"
#include "support/older_schema.h"

namespace ryvale {
namespace {

using Ints = std::vector<std::optional<int64_t>>;

class NamedQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    schema::CreateTables(db_);
    schema::FillTemplateRows(db_);
  }

  // Runs the named query the way callers do: wrapped, with their own condition and order.
  Statement Wrapped(const char* name, const std::string& tail) {
    std::string text = Mod0200::QuerySql(name);
    EXPECT_FALSE(text.empty()) << name;
    return db_.Prepare("SELECT * FROM (" + text + ")" + tail);
  }

  static Ints Column(Statement st, const char* column) {
    Ints values;
    while (st.Step()) values.push_back(st.OptInt64(column));
    return values;
  }

  void Slot(const char* table, int event, int round, int heat, int lane) {
    db_.Execute(std::string("INSERT INTO ") + table +
                    " ([種目ID], [ラウンド], [組], [レーン]) VALUES (?, ?, ?, ?)",
                event, round, heat, lane);
  }

  Database db_{":memory:", Database::Mode::kCreate};
};

TEST_F(NamedQueriesTest, OnlyTheSevenExactNamesGiveText) {
  for (const char* name : {"トラック記録抽出個人", "トラック記録抽出リレー",
                           "トラック記録抽出リレー走者カナ付", "トラック記録レーン順個人",
                           "トラック記録レーン順リレー", "フィールド記録", "タイムテーブル"}) {
    std::string text = Mod0200::QuerySql(name);
    ASSERT_FALSE(text.empty()) << name;
    // Callers wrap it and add their own order, so it must run wrapped as it is.
    EXPECT_NO_THROW(db_.Prepare("SELECT * FROM (" + text + ") ORDER BY 1")) << name;
  }
  for (const char* other :
       {"", "ﾌｨｰﾙﾄﾞ記録", "フィールド記録 ", "ﾀｲﾑﾃｰﾌﾞﾙ", "タイムテーブル2", "トラック記録抽出"}) {
    EXPECT_EQ(Mod0200::QuerySql(other), "") << other;
  }
}

TEST_F(NamedQueriesTest, TrackQueriesTakeAConditionInsideTheirLastJoin) {
  Slot("[マスタ_エントリー]", 1, 0, 1, 1);
  Slot("[マスタ_Rエントリー]", 1, 0, 1, 1);
  db_.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID],[ラウンド],[組],[画面表示順],[着順],[レーン])"
      " VALUES (1,0,1,1,1,1), (1,0,1,2,2,NULL)");
  for (const char* name :
       {"トラック記録抽出個人", "トラック記録抽出リレー", "トラック記録抽出リレー走者カナ付"}) {
    Statement st = db_.Prepare("SELECT [レーン] FROM (" + Mod0200::QuerySql(name) +
                               " WHERE [エントリー].[レーン] IS NOT NULL AND [記録].[種目ID] = ?"
                               " AND [失棄].[失棄表示順] IS NULL)");
    st.BindAll(1);
    EXPECT_EQ(Column(std::move(st), "レーン"), (Ints{1})) << name;
  }
}

// One heat of eight result rows; five carry the lane of a slot, three none.
class TrackExtractTest : public NamedQueriesTest {
 protected:
  void SetUp() override {
    NamedQueriesTest::SetUp();
    for (int lane = 1; lane <= 8; ++lane) Slot("[マスタ_エントリー]", 1, 0, 1, lane);
    for (int lane = 1; lane <= 5; ++lane) {
      db_.Execute(
          "UPDATE [マスタ_エントリー] SET [ナンバー] = ?, [競技者名] = ?, [所属] = ?"
          " WHERE [レーン] = ?",
          100 + lane, "選手" + std::to_string(lane), "所属" + std::to_string(lane), lane);
    }
    // position, lane, place, status, overall rank
    struct Row {
      int position;
      std::optional<int> lane, place;
      std::optional<std::string> status;
      std::optional<int> overall;
    };
    for (const Row& r : {Row{1, 3, 1, {}, 1}, Row{2, 1, 2, {}, 4}, Row{3, 5, 3, "失格", {}},
                         Row{4, 2, 4, "XYZ", {}}, Row{5, 4, {}, {}, {}}, Row{6, {}, 6, {}, {}},
                         Row{7, {}, 7, {}, {}}, Row{8, {}, 8, {}, 8}}) {
      db_.Execute(
          "INSERT INTO [マスタ_トラック記録] ([種目ID],[ラウンド],[組],[画面表示順],[レーン],"
          "[着順],[失格棄権],[総合順位]) VALUES (1,0,1,?,?,?,?,?)",
          r.position, r.lane, r.place, r.status, r.overall);
    }
  }
};

TEST_F(TrackExtractTest, EveryResultRowIsDeliveredWithItsSortKeys) {
  const char* order = " WHERE [種目ID] = 1 AND [ラウンド] = 0 ORDER BY [画面表示順]";
  // Place 3 with the code of display order 2 sorts as 992; a code missing from the code table has
  // no order at all; no place 999; no lane 9999, whatever the place.
  EXPECT_EQ(Column(Wrapped("トラック記録抽出個人", order), "着順補正"),
            (Ints{1, 2, 992, std::nullopt, 999, 9999, 9999, 9999}));
  // The overall rank when set (also on a row without entrant), else 999, or 9999 without entrant.
  EXPECT_EQ(Column(Wrapped("トラック記録抽出個人", order), "総合順補正"),
            (Ints{1, 4, 999, 999, 999, 9999, 9999, 8}));

  Statement st = Wrapped("トラック記録抽出個人", order);
  ASSERT_TRUE(st.Step());
  EXPECT_EQ(st.Text("競技者名"), "選手3");  // the row's lane finds the slot
  EXPECT_EQ(st.Int("ナンバー"), 103);
  EXPECT_EQ(st.Int("着順"), 1);
  EXPECT_EQ(st.Int("マスタ外"), 0);
}

TEST_F(TrackExtractTest, ListOrderPutsPlacesThenCodesThenUnplacedThenEmptySlots) {
  EXPECT_EQ(Column(Wrapped("トラック記録抽出個人", " ORDER BY [組], [着順補正], [画面表示順]"),
                   "画面表示順"),
            (Ints{4, 1, 2, 3, 5, 6, 7, 8}));
  // Callers filter on the keys too.
  EXPECT_EQ(Column(Wrapped("トラック記録抽出個人",
                           " WHERE [着順補正] < 9999 ORDER BY [総合順補正], [着順補正]"),
                   "画面表示順"),
            (Ints{1, 2, 3, 5}));
}

TEST_F(NamedQueriesTest, RelayExtractCarriesMembersAndOptionallyTheirReadings) {
  Slot("[マスタ_Rエントリー]", 2, 0, 1, 1);
  Slot("[マスタ_Rエントリー]", 2, 0, 1, 2);
  db_.Execute(
      "UPDATE [マスタ_Rエントリー] SET [チーム名] = 'A高校 A', [集計所属名] = 'A高校',"
      " [ナンバー3] = 33, [競技者名3] = '三郎', [走順3] = 2, [競技者名カナ8] = 'ハチ'"
      " WHERE [レーン] = 1");
  db_.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID],[ラウンド],[組],[画面表示順],[着順],[レーン],"
      "[失格棄権]) VALUES (2,0,1,1,1,1,NULL), (2,0,1,2,2,2,NULL), (2,0,1,3,3,NULL,'棄権')");
  const char* order = " ORDER BY [画面表示順]";
  EXPECT_EQ(Column(Wrapped("トラック記録抽出リレー", order), "着順補正"), (Ints{1, 9999, 9999}));
  EXPECT_EQ(Column(Wrapped("トラック記録抽出リレー", order), "総合順補正"),
            (Ints{999, 9999, 9999}));

  Statement plain = Wrapped("トラック記録抽出リレー", order);
  ASSERT_TRUE(plain.Step());
  EXPECT_EQ(plain.Text("チーム名"), "A高校 A");
  EXPECT_EQ(plain.Text("競技者名3"), "三郎");
  EXPECT_EQ(plain.Int("ナンバー3"), 33);
  EXPECT_EQ(plain.Int("走順3"), 2);
  EXPECT_EQ(plain.Text("集計所属名"), "A高校");
  EXPECT_EQ(plain.ColumnIndex("マスタ外8") >= 0, true);
  EXPECT_EQ(plain.ColumnIndex("競技者名カナ1"), -1);

  Statement kana = Wrapped("トラック記録抽出リレー走者カナ付", order);
  ASSERT_TRUE(kana.Step());
  EXPECT_EQ(kana.Text("競技者名カナ8"), "ハチ");
  EXPECT_EQ(kana.ColumnCount(), plain.ColumnCount() + 8);
}

TEST_F(NamedQueriesTest, LaneOrderGivesEverySlotEvenWithoutAResultRow) {
  for (int lane = 1; lane <= 4; ++lane) Slot("[マスタ_エントリー]", 3, 1, 2, lane);
  db_.Execute("UPDATE [マスタ_エントリー] SET [競技者名] = '走者' WHERE [レーン] IN (1, 2, 4)");
  db_.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID],[ラウンド],[組],[画面表示順],[着順],[レーン],"
      "[記録],[失格棄権],[番組編成着順]) VALUES (3,1,2,1,2,1,1234,NULL,2), "
      "(3,1,2,2,1,4,NULL,'途棄',NULL)");
  const char* order = " WHERE [種目ID] = 3 AND [ラウンド] = 1 ORDER BY [レーン]";
  EXPECT_EQ(Column(Wrapped("トラック記録レーン順個人", order), "着順補正"),
            (Ints{2, 999, 9999, 993}));
  EXPECT_EQ(Column(Wrapped("トラック記録レーン順個人", order), "記録"),
            (Ints{1234, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(Column(Wrapped("トラック記録レーン順個人", order), "失棄表示順"),
            (Ints{std::nullopt, std::nullopt, std::nullopt, 3}));
  EXPECT_EQ(Column(Wrapped("トラック記録レーン順個人", order), "番組編成着順"),
            (Ints{2, std::nullopt, std::nullopt, std::nullopt}));

  for (int lane = 1; lane <= 2; ++lane) Slot("[マスタ_Rエントリー]", 4, 0, 1, lane);
  db_.Execute("UPDATE [マスタ_Rエントリー] SET [チーム名] = 'B' WHERE [レーン] = 2");
  EXPECT_EQ(Column(Wrapped("トラック記録レーン順リレー", " ORDER BY [レーン]"), "着順補正"),
            (Ints{9999, 999}));
  EXPECT_EQ(Column(Wrapped("トラック記録レーン順リレー", " ORDER BY [レーン]"), "総合順補正"),
            (Ints{9999, 999}));
}

TEST_F(NamedQueriesTest, FieldRecordsKeepMarkedRowsAndNamedStatusRows) {
  struct Row {
    int order;
    std::optional<int> bib;
    std::optional<std::string> name;
    std::optional<int> mark, estimate;
    std::optional<std::string> status;
  };
  for (const Row& r : {Row{1, 1, "一", 650, 2, {}},      // ranked: 2
                       Row{2, 2, "二", 700, {}, {}},     // mark, no rank yet: 990
                       Row{3, 3, {}, 500, {}, {}},       // mark without a name: delivered
                       Row{4, 4, "四", {}, {}, "棄権"},  // named status row: 990 + 4
                       Row{5, 5, {}, {}, {}, "棄権"},    // status without a name: left out
                       Row{6, 6, "六", {}, {}, {}},      // neither: left out
                       Row{7, {}, {}, 300, {}, {}},      // a mark in an empty row: 9999
                       Row{8, 8, "八", 720, 1, {}}}) {
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID],[試技順],[ナンバー],[競技者名],[記録],"
        "[推定順位],[失格棄権]) VALUES (5,?,?,?,?,?,?)",
        r.order, r.bib, r.name, r.mark, r.estimate, r.status);
  }
  // Another event's marks must not leak past the caller's condition.
  db_.Execute(
      "INSERT INTO [マスタ_フィールド] ([種目ID],[試技順],[競技者名],[失格棄権])"
      " VALUES (6,1,'他','棄権')");
  Statement st =
      Wrapped("フィールド記録", " WHERE [種目ID] = ? ORDER BY [順位補正], [記録] DESC, [試技順]");
  st.BindAll(5);
  std::vector<std::pair<int, int>> got;  // (trial order, key)
  while (st.Step()) got.emplace_back(st.Int("試技順"), st.Int("順位補正"));
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{
                     {8, 1}, {1, 2}, {2, 990}, {3, 990}, {4, 994}, {7, 9999}}));
}

TEST_F(NamedQueriesTest, TimeTableListsThreeRoundsPerEventTimedRoundsFirst) {
  // A track event held in round 0 (timed) and round 2 (untimed), and a field event.
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID],[表示順],[部門名],[種目名],[種目種類],[タイム表示],"
      "[組数0],[レーン数0],[組数1],[レーン数1],[組数2],[レーン数2],[ラウンド呼称0],[ラウンド呼称2],"
      "[日付0],[開始時刻0],[招集時刻0],[日付2],[通過着0],[通過プラス0])"
      " VALUES "
      "(1,1,'男子','100m',0,0,3,8,0,0,1,8,'予選','決勝','05/03','10:00','09:40','05/03',2,2)");
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID],[表示順],[部門名],[種目名],[種目種類],[タイム表示],"
      "[組数0],[レーン数0],[組数1],[レーン数1],[組数2],[レーン数2],[ラウンド呼称2],[日付2],"
      "[開始時刻2],[記録済状況]) VALUES "
      "(2,2,'女子','走幅跳',2,0,0,0,0,0,1,12,'決勝','05/03','09:30','2')");
  db_.Execute(
      "INSERT INTO [マスタ_写真判定状況] ([種目ID],[ラウンド],[順序],[状況])"
      " VALUES (1,0,5,'010'), (1,2,6,'0')");

  Statement all = Wrapped("タイムテーブル", "");
  int rows = 0;
  while (all.Step()) ++rows;
  EXPECT_EQ(rows, 6);

  Statement st = Wrapped(
      "タイムテーブル",
      " ORDER BY [順序] DESC, [日付], [開始時刻], [判定順序], [招集時刻], [表示順], [ラウンド]");
  struct Got {
    int64_t id, round;
    std::string start;
    bool untimed;
  };
  std::vector<Got> got;
  while (st.Step())
    got.push_back(
        {st.Int64("ID"), st.Int64("ラウンド"), st.Text("開始時刻"), st.Int64("順序") != 0});
  ASSERT_EQ(got.size(), 6u);
  // The two timed rounds come first, by time; then the four without a start time.
  EXPECT_EQ(got[0].id, 2);
  EXPECT_EQ(got[0].round, 2);
  EXPECT_EQ(got[1].id, 1);
  EXPECT_EQ(got[1].round, 0);
  EXPECT_FALSE(got[0].untimed);
  EXPECT_FALSE(got[1].untimed);
  for (size_t i = 2; i < got.size(); ++i) EXPECT_TRUE(got[i].untimed) << i;

  Statement r0 = Wrapped("タイムテーブル", " WHERE [ID] = 1 AND [ラウンド] = 0");
  ASSERT_TRUE(r0.Step());
  EXPECT_EQ(r0.Text("ラウンド呼称"), "予選");
  EXPECT_EQ(r0.Int("組数"), 3);
  EXPECT_EQ(r0.Int("レーン数"), 8);
  EXPECT_EQ(r0.Int("判定順序"), 5);
  EXPECT_EQ(r0.Text("状況"), "010");
  EXPECT_EQ(r0.Int("通過着"), 2);
  EXPECT_EQ(r0.Int("トラック"), 1);
  EXPECT_EQ(r0.Text("招集時刻"), "09:40");

  Statement r2 = Wrapped("タイムテーブル", " WHERE [ID] = 1 AND [ラウンド] = 2");
  ASSERT_TRUE(r2.Step());
  EXPECT_EQ(r2.Int("通過着"), 0);  // the final has no qualification
  EXPECT_EQ(r2.Int("通過プラス"), 0);
  EXPECT_EQ(r2.Text("状況"), "0");

  // How callers pick the field events' rows.
  Statement field = Wrapped("タイムテーブル", " WHERE [種目種類] = 2 AND [ラウンド] = 2");
  ASSERT_TRUE(field.Step());
  EXPECT_EQ(field.Int("トラック"), 0);
  EXPECT_EQ(field.Text("記録済状況"), "2");
  EXPECT_TRUE(field.IsNull("判定順序"));
  EXPECT_FALSE(field.Step());
}

// The time table of a file of an older schema: what the file does not keep reads as Null, the
// field event's mark (2007) and the rounds' start and call times too (2006).
TEST_F(NamedQueriesTest, TimeTableQueryReadsWhatAnOlderFileLacksAsNull) {
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID],[表示順],[部門名],[種目名],[種目種類],[タイム表示],"
      "[組数0],[レーン数0],[組数1],[レーン数1],[組数2],[レーン数2],[ラウンド呼称2],[日付2],"
      "[開始時刻2],[招集時刻2],[記録済状況]) VALUES "
      "(2,2,'女子','走幅跳',2,0,0,0,0,0,1,12,'決勝','05/03','09:30','09:00','2')");
  const struct {
    const char* date;
    const char* mark;
    const char* start;
  } cases[] = {{schema::kCurrentSchemaDate, "2", "09:30"},
               {"2007/01/02", "", "09:30"},
               {"2006/01/26", "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    test::DateCompetitionBack(db_, c.date);
    Statement st = db_.Prepare("SELECT * FROM (" + Mod0200::TimeTableQuery(db_) +
                               ") WHERE [種目種類] = 2 AND [ラウンド] = 2");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text("記録済状況"), c.mark);
    EXPECT_EQ(st.Text("開始時刻"), c.start);
    EXPECT_EQ(st.Int64("順序") != 0, std::string(c.start).empty());
    EXPECT_EQ(st.Text("日付"), "05/03");
    EXPECT_FALSE(st.Step());
  }
}

}  // namespace
}  // namespace ryvale
