// Clearing entries and results of rounds of a list of events.

#include "programme/entry_clear.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "programme_fixture.h"

namespace ryvale::test {
namespace {

using Mod4000::EntryRecordClear;

class RecordClearTest : public ProgrammeTest {
 protected:
  void SetUp() override {
    ProgrammeTest::SetUp();
    EventSetup e;
    e.heats1 = 1;
    e.lanes1 = 8;
    for (int i = 0; i < 3; ++i) {
      events_[i] = MakeEvent(e);
      for (int round : {0, 1}) {
        Run(events_[i], round, 1, 3, 100 + i, 1200, 1);
        db_.Execute("UPDATE [マスタ_トラック風] SET [風] = 12 WHERE [種目ID] = ?", events_[i]);
      }
      db_.Execute(
          "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー])"
          " VALUES (?, 9, 1, 1, 555)",
          events_[i]);
    }
    EventSetup relay = e;
    relay.kind = 1;
    relay_ = MakeEvent(relay);
    db_.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = 'A', [ナンバー1] = 1,"
        " [競技者名カナ1] = 'ｱ', [マスタ外1] = 1, [走順1] = 1 WHERE [種目ID] = ? AND [組] = 1 AND "
        "[レーン] = 1",
        relay_);
    EventSetup field;
    field.kind = 2;
    field_ = AddEvent(field);
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [記録], [順位])"
        " VALUES (?, 1, 300, 650, 1)",
        field_);
  }

  int64_t Count(const std::string& sql, int32_t event) {
    return db_.QueryInt(sql, event).value_or(-1);
  }
  int64_t Entrants(int32_t event, int round) {
    return db_
        .QueryInt(
            "SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = ? AND"
            " [ラウンド] = ? AND [ナンバー] IS NOT NULL",
            event, round)
        .value_or(-1);
  }
  int64_t Marks(int32_t event, int round) {
    return db_
        .QueryInt(
            "SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND"
            " [ラウンド] = ? AND [記録] IS NOT NULL",
            event, round)
        .value_or(-1);
  }

  int32_t events_[3] = {};
  int32_t relay_ = 0, field_ = 0;
};

TEST_F(RecordClearTest, NothingWithBothSwitchesOff) {
  const int64_t before = TotalChanges();
  EntryRecordClear(db_, false, false, {events_[0], relay_, field_}, -1);
  EXPECT_EQ(TotalChanges(), before);
}

TEST_F(RecordClearTest, EveryRoundOfTheListedEventsOnly) {
  const int64_t slots =
      Count("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = ?", events_[0]);
  EntryRecordClear(db_, true, false, {events_[0], events_[2], relay_}, -1);
  for (int32_t e : {events_[0], events_[2]}) {
    EXPECT_EQ(Entrants(e, 0) + Entrants(e, 1) + Entrants(e, 9), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = ?", e), slots - 1);
    EXPECT_EQ(Marks(e, 0), 1);  // results untouched
  }
  EXPECT_EQ(Entrants(events_[1], 0) + Entrants(events_[1], 9), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND"
                  " ([チーム名] IS NOT NULL OR [ナンバー1] IS NOT NULL OR [マスタ外1] <> 0"
                  " OR [走順1] IS NOT NULL OR [競技者名カナ1] IS NOT NULL)",
                  relay_),
            0);
}

TEST_F(RecordClearTest, OneRoundKeepsThePoolButDeletesFieldRows) {
  EntryRecordClear(db_, true, false, {events_[0], field_}, 1);
  EXPECT_EQ(Entrants(events_[0], 1), 0);
  EXPECT_EQ(Entrants(events_[0], 0), 1);
  EXPECT_EQ(Entrants(events_[0], 9), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = ?", field_), 0);
}

TEST_F(RecordClearTest, ResultsOfOneRoundAndEveryFieldResult) {
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [着順] = 1, [総合順位] = 4, [次ラウンド進出] = 0"
      " WHERE [種目ID] = ? AND [ラウンド] = 1 AND [画面表示順] = 3",
      events_[0]);
  EntryRecordClear(db_, false, true, {events_[0], field_}, 1);
  EXPECT_EQ(Marks(events_[0], 1), 0);
  EXPECT_EQ(Marks(events_[0], 0), 1);
  Statement st = db_.Prepare(
      "SELECT [着順], [総合順位], [次ラウンド進出], [レーン]"
      " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = 1"
      " AND [画面表示順] = 3");
  st.BindAll(events_[0]);
  ASSERT_TRUE(st.Step());
  EXPECT_EQ(st.Int(0), 3);
  EXPECT_TRUE(st.IsNull(1) && st.IsNull(2) && st.IsNull(3));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = 1"
                  " AND [風] IS NULL",
                  events_[0]),
            1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = 0"
                  " AND [風] = 12",
                  events_[0]),
            1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [記録] IS NULL"
                  " AND [順位] IS NULL AND [ナンバー] = 300",
                  field_),
            1);
  EXPECT_EQ(Entrants(events_[0], 1), 1);  // entries untouched
}

// Files of the 2007 schema have no member readings: the statement must not name them.
TEST_F(RecordClearTest, MemberReadingsOnlyFromThe2008Schema) {
  SchemaVersion = "2007/01/02";
  EntryRecordClear(db_, true, false, {relay_}, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE [種目ID] = ?"
                  " AND [競技者名カナ1] = 'ｱ' AND [チーム名] IS NULL",
                  relay_),
            1);
  SchemaVersion = "2008/01/01";
  EntryRecordClear(db_, true, false, {relay_}, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE [種目ID] = ?"
                  " AND [競技者名カナ1] IS NOT NULL",
                  relay_),
            1);  // round 1 keeps its own
}

TEST_F(RecordClearTest, AnEmptyListClearsNothing) {
  const int64_t before = TotalChanges();
  EntryRecordClear(db_, true, true, {}, -1);
  EXPECT_EQ(TotalChanges(), before);
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// A build writes the slots of the round it fills in the clear's stead: each slot placed holds its
// values and nothing else the clear empties, every other slot (one without a heat too) is emptied,
// whatever number of parameters a statement may take; written again the same, no row is written.
TEST_F(RecordClearTest, PlacedSlotsTakeTheirValuesAndTheOthersAreEmptied) {
  using Mod4000::SlotsPlaced;
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [参考記録] = '欠', [マスタ外] = 1"
      " WHERE [種目ID] = ? AND [ラウンド] = 1",
      events_[0]);
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー])"
      " VALUES (?, 1, NULL, NULL, 777)",
      events_[0]);
  db_.Execute("UPDATE [マスタ_Rエントリー] SET [集計所属名] = 'A校' WHERE [種目ID] = ?", relay_);
  const SlotsPlaced single{false,
                           {"ナンバー", "競技者名", "マスタ外"},
                           {{1, 2, {int64_t{901}, kNull, int64_t{0}}},
                            {1, 5, {int64_t{902}, std::string("乙"), int64_t{1}}},
                            {1, 7, {int64_t{903}, std::string("丙"), int64_t{0}}}}};
  const SlotsPlaced relay{
      true, {"チーム名", "ナンバー1"}, {{1, 2, {std::string("B"), int64_t{5}}}}};
  const auto slots = [&](int32_t event, const char* columns) {
    std::vector<std::string> rows;
    Statement st = db_.Prepare(std::string("SELECT ") + columns + " FROM [" +
                               (event == relay_ ? "マスタ_Rエントリー" : "マスタ_エントリー") +
                               "] WHERE [種目ID] = ? AND [ラウンド] = 1 ORDER BY [組], [レーン]");
    st.BindAll(event);
    while (st.Step()) {
      std::string row;
      for (int c = 0; c < st.ColumnCount(); ++c) row += (c ? "," : "") + st.Text(c);
      rows.push_back(row);
    }
    return rows;
  };
  const char* single_columns =
      "[組], [レーン], [ナンバー], [競技者名], [所属], [参考記録], [マスタ外]";
  const char* relay_columns =
      "[レーン], [チーム名], [ナンバー1], [集計所属名], [走順1], [マスタ外1]";
  // The slot without a heat sorts first.
  const std::vector<std::string> single_built = {",,,,,,0",   "1,1,,,,,0",      "1,2,901,,,,0",
                                                 "1,3,,,,,0", "1,4,,,,,0",      "1,5,902,乙,,,1",
                                                 "1,6,,,,,0", "1,7,903,丙,,,0", "1,8,,,,,0"};
  const std::vector<std::string> relay_built = {"1,,,,,0", "2,B,5,,,0", "3,,,,,0", "4,,,,,0",
                                                "5,,,,,0", "6,,,,,0",   "7,,,,,0", "8,,,,,0"};
  const int most = sqlite3_limit(db_.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
  // As many parameters as SQLite allows; few enough for two slots a statement; too few to name
  // the placed slots beside the clear, which then empties them too before they are written.
  const std::pair<int, bool> limits[] = {{most, true}, {12, true}, {7, false}};
  for (const auto& [limit, rewrites_nothing] : limits) {
    SCOPED_TRACE(limit);
    sqlite3_limit(db_.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, limit);
    for (int pass = 0; pass < 2; ++pass) {
      int64_t written = 0;
      Transaction tx(db_);
      EntryRecordClear(db_, true, true, {events_[0]}, 1, false);
      written -= TotalChanges();
      Mod4000::WritePlacedSlots(db_, events_[0], 1, single);
      written += TotalChanges();
      EntryRecordClear(db_, true, true, {relay_}, 1, true);
      written -= TotalChanges();
      Mod4000::WritePlacedSlots(db_, relay_, 1, relay);
      written += TotalChanges();
      tx.Commit();
      EXPECT_EQ(slots(events_[0], single_columns), single_built);
      EXPECT_EQ(slots(relay_, relay_columns), relay_built);
      if (pass == 1 && rewrites_nothing) {
        EXPECT_EQ(written, 0) << "built again the same";
      }
    }
  }
  sqlite3_limit(db_.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, most);
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

}  // namespace
}  // namespace ryvale::test
