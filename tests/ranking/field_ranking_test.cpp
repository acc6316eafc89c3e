#include "ranking/field_ranking.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ranking/ranking_fixture.h"

namespace ryvale {
namespace {

using std::nullopt;
using Group = std::optional<std::string>;
using Rank = std::optional<int64_t>;

struct FieldRow {
  std::optional<int> mark;
  std::optional<int> typed_place;  // [順位] before the call
  Group group;
  Rank provisional;  // expected [推定順位] after RankField
  Rank official;     // expected [順位] after RankFieldAuto
  std::optional<std::string> status = nullopt;
};

struct FieldCase {
  const char* title;
  const char* schema_date;
  std::optional<std::string> excluded;
  std::vector<FieldRow> rows;
};

class RankingField : public test::RankingTest, public ::testing::WithParamInterface<FieldCase> {
 protected:
  int64_t AddFieldRow(int32_t event, int order, const FieldRow& r) {
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [記録], [順位], [集計部門],"
        " [失格棄権], [推定順位]) VALUES (?, ?, ?, ?, ?, ?, 99)",
        event, order, r.mark, r.typed_place, r.group, r.status);
    return db_.LastInsertId();
  }
  Rank Column(int64_t id, const char* sql) {
    Statement st = db_.Prepare(sql);
    st.BindAll(id);
    EXPECT_TRUE(st.Step());
    return st.OptInt64(0);
  }
};

TEST_P(RankingField, ProvisionalAndOfficialRanks) {
  const FieldCase& c = GetParam();
  SchemaVersion = c.schema_date;
  if (c.excluded) SetProperty("集計除外部門", c.excluded);
  int32_t event = AddEvent({.kind = 2});
  std::vector<int64_t> ids;
  int order = 0;
  for (const FieldRow& r : c.rows) ids.push_back(AddFieldRow(event, ++order, r));

  Mod0110::RankField(db_, event);
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(Column(ids[i], "SELECT [推定順位] FROM [マスタ_フィールド] WHERE [ID] = ?"),
              c.rows[i].provisional)
        << "row " << i;
  }
  Mod0110::RankFieldAuto(db_, event);
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(Column(ids[i], "SELECT [順位] FROM [マスタ_フィールド] WHERE [ID] = ?"),
              c.rows[i].official)
        << "row " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RankingField,
    ::testing::Values(
        FieldCase{"equal marks share a rank, the next takes its position",
                  "2010/01/01",
                  nullopt,
                  {{700, nullopt, nullopt, 1, 1},
                   {680, nullopt, nullopt, 2, 2},
                   {650, nullopt, nullopt, 4, 4},
                   {680, nullopt, nullopt, 2, 2}}},
        // Typed places 3 and 2 separate the two 680s; RankFieldAuto replaces them.
        FieldCase{"typed official places order equal marks",
                  "2010/01/01",
                  nullopt,
                  {{700, nullopt, nullopt, 1, 1},
                   {680, 3, nullopt, 3, 2},
                   {680, 2, nullopt, 2, 2},
                   {650, nullopt, nullopt, 4, 4}}},
        FieldCase{"a typed place comes before an equal mark without one",
                  "2010/01/01",
                  nullopt,
                  {{680, nullopt, nullopt, 2, 1}, {680, 5, nullopt, 1, 1}}},
        // A row with any status keeps its mark and takes neither rank, a place typed before
        // the status included; blanks are no status.
        FieldCase{"a row with a status is not ranked",
                  "2010/01/01",
                  nullopt,
                  {{720, 1, nullopt, nullopt, nullopt, "失格"},
                   {715, nullopt, nullopt, nullopt, nullopt, "棄権"},
                   {712, nullopt, nullopt, nullopt, nullopt, "途棄"},
                   {711, nullopt, nullopt, nullopt, nullopt, "記ﾅｼ"},
                   {710, nullopt, nullopt, nullopt, nullopt, "欠場"},
                   {700, nullopt, nullopt, 1, 1},
                   {690, nullopt, nullopt, 2, 2, " "}}},
        FieldCase{"rows without a mark get no rank",
                  "2010/01/01",
                  nullopt,
                  {{nullopt, 4, nullopt, nullopt, nullopt}, {600, nullopt, nullopt, 1, 1}}},
        FieldCase{"each group from 1; the excluded group unranked; no group on its own",
                  "2010/01/01",
                  "オープン",
                  {{700, nullopt, "A", 1, 1},
                   {710, nullopt, "B", 1, 1},
                   {690, nullopt, "A", 2, 2},
                   {800, nullopt, "オープン", nullopt, nullopt},
                   {650, nullopt, nullopt, 1, 1},
                   {640, nullopt, "B", 2, 2}}},
        FieldCase{
            "an empty group text and Null are one group",
            "2010/01/01",
            nullopt,
            {{650, nullopt, nullopt, 2, 2}, {700, nullopt, "", 1, 1}, {640, nullopt, "", 3, 3}}},
        FieldCase{"an older schema ranks every row in one list, the excluded group too",
                  "2006/01/26",
                  "オープン",
                  {{700, nullopt, "A", 3, 3},
                   {710, nullopt, "B", 2, 2},
                   {800, nullopt, "オープン", 1, 1},
                   {690, nullopt, "A", 4, 4}}}),
    [](const ::testing::TestParamInfo<FieldCase>& info) {
      return test::CaseName(info.param.title);
    });

using RankingFieldRows = test::RankingTest;

// Files of the schema before ranking groups on field rows lack the column altogether.
TEST_F(RankingFieldRows, AnOlderFileWithoutTheGroupColumnRanksInOneList) {
  SchemaVersion = "2006/01/26";
  SetProperty("集計除外部門", "オープン");
  db_.ExecScript("ALTER TABLE [マスタ_フィールド] DROP COLUMN [集計部門]");
  int32_t event = AddEvent({.kind = 2});
  for (int mark : {650, 700, 700}) {
    db_.Execute("INSERT INTO [マスタ_フィールド] ([種目ID], [記録]) VALUES (?, ?)", event, mark);
  }
  Mod0110::RankField(db_, event);
  Statement st = db_.Prepare("SELECT [推定順位] FROM [マスタ_フィールド] ORDER BY [ID]");
  std::vector<Rank> got;
  while (st.Step()) got.push_back(st.OptInt64(0));
  EXPECT_EQ(got, (std::vector<Rank>{3, 1, 1}));
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(RankingFieldRows, ALostMarkLosesItsRankAndASecondCallWritesNothing) {
  int32_t event = AddEvent({.kind = 2});
  for (int mark : {700, 680, 680, 650}) {
    db_.Execute("INSERT INTO [マスタ_フィールド] ([種目ID], [記録]) VALUES (?, ?)", event, mark);
  }
  Mod0110::RankField(db_, event);
  int64_t before = TotalChanges();
  Mod0110::RankField(db_, event);
  EXPECT_EQ(TotalChanges(), before);

  db_.Execute("UPDATE [マスタ_フィールド] SET [記録] = NULL WHERE [記録] = 700");
  Mod0110::RankField(db_, event);
  Statement st = db_.Prepare("SELECT [推定順位] FROM [マスタ_フィールド] ORDER BY [ID]");
  std::vector<Rank> got;
  while (st.Step()) got.push_back(st.OptInt64(0));
  EXPECT_EQ(got, (std::vector<Rank>{nullopt, 1, 1, 3}));
}

TEST_F(RankingFieldRows, OtherEventsAreLeftAlone) {
  int32_t event = AddEvent({.kind = 2});
  int32_t other = AddEvent({.kind = 2});
  db_.Execute("INSERT INTO [マスタ_フィールド] ([種目ID], [記録]) VALUES (?, 500)", event);
  db_.Execute(
      "INSERT INTO [マスタ_フィールド] ([種目ID], [記録], [順位], [推定順位]) VALUES (?, 900, 4, "
      "4)",
      other);
  Mod0110::RankField(db_, event);
  Mod0110::RankFieldAuto(db_, event);
  EXPECT_EQ(
      db_.QueryInt("SELECT [順位] * 10 + [推定順位] FROM [マスタ_フィールド] WHERE [種目ID] = ?",
                   other),
      44);
}

}  // namespace
}  // namespace ryvale
