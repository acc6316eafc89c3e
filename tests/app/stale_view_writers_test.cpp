// Every procedure that writes the entries or results of a round refuses a view another user drew
// before it: that user's next save finds the round's counter raised, is told and draws again,
// instead of writing over what the procedure wrote.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/race_completion.h"
#include "core/selection_helpers.h"
#include "core/update_counters.h"
#include "devices/frame_parser.h"
#include "devices/photo_finish.h"
#include "devices/photo_finish_dialogs.h"
#include "exchange/csv_import.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "exchange/mark5_fixture.h"
#include "exchange/nans_fixture.h"
#include "exchange/ranking_fixture.h"
#include "exchange/ranking_matching.h"
#include "maintenance/bulk_clear.h"
#include "maintenance/bulk_time_tools.h"
#include "programme/first_draw.h"
#include "programme/heat_building.h"
#include "ranking/field_ranking.h"
#include "setup/date_shift.h"
#include "setup/event_save.h"
#include "setup/meet_record_master.h"
#include "support/jet_writer.h"
#include "views/field_result_view.h"
#include "views/meet_record_view.h"
#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace rc = views::result_col;

// A view of another user: the node it shows and the counter it locks on.
struct View {
  const char* kind;  // "2" entries, "4" track results, "5" field results, "6" time table,
                     // "7" a meet-record master, "8" ground conditions
  int round;         // of the time table: its node (1 home straight, 2 back straight, 3 field)
};

class StaleViewWriters : public ViewsTest {
 protected:
  // The case's 100m of round 0 (and round 1 when asked), in a division of its own so that the
  // imports find it by name; entrants bib 100 * heat + lane, roll-called.
  int32_t Event(const std::string& division, int heats = 1, bool round1 = false) {
    const int32_t id = static_cast<int32_t>(
        db_.QueryInt("SELECT IFNULL(MAX([ID]), 100) + 1 FROM [マスタ_実施競技]").value_or(101));
    AddEvent(heats, 8, 0, id);
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [部門名] = ?, [バック0] = 0, [通過着0] = 4,"
        " [ラウンド呼称1] = '決勝', [組数1] = ?, [レーン数1] = ? WHERE [ID] = ?",
        division, round1 ? 1 : 0, round1 ? 8 : 0, id);
    if (round1) {
      EXPECT_TRUE(Mod0120::Entry_Add0(db_, id, 1, 0, 1, 8));
    }
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 * [組] + [レーン], [競技者名] = '選手' ||"
        " (100 * [組] + [レーン]), [マスタ外] = 1, [参考記録] = '出場'"
        " WHERE [種目ID] = ? AND [ラウンド] = 0",
        id);
    // Only this event's heats wait for the photo-finish device.
    db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = IIF([種目ID] = ?, '0', '1')", id);
    return id;
  }
  // Results of heat 1 of round 0: lanes 1 to 4 placed in lane order.
  void Results(int32_t id) {
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順],"
        " [記録] = 1000 + [画面表示順] WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = 1"
        " AND [画面表示順] <= 4",
        id);
  }
  void Receive(const char* frames) {
    devices::LineFrameParser p;
    p.Feed(frames);
    devices::ReceivedBlock block;
    ASSERT_TRUE(p.TakeBlock(block));
    devices::PhotoFinishLink(db_).ctlSlitVideo1_DataGet(block);
  }
  int32_t EventNamed(const std::string& division) {
    return static_cast<int32_t>(
        db_.QueryInt("SELECT [ID] FROM [マスタ_実施競技] WHERE [部門名] = ? AND [種目名] = '100m'",
                     division)
            .value_or(0));
  }
  // The meet-record master `name` with one 100m record of 10.34 s (its row's [ID] in `record`).
  int32_t RecordMaster(const std::string& name, int64_t* record = nullptr) {
    db_.Execute("INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [計測単位]) VALUES (?, 0)",
                name);
    const auto id = static_cast<int32_t>(db_.LastInsertId());
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
        " VALUES (?, '男子', '100m', 1034)",
        id);
    if (record) *record = db_.LastInsertId();
    return id;
  }
  // The recorded (flag 0) or entries-done (flag 1) mark of the photo-finish menu's dialog, set
  // on the first heat of the event's round.
  void MarkHeat(int flag, int32_t id, int round) {
    devices::HeatMarkSetting dialog(db_, flag);
    dialog.RefreshHeats(EventRoundCode(id, round));
    ASSERT_FALSE(dialog.lines().empty());
    dialog.Mark({0}, true);
  }
  // A field event of the case's own division.
  int32_t FieldEvent(const std::string& division) {
    const int32_t id = Event(division);
    db_.Execute("UPDATE [マスタ_実施競技] SET [種目名] = '走幅跳', [種目種類] = 2 WHERE [ID] = ?",
                id);
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [記録]) VALUES (?, 1, 650),"
        " (?, 2, 610)",
        id, id);
    return id;
  }
  std::string Federation(const std::string& division, const std::string& day = "") {
    const std::vector<std::string> cols = exchange::FederationStagingColumns(1);
    std::map<std::string, std::string> values = {
        {"競技会名", "県記録会"},  {"競技会コード", "24330123"}, {"競技場", "県営陸上"},
        {"競技場コード", "331010"}, {"開催都道府県", "岡山"},     {"開催年", "2024"},
        {"開催期間", "05/03-05/04"}, {"クラス", division},       {"種目", "100m"},
        {"ラウンド", "予選"},        {"組", "1"},                {"レーン／試技順", "4"},
        {"順位", "1"},               {"ナンバー", "104"},        {"選手名／チーム名", "選手104"},
        {"記録", "10.50"}};
    values["競技実施月日"] = day;
    std::vector<std::string> f(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
      if (auto it = values.find(cols[i]); it != values.end()) f[i] = it->second;
    }
    return Sjis({exchange::FederationHeaderLine(1), Csv(f)});
  }
};

TEST_F(StaleViewWriters, AViewDrawnBeforeAWriterIsRefusedAfterIt) {
  const View results0{"4", 0}, entries0{"2", 0}, results1{"4", 1}, entries1{"2", 1};
  const View field{"5", 2}, entries2{"2", 2}, home{"6", 1}, back{"6", 2}, field_times{"6", 3},
      conditions{"8", 0};
  struct Case {
    const char* writer;
    std::function<int32_t()> prepare;  // on this user's connection; the event written
    std::vector<View> views;           // the other user's views of it, drawn after prepare
    std::function<void(int32_t)> write;
  };
  const Case cases[] = {
      {"a typed save",
       [&] {
         const int32_t id = Event("男子A");
         node_ = "C4" + Id6(id);
         editor_->view.CurrentNodeKey = node_;
         window_.selected.clear();
         views_->track().Redraw_TrackRec(node_, false);
         return id;
       },
       {results0},
       [&](int32_t) { EXPECT_TRUE(Type(5, rc::kNumber, "103")); }},
      {"a photo-finish reception",
       [&] { return Event("男子B"); },
       {results0},
       [&](int32_t) { Receive("S\nR,1,4,,10.40\nR,2,3,,10.50\nE,2\n"); }},
      {"a photo-finish reception of a wind alone",
       [&] {
         const int32_t id = Event("男子C");
         db_.Execute("UPDATE [マスタ_実施競技] SET [風計測] = 1 WHERE [ID] = ?", id);
         return id;
       },
       {results0},
       [&](int32_t) { Receive("S\nW,+1.2\nE,0\n"); }},
      {"a photo-finish re-reception",
       [&] {
         const int32_t id = Event("男子D");
         Receive("S\nR,1,4,,10.40\nR,2,3,,10.50\nE,2\n");
         db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '0' WHERE [種目ID] = ?", id);
         return id;
       },
       {results0},
       [&](int32_t) { Receive("S\nR,1,3,,10.41\nR,2,4,,10.52\nE,2\n"); }},
      {"the CSV import",
       [&] { return Event("男子E"); },
       {results0, entries0},
       [&](int32_t) {
         exchange::CsvImport imp(db_);
         EXPECT_TRUE(imp.Data_Import(
             Sjis({"男子E,100m,予選,1,1,4,104,選手104,,3,ABC高,,岡山,10.50,+1.2"})));
       }},
      {"the federation import",
       [&] { return Event("男子F"); },
       {results0, entries0},
       [&](int32_t) {
         exchange::FederationImport imp(db_);
         EXPECT_TRUE(imp.RunBytes({{1, Federation("男子F")}})) << imp.ImportErrorText();
       }},
      {"the MARK5 import",
       [&] {
         EXPECT_TRUE(exchange::Mark5Import(db_).Data_Import(SourceOf(SampleExport())));
         return EventNamed("一般男子");
       },
       {results0, entries0},
       [&](int32_t) {
         EXPECT_TRUE(exchange::Mark5Import(db_).Data_Import(SourceOf(SampleExport())));
       }},
      {"the NANS import",
       [&] { return Event("男子G"); },
       {results0, entries0},
       [&](int32_t id) {
         const std::filesystem::path file = dir_.path() / "nans.csv";
         std::ofstream(file, std::ios::binary)
             << Sjis({"header", NansCsv({{4, "1"}, {5, "4"}, {9, "5"}, {24, "1"}})});
         exchange::NansOptions o;
         o.entry = o.kiroku = true;
         EXPECT_TRUE(
             exchange::ImportNans(db_, file, id, 0, exchange::ReadNansEvent(db_, id).value(), o));
       }},
      {"the ranking matching",
       [&] { return Event("男子M"); },
       {entries0},
       [&](int32_t id) {
         const std::filesystem::path ranking = dir_.path() / "RANK.mdb";
         WriteJetFile(ranking,
                      {RankingEventTable({{"100m", 1}}),
                       MarkTable("Tbl_記録", {{"100m", "一般", "選手103", JetValue(int64_t{1034})}}),
                       MarkTable("Tbl_記録_過去", {}), SubstitutionTable({})});
         EXPECT_EQ(exchange::Matching(db_, ranking, id, 0, "100m", ""),
                   exchange::MatchingOutcome::kDone);
       }},
      {"the bulk clear",
       [&] {
         const int32_t id = Event("男子H");
         Results(id);
         return id;
       },
       {results0, entries0},
       [&](int32_t id) {
         maintenance::BulkClearOptions o;
         o.chkEntry = o.chkRecord = true;
         EXPECT_EQ(maintenance::RunBulkClear(db_, o, {id, 0}, SchemaVersion),
                   maintenance::BulkClearResult::kDone);
       }},
      {"the batch's marking",
       [&] { return Event("男子I"); },
       {results0},
       [&](int32_t id) {
         app::BatchTarget t;
         t.view = "4";
         t.event_id = id;
         EXPECT_TRUE(app::MarkRecorded(db_, t));
       }},
      {"heat building",
       [&] {
         const int32_t id = Event("男子J", 1, true);
         Results(id);
         return id;
       },
       {results1, entries1},
       [&](int32_t id) { EXPECT_EQ(Mod4000::Banhen(db_, id, 0, "4,5,3,6"), 1); }},
      {"the first draw of an entry list",
       [&] { return Event("男子L"); },
       {results0, entries0},
       [&](int32_t id) { Mod4000::Shuffle2(db_, id, 0); }},
      {"an event edit",
       [&] { return Event("男子K", 2); },
       {results0, entries0},
       [&](int32_t id) {
         setup::EventForm f;
         f.cboBumon = "男子K";
         f.cboShumoku = "100m";
         f.txtKosho = {"予選", "", ""};
         f.txtLanes = {"8", "8", "8"};
         f.txtKumi = {"1", "", ""};
         EXPECT_EQ(setup::Shmk_Update(db_, id, f, SchemaVersion, nullptr).status,
                   setup::SaveStatus::kSaved);
       }},
      {"the event dialog's start time",
       [&] {
         const int32_t id = Event("男子N");
         db_.Execute("UPDATE [マスタ_実施競技] SET [開始時刻0] = '10:10' WHERE [ID] = ?", id);
         return id;
       },
       {home, back, field_times},
       [&](int32_t id) {
         setup::EventForm f;
         f.cboBumon = "男子N";
         f.cboShumoku = "100m";
         f.txtKosho = {"予選", "", ""};
         f.txtLanes = {"8", "8", "8"};
         f.txtKumi = {"1", "", ""};
         f.txtTimeStat = {"10:30", "", ""};
         ASSERT_EQ(setup::Shmk_Update(db_, id, f, SchemaVersion, nullptr).status,
                   setup::SaveStatus::kSaved);
         EXPECT_EQ(db_.QueryText("SELECT [開始時刻0] FROM [マスタ_実施競技] WHERE [ID] = ?", id),
                   "10:30");
       }},
      {"the bulk call times",
       [&] { return Event("男子O"); },
       {home},
       [&](int32_t) {
         EXPECT_GT(maintenance::SetCallTimes(db_, "C6000001", 15).rounds_written, 0);
       }},
      {"the moved first meet day",
       [&] {
         const int32_t id = Event("男子Q");
         db_.Execute("UPDATE [マスタ_実施競技] SET [日付0] = '12/15' WHERE [ID] = ?", id);
         return id;
       },
       {home, back, field_times},
       [&](int32_t) { EXPECT_TRUE(setup::RoundDateAutoUpdate(db_, "2026/12/15", "2026/12/22")); }},
      {"the field ranking",
       [&] { return FieldEvent("男子R"); },
       {field, entries2},
       [&](int32_t id) { Mod0110::RankFieldAuto(db_, id); }},
      {"the MARK5 import's start time",
       [&] {
         EXPECT_TRUE(exchange::Mark5Import(db_).Data_Import(SourceOf(SampleExport())));
         return EventNamed("一般男子");
       },
       {home, back, field_times},
       [&](int32_t id) {
         Mark5Export moved = SampleExport();
         moved["スケジュール.txt"][1] = "2009/05/03,1,002,1,予選,2,8,2,2,10:30,09:40";
         EXPECT_TRUE(exchange::Mark5Import(db_).Data_Import(SourceOf(moved)));
         EXPECT_EQ(db_.QueryText("SELECT [開始時刻0] FROM [マスタ_実施競技] WHERE [ID] = ?", id),
                   "10:30");
       }},
      {"the federation import's day",
       [&] {
         const int32_t id = Event("男子S");
         db_.Execute("UPDATE [マスタ_実施競技] SET [日付0] = '05/03' WHERE [ID] = ?", id);
         return id;
       },
       {home, back, field_times},
       [&](int32_t id) {
         // The file's 予選 is the event's 予選.
         exchange::FederationImport imp(db_);
         EXPECT_TRUE(imp.RunBytes({{1, Federation("男子S", "05/04")}})) << imp.ImportErrorText();
         EXPECT_EQ(db_.QueryText("SELECT [日付0] FROM [マスタ_実施競技] WHERE [ID] = ?", id),
                   "05/04");
       }},
      {"the photo-finish menu's recorded mark",
       [&] { return Event("男子U"); },
       {results0},
       [&](int32_t id) { MarkHeat(0, id, 0); }},
      {"the photo-finish menu's recorded mark of a field event",
       [&] { return FieldEvent("男子V"); },
       {field, entries2},
       [&](int32_t id) { MarkHeat(0, id, 2); }},
      {"the photo-finish menu's entries-done mark",
       [&] { return Event("男子W"); },
       {entries0},
       [&](int32_t id) { MarkHeat(1, id, 0); }},
      {"the meet-record master's settings",
       [&] { return RecordMaster("県大会記録"); },
       {{"7", 0}},
       [&](int32_t id) {
         setup::MeetRecordMasterForm form(db_, nullptr, id);
         form.Form_Load();
         form.chkHand = true;
         // Asked whether its 10.34 may be rounded to tenths.
         prompter_.message_answers = {MsgAnswer::kYes};
         EXPECT_TRUE(form.Apply());
         prompter_.messages.clear();
       }},
      {"the ground-condition generation",
       [&] { return 1; },
       {conditions},
       [&](int32_t) {
         EXPECT_EQ(maintenance::GenerateConditionRows(db_, "05/18", "", "9:00", "10:00", 2024),
                   maintenance::ConditionGenerate::kDone);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    const int32_t id = c.prepare();
    ASSERT_GT(id, 0);
    std::vector<Mod0130::Lock> locks(c.views.size());
    for (size_t i = 0; i < c.views.size(); ++i) {
      const View& v = c.views[i];
      const std::string kind = v.kind;
      std::string key = "C" + kind + Id6(id);
      const char* table = Mod0130::kEventCounterTable;
      std::string counter = kind == "4" ? Mod0130::ResultCounterColumn(v.round)
                                        : Mod0130::EntryCounterColumn(v.round);
      if (kind == "6" || kind == "8") {
        key = "C" + kind + Id6(kind == "6" ? v.round : 0);
        table = Mod0130::kTimeTableCounterTable;
        counter = Mod0130::kCounterColumn;
      } else if (kind == "7") {
        table = Mod0130::kMeetRecordMasterTable;
        counter = Mod0130::kCounterColumn;
      }
      ASSERT_TRUE(Mod0130::Lock_Set(other_, key, table, counter, locks[i]));
    }
    c.write(id);
    for (size_t i = 0; i < c.views.size(); ++i) {
      EXPECT_EQ(Mod0130::Lock_Check(other_, locks[i]), Mod0130::kLockChanged)
          << "view C" << c.views[i].kind << " of round " << c.views[i].round;
    }
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// The settings dialog of a meet-record master changes the unit its records are read in (its 10.34
// rounded to 10.4): a time typed into a view drawn in the old unit would be stored as another
// time (10.45 in tenths is 1:04.5), so that view is refused and drawn again in the new unit.
TEST_F(StaleViewWriters, ATimeTypedUnderAMastersOldTimingUnitIsRefusedAndShownInTheNewOne) {
  namespace gc = views::gamerec_col;
  int64_t record = 0;
  const int32_t master = RecordMaster("大会記録", &record);
  AddEvent(1, 8, 0);  // 100m in seconds
  node_ = "C7" + Id6(master);
  editor_->view.CurrentNodeKey = node_;
  host_.redraw = [&] { views_->meet_records().Redraw_GameRec(node_, true); };
  views_->meet_records().Redraw_GameRec(node_, false);
  ASSERT_EQ(T(5, gc::kRecord), "10.34");

  // The other operator ticks 手動計時 and presses OK.
  setup::MeetRecordMasterForm settings(other_, nullptr, master);
  settings.Form_Load();
  settings.chkHand = true;
  prompter_.message_answers = {MsgAnswer::kYes};
  ASSERT_TRUE(settings.Apply());
  prompter_.messages.clear();

  Type(5, gc::kRecord, "10.45");
  EXPECT_EQ(Stored("マスタ_大会記録本体", "記録", record), "104");
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "この大会記録マスタのデータはほかのユーザによって更新されました\n\n"
            "保存されなかった入力: 10.45");
  EXPECT_EQ(views_->meet_records().CurrentUnit(), 1);
  EXPECT_EQ(T(5, gc::kRecord), "10.4");

  // Typed again in the unit now shown, it is kept as typed.
  prompter_.messages.clear();
  ASSERT_TRUE(Type(5, gc::kRecord, "10.4"));
  EXPECT_EQ(Stored("マスタ_大会記録本体", "記録", record), "104");
  EXPECT_TRUE(prompter_.messages.empty());
}

// A status typed into a view another user made stale is refused and writes nothing: neither the
// drawing again that follows (the competitor copies of the entries, the provisional field
// ranks) nor the save itself leaves a change in the file.
TEST_F(StaleViewWriters, ARefusedStatusWritesNothing) {
  struct Case {
    const char* what;
    std::function<int32_t()> show;            // this user's view; the event shown
    std::function<void(int32_t)> other_user;  // then, on the other connection
  };
  int row = 5, col = rc::kStatus;  // where `show` puts the status
  const Case cases[] = {
      {"a disqualification after a master row went",
       [&] {
         const int32_t id = Event("男子X");
         AddPerson({103, "選手103", nullptr, nullptr, "東高", nullptr, nullptr});
         db_.Execute("UPDATE [マスタ_エントリー] SET [マスタ外] = 0, [所属] = '東高'"
                     " WHERE [種目ID] = ? AND [ナンバー] = 103",
                     id);
         Results(id);
         node_ = "C4" + Id6(id);
         editor_->view.CurrentNodeKey = node_;
         window_.selected.clear();
         host_.redraw = [&] { views_->track().Redraw_TrackRec(node_, true); };
         views_->track().Redraw_TrackRec(node_, false);
         row = 5 + 2;
         col = rc::kStatus;
         return id;
       },
       [&](int32_t id) {
         other_.Execute("DELETE FROM [マスタ_競技者詳細] WHERE [ナンバー] = 103");
         other_.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = [更新回数] + 1");
         Mod0130::RaiseResultCounter(other_, id, 0);
       }},
      {"a field status after a mark changed",
       [&] {
         const int32_t id = FieldEvent("男子Y");
         node_ = "C5" + Id6(id);
         editor_->view.CurrentNodeKey = node_;
         host_.redraw = [&] { views_->field().Redraw_Field(node_, 0, true, true); };
         views_->field().Redraw_Field(node_, 0, false, true);
         row = G().FixedRows();
         col = views_->field().Columns().SK;
         return id;
       },
       [&](int32_t id) {
         other_.Execute("UPDATE [マスタ_フィールド] SET [記録] = 700 WHERE [種目ID] = ?"
                        " AND [試技順] = 2",
                        id);
         Mod0130::RaiseEntryCounter(other_, id, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t id = c.show();
    c.other_user(id);
    const int64_t changes = db_.QueryInt("SELECT total_changes()").value_or(-1);
    prompter_.messages.clear();
    Type(row, col, "失格");
    EXPECT_EQ(db_.QueryInt("SELECT total_changes()").value_or(-2), changes);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_NE(prompter_.messages[0].text.find("保存されなかった入力: 失格"), std::string::npos)
        << prompter_.messages[0].text;
    EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = ?"
                              " AND [ナンバー] = 103 AND [競技者名] = '選手103'"
                              " AND [所属] = '東高'",
                              id)
                  .value_or(0),
              std::string(c.what).find("master") != std::string::npos ? 1 : 0);
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

}  // namespace
}  // namespace ryvale::test
