// Clearing entries and results of rounds of a list of events.

#include "programme/entry_clear.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ryvale::test
