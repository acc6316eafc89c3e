// The ranking data output over ranking databases made from the input by the Jet fixture writer:
// an import table with any choice, order and spelling of columns (names the rows assign, in
// another case, unknown ones, repeated ones), or no import table, sometimes with bytes of the file
// changed afterwards. Properties: a run that writes leaves a CP932 file of whole CR LF lines whose
// quoting parses back; its first line names the table's columns the rows assign, in the table's
// order; every other line holds, column by column, what the same meet gives with every column
// (the rows never depend on which columns the table has); a run that does not write leaves no
// file behind, not even a temporary one; a damaged file is reported, never followed into a crash.
//
// Input: byte 0 chooses the category box (bits 0-1), whether there is an import table (bit 2) and
// whether bytes of the file are changed (bit 3); then one byte per column (its name from a list,
// its type from the high bits) up to a byte 0xff; then the changes: four bytes of offset and the
// new byte each.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "exchange/ranking_fixture.h"
#include "exchange/ranking_output.h"
#include "exchange/ranking_rows.h"
#include "fuzz_support.h"
#include "support/jet_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace ryvale;
using test::JetTable;
using test::JetType;

const char* const kNames[] = {
    "競技会名",  "場所",      "部門",      "種目",      "日付",     "時刻",       "ラウンド",
    "組",        "着順",      "記録",      "風",        "所属",     "氏名1",      "氏名2",
    "氏名3",     "氏名4",     "氏名かな1", "学年1",     "学年2",    "学年3",      "学年4",
    "ナンバー1", "ナンバー2", "ナンバー3", "ナンバー4", "都道府県", "カテゴリー", "ID",
    "備考",      "氏名5",     "氏名",      "id",        "Id",       "学年",       "ナンバー"};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];
const JetType kTypes[] = {JetType::kText, JetType::kLong, JetType::kInteger, JetType::kDouble};
const char* const kCategoryTexts[] = {exchange::kAutoCategory, "一般", "", "大学,一般"};

// A small meet whose rows hold commas, quotes and line breaks: a track round, a field event with
// an official mark, a relay.
Database& Meet() {
  static Database db = [] {
    Database d(":memory:", Database::Mode::kCreate);
    schema::CreateTables(d);
    schema::FillTemplateRows(d);
    test::SetProperty(d, "期日1", "2024/05/03");
    const int64_t run =
        test::AddEvent(d, 1, "一般男子", "100m", nullptr, 0, true, 0, {"予選", "05/03", "10:00"});
    test::AddRunner(d, run, 0,
                    {1, 1, 101, "赤井 一郎", "アカイ", "3", "第一高", "岡山", 1052, nullptr, 2, 2});
    test::AddRunner(d, run, 0,
                    {1, 2, 20004, "\"ジョー\" 野口", nullptr, nullptr, "クラブ,岡山", "岡山", 1048,
                     nullptr, 1, 1});
    test::AddRunner(d, run, 0,
                    {1, 3, 1203, "加藤\r\n六郎", nullptr, "中2", nullptr, "岡山", std::nullopt,
                     "失格", std::nullopt, std::nullopt});
    test::AddWind(d, run, 0, 1, -3);
    const int64_t jump = test::AddEvent(d, 2, "一般女子", "走幅跳", "0.84m", 2, true, 0, {}, {},
                                        {"決勝", nullptr, "13:00"});
    test::AddJumper(
        d, jump,
        {1, 301, "佐藤 花", "サトウ", nullptr, "県陸協", "岡山", 612, 25, 598, 12, 1, nullptr});
    const int64_t relay = test::AddEvent(d, 3, "一般男子", "4×100mR", nullptr, 1, false, 0, {}, {},
                                         {"決勝", "05/04", "16:00"});
    test::AddTeam(d, relay, 2,
                  {1,
                   1,
                   "第一高",
                   "岡山",
                   {{11, "一走", "3", 1}, {12, "二走", "中2", 2}, {13, "三走", nullptr, 4}},
                   4123,
                   nullptr,
                   1,
                   1});
    return d;
  }();
  return db;
}

// The records of a CSV text: fields split at commas outside double quotes, records ended by CR
// LF; nothing when a quote is unbalanced, a quoted field is followed by anything but a comma or
// the line end, or the text does not end with CR LF.
std::optional<std::vector<std::vector<std::string>>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  size_t i = 0;
  while (i < text.size()) {
    std::string field;
    if (text[i] == '"') {
      ++i;
      for (;;) {
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n' &&
             text[i] != '"') {
        field += text[i++];
      }
    }
    record.push_back(std::move(field));
    if (i < text.size() && text[i] == ',') {
      ++i;
      continue;
    }
    if (text.compare(i, 2, "\r\n") != 0) return std::nullopt;
    i += 2;
    records.push_back(std::move(record));
    record.clear();
  }
  return records;
}

// The rows the meet gives, by column, as read from a run on a table with every column.
using Lines = std::vector<std::vector<std::string>>;

std::optional<exchange::RankingOutputResult> Run(const fs::path& database,
                                                 const std::string& category) {
  Mod0070::ResetForTesting();
  SelectedEvents = {0};
  Database& db = Meet();
  Transaction tx(db);  // the entry refresh of every input starts from the same meet
  exchange::RankingOutput out(db, nullptr);
  out.meet_name = "県選手権";
  out.venue_name = "競技場";
  out.category_text = category;
  return out.OutputRanking(database);
}

const Lines& Reference(const std::string& category) {
  static std::vector<std::pair<std::string, Lines>> cache;
  for (const auto& [c, lines] : cache) {
    if (c == category) return lines;
  }
  const fs::path folder = fuzz::TempFolder() / "reference";
  fs::create_directories(folder);
  std::vector<std::string> all;
  for (int c = 0; c < exchange::kImportColumnCount; ++c) {
    all.push_back(exchange::ImportColumnName(c));
  }
  const fs::path database = folder / "RANK.mdb";
  fuzz::WriteFile(database, test::JetFileBytes({test::ImportTable(all)}));
  const std::optional<exchange::RankingOutputResult> r = Run(database, category);
  FUZZ_CHECK(r && r->written, "the meet cannot be output with every column");
  const auto records = ParseCsv(cp932::Decode(fuzz::ReadFile(r->csv)));
  FUZZ_CHECK(records && !records->empty(), "the output with every column does not parse");
  Lines lines;
  for (size_t k = 1; k < records->size(); ++k) {
    const std::vector<std::string>& rec = (*records)[k];
    FUZZ_CHECK(rec.size() == all.size(), "a line with every column has another field count");
    lines.push_back(rec);
  }
  fuzz::EmptyFolder(folder);
  cache.emplace_back(category, lines);
  return cache.back().second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    static fuzz::LeavingOperator silent;
    SetPrompter(&silent);
    WorkFolder = fuzz::TempFolder();
    SchemaVersion = schema::kCurrentSchemaDate;
    Meet();
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  size_t at = 0;
  auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  const uint8_t flags = byte();
  const std::string category = kCategoryTexts[flags & 3];
  const bool has_table = (flags & 4) == 0;
  const bool damage = (flags & 8) != 0;

  JetTable table{exchange::kRankingImportTable, {}, {}};
  while (at < size && table.columns.size() < 60) {
    const uint8_t b = byte();
    if (b == 0xff) break;
    table.columns.push_back({kNames[b % kNameCount], kTypes[(b >> 6) & 3], 50});
  }
  JetTable other{"Tbl_記録", {{"記録", JetType::kLong}}, {}};
  std::string bytes;
  try {
    bytes = has_table ? test::JetFileBytes({table}) : test::JetFileBytes({other});
  } catch (const std::exception&) {
    return 0;  // more than the fixture writer takes (a repeated name, too many columns)
  }
  if (damage) {
    while (at + 5 <= size) {
      uint32_t off = 0;
      for (int i = 0; i < 4; ++i) off = (off << 8) | byte();
      bytes[off % bytes.size()] = static_cast<char>(byte());
    }
  }

  const Lines& reference = Reference(category);
  const fs::path folder = fuzz::TempFolder() / "run";
  fs::create_directories(folder);
  fuzz::EmptyFolder(folder);
  const fs::path database = folder / "RANK.mdb";
  fuzz::WriteFile(database, bytes);
  const std::optional<exchange::RankingOutputResult> r = Run(database, category);
  const auto files = fuzz::Snapshot(folder);
  if (!r || !r->written) {
    FUZZ_CHECK(files.size() == 1, "a run that did not write left a file behind");
    return 0;
  }
  FUZZ_CHECK(files.size() == 2, "a run wrote more than its file");
  FUZZ_CHECK(has_table || damage, "a database without the import table was written for");
  std::string text;
  try {
    text = cp932::Decode(fuzz::ReadFile(r->csv));
  } catch (const std::exception&) {
    FUZZ_CHECK(false, "the file is no CP932");
  }
  const auto records = ParseCsv(text);
  FUZZ_CHECK(records.has_value(), "the file does not parse as CSV");
  FUZZ_CHECK(records->size() == reference.size() + 1, "the rows depend on the table's columns");
  // A table without an assigned column gives empty lines, each one empty field.
  const bool no_columns = (*records)[0].size() == 1 && (*records)[0][0].empty();
  std::vector<int> columns;
  for (const std::string& name : no_columns ? std::vector<std::string>{} : (*records)[0]) {
    const int c = exchange::ImportColumnOf(name);
    FUZZ_CHECK(c >= 0, "the header names a column the rows never assign");
    columns.push_back(c);
  }
  if (!damage) {
    std::vector<std::string> expected;
    for (const test::JetColumn& col : table.columns) {
      if (exchange::ImportColumnOf(col.name) >= 0) expected.push_back(col.name);
    }
    FUZZ_CHECK((*records)[0] == expected ||
                   (expected.empty() && (*records)[0].size() == 1 && (*records)[0][0].empty()),
               "the header is not the table's assigned columns in its order");
  }
  for (size_t k = 1; k < records->size(); ++k) {
    const std::vector<std::string>& rec = (*records)[k];
    if (columns.empty()) {
      FUZZ_CHECK(rec.size() == 1 && rec[0].empty(), "a line without columns holds a value");
      continue;
    }
    FUZZ_CHECK(rec.size() == columns.size(), "a line with another field count than the header");
    for (size_t i = 0; i < rec.size(); ++i) {
      FUZZ_CHECK(reference[k - 1][columns[i]] == rec[i], "a value differs from the full output");
    }
  }
  return 0;
}
