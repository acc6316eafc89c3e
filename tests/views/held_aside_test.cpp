// What the operator set aside for an athlete a save took off every row of his heat lives in the
// competition file, not in the view that set it aside.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/cp932.h"
#include "devices/frame_parser.h"
#include "devices/photo_finish.h"
#include "devices/photo_finish_dialogs.h"
#include "exchange/csv_import.h"
#include "programme/heat_building.h"
#include "views/individual_entry_grid.h"
#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace rc = views::result_col;

class HeldAsideTest : public ViewsTest {
 protected:
  static constexpr int kHeat2 = 13;  // first row of heat 2

  // Two heats of eight, bib heat x 100 + lane.
  void MakeEvent() {
    AddEvent(2, 8, 0);
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = [組] * 100 + [レーン],"
        " [競技者名] = '選手' || ([組] * 100 + [レーン]), [集計部門] = '一般'"
        " WHERE [種目ID] = ? AND [ラウンド] = 0",
        kEvent);
  }
  // Heat 2's lanes 1 to 4 put on rows by the checker and typed 1st to 4th.
  void RunHeat2() {
    MakeEvent();
    TypeHeat2();
  }
  void TypeHeat2() {
    ShowTrack();
    for (int lane = 1; lane <= 4; ++lane)
      views_->track().vsgChecker_MouseDown(1, kHeat2 + lane - 1);
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(Type(kHeat2 + i, rc::kChaku, std::to_string(i + 1)));
      ASSERT_TRUE(Type(kHeat2 + i, rc::kRec, std::to_string(1061 + 10 * i)));
    }
  }
  // Heat 2's rows holding a lane as stored, "lane:place:status " by lane.
  std::string Heat2() {
    std::string out;
    Statement st = other_.Prepare(
        "SELECT [レーン], IFNULL([着順], '-'), IFNULL([失格棄権], '-') FROM [マスタ_トラック記録]"
        " WHERE [種目ID] = ? AND [組] = 2 AND [レーン] IS NOT NULL ORDER BY [レーン]");
    st.BindAll(kEvent);
    while (st.Step()) out += st.Text(0) + ":" + st.Text(1) + ":" + st.Text(2) + " ";
    return out;
  }
  // The same, lane 2 then 失格.
  void RunHeat2WithTheSecondDisqualified() {
    ASSERT_NO_FATAL_FAILURE(RunHeat2());
    ASSERT_TRUE(Type(kHeat2 + 1, rc::kStatus, "失格"));
  }
  static devices::ReceivedBlock Block(std::string_view frames) {
    devices::LineFrameParser p;
    p.Feed(frames);
    devices::ReceivedBlock b;
    EXPECT_TRUE(p.TakeBlock(b));
    return b;
  }
  void ShowTrack() {
    host_.redraw = [this] { views_->track().Redraw_TrackRec(node_, true); };
    node_ = "C4" + Id6(kEvent);
    editor_->view.CurrentNodeKey = node_;
    window_.selected.clear();
    views_->track().Redraw_TrackRec(node_, false);
  }
};

// A runner with a status taken off his row by a click on his lane in the checker, then put back
// by a click on it again: he comes back with his status and his hidden place, and the heat is as
// it was before the first click (nobody else's place moves), whatever came between the two clicks
// and wherever he crossed the line. The file keeps what was set aside for him: the view drawn
// again (F5), the other operator's view on his own connection and the meet opened again all find
// it.
TEST_F(HeldAsideTest, AStatusSetAsideIsFoundByARedrawTheOtherOperatorAndAReopen) {
  using Operator = OtherOperator;
  enum Between { kNothing, kRedraw, kOtherOperator, kReopen };
  const struct {
    const char* name;
    Between between;
  } cases[] = {{"nothing", kNothing},
               {"F5", kRedraw},
               {"the other operator's view", kOtherOperator},
               {"the meet opened again", kReopen}};
  // Where he crossed the line, and the heat with his status (lane:place:status, by lane).
  const struct {
    int lane;
    const char* status;
    const char* heat;
  } runners[] = {{1, "失格", "1:1:失格 2:1:- 3:2:- 4:3:- "},
                 {2, "失格", "1:1:- 2:2:失格 3:2:- 4:3:- "},
                 {4, "欠場", "1:1:- 2:2:- 3:3:- 4:4:欠場 "}};
  MakeEvent();
  for (const auto& runner : runners) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", lane " + std::to_string(runner.lane));
      db_.Execute(
          "UPDATE [マスタ_トラック記録] SET [レーン] = NULL, [着順] = NULL, [記録] = NULL,"
          " [失格棄権] = NULL, [備考] = NULL WHERE [種目ID] = ?",
          kEvent);
      ShowTrack();
      views::TrackResultView& track = views_->track();
      for (int lane = 1; lane <= 4; ++lane) track.vsgChecker_MouseDown(1, kHeat2 + lane - 1);
      for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Type(kHeat2 + i, rc::kChaku, std::to_string(i + 1)));
        ASSERT_TRUE(Type(kHeat2 + i, rc::kRec, std::to_string(1061 + 10 * i)));
      }
      const int row = kHeat2 + runner.lane - 1;
      ASSERT_TRUE(Type(row, rc::kStatus, runner.status));
      const auto heat = [&] {
        std::string out;
        Statement st = other_.Prepare(
            "SELECT IFNULL([レーン], '-'), IFNULL([着順], '-'), IFNULL([失格棄権], '-')"
            " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [組] = 2 AND [レーン] IS NOT NULL"
            " ORDER BY [レーン]");
        st.BindAll(kEvent);
        while (st.Step()) out += st.Text(0) + ":" + st.Text(1) + ":" + st.Text(2) + " ";
        return out;
      };
      const std::string with_status = heat();
      // His hidden place beside the status, the others placed 1 to 3 around him.
      ASSERT_EQ(with_status, runner.heat);
      // Off his row, then back on it after the way between.
      track.vsgChecker_MouseDown(1, row);
      ASSERT_EQ((" " + heat()).find(" " + std::to_string(runner.lane) + ":"), std::string::npos)
          << heat();
      std::unique_ptr<Operator> elsewhere;
      views::TrackResultView* back = &track;
      switch (c.between) {
        case kNothing:
          break;
        case kRedraw:
          ShowTrack();
          break;
        case kReopen:
          db_.Close();
          db_ = Database(path_);
          editor_ = std::make_unique<editing::GridEditor>(db_, lock_, host_);
          views_ = std::make_unique<views::MainViews>(db_, *editor_, lock_, window_);
          dispatch_ = {};
          views_->Register(dispatch_, editor_->savers());
          ShowTrack();
          back = &views_->track();
          break;
        case kOtherOperator:
          elsewhere = std::make_unique<Operator>(path_);
          elsewhere->editor.view.CurrentNodeKey = node_;
          elsewhere->views.track().Redraw_TrackRec(node_, false);
          back = &elsewhere->views.track();
          break;
      }
      back->vsgChecker_MouseDown(1, row);
      EXPECT_EQ(heat(), with_status);
      EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [保留_組外選手]"), 0);
      EXPECT_TRUE(prompter_.error_boxes.empty()) << prompter_.error_boxes.front();
    }
  }
}

// The photo-finish device sending heat 2 with a runner who stands on his row and with one a click
// in the checker set aside: both keep 失格 and the remark, and lose a status the time
// contradicts, alike; nothing stays held aside. One it does not send keeps his row, or stays
// aside with what he owns.
TEST_F(HeldAsideTest, TheDevicePuttingHimBackGivesWhatHeOwnsAsOnHisRow) {
  const struct {
    const char* status;
    const char* after;  // his status once the device gives him a time
  } statuses[] = {{"失格", "失格"}, {"棄権", "-"}, {"欠場", "-"}, {"途棄", "-"}};
  MakeEvent();
  for (const auto& s : statuses) {
    for (const auto& [aside, sent] : {std::pair{false, true}, std::pair{true, true},
                                      std::pair{false, false}, std::pair{true, false}}) {
      SCOPED_TRACE(std::string(s.status) + (aside ? ", held aside" : ", on his row") +
                   (sent ? ", sent" : ", not sent"));
      db_.Execute(
          "UPDATE [マスタ_トラック記録] SET [レーン] = NULL, [着順] = NULL, [記録] = NULL,"
          " [失格棄権] = NULL, [備考] = NULL WHERE [種目ID] = ?",
          kEvent);
      ASSERT_NO_FATAL_FAILURE(TypeHeat2());
      ASSERT_TRUE(Type(kHeat2 + 1, rc::kStatus, s.status));
      ASSERT_TRUE(Type(kHeat2 + 1, 9, "追参"));
      if (aside) {
        views_->track().vsgChecker_MouseDown(1, kHeat2 + 1);
        ASSERT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [保留_組外選手]"), 1);
      }
      // The operator marks heat 1 received; the device sends heat 2.
      devices::ReceptionStatus reception(db_);
      reception.RefreshScreen(0);
      std::vector<int> heat1, heat2;
      for (size_t i = 0; i < reception.lines().size(); ++i)
        (reception.lines()[i].heat == 1 ? heat1 : heat2).push_back(static_cast<int>(i));
      reception.JokyoSet(heat1, 1);
      reception.RefreshScreen(0);
      reception.JokyoSet(heat2, 0);
      devices::PhotoFinishLink link(db_);
      link.ctlSlitVideo1_DataGet(
          Block(sent ? "S\nR,1,1,,10.61\nR,2,2,,10.71\nR,3,3,,10.81\nR,4,4,,10.91\nE,4\n"
                     : "S\nR,1,1,,10.61\nR,2,3,,10.81\nR,3,4,,10.91\nE,3\n"));
      EXPECT_EQ(other_
                    .QueryText("SELECT IFNULL([失格棄権], '-') || ' ' || IFNULL([備考], '')"
                               " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [組] = 2"
                               " AND [レーン] = 2",
                               kEvent)
                    .value_or("(no row)"),
                !sent && aside ? "(no row)" : std::string(sent ? s.after : s.status) + " 追参");
      EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [保留_組外選手] WHERE [失格棄権] = ? AND"
                                " [備考] = '追参'",
                                s.status),
                !sent && aside ? 1 : 0);
      EXPECT_TRUE(prompter_.error_boxes.empty()) << prompter_.error_boxes.front();
    }
  }
}

// The bib of a runner held aside corrected in the entries (an athlete from outside the master,
// whose name and affiliation stay): put back by the checker, he comes back with his status and
// hidden place as when his bib had not changed.
TEST_F(HeldAsideTest, ABibCorrectedWhileHeldAsideKeepsWhatIsHeldForHim) {
  ASSERT_NO_FATAL_FAILURE(RunHeat2WithTheSecondDisqualified());
  const auto heat = [&] {
    std::string out;
    Statement st = other_.Prepare(
        "SELECT IFNULL([レーン], '-'), IFNULL([着順], '-'), IFNULL([失格棄権], '-')"
        " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [組] = 2 AND [レーン] IS NOT NULL"
        " ORDER BY [レーン]");
    st.BindAll(kEvent);
    while (st.Step()) out += st.Text(0) + ":" + st.Text(1) + ":" + st.Text(2) + " ";
    return out;
  };
  const std::string with_status = heat();
  ASSERT_EQ(with_status, "1:1:- 2:2:失格 3:2:- 4:3:- ");
  views_->track().vsgChecker_MouseDown(1, kHeat2 + 1);
  ASSERT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [保留_組外選手]"), 1);

  // 202 corrected to 212 in the entries.
  ShowEntries();
  int row = G().FixedRows();
  while (row < G().Rows() && !(T(row, views::entry_col::kNumber) == "202")) ++row;
  ASSERT_LT(row, G().Rows());
  ASSERT_TRUE(Type(row, views::entry_col::kNumber, "212"));
  ASSERT_EQ(other_.QueryText("SELECT [競技者名] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND"
                             " [ラウンド] = 0 AND [ナンバー] = 212",
                             kEvent),
            std::optional<std::string>("選手202"));

  ShowTrack();
  views_->track().vsgChecker_MouseDown(1, kHeat2 + 1);
  EXPECT_EQ(heat(), with_status);
  EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [保留_組外選手]"), 0);
  EXPECT_TRUE(prompter_.error_boxes.empty()) << prompter_.error_boxes.front();
}

// A runner held aside is put on a row by the entries (his bib typed in a lane whose row stands in
// the heat), then taken off it again the same way: the row showed him without his status, and
// he keeps nothing aside after that, so his lane clicked back on in the checker brings none.
TEST_F(HeldAsideTest, AnEntryChangePuttingHimOnARowEndsWhatHeHeldAside) {
  ASSERT_NO_FATAL_FAILURE(RunHeat2WithTheSecondDisqualified());
  views_->track().vsgChecker_MouseDown(1, kHeat2 + 1);
  ASSERT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [保留_組外選手]"), 1);

  // 202 and 204 exchange lanes in the entries (each bib typed in the other's lane), and back.
  ShowEntries();
  const auto row_of = [&](const char* bib) {
    int row = G().FixedRows();
    while (row < G().Rows() && T(row, views::entry_col::kNumber) != bib) ++row;
    return row;
  };
  const std::map<std::string, int> lane_rows = {{"2", row_of("202")}, {"4", row_of("204")}};
  ASSERT_LT(lane_rows.at("2"), G().Rows());
  ASSERT_LT(lane_rows.at("4"), G().Rows());
  const auto type_bib = [&](const char* lane, const char* bib) {
    ShowEntries();
    ASSERT_TRUE(Type(lane_rows.at(lane), views::entry_col::kNumber, bib));
  };
  type_bib("4", "202");
  type_bib("2", "204");
  EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [保留_組外選手]"), 0);
  type_bib("4", "204");
  type_bib("2", "202");

  ShowTrack();
  views_->track().vsgChecker_MouseDown(1, kHeat2 + 1);
  EXPECT_EQ(other_.QueryText("SELECT IFNULL([失格棄権], '-') FROM [マスタ_トラック記録] WHERE"
                             " [種目ID] = ? AND [組] = 2 AND [レーン] = 2",
                             kEvent),
            std::optional<std::string>("-"));
  EXPECT_TRUE(prompter_.error_boxes.empty()) << prompter_.error_boxes.front();
}

// The entries name other athletes of the master in the slots of heat 2 (lane 2 disqualified), as
// bibs typed over rows of the results do: what each owns (status, hidden place, remark) goes with
// him, one held aside comes onto his row with it, and the rows keep their times and the places they
// crossed in. The entries undone, or exchanged there and back, leave the heat as it was; nothing
// stays aside once everybody stands on a row. Entrants from outside the master exchanged by bibs
// the master does not hold are the same athletes, corrected, there and by the undo.
TEST_F(HeldAsideTest, EntriesNamingOtherAthletesMoveWhatEachOwns) {
  const struct {
    const char* what;
    bool checker_first;  // lane 2 clicked off in the checker first, on again at the end
    std::vector<std::pair<int, const char*>> typed;  // lane, bib
    int undo;                                        // Ctrl+Z pressed after
    const char* heat;                                // lane:place:status
    int disqualified = 2;                            // the lane given 失格 first
  } cases[] = {
      {"299 typed over 202, undone", false, {{2, "299"}}, 1, "1:1:- 2:2:失格 3:2:- 4:3:- "},
      {"202 and 204 exchanged", false, {{4, "202"}, {2, "204"}}, 0, "1:1:- 2:2:- 3:3:- 4:4:失格 "},
      {"202 and 204 exchanged and back",
       false,
       {{4, "202"}, {2, "204"}, {4, "204"}, {2, "202"}},
       0,
       "1:1:- 2:2:失格 3:2:- 4:3:- "},
      {"202 held aside, exchanged with 204 and back",
       true,
       {{4, "202"}, {2, "204"}, {4, "204"}, {2, "202"}},
       0,
       "1:1:- 2:2:失格 3:2:- 4:3:- "},
      // Neither in the master: each bib corrected, and back by the undo, the rows staying.
      {"201 and 203 from outside the master exchanged, undone",
       false,
       {{1, "203"}, {3, "201"}},
       2,
       "1:1:- 2:2:- 3:3:失格 4:3:- ",
       3},
  };
  ASSERT_NO_FATAL_FAILURE(MakeEvent());
  for (const auto& [bib, name] :
       {std::pair<int, const char*>{202, "選手202"}, {204, "選手204"}, {299, "選手299"}})
    AddPerson({bib, name, nullptr, nullptr, "西高校", nullptr, nullptr});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = NULL, [着順] = NULL, [記録] = NULL,"
        " [失格棄権] = NULL, [備考] = NULL WHERE [種目ID] = ?",
        kEvent);
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = [組] * 100 + [レーン],"
        " [競技者名] = '選手' || ([組] * 100 + [レーン]) WHERE [種目ID] = ? AND [ラウンド] = 0",
        kEvent);
    db_.Execute("UPDATE [マスタ_エントリー] SET [マスタ外] = 0 WHERE [ナンバー] IN (202, 204)");
    db_.Execute("DELETE FROM [保留_組外選手]");
    ASSERT_NO_FATAL_FAILURE(TypeHeat2());
    ASSERT_TRUE(Type(kHeat2 + c.disqualified - 1, rc::kStatus, "失格"));
    ASSERT_EQ(Heat2(), c.disqualified == 2 ? "1:1:- 2:2:失格 3:2:- 4:3:- " : c.heat);
    if (c.checker_first) views_->track().vsgChecker_MouseDown(1, kHeat2 + 1);

    ShowEntries();
    std::map<int, int> rows;  // lane -> entry grid row
    for (int row = G().FixedRows(); row < G().Rows(); ++row) {
      const int bib = std::atoi(T(row, views::entry_col::kNumber).c_str());
      if (bib / 100 == 2) rows[bib % 100] = row;
    }
    ASSERT_EQ(rows.size(), 8u);
    for (const auto& [lane, bib] : c.typed) {
      ShowEntries();
      ASSERT_TRUE(Type(rows.at(lane), views::entry_col::kNumber, bib)) << lane << " " << bib;
    }
    for (int i = 0; i < c.undo; ++i) editor_->mnuEditUndo_Click();
    ShowTrack();
    if (c.checker_first) views_->track().vsgChecker_MouseDown(1, kHeat2 + 1);
    EXPECT_EQ(Heat2(), c.heat);
    EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [保留_組外選手] WHERE [失格棄権] IS NOT NULL"
                              " OR [着順] IS NOT NULL OR [備考] IS NOT NULL"),
              0);
    EXPECT_TRUE(prompter_.error_boxes.empty()) << prompter_.error_boxes.front();
  }
}

// Another athlete of the master typed over a disqualified runner's entry: the runner keeps his
// status aside, and the athlete who comes onto the row with his time takes none of it.
TEST_F(HeldAsideTest, AnotherAthleteTypedOverHisEntryTakesNoneOfHisStatus) {
  ASSERT_NO_FATAL_FAILURE(RunHeat2WithTheSecondDisqualified());
  AddPerson({299, "選手299", nullptr, nullptr, "西高校", nullptr, nullptr});
  ShowEntries();
  int row = G().FixedRows();
  while (row < G().Rows() && T(row, views::entry_col::kNumber) != "202") ++row;
  ASSERT_LT(row, G().Rows());
  ASSERT_TRUE(Type(row, views::entry_col::kNumber, "299"));
  ASSERT_EQ(other_.QueryText("SELECT [競技者名] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND"
                             " [ラウンド] = 0 AND [組] = 2 AND [レーン] = 2",
                             kEvent),
            std::optional<std::string>("選手299"));

  EXPECT_EQ(Heat2(), "1:1:- 2:2:- 3:3:- 4:4:- ");
  EXPECT_EQ(other_.QueryText("SELECT IFNULL([失格棄権], '-') FROM [保留_組外選手] WHERE"
                             " [種目ID] = ? AND [組] = 2",
                             kEvent),
            std::optional<std::string>("失格"));
  EXPECT_TRUE(prompter_.error_boxes.empty()) << prompter_.error_boxes.front();
}

// A finalist given 欠場 and taken off his row by a click on his lane in the checker: the final
// built again by the other operator holds nothing aside of the one it replaced, so the same
// athlete put on a row of the new final by his lane's click comes without the old final's status.
TEST_F(HeldAsideTest, AFinalBuiltAgainHoldsNothingAsideOfTheOneItReplaced) {
  constexpr int kFirst = 5;  // the final's first row, in the grid and in the checker
  AddEvent(2, 8, 0);
  db_.Execute(
      "UPDATE [マスタ_実施競技] SET [組数2] = 1, [レーン数2] = 6, [通過着0] = 2,"
      " [通過プラス0] = 2, [ラウンド呼称2] = '決勝' WHERE [ID] = ?",
      kEvent);
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 2, 0, 1, 6));
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = [組] * 100 + [レーン],"
      " [競技者名] = '選手' || ([組] * 100 + [レーン]), [所属] = '陸上部'"
      " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [レーン] <= 4",
      kEvent);
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順],"
      " [記録] = 1000 + [組] + 10 * [画面表示順]"
      " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [画面表示順] <= 4",
      kEvent);
  ASSERT_EQ(Mod4000::Banhen(other_, kEvent, 0, ""), 2);
  const auto lane_of = [&](int64_t bib) {
    return static_cast<int>(other_
                                .QueryInt("SELECT [レーン] FROM [マスタ_エントリー] WHERE"
                                          " [種目ID] = ? AND [ラウンド] = 2 AND [ナンバー] = ?",
                                          kEvent, bib)
                                .value_or(0));
  };
  const auto status_of = [&](int64_t bib) {
    return other_
        .QueryText(
            "SELECT IFNULL(r.[失格棄権], '-') FROM [マスタ_トラック記録] AS r JOIN "
            "[マスタ_エントリー]"
            " AS e ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組]"
            " AND e.[レーン] = r.[レーン] WHERE r.[種目ID] = ? AND r.[ラウンド] = 2"
            " AND e.[ナンバー] = ?",
            kEvent, bib)
        .value_or("(no row)");
  };
  const auto show_final = [&] {
    ShowTrack();
    window_.selected = "K2";
    views_->track().DrawGrid(0, false);
  };

  show_final();
  const int lane = lane_of(101);
  ASSERT_GT(lane, 0);
  views_->track().vsgChecker_MouseDown(1, kFirst + lane - 1);
  ASSERT_TRUE(Type(kFirst, rc::kStatus, "欠場"));
  ASSERT_EQ(status_of(101), "欠場");
  views_->track().vsgChecker_MouseDown(1, kFirst + lane - 1);
  ASSERT_EQ(status_of(101), "(no row)");
  ASSERT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [保留_組外選手]"), 1);

  ASSERT_EQ(Mod4000::Banhen(other_, kEvent, 0, ""), 2);
  EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [保留_組外選手]"), 0);
  show_final();
  const int again = lane_of(101);
  ASSERT_GT(again, 0);
  views_->track().vsgChecker_MouseDown(1, kFirst + again - 1);
  EXPECT_EQ(status_of(101), "-");
  EXPECT_TRUE(prompter_.error_boxes.empty()) << prompter_.error_boxes.front();
}

// Heat 2 read again from an entry file, はい to 「エントリーを上書きし、記録を消去しますか？」:
// what a runner taken off his row had set aside (his status, or his remark) goes with the
// records the file erases, so his lane clicked back on in the checker brings none of it.
TEST_F(HeldAsideTest, AnEntryFileErasingTheRecordsTakesWhatWasSetAsideWithThem) {
  constexpr int kRemark = rc::kStatus + 1;
  const struct {
    const char* what;
    int lane;  // the runner set aside
    int col;
    const char* typed;
  } cases[] = {{"a status", 2, rc::kStatus, "失格"}, {"a remark", 3, kRemark, "着順審議"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db_.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = ?", kEvent);
    db_.Execute("DELETE FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?", kEvent);
    for (const char* table : {"マスタ_エントリー", "マスタ_トラック記録", "マスタ_トラック風",
                              "マスタ_写真判定状況", "保留_組外選手"}) {
      db_.Execute(std::string("DELETE FROM [") + table + "]");
    }
    ASSERT_NO_FATAL_FAILURE(RunHeat2());
    const int row = kHeat2 + c.lane - 1;
    ASSERT_TRUE(Type(row, c.col, c.typed));
    views_->track().vsgChecker_MouseDown(1, row);
    ASSERT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [保留_組外選手]"), 1);

    std::string file;
    for (int lane = 1; lane <= 4; ++lane) {
      const std::string bib = std::to_string(200 + lane);
      file +=
          "男子,男,100m,2," + std::to_string(lane) + ",0," + bib + ",選手" + bib + ",,,,,,一般\r\n";
    }
    prompter_.messages.clear();
    prompter_.message_answers = {MsgAnswer::kYes};
    exchange::CsvImport imp(db_);
    ASSERT_TRUE(imp.Data_Import(cp932::Encode(file)));
    EXPECT_EQ(imp.ImportErrorText(), "");
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_NE(prompter_.messages[0].text.find("記録を消去しますか"), std::string::npos)
        << prompter_.messages[0].text;
    EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [保留_組外選手]"), 0);

    ShowTrack();
    views_->track().vsgChecker_MouseDown(1, row);
    EXPECT_EQ(other_.QueryText("SELECT IFNULL([失格棄権], '-') || ':' || IFNULL([備考], '-')"
                               " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [組] = 2"
                               " AND [レーン] = ?",
                               kEvent, c.lane),
              std::optional<std::string>("-:-"));
    EXPECT_TRUE(prompter_.error_boxes.empty()) << prompter_.error_boxes.front();
  }
}

}  // namespace
}  // namespace ryvale::test
