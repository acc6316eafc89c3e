// The output dialogs without their windows: the event selection, the print dialog's and the
// programme dialog's writer parameters, the first ticks from the competition's defaults, the
// routing of the lists by affiliation and the web page dialog.

#include <gtest/gtest.h>

#include <map>

#include "office/office_service.h"
#include "output/affiliation_output.h"
#include "output/event_choice.h"
#include "output/html_output.h"
#include "output/output_fixture.h"
#include "output/print_dialog_model.h"
#include "output/programme_dialog_model.h"

namespace ryvale::test {
namespace {

using output::Option;

class OutputDialogsTest : public OutputTest {
 protected:
  void SetProperty(const std::string& key, const std::string& value) {
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", key, value);
  }
  // Four events: 男子 100m, 女子 走幅跳, 男子 4x100mR, 女子 800m, in this display order.
  std::vector<int32_t> FourEvents() {
    std::vector<int32_t> ids;
    OutEvent e;
    e.division = "男子";
    ids.push_back(AddEvent(e));
    e.division = "女子";
    e.name = "走幅跳";
    e.kind = 2;
    ids.push_back(AddEvent(e));
    e.division = "男子";
    e.name = "4x100mR";
    e.kind = 1;
    ids.push_back(AddEvent(e));
    e.division = "女子";
    e.name = "800m";
    e.kind = 0;
    ids.push_back(AddEvent(e));
    return ids;
  }
};

std::vector<std::string> Texts(const std::vector<Frm3031::EventItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.text);
  return out;
}

TEST_F(OutputDialogsTest, EventChoiceStartsFromSelectedEventsAndOkGivesTheChosenOrder) {
  const std::vector<int32_t> ev = FourEvents();
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<int32_t> selected;
    V chosen, unchosen;
  } cases[] = {
      {"nothing chosen", {0}, {}, {"男子 100m", "女子 走幅跳", "男子 4x100mR", "女子 800m"}},
      {"in the array's order",
       {ev[2], ev[0], 0},
       {"男子 4x100mR", "男子 100m"},
       {"女子 走幅跳", "女子 800m"}},
      {"up to the first 0, each once, gone events left out",
       {ev[3], 999, ev[3], 0, ev[1]},
       {"女子 800m"},
       {"男子 100m", "女子 走幅跳", "男子 4x100mR"}},
  };
  for (const Case& c : cases) {
    Frm3031::Choice choice = Frm3031::Choice::Load(db_, c.selected);
    EXPECT_EQ(Texts(choice.Chosen()), c.chosen) << c.what;
    EXPECT_EQ(Texts(choice.Unchosen()), c.unchosen) << c.what;
  }

  // Chosen later go to the end; one taken back returns to its place among the unchosen.
  Frm3031::Choice choice = Frm3031::Choice::Load(db_, {ev[2], 0});
  choice.Choose({2, 0});  // 女子 800m and 男子 100m, in the order they stand
  EXPECT_EQ(choice.Result(), (std::vector<int32_t>{ev[2], ev[0], ev[3], 0}));
  choice.Unchoose({0});
  EXPECT_EQ(Texts(choice.Unchosen()), (V{"女子 走幅跳", "男子 4x100mR"}));
  EXPECT_EQ(choice.Result(), (std::vector<int32_t>{ev[0], ev[3], 0}));
  choice.Choose({7});  // no such row
  choice.Unchoose({0, 1});
  EXPECT_EQ(choice.Result(), std::vector<int32_t>{0});
}

TEST_F(OutputDialogsTest, FirstTicksComeFromTheCompetitionDefaults) {
  SetProperty("種目改ページ", "1");
  SetProperty("氏名カナ", "1");
  SetProperty("所属カナ", "0");
  SetProperty("大会記録表示", "-1");  // only "1" ticks
  SetProperty("リレー5列", "1");
  db_.Execute(
      "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('都道府県前置', NULL)");
  const output::OptionTicks ticks = output::DefaultTicks(db_, output::ProgrammeDialogOptions());
  const std::map<Option, bool> expected{
      {Option::kKaiPage, true},  {Option::kBest8, false},    {Option::kKenDisp, false},
      {Option::kRubyName, true}, {Option::kRubyTeam, false}, {Option::kDistOpen, false},
      {Option::kKenMae, false},  {Option::kPrtGR, false},    {Option::kSepRound, false},
      {Option::kDspTime, false}, {Option::kField, false},    {Option::kPassDisp, false},
      {Option::kRetsu5, true}};
  EXPECT_EQ(ticks, expected);
  EXPECT_EQ(std::string(output::Box(Option::kBest8).caption),
            "タイムレース、フィールド上位書き込み欄");
  EXPECT_EQ(std::string(output::Box(Option::kPassDisp).caption), "ラウンド通過表示(Q、q)");

  // Each box sets its own parameter only; リレー5列 gives 5 columns, unticked 4.
  struct Case {
    Option option;
    std::function<bool(const Frm9460::Params&)> set;
  } cases[] = {
      {Option::kKaiPage, [](auto& p) { return p.pmblnKaiPage; }},
      {Option::kBest8, [](auto& p) { return p.pmblnBest8; }},
      {Option::kKenDisp, [](auto& p) { return p.pmblnKenDisp; }},
      {Option::kRubyName, [](auto& p) { return p.pmbytRubyName == 1; }},
      {Option::kRubyTeam, [](auto& p) { return p.pmbytRubyTeam == 1; }},
      {Option::kDistOpen, [](auto& p) { return p.pmbytDistOpen == 1; }},
      {Option::kKenMae, [](auto& p) { return p.pmbytKenMae == 1; }},
      {Option::kPrtGR, [](auto& p) { return p.pmblnPrtGR; }},
      {Option::kSepRound, [](auto& p) { return p.pmblnSepRound; }},
      {Option::kDspTime, [](auto& p) { return p.pmblnDspTime; }},
      {Option::kField, [](auto& p) { return p.pmblnField; }},
      {Option::kPassDisp, [](auto& p) { return p.pmblnPassDisp; }},
      {Option::kRetsu5, [](auto& p) { return p.pmintRetsu == 5; }},
  };
  for (const Case& c : cases) {
    for (bool on : {true, false}) {
      Frm9460::Params p;
      p.pmintRetsu = on ? 4 : 5;
      output::ApplyTicks({{c.option, on}}, p);
      EXPECT_EQ(c.set(p), on) << output::Box(c.option).control;
      int others = 0;
      for (const Case& o : cases) {
        if (o.option != c.option && o.option != Option::kRetsu5 && o.set(p)) ++others;
      }
      EXPECT_EQ(others, 0) << output::Box(c.option).control;
    }
  }
  // The print dialog has the eight boxes its writer call reads.
  EXPECT_EQ(output::PrintDialogOptions().size(), 8u);
}

TEST_F(OutputDialogsTest, PrintDialogChoiceGivesKindTitleHeatsAndMarks) {
  struct Case {
    const char* what;
    bool results;
    int event_kind;
    bool order_sheet;
    std::vector<int> heats;
    int kbn;
    const char* title;
    const char* filter;
    bool sogo;
    int round;
  } cases[] = {
      {"track results, every heat", true, 0, false, {}, Frm9460::kResult, "競技結果", "", true, 1},
      {"track results, heats 1 and 3",
       true,
       0,
       false,
       {1, 3},
       Frm9460::kResult,
       "競技結果",
       "1,3",
       false,
       1},
      {"track results, heat 2 and the overall entry",
       true,
       0,
       false,
       {2, 0},
       Frm9460::kResult,
       "競技結果",
       "2,0",
       true,
       1},
      {"the overall ranking alone",
       true,
       0,
       false,
       {0},
       Frm9460::kResult,
       "競技結果",
       "0",
       true,
       1},
      {"track start list", false, 0, false, {}, Frm9460::kStartList, "スタートリスト", "", true, 1},
      {"order sheet on a track event is a start list",
       false,
       0,
       true,
       {},
       Frm9460::kStartList,
       "スタートリスト",
       "",
       true,
       1},
      {"relay start list",
       false,
       1,
       false,
       {2},
       Frm9460::kStartList,
       "スタートリスト",
       "2",
       false,
       1},
      {"relay order sheet", false, 1, true, {}, Frm9460::kOrder, "オーダー", "", true, 1},
      {"relay results ignore the order box",
       true,
       1,
       true,
       {},
       Frm9460::kResult,
       "競技結果",
       "",
       true,
       1},
      {"field results: round 2, no heats",
       true,
       2,
       false,
       {1},
       Frm9460::kResult,
       "競技結果",
       "",
       true,
       2},
      {"field start list", false, 2, false, {}, Frm9460::kStartList, "スタートリスト", "", true, 2},
  };
  PrinterName = "Office";
  for (const Case& c : cases) {
    Frm3070::Choice choice;
    choice.results = c.results;
    choice.event_kind = c.event_kind;
    choice.order_sheet = c.order_sheet;
    choice.heats = c.heats;
    choice.copies = 2;
    const Frm9460::Params p = Frm3070::Params(choice, 12, 1);
    EXPECT_EQ(p.pmintKbn, c.kbn) << c.what;
    EXPECT_EQ(p.pmstrTitle, c.title) << c.what;
    EXPECT_EQ(p.pmstrFilter, c.filter) << c.what;
    EXPECT_EQ(p.pmblnSogo, c.sogo) << c.what;
    EXPECT_EQ(p.pmlngRound, c.round) << c.what;
    EXPECT_EQ(p.pmlngEventID, 12);
    EXPECT_EQ(p.pmstrFileName, "");
    EXPECT_EQ(p.pmintBusu, 2);
    EXPECT_EQ(p.printer, "Office");
    EXPECT_EQ(p.pmintAfterAction, office::kPrint);
    EXPECT_FALSE(p.pmblnKaiPage || p.pmblnBest8 || p.pmblnSepRound || p.pmblnDspTime ||
                 p.pmblnField || p.pmblnNextDisp);
  }
  PrinterName = "";

  // 所属重複チェック: 1, else 3 (absent entrants marked); 試技順 only for field results; preview.
  Frm3070::Choice c;
  c.results = false;
  EXPECT_EQ(Frm3070::Params(c, 1, 0).pmbytTeamChk, 3);
  c.team_check = true;
  EXPECT_EQ(Frm3070::Params(c, 1, 0).pmbytTeamChk, 1);
  c.trial_order = true;
  EXPECT_FALSE(Frm3070::Params(c, 1, 0).pmintShigijun);
  c.results = true;
  EXPECT_FALSE(Frm3070::Params(c, 1, 0).pmintShigijun);
  c.event_kind = 2;
  c.preview = true;
  EXPECT_TRUE(Frm3070::Params(c, 1, 2).pmintShigijun);
  EXPECT_EQ(Frm3070::Params(c, 1, 2).pmintAfterAction, office::kPreview);
  c.ticks = {{Option::kRetsu5, true}, {Option::kRubyTeam, true}};
  EXPECT_EQ(Frm3070::Params(c, 1, 2).pmintRetsu, 5);
  EXPECT_EQ(Frm3070::Params(c, 1, 2).pmbytRubyTeam, 1);
}

TEST_F(OutputDialogsTest, PrintDialogHeatListHasTheRoundsHeatsAndTheOverallEntry) {
  OutEvent e;
  e.heats0 = 3;
  e.heats2 = 1;
  e.lanes2 = 8;
  const int32_t track = AddEvent(e);
  e.kind = 2;
  const int32_t field = AddEvent(e);
  auto texts = [](const ItemList& l) {
    std::vector<std::string> out;
    for (const auto& i : l.items) out.push_back(i.text + "=" + std::to_string(i.code));
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(texts(Frm3070::HeatItems(db_, track, 0)), (V{"1組=1", "2組=2", "3組=3", "総合=0"}));
  EXPECT_EQ(texts(Frm3070::HeatItems(db_, track, 2)), (V{"1組=1", "総合=0"}));
  EXPECT_EQ(texts(Frm3070::HeatItems(db_, track, 1)), (V{"総合=0"}));
  EXPECT_TRUE(Frm3070::HeatItems(db_, field, 2).items.empty());
  EXPECT_TRUE(Frm3070::HeatItems(db_, 999, 0).items.empty());
}

TEST(ProgrammeDialog, PageStartBoxReadsNumbersAndCodes) {
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"1", 1},
               {" 12 ", 12},
               {"9999", 9999},
               {"-10", -10},
               {"-1", -1},
               {"-3", -3},
               {"0", std::nullopt},
               {"-4", std::nullopt},
               {"", std::nullopt},
               {"1a", std::nullopt},
               {"10000", std::nullopt},
               {"-", std::nullopt},
               {"１", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(Frm3010::ReadPageStart(c.text), c.value) << c.text;
}

TEST(ProgrammeDialog, PageStartCodesChooseTheDocument) {
  struct Case {
    const char* what;
    bool daily;
    bool page;
    int start;
    int kbn;
    int round;
    int team_chk;
    bool numbered;
    int page_start;
  } cases[] = {
      {"programme without numbers", false, false, 5, Frm9460::kProgram, -1, 0, false, -1},
      {"daily programme without numbers", true, false, -10, Frm9460::kDaily, -1, 0, false, -1},
      {"programme from page 5", false, true, 5, Frm9460::kProgram, -1, 0, true, 5},
      {"daily programme from page 3", true, true, 3, Frm9460::kDaily, -1, 0, true, 3},
      {"-10: programme with reference marks", true, true, -10, Frm9460::kProgram, -1, 2, true, 1},
      {"-1: start lists of round 0", false, true, -1, Frm9460::kStartList, 0, 0, true, 1},
      {"-2: start lists of round 1", true, true, -2, Frm9460::kStartList, 1, 0, true, 1},
      {"-3: start lists of round 2", false, true, -3, Frm9460::kStartList, 2, 0, true, 1},
  };
  for (const Case& c : cases) {
    Frm3010::Choice choice;
    choice.daily = c.daily;
    choice.page = c.page;
    choice.page_start = c.start;
    choice.file = "/tmp/prog.docx";
    const Frm9460::Params p = Frm3010::RouteFor(choice, false).params;
    EXPECT_EQ(p.pmintKbn, c.kbn) << c.what;
    EXPECT_EQ(p.pmlngRound, c.round) << c.what;
    EXPECT_EQ(p.pmbytTeamChk, c.team_chk) << c.what;
    EXPECT_EQ(p.pmblnPage, c.numbered) << c.what;
    EXPECT_EQ(p.pmintPageStart, c.page_start) << c.what;
    EXPECT_EQ(p.pmlngEventID, 0);
    EXPECT_TRUE(p.pmblnSogo);
    EXPECT_EQ(p.pmstrTitle, "");
    EXPECT_EQ(p.pmstrFilter, "");
    EXPECT_EQ(p.pmintBusu, 1);
    EXPECT_EQ(p.pmstrFileName, "/tmp/prog.docx");
    EXPECT_EQ(p.pmintAfterAction, office::kSaveOnly);
  }
}

TEST(ProgrammeDialog, TheOldStyleDialogUsesTheDocWriterOnceItIsThereAndNoReadings) {
  struct Case {
    int old_kbn;
    bool built;
    Frm3010::Writer writer;
    int ruby;
    const char* filter;
  } cases[] = {
      {0, false, Frm3010::Writer::kFrm9460, 1, Frm3010::kDocxFilter},
      {0, true, Frm3010::Writer::kFrm9460, 1, Frm3010::kDocxFilter},
      {1, false, Frm3010::Writer::kFrm9460, 0, Frm3010::kDocxFilter},
      {1, true, Frm3010::Writer::kFrm6100, 0, Frm3010::kDocFilter},
  };
  for (const Case& c : cases) {
    Frm3010::Choice choice;
    choice.old_kbn = c.old_kbn;
    choice.ticks = {{Option::kRubyName, true}, {Option::kRubyTeam, true}, {Option::kRetsu5, true}};
    choice.preview = true;
    choice.file = "/tmp/prog.docx";
    const Frm3010::Route r = Frm3010::RouteFor(choice, c.built);
    EXPECT_EQ(r.writer, c.writer) << c.old_kbn << c.built;
    EXPECT_EQ(r.params.pmbytRubyName, c.ruby) << c.old_kbn << c.built;
    EXPECT_EQ(r.params.pmbytRubyTeam, c.ruby) << c.old_kbn << c.built;
    EXPECT_EQ(r.params.pmintRetsu, 5);
    // A preview works on the writer's own copy, never on the file of the save box.
    EXPECT_EQ(r.params.pmstrFileName, "");
    EXPECT_EQ(r.params.pmintAfterAction, office::kPreview);
    EXPECT_STREQ(Frm3010::SaveFilter(c.old_kbn, c.built), c.filter);
  }
}

// Writers that only record what they were asked.
class RecordingAffiliationWriters : public output::AffiliationWriters {
 public:
  output::WriterOutcome Frm9470(const output::AffiliationParams& p) override {
    return Record("Frm9470", p);
  }
  output::WriterOutcome Frm6110(const output::AffiliationParams& p) override {
    return Record("Frm6110", p);
  }
  output::WriterOutcome Frm9330(const output::AffiliationParams& p) override {
    return Record("Frm9330", p);
  }
  bool OldFormBuilt() const override { return true; }
  std::vector<std::pair<std::string, output::AffiliationParams>> calls;

 private:
  output::WriterOutcome Record(const char* name, const output::AffiliationParams& p) {
    calls.emplace_back(name, p);
    output::WriterOutcome o;
    o.written = true;
    o.file = p.pmstrFileName;
    return o;
  }
};

TEST(AffiliationOutput, KindOldFormAndButtonChooseTheWriterAndItsParameters) {
  using B = Frm3090::Button;
  struct Case {
    int kind;
    bool old_form;
    B button;
    const char* writer;
    const char* file;
    int after;
    int copies;
  } cases[] = {
      {0, false, B::kSave, "Frm9470", "/out/a.docx", office::kSaveOnly, 3},
      {1, false, B::kPrint, "Frm9470", "", office::kPrint, 3},
      {2, false, B::kPreview, "Frm9470", "", office::kPreview, 3},
      {2, false, B::kPrint, "Frm9470", "", office::kPrint, 3},
      {0, true, B::kSave, "Frm6110", "/out/a.docx", office::kSaveOnly, 3},
      {0, true, B::kPrint, "Frm6110", "", office::kPrint, 3},
      {1, true, B::kPreview, "Frm6110", "", office::kPreview, 3},
      {2, true, B::kSave, "Frm9330", "/out/a.docx", office::kSaveOnly, 1},
      {2, true, B::kPrint, "Frm9330", "", office::kPrint, 1},
      {2, true, B::kPreview, "Frm9330", "", office::kPreview, 1},
  };
  SelectedTeams = {"東高", "西高", ""};
  PrinterName = "Office";
  for (const Case& c : cases) {
    for (bool noDns : {false, true}) {
      RecordingAffiliationWriters writers;
      Frm3090::Choice choice{c.kind, c.old_form, noDns, 3};
      const output::WriterOutcome o =
          Frm3090::Run(writers, Frm3090::RouteFor(choice, c.button, "/out/a.docx"));
      ASSERT_EQ(writers.calls.size(), 1u);
      const auto& [name, p] = writers.calls[0];
      const std::string what = std::to_string(c.kind) + (c.old_form ? " .doc " : " .docx ") +
                               std::to_string(static_cast<int>(c.button));
      EXPECT_EQ(name, c.writer) << what;
      EXPECT_EQ(p.pmintKbn, c.kind) << what;
      EXPECT_EQ(p.pmstrFileName, c.file) << what;
      EXPECT_EQ(p.pmintAfterAction, c.after) << what;
      EXPECT_EQ(p.pmintBusu, c.copies) << what;
      EXPECT_EQ(p.pmbytNoDNS, noDns ? 1 : 0) << what;
      EXPECT_EQ(p.pmstrSelTeam, (std::vector<std::string>{"東高", "西高", ""})) << what;
      EXPECT_EQ(p.printer, "Office") << what;
      EXPECT_EQ(o.file, c.file) << what;  // read back for the open button
    }
  }
  EXPECT_STREQ(Frm3090::SaveFilter(false), "Wordファイル(*.docx)|*.docx|すべてのファイル(*.*)|*.*");
  EXPECT_STREQ(Frm3090::SaveFilter(true), "Wordファイル(*.doc)|*.doc|すべてのファイル(*.*)|*.*");
  SelectedTeams = {""};
  PrinterName = "";
}

TEST(HtmlOutput, KindsIndexAndOpenGoToTheWebWriter) {
  struct Case {
    int kind;
    bool index;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}};
  ProgressPanel panel;
  for (const Case& c : cases) {
    const output::HtmlParams p = Frm3050::Params({c.kind, true, true}, "/w/index.htm", &panel);
    EXPECT_EQ(p.pmintKbn, c.kind);
    EXPECT_EQ(p.pmblnIndex, c.index) << c.kind;
    EXPECT_EQ(p.pmbytDistOpen, 1);
    EXPECT_EQ(p.pmlngEventID, 0);
    EXPECT_EQ(p.pmlngRound, -1);
    EXPECT_EQ(p.pmstrFileName, "/w/index.htm");
    EXPECT_EQ(p.pmOwnerProgress, &panel);
    EXPECT_FALSE(Frm3050::Params({c.kind, false, false}, "", nullptr).pmblnIndex);
  }
}

}  // namespace
}  // namespace ryvale::test
