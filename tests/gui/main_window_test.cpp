#include "gui/app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <fstream>

#include "app/competition_file.h"
#include "app/recent_files.h"
#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/prompter.h"
#include "core/schema.h"
#include "gui/app/start_dialog.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::app::StartupEnv;

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    ryvale::RecentFiles = {};
    env_.program_folder = dir_.path() / "prog";
    env_.app_data = dir_.path() / "data";
    env_.my_documents = dir_.path() / "docs";
    env_.screen_width_twips = 1024 * 15;
    env_.screen_height_twips = 768 * 15;
    fs::create_directories(env_.program_folder);
    fs::create_directories(env_.my_documents);
    ryvale::schema::CreateTemplateFile(env_.program_folder / "Shell.qrl");
    // The window a little smaller than the screen of the offscreen platform.
    std::ofstream(env_.program_folder / "QUARLE.ini", std::ios::binary)
        << "[Settings]\r\nMainLeft=0\r\nMainTop=0\r\nMainWidth=13500\r\nMainHeight=9000\r\n"
           "Splitter=3600\r\n";
  }
  void TearDown() override { ryvale::app::DBDisConnect(); }

  // A competition made from the template, as the new command makes it.
  fs::path Competition(const std::string& name) {
    fs::path file = dir_.path() / "meets" / "県選手権.qrl";
    fs::create_directories(file.parent_path());
    fs::copy_file(env_.program_folder / "Shell.qrl", file, fs::copy_options::overwrite_existing);
    ryvale::Database db(file);
    db.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", "競技会名",
               name);
    return file;
  }

  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  ryvale::test::TempDir dir_;
  StartupEnv env_;
};

TEST_F(MainWindowTest, OpensTheCommandLineCompetitionAndRendersWithItsCaption) {
  const fs::path file = Competition("第50回県陸上競技選手権大会");
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString("\"" + file.string() + "\""));
  EXPECT_EQ(w.windowTitle(), "Ryvale");
  EXPECT_EQ(w.staStatusPanel1->text(), "Ver 2025.2.0");
  EXPECT_FALSE(w.Commands().Item("mnuToolCompress")->isEnabled());
  w.ShowAsPlaced();
  Settle();

  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("第50回県陸上競技選手権大会 - Ryvale"));
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(ryvale::CompetitionDb.IsOpen());
  // Commands of this window work; those of later work are offered but disabled.
  for (const char* name : {"mnuFileNew", "mnuFileOpen", "mnuFileClose", "mnuToolCompress"}) {
    EXPECT_TRUE(w.Commands().Item(name)->isEnabled()) << name;
  }
  for (const char* name : {"mnuToolDBChange", "mnuEditUndo", "mnuHelpAbout", "mnuToolPrint"}) {
    EXPECT_FALSE(w.Commands().Item(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(w.Commands().Button("新規作成")->isEnabled());
  EXPECT_FALSE(w.Commands().Button("印刷")->isEnabled());
  // The recent-file items were read before this open wrote it (they catch up at the next open).
  EXPECT_FALSE(w.Commands().Item("mnuFileMRU(1)")->isVisible());
  EXPECT_EQ(ryvale::SettingsFile.GetIni("MRUD", "Dir1", ""), file.string());
  // The splitter of the settings file: the explorer is 3600 twips wide.
  EXPECT_EQ(w.SplitterTwips(), 3600);
  EXPECT_EQ(w.treExplorer->width(), 240);

  QImage img = w.grab().toImage();
  ASSERT_FALSE(img.isNull());
  ASSERT_TRUE(img.save(QString::fromStdString((dir_.path() / "Frm0000.png").string())));
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    img.save(QString(keep) + "/Frm0000.png");
  }
  // The status bar's version text is drawn: dark pixels in its left part.
  const QRect status = w.staStatusPanel1->geometry().translated(
      w.staStatusPanel1->parentWidget()->mapTo(&w, QPoint(0, 0)));
  int dark = 0;
  for (int y = status.top(); y <= status.bottom(); ++y)
    for (int x = status.left(); x < status.left() + 100 && x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 20);

  w.close();
  EXPECT_FALSE(ryvale::CompetitionDb.IsOpen());
  EXPECT_EQ(ryvale::SettingsFile.GetIni("Settings", "WindowState", ""), "0");
  EXPECT_EQ(ryvale::SettingsFile.GetIni("Settings", "Splitter", ""), "3600");
  EXPECT_EQ(ryvale::SettingsFile.GetIni("Settings", "MainWidth", ""),
            QString::number(w.frameGeometry().width() * 15).toStdString());
}

TEST_F(MainWindowTest, WithoutCommandLineTheStartDialogComesOnceAndCancelOpensNothing) {
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, "");
  int dialogs = 0;
  // Cancels the start dialog as soon as it is up.
  std::function<void()> cancel = [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* dlg = qobject_cast<Frm0040*>(top); dlg && dlg->isVisible()) {
        ++dialogs;
        dlg->cmdCancel->click();
        return;
      }
    }
    QTimer::singleShot(10, cancel);
  };
  QTimer::singleShot(0, cancel);
  w.ShowAsPlaced();
  for (int i = 0; i < 50 && dialogs == 0; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  Settle();
  EXPECT_EQ(dialogs, 1);
  EXPECT_FALSE(ryvale::CompetitionDb.IsOpen());
  EXPECT_EQ(w.windowTitle(), "Ryvale");
  EXPECT_FALSE(w.Commands().Item("mnuToolCompress")->isEnabled());
  // Showing the window again (switching back to it) brings no second dialog.
  w.hide();
  w.show();
  Settle();
  EXPECT_EQ(dialogs, 1);
  w.close();
}

TEST_F(MainWindowTest, RecentFileItemsOpenTheirFiles) {
  const fs::path file = Competition("市民大会");
  ryvale::SettingsFile.SetFileName(env_.program_folder / "QUARLE.ini");
  ryvale::SettingsFile.SaveIni("MRUD", "Dir1", file.string());
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, "\"" + QString::fromStdString(file.string()) + "\"");
  QAction* item = w.Commands().Item("mnuFileMRU(1)");
  EXPECT_TRUE(item->isVisible());
  EXPECT_EQ(item->text(), QString::fromUtf8("&1 県選手権.qrl"));
  item->trigger();
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("市民大会 - Ryvale"));
  w.close();
}

}  // namespace
