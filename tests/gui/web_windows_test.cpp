// The web writer's "出力中" window, the batch's quick-results step and the quick-results watcher
// window "速報HTML自動出力", and the Special menu command that opens it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "core/cp932.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/properties.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "gui/core/progress_widget.h"
#include "gui/output/frm6120.h"
#include "gui/output/frm9490.h"
#include "gui/window_test_support.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
// Queued events and the deletion of closed windows.
void Settle() {
  ryvale::test::Settle();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class WebWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_batch_ = ryvale::BatchSettings;
    ryvale::CompetitionDb =
        ryvale::Database(dir_.path() / "meet.qrl", ryvale::Database::Mode::kCreate);
    ryvale::schema::CreateTables(ryvale::CompetitionDb);
    ryvale::schema::FillTemplateRows(ryvale::CompetitionDb);
    ryvale::CompetitionDb.Execute(
        "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('競技会名', '速報記録会')");
    ryvale::CompetitionDb.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [組数0],"
        " [レーン数0], [ラウンド呼称0], [開始時刻0]) VALUES (1, '一般男子', '100m', 0, 1, 2, "
        "'決勝',"
        " '10:00')");
    ryvale::CompetitionDb.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
        " [競技者名]) VALUES (1, 0, 1, 1, 10, '山田 太郎')");
    ryvale::CompetitionDb.Execute(
        "INSERT INTO [マスタ_写真判定状況] ([種目ID], [ラウンド], [順序], [状況]) VALUES (1, 0, 0,"
        " '4')");
    target_ = dir_.path() / "Sokuho.htm";
    ryvale::BatchSettings.SokuhoFile = target_.string();
  }
  void TearDown() override {
    ryvale::BatchSettings = saved_batch_;
    ryvale::CompetitionDb.Close();
  }

  ryvale::test::TempDir dir_;
  ryvale::test::WorkFolderScope work_{dir_.path()};
  ryvale::test::ScriptedPrompter prompter_;
  ryvale::BatchSettingsData saved_batch_;
  fs::path target_;
};

TEST_F(WebWindowsTest, TheShownWriterWindowWritesThePageAndCloses) {
  ::Frm6120::Params p = ::Frm6120::QuickResultsParams(target_.string(), nullptr);
  {
    ryvale::gui::Frm6120 window(nullptr, p);
    window.show();
    Settle();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("出力中"));
    ryvale::test::Shot(window, "Frm6120.png");
  }
  const ::Frm6120::RunOutcome r = ryvale::gui::RunWebWriter(nullptr, p);
  EXPECT_TRUE(r.written);
  EXPECT_NE(ReadAll(target_).find("</HTML>\r\n"), std::string::npos);
}

TEST_F(WebWindowsTest, TheBatchStepWritesOnlyWhenSwitchedOn) {
  ryvale::BatchSettings.Sokuho = 0;
  EXPECT_FALSE(ryvale::gui::BatchQuickResults(nullptr).has_value());
  EXPECT_FALSE(fs::exists(target_));
  ryvale::BatchSettings.Sokuho = 1;
  ryvale::SelectedEvents = {7, 0};  // a choice left by another output: the batch writes all
  const std::optional<::Frm6120::RunOutcome> r = ryvale::gui::BatchQuickResults(nullptr);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->written);
  const std::string page = ryvale::cp932::Decode(ReadAll(target_));
  EXPECT_NE(page.find("<A Name='1-0'>"), std::string::npos);
  EXPECT_NE(page.find("<font color='blue'><b>スタートリスト</b></font>"), std::string::npos);
}

TEST_F(WebWindowsTest, TheWatcherHidesTheMainWindowWritesByTickAndGivesItBack) {
  QWidget main;
  main.show();
  int relayouts = 0;
  {
    // Cancelled: nothing hidden, no window.
    prompter_.message_answers = {ryvale::MsgAnswer::kCancel};
    EXPECT_EQ(ryvale::gui::ShowQuickResultsWatcher(&main, [&] { ++relayouts; }), nullptr);
    EXPECT_TRUE(main.isVisible());
  }
  prompter_.message_answers = {ryvale::MsgAnswer::kOk};
  QPointer<ryvale::gui::Frm9490> w =
      ryvale::gui::ShowQuickResultsWatcher(&main, [&] { ++relayouts; });
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(prompter_.messages.back().text, "速報HTML自動出力モードに切り替わります");
  EXPECT_EQ(prompter_.messages.back().icon, ryvale::MsgIcon::kExclamation);
  Settle();
  EXPECT_FALSE(main.isVisible());
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("速報HTML自動出力"));
  EXPECT_EQ(w->lblFileName->text().toStdString(), target_.string());
  EXPECT_TRUE(w->Timer1->isActive());
  EXPECT_EQ(w->Timer1->interval(), 15000);

  // The timer's tick, driven here: the first writes, the next clears the progress.
  w->Timer1_Timer();
  EXPECT_TRUE(fs::exists(target_));
  EXPECT_EQ(w->ctlProgress1->progress().Msg(), "処理が終了しました");
  ryvale::test::Shot(*w, "Frm9490.png");
  w->Timer1_Timer();
  EXPECT_EQ(w->ctlProgress1->progress().Msg(), "");
  // A mark of another user: the next tick writes again.
  fs::remove(target_);
  {
    ryvale::Database other(dir_.path() / "meet.qrl");
    Mod5000::CheckDateInsert(other, 1, 0, 1, ryvale::CheckKind::EntryDone);
  }
  w->Timer1_Timer();
  EXPECT_TRUE(fs::exists(target_));
  // Forced output.
  fs::remove(target_);
  w->cmdOutput->click();
  EXPECT_TRUE(fs::exists(target_));

  // 終了 asks; Cancel keeps the watcher, OK gives the main window back laid out.
  prompter_.message_answers = {ryvale::MsgAnswer::kCancel};
  w->cmdCancel->click();
  Settle();
  EXPECT_TRUE(w);
  EXPECT_FALSE(main.isVisible());
  prompter_.message_answers = {ryvale::MsgAnswer::kOk};
  ryvale::test::SendKey(w, Qt::Key_Escape);
  Settle();
  EXPECT_EQ(prompter_.messages.back().text,
            "速報HTML自動出力モードを終了し、メイン画面に切り替わります");
  EXPECT_FALSE(w);
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(relayouts, 1);
}

TEST_F(WebWindowsTest, TheCloseBoxGivesTheMainWindowBackToo) {
  QWidget main;
  main.show();
  prompter_.message_answers = {ryvale::MsgAnswer::kOk};
  QPointer<ryvale::gui::Frm9490> w = ryvale::gui::ShowQuickResultsWatcher(&main, {});
  ASSERT_NE(w, nullptr);
  Settle();
  EXPECT_FALSE(main.isVisible());
  w->close();
  Settle();
  EXPECT_FALSE(w);
  EXPECT_TRUE(main.isVisible());
}

class SokuhoMenuTest : public ryvale::test::MeetWindowTest {};

TEST_F(SokuhoMenuTest, TheSpecialMenuOpensTheWatcher) {
  Prepare(3000);
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  QAction* item = w->Commands().Item("mnuSpecialSokuho");
  EXPECT_EQ(item->actionGroup(), nullptr);
  EXPECT_TRUE(item->isEnabled());
  prompter.message_answers = {ryvale::MsgAnswer::kOk};
  item->trigger();
  Settle();
  EXPECT_FALSE(w->isVisible());
  auto* watcher = QApplication::activeWindow();
  ryvale::gui::Frm9490* found = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* f = qobject_cast<ryvale::gui::Frm9490*>(top)) found = f;
  }
  (void)watcher;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->parent(), nullptr);
  found->close();
  Settle();
  EXPECT_TRUE(w->isVisible());
}

}  // namespace
