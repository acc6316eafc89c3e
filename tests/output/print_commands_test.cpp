// What the main window's print procedures ask of the writer.

#include "output/print_commands.h"

#include <gtest/gtest.h>

#include "office/office_service.h"
#include "output/output_fixture.h"

namespace ryvale::test {
namespace {

class PrintCommandsTest : public OutputTest {
 protected:
  // A 100m whose final has `final_heats` heats of 8, a relay and a long jump.
  struct Events {
    int32_t track, team, field;
  };
  Events ThreeKinds(int final_heats) {
    OutEvent sprint;
    sprint.heats2 = final_heats;
    sprint.lanes2 = 8;
    OutEvent relay;
    relay.kind = 1;
    relay.name = "4x100mR";
    OutEvent jump;
    jump.kind = 2;
    jump.name = "走幅跳";
    return {AddEvent(sprint), AddEvent(relay), AddEvent(jump)};
  }
};

TEST_F(PrintCommandsTest, ResultPrintOutByKind) {
  db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('氏名カナ', '1')");
  PrinterName = "Lab";
  struct Case {
    int kind;
    int kbn;
    int round;
    const char* title;
  } cases[] = {{2, Frm9460::kProgram, 1, "スタートリスト"},
               {4, Frm9460::kResult, 1, "競技結果"},
               {5, Frm9460::kResult, 2, "競技結果"}};
  for (const Case& c : cases) {
    Frm9460::Params p = Frm0000Print::ResultPrintParams(db_, c.kind, 7, 1, false, 3, true);
    EXPECT_EQ(p.pmintKbn, c.kbn) << c.kind;
    EXPECT_EQ(p.pmlngRound, c.round) << c.kind;
    EXPECT_EQ(p.pmstrTitle, c.title) << c.kind;
    EXPECT_EQ(p.pmlngEventID, 7);
    EXPECT_EQ(p.pmintAfterAction, office::kPrint);
    EXPECT_EQ(p.pmintBusu, 3);
    EXPECT_TRUE(p.pmblnNextDisp);
    EXPECT_TRUE(p.pmblnSogo);
    EXPECT_EQ(p.pmstrFileName, "");
    EXPECT_EQ(p.pmbytRubyName, 1);
    EXPECT_EQ(p.pmbytRubyTeam, 0);
    EXPECT_EQ(p.printer, "Lab");
  }
  EXPECT_EQ(Frm0000Print::ResultPrintParams(db_, 4, 7, 0, true, 1, false).pmintAfterAction,
            office::kPreview);
  PrinterName = "";
}

// A round has someone to print once a slot names a competitor (by bib or name) or a relay team;
// a field event once its trial order names one, whatever the round asked. The document's name
// is the event, the round's name and the title.
TEST_F(PrintCommandsTest, ARoundHoldsSomeoneToPrintOnceASlotNamesThem) {
  const auto [track, team, field] = ThreeKinds(1);
  auto slot = [&](const char* table, int32_t event, int round) {
    db_.Execute(std::string("INSERT INTO ") + table +
                    " ([種目ID], [ラウンド], [組], [レーン]) VALUES (?, ?, 1, 1)",
                event, round);
  };
  slot("[マスタ_エントリー]", track, 2);
  slot("[マスタ_Rエントリー]", team, 0);
  db_.Execute("INSERT INTO [マスタ_フィールド] ([種目ID], [試技順]) VALUES (?, 1)", field);
  struct Step {
    const char* what;
    const char* sql;  // run before the looks; "" for none
    bool track0, track2, team0, field2;
  } steps[] = {
      {"empty slots", "", false, false, false, false},
      {"an empty name", "UPDATE [マスタ_エントリー] SET [競技者名] = ''", false, false, false,
       false},
      {"a bib", "UPDATE [マスタ_エントリー] SET [ナンバー] = 12", false, true, false, false},
      {"a team", "UPDATE [マスタ_Rエントリー] SET [チーム名] = '東高'", false, true, true, false},
      {"a jumper", "UPDATE [マスタ_フィールド] SET [競技者名] = '伊藤 四郎'", false, true, true,
       true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (*s.sql) db_.Execute(s.sql);
    EXPECT_EQ(Frm0000Print::HasEntrants(db_, track, 0), s.track0);
    EXPECT_EQ(Frm0000Print::HasEntrants(db_, track, 2), s.track2);
    EXPECT_EQ(Frm0000Print::HasEntrants(db_, team, 0), s.team0);
    EXPECT_EQ(Frm0000Print::HasEntrants(db_, field, 2), s.field2);
  }
  EXPECT_EQ(Frm0000Print::DocumentName(db_, track, 2, "スタートリスト"),
            "一般男子 100m 決勝 スタートリスト");
  EXPECT_EQ(Frm0000Print::DocumentName(db_, field, -1, "記録証"), "一般男子 走幅跳 記録証");
  EXPECT_EQ(Frm0000Print::DocumentName(db_, 999, 0, "競技結果"), "競技結果");
}

// A document of one round that would print nothing is named so, for the print dialog and the
// batch not to send it: results and the heat-building material of a round with entrants and no
// result yet (in the heats asked for; the overall entry asks for every heat), start lists and order
// lists of a round nobody is in. A field event's result is a mark, or a status with a name.
TEST_F(PrintCommandsTest, ADocumentOfARoundWithoutResultsPrintsNothing) {
  const auto [track, team, field] = ThreeKinds(2);
  for (int heat : {1, 2}) {
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー])"
        " VALUES (?, 2, ?, 4, ?)",
        track, heat, 100 + heat);
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順])"
        " VALUES (?, 2, ?, 1, 1)",
        track, heat);
  }
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名])"
      " VALUES (?, 0, 1, 3, '東高')",
      team);
  db_.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順]) VALUES (?, 0, "
      "1,"
      " 1)",
      team);
  db_.Execute(
      "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名])"
      " VALUES (?, 1, 301, '伊藤 四郎')",
      field);
  auto doc = [](int kbn, int32_t event, int round, const char* filter = "") {
    Frm9460::Params p;
    p.pmintKbn = kbn;
    p.pmlngEventID = event;
    p.pmlngRound = round;
    p.pmstrFilter = filter;
    return p;
  };
  const std::string none = Frm0000Print::kNothingToPrint;
  const std::string no_results = Frm0000Print::kNoResultsToPrint;
  struct Doc {
    const char* what;
    Frm9460::Params p;
    std::string before, after;  // what is told before the results and after ("": printed)
  };
  const std::vector<Doc> docs = {
      {"results of the final", doc(Frm9460::kResult, track, 2), no_results, ""},
      {"results of its second heat", doc(Frm9460::kResult, track, 2, "2"), no_results, no_results},
      {"results of its second heat and overall", doc(Frm9460::kResult, track, 2, "2,0"), no_results,
       ""},
      {"the heat-building material", doc(Frm9460::kShiryo, track, 2), no_results, ""},
      {"the start list of the final", doc(Frm9460::kStartList, track, 2), "", ""},
      {"results of a heat nobody is in", doc(Frm9460::kResult, track, 0), none, none},
      {"the start list of a heat nobody is in", doc(Frm9460::kProgram, track, 0), none, none},
      {"relay results", doc(Frm9460::kResult, team, 0), no_results, ""},
      {"the relay order list", doc(Frm9460::kOrder, team, 0), "", ""},
      {"field results", doc(Frm9460::kResult, field, 2), no_results, ""},
      {"every event", doc(Frm9460::kResult, 0, 2), "", ""},
  };
  auto told = [&](const Frm9460::Params& p) {
    return Frm0000Print::NothingToPrint(db_, p).value_or("");
  };
  for (const Doc& d : docs) EXPECT_EQ(told(d.p), d.before) << d.what;
  // The results: heat 1 of the final, the relay's team, the jumper's status.
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = 4, [記録] = 1050 WHERE [種目ID] = ? AND [組] = "
      "1",
      track);
  db_.Execute("UPDATE [マスタ_トラック記録] SET [レーン] = 3, [記録] = 4100 WHERE [種目ID] = ?",
              team);
  db_.Execute("UPDATE [マスタ_フィールド] SET [失格棄権] = '欠場'");
  for (const Doc& d : docs) EXPECT_EQ(told(d.p), d.after) << d.what;
  EXPECT_FALSE(Frm0000Print::HasResults(db_, track, 2, {2}));
  EXPECT_TRUE(Frm0000Print::HasResults(db_, track, 2, {1, 2}));
}

TEST(PrintCommands, NextRoundStartList) {
  struct Case {
    std::vector<std::string> tabs;
    int selected;
    int next;  // -1: nothing printed
  } cases[] = {
      {{"K0", "K1", "K2"}, 0, 1}, {{"K0", "K1", "K2"}, 2, -1},  // the last tab
      {{"K0", "K9"}, 0, -1},                                    // the entry pool
      {{"K2", "S0"}, 0, -1},                                    // not a higher round
      {{"K0", "K2"}, 0, 2},
  };
  for (const auto& c : cases) {
    auto p = Frm0000Print::NextStartListParams(5, c.tabs, c.selected, false, 2);
    EXPECT_EQ(p ? p->pmlngRound : -1, c.next) << c.tabs[c.selected];
    if (p) {
      EXPECT_EQ(p->pmintKbn, Frm9460::kProgram);
      EXPECT_EQ(p->pmstrTitle, "スタートリスト");
      EXPECT_EQ(p->pmintBusu, 2);
    }
  }
  EXPECT_EQ(Frm0000Print::RoundOfTabKey("K1"), 1);
  EXPECT_EQ(Frm0000Print::RoundOfTabKey("S0"), 0);
  EXPECT_EQ(Frm0000Print::RoundOfTabKey(""), -1);
}

}  // namespace
}  // namespace ryvale::test

namespace {

TEST(MaterialPrint, TheStartRoundComesFromTheStepOrTheBFinalAndTheCopiesFromTheText) {
  const struct {
    bool b_final, first, second;
    const char* copies;
    std::optional<int> round;
    int busu;
  } cases[] = {
      {true, false, false, "1", 0, 1},  // B final: round 0 whatever the steps
      {true, false, true, "2", 0, 2},
      {false, true, false, "3", 0, 3},
      {false, false, true, "2", 1, 2},
      {false, false, false, "2", std::nullopt, 0},  // no step chosen: nothing printed
      {false, false, true, " 2部", 1, 2},
      {false, false, true, "部数", 1, 0},
      {false, false, true, "1.6", 1, 2},
      // Halves go to the even number, as every number of the program is rounded.
      {false, false, true, "2.5", 1, 2},
      {false, false, true, "3.5", 1, 4},
      {false, false, true, "0.5", 1, 0},
      {false, false, true, "2.50", 1, 2},
      {false, false, true, "2.51", 1, 3},
      {false, false, true, "2.49", 1, 2},
      {false, false, true, "1.5部", 1, 2},
  };
  for (const auto& c : cases) {
    const std::optional<Frm9460::Params> p =
        Frm0000Print::MaterialPrintParams(12, c.b_final, c.first, c.second, true, c.copies);
    ASSERT_EQ(p.has_value(), c.round.has_value()) << c.copies;
    if (!p) continue;
    EXPECT_EQ(p->pmlngRound, *c.round);
    EXPECT_EQ(p->pmintBusu, c.busu) << c.copies;
    EXPECT_EQ(p->pmlngEventID, 12);
    EXPECT_EQ(p->pmintKbn, Frm9460::kShiryo);
    EXPECT_EQ(p->pmintAfterAction, ryvale::office::kPrint);
    EXPECT_TRUE(p->pmbln1Page);
    EXPECT_EQ(p->pmstrTitle, "番組編成資料");
    EXPECT_EQ(p->pmstrFileName, "");
    // The same material for the .doc writer: the same round and copies, printed, kind 4.
    const std::optional<Frm6100::Params> doc =
        Frm0000Print::MaterialDocParams(12, c.b_final, c.first, c.second, false, c.copies);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->pmlngRound, *c.round);
    EXPECT_EQ(doc->pmintBusu, c.busu);
    EXPECT_EQ(doc->pmlngEventID, 12);
    EXPECT_EQ(doc->pmintKbn, Frm6100::kShiryo);
    EXPECT_EQ(doc->pmintAfterAction, ryvale::office::kPrint);
    EXPECT_FALSE(doc->pmbln1Page);
    EXPECT_FALSE(doc->pmblnKaiPage || doc->pmblnBest8 || doc->pmblnKenDisp || doc->pmblnNextDisp);
    EXPECT_EQ(doc->pmstrTitle, "番組編成資料");
    EXPECT_EQ(doc->pmstrFileName, "");
  }
  EXPECT_FALSE(Frm0000Print::MaterialDocParams(12, false, false, false, true, "1").has_value());
}

}  // namespace

namespace {

TEST(PrintDialog, TheOptionAndTheViewGiveTheDocumentKind) {
  EXPECT_EQ(Frm0000Print::PrintDialogKind("2", false), Frm0000Print::kStartListKind);
  EXPECT_EQ(Frm0000Print::PrintDialogKind("4", false), Frm0000Print::kStartListKind);
  EXPECT_EQ(Frm0000Print::PrintDialogKind("2", true), Frm0000Print::kTrackResultKind);
  EXPECT_EQ(Frm0000Print::PrintDialogKind("4", true), Frm0000Print::kTrackResultKind);
  EXPECT_EQ(Frm0000Print::PrintDialogKind("5", true), Frm0000Print::kFieldResultKind);
}

}  // namespace
