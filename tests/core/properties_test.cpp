#include "core/properties.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

class PropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    saved_schema_ = SchemaVersion;
    WorkFolder = dir_.path();
    SchemaVersion = schema::kCurrentSchemaDate;
    db_ = Database(dir_.path() / "meet.qrl", Database::Mode::kCreate);
    schema::CreateTables(db_);
    schema::FillTemplateRows(db_);
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
    SchemaVersion = saved_schema_;
  }
  std::vector<std::string> Stamps() {
    std::vector<std::string> out;
    Statement st = db_.Prepare("SELECT [チェック日時] FROM [ログ_チェック日時] ORDER BY [ID]");
    while (st.Step()) out.push_back(st.Text(0));
    return out;
  }

  test::TempDir dir_;
  test::ScriptedPrompter prompter_;
  Database db_;
  std::filesystem::path saved_folder_;
  std::string saved_schema_;
};

TEST_F(PropertiesTest, PropertyReadsItsValueAndMissingOrEmptyReadsAsEmptyText) {
  struct Row {
    const char* name;
    DbValue value;
  };
  for (const Row& r : {Row{"競技会名", kNull}, Row{"入賞順位", int64_t{8}},
                       Row{"第1ラウンド呼称", std::string("予選")}, Row{"主管", std::string()}}) {
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", r.name,
                r.value);
  }
  struct Case {
    const char* name;
    const char* expected;
  };
  for (const Case& c :
       {Case{"競技会名", ""}, Case{"入賞順位", "8"}, Case{"第1ラウンド呼称", "予選"},
        Case{"主管", ""}, Case{"審判長", ""}, Case{"所属別選択1", ""}}) {
    EXPECT_EQ(Mod0140::Get_Property(db_, c.name), c.expected) << c.name;
  }
  // A name is a value, never SQL.
  EXPECT_EQ(Mod0140::Get_Property(db_, "x' OR '1'='1"), "");
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(PropertiesTest, PropertyIsReadAfreshSoAnotherUsersChangeIsSeen) {
  Database other(dir_.path() / "meet.qrl");
  EXPECT_EQ(Mod0140::Get_Property(db_, "競技会名"), "");
  other.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('競技会名', ?)",
                "市民陸上競技大会");
  EXPECT_EQ(Mod0140::Get_Property(db_, "競技会名"), "市民陸上競技大会");
  other.Execute("UPDATE [マスタ_プロパティ] SET [値] = NULL WHERE [プロパティ名] = '競技会名'");
  EXPECT_EQ(Mod0140::Get_Property(db_, "競技会名"), "");
}

TEST_F(PropertiesTest, PropertyOnDatabaseWithoutTheTableIsEmptyAfterTheErrorBox) {
  db_.ExecScript("DROP TABLE [マスタ_プロパティ]");
  for (int answer : {Mod0070::kLeave, Mod0070::kContinue}) {
    prompter_.error_box_answers = {answer};
    EXPECT_EQ(Mod0140::Get_Property(db_, "競技会名"), "");
  }
  ASSERT_EQ(prompter_.error_boxes.size(), 2u);
  EXPECT_NE(prompter_.error_boxes[0].find("Mod0140.Get_Property"), std::string::npos);
}

std::string LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

TEST_F(PropertiesTest, CheckDateInsertWritesOneStampedLineOnlyOnSchemasWithTheLog) {
  SchemaVersion = "2007/01/02";
  Mod5000::CheckDateInsert(db_, 12, 1, 3, CheckKind::Recorded);
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [ログ_チェック日時]"), 0);

  SchemaVersion = "2008/01/01";
  const std::string before = LocalNow();
  Mod5000::CheckDateInsert(db_, 12, 1, 3, CheckKind::Recorded);
  Mod5000::CheckDateInsert(db_, 12, 2, 1, CheckKind::Received);
  const std::string after = LocalNow();

  Statement st = db_.Prepare(
      "SELECT [種目ID], [ラウンド], [組], [チェック種類], [チェック日時] FROM [ログ_チェック日時]"
      " ORDER BY [ID]");
  std::vector<std::string> lines;
  while (st.Step()) {
    lines.push_back(st.Text(0) + "," + st.Text(1) + "," + st.Text(2) + "," + st.Text(3));
    EXPECT_GE(st.Text(4), before);
    EXPECT_LE(st.Text(4), after);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"12,1,3,0", "12,2,1,2"}));
}

TEST_F(PropertiesTest, CheckDateDeleteKeepsTheLinesOfTheRange) {
  const std::vector<std::string> all = {"2024-05-10 23:59:59", "2024-05-11 00:00:00",
                                        "2024-05-12 15:30:00", "2024-05-12 23:59:59",
                                        "2024-05-13 00:00:00"};
  struct Case {
    const char* from;
    const char* to;
    const char* schema;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"2024/05/11", "2024/05/12", "2010/01/01", {all[1], all[2], all[3]}},
      {"2024/5/11", "2024/5/12", "2010/01/01", {all[1], all[2], all[3]}},
      {"2024/05/11", "", "2010/01/01", {all[1], all[2], all[3], all[4]}},
      {"", "2024/05/12", "2010/01/01", {all[0], all[1], all[2], all[3]}},
      {"", "", "2010/01/01", {}},
      {"abc", "2024/05/12", "2010/01/01", all},
      {"2024/05/11", "2024/02/30", "2010/01/01", all},
      {"2024/05/11", "2024/05/12 x", "2010/01/01", all},
      {"", "", "2007/01/02", all},
      // A month's last day: the cut moves into the next month.
      {"2024/05/11", "2024/04/30", "2010/01/01", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " .. " + c.to + " on " + c.schema);
    db_.ExecScript("DELETE FROM [ログ_チェック日時]");
    for (const std::string& stamp : all) {
      db_.Execute(
          "INSERT INTO [ログ_チェック日時] ([種目ID], [ラウンド], [組], [チェック種類], "
          "[チェック日時])"
          " VALUES (1, 0, 1, 0, ?)",
          stamp);
    }
    SchemaVersion = c.schema;
    Mod5000::CheckDateDelete(db_, c.from, c.to);
    EXPECT_EQ(Stamps(), c.kept);
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(PropertiesTest, CheckDateDeleteWorksOnTheConnectionItIsGiven) {
  SchemaVersion = "2010/01/01";
  test::TempDir other_dir;
  Database rebuilt(other_dir.path() / "rebuilt.qrl", Database::Mode::kCreate);
  schema::CreateTables(rebuilt);
  for (const char* stamp : {"2024-04-01 09:00:00", "2024-05-11 09:00:00"}) {
    const char* sql =
        "INSERT INTO [ログ_チェック日時] ([種目ID], [ラウンド], [組], [チェック種類], "
        "[チェック日時])"
        " VALUES (1, 0, 1, 0, ?)";
    rebuilt.Execute(sql, stamp);
    db_.Execute(sql, stamp);
  }
  Mod5000::CheckDateDelete(rebuilt, "2024/05/11", "2024/05/12");
  EXPECT_EQ(rebuilt.QueryInt("SELECT COUNT(*) FROM [ログ_チェック日時]"), 1);
  EXPECT_EQ(Stamps().size(), 2u);
}

}  // namespace
}  // namespace ryvale
