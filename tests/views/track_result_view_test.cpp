#include "core/round_marks.h"
#include "views/track_result_view.h"

#include <gtest/gtest.h>

#include "core/schema.h"
#include "editing/cell_values.h"
#include "setup/event_dialog_model.h"
#include "views/grid_support.h"
#include "views/heat_checker.h"
#include "views/heat_status.h"
#include "views/individual_entry_grid.h"
#include "views/relay_entry_grid.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace rc = views::result_col;
using editing::GridColor::kBandEven;
using editing::GridColor::kWindowBackground;
using std::nullopt;
using views::CheckerMark;
using views::HeatState;

TEST(TrackTimeFormats, ShowPackedTimesByDisplayAndUnit) {
  struct Case {
    bool relay;
    int display, unit;
    const char* value;
    const char* record;  // the value through the record format
    const char* detail;  // the value through the detail format
  } cases[] = {
      {false, 0, 0, "1034", "10.34", "1.034"},
      {false, 0, 0, "5", "0.05", "0.005"},
      {false, 0, 1, "103", "10.3", "1.03"},
      {false, 3, 0, "21023", "2:10:23", "0:21:02.3"},
      {false, 3, 1, "210234", "21:02:34", "2:10:23.4"},
      {false, 1, 0, "10234", "1:02.34", "0:10.234"},
      {false, 1, 1, "1023", "1:02.3", "0:10.23"},
      {false, 1, 2, "1023", "1023", "1023"},
      {true, 0, 0, "4012", "40.12", "4.012"},
      {true, 3, 0, "31234", "3:12.34", "0:31.234"},  // relays have no road form
      {true, 1, 1, "31234", "31:23.4", "3:12.34"},
      {true, 0, 5, "4012", "4012", "4012"},
  };
  for (const Case& c : cases) {
    const views::TimeFormats f = views::TrackTimeFormats(c.relay, c.display, c.unit);
    const auto show = [&](const std::string& format) {
      return format.empty() ? std::string(c.value) : editing::FormatDigits(c.value, format);
    };
    EXPECT_EQ(show(f.record), c.record) << c.relay << c.display << c.unit << c.value;
    EXPECT_EQ(show(f.detail), c.detail) << c.relay << c.display << c.unit << c.value;
  }
}

TEST(TrackRoundTabs, ResultTabsThenOverallTabs) {
  using Tabs = views::RoundTabs;
  views::TrackEventRow ev;
  ev.heats = {2, 0, 1};
  ev.lanes = {8, 8, 8};
  ev.round_names = {"予選", "準決勝", "決勝"};
  ev.by_place = {3, 1};
  ev.by_time = {2, 1};
  EXPECT_EQ(
      views::TrackRoundTabs(ev, {1, 0, 0}),
      (Tabs{
          {"K0", "予選[3着+2]"}, {"K2", "決勝"}, {"S0", "予選(TR総合)"}, {"S2", "決勝(TR総合)"}}));
  EXPECT_EQ(views::TrackRoundTabs(ev, {2, 0, 1})[2].second, "予選(部門別)");
  ev.time_display = 3;  // road: per group whatever the slots hold
  EXPECT_EQ(views::TrackRoundTabs(ev, {0, 0, 0})[3].second, "決勝(部門別)");
  ev.heats = {0, 0, 0};
  EXPECT_TRUE(views::TrackRoundTabs(ev, {}).empty());
}

TEST(HeatStatus, DigitsBecomeStatesAndTheTitleWaitsForEveryHeat) {
  const views::RoundStatus mixed = views::ParseRoundStatus("0202");
  EXPECT_EQ(mixed.heats, (std::vector<HeatState>{HeatState::kNone, HeatState::kRecorded,
                                                 HeatState::kNone, HeatState::kRecorded}));
  EXPECT_FALSE(mixed.Complete());
  const views::RoundStatus done = views::ParseRoundStatus("2367");
  EXPECT_EQ(done.heats, std::vector<HeatState>(4, HeatState::kRecorded));
  EXPECT_TRUE(done.Complete());
  EXPECT_EQ(views::HeatStateOf(5), HeatState::kReceived);
  EXPECT_EQ(views::HeatStateOf(4), HeatState::kEntryDone);
  EXPECT_EQ(views::HeatStateOf(1), HeatState::kReceived);
  EXPECT_EQ(views::HeatStateOf(0), HeatState::kNone);
  // No digit means nothing has been recorded, not that everything has.
  EXPECT_TRUE(views::ParseRoundStatus("").heats.empty());
  EXPECT_FALSE(views::ParseRoundStatus("").Complete());
  EXPECT_EQ(views::FieldTitleState(6), views::TitleState::kComplete);
  EXPECT_EQ(views::FieldTitleState(5), views::TitleState::kReceived);
  EXPECT_EQ(views::FieldTitleState(4), views::TitleState::kEntryDone);
  EXPECT_EQ(views::FieldTitleState(0), views::TitleState::kPending);
  // The four states and the title keep colours apart.
  EXPECT_NE(views::HeatCellColor(HeatState::kNone), views::HeatCellColor(HeatState::kRecorded));
  EXPECT_NE(views::TitleColor(views::TitleState::kPending),
            views::TitleColor(views::TitleState::kComplete));
  EXPECT_EQ(views::HeatFirstRow(5, 32, 4, 4), 29);
}

TEST(CheckerLaneList, ItemsAndMarks) {
  EXPECT_EQ(
      views::CheckerLaneItem(1, 3) + views::CheckerLaneItem(1, 5) + views::CheckerLaneItem(2, 4),
      "01.03,01.05,02.04,");
  EXPECT_EQ(views::CheckerLaneItem(1, nullopt), "01.,");
  EXPECT_EQ(views::CheckerLaneItem(12, 10), "12.10,");
  const std::string list = "01.03,01.05,01.03,11.03,";
  EXPECT_EQ(views::MarkInList(list, 1, 3), CheckerMark::kDuplicate);
  EXPECT_EQ(views::MarkInList(list, 1, 5), CheckerMark::kEntered);
  EXPECT_EQ(views::MarkInList(list, 1, 1), CheckerMark::kOpen);
  EXPECT_EQ(views::MarkInList(list, 1, 30), CheckerMark::kOpen);  // "01.03," is not "01.30,"
  EXPECT_EQ(views::MarkInList("", 2, 1), CheckerMark::kOpen);
}

TEST(WindColumns, ShowTenthsSignedAndCutToThreeDigits) {
  editing::GridModel g;
  views::LayOutGrid(g, views::GridShape{5, 2, 6, false}, views::WindColumns(), 9);
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {{"12", "+1.2"}, {"-5", "-0.5"},    {"0", "0.0"},      {"20", "+2.0"},
               {"", ""},       {"1234", "+12.3"}, {"-1234", "-12.3"}};
  for (const auto& c : cases) {
    EXPECT_EQ(editing::GetFormat(g, views::wind_col::kWind, c.stored), c.shown) << c.stored;
  }
  EXPECT_EQ(g.ColKey(views::wind_col::kKumi), "KUMI");
  EXPECT_EQ(g.InputType(views::wind_col::kKumi), "X");
  EXPECT_EQ(g.InputType(views::wind_col::kWind), "N");
}

class TrackResultViewTest : public ViewsTest {
 protected:
  // An individual event of round 0 with `heats` x `lanes`, its slots filled with bibs 100 + lane
  // (heat 2: 200 + lane), names typed in by hand so the master refresh leaves them alone.
  void MakeEvent(int heats, int lanes, int display = 0, bool wind = true) {
    AddEvent(heats, lanes, display);
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [風計測] = ?, [通過着0] = 3, [通過プラス0] = 2 WHERE [ID] = "
        "?",
        wind ? 1 : 0, kEvent);
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = [組] * 100 + [レーン],"
        " [競技者名] = '選手' || ([組] * 100 + [レーン]), [集計部門] = '一般'"
        " WHERE [種目ID] = ? AND [ラウンド] = 0",
        kEvent);
  }
  // A relay of round 0 "決勝" with `heats` x `lanes`, the teams 東高 + lane in the group 一般.
  void MakeRelayEvent(int heats, int lanes, int display = 0) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [風計測], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0], [通過着0], "
        "[通過プラス0])"
        " VALUES (?, 1, '男子', '4x400mR', 1, ?, 1, ?, ?, ?, '決勝', 0, 0)",
        kEvent, display, kMaster, heats, lanes);
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", kEvent);
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 1, static_cast<int16_t>(heats),
                                    static_cast<int16_t>(lanes)));
    db_.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = '東高' || [レーン], [集計部門] = '一般'"
        " WHERE [種目ID] = ?",
        kEvent);
  }
  // Result row at screen position `pos` of heat `heat`.
  void Result(int heat, int pos, std::optional<int> lane, std::optional<int> time,
              std::optional<int> detail = nullopt) {
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [記録] = ?, [記録詳細] = ?"
        " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = ? AND [画面表示順] = ?",
        lane, time, detail, kEvent, heat, pos);
  }
  void Slot(int heat, int lane, const char* column, const char* value) {
    db_.Execute(std::string("UPDATE [マスタ_エントリー] SET [") + column +
                    "] = ? WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = ? AND [レーン] = ?",
                value, kEvent, heat, lane);
  }
  void ShowTrack(bool keep = false) {
    node_ = "C4" + Id6(kEvent);
    editor_->view.CurrentNodeKey = node_;
    window_.selected.clear();
    views_->track().Redraw_TrackRec(node_, keep);
  }
  void Tab(const std::string& key) {
    window_.selected = key;
    views_->track().DrawGrid(views_->globals().CurrentEventKind, false);
  }
  editing::GridModel& W() { return editor_->vsgGrid(1); }
  editing::GridModel& C() { return views_->track().checker(); }
};

TEST_F(TrackResultViewTest, ANodeClickDrawsHeatsWindAndChecker) {
  MakeEvent(2, 4);
  Result(1, 1, 3, 1034, 10338);
  Result(1, 2, 1, 1056);
  Result(2, 1, 4, 1101);
  db_.Execute("UPDATE [マスタ_トラック風] SET [風] = 12 WHERE [種目ID] = ? AND [組] = 1", kEvent);
  Slot(1, 2, "参考記録", "欠場");
  Slot(1, 4, "参考記録", "出場");

  node_ = "C4" + Id6(kEvent);
  const explorer::ViewDrawer* drawer = dispatch_.Find(4);
  ASSERT_NE(drawer, nullptr);
  drawer->draw(explorer::DrawRequest{node_, false});

  EXPECT_EQ(window_.tabs, (views::RoundTabs{{"K0", "予選[3着+2]"}, {"S0", "予選(TR総合)"}}));
  EXPECT_EQ(window_.selected, "K0");
  EXPECT_TRUE(window_.shown["fraGrid0"]);
  EXPECT_TRUE(window_.shown["fraGrid1"]);
  EXPECT_EQ(window_.sub_title, "風速");
  EXPECT_TRUE(window_.shown["vsgChecker"]);
  ASSERT_EQ(G().Rows(), 5 + 8);
  EXPECT_EQ(G().Cols(), rc::kCount);
  EXPECT_EQ(T(5, rc::kKumi), "1組");
  EXPECT_EQ(T(5, rc::kNumber), "103");
  EXPECT_EQ(T(5, 11), "選手103");
  EXPECT_EQ(T(5, rc::kRec), "10.34");
  EXPECT_EQ(T(5, rc::kRec2), "10.338");
  EXPECT_EQ(T(6, rc::kRec), "10.56");
  EXPECT_EQ(T(7, rc::kLane), "");  // no lane: no competitor either
  EXPECT_EQ(T(7, rc::kNumber), "");
  EXPECT_EQ(T(9, rc::kKumi), "2組");
  EXPECT_EQ(T(9, rc::kRec), "11.01");
  EXPECT_EQ(G().Format(rc::kRec), "0\\.00");
  EXPECT_EQ(views_->track().CheckerLaneList(), "01.03,01.01,01.,01.,02.04,02.,02.,02.,");
  // Heat bands over the editable columns only.
  EXPECT_EQ(G().CellBackColor(5, 4), kWindowBackground);
  EXPECT_EQ(G().CellBackColor(8, 14), kWindowBackground);
  EXPECT_EQ(G().CellBackColor(9, 4), kBandEven);
  EXPECT_EQ(G().CellBackColor(12, 14), kBandEven);
  EXPECT_NE(G().CellBackColor(9, 2), kBandEven);
  EXPECT_EQ(G().Row(), 5);
  EXPECT_EQ(G().Col(), 4);

  ASSERT_EQ(W().Rows(), 5 + 2);
  EXPECT_EQ(W().TextMatrix(5, 1), "1組");
  EXPECT_EQ(W().TextMatrix(5, 2), "+1.2");
  EXPECT_EQ(W().TextMatrix(6, 1), "2組");
  EXPECT_EQ(W().TextMatrix(6, 2), "");
  EXPECT_EQ(W().Row(), 5);
  EXPECT_EQ(W().Col(), 2);

  ASSERT_EQ(C().Rows(), G().Rows());
  EXPECT_EQ(C().FixedRows(), G().FixedRows());
  EXPECT_EQ(C().TextMatrix(5, 0), "1組");
  EXPECT_EQ(C().TextMatrix(5, 1), "1");
  EXPECT_EQ(C().TextMatrix(5, 2), "101");
  EXPECT_EQ(C().TextMatrix(6, 2), "欠場");
  EXPECT_EQ(C().CellForeColor(6, 2), editing::GridColor::kRed);
  EXPECT_EQ(C().CellForeColor(8, 2), editing::GridColor::kBlue);
  EXPECT_EQ(views::CheckerMarkOf(C().CellBackColor(5, 1)), CheckerMark::kEntered);  // 1-1
  EXPECT_EQ(views::CheckerMarkOf(C().CellBackColor(7, 1)), CheckerMark::kEntered);  // 1-3
  EXPECT_EQ(C().CellBackColor(6, 1), kWindowBackground);
  EXPECT_EQ(C().CellBackColor(9, 1), kBandEven);
  EXPECT_EQ(views::CheckerMarkOf(C().CellBackColor(12, 1)), CheckerMark::kEntered);  // 2-4
}

TEST_F(TrackResultViewTest, CheckerFollowsLanesTypedAndCleared) {
  MakeEvent(1, 4, 0, false);
  ShowTrack();
  EXPECT_FALSE(window_.shown["fraGrid1"]);
  ASSERT_EQ(G().Rows(), 9);
  // on, on, on for three rows given lane 3, then off, off, off as they lose it again.
  const CheckerMark expected[] = {CheckerMark::kEntered,   CheckerMark::kDuplicate,
                                  CheckerMark::kDuplicate, CheckerMark::kDuplicate,
                                  CheckerMark::kEntered,   CheckerMark::kOpen};
  const int lane3 = 7;
  for (int step = 0; step < 6; ++step) {
    const int row = 5 + step % 3;
    if (step < 3) {
      G().SetTextMatrix(row, rc::kLane, "3");
      views::CheckerOn(C(), "1組", "3");
    } else {
      G().SetTextMatrix(row, rc::kLane, "");
      views::CheckerOff(C(), G(), "1組", "3");
    }
    EXPECT_EQ(views::CheckerMarkOf(C().CellBackColor(lane3, 0)), expected[step]) << step;
  }
  EXPECT_EQ(C().CellBackColor(lane3, 2), kWindowBackground);
  // "03" is not the lane text "3"; an open row stays open.
  views::CheckerOn(C(), "1組", "03");
  views::CheckerOff(C(), G(), "1組", "4");
  for (int r = 5; r < 9; ++r) EXPECT_EQ(C().CellBackColor(r, 0), kWindowBackground) << r;
  G().SetTextMatrix(5, rc::kLane, "2");
  G().SetTextMatrix(6, rc::kLane, "2");
  G().SetTextMatrix(7, rc::kLane, "2");
  EXPECT_EQ(views::CheckerSearch(G(), "1組", "2"), "NG");
  G().SetTextMatrix(5, rc::kLane, "");
  G().SetTextMatrix(6, rc::kLane, "");
  EXPECT_EQ(views::CheckerSearch(G(), "1組", "2"), "7");
  EXPECT_EQ(views::CheckerSearch(G(), "2組", "2"), "");
}

TEST_F(TrackResultViewTest, HeatCellsAndTitleFollowTheRoundStatus) {
  MakeEvent(4, 8, 0, false);
  const struct {
    const char* flags;
    std::vector<HeatState> cells;
    bool title_green;
  } cases[] = {
      {"0202",
       {HeatState::kNone, HeatState::kRecorded, HeatState::kNone, HeatState::kRecorded},
       false},
      {"2367", std::vector<HeatState>(4, HeatState::kRecorded), true},
      {"5410",
       {HeatState::kReceived, HeatState::kEntryDone, HeatState::kReceived, HeatState::kNone},
       false},
  };
  for (const auto& c : cases) {
    db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = ? WHERE [種目ID] = ?", c.flags, kEvent);
    ShowTrack();
    ASSERT_EQ(G().Rows(), 37);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(G().CellBackColor(5 + 8 * i, rc::kKumi), views::HeatCellColor(c.cells[i]))
          << c.flags << " heat " << i + 1;
      EXPECT_FALSE(G().CellBackColor(6 + 8 * i, rc::kKumi).has_value());
    }
    EXPECT_EQ(window_.title_color, views::TitleColor(c.title_green ? views::TitleState::kComplete
                                                                   : views::TitleState::kPending))
        << c.flags;
  }
  // An empty status paints no heat cell (and divides nothing) and leaves the title grey.
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '' WHERE [種目ID] = ?", kEvent);
  ShowTrack();
  EXPECT_FALSE(G().CellBackColor(5, rc::kKumi).has_value());
  EXPECT_EQ(window_.title_color, views::TitleColor(views::TitleState::kPending));
  db_.Execute("DELETE FROM [マスタ_写真判定状況] WHERE [種目ID] = ?", kEvent);
  ShowTrack();
  EXPECT_EQ(window_.title_color, views::TitleColor(views::TitleState::kPending));
}

TEST_F(TrackResultViewTest, CurrentViewRepaintsHeatsOrTitleOnly) {
  MakeEvent(2, 2, 0, false);
  Result(1, 1, 1, 1040);
  Result(2, 1, 2, 1050);
  ShowTrack();
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '22' WHERE [種目ID] = ?", kEvent);
  views::Redraw_GroupStatus_Current(views_->context());
  EXPECT_EQ(G().CellBackColor(7, rc::kKumi), views::HeatCellColor(HeatState::kRecorded));
  EXPECT_EQ(window_.title_color, views::TitleColor(views::TitleState::kComplete));
  Tab("S0");
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '20' WHERE [種目ID] = ?", kEvent);
  views::Redraw_GroupStatus_Current(views_->context());
  EXPECT_EQ(window_.title_color, views::TitleColor(views::TitleState::kPending));
  ASSERT_EQ(G().Rows(), 7);
  EXPECT_EQ(G().CellBackColor(6, 3), kWindowBackground);  // the ranking rows are not heats

  // A field event's title by its single digit.
  const struct {
    const char* digit;
    views::TitleState state;
  } cases[] = {{"6", views::TitleState::kComplete},
               {"5", views::TitleState::kReceived},
               {"4", views::TitleState::kEntryDone},
               {"0", views::TitleState::kPending}};
  for (const auto& c : cases) {
    db_.Execute("UPDATE [マスタ_実施競技] SET [記録済状況] = ? WHERE [ID] = ?", c.digit, kEvent);
    editor_->view.CurrentNodeKey = "C5" + Id6(kEvent);
    views::Redraw_GroupStatus_Current(views_->context());
    EXPECT_EQ(window_.title_color, views::TitleColor(c.state)) << c.digit;
  }
}

TEST_F(TrackResultViewTest, RoadAndHandTimedRoundsShowTheirForms) {
  MakeEvent(1, 3, 3, false);
  Result(1, 1, 1, 21023, 210234);
  ShowTrack();
  EXPECT_EQ(window_.tabs[1].second, "予選(部門別)");
  EXPECT_EQ(T(5, rc::kRec), "2:10:23");
  EXPECT_EQ(T(5, rc::kRec2), "2:10:23.4");
  EXPECT_EQ(G().TextMatrix(editing::GridMetaRow::Caption, rc::kLane), "行");
  EXPECT_EQ(G().InputType(rc::kLane), "X");
  EXPECT_EQ(G().ColWidth(rc::kKumi), 0);

  db_.Execute("UPDATE [マスタ_実施競技] SET [タイム表示] = 0, [計測単位0] = 1 WHERE [ID] = ?",
              kEvent);
  Result(1, 1, 1, 103, 1034);
  ShowTrack();
  EXPECT_EQ(T(5, rc::kRec), "10.3");
  EXPECT_EQ(T(5, rc::kRec2), "10.34");
  EXPECT_EQ(G().InputType(rc::kLane), "N");
  EXPECT_EQ(G().ColComboList(rc::kStatus), views::kStatusChoices);
  EXPECT_EQ(views_->track().CurrentUnit(), 1);
}

TEST_F(TrackResultViewTest, OverallTabRanksAcrossHeatsByGroupWithBands) {
  MakeEvent(2, 3, 0, false);
  // Heat 2 lane 1 and heat 1 lane 2 tie on 10.50; heat 1 lane 1 is faster; heat 2 lane 3 has no
  // time; two other groups follow in CP932 order (少 before 壮).
  Result(1, 1, 1, 1040);
  Result(1, 2, 2, 1050);
  Result(2, 1, 1, 1050);
  Result(2, 2, 3, nullopt);
  Result(2, 3, 2, 1200);
  Result(1, 3, 3, 1100);
  Slot(2, 2, "集計部門", "少年");
  Slot(1, 3, "集計部門", "壮年");
  ShowTrack();
  EXPECT_EQ(window_.tabs[1].second, "予選(部門別)");
  Tab("S0");
  EXPECT_FALSE(window_.shown["vsgChecker"]);
  EXPECT_FALSE(window_.shown["fraGrid1"]);
  ASSERT_EQ(G().Rows(), 5 + 6);
  EXPECT_EQ(G().Cols(), 16);
  const struct {
    const char* group;
    const char* rank;
    const char* bib;
    const char* time;
    const char* heat;
    const char* place;
  } rows[] = {
      {"一般", "1", "101", "10.40", "1組", "1着"}, {"一般", "2", "102", "10.50", "1組", "2着"},
      {"一般", "2", "201", "10.50", "2組", "1着"}, {"一般", "", "203", "", "2組", "2着"},
      {"少年", "1", "202", "12.00", "2組", "3着"}, {"壮年", "1", "103", "11.00", "1組", "3着"},
  };
  for (int i = 0; i < 6; ++i) {
    const int r = 5 + i;
    EXPECT_EQ(T(r, 3), rows[i].group) << r;
    EXPECT_EQ(T(r, 4), rows[i].rank) << r;
    EXPECT_EQ(T(r, 5), rows[i].bib) << r;
    EXPECT_EQ(T(r, 10), rows[i].time) << r;
    EXPECT_EQ(T(r, 12), rows[i].heat) << r;
    EXPECT_EQ(T(r, 13), rows[i].place) << r;
  }
  // Bands by group: window, grey, window; the fixed columns keep theirs.
  EXPECT_EQ(G().CellBackColor(5, 3), kWindowBackground);
  EXPECT_EQ(G().CellBackColor(8, 15), kWindowBackground);
  EXPECT_EQ(G().CellBackColor(9, 3), kBandEven);
  EXPECT_EQ(G().CellBackColor(10, 15), kWindowBackground);
  EXPECT_FALSE(G().CellBackColor(5, 2).has_value());
  for (int c = 2; c < 16; ++c) EXPECT_TRUE(G().IsDisplayOnly(c)) << c;
  EXPECT_EQ(G().ColComboList(8), "");
}

// A row with a status is placed nowhere, on the overall tab as on paper: neither its rank nor
// the place it keeps from crossing the line shows beside 失格, 欠場 or 棄権, individual or relay.
TEST_F(TrackResultViewTest, OverallTabShowsNoPlaceBesideAStatus) {
  for (const bool relay : {false, true}) {
    SCOPED_TRACE(relay ? "relay" : "individual");
    db_.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = ?", kEvent);
    db_.Execute("DELETE FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?", kEvent);
    db_.Execute("DELETE FROM [マスタ_トラック記録] WHERE [種目ID] = ?", kEvent);
    if (relay) {
      MakeRelayEvent(1, 4);
    } else {
      MakeEvent(1, 4, 0, false);
    }
    // Crossed the line in this order; the places stay as stored beside the statuses.
    const struct {
      int lane;
      std::optional<int> time;
      const char* status;
    } rows[] = {{1, 1040, nullptr}, {2, 1050, "失格"}, {3, nullopt, "欠場"}, {4, 1090, "棄権"}};
    for (int pos = 1; pos <= 4; ++pos) {
      Result(1, pos, rows[pos - 1].lane, rows[pos - 1].time);
      db_.Execute(
          "UPDATE [マスタ_トラック記録] SET [着順] = ?, [失格棄権] = ?, [総合順位] = ?"
          " WHERE [種目ID] = ? AND [組] = 1 AND [画面表示順] = ?",
          pos, rows[pos - 1].status ? std::optional<std::string>(rows[pos - 1].status) : nullopt,
          pos, kEvent, pos);
    }
    ShowTrack();
    Tab("S0");
    ASSERT_EQ(G().Rows(), 5 + 4);
    const int rank = 4, place = relay ? 10 : 13, status = place + 1;
    std::string shown;
    for (int r = 5; r < 9; ++r) {
      shown += T(r, rank) + "/" + T(r, place) + "/" + T(r, status) + " ";
    }
    EXPECT_EQ(shown, "1/1着/ //失格 //欠場 //棄権 ");
  }
}

// Slots with no group, some Null and some empty, are one group: one band in rank order.
TEST_F(TrackResultViewTest, OverallTabShowsNullAndEmptyGroupsAsOneBand) {
  MakeEvent(2, 3, 0, false);
  Result(1, 1, 1, 1010);
  Result(2, 1, 1, 1020);
  Result(1, 2, 2, 1030);
  Result(2, 2, 2, 1040);
  Result(1, 3, 3, 1050);
  Result(2, 3, 3, 1060);
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [集計部門] = CASE WHEN [組] = 1 THEN NULL ELSE ''"
      " END WHERE [種目ID] = ?",
      kEvent);
  ShowTrack();
  Tab("S0");
  ASSERT_EQ(G().Rows(), 5 + 6);
  std::string ranks;
  for (int r = 5; r < 11; ++r) {
    ranks += T(r, 4) + " ";
    EXPECT_EQ(G().CellBackColor(r, 3), kWindowBackground) << r;
  }
  EXPECT_EQ(ranks, "1 2 3 4 5 6 ");
}

TEST_F(TrackResultViewTest, OverallTabWithoutLinkedRowsShowsCaptionsOnly) {
  MakeEvent(1, 2, 0, false);
  ShowTrack();
  Tab("S0");
  EXPECT_EQ(G().Rows(), 5);
  EXPECT_EQ(window_.title_color, views::TitleColor(views::TitleState::kPending));
}

// Files of earlier versions declare the qualification counts as plain INTEGER columns, which may
// hold Null: the overall tab ranks and lists the round as for counts of 0, without an error box.
TEST_F(TrackResultViewTest, OverallTabOfAnEventWithUnsetQualificationCounts) {
  MakeEvent(2, 2, 0, false);
  round_marks::Remove(db_);
  for (const char* column : {"通過着0", "通過プラス0"}) {
    db_.Execute(std::string("ALTER TABLE [マスタ_実施競技] DROP COLUMN [") + column + "]");
    db_.Execute(std::string("ALTER TABLE [マスタ_実施競技] ADD COLUMN [") + column + "] INTEGER");
  }
  db_.Execute("UPDATE [マスタ_実施競技] SET [組数1] = 1, [レーン数1] = 8 WHERE [ID] = ?", kEvent);
  db_.Execute("UPDATE [マスタ_エントリー] SET [集計部門] = NULL WHERE [種目ID] = ?", kEvent);
  ASSERT_FALSE(db_.QueryInt("SELECT [通過着0] FROM [マスタ_実施競技] WHERE [ID] = ?", kEvent));
  Result(1, 1, 1, 1040);
  Result(1, 2, 2, 1050);
  Result(2, 1, 1, 1030);
  ShowTrack();
  Tab("S0");
  ASSERT_EQ(G().Rows(), 5 + 3);
  EXPECT_EQ(T(5, 5), "201");
  EXPECT_EQ(T(5, 4), "1");
  EXPECT_EQ(T(7, 5), "102");
  EXPECT_EQ(T(7, 4), "3");
  // Nobody qualifies without counts.
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = ?"
                         " AND [ラウンド] = 0 AND [次ラウンド進出] IS NOT 9999",
                         kEvent),
            0);
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// Entrants of the ranking group 一般 and a blank 番組編成対象部門: nobody goes on. The overall tab
// says so once when the operator opens it, not at every draw.
TEST_F(TrackResultViewTest, OverallTabTellsOnceThatTheTargetGroupShutsEverybodyOut) {
  MakeEvent(2, 2, 0, false);
  db_.Execute("UPDATE [マスタ_実施競技] SET [組数1] = 1, [レーン数1] = 8 WHERE [ID] = ?", kEvent);
  Result(1, 1, 1, 1040);
  Result(1, 2, 2, 1050);
  Result(2, 1, 1, 1030);
  const auto going_on = [&] {
    return db_
        .QueryInt(
            "SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = ?"
            " AND [ラウンド] = 0 AND [次ラウンド進出] < 999",
            kEvent)
        .value_or(-1);
  };
  const auto told = [&] {
    std::vector<std::string> texts;
    for (const auto& m : prompter_.messages) texts.push_back(m.text);
    prompter_.messages.clear();
    return texts;
  };
  ShowTrack();
  EXPECT_TRUE(told().empty()) << "a result tab says nothing";
  Tab("S0");
  EXPECT_EQ(G().Rows(), 5 + 3);
  EXPECT_EQ(going_on(), 0);
  const std::vector<std::string> first = told();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NE(first[0].find("「番組編成対象部門」が空欄"), std::string::npos) << first[0];
  EXPECT_NE(first[0].find("（一般）"), std::string::npos) << first[0];
  Tab("S0");
  views_->track().Redraw_SogoGrid0(true);
  EXPECT_TRUE(told().empty()) << "told once";

  db_.Execute("UPDATE [マスタ_実施競技] SET [番編対象部門] = '一般' WHERE [ID] = ?", kEvent);
  Tab("S0");
  EXPECT_TRUE(told().empty());
  EXPECT_EQ(going_on(), 3);
  // Back to blank: told again.
  db_.Execute("UPDATE [マスタ_実施競技] SET [番編対象部門] = NULL WHERE [ID] = ?", kEvent);
  Tab("S0");
  EXPECT_EQ(told().size(), 1u);
  EXPECT_EQ(going_on(), 0);
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(TrackResultViewTest, ComingFromThePoolTabSelectsTheLastRound) {
  MakeEvent(1, 2, 0, false);
  db_.Execute("UPDATE [マスタ_実施競技] SET [組数2] = 1, [レーン数2] = 2 WHERE [ID] = ?", kEvent);
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 2, 0, 1, 2));
  node_ = "C4" + Id6(kEvent);
  editor_->view.CurrentNodeKey = node_;
  window_.selected = "K9";
  views_->track().Redraw_TrackRec(node_, false);
  EXPECT_EQ(window_.selected, "K2");
  EXPECT_EQ(window_.tabs.size(), 4u);
  EXPECT_EQ(window_.tabs[1], (std::pair<std::string, std::string>{"K2", "ラウンド③"}));
}

TEST_F(TrackResultViewTest, RelayRoundShowsTeamsInMinutesFormWithoutWind) {
  namespace rr = views::relay_result_col;
  MakeRelayEvent(1, 3, 3);
  db_.Execute(
      "UPDATE [マスタ_Rエントリー] SET [チーム名] = CASE WHEN [レーン] = 2 THEN NULL ELSE"
      " [チーム名] END, [集計部門] = CASE WHEN [レーン] = 2 THEN NULL ELSE [集計部門] END,"
      " [都道府県] = CASE WHEN [レーン] = 2 THEN NULL ELSE '東京' END WHERE [種目ID] = ?",
      kEvent);
  Result(1, 1, 3, 31234);
  Result(1, 2, 2, 31500);  // lane 2 holds no team
  ShowTrack();
  EXPECT_FALSE(window_.shown["fraGrid1"]);
  EXPECT_TRUE(window_.shown["vsgChecker"]);
  ASSERT_EQ(G().Cols(), rr::kCount);
  EXPECT_EQ(G().ColKey(rr::kLane), "LANE");
  EXPECT_EQ(T(5, rr::kKumi), "1組");
  EXPECT_EQ(T(5, rr::kLane), "3");
  EXPECT_EQ(T(5, rr::kRec), "3:12.34");
  EXPECT_EQ(T(5, 10), "東高3");
  EXPECT_EQ(T(6, 10), "");
  EXPECT_EQ(views_->track().CheckerLaneList(), "01.03,01.02,01.,");
  EXPECT_EQ(C().TextMatrix(5, 2), "東高1");
  EXPECT_EQ(C().ColAlignment(2), editing::GridAlign::kLeftCenter);
  EXPECT_EQ(C().ColWidth(2), 1320);
  EXPECT_EQ(views::CheckerMarkOf(C().CellBackColor(6, 0)), CheckerMark::kEntered);

  Tab("S0");
  EXPECT_FALSE(window_.shown["fraGrid1"]);
  ASSERT_EQ(G().Cols(), 13);
  ASSERT_EQ(G().Rows(), 5 + 2);
  // The empty slot has no ranking group, and rows without one come first.
  EXPECT_EQ(T(5, 5), "");
  EXPECT_EQ(T(5, 3), "");
  EXPECT_EQ(T(6, 3), "一般");
  EXPECT_EQ(T(6, 5), "東高3");
  EXPECT_EQ(T(6, 4), "1");
  EXPECT_EQ(T(6, 7), "3:12.34");
  EXPECT_EQ(T(6, 9), "1組");
  EXPECT_EQ(T(6, 10), "1着");
  EXPECT_EQ(G().CellBackColor(6, 3), kBandEven);
}

TEST_F(TrackResultViewTest, KeptPositionSurvivesARedrawAndSkipsWhatNoLongerFits) {
  MakeEvent(2, 4, 0, false);
  ShowTrack();
  G().Select(11, 7, 12, 9);
  ShowTrack(true);
  EXPECT_EQ(G().Row(), 11);
  EXPECT_EQ(G().Col(), 7);
  // The round shrinks to one heat: the rows of heat 2 are gone, the columns are kept.
  db_.Execute("UPDATE [マスタ_実施競技] SET [組数0] = 1 WHERE [ID] = ?", kEvent);
  db_.Execute("DELETE FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [組] = 2", kEvent);
  ShowTrack(true);
  ASSERT_EQ(G().Rows(), 9);
  EXPECT_EQ(G().Col(), 7);
  EXPECT_LT(G().Row(), 9);
}

// A final of 101-108 in 48.01-48.08 (wind, heats received and recorded) whose kind the event
// dialog changes: to a relay, to a field or combined event and back. The question counts the
// times and they go with the entries; the way back asks only when something is left to lose;
// whoever is entered in lane 3 next starts without 103's time, in the rows and on screen. A field
// event an older save left holding its track days' times gives them up the same way.
TEST_F(TrackResultViewTest, AnEventsKindChangedTakesItsResultsWithItsEntries) {
  using setup::EventClass;
  namespace rr = views::relay_result_col;
  AddPerson({203, "新人", "シンジン", "1", "南高", "ミナミコウ", "東京"});
  const struct {
    const char* what;
    bool left_by_an_older_save;  // starts as a field event still holding the time rows
    std::vector<EventClass> classes;
  } cases[] = {
      {"to a relay", false, {EventClass::Relay}},
      {"to a field event and back", false, {EventClass::Field, EventClass::TrackIndividual}},
      {"to combined points and back",
       false,
       {EventClass::CombinedPoints, EventClass::TrackIndividual}},
      {"a relay and back", false, {EventClass::Relay, EventClass::TrackIndividual}},
      {"a field event holding the time rows, to a track event",
       true,
       {EventClass::TrackIndividual}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    schema::DeleteEvent(db_, kEvent);
    MakeEvent(1, 8);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順],"
        " [記録] = 4800 + [画面表示順] WHERE [種目ID] = ?",
        kEvent);
    db_.Execute("UPDATE [マスタ_トラック風] SET [風] = 12 WHERE [種目ID] = ?", kEvent);
    db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '3' WHERE [種目ID] = ?", kEvent);
    if (c.left_by_an_older_save) {
      db_.Execute("UPDATE [マスタ_実施競技] SET [種目種類] = 2, [組数0] = 0 WHERE [ID] = ?",
                  kEvent);
      for (const char* table : {"マスタ_エントリー", "マスタ_トラック風", "マスタ_写真判定状況"})
        db_.Execute(std::string("DELETE FROM [") + table + "] WHERE [種目ID] = ?", kEvent);
    }
    for (size_t step = 0; step < c.classes.size(); ++step) {
      const EventClass cls = c.classes[step];
      setup::EventDialogModel m(db_, kEvent, SchemaVersion, std::chrono::year{2024});
      ASSERT_TRUE(m.Form_Load());
      m.optTorF_Click(cls);
      if (cls == EventClass::TrackIndividual || cls == EventClass::Relay) {
        m.form().txtKumi[0] = "1";
        m.form().txtLanes[0] = "8";
      }
      if (step == 0) {
        const setup::RowsWithData lost = setup::DataLostBySave(db_, kEvent, m.form());
        EXPECT_EQ(lost.track_results, 8);
        EXPECT_EQ(lost.winds, c.left_by_an_older_save ? 0 : 1);
      }
      prompter_.message_answers = {MsgAnswer::kYes};
      EXPECT_TRUE(m.cmdOK_Click().close);
      // Asked where the times were there to lose: on the first change, not on the way back.
      ASSERT_EQ(prompter_.messages.size(), step == 0 ? 1u : 0u);
      if (step == 0) {
        EXPECT_EQ(prompter_.messages[0].text, setup::kEventMsgDropData);
      }
      prompter_.messages.clear();
      EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = ?"
                                " AND ([記録] IS NOT NULL OR [レーン] IS NOT NULL)",
                                kEvent),
                0);
      EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック風] WHERE [種目ID] = ?"
                                " AND [風] IS NOT NULL",
                                kEvent),
                0);
    }

    const bool relay = c.classes.back() == EventClass::Relay;
    EXPECT_EQ(
        other_.QueryText("SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ?", kEvent),
        "0");
    // The new entrant of lane 3, typed into the entries, then into the first result row.
    host_.redraw = [] {};
    ShowEntries();
    if (relay) {
      ASSERT_TRUE(Type(7, views::relay_col::kTeam, "西高校"));
    } else {
      ASSERT_TRUE(Type(7, views::entry_col::kNumber, "203"));
    }
    ShowTrack();
    const int lane_col = relay ? rr::kLane : rc::kLane;
    const int rec_col = relay ? rr::kRec : rc::kRec;
    for (int r = 5; r < 13; ++r) {
      EXPECT_EQ(T(r, lane_col), "") << r;
      EXPECT_EQ(T(r, rec_col), "") << r;
    }
    if (relay) {
      ASSERT_TRUE(Type(5, rr::kLane, "3"));
      EXPECT_EQ(T(5, 10), "西高校");
    } else {
      ASSERT_TRUE(Type(5, rc::kNumber, "203"));
      EXPECT_EQ(T(5, rc::kLane), "3");
      EXPECT_EQ(T(5, 11), "新人");
    }
    EXPECT_EQ(T(5, rec_col), "");
    EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = ?"
                              " AND [記録] IS NOT NULL",
                              kEvent),
              0);
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(TrackResultViewTest, RoadCheckerAndWidthsScaleWithTheGridFont) {
  GridFontSize = 12;
  MakeEvent(1, 2, 3, false);
  ShowTrack();
  EXPECT_EQ(C().ColWidth(1), 533);
  EXPECT_EQ(C().ColWidth(2), 720);
  EXPECT_EQ(G().ColWidth(9), 1600);
  EXPECT_EQ(G().ColWidth(8), 800);
}

}  // namespace
}  // namespace ryvale::test
