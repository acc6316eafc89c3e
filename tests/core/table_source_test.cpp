// Reading the tables of files the program does not write: Jet files through libmdb (fixtures
// from the test writer), SQLite files of other schemas, and what a cut or damaged file gives.

#include "core/table_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "core/database.h"
#include "support/jet_writer.h"
#include "support/temp_dir.h"
#include "support/utf8_check.h"

namespace ryvale {
namespace {

namespace fs = std::filesystem;
using test::JetColumn;
using test::JetDate;
using test::JetTable;
using test::JetType;
using test::JetValue;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::vector<TableValue>> AllRows(TableSource& source, std::string_view table) {
  std::vector<std::vector<TableValue>> rows;
  source.ReadRows(table, [&](const std::vector<TableValue>& r) {
    rows.push_back(r);
    return true;
  });
  return rows;
}

// Every column type the writer knows, Nulls, and characters that need CP932 beyond Shift-JIS.
JetTable Sample(int rows) {
  JetTable t{"A_Rec_Record",
             {{"ID", JetType::kLong},
              {"NAMEKANJI", JetType::kText, 20},
              {"FLAG", JetType::kBoolean},
              {"GROUP", JetType::kByte},
              {"RANK", JetType::kInteger},
              {"RECORD", JetType::kDouble},
              {"BGNDATE", JetType::kDateTime}},
             {}};
  for (int i = 1; i <= rows; ++i) {
    std::vector<JetValue> r{int64_t{i},
                            "①ｶﾞ" + std::to_string(i),
                            i % 2 == 0,
                            int64_t{i % 256},
                            int64_t{-i % 30000},
                            0.25 * i,
                            JetDate{2009, 5, 2, 15, 30, 5}};
    if (i % 7 == 0) {
      for (size_t k = 1; k < r.size(); ++k) r[k] = std::monostate{};
    }
    t.rows.push_back(r);
  }
  return t;
}

TEST(JetTableSourceTest, ReadsEveryTypeAndNullBackAsWritten) {
  test::TempDir dir;
  const fs::path file = dir.path() / "old.mdb";
  test::WriteJetFile(file, {Sample(3000), {"A_Mst_Class", {{"CLASS", JetType::kText, 10}}, {}}});
  std::unique_ptr<TableSource> source = OpenTableSource(file);

  EXPECT_EQ(source->TableNames(), (std::vector<std::string>{"A_Rec_Record", "A_Mst_Class"}));
  EXPECT_TRUE(source->HasTable("a_mst_class"));
  EXPECT_FALSE(source->HasTable("A_Mst_Event"));
  const std::vector<SourceColumn> columns = *source->Columns("A_Rec_Record");
  ASSERT_EQ(columns.size(), 7u);
  EXPECT_EQ(columns[1].name, "NAMEKANJI");
  EXPECT_EQ(columns[1].kind, ColumnKind::kText);
  EXPECT_EQ(columns[1].size, 20);
  for (int i : {0, 2, 3, 4}) EXPECT_EQ(columns[i].kind, ColumnKind::kInteger) << i;
  EXPECT_EQ(columns[5].kind, ColumnKind::kReal);
  EXPECT_EQ(columns[6].kind, ColumnKind::kDate);

  const auto rows = AllRows(*source, "A_REC_RECORD");
  ASSERT_EQ(rows.size(), 3000u);
  EXPECT_EQ(rows[1],
            (std::vector<TableValue>{int64_t{2}, std::string("①ｶﾞ2"), int64_t{1}, int64_t{2},
                                     int64_t{-2}, 0.5, TableDate{2009, 5, 2, 15, 30, 5}}));
  // A Null Boolean reads False; every other Null reads Null.
  EXPECT_EQ(rows[6],
            (std::vector<TableValue>{int64_t{7}, std::monostate{}, int64_t{0}, std::monostate{},
                                     std::monostate{}, std::monostate{}, std::monostate{}}));
  EXPECT_EQ(rows[2999][1], TableValue(std::string("①ｶﾞ3000")));
  EXPECT_TRUE(AllRows(*source, "A_Mst_Class").empty());
  EXPECT_TRUE(AllRows(*source, "no such table").empty());
}

// A read of some columns gives, row for row, what the whole rows hold in those columns, on both
// kinds of file: the Jet source converts only the text asked for, not through libmdb's binding.
TEST(TableSourceTest, ReadColumnsGivesTheChosenColumnsOfTheWholeRows) {
  test::TempDir dir;
  const fs::path jet = dir.path() / "old.mdb";
  test::WriteJetFile(jet, {Sample(3000), {"Empty", {{"A", JetType::kText, 10}}, {}}});
  const fs::path sqlite = dir.path() / "other.qrl";
  {
    Database db(sqlite, Database::Mode::kCreate);
    db.ExecScript("CREATE TABLE [A_Rec_Record] ([ID] INTEGER, [名] TEXT, [値] REAL)");
    for (int i = 1; i <= 50; ++i) {
      db.Execute("INSERT INTO [A_Rec_Record] VALUES (?, ?, ?)", i,
                 i % 5 ? std::optional<std::string>("髙﨑" + std::to_string(i)) : std::nullopt,
                 0.5 * i);
    }
    db.ExecScript("CREATE TABLE [Empty] ([A] TEXT)");
  }
  struct Case {
    const fs::path* file;
    std::vector<size_t> positions;
  };
  const std::vector<Case> cases = {
      {&jet, {1}}, {&jet, {6, 1, 2, 5, 1}}, {&jet, {0, 3, 4}},
      {&jet, {}},  {&sqlite, {1, 0}},       {&sqlite, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file->filename().string() + " " + std::to_string(c.positions.size()));
    const std::unique_ptr<TableSource> source = OpenTableSource(*c.file);
    std::vector<std::vector<TableValue>> expected;
    for (const std::vector<TableValue>& row : AllRows(*source, "A_Rec_Record")) {
      std::vector<TableValue> part;
      for (size_t p : c.positions) part.push_back(row[p]);
      expected.push_back(part);
    }
    std::vector<std::vector<TableValue>> got;
    source->ReadColumns("a_rec_record", c.positions, [&](const std::vector<TableValue>& r) {
      got.push_back(r);
      return true;
    });
    EXPECT_EQ(got, expected);

    // The reader stops when asked; a missing table or one without rows gives none.
    int seen = 0;
    source->ReadColumns("A_Rec_Record", c.positions,
                        [&](const std::vector<TableValue>&) { return ++seen < 3; });
    EXPECT_EQ(seen, 3);
    for (const char* table : {"Empty", "no such table"}) {
      source->ReadColumns(table, {}, [&](const std::vector<TableValue>&) {
        ADD_FAILURE() << table;
        return true;
      });
    }
    const size_t width = source->Columns("A_Rec_Record")->size();
    EXPECT_THROW(source->ReadColumns("A_Rec_Record", {0, width},
                                     [](const std::vector<TableValue>&) { return true; }),
                 std::out_of_range);
  }

  // A lost data page is told as by ReadRows.
  std::string zeroed = test::JetFileBytes({Sample(3000)});
  std::fill(zeroed.begin() + 10 * 4096, zeroed.begin() + 11 * 4096, '\0');
  const auto damaged = OpenJetTableSourceBytes(zeroed);
  EXPECT_THROW(damaged->ReadColumns("A_Rec_Record", {1},
                                    [](const std::vector<TableValue>&) { return true; }),
               SourceDamaged);
}

// Names of a Jet 4 file as Access stores them, plain and in the compressed form, with characters
// outside the basic plane (the writer stores a stand-in, whose bytes become the surrogate pair):
// each reads whole, by whole rows and by columns. What is no UTF-16 reads as bytes that are no
// UTF-8 (which every column refuses and names), never as "?".
TEST(JetTableSourceTest, TextOutsideTheBasicPlaneReadsWhole) {
  const std::string yoshi = "\x42\xD8\xB7\xDF";  // U+20BB7 吉 with 土
  struct Case {
    const char* what;
    const char* stored;    // as the writer stores it
    const char* stand_in;  // the part of it whose bytes are replaced
    std::string utf16;
    bool compressed;
    std::optional<std::string> reads;  // nothing: no UTF-8
    const char* kept = "";             // for no UTF-8: what it still ends in
  };
  const std::vector<Case> cases = {
      {"a pair in plain text", "〓〓田髙子", "〓〓", yoshi, false, "𠮷田髙子"},
      {"a pair in compressed text", "AC〓〓", "〓〓", yoshi, true, "AC𠮷"},
      {"pairs between one-byte runs", "a〓〓b〓〓c", "〓〓", yoshi, true, "a𠮷b𠮷c"},
      {"a question mark of its own stays one", "?〓〓", "〓〓", yoshi, false, "?𠮷"},
      {"two pairs in a row", "〓〓〓〓", "〓〓〓〓", yoshi + "\x40\xD8\x0B\xDC", false, "𠮷𠀋"},
      {"a high surrogate alone", "〓〓子", "〓〓", std::string("\x42\xD8\x41\x00", 4), false,
       std::nullopt, "A子"},
      {"a low surrogate before a high one", "〓〓子", "〓〓", "\xB7\xDF\x42\xD8", false,
       std::nullopt, "子"},
      {"a surrogate alone in compressed text", "ab〓", "〓", "\x42\xD8", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JetColumn name{"NAME", JetType::kText, 20};
    name.compressed = c.compressed;
    std::string bytes = test::JetFileBytes(
        {{"T", {{"ID", JetType::kLong}, name}, {{int64_t{1}, std::string(c.stored)}}}});
    test::ReplaceUtf16(bytes, c.stand_in, c.utf16);
    const auto source = OpenJetTableSourceBytes(bytes);
    const auto rows = AllRows(*source, "T");
    ASSERT_EQ(rows.size(), 1u);
    const std::string* text = std::get_if<std::string>(&rows[0][1]);
    ASSERT_NE(text, nullptr);
    if (c.reads) {
      EXPECT_EQ(*text, *c.reads);
    } else {
      EXPECT_FALSE(test::IsValidUtf8(*text));
      EXPECT_EQ(text->find('?'), std::string::npos);
      EXPECT_TRUE(text->ends_with(c.kept));
    }
    source->ReadColumns("T", {1}, [&](const std::vector<TableValue>& part) {
      EXPECT_EQ(part[0], rows[0][1]);
      return true;
    });
  }
}

// Long texts (Memo) as Access stores them: in the row, on one long-value row, or in a chain of
// long-value rows, plain and compressed, with a surrogate pair split between two rows of the
// chain: each reads whole. A long value that is not where its row says, or not as long as the row
// says, refuses the table, naming it and the column: read as far as it went it would be a text
// cut short, Null or another row's bytes.
TEST(JetTableSourceTest, LongTextsReadWholeAndADamagedOneRefusesTheTable) {
  // 〓 and 〒 stand in for the halves of 𠮷; written in parts of 6 bytes, 𠮷 is split.
  const std::string stored = "備考〓〒ab" + std::string(40, 'c');
  const std::string reads = "備考𠮷ab" + std::string(40, 'c');
  struct Table {
    std::string bytes;
    std::vector<test::JetTablePages> pages;
  };
  auto table = [&](int part_bytes, bool compressed) {
    JetColumn memo{"MEMO", JetType::kMemo};
    memo.memo_part_bytes = part_bytes;
    memo.compressed = compressed;
    Table t;
    t.bytes = test::JetFileBytes(
        {{"T", {{"ID", JetType::kLong}, memo}, {{int64_t{1}, stored}, {int64_t{2}, JetValue()}}}},
        &t.pages);
    test::ReplaceUtf16(t.bytes, "〓", "\x42\xD8");
    test::ReplaceUtf16(t.bytes, "〒", "\xB7\xDF");
    return t;
  };
  struct Stored {
    const char* what;
    int part_bytes;
    bool compressed;
  };
  const std::vector<Stored> whole = {
      {"in the row", 0, false},
      {"in the row, compressed", 0, true},
      {"on one long-value row", 500, false},
      {"on one long-value row, compressed", 500, true},
      {"in a chain", 6, false},
      {"in a chain, compressed", 6, true},
  };
  for (const Stored& w : whole) {
    SCOPED_TRACE(w.what);
    const Table t = table(w.part_bytes, w.compressed);
    const auto rows = AllRows(*OpenJetTableSourceBytes(t.bytes), "T");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], TableValue(reads));
    EXPECT_EQ(rows[1][1], TableValue());
  }

  // Where the first row's long value lies, as its row says (after the column count and ID).
  auto field = [](const Table& t) {
    const size_t page = static_cast<size_t>(t.pages[0].data[0]) * 4096;
    const size_t row = (static_cast<unsigned char>(t.bytes[page + 14]) |
                        static_cast<unsigned char>(t.bytes[page + 15]) << 8) &
                       0x1FFF;
    return page + row + 6;
  };
  auto put32 = [](std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  };
  struct Damage {
    const char* what;
    int part_bytes;
    std::function<void(Table&)> damage;
    const char* told;
  };
  const std::vector<Damage> damages = {
      {"its long-value page lost", 500,
       [](Table& t) {
         std::fill_n(t.bytes.begin() + t.pages[0].long_values[0] * 4096, 4096, '\0');
       },
       "T の MEMO の長いテキストが壊れています（ページ "},
      {"a chain whose page is lost", 6,
       [](Table& t) {
         std::fill_n(t.bytes.begin() + t.pages[0].long_values[0] * 4096, 4096, '\0');
       },
       "T の MEMO の長いテキストが壊れています（ページ "},
      {"a long value past the end of the file", 500,
       [&](Table& t) { put32(t.bytes, field(t) + 4, 9999u << 8); },
       "T の MEMO の長いテキストが壊れています（ページ 9999）"},
      {"a long value on a row its page does not hold", 500,
       [&](Table& t) { put32(t.bytes, field(t) + 4, t.pages[0].long_values[0] << 8 | 7); },
       "T の MEMO の長いテキストが壊れています"},
      {"a long value on a data page", 500,
       [&](Table& t) { put32(t.bytes, field(t) + 4, t.pages[0].data[0] << 8); },
       "T の MEMO の長いテキストが壊れています"},
      {"a length longer than its long value", 500,
       [&](Table& t) { t.bytes[field(t)] = static_cast<char>(t.bytes[field(t)] + 2); },
       "T の MEMO の長いテキストが壊れています"},
      {"a chain that runs past its length", 6,
       [&](Table& t) { t.bytes[field(t)] = static_cast<char>(t.bytes[field(t)] - 1); },
       "T の MEMO の長いテキストが壊れています"},
      {"a chain shorter than its length", 6,
       [&](Table& t) { t.bytes[field(t)] = static_cast<char>(t.bytes[field(t)] + 2); },
       "T の MEMO の長いテキストが壊れています"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Table t = table(d.part_bytes, false);
    d.damage(t);
    const auto source = OpenJetTableSourceBytes(t.bytes);
    for (bool by_columns : {false, true}) {
      try {
        if (by_columns) {
          source->ReadColumns("T", {1}, [](const std::vector<TableValue>&) { return true; });
        } else {
          AllRows(*source, "T");
        }
        ADD_FAILURE() << "read as if whole";
      } catch (const SourceDamaged& e) {
        EXPECT_EQ(std::string(e.what()).rfind(d.told, 0), 0u) << e.what();
      }
    }
  }
}

// A row whose own layout contradicts itself (a column count of none or above the table's, the
// offset of a text past the row's data, the offsets out of order, more variable columns than
// columns) refuses the table, naming it, the page and the row, whichever columns are read: read as
// libmdb finds it, it would give Nulls or another value's bytes. The rows around it read as
// written, and so does a row whose last column holds a large number in a table of fixed columns.
TEST(JetTableSourceTest, ARowWhoseLayoutContradictsItselfRefusesTheTable) {
  const JetTable table{"A_Mst_Round",
                       {{"ID", JetType::kLong},
                        {"CLASS", JetType::kText, 10},
                        {"EVENT", JetType::kText, 10},
                        {"ROUND", JetType::kInteger}},
                       {{int64_t{1}, std::string("B"), std::string("100"), int64_t{1}},
                        {int64_t{2}, std::string("B"), std::string("100"), int64_t{3}},
                        {int64_t{3}, std::string("B"), std::string("100"), int64_t{4}}}};
  std::vector<test::JetTablePages> pages;
  const std::string sound = test::JetFileBytes({table}, &pages);
  // Row 2: its column count at its start; at its end the null mask (1 byte), the count of its
  // variable columns, their offsets (CLASS, then EVENT) and the end of its data.
  const auto [start, last] = test::RowSpan(sound, pages[0].data[0], 1);
  auto put16 = [](std::string& bytes, size_t at, int v) {
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>(v >> 8);
  };
  auto damaged = [&](test::RowDamage d) {
    return [d, &pages](std::string& bytes) { test::DamageRow(bytes, pages[0].data[0], 1, d); };
  };
  const size_t var_count = last - 2, end_at = last - 8;
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* told;  // after "A_Mst_Round のページ n の行 2 が壊れています（"
  };
  const std::vector<Case> cases = {
      {"a column count of 0xff", damaged(test::RowDamage::kColumnCount0xFF), "列の数 255）"},
      {"one column more than the table", damaged(test::RowDamage::kOneColumnMore), "列の数 5）"},
      {"no column", [&](std::string& b) { put16(b, start, 0); }, "列の数 0）"},
      {"the first text's offset past the row's end", damaged(test::RowDamage::kFirstTextPastTheEnd),
       "可変長の列 1 の位置）"},
      {"the offsets out of order", damaged(test::RowDamage::kTextsOutOfOrder),
       "可変長の列 2 の位置）"},
      {"the end of the data past the offsets",
       [&](std::string& b) { put16(b, end_at, static_cast<int>(last - start)); },
       "データの終わりの位置）"},
      {"more variable columns than columns", [&](std::string& b) { put16(b, var_count, 9); },
       "可変長の列の数 9）"},
  };
  const std::string head =
      "A_Mst_Round のページ " + std::to_string(pages[0].data[0]) + " の行 2 が壊れています（";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = sound;
    c.damage(bytes);
    ASSERT_NE(bytes, sound);
    const auto source = OpenJetTableSourceBytes(bytes);
    for (const std::vector<size_t>& positions :
         std::vector<std::vector<size_t>>{{0, 1, 2, 3}, {0}, {3, 1}}) {
      std::vector<std::vector<TableValue>> read;
      try {
        source->ReadColumns("A_Mst_Round", positions, [&](const std::vector<TableValue>& r) {
          read.push_back(r);
          return true;
        });
        ADD_FAILURE() << "read as if whole";
      } catch (const SourceDamaged& e) {
        EXPECT_EQ(std::string(e.what()), head + c.told);
      }
      // The row before it was read as written (ID 1, ROUND 1).
      ASSERT_EQ(read.size(), 1u);
      EXPECT_EQ(read[0][0], TableValue(int64_t{1}));
    }
  }
  EXPECT_EQ(AllRows(*OpenJetTableSourceBytes(sound), "A_Mst_Round").size(), 3u);

  // Fixed columns only: no count of variable columns before the null mask.
  const JetTable fixed{"T",
                       {{"A", JetType::kByte}, {"B", JetType::kLong}},
                       {{int64_t{1}, int64_t{70000}}, {int64_t{2}, int64_t{-1}}}};
  EXPECT_EQ(AllRows(*OpenJetTableSourceBytes(test::JetFileBytes({fixed})), "T"),
            (std::vector<std::vector<TableValue>>{{int64_t{1}, int64_t{70000}},
                                                  {int64_t{2}, int64_t{-1}}}));
}

// A text of no characters is one, in the row and as a long text, plain and compressed: it reads
// as an empty text, as the same meet's SQLite file holds it, and Null reads as Null.
TEST(JetTableSourceTest, AnEmptyTextIsNoNull) {
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    JetColumn text{"NAME", JetType::kText, 20};
    JetColumn memo{"NOTE", JetType::kMemo};
    text.compressed = memo.compressed = compressed;
    const auto source = OpenJetTableSourceBytes(
        test::JetFileBytes({{"T",
                             {{"ID", JetType::kLong}, text, memo},
                             {{int64_t{1}, std::string(), std::string()},
                              {int64_t{2}, JetValue(), JetValue()},
                              {int64_t{3}, std::string("a"), std::string("b")}}}}));
    EXPECT_EQ(AllRows(*source, "T"), (std::vector<std::vector<TableValue>>{
                                         {int64_t{1}, std::string(), std::string()},
                                         {int64_t{2}, std::monostate{}, std::monostate{}},
                                         {int64_t{3}, std::string("a"), std::string("b")}}));
  }
}

// Jet 3 text is CP932: what is no CP932 reads as bytes that are no UTF-8, never as "?".
TEST(JetTableSourceTest, Jet3TextThatIsNoCp932IsNoUtf8) {
  EXPECT_EQ(detail::Jet3Text("\x8E\x52\x93\x63\xB1"), "山田ｱ");
  const std::string bad = detail::Jet3Text("\x8E\x52\x85\x40\x93\x63");
  EXPECT_FALSE(test::IsValidUtf8(bad));
  EXPECT_EQ(bad.find('?'), std::string::npos);
  EXPECT_TRUE(bad.starts_with("山"));
  EXPECT_TRUE(bad.ends_with("田"));
}

TEST(JetTableSourceTest, DatesKeepFourDigitYearsAndDaysBefore1900) {
  const std::vector<TableDate> dates = {{2009, 5, 2, 0, 0, 0},   {1899, 12, 30, 0, 0, 0},
                                        {1899, 12, 29, 6, 0, 0}, {1900, 2, 28, 23, 59, 59},
                                        {2024, 2, 29, 12, 0, 0}, {1980, 1, 1, 8, 15, 0}};
  JetTable t{"T", {{"D", JetType::kDateTime}}, {}};
  for (const TableDate& d : dates) {
    t.rows.push_back({JetDate{d.year, d.month, d.day, d.hour, d.minute, d.second}});
  }
  const auto source = OpenJetTableSourceBytes(test::JetFileBytes({t}));
  const auto rows = AllRows(*source, "T");
  ASSERT_EQ(rows.size(), dates.size());
  for (size_t i = 0; i < dates.size(); ++i) {
    EXPECT_EQ(rows[i][0], TableValue(dates[i])) << FormatTableDate(dates[i]);
  }
  EXPECT_EQ(FormatTableDate(dates[2]), "1899-12-29 06:00:00");
}

TEST(JetTableSourceTest, CutOrForeignFilesAreRefusedClearly) {
  const std::string whole = test::JetFileBytes({Sample(3000)});
  ASSERT_GT(whole.size(), 8u * 4096);
  struct Case {
    const char* what;
    std::string bytes;
    bool fails_at_open;
  };
  std::string zeroed = whole;  // a data page of the table lost
  std::fill(zeroed.begin() + 10 * 4096, zeroed.begin() + 11 * 4096, '\0');
  // The table's usage map made a row of no bytes: libmdb would follow a map it never copied.
  std::string no_map = whole;
  const size_t offsets = 4096 + 14;  // the row offsets of page 1, which holds the maps
  no_map[offsets + 4] = no_map[offsets + 2];
  no_map[offsets + 5] = no_map[offsets + 3];
  const std::vector<Case> cases = {
      {"a usage map of no bytes", no_map, false},
      {"cut inside a page", whole.substr(0, whole.size() - 100), true},
      {"catalog pages cut off", whole.substr(0, whole.size() - 4096), true},
      {"a data page zeroed", zeroed, false},
      {"only the header page", whole.substr(0, 4096), true},
      {"no Jet file", std::string(40000, 'x'), true},
      {"empty", std::string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      const auto source = OpenJetTableSourceBytes(c.bytes);
      EXPECT_FALSE(c.fails_at_open);
      EXPECT_THROW(AllRows(*source, "A_Rec_Record"), SourceDamaged);
    } catch (const SourceDamaged& e) {
      EXPECT_TRUE(c.fails_at_open) << e.what();
      EXPECT_STRNE(e.what(), "");
    }
  }
}

TEST(SqliteTableSourceTest, ReadsWhatADamagedFileStillHoldsAndSaysWhatWasLost) {
  test::TempDir dir;
  const fs::path file = dir.path() / "meet.qrl";
  {
    Database db(file, Database::Mode::kCreate);
    db.ExecScript(
        "PRAGMA page_size = 1024; CREATE TABLE [表] ([ID] INTEGER PRIMARY KEY, [名] TEXT)");
    Transaction tx(db);
    for (int i = 1; i <= 2000; ++i)
      db.Execute("INSERT INTO [表] VALUES (?, ?)", i, std::string(100, 'a'));
    tx.Commit();
  }
  {
    const auto source = OpenSqliteTableSource(file);
    EXPECT_EQ(*source->Columns("表"), (std::vector<SourceColumn>{{"ID", ColumnKind::kInteger, 0},
                                                                 {"名", ColumnKind::kText, 0}}));
    EXPECT_EQ(AllRows(*source, "表").size(), 2000u);
  }
  // A leaf page in the middle of the table overwritten.
  std::string bytes = ReadFile(file);
  const size_t page = 100;
  ASSERT_GT(bytes.size(), (page + 1) * 1024);
  for (size_t i = 0; i < 1024; ++i) bytes[page * 1024 + i] = static_cast<char>(0xA5);
  WriteFile(file, bytes);

  const auto source = OpenSqliteTableSource(file);
  std::vector<int64_t> ids;
  EXPECT_THROW(source->ReadRows("表",
                                [&](const std::vector<TableValue>& r) {
                                  ids.push_back(std::get<int64_t>(r[0]));
                                  return true;
                                }),
               SourceDamaged);
  EXPECT_GT(ids.size(), 1500u);
  EXPECT_LT(ids.size(), 2000u);
  EXPECT_EQ(ids.back(), 2000);  // rows after the damaged page are read too
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}

// A long damaged stretch must not make the stride wrap round to a step backwards.
TEST(SqliteTableSourceTest, TheStrideOverDamagedRowsStopsBeforeItOverflows) {
  int64_t stride = 0;
  std::vector<int64_t> strides;
  for (int i = 0; i < 70; ++i) {
    std::optional<int64_t> next = detail::NextRowidStride(stride);
    if (!next) break;
    ASSERT_GT(*next, stride);
    stride = *next;
    strides.push_back(stride);
  }
  EXPECT_EQ(strides.size(), 63u);  // 1 .. 2^62
  EXPECT_EQ(strides.back(), int64_t{1} << 62);
}

}  // namespace
}  // namespace ryvale
