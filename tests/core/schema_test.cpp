#include "core/schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/error.h"
#include "core/schema_limits.h"
#include "core/schema_objects.h"
#include "support/build_paths.h"
#include "support/temp_dir.h"

namespace ryvale::schema {
namespace {

namespace fs = std::filesystem;

// Column stems followed by each digit: Each("組数", "012") -> 組数0, 組数1, 組数2.
std::vector<std::string> Each(const std::string& stem, const std::string& digits) {
  std::vector<std::string> out;
  for (char d : digits) out.push_back(stem + d);
  return out;
}

struct ExpectedTable {
  std::string name;
  bool autoincrement_id;  // [ID] INTEGER PRIMARY KEY AUTOINCREMENT
  std::vector<std::string> integers;
  std::vector<std::string> texts;
};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::vector<ExpectedTable>& Expected() {
  static const std::vector<ExpectedTable> tables = {
      {"マスタ_実施競技", true,
       Join({{"ID", "表示順", "種目種類", "タイム表示", "風計測", "使用マスタID", "県出場人数"},
             Each("組数", "012"),
             Each("レーン数", "012"),
             Each("計測単位", "012"),
             Each("バック", "012"),
             Each("通過着", "01"),
             Each("通過プラス", "01")}),
       Join({{"部門名", "種目名", "規格", "番編対象部門", "記録済状況"},
             Each("ラウンド呼称", "012"),
             Each("日付", "012"),
             Each("開始時刻", "012"),
             Each("招集時刻", "012")})},
      {"マスタ_実施競技_更新回数",
       false,
       Join({{"ID"},
             Each("エントリー更新回数", "0129"),
             Each("記録更新回数", "012"),
             Each("競技者マスタ更新回数", "0129"),
             Each("エントリー競技者更新回数", "0129")}),
       {}},
      {"マスタ_エントリー",
       true,
       {"ID", "種目ID", "ラウンド", "組", "レーン", "ナンバー", "マスタ外", "順位"},
       {"競技者名", "競技者名カナ", "学年", "所属", "所属カナ", "都道府県", "集計部門",
        "参考記録"}},
      {"マスタ_Rエントリー", true,
       Join({{"ID", "種目ID", "ラウンド", "組", "レーン", "順位"},
             Each("ナンバー", "12345678"),
             Each("マスタ外", "12345678"),
             Each("走順", "12345678")}),
       Join({{"チーム名", "チーム名カナ", "都道府県", "集計部門", "集計所属名", "参考記録"},
             Each("競技者名", "12345678"),
             Each("競技者名カナ", "12345678"),
             Each("学年", "12345678")})},
      {"マスタ_トラック記録",
       true,
       {"ID", "種目ID", "ラウンド", "組", "画面表示順", "着順", "レーン", "記録", "記録詳細",
        "総合順位", "番組編成着順", "次ラウンド進出"},
       {"失格棄権", "備考", "順位集計部門"}},
      {"マスタ_トラック風", true, {"ID", "種目ID", "ラウンド", "組", "風"}, {}},
      {"マスタ_フィールド",
       true,
       {"ID", "種目ID", "試技順", "ナンバー", "マスタ外", "記録", "風", "公認記録", "公認風",
        "順位", "推定順位"},
       {"競技者名", "競技者名カナ", "学年", "所属", "所属カナ", "都道府県", "集計部門", "失格棄権",
        "備考"}},
      {"マスタ_写真判定状況", true, {"ID", "種目ID", "ラウンド", "順序"}, {"状況"}},
      {"マスタ_失格棄権", false, {"失棄表示順"}, {"失格棄権コード"}},
      {"ログ_チェック日時",
       true,
       {"ID", "種目ID", "ラウンド", "組", "チェック種類"},
       {"チェック日時"}},
      {"マスタ_競技者M名称", true, {"ID", "表示順", "更新回数"}, {"マスタ名称"}},
      {"マスタ_競技者詳細",
       true,
       {"ID", "マスタID", "ナンバー", "無効"},
       {"競技者名", "競技者名カナ", "学年", "所属", "所属カナ", "都道府県"}},
      {"マスタ_大会記録ヘッダ",
       true,
       {"ID", "表示順", "風力考慮なし", "計測単位", "更新回数"},
       {"マスタ名称", "新記録備考表示", "タイ記録備考表示"}},
      {"マスタ_大会記録本体",
       true,
       {"ID", "マスタID", "記録"},
       Join({{"適用部門", "種目名", "樹立日", "競技者名", "所属", "都道府県"},
             Each("リレーオーダー", "1234")})},
      {"マスタ_グラウンドコンディション",
       true,
       {"ID", "月", "日", "時", "分", "気温", "湿度", "風速"},
       {"天候", "風向", "備考"}},
      {"保留_組外選手",
       true,
       {"ID", "種目ID", "ラウンド", "組", "着順"},
       {"選手", "失格棄権", "備考"}},
      {"保留_単独着順",
       true,
       {"ID", "種目ID", "ラウンド", "組", "記録ID", "レーン", "着順", "記録", "記録詳細"},
       {}},
      {"保留_返上着順", true, {"ID", "種目ID", "ラウンド", "組", "記録ID", "記録", "記録詳細"}, {}},
      {"マスタ_タイムテーブル更新回数", false, {"ID", "更新回数"}, {}},
      {"マスタ_プロパティ", false, {}, {"プロパティ名", "値"}},
      {"マスタ_種目", true, {"ID", "種目種類", "タイム表示", "風計測"}, {"種目名称"}},
      {"マスタ_部門", true, {"ID"}, {"部門名称"}},
      {"番号テーブル", false, {"番号"}, {}},
      {"更新日", false, {}, {"更新日"}},
  };
  return tables;
}

std::vector<std::string> ColumnsOf(const Database& db, const std::string& table) {
  auto st = db.Prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
  st.BindAll(table);
  std::vector<std::string> out;
  while (st.Step()) out.push_back(st.Text(0));
  return out;
}

struct ColumnInfo {
  std::string type;
  std::string collation;
  bool primary_key = false;
  bool autoincrement = false;
};

ColumnInfo Metadata(const Database& db, const std::string& table, const std::string& column) {
  const char* type = nullptr;
  const char* coll = nullptr;
  int not_null = 0, pk = 0, autoinc = 0;
  int rc = sqlite3_table_column_metadata(db.handle(), "main", table.c_str(), column.c_str(), &type,
                                         &coll, &not_null, &pk, &autoinc);
  EXPECT_EQ(rc, SQLITE_OK) << table << "." << column;
  if (rc != SQLITE_OK) return {};
  return {type ? type : "", coll ? coll : "", pk != 0, autoinc != 0};
}

class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.path() / "大会.qrl";
    CreateTemplateFile(path_);
    db_ = Database(path_);
  }

  int64_t Count(const std::string& table_sql, int64_t event_id) {
    return *db_.QueryInt("SELECT COUNT(*) FROM " + table_sql + " WHERE [種目ID] = ?", event_id);
  }

  test::TempDir dir_;
  fs::path path_;
  Database db_;
};

TEST_F(SchemaTest, HoldsExactlyTheTablesAndColumnsWithTheirTypes) {
  std::set<std::string> expected_tables;
  for (const ExpectedTable& t : Expected()) expected_tables.insert(t.name);
  std::set<std::string> actual_tables;
  auto st = db_.Prepare(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
  while (st.Step()) actual_tables.insert(st.Text(0));
  EXPECT_EQ(actual_tables, expected_tables);

  for (const ExpectedTable& t : Expected()) {
    SCOPED_TRACE(t.name);
    std::vector<std::string> want = t.integers;
    want.insert(want.end(), t.texts.begin(), t.texts.end());
    std::vector<std::string> got = ColumnsOf(db_, t.name);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);

    for (const std::string& c : t.integers) {
      ColumnInfo info = Metadata(db_, t.name, c);
      EXPECT_EQ(info.type, "INTEGER") << c;
    }
    // Text compares as the operators expect only under the JET collation.
    for (const std::string& c : t.texts) {
      ColumnInfo info = Metadata(db_, t.name, c);
      EXPECT_EQ(info.type, "TEXT") << c;
      EXPECT_EQ(info.collation, "JET") << c;
    }
    if (std::find(t.integers.begin(), t.integers.end(), "ID") != t.integers.end()) {
      ColumnInfo id = Metadata(db_, t.name, "ID");
      EXPECT_TRUE(id.primary_key);
      EXPECT_EQ(id.autoincrement, t.autoincrement_id);
    }
  }
}

TEST_F(SchemaTest, TemplateCarriesItsFixedRowsAndNoData) {
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [更新日]"), 1);
  EXPECT_EQ(db_.QueryText("SELECT [更新日] FROM [更新日]"), "2010/01/01");

  // 1..999 without gaps: slot generation crosses this table with itself.
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(DISTINCT [番号]) FROM [番号テーブル]"), 999);
  EXPECT_EQ(db_.QueryInt("SELECT MIN([番号]) FROM [番号テーブル]"), 1);
  EXPECT_EQ(db_.QueryInt("SELECT MAX([番号]) FROM [番号テーブル]"), 999);

  std::map<std::string, int64_t> codes;
  auto st = db_.Prepare("SELECT [失格棄権コード], [失棄表示順] FROM [マスタ_失格棄権]");
  while (st.Step()) codes[st.Text(0)] = st.Int64(1);
  const std::map<std::string, int64_t> want_codes = {
      {"記ﾅｼ", 1}, {"失格", 2}, {"途棄", 3}, {"棄権", 4}, {"欠場", 5}};
  EXPECT_EQ(codes, want_codes);

  std::vector<std::pair<int64_t, int64_t>> counters;
  auto c =
      db_.Prepare("SELECT [ID], [更新回数] FROM [マスタ_タイムテーブル更新回数] ORDER BY [ID]");
  while (c.Step()) counters.emplace_back(c.Int64(0), c.Int64(1));
  EXPECT_EQ(counters, (std::vector<std::pair<int64_t, int64_t>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));

  // The tables a competition keeps its data in are empty.
  for (const std::string table : schema::kDataTables) {
    EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [" + table + "]"), 0) << table;
  }
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技_更新回数]"), 0);
}

TEST_F(SchemaTest, EventNamesPresetTheDialogWithValidCodes) {
  struct Preset {
    const char* name;
    int event_class;
    int time_display;
    int wind;
  };
  const Preset cases[] = {
      {"100m", 0, 0, 1},           {"400m", 0, 0, 0},     {"1500m", 0, 1, 0},
      {"110mH", 0, 0, 1},          {"3000mSC", 0, 1, 0},  {"4×100mR", 1, 0, 0},
      {"4×400mR", 1, 1, 0},        {"走高跳", 2, 0, 0},   {"走幅跳", 2, 0, 1},
      {"三段跳", 2, 0, 1},         {"砲丸投", 2, 0, 0},   {"ハンマー投", 2, 0, 0},
      {"十種競技", 3, 0, 0},       {"七種競技", 3, 0, 0}, {"マラソン", 4, 0, 0},
      {"ハーフマラソン", 4, 0, 0},
  };
  for (const Preset& p : cases) {
    auto st = db_.Prepare(
        "SELECT [種目種類], [タイム表示], [風計測] FROM [マスタ_種目] WHERE [種目名称] = ?");
    st.BindAll(p.name);
    ASSERT_TRUE(st.Step()) << p.name;
    EXPECT_EQ(st.Int(0), p.event_class) << p.name;
    EXPECT_EQ(st.Int(1), p.time_display) << p.name;
    EXPECT_EQ(st.Int(2), p.wind) << p.name;
  }

  // Every row must fit the dialog: a known class, a format the option buttons know, a name the
  // 20-byte event box takes, and each name once.
  std::set<std::string> names;
  auto all =
      db_.Prepare("SELECT [種目名称], [種目種類], [タイム表示], [風計測] FROM [マスタ_種目]");
  while (all.Step()) {
    std::string name = all.Text(0);
    SCOPED_TRACE(name);
    EXPECT_TRUE(names.insert(name).second);
    EXPECT_LE(cp932::ByteLength(name), 20u);
    EXPECT_GE(all.Int(1), 0);
    EXPECT_LE(all.Int(1), 4);
    EXPECT_TRUE(all.Int(2) == 0 || all.Int(2) == 1);
    EXPECT_TRUE(all.Int(3) == 0 || all.Int(3) == 1);
  }
  EXPECT_GE(names.size(), 30u);
}

TEST_F(SchemaTest, DivisionNamesComeBeforeEventOnlyNames) {
  std::set<std::string> names;
  auto st = db_.Prepare("SELECT [ID], [部門名称] FROM [マスタ_部門]");
  while (st.Step()) {
    // The dialog ranks names that only events use at 99.
    EXPECT_LT(st.Int64(0), 99);
    EXPECT_LE(cp932::ByteLength(st.Text(1)), 20u);
    EXPECT_TRUE(names.insert(st.Text(1)).second) << st.Text(1);
  }
  for (const char* n : {"一般男子", "一般女子", "高校男子", "高校女子", "中学男子", "中学女子",
                        "小学男子", "小学女子", "少年男子A"}) {
    EXPECT_TRUE(names.count(n)) << n;
  }
}

TEST_F(SchemaTest, TextOrdersAndComparesUnderJetRules) {
  db_.Execute("INSERT INTO [マスタ_エントリー] ([種目ID], [参考記録]) VALUES (1, ?), (1, ?)",
              "出場", "欠場");
  // CP932 puts 欠 (8C87) before 出 (8F6F); code point order would not.
  EXPECT_EQ(db_.QueryText("SELECT [参考記録] FROM [マスタ_エントリー] ORDER BY [参考記録]"),
            "欠場");

  db_.Execute("INSERT INTO [マスタ_Rエントリー] ([種目ID], [チーム名]) VALUES (1, ?)", "ABC高");
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE [チーム名] = ?", "abc高"),
            1);
}

TEST_F(SchemaTest, DeletedHighestIdIsNotReused) {
  for (const char* table : {"マスタ_実施競技", "マスタ_エントリー", "ログ_チェック日時"}) {
    SCOPED_TRACE(table);
    const std::string t = std::string("[") + table + "]";
    for (int i = 0; i < 3; ++i) db_.Execute("INSERT INTO " + t + " ([ID]) VALUES (NULL)");
    const int64_t last = db_.LastInsertId();
    db_.Execute("DELETE FROM " + t + " WHERE [ID] = ?", last);
    db_.Execute("INSERT INTO " + t + " ([ID]) VALUES (NULL)");
    EXPECT_EQ(db_.LastInsertId(), last + 1);
  }
}

TEST_F(SchemaTest, CountersFlagsAndMasterReferenceStartAtZeroAndNeverHoldNull) {
  db_.Execute("INSERT INTO [マスタ_実施競技] ([表示順], [使用マスタID]) VALUES (1, NULL)");
  const int64_t event = db_.LastInsertId();
  db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", event);
  auto row = db_.Prepare("SELECT * FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?");
  row.BindAll(event);
  ASSERT_TRUE(row.Step());
  for (int c = 1; c < row.ColumnCount(); ++c) {
    EXPECT_FALSE(row.IsNull(c)) << row.ColumnName(c);
    EXPECT_EQ(row.Int64(c), 0) << row.ColumnName(c);
  }

  // A NULL written by an import or an update lands as 0, the value every reader relies on.
  db_.Execute("UPDATE [マスタ_実施競技] SET [風計測] = NULL, [バック1] = NULL WHERE [ID] = ?",
              event);
  db_.Execute("UPDATE [マスタ_実施競技_更新回数] SET [記録更新回数2] = NULL WHERE [ID] = ?", event);
  auto ev = db_.Prepare(
      "SELECT [使用マスタID], [風計測], [計測単位0], [バック1], [組数0] FROM [マスタ_実施競技]"
      " WHERE [ID] = ?");
  ev.BindAll(event);
  ASSERT_TRUE(ev.Step());
  EXPECT_EQ(ev.OptInt64(0), 0);
  EXPECT_EQ(ev.OptInt64(1), 0);
  EXPECT_EQ(ev.OptInt64(2), 0);
  EXPECT_EQ(ev.OptInt64(3), 0);
  EXPECT_TRUE(ev.IsNull(4));  // settings the dialog writes keep no default
  EXPECT_EQ(
      db_.QueryInt("SELECT [記録更新回数2] FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?", event),
      0);

  struct Zero {
    const char* table;
    const char* column;
  };
  for (const Zero& z :
       {Zero{"マスタ_競技者M名称", "更新回数"}, Zero{"マスタ_競技者詳細", "無効"},
        Zero{"マスタ_大会記録ヘッダ", "風力考慮なし"}, Zero{"マスタ_大会記録ヘッダ", "計測単位"},
        Zero{"マスタ_大会記録ヘッダ", "更新回数"}, Zero{"マスタ_エントリー", "マスタ外"},
        Zero{"マスタ_Rエントリー", "マスタ外8"}, Zero{"マスタ_フィールド", "マスタ外"}}) {
    const std::string t = std::string("[") + z.table + "]";
    db_.Execute("INSERT INTO " + t + " ([ID]) VALUES (NULL)");
    EXPECT_EQ(db_.QueryInt("SELECT [" + std::string(z.column) + "] FROM " + t + " WHERE [ID] = ?",
                           db_.LastInsertId()),
              0)
        << z.table << "." << z.column;
  }
}

// The program deletes an event's rows itself: a file of an earlier version carries the trigger
// that did it, which no connection runs any more.
TEST_F(SchemaTest, DeletingAnEventTakesItsRowsAlongAndNoOtherEvents) {
  db_.ExecScript(schema::kEarlierEventTriggerSql);
  const std::vector<std::string> children = {"[マスタ_エントリー]",   "[マスタ_Rエントリー]",
                                             "[マスタ_トラック記録]", "[マスタ_トラック風]",
                                             "[マスタ_フィールド]",   "[マスタ_写真判定状況]"};
  std::vector<int64_t> events;
  for (int i = 0; i < 2; ++i) {
    db_.Execute("INSERT INTO [マスタ_実施競技] ([表示順]) VALUES (?)", i + 1);
    const int64_t id = db_.LastInsertId();
    events.push_back(id);
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    for (const std::string& t : children) {
      db_.Execute("INSERT INTO " + t + " ([種目ID]) VALUES (?), (?)", id, id);
    }
    db_.Execute("INSERT INTO [ログ_チェック日時] ([種目ID], [ラウンド], [組]) VALUES (?, 2, 1)",
                id);
  }

  schema::DeleteEvent(db_, events[0]);
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [ID] = ?", events[0]), 0);

  for (const std::string& t : children) {
    EXPECT_EQ(Count(t, events[0]), 0) << t;
    EXPECT_EQ(Count(t, events[1]), 2) << t;
  }
  EXPECT_EQ(
      db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?", events[0]), 0);
  EXPECT_EQ(
      db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?", events[1]), 1);
  // The check log is a history of marks, not part of the event.
  EXPECT_EQ(Count("[ログ_チェック日時]", events[0]), 1);
}

TEST_F(SchemaTest, RowsOfAMissingEventCanStillBeWritten) {
  // Older files keep the rows of events deleted long ago; copying them must not fail.
  for (const char* t : {"[マスタ_エントリー]", "[マスタ_Rエントリー]", "[マスタ_トラック記録]",
                        "[マスタ_トラック風]", "[マスタ_フィールド]", "[マスタ_写真判定状況]"}) {
    EXPECT_NO_THROW(db_.Execute(std::string("INSERT INTO ") + t + " ([種目ID]) VALUES (?)", 4711))
        << t;
  }
  EXPECT_NO_THROW(db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", 4711));
}

TEST_F(SchemaTest, LookupsOfSlotsAndRowsUseAnIndex) {
  const char* queries[] = {
      ("SELECT * FROM [マスタ_エントリー] WHERE [種目ID] = 1 AND [ラウンド] = 0 AND [組] = 1 AND "
       "[レーン] = 3"),
      "SELECT * FROM [マスタ_Rエントリー] WHERE [種目ID] = 1 AND [ラウンド] = 0 AND [組] = 1",
      "SELECT * FROM [マスタ_トラック記録] WHERE [種目ID] = 1 AND [ラウンド] = 2 AND [組] = 1",
      "SELECT * FROM [マスタ_トラック風] WHERE [種目ID] = 1 AND [ラウンド] = 0",
      "SELECT * FROM [マスタ_フィールド] WHERE [種目ID] = 1 ORDER BY [試技順]",
      "SELECT * FROM [マスタ_写真判定状況] WHERE [種目ID] = 1 AND [ラウンド] = 0",
      "SELECT * FROM [マスタ_競技者詳細] WHERE [マスタID] = 1 AND [ナンバー] = 123",
      "SELECT * FROM [マスタ_大会記録本体] WHERE [マスタID] = 1",
      "SELECT * FROM [マスタ_実施競技_更新回数] WHERE [ID] = 1",
  };
  for (const char* q : queries) {
    auto plan = db_.Prepare(std::string("EXPLAIN QUERY PLAN ") + q);
    std::string detail;
    while (plan.Step()) detail += plan.Text("detail") + "\n";
    EXPECT_TRUE(detail.find("USING INDEX") != std::string::npos ||
                detail.find("USING COVERING INDEX") != std::string::npos ||
                detail.find("INTEGER PRIMARY KEY") != std::string::npos)
        << q << "\n"
        << detail;
  }
}

TEST(SchemaTemplateFile, RefusesAnExistingFileAndLeavesItAlone) {
  test::TempDir dir;
  const fs::path path = dir.path() / "Shell.qrl";
  { std::ofstream(path) << "keep"; }
  try {
    CreateTemplateFile(path);
    FAIL() << "an existing file must not be replaced";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), errnum::kFileAlreadyExists);
  }
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SchemaTemplateFile, LeavesOnlyTheFinishedFile) {
  test::TempDir dir;
  const fs::path path = dir.path() / "Shell.qrl";
  CreateTemplateFile(path);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir.path())) files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"Shell.qrl"});
  Database db(path, Database::Mode::kReadOnly);
  EXPECT_EQ(db.QueryText("SELECT [更新日] FROM [更新日]"), kCurrentSchemaDate);
}

TEST(SchemaTemplateFile, BuiltTemplateMatchesTheSchemaOfThisBuild) {
  const fs::path built = fs::path(RYVALE_BUILD_DIR) / "Shell.qrl";
  if (!fs::exists(built)) GTEST_SKIP() << "template not built: " << built;
  test::TempDir dir;
  const fs::path fresh = dir.path() / "Shell.qrl";
  CreateTemplateFile(fresh);
  auto schema_of = [](const fs::path& p) {
    Database db(p, Database::Mode::kReadOnly);
    auto st = db.Prepare("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
    std::string all;
    while (st.Step()) all += st.Text(0) + "|" + st.Text(1) + "|" + st.Text(2) + "\n";
    return all;
  };
  EXPECT_EQ(schema_of(built), schema_of(fresh));
}

// ---- text limits ---------------------------------------------------------------------------

TEST(SchemaLimits, EveryLimitNamesATextColumnAndEveryTextColumnHasOne) {
  Database db(":memory:", Database::Mode::kCreate);
  CreateTables(db);
  std::set<std::pair<std::string, std::string>> limited;
  for (const TextLimit& l : TextLimits()) {
    EXPECT_TRUE(limited.emplace(l.table, l.column).second) << l.table << "." << l.column;
    ColumnInfo info = Metadata(db, l.table, l.column);
    EXPECT_EQ(info.type, "TEXT") << l.table << "." << l.column;
    EXPECT_GT(l.bytes, 0);
    EXPECT_LE(l.older_bytes, l.bytes);
  }
  // Free-length on purpose: saved selections of affiliations, and a time stamp.
  const std::set<std::pair<std::string, std::string>> unlimited = {
      {"マスタ_プロパティ", "値"}, {"ログ_チェック日時", "チェック日時"}};
  for (const ExpectedTable& t : Expected()) {
    for (const std::string& c : t.texts) {
      if (unlimited.count({t.name, c})) continue;
      EXPECT_TRUE(limited.count({t.name, c})) << "no limit for " << t.name << "." << c;
    }
  }
}

TEST(SchemaLimits, LimitsFollowTheSchemaDate) {
  struct Case {
    const char* table;
    const char* column;
    const char* schema;
    int bytes;
  };
  const Case cases[] = {
      {"マスタ_エントリー", "競技者名", "2010/01/01", 30},
      {"マスタ_エントリー", "競技者名", "2009/01/01", 20},
      {"マスタ_エントリー", "競技者名", "2011/04/01", 30},
      {"マスタ_エントリー", "都道府県", "2009/01/01", 12},
      {"マスタ_エントリー", "都道府県", "2008/01/01", 6},
      {"マスタ_エントリー", "学年", "2006/01/26", 4},
      {"マスタ_Rエントリー", "競技者名カナ8", "2010/01/01", 30},
      {"マスタ_Rエントリー", "競技者名1", "2008/01/01", 20},
      {"マスタ_Rエントリー", "チーム名", "2009/01/01", 20},
      {"マスタ_Rエントリー", "学年5", "2010/01/01", 4},
      {"マスタ_フィールド", "所属カナ", "2010/01/01", 30},
      {"マスタ_競技者詳細", "都道府県", "2007/01/02", 6},
      {"マスタ_大会記録本体", "リレーオーダー4", "2009/01/01", 20},
      {"マスタ_大会記録本体", "樹立日", "2008/01/01", 16},
      {"マスタ_実施競技", "ラウンド呼称2", "2010/01/01", 10},
      {"マスタ_実施競技", "部門名", "2006/01/26", 20},
      {"マスタ_実施競技", "記録済状況", "2010/01/01", 1},
      {"マスタ_トラック記録", "失格棄権", "2010/01/01", 8},
      {"マスタ_大会記録ヘッダ", "マスタ名称", "2010/01/01", 50},
      // An unreadable date counts as old, as the program's text comparison does.
      {"マスタ_競技者詳細", "競技者名", "", 20},
      {"マスタ_プロパティ", "値", "2010/01/01", 0},
      {"マスタ_エントリー", "ナンバー", "2010/01/01", 0},
      {"存在しない", "競技者名", "2010/01/01", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextByteLimit(c.table, c.column, c.schema), c.bytes)
        << c.table << "." << c.column << " @" << c.schema;
  }
  EXPECT_EQ(TextByteLimit("マスタ_エントリー", "所属"), 30);
}

}  // namespace
}  // namespace ryvale::schema
