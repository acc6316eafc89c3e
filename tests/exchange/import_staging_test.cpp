#include "exchange/import_staging.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "exchange/import_fixture.h"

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
