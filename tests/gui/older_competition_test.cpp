// A competition of the 2006 or 2007 schema, opened with the program's own open: the tools that
// read or clear the field events' recorded state, which such a file does not keep, and the start
// times, which a 2006 file does not keep either, work without an error box.

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "core/cp932.h"
#include "core/globals.h"
#include "core/progress.h"
#include "gui/core/progress_widget.h"
#include "gui/devices/photo_finish_gui.h"
#include "gui/main_window_fixture.h"
#include "gui/maintenance/maintenance_windows.h"
#include "gui/output/excel_dialogs.h"
#include "gui/ranking/check_dialogs.h"
#include "maintenance/bulk_clear.h"
#include "output/excel/excel_templates.h"
#include "output/web/quick_results_watcher.h"
#include "support/build_paths.h"
#include "support/older_schema.h"
#include "support/scripted_prompter.h"

namespace main_window_test {
namespace {

class OlderCompetitionTest : public MainWindowTest,
                             public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ryvale::excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
  }
  void TearDown() override {
    ryvale::excel::SetTemplateFolderForTesting({});
    MainWindowTest::TearDown();
  }
  // The events of MeetWithEvents with a 100m 予選 (wind measured) of two heats, one received and
  // one recorded, and a shot put final, every field final and held round with its start time
  // where the schema keeps one, dated back to `date`.
  fs::path OlderMeet(const std::string& date) {
    const fs::path file = MeetWithEvents(
        {"UPDATE [マスタ_実施競技] SET [組数0] = 0, [レーン数0] = 0, [組数1] = 0, [レーン数1] = 0,"
         " [組数2] = 0, [レーン数2] = 0",
         "UPDATE [マスタ_実施競技] SET [組数0] = 2, [レーン数0] = 8, [ラウンド呼称0] = '予選',"
         " [日付0] = '05/02', [開始時刻0] = '10:00', [風計測] = 1 WHERE [ID] = 15",
         "UPDATE [マスタ_実施競技] SET [ラウンド呼称2] = '決勝', [日付2] = '05/02',"
         " [開始時刻2] = '11:00' WHERE [ID] = 30",
         "UPDATE [マスタ_実施競技] SET [開始時刻2] = '12:00' WHERE [種目種類] = 2 AND [ID] <> 30",
         "INSERT INTO [マスタ_写真判定状況] ([種目ID], [ラウンド], [順序], [状況])"
         " VALUES (15, 0, 1, '12')",
         "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('期日1', '2007/05/02')"});
    ryvale::Database db(file);
    ryvale::test::DateCompetitionBack(db, date);
    return file;
  }
};

// The photo-finish marking dialog on the field view lists the event with nothing to mark.
TEST_P(OlderCompetitionTest, TheMarkingDialogListsTheFieldEventWithNothingToMark) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(OlderMeet(GetParam()));
  ClickNode(*w, "C5000030");
  QAction* item = w->Commands().Item("mnuHanteiChecked0");
  ASSERT_TRUE(item->isEnabled());
  bool shown = false;
  WhenModal<ryvale::gui::Frm5040>([&](ryvale::gui::Frm5040& d) {
    shown = true;
    EXPECT_EQ(d.cboShumoku->currentText(), U("男子 砲丸投[7.260kg] 決勝"));
    EXPECT_EQ(d.List1->count(), 0);
    d.cmdSet->click();
    d.cmdClose->click();
  });
  item->trigger();
  Settle();
  EXPECT_TRUE(shown);
  EXPECT_EQ(prompter.messages.size(), 1u);  // the limitations at the open
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  w->close();
}

// データ一括クリア: the ground conditions, the heats' marks and a whole field event clear as far as
// the file keeps them; the recorded state the file does not keep is no error.
TEST_P(OlderCompetitionTest, TheBulkClearClearsWhatTheFileKeeps) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(OlderMeet(GetParam()));
  ClickNode(*w, "C4000015");
  auto run = [&](const std::function<void(ryvale::gui::Frm4020&)>& choose) {
    WhenModal<ryvale::gui::Frm4020>([&](ryvale::gui::Frm4020& d) {
      choose(d);
      d.cmdOK->click();
      d.reject();
    });
    w->Commands().Item("mnuToolMathClear")->trigger();
    Settle();
  };
  run([](ryvale::gui::Frm4020& d) {
    d.chkCondition->setChecked(true);
    d.chkFlag->setChecked(true);
    d.SelectedEvents = {15, 30, 0};
  });
  auto& db = ryvale::CompetitionDb;
  EXPECT_EQ(db.QueryText("SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = 15"), "00");
  run([](ryvale::gui::Frm4020& d) {
    d.chkDelete->setChecked(true);
    d.SelectedEvents = {30, 0};
  });
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [ID] = 30"), 0);
  EXPECT_FALSE(w->treExplorer->Exists("C5000030"));
  ASSERT_EQ(prompter.messages.size(), 3u);  // the limitations, then each clear done
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(prompter.messages[i].text, ryvale::maintenance::kMsgBulkClearDone);
  }
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  w->close();
}

// The data check and the two time-table workbooks read every round. Every held round of the 2007
// file has its start time; a 2006 file keeps none and is not told of them as missing.
TEST_P(OlderCompetitionTest, TheDataCheckAndTheTimeTableWorkbooksReadEveryRound) {
  const std::string date = GetParam();
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(OlderMeet(date));
  ClickNode(*w, "C4000015");
  QString check;
  WhenModal<Frm4070>([&](Frm4070& box) {
    check = box.txtMsg->toPlainText();
    box.OKButton->click();
  });
  w->Commands().Button("チェック")->trigger();
  Settle();
  EXPECT_FALSE(check.isEmpty());
  EXPECT_FALSE(check.contains(U("△503"))) << check.toStdString();

  struct Book {
    const char* item;
    const char* file;
  };
  for (const Book& b :
       {Book{"mnuToolTimeTable", "time.xlsx"}, Book{"mnuToolTrackWind", "wind.xlsx"}}) {
    SCOPED_TRACE(b.item);
    const fs::path target = dir_.path() / b.file;
    auto answer = [&](ryvale::gui::OutputDialog& d) {
      d.choose_target = [&](const ryvale::output::TargetRequest&) {
        return std::optional<fs::path>(target);
      };
      d.cmdOutput1->click();
      d.cmdCancel->click();
    };
    if (std::string(b.item) == "mnuToolTimeTable") {
      WhenModal<ryvale::gui::Frm3120>(answer);
    } else {
      WhenModal<ryvale::gui::Frm3130>(answer);
    }
    w->Commands().Item(b.item)->trigger();
    Settle();
    EXPECT_TRUE(fs::exists(target));
  }
  EXPECT_EQ(prompter.messages.size(), 1u);  // the limitations at the open
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  w->close();
}

// The quick-results watcher finds no log of marks in such a file: its first tick writes the page,
// the track round under way in the time table where the file keeps start times and the field
// event with no state, and no later tick writes it again.
TEST_P(OlderCompetitionTest, TheQuickResultsWatcherWritesItsPageOnce) {
  const std::string date = GetParam();
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(OlderMeet(date));
  struct Restore {
    ryvale::BatchSettingsData settings = ryvale::BatchSettings;
    ~Restore() { ryvale::BatchSettings = settings; }
  } restore;
  const fs::path page = dir_.path() / "Sokuho.htm";
  ryvale::BatchSettings.SokuhoFile = page.string();
  ryvale::ProgressPanel progress;
  ::Frm9490::Watcher watcher(ryvale::CompetitionDb, progress);
  EXPECT_EQ(::Frm9490::LastCheckId(ryvale::CompetitionDb), -1);
  watcher.Timer1_Timer();
  ASSERT_TRUE(fs::exists(page));
  std::ifstream in(page, std::ios::binary);
  const std::string html = ryvale::cp932::Decode(
      std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  in.close();
  EXPECT_EQ(html.find("競技中") != std::string::npos, date >= "2007/01/02");
  EXPECT_EQ(html.find("未入力"), std::string::npos);
  EXPECT_EQ(html.find("完了"), std::string::npos);
  fs::remove(page);
  watcher.Timer1_Timer();
  EXPECT_FALSE(fs::exists(page));
  EXPECT_EQ(prompter.messages.size(), 1u);  // the limitations at the open
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  w->close();
}

INSTANTIATE_TEST_SUITE_P(Of2007And2006, OlderCompetitionTest,
                         ::testing::Values("2007/01/02", "2006/01/26"));

}  // namespace
}  // namespace main_window_test
