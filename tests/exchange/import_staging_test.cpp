#include "exchange/import_staging.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "exchange/import_fixture.h"
#include "support/temp_dir.h"

namespace ryvale::exchange {
namespace {

using test::Sjis;

TEST(ImportStagingTest, LineEndsAllEndALine) {
  const std::vector<std::string> lines = {"一般男子,100m", "", "\"山田,太郎\"", "ｶﾞ"};
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    EXPECT_EQ(ReadCp932Lines(Sjis(lines, eol)), lines) << (eol[0] == '\r' ? "CR" : "LF");
  }
  // Mixed ends, and a last line without any.
  EXPECT_EQ(ReadCp932Lines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(ReadCp932Lines("").empty());
}

TEST(ImportStagingTest, BytesThatAreNotShiftJisRefuseTheFileWithTheLine) {
  std::string bytes = Sjis({"一行目", "二行目"}) + "\x81\x7f\x85\r\n";
  try {
    ReadCp932Lines(bytes);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("3行目"), std::string::npos) << e.what();
  }
}

// A UTF-8 file mostly decodes as CP932 too (鈴木 三郎 as 驤ｴ譛ｨ 荳蛾ヮ): it is refused as UTF-8,
// from bytes and from a file, while CP932 text whose half-width kana happen to look like a
// UTF-8 sequence is read.
TEST(ImportStagingTest, AUtf8FileIsRefusedAsUtf8) {
  struct Case {
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"header\r\n1,鈴木 三郎,2\r\n", true},
      {"\xEF\xBB\xBFheader\r\n1,2\r\n", true},
      {"\xEF\xBB\xBF", true},
      {Sjis({"header", "1,鈴木 三郎,2"}), false},
      {Sjis({"header", "ﾃｽﾄ,ﾃｨ"}), false},
      // Half-width kana in pairs that happen to be well-formed two-byte UTF-8 (ﾃｱ is C3 B1).
      {Sjis({"header", "1,ﾃｱ,2"}), false},
      {"header\r\n1,2\r\n", false},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const std::filesystem::path file = dir.path() / "lines.csv";
    std::ofstream(file, std::ios::binary) << c.bytes;
    for (const bool from_file : {false, true}) {
      SCOPED_TRACE(c.bytes + (from_file ? " (file)" : " (bytes)"));
      std::unique_ptr<Cp932LineReader> reader = from_file
                                                    ? Cp932LineReader::Open(file)
                                                    : std::make_unique<Cp932LineReader>(c.bytes);
      std::string line;
      try {
        while (reader->Next(line)) {
        }
        EXPECT_FALSE(c.utf8);
      } catch (const Error& e) {
        EXPECT_TRUE(c.utf8) << e.what();
        EXPECT_EQ(std::string(e.what()).rfind("UTF-8で保存されたファイルです。", 0), 0u) << e.what();
      }
    }
  }
}

TEST(ImportStagingTest, AFileIsReadInBlocksAsItsBytesAre) {
  // Lines that end across the reader's 64 KiB blocks: a CR LF split between two blocks, a
  // double-byte character split between two blocks, and lines of all three ends.
  test::TempDir dir;
  const std::string tricky =
      "xy\r\n" + Sjis({"山田,太郎", "", "ｶﾞ行"}, "\r") + Sjis({"最後"}, "\n") + "end";
  for (size_t shift = 0; shift < tricky.size(); ++shift) {
    std::string bytes;
    while (bytes.size() < 60000) bytes += std::string(998, 'a') + "\r\n";
    // Each byte of the tricky part in turn is the first of the second block.
    bytes += std::string(64 * 1024 - 4 + shift - bytes.size() - tricky.size() + 4, 'b');
    bytes += tricky;
    const std::filesystem::path file = dir.path() / "lines.csv";
    std::ofstream(file, std::ios::binary) << bytes;
    std::unique_ptr<Cp932LineReader> reader = Cp932LineReader::Open(file);
    std::vector<std::string> lines;
    std::string line;
    while (reader->Next(line)) {
      lines.push_back(line);
      EXPECT_EQ(reader->LineNumber(), lines.size());
    }
    const std::vector<std::string> whole = ReadCp932Lines(bytes);
    EXPECT_EQ(lines, whole) << shift;
    ASSERT_GE(whole.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(whole.end() - 5, whole.end()),
              (std::vector<std::string>{"山田,太郎", "", "ｶﾞ行", "最後", "end"}))
        << shift;
  }
}

TEST(ImportStagingTest, ALineLongerThanTheWidestLayoutIsRefusedWithItsNumber) {
  const std::string longest(kMaxLineBytes, ',');
  EXPECT_EQ(ReadCp932Lines("a\r\n" + longest + "\r\n").size(), 2u);
  for (const std::string& bytes : {"a\r\nb\r\n" + longest + ",\r\nc", "a\nb\n" + longest + "x"}) {
    try {
      ReadCp932Lines(bytes);
      FAIL() << "no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("3行目が長すぎます"), std::string::npos) << e.what();
    }
  }
}

TEST(ImportStagingTest, ControlCharacters) {
  using namespace std::string_literals;
  for (const std::string& t : {"a\0b"s, "\t"s, "a\x1f"s, "\x7f"s, "\r"s}) {
    EXPECT_TRUE(HasControlCharacter(t)) << static_cast<int>(t.back());
  }
  for (const std::string& t : {""s, "a b,c"s, "山田　太郎"s, "ｶﾞ~"s}) {
    EXPECT_FALSE(HasControlCharacter(t)) << t;
  }
}

TEST(ImportStagingTest, FieldsSplitAtEveryCommaQuotesPlain) {
  EXPECT_EQ(SplitFields("\"a,b\",,c"), (std::vector<std::string>{"\"a", "b\"", "", "c"}));
  EXPECT_EQ(SplitFields(""), (std::vector<std::string>{""}));
}

TEST(ImportStagingTest, StagedValuesByColumnType) {
  StagingDb s;
  // 部門名, 性別, 種目, 組, レーン, ..., ナンバー, 氏名
  s.StageLines(kCsvEntryTable, {"  一般男子 ,,100m,１２３４５,+3.5,,  ,山田", ",,", "a,b,c,x,y"});
  Statement st = s.db().Prepare(
      "SELECT [ID], [部門名], [性別], [組], [レーン], [ナンバー], [氏名], [集計部門]"
      " FROM [一時_CSVインポート1] ORDER BY [ID]");
  ASSERT_TRUE(st.Step());
  EXPECT_EQ(st.Int64(0), 1);
  EXPECT_EQ(st.Text(1), "一般男子");
  EXPECT_TRUE(st.IsNull(2));
  EXPECT_EQ(st.Int64(3), 1234);  // 16-bit columns keep four digits
  EXPECT_EQ(st.Int64(4), 35);
  EXPECT_TRUE(st.IsNull(5));  // blanks only
  EXPECT_EQ(st.Text(6), "山田");
  EXPECT_TRUE(st.IsNull(7));  // a short line leaves the rest Null
  ASSERT_TRUE(st.Step());
  EXPECT_EQ(st.Int64(0), 2);
  EXPECT_TRUE(st.IsNull(1));
  ASSERT_TRUE(st.Step());
  EXPECT_TRUE(st.IsNull(3));  // no digits
  s.Clear(kCsvEntryTable);
  EXPECT_EQ(s.db().QueryInt("SELECT COUNT(*) FROM [一時_CSVインポート1]"), 0);
}

TEST(ImportStagingTest, RowsStagedInMemoryHoldWhatTheStagingTableHolds) {
  // The CSV import stages in memory; each value must be the one the staging table stores
  // (Null as an empty text), for both layouts, cut texts and digits included.
  const std::vector<std::string> lines = {
      "  一般男子 ,,100m,１２３４５,+3.5,,  ,山田", ",,", "a,b,c,x,y",
      "一般男子,100m,決勝,1,DNS,3,103,ｶﾀｶﾅﾉﾅﾏｴｶﾞﾄﾃﾓﾅｶﾞｲﾅﾏｴﾃﾞｽ" + std::string(300, 'x') +
          ",,,,,,10.5,+1.2",
      "一般男子,4×100mR,決勝,-12,1,4,201,走者A,,,XYZ,,岡山,40.12,,余り,余り"};
  for (const char* table : {kCsvEntryTable, kCsvResultTable}) {
    StagingDb db;
    db.StageLines(table, lines);
    StagedRows rows(table);
    for (size_t i = 0; i < lines.size(); ++i) rows.Add(static_cast<int64_t>(i + 1), lines[i]);
    ASSERT_EQ(rows.size(), lines.size());
    const std::vector<StagingColumn>& cols = StagingColumns(table);
    Statement st = db.db().Prepare(std::string("SELECT * FROM [") + table + "] ORDER BY [ID]");
    for (size_t i = 0; i < rows.size(); ++i) {
      ASSERT_TRUE(st.Step());
      EXPECT_EQ(rows.Id(i), st.Int64("ID"));
      for (size_t c = 0; c < cols.size(); ++c) {
        const int col = static_cast<int>(c);
        if (cols[c].type == StagingColumn::Type::kText) {
          EXPECT_EQ(std::string(rows.Text(i, col)), st.Text(col)) << table << " " << cols[c].name;
        } else {
          EXPECT_EQ(rows.Int(i, col), st.OptInt64(col)) << table << " " << cols[c].name;
        }
      }
    }
  }
}

TEST(ImportStagingTest, TheSameLinesWithLfOrCrLfStageTheSameRows) {
  const std::vector<std::string> lines = {"一般男子,男,100m,1,3,0,101,山田 太郎",
                                          "一般女子,女,走幅跳,,2,1,\"7,5\",佐藤"};
  auto staged = [](const std::string& bytes) {
    StagingDb s;
    s.StageLines(kCsvEntryTable, ReadCp932Lines(bytes));
    std::vector<std::string> rows;
    Statement st = s.db().Prepare("SELECT * FROM [一時_CSVインポート1] ORDER BY [ID]");
    while (st.Step()) {
      std::string r;
      for (int i = 0; i < st.ColumnCount(); ++i) r += st.Text(i) + "|";
      rows.push_back(r);
    }
    return rows;
  };
  EXPECT_EQ(staged(Sjis(lines, "\n")), staged(Sjis(lines, "\r\n")));
  EXPECT_EQ(staged(Sjis(lines, "\r")), staged(Sjis(lines, "\r\n")));
}

}  // namespace
}  // namespace ryvale::exchange
