#include "setup/event_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/update_counters.h"
#include "explorer/explorer_tree.h"
#include "setup/event_fixture.h"

namespace ryvale {
namespace {

using setup::EventClass;
using setup::EventForm;
using setup::SaveStatus;
using setup::Shmk_Update;
using test::EventCompetition;

constexpr const char* kSchema = schema::kCurrentSchemaDate;

class EventSave : public EventCompetition {
 protected:
  SaveStatus Edit(int32_t id, EventForm& form, const setup::EventRowLock* lock = nullptr,
                  const setup::RowsWithData* agreed = nullptr) {
    return Shmk_Update(db_, id, form, kSchema, lock, agreed).status;
  }
  void Fill(int32_t id, int round, int heat, int lane) {
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 7, [競技者名] = '山田'"
        " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] = ?",
        id, round, heat, lane);
  }
  std::vector<int> Heats(const char* table, int32_t id, int round) {
    Statement st = db_.Prepare(std::string("SELECT DISTINCT [組] FROM [") + table +
                               "] WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY 1");
    st.BindAll(id, round);
    std::vector<int> out;
    while (st.Step()) out.push_back(st.Int(0));
    return out;
  }
};

TEST_F(EventSave, NewEventsTakeTheNextDisplayOrderAndAFreshId) {
  const int32_t a = Add(TrackForm("一般男子", "100m", 1, 8));
  const int32_t b = Add(TrackForm("一般男子", "200m", 1, 8));
  EXPECT_EQ(EventInt(a, "表示順"), 1);
  EXPECT_EQ(EventInt(b, "表示順"), 2);
  // The engine never hands out an ID again, whatever the display orders say.
  db_.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = ?", b);
  db_.Execute("UPDATE [マスタ_実施競技] SET [表示順] = 40 WHERE [ID] = ?", a);
  const int32_t c = Add(TrackForm("一般男子", "400m", 1, 8));
  EXPECT_EQ(c, b + 1);
  EXPECT_EQ(EventInt(c, "表示順"), 41);
  EXPECT_EQ(Counter(c, "エントリー更新回数0"), 0);
  EXPECT_EQ(Counter(c, "記録更新回数2"), 0);
  EXPECT_EQ(Count("マスタ_エントリー", c), 8);
}

TEST_F(EventSave, WritesEveryColumnOfTheRow) {
  db_.Execute(
      "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (6, '高校', 1)");
  EventForm f = TrackForm("高校男子", "110mH", 2, 8);
  f.cboKikaku = "1.067m/9.14m";
  f.cboCmpt = 6;
  f.fraFormat = setup::kFormatMinutes;
  f.fraWind = false;
  f.txtKosho = {"予選", "準\r\n決勝", ""};
  f.txtLanes = {"8", " 9", "7.5"};
  f.txtKumi = {"2", "1", "abc"};
  f.txtChaku = {"2", ""};
  f.txtPlus = {"4", "1"};
  f.chkHand = {false, true, false};
  f.cboDate = {"05/10", "", "05/11"};
  f.txtTimeStat = {"09:30", "", ""};
  f.txtTimeMeet = {"", "", "14:00"};
  f.chkBS = {true, false, true};
  f.txtBanhen = "高校男子";
  f.txtOver = "6";
  const int32_t id = Add(f);

  EXPECT_EQ(EventText(id, "部門名"), "高校男子");
  EXPECT_EQ(EventText(id, "規格"), "1.067m/9.14m");
  EXPECT_EQ(EventInt(id, "種目種類"), 0);
  EXPECT_EQ(EventInt(id, "タイム表示"), 1);
  EXPECT_EQ(EventInt(id, "風計測"), 0);
  EXPECT_EQ(EventInt(id, "使用マスタID"), 6);
  EXPECT_EQ(EventInt(id, "県出場人数"), 6);
  EXPECT_EQ(EventText(id, "番編対象部門"), "高校男子");
  EXPECT_EQ(EventText(id, "ラウンド呼称1"), "準決勝");
  EXPECT_EQ(EventText(id, "ラウンド呼称2"), std::nullopt);
  EXPECT_EQ(EventInt(id, "レーン数1"), 9);
  EXPECT_EQ(EventInt(id, "レーン数2"), 8);  // 7.5 rounds to even
  EXPECT_EQ(EventInt(id, "組数2"), 0);
  EXPECT_EQ(EventText(id, "日付1"), std::nullopt);
  EXPECT_EQ(EventText(id, "日付2"), "05/11");
  EXPECT_EQ(EventInt(id, "計測単位1"), 1);
  EXPECT_EQ(EventText(id, "開始時刻0"), "09:30");
  EXPECT_EQ(EventText(id, "招集時刻0"), std::nullopt);
  EXPECT_EQ(EventText(id, "招集時刻2"), "14:00");
  EXPECT_EQ(EventInt(id, "バック2"), 1);
  EXPECT_EQ(EventInt(id, "通過着0"), 2);
  EXPECT_EQ(EventInt(id, "通過着1"), 0);
  EXPECT_EQ(EventInt(id, "通過プラス1"), 1);
  EXPECT_EQ(Heats("マスタ_トラック風", id, 1), std::vector<int>{1});
}

TEST_F(EventSave, EmptyOrZeroQuotaAndEmptyTextsAreNull) {
  for (const char* over : {"", "0", "x"}) {
    EventForm f = TrackForm("一般男子", over[0] ? over : "empty", 1, 8);
    f.txtOver = over;
    const int32_t id = Add(f);
    EXPECT_EQ(EventInt(id, "県出場人数"), std::nullopt) << "txtOver \"" << over << "\"";
    EXPECT_EQ(EventText(id, "規格"), std::nullopt);
    EXPECT_EQ(EventText(id, "番編対象部門"), std::nullopt);
    EXPECT_EQ(EventInt(id, "使用マスタID"), 0);
  }
}

TEST_F(EventSave, EachClassIsStoredAsItsPair) {
  struct Case {
    EventClass cls;
    int format;
    int kind, display;
  };
  const Case cases[] = {
      {EventClass::TrackIndividual, 1, 0, 1},
      {EventClass::Relay, 0, 1, 0},
      {EventClass::Field, 0, 2, 0},
      {EventClass::CombinedPoints, 0, 2, 2},
      {EventClass::Road, 0, 0, 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    EventForm f = TrackForm("一般男子", ("E" + std::to_string(++n)).c_str(), 2, 8);
    f.fraTorF = c.cls;
    f.fraFormat = c.format;
    const int32_t id = Add(f);
    EXPECT_EQ(EventInt(id, "種目種類"), c.kind) << n;
    EXPECT_EQ(EventInt(id, "タイム表示"), c.display) << n;
  }
}

TEST_F(EventSave, TrimmingHeatsCutsTheirRowsAndStatusDigit) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 3, 8));
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '213' WHERE [種目ID] = ?", id);
  Fill(id, 0, 3, 4);
  EventForm f = TrackForm("一般男子", "100m", 2, 8);
  ASSERT_EQ(Edit(id, f), SaveStatus::kSaved);
  EXPECT_EQ(Heats("マスタ_エントリー", id, 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(Heats("マスタ_トラック記録", id, 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(Heats("マスタ_トラック風", id, 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(Status(id, 0), "21");
}

TEST_F(EventSave, GrowingHeatsPadsTheStatusAndAddsEmptySlots) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 2, 8));
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '20' WHERE [種目ID] = ?", id);
  Fill(id, 0, 1, 1);
  EventForm f = TrackForm("一般男子", "100m", 4, 8);
  ASSERT_EQ(Edit(id, f), SaveStatus::kSaved);
  EXPECT_EQ(Status(id, 0), "2000");
  EXPECT_EQ(Count("マスタ_エントリー", id), 32);
  EXPECT_EQ(Count("マスタ_エントリー", id, "[ナンバー] = 7"), 1);
  EXPECT_EQ(Count("マスタ_トラック記録", id, "[組] = 4 AND [画面表示順] = [着順]"), 8);
  EXPECT_EQ(Heats("マスタ_トラック風", id, 0), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(EventSave, FewerLanesAndNoHeats) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 2, 9));
  EventForm f = TrackForm("一般男子", "100m", 2, 8);
  ASSERT_EQ(Edit(id, f), SaveStatus::kSaved);
  EXPECT_EQ(Count("マスタ_エントリー", id, "[レーン] = 9"), 0);
  EXPECT_EQ(Count("マスタ_トラック記録", id, "[画面表示順] = 9"), 0);
  EXPECT_EQ(Count("マスタ_エントリー", id), 16);

  f.txtKumi[0] = "0";
  ASSERT_EQ(Edit(id, f), SaveStatus::kSaved);
  EXPECT_EQ(Count("マスタ_エントリー", id), 0);
  EXPECT_EQ(Count("マスタ_トラック記録", id), 0);
  EXPECT_EQ(Count("マスタ_トラック風", id), 0);
  EXPECT_EQ(Status(id, 0), std::nullopt);
  EXPECT_EQ(EventInt(id, "組数0"), 0);
}

TEST_F(EventSave, ClassChangesMoveTheRowsBetweenKinds) {
  const int32_t id = Add(TrackForm("一般男子", "混合", 1, 8));
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー])"
      " VALUES (?, 9, 1, 1, 12)",
      id);
  EventForm f = TrackForm("一般男子", "混合", 1, 8);

  f.fraTorF = EventClass::Relay;
  ASSERT_EQ(Edit(id, f), SaveStatus::kSaved);
  EXPECT_EQ(Count("マスタ_エントリー", id), 0) << "round 9 included";
  EXPECT_EQ(Count("マスタ_Rエントリー", id), 8);
  EXPECT_EQ(Count("マスタ_トラック記録", id), 8);

  f.fraTorF = EventClass::Field;
  db_.Execute("INSERT INTO [マスタ_フィールド] ([種目ID], [試技順]) VALUES (?, 1)", id);
  ASSERT_EQ(Edit(id, f), SaveStatus::kSaved);
  EXPECT_EQ(Count("マスタ_Rエントリー", id), 0);
  EXPECT_EQ(Count("マスタ_トラック風", id), 0);
  EXPECT_EQ(Status(id, 0), std::nullopt);
  EXPECT_EQ(Count("マスタ_フィールド", id), 1);
  EXPECT_EQ(EventInt(id, "組数0"), 0);

  f.fraTorF = EventClass::TrackIndividual;
  ASSERT_EQ(Edit(id, f), SaveStatus::kSaved);
  EXPECT_EQ(Count("マスタ_フィールド", id), 0);
  EXPECT_EQ(Count("マスタ_エントリー", id), 8);
  EXPECT_EQ(Status(id, 0), "0");
}

TEST_F(EventSave, RoadFinalHasOneHeatOfItsRunners) {
  EventForm f = TrackForm("一般男子", "マラソン", 0, 8);
  f.fraTorF = EventClass::Road;
  f.txtLanes[2] = "899";
  f.txtKumi[2] = "5";
  const setup::SaveResult saved = Shmk_Update(db_, 0, f, kSchema, nullptr);
  ASSERT_EQ(saved.status, SaveStatus::kSaved);
  const int32_t id = saved.event_id;
  EXPECT_EQ(f.txtKumi[2], "1") << "the dialog's heat box shows what was stored";
  EXPECT_EQ(EventInt(id, "組数2"), 1);
  EXPECT_EQ(EventInt(id, "レーン数2"), 899);
  EXPECT_EQ(Count("マスタ_エントリー", id, "[ラウンド] = 2"), 899);
  EXPECT_EQ(Count("マスタ_エントリー", id, "[ラウンド] = 2 AND [組] <> 1"), 0);
}

TEST_F(EventSave, CombinedPointsStoresNoHeats) {
  EventForm f = TrackForm("一般男子", "十種競技", 3, 8);
  f.fraTorF = EventClass::CombinedPoints;
  f.txtKumi = {"3", "2", "1"};
  const int32_t id = Add(f);
  for (const char* c : {"組数0", "組数1", "組数2"}) EXPECT_EQ(EventInt(id, c), 0) << c;
  EXPECT_EQ(Count("マスタ_エントリー", id), 0);
  EXPECT_EQ(Count("マスタ_トラック記録", id), 0);
}

TEST_F(EventSave, AnUnchangedEditRaisesEveryCounterAndKeepsTheSlots) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 2, 8));
  Fill(id, 0, 2, 3);
  db_.Execute("UPDATE [マスタ_実施競技_更新回数] SET [記録更新回数1] = 5 WHERE [ID] = ?", id);
  const int64_t ids_before = *db_.QueryInt("SELECT SUM([ID]) FROM [マスタ_エントリー]");
  EventForm f = TrackForm("一般男子", "100m", 2, 8);
  ASSERT_EQ(Edit(id, f), SaveStatus::kSaved);
  EXPECT_EQ(*db_.QueryInt("SELECT SUM([ID]) FROM [マスタ_エントリー]"), ids_before);
  for (const char* c : {"エントリー更新回数0", "エントリー更新回数1", "エントリー更新回数2",
                        "エントリー更新回数9", "記録更新回数0", "記録更新回数2"}) {
    EXPECT_EQ(Counter(id, c), 1) << c;
  }
  EXPECT_EQ(Counter(id, "記録更新回数1"), 6);
  EXPECT_EQ(Counter(id, "競技者マスタ更新回数0"), 0);
}

TEST_F(EventSave, AnEventWithoutCounterRowIsStillSaved) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 1, 8));
  db_.Execute("DELETE FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?", id);
  const setup::EventRowLock lock = setup::LockEventRow(db_, id, kSchema);
  EXPECT_TRUE(lock.held);
  EventForm f = TrackForm("一般女子", "100m", 1, 8);
  EXPECT_EQ(Edit(id, f, &lock), SaveStatus::kSaved);
  EXPECT_EQ(EventText(id, "部門名"), "一般女子");
}

TEST_F(EventSave, ADeletedEventIsNotWritten) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 1, 8));
  schema::DeleteEvent(db_, id);
  EventForm f = TrackForm("一般男子", "100m", 2, 8);
  EXPECT_EQ(Edit(id, f), SaveStatus::kDeleted);
  EXPECT_EQ(*db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]"), 0);
  EXPECT_EQ(Count("マスタ_エントリー", id), 0);
}

TEST_F(EventSave, OldSchemaLeavesTimesAndBackStraightAlone) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 1, 8));
  db_.Execute("UPDATE [マスタ_実施競技] SET [開始時刻0] = '10:00', [バック0] = 1 WHERE [ID] = ?",
              id);
  EventForm f = TrackForm("一般男子", "100m", 1, 8);
  f.txtTimeStat[0] = "11:00";
  ASSERT_EQ(Shmk_Update(db_, id, f, "2006/01/26", nullptr).status, SaveStatus::kSaved);
  EXPECT_EQ(EventText(id, "開始時刻0"), "10:00");
  EXPECT_EQ(EventInt(id, "バック0"), 1);
}

// ---- several users ------------------------------------------------------------------------------

TEST_F(EventSave, AnEditIsRefusedWhenAnotherUserChangedTheEventMeanwhile) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 2, 8));
  const setup::EventRowLock mine = setup::LockEventRow(db_, id, kSchema);
  ASSERT_TRUE(mine.held);

  Database other(path_);
  EventForm theirs = TrackForm("一般男子", "100m", 3, 8);
  ASSERT_EQ(Shmk_Update(other, id, theirs, kSchema, nullptr).status, SaveStatus::kSaved);

  EventForm f = TrackForm("一般女子", "100m", 1, 8);
  EXPECT_EQ(Edit(id, f, &mine), SaveStatus::kChanged);
  EXPECT_EQ(EventText(id, "部門名"), "一般男子");
  EXPECT_EQ(EventInt(id, "組数0"), 3);
  EXPECT_EQ(Count("マスタ_エントリー", id), 24);
  EXPECT_EQ(Counter(id, "エントリー更新回数0"), 1) << "only the other user's save raised it";
}

TEST_F(EventSave, ResultsAndEntriesTypedElsewhereMeanwhileDoNotStopTheSave) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 2, 8));
  const setup::EventRowLock mine = setup::LockEventRow(db_, id, kSchema);

  // Other users' grid edits during the meet: a result of round 0 and an entry of round 0, each
  // through the counter of its own view.
  Database other(path_);
  struct GridEdit {
    int view;
    std::string counter;
    const char* sql;
  };
  const GridEdit edits[] = {
      {4, Mod0130::ResultCounterColumn(0),
       "UPDATE [マスタ_トラック記録] SET [記録] = 1034 WHERE [種目ID] = ? AND [ラウンド] = 0"
       " AND [組] = 1 AND [画面表示順] = 4"},
      {2, Mod0130::EntryCounterColumn(0),
       "UPDATE [マスタ_エントリー] SET [競技者名] = '鈴木' WHERE [種目ID] = ? AND [ラウンド] = 0"
       " AND [組] = 2 AND [レーン] = 3"},
  };
  for (const GridEdit& e : edits) {
    Mod0130::Lock view;
    ASSERT_TRUE(Mod0130::Lock_Set(other, explorer::ViewKey(e.view, id), Mod0130::kEventCounterTable,
                                  e.counter, view));
    ASSERT_EQ(Mod0130::Lock_Check(other, view), Mod0130::kLockSaved);
    other.Execute(e.sql, id);
  }

  // The rename of the event goes through and keeps what the others typed.
  EventForm f = TrackForm("一般男子", "100m決勝", 2, 8);
  EXPECT_EQ(Edit(id, f, &mine), SaveStatus::kSaved);
  EXPECT_EQ(EventText(id, "種目名"), "100m決勝");
  EXPECT_EQ(Count("マスタ_トラック記録", id, "[記録] = 1034"), 1);
  EXPECT_EQ(Count("マスタ_エントリー", id, "[競技者名] = '鈴木'"), 1);
  // The save still tells the other users' views that the event changed.
  EXPECT_EQ(Counter(id, "記録更新回数0"), 2);
  EXPECT_EQ(Counter(id, "エントリー更新回数0"), 2);
  EXPECT_EQ(Counter(id, "エントリー更新回数9"), 1);
}

TEST_F(EventSave, OnlyChangesToWhatTheDialogWritesRefuseTheEdit) {
  struct Case {
    const char* what;
    const char* sql;  // another user's write to the event row
    SaveStatus expected;
  };
  const Case cases[] = {
      {"dates moved by the date shift", "UPDATE [マスタ_実施競技] SET [日付0] = '05/12'",
       SaveStatus::kChanged},
      {"another heat count", "UPDATE [マスタ_実施競技] SET [組数0] = 3", SaveStatus::kChanged},
      {"a new display order", "UPDATE [マスタ_実施競技] SET [表示順] = 9", SaveStatus::kSaved},
      {"the same values written again", "UPDATE [マスタ_実施競技] SET [部門名] = [部門名]",
       SaveStatus::kSaved},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "E" + std::to_string(++n);
    const int32_t id = Add(TrackForm("一般男子", name.c_str(), 2, 8));
    const setup::EventRowLock mine = setup::LockEventRow(db_, id, kSchema);
    Database other(path_);
    other.Execute(std::string(c.sql) + " WHERE [ID] = ?", id);
    EventForm f = TrackForm("一般女子", name.c_str(), 2, 8);
    EXPECT_EQ(Edit(id, f, &mine), c.expected);
    EXPECT_EQ(EventText(id, "部門名"), c.expected == SaveStatus::kSaved ? "一般女子" : "一般男子");
  }
}

TEST_F(EventSave, RowsThatGainedDataSinceTheQuestionAreNotDeletedUnasked) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 3, 8));
  Fill(id, 0, 3, 1);
  EventForm f = TrackForm("一般男子", "100m", 2, 8);
  const setup::RowsWithData agreed = setup::DataLostBySave(db_, id, f);
  ASSERT_EQ(agreed.entries, 1);
  const setup::RowsWithData nothing;

  // Another user types into heat 3 after the question was answered (or, with nothing to lose,
  // not asked).
  Database other(path_);
  other.Execute(
      "UPDATE [マスタ_トラック記録] SET [記録] = 1100 WHERE [種目ID] = ? AND [組] = 3 AND"
      " [画面表示順] = 2",
      id);
  for (const setup::RowsWithData* asked : {&nothing, &agreed}) {
    const setup::SaveResult r = Shmk_Update(db_, id, f, kSchema, nullptr, asked);
    EXPECT_EQ(r.status, SaveStatus::kMoreDataLost);
    EXPECT_EQ(r.lost.entries, 1);
    EXPECT_EQ(r.lost.track_results, 1);
    EXPECT_EQ(EventInt(id, "組数0"), 3);
    EXPECT_EQ(Count("マスタ_トラック記録", id, "[組] = 3"), 8);
    EXPECT_EQ(Counter(id, "記録更新回数0"), 0);
  }

  // Agreed to what is there now, the save deletes it.
  const setup::RowsWithData now = setup::DataLostBySave(db_, id, f);
  EXPECT_EQ(Edit(id, f, nullptr, &now), SaveStatus::kSaved);
  EXPECT_EQ(Count("マスタ_トラック記録", id, "[組] = 3"), 0);
}

TEST_F(EventSave, AnEventDeletedByAnotherUserIsReportedAsDeleted) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 2, 8));
  const setup::EventRowLock mine = setup::LockEventRow(db_, id, kSchema);
  Database other(path_);
  schema::DeleteEvent(other, id);
  EventForm f = TrackForm("一般男子", "100m", 2, 8);
  EXPECT_EQ(Edit(id, f, &mine), SaveStatus::kDeleted);
  EXPECT_EQ(Count("マスタ_エントリー", id), 0);
}

TEST_F(EventSave, TheDuplicateTestAndTheInsertAreOneTransaction) {
  // Another user adds the same event after this user's dialog checked, before it saved.
  Database other(path_);
  EventForm theirs = TrackForm("一般男子", "100m", 1, 8);
  ASSERT_EQ(Shmk_Update(other, 0, theirs, kSchema, nullptr).status, SaveStatus::kSaved);
  EventForm f = TrackForm("一般男子", "100M", 1, 8);
  EXPECT_EQ(Shmk_Update(db_, 0, f, kSchema, nullptr).status, SaveStatus::kDuplicate);
  EXPECT_EQ(*db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]"), 1);
  EXPECT_EQ(*db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技_更新回数]"), 1);
}

TEST_F(EventSave, AFailingSlotStepLeavesNothingBehind) {
  prompter_.ExpectErrorBoxes();
  db_.Execute("ALTER TABLE [マスタ_トラック風] RENAME TO [退避]");
  EventForm f = TrackForm("一般男子", "100m", 2, 8);
  prompter_.error_box_answers = {2};  // leave
  EXPECT_EQ(Shmk_Update(db_, 0, f, kSchema, nullptr).status, SaveStatus::kFailed);
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(*db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]"), 0);
  EXPECT_EQ(*db_.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー]"), 0);
  EXPECT_EQ(*db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技_更新回数]"), 0);
  EXPECT_FALSE(db_.InTransaction());
}

// ---- what a save would delete -------------------------------------------------------------------

TEST_F(EventSave, DataLostCountsOnlyRowsThatHoldData) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 3, 9));
  Fill(id, 0, 3, 1);
  Fill(id, 0, 1, 9);
  Fill(id, 0, 1, 1);  // stays
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [記録] = 1234 WHERE [種目ID] = ? AND [組] = 3 AND"
      " [画面表示順] = 2",
      id);
  db_.Execute("UPDATE [マスタ_トラック風] SET [風] = 12 WHERE [種目ID] = ? AND [組] = 3", id);

  EventForm same = TrackForm("一般男子", "100m", 3, 9);
  EXPECT_FALSE(setup::DataLostBySave(db_, id, same).Any());

  EventForm fewer = TrackForm("一般男子", "100m", 2, 8);
  const setup::RowsWithData lost = setup::DataLostBySave(db_, id, fewer);
  EXPECT_EQ(lost.entries, 2);
  EXPECT_EQ(lost.track_results, 1);
  EXPECT_EQ(lost.winds, 1);

  // A change of kind takes the results of the entries it deletes, in every heat.
  EventForm relay = same;
  relay.fraTorF = EventClass::Relay;
  const setup::RowsWithData to_relay = setup::DataLostBySave(db_, id, relay);
  EXPECT_EQ(to_relay.entries, 3);
  EXPECT_EQ(to_relay.track_results, 1);
  EXPECT_EQ(to_relay.winds, 1);

  EventForm field = same;
  field.fraTorF = EventClass::Field;
  const setup::RowsWithData to_field = setup::DataLostBySave(db_, id, field);
  EXPECT_EQ(to_field.entries, 3);
  EXPECT_EQ(to_field.winds, 1);
  EXPECT_EQ(to_field.track_results, 1);

  EventForm road = same;
  road.fraTorF = EventClass::Road;
  const setup::RowsWithData to_road = setup::DataLostBySave(db_, id, road);
  EXPECT_FALSE(to_road.SlotsLost()) << "the kind of road races is track";
  EXPECT_EQ(to_road.times_rounded, 1) << "whole seconds: 12.34 is 13";
  EXPECT_EQ(to_road.rounded_example, "12.34 → 0:13");
}

TEST_F(EventSave, BoxNumbersReadTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
    int32_t count;
  };
  const Case cases[] = {{"", 0, 0},      {"12", 12, 12}, {" 7", 7, 7},
                        {"3abc", 3, 3},  {"abc", 0, 0},  {"2.5", 2.5, 2},
                        {"3.5", 3.5, 4}, {"-1", -1, -1}, {"899", 899, 899}};
  for (const Case& c : cases) {
    EXPECT_EQ(setup::BoxValue(c.text), c.value) << c.text;
    EXPECT_EQ(setup::BoxCount(c.text), c.count) << c.text;
  }
}

}  // namespace
}  // namespace ryvale
