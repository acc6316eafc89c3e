#include "core/schema_objects.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string_view>

#include "core/schema.h"

namespace ryvale::schema {

namespace {

// SQLite compares names without case for ASCII letters.
std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

struct OwnObjects {
  std::map<std::string, std::string> triggers;  // name -> text as stored
  std::set<std::string> tables;                 // by NameKey
  // Each table with its columns, in the schema's order.
  std::vector<std::pair<std::string, std::vector<std::string>>> columns;
};

const OwnObjects& Own() {
  static const OwnObjects objects = [] {
    OwnObjects out;
    out.triggers[kEarlierEventTrigger] = kEarlierEventTriggerSql;
    Database db(":memory:", Database::Mode::kCreate);
    CreateTables(db);
    Statement st = db.Prepare("SELECT type, name, sql FROM sqlite_master");
    while (st.Step()) {
      if (st.Text(0) == "trigger") out.triggers[st.Text(1)] = st.Text(2);
      if (st.Text(0) == "table") out.tables.insert(NameKey(st.Text(1)));
      // SQLite's own table, made with the first AUTOINCREMENT row.
      if (st.Text(0) == "table" && st.Text(1) != "sqlite_sequence") {
        out.columns.push_back({st.Text(1), {}});
      }
    }
    for (auto& [table, columns] : out.columns) {
      Statement info = db.Prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
      info.BindAll(table);
      while (info.Step()) columns.push_back(info.Text(0));
    }
    return out;
  }();
  return objects;
}

// A name as a message quotes it: a file may hold names of any length, and of any characters; a
// control character would break or hide the message's lines.
std::string Quoted(const std::string& name) {
  constexpr size_t kShown = 40;
  size_t end = 0;
  for (size_t chars = 0; end < name.size() && chars < kShown; ++chars) {
    ++end;
    while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
  }
  std::string shown;
  for (size_t i = 0; i < end; ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    // C1 controls are two bytes in UTF-8: C2 80 to C2 9F.
    const bool c1 = b == 0xC2 && i + 1 < end && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(name[i + 1]) <= 0x9F;
    if (b < 0x20 || b == 0x7F || c1) {
      const unsigned code = c1 ? static_cast<unsigned char>(name[++i]) : b;
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += {'<', kHex[code >> 4], kHex[code & 0xF], '>'};
    } else {
      shown += name[i];
    }
  }
  return "「" + shown + (end < name.size() ? "…」" : "」");
}

// Whether a table's CREATE text holds a CHECK constraint: the word CHECK outside quoted names,
// strings and comments. The schema has none; one of a file's own can refuse the program's writes.
bool HasCheckConstraint(std::string_view sql) {
  auto word = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || (static_cast<unsigned char>(c) & 0x80) != 0;
  };
  for (size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    auto skip_to = [&](std::string_view end) {
      const size_t at = sql.find(end, i + 1);
      i = at == std::string_view::npos ? sql.size() : at + end.size();
    };
    if (c == '\'' || c == '"' || c == '`') {
      skip_to(std::string_view(&c, 1));  // a doubled quote reads as two quoted parts
    } else if (c == '[') {
      skip_to("]");
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      skip_to("\n");
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      skip_to("*/");
    } else if (word(c)) {
      size_t end = i;
      while (end < sql.size() && word(sql[end])) ++end;
      if (NameKey(sql.substr(i, end - i)) == "check") return true;
      i = end;
    } else {
      ++i;
    }
  }
  return false;
}

// What each schema date added over the one before, by table and column (none: the whole table).
struct LaterPart {
  const char* date;
  const char* table;
  const char* column;
};
constexpr LaterPart kLaterParts[] = {
    {"2007/01/02", "マスタ_実施競技", "開始時刻0"},
    {"2007/01/02", "マスタ_実施競技", "開始時刻1"},
    {"2007/01/02", "マスタ_実施競技", "開始時刻2"},
    {"2007/01/02", "マスタ_実施競技", "招集時刻0"},
    {"2007/01/02", "マスタ_実施競技", "招集時刻1"},
    {"2007/01/02", "マスタ_実施競技", "招集時刻2"},
    {"2007/01/02", "マスタ_実施競技", "バック0"},
    {"2007/01/02", "マスタ_実施競技", "バック1"},
    {"2007/01/02", "マスタ_実施競技", "バック2"},
    {"2007/01/02", "マスタ_フィールド", "集計部門"},
    {"2008/01/01", "マスタ_実施競技", "記録済状況"},
    {"2008/01/01", "マスタ_Rエントリー", "競技者名カナ1"},
    {"2008/01/01", "マスタ_Rエントリー", "競技者名カナ2"},
    {"2008/01/01", "マスタ_Rエントリー", "競技者名カナ3"},
    {"2008/01/01", "マスタ_Rエントリー", "競技者名カナ4"},
    {"2008/01/01", "マスタ_Rエントリー", "競技者名カナ5"},
    {"2008/01/01", "マスタ_Rエントリー", "競技者名カナ6"},
    {"2008/01/01", "マスタ_Rエントリー", "競技者名カナ7"},
    {"2008/01/01", "マスタ_Rエントリー", "競技者名カナ8"},
    {"2008/01/01", "マスタ_グラウンドコンディション", nullptr},
    {"2008/01/01", "ログ_チェック日時", nullptr},
};

bool LackedByRight(std::string_view schema_date, const std::string& table, const char* column) {
  if (column == nullptr && std::any_of(std::begin(kTablesAddedSince), std::end(kTablesAddedSince),
                                       [&](const char* t) { return table == t; })) {
    return true;
  }
  return std::any_of(std::begin(kLaterParts), std::end(kLaterParts), [&](const LaterPart& p) {
    return schema_date < p.date && table == p.table &&
           (p.column == nullptr || (column && std::string_view(column) == p.column));
  });
}

// Whether a column's default as the file stores it is a value rather than an expression: a
// number, a string or blob, NULL, TRUE, FALSE, the current time or a bare word (read as a string).
bool LiteralDefault(std::string_view text) {
  if (text.empty()) return true;
  if (text.front() == '\'' ||
      ((text.front() == 'x' || text.front() == 'X') && text.size() > 1 && text[1] == '\'')) {
    // One quoted part: a doubled quote stays inside it.
    size_t at = text.front() == '\'' ? 1 : 2;
    for (; at < text.size(); ++at) {
      if (text[at] != '\'') continue;
      if (at + 1 < text.size() && text[at + 1] == '\'') {
        ++at;
        continue;
      }
      return at + 1 == text.size();
    }
    return false;
  }
  size_t at = text.front() == '+' || text.front() == '-' ? 1 : 0;
  if (at == text.size()) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c == '.';
  });
}

}  // namespace

std::vector<std::string> StoredExpressions(const Database& db) {
  std::vector<std::string> out;
  Statement st = db.Prepare(
      "SELECT type, name, tbl_name FROM sqlite_master WHERE type IN ('table', 'index') "
      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
  while (st.Step()) {
    const std::string name = st.Text(1);
    if (st.Text(0) == "table") {
      // hidden: 2 and 3 are generated columns, computed at every read of the row.
      Statement columns =
          db.Prepare("SELECT name, hidden, dflt_value FROM pragma_table_xinfo(?) ORDER BY cid");
      columns.BindAll(name);
      while (columns.Step()) {
        const std::string column = columns.Text(0);
        if (columns.Int64(1) == 2 || columns.Int64(1) == 3) {
          out.push_back("表" + Quoted(name) + "の生成列" + Quoted(column));
        } else if (!columns.IsNull(2) && !LiteralDefault(columns.Text(2))) {
          out.push_back("表" + Quoted(name) + "の列" + Quoted(column) + "の既定値の式");
        }
      }
      continue;
    }
    // An index on an expression computes it at every write of the table, a partial one its
    // condition.
    Statement keys = db.Prepare("SELECT COUNT(*) FROM pragma_index_xinfo(?) WHERE cid = -2");
    keys.BindAll(name);
    if (keys.Step() && keys.Int64(0) > 0) out.push_back("索引" + Quoted(name) + "の式");
    Statement partial =
        db.Prepare("SELECT COUNT(*) FROM pragma_index_list(?) WHERE name = ? AND partial = 1");
    partial.BindAll(st.Text(2), name);
    if (partial.Step() && partial.Int64(0) > 0) out.push_back("索引" + Quoted(name) + "の条件");
  }
  return out;
}

std::vector<std::string> ForeignSchemaObjects(const Database& db) {
  const OwnObjects& own = Own();
  std::vector<std::string> out = StoredExpressions(db);
  Statement st = db.Prepare(
      "SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'view', 'table') "
      "ORDER BY rowid");
  while (st.Step()) {
    const std::string name = st.Text(1);
    if (st.Text(0) == "table") {
      if (!st.IsNull(2) && HasCheckConstraint(st.Text(2))) {
        out.push_back("表" + Quoted(name) + "の CHECK 制約");
      }
    } else if (st.Text(0) == "trigger") {
      const auto it = own.triggers.find(name);
      if (it == own.triggers.end() || st.IsNull(2) || st.Text(2) != it->second) {
        out.push_back("トリガー" + Quoted(name));
      }
    } else if (own.tables.count(NameKey(name)) != 0) {
      out.push_back("ビュー" + Quoted(name));
    }
  }
  return out;
}

std::vector<std::string> MissingSchemaParts(const Database& db, std::string_view schema_date) {
  std::vector<std::string> out;
  for (const auto& [table, columns] : Own().columns) {
    std::set<std::string> present;
    Statement info = db.Prepare("SELECT name FROM pragma_table_info(?)");
    info.BindAll(table);
    while (info.Step()) present.insert(NameKey(info.Text(0)));
    if (present.empty()) {
      if (!LackedByRight(schema_date, table, nullptr)) out.push_back("[" + table + "]");
      continue;
    }
    for (const std::string& column : columns) {
      if (present.count(NameKey(column)) == 0 &&
          !LackedByRight(schema_date, table, column.c_str())) {
        out.push_back("[" + table + "].[" + column + "]");
      }
    }
  }
  return out;
}

}  // namespace ryvale::schema
