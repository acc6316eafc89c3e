#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QPushButton>
#include <QProgressBar>
#include <cstdlib>
#include <map>

#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/schema.h"
#include "gui/devices/photo_finish_gui.h"
#include "gui/core/progress_widget.h"
#include "gui/devices/race_event_gui.h"
#include "gui/window_test_support.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

using ryvale::test::Shot;

class PhotoFinishWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ryvale::schema::CreateTemplateFile(dir_.path() / "meet.qrl");
    ryvale::CompetitionDb = ryvale::Database(dir_.path() / "meet.qrl");
    int id = 1;
    for (const char* division : {"男子", "女子", "少年男子"}) {
      ryvale::CompetitionDb.Execute(
          "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
          " [タイム表示], [組数0], [レーン数0], [ラウンド呼称0], [日付0], [開始時刻0])"
          " VALUES (?, ?, ?, '100m', 0, 0, 3, 8, '予選', '05/10', ?)",
          id, id, division, id == 2 ? "09:30" : "10:00");
      ASSERT_TRUE(Mod0120::Entry_Add0(ryvale::CompetitionDb, id, 0, 0, 3, 8));
      ++id;
    }
    ryvale::CompetitionDb.Execute(
        "UPDATE [マスタ_写真判定状況] SET [状況] = '100' WHERE [種目ID] = 1");
  }
  void TearDown() override { ryvale::CompetitionDb.Close(); }

  ryvale::test::TempDir dir_;
  ryvale::test::WorkFolderScope globals_{dir_.path()};
  ryvale::test::ScriptedPrompter prompter_;
};

TEST_F(PhotoFinishWindowTest, ConnectedStripShowsTheNextRaceAndStoresWhatArrives) {
  int master = -1, slave = -1;
  char name[128] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  ASSERT_TRUE(ryvale::SettingsFile.SaveIni("SlitVideo", "ComPort", name));
  ASSERT_TRUE(ryvale::SettingsFile.SaveIni("SlitVideo", "SlitVideo", "8"));

  QWidget owner;
  owner.resize(900, 60);
  auto* strip = new QFrame(&owner);
  strip->setGeometry(0, 0, 900, 40);
  strip->hide();
  std::map<std::string, bool> enabled;
  int32_t stored = 0;
  ryvale::gui::PhotoFinishHooks hooks;
  hooks.set_enabled = [&](std::string_view item, bool on) { enabled[std::string(item)] = on; };
  hooks.results_stored = [&](int32_t ev) { stored = ev; };
  auto* pf = new ryvale::gui::PhotoFinishStrip(strip, &owner, hooks);
  pf->SetSlitVideo();
  pf->mnuHanteiOnline_Click();
  EXPECT_FALSE(strip->isHidden());
  EXPECT_FALSE(enabled["mnuHanteiOnline"]);
  EXPECT_TRUE(enabled["mnuHanteiOffline"]);
  auto* label = strip->findChild<QLabel*>("lblNextEventName");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), U("男子 100m 予選 2組"));

  const std::string frames = "S\r\nR,1,3,,10.234\r\nE,1\r\n";
  ASSERT_EQ(write(master, frames.data(), frames.size()), static_cast<ssize_t>(frames.size()));
  for (int i = 0; i < 100 && stored == 0; ++i) {
    usleep(10000);
    QApplication::processEvents();
    if (stored == 0) pf->receiver().Poll();
  }
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(label->text(), U("男子 100m 予選 3組"));

  // A block that lost a record line on the way is refused and shown; the race stays due.
  const std::string damaged = "S\r\nR,1,3,,10.51\r\nE,2\r\n";
  ASSERT_EQ(write(master, damaged.data(), damaged.size()), static_cast<ssize_t>(damaged.size()));
  for (int i = 0; i < 100 && prompter_.messages.empty(); ++i) {
    usleep(10000);
    QApplication::processEvents();
    pf->receiver().Poll();
  }
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].icon, ryvale::MsgIcon::kExclamation);
  EXPECT_EQ(label->text(), U("男子 100m 予選 3組"));
  EXPECT_EQ(
      ryvale::CompetitionDb.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録]"
                                     " WHERE [種目ID] = 1 AND [組] = 3 AND [記録] IS NOT NULL"),
      0);
  owner.show();
  Shot(owner, "fraSlitVideo.png");

  // The back straight has no round: the label says so.
  strip->findChildren<QRadioButton*>()[1]->click();
  EXPECT_EQ(label->text(), U("(なし)"));
  pf->mnuHanteiOffline_Click();
  EXPECT_TRUE(strip->isHidden());
  close(slave);
  close(master);
}

TEST_F(PhotoFinishWindowTest, ConnectToAPortThatCannotBeOpenedKeepsTheStripHidden) {
  ASSERT_TRUE(ryvale::SettingsFile.SaveIni("SlitVideo", "ComPort", "/dev/ryvale-no-such-port"));
  QWidget owner;
  auto* strip = new QFrame(&owner);
  strip->hide();
  std::map<std::string, bool> enabled;
  ryvale::gui::PhotoFinishHooks hooks;
  hooks.set_enabled = [&](std::string_view item, bool on) { enabled[std::string(item)] = on; };
  auto* pf = new ryvale::gui::PhotoFinishStrip(strip, &owner, hooks);
  pf->SetSlitVideo();
  pf->mnuHanteiOnline_Click();
  EXPECT_TRUE(strip->isHidden());
  EXPECT_TRUE(enabled.empty());
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_FALSE(pf->receiver().Enabled());
}

TEST_F(PhotoFinishWindowTest, AReadFailureIsToldThroughThePrompterWithThePortAsWritten) {
  QWidget owner;
  auto* strip = new QFrame(&owner);
  strip->hide();
  auto* pf = new ryvale::gui::PhotoFinishStrip(strip, &owner, {});
  // A box of its own would wait for a click: it is counted and closed.
  int own_boxes = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        ++own_boxes;
        box->done(0);
      }
    }
  });
  watcher.start(10);
  // What the receiver says when a read fails, for a port setting that reads as markup.
  const std::string text =
      "シリアルポート '/dev/<b>x</b>' が無効です\r判定機からの受信ができません";
  pf->receiver().ReportError(text);
  EXPECT_EQ(own_boxes, 0);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, text);
  EXPECT_EQ(prompter_.messages[0].icon, ryvale::MsgIcon::kCritical);
}

TEST_F(PhotoFinishWindowTest, StatusDialogMarksSelectedHeats) {
  ryvale::gui::Frm5020 dlg(ryvale::CompetitionDb, nullptr);
  QListWidget* list = dlg.list();
  ASSERT_EQ(list->count(), 9);
  EXPECT_EQ(list->item(0)->text(), U("受信済 男子 100m 予選 1組"));
  list->item(1)->setSelected(true);
  list->item(2)->setSelected(true);
  dlg.JokyoSet(1);
  EXPECT_EQ(ryvale::CompetitionDb.QueryText(
                "SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = 1"),
            "111");
  EXPECT_EQ(list->item(2)->text(), U("受信済 男子 100m 予選 3組"));
  list->clearSelection();
  list->item(0)->setSelected(true);
  dlg.JokyoSet(0);
  EXPECT_EQ(ryvale::CompetitionDb.QueryText(
                "SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = 1"),
            "011");
  dlg.tabs()->setCurrentIndex(1);
  EXPECT_EQ(list->count(), 0);
  dlg.tabs()->setCurrentIndex(0);
  EXPECT_EQ(list->item(0)->text(), U("　　　 男子 100m 予選 1組"));
  dlg.show();
  Shot(dlg, "Frm5020.png");
}

TEST_F(PhotoFinishWindowTest, RunningOrderDialogShowsTheStraight) {
  ryvale::gui::Frm5010 dlg(ryvale::CompetitionDb, nullptr);
  auto* list = dlg.findChild<QListWidget*>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), U("05/10 10:00 男子 100m 予選"));
  list->setCurrentRow(2);
  dlg.show();
  Shot(dlg, "Frm5010.png");
}

// 時刻順ソート asks first, with the information icon: No leaves the order, Yes sorts by time.
TEST_F(PhotoFinishWindowTest, TheTimeSortAsksWithTheInformationIconAndSortsOnYes) {
  ryvale::gui::Frm5010 dlg(ryvale::CompetitionDb, nullptr);
  auto* list = dlg.findChild<QListWidget*>();
  ASSERT_NE(list, nullptr);
  QPushButton* sort = nullptr;
  for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
    if (b->text() == U("時刻順ソート(&S)")) sort = b;
  }
  ASSERT_NE(sort, nullptr);
  const QString first = list->item(0)->text();
  prompter_.message_answers = {ryvale::MsgAnswer::kNo, ryvale::MsgAnswer::kYes};
  sort->click();
  EXPECT_EQ(list->item(0)->text(), first);
  sort->click();
  EXPECT_EQ(list->item(0)->text(), U("05/10 09:30 女子 100m 予選"));
  ASSERT_EQ(prompter_.messages.size(), 2u);
  for (const auto& m : prompter_.messages) {
    EXPECT_EQ(m.text, "時刻順にソートしますか？");
    EXPECT_EQ(m.buttons, ryvale::MsgButtons::kYesNo);
    EXPECT_EQ(m.icon, ryvale::MsgIcon::kInformation);
  }
}

TEST_F(PhotoFinishWindowTest, ScoreboardSettingsDialogShowsTheDefaults) {
  ryvale::gui::Frm7010 dlg(nullptr);
  const auto edits = dlg.findChildren<QLineEdit*>();
  ASSERT_EQ(edits.size(), 4);
  EXPECT_EQ(edits[1]->text(), "st");
  EXPECT_EQ(edits[3]->text(), "re");
  dlg.show();
  Shot(dlg, "Frm7010.png");
}

TEST_F(PhotoFinishWindowTest, EventSettingFileDialogOpensTheRunningOrderAndWritesTheStraight) {
  ryvale::gui::Frm5050 dlg(ryvale::CompetitionDb, nullptr);
  dlg.show();
  dlg.txtFolder->setText(QString::fromStdString(dir_.path().string()));
  dlg.ctlProgress1->progress().SetMsg("前回");
  // The running order opens over this dialog; closing it clears the progress shown.
  QString opened;
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = modal->objectName();
      modal->close();
    }
  });
  dlg.cmdOrder->click();
  EXPECT_EQ(opened, "Frm5010");
  EXPECT_EQ(dlg.ctlProgress1->progress().Msg(), "");

  dlg.cmdOutput->click();
  const std::filesystem::path file = dir_.path() / "RaceEvent_Home.csv";
  ASSERT_TRUE(std::filesystem::exists(file));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_NE(dlg.lblMessage->text().indexOf(U("RaceEvent_Home.csv")), -1);
  EXPECT_EQ(dlg.ctlProgress1->ProgressBar1->value(), dlg.ctlProgress1->ProgressBar1->maximum());
  Shot(dlg, "Frm5050.png");

  // The back straight has no round: said, and no file.
  dlg.optBack->setChecked(true);
  dlg.cmdOutput->click();
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "RaceEvent_Back.csv"));
  ASSERT_EQ(prompter_.messages.size(), 2u);
}

}  // namespace
