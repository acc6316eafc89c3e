#include "exchange/import_staging.h"

#include <fstream>
#include <map>
#include <sstream>

#include "core/cp932.h"
#include "core/error.h"
#include "core/text_utils.h"
#include "exchange/federation_format.h"

namespace ryvale::exchange {
namespace {

using Type = StagingColumn::Type;

std::vector<StagingColumn> FederationTable(int kind) {
  std::vector<StagingColumn> cols;
  std::vector<std::string> names = FederationStagingColumns(kind);
  for (const std::string& n : names) {
    cols.push_back({n, FederationIntegerColumn(n) ? Type::kInt32 : Type::kText});
  }
  // The columns the later steps query for every kind stand after the fields, empty.
  for (const std::string& n : FederationCommonColumns()) {
    bool present = false;
    for (const std::string& have : names) present = present || have == n;
    if (!present) cols.push_back({n, FederationIntegerColumn(n) ? Type::kInt32 : Type::kText});
  }
  return cols;
}

const std::map<std::string, std::vector<StagingColumn>, std::less<>>& Tables() {
  static const auto* kTables = [] {
    auto* t = new std::map<std::string, std::vector<StagingColumn>, std::less<>>;
    for (int kind = 1; kind <= kFederationKinds; ++kind) {
      (*t)[FederationStagingTable(kind)] = FederationTable(kind);
    }
    // The field order of an entry line is the one our start-list export writes, so it reads back.
    (*t)[kCsvEntryTable] = {
        {"部門名"},     {"性別"},     {"種目"}, {"組", Type::kInt16}, {"レーン", Type::kInt16},
        {"性別コード"}, {"ナンバー"}, {"氏名"}, {"氏名かな"},         {"学年"},
        {"所属"},       {"所属かな"}, {"県名"}, {"集計部門"}};
    // 着順 stays text so that status words reach the status parser.
    (*t)[kCsvResultTable] = {{"部門名"},     {"種目名"},
                             {"ラウンド名"}, {"組", Type::kInt16},
                             {"着順"},       {"レーン", Type::kInt16},
                             {"ナンバー"},   {"競技者名"},
                             {"競技者カナ"}, {"学年"},
                             {"所属"},       {"所属カナ"},
                             {"都道府県"},   {"記録"},
                             {"風力"}};
    return t;
  }();
  return *kTables;
}

std::string Quoted(std::string_view name) { return "[" + std::string(name) + "]"; }

std::string TrimBlanks(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::vector<std::string> ReadCp932Lines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t line_no = 0;
  auto take = [&](size_t end) {
    ++line_no;
    try {
      lines.push_back(cp932::Decode(bytes.substr(start, end - start)));
    } catch (const EncodingError&) {
      throw Error(errnum::kInvalidArgument,
                  std::to_string(line_no) + "行目にShift-JISとして読めない文字があります。");
    }
  };
  size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    // A lead byte of a double-byte character is never CR or LF, and a trail byte never is
    // either, so a plain byte scan finds the line ends.
    if (c == '\r' || c == '\n') {
      take(i);
      i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < bytes.size()) take(bytes.size());
  return lines;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw Error(errnum::kFileNotFound, "ファイルを開けません: " + path.string());
  }
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) throw Error(errnum::kFileNotFound, "ファイルを読めません: " + path.string());
  return out.str();
}

std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::vector<std::string> SplitFields(std::string_view line) { return SplitAt(line, ','); }

const std::vector<StagingColumn>& StagingColumns(std::string_view table) {
  const auto& t = Tables();
  auto it = t.find(table);
  if (it == t.end()) throw Error(errnum::kInvalidArgument, "staging table " + std::string(table));
  return it->second;
}

StagingDb::StagingDb() : db_(":memory:", Database::Mode::kCreate) {
  std::string ddl =
      "CREATE TABLE [一時_陸連データ一覧] ([ID] INTEGER PRIMARY KEY, [ファイル名] TEXT,"
      " [データ種類] TEXT, [競技会名] TEXT, [競技会コード] TEXT);\n";
  for (const auto& [table, cols] : Tables()) {
    ddl += "CREATE TABLE " + Quoted(table) + " (";
    for (const StagingColumn& c : cols) {
      ddl += Quoted(c.name) + (c.type == Type::kText ? " TEXT, " : " INTEGER, ");
    }
    ddl += "[ID] INTEGER PRIMARY KEY);\n";
  }
  db_.ExecScript(ddl);
}

void StagingDb::Clear(std::string_view table) {
  StagingColumns(table);  // only known tables
  db_.ExecScript("DELETE FROM " + Quoted(table));
}

void StagingDb::StageLines(std::string_view table, const std::vector<std::string>& lines,
                           size_t first_line) {
  const std::vector<StagingColumn>& cols = StagingColumns(table);
  std::string sql = "INSERT INTO " + Quoted(table) + " (";
  std::string marks;
  for (size_t i = 0; i < cols.size(); ++i) {
    sql += (i ? ", " : "") + Quoted(cols[i].name);
    marks += i ? ", ?" : "?";
  }
  sql += ") VALUES (" + marks + ")";
  Transaction tx(db_);
  Statement st = db_.Prepare(sql);
  for (size_t n = first_line; n < lines.size(); ++n) {
    std::vector<std::string> fields = SplitFields(lines[n]);
    st.Reset();
    for (size_t i = 0; i < cols.size(); ++i) {
      const std::string field = i < fields.size() ? fields[i] : std::string();
      const int p = static_cast<int>(i) + 1;
      if (cols[i].type == Type::kText) {
        std::string v = TrimBlanks(field);
        if (v.empty()) {
          st.Bind(p, kNull);
        } else {
          st.Bind(p, v.size() <= static_cast<size_t>(cols[i].bytes)
                         ? v
                         : Mod0000::LeftAnsi(v, cols[i].bytes));
        }
      } else {
        const bool plain = !field.empty() && field.size() <= 6 &&
                           field.find_first_not_of("0123456789") == std::string::npos;
        std::string d = plain ? field : Mod0000::DigitsOnly(field);
        if (d.empty()) {
          st.Bind(p, kNull);
        } else {
          d = d.substr(0, cols[i].type == Type::kInt16 ? 4 : 6);
          if (d == "-") {
            st.Bind(p, kNull);
          } else {
            st.BindInt64(p, std::stoll(d));
          }
        }
      }
    }
    st.Run();
  }
  tx.Commit();
}

}  // namespace ryvale::exchange
