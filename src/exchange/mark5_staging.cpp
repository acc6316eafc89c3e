#include "exchange/mark5_staging.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/error.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "core/width_kana.h"

namespace ryvale::exchange {
namespace {

using Type = Mark5Column::Type;
constexpr Type T = Type::kText;
constexpr Type N = Type::kNumber;

std::string Q(std::string_view name) { return "[" + std::string(name) + "]"; }

// Unique codes per file; a repeated one is refused at its line.
struct UniqueKey {
  std::string_view base;
  std::string_view columns;  // as in CREATE INDEX
  std::string_view what;     // for the message
};
constexpr UniqueKey kUniqueKeys[] = {
    {"クラス", "[クラスコード]", "クラスコード"},
    {"種目", "[種目コード]", "種目コード"},
    {"選手", "[選手コード]", "選手コード"},
    {"所属", "[所属コード]", "所属コード"},
    {"都道府県", "[都道府県コード]", "都道府県コード"},
    {"リレー詳細", "[クラスコード], [種目コード], [ラウンド番号], [組], [レーン], [走者番号]",
     "走者番号"},
};

// The round keys of a line of 記録, 幅投詳細 or リレー詳細 matched against another, the class code
// left to the caller.
std::string SameRound(const char* a, const char* b) {
  std::string s;
  for (const char* c : {"種目コード", "ラウンド番号", "組", "レーン"}) {
    s += std::string(" AND ") + a + ".[" + c + "] = " + b + ".[" + c + "]";
  }
  return s;
}

// Views of the connection, not of the scratch database: no connection reads a view a database
// holds (core/database.h).
std::string Views() {
  std::string v =
      "CREATE TEMP VIEW [Q_スケジュール] AS"
      " SELECT k.[クラス名], e.[種目名], e.[種目種類], e.[記録最大], s.[ラウンド番号],"
      "        s.[ラウンド名], s.[組数], s.[レーン数], s.[基準１], s.[基準２], s.[競技日],"
      "        s.[開始時刻], s.[招集時刻], s.[クラスコード], s.[種目コード], s.[行]"
      "   FROM [B_スケジュール] AS s"
      "   LEFT JOIN [B_クラス] AS k ON k.[クラスコード] = s.[クラスコード]"
      "   LEFT JOIN [B_種目] AS e ON e.[種目コード] = s.[種目コード];\n";

  v += "CREATE TEMP VIEW [Q_記録] AS"
       " SELECT k.[クラス名] AS [部門名], e.[種目名] AS [種目名], r.[ラウンド番号], r.[組],"
       "        r.[レーン], p.[ナンバー],"
       "        CASE WHEN r.[選手コード] IS NULL THEN r.[チーム名] ELSE p.[選手名] END"
       "          AS [選手名],"
       "        CASE WHEN r.[選手コード] IS NULL THEN r.[チーム名カナ] ELSE p.[選手名カナ] END"
       "          AS [選手名カナ],"
       "        p.[学年], a.[所属名], IFNULL(rp.[都道府県名], pp.[都道府県名]) AS [都道府県名],"
       "        r.[記録], r.[順位], r.[記録数値], r.[事由印字], r.[新印字], r.[風向風速],"
       "        r.[選手コード], p.[選手コード] AS [登録選手コード], r.[クラスコード],"
       "        r.[種目コード], r.[行]";
  for (int n = 1; n <= 4; ++n) {
    const std::string d = "d" + std::to_string(n), p = "p" + std::to_string(n),
                      s = std::to_string(n);
    v += ", " + d + ".[オーダー] AS [オーダー" + s + "], " + p + ".[ナンバー] AS [ナンバー" + s +
         "], " + p + ".[選手名] AS [選手名" + s + "], " + p + ".[選手名カナ] AS [選手名カナ" + s +
         "], " + p + ".[学年] AS [学年" + s + "], " + d + ".[選手コード] AS [選手コード" + s +
         "], " + p + ".[選手コード] AS [登録選手コード" + s + "]";
  }
  v += "   FROM [B_記録] AS r"
       "   LEFT JOIN [B_クラス] AS k ON k.[クラスコード] = r.[クラスコード]"
       "   LEFT JOIN [B_種目] AS e ON e.[種目コード] = r.[種目コード]"
       "   LEFT JOIN [B_選手] AS p ON p.[選手コード] = r.[選手コード]"
       "   LEFT JOIN [B_所属] AS a ON a.[所属コード] = p.[所属コード]"
       "   LEFT JOIN [B_都道府県] AS rp ON rp.[都道府県コード] = r.[都道府県コード]"
       "   LEFT JOIN [B_都道府県] AS pp ON pp.[都道府県コード] = p.[都道府県コード]";
  for (int n = 1; n <= 4; ++n) {
    const std::string d = "d" + std::to_string(n), p = "p" + std::to_string(n);
    // Only a team's line (no competitor code) has runners to look for: any other line looks
    // them up by a Null class code, which the lookup skips without reading the index.
    v += "   LEFT JOIN [B_リレー詳細] AS " + d + " ON " + d +
         ".[クラスコード] = IIF(r.[選手コード] IS NULL, r.[クラスコード], NULL) AND " + d +
         ".[走者番号] = " + std::to_string(n) + SameRound(d.c_str(), "r") +
         "   LEFT JOIN [B_選手] AS " + p + " ON " + p + ".[選手コード] = " + d + ".[選手コード]";
  }
  v += ";\n";

  // The wind stays inside -99.9 .. +2.0 m/s so that it never reaches the mark's digits.
  v += "CREATE TEMP VIEW [Q_幅投詳細] AS"
       " SELECT k.[クラス名] AS [部門名], e.[種目名] AS [種目名], d.[ラウンド番号], d.[組],"
       "        d.[試技順], MAX(d.[記録数値] * 1000000 + 1000 - d.[風]) AS [記録数値の最大]"
       "   FROM [B_幅投詳細] AS d"
       "   LEFT JOIN [B_クラス] AS k ON k.[クラスコード] = d.[クラスコード]"
       "   LEFT JOIN [B_種目] AS e ON e.[種目コード] = d.[種目コード]"
       "  WHERE d.[記録数値] >= 0 AND d.[風] BETWEEN -999 AND 20"
       "  GROUP BY k.[クラス名], e.[種目名], d.[ラウンド番号], d.[組], d.[試技順];\n";
  return v;
}

std::string Ddl() {
  std::string ddl;
  for (const Mark5FileLayout& f : Mark5Files()) {
    ddl += "CREATE TABLE " + Q(f.Table()) + " (";
    for (const Mark5Column& c : f.columns) {
      ddl += Q(c.name) + (c.type == T || c.type == Type::kDate ? " TEXT, " : " INTEGER, ");
    }
    ddl += "[行] INTEGER);\n";
  }
  for (const UniqueKey& u : kUniqueKeys) {
    ddl += "CREATE UNIQUE INDEX " + Q("UX_" + std::string(u.base)) + " ON " +
           Q("B_" + std::string(u.base)) + " (" + std::string(u.columns) + ");\n";
  }
  ddl +=
      "CREATE INDEX [IX_記録_組] ON [B_記録] ([クラスコード], [種目コード], [ラウンド番号], "
      "[組]);\n"
      "CREATE INDEX [IX_幅投詳細_試技] ON [B_幅投詳細] ([クラスコード], [種目コード], "
      "[ラウンド番号], [組], [試技順]);\n";
  return ddl + Views();
}

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<int64_t> WholeNumber(std::string_view text) {
  // Full-width digits are made half-width; plain ASCII, the usual case, is taken as it is.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const std::string s = ascii ? std::string() : widthkana::ToNarrow(text);
  std::string_view v = ascii ? text : std::string_view(s);
  const bool minus = !v.empty() && v[0] == '-';
  if (!v.empty() && (v[0] == '-' || v[0] == '+')) v.remove_prefix(1);
  if (!IsDigits(v) || v.size() > 9) return std::nullopt;
  const int64_t n = std::stoll(std::string(v));
  return minus ? -n : n;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::optional<std::string> DateText(std::string_view text) {
  std::string s = widthkana::ToNarrow(text);
  std::vector<std::string> parts;
  if (IsDigits(s) && s.size() == 8) {
    parts = {s.substr(0, 4), s.substr(4, 2), s.substr(6, 2)};
  } else {
    std::string cur;
    for (char c : s) {
      if (c == '/' || c == '-' || c == '.') {
        parts.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    parts.push_back(cur);
  }
  if (parts.size() != 3 || parts[0].size() != 4 || !IsDigits(parts[0]) || !IsDigits(parts[1]) ||
      !IsDigits(parts[2]) || parts[1].size() > 2 || parts[2].size() > 2) {
    return std::nullopt;
  }
  const int y = std::stoi(parts[0]), m = std::stoi(parts[1]), d = std::stoi(parts[2]);
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1900 || m < 1 || m > 12 || d < 1) return std::nullopt;
  if (d > kDays[m - 1] + (m == 2 && LeapYear(y) ? 1 : 0)) return std::nullopt;
  char out[32];
  std::snprintf(out, sizeof out, "%04d/%02d/%02d", y, m, d);
  return std::string(out);
}

std::string TypeWord(Type type) {
  switch (type) {
    case Type::kNumber:
      return "数値";
    case Type::kDate:
      return "日付";
    case Type::kWind:
      return "風速";
    case Type::kDecimal:
      return "数値";
    case Type::kText:
      break;
  }
  return "文字";
}

}  // namespace

const std::vector<Mark5FileLayout>& Mark5Files() {
  static const std::vector<Mark5FileLayout> kFiles = {
      {"競技会情報",
       {{"印刷競技会名称"},
        {"競技会コード"},
        {"競技場名"},
        {"競技場コード"},
        {"主管陸協名称"},
        {"主管陸協コード"},
        {"主催団体名"}}},
      {"クラス", {{"クラスコード"}, {"クラス名"}}},
      {"種目", {{"種目コード"}, {"種目名"}, {"種目種類", N}, {"記録最大"}}},
      {"選手",
       {{"選手コード"},
        {"ナンバー", N},
        {"選手名"},
        {"選手名カナ"},
        {"学年"},
        {"所属コード"},
        {"都道府県コード"}}},
      {"所属", {{"所属コード"}, {"所属名"}}},
      {"都道府県", {{"都道府県コード"}, {"都道府県名"}}},
      {"スケジュール",
       {{"競技日", Type::kDate},
        {"クラスコード"},
        {"種目コード"},
        {"ラウンド番号", N},
        {"ラウンド名"},
        {"組数"},
        {"レーン数"},
        {"基準１"},
        {"基準２"},
        {"開始時刻"},
        {"招集時刻"}}},
      {"記録",
       {{"クラスコード"},
        {"種目コード"},
        {"ラウンド番号", N},
        {"組", N},
        {"レーン", N},
        {"選手コード"},
        {"チーム名"},
        {"チーム名カナ"},
        {"都道府県コード"},
        {"記録"},
        {"順位", N},
        {"記録数値", Type::kDecimal},
        {"事由印字"},
        {"新印字"},
        {"風向風速"}}},
      {"リレー詳細",
       {{"クラスコード"},
        {"種目コード"},
        {"ラウンド番号", N},
        {"組", N},
        {"レーン", N},
        {"走者番号", N},
        {"オーダー"},
        {"選手コード"}}},
      {"幅投詳細",
       {{"クラスコード"},
        {"種目コード"},
        {"ラウンド番号", N},
        {"組", N},
        {"試技順", N},
        {"試技番号", N},
        {"記録数値", Type::kDecimal},
        {"風", Type::kWind}}},
      {"審判", {{"審判番号", N}, {"日本語審判名称"}, {"日本語審判氏名"}}},
  };
  return kFiles;
}

std::vector<std::optional<std::string>> Mark5Fields(std::string_view line) {
  std::vector<std::optional<std::string>> out;
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(',', start);
    std::string_view f = line.substr(start, end == std::string_view::npos ? end : end - start);
    const size_t b = f.find_first_not_of(' ');
    f = b == std::string_view::npos ? std::string_view()
                                    : f.substr(b, f.find_last_not_of(' ') - b + 1);
    std::string cleaned;
    for (char c : f) {
      if (c != '"') cleaned += c;
    }
    out.push_back(cleaned.empty() ? std::nullopt : std::optional<std::string>(std::move(cleaned)));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

std::optional<DbValue> Mark5Value(Type type, const std::optional<std::string>& field) {
  if (!field) return DbValue{};
  switch (type) {
    case Type::kText:
      return DbValue{*field};
    case Type::kNumber:
      if (std::optional<int64_t> n = WholeNumber(*field)) return DbValue{*n};
      return std::nullopt;
    case Type::kDate:
      if (std::optional<std::string> d = DateText(*field)) return DbValue{*d};
      return std::nullopt;
    case Type::kWind: {
      if (field->find('.') != std::string::npos) {
        if (std::optional<int64_t> n = Mod0000::DecimalWritten(*field, 1);
            n && *n > -1000000000 && *n < 1000000000) {
          return DbValue{*n};
        }
        return std::nullopt;
      }
      const std::string d = Mod0000::DigitsOnly(*field);
      if (std::optional<int64_t> n = d.empty() ? std::nullopt : WholeNumber(d)) return DbValue{*n};
      return std::nullopt;
    }
    case Type::kDecimal:
      if (field->find('.') == std::string::npos) {
        if (std::optional<int64_t> n = WholeNumber(*field)) return DbValue{*n};
      } else if (std::optional<int64_t> n = Mod0000::DecimalWritten(*field, 2);
                 n && *n > -1000000000 && *n < 1000000000) {
        return DbValue{*n};
      }
      return std::nullopt;
  }
  return std::nullopt;
}

int64_t ValWhole(std::string_view text) {
  std::string digits;
  bool minus = false, sign_seen = false, point = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (!sign_seen && digits.empty() && (c == '-' || c == '+')) {
      minus = c == '-';
      sign_seen = true;
      continue;
    }
    sign_seen = true;
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '.' && !point) {
      point = true;
      digits += c;
    } else {
      break;
    }
    if (digits.size() > 15) break;  // far beyond any count a column takes
  }
  if (digits.empty() || digits == ".") return 0;
  const double v = std::nearbyint(std::stod(digits));  // halves to the even neighbour
  return static_cast<int64_t>(minus ? -v : v);
}

Mark5StagingDb::Mark5StagingDb() : db_(":memory:", Database::Mode::kCreate) {
  db_.ExecScript(Ddl());
  for (const Mark5FileLayout& f : Mark5Files()) {
    std::string sql = "INSERT INTO " + Q(f.Table()) + " (";
    std::string marks;
    for (const Mark5Column& c : f.columns) {
      sql += Q(c.name) + ", ";
      marks += "?, ";
    }
    inserts_.push_back(db_.Prepare(sql + "[行]) VALUES (" + marks + "?)"));
  }
}

void Mark5StagingDb::Stage(const Mark5FileLayout& file, int64_t line,
                           const std::vector<std::optional<std::string>>& fields) {
  const std::string where = file.FileName() + " " + std::to_string(line) + "行目: ";
  if (fields.size() < file.columns.size()) {
    throw Error(errnum::kInvalidArgument, where + "項目が足りません（" +
                                              std::to_string(file.columns.size()) + "項目のところ" +
                                              std::to_string(fields.size()) + "項目）");
  }
  size_t index = 0;
  for (const Mark5FileLayout& f : Mark5Files()) {
    if (f.base == file.base) break;
    ++index;
  }
  Statement& st = inserts_.at(index);
  st.Reset();
  for (size_t i = 0; i < file.columns.size(); ++i) {
    const Mark5Column& c = file.columns[i];
    std::optional<DbValue> v = Mark5Value(c.type, fields[i]);
    if (!v) {
      throw Error(errnum::kTypeMismatch, where + std::to_string(i + 1) + "項目目の" +
                                             std::string(c.name) + "は" + TypeWord(c.type) +
                                             "として読めません: " + *fields[i]);
    }
    st.Bind(static_cast<int>(i) + 1, *v);
  }
  st.BindInt64(static_cast<int>(file.columns.size()) + 1, line);
  try {
    st.Run();
  } catch (const DbError& e) {
    if ((e.sqlite_code() & 0xFF) != SQLITE_CONSTRAINT) throw;
    std::string what = "コード";
    for (const UniqueKey& u : kUniqueKeys) {
      if (u.base == file.base) what = std::string(u.what);
    }
    throw Error(errnum::kInvalidArgument, where + what + "が前の行と重複しています");
  }
}

}  // namespace ryvale::exchange
