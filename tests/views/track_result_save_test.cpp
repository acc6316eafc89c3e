#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>

#include "core/cp932.h"
#include "core/globals.h"
#include "core/selection_helpers.h"
#include "devices/frame_parser.h"
#include "devices/photo_finish.h"
#include "devices/scoreboard_files.h"
#include "exchange/csv_import.h"
#include "exchange/federation_import.h"
#include "exchange/federation_output.h"
#include "exchange/import_fixture.h"
#include "exchange/import_staging.h"
#include "output/results_csv.h"
#include "ranking/result_checks.h"
#include "views/heat_checker.h"
#include "views/heat_marks.h"
#include "views/meet_records.h"
#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;
namespace rc = views::result_col;
using views::CheckerMark;
using views::NewRecEntry;

TEST(AccessLike, WildcardsOfTheRecordGroups) {
  const struct {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {
      {"一般", "*", true},           {"一般", "一*", true},
      {"高校一般", "一*", false},    {"高校男子", "*男子", true},
      {"一般", "一?", true},         {"一般", "?", false},
      {"U18", "U##", true},          {"U1a", "U##", false},
      {"abc", "ABC", true},          {"b", "[abc]", true},
      {"d", "[!abc]", true},         {"b", "[!abc]", false},
      {"m", "[a-z]", true},          {"一般", "一般", true},
      {"一般", "", false},           {"", "*", true},
      {"a%b", "a%b", true},          {"axb", "a%b", true},
      {"一般男子", "一般%", true},   {"一般女子", "%男子", false},
      {"一般男子", "一般_子", true}, {"一般子", "一般_子", false},
      {"a_b", "a_b", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(views::AccessLike(c.text, c.pattern), c.match) << c.text << " " << c.pattern;
  }
}

TEST(NewRecRemark, TieNewWindAndStrip) {
  views::MeetRecords m;
  m.SetEntries({NewRecEntry{"一般", 1050, "大会新", "大会タイ", false},
                NewRecEntry{"一般", 1060, "県新", "県タイ", true},
                NewRecEntry{"高校", 1000, "高校新", "高校タイ", false}});
  const struct {
    const char* group;
    int64_t mark, wind;
    int16_t kind;
    const char* remark;
  } cases[] = {
      {"一般", 1050, 0, 0, " 大会タイ 県新"},
      {"一般", 1049, 20, 0, " 大会新 県新"},
      {"一般", 1049, 21, 0, " 県新"},  // only the record that ignores the wind
      {"一般", 1049, 1000, 0, " 県新"},
      {"一般", 1060, 0, 0, " 県タイ"},
      {"一般", 1061, 0, 0, ""},
      {"一般", 0, 0, 0, ""},
      {"高校", 999, 0, 0, " 高校新"},
      {"一般", 1051, 0, 2, " 大会新"},  // field: the higher mark beats
  };
  for (const auto& c : cases) {
    EXPECT_EQ(m.NewRecRemark(c.group, c.mark, c.wind, c.kind), c.remark)
        << c.group << " " << c.mark << " " << c.wind;
  }
  EXPECT_EQ(m.StripNewRecRemarks("PB 大会新"), "PB ");
  EXPECT_EQ(m.StripNewRecRemarks("大会タイ 県新PB"), " PB");
  // Saving again and again keeps one space between what the operator wrote and the words.
  std::string remark = "PB";
  for (int i = 0; i < 3; ++i) remark = m.RebuildRemark(remark, "一般", 1049, 0, 0);
  EXPECT_EQ(remark, "PB 大会新 県新");
  EXPECT_EQ(m.RebuildRemark("大会新", "一般", 1100, 0, 0), "");
}

TEST(NewRecRemark, OneWordEarnedTwiceShowsOnce) {
  views::MeetRecords m;
  m.SetEntries({NewRecEntry{"一般", 1050, "大会新", "大会タイ", true},
                NewRecEntry{"一般", 1060, "大会新", "大会タイ", true}});
  EXPECT_EQ(m.NewRecRemark("一般", 1000, 0, 0), " 大会新");
}

// An individual 100m event of round 0, 2 heats x 8 lanes, bibs 100 x heat + lane in the slots,
// one result row per lane of each heat without a lane yet.
class TrackResultSaveTest : public ViewsTest {
 protected:
  static constexpr int kHeat1 = 5;   // first row of heat 1
  static constexpr int kHeat2 = 13;  // first row of heat 2

  void MakeEvent(int display = 0, bool wind = false) {
    AddEvent(2, 8, display);
    db_.Execute("UPDATE [マスタ_実施競技] SET [風計測] = ? WHERE [ID] = ?", wind ? 1 : 0, kEvent);
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = [組] * 100 + [レーン],"
        " [競技者名] = '選手' || ([組] * 100 + [レーン]), [集計部門] = '一般'"
        " WHERE [種目ID] = ? AND [ラウンド] = 0",
        kEvent);
  }
  // A 4x100mR of round 0 on the home straight, `heats` heats x 8 lanes, the teams 東高 10 x heat
  // + lane of Tokyo in the group 一般.
  void MakeRelayEvent(int heats) {
    AddRelayEvent(heats, 8);
    db_.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = '東高' || ([組] * 10 + [レーン]),"
        " [都道府県] = '東京', [集計部門] = '一般' WHERE [種目ID] = ?",
        kEvent);
  }
  void SetProperty(const char* name, const char* value) {
    db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name);
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }
  // A meet record of 100m for the groups matching `groups`, in a master of its own.
  void AddRecord(const char* groups, int mark, int unit = 0, bool ignore_wind = false,
                 const char* new_word = "大会新", const char* tie_word = "大会タイ") {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [新記録備考表示], [タイ記録備考表示],"
        " [風力考慮なし], [計測単位]) VALUES ('大会記録', ?, ?, ?, ?)",
        new_word, tie_word, ignore_wind ? 1 : 0, unit);
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
        " VALUES (?, ?, '100m', ?)",
        db_.LastInsertId(), groups, mark);
  }
  void ShowTrack() {
    host_.redraw = [this] { views_->track().Redraw_TrackRec(node_, true); };
    node_ = "C4" + Id6(kEvent);
    editor_->view.CurrentNodeKey = node_;
    window_.selected.clear();
    views_->track().Redraw_TrackRec(node_, false);
  }
  bool TypeWind(int row, const std::string& text) {
    editing::GridModel& w = editor_->vsgGrid(1);
    w.Select(row, views::wind_col::kWind, row, views::wind_col::kWind);
    editor_->EditBlock[1] = {row, views::wind_col::kWind, row, views::wind_col::kWind};
    return editor_->CommitEdit(1, row, views::wind_col::kWind, text);
  }
  // Heat 1 as the photo-finish device sends it, the lanes in the order they crossed the line
  // from 10.10 on, and the view drawn again.
  void ReceiveHeat(const std::string& lanes) {
    SendHeat(lanes, [](size_t i, char) { return "10." + std::to_string(10 + i); });
    ShowTrack();
  }
  int64_t Id(int row) { return std::stoll(T(row, rc::kId)); }
  std::string Rec(int row, const char* column) {
    return Stored("マスタ_トラック記録", column, Id(row));
  }
  // The place the grid shows of a row: the stored one, none for a row with a status (it keeps
  // its place only to take it back).
  std::string ShownPlace(int row) {
    const std::string place = Rec(row, "着順");
    return place == "(null)" || Rec(row, "失格棄権") != "(null)" ? "" : place;
  }
  CheckerMark Mark(int checker_row) {
    return views::CheckerMarkOf(views_->track().checker().CellBackColor(checker_row, 1));
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : prompter_.messages) out.push_back(m.text);
    prompter_.messages.clear();
    return out;
  }
};

TEST_F(TrackResultSaveTest, BibBecomesTheLaneOfItsHeatAndOthersAreReported) {
  MakeEvent();
  ShowTrack();
  ASSERT_EQ(G().Rows(), 5 + 16);
  ASSERT_TRUE(Type(kHeat2, rc::kNumber, "203"));
  EXPECT_EQ(T(kHeat2, rc::kLane), "3");
  EXPECT_EQ(T(kHeat2, 11), "選手203");
  EXPECT_EQ(T(kHeat2, rc::kGroup), "一般");
  EXPECT_EQ(Rec(kHeat2, "レーン"), "3");
  EXPECT_EQ(Mark(kHeat2 + 2), CheckerMark::kEntered);  // checker row of heat 2 lane 3
  EXPECT_TRUE(Messages().empty());

  // Bib of heat 1, and a bib no slot holds: told, and the row keeps lane and competitor.
  for (const char* bib : {"105", "999"}) {
    ASSERT_TRUE(Type(kHeat2, rc::kNumber, bib));
    const auto shown = Messages();
    ASSERT_EQ(shown.size(), 1u) << bib;
    EXPECT_NE(shown[0].find(bib), std::string::npos);
    EXPECT_NE(shown[0].find("2組"), std::string::npos);
    EXPECT_EQ(T(kHeat2, rc::kNumber), "203");
    EXPECT_EQ(T(kHeat2, rc::kLane), "3");
    EXPECT_EQ(T(kHeat2, 11), "選手203");
    EXPECT_EQ(Rec(kHeat2, "レーン"), "3");
    EXPECT_EQ(Mark(kHeat2 + 2), CheckerMark::kEntered);
  }

  // Another bib of the heat moves the row: old lane unmarked, new one marked.
  ASSERT_TRUE(Type(kHeat2, rc::kNumber, "207"));
  EXPECT_EQ(Rec(kHeat2, "レーン"), "7");
  EXPECT_EQ(Mark(kHeat2 + 2), CheckerMark::kOpen);
  EXPECT_EQ(Mark(kHeat2 + 6), CheckerMark::kEntered);

  // A bib is a number: leading zeros and full-width digits find the same slot.
  for (const char* bib : {"0204", "２０５"}) {
    ASSERT_TRUE(Type(kHeat2, rc::kNumber, bib)) << bib;
    EXPECT_TRUE(Messages().empty()) << bib;
    EXPECT_EQ(T(kHeat2, rc::kNumber), bib[0] == '0' ? "204" : "205") << bib;
    EXPECT_EQ(Rec(kHeat2, "レーン"), bib[0] == '0' ? "4" : "5") << bib;
  }
  ASSERT_TRUE(Type(kHeat2, rc::kNumber, "207"));

  // Clearing the bib clears the lane.
  ASSERT_TRUE(Type(kHeat2, rc::kNumber, ""));
  EXPECT_EQ(T(kHeat2, rc::kLane), "");
  EXPECT_EQ(T(kHeat2, 11), "");
  EXPECT_EQ(Rec(kHeat2, "レーン"), "(null)");
  EXPECT_EQ(Mark(kHeat2 + 6), CheckerMark::kOpen);
  EXPECT_TRUE(Messages().empty());
}

// Operator A's receiver stores heat 1 while operator B has the round on screen. B's next save
// from the view drawn before is refused, saying that the device's results came in, and the view
// drawn again, so the received heat stays as the device sent it; the same after A clears the
// received mark and the device sends it again.
TEST_F(TrackResultSaveTest, AHeatReceivedMeanwhileRefusesTheSaveOfAViewDrawnBefore) {
  MakeEvent();
  db_.Execute("UPDATE [マスタ_実施競技] SET [バック0] = 0 WHERE [ID] = ?", kEvent);
  ShowTrack();
  devices::PhotoFinishLink a(other_);
  const auto receive = [&](const char* frames) {
    devices::LineFrameParser p;
    p.Feed(frames);
    devices::ReceivedBlock block;
    ASSERT_TRUE(p.TakeBlock(block));
    a.ctlSlitVideo1_DataGet(block);
  };
  struct Pass {
    const char* frames;
    const char* third_lane;  // the lane the device put third
    const char* third_time;
    int free_row;  // a row the device left empty, typed into after the redraw
    const char* bib;
  } passes[] = {
      {"S\nR,1,4,,10.40\nR,2,3,,10.50\nR,3,1,,10.60\nE,3\n", "1", "1060", kHeat1 + 6, "107"},
      {"S\nR,1,3,,10.41\nR,2,4,,10.52\nR,3,2,,10.63\nE,3\n", "2", "1063", kHeat1 + 7, "108"},
  };
  for (const Pass& pass : passes) {
    SCOPED_TRACE(pass.frames);
    other_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '00' WHERE [種目ID] = ?", kEvent);
    receive(pass.frames);
    ASSERT_EQ(Rec(kHeat1 + 2, "レーン"), pass.third_lane);
    // B types bib 103 into the place-3 row of the heat as it was drawn before.
    Type(kHeat1 + 2, rc::kNumber, "103");
    const auto shown = Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              "この種目のデータは判定機から受信した記録で更新されました\n\n保存されなかった入力: "
              "103");
    EXPECT_EQ(Rec(kHeat1 + 2, "レーン"), pass.third_lane);
    EXPECT_EQ(Rec(kHeat1 + 2, "記録"), pass.third_time);
    // Drawn again, the view shows the received heat and saves from it.
    EXPECT_EQ(T(kHeat1 + 2, rc::kLane), pass.third_lane);
    ASSERT_TRUE(Type(pass.free_row, rc::kNumber, pass.bib));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Rec(pass.free_row, "レーン"), std::string(1, pass.bib[2]));
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(TrackResultSaveTest, StatusWordsTypedAsTimeStoreTheStatus) {
  MakeEvent();
  ShowTrack();
  const struct {
    const char* typed;
    const char* status;
  } cases[] = {{"0", "記ﾅｼ"},   {"DNS", "欠場"}, {"-", "欠場"},  {"欠", "欠場"},
               {"dnf", "途棄"}, {"/", "途棄"},   {"DQ", "失格"}, {"--", "棄権"}};
  int row = kHeat1;
  for (const auto& c : cases) {
    ASSERT_TRUE(Type(row, rc::kRec, "1034"));
    ASSERT_EQ(Rec(row, "記録"), "1034");
    ASSERT_TRUE(Type(row, rc::kRec, c.typed));
    EXPECT_EQ(Rec(row, "記録"), "(null)") << c.typed;
    EXPECT_EQ(Rec(row, "失格棄権"), c.status) << c.typed;
    EXPECT_EQ(T(row, rc::kStatus), c.status) << c.typed;
    EXPECT_EQ(T(row, rc::kRec), "") << c.typed;
    ++row;
  }
  EXPECT_TRUE(Messages().empty());
  // A status typed into the status cell; a word that names none is refused and told, the status
  // kept; a blank clears it.
  ASSERT_TRUE(Type(kHeat2, rc::kStatus, "dsq"));
  EXPECT_EQ(Rec(kHeat2, "失格棄権"), "失格");
  ASSERT_TRUE(Type(kHeat2, rc::kStatus, "abc"));
  EXPECT_EQ(Rec(kHeat2, "失格棄権"), "失格");
  EXPECT_EQ(T(kHeat2, rc::kStatus), "失格");
  EXPECT_EQ(Messages(), std::vector<std::string>{"失棄「abc」は保存できません。記ﾅｼ、失格、途棄、"
                                                 "棄権、欠場のいずれかを入力してください。"});
  ASSERT_TRUE(Type(kHeat2, rc::kStatus, " "));
  EXPECT_EQ(Rec(kHeat2, "失格棄権"), "(null)");
  EXPECT_EQ(T(kHeat2, rc::kStatus), "");
}

// A runner given a status keeps the time he crossed the line in, but is placed nowhere, whatever
// the status: the next runner wins the heat and the round and qualifies, and the runners behind
// move up a place, on screen and stored.
TEST_F(TrackResultSaveTest, ARunnerGivenAnyStatusBesideHisTimeIsPlacedNowhere) {
  MakeEvent();
  db_.Execute(
      "UPDATE [マスタ_実施競技] SET [組数2] = 1, [レーン数2] = 8, [通過着0] = 1, [通過プラス0] = 1,"
      " [番編対象部門] = '一般'"
      " WHERE [ID] = ?",
      kEvent);
  for (const char* word : {"途棄", "棄権", "欠場", "記ﾅｼ", "失格"}) {
    SCOPED_TRACE(word);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = [画面表示順], [レーン] = NULL, [記録] = NULL,"
        " [失格棄権] = NULL WHERE [種目ID] = ?",
        kEvent);
    ShowTrack();
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(Type(kHeat1 + i, rc::kNumber, std::to_string(101 + i)));
      ASSERT_TRUE(Type(kHeat1 + i, rc::kRec, std::to_string(1030 + 10 * i)));
    }
    ASSERT_TRUE(Type(kHeat1, rc::kStatus, word));
    EXPECT_EQ(Rec(kHeat1, "記録"), "1030");
    EXPECT_EQ(T(kHeat1 + 1, rc::kChaku), "1");
    EXPECT_EQ(T(kHeat1 + 2, rc::kChaku), "2");
    const struct {
      int64_t id;
      const char *place, *rank, *heat_place, *next;
    } want[] = {
        {Id(kHeat1), "1", "(null)", "(null)", "9999"},
        {Id(kHeat1 + 1), "1", "1", "1", "0"},
        {Id(kHeat1 + 2), "2", "2", "2", "1"},
    };
    // The overall tab ranks the round.
    window_.selected = "S0";
    views_->track().DrawGrid(0, false);
    for (const auto& w : want) {
      const auto stored = [&](const char* column) {
        return Stored("マスタ_トラック記録", column, w.id);
      };
      EXPECT_EQ(stored("着順"), w.place) << w.id;
      EXPECT_EQ(stored("総合順位"), w.rank) << w.id;
      EXPECT_EQ(stored("番組編成着順"), w.heat_place) << w.id;
      EXPECT_EQ(stored("次ラウンド進出"), w.next) << w.id;
    }
  }
  EXPECT_TRUE(Messages().empty());
}

// Statuses given and taken back in a heat of five, one save after another or several in one
// save (a paste, an undo): the runners without a status are placed 1, 2, ... without a hole,
// and each runner whose status goes takes back the place he crossed the line in, whichever
// status goes first. A row with a status keeps the place it crossed the line in.
TEST_F(TrackResultSaveTest, StatusesGivenAndTakenBackInAnyOrderKeepEveryPlace) {
  MakeEvent();
  struct Step {
    std::vector<std::pair<int, const char*>> statuses;  // runner (0-4) and the status saved
    const char* next_place;  // typed in the same save into the row after the last, if any
    const char* places;      // then stored, runner by runner ("D": with a status)
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
    bool one_time = false;  // after the first step every runner is timed alike
  } cases[] = {
      {"the later status goes first",
       {{{{1, "失格"}}, nullptr, "1 2D 2 3 4"},
        {{{2, "失格"}}, nullptr, "1 2D 3D 2 3"},
        {{{2, ""}}, nullptr, "1 2D 2 3 4"},
        {{{1, ""}}, nullptr, "1 2 3 4 5"}}},
      {"the earlier status goes first",
       {{{{1, "失格"}}, nullptr, "1 2D 2 3 4"},
        {{{2, "途棄"}}, nullptr, "1 2D 3D 2 3"},
        {{{1, ""}}, nullptr, "1 2 3D 3 4"},
        {{{2, ""}}, nullptr, "1 2 3 4 5"}}},
      {"the later runner is given his status first",
       {{{{3, "失格"}}, nullptr, "1 2 3 4D 4"},
        {{{1, "棄権"}}, nullptr, "1 2D 2 4D 3"},
        {{{3, ""}}, nullptr, "1 2D 2 3 4"},
        {{{1, ""}}, nullptr, "1 2 3 4 5"}}},
      {"two statuses in one save, taken back in one save",
       {{{{1, "失格"}, {2, "失格"}}, nullptr, "1 2D 3D 2 3"},
        {{{1, ""}, {2, ""}}, nullptr, "1 2 3 4 5"}}},
      // A place saved beside a status moves with the others.
      {"a place saved in the save of a status",
       {{{{2, "失格"}}, "4", "1 2 3D 3 4"}, {{{2, ""}}, nullptr, "1 2 3 4 5"}}},
      // The heat's last runner given a status, then one ahead of him: clearing the later one
      // puts him right behind the others.
      {"a status behind a newer one cleared",
       {{{{7, "棄権"}}, nullptr, "1 2 3 4 5 6 7 8D"},
        {{{4, "失格"}}, nullptr, "1 2 3 4 5D 5 6 8D"},
        {{{7, ""}}, nullptr, "1 2 3 4 5D 5 6 7"},
        {{{4, ""}}, nullptr, "1 2 3 4 5 6 7 8"}}},
      // Retimed alike while disqualified: the first back ties the runner who moved up into
      // his place; the second, who crossed in the place that tie skips, joins it, whichever
      // comes back first.
      {"two of one time taken back in one save",
       {{{{1, "失格"}, {2, "途棄"}}, nullptr, "1 2D 3D 2 3"},
        {{{1, ""}, {2, ""}}, nullptr, "1 2 2 2 5"}},
       true},
      {"two of one time taken back, the earlier first",
       {{{{1, "失格"}, {2, "途棄"}}, nullptr, "1 2D 3D 2 3"},
        {{{1, ""}}, nullptr, "1 2 3D 2 4"},
        {{{2, ""}}, nullptr, "1 2 2 2 5"}},
       true},
      {"two of one time taken back, the later first",
       {{{{1, "失格"}, {2, "途棄"}}, nullptr, "1 2D 3D 2 3"},
        {{{2, ""}}, nullptr, "1 2D 2 2 4"},
        {{{1, ""}}, nullptr, "1 2 2 2 5"}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = [画面表示順], [レーン] = NULL, [記録] = NULL,"
        " [失格棄権] = NULL WHERE [種目ID] = ?",
        kEvent);
    ShowTrack();
    // A runner on every row the case shows: a status on a row of nobody places nobody.
    const char* shown = c.steps.front().places;
    const int runners = 1 + static_cast<int>(std::count(shown, shown + std::strlen(shown), ' '));
    for (int i = 0; i < runners; ++i) {
      ASSERT_TRUE(Type(kHeat1 + i, rc::kNumber, std::to_string(101 + i)));
      ASSERT_TRUE(Type(kHeat1 + i, rc::kRec, std::to_string(1030 + 10 * i)));
    }
    for (const Step& step : c.steps) {
      if (c.one_time && &step == &c.steps[1]) {
        for (int i = 0; i < runners; ++i) ASSERT_TRUE(Type(kHeat1 + i, rc::kRec, "1030"));
      }
      int first = kHeat1 + step.statuses.front().first, last = first;
      for (const auto& [runner, word] : step.statuses) {
        G().SetTextMatrix(kHeat1 + runner, rc::kStatus, word);
        first = std::min(first, kHeat1 + runner);
        last = std::max(last, kHeat1 + runner);
      }
      if (step.next_place) G().SetTextMatrix(++last, rc::kChaku, step.next_place);
      ASSERT_TRUE(editor_->Update_Row(0, 0, first, last, rc::kChaku, rc::kStatus));
      std::string places;
      const int shown = 1 + static_cast<int>(std::count(
                                step.places, step.places + std::strlen(step.places), ' '));
      for (int r = kHeat1; r < kHeat1 + shown; ++r) {
        EXPECT_EQ(T(r, rc::kChaku), ShownPlace(r)) << r;
        places +=
            (r == kHeat1 ? "" : " ") + Rec(r, "着順") + (Rec(r, "失格棄権") == "(null)" ? "" : "D");
      }
      EXPECT_EQ(places, step.places);
    }
  }
  EXPECT_TRUE(Messages().empty());
}

// A record claimed by a time goes when the time is given a status, and comes back with the
// status cleared; a new wind of the heat does not bring it back meanwhile.
TEST_F(TrackResultSaveTest, AStatusTakesTheRecordRemarkOfItsTime) {
  MakeEvent(0, true);
  AddRecord("*", 1050);
  ShowTrack();
  ASSERT_TRUE(TypeWind(5, "1.0"));
  ASSERT_TRUE(Type(kHeat1, rc::kNumber, "101"));
  ASSERT_TRUE(Type(kHeat1, rc::kRec, "1040"));
  ASSERT_EQ(Rec(kHeat1, "備考"), "大会新");
  ASSERT_TRUE(Type(kHeat1, 9, "PB 大会新"));
  const struct {
    const char* what;
    std::function<bool()> step;
    const char* remark;
  } steps[] = {
      {"失格 typed", [&] { return Type(kHeat1, rc::kStatus, "失格"); }, "PB"},
      {"the wind typed again", [&] { return TypeWind(5, "0.5"); }, "PB"},
      {"the time typed again", [&] { return Type(kHeat1, rc::kRec, "1039"); }, "PB"},
      {"the status cleared", [&] { return Type(kHeat1, rc::kStatus, ""); }, "PB 大会新"},
      {"途棄 typed", [&] { return Type(kHeat1, rc::kStatus, "dnf"); }, "PB"},
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(s.step()) << s.what;
    EXPECT_EQ(Rec(kHeat1, "備考"), s.remark) << s.what;
    EXPECT_EQ(T(kHeat1, 9), s.remark) << s.what;
  }
  EXPECT_EQ(Rec(kHeat1, "記録"), "1039");
  EXPECT_TRUE(Messages().empty());
}

// Typed into the first row of heat 2, or below a time already in the row above it: digits alone
// are a stored time's (five digits are minutes, seconds and hundredths in either display), and
// the row above supplies only the places they lack.
TEST_F(TrackResultSaveTest, SecondsAndMinutesForms) {
  MakeEvent();
  const struct {
    int display;
    int unit;
    const char* above;  // typed into the row above first; nullptr: the heat's first row
    const char* typed;
    const char* stored;
    const char* shown;
  } cases[] = {
      {0, 0, nullptr, "1034", "1034", "10.34"},
      {0, 0, nullptr, "10512", "6512", "65.12"},
      {0, 0, nullptr, "10000", "6000", "60.00"},
      {0, 0, nullptr, "12345", "8345", "83.45"},
      {0, 0, nullptr, "14012", "14012", "100.12"},
      {0, 0, nullptr, "15999", "15999", "119.99"},
      {0, 0, nullptr, "20000", "20000", "120.00"},
      {0, 0, nullptr, "140.12", "22012", "140.12"},  // three digits before the point: seconds
      {0, 0, "100.00", "9950", "9950", "99.50"},
      {0, 0, "100.00", "99.50", "9950", "99.50"},
      {0, 0, "100.00", "050", "14050", "100.50"},
      {0, 0, "100.00", "150", "14150", "101.50"},
      {0, 0, "100.00", "14012", "14012", "100.12"},
      {0, 1, nullptr, "1012", "612", "61.2"},
      {0, 1, "100.0", "1012", "612", "61.2"},
      {0, 1, "100.0", "12", "1412", "101.2"},
      {1, 0, nullptr, "7530", "11530", "1:15.30"},
      {1, 0, nullptr, "5530", "5530", "0:55.30"},
      {1, 0, nullptr, "10000", "10000", "1:00.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.display ? "minutes " : "seconds ") + (c.unit ? "hand " : "") +
                 c.typed + " under " + (c.above ? c.above : "nothing"));
    db_.Execute("UPDATE [マスタ_実施競技] SET [タイム表示] = ?, [計測単位0] = ? WHERE [ID] = ?",
                c.display, c.unit, kEvent);
    ShowTrack();
    int row = kHeat2;
    if (c.above) {
      ASSERT_TRUE(Type(row, rc::kRec, c.above));
      ++row;
    }
    ASSERT_TRUE(Type(row, rc::kRec, c.typed));
    EXPECT_EQ(Rec(row, "記録"), c.stored);
    EXPECT_EQ(T(row, rc::kRec), c.shown);
    db_.Execute("UPDATE [マスタ_トラック記録] SET [記録] = NULL WHERE [種目ID] = ?", kEvent);
  }
}

// A time whose seconds, beside its minutes, or whose minutes, beside its hours, reach 60 is no
// time in any form: refused with a message naming what was typed, the stored time kept. The top
// pair alone carries as before (75.30 is 1:15.30), and a time of the seconds form written with
// three digits before its point is that many seconds.
TEST_F(TrackResultSaveTest, SixtySecondsOrMinutesBesideAHigherPairAreRefused) {
  MakeEvent();
  const struct {
    int display;
    bool detail;
    const char* typed;
    const char* stored;  // nullptr: refused
    const char* shown;
  } cases[] = {
      {3, false, "95960", nullptr, ""},  // 9:59:60
      {3, false, "96000", nullptr, ""},  // 9:60:00
      {3, false, "2:10:60", nullptr, ""},
      {3, false, "1:60:00", nullptr, ""},
      {3, false, "2:10:23", "21023", "2:10:23"},
      {3, false, "7530", "11530", "1:15:30"},
      {3, true, "2:10:60.0", nullptr, ""},
      {3, true, "95960", nullptr, ""},  // 0:95:96.0
      {3, true, "2:10:23.4", "210234", "2:10:23.4"},
      {1, false, "1:60.12", nullptr, ""},
      {1, false, "16012", nullptr, ""},
      {1, false, "1:00:60.00", nullptr, ""},
      {1, false, "7530", "11530", "1:15.30"},
      {1, true, "1:60.123", nullptr, ""},
      {0, false, "16012", nullptr, ""},
      {0, false, "1:60.12", nullptr, ""},
      {0, false, "160.12", "24012", "160.12"},
      {0, false, "15999", "15999", "119.99"},
      {0, true, "1:60.123", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.display) + (c.detail ? " detail " : " ") + c.typed);
    db_.Execute("UPDATE [マスタ_実施競技] SET [タイム表示] = ? WHERE [ID] = ?", c.display, kEvent);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [記録] = NULL, [記録詳細] = NULL WHERE [種目ID] = ?",
        kEvent);
    ShowTrack();
    const int col = c.detail ? rc::kRec2 : rc::kRec;
    ASSERT_TRUE(Type(kHeat2, col, c.typed));
    const std::vector<std::string> shown = Messages();
    EXPECT_EQ(Rec(kHeat2, c.detail ? "記録詳細" : "記録"), c.stored ? c.stored : "(null)");
    EXPECT_EQ(T(kHeat2, col), c.shown);
    if (c.stored) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], std::string(c.detail ? "記録詳細" : "記録") + "「" + c.typed +
                              "」は保存できません。分と秒は59までです。");
    }
  }
}

// A time typed over another takes the detail of the old one away: the detail would still order
// a tie by a time nobody ran. Typed again as it stands, the time keeps its detail; a detail pasted
// with it and an undo bring theirs.
TEST_F(TrackResultSaveTest, ATimeTypedAnewTakesTheOldDetailWithIt) {
  MakeEvent();
  ShowTrack();
  const auto received = [&](int row) {
    db_.Execute("UPDATE [マスタ_トラック記録] SET [記録] = 1113, [記録詳細] = 11134 WHERE [ID] = ?",
                Id(row));
  };
  for (int row : {kHeat1, kHeat1 + 1, kHeat1 + 2}) received(row);
  ShowTrack();
  ASSERT_EQ(T(kHeat1, rc::kRec2), "11.134");

  ASSERT_TRUE(Type(kHeat1, rc::kRec, "10.30"));
  EXPECT_EQ(Rec(kHeat1, "記録"), "1030");
  EXPECT_EQ(Rec(kHeat1, "記録詳細"), "(null)");
  EXPECT_EQ(T(kHeat1, rc::kRec2), "");
  editor_->mnuEditUndo_Click();
  EXPECT_EQ(Rec(kHeat1, "記録"), "1113");
  EXPECT_EQ(Rec(kHeat1, "記録詳細"), "11134");
  EXPECT_EQ(T(kHeat1, rc::kRec2), "11.134");

  // The same time typed again, in its digits.
  ASSERT_TRUE(Type(kHeat1 + 1, rc::kRec, "1113"));
  EXPECT_EQ(Rec(kHeat1 + 1, "記録詳細"), "11134");
  EXPECT_EQ(T(kHeat1 + 1, rc::kRec2), "11.134");

  // Cleared, the time takes its detail too; pasted with one, it keeps that.
  ASSERT_TRUE(Type(kHeat1 + 2, rc::kRec, ""));
  EXPECT_EQ(Rec(kHeat1 + 2, "記録詳細"), "(null)");
  received(kHeat1 + 2);
  ShowTrack();
  G().SetTextMatrix(kHeat1 + 2, rc::kRec, "10.31");
  G().SetTextMatrix(kHeat1 + 2, rc::kRec2, "10.306");
  ASSERT_TRUE(editor_->Update_Row(0, 0, kHeat1 + 2, kHeat1 + 2, rc::kRec, rc::kRec2));
  EXPECT_EQ(Rec(kHeat1 + 2, "記録"), "1031");
  EXPECT_EQ(Rec(kHeat1 + 2, "記録詳細"), "10306");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(TrackResultSaveTest, DigitsCompletedFromTheRowAboveOfTheSameHeat) {
  MakeEvent();
  ShowTrack();
  const struct {
    int row;
    const char* typed;
    const char* stored;
  } steps[] = {
      {kHeat1, "1034", "1034"},     {kHeat1 + 1, "56", "1056"}, {kHeat1 + 2, "5", "1005"},
      {kHeat1 + 3, "1102", "1102"}, {kHeat2, "56", "56"},  // first row of heat 2
      {kHeat1 + 5, "56", "56"},                            // row above has no time
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(Type(s.row, rc::kRec, s.typed));
    EXPECT_EQ(Rec(s.row, "記録"), s.stored) << s.row << " " << s.typed;
  }
  // The detailed time completes from the detailed time above: 56 under 10.345 is 10.056.
  ASSERT_TRUE(Type(kHeat1, rc::kRec2, "10345"));
  ASSERT_TRUE(Type(kHeat1 + 1, rc::kRec2, "56"));
  EXPECT_EQ(Rec(kHeat1 + 1, "記録詳細"), "10056");
  EXPECT_EQ(T(kHeat1 + 1, rc::kRec2), "10.056");
}

// An undo writes back the times it shows whole: 0.22 below a time the same undo puts back on
// the row above is still 0.22, in either display, and so is its detail.
TEST_F(TrackResultSaveTest, UndoTakesNothingFromTheRowAbove) {
  MakeEvent();
  const struct {
    int display;
    const char* above;  // finer than the round: its detail is kept too
    const char* time;
    const char* detail;
    const char* shown;
  } cases[] = {{0, "22.305", "2231", "22305", "22.31"},
               {1, "1:05.225", "10523", "105225", "1:05.23"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.above);
    db_.Execute("UPDATE [マスタ_実施競技] SET [タイム表示] = ? WHERE [ID] = ?", c.display, kEvent);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [記録] = NULL, [記録詳細] = NULL WHERE [種目ID] = ?",
        kEvent);
    ShowTrack();
    ASSERT_TRUE(Type(kHeat1, rc::kRec, "22"));
    ASSERT_TRUE(Type(kHeat1 + 1, rc::kRec, "22"));
    ASSERT_TRUE(Type(kHeat1 + 1, rc::kRec2, "225"));
    ASSERT_TRUE(Type(kHeat1, rc::kRec, c.above));
    ASSERT_EQ(Rec(kHeat1, "記録詳細"), c.detail);
    ASSERT_EQ(Rec(kHeat1 + 1, "記録"), "22");
    ASSERT_EQ(Rec(kHeat1 + 1, "記録詳細"), "225");
    host_.clipboard = "10.00\r10.01\r";
    G().Select(kHeat1, rc::kRec, kHeat1, rc::kRec);
    editor_->mnuEditPaste_Click();
    ASSERT_EQ(Rec(kHeat1 + 1, "記録"), "1001");
    editor_->mnuEditUndo_Click();
    EXPECT_EQ(Rec(kHeat1, "記録"), c.time);
    EXPECT_EQ(Rec(kHeat1, "記録詳細"), c.detail);
    EXPECT_EQ(T(kHeat1, rc::kRec), c.shown);
    EXPECT_EQ(Rec(kHeat1 + 1, "記録"), "22");
    EXPECT_EQ(Rec(kHeat1 + 1, "記録詳細"), "225");
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(TrackResultSaveTest, RoundingUpFollowsTheDetailedTime) {
  MakeEvent();
  SetProperty("自動切り上げ", "1");
  ShowTrack();
  ASSERT_TRUE(Type(kHeat1, rc::kRec2, "10341"));
  EXPECT_EQ(Rec(kHeat1, "記録"), "1035");
  EXPECT_EQ(T(kHeat1, rc::kRec), "10.35");
  ASSERT_TRUE(Type(kHeat1 + 1, rc::kRec2, "10340"));
  EXPECT_EQ(Rec(kHeat1 + 1, "記録"), "1034");
  // Clearing the detailed time clears the time.
  ASSERT_TRUE(Type(kHeat1, rc::kRec2, ""));
  EXPECT_EQ(Rec(kHeat1, "記録"), "(null)");
  EXPECT_EQ(T(kHeat1, rc::kRec), "");
  // A paste or an undo that brings a time back with an empty detail keeps the time.
  for (int16_t undo : {0, 1}) {
    G().SetTextMatrix(kHeat1, rc::kRec, "10.36");
    G().SetTextMatrix(kHeat1, rc::kRec2, "");
    ASSERT_TRUE(editor_->Update_Row(0, undo, kHeat1, kHeat1, rc::kRec, rc::kRec2));
    EXPECT_EQ(Rec(kHeat1, "記録"), "1036") << undo;
  }
  // Without rounding-up the time is left alone.
  SetProperty("自動切り上げ", "0");
  ASSERT_TRUE(Type(kHeat1 + 1, rc::kRec2, "10999"));
  EXPECT_EQ(Rec(kHeat1 + 1, "記録"), "1034");
  // Hand timing in the minutes display: 1:59.99 rounds up to 2:00.0.
  SetProperty("自動切り上げ", "1");
  db_.Execute("UPDATE [マスタ_実施競技] SET [タイム表示] = 1, [計測単位0] = 1 WHERE [ID] = ?",
              kEvent);
  ShowTrack();
  ASSERT_TRUE(Type(kHeat2, rc::kRec2, "15999"));
  EXPECT_EQ(Rec(kHeat2, "記録"), "2000");
  EXPECT_EQ(T(kHeat2, rc::kRec), "2:00.0");
}

// The second gained by rounding up carries into the minutes and hours of every time form; what
// is stored is the time run, whatever form shows it.
TEST_F(TrackResultSaveTest, RoundingUpCarriesIntoMinutesAndHours) {
  const struct {
    int display;
    int unit;
    const char* detail;
    const char* detail_stored;
    const char* stored;
    const char* shown;
    const char* detail_shown;
  } cases[] = {
      {3, 0, "2:10:59.5", "210595", "21100", "2:11:00", "2:10:59.5"},
      {3, 0, "1:59:59.1", "159591", "20000", "2:00:00", "1:59:59.1"},
      {3, 1, "59:59.5", "59595", "10000", "1:00:00", "0:59:59.5"},
      {3, 0, "2:10:23.0", "210230", "21023", "2:10:23", "2:10:23.0"},
      // The seconds display shows every time in its one form, the seconds the runner ran, and
      // stores the time itself: with its minutes from 100 s on.
      {0, 0, "1:59.995", "159995", "20000", "120.00", "119.995"},
      {0, 0, "99.995", "99995", "14000", "100.00", "99.995"},
      {0, 0, "159.995", "239995", "24000", "160.00", "159.995"},
      {0, 0, "139.995", "219995", "22000", "140.00", "139.995"},
      {0, 0, "1:39.995", "99995", "14000", "100.00", "99.995"},
      {0, 0, "65.995", "65995", "6600", "66.00", "65.995"},
      {1, 0, "9:59.991", "959991", "100000", "10:00.00", "9:59.991"},
      {1, 0, "59:59.995", "5959995", "1000000", "1:00:00.00", "59:59.995"},
      {0, 1, "99.91", "9991", "1400", "100.0", "99.91"},
      {0, 1, "1:39.91", "9991", "1400", "100.0", "99.91"},
  };
  MakeEvent();
  SetProperty("自動切り上げ", "1");
  for (const auto& c : cases) {
    db_.Execute("UPDATE [マスタ_実施競技] SET [タイム表示] = ?, [計測単位0] = ? WHERE [ID] = ?",
                c.display, c.unit, kEvent);
    ShowTrack();
    ASSERT_TRUE(Type(kHeat2, rc::kRec2, c.detail)) << c.detail;
    EXPECT_EQ(Rec(kHeat2, "記録詳細"), c.detail_stored) << c.display << " " << c.detail;
    EXPECT_EQ(Rec(kHeat2, "記録"), c.stored) << c.display << " " << c.detail;
    EXPECT_EQ(T(kHeat2, rc::kRec), c.shown) << c.display << " " << c.detail;
    EXPECT_EQ(T(kHeat2, rc::kRec2), c.detail_shown) << c.display << " " << c.detail;
  }
}

TEST_F(TrackResultSaveTest, ARefusedValueIsReportedAndTheStoredOneShown) {
  MakeEvent();
  ShowTrack();
  ASSERT_TRUE(Type(kHeat1, rc::kRec, "1034"));
  ASSERT_TRUE(Type(kHeat1, rc::kRec, "-1050"));
  const auto shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("-1050"), std::string::npos);
  EXPECT_EQ(Rec(kHeat1, "記録"), "1034");
  EXPECT_EQ(T(kHeat1, rc::kRec), "10.34");
}

// A time cell takes digits, the separators, marks and units and, in the time column, the status
// words; a text with anything else is no time: refused with a message, the stored time kept and
// shown.
TEST_F(TrackResultSaveTest, ATimeWithLettersIsRefusedAndTheStoredTimeKept) {
  MakeEvent();
  ShowTrack();
  const struct {
    int col;
    const char* typed;
    bool refused;
    const char* stored;  // 記録 or 記録詳細 afterwards
    const char* shown;
  } cases[] = {
      {rc::kRec, "1o52", true, "1034", "10.34"},
      {rc::kRec, "abc", true, "1034", "10.34"},
      {rc::kRec, "10.5x", true, "1034", "10.34"},
      {rc::kRec, "10秒5x", true, "1034", "10.34"},
      {rc::kRec, "10秒52", false, "1052", "10.52"},  // read as the results CSV writes it
      {rc::kRec, "10.52", false, "1052", "10.52"},
      {rc::kRec, "１０．５２", false, "1052", "10.52"},
      {rc::kRec, " 10:52 ", false, "1052", "10.52"},
      {rc::kRec, "DNS", false, "(null)", ""},
      {rc::kRec, "", false, "(null)", ""},
      {rc::kRec2, "1o345", true, "10345", "10.345"},
      {rc::kRec2, "DNS", true, "10345", "10.345"},  // no status is stored from this cell
      {rc::kRec2, "10.346", false, "10346", "10.346"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const char* column = c.col == rc::kRec ? "記録" : "記録詳細";
    ASSERT_TRUE(Type(kHeat2, rc::kRec, "1034"));
    ASSERT_TRUE(Type(kHeat2, rc::kRec2, "10345"));
    ASSERT_TRUE(Type(kHeat2, rc::kStatus, ""));
    Messages();
    ASSERT_TRUE(Type(kHeat2, c.col, c.typed));
    const auto shown = Messages();
    if (c.refused) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(std::string("「") + c.typed + "」"), std::string::npos) << shown[0];
    } else {
      EXPECT_TRUE(shown.empty());
    }
    EXPECT_EQ(Rec(kHeat2, column), c.stored);
    EXPECT_EQ(T(kHeat2, c.col), c.shown);
  }
}

TEST_F(TrackResultSaveTest, MeetRecordRemarksFollowTimeAndWindOfTheHeat) {
  MakeEvent(0, true);
  AddRecord("*", 1040);                                     // electronic 10.40
  AddRecord("一*", 105, 1, false, "県新", "県タイ");        // hand-timed 10.5 -> 1050
  AddRecord("高校", 1000, 0, false, "高校新", "高校タイ");  // another group
  ShowTrack();
  const auto& entries = views_->globals().NewRecs.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Mark, 1040);
  EXPECT_EQ(entries[1].Mark, 1050);
  EXPECT_EQ(entries[1].GroupKey, "一般");

  // Heat 1 wind +2.0, heat 2 wind +2.1: the same time earns the records in heat 1 only.
  ASSERT_TRUE(TypeWind(5, "2.0"));
  ASSERT_TRUE(TypeWind(6, "2.1"));
  EXPECT_EQ(Stored("マスタ_トラック風", "風", std::stoll(editor_->vsgGrid(1).TextMatrix(5, 0))),
            "20");
  ASSERT_TRUE(Type(kHeat1, rc::kNumber, "101"));
  ASSERT_TRUE(Type(kHeat1, rc::kRec, "1040"));
  EXPECT_EQ(Rec(kHeat1, "備考"), "大会タイ 県新");
  ASSERT_TRUE(Type(kHeat2, rc::kNumber, "201"));
  ASSERT_TRUE(Type(kHeat2, rc::kRec, "1040"));
  EXPECT_EQ(Rec(kHeat2, "備考"), "(null)");

  // The operator's own words stay before the record words; the words his time earns are worked
  // out by the settle of the round whatever was typed among them.
  ASSERT_TRUE(Type(kHeat1, 9, "PB 大会タイ"));
  EXPECT_EQ(Rec(kHeat1, "備考"), "PB 大会タイ 県新");
  ASSERT_TRUE(Type(kHeat1, rc::kRec, "1039"));
  EXPECT_EQ(Rec(kHeat1, "備考"), "PB 大会新 県新");
  ASSERT_TRUE(Type(kHeat1, rc::kRec, "1039"));
  EXPECT_EQ(Rec(kHeat1, "備考"), "PB 大会新 県新");

  // Heat 2's wind drops to +1.5: its row earns the words. The wind's save settles the round: a
  // row of heat 1 whose words were lost meanwhile gets them back, its own text kept.
  db_.Execute("UPDATE [マスタ_トラック記録] SET [備考] = 'x' WHERE [ID] = ?", Id(kHeat1));
  ASSERT_TRUE(TypeWind(6, "1.5"));
  EXPECT_EQ(Rec(kHeat2, "備考"), "大会タイ 県新");
  EXPECT_EQ(T(kHeat2, 9), "大会タイ 県新");
  EXPECT_EQ(Rec(kHeat1, "備考"), "x 大会新 県新");
  EXPECT_EQ(T(kHeat1, 9), "x 大会新 県新");
  // Back above 2.0 m/s, and a cleared wind: the words go again, the remark becomes Null.
  ASSERT_TRUE(TypeWind(6, "2.5"));
  EXPECT_EQ(Rec(kHeat2, "備考"), "(null)");
  ASSERT_TRUE(TypeWind(6, "1.0"));
  ASSERT_TRUE(TypeWind(6, ""));
  EXPECT_EQ(Rec(kHeat2, "備考"), "(null)");
  // A typed 2 is two tenths, as the digits are tenths.
  ASSERT_TRUE(TypeWind(6, "2"));
  EXPECT_EQ(editor_->vsgGrid(1).TextMatrix(6, 2), "+0.2");
  EXPECT_EQ(Rec(kHeat2, "備考"), "大会タイ 県新");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(TrackResultSaveTest, HandTimedRoundComparesInHundredths) {
  MakeEvent();
  AddRecord("*", 105, 1);  // 10.5 hand-timed
  db_.Execute("UPDATE [マスタ_実施競技] SET [計測単位0] = 1 WHERE [ID] = ?", kEvent);
  ShowTrack();
  ASSERT_TRUE(Type(kHeat1, rc::kNumber, "101"));
  ASSERT_TRUE(Type(kHeat1 + 1, rc::kNumber, "102"));
  ASSERT_TRUE(Type(kHeat1, rc::kRec, "105"));
  EXPECT_EQ(Rec(kHeat1, "備考"), "大会タイ");
  ASSERT_TRUE(Type(kHeat1 + 1, rc::kRec, "104"));
  EXPECT_EQ(Rec(kHeat1 + 1, "備考"), "大会新");
  // A row without a competitor is judged in the event's division against the event's records,
  // though no slot held that group at the draw: "*" applies to it.
  ASSERT_TRUE(Type(kHeat2, rc::kRec, "104"));
  EXPECT_EQ(Rec(kHeat2, "備考"), "大会新");
  // Records are loaded for the groups the slots have: one slot without a group brings 男子 in.
  db_.Execute("UPDATE [マスタ_エントリー] SET [集計部門] = NULL WHERE [組] = 2 AND [レーン] = 8");
  AddRecord("男子", 105, 1, false, "部門新", "部門タイ");
  ShowTrack();
  ASSERT_TRUE(Type(kHeat2, rc::kRec, "104"));
  EXPECT_EQ(Rec(kHeat2, "備考"), "大会新 部門新");  // "*" applies to 男子 as well
}

TEST_F(TrackResultSaveTest, CheckerClicksPutLanesInAndTakeThemOut) {
  MakeEvent();
  ShowTrack();
  views::TrackResultView& track = views_->track();
  const int slot_2_5 = kHeat2 + 4;  // checker row of heat 2, lane 5
  track.vsgChecker_MouseDown(1, slot_2_5);
  EXPECT_EQ(T(kHeat2, rc::kLane), "5");
  EXPECT_EQ(T(kHeat2, rc::kNumber), "205");
  EXPECT_EQ(Rec(kHeat2, "レーン"), "5");
  EXPECT_EQ(Mark(slot_2_5), CheckerMark::kEntered);
  EXPECT_EQ(G().Row(), kHeat2);
  EXPECT_EQ(G().Col(), rc::kLane);
  // The next unmarked slot goes to the next row of the heat without a lane.
  track.vsgChecker_MouseDown(1, kHeat2 + 1);
  EXPECT_EQ(Rec(kHeat2 + 1, "レーン"), "2");
  // A right click does nothing; a marked slot is taken out of its row.
  track.vsgChecker_MouseDown(2, slot_2_5);
  EXPECT_EQ(Rec(kHeat2, "レーン"), "5");
  track.vsgChecker_MouseDown(1, slot_2_5);
  EXPECT_EQ(Rec(kHeat2, "レーン"), "(null)");
  EXPECT_EQ(T(kHeat2, rc::kNumber), "");
  EXPECT_EQ(Mark(slot_2_5), CheckerMark::kOpen);
  // One undo brings the lane back.
  editor_->mnuEditUndo_Click();
  EXPECT_EQ(Rec(kHeat2, "レーン"), "5");

  // A lane typed twice in the heat: the click on the duplicate empties the first row only.
  ASSERT_TRUE(Type(kHeat2 + 2, rc::kLane, "5"));
  EXPECT_EQ(Mark(slot_2_5), CheckerMark::kDuplicate);
  track.vsgChecker_MouseDown(1, slot_2_5);
  EXPECT_EQ(Rec(kHeat2, "レーン"), "(null)");
  EXPECT_EQ(Rec(kHeat2 + 2, "レーン"), "5");
  EXPECT_EQ(Mark(slot_2_5), CheckerMark::kEntered);

  // Another user wrote in the round: the click is refused with the warning and writes nothing.
  other_.Execute(
      "UPDATE [マスタ_実施競技_更新回数] SET [記録更新回数0] = [記録更新回数0] + 1 WHERE [ID] = ?",
      kEvent);
  const int64_t row_id = Id(kHeat2 + 3);
  track.vsgChecker_MouseDown(1, kHeat2 + 7);
  EXPECT_EQ(Stored("マスタ_トラック記録", "レーン", row_id), "(null)");
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(TrackResultSaveTest, RelayLaneBringsTheTeamAndTheTimeItsRemark) {
  namespace rr = views::relay_result_col;
  MakeRelayEvent(2);
  db_.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([新記録備考表示], [タイ記録備考表示]) VALUES ('大会新',"
      " '大会タイ')");
  db_.Execute(
      "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
      " VALUES (?, '*', '4x100mR', 4100)",
      db_.LastInsertId());
  ShowTrack();
  ASSERT_EQ(G().Cols(), rr::kCount);
  ASSERT_TRUE(Type(kHeat2, rr::kLane, "4"));
  EXPECT_EQ(T(kHeat2, 10), "東高24");
  EXPECT_EQ(T(kHeat2, 11), "東京");
  EXPECT_EQ(T(kHeat2, 1), "一般");
  EXPECT_EQ(Rec(kHeat2, "レーン"), "4");
  EXPECT_EQ(Mark(kHeat2 + 3), CheckerMark::kEntered);
  // Relays have no wind: a time under the record earns it whatever.
  ASSERT_TRUE(Type(kHeat2, rr::kRec, "4099"));
  EXPECT_EQ(Rec(kHeat2, "備考"), "大会新");
  // A disqualified team keeps its time but claims no record.
  ASSERT_TRUE(Type(kHeat2, rr::kStatus, "失格"));
  EXPECT_EQ(Rec(kHeat2, "記録"), "4099");
  EXPECT_EQ(Rec(kHeat2, "備考"), "(null)");
  ASSERT_TRUE(Type(kHeat2, rr::kStatus, ""));
  EXPECT_EQ(Rec(kHeat2, "備考"), "大会新");
  ASSERT_TRUE(Type(kHeat2 + 1, rr::kRec, "00"));  // completed from the row above: 40.00
  EXPECT_EQ(Rec(kHeat2 + 1, "記録"), "4000");
  EXPECT_TRUE(Messages().empty());
  // Letters in a relay time are refused like an individual one.
  ASSERT_TRUE(Type(kHeat2 + 1, rr::kRec, "4o01"));
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Rec(kHeat2 + 1, "記録"), "4000");
  EXPECT_EQ(T(kHeat2 + 1, rr::kRec), "40.00");
  ASSERT_TRUE(Type(kHeat2, rr::kRec, "DQ"));
  EXPECT_EQ(Rec(kHeat2, "失格棄権"), "失格");
  EXPECT_EQ(Rec(kHeat2, "備考"), "(null)");
  // A lane without a team is stored as typed, with the team cells emptied.
  ASSERT_TRUE(Type(kHeat2, rr::kLane, "9"));
  EXPECT_EQ(Rec(kHeat2, "レーン"), "9");
  EXPECT_EQ(T(kHeat2, 10), "");
  EXPECT_EQ(Mark(kHeat2 + 3), CheckerMark::kOpen);
  EXPECT_TRUE(Messages().empty());
}

TEST(OrHeatDigits, OnlyAddsTheBitAndNamesTheHeatsNewlyMarked) {
  const struct {
    const char* flags;
    int first, last, bit;
    const char* out;
    std::vector<int> logged;
  } cases[] = {
      {"0000", 2, 2, 2, "0200", {2}}, {"0142", 2, 4, 2, "0362", {2, 3}},
      {"0142", 4, 2, 2, "0142", {}},  {"1234", 1, 4, 4, "5674", {1, 2, 3}},
      {"2367", 1, 4, 2, "2367", {}},
  };
  for (const auto& c : cases) {
    const auto m = views::OrHeatDigits(c.flags, c.first, c.last, c.bit);
    ASSERT_TRUE(m) << c.flags;
    EXPECT_EQ(m->flags, c.out) << c.flags;
    EXPECT_EQ(m->newly_marked, c.logged) << c.flags;
  }
  EXPECT_FALSE(views::OrHeatDigits("00", 2, 3, 2));  // heat 3 has no digit: refused
}

class ScriptedCheckDialogs : public CheckDialogs {
 public:
  ScriptedCheckDialogs() { previous_ = SetCheckDialogs(this); }
  ~ScriptedCheckDialogs() override { SetCheckDialogs(previous_); }
  int16_t answer = 0;
  int warnings = 0;
  std::function<void()> on_warning;  // what another user does while the warning is up
  int16_t Warning(const std::string&) override {
    ++warnings;
    if (on_warning) on_warning();
    return answer;
  }
  std::string data_checks;  // the texts of the data-check box
  void DataCheck(const std::string& message, int32_t) override { data_checks += message; }

 private:
  CheckDialogs* previous_ = nullptr;
};

// A relay heat as the photo-finish device sent it, then the team that crossed third is
// disqualified. The teams behind it move up a place, so that the board, the results and the
// data check give every team one place and find no hole; the status cleared gives the place
// back, and the heat received again keeps the disqualification and the places closed up.
TEST_F(TrackResultSaveTest, ATeamDisqualifiedAfterCrossingTheLineLeavesNoHoleInThePlaces) {
  namespace rr = views::relay_result_col;
  ScriptedCheckDialogs checks;
  MakeRelayEvent(1);
  devices::PhotoFinishLink link(db_);
  const auto receive = [&] {
    db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '0' WHERE [種目ID] = ?", kEvent);
    devices::LineFrameParser p;
    p.Feed(
        "S\nR,1,4,,40.10\nR,2,5,,40.20\nR,3,3,,40.30\nR,4,6,,40.40\nR,5,2,,40.50\n"
        "R,6,7,,40.60\nE,6\n");
    devices::ReceivedBlock block;
    ASSERT_TRUE(p.TakeBlock(block));
    link.ctlSlitVideo1_DataGet(block);
  };
  const auto places = [&] {
    std::string out;
    for (int r = kHeat1; r < kHeat1 + 8; ++r) {
      EXPECT_EQ(T(r, rc::kChaku), ShownPlace(r)) << r;
      out += Rec(r, "着順") + (Rec(r, "失格棄権") == "(null)" ? "" : Rec(r, "失格棄権")) + " ";
    }
    return out;
  };
  const auto board = [&] {
    return devices::Frm7030::RaceText(db_, devices::ScoreboardKind::kResult, {kEvent, 0, 1});
  };
  const auto data_check = [&] {
    checks.data_checks.clear();
    Mod4060::AllDataChk(db_);
    return checks.data_checks;
  };

  receive();
  ShowTrack();
  ASSERT_EQ(places(), "1 2 3 4 5 6 7 8 ");
  ASSERT_TRUE(Type(kHeat1 + 2, rr::kStatus, "失格"));
  EXPECT_EQ(places(), "1 2 3失格 3 4 5 6 7 ");
  EXPECT_EQ(board(),
            "競技結果\t男子 4x100mR\t予選\t1組\t\r\n"
            "1\t4\t\t東高14\t東京\t40.10\t\r\n"
            "2\t5\t\t東高15\t東京\t40.20\t\r\n"
            "3\t6\t\t東高16\t東京\t40.40\t\r\n"
            "4\t2\t\t東高12\t東京\t40.50\t\r\n"
            "5\t7\t\t東高17\t東京\t40.60\t\r\n"
            "\t3\t\t東高13\t東京\t40.30\t失格\r\n");
  EXPECT_EQ(data_check().find("●021"), std::string::npos) << checks.data_checks;

  editor_->mnuEditUndo_Click();
  EXPECT_EQ(places(), "1 2 3 4 5 6 7 8 ");
  ASSERT_TRUE(Type(kHeat1 + 2, rr::kStatus, "dq"));
  EXPECT_EQ(places(), "1 2 3失格 3 4 5 6 7 ");

  receive();
  ShowTrack();
  EXPECT_EQ(places(), "1 2 3失格 3 4 5 6 7 ");
  EXPECT_EQ(data_check().find("●021"), std::string::npos) << checks.data_checks;

  // A second team disqualified, the heat received again, and both disqualifications lifted,
  // the later first: each team takes back the place it crossed the line in.
  ASSERT_TRUE(Type(kHeat1 + 1, rr::kStatus, "失格"));
  EXPECT_EQ(places(), "1 2失格 3失格 2 3 4 5 6 ");
  receive();
  ShowTrack();
  EXPECT_EQ(places(), "1 2失格 3失格 2 3 4 5 6 ");
  ASSERT_TRUE(Type(kHeat1 + 2, rr::kStatus, ""));
  EXPECT_EQ(places(), "1 2失格 2 3 4 5 6 7 ");
  ASSERT_TRUE(Type(kHeat1 + 1, rr::kStatus, ""));
  EXPECT_EQ(places(), "1 2 3 4 5 6 7 8 ");
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// A heat of 4x100mR (the parameter) or 100m whose first runners are placed 1.. by lane.
class PlacedHeatTest : public TrackResultSaveTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool Relay() const { return GetParam(); }
  int StatusCol() const { return Relay() ? views::relay_result_col::kStatus : rc::kStatus; }
  // Rows 1..runners hold lanes 1.. placed 1.. in 10.10, 10.20 ...; the rest nothing. The event is
  // made the first time.
  void PlaceHeat(int runners) {
    if (!made_) {
      if (Relay()) {
        MakeRelayEvent(1);
      } else {
        MakeEvent();
      }
      made_ = true;
    }
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = NULL, [レーン] = NULL, [記録] = NULL,"
        " [失格棄権] = NULL WHERE [種目ID] = ?",
        kEvent);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = [画面表示順], [レーン] = [画面表示順],"
        " [記録] = 1000 + 10 * [画面表示順] WHERE [種目ID] = ? AND [画面表示順] <= ?",
        kEvent, runners);
    ShowTrack();
  }
  void PasteStatus(int row, const std::string& word) {
    host_.clipboard = word + "\r";
    G().Select(row, StatusCol(), row, StatusCol());
    editor_->mnuEditPaste_Click();
  }

 private:
  bool made_ = false;
};

// Statuses pasted, typed and taken back by undo, on a heat placed 1-8, individual and relay:
// each undo puts back the whole heat as it was before the change, so that the rows without a
// status are placed 1..n after every step.
class StatusUndoTest : public PlacedHeatTest {};

TEST_P(StatusUndoTest, UndoPutsBackEveryPlaceTheChangeMoved) {
  const int status_col = StatusCol();
  const int rec_col = Relay() ? views::relay_result_col::kRec : rc::kRec;
  enum Action { kPasteStatus, kPasteBlock, kTypeStatus, kUndo };
  struct Step {
    Action action;
    int runner;  // 0-7
    const char* word;
    const char* places;  // runner by runner ("D": with a status)
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"a status pasted, undone",
       {{kPasteStatus, 1, "失格", "1 2D 2 3 4 5 6 7"}, {kUndo, 0, "", "1 2 3 4 5 6 7 8"}}},
      {"a place-to-status block pasted, undone",
       {{kPasteBlock, 1, "失格", "1 2D 2 3 4 5 6 7"}, {kUndo, 0, "", "1 2 3 4 5 6 7 8"}}},
      {"typed on the last, copied, undone, pasted ahead, undone",
       {{kTypeStatus, 5, "失格", "1 2 3 4 5 6D 6 7"},
        {kUndo, 0, "", "1 2 3 4 5 6 7 8"},
        {kPasteStatus, 1, "失格", "1 2D 2 3 4 5 6 7"},
        {kUndo, 0, "", "1 2 3 4 5 6 7 8"}}},
      {"two statuses, undone one after the other",
       {{kPasteStatus, 1, "失格", "1 2D 2 3 4 5 6 7"},
        {kTypeStatus, 3, "棄権", "1 2D 2 4D 3 4 5 6"},
        {kUndo, 0, "", "1 2D 2 3 4 5 6 7"},
        {kUndo, 0, "", "1 2 3 4 5 6 7 8"},
        {kPasteBlock, 4, "途棄", "1 2 3 4 5D 5 6 7"},
        {kTypeStatus, 1, "失格", "1 2D 2 3 5D 4 5 6"},
        {kUndo, 0, "", "1 2 3 4 5D 5 6 7"},
        {kUndo, 0, "", "1 2 3 4 5 6 7 8"}}},
      {"a status cleared by a paste, undone",
       {{kTypeStatus, 2, "失格", "1 2 3D 3 4 5 6 7"},
        {kPasteStatus, 2, "", "1 2 3 4 5 6 7 8"},
        {kUndo, 0, "", "1 2 3D 3 4 5 6 7"},
        {kUndo, 0, "", "1 2 3 4 5 6 7 8"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceHeat(8);
    for (const Step& step : c.steps) {
      const int r = kHeat1 + step.runner;
      switch (step.action) {
        case kPasteStatus:
          PasteStatus(r, step.word);
          break;
        case kPasteBlock: {
          std::string line;
          for (int col = rc::kChaku; col < status_col; ++col) line += T(r, col) + "\t";
          host_.clipboard = line + step.word + "\r";
          G().Select(r, rc::kChaku, r, rc::kChaku);
          editor_->mnuEditPaste_Click();
          break;
        }
        case kTypeStatus:
          ASSERT_TRUE(Type(r, status_col, step.word));
          break;
        case kUndo:
          editor_->mnuEditUndo_Click();
          break;
      }
      std::string places;
      for (int row = kHeat1; row < kHeat1 + 8; ++row) {
        EXPECT_EQ(T(row, rc::kChaku), ShownPlace(row)) << row;
        places += (row == kHeat1 ? "" : " ") + Rec(row, "着順") +
                  (Rec(row, "失格棄権") == "(null)" ? "" : "D");
      }
      EXPECT_EQ(places, step.places) << step.action << " " << step.runner;
      EXPECT_EQ(Rec(kHeat1 + 3, "記録"), "1040");
      EXPECT_NE(T(kHeat1 + 3, rec_col), "");
    }
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, StatusUndoTest, ::testing::Bool());

// A block pasted with places over a heat whose statuses it changes, individual and relay: the
// places the paste gives stand as given, ties included, and only the rows it does not give a
// place are closed up around them.
class PastedPlacesTest : public PlacedHeatTest {};

TEST_P(PastedPlacesTest, PlacesAPasteGivesStandAsGiven) {
  const bool relay = Relay();
  enum Action { kReceive, kType, kPasteStatus, kPaste, kUndo, kLane };
  struct Step {
    Action action;
    int row;  // 0-7
    // kReceive: the lanes as they crossed the line; kType, kPasteStatus: the status; kPaste: one
    // line per row from `row` on, each "place lane status" with "-" for an empty place or status;
    // kLane: the lane typed (its runner's bib in an individual race).
    std::string text;
  };
  const struct {
    const char* what;
    int runners;  // lanes 1.. in rows 0.., placed 1.. before the first step
    std::vector<Step> steps;
    const char* places;  // then by lane 1..8 ("D": with a status, "-": no place)
  } cases[] = {
      {"a tie pasted over the disqualified row",
       6,
       {{kType, 2, "失格"}, {kPaste, 0, "1 5 -|2 6 -|2 4 -|4 2 -|5 3 -|- 1 欠場"}},
       "-D 4 5 2 1 2 - -"},
      {"a tie for 1st pasted again over one of the tied disqualified",
       8,
       {{kPaste, 0, "1 1 -|1 2 -|3 3 -|4 4 -"},
        {kType, 1, relay ? "途棄" : "失格"},
        {kPaste, 0, "1 1 -|1 2 -|3 3 -|4 4 -"}},
       "1 1 3 4 5 6 7 8"},
      {"the same, undone",
       8,
       {{kPaste, 0, "1 1 -|1 2 -|3 3 -|4 4 -"},
        {kType, 1, "失格"},
        {kPaste, 0, "1 1 -|1 2 -|3 3 -|4 4 -"},
        {kUndo, 0, ""}},
       "1 1D 2 3 4 5 6 7"},
      {"a device heat, a status pasted, then the whole heat with a tie",
       8,
       {{kReceive, 0, "45362718"},
        {kPasteStatus, 2, "失格"},
        {kPaste, 0, "1 4 -|2 5 -|2 3 -|4 6 -|5 2 -|6 7 -|7 1 -|8 8 -"}},
       "7 5 2 1 2 4 6 8"},
      {"a heat closed up behind a status pasted over one without it",
       8,
       {{kPaste, 0, "1 1 -|2 2 -|3 3 失格|3 4 -|4 5 -|5 6 -|6 7 -|7 8 -"}},
       "1 2 3D 3 4 5 6 7"},
      // The second block moves athletes over the rows the first gave statuses: which rows hold
      // a status changes otherwise than which athletes do.
      {"a heat pasted with statuses, then pasted again with a tie over them",
       0,
       {{kPaste, 0, "1 7 -|2 6 -|3 3 -|4 5 -|5 1 -|- 2 失格|- 4 失格"},
        {kPaste, 0, "1 6 -|2 2 -|3 8 -|4 4 -|4 1 -|6 3 -|- 5 失格|- 7 失格"}},
       "4 2 6 4 -D 1 -D 3"},
      {"a whole heat pasted with a tie for 1st and a status over two statuses",
       8,
       {{kType, 1, "失格"},
        {kType, 4, "失格"},
        {kPaste, 0, "1 1 -|2 2 失格|1 3 -|3 4 -|4 5 -|5 6 -|6 7 -|7 8 -"}},
       "1 2D 1 3 4 5 6 7"},
      // The block's places leave the status's place empty: those behind it move up.
      {"a whole heat pasted in a new order with a status it does not close up",
       8,
       {{kPaste, 0, "1 2 -|2 1 -|3 3 失格|4 4 -|5 5 -|6 6 -|7 7 -|8 8 -"}},
       "2 1 3D 3 4 5 6 7"},
      // The row given no place held another athlete's hidden place beside the status typed
      // before: the athlete pasted onto it takes none of it, and closes up nothing.
      {"a tie for 1st pasted with a status without a place on the row of an earlier status",
       8,
       {{kType, 1, "失格"}, {kPaste, 0, "1 1 -|- 5 失格|1 3 -|3 2 -|4 4 -|5 6 -|6 7 -|7 8 -"}},
       "1 3 1 4 -D 5 6 7"},
      // Statuses the block keeps close up the rows behind them as those it gives do, so that
      // a tie of two statuses, one kept, and a kept status behind another leave no hole.
      {"a whole heat pasted with statuses given and kept, two tied",
       8,
       {{kType, 3, "棄権"},
        {kType, 6, "記ﾅｼ"},
        {kPaste, 0, "1 1 -|2 2 -|3 5 記ﾅｼ|3 4 棄権|5 8 -|6 3 欠場|7 7 記ﾅｼ|8 6 -"}},
       "1 2 6D 3D 3D 4 7D 3"},
      // The heat the block leaves is closed up: a status typed onto another row afterwards
      // takes the place its runner crossed in.
      {"a heat pasted with kept statuses, then the disqualified typed onto a row ahead",
       8,
       {{kType, 0, "欠場"},
        {kType, 4, "失格"},
        {kPaste, 0, "1 1 欠場|2 3 -|3 2 -|4 4 -|5 5 失格|6 6 -|7 7 -|8 8 -"},
        {kLane, 3, "5"},
        {kLane, 4, "4"}},
       "1D 2 1 3 4D 4 5 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceHeat(c.runners);
    for (const Step& step : c.steps) {
      const int r = kHeat1 + step.row;
      switch (step.action) {
        case kReceive:
          ReceiveHeat(step.text);
          break;
        case kType:
          ASSERT_TRUE(Type(r, StatusCol(), step.text));
          break;
        case kUndo:
          editor_->mnuEditUndo_Click();
          break;
        case kLane:
          ASSERT_TRUE(relay ? Type(r, views::relay_result_col::kLane, step.text)
                            : Type(r, rc::kNumber, std::to_string(100 + std::stoi(step.text))));
          break;
        case kPasteStatus:
          PasteStatus(r, step.text);
          break;
        case kPaste: {
          std::string block;
          std::istringstream lines(step.text);
          for (std::string line; std::getline(lines, line, '|');) {
            std::istringstream fields(line);
            std::string place, lane, status;
            fields >> place >> lane >> status;
            const auto cell = [](const std::string& f) { return f == "-" ? "" : f; };
            const std::string time = "10." + std::to_string(10 + std::stoi(lane));
            block += cell(place) + "\t" +
                     (relay ? "" : std::to_string(100 + std::stoi(lane)) + "\t") + lane + "\t" +
                     time + "\t" + cell(status) + "\r";
          }
          host_.clipboard = block;
          G().Select(r, rc::kChaku, r, rc::kChaku);
          editor_->mnuEditPaste_Click();
          break;
        }
      }
    }
    std::vector<std::string> by_lane(8, "-");
    Statement st = db_.Prepare(
        "SELECT [レーン], [着順], [失格棄権] FROM [マスタ_トラック記録]"
        " WHERE [種目ID] = ? AND [組] = 1 AND [レーン] BETWEEN 1 AND 8");
    st.BindAll(kEvent);
    while (st.Step()) {
      std::string& shown = by_lane[st.Int64(0) - 1];
      EXPECT_EQ(shown, "-") << "lane " << st.Int64(0) << " twice";
      shown = (st.IsNull(1) ? "-" : st.Text(1)) + (st.Text(2).empty() ? "" : "D");
    }
    std::string places;
    for (const std::string& p : by_lane) places += (places.empty() ? "" : " ") + p;
    EXPECT_EQ(places, c.places);
    for (int row = kHeat1; row < kHeat1 + 8; ++row) {
      EXPECT_EQ(T(row, rc::kChaku), ShownPlace(row)) << row;
    }
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, PastedPlacesTest, ::testing::Bool());

// Every path that gives or takes a status, one after another on one heat: typed, pasted and
// undone, given and taken back in any order, the heat received from the photo-finish device, the
// round's results CSV imported by a second operator while this one's view is stale. After each
// step the rows without a status are placed 1..n, each status stays with its athlete (lane),
// and the grid shows what is stored.
TEST_F(TrackResultSaveTest, EveryPathThatMovesAStatusKeepsThePlacesWhole) {
  MakeEvent();
  enum Action { kReceive, kType, kPaste, kUndo, kImportByAnother };
  struct Step {
    Action action;
    int lane;                // the row of this lane; kReceive: the lanes as they crossed the line
    std::string text;        // the status; kReceive: the lanes sent; kImportByAnother: the file's
                             // place for each lane 1..8, a status word or a place
    std::set<int> statuses;  // then the lanes with a status
  };
  const Step steps[] = {
      {kReceive, 0, "45362718", {}},
      {kType, 3, "失格", {3}},
      {kPaste, 6, "棄権", {3, 6}},
      {kUndo, 0, "", {3}},
      {kType, 3, "", {}},
      {kType, 2, "途棄", {2}},
      {kType, 5, "失格", {2, 5}},
      {kType, 2, "", {5}},
      {kReceive, 0, "81726354", {5}},
      {kPaste, 8, "失格", {5, 8}},
      {kType, 5, "", {8}},
      {kUndo, 0, "", {5, 8}},
      {kUndo, 0, "", {5}},
      // The file places lane 5 and disqualifies lane 7; this operator's status is refused, as
      // the view is stale, and typed again.
      {kImportByAnother, 1, "3 5 1 2 4 7 失格 6", {7}},
      {kType, 1, "失格", {1, 7}},
      {kUndo, 0, "", {7}},
      {kReceive, 0, "654321", {7}},
      {kType, 7, "", {}},
      {kType, 4, "欠場", {4}},
      // The last runner's status, one ahead of him, then the last one's taken back first.
      {kType, 8, "棄権", {4, 8}},
      {kType, 2, "失格", {2, 4, 8}},
      {kType, 8, "", {2, 4}},
      {kUndo, 0, "", {2, 4, 8}},
  };
  const auto row_of = [&](int lane) {
    for (int r = kHeat1; r < kHeat1 + 8; ++r)
      if (T(r, rc::kLane) == std::to_string(lane)) return r;
    ADD_FAILURE() << "no row of lane " << lane;
    return kHeat1;
  };
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [着順] = NULL, [レーン] = NULL, [記録] = NULL,"
      " [失格棄権] = NULL WHERE [種目ID] = ?",
      kEvent);
  ShowTrack();
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(&step - steps) + ": " + step.text);
    prompter_.messages.clear();
    switch (step.action) {
      case kReceive:
        ReceiveHeat(step.text);
        break;
      case kType:
        ASSERT_TRUE(Type(row_of(step.lane), rc::kStatus, step.text));
        break;
      case kPaste: {
        host_.clipboard = step.text + "\r";
        const int r = row_of(step.lane);
        G().Select(r, rc::kStatus, r, rc::kStatus);
        editor_->mnuEditPaste_Click();
        break;
      }
      case kUndo:
        editor_->mnuEditUndo_Click();
        break;
      case kImportByAnother: {
        std::vector<std::string> lines;
        std::istringstream places(step.text);
        std::string place;
        for (int lane = 1; places >> place; ++lane) {
          lines.push_back("男子,100m,予選,1," + place + "," + std::to_string(lane) + "," +
                          std::to_string(100 + lane) + ",選手" + std::to_string(100 + lane) +
                          ",,,,,,10." + std::to_string(10 + lane) + ",");
        }
        exchange::CsvImport imp(other_);
        ASSERT_TRUE(imp.Data_Import(Sjis(lines)));
        ASSERT_EQ(imp.ImportErrorText(), "");
        // This operator's view was drawn before the import: refused, the status writes nothing.
        const int64_t changes = db_.QueryInt("SELECT total_changes()").value_or(-1);
        Type(row_of(step.lane), rc::kStatus, "失格");
        EXPECT_EQ(db_.QueryInt("SELECT total_changes()").value_or(-2), changes);
        EXPECT_EQ(prompter_.messages.size(), 1u);
        prompter_.messages.clear();
        break;
      }
    }
    Statement st = other_.Prepare(
        "SELECT [レーン], [着順], [失格棄権] FROM [マスタ_トラック記録]"
        " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = 1");
    st.BindAll(kEvent);
    std::vector<int64_t> places;
    std::set<int> statuses;
    while (st.Step()) {
      if (!st.Text(2).empty()) {
        statuses.insert(static_cast<int>(st.Int64(0)));
      } else if (!st.IsNull(1)) {
        places.push_back(st.Int64(1));
      }
    }
    std::sort(places.begin(), places.end());
    for (size_t i = 0; i < places.size(); ++i) EXPECT_EQ(places[i], int64_t(i + 1)) << i;
    EXPECT_EQ(statuses, step.statuses);
    for (int r = kHeat1; r < kHeat1 + 8; ++r) {
      EXPECT_EQ(T(r, rc::kChaku), ShownPlace(r)) << r;
    }
    EXPECT_TRUE(prompter_.messages.empty());
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// A status line of an imported file leaves its row with no place and no time (lane 8 here, 欠場).
// Whoever then stands on that row without a status, another runner typed onto it or its own
// athlete with the status cleared, is placed behind the timed runners, so the time typed next
// is no finisher without a place.
TEST_F(TrackResultSaveTest, ARunnerOnARowAFileLeftWithoutAPlaceIsPlaced) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> bibs;  // row offset, bib typed
    bool clear_status;                              // Delete on the status of the last row
    std::string place;                              // the last row's place afterwards
  };
  const Case cases[] = {
      {"another runner typed onto it", {{2, "108"}, {7, "103"}}, false, "7"},
      {"its status cleared", {}, true, "8"},
  };
  MakeEvent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiveHeat("12345678");
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = NULL, [記録] = NULL, [失格棄権] = '欠場'"
        " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = 1 AND [レーン] = 8",
        kEvent);
    ShowTrack();
    const int last = kHeat1 + 7;
    for (const auto& [offset, bib] : c.bibs) ASSERT_TRUE(Type(kHeat1 + offset, rc::kNumber, bib));
    if (c.clear_status) {
      G().Select(last, rc::kStatus, last, rc::kStatus);
      editor_->CellClear(0);
    }
    ASSERT_TRUE(Type(last, rc::kRec, "10.30"));
    EXPECT_EQ(Rec(last, "失格棄権"), "(null)");
    EXPECT_EQ(T(last, rc::kChaku), c.place);
    EXPECT_EQ(Rec(last, "着順"), c.place);
    std::vector<std::string> shown;
    for (int r = kHeat1; r < kHeat1 + 8; ++r) {
      EXPECT_EQ(T(r, rc::kChaku), ShownPlace(r)) << r;
      if (!T(r, rc::kChaku).empty()) shown.push_back(T(r, rc::kChaku));
    }
    // Every runner without a status in a place of his own, the last row's the last of them.
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> places;
    for (int p = 1; p <= std::stoi(c.place); ++p) places.push_back(std::to_string(p));
    EXPECT_EQ(shown, places);
    EXPECT_TRUE(Messages().empty());
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// A finisher pasted with a status and no place, the status then cleared by Delete on its cell:
// he takes the place his time gives him and those behind him move down, so that the federation
// file, heat by heat and in its overall rows, and the results CSV print one place for each
// runner, and read back into a fresh competition both give the same places.
TEST_F(TrackResultSaveTest, AFinisherWhoseStatusIsClearedTakesThePlaceOfHisTimeInEveryOutput) {
  for (auto [k, v] : {std::pair{"競技会名", "県記録会"},
                      {"大会コード", "24330123"},
                      {"競技場名", "県営陸上競技場"},
                      {"競技場コード", "331010"},
                      {"期日1", "2024/05/03"}}) {
    db_.Execute("INSERT OR REPLACE INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)",
                k, v);
  }
  MakeEvent();
  ShowTrack();
  std::string block;
  for (int lane = 1; lane <= 8; ++lane) {
    const std::string place = lane == 4 ? "" : std::to_string(lane < 4 ? lane : lane - 1);
    block += place + "\t" + std::to_string(100 + lane) + "\t" + std::to_string(lane) + "\t10." +
             std::to_string(10 + lane) + "\t" + (lane == 4 ? "失格" : "") + "\r";
  }
  host_.clipboard = block;
  G().Select(kHeat1, rc::kChaku, kHeat1, rc::kChaku);
  editor_->mnuEditPaste_Click();
  G().Select(kHeat1 + 3, rc::kStatus, kHeat1 + 3, rc::kStatus);
  editor_->CellClear(0);
  EXPECT_EQ(T(kHeat1 + 3, rc::kChaku), "4");
  EXPECT_EQ(T(kHeat1 + 4, rc::kChaku), "5");

  using Places = std::map<std::string, std::string>;  // bib -> place
  const Places expected = {{"101", "1"}, {"102", "2"}, {"103", "3"}, {"104", "4"},
                           {"105", "5"}, {"106", "6"}, {"107", "7"}, {"108", "8"}};
  const auto heat1 = [](Places p) {
    std::erase_if(p, [](const auto& e) { return e.first[0] != '1'; });
    return p;
  };
  const fs::path folder = dir_.path() / "out";
  fs::create_directories(folder);
  Mod3030::SelectAllEvents(db_);
  {
    exchange::FederationOutput w(db_, nullptr);
    w.GetMstProperty();
    w.GetNewRecString();
    ASSERT_TRUE(w.OutputCSV_00Main(1, folder, "fed.csv", 2, ""));
  }
  const fs::path results = folder / "results.csv";
  ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(results, kEvent, -1, {}));
  // The bytes: the heat's rows and the overall rows of the federation file, the results CSV.
  Places heat, overall, printed;
  for (const std::string& line :
       exchange::SplitAt(cp932::Decode(ReadBytes(folder / "fed.csv")), '\n')) {
    const std::vector<std::string> f = exchange::SplitFields(line);
    if (f.size() < 20 || f[19].empty() || f[19] == "ナンバー") continue;
    (f[13] == "予選総合" ? overall : heat)[f[19]] = f[17];
  }
  for (const std::string& line : exchange::SplitAt(cp932::Decode(ReadBytes(results)), '\n')) {
    const std::vector<std::string> f = exchange::SplitFields(line);
    if (f.size() >= 18 && !f[6].empty()) printed[f[6]] = f[4];
  }
  EXPECT_EQ(heat1(heat), expected);
  EXPECT_EQ(heat1(overall), expected);
  EXPECT_EQ(heat1(printed), expected);

  // Read back, each into a competition of its own.
  const auto read_back = [&](const char* name, auto import) {
    const fs::path file = dir_.path() / name;
    schema::CreateTemplateFile(file);
    Database fresh(file);
    import(fresh);
    Places out;
    Statement st = fresh.Prepare(
        "SELECT e.[ナンバー], IFNULL(r.[着順], '') FROM [マスタ_トラック記録] AS r"
        " JOIN [マスタ_エントリー] AS e ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド]"
        " AND e.[組] = r.[組] AND e.[レーン] = r.[レーン] WHERE IFNULL(r.[失格棄権], '') = ''");
    while (st.Step()) out[st.Text(0)] = st.Text(1);
    return heat1(out);
  };
  EXPECT_EQ(read_back("from_fed.qrl",
                      [&](Database& fresh) {
                        exchange::FederationImport imp(fresh);
                        EXPECT_TRUE(imp.RunBytes({{1, ReadBytes(folder / "fed.csv")}}));
                        EXPECT_EQ(imp.ImportErrorText(), "");
                      }),
            expected);
  EXPECT_EQ(read_back("from_csv.qrl",
                      [&](Database& fresh) {
                        exchange::CsvImport imp(fresh);
                        EXPECT_TRUE(imp.Data_ImportFile(results));
                        EXPECT_EQ(imp.ImportErrorText(), "");
                      }),
            expected);
  SelectedEvents.clear();
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(TrackResultSaveTest, RecordedMarksTheSelectedHeatsOnceAndLogsThem) {
  MakeEvent();
  ScriptedCheckDialogs checks;
  ShowTrack();
  const auto flags = [&] {
    return other_.QueryText("SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ?", kEvent)
        .value_or("(no row)");
  };
  const auto logged = [&](int kind) {
    return other_
        .QueryText(
            "SELECT IFNULL(GROUP_CONCAT([ラウンド] || '-' || [組], ','), '') FROM"
            " [ログ_チェック日時] WHERE [種目ID] = ? AND [チェック種類] = ?",
            kEvent, kind)
        .value_or("");
  };
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '10' WHERE [種目ID] = ?", kEvent);
  views::ViewContext& ctx = views_->context();
  // Places against times out of order in heat 1: the checks warn, and an abort writes nothing.
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [着順] = [画面表示順], [記録] = 1200 - [画面表示順] * 10"
      " WHERE [種目ID] = ? AND [組] = 1 AND [画面表示順] <= 2",
      kEvent);
  checks.answer = 1;
  G().Select(kHeat1, 4, kHeat2 + 1, 4);
  views::mnuPup1Kirokuzumi_Click(ctx);
  EXPECT_EQ(checks.warnings, 1);
  EXPECT_EQ(flags(), "10");
  EXPECT_EQ(logged(0), "");
  // Continuing marks heats 1 and 2; heat 1 came from the photo-finish device.
  checks.answer = 0;
  views::mnuPup1Kirokuzumi_Click(ctx);
  EXPECT_EQ(flags(), "32");
  EXPECT_EQ(logged(0), "0-1,0-2");
  // Marking again changes nothing and logs nothing.
  views::mnuPup1Kirokuzumi_Click(ctx);
  EXPECT_EQ(flags(), "32");
  // Another user marks heat 2's entries while this operator reads the warning: both marks stay.
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '10' WHERE [種目ID] = ?", kEvent);
  db_.Execute("DELETE FROM [ログ_チェック日時] WHERE [種目ID] = ?", kEvent);
  checks.on_warning = [&] {
    other_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '14' WHERE [種目ID] = ?", kEvent);
  };
  views::mnuPup1Kirokuzumi_Click(ctx);
  checks.on_warning = nullptr;
  EXPECT_EQ(flags(), "36");
  EXPECT_EQ(logged(0), "0-1,0-2");
  EXPECT_EQ(logged(0), "0-1,0-2");
  // Another user wrote in the round: the command is refused with the warning.
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '00' WHERE [種目ID] = ?", kEvent);
  other_.Execute(
      "UPDATE [マスタ_実施競技_更新回数] SET [記録更新回数0] = [記録更新回数0] + 1 WHERE [ID] = ?",
      kEvent);
  prompter_.messages.clear();
  views::mnuPup1Kirokuzumi_Click(ctx);
  EXPECT_EQ(flags(), "00");
  EXPECT_EQ(prompter_.messages.size(), 1u);
  // Entries done only in the entry view.
  views::mnuPup1Entryzumi_Click(ctx);
  EXPECT_EQ(flags(), "00");
  ShowEntries();
  G().Select(G().FixedRows() + 8, 3, G().FixedRows() + 8, 3);  // a row of heat 2
  views::mnuPup1Entryzumi_Click(ctx);
  EXPECT_EQ(flags(), "04");
  EXPECT_EQ(logged(1), "0-2");
  // The field view marks the whole event, without checks, logged as round 2, heat 1.
  db_.Execute("UPDATE [マスタ_実施競技] SET [記録済状況] = '4' WHERE [ID] = ?", kEvent);
  editor_->view.CurrentNodeKey = "C5" + Id6(kEvent);
  const int warnings = checks.warnings;
  views::mnuPup1Kirokuzumi_Click(ctx);
  EXPECT_EQ(Stored("マスタ_実施競技", "記録済状況", kEvent), "6");
  EXPECT_EQ(logged(0), "0-1,0-2,2-1");
  EXPECT_EQ(checks.warnings, warnings);
}

// On an overall-ranking tab the rows run by rank across the heats, with the ranking group where
// a result tab has the heat: the heats marked are those the selected rows come from.
class OverallTabRecordedTest : public TrackResultSaveTest,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(OverallTabRecordedTest, MarksTheHeatsOfTheSelectedRows) {
  const bool relay = GetParam();
  if (relay) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [使用マスタID], [組数0], [レーン数0]) VALUES (?, 1, '男子', '4x100mR', 1,"
        " 0, ?, 2, 8)",
        kEvent, kMaster);
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", kEvent);
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 0, 1, 2, 8));
    db_.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = '東高' || ([組] * 10 + [レーン]),"
        " [集計部門] = '一般' WHERE [種目ID] = ?",
        kEvent);
  } else {
    MakeEvent();
  }
  const int heat_col = relay ? 9 : 12;
  ScriptedCheckDialogs checks;
  // Every runner of heat 2 is faster than every runner of heat 1.
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順],"
      " [記録] = 1000 + [組] * -100 + 200 + [画面表示順] WHERE [種目ID] = ?",
      kEvent);
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '00' WHERE [種目ID] = ?", kEvent);
  ShowTrack();
  window_.selected = "S0";
  editor_->view.RoundTabKey = "S0";
  views_->track().DrawGrid(relay ? 1 : 0, false);
  ASSERT_EQ(G().Rows(), 5 + 16);
  ASSERT_EQ(T(5, 3), "一般");
  ASSERT_EQ(T(5, heat_col), "2組");
  ASSERT_EQ(T(13, heat_col), "1組");
  const auto flags = [&] {
    return other_.QueryText("SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ?", kEvent)
        .value_or("(no row)");
  };
  views::ViewContext& ctx = views_->context();
  G().Select(6, 4, 7, 4);  // two runners of heat 2
  views::mnuPup1Kirokuzumi_Click(ctx);
  EXPECT_EQ(flags(), "02");
  G().Select(12, 4, 13, 4);  // the last of heat 2 and the first of heat 1
  views::mnuPup1Kirokuzumi_Click(ctx);
  EXPECT_EQ(flags(), "22");
  EXPECT_EQ(checks.warnings, 0);
  // Each heat is logged once, when it is first marked.
  EXPECT_EQ(other_.QueryText("SELECT GROUP_CONCAT([組], ',') FROM (SELECT [組] FROM"
                             " [ログ_チェック日時] WHERE [種目ID] = ? AND [チェック種類] = 0"
                             " ORDER BY [ID])",
                             kEvent),
            "2,1");
}

INSTANTIATE_TEST_SUITE_P(IndividualAndRelay, OverallTabRecordedTest, ::testing::Bool());

TEST_F(TrackResultSaveTest, ClearingAndUndoGoThroughTheSaver) {
  MakeEvent();
  ShowTrack();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Type(kHeat1 + i, rc::kNumber, std::to_string(101 + i)));
    ASSERT_TRUE(Type(kHeat1 + i, rc::kRec, std::to_string(1034 + i)));
    ASSERT_TRUE(Type(kHeat1 + i, rc::kRec2, std::to_string(10340 + i)));
  }
  // Delete on three rows by time .. name: the name is display-only and stays.
  G().Select(kHeat1, rc::kRec, kHeat1 + 2, 11);
  editor_->CellClear(0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Rec(kHeat1 + i, "記録"), "(null)") << i;
    EXPECT_EQ(Rec(kHeat1 + i, "記録詳細"), "(null)") << i;
    EXPECT_EQ(T(kHeat1 + i, 11), "選手" + std::to_string(101 + i)) << i;
  }
  // One undo brings the whole block back; the bib is not looked up again.
  editor_->mnuEditUndo_Click();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Rec(kHeat1 + i, "記録"), std::to_string(1034 + i)) << i;
    EXPECT_EQ(Rec(kHeat1 + i, "記録詳細"), std::to_string(10340 + i)) << i;
    EXPECT_EQ(Rec(kHeat1 + i, "レーン"), std::to_string(1 + i)) << i;
  }
  // A paste of a time with a typed remark keeps the operator's words; the settle of the round
  // puts the record words his time earns behind them, as typing does.
  AddRecord("*", 1100);
  ShowTrack();
  G().SetTextMatrix(kHeat1, rc::kRec, "10.50");
  G().SetTextMatrix(kHeat1, rc::kStatus, "");
  G().SetTextMatrix(kHeat1, 9, "追風参考");
  ASSERT_TRUE(editor_->Update_Row(0, 0, kHeat1, kHeat1, rc::kRec, 9));
  EXPECT_EQ(Rec(kHeat1, "備考"), "追風参考 大会新");
  // Typing the time alone rebuilds it behind the operator's words.
  ASSERT_TRUE(Type(kHeat1, rc::kRec, "1050"));
  EXPECT_EQ(Rec(kHeat1, "備考"), "追風参考 大会新");
}

}  // namespace
}  // namespace ryvale::test
