#include "setup/event_dialog_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/schema.h"
#include "core/template_rows.h"
#include "explorer/explorer_tree.h"
#include "explorer/navigation.h"
#include "setup/event_fixture.h"

namespace ryvale {
namespace {

using setup::EventClass;
using setup::EventControlStates;
using setup::EventDialogModel;
using setup::EventDialogOutcome;
using setup::EventField;
using setup::EventForm;
using Strings = std::vector<std::string>;

constexpr const char* kSchema = schema::kCurrentSchemaDate;

class EventDialog : public test::EventCompetition {
 protected:
  EventDialogModel Load(int32_t id, const char* schema = kSchema) {
    EventDialogModel m(db_, id, schema, kYear);
    EXPECT_TRUE(m.Form_Load());
    return m;
  }
  void StoredEvent(int id, int order, const char* division, const char* name,
                   std::optional<int> kind, std::optional<int> display) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示])"
        " VALUES (?, ?, ?, ?, ?, ?)",
        id, order, division, name, kind, display);
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
  }
};

// ---- lists --------------------------------------------------------------------------------------

TEST(EventDialogLists, MeetDaysRunFromTheFirstDayTowardsTheLast) {
  struct Case {
    const char* first;
    const char* last;
    Strings days;
  };
  const Case cases[] = {
      {"", "", {}},
      {"2008/05/10", "2008/05/12", {"05/10", "05/11", "05/12"}},
      {"2008/05/12", "2008/05/10", {"05/12", "05/11", "05/10"}},
      {"2008/05/01",
       "2008/05/31",
       {"05/01", "05/02", "05/03", "05/04", "05/05", "05/06", "05/07", "05/08", "05/09", "05/10"}},
      {"", "2008/05/12", {"05/12"}},
      {" 2008/05/10 ", "", {"05/10"}},
      {"2008/05/10", "2008/05/10", {"05/10"}},
      {"2008/12/30", "2009/01/02", {"12/30", "12/31", "01/01", "01/02"}},
      {"2008/02/28", "2008/03/01", {"02/28", "02/29", "03/01"}},
      {"未定", "2008/05/12", {"05/12"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setup::MeetDayList(c.first, c.last, std::chrono::year{2008}), c.days)
        << c.first << " .. " << c.last;
  }
}

TEST(EventDialogLists, SpecificationsFollowTheHalfWidthUpperCaseName) {
  struct Case {
    const char* name;
    Strings entries;
  };
  const Case cases[] = {
      {"110mH", {"1.067m/9.14m", "0.991m/9.14m", "0.914m/9.14m", "0.838m/9.14m"}},
      {"１１０ｍＨ", {"1.067m/9.14m", "0.991m/9.14m", "0.914m/9.14m", "0.838m/9.14m"}},
      {"ハンマー投", {"7.260kg", "6.000kg", "5.000kg", "4.000kg", "3.000kg"}},
      {"ﾊﾝﾏｰ投", {"7.260kg", "6.000kg", "5.000kg", "4.000kg", "3.000kg"}},
      {"ボール投", {"1号球"}},
      {"砲丸投", {"7.260kg", "6.000kg", "5.000kg", "4.000kg", "3.000kg", "2.721kg"}},
      {"3000mSC", {"0.914m", "0.762m"}},
      {"100mYH", {"0.762m/8.50m"}},
      {"砲丸投げ", {}},
      {"110mH ", {}},
      {"100m", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(setup::SpecificationList(c.name), c.entries) << c.name;
}

TEST_F(EventDialog, DivisionsComeOnceReferenceFirstThenByFirstEvent) {
  StoredEvent(1, 4, "招待", "100m", 0, 0);
  StoredEvent(2, 1, "オープン", "100m", 0, 0);
  StoredEvent(3, 0, "一般女子", "100m", 0, 0);
  StoredEvent(4, 2, "招待", "200m", 0, 0);
  db_.Execute("INSERT INTO [マスタ_実施競技] ([ID], [表示順]) VALUES (5, 3)");
  Strings expected(std::begin(schema::kDivisionNames), std::end(schema::kDivisionNames));
  expected.push_back("オープン");
  expected.push_back("招待");
  EXPECT_EQ(setup::DivisionList(db_), expected);

  db_.Execute("DELETE FROM [マスタ_部門]");
  EXPECT_EQ(setup::DivisionList(db_), (Strings{"一般女子", "オープン", "招待"}));
}

TEST_F(EventDialog, OtherListsComeFromTheTemplateAndTheMasters) {
  const Strings names = setup::EventNameList(db_);
  ASSERT_EQ(names.size(), std::size(schema::kEventNames));
  EXPECT_EQ(names.front(), "100m");
  EXPECT_EQ(names.back(), "四種競技");

  EXPECT_EQ(setup::CompetitorMasterList(db_),
            (std::vector<setup::MasterChoice>{{"(使用しない)", 0}}));
  db_.Execute(
      "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (4, '中学', 2)");
  db_.Execute(
      "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (9, '高校', 1)");
  EXPECT_EQ(setup::CompetitorMasterList(db_),
            (std::vector<setup::MasterChoice>{{"(使用しない)", 0}, {"高校", 9}, {"中学", 4}}));

  Property("期日1", " 2008/05/10");
  Property("期日2", "2008/05/11 ");
  EXPECT_EQ(setup::DateList(db_, kYear), (Strings{"05/10", "05/11"}));
}

// ---- enabling -----------------------------------------------------------------------------------

TEST(EventDialogRules, ClassAndSchemaDecideWhatCanBeEdited) {
  auto states = [](bool wind, bool format, bool track_rows, bool lanes2, bool times) {
    EventControlStates s;
    s.wind = wind;
    s.format = format;
    s.hand = track_rows;
    s.back_straight = track_rows && times;
    s.rounds = {track_rows, track_rows};
    s.times = {track_rows && times, track_rows && times, times};
    s.lanes2 = lanes2;
    s.heats2 = track_rows;
    s.banhen = track_rows;
    return s;
  };
  struct Case {
    EventClass cls;
    const char* schema;
    EventControlStates expected;
  };
  EventControlStates old_road = states(true, true, true, true, false);
  old_road.road_option = false;
  old_road.lanes2_chars = 2;
  old_road.lanes2_max = 99;
  EventControlStates old_field = states(true, false, false, false, false);
  old_field.road_option = false;
  old_field.lanes2_chars = 2;
  old_field.lanes2_max = 99;
  EventControlStates pre_road = states(true, true, true, true, true);
  pre_road.road_option = false;
  pre_road.lanes2_chars = 2;
  pre_road.lanes2_max = 99;
  const Case cases[] = {
      {EventClass::TrackIndividual, kSchema, states(true, true, true, true, true)},
      {EventClass::Relay, kSchema, states(false, true, true, true, true)},
      {EventClass::Field, kSchema, states(true, false, false, false, true)},
      {EventClass::CombinedPoints, kSchema, states(true, false, false, false, true)},
      {EventClass::Road, kSchema, states(false, false, false, true, true)},
      {EventClass::TrackIndividual, "2006/01/26", old_road},
      {EventClass::Field, "", old_field},
      {EventClass::TrackIndividual, "2009/01/01", pre_road},
      {EventClass::TrackIndividual, "2007/01/02", pre_road},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setup::ClassControlStates(c.cls, c.schema), c.expected)
        << "class " << static_cast<int>(c.cls) << " schema \"" << c.schema << "\"";
  }
}

TEST_F(EventDialog, AClassForcesItsWindAndFormatAndLaterClassesKeepThem) {
  EventDialogModel m = Load(0);
  m.optFormat_Click(setup::kFormatMinutes);
  m.optTorF_Click(EventClass::Relay);
  EXPECT_FALSE(m.form().fraWind);
  EXPECT_EQ(m.form().fraFormat, setup::kFormatMinutes);
  m.optTorF_Click(EventClass::TrackIndividual);
  EXPECT_FALSE(m.form().fraWind) << "しない stays selected";
  EXPECT_TRUE(m.ControlStates().wind);
  m.optTorF_Click(EventClass::Field);
  EXPECT_EQ(m.form().fraFormat, setup::kFormatSeconds);
  m.form().txtKumi[0] = "3";
  m.form().chkHand[2] = true;
  m.optTorF_Click(EventClass::Road);
  EXPECT_EQ(m.form().txtKumi[0], "3") << "disabling keeps values";
  EXPECT_FALSE(m.form().chkHand[2]) << "a road race takes no hand timing";
  EXPECT_EQ(m.form().fraTorF, EventClass::Road);
}

// ---- the stored class ---------------------------------------------------------------------------

TEST(EventDialogRules, StoredPairsReadBackAsTheirClass) {
  using setup::ClassChoice;
  struct Case {
    std::optional<int64_t> kind, display;
    ClassChoice shown;
  };
  const Case cases[] = {
      {2, 2, {EventClass::CombinedPoints, 0}},
      {0, 3, {EventClass::Road, 0}},
      {0, 1, {EventClass::TrackIndividual, 1}},
      {1, 0, {EventClass::Relay, 0}},
      {2, 1, {EventClass::Field, 1}},
      {3, 0, {EventClass::CombinedPoints, 0}},
      {{}, {}, {EventClass::TrackIndividual, 0}},
      {7, 1, {EventClass::TrackIndividual, 1}},
      {1, {}, {EventClass::Relay, 0}},
      {1, 3, {EventClass::Road, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setup::DecodeStoredClass(c.kind, c.display), c.shown)
        << c.kind.value_or(-1) << "," << c.display.value_or(-1);
  }
  // Every pair the save writes reads back as the class and format it came from.
  for (int cls = 0; cls < setup::kEventClassCount; ++cls) {
    for (int format : {0, 1}) {
      const EventClass c = static_cast<EventClass>(cls);
      if ((c == EventClass::CombinedPoints || c == EventClass::Road) && format == 1) continue;
      const setup::StoredClass stored = setup::StoreClass(c, format);
      EXPECT_EQ(setup::DecodeStoredClass(stored.kind, stored.time_display),
                (ClassChoice{c, format}));
    }
  }
}

// ---- fill ---------------------------------------------------------------------------------------

TEST_F(EventDialog, ANewEventShowsTheDefaults) {
  Property("第1ラウンド呼称", "予選");
  Property("第3ラウンド呼称", "決勝");
  EventDialogModel m = Load(0);
  const EventForm& f = m.form();
  EXPECT_EQ(f.cboBumon, "");
  EXPECT_EQ(f.fraTorF, EventClass::TrackIndividual);
  EXPECT_TRUE(f.fraWind);
  EXPECT_EQ(f.fraFormat, setup::kFormatSeconds);
  EXPECT_EQ(f.cboCmpt, 0);
  EXPECT_EQ(f.txtKosho, (std::array<std::string, 3>{"予選", "", "決勝"}));
  EXPECT_EQ(f.txtLanes, (std::array<std::string, 3>{"8", "8", "8"}));
  EXPECT_EQ(f.txtKumi, (std::array<std::string, 3>{"", "", ""}));
  EXPECT_EQ(f.txtOver, "");
  EXPECT_FALSE(f.chkHand[0] || f.chkBS[2]);
  EXPECT_EQ(m.cboBumonItems().size(), std::size(schema::kDivisionNames));
}

TEST_F(EventDialog, AStoredEventIsShownAsStored) {
  db_.Execute(
      "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (4, '中学', 1)");
  StoredEvent(12, 1, "中学男子", "ハンマー投", 2, 1);
  db_.Execute(
      "UPDATE [マスタ_実施競技] SET [規格] = '5.000kg', [風計測] = 1, [使用マスタID] = 4,"
      " [県出場人数] = 6, [番編対象部門] = '中学', [ラウンド呼称2] = '決勝', [レーン数0] = 9,"
      " [組数1] = 3, [日付2] = '5/3', [計測単位1] = 1, [通過着0] = 2, [通過プラス1] = 4,"
      " [開始時刻2] = '10:30', [招集時刻2] = '10:00', [バック0] = 1 WHERE [ID] = 12");
  EventDialogModel m = Load(12);
  const EventForm& f = m.form();
  EXPECT_EQ(f.cboShumoku, "ハンマー投");
  EXPECT_EQ(f.cboKikaku, "5.000kg");
  EXPECT_EQ(m.cboKikakuItems().size(), 5u);
  EXPECT_EQ(f.fraTorF, EventClass::Field);
  EXPECT_EQ(f.fraFormat, setup::kFormatMinutes) << "as stored, in the disabled frame";
  EXPECT_TRUE(f.fraWind);
  EXPECT_EQ(f.cboCmpt, 4);
  EXPECT_EQ(f.txtOver, "6");
  EXPECT_EQ(f.txtBanhen, "中学");
  EXPECT_EQ(f.txtKosho[2], "決勝");
  EXPECT_EQ(f.txtLanes[0], "9");
  EXPECT_EQ(f.txtLanes[1], "");
  EXPECT_EQ(f.txtKumi[1], "3");
  EXPECT_EQ(f.cboDate[2], "5/3") << "not reformatted by the fill";
  EXPECT_TRUE(f.chkHand[1]);
  EXPECT_EQ(f.txtChaku[0], "2");
  EXPECT_EQ(f.txtPlus[1], "4");
  EXPECT_EQ(f.txtTimeStat[2], "10:30");
  EXPECT_EQ(f.txtTimeMeet[2], "10:00");
  EXPECT_TRUE(f.chkBS[0]);

  EventDialogModel old = Load(12, "2006/01/26");
  EXPECT_EQ(old.form().txtTimeStat[2], "");
  EXPECT_FALSE(old.form().chkBS[0]);

  db_.Execute("DELETE FROM [マスタ_競技者M名称]");
  EXPECT_EQ(Load(12).form().cboCmpt, 0) << "a deleted master shows as (使用しない)";
}

TEST_F(EventDialog, AnEventGoneBeforeTheDialogOpensIsReported) {
  EventDialogModel m(db_, 77, kSchema, kYear);
  EXPECT_FALSE(m.Form_Load());
  EXPECT_EQ(m.Result().outcome, EventDialogOutcome::kDeletedByOther);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, setup::kEventMsgDeleted);
}

TEST_F(EventDialog, PickingAnEventNameAppliesItsPresets) {
  db_.Execute(
      "INSERT INTO [マスタ_種目] ([種目名称], [種目種類], [タイム表示], [風計測])"
      " VALUES ('風リレー', 1, 1, 1), ('謎', 9, 7, NULL)");
  EventDialogModel m = Load(0);
  m.form().cboKikaku = "typed";
  m.form().cboShumoku = "ハンマー投";
  m.cboShumoku_Click();
  EXPECT_EQ(m.form().fraTorF, EventClass::Field);
  EXPECT_FALSE(m.form().fraWind);
  EXPECT_EQ(m.form().cboKikaku, "");
  EXPECT_EQ(m.cboKikakuItems().front(), "7.260kg");

  m.form().cboShumoku = "風リレー";
  m.cboShumoku_Click();
  EXPECT_EQ(m.form().fraTorF, EventClass::Relay);
  EXPECT_TRUE(m.form().fraWind) << "the row wins over the class rule";
  EXPECT_EQ(m.form().fraFormat, setup::kFormatMinutes);
  EXPECT_TRUE(m.cboKikakuItems().empty());

  m.form().cboShumoku = "謎";
  m.cboShumoku_Click();
  EXPECT_EQ(m.form().fraTorF, EventClass::Relay) << "no class code: unchanged";
  EXPECT_FALSE(m.form().fraWind);
  EXPECT_EQ(m.form().fraFormat, setup::kFormatMinutes);

  m.form().cboShumoku = "100M";
  m.cboShumoku_Click();
  EXPECT_EQ(m.form().fraTorF, EventClass::TrackIndividual) << "names compare without case";
  EXPECT_TRUE(m.form().fraWind);
}

TEST_F(EventDialog, TypedDatesAndTimesAreNormalisedOnLeavingTheBox) {
  struct Case {
    const char* typed;
    const char* date;
    const char* time;
  };
  const Case cases[] = {{"512", "05/12", "05:12"},
                        {"5/12", "05/12", "05:12"},
                        {"０５１２", "05/12", "05:12"},
                        {"1231", "12/31", "12:31"},
                        {"930", "09/30", "09:30"},
                        {"abc", "", ""},
                        {"2460", "", ""},
                        {"", "", ""}};
  EventDialogModel m = Load(0);
  for (const Case& c : cases) {
    m.form().cboDate[1] = c.typed;
    m.form().txtTimeStat[2] = c.typed;
    m.form().txtTimeMeet[0] = c.typed;
    m.cboDate_LostFocus(1);
    m.txtTimeStat_LostFocus(2);
    m.txtTimeMeet_LostFocus(0);
    EXPECT_EQ(m.form().cboDate[1], c.date) << c.typed;
    EXPECT_EQ(m.form().txtTimeStat[2], c.time) << c.typed;
    EXPECT_EQ(m.form().txtTimeMeet[0], c.time) << c.typed;
  }
}

// ---- checks -------------------------------------------------------------------------------------

TEST_F(EventDialog, ChecksRunInOrderAndStopAtTheFirst) {
  StoredEvent(5, 1, "一般男子", "100m", 0, 0);
  struct Case {
    const char* name;
    int32_t sel_id;
    const char* division;
    const char* event;
    EventClass cls;
    const char* lanes2;
    std::optional<setup::CheckFailure> failure;
  };
  using F = setup::CheckFailure;
  const F division{setup::kEventMsgNoDivision, EventField::cboBumon};
  const F name{setup::kEventMsgNoName, EventField::cboShumoku};
  const F duplicate{setup::kEventMsgDuplicate, EventField::cboBumon};
  const F runners{setup::kEventMsgRunners, EventField::txtLanes2};
  const F lanes{setup::kEventMsgLanes, EventField::txtLanes2};
  const Case cases[] = {
      {"empty division first", 0, "", "", EventClass::TrackIndividual, "100", division},
      {"blank division passes", 0, " ", "", EventClass::TrackIndividual, "8", name},
      {"blank name passes", 0, "一般女子", "　", EventClass::TrackIndividual, "8", std::nullopt},
      {"duplicate", 0, "一般男子", "100m", EventClass::TrackIndividual, "8", duplicate},
      {"duplicate without case", 0, "一般男子", "100M", EventClass::TrackIndividual, "8",
       duplicate},
      {"duplicate before lanes", 0, "一般男子", "100m", EventClass::Road, "900", duplicate},
      {"edit onto another event", 9, "一般男子", "100m", EventClass::TrackIndividual, "8",
       std::nullopt},
      {"road 899", 0, "一般男子", "マラソン", EventClass::Road, "899", std::nullopt},
      {"road 900", 0, "一般男子", "マラソン", EventClass::Road, "900", runners},
      {"track 99", 0, "一般男子", "200m", EventClass::TrackIndividual, "99", std::nullopt},
      {"relay 100", 0, "一般男子", "200m", EventClass::Relay, "100", lanes},
      {"field box disabled", 0, "一般男子", "走高跳", EventClass::Field, "100", std::nullopt},
      {"letters count 0", 0, "一般男子", "200m", EventClass::Road, "abc", std::nullopt},
  };
  for (const Case& c : cases) {
    EventForm f;
    f.cboBumon = c.division;
    f.cboShumoku = c.event;
    f.fraTorF = c.cls;
    f.txtLanes[2] = c.lanes2;
    EXPECT_EQ(setup::CheckEvent(db_, c.sel_id, f, kSchema), c.failure) << c.name;
  }
}

TEST_F(EventDialog, OkShowsTheFailedCheckAndKeepsTheDialog) {
  EventDialogModel m = Load(0);
  m.form().cboBumon = "一般男子";
  m.form().cboShumoku = "100m";
  m.form().txtLanes[2] = "100";
  m.form().cboDate[0] = "512";
  const EventDialogModel::OkOutcome ok = m.cmdOK_Click();
  EXPECT_FALSE(ok.close);
  EXPECT_EQ(ok.focus, EventField::txtLanes2);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, setup::kEventMsgLanes);
  EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
  EXPECT_EQ(m.form().cboDate[0], "05/12") << "normalised before the checks";
  EXPECT_EQ(*db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]"), 0);
}

TEST_F(EventDialog, OkSavesANewEventAndNamesItsNode) {
  EventDialogModel m = Load(0);
  m.form().cboBumon = "一般女子";
  m.form().cboShumoku = "走幅跳";
  m.cboShumoku_Click();
  const EventDialogModel::OkOutcome ok = m.cmdOK_Click();
  ASSERT_TRUE(ok.close);
  EXPECT_TRUE(prompter_.messages.empty());
  const setup::EventDialogResult& r = m.Result();
  EXPECT_EQ(r.outcome, EventDialogOutcome::kSaved);
  EXPECT_TRUE(r.new_event);
  EXPECT_EQ(r.event_id, m.mlngNewID());
  EXPECT_EQ(r.new_node_key, explorer::ViewKey(5, m.mlngNewID()));
  EXPECT_EQ(EventInt(r.event_id, "種目種類"), 2);
}

// ---- the mends of OK ----------------------------------------------------------------------------

TEST_F(EventDialog, OkAsksBeforeDeletingEntriesAndNoChangesNothing) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 3, 8));
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [競技者名] = '佐藤' WHERE [種目ID] = ? AND [組] = 3 AND"
      " [レーン] = 5",
      id);
  EventDialogModel m = Load(id);
  m.form().txtKumi[0] = "2";
  prompter_.message_answers = {MsgAnswer::kNo};
  EventDialogModel::OkOutcome ok = m.cmdOK_Click();
  EXPECT_FALSE(ok.close);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "組数、レーン数または種類の変更により、入力済みのエントリーや記録が削除されます。\r"
            "削除される競技者（1人）:\r　3組 5レーン 佐藤\rよろしいですか？");
  EXPECT_EQ(prompter_.messages[0].buttons, MsgButtons::kYesNoDefaultNo);
  EXPECT_EQ(EventInt(id, "組数0"), 3);
  EXPECT_EQ(Count("マスタ_エントリー", id, "[競技者名] = '佐藤'"), 1);
  EXPECT_EQ(Counter(id, "エントリー更新回数0"), 0);
  EXPECT_EQ(m.form().txtKumi[0], "2") << "the input stays";

  prompter_.message_answers = {MsgAnswer::kYes};
  ok = m.cmdOK_Click();
  EXPECT_TRUE(ok.close);
  EXPECT_EQ(EventInt(id, "組数0"), 2);
  EXPECT_EQ(Count("マスタ_エントリー", id, "[競技者名] = '佐藤'"), 0);
}

// While the operator reads the question, another user types into heat 3, which the edit deletes:
// into an empty slot, or a value into the row of an entrant already there. Either way the edit
// asks again, saying that more was typed since.
TEST_F(EventDialog, DataTypedWhileTheQuestionIsOpenIsNotDeletedWithoutAskingAgain) {
  const char* fill =
      "UPDATE [マスタ_エントリー] SET [競技者名] = ? WHERE [種目ID] = ? AND [組] = 3 AND"
      " [レーン] = ?";
  struct Case {
    const char* what;
    std::function<void(Database&, int32_t)> type;
  } cases[] = {
      {"an entrant typed into an empty slot",
       [&](Database& other, int32_t id) { other.Execute(fill, "鈴木", id, 6); }},
      {"a grade typed for the entrant already there",
       [](Database& other, int32_t id) {
         other.Execute(
             "UPDATE [マスタ_エントリー] SET [学年] = '2' WHERE [種目ID] = ? AND [組] = 3 AND"
             " [レーン] = 5",
             id);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "100m" + std::to_string(++n);
    const int32_t id = Add(TrackForm("一般男子", name.c_str(), 3, 8));
    db_.Execute(fill, "佐藤", id, 5);
    EventDialogModel m = Load(id);
    m.form().txtKumi[0] = "2";

    struct TypingMeanwhile : test::ScriptedPrompter {
      std::function<void()> meanwhile;
      MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                        const std::string& title) override {
        if (meanwhile) std::exchange(meanwhile, nullptr)();
        return ScriptedPrompter::Message(text, buttons, icon, title);
      }
    } prompter;
    Database other(path_);
    prompter.meanwhile = [&] { c.type(other, id); };
    prompter.message_answers = {MsgAnswer::kYes, MsgAnswer::kNo};
    EXPECT_FALSE(m.cmdOK_Click().close);
    // The entrants deleted, named: 佐藤, and 鈴木 where he was typed meanwhile.
    const std::string named =
        n == 1 ? "削除される競技者（2人）:\r　3組 5レーン 佐藤\r　3組 6レーン 鈴木\r"
               : "削除される競技者（1人）:\r　3組 5レーン 佐藤\r";
    ASSERT_EQ(prompter.messages.size(), 2u) << "asked again";
    EXPECT_EQ(prompter.messages[0].text,
              "組数、レーン数または種類の変更により、入力済みのエントリーや記録が削除されます。\r"
              "削除される競技者（1人）:\r　3組 5レーン 佐藤\rよろしいですか？");
    EXPECT_EQ(prompter.messages[1].text,
              "前回の確認の後に、削除されるエントリーや記録へさらに入力されました。\r"
              "組数、レーン数または種類の変更により、それらも削除されます。\r" +
                  named + "よろしいですか？");
    EXPECT_EQ(Count("マスタ_エントリー", id, "[組] = 3 AND [競技者名] IS NOT NULL"),
              n == 1 ? 2 : 1);
    EXPECT_EQ(EventInt(id, "組数0"), 3);

    // A Yes to the question that knew of what was typed deletes it.
    prompter.message_answers = {MsgAnswer::kYes};
    EXPECT_TRUE(m.cmdOK_Click().close);
    ASSERT_EQ(prompter.messages.size(), 3u);
    EXPECT_EQ(prompter.messages[2].text,
              "組数、レーン数または種類の変更により、入力済みのエントリーや記録が削除されます。\r" +
                  named + "よろしいですか？");
    EXPECT_EQ(Count("マスタ_エントリー", id, "[組] = 3"), 0);
    EXPECT_EQ(EventInt(id, "組数0"), 2);
  }
}

TEST_F(EventDialog, OkAsksNothingWhenOnlyEmptySlotsGo) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 3, 8));
  EventDialogModel m = Load(id);
  m.optTorF_Click(EventClass::Field);
  EXPECT_TRUE(m.cmdOK_Click().close);
  EXPECT_TRUE(prompter_.messages.empty());
  EXPECT_EQ(Count("マスタ_エントリー", id), 0);
}

TEST_F(EventDialog, AFailedSaveIsReportedAndTheInputStays) {
  prompter_.ExpectErrorBoxes();
  EventDialogModel m = Load(0);
  m.form().cboBumon = "一般男子";
  m.form().cboShumoku = "100m";
  m.form().txtKumi[0] = "2";
  db_.Execute("ALTER TABLE [マスタ_トラック風] RENAME TO [退避]");
  prompter_.error_box_answers = {2};
  EventDialogModel::OkOutcome ok = m.cmdOK_Click();
  EXPECT_FALSE(ok.close);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, setup::kEventMsgSaveFailed);
  EXPECT_EQ(m.form().cboShumoku, "100m");
  EXPECT_EQ(m.Result().outcome, EventDialogOutcome::kCancelled);
  EXPECT_EQ(*db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]"), 0);

  // Once the trouble has gone, the same input is saved.
  db_.Execute("ALTER TABLE [退避] RENAME TO [マスタ_トラック風]");
  ok = m.cmdOK_Click();
  EXPECT_TRUE(ok.close);
  EXPECT_EQ(m.Result().outcome, EventDialogOutcome::kSaved);
}

TEST_F(EventDialog, AFailedEditCanBeSavedAgainWithoutAFalseConflict) {
  prompter_.ExpectErrorBoxes();
  const int32_t id = Add(TrackForm("一般男子", "100m", 2, 8));
  EventDialogModel m = Load(id);
  m.form().cboBumon = "一般女子";
  db_.Execute("ALTER TABLE [マスタ_トラック風] RENAME TO [退避]");
  prompter_.error_box_answers = {2, 2};
  EXPECT_FALSE(m.cmdOK_Click().close);
  db_.Execute("ALTER TABLE [退避] RENAME TO [マスタ_トラック風]");
  prompter_.messages.clear();
  EXPECT_TRUE(m.cmdOK_Click().close);
  EXPECT_EQ(m.Result().outcome, EventDialogOutcome::kSaved);
  EXPECT_EQ(EventText(id, "部門名"), "一般女子");
}

TEST_F(EventDialog, AnEditOfAnEventAnotherUserChangedIsNotWrittenOver) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 2, 8));
  EventDialogModel m = Load(id);
  m.form().cboKikaku = "mine";

  Database other(path_);
  EventDialogModel theirs(other, id, kSchema, kYear);
  ASSERT_TRUE(theirs.Form_Load());
  theirs.form().cboKikaku = "theirs";
  ASSERT_TRUE(theirs.cmdOK_Click().close);

  const EventDialogModel::OkOutcome ok = m.cmdOK_Click();
  EXPECT_TRUE(ok.close);
  EXPECT_EQ(m.Result().outcome, EventDialogOutcome::kChangedByOther);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, setup::kEventMsgChanged);
  EXPECT_EQ(EventText(id, "規格"), "theirs");
}

TEST_F(EventDialog, AnEditOfAnEventAnotherUserDeletedIsReported) {
  const int32_t id = Add(TrackForm("一般男子", "100m", 2, 8));
  EventDialogModel m = Load(id);
  Database other(path_);
  other.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = ?", id);
  EXPECT_TRUE(m.cmdOK_Click().close);
  EXPECT_EQ(m.Result().outcome, EventDialogOutcome::kDeletedByOther);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, setup::kEventMsgDeleted);
}

// ---- the main window afterwards -----------------------------------------------------------------

class FakeWindow : public explorer::NavigationPort {
 public:
  void SetTitle(const std::string& text) override { title = text; }
  void SetGridHighlightFocusOnly(bool) override {}
  std::string SelectedTabKey() const override { return tab; }
  bool KanaChecked() const override { return kana; }
  void ApplyMenuState(const explorer::MenuState&) override {}
  void ShowEmptyView() override { ++empty_views; }

  std::string title;
  std::string tab;
  bool kana = false;
  int empty_views = 0;
};

class EventDialogMainWindow : public EventDialog {
 protected:
  void SetUp() override {
    EventDialog::SetUp();
    for (int digit : {1, 2, 4, 5, 6}) {
      nav_.views().Register(digit,
                            explorer::ViewDrawer{[this, digit](const explorer::DrawRequest& r) {
                                                   draws_.push_back({digit, r});
                                                 },
                                                 {}});
    }
  }
  struct Draw {
    int digit;
    explorer::DrawRequest request;
  };
  explorer::MemoryTree tree_;
  FakeWindow window_;
  explorer::Navigator nav_{tree_, window_, db_};
  std::vector<Draw> draws_;
};

TEST(EventDialogOpening, TheSettingsCommandsOpenTheEventOfTheView) {
  struct Case {
    const char* key;
    std::optional<int32_t> row_event;
    std::optional<int32_t> opened;
  };
  const Case cases[] = {
      {"C2000015", std::nullopt, 15},
      {"C3000015", 99, 15},
      {"C4000015", std::nullopt, 15},
      {"C5000015", std::nullopt, 15},
      {"C6000001", 42, 42},
      {"C6000003", std::nullopt, {}},
      {"C1000003", 9, {}},
      {"C7000002", std::nullopt, {}},
      {"C8000000", 4, {}},
      {"", 4, {}},
      {"R2", std::nullopt, {}},
      {"C21234567", std::nullopt, 1234567},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setup::EventToEdit(c.key, c.row_event), c.opened) << c.key;
  }
}

TEST_F(EventDialogMainWindow, ANewFieldEventIsShownThroughItsNode) {
  nav_.Redraw_Tree();
  setup::EventDialogResult r;
  r.outcome = EventDialogOutcome::kSaved;
  r.new_event = true;
  StoredEvent(7, 1, "一般女子", "走幅跳", 2, 0);
  r.event_id = 7;
  r.event_class = EventClass::Field;
  r.new_node_key = setup::NewEventNodeKey(EventClass::Field, 7);
  ASSERT_EQ(r.new_node_key, "C5000007");
  setup::ApplyEventDialogResult(nav_, window_, r);
  EXPECT_EQ(tree_.SelectedKey(), "C5000007");
  EXPECT_EQ(nav_.CurrentNodeKey(), "C5000007");
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].digit, 5);
  EXPECT_EQ(draws_[0].request.sort, 0);
  EXPECT_TRUE(nav_.ViewHistory().BakEnabled() == false);
  EXPECT_EQ(window_.title, tree_.Caption("R5") + " : " + tree_.Caption("C5000007"));
}

TEST_F(EventDialogMainWindow, AnEditedEventIsShownUnderItsNewKind) {
  struct Case {
    const char* shown;
    int kind_before;
    EventClass after;
    const char* tab;
    const char* key_after;
    int drawn;
    int sort;
  };
  const Case cases[] = {
      {"C2000003", 0, EventClass::Road, "K1", "C2000003", 2, 0},
      {"C2000003", 0, EventClass::Field, "K1", "C5000003", 5, 0},
      {"C4000003", 1, EventClass::TrackIndividual, "K0", "C4000003", 4, 0},
      {"C4000003", 0, EventClass::CombinedPoints, "K1", "C5000003", 5, 0},
      {"C5000003", 2, EventClass::Field, "F1", "C5000003", 5, 1},
      {"C5000003", 2, EventClass::Relay, "F1", "C2000003", 2, 0},
      {"C6000001", 0, EventClass::Field, "", "C6000001", 6, 0},
  };
  for (const Case& c : cases) {
    schema::DeleteEvent(db_, 3);
    StoredEvent(3, 1, "一般男子", "種目", c.kind_before, 0);
    nav_.Redraw_Tree();
    nav_.treExplorer_NodeClick(c.shown);
    ASSERT_EQ(nav_.CurrentNodeKey(), c.shown);
    const setup::StoredClass after = setup::StoreClass(c.after, 0);
    db_.Execute("UPDATE [マスタ_実施競技] SET [種目種類] = ?, [タイム表示] = ? WHERE [ID] = 3",
                after.kind, after.time_display);
    window_.tab = c.tab;
    draws_.clear();
    const int history_before = nav_.ViewHistory().BakEnabled();

    setup::EventDialogResult r;
    r.outcome = EventDialogOutcome::kSaved;
    r.event_id = 3;
    r.event_class = c.after;
    setup::ApplyEventDialogResult(nav_, window_, r);

    EXPECT_EQ(nav_.CurrentNodeKey(), c.key_after) << c.shown;
    ASSERT_EQ(draws_.size(), 1u) << c.shown;
    EXPECT_EQ(draws_[0].digit, c.drawn) << c.shown;
    EXPECT_EQ(draws_[0].request.sort, c.sort) << c.shown;
    EXPECT_EQ(nav_.ViewHistory().BakEnabled(), history_before) << "no history entry";
    if (c.drawn != 6) {
      EXPECT_EQ(tree_.SelectedKey(), c.key_after) << c.shown;
    }
    const std::string parent = tree_.Parent(c.key_after);
    EXPECT_EQ(window_.title, tree_.Caption(parent) + " : " + tree_.Caption(c.key_after)) << c.shown;
  }
}

TEST_F(EventDialogMainWindow, AfterAnotherUserDeletedTheEventItsViewIsCleared) {
  StoredEvent(3, 1, "一般男子", "100m", 0, 0);
  nav_.Redraw_Tree();
  nav_.treExplorer_NodeClick("C4000003");
  db_.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = 3");
  setup::EventDialogResult r;
  r.outcome = EventDialogOutcome::kDeletedByOther;
  r.event_id = 3;
  setup::ApplyEventDialogResult(nav_, window_, r);
  EXPECT_EQ(nav_.CurrentNodeKey(), "");
  EXPECT_FALSE(tree_.Exists("C4000003"));
  EXPECT_EQ(window_.title, "");
  EXPECT_EQ(window_.empty_views, 1);
}

}  // namespace
}  // namespace ryvale
