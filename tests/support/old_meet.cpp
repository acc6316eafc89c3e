#include "support/old_meet.h"

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace ryvale::test {
namespace {

using V = JetValue;
const V kNullValue{};
V I(int64_t v) { return V(v); }
V T(const char* v) { return V(std::string(v)); }
V B(bool v) { return V(v); }

JetColumn Long(const char* n) { return {n, JetType::kLong}; }
JetColumn Int(const char* n) { return {n, JetType::kInteger}; }
JetColumn Text(const char* n, int chars = 20) { return {n, JetType::kText, chars}; }
JetColumn Bool(const char* n) { return {n, JetType::kBoolean}; }

}  // namespace

std::vector<JetTable> OldMeetTables(const std::string& schema_date) {
  std::vector<JetTable> tables;
  tables.push_back({"更新日", {Text("更新日", 10)}, {{T(schema_date.c_str())}}});
  tables.push_back({"マスタ_プロパティ",
                    {Text("プロパティ名", 50), Text("値", 100)},
                    {{T("競技会名"), T("県選手権")},
                     {T("期日1"), T("2009/05/02")},
                     {T("期日2"), T("2009/05/03")}}});
  // No [更新回数]: older files kept no master counter.
  tables.push_back({"マスタ_競技者M名称",
                    {Long("ID"), Text("マスタ名称"), Int("表示順")},
                    {{I(2), T("リレー"), I(1)}, {I(5), T("予備"), I(2)}, {I(7), T("一般"), I(3)}}});
  tables.push_back(
      {"マスタ_競技者詳細",
       {Long("ID"), Long("マスタID"), Long("ナンバー"), Text("競技者名"), Text("競技者名カナ"),
        Text("所属"), Bool("無効"), Text("旧備考")},
       {{I(3), I(7), I(101), T("山田太郎"), T("ﾔﾏﾀﾞﾀﾛｳ"), T("県立高"), B(false), T("x")},
        {I(8), I(7), I(102), T("佐藤\x01次郎"), kNullValue, T("市立高"), B(false), kNullValue},
        {I(9), I(5), I(201), T("鈴木一郎"), kNullValue, kNullValue, B(true), kNullValue},
        {I(11), I(9), I(301), T("迷子"), kNullValue, kNullValue, B(false), kNullValue}}});

  JetTable events{"マスタ_実施競技",
                  {Long("ID"),
                   Int("表示順"),
                   Text("部門名"),
                   Text("種目名"),
                   Int("種目種類"),
                   Int("タイム表示"),
                   Bool("風計測"),
                   Long("使用マスタID"),
                   Text("旧区分", 10),
                   Text("ラウンド呼称0", 10),
                   Text("ラウンド呼称1", 10),
                   Text("ラウンド呼称2", 10),
                   Int("組数0"),
                   Int("組数1"),
                   Int("組数2"),
                   Int("レーン数0"),
                   Int("レーン数1"),
                   Int("レーン数2"),
                   Text("日付0", 5),
                   Text("日付1", 5),
                   Text("日付2", 5),
                   Int("計測単位0"),
                   Int("計測単位1"),
                   Int("計測単位2"),
                   Int("通過着0"),
                   Int("通過着1"),
                   Int("通過プラス0"),
                   Int("通過プラス1")},
                  {}};
  events.rows.push_back({I(10),      I(1),       T("一般男子"), T("100m"), I(0),        I(0),
                         B(true),    I(7),       T("A"),        T("予選"), T("準決勝"), T("決勝"),
                         I(3),       kNullValue, I(1),          I(8),      kNullValue,  I(8),
                         T("05/02"), kNullValue, T("05/03"),    I(0),      I(0),        I(0),
                         I(2),       kNullValue, I(2),          kNullValue});
  events.rows.push_back({I(12),      I(2),       T("一般男子"), T("4x100mR"), I(1),       I(0),
                         B(true),    I(2),       kNullValue,    kNullValue,   kNullValue, T("決勝"),
                         I(0),       I(0),       I(1),          I(0),         I(0),       I(8),
                         kNullValue, kNullValue, T("05/03"),    I(0),         I(0),       I(0),
                         I(0),       I(0),       I(0),          I(0)});
  events.rows.push_back({I(15),      I(3),       T("一般女子"), T("走幅跳"), I(2),       I(0),
                         B(true),    I(99),      kNullValue,    kNullValue,  kNullValue, T("決勝"),
                         I(0),       I(0),       I(1),          I(0),        I(0),       I(4),
                         kNullValue, kNullValue, T("05/02"),    I(0),        I(0),       I(0),
                         I(0),       I(0),       I(0),          I(0)});
  tables.push_back(events);

  JetTable entries{
      "マスタ_エントリー",
      {Long("ID"), Long("種目ID"), Int("ラウンド"), Int("組"), Int("レーン"), Long("ナンバー"),
       Text("競技者名"), Text("所属"), Bool("マスタ外"), Text("参考記録", 10)},
      {}};
  int64_t id = 100;
  for (int round : {0, 2}) {
    for (int heat = 1; heat <= (round == 0 ? 3 : 1); ++heat) {
      for (int lane = 1; lane <= 8; ++lane) {
        if (round == 0 && heat == 2 && lane == 5) continue;
        const bool first = round == 0 && heat == 1 && lane == 1;
        entries.rows.push_back({I(id), I(10), I(round), I(heat), I(lane),
                                first ? I(101) : kNullValue, first ? T("山田太郎") : kNullValue,
                                first ? T("県立高") : kNullValue, B(false),
                                first ? T("出場") : kNullValue});
        id += 3;
      }
    }
  }
  for (int lane = 1; lane <= 2; ++lane) {  // an event deleted long ago
    entries.rows.push_back({I(id), I(20), I(0), I(1), I(lane), kNullValue, kNullValue, kNullValue,
                            B(false), kNullValue});
    id += 3;
  }
  tables.push_back(entries);

  JetTable relays{
      "マスタ_Rエントリー",
      {Long("ID"), Long("種目ID"), Int("ラウンド"), Int("組"), Int("レーン"), Text("チーム名"),
       Long("ナンバー1"), Long("ナンバー2"), Int("走順1"), Int("走順2")},
      {}};
  for (int lane = 1; lane <= 8; ++lane) {
    const bool team = lane == 3;
    relays.rows.push_back({I(40 + lane), I(12), I(2), I(1), I(lane),
                           team ? T("県立高") : kNullValue, team ? I(101) : kNullValue,
                           team ? I(102) : kNullValue, team ? I(1) : kNullValue,
                           team ? I(2) : kNullValue});
  }
  tables.push_back(relays);

  JetTable results{"マスタ_トラック記録",
                   {Long("ID"), Long("種目ID"), Int("ラウンド"), Int("組"), Int("画面表示順"),
                    Int("着順"), Int("レーン"), Long("記録"), Text("失格棄権", 10)},
                   {}};
  id = 500;
  auto result_rows = [&](int event, int round, int heats) {
    for (int heat = 1; heat <= heats; ++heat) {
      for (int pos = 1; pos <= 8; ++pos) {
        if (event == 10 && round == 0 && heat == 3 && pos == 8) continue;
        const bool timed = event == 10 && round == 0 && heat == 1 && pos == 1;
        results.rows.push_back({I(id++), I(event), I(round), I(heat), I(pos), I(pos),
                                timed ? I(1) : kNullValue, timed ? I(1034) : kNullValue,
                                kNullValue});
      }
    }
  };
  result_rows(10, 0, 3);
  result_rows(10, 2, 1);
  result_rows(12, 2, 1);
  tables.push_back(results);

  tables.push_back({"マスタ_トラック風",
                    {Long("ID"), Long("種目ID"), Int("ラウンド"), Int("組"), Int("風")},
                    {{I(1), I(10), I(0), I(1), I(12)},
                     {I(3), I(10), I(0), I(3), kNullValue},
                     {I(4), I(10), I(2), I(1), I(-5)}}});
  tables.push_back(
      {"マスタ_フィールド",
       {Long("ID"), Long("種目ID"), Int("試技順"), Long("ナンバー"), Text("競技者名"), Long("記録"),
        Int("風"), Bool("マスタ外")},
       {{I(30), I(15), I(1), I(201), T("鈴木一郎"), I(712), I(15), B(false)},
        {I(31), I(15), I(2), kNullValue, kNullValue, kNullValue, kNullValue, B(false)},
        {I(33), I(15), I(4), kNullValue, kNullValue, kNullValue, kNullValue, B(true)}}});
  tables.push_back({"マスタ_写真判定状況",
                    {Long("ID"), Long("種目ID"), Int("ラウンド"), Int("順序"), Text("状況", 10)},
                    {{I(5), I(10), I(0), I(1), T("210")}, {I(6), I(10), I(2), I(2), T("0")}}});
  tables.push_back({"マスタ_大会記録ヘッダ",
                    {Long("ID"), Text("マスタ名称"), Int("表示順")},
                    {{I(4), T("大会記録"), I(1)}}});
  tables.push_back({"マスタ_大会記録本体",
                    {Long("ID"), Long("マスタID"), Text("適用部門"), Text("種目名"), Long("記録")},
                    {{I(6), I(4), T("一般男子"), T("100m"), I(1030)},
                     {I(7), I(8), T("一般女子"), T("100m"), I(1190)}}});
  if (schema_date >= "2007/01/02") {
    tables.push_back({"ログ_チェック日時",
                      {Long("ID"),
                       Long("種目ID"),
                       Int("ラウンド"),
                       Int("組"),
                       Int("チェック種類"),
                       {"チェック日時", JetType::kDateTime}},
                      {{I(1), I(10), I(0), I(1), I(0), V(JetDate{2009, 5, 1, 23, 0, 0})},
                       {I(2), I(10), I(0), I(2), I(0), V(JetDate{2009, 5, 2, 15, 0, 0})},
                       {I(3), I(10), I(2), I(1), I(0), V(JetDate{2009, 5, 3, 18, 0, 0})},
                       {I(4), I(10), I(2), I(1), I(2), V(JetDate{2009, 5, 4, 8, 0, 0})}}});
  }
  return tables;
}

void WriteSqliteTables(const std::filesystem::path& path, const std::vector<JetTable>& tables) {
  if (std::filesystem::exists(path)) throw std::runtime_error("exists: " + path.string());
  Database db(path, Database::Mode::kCreate);
  Transaction tx(db);
  for (const JetTable& t : tables) {
    std::string ddl = "CREATE TABLE [" + t.name + "] (";
    std::string params;
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const JetColumn& c = t.columns[i];
      const char* type = c.type == JetType::kText || c.type == JetType::kMemo ? "TEXT"
                         : c.type == JetType::kDouble                         ? "REAL"
                         : c.type == JetType::kDateTime                       ? "TEXT"
                                                                              : "INTEGER";
      ddl += (i ? ", [" : "[") + c.name + "] " + type;
      params += i ? ", ?" : "?";
    }
    db.ExecScript(ddl + ")");
    Statement insert = db.Prepare("INSERT INTO [" + t.name + "] VALUES (" + params + ")");
    for (const auto& row : t.rows) {
      for (size_t i = 0; i < row.size(); ++i) {
        const JetValue& v = row[i];
        const int p = static_cast<int>(i) + 1;
        if (const auto* b = std::get_if<bool>(&v)) {
          insert.Bind(p, *b ? 1 : 0);
        } else if (const auto* n = std::get_if<int64_t>(&v)) {
          insert.Bind(p, *n);
        } else if (const auto* d = std::get_if<double>(&v)) {
          insert.Bind(p, *d);
        } else if (const auto* s = std::get_if<std::string>(&v)) {
          insert.Bind(p, *s);
        } else if (const auto* dt = std::get_if<JetDate>(&v)) {
          char text[40];
          std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", dt->year, dt->month,
                        dt->day, dt->hour, dt->minute, dt->second);
          insert.Bind(p, text);
        } else {
          insert.Bind(p, kNull);
        }
      }
      insert.Run();
      insert.Reset();
    }
  }
  tx.Commit();
}

std::vector<JetTable> JetTablesOf(Database& db) {
  std::vector<JetTable> out;
  std::vector<std::string> names;
  {
    Statement st = db.Prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY "
        "rowid");
    while (st.Step()) names.push_back(st.Text(0));
  }
  for (const std::string& name : names) {
    JetTable t{name, {}, {}};
    std::vector<std::string> types;
    {
      Statement st = db.Prepare("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
      st.Bind(1, name);
      while (st.Step()) {
        const std::string type = st.Text(1);
        JetColumn c{st.Text(0), JetType::kText, 255};
        if (type.find("INT") != std::string::npos) c.type = JetType::kLong;
        if (type.find("REAL") != std::string::npos) c.type = JetType::kDouble;
        t.columns.push_back(c);
      }
    }
    Statement rows = db.Prepare("SELECT * FROM [" + name + "] ORDER BY rowid");
    while (rows.Step()) {
      std::vector<JetValue> row;
      for (size_t i = 0; i < t.columns.size(); ++i) {
        const int col = static_cast<int>(i);
        switch (sqlite3_column_type(rows.handle(), col)) {
          case SQLITE_INTEGER: {
            const int64_t v = rows.Int64(col);
            if (t.columns[i].type == JetType::kLong && (v < INT32_MIN || v > INT32_MAX)) {
              throw std::runtime_error("value beyond a Long in " + name);
            }
            if (t.columns[i].type == JetType::kDouble) {
              row.emplace_back(std::in_place_type<double>, static_cast<double>(v));
            } else {
              row.emplace_back(std::in_place_type<int64_t>, v);
            }
            break;
          }
          case SQLITE_FLOAT:
            row.emplace_back(std::in_place_type<double>, rows.Double(col));
            break;
          case SQLITE_TEXT:
            row.emplace_back(std::in_place_type<std::string>, rows.Text(col));
            break;
          default:
            row.push_back(kNullValue);
        }
      }
      t.rows.push_back(std::move(row));
    }
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace ryvale::test
