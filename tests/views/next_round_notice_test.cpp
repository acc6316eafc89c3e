// A heat result corrected in the grid after the next round was built: when the save changes who
// goes on, the operator is told who came in and who went out and is offered the rebuild, whose
// question names what it writes over; a save that changes nobody's way on says nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/selection_helpers.h"
#include "exchange/csv_import.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "exchange/federation_output.h"
#include "exchange/import_staging.h"
#include "exchange/mark5_fixture.h"
#include "exchange/mark5_import.h"
#include "exchange/nans_fixture.h"
#include "exchange/nans_import.h"
#include "output/results_csv.h"
#include "programme/heat_building.h"
#include "setup/event_dialog_model.h"
#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;
namespace rc = views::result_col;

// 100m, 2 heats (予選) of which the first 2 and the 2 fastest others go into a final of 6.
class NextRoundNotice : public ViewsTest {
 protected:
  static constexpr int kHeat1 = 5;  // the grid row of heat 1's first runner

  void Meet() { TwoHeatsIntoAFinalOfSix(); }

  // The final as the other operator builds it, 202 then called absent at the roll call.
  void OtherBuildsTheFinal() {
    ASSERT_EQ(Mod4000::Banhen(other_, kEvent, 0, ""), 2);
    other_.Execute(
        "UPDATE [マスタ_エントリー] SET [参考記録] = '欠場' WHERE [種目ID] = ? AND [ラウンド] = 2"
        " AND [ナンバー] = 202",
        kEvent);
  }

  void ShowHeats() {
    host_.redraw = [this] { views_->track().Redraw_TrackRec(node_, true); };
    node_ = "C4" + Id6(kEvent);
    editor_->view.CurrentNodeKey = node_;
    window_.selected.clear();
    views_->track().Redraw_TrackRec(node_, false);
  }

  std::set<int64_t> Final() {
    std::set<int64_t> bibs;
    Statement st = other_.Prepare(
        "SELECT [ナンバー] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = 2"
        " AND [ナンバー] IS NOT NULL");
    st.BindAll(kEvent);
    while (st.Step()) bibs.insert(st.Int64(0));
    return bibs;
  }

  // The event gone, for the next case's meet.
  void Forget() {
    db_.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = ?", kEvent);
    db_.Execute("DELETE FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?", kEvent);
    for (const char* table :
         {"マスタ_エントリー", "マスタ_トラック記録", "マスタ_トラック風", "マスタ_写真判定状況"}) {
      db_.Execute(std::string("DELETE FROM [") + table + "] WHERE [種目ID] = ?", kEvent);
    }
  }

  // The 県出場＋ list as stored (round 9): place and bib.
  std::vector<std::pair<int64_t, int64_t>> Listed() {
    std::vector<std::pair<int64_t, int64_t>> l;
    Statement st = other_.Prepare(
        "SELECT [順位], [ナンバー] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = 9"
        " ORDER BY [順位], [ナンバー]");
    st.BindAll(kEvent);
    while (st.Step()) l.push_back({st.Int64(0), st.Int64(1)});
    return l;
  }

  std::vector<std::string> Said() {
    std::vector<std::string> out;
    for (const auto& m : prompter_.messages) out.push_back(m.text);
    prompter_.messages.clear();
    return out;
  }
};

const std::string kNotice =
    "予選の記録が変わり、決勝に進む競技者が変わりました。\n"
    "決勝に加わる：104 選手104（陸上部）\n"
    "決勝から外れる：203 選手203（陸上部）\n"
    "決勝はすでに編成されています。編成し直しますか？";
const std::string kRebuildQuestion =
    "すでにエントリーが入力されていますが、上書きしますか？\r男子 100m 決勝：エントリー\r"
    "決勝の欠場の入力も消えます：202 選手202（陸上部）";

TEST_F(NextRoundNotice, ACorrectionThatChangesWhoGoesOnIsToldAndTheRebuildOffered) {
  const std::set<int64_t> built{101, 102, 103, 201, 202, 203};
  const std::set<int64_t> rebuilt{101, 102, 103, 104, 201, 202};
  struct Case {
    const char* title;
    bool final_built;
    int row;            // the runner corrected
    const char* typed;  // his time
    std::vector<MsgAnswer> answers;
    std::vector<std::string> said;
    std::set<int64_t> final_after;
  } cases[] = {
      // 104 from 10.30 to 10.12: now the fastest of the others, and 203 out.
      {"rebuilt",
       true,
       kHeat1 + 3,
       "1012",
       {MsgAnswer::kYes, MsgAnswer::kYes},
       {kNotice, kRebuildQuestion},
       rebuilt},
      {"kept as built", true, kHeat1 + 3, "1012", {MsgAnswer::kNo}, {kNotice}, built},
      {"the rebuild's question answered No",
       true,
       kHeat1 + 3,
       "1012",
       {MsgAnswer::kYes, MsgAnswer::kNo},
       {kNotice, kRebuildQuestion},
       built},
      // 101 from 10.00 to 10.02 wins his heat all the same.
      {"nobody's way on changed", true, kHeat1, "1002", {}, {}, built},
      {"no final built yet", false, kHeat1 + 3, "1012", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Meet();
    if (c.final_built) OtherBuildsTheFinal();
    ShowHeats();
    prompter_.message_answers.assign(c.answers.begin(), c.answers.end());
    ASSERT_TRUE(Type(c.row, rc::kRec, c.typed));
    EXPECT_EQ(Stored("マスタ_トラック記録", "記録", std::stoll(T(c.row, rc::kId))), c.typed);
    EXPECT_EQ(Said(), c.said);
    EXPECT_EQ(Final(), c.final_after);
    Forget();
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// Two runners of a heat swapped bib by bib: between the two saves one of them stands on two rows
// and the other nowhere, which is no result to tell of. The save that completes the swap is told
// against who went on before it began: 101 and 104 swapped (104 now 10.00, 101 10.30) once, 101
// and 102 (both go on) never.
TEST_F(NextRoundNotice, ASwapTypedBibByBibIsToldOnceItIsWhole) {
  const std::string swapped =
      "予選の記録が変わり、決勝に進む競技者が変わりました。\n"
      "決勝に加わる：104 選手104（陸上部）\n"
      "決勝から外れる：101 選手101（陸上部）\n"
      "決勝はすでに編成されています。編成し直しますか？";
  struct Case {
    const char* title;
    int other_row;  // the row of the runner swapped with 101
    const char* other;
    std::vector<std::string> said;
  } cases[] = {
      {"101 and 104", kHeat1 + 3, "104", {swapped}},
      {"101 and 102", kHeat1 + 1, "102", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Meet();
    OtherBuildsTheFinal();
    ShowHeats();
    prompter_.message_answers.assign({MsgAnswer::kNo});
    ASSERT_TRUE(Type(kHeat1, rc::kNumber, c.other));
    EXPECT_EQ(Said(), std::vector<std::string>{}) << "halfway";
    ASSERT_TRUE(Type(c.other_row, rc::kNumber, "101"));
    EXPECT_EQ(T(kHeat1, rc::kNumber), c.other);
    EXPECT_EQ(T(c.other_row, rc::kNumber), "101");
    EXPECT_EQ(Said(), c.said);
    Forget();
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// 失格 typed for 202 is told (104 in, 202 out) and answered No; taken back, by Delete in 失棄 or
// by undo, the final as built holds who goes on again (202, never 104): nothing is told.
TEST_F(NextRoundNotice, ACorrectionTakenBackLeavesTheFinalAsBuiltAndTellsNothing) {
  const std::string disqualified =
      "予選の記録が変わり、決勝に進む競技者が変わりました。\n"
      "決勝に加わる：104 選手104（陸上部）\n"
      "決勝から外れる：202 選手202（陸上部）\n"
      "決勝はすでに編成されています。編成し直しますか？";
  const int row_202 = kHeat1 + 8 + 1;
  for (const bool undo : {false, true}) {
    SCOPED_TRACE(undo ? "undone" : "deleted in 失棄");
    Meet();
    OtherBuildsTheFinal();
    ShowHeats();
    prompter_.message_answers = {MsgAnswer::kNo};
    ASSERT_TRUE(Type(row_202, rc::kStatus, "失格"));
    EXPECT_EQ(Said(), std::vector<std::string>{disqualified});
    if (undo) {
      editor_->mnuEditUndo_Click();
    } else {
      ASSERT_TRUE(Type(row_202, rc::kStatus, ""));
    }
    EXPECT_EQ(T(row_202, rc::kStatus), "");
    EXPECT_EQ(Said(), std::vector<std::string>{});
    EXPECT_EQ(Final(), (std::set<int64_t>{101, 102, 103, 201, 202, 203}));
    Forget();
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// A write of the settle of the event dialog's change that fails (here the ranking's, as a full
// disk fails it) fails the save: the box says so, the dialog stays, and the meet is as it was, the
// change and its settle one transaction.
TEST_F(NextRoundNotice, AnEventSaveWhoseSettleFailsLeavesTheMeetAsItWas) {
  Meet();
  OtherBuildsTheFinal();
  const auto times = [&] {
    std::vector<std::string> out;
    Statement st = other_.Prepare(
        "SELECT IFNULL([記録], ''), IFNULL([総合順位], ''), IFNULL([次ラウンド進出], '')"
        " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = 0 ORDER BY [ID]");
    st.BindAll(kEvent);
    while (st.Step()) out.push_back(st.Text(0) + " " + st.Text(1) + " " + st.Text(2));
    return out;
  };
  const std::vector<std::string> before = times();
  db_.ExecScript(
      "CREATE TEMP TRIGGER [満杯] BEFORE UPDATE OF [総合順位] ON main.[マスタ_トラック記録]"
      " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
  setup::EventDialogModel m(db_, kEvent, SchemaVersion, std::chrono::year{2024});
  ASSERT_TRUE(m.Form_Load());
  m.form().chkHand[0] = true;
  prompter_.ExpectErrorBoxes();
  prompter_.message_answers = {MsgAnswer::kYes};
  EXPECT_FALSE(m.cmdOK_Click().close) << "the dialog stays open";
  std::vector<std::string> said = Said();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), setup::kEventMsgSaveFailed);
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(other_.QueryInt("SELECT [計測単位0] FROM [マスタ_実施競技] WHERE [ID] = ?", kEvent),
            std::optional<int64_t>(0));
  EXPECT_EQ(times(), before);
}

// The heats switched to hand timing after the final was built: their times rounded up to tenths
// tie 103, 104 and 203 at 10.3 for the two lanes left by time, and the operator is told so as
// after a corrected time, beside the dialog's question that counts the times it rounds.
TEST_F(NextRoundNotice, HeatsSwitchedToHandTimingTellWhoNowDraws) {
  const std::string notice =
      "予選の記録が変わり、決勝に進む競技者が変わりました。\n"
      "決勝の抽選になる：103 選手103（陸上部）、104 選手104（陸上部）、203 選手203（陸上部）\n"
      "決勝はすでに編成されています。編成し直しますか？";
  for (const bool built : {true, false}) {
    SCOPED_TRACE(built ? "final built" : "no final yet");
    Meet();
    if (built) OtherBuildsTheFinal();
    setup::EventDialogModel m(db_, kEvent, SchemaVersion, std::chrono::year{2024});
    ASSERT_TRUE(m.Form_Load());
    m.form().chkHand[0] = true;
    prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kNo};
    EXPECT_TRUE(m.cmdOK_Click().close);
    std::vector<std::string> said = Said();
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said[0].find("タイム8件が新しい単位に切り上げられます"), std::string::npos)
        << said[0];
    said.erase(said.begin());
    EXPECT_EQ(said, built ? std::vector<std::string>{notice} : std::vector<std::string>{});
    const std::set<int64_t> final_after =
        built ? std::set<int64_t>{101, 102, 103, 201, 202, 203} : std::set<int64_t>{};
    EXPECT_EQ(Final(), final_after) << "answered no, the final stays as built";
    Forget();
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// The 県出場＋ list (7 places go on to the prefectural meet: the 6 of the final and 104, 7th in
// 10.30) is watched as the final is. A result that puts another on it, or changes its places, by
// the device or typed, names who comes onto it, who leaves it and whose place changes, and offers
// to build it again (No by default: the operator may have typed into it); yes rebuilds it, and the
// tab and the results CSV name the list as the results give it. A change of the final as well is
// told in one notice, and its rebuild builds the list with it.
TEST_F(NextRoundNotice, TheListOfThoseGoingToThePrefecturalMeetIsWatchedAsTheFinalIs) {
  const std::string head = "予選の記録が変わり、県出場＋に進む競技者が変わりました。\n";
  const std::string tail = "\n県出場＋はすでに編成されています。編成し直しますか？";
  const std::string swapped = head +
                              "県出場＋に加わる：204 選手204（陸上部）\n"
                              "県出場＋から外れる：104 選手104（陸上部）" +
                              tail;
  const std::set<int64_t> built{101, 102, 103, 201, 202, 203};
  enum Way { kTyped, kDevice, kQuota, kTargetGroup };
  const int row_204 = kHeat1 + 8 + 3;
  using List = std::vector<std::pair<int64_t, int64_t>>;  // place, bib
  struct Case {
    const char* title;
    int quota;
    bool final_built;
    Way way;
    int row;            // typed: the runner corrected
    const char* typed;  // his time, or the new quota
    std::vector<MsgAnswer> answers;
    std::vector<std::string> said;
    List list_after;
    std::set<int64_t> final_after;
    bool nameless = false;  // 204 entered by his bib alone
  } cases[] = {
      // 204 re-sent in 10.29, ahead of 104's 10.30 for 7th.
      {"the device, rebuilt",
       7,
       true,
       kDevice,
       0,
       "",
       {MsgAnswer::kYes},
       {swapped},
       {{7, 204}},
       built},
      {"typed, kept as built",
       7,
       true,
       kTyped,
       row_204,
       "1029",
       {MsgAnswer::kNo},
       {swapped},
       {{7, 104}},
       built},
      {"the places on it swapped",
       8,
       true,
       kTyped,
       row_204,
       "1029",
       {MsgAnswer::kYes},
       {head +
        "県出場＋の順位が変わる：204 選手204（陸上部）8位→7位、104 選手104（陸上部）7位→8位" +
        tail},
       {{7, 204}, {8, 104}},
       built},
      // His places stand apart from his bib.
      {"the places on it swapped, one of them named by his bib alone",
       8,
       true,
       kTyped,
       row_204,
       "1029",
       {MsgAnswer::kYes},
       {head + "県出場＋の順位が変わる：204 8位→7位、104 選手104（陸上部）7位→8位" + tail},
       {{7, 204}, {8, 104}},
       built,
       true},
      // 104 in 10.12 goes into the final; 203 is 7th.
      {"the final and the list",
       7,
       true,
       kTyped,
       kHeat1 + 3,
       "1012",
       {MsgAnswer::kYes, MsgAnswer::kYes},
       {"予選の記録が変わり、決勝と県出場＋に進む競技者が変わりました。\n"
        "決勝に加わる：104 選手104（陸上部）\n"
        "決勝から外れる：203 選手203（陸上部）\n"
        "県出場＋に加わる：203 選手203（陸上部）\n"
        "県出場＋から外れる：104 選手104（陸上部）\n"
        "決勝と県出場＋はすでに編成されています。編成し直しますか？",
        kRebuildQuestion},
       {{7, 203}},
       {101, 102, 103, 104, 201, 202}},
      {"a quota of 8 in 種目設定",
       7,
       true,
       kQuota,
       0,
       "8",
       {MsgAnswer::kYes},
       {"県出場人数が変わり、県出場＋に進む競技者が変わりました。\n"
        "県出場＋に加わる：204 選手204（陸上部）" +
        tail},
       {{7, 104}, {8, 204}},
       built},
      // 101 from 10.00 to 10.02 wins his heat all the same.
      {"nobody's place on it changed", 7, true, kTyped, kHeat1, "1002", {}, {}, {{7, 104}}, built},
      // Nobody of 高校 ran: a rebuild would only empty the final, so はい is told why, as the
      // heat-building dialog tells it, and the final and the list stay as built (no question
      // follows for the second はい to write them over).
      {"nobody goes on any more",
       7,
       true,
       kTargetGroup,
       0,
       "高校",
       {MsgAnswer::kYes, MsgAnswer::kYes},
       {"予選の番組編成対象部門が変わり、決勝と県出場＋に進む競技者が変わりました。\n"
        "決勝から外れる：101 選手101（陸上部）、102 選手102（陸上部）、103 選手103（陸上部）、"
        "201 選手201（陸上部）、202 選手202（陸上部）、203 選手203（陸上部）\n"
        "県出場＋に加わる：101 選手101（陸上部）、102 選手102（陸上部）、103 選手103（陸上部）、"
        "201 選手201（陸上部）、202 選手202（陸上部）、203 選手203（陸上部）\n"
        "決勝と県出場＋はすでに編成されています。編成し直しますか？",
        "次のラウンドに進む競技者がいません。\n種目設定の「番組編成対象部門」は「高校」ですが、"
        "このラウンドに集計部門が「高校」の競技者はいません（このラウンドの集計部門: なし）。\n"
        "種目設定の「番組編成対象部門」を確かめてください。"},
       {{7, 104}},
       built},
      {"no final built yet", 7, false, kTyped, row_204, "1029", {}, {}, {}, {}},
  };
  // The 県出場 lines of the results CSV: place and bib.
  const auto printed = [&] {
    const fs::path file = dir_.path() / "results.csv";
    Frm9170::ResultOptions with_list;
    with_list.ken = true;
    EXPECT_TRUE(
        Frm9170::ResultWriter(other_, nullptr).OutputResultMain(file, kEvent, -1, with_list));
    List l;
    std::istringstream in(cp932::Decode(ReadBytes(file)));
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> f;
      std::stringstream cells(line);
      for (std::string c; std::getline(cells, c, ',');) f.push_back(c);
      if (f.size() > 6 && f[2] == "県出場") l.push_back({std::stoll(f[4]), std::stoll(f[6])});
    }
    return l;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Meet();
    db_.Execute("UPDATE [マスタ_実施競技] SET [県出場人数] = ? WHERE [ID] = ?", c.quota, kEvent);
    if (c.nameless) {
      db_.Execute(
          "UPDATE [マスタ_エントリー] SET [競技者名] = NULL, [所属] = NULL WHERE [種目ID] = ?"
          " AND [ナンバー] = 204",
          kEvent);
    }
    if (c.final_built) {
      OtherBuildsTheFinal();
      ASSERT_EQ(Listed(), (c.quota == 7 ? List{{7, 104}} : List{{7, 104}, {8, 204}}));
    }
    ShowHeats();
    prompter_.message_answers.assign(c.answers.begin(), c.answers.end());
    switch (c.way) {
      case kTyped:
        ASSERT_TRUE(Type(c.row, rc::kRec, c.typed));
        break;
      case kDevice:
        SendHeat(
            "1234",
            [](size_t i, char) {
              return std::vector<std::string>{"10.01", "10.11", "10.28", "10.29"}[i];
            },
            2);
        EXPECT_EQ(Stored("マスタ_トラック記録", "記録", std::stoll(T(row_204, rc::kId))), "1029");
        break;
      case kQuota:
      case kTargetGroup: {
        setup::EventDialogModel m(db_, kEvent, SchemaVersion, std::chrono::year{2024});
        ASSERT_TRUE(m.Form_Load());
        (c.way == kQuota ? m.form().txtOver : m.form().txtBanhen) = c.typed;
        EXPECT_TRUE(m.cmdOK_Click().close);
        break;
      }
    }
    if (!c.said.empty()) {
      ASSERT_FALSE(prompter_.messages.empty());
      EXPECT_EQ(prompter_.messages[0].buttons, MsgButtons::kYesNoDefaultNo);
    }
    EXPECT_EQ(Said(), c.said);
    EXPECT_EQ(Listed(), c.list_after);
    EXPECT_EQ(printed(), c.list_after);
    EXPECT_EQ(Final(), c.final_after);
    Forget();
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// Two entrants of the heats exchanged in the entry grid, one slot after the other: each slot's
// result stays with it, and between the two saves the first one typed stands in both slots and
// the other in none, which puts nobody on the list or the final. Only the save that completes
// the exchange is told, against the list and the final as built, and はい builds the list with
// each of them once.
TEST_F(NextRoundNotice, AnExchangeTypedInTheEntryGridIsToldOnceItIsWhole) {
  const std::string tail = "はすでに編成されています。編成し直しますか？";
  using List = std::vector<std::pair<int64_t, int64_t>>;  // place, bib
  struct Case {
    const char* title;
    int quota;
    int64_t first, second;  // first typed into second's slot, then second into first's
    MsgAnswer answer;
    std::string said;
    List list_after;
    std::set<int64_t> final_after;
  } cases[] = {
      // 204 takes 104's 10.30 (7th), 104 his 10.40 (8th).
      {"both on the list, rebuilt",
       8,
       204,
       104,
       MsgAnswer::kYes,
       "予選の競技者が変わり、県出場＋に進む競技者が変わりました。\n"
       "県出場＋の順位が変わる：204 選手204（陸上部）8位→7位、104 選手104（陸上部）7位→8位\n"
       "県出場＋" +
           tail,
       {{7, 204}, {8, 104}},
       {101, 102, 103, 201, 202, 203}},
      // 104 takes 103's 10.25 and goes on by time; 103 in 10.30 is 7th.
      {"one of the final and the one on the list, kept",
       7,
       104,
       103,
       MsgAnswer::kNo,
       "予選の競技者が変わり、決勝と県出場＋に進む競技者が変わりました。\n"
       "決勝に加わる：104 選手104（陸上部）\n"
       "決勝から外れる：103 選手103（陸上部）\n"
       "県出場＋に加わる：103 選手103（陸上部）\n"
       "県出場＋から外れる：104 選手104（陸上部）\n"
       "決勝と県出場＋" +
           tail,
       {{7, 104}},
       {101, 102, 103, 201, 202, 203}},
  };
  const auto row_of = [&](int64_t bib) {
    for (int r = G().FixedRows(); r < G().Rows(); ++r) {
      if (T(r, views::entry_col::kNumber) == std::to_string(bib)) return r;
    }
    return -1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Meet();
    for (const int64_t bib : {c.first, c.second}) {
      const std::string name = "選手" + std::to_string(bib);
      AddPerson(
          {static_cast<int>(bib), name.c_str(), nullptr, nullptr, "陸上部", nullptr, nullptr});
    }
    db_.Execute("UPDATE [マスタ_実施競技] SET [県出場人数] = ? WHERE [ID] = ?", c.quota, kEvent);
    OtherBuildsTheFinal();
    host_.redraw = [this] { Redraw(true); };
    ShowEntries();
    const int first_row = row_of(c.first), second_row = row_of(c.second);
    ASSERT_GE(first_row, 0);
    ASSERT_GE(second_row, 0);
    prompter_.message_answers = {c.answer};
    ASSERT_TRUE(Type(second_row, views::entry_col::kNumber, std::to_string(c.first)));
    EXPECT_EQ(Said(), std::vector<std::string>{}) << "halfway";
    ASSERT_TRUE(Type(first_row, views::entry_col::kNumber, std::to_string(c.second)));
    EXPECT_EQ(Said(), std::vector<std::string>{c.said});
    EXPECT_EQ(Listed(), c.list_after);
    EXPECT_EQ(Final(), c.final_after);
    db_.Execute("DELETE FROM [マスタ_競技者詳細]");
    Forget();
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// The same correction of heat 1 (104 in 10.12, now 3rd) arriving by every way a result comes
// in: each save tells once who came into the final and who went out of it, and offers the
// rebuild; answered No, the final stays as built.
TEST_F(NextRoundNotice, EveryWayAResultArrivesTellsOnce) {
  enum Way { kTyped, kDevice, kResultsCsv, kFederation, kMark5, kNans };
  // The file's text with 104's 10.30 made 10.12, written as the file writes times.
  const auto corrected = [](const fs::path& file, const std::string& was, const std::string& is) {
    std::string text = cp932::Decode(ReadBytes(file));
    const size_t at = text.find(was);
    ASSERT_NE(at, std::string::npos) << text;
    ASSERT_EQ(text.find(was, at + 1), std::string::npos) << text;
    text.replace(at, was.size(), is);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << cp932::Encode(text);
  };
  const std::pair<Way, const char*> ways[] = {{kTyped, "typed"},
                                              {kDevice, "the photo-finish device"},
                                              {kResultsCsv, "the results CSV"},
                                              {kFederation, "the federation file"},
                                              {kMark5, "a MARK5 export"},
                                              {kNans, "a NANS file"}};
  for (const auto& [way, title] : ways) {
    SCOPED_TRACE(title);
    Meet();
    OtherBuildsTheFinal();
    ShowHeats();
    prompter_.message_answers = {MsgAnswer::kNo};
    const fs::path file = dir_.path() / "file";
    switch (way) {
      case kTyped:
        ASSERT_TRUE(Type(kHeat1 + 3, rc::kRec, "1012"));
        break;
      case kDevice:
        // Re-sent after a review: 104 now crossed third, ahead of 103.
        SendHeat("1243", [](size_t i, char) {
          return std::vector<std::string>{"10.00", "10.10", "10.12", "10.25"}[i];
        });
        break;
      case kResultsCsv: {
        ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(file, kEvent, -1, {}));
        corrected(file, "10秒30", "10秒12");
        exchange::CsvImport imp(db_);
        ASSERT_TRUE(imp.Data_ImportFile(file));
        EXPECT_EQ(imp.ImportErrorText(), "");
        break;
      }
      case kFederation: {
        Mod3030::SelectAllEvents(db_);
        exchange::FederationOutput w(db_, nullptr);
        w.GetMstProperty();
        w.GetNewRecString();
        const std::string name = "24330123" + exchange::FederationFileSuffix(1);
        ASSERT_TRUE(w.OutputCSV_00Main(1, dir_.path(), name, 0, ""));
        corrected(dir_.path() / name, "10.30", "10.12");
        exchange::FederationImport imp(db_);
        ASSERT_TRUE(imp.RunBytes({{1, ReadBytes(dir_.path() / name)}}));
        EXPECT_EQ(imp.ImportErrorText(), "");
        break;
      }
      case kMark5: {
        // Heat 1 of 予選 (MARK5's round 1) as the export has it, by place.
        Mark5Export files = SampleExport();
        // Each file's header line alone, the meet's lines after it.
        for (auto& [name, lines] : files) lines.resize(name == "競技会情報.txt" ? 2 : 1);
        files["クラス.txt"].push_back("1,男子");
        files["種目.txt"].push_back("002,100m,1,99.99");
        files["所属.txt"].push_back("S1,陸上部");
        files["都道府県.txt"].push_back("33,岡山");
        files["スケジュール.txt"].push_back("2024/05/03,1,002,1,予選,2,8,2,2,10:00,09:40");
        files["スケジュール.txt"].push_back("2024/05/03,1,002,4,決勝,1,6,,,14:00,13:40");
        const char* heat1[][4] = {{"1", "101", "10.00", "1"},
                                  {"2", "102", "10.10", "2"},
                                  {"4", "104", "10.12", "3"},
                                  {"3", "103", "10.25", "4"}};
        for (const auto& r : heat1) {
          const std::string bib = r[1], time = r[2];
          files["選手.txt"].push_back("P" + bib + "," + bib + ",選手" + bib + ",,,S1,33");
          files["記録.txt"].push_back("1,002,1,1," + std::string(r[0]) + ",P" + bib + ",,,," +
                                      time + "," + r[3] + "," + time.substr(0, 2) + time.substr(3) +
                                      ",,,");
        }
        ASSERT_TRUE(exchange::Mark5Import(db_).Data_Import(SourceOf(files)));
        break;
      }
      case kNans: {
        std::vector<std::string> lines = {NansCsv({})};
        const char* heat1[][4] = {{"1", "101", "10.00", "1"},
                                  {"2", "102", "10.10", "2"},
                                  {"4", "104", "10.12", "3"},
                                  {"3", "103", "10.25", "4"}};
        for (const auto& r : heat1) {
          lines.push_back(NansCsv({{4, "1"},
                                   {5, r[0]},
                                   {9, r[1]},
                                   {10, std::string("選手") + r[1]},
                                   {22, r[2]},
                                   {24, r[3]},
                                   {25, "0"}}));
        }
        std::ofstream(file, std::ios::binary) << Sjis(lines);
        exchange::NansOptions o;
        o.kiroku = true;
        ASSERT_TRUE(
            exchange::ImportNans(db_, file, kEvent, 0, *exchange::ReadNansEvent(db_, kEvent), o));
        break;
      }
    }
    EXPECT_EQ(other_.QueryText("SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = ?"
                               " AND [ラウンド] = 0 AND [レーン] = 4 AND [組] = 1",
                               kEvent),
              std::optional<std::string>("1012"));
    EXPECT_EQ(Said(), std::vector<std::string>{kNotice});
    EXPECT_EQ(Final(), (std::set<int64_t>{101, 102, 103, 201, 202, 203}));
    Forget();
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

}  // namespace
}  // namespace ryvale::test
