#include "gui/app/main_window.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/competition_file.h"
#include "app/recent_files.h"
#include "app/startup.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/file_open_mark.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/prompter.h"
#include "core/schema.h"
#include "core/update_counters.h"
#include "editing/grid_test_view.h"
#include "explorer/explorer_tree.h"
#include "gui/app/start_dialog.h"
#include "gui/devices/photo_finish_gui.h"
#include "gui/devices/scoreboard_gui.h"
#include "gui/devices/send_simulation_window.h"
#include "gui/exchange/mark5_dialogs.h"
#include "gui/main_window_fixture.h"
#include "gui/maintenance/bulk_time_dialogs.h"
#include "gui/maintenance/maintenance_windows.h"
#include "gui/output/affiliation_dialog.h"
#include "gui/output/certificate_dialogs.h"
#include "gui/output/html_dialog.h"
#include "gui/output/programme_dialog.h"
#include "gui/output/text_dialogs.h"
#include "gui/programme/heat_dialog.h"
#include "gui/ranking/check_dialogs.h"
#include "gui/setup/about_dialog.h"
#include "gui/setup/competition_settings_dialog.h"
#include "gui/setup/competitor_master_dialogs.h"
#include "gui/setup/event_dialog.h"
#include "gui/window_test_support.h"
#include "maintenance/compaction.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "views/individual_entry_grid.h"

namespace {

using namespace main_window_test;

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
  for (const char* name : {"mnuFileNew", "mnuFileOpen", "mnuFileClose", "mnuToolCompress",
                           "mnuToolDBChange", "mnuToolMathClear"}) {
    EXPECT_TRUE(w.Commands().Item(name)->isEnabled()) << name;
  }
  for (const char* name :
       {"mnuSettingProperties", "mnuInsertEvent", "mnuHelpAbout", "mnuHanteiOnline"}) {
    EXPECT_TRUE(w.Commands().Item(name)->isEnabled()) << name;
  }
  // Nothing to undo yet.
  for (const char* name : {"mnuEditUndo", "mnuToolPrint"}) {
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
            QString::number(w.normalGeometry().width() * 15).toStdString());
}

TEST_F(MainWindowTest, StartCloseStartKeepsTheWindowWhereItWas) {
  ryvale::test::ScriptedPrompter prompter;
  std::vector<QRect> placed;
  std::vector<std::string> saved;
  for (int run = 0; run < 3; ++run) {
    Frm0000 w(env_, "");
    WhenModal<Frm0040>([](Frm0040& d) { d.cmdCancel->click(); });
    w.ShowAsPlaced();
    Settle();
    placed.push_back(w.normalGeometry());
    w.close();
    saved.push_back(ryvale::SettingsFile.GetIni("Settings", "MainWidth", "") + "x" +
                    ryvale::SettingsFile.GetIni("Settings", "MainHeight", ""));
  }
  // The offscreen platform frames its windows with 2 pixels on each side.
  EXPECT_EQ(placed[0].size(), QSize(900, 600));
  EXPECT_EQ(placed[1], placed[0]);
  EXPECT_EQ(placed[2], placed[0]);
  EXPECT_EQ(saved[0], "13500x9000");
  EXPECT_EQ(saved[1], saved[0]);
  EXPECT_EQ(saved[2], saved[0]);
}

TEST_F(MainWindowTest, TheFirstExplorerWidthShowsEveryBranchWhole) {
  // No splitter saved yet: the explorer is wide enough for its widest branch at the default font.
  std::ofstream(env_.program_folder / "QUARLE.ini", std::ios::binary)
      << "[Settings]\r\nMainLeft=0\r\nMainTop=0\r\nMainWidth=13500\r\nMainHeight=9000\r\n";
  const fs::path file = MeetWithEvents();
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open(file);
  const QModelIndex condition = w->treExplorer->Model()->index(0, 0);
  ASSERT_EQ(condition.data().toString(), U("グラウンドコンディション"));
  for (int row = 0; row < w->treExplorer->Model()->rowCount(); ++row) {
    const QModelIndex top = w->treExplorer->Model()->index(row, 0);
    const QRect r = w->treExplorer->visualRect(top);
    EXPECT_LE(r.left() + w->treExplorer->sizeHintForIndex(top).width(),
              w->treExplorer->viewport()->width())
        << top.data().toString().toStdString();
  }
  Shot(*w, "Frm0000_first_explorer.png");
  w->close();
  // A splitter the operator has set stays as it is, however narrow.
  std::ofstream(env_.program_folder / "QUARLE.ini", std::ios::binary)
      << "[Settings]\r\nMainLeft=0\r\nMainTop=0\r\nMainWidth=13500\r\nMainHeight=9000\r\n"
         "Splitter=1800\r\n";
  auto again = Open(file);
  EXPECT_EQ(again->SplitterTwips(), 1800);
  again->close();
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

// The Tool menu's heat building opens Frm4010 on the event of the entries view on screen.
TEST_F(MainWindowTest, HeatBuildingOpensOnTheEventOnScreen) {
  const fs::path file = MeetWithEvents();
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString(file.string()));
  ShowExpanded(w);
  ClickNode(w, "C2000015");
  const ryvale::gui::MainCommands& c = w.Commands();
  EXPECT_TRUE(c.Item("mnuToolBanhen")->isEnabled());
  EXPECT_TRUE(c.Button("自動番編")->isEnabled());
  bool shown = false;
  WhenModal<Frm4010>([&](Frm4010& d) {
    shown = true;
    EXPECT_EQ(d.pmlngSelID, 15);
    EXPECT_EQ(d.cboShumoku->currentText(), U("男子 100m"));
    d.cmdCancel->click();
  });
  c.Button("自動番編")->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(w.treExplorer->SelectedKey(), "C2000015");
  w.close();
}

TEST_F(MainWindowTest, TheExplorerShowsTheCompetitionAndMovesBetweenItsViews) {
  const fs::path file = MeetWithEvents();
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString(file.string()));
  const ryvale::gui::MainCommands& c = w.Commands();
  // Before an open: no tree, and the competition's menus are away.
  EXPECT_FALSE(w.treExplorer->Exists("R1"));
  EXPECT_FALSE(c.Item("mnuInsert")->isVisible());
  EXPECT_FALSE(c.Button("チェック")->isEnabled());
  w.ShowAsPlaced();
  Settle();
  ASSERT_TRUE(ryvale::CompetitionDb.IsOpen());
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("県選手権大会 - Ryvale"));

  // The tree of a current file: every branch with its nodes, in display order.
  using Keys = std::vector<std::string>;
  EXPECT_EQ(w.treExplorer->Children("R1"), Keys{"C1000003"});
  EXPECT_EQ(w.treExplorer->Children("R2"), (Keys{"C2000015", "C2000021"}));
  EXPECT_EQ(w.treExplorer->Children("R4"), (Keys{"C4000015", "C4000021"}));
  EXPECT_EQ(w.treExplorer->Children("R5"), Keys{"C5000030"});
  EXPECT_EQ(w.treExplorer->Children("R6").size(), 3u);
  EXPECT_TRUE(w.treExplorer->Exists(ryvale::explorer::kConditionKey));
  EXPECT_EQ(w.treExplorer->Caption("C5000030"), "男子 砲丸投[7.260kg]");
  EXPECT_EQ(w.treExplorer->Model()->rowCount(), 7);

  // The competition's menus, with nothing drawn yet.
  EXPECT_TRUE(c.Item("mnuInsert")->isVisible());
  EXPECT_TRUE(c.Item("mnuEdit")->isVisible());
  EXPECT_TRUE(c.Button("チェック")->isEnabled());
  EXPECT_FALSE(c.Button("戻る")->isEnabled());
  EXPECT_TRUE(w.lblTitle->text().isEmpty());

  w.treExplorer->expandAll();
  Settle();
  ClickNode(w, "C2000015");
  EXPECT_EQ(w.lblTitle->text(), QString::fromUtf8("トラックエントリー : 男子 100m"));
  EXPECT_TRUE(c.Button("エントリ")->isChecked());
  EXPECT_TRUE(c.Button("記録入力")->isEnabled());
  // The print button is wired like its menu item: it follows the view's state.
  for (QAction* print : {c.Button("印刷"), c.Item("mnuToolPrint")}) {
    EXPECT_TRUE(print->actionGroup() == nullptr || print->actionGroup()->isEnabled());
  }
  EXPECT_EQ(c.Button("印刷")->isEnabled(), c.Item("mnuToolPrint")->isEnabled());
  EXPECT_TRUE(c.Item("mnuEditDelEvent")->isVisible());
  EXPECT_FALSE(c.Item("mnuEditDelMst")->isVisible());
  EXPECT_FALSE(c.Button("戻る")->isEnabled());

  ClickNode(w, "C1000003");
  EXPECT_EQ(w.lblTitle->text(), QString::fromUtf8("競技者マスタ : 高校"));
  EXPECT_FALSE(c.Button("エントリ")->isChecked());
  EXPECT_FALSE(c.Button("エントリ")->isEnabled());
  EXPECT_TRUE(c.Item("mnuEditDelMst")->isVisible());
  EXPECT_FALSE(c.Item("mnuEditDelEvent")->isVisible());
  EXPECT_TRUE(c.Button("戻る")->isEnabled());
  EXPECT_FALSE(c.Button("進む")->isEnabled());
  // A view's state switches on commands nobody runs yet: they stay disabled.
  for (const char* name : {"mnuEditUndo", "mnuToolPrint"}) {
    EXPECT_FALSE(c.Item(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(c.Button("削除")->isEnabled());
  // The master's own commands work.
  for (const char* name : {"mnuSettingPrpCmpt", "mnuInsertEvent", "mnuSettingOrderCmpt",
                           "mnuEditDelRow", "mnuEditDelMst"}) {
    EXPECT_TRUE(c.Item(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(c.Button("設定")->isEnabled());

  // Back and forward by the toolbar and the menu.
  c.Button("戻る")->trigger();
  Settle();
  EXPECT_EQ(w.lblTitle->text(), QString::fromUtf8("トラックエントリー : 男子 100m"));
  EXPECT_EQ(w.treExplorer->SelectedKey(), "C2000015");
  EXPECT_FALSE(c.Button("戻る")->isEnabled());
  EXPECT_TRUE(c.Item("mnuViewForward")->isEnabled());
  c.Item("mnuViewForward")->trigger();
  Settle();
  EXPECT_EQ(w.lblTitle->text(), QString::fromUtf8("競技者マスタ : 高校"));
  EXPECT_EQ(w.treExplorer->SelectedKey(), "C1000003");
  EXPECT_FALSE(c.Button("進む")->isEnabled());

  // From the entries of an event to its results by the toolbar.
  c.Button("戻る")->trigger();
  c.Button("記録入力")->trigger();
  Settle();
  EXPECT_EQ(w.lblTitle->text(), QString::fromUtf8("トラック記録 : 男子 100m"));
  EXPECT_EQ(w.treExplorer->SelectedKey(), "C4000015");
  EXPECT_TRUE(c.Button("記録入力")->isChecked());
  EXPECT_FALSE(c.Button("進む")->isEnabled());

  // The ground conditions are titled by their own caption; an empty log first offers the bulk rows.
  bool bulk_offered = false;
  WhenModal<Frm4050>([&bulk_offered](Frm4050& dialog) {
    bulk_offered = true;
    dialog.reject();
  });
  ClickNode(w, ryvale::explorer::kConditionKey);
  EXPECT_TRUE(bulk_offered);
  EXPECT_EQ(w.lblTitle->text(), QString::fromUtf8("グラウンドコンディション"));

  ClickNode(w, "C5000030");
  EXPECT_EQ(w.lblTitle->text(), QString::fromUtf8("フィールド･混成 : 男子 砲丸投[7.260kg]"));
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(prompter.error_boxes.empty());

  QImage img = w.grab().toImage();
  ASSERT_FALSE(img.isNull());
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    img.save(QString(keep) + "/Frm0000_explorer.png");
  }
  // The selected node is highlighted where the tree draws it.
  const QRect node = w.treExplorer->NodeRect("C5000030")
                         .translated(w.treExplorer->viewport()->mapTo(&w, QPoint(0, 0)));
  // The style shades the highlight a little; near its colour counts.
  const QColor highlight = w.treExplorer->palette().color(QPalette::Highlight);
  auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           60;
  };
  int lit = 0;
  for (int x = node.left() + 20; x < node.right(); ++x) {
    if (near(img.pixelColor(x, node.top() + 2), highlight)) ++lit;
  }
  EXPECT_GT(lit, node.width() / 2);
  // Long captions are not cut short: the tree scrolls sideways instead.
  {
    const QModelIndex top = w.treExplorer->Model()->index(0, 0);
    QStyleOptionViewItem option;
    option.initFrom(w.treExplorer);
    option.font = w.treExplorer->font();
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = w.treExplorer->iconSize();
    const int needed = w.treExplorer->itemDelegate()->sizeHint(option, top).width();
    const QRect shown = w.treExplorer->NodeRect(ryvale::explorer::kConditionKey);
    EXPECT_GE(shown.width(), needed);
  }

  // The explorer bar hides the tree and gives its room to the view.
  const int title_left = w.lblTitle->x();
  c.Item("mnuViewExplBar")->trigger();
  Settle();
  EXPECT_FALSE(w.treExplorer->isVisible());
  EXPECT_LT(w.lblTitle->x(), title_left);
  w.close();
}

// The explorer's keys move in the explorer: Home lands on the ground conditions, whose empty log
// is drawn without the bulk dialog (a dialog opened there took the arrow keys that followed, and
// changed its dates), Down and Up go on through the tree, and Enter on the node opens the dialog.
TEST_F(MainWindowTest, TheExplorersKeysStayInTheTreeAndEnterOpensTheBulkConditions) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(MeetWithEvents());
  int offered = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&offered] {
    if (auto* d = qobject_cast<Frm4050*>(QApplication::activeModalWidget())) {
      ++offered;
      d->reject();
    }
  });
  watch.start(10);
  ClickNode(*w, "C2000015");
  ASSERT_EQ(w->lblTitle->text(), U("トラックエントリー : 男子 100m"));
  w->treExplorer->setFocus();
  const auto press = [&](int key) {
    ryvale::test::SendKey(QApplication::focusWidget(), key);
    Settle();
  };
  press(Qt::Key_Home);
  EXPECT_EQ(w->treExplorer->SelectedKey(), ryvale::explorer::kConditionKey);
  EXPECT_EQ(w->lblTitle->text(), U("グラウンドコンディション"));
  EXPECT_EQ(offered, 0);
  EXPECT_EQ(QApplication::focusWidget(), w->treExplorer);
  press(Qt::Key_Down);
  EXPECT_NE(w->treExplorer->SelectedKey(), ryvale::explorer::kConditionKey);
  press(Qt::Key_Up);
  EXPECT_EQ(w->treExplorer->SelectedKey(), ryvale::explorer::kConditionKey);
  EXPECT_EQ(offered, 0);
  press(Qt::Key_Return);
  EXPECT_EQ(offered, 1);
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  w->close();
}

TEST_F(MainWindowTest, OpeningAnotherCompetitionStartsWithAnEmptyHistory) {
  const fs::path first = MeetWithEvents();
  const fs::path second = dir_.path() / "meets" / "市民大会.qrl";
  fs::copy_file(env_.program_folder / "Shell.qrl", second);
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString(first.string()));
  ShowExpanded(w);
  ClickNode(w, "C2000015");
  ClickNode(w, "C2000021");
  ASSERT_TRUE(w.Commands().Button("戻る")->isEnabled());

  ASSERT_TRUE(w.Logic().FileOpen(second.string()));
  Settle();
  EXPECT_FALSE(w.Commands().Button("戻る")->isEnabled());
  EXPECT_FALSE(w.Commands().Item("mnuViewBack")->isEnabled());
  EXPECT_TRUE(w.lblTitle->text().isEmpty());
  EXPECT_EQ(w.Nav().CurrentNodeKey(), "");
  EXPECT_TRUE(w.treExplorer->Children("R2").empty());
  EXPECT_FALSE(w.treExplorer->Exists("C2000015"));

  // Back to the first one: its nodes are there again, but the views seen before are not.
  ASSERT_TRUE(w.Logic().FileOpen(first.string()));
  Settle();
  ASSERT_TRUE(w.treExplorer->Exists("C2000015"));
  EXPECT_TRUE(w.lblTitle->text().isEmpty());
  EXPECT_EQ(w.Nav().CurrentNodeKey(), "");
  // The node shown before the reopen is drawn again by its click, as the first of the history.
  w.treExplorer->expandAll();
  Settle();
  ClickNode(w, "C2000021");
  EXPECT_EQ(w.lblTitle->text(), QString::fromUtf8("トラックエントリー : 女子 4x100mR"));
  EXPECT_FALSE(w.Commands().Button("戻る")->isEnabled());
  EXPECT_TRUE(prompter.error_boxes.empty());
  w.close();
}

// Everything the operator sees of the window's commands and of the competition on screen.
struct WindowLook {
  std::map<std::string, std::tuple<bool, bool, bool, QString>> actions;
  QString caption;
  QString title;
  std::vector<std::string> events;
  std::string current_node;
  bool back = false;
  bool operator==(const WindowLook&) const = default;
};

WindowLook LookOf(Frm0000& w) {
  WindowLook look;
  auto add = [&](const std::string& name, QAction* a) {
    look.actions[name] = {a->isEnabled(), a->isVisible(), a->isChecked(), a->text()};
  };
  for (const auto& [name, a] : w.Commands().menu_items) add(name, a);
  for (const auto& [key, a] : w.Commands().buttons) add("button " + key, a);
  look.caption = w.windowTitle();
  look.title = w.lblTitle->text();
  look.events = w.treExplorer->Children("R2");
  look.current_node = w.Nav().CurrentNodeKey();
  look.back = w.Commands().Button("戻る")->isEnabled();
  return look;
}

TEST_F(MainWindowTest, OpeningAnotherCompetitionDisconnectsThePhotoFinishReceiver) {
  const fs::path first = Competition("県選手権大会");
  const fs::path second = dir_.path() / "meets" / "市民大会.qrl";
  fs::copy_file(env_.program_folder / "Shell.qrl", second);
  int master = -1, slave = -1;
  char port[128] = {};
  ASSERT_EQ(openpty(&master, &slave, port, nullptr, nullptr), 0);
  std::ofstream(env_.program_folder / "QUARLE.ini", std::ios::binary | std::ios::app)
      << "[SlitVideo]\r\nComPort=" << port << "\r\nSlitVideo=8\r\n";
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open(first);
  // The port of the settings file, read at start-up.
  EXPECT_EQ(w->PhotoFinish().receiver().CommPort(), port);
  w->Commands().Item("mnuHanteiOnline")->trigger();
  Settle();
  ASSERT_TRUE(w->PhotoFinish().Connected());
  ASSERT_TRUE(w->PhotoFinish().receiver().PortOpen());
  ASSERT_TRUE(w->Commands().Item("mnuHanteiOffline")->isEnabled());

  ASSERT_TRUE(w->Logic().FileOpen(second.string()));
  Settle();
  EXPECT_FALSE(w->PhotoFinish().Connected());
  EXPECT_FALSE(w->PhotoFinish().receiver().Enabled());
  EXPECT_TRUE(w->fraSlitVideo->isHidden());
  EXPECT_TRUE(w->Commands().Item("mnuHanteiOnline")->isEnabled());
  EXPECT_FALSE(w->Commands().Item("mnuHanteiOffline")->isEnabled());
  EXPECT_TRUE(w->Commands().Item("mnuHanteiSetting")->isEnabled());
  EXPECT_TRUE(prompter.messages.empty());
  close(slave);
  close(master);
}

// Another user has the competition open (their program's mark and their own connection): the
// compaction, and the archive that compacts before it packs, are refused and nothing the operator
// had changes, the receiver still listening; no archive is written.
TEST_F(MainWindowTest, ARefusedCompactionLeavesTheScreenAndThePhotoFinishLineAsTheyWere) {
  const fs::path file = MeetWithEvents();
  const fs::path archives = dir_.path() / "archives";
  fs::create_directories(archives);
  Mod0000::SetFolderBrowser(
      [&](const fs::path&, const std::string&) { return std::optional<fs::path>(archives); });
  int master = -1, slave = -1;
  char port[128] = {};
  ASSERT_EQ(openpty(&master, &slave, port, nullptr, nullptr), 0);
  std::ofstream(env_.program_folder / "QUARLE.ini", std::ios::binary | std::ios::app)
      << "[SlitVideo]\r\nComPort=" << port << "\r\nSlitVideo=8\r\n";
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString(file.string()));
  ShowExpanded(w);
  w.Commands().Item("mnuHanteiOnline")->trigger();
  Settle();
  ASSERT_TRUE(w.PhotoFinish().Connected());
  ClickNode(w, "C2000015");
  ClickNode(w, "C1000003");
  // One branch folded by the operator, the others open.
  w.treExplorer->SetExpanded("R2", false);
  Settle();
  auto expansion = [&w] {
    std::map<std::string, bool> open;
    std::vector<std::string> keys;
    for (int digit = 0; digit <= 9; ++digit) {
      const std::string group = "R" + std::to_string(digit);
      if (w.treExplorer->Exists(group)) keys.push_back(group);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
      open[keys[i]] = w.treExplorer->Expanded(keys[i]);
      for (const std::string& child : w.treExplorer->Children(keys[i])) keys.push_back(child);
    }
    return open;
  };
  const WindowLook before = LookOf(w);
  const std::map<std::string, bool> expanded_before = expansion();
  ASSERT_TRUE(before.back);
  ASSERT_FALSE(expanded_before.at("R2"));

  // Tool > データベースの最適化, and 特別処理 > 保守用 > 最適化＆フォルダごといただき.
  for (const char* command : {"mnuToolCompress", "mnuSpetialGetData"}) {
    SCOPED_TRACE(command);
    prompter.messages.clear();
    {
      ryvale::FileOpenMark other_mark;
      other_mark.AcquireShared(file, 0);
      ryvale::Database other(file);
      ASSERT_EQ(other.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]"), 4);
      w.Commands().Item(command)->trigger();
      Settle();
    }
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, ryvale::maintenance::kMsgCompressInUse);
    EXPECT_TRUE(LookOf(w) == before);
    EXPECT_EQ(expansion(), expanded_before);
    EXPECT_TRUE(w.PhotoFinish().Connected());
    EXPECT_TRUE(w.PhotoFinish().receiver().PortOpen());
    EXPECT_TRUE(w.Commands().Item("mnuHanteiOffline")->isEnabled());
    EXPECT_TRUE(fs::is_empty(archives));
  }
  Mod0000::SetFolderBrowser({});
  // The history still leads back to the view before.
  w.Commands().Button("戻る")->trigger();
  Settle();
  EXPECT_EQ(w.Nav().CurrentNodeKey(), "C2000015");
  EXPECT_TRUE(prompter.error_boxes.empty());
  w.close();
  close(slave);
  close(master);
}

TEST_F(MainWindowTest, ARefusedOpenLeavesTheOpenCompetitionAsItWas) {
  const fs::path file = MeetWithEvents();
  const fs::path notes = dir_.path() / "メモ.qrl";
  std::ofstream(notes, std::ios::binary) << "<b>not a competition</b>\r\n";
  const fs::path jet = dir_.path() / "old.mdb";
  std::ofstream(jet, std::ios::binary)
      << std::string("\0\x01\0\0", 4) + "Standard Jet DB" + std::string(100, '\0');
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString(file.string()));
  ShowExpanded(w);
  ClickNode(w, "C2000015");
  ClickNode(w, "C1000003");
  const WindowLook before = LookOf(w);
  ASSERT_TRUE(before.actions.count("mnuInsert"));
  ASSERT_TRUE(std::get<1>(before.actions.at("mnuInsert")));

  for (const fs::path& refused : {notes, jet, dir_.path() / "gone.qrl"}) {
    SCOPED_TRACE(refused.filename().string());
    prompter.messages.clear();
    EXPECT_FALSE(w.Logic().FileOpen(refused.string()));
    Settle();
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(LookOf(w) == before);
    EXPECT_EQ(ryvale::CompetitionDbPath, file);
  }
  // The view on screen still edits the competition it shows.
  ClickNode(w, "C2000021");
  EXPECT_EQ(w.lblTitle->text(), QString::fromUtf8("トラックエントリー : 女子 4x100mR"));
  EXPECT_TRUE(w.Commands().Button("戻る")->isEnabled());
  EXPECT_TRUE(prompter.error_boxes.empty());
  w.close();
}

TEST_F(MainWindowTest, ANewCompetitionThatCannotBeMadeLeavesNoCompetitionOnScreen) {
  const fs::path file = MeetWithEvents();
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString(file.string()));
  ShowExpanded(w);
  ClickNode(w, "C2000015");
  fs::remove(env_.program_folder / "Shell.qrl");
  WhenModal<QFileDialog>([&](QFileDialog& d) {
    auto* name = d.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString((dir_.path() / "new.qrl").string()));
    static_cast<QDialog&>(d).accept();
  });
  w.Commands().Item("mnuFileNew")->trigger();
  Settle();
  ASSERT_EQ(prompter.messages.size(), 1u);  // the template is missing
  EXPECT_FALSE(ryvale::CompetitionDb.IsOpen());
  EXPECT_EQ(w.windowTitle(), "Ryvale");
  EXPECT_TRUE(w.lblTitle->text().isEmpty());
  EXPECT_FALSE(w.treExplorer->Exists("R2"));
  EXPECT_FALSE(w.Commands().Item("mnuInsert")->isVisible());
  EXPECT_FALSE(w.Commands().Button("戻る")->isEnabled());
  EXPECT_FALSE(w.Commands().Item("mnuToolCompress")->isEnabled());
  w.close();
}

TEST_F(MainWindowTest, NamesHoldingMarkupShowLiterally) {
  const fs::path file = Competition("<b>県選手権</b>");
  {
    ryvale::Database db(file);
    db.Execute("INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (?, ?, ?)",
               3, "<img src=x>", 1);
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(file);
  ClickNode(*w, "C1000003");
  EXPECT_EQ(w->lblTitle->text(), U("競技者マスタ : <img src=x>"));
  EXPECT_EQ(w->windowTitle(), U("<b>県選手権</b> - Ryvale"));
  for (QLabel* label : w->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
  }
  w->close();
}

}  // namespace
