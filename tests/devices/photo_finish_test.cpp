#include "devices/photo_finish.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/cp932.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/schema.h"
#include "devices/frame_parser.h"
#include "devices/photo_finish_commands.h"
#include "devices/photo_finish_dialogs.h"
#include "devices/slit_video.h"
#include "support/hot_journal.h"
#include "support/meet_file_test.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::devices {
namespace {

class PhotoFinishTest : public test::MeetFileTest {
 protected:
  // An individual event whose round 0 has `heats` heats of `lanes` lanes, with entrants bib
  // 100 * heat + lane, all roll-called "出場".
  void AddEvent(int id, int heats, int lanes, int time_display = 0, bool wind = true, int back = 0,
                const char* division = "男子") {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [風計測], [組数0], [レーン数0], [ラウンド呼称0], [バック0]) VALUES (?, ?, ?, '100m', 0, "
        "?,"
        " ?, ?, ?, '予選', ?)",
        id, id, division, time_display, wind ? 1 : 0, heats, lanes, back);
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, id, 0, 0, static_cast<int16_t>(heats),
                                    static_cast<int16_t>(lanes)));
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 * [組] + [レーン], [参考記録] = '出場'"
        " WHERE [種目ID] = ?",
        id);
  }
  void SetStatus(int id, const std::string& flags, int order = 0) {
    db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = ?, [順序] = ? WHERE [種目ID] = ?", flags,
                order, id);
  }
  std::string Status(int id) {
    return db_.QueryText("SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ?", id)
        .value_or("?");
  }
  struct Row {
    std::optional<int64_t> place, lane, record, detail;
    std::optional<std::string> status, remark;
  };
  std::vector<Row> Rows(int id, int heat) {
    std::vector<Row> out;
    Statement st = db_.Prepare(
        "SELECT [着順], [レーン], [記録], [記録詳細], [失格棄権], [備考] FROM [マスタ_トラック記録]"
        " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = ? ORDER BY [画面表示順]");
    st.BindAll(id, heat);
    while (st.Step())
      out.push_back({st.OptInt64(0), st.OptInt64(1), st.OptInt64(2), st.OptInt64(3), st.OptText(4),
                     st.OptText(5)});
    return out;
  }
  std::vector<std::string> LogSteps() {
    std::ifstream in(dir_.path() / "HANTEI.log", std::ios::binary);
    std::vector<std::string> steps;
    std::string line;
    while (std::getline(in, line)) {
      const std::string text = cp932::Decode(line);
      const size_t a = text.find('\t');
      const size_t b = text.find('\t', a + 1);
      steps.push_back(text.substr(a + 1, b - a - 1));
    }
    return steps;
  }
  // A meet record of the event for every group, in the one master 大会 (大会新, 大会タイ), whose
  // remarks are given whatever the wind.
  void AddMeetRecord(const char* event, int mark) {
    db_.Execute(
        "INSERT OR IGNORE INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順],"
        " [新記録備考表示], [タイ記録備考表示], [風力考慮なし], [計測単位]) VALUES (1, '大会', 1,"
        " '大会新', '大会タイ', 1, 0)");
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
        " VALUES (1, '*', ?, ?)",
        event, mark);
  }
  static ReceivedBlock Block(std::string_view frames) {
    LineFrameParser p;
    p.Feed(frames);
    ReceivedBlock b;
    EXPECT_TRUE(p.TakeBlock(b));
    return b;
  }
};

TEST(ReceivedTimeTest, UnitByTimeDisplay) {
  struct Case {
    int32_t t;
    int unit;
    int32_t display;
    int32_t record;
    std::optional<int32_t> detail;
    bool hand_timed = false;
  } cases[] = {
      {10234, 3, 0, 1024, 10234},    // seconds event, thousandths rounded up
      {105123, 3, 0, 6513, 65123},   // minutes written by the device, seconds event
      {65123, 3, 1, 10513, 105123},  // seconds written by the device, minutes event
      {65999, 3, 1, 10600, 105999},  // carry into the next minute
      {65123, 3, 2, 6513, 105123},   // another display: no carry
      {1023, 2, 0, 1023, std::nullopt},
      {10512, 2, 0, 6512, std::nullopt},
      {6512, 2, 1, 10512, std::nullopt},
      {107, 1, 0, 1070, std::nullopt},  // tenths mean the same time in hundredths
      {11, 0, 0, 1100, std::nullopt},
      {102341, 4, 0, 1024, 10235},  // ten-thousandths cut to thousandths, rounding up
      // A hand-timed round counts tenths, rounded up; the hundredths stay as the detail.
      {1054, 2, 0, 106, 1054, true},
      {1050, 2, 0, 105, 1050, true},
      {105, 1, 0, 105, std::nullopt, true},
      {10541, 3, 0, 106, 1055, true},
      {5991, 2, 1, 1000, 5991, true},  // 59.91 in a minutes event: 1:00.0
      {11991, 2, 0, 800, 7991, true},  // 1:19.91 written by the device, seconds event
      // Rounded up to 100 s or more, a seconds event stores the time run: 1:40.00, 2:00.00.
      {99995, 3, 0, 14000, 99995},
      {159995, 3, 0, 20000, 159995},
      {9991, 2, 0, 1400, 9991, true},
      // A minutes event carries into the hour.
      {5959995, 3, 1, 1000000, 5959995},
      {595991, 2, 1, 100000, 595991, true},
  };
  for (const Case& c : cases) {
    const ReceivedTime r = ReceivedTimeValues(c.t, c.unit, c.display, c.hand_timed);
    EXPECT_EQ(r.record, c.record) << c.t << " unit " << c.unit << " display " << c.display;
    EXPECT_EQ(r.detail, c.detail) << c.t << " unit " << c.unit << " display " << c.display;
  }
}

// The device's text: its digits are a stored time's, but in a seconds event three digits or
// more before the point are seconds, as a time typed so is.
TEST(ReceivedTimeTest, TextsOfASecondsEvent) {
  const struct {
    const char* text;
    int unit;
    int32_t display;
    bool hand_timed;
    int32_t record;
    std::optional<int32_t> detail;
  } cases[] = {
      {"99.99", 2, 0, false, 9999, std::nullopt},
      {"100.12", 2, 0, false, 14012, std::nullopt},  // 100.12 s, not 1:00.12
      {"160.12", 2, 0, false, 24012, std::nullopt},  // 160.12 s, not 1:60.12
      {"1:00.12", 2, 0, false, 6012, std::nullopt},  // minutes written: 60.12 s
      {"65.123", 3, 0, false, 6513, 65123},
      {"100.123", 3, 0, false, 14013, 140123},
      {"100.1234", 4, 0, false, 14013, 140124},
      {"100.1", 1, 0, false, 14010, std::nullopt},
      {"100.12", 2, 0, true, 1402, 14012},           // hand timing rounds up to 100.2
      {"100.12", 2, 1, false, 10012, std::nullopt},  // a minutes event reads the digits
  };
  for (const auto& c : cases) {
    const ReceivedTime r = ReceivedTimeOfText(c.text, c.unit, c.display, c.hand_timed);
    EXPECT_EQ(r.record, c.record) << c.text << " display " << c.display;
    EXPECT_EQ(r.detail, c.detail) << c.text << " display " << c.display;
  }
}

TEST(LeadingNumberTest, PlaceAndLaneTexts) {
  EXPECT_EQ(LeadingNumber(" 1"), 1);
  EXPECT_EQ(LeadingNumber("1 2"), 12);  // blanks are ignored, as the device pads fields
  EXPECT_EQ(LeadingNumber("2.5"), 2);   // halves to even
  EXPECT_EQ(LeadingNumber("3.5"), 4);
  EXPECT_EQ(LeadingNumber("DQ"), 0);
  EXPECT_EQ(LeadingNumber(""), 0);
  EXPECT_EQ(LeadingNumber("99999999999999999999"), 0);
}

TEST_F(PhotoFinishTest, NextRaceCases) {
  struct Case {
    const char* flags;
    int straight_column;
    int straight;
    int32_t event;  // 0 = none found
    int32_t heat;
  } cases[] = {
      {"1111", 0, 0, 0, 0}, {"1302", 0, 0, 1, 3}, {"3", 0, 0, 0, 0},
      {"5", 0, 0, 0, 0},    {"2", 0, 0, 1, 1},    {"4", 0, 0, 1, 1},
      {"6", 0, 0, 1, 1},    {"0", 1, 0, 0, 0},    {"0", 1, 1, 1, 1},
  };
  AddEvent(1, 1, 8);
  for (const Case& c : cases) {
    SetStatus(1, c.flags);
    db_.Execute("UPDATE [マスタ_実施競技] SET [バック0] = ? WHERE [ID] = 1", c.straight_column);
    PhotoFinishLink link(db_);
    link.next.Round = 7;
    link.next.Heat = 9;
    link.straight = c.straight;
    link.GetNextShumoku();
    EXPECT_EQ(link.next.EventId, c.event) << c.flags;
    if (c.event == 0) {
      EXPECT_EQ(link.label, "(なし)");
      EXPECT_EQ(link.next.Round, 7);  // kept from the race found before
      EXPECT_EQ(link.next.Heat, 9);
    } else {
      EXPECT_EQ(link.next.Heat, c.heat) << c.flags;
      EXPECT_EQ(link.label, "男子 100m 予選 " + std::to_string(c.heat) + "組");
    }
  }
}

TEST_F(PhotoFinishTest, RunningOrderDecidesAndStraightChoiceSearchesAgain) {
  AddEvent(1, 2, 8);
  AddEvent(2, 1, 8, 0, true, 1, "女子");
  AddEvent(3, 1, 8, 0, true, 0, "少年");
  SetStatus(1, "00", 5);
  SetStatus(3, "0", 2);
  SetStatus(2, "0", 1);
  PhotoFinishLink link(db_);
  EXPECT_EQ(link.label, "？？？？");
  link.GetNextShumoku();
  EXPECT_EQ(link.next.EventId, 3);
  link.optBack_Click();
  EXPECT_EQ(link.next.EventId, 2);
  EXPECT_EQ(link.label, "女子 100m 予選 1組");
  link.optHome_Click();
  EXPECT_EQ(link.next.EventId, 3);
  EXPECT_EQ(LogSteps(), (std::vector<std::string>{"バックへ変更", "ホームへ変更"}));
}

TEST_F(PhotoFinishTest, LogLineLayoutAndRotation) {
  AddEvent(1, 2, 8);
  PhotoFinishLink link(db_);
  link.GetNextShumoku();
  const auto log = dir_.path() / "HANTEI.log";
  const auto backup = dir_.path() / "HANTEIBK.log";
  std::ofstream(backup, std::ios::binary) << "older";
  link.WriteHanteiLog("接続");
  {
    std::ifstream in(log, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string text = cp932::Decode(bytes);
    EXPECT_TRUE(std::regex_match(
        text,
        std::regex("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\t接続\t男子 100m 予選 1組\r\n")))
        << text;
    EXPECT_EQ(bytes.find(cp932::Encode("男子")), 25u);  // Shift-JIS on disk
  }
  EXPECT_EQ(std::filesystem::file_size(backup), 5u);  // the first line leaves the backup alone

  // A log of exactly the limit is appended to; the next write after it grew past rotates.
  std::filesystem::resize_file(log, kHanteiLogLimit);
  link.WriteHanteiLog("順序設定");
  const auto grown = std::filesystem::file_size(log);
  EXPECT_GT(grown, kHanteiLogLimit);
  EXPECT_EQ(std::filesystem::file_size(backup), 5u);
  link.WriteHanteiLog("接続");
  EXPECT_EQ(std::filesystem::file_size(backup), grown);
  EXPECT_LT(std::filesystem::file_size(log), 100u);

  // No next race: the line says so; an unreadable database still logs.
  link.next.EventId = 0;
  EXPECT_EQ(link.RaceCaption(), "次のレースがありません");
  link.next.EventId = 1;
  db_.Close();
  EXPECT_EQ(link.RaceCaption(), "   1組");
  link.WriteHanteiLog("接続");
  EXPECT_EQ(LogSteps().size(), 2u);
}

TEST_F(PhotoFinishTest, ReceptionFillsRowsAbsenteesAndMarksHeat) {
  AddEvent(1, 4, 8);
  SetStatus(1, "1202");
  // Rows cleared before; a remark left on row 1 was nobody's and goes to nobody.
  db_.Execute("UPDATE [マスタ_トラック記録] SET [レーン] = NULL WHERE [種目ID] = 1");
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [備考] = '追風参考' WHERE [種目ID] = 1 AND [組] = 2"
      " AND [画面表示順] = 1");
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [参考記録] = '欠場' WHERE [種目ID] = 1 AND [組] = 2"
      " AND [レーン] = 8");
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [参考記録] = '出場' WHERE [種目ID] = 1 AND [組] = 2"
      " AND [レーン] = 1");
  PhotoFinishLink link(db_);
  bool results_told = false;
  link.ResultsStored = [&](int32_t ev) { results_told = ev == 1; };
  const ReceivedBlock block = Block(
      "S\r\nW,+1.25\r\nR, 1, 4,,10.234\r\nR, 0, 9,,10.300\r\nR, 2, 3,,10.401\r\n"
      "R, 3,  ,205,10.502\r\nR, 4, 6,,10.600\r\nR, 5, 2,,10.7\r\nR, 6, 7,,1:05.123\r\nE,7\r\n");
  link.ctlSlitVideo1_DataGet(block);
  EXPECT_TRUE(prompter_.error_boxes.empty());
  EXPECT_TRUE(results_told);

  const auto rows = Rows(1, 2);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0].place, 1);
  EXPECT_EQ(rows[0].lane, 4);
  EXPECT_EQ(rows[0].record, 1024);
  EXPECT_EQ(rows[0].detail, 10234);
  EXPECT_EQ(rows[0].remark, std::nullopt);
  EXPECT_EQ(rows[1].place, 2);  // the place-0 record took no row
  EXPECT_EQ(rows[1].lane, 3);
  EXPECT_EQ(rows[2].lane, 5);  // no lane: found by the bib
  EXPECT_EQ(rows[4].record, 1070);
  EXPECT_EQ(rows[4].detail, std::nullopt);
  EXPECT_EQ(rows[5].record, 6513);
  // Lanes 1 and 8 did not arrive: "欠場" sorts before "出場".
  EXPECT_EQ(rows[6].place, 7);
  EXPECT_EQ(rows[6].lane, 8);
  EXPECT_EQ(rows[6].status, "欠場");
  EXPECT_EQ(rows[6].record, std::nullopt);
  EXPECT_EQ(rows[7].place, 7);  // behind the absentee, who takes no place
  EXPECT_EQ(rows[7].lane, 1);
  EXPECT_EQ(rows[7].status, std::nullopt);

  EXPECT_EQ(db_.QueryInt("SELECT [風] FROM [マスタ_トラック風] WHERE [種目ID] = 1 AND [組] = 2"),
            12);
  EXPECT_EQ(Status(1), "1302");
  EXPECT_EQ(link.next.Heat, 3);
  EXPECT_EQ(link.label, "男子 100m 予選 3組");
  EXPECT_EQ(LogSteps(), (std::vector<std::string>{"取得開始", "RS232C取得", "更新回数更新終了",
                                                  "判定状況更新・取得終了", "次のレース取得"}));
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [ログ_チェック日時]"), 1);
}

// The heat is received, the operator adds a remark and a disqualification, clears the received
// mark and the device sends the heat again in another order: the entrant of lane 7, roll-called
// absent, ran after all and lane 3 did not arrive. Rows are matched to athletes by lane, and the
// disqualified athlete gives up the place the device gave him.
TEST_F(PhotoFinishTest, ReceivingAHeatAgainKeepsEachAthletesRemarkAndStatus) {
  AddEvent(1, 1, 8);
  db_.Execute("INSERT OR IGNORE INTO [マスタ_失格棄権] VALUES ('失格', 2)");
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [参考記録] = '欠場' WHERE [種目ID] = 1"
      " AND [レーン] IN (7, 8)");
  PhotoFinishLink link(db_);
  link.ctlSlitVideo1_DataGet(
      Block("S\nR,1,4,,10.11\nR,2,5,,10.22\nR,3,3,,10.33\n"
            "R,4,6,,10.44\nR,5,2,,10.55\nR,6,1,,10.66\nE,6\n"));
  {
    const auto rows = Rows(1, 1);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[4].lane, 2);
    EXPECT_EQ(rows[6].lane, 7);
    EXPECT_EQ(rows[6].status, "欠場");
    EXPECT_EQ(rows[7].lane, 8);
    EXPECT_EQ(rows[7].status, "欠場");
  }
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [備考] = '写真判定' WHERE [種目ID] = 1"
      " AND [レーン] = 2");
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [失格棄権] = '失格' WHERE [種目ID] = 1"
      " AND [レーン] = 6");
  SetStatus(1, "0");

  link.ctlSlitVideo1_DataGet(
      Block("S\nR,1,2,,10.10\nR,2,4,,10.20\nR,3,6,,10.30\n"
            "R,4,5,,10.40\nR,5,1,,10.50\nR,6,7,,10.60\nE,6\n"));
  const auto rows = Rows(1, 1);
  ASSERT_EQ(rows.size(), 8u);
  struct Want {
    std::optional<int64_t> place, lane, record;
    std::optional<std::string> status, remark;
  } want[] = {
      {1, 2, 1010, std::nullopt, "写真判定"},  // the remark stays with lane 2
      {2, 4, 1020, std::nullopt, std::nullopt},
      {3, 6, 1030, "失格", std::nullopt},        // a disqualification does not contradict a time
      {3, 5, 1040, std::nullopt, std::nullopt},  // those behind him move up a place
      {4, 1, 1050, std::nullopt, std::nullopt},
      {5, 7, 1060, std::nullopt, std::nullopt},  // has a time: no longer absent
      // The absentee still shows, and keeps the place of his row; lane 3, not received either,
      // closes up behind him.
      {7, 8, std::nullopt, "欠場", std::nullopt},
      {6, 3, std::nullopt, std::nullopt, std::nullopt},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(rows[i].place, want[i].place);
    EXPECT_EQ(rows[i].lane, want[i].lane);
    EXPECT_EQ(rows[i].record, want[i].record);
    EXPECT_EQ(rows[i].status, want[i].status);
    EXPECT_EQ(rows[i].remark, want[i].remark);
  }
  EXPECT_EQ(Status(1), "1");
}

// Without a roll call, an athlete shown by the first reception still shows when the device
// sends the heat again without him; an entrant never shown does not come in.
TEST_F(PhotoFinishTest, AnAthleteShownBeforeStillShowsWithoutARollCall) {
  AddEvent(1, 1, 4);
  db_.Execute("UPDATE [マスタ_エントリー] SET [参考記録] = NULL WHERE [種目ID] = 1");
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [記録] = 1000 + [画面表示順],"
      " [備考] = IIF([画面表示順] = 3, '腰痛', NULL) WHERE [種目ID] = 1 AND [画面表示順] <= 3");
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [失格棄権] = '途棄' WHERE [種目ID] = 1"
      " AND [画面表示順] = 3");
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [記録] = NULL WHERE [種目ID] = 1 AND [画面表示順] = 3");
  PhotoFinishLink link(db_);
  link.ctlSlitVideo1_DataGet(Block("S\nR,1,2,,10.10\nR,2,1,,10.20\nE,2\n"));
  const auto rows = Rows(1, 1);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].lane, 2);
  EXPECT_EQ(rows[1].lane, 1);
  EXPECT_EQ(rows[2].lane, 3);  // shown before: still there, with what the operator gave him
  EXPECT_EQ(rows[2].status, "途棄");
  EXPECT_EQ(rows[2].remark, "腰痛");
  EXPECT_EQ(rows[2].record, std::nullopt);
  EXPECT_EQ(rows[3].lane, std::nullopt);  // lane 4 was never shown and is not roll-called
}

// A time contradicts the statuses of a runner who did not start or finish; the one of a
// disqualified runner stays. What a row that held no lane held was nobody's: the runner the
// device puts there takes none of it.
TEST_F(PhotoFinishTest, ATimeClearsTheStatusesItContradicts) {
  db_.Execute("INSERT OR IGNORE INTO [マスタ_失格棄権] VALUES ('失格', 2)");
  struct Case {
    const char* status;
    std::optional<int64_t> lane_before;
    std::optional<std::string> after;
  } cases[] = {
      {"欠場", 1, std::nullopt},
      {"棄権", 1, std::nullopt},
      {"途棄", 1, std::nullopt},
      {"記ﾅｼ", 1, std::nullopt},
      {"失格", 1, "失格"},
      {"欠場", std::nullopt, std::nullopt},
      {"失格", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + (c.lane_before ? " lane 1" : " no lane"));
    AddEvent(1, 1, 2);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [失格棄権] = ?, [レーン] = ?, [備考] = 'メモ'"
        " WHERE [種目ID] = 1 AND [画面表示順] = 1",
        c.status, c.lane_before);
    PhotoFinishLink link(db_);
    link.ctlSlitVideo1_DataGet(Block("S\nR,1,1,,10.00\nR,2,2,,10.10\nE,2\n"));
    const auto rows = Rows(1, 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].lane, 1);
    EXPECT_EQ(rows[0].record, 1000);
    EXPECT_EQ(rows[0].status, c.after);
    EXPECT_EQ(rows[0].remark, c.lane_before ? std::optional<std::string>("メモ") : std::nullopt);
    EXPECT_EQ(rows[1].status, std::nullopt);
    db_.ExecScript(
        "DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_エントリー];"
        " DELETE FROM [マスタ_トラック記録]; DELETE FROM [マスタ_トラック風];"
        " DELETE FROM [マスタ_写真判定状況];");
  }
}

TEST_F(PhotoFinishTest, BadBibIsReportedAndHeatLeftUnchanged) {
  prompter_.ExpectErrorBoxes();
  for (const char* bib : {"12a", "70000"}) {
    AddEvent(1, 1, 4);
    PhotoFinishLink link(db_);
    prompter_.error_boxes.clear();
    link.ctlSlitVideo1_DataGet(
        Block(std::string("S\nW,+0.5\nR,1,2,,10.11\nR,2,,") + bib + ",10.22\nE,2\n"));
    EXPECT_EQ(prompter_.error_boxes.size(), 1u) << bib;
    EXPECT_EQ(Rows(1, 1)[0].record, std::nullopt) << bib;
    EXPECT_EQ(db_.QueryInt("SELECT [風] FROM [マスタ_トラック風] WHERE [種目ID] = 1"),
              std::nullopt);
    EXPECT_EQ(Status(1), "0");
    db_.ExecScript(
        "DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_エントリー];"
        " DELETE FROM [マスタ_トラック記録]; DELETE FROM [マスタ_トラック風];"
        " DELETE FROM [マスタ_写真判定状況];");
  }
}

// A received time the event cannot hold as a time is reported like a bib that is no number,
// and nothing of the block is stored; the largest times that fit are stored.
TEST_F(PhotoFinishTest, ATimeThatIsNoTimeOfTheEventIsRefused) {
  struct Case {
    const char* time;
    int display;
    std::optional<int64_t> stored;  // nullopt: refused
  } cases[] = {
      {"-10.23", 0, std::nullopt},
      {"10234", 0, std::nullopt},  // 10234 whole seconds
      // The device writes minutes in its digits: 99:99.99 and 10:60 are no times of a seconds
      // event, 2:45.12 is one (stored as run).
      {"9999.99", 0, std::nullopt},
      {"1060", 0, std::nullopt},
      {"2:45.12", 0, 24512},
      // Three digits before the point are seconds: 100.12 s and 160.12 s, stored as run.
      {"99.99", 0, 9999},
      {"100.12", 0, 14012},
      {"160.12", 0, 24012},
      {"1:75.00", 1, std::nullopt},
      {"175.00", 1, std::nullopt},
      {"99:59.99", 1, 1395999},
      {"99:59.999", 1, 1400000},  // 100 minutes: 1:40:00.00
      {"82:14.00", 1, 1221400},
      {"82:14.00", 0, std::nullopt},  // an hour: no seconds time
      {"4:88:21", 1, std::nullopt},   // eighty-eight minutes beside hours
      {"4:28:21", 1, 4282100},
      {"1:05.12", 1, 10512},
  };
  prompter_.ExpectErrorBoxes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    AddEvent(1, 1, 2, c.display);
    PhotoFinishLink link(db_);
    prompter_.error_boxes.clear();
    link.ctlSlitVideo1_DataGet(
        Block(std::string("S\nW,+0.5\nR,1,1,,10.00\nR,2,2,,") + c.time + "\nE,2\n"));
    EXPECT_EQ(Rows(1, 1)[1].record, c.stored);
    ASSERT_EQ(prompter_.error_boxes.size(), c.stored ? 0u : 1u);
    if (!c.stored) {
      EXPECT_EQ(Rows(1, 1)[0].record, std::nullopt);
      EXPECT_EQ(Status(1), "0");
      EXPECT_NE(prompter_.error_boxes[0].find(c.time), std::string::npos);
    }
    db_.ExecScript(
        "DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_エントリー];"
        " DELETE FROM [マスタ_トラック記録]; DELETE FROM [マスタ_トラック風];"
        " DELETE FROM [マスタ_写真判定状況];");
  }
}

// A road race takes a received time as the same text typed there is taken: whole seconds beside
// the tenths where it is finer, each rounded up, the hours written when it has them, its points
// read as a typed road time's. A time typing refuses (sixty seconds or minutes beside the pair
// above them, a text that is no time, beyond 99:59:59) leaves that runner in his place and lane
// without a time, named in a box; the rest of the heat is stored and marked.
TEST_F(PhotoFinishTest, ARoadRaceTakesTheTimesATypedRoadTimeCouldBe) {
  struct Case {
    const char* time;
    std::optional<int64_t> record, detail;  // nullopt record: refused
    const char* why = "";
  } cases[] = {
      {"31:45.12", 3146, 31452},         // 0:31:46 beside 0:31:45.2
      {"1:02:59.99", 10300, 103000},     // the hour form: 1:03:00 beside 1:03:00.0
      {"2:10:23", 21023, std::nullopt},  // whole seconds, as typed
      {"75:30.0", 11530, std::nullopt},  // sixty minutes are an hour; nothing finer
      {"125.30", 12530, std::nullopt},   // a road time's point parts its pairs: 1:25:30
      {"59:59.951", 10000, 100000},      // rounded up into the hour
      {"31:75.12", std::nullopt, std::nullopt, "分と秒は59までです。"},
      {"33:60.00", std::nullopt, std::nullopt, "分と秒は59までです。"},
      {"1:60:00", std::nullopt, std::nullopt, "分と秒は59までです。"},
      {"100:00:00", std::nullopt, std::nullopt, "99:59:59を超えています。"},
      {":.0033636", std::nullopt, std::nullopt, "時間として正しくありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    AddEvent(1, 1, 3, 3, false);
    db_.Execute("UPDATE [マスタ_実施競技] SET [種目名] = '10km' WHERE [ID] = 1");
    prompter_.messages.clear();
    PhotoFinishLink link(db_);
    link.ctlSlitVideo1_DataGet(
        Block(std::string("S\nR,1,2,,30:01.5\nR,2,3,103,") + c.time + "\nR,3,1,,35:00.00\nE,3\n"));
    const auto rows = Rows(1, 1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].record, 3002);
    EXPECT_EQ(rows[0].detail, 30015);
    EXPECT_EQ(rows[1].place, 2);
    EXPECT_EQ(rows[1].lane, 3);
    EXPECT_EQ(rows[1].record, c.record);
    EXPECT_EQ(rows[1].detail, c.detail);
    EXPECT_EQ(rows[2].record, 3500);
    EXPECT_EQ(rows[2].lane, 1);
    EXPECT_EQ(Status(1), "1");
    if (c.record) {
      EXPECT_TRUE(prompter_.messages.empty());
    } else {
      ASSERT_EQ(prompter_.messages.size(), 1u);
      EXPECT_EQ(prompter_.messages[0].text,
                std::string("判定機から受信した次の記録は時間として正しくないため、取り込みません"
                            "でした。\r男子 10km 予選 1組\r2着 レーン3 ナンバー103 「") +
                    c.time + "」 " + c.why + "\r記録を入力してください。");
      EXPECT_EQ(LogSteps().back(),
                std::string("受信記録破棄 2着 レーン3 ナンバー103 「") + c.time + "」 " + c.why);
    }
    db_.ExecScript(
        "DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_エントリー];"
        " DELETE FROM [マスタ_トラック記録]; DELETE FROM [マスタ_トラック風];"
        " DELETE FROM [マスタ_写真判定状況];");
    std::filesystem::remove(dir_.path() / "HANTEI.log");
  }
}

TEST_F(PhotoFinishTest, EmptyBlockStoresOnlyTheWindAndNoRaceDropsTheBlock) {
  AddEvent(1, 1, 4);
  PhotoFinishLink link(db_);
  link.ctlSlitVideo1_DataGet(Block("S\nW,-0.3\nE,0\n"));
  EXPECT_EQ(db_.QueryInt("SELECT [風] FROM [マスタ_トラック風] WHERE [種目ID] = 1"), -3);
  EXPECT_EQ(Status(1), "0");
  EXPECT_EQ(LogSteps(), std::vector<std::string>{"取得開始"});
  SetStatus(1, "1");
  link.ctlSlitVideo1_DataGet(Block("S\nR,1,1,,10.00\nE,1\n"));
  EXPECT_EQ(Rows(1, 1)[0].record, std::nullopt);
  // A block with no race to go to is refused where the operator and the log see it.
  EXPECT_EQ(LogSteps(), (std::vector<std::string>{"取得開始", "受信データ破棄"}));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kExclamation);
}

// The last heat received, the log's "次のレース取得" says that no race follows; every line names
// its race, or that there is none.
TEST_F(PhotoFinishTest, LogLinesNameTheRaceOrThatThereIsNone) {
  AddEvent(1, 1, 4);
  PhotoFinishLink link(db_);
  // The strip's look at the next race while the block is stored (a message box of the redraw
  // lets its timer run) changes nothing of the reception.
  bool followed = true;
  link.ResultsStored = [&](int32_t) { followed = link.FollowNextRace(); };
  link.ctlSlitVideo1_DataGet(Block("S\nR,1,1,,10.00\nE,1\n"));
  EXPECT_FALSE(followed);
  EXPECT_EQ(Status(1), "1");
  std::vector<std::pair<std::string, std::string>> lines;
  {
    std::ifstream in(dir_.path() / "HANTEI.log", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      const std::string text = cp932::Decode(line);
      const size_t a = text.find('\t');
      const size_t b = text.find('\t', a + 1);
      lines.emplace_back(text.substr(a + 1, b - a - 1), text.substr(b + 1));
    }
  }
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], std::make_pair(std::string("取得開始"), std::string("男子 100m 予選 1組\r")));
  EXPECT_EQ(lines[3].second, "男子 100m 予選 1組\r");
  EXPECT_EQ(lines[4],
            std::make_pair(std::string("次のレース取得"), std::string("次のレースがありません\r")));
  EXPECT_EQ(link.label, "(なし)");
}

// Another user deletes the event whose heat is waited for: the strip follows at its next look,
// and a block sent for that race is refused on screen and in the log, storing nothing.
TEST_F(PhotoFinishTest, AnEventDeletedByAnotherUserIsFollowedAndItsBlockRefused) {
  AddEvent(1, 2, 4);
  AddEvent(2, 1, 4, 0, true, 0, "女子");
  SetStatus(1, "10", 1);
  SetStatus(2, "0", 2);
  PhotoFinishLink link(db_);
  link.GetNextShumoku();
  ASSERT_EQ(link.label, "男子 100m 予選 2組");
  EXPECT_FALSE(link.FollowNextRace());
  Database other(file());
  other.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = ?", 1);
  EXPECT_TRUE(link.FollowNextRace());
  EXPECT_EQ(link.label, "女子 100m 予選 1組");
  other.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = ?", 2);
  EXPECT_TRUE(link.FollowNextRace());
  EXPECT_EQ(link.label, "(なし)");

  link.ctlSlitVideo1_DataGet(Block("S\nW,+0.4\nR,1,1,,10.00\nE,1\n"));
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [記録] IS NOT NULL"), 0);
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック風] WHERE [風] IS NOT NULL"), 0);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kExclamation);
  EXPECT_NE(prompter_.messages[0].text.find("取り込みませんでした"), std::string::npos)
      << prompter_.messages[0].text;
  EXPECT_EQ(LogSteps(), std::vector<std::string>{"受信データ破棄"});
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// A damaged block stores nothing, not even its wind; the reception log and the operator are
// told, and the race is still the one waited for.
TEST_F(PhotoFinishTest, RefusedBlockStoresNothingAndIsLoggedAndShown) {
  AddEvent(1, 2, 4);
  PhotoFinishLink link(db_);
  LineFrameParser p;
  p.Feed("S\nW,+1.2\nR,1,3,,10.23\nR,2,4,,10.31\nR,3,1,10.40\nE,3\n");
  ReceivedBlock block;
  ASSERT_TRUE(p.TakeBlock(block));
  link.ctlSlitVideo1_DataGet(block);
  for (const Row& r : Rows(1, 1)) {
    EXPECT_EQ(r.record, std::nullopt);
    EXPECT_EQ(r.lane, std::nullopt);
  }
  EXPECT_EQ(db_.QueryInt("SELECT [風] FROM [マスタ_トラック風] WHERE [種目ID] = 1 AND [組] = 1"),
            std::nullopt);
  EXPECT_EQ(Status(1), "00");
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [ログ_チェック日時]"), 0);
  EXPECT_EQ(link.next.Heat, 1);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kExclamation);
  EXPECT_NE(prompter_.messages[0].text.find("男子 100m 予選 1組"), std::string::npos)
      << prompter_.messages[0].text;
  EXPECT_NE(prompter_.messages[0].text.find(block.Refused), std::string::npos);
  const auto steps = LogSteps();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0], "受信データ破棄 " + block.Refused);

  // Sent again whole, it is stored.
  link.ctlSlitVideo1_DataGet(Block("S\nW,+1.2\nR,1,3,,10.23\nR,2,4,,10.31\nE,2\n"));
  EXPECT_EQ(Rows(1, 1)[1].record, 1031);
  EXPECT_EQ(Status(1), "10");
}

// A journal beside the meet that the judgement refuses (here another state's pages) stops every
// read: the heat received meanwhile is told once to be sent again, logged, and stored nowhere;
// the meet and the journal stay as they were. Sent again once the journal is gone, it is stored.
TEST_F(PhotoFinishTest, AHeatARefusedJournalKeptFromTheMeetIsToldOnceToBeSentAgain) {
  AddEvent(1, 2, 4);
  PhotoFinishLink link(db_);
  link.GetNextShumoku();
  const auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string meet = bytes(file());
  const std::filesystem::path copy = dir_.path() / "renamed.qrl";
  std::filesystem::copy_file(file(), copy);
  Database(copy).ExecScript("UPDATE [マスタ_エントリー] SET [ナンバー] = 999");
  const std::filesystem::path journal = file().string() + "-journal";
  std::ofstream(journal, std::ios::binary) << test::JournalTurning(meet, bytes(copy));
  const std::string journal_bytes = bytes(journal);

  link.ctlSlitVideo1_DataGet(Block("S\nW,+1.2\nR,1,3,,10.23\nR,2,4,,10.31\nE,2\n"));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  const std::string& told = prompter_.messages[0].text;
  EXPECT_EQ(
      told.rfind("判定機から受信したデータを取り込めませんでした。\r次の種目: 男子 100m 予選 1組",
                 0),
      0u)
      << told;
  EXPECT_NE(told.find("「meet.qrl-journal」"), std::string::npos) << told;
  EXPECT_NE(told.find("判定機からもう一度送信してください。"), std::string::npos) << told;
  const auto steps = LogSteps();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].rfind(
                "受信データ破棄 「meet.qrl-journal」はこのファイルの書き込みの記録ではない", 0),
            0u)
      << steps[0];
  EXPECT_TRUE(bytes(file()) == meet) << "the refused heat was stored";
  EXPECT_TRUE(bytes(journal) == journal_bytes);

  std::filesystem::remove(journal);
  link.ctlSlitVideo1_DataGet(Block("S\nW,+1.2\nR,1,3,,10.23\nR,2,4,,10.31\nE,2\n"));
  EXPECT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(Rows(1, 1)[1].record, 1031);
  EXPECT_EQ(Status(1), "10");
}

// The receiver on a pseudo-terminal: the line settings per model, and frames written to the
// other end arriving as results of the current race.
TEST_F(PhotoFinishTest, ReceiverOnPseudoTerminal) {
  struct Model {
    int model;
    bool parity;
    bool two_stop;
  } models[] = {
      {0, true, false}, {6, true, false}, {7, false, true}, {8, false, false}, {10, false, false}};
  for (const Model& m : models) {
    // Parity is what the receiver asks of the line; a pseudo-terminal does not keep it. With
    // parity the input is checked and a byte that fails arrives as NUL, which refuses its
    // block: never dropped or stripped, which would change a time unseen.
    termios wanted{};
    wanted.c_iflag = IGNPAR | PARMRK | ISTRIP;
    ApplySerialSettings(wanted, *SerialSettingsOfModel(m.model));
    EXPECT_EQ((wanted.c_cflag & PARENB) != 0, m.parity) << m.model;
    EXPECT_EQ((wanted.c_cflag & PARODD) != 0, false) << m.model;
    EXPECT_EQ((wanted.c_iflag & INPCK) != 0, m.parity) << m.model;
    EXPECT_EQ(wanted.c_iflag & (IGNPAR | PARMRK | ISTRIP), 0u) << m.model;

    int pm = -1, ps = -1;
    char pname[128] = {};
    ASSERT_EQ(openpty(&pm, &ps, pname, nullptr, nullptr), 0);
    ctlSlitVideo rx;
    rx.SetSlitVideo(m.model);
    rx.SetCommPort(pname);
    rx.SetEnabled(true);
    if (m.parity) {
      // A pseudo-terminal does not take parity: the port is refused, naming the setting,
      // rather than opened on a line that is not what the device sends.
      EXPECT_FALSE(rx.PortOpen()) << m.model;
      EXPECT_EQ(rx.PortRefused(), "パリティ：偶数") << m.model;
      rx.SetEnabled(false);
      close(ps);
      close(pm);
      continue;
    }
    EXPECT_TRUE(rx.PortOpen()) << pname;
    EXPECT_EQ(rx.PortRefused(), "") << m.model;
    termios t{};
    ASSERT_EQ(tcgetattr(ps, &t), 0);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, m.two_stop) << m.model;
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)) << m.model;
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600)) << m.model;
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << m.model;
    rx.SetEnabled(false);
    close(ps);
    close(pm);
  }

  int master = -1, slave = -1;
  char name[128] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  AddEvent(1, 2, 4);
  PhotoFinishLink link(db_);
  ctlSlitVideo rx;
  rx.SetSlitVideo(8);
  rx.SetCommPort(name);
  int blocks = 0;
  rx.DataGet = [&] {
    ++blocks;
    link.ctlSlitVideo1_DataGet(rx.Block());
  };
  rx.SetEnabled(true);
  const std::string frames = "S\r\nW,+1.0\r\nR,1,3,,10.234\r\nR,2,1,,10.5";
  ASSERT_EQ(write(master, frames.data(), frames.size()), static_cast<ssize_t>(frames.size()));
  rx.Poll();
  const std::string rest = "01\r\nE,2\r\nS\r\nR,1,2,,11.00\r\nE,1\r\n";
  ASSERT_EQ(write(master, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  for (int i = 0; i < 100 && blocks < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rx.Poll();
  }
  EXPECT_EQ(blocks, 2);
  EXPECT_EQ(Rows(1, 1)[0].lane, 3);
  EXPECT_EQ(Rows(1, 1)[0].record, 1024);
  EXPECT_EQ(Rows(1, 1)[1].record, 1051);
  EXPECT_EQ(Rows(1, 2)[0].record, 1100);
  EXPECT_EQ(Status(1), "11");
  rx.SetEnabled(false);
  close(slave);
  close(master);
}

// While a block is handed out, a message box may run the poll timer again: that poll waits,
// and what arrived meanwhile is read at the next tick. Many blocks read at once all arrive.
TEST(ReceiverTest, APollDuringABlockWaitsAndNoBlockIsLost) {
  int master = -1, slave = -1;
  char name[128] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  ctlSlitVideo rx;
  rx.SetSlitVideo(8);
  rx.SetCommPort(name);
  std::vector<std::string> got;
  int depth = 0, deepest = 0;
  rx.DataGet = [&] {
    deepest = std::max(deepest, ++depth);
    got.push_back(rx.Block().records.at(0).Record);
    rx.Poll();

    --depth;
  };
  rx.SetEnabled(true);
  std::string frames;
  for (int i = 0; i < 40; ++i) frames += "S\nR,1,1,," + std::to_string(10 + i) + ".00\nE,1\n";
  ASSERT_EQ(write(master, frames.data(), frames.size()), static_cast<ssize_t>(frames.size()));
  for (int i = 0; i < 100 && got.size() < 40; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rx.Poll();
  }
  EXPECT_EQ(deepest, 1);
  ASSERT_EQ(got.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(got[i], std::to_string(10 + i) + ".00");
  rx.SetEnabled(false);
  close(slave);
  close(master);
}

// A block whose handling held the operator up with a box: the blocks the device sent meanwhile
// are handed out once it is answered, and are told so, with those queued behind it and one begun
// then; a block sent once the box is gone is not.
TEST(ReceiverTest, BlocksSentBehindABoxAreToldSo) {
  int master = -1, slave = -1;
  char name[128] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  ctlSlitVideo rx;
  rx.SetSlitVideo(8);
  rx.SetCommPort(name);
  const auto send = [&](const std::string& frames) {
    ASSERT_EQ(write(master, frames.data(), frames.size()), static_cast<ssize_t>(frames.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  std::vector<std::pair<std::string, bool>> got;
  rx.DataGet = [&] {
    const std::string time = rx.Block().records.at(0).Record;
    got.emplace_back(time, rx.SentBehindABox());
    if (time != "boxed") return;
    // The box is up: the device sends a heat and begins another.
    rx.HeldUp();
    send("S\nR,1,1,,under\nE,1\nS\nR,1,1,,beg");
  };
  rx.SetEnabled(true);
  send("S\nR,1,1,,before\nE,1\n");
  rx.Poll();
  send("S\nR,1,1,,boxed\nE,1\nS\nR,1,1,,queued\nE,1\n");
  rx.Poll();
  rx.Poll();
  send("un\nE,1\n");
  rx.Poll();
  send("S\nR,1,1,,after\nE,1\n");
  rx.Poll();
  EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{{"before", false},
                                                            {"boxed", false},
                                                            {"queued", true},
                                                            {"under", true},
                                                            {"begun", true},
                                                            {"after", false}}));
  rx.SetEnabled(false);
  close(slave);
  close(master);
}

TEST(ReceiverTest, PortThatCannotBeOpenedIsReportedAtTheFirstPoll) {
  ctlSlitVideo rx;
  rx.SetCommPort("/dev/ryvale-no-such-port");
  std::vector<std::string> shown;
  rx.ReportError = [&](const std::string& m) { shown.push_back(m); };
  rx.SetEnabled(true);
  EXPECT_TRUE(rx.Enabled());
  EXPECT_FALSE(rx.PortOpen());
  rx.Poll();
  EXPECT_FALSE(rx.Enabled());
  EXPECT_EQ(rx.StatusText(), "受信不可");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0],
            "シリアルポート '/dev/ryvale-no-such-port' が無効です\r判定機からの受信ができません");
}

TEST(PortPathTest, NumbersAndDevicePaths) {
  EXPECT_EQ(PortDevicePath("1"), "/dev/ttyS0");
  EXPECT_EQ(PortDevicePath("3"), "/dev/ttyS2");
  EXPECT_EQ(PortDevicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(PortDevicePath("0"), "");
  EXPECT_EQ(PortDevicePath("/etc/passwd"), "");
  EXPECT_EQ(PortDevicePath("/dev/../etc/passwd"), "");
  EXPECT_EQ(PortDevicePath("abc"), "");
}

TEST(LineFrameParserTest, BlocksAcrossFeedsAndJunkOutsideThem) {
  LineFrameParser p;
  ReceivedBlock b;
  p.Feed("garbage\nE,1\n\x01\xff\nS\nR, 1, 4,12,1:05.123\nW,+0.4");
  EXPECT_FALSE(p.TakeBlock(b));
  p.Feed("\r\nR,2,5,,10.5\nE, 2 \r\n" + std::string(300, 'R') + "\n");
  ASSERT_TRUE(p.TakeBlock(b));
  EXPECT_EQ(b.Refused, "");
  ASSERT_EQ(b.records.size(), 2u);
  EXPECT_EQ(b.records[0].Chaku, " 1");
  EXPECT_EQ(b.records[0].Number, "12");
  EXPECT_EQ(b.records[0].Record, "1:05.123");
  EXPECT_EQ(b.records[0].Unit, 3);
  EXPECT_EQ(b.records[1].Unit, 1);
  EXPECT_EQ(b.Wind, "+0.4");
  EXPECT_FALSE(p.TakeBlock(b));
  p.Feed("S\nE,0\n");
  ASSERT_TRUE(p.TakeBlock(b));
  EXPECT_EQ(b.Refused, "");
  EXPECT_EQ(b.UBoundRec(), -1);
}

// The longest line counts without its line end: with LF or CR LF it reads alike; one byte more
// refuses the block.
TEST(LineFrameParserTest, TheLongestLineReadsAlikeWithEitherLineEnd) {
  const std::string head = "R,1,2,3,";
  const std::string longest = head + std::string(LineFrameParser::kMaxLine - head.size(), '9');
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    for (const bool longer : {false, true}) {
      LineFrameParser p;
      p.Feed("S" + std::string(end) + longest + (longer ? "9" : "") + end + "E,1" + end);
      ReceivedBlock b;
      ASSERT_TRUE(p.TakeBlock(b));
      EXPECT_EQ(b.Refused.empty(), !longer) << b.Refused;
      if (!longer) {
        ASSERT_EQ(b.records.size(), 1u);
        EXPECT_EQ(b.records[0].Record.size(), LineFrameParser::kMaxLine - head.size());
      }
    }
  }
}

// A damaged block comes out refused whole, with its reason and nothing of its content; the
// block after it is read as usual.
TEST(LineFrameParserTest, DamagedBlocksAreRefusedWhole) {
  const std::string good = "R,1,4,,10.23\nR,2,5,,10.31\n";
  struct Case {
    const char* what;
    std::string block;
    const char* reason;  // a part of the reason
  } cases[] = {
      {"a record line lost", "S\nW,+1.0\nR,1,4,,10.23\nE,2\n", "2"},
      {"a record line too many", "S\n" + good + "R,3,6,,10.40\nE,2\n", "3"},
      {"a record with a field lost", "S\nR,1,4,,10.23\nR,2,10.31\nE,2\n", "R,2,10.31"},
      {"a record with a field too many", "S\nR,1,4,,10.23\nR,2,5,,,10.31\nE,2\n", "R,2"},
      {"an end line without its count", "S\n" + good + "E\n", "E"},
      {"a count that is not a number", "S\n" + good + "E,2x\n", "E,2x"},
      {"a garbled line", "S\nR,1,4,,10.23\nQ,2,5,,10.31\nE,1\n", "Q,2"},
      {"a byte lost to a parity error",
       "S\nR,1,4,,10.23\nR,2,5,,10.3" + std::string(1, '\0') + "1\nE,2\n", "R,2"},
      {"a control character", "S\nW,+1\x7f.0\n" + good + "E,2\n", "W,"},
      {"two wind lines", "S\nW,+1.0\nW,-0.2\n" + good + "E,2\n", "W,-0.2"},
      {"an over-long line", "S\n" + good + std::string(300, 'R') + "\nE,2\n", ""},
      {"cut short by the next start", "S\n" + good + "S\nR,1,1,,11.00\nE,1\n", ""},
      {"a damaged end line", "S\n" + good + "E,2" + std::string(1, '\0') + "\n", "E,2<00>"},
      {"a damaged start line", "S\x7f\n" + good + "E,2\n", "開始行"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LineFrameParser p;
    p.Feed("S\nR,1,1,,11.00\nE,1\n" + c.block + "S\nR,1,2,,12.00\nE,1\n");
    ReceivedBlock before, damaged, after;
    ASSERT_TRUE(p.TakeBlock(before));
    EXPECT_EQ(before.Refused, "");
    ASSERT_TRUE(p.TakeBlock(damaged));
    EXPECT_NE(damaged.Refused, "");
    EXPECT_NE(damaged.Refused.find(c.reason), std::string::npos) << damaged.Refused;
    EXPECT_TRUE(damaged.records.empty());
    EXPECT_EQ(damaged.Wind, "");
    if (std::string_view(c.what) == "cut short by the next start") {
      // The block that cut it short is whole and comes next.
      ASSERT_TRUE(p.TakeBlock(after));
      EXPECT_EQ(after.Refused, "");
      ASSERT_EQ(after.records.size(), 1u);
      EXPECT_EQ(after.records[0].Record, "11.00");
    }
    ASSERT_TRUE(p.TakeBlock(after));
    EXPECT_EQ(after.Refused, "");
    ASSERT_EQ(after.records.size(), 1u);
    EXPECT_EQ(after.records[0].Record, "12.00");
    EXPECT_FALSE(p.TakeBlock(after));
  }
  // Records beyond the limit refuse the block as well.
  LineFrameParser p;
  std::string many = "S\n";
  for (size_t i = 0; i <= LineFrameParser::kMaxRecords; ++i) many += "R,1,1,,10.00\n";
  p.Feed(many + "E," + std::to_string(LineFrameParser::kMaxRecords + 1) + "\n");
  ReceivedBlock b;
  ASSERT_TRUE(p.TakeBlock(b));
  EXPECT_NE(b.Refused, "");
  EXPECT_TRUE(b.records.empty());
}

TEST_F(PhotoFinishTest, StatusDialogSetsAndClearsOnlyTheReceivedBit) {
  AddEvent(1, 3, 4);
  AddEvent(2, 1, 4, 0, true, 1, "女子");  // back straight
  AddEvent(3, 2, 4, 0, true, 0, "少年");
  db_.Execute("UPDATE [マスタ_実施競技] SET [種目種類] = 2 WHERE [ID] = 3");  // field: never listed
  SetStatus(1, "000");
  ReceptionStatus dlg(db_);
  dlg.RefreshScreen(0);
  ASSERT_EQ(dlg.lines().size(), 3u);
  EXPECT_EQ(dlg.lines()[1].text, "　　　 男子 100m 予選 2組");
  dlg.JokyoSet({1}, 1);
  EXPECT_EQ(Status(1), "010");
  EXPECT_EQ(dlg.lines()[1].text, "受信済 男子 100m 予選 2組");
  dlg.JokyoSet({0, 2}, 1);
  EXPECT_EQ(Status(1), "111");

  struct Case {
    char before;
    int flag;
    char after;
  } cases[] = {{'0', 1, '1'}, {'2', 1, '3'}, {'4', 1, '5'}, {'7', 1, '7'},
               {'7', 0, '6'}, {'3', 0, '2'}, {'1', 0, '0'}, {'6', 0, '6'}};
  for (const Case& c : cases) {
    SetStatus(1, std::string(3, c.before));
    dlg.RefreshScreen(0);
    dlg.JokyoSet({2}, c.flag);
    EXPECT_EQ(Status(1), std::string(2, c.before) + c.after) << c.before << " flag " << c.flag;
  }
  dlg.RefreshScreen(1);
  ASSERT_EQ(dlg.lines().size(), 1u);
  EXPECT_EQ(dlg.lines()[0].text, "　　　 女子 100m 予選 1組");
}

TEST_F(PhotoFinishTest, RunningOrderMovesSortsAndAppliesOneStraight) {
  AddEvent(1, 1, 4);
  AddEvent(2, 1, 4, 0, true, 0, "女子");
  AddEvent(3, 1, 4, 0, true, 0, "少年");
  AddEvent(4, 1, 4, 0, true, 1, "一般");
  db_.Execute(
      "UPDATE [マスタ_実施競技] SET [日付0] = '05/10', [開始時刻0] = '10:30' WHERE [ID] = 1");
  db_.Execute(
      "UPDATE [マスタ_実施競技] SET [日付0] = '05/10', [開始時刻0] = '09:00' WHERE [ID] = 2");
  SetStatus(1, "0", 0);
  SetStatus(2, "0", 1);
  SetStatus(3, "0", 2);
  SetStatus(4, "0", 7);
  RunningOrder dlg(db_);
  dlg.ListRefresh(0);
  ASSERT_EQ(dlg.items().size(), 3u);
  EXPECT_EQ(dlg.items()[0].text, "05/10 10:30 男子 100m 予選");
  EXPECT_EQ(dlg.ButtonsFor(0).up, false);
  EXPECT_EQ(dlg.ButtonsFor(0).down, true);
  EXPECT_EQ(dlg.ButtonsFor(2).up, true);
  EXPECT_EQ(dlg.ButtonsFor(2).down, false);
  EXPECT_EQ(dlg.ButtonsFor(-1).up || dlg.ButtonsFor(-1).down, false);

  dlg.AutoSort();  // a round without a date sorts first
  EXPECT_EQ(dlg.items()[0].text, "            少年 100m 予選");
  EXPECT_EQ(dlg.items()[1].text, "05/10 09:00 女子 100m 予選");
  EXPECT_EQ(dlg.MoveDown(0), 1);
  dlg.Apply();
  auto order = [&](int id) {
    return db_.QueryInt("SELECT [順序] FROM [マスタ_写真判定状況] WHERE [種目ID] = ?", id);
  };
  EXPECT_EQ(order(2), 0);
  EXPECT_EQ(order(3), 1);
  EXPECT_EQ(order(1), 2);
  EXPECT_EQ(order(4), 7);  // the other straight keeps its order

  RunningOrder single(db_);
  single.ListRefresh(1);
  ASSERT_EQ(single.items().size(), 1u);
  EXPECT_FALSE(single.ButtonsFor(0).up || single.ButtonsFor(0).down);
}

class FakeStripWindow : public PhotoFinishWindow {
 public:
  bool strip = false;
  int recolours = 0;
  std::map<std::string, bool> enabled;
  void ShowStrip(bool v) override { strip = v; }
  void SetCommandEnabled(std::string_view item, bool on) override {
    enabled[std::string(item)] = on;
  }
  void SizeControls() override {}
  void RecolourHeatStatus() override { ++recolours; }
};

TEST_F(PhotoFinishTest, ConnectReportsAPortThatCannotBeOpened) {
  const auto saved = SettingsFile.FileName();
  SettingsFile.SetFileName(dir_.path() / "QUARLE.ini");
  ASSERT_TRUE(SettingsFile.SaveIni("SlitVideo", "ComPort", "/dev/ryvale-no-such-port"));
  AddEvent(1, 1, 4);
  ctlSlitVideo rx;
  PhotoFinishLink link(db_);
  FakeStripWindow window;
  PhotoFinishCommands cmds(rx, link, window);
  cmds.SetSlitVideo();
  EXPECT_FALSE(cmds.mnuHanteiOnline_Click());
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, PortFailureText("/dev/ryvale-no-such-port"));
  EXPECT_FALSE(rx.Enabled());
  EXPECT_FALSE(window.strip);
  EXPECT_TRUE(window.enabled.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "HANTEI.log"));

  int master = -1, slave = -1;
  char name[128] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  ASSERT_TRUE(SettingsFile.SaveIni("SlitVideo", "ComPort", name));
  // A model with parity: the pseudo-terminal opens but does not take it, and the message says so.
  ASSERT_TRUE(SettingsFile.SaveIni("SlitVideo", "SlitVideo", "0"));
  cmds.SetSlitVideo();
  EXPECT_FALSE(cmds.mnuHanteiOnline_Click());
  ASSERT_EQ(prompter_.messages.size(), 2u);
  EXPECT_EQ(prompter_.messages[1].text,
            std::string("シリアルポート '") + name +
                "' が無効です\rポートが設定（パリティ：偶数）を受け付けませんでした\r"
                "判定機からの受信ができません");
  EXPECT_FALSE(rx.Enabled());
  EXPECT_FALSE(window.strip);

  ASSERT_TRUE(SettingsFile.SaveIni("SlitVideo", "SlitVideo", "7"));
  cmds.SetSlitVideo();
  EXPECT_TRUE(cmds.mnuHanteiOnline_Click());
  EXPECT_TRUE(rx.Enabled());
  EXPECT_EQ(rx.SlitVideo(), 7);
  EXPECT_TRUE(window.strip);
  EXPECT_FALSE(window.enabled["mnuHanteiOnline"]);
  EXPECT_TRUE(window.enabled["mnuHanteiOffline"]);
  EXPECT_FALSE(window.enabled["mnuHanteiSetting"]);
  EXPECT_EQ(link.label, "男子 100m 予選 1組");

  bool off_while_shown = false;
  cmds.mnuHanteiJokyo_Click([&] { off_while_shown = !rx.Enabled(); });
  EXPECT_TRUE(off_while_shown);
  EXPECT_TRUE(rx.Enabled());
  EXPECT_EQ(window.recolours, 1);
  bool on_while_shown = false;
  cmds.mnuHanteiTime_Click([&] { on_while_shown = rx.Enabled(); });
  EXPECT_TRUE(on_while_shown);
  EXPECT_EQ(LogSteps(), (std::vector<std::string>{"接続", "データ取得状況照会更新", "順序設定"}));

  cmds.mnuHanteiOffline_Click();
  EXPECT_FALSE(rx.Enabled());
  EXPECT_FALSE(window.strip);
  EXPECT_TRUE(window.enabled["mnuHanteiOnline"]);
  EXPECT_FALSE(window.enabled["mnuHanteiOffline"]);
  cmds.mnuHanteiJokyo_Click([] {});
  EXPECT_FALSE(rx.Enabled());  // a status query while disconnected leaves it off
  close(slave);
  close(master);
  SettingsFile.SetFileName(saved);
}

// Remarks judge the received mark in the scale of the received round: a hand-timed round stores
// tenths, compared in hundredths, whatever the window shows. Two records beaten: both remarks,
// best first.
TEST_F(PhotoFinishTest, RemarksUseTheReceivedRoundsUnit) {
  db_.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順], [新記録備考表示],"
      " [タイ記録備考表示], [風力考慮なし], [計測単位]) VALUES (1, '大会', 1, '大会新', "
      "'大会タイ', 0, 0)");
  db_.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順], [新記録備考表示],"
      " [タイ記録備考表示], [風力考慮なし], [計測単位]) VALUES (2, '県', 2, '県新', '県タイ', 0, "
      "0)");
  db_.Execute(
      "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
      " VALUES (1, '*', '100m', 1060), (2, '*', '100m', 1050)");
  for (const int unit : {0, 1}) {
    AddEvent(1, 1, 2, 0, false);
    db_.Execute("UPDATE [マスタ_実施競技] SET [計測単位0] = ? WHERE [ID] = 1", unit);
    PhotoFinishLink link(db_);
    link.ctlSlitVideo1_DataGet(Block("S\nR,1,1,,10.40\nR,2,2,,105\nE,2\n"));
    const auto rows = Rows(1, 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].remark, "県新 大会新");
    EXPECT_EQ(rows[1].remark, std::nullopt);  // "105" is 105 whole seconds
    EXPECT_EQ(rows[0].record, unit == 0 ? 1040 : 104);
    db_.ExecScript(
        "DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_エントリー];"
        " DELETE FROM [マスタ_トラック記録]; DELETE FROM [マスタ_トラック風];"
        " DELETE FROM [マスタ_写真判定状況];");
  }
}

// A runner disqualified before the device sends the heat (again) keeps the time it brings him,
// but the time claims no record, and the runner behind him wins the heat.
TEST_F(PhotoFinishTest, AKeptDisqualificationClaimsNoRecordAndNoPlace) {
  AddMeetRecord("100m", 1050);
  AddEvent(1, 1, 3, 0, false);
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = 1, [失格棄権] = '失格', [備考] = '大会新'"
      " WHERE [種目ID] = 1 AND [画面表示順] = 1");
  PhotoFinishLink link(db_);
  link.ctlSlitVideo1_DataGet(Block("S\nR,1,1,,10.40\nR,2,2,,10.45\nR,3,3,,10.60\nE,3\n"));
  const auto rows = Rows(1, 1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].status, "失格");
  EXPECT_EQ(rows[0].record, 1040);
  EXPECT_EQ(rows[0].remark, std::nullopt);
  EXPECT_EQ(rows[1].place, 1);
  EXPECT_EQ(rows[1].remark, "大会新");
  EXPECT_EQ(rows[2].place, 2);
  EXPECT_EQ(rows[2].remark, std::nullopt);
}

// Runners typed in places 1-6 and a status typed on lane 7; the device then sends lanes 1-6
// in another order. The rows it did not bring close up behind the kept status.
TEST_F(PhotoFinishTest, RowsNotReceivedCloseUpBehindAKeptStatus) {
  AddEvent(1, 1, 8, 0, false);
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順]"
      " WHERE [種目ID] = 1");
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [失格棄権] = '失格' WHERE [種目ID] = 1"
      " AND [レーン] = 7");
  PhotoFinishLink link(db_);
  link.ctlSlitVideo1_DataGet(
      Block("S\nR,1,5,,10.11\nR,2,2,,10.22\nR,3,3,,10.33\n"
            "R,4,6,,10.44\nR,5,1,,10.55\nR,6,4,,10.66\nE,6\n"));
  std::string places;
  for (const Row& row : Rows(1, 1)) {
    places += std::to_string(row.lane.value_or(0)) + ":" +
              (row.place ? std::to_string(*row.place) : "-") + row.status.value_or("") + " ";
  }
  EXPECT_EQ(places, "5:1 2:2 3:3 6:4 1:5 4:6 7:7失格 8:7 ");
}

// Five runners (teams) typed in lanes 1-5, and a status typed or pasted on the empty row 7; the
// device then sends the whole heat, lanes 6-8 too, as bytes on the line. Nobody takes the status
// of the row of nobody: the places are the device's, no row holds a status.
TEST_F(PhotoFinishTest, AStatusOnARowOfNobodyPassesToNobodyTheDevicePutsThere) {
  db_.Execute("INSERT OR IGNORE INTO [マスタ_失格棄権] VALUES ('失格', 2)");
  struct Case {
    bool relay;
    const char* status;
    const char* block;
  } cases[] = {
      {false, "失格",
       "S\nR,1,3,,10.30\nR,2,1,,10.40\nR,3,2,,10.50\nR,4,4,,10.60\nR,5,5,,10.70\n"
       "R,6,8,,10.80\nR,7,7,,10.90\nR,8,6,,11.00\nE,8\n"},
      {false, "棄権",
       "S\nR,1,3,,10.30\nR,2,1,,10.40\nR,3,2,,10.50\nR,4,4,,10.60\nR,5,5,,10.70\n"
       "R,6,8,,10.80\nR,7,7,,10.90\nR,8,6,,11.00\nE,8\n"},
      // By bib alone.
      {false, "失格",
       "S\nR,1,,103,10.30\nR,2,,101,10.40\nR,3,,102,10.50\nR,4,,104,10.60\n"
       "R,5,,105,10.70\nR,6,,108,10.80\nR,7,,107,10.90\nR,8,,106,11.00\nE,8\n"},
      {true, "失格",
       "S\nR,1,3,,40.30\nR,2,1,,40.40\nR,3,2,,40.50\nR,4,4,,40.60\nR,5,5,,40.70\n"
       "R,6,8,,40.80\nR,7,7,,40.90\nR,8,6,,41.00\nE,8\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.relay ? "relay " : "individual ") + c.status + " " + c.block);
    AddEvent(1, 1, 8, 0, false);
    if (c.relay) {
      db_.ExecScript("DELETE FROM [マスタ_エントリー]; DELETE FROM [マスタ_トラック記録];");
      db_.Execute(
          "UPDATE [マスタ_実施競技] SET [種目名] = '4×100mR', [種目種類] = 1 WHERE [ID] = 1");
      ASSERT_TRUE(Mod0120::Entry_Add0(db_, 1, 0, 1, 1, 8));
      db_.Execute(
          "UPDATE [マスタ_Rエントリー] SET [チーム名] = 'チーム' || [レーン], [参考記録] = '出場'"
          " WHERE [種目ID] = 1");
    }
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順]"
        " WHERE [種目ID] = 1 AND [画面表示順] <= 5");
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [失格棄権] = ? WHERE [種目ID] = 1 AND [画面表示順] = 7",
        c.status);
    PhotoFinishLink link(db_);
    link.ctlSlitVideo1_DataGet(Block(c.block));
    std::string places;
    for (const Row& row : Rows(1, 1)) {
      places += std::to_string(row.lane.value_or(0)) + ":" +
                (row.place ? std::to_string(*row.place) : "-") + row.status.value_or("") + " ";
    }
    EXPECT_EQ(places, "3:1 1:2 2:3 4:4 5:5 8:6 7:7 6:8 ");
    db_.ExecScript(
        "DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_エントリー];"
        " DELETE FROM [マスタ_Rエントリー]; DELETE FROM [マスタ_トラック記録];"
        " DELETE FROM [マスタ_トラック風]; DELETE FROM [マスタ_写真判定状況];");
  }
}

// A runner who held a time and 大会新 and is left out when the heat is received again keeps no
// time and no record remark beside it; what else his remark holds stays. A relay team alike.
TEST_F(PhotoFinishTest, ARowLeftWithoutATimeKeepsNoRecordRemark) {
  AddMeetRecord("100m", 1045);
  AddMeetRecord("4×100mR", 4045);
  for (const bool relay : {false, true}) {
    SCOPED_TRACE(relay ? "relay" : "individual");
    AddEvent(1, 1, 3, 0, false);
    if (relay) {
      db_.ExecScript("DELETE FROM [マスタ_エントリー]; DELETE FROM [マスタ_トラック記録];");
      db_.Execute(
          "UPDATE [マスタ_実施競技] SET [種目名] = '4×100mR', [種目種類] = 1 WHERE [ID] = 1");
      ASSERT_TRUE(Mod0120::Entry_Add0(db_, 1, 0, 1, 1, 3));
      db_.Execute(
          "UPDATE [マスタ_Rエントリー] SET [チーム名] = 'チーム' || [レーン], [参考記録] = '出場'"
          " WHERE [種目ID] = 1");
    }
    const std::string t = relay ? "40." : "10.";
    PhotoFinishLink link(db_);
    link.ctlSlitVideo1_DataGet(
        Block("S\nR,1,1,," + t + "40\nR,2,2,," + t + "50\nR,3,3,," + t + "60\nE,3\n"));
    ASSERT_EQ(Rows(1, 1)[0].remark, "大会新");
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [備考] = '写真判定 ' || [備考] WHERE [種目ID] = 1"
        " AND [レーン] = 1");
    SetStatus(1, "0");
    link.ctlSlitVideo1_DataGet(Block("S\nR,1,2,," + t + "50\nR,2,3,," + t + "60\nE,2\n"));
    const auto rows = Rows(1, 1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].lane, 1);
    EXPECT_EQ(rows[2].record, std::nullopt);
    EXPECT_EQ(rows[2].remark, "写真判定");
    db_.ExecScript(
        "DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_エントリー];"
        " DELETE FROM [マスタ_Rエントリー]; DELETE FROM [マスタ_トラック記録];"
        " DELETE FROM [マスタ_トラック風]; DELETE FROM [マスタ_写真判定状況];");
  }
}

}  // namespace
}  // namespace ryvale::devices
