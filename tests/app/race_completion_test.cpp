#include "app/race_completion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/selection_helpers.h"
#include "fake_main_window.h"
#include "office/certificates.h"
#include "output/print_commands.h"
#include "output/programme_docx.h"
#include "output/web/web_writer.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::app {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// A window that records each step the batch asks of it.
class BatchWindow : public test::FakeMainWindow {
 public:
  ShownView shown;
  bool check_answer = true;
  std::string failing;  // the step that throws, by the first word of its record
  Calls calls;
  std::vector<::Frm9460::Params> writers;

  ShownView CurrentView() override { return shown; }
  bool RankCheck(int32_t event_id, int round) override {
    Record("check " + std::to_string(event_id) + " " + std::to_string(round));
    return check_answer;
  }
  void Redraw_GroupStatus(int32_t event_id, int round, int col) override {
    Record("status " + std::to_string(event_id) + " " + std::to_string(round) + " " +
           std::to_string(col));
  }
  void Redraw_GroupStatus_Field(int32_t event_id) override {
    Record("field " + std::to_string(event_id));
  }
  void Banhen(int32_t event_id, int16_t round) override {
    Record("banhen " + std::to_string(event_id) + " " + std::to_string(round));
  }
  void RunProgrammeWriter(const ::Frm9460::Params& p) override {
    writers.push_back(p);
    Record("material " + std::to_string(p.pmlngEventID) + " " + std::to_string(p.pmlngRound));
  }
  void ResultPrintOut(int kind, bool preview, int copies, bool next) override {
    Record("results " + std::to_string(kind) + (preview ? " preview" : "") + " x" +
           std::to_string(copies) + (next ? " next" : ""));
  }
  void NextStLstPrintOut(bool preview, int copies) override {
    Record(std::string("startlist") + (preview ? " preview" : "") + " x" + std::to_string(copies));
  }
  void RunCertificates(const ::Frm6090::Params& p) override {
    Record("certificates " + std::to_string(p.pmlngSelID) + " " + std::to_string(p.pmlngSelRound) +
           " x" + p.pmintBusu +
           (p.pmstrFilter.empty() && p.pmlngSelLane == 0 && !p.pmbolPreview &&
                    p.pmstrKirokushoFile.empty()
                ? ""
                : " (not every heat and lane, or preview)"));
  }
  int32_t web_error = 0;  // what the quick-results writer answers
  int32_t RunWebWriter(const ::Frm6120::Params& p) override {
    Record("web " + p.pmstrFileName + " " + std::to_string(p.pmintKbn) + " " +
           std::to_string(p.pmlngEventID) + " " + std::to_string(p.pmlngRound) +
           (SelectedEvents == std::vector<int32_t>{0} ? " all" : " some"));
    return web_error;
  }

 private:
  void Record(const std::string& call) {
    calls.push_back(call);
    if (!failing.empty() && call.rfind(failing, 0) == 0) {
      throw Error(errnum::kFileNotFound, "ファイルが見つかりません。");
    }
  }
};

BatchSettingsData AllOff() {
  BatchSettingsData s;
  s.RecPrt = 0;
  s.Busu = 1;
  s.BusuKojin = 1;
  s.BusuRelay = 4;
  s.BusuStLst = 1;
  s.SokuhoFile = "/tmp/Sokuho.htm";
  return s;
}

ShownView View(const std::string& node, std::vector<std::string> tabs, int selected, int kind = 0) {
  return {node, std::move(tabs), selected, kind};
}

const std::vector<std::string> kEntryTabs = {"K0", "K1", "K2", "K9"};
const std::vector<std::string> kResultTabs = {"K0", "K1", "S0", "S1"};

class RaceCompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    WorkFolder = dir_.path();
    file_ = dir_.path() / "meet.qrl";
    test::MakeCompetition(file_, "県選手権");
    db_.emplace(file_);
    // 15 individual, 21 relay, 30 field; 16 has no status rows.
    for (auto [id, kind] : {std::pair{15, 0}, {21, 1}, {30, 2}, {16, 0}}) {
      db_->Execute(
          "INSERT INTO [マスタ_実施競技] ([ID], [種目種類], [記録済状況]) VALUES (?, ?, ?)", id,
          kind, kind == 2 ? "1" : "");
    }
    // Someone to print, and a result, in every round of each event.
    for (int round : {0, 1, 2}) {
      for (int id : {15, 16}) {
        db_->Execute(
            "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー])"
            " VALUES (?, ?, 1, 1, 101)",
            id, round);
      }
      db_->Execute(
          "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名])"
          " VALUES (21, ?, 1, 1, '東高')",
          round);
      for (int id : {15, 16, 21}) {
        db_->Execute(
            "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順],"
            " [レーン], [記録]) VALUES (?, ?, 1, 1, 1, 1, 1234)",
            id, round);
      }
    }
    db_->Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [記録])"
        " VALUES (30, 1, 301, 1250)");
    for (auto [id, round, flags] : {std::tuple{15, 0, "0301"},
                                    {15, 1, "00"},
                                    {15, 2, "0"},
                                    {15, 9, "0"},
                                    {21, 0, "01"},
                                    {42, 0, ""}}) {
      db_->Execute(
          "INSERT INTO [マスタ_写真判定状況] ([種目ID], [ラウンド], [順序], [状況]) VALUES (?, ?, "
          "?, ?)",
          id, round, 1, flags);
    }
  }
  void TearDown() override { SelectedEvents = {}; }

  std::string Status(int event_id, int round) {
    return db_
        ->QueryText(
            "SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ? AND [ラウンド] = ?",
            event_id, round)
        .value_or("(none)");
  }
  std::string FieldStatus(int event_id) {
    return db_->QueryText("SELECT [記録済状況] FROM [マスタ_実施競技] WHERE [ID] = ?", event_id)
        .value_or("(none)");
  }

  test::TempDir dir_;
  fs::path file_;
  std::optional<Database> db_;
};

TEST_F(RaceCompletionTest, RunsTheSwitchedOnStepsInOrderForTheViewAndTab) {
  struct Case {
    const char* name;
    ShownView shown;
    std::function<void(BatchSettingsData&)> set;
    Calls calls;
  };
  const auto on = [](std::initializer_list<int16_t BatchSettingsData::*> list) {
    return [switches = std::vector(list)](BatchSettingsData& s) {
      for (auto m : switches) s.*m = 1;
    };
  };
  using S = BatchSettingsData;
  const Case cases[] = {
      {"all switches off", View("C4000015", kResultTabs, 0), [](S&) {}, {}},
      {"quick results only, entries",
       View("C2000015", kEntryTabs, 0),
       on({&S::Sokuho}),
       {"web /tmp/Sokuho.htm 4 0 -1 all"}},
      {"quick results only, track results",
       View("C4000015", kResultTabs, 2),
       on({&S::Sokuho}),
       {"web /tmp/Sokuho.htm 4 0 -1 all"}},
      {"quick results only, field",
       View("C5000030", {"F0", "F1"}, 0, 2),
       on({&S::Sokuho}),
       {"web /tmp/Sokuho.htm 4 0 -1 all"}},
      {"quick results only, competitor master", View("C1000003", {}, -1), on({&S::Sokuho}), {}},
      {"quick results only, time table", View("C6000001", {}, -1), on({&S::Sokuho}), {}},
      {"data sheet without heat building", View("C2000015", kEntryTabs, 0), on({&S::BhnRep}), {}},
      {"entries on K2 before K9: building and the sheet of round 2, the start list asked",
       View("C2000015", kEntryTabs, 2),
       on({&S::Banhen, &S::BhnRep, &S::StLstPrt}),
       {"check 15 2", "banhen 15 2", "material 15 2", "startlist x1"}},
      {"road event on its last round: no next round",
       View("C2000015", {"K0"}, 0),
       on({&S::Banhen, &S::BhnRep, &S::StLstPrt}),
       {"check 15 0"}},
      {"entries on K9: no building, no results, certificates of round 9",
       View("C2000015", kEntryTabs, 3),
       on({&S::Banhen, &S::RecPrt, &S::StLstPrt, &S::Kirokusho}),
       {"check 15 9", "certificates 15 9 x1"}},
      {"track results on the last K tab before S0",
       View("C4000015", {"K0", "S0"}, 0),
       on({&S::Banhen, &S::RecPrt, &S::StLstPrt}),
       {"check 15 0", "results 4 x1"}},
      {"track results on S0 before S1",
       View("C4000015", kResultTabs, 2),
       on({&S::Banhen, &S::RecPrt}),
       {"check 15 0", "banhen 15 0", "results 4 x1"}},
      {"field on F1: marked, results, certificates of every round",
       View("C5000030", {"F0", "F1"}, 1, 2),
       on({&S::Flag, &S::RecPrt, &S::Kirokusho}),
       {"check 30 1", "field 30", "results 5 x1", "certificates 30 -1 x1"}},
      {"field with building switched on: the track steps do not apply",
       View("C5000030", {"F0", "F1"}, 0, 2),
       on({&S::Banhen, &S::BhnRep, &S::StLstPrt}),
       {"check 30 0"}},
      {"track results marked: every heat",
       View("C4000015", kResultTabs, 0),
       on({&S::Flag}),
       {"check 15 0", "status 15 0 3"}},
      {"relay entries recolour column 51",
       View("C2000021", kEntryTabs, 0, 1),
       on({&S::Flag}),
       {"check 21 0", "status 21 0 51"}},
      {"relay results recolour column 3",
       View("C4000021", kResultTabs, 0, 1),
       on({&S::Flag}),
       {"check 21 0", "status 21 0 3"}},
      {"no status row: nothing marked, the batch goes on",
       View("C4000016", kResultTabs, 0),
       on({&S::Flag, &S::RecPrt}),
       {"check 16 0", "results 4 x1"}},
      {"three copies with the next round",
       View("C4000015", kResultTabs, 0),
       [](S& s) {
         s.RecPrt = 1;
         s.Busu = 3;
         s.RecPrtBhn = 1;
       },
       {"check 15 0", "results 4 x3 next"}},
      {"relay certificates take the relay copies",
       View("C4000021", kResultTabs, 1, 1),
       on({&S::Kirokusho}),
       {"check 21 1", "certificates 21 1 x4"}},
      {"a switch counts only when it is 1",
       View("C4000015", kResultTabs, 0),
       [](S& s) {
         s.RecPrt = 2;
         s.Flag = -1;
       },
       {"check 15 0"}},
      {"root node: nothing at all",
       View("R4", {}, -1),
       on({&S::Flag, &S::Banhen, &S::RecPrt, &S::StLstPrt, &S::Kirokusho, &S::Sokuho}),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedPrompter prompter;
    BatchWindow w;
    w.shown = c.shown;
    BatchSettingsData s = AllOff();
    c.set(s);
    mnuToolComplete_Click(w, *db_, s);
    EXPECT_EQ(w.calls, c.calls);
  }
  // Only the marking runs changed stored data.
  EXPECT_EQ(Status(15, 0), "2323");
  EXPECT_EQ(Status(21, 0), "23");
  EXPECT_EQ(Status(15, 1), "00");
  EXPECT_EQ(Status(15, 2), "0");
  EXPECT_EQ(FieldStatus(30), "3");
}

TEST_F(RaceCompletionTest, TheHeatBuildingSheetIsPrintedOnOnePageWithFreshParameters) {
  test::ScriptedPrompter prompter;
  BatchWindow w;
  w.shown = View("C4000015", kResultTabs, 0);
  BatchSettingsData s = AllOff();
  s.Banhen = s.BhnRep = 1;
  PrinterName = "office";
  mnuToolComplete_Click(w, *db_, s);
  PrinterName.clear();
  ASSERT_EQ(w.writers.size(), 1u);
  const ::Frm9460::Params& p = w.writers[0];
  EXPECT_EQ(p.pmintKbn, ::Frm9460::kShiryo);
  EXPECT_EQ(p.pmstrFileName, "");
  EXPECT_EQ(p.pmintAfterAction, 2);
  EXPECT_EQ(p.pmintBusu, 1);
  EXPECT_TRUE(p.pmbln1Page);
  EXPECT_EQ(p.pmstrTitle, "番組編成資料");
  EXPECT_FALSE(p.pmblnSepRound || p.pmblnDspTime || p.pmblnField);
  EXPECT_EQ(p.printer, "office");
  // Everything else as a new writer has it.
  const ::Frm9460::Params fresh;
  EXPECT_EQ(p.pmbytDistOpen, fresh.pmbytDistOpen);
  EXPECT_EQ(p.pmstrFilter, fresh.pmstrFilter);
  EXPECT_EQ(p.pmblnNextDisp, fresh.pmblnNextDisp);
}

// A document that would print nothing is not sent, and the batch says why in a box of the
// program's title naming the document: results and the heat-building material of a round with
// entrants and no result yet (track, relay and field), as a start list of a round nobody is in.
TEST_F(RaceCompletionTest, ADocumentThatWouldPrintNothingIsNotSentAndTheBatchSaysWhy) {
  db_->Execute("DELETE FROM [マスタ_トラック記録] WHERE [ラウンド] = 0");
  db_->Execute("UPDATE [マスタ_フィールド] SET [記録] = NULL");
  db_->Execute("DELETE FROM [マスタ_エントリー] WHERE [ラウンド] = 1");
  const std::string no_results = std::string("\n") + Frm0000Print::kNoResultsToPrint;
  struct Case {
    const char* what;
    ShownView shown;
    std::function<void(BatchSettingsData&)> set;
    Calls calls;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"track results",
       View("C4000015", kResultTabs, 0),
       [](BatchSettingsData& s) { s.RecPrt = 1; },
       {"check 15 0"},
       {"「競技結果」" + no_results}},
      {"relay results",
       View("C4000021", kResultTabs, 0, 1),
       [](BatchSettingsData& s) { s.RecPrt = 1; },
       {"check 21 0"},
       {"「競技結果」" + no_results}},
      {"field results",
       View("C5000030", {"F0", "F1"}, 1, 2),
       [](BatchSettingsData& s) { s.RecPrt = 1; },
       {"check 30 1"},
       {"「競技結果」" + no_results}},
      {"the heat-building material, and the start list of a round nobody is in",
       View("C2000015", kEntryTabs, 0),
       [](BatchSettingsData& s) { s.Banhen = s.BhnRep = s.StLstPrt = 1; },
       {"check 15 0", "banhen 15 0"},
       {"「番組編成資料」" + no_results,
        std::string("「スタートリスト」\n") + Frm0000Print::kNothingToPrint}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedPrompter prompter;
    BatchWindow w;
    w.shown = c.shown;
    BatchSettingsData s = AllOff();
    c.set(s);
    mnuToolComplete_Click(w, *db_, s);
    EXPECT_EQ(w.calls, c.calls);
    std::vector<std::string> told;
    for (const auto& m : prompter.messages) {
      told.push_back(m.text);
      EXPECT_EQ(m.title, kAppTitle);
    }
    EXPECT_EQ(told, c.told);
  }
}

// A quick-results page that did not reach its folder is told; one that did says nothing.
TEST_F(RaceCompletionTest, AQuickResultsPageNotPublishedIsTold) {
  const struct {
    int32_t error;
    const char* told;
  } cases[] = {
      {0, ""},
      {76, "速報HTMLを出力できませんでした。\r\nパスが見つかりません:/tmp/Sokuho.htm"},
      {75, "速報HTMLを出力できませんでした。\r\nパス/ファイル アクセス エラーです:/tmp/Sokuho.htm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    test::ScriptedPrompter prompter;
    BatchWindow w;
    w.shown = View("C4000015", kResultTabs, 0);
    w.web_error = c.error;
    BatchSettingsData s = AllOff();
    s.Sokuho = 1;
    mnuToolComplete_Click(w, *db_, s);
    EXPECT_EQ(w.calls, Calls{"web /tmp/Sokuho.htm 4 0 -1 all"});
    if (*c.told == 0) {
      EXPECT_TRUE(prompter.messages.empty());
      continue;
    }
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, c.told);
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::kExclamation);
    EXPECT_EQ(prompter.messages[0].title, kAppTitle);
  }
}

TEST_F(RaceCompletionTest, AnEmptyStatusTextStaysEmpty) {
  test::ScriptedPrompter prompter;
  BatchWindow w;
  w.shown = View("C4000042", kResultTabs, 0);
  BatchSettingsData s = AllOff();
  s.Flag = 1;
  mnuToolComplete_Click(w, *db_, s);
  EXPECT_EQ(Status(42, 0), "");
}

TEST_F(RaceCompletionTest, ChecksAnsweredStopChangeNothing) {
  test::ScriptedPrompter prompter;
  BatchWindow w;
  w.shown = View("C4000015", kResultTabs, 0);
  w.check_answer = false;
  BatchSettingsData s = AllOff();
  s.Flag = s.Banhen = s.BhnRep = s.RecPrt = s.StLstPrt = s.Kirokusho = s.Sokuho = 1;
  mnuToolComplete_Click(w, *db_, s);
  EXPECT_EQ(w.calls, Calls{"check 15 0"});
  EXPECT_EQ(Status(15, 0), "0301");
}

TEST_F(RaceCompletionTest, AFailingStepIsReportedOnceAndTheAnswerDecidesTheRest) {
  struct Case {
    const char* failing;
    int answer;  // of the error box: 1 continue, 2 leave
    Calls calls;
  };
  const Case cases[] = {
      {"material",
       1,
       {"check 15 0", "status 15 0 3", "banhen 15 0", "material 15 0", "results 4 x1",
        "certificates 15 0 x1", "web /tmp/Sokuho.htm 4 0 -1 all"}},
      {"material", 2, {"check 15 0", "status 15 0 3", "banhen 15 0", "material 15 0"}},
      {"certificates",
       1,
       {"check 15 0", "status 15 0 3", "banhen 15 0", "material 15 0", "results 4 x1",
        "certificates 15 0 x1", "web /tmp/Sokuho.htm 4 0 -1 all"}},
      // A failure inside the checks ends the batch whatever the answer.
      {"check", 1, {"check 15 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + " answered " + std::to_string(c.answer));
    db_->Execute(
        "UPDATE [マスタ_写真判定状況] SET [状況] = '0301' WHERE [種目ID] = 15 AND [ラウンド] = 0");
    test::ScriptedPrompter prompter;
    prompter.error_box_answers = {c.answer};
    BatchWindow w;
    w.shown = View("C4000015", kResultTabs, 2);
    w.failing = c.failing;
    BatchSettingsData s = AllOff();
    s.Flag = s.Banhen = s.BhnRep = s.RecPrt = s.Kirokusho = s.Sokuho = 1;
    mnuToolComplete_Click(w, *db_, s);
    EXPECT_EQ(w.calls, c.calls);
    EXPECT_EQ(prompter.error_boxes.size(), 1u);
    // The marking before the failure stays done; a failed check leaves it undone.
    EXPECT_EQ(Status(15, 0), std::string(c.failing) == "check" ? "0301" : "2323");
  }
}

TEST_F(RaceCompletionTest, AnotherUsersMarkOfAnotherHeatIsKept) {
  test::ScriptedPrompter prompter;
  db_->Execute(
      "UPDATE [マスタ_写真判定状況] SET [状況] = '00' WHERE [種目ID] = 15 AND [ラウンド] = 1");
  // The other user has begun writing heat 2's bit and commits a moment later.
  Database other(file_);
  Transaction theirs(other);
  other.Execute(
      "UPDATE [マスタ_写真判定状況] SET [状況] = '01' WHERE [種目ID] = 15 AND [ラウンド] = 1");
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    theirs.Commit();
  });
  BatchWindow w;
  w.shown = View("C4000015", kResultTabs, 1);
  BatchSettingsData s = AllOff();
  s.Flag = 1;
  mnuToolComplete_Click(w, *db_, s);
  later.join();
  EXPECT_EQ(Status(15, 1), "23");
  EXPECT_EQ(w.calls, (Calls{"check 15 1", "status 15 1 3"}));
}

}  // namespace
}  // namespace ryvale::app
