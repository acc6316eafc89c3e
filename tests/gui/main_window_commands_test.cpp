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
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/competition_file.h"
#include "app/race_completion.h"
#include "app/recent_files.h"
#include "app/startup.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/prompter.h"
#include "core/schema.h"
#include "core/update_counters.h"
#include "editing/grid_test_view.h"
#include "explorer/explorer_tree.h"
#include "gui/app/main_window.h"
#include "gui/app/start_dialog.h"
#include "gui/devices/photo_finish_gui.h"
#include "gui/devices/scoreboard_gui.h"
#include "gui/devices/send_simulation_window.h"
#include "gui/exchange/mark5_dialogs.h"
#include "gui/key_queue.h"
#include "gui/main_window_fixture.h"
#include "gui/maintenance/bulk_time_dialogs.h"
#include "gui/maintenance/maintenance_windows.h"
#include "gui/output/affiliation_dialog.h"
#include "gui/output/certificate_dialogs.h"
#include "gui/output/html_dialog.h"
#include "gui/output/print_dialog.h"
#include "gui/output/programme_dialog.h"
#include "gui/output/text_dialogs.h"
#include "gui/programme/heat_dialog.h"
#include "gui/ranking/check_dialogs.h"
#include "gui/setup/about_dialog.h"
#include "gui/setup/competition_settings_dialog.h"
#include "gui/setup/competitor_master_dialogs.h"
#include "gui/setup/event_dialog.h"
#include "gui/window_test_support.h"
#include "office/office_service.h"
#include "output/print_commands.h"
#include "support/build_paths.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "views/individual_entry_grid.h"
#include "views/time_table_view.h"

namespace {

using namespace main_window_test;

TEST_F(MainWindowTest, TheDataCheckCommandShowsItsBoxOverTheWindow) {
  const fs::path file = Competition("県選手権大会");
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString(file.string()));
  w.ShowAsPlaced();
  Settle();
  ASSERT_TRUE(ryvale::CompetitionDb.IsOpen());

  struct Shown {
    QWidget* owner = nullptr;
    QString text;
  };
  // Both the menu item and its toolbar button run the check of the open competition.
  for (QAction* command :
       {w.Commands().Item("mnuShinseiDataChk"), w.Commands().Button("チェック")}) {
    std::optional<Shown> shown;
    // Once the box is up: it takes the keys typed ahead of it first.
    ryvale::test::WhenModal<Frm4070>([&](Frm4070& box) {
      shown = Shown{box.parentWidget(), box.txtMsg->toPlainText()};
      box.OKButton->click();
    });
    command->trigger();
    ASSERT_TRUE(shown) << command->objectName().toStdString();
    EXPECT_EQ(shown->owner, &w);
    // A competition with only its name lacks the properties the federation data needs.
    EXPECT_TRUE(shown->text.contains(QString::fromUtf8("●00"))) << shown->text.toStdString();
  }
  w.close();
}

TEST_F(MainWindowTest, NewCompetitionAsksForItsSettingsAndTakesTheirName) {
  const fs::path file = Competition("県選手権大会");
  const fs::path fresh = dir_.path() / "meets" / "新人戦.qrl";
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open(file);
  ASSERT_EQ(w->windowTitle(), U("県選手権大会 - Ryvale"));

  bool asked_name = false;
  WhenModal<QFileDialog>([&](QFileDialog& d) {
    // Typed into the name box, as the operator does.
    auto* name = d.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(fresh.string()));
    static_cast<QDialog&>(d).accept();  // as its Save button does
  });
  WhenModal<Frm0020>([&](Frm0020& d) {
    asked_name = true;
    EXPECT_EQ(d.parentWidget(), w.get());
    EXPECT_TRUE(d.txtProperty[0]->text().isEmpty()) << "a new competition has no name yet";
    d.txtProperty[0]->setText(U("第30回新人戦"));
    d.cmdOK->click();
  });
  w->Commands().Item("mnuFileNew")->trigger();
  Settle();
  EXPECT_TRUE(asked_name);
  EXPECT_EQ(ryvale::CompetitionDbPath, fresh);
  EXPECT_EQ(w->windowTitle(), U("第30回新人戦 - Ryvale"));
  EXPECT_EQ(ryvale::CompetitionDb.QueryText(
                "SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", "競技会名"),
            "第30回新人戦");
  EXPECT_TRUE(w->Commands().Item("mnuDenko")->isVisible());
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

TEST_F(MainWindowTest, CompetitionSettingsRenameTheCaptionAndShowTheScoreboardMenu) {
  const fs::path file = Competition("県選手権大会");
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open(file);
  QAction* settings = w->Commands().Item("mnuSettingProperties");
  ASSERT_TRUE(settings->isEnabled());

  WhenModal<Frm0020>([](Frm0020& d) {
    EXPECT_EQ(d.txtProperty[0]->text(), U("県選手権大会"));
    d.txtProperty[0]->setText(U("第51回県陸上競技選手権大会"));
    d.cmdOK->click();
  });
  settings->trigger();
  EXPECT_EQ(w->windowTitle(), U("第51回県陸上競技選手権大会 - Ryvale"));

  // Cancel stores nothing, yet the scoreboard menu comes back all the same.
  w->Commands().Item("mnuDenko")->setVisible(false);
  WhenModal<Frm0020>([](Frm0020& d) {
    d.txtProperty[0]->setText(U("別の名前"));
    d.cmdCancel->click();
  });
  settings->trigger();
  EXPECT_EQ(w->windowTitle(), U("第51回県陸上競技選手権大会 - Ryvale"));
  EXPECT_TRUE(w->Commands().Item("mnuDenko")->isVisible());
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

TEST_F(MainWindowTest, ANewFieldEventIsSelectedInTheTreeAndItsSettingsOpenFromTheToolbar) {
  const fs::path file = MeetWithEvents();
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open(file);
  const ryvale::gui::MainCommands& c = w->Commands();
  ASSERT_TRUE(c.Item("mnuInsertEvent")->isEnabled());

  WhenModal<Frm2010>([&](Frm2010& d) {
    EXPECT_EQ(d.parentWidget(), w.get());
    d.cboBumon->lineEdit()->setText(U("一般女子"));
    const int jump = d.cboShumoku->findText(U("走幅跳"));
    ASSERT_GE(jump, 0);
    d.cboShumoku->setCurrentIndex(jump);
    emit d.cboShumoku->activated(jump);
    EXPECT_TRUE(d.optTorF[2]->isChecked()) << "the preset makes it a field event";
    d.cmdOK->click();
  });
  c.Item("mnuInsertEvent")->trigger();
  Settle();
  EXPECT_TRUE(prompter.messages.empty());
  const std::optional<std::string> id = ryvale::CompetitionDb.QueryText(
      "SELECT [ID] FROM [マスタ_実施競技] WHERE [部門名] = ? AND [種目名] = ?", "一般女子",
      "走幅跳");
  ASSERT_TRUE(id);
  const std::string key = ryvale::explorer::ViewKey(5, std::stoll(*id));
  EXPECT_EQ(w->treExplorer->SelectedKey(), key);
  EXPECT_EQ(w->Nav().CurrentNodeKey(), key);
  EXPECT_EQ(w->Editor().view.CurrentNodeKey, key) << "the grids edit the view on screen";
  EXPECT_EQ(w->lblTitle->text(), U("フィールド･混成 : 一般女子 走幅跳"));
  EXPECT_EQ(w->treExplorer->Children("R5"), (std::vector<std::string>{"C5000030", key}));

  // The toolbar's settings button edits the event on screen.
  ASSERT_TRUE(c.Button("設定")->isEnabled());
  QString shown;
  WhenModal<Frm2010>([&](Frm2010& d) {
    shown = d.cboBumon->currentText() + " " + d.cboShumoku->currentText();
    d.cmdCancel->click();
  });
  c.Button("設定")->trigger();
  EXPECT_EQ(shown, U("一般女子 走幅跳"));
  EXPECT_EQ(w->treExplorer->SelectedKey(), key);

  // Track results are typed into by a click as well; the field view by the keyboard only.
  EXPECT_FALSE(w->vsgGrid0->editTriggers() & QAbstractItemView::DoubleClicked);
  w->treExplorer->expandAll();
  Settle();
  ClickNode(*w, "C4000015");
  EXPECT_TRUE(w->vsgGrid0->editTriggers() & QAbstractItemView::DoubleClicked);
  EXPECT_EQ(w->Editor().view.CurrentNodeKey, "C4000015");
  ClickNode(*w, key.c_str());
  EXPECT_FALSE(w->vsgGrid0->editTriggers() & QAbstractItemView::DoubleClicked);

  Shot(*w, "Frm0000_new_event.png");
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

TEST_F(MainWindowTest, ANewCompetitorMasterIsSelectedAndItsSettingsOpenFromTheMenu) {
  const fs::path file = MeetWithEvents();
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open(file);
  const ryvale::gui::MainCommands& c = w->Commands();

  WhenModal<Frm1020>([&](Frm1020& d) {
    EXPECT_EQ(d.parentWidget(), w.get());
    d.txtCmptName->setText(U(" 中学 "));
    d.cmdOK->click();
  });
  c.Item("mnuInsertCmpt")->trigger();
  Settle();
  const std::optional<std::string> id = ryvale::CompetitionDb.QueryText(
      "SELECT [ID] FROM [マスタ_競技者M名称] WHERE [マスタ名称] = ?", "中学");
  ASSERT_TRUE(id);
  const std::string key = ryvale::explorer::ViewKey(1, std::stoll(*id));
  EXPECT_EQ(w->treExplorer->SelectedKey(), key);
  EXPECT_EQ(w->treExplorer->Caption(key), "中学");
  EXPECT_EQ(w->Nav().CurrentNodeKey(), key);
  EXPECT_EQ(w->lblTitle->text(), U("競技者マスタ : 中学"));

  // The Setting menu's item edits the master on screen; so does the tree's pop-up item.
  for (QAction* command : {c.Item("mnuSettingPrpCmpt"), c.Item("mnuPup2PrpCpt")}) {
    ASSERT_TRUE(command->isEnabled()) << command->objectName().toStdString();
    QString shown;
    WhenModal<Frm1020>([&](Frm1020& d) {
      shown = d.txtCmptName->text();
      d.cmdCancel->click();
    });
    command->trigger();
    EXPECT_EQ(shown, U("中学")) << command->objectName().toStdString();
  }

  // A rename there renames the node and the title of the view on screen.
  WhenModal<Frm1020>([&](Frm1020& d) {
    d.txtCmptName->setText(U("中学校"));
    d.cmdOK->click();
  });
  c.Item("mnuSettingPrpCmpt")->trigger();
  Settle();
  EXPECT_EQ(w->treExplorer->Caption(key), "中学校");
  EXPECT_EQ(w->lblTitle->text(), U("競技者マスタ : 中学校"));

  Shot(*w, "Frm0000_new_master.png");
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

TEST_F(MainWindowTest, TheAboutBoxOpensFromTheHelpMenuAndItsIconRevealsTheHiddenItems) {
  const fs::path file = Competition("県選手権大会");
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open(file);
  QAction* hidden = w->Commands().Item("mnuSpecialRanking");
  ASSERT_FALSE(hidden->isVisible());

  bool shown = false;
  WhenModal<Frm0010>([&](Frm0010& box) {
    shown = true;
    EXPECT_EQ(box.parentWidget(), w.get());
    EXPECT_EQ(box.lblVersion->text(), U("バージョン 2025.2.0"));
    const QPoint centre = box.picIcon->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(
          type, QPointF(centre), QPointF(box.picIcon->mapToGlobal(centre)), Qt::LeftButton,
          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(box.picIcon, &e);
    }
    box.cmdOK->click();
  });
  w->Commands().Item("mnuHelpAbout")->trigger();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(hidden->isVisible());
  w->close();
}

TEST_F(MainWindowTest, TheEditMenuAndThePopUpFollowTheGridEditor) {
  const fs::path file =
      MeetWithEvents({"INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属])"
                      " VALUES (3, 101, '山田太郎', '東高'), (3, 102, '鈴木花子', '西高')"});
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open(file);
  const ryvale::gui::MainCommands& c = w->Commands();
  // A competitor list stands in for the view that will draw masters.
  ryvale::test::CompetitorTestView list(w->Editor(), Mod0130::ProgramLock(), 3);
  ryvale::explorer::ViewDrawer drawer;
  drawer.draw = [&](const ryvale::explorer::DrawRequest&) {
    w->Nav().MenuSetView(1);
    list.Draw();
  };
  w->Nav().views().Register(1, drawer);
  w->treExplorer->expandAll();
  Settle();
  ClickNode(*w, "C1000003");
  ASSERT_EQ(w->vsgGrid0->model()->rowCount(), 3);  // two competitors and the spare row

  using ryvale::test::test_col::kBib;
  using ryvale::test::test_col::kName;
  w->vsgGrid0->setFocus();
  Settle();
  ASSERT_EQ(QApplication::focusWidget(), w->vsgGrid0);
  QGuiApplication::clipboard()->clear();
  for (const char* name : {"mnuEditCut", "mnuEditCopy"}) {
    EXPECT_TRUE(c.Item(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(c.Button("コピー")->isEnabled());
  EXPECT_FALSE(c.Item("mnuEditUndo")->isEnabled());
  EXPECT_FALSE(c.Button("元に戻す")->isEnabled());

  // Paste from the Edit menu writes through the view's saver and can be undone.
  QGuiApplication::clipboard()->setText("301\t伊藤\r\n");
  emit c.menus.at("mnuEdit")->aboutToShow();
  EXPECT_TRUE(c.Item("mnuEditPaste")->isEnabled());
  EXPECT_TRUE(c.Item("mnuEditDelRow")->isVisible());
  EXPECT_TRUE(c.Item("mnuEditDelRow")->isEnabled()) << "the competitor master deletes rows";
  w->vsgGrid0->setCurrentIndex(w->vsgGrid0->IndexOf(5, kBib));
  c.Item("mnuEditPaste")->trigger();
  EXPECT_EQ(w->Editor().vsgGrid(0).TextMatrix(5, kName), "伊藤");
  EXPECT_EQ(ryvale::CompetitionDb.QueryText(
                "SELECT [競技者名] FROM [マスタ_競技者詳細] WHERE [ナンバー] = ?", 301),
            "伊藤");
  EXPECT_TRUE(c.Item("mnuEditUndo")->isEnabled());
  EXPECT_TRUE(c.Button("元に戻す")->isEnabled());
  c.Button("元に戻す")->trigger();
  EXPECT_EQ(w->Editor().vsgGrid(0).TextMatrix(5, kName), "山田太郎");
  EXPECT_EQ(ryvale::CompetitionDb.QueryText(
                "SELECT [ナンバー] FROM [マスタ_競技者詳細] WHERE [競技者名] = ?", "山田太郎"),
            "101");
  EXPECT_FALSE(c.Item("mnuEditUndo")->isEnabled());

  // The grid pop-up: its items repeat the Edit menu's commands.
  emit c.menus.at("mnuPup1")->aboutToShow();
  EXPECT_TRUE(c.Item("mnuPup1Paste")->isEnabled());
  EXPECT_TRUE(c.Item("mnuPup1Copy")->isEnabled());
  EXPECT_TRUE(c.Item("mnuPup1DelCpt")->isEnabled());
  w->vsgGrid0->setCurrentIndex(w->vsgGrid0->IndexOf(6, kName));
  c.Item("mnuPup1Copy")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), U("鈴木花子\r"));

  // The tree takes the clipboard commands away.
  w->treExplorer->setFocus();
  Settle();
  for (const char* name : {"mnuEditCut", "mnuEditCopy", "mnuEditPaste"}) {
    EXPECT_FALSE(c.Item(name)->isEnabled()) << name;
  }
  EXPECT_FALSE(c.Button("貼り付け")->isEnabled());

  Shot(*w, "Frm0000_grid.png");
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

// Saved settings draw a time table on screen again: a moved first day moves the round dates.
TEST_F(MainWindowTest, TheTimeTableShownFollowsAMovedFirstDay) {
  const fs::path file = MeetWithEvents(
      {"UPDATE [マスタ_実施競技] SET [組数0] = 2, [レーン数0] = 8, [日付0] = '05/01'"
       " WHERE [ID] = 15",
       "DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] IN ('期日1', '期日2')",
       "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('期日1', '2010/05/01')",
       "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('期日2', '2010/05/09')"});
  ryvale::test::ScriptedPrompter prompter;
  prompter.message_answers = {ryvale::MsgAnswer::kYes};
  Frm0000 w(env_, QString::fromStdString(file.string()));
  ShowExpanded(w);
  ClickNode(w, "C6000001");
  const ryvale::editing::GridModel& g = w.Editor().vsgGrid(0);
  auto date_of_event = [&](const char* event) -> std::string {
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
      if (g.TextMatrix(r, ryvale::views::timetable_col::kEvent) == event) {
        return g.TextMatrix(r, ryvale::views::timetable_col::kDate);
      }
    }
    return "(no row)";
  };
  ASSERT_EQ(date_of_event("100m"), "05/01");

  WhenModal<Frm0020>([](Frm0020& d) {
    d.txtProperty[13]->setText(U("2010/05/08"));
    d.cmdOK->click();
  });
  w.Commands().Item("mnuSettingProperties")->trigger();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(
      ryvale::CompetitionDb.QueryText("SELECT [日付0] FROM [マスタ_実施競技] WHERE [ID] = 15"),
      "05/08");
  EXPECT_EQ(date_of_event("100m"), "05/08");
  EXPECT_EQ(w.Nav().CurrentNodeKey(), "C6000001");
  EXPECT_TRUE(prompter.error_boxes.empty());
  w.close();
}

TEST_F(MainWindowTest, TheToolMenusBulkCallTimesActOnTheTimeTableShown) {
  const fs::path file = MeetWithEvents(
      {"UPDATE [マスタ_実施競技] SET [組数0] = 2, [レーン数0] = 8, [開始時刻0] = '0:10'"
       " WHERE [ID] = 15"});
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString(file.string()));
  ShowExpanded(w);
  QAction* shoshu = BuiltCommandOn(w, "mnuToolShoshu", "C6000001");
  ASSERT_TRUE(shoshu->isEnabled());
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<Frm4030*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->cmdOK->click();
  });
  shoshu->trigger();
  EXPECT_EQ(
      ryvale::CompetitionDb.QueryText("SELECT [招集時刻0] FROM [マスタ_実施競技] WHERE [ID] = 15"),
      "23:40");
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, "処理が終了しました");
  w.close();
}

// The bulk clear of the maintenance windows draws the view on screen again, as an import does:
// it shows what is stored, and the operator's next edit there is saved instead of being refused
// as another user's change.
TEST_F(MainWindowTest, TheViewOnScreenFollowsTheBulkClear) {
  const fs::path file = MeetWithOneHeat(
      "UPDATE [マスタ_エントリー] SET [競技者名] = '山田', [マスタ外] = 1"
      " WHERE [種目ID] = 15 AND [レーン] = 3");
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(file);
  ClickNode(*w, "C2000015");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  using ryvale::views::entry_col::kName;
  const auto shows = [&](const std::string& name) {
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
      if (g.TextMatrix(r, kName) == name) return r;
    }
    return -1;
  };
  const int row = shows("山田");
  ASSERT_GE(row, 0);

  ryvale::test::WhenModal<ryvale::gui::Frm4020>([](ryvale::gui::Frm4020& d) {
    d.chkEntry->setChecked(true);
    d.SelectedEvents = {15, 0};
    d.cmdOK->click();
    d.reject();
  });
  w->Commands().Item("mnuToolMathClear")->trigger();
  Settle();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(ryvale::CompetitionDb.QueryInt(
                "SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [競技者名] IS NOT NULL"),
            0);
  EXPECT_EQ(shows("山田"), -1) << "drawn again from what is stored";
  EXPECT_EQ(w->treExplorer->SelectedKey(), "C2000015");

  g.Select(row, kName, row, kName);
  w->Editor().EditBlock[0] = {row, kName, row, kName};
  EXPECT_TRUE(w->Editor().CommitEdit(0, row, kName, "佐藤"));
  EXPECT_EQ(prompter.messages.size(), 1u) << "not refused";
  EXPECT_EQ(ryvale::CompetitionDb.QueryInt(
                "SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [競技者名] = '佐藤'"),
            1);
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

TEST_F(MainWindowTest, F12OpensTheScoreboardOutputPresetFromTheViewShown) {
  const fs::path file = MeetWithEvents(
      {"UPDATE [マスタ_実施競技] SET [組数0] = 0, [レーン数0] = 0, [組数1] = 0,"
       " [レーン数1] = 0, [組数2] = 0, [レーン数2] = 0",
       "UPDATE [マスタ_実施競技] SET [組数0] = 2, [レーン数0] = 8, [ラウンド呼称0] = '予選'"
       " WHERE [ID] = 15"});
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString(file.string()));
  ShowExpanded(w);
  QAction* denko = BuiltCommandOn(w, "mnuDenkoDenko", "C2000015");
  ASSERT_TRUE(denko->isEnabled());
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<ryvale::gui::Frm7020*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_TRUE(dialog->optSelect1->isChecked());
    EXPECT_EQ(dialog->cboShumoku->currentData().toInt(), 150);
    EXPECT_EQ(dialog->cboKumi->count(), 2);
    EXPECT_FALSE(dialog->chkKumi->isChecked());
    dialog->cmdClose->click();
  });
  denko->trigger();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(prompter.error_boxes.empty());
  w.close();
}

// The document dialogs of the Tool and Special menus open on what the view shows.
TEST_F(MainWindowTest, TheDocumentDialogsOpenFromTheirMenus) {
  const fs::path file = MeetWithEvents(
      {"UPDATE [マスタ_実施競技] SET [組数0] = 0, [レーン数0] = 0, [組数1] = 0,"
       " [レーン数1] = 0, [組数2] = 1, [レーン数2] = 8, [ラウンド呼称2] = '決勝'",
       "UPDATE [マスタ_実施競技] SET [組数0] = 2, [レーン数0] = 8, [ラウンド呼称0] = '予選'"
       " WHERE [ID] = 15"});
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString(file.string()));
  ShowExpanded(w);
  QAction* certificates = BuiltCommandOn(w, "mnuSpecialCertif", "C5000030");
  bool seen = false;
  WhenModal<ryvale::gui::Frm9110>([&](ryvale::gui::Frm9110& d) {
    seen = true;
    EXPECT_EQ(d.pmlngSelID, 30);
    EXPECT_EQ(d.pmlngSelRound, 2);
    EXPECT_EQ(d.cboShmk->currentData().toInt(), 302);
    d.cmdClose->click();
  });
  certificates->trigger();
  EXPECT_TRUE(seen);

  std::vector<QString> titles;
  for (const char* name : {"mnuToolProg", "mnuSpecialProgOld", "mnuToolProg"}) {
    QAction* command = BuiltCommandOn(w, name, "C2000015");
    WhenModal<ryvale::gui::Frm3010>([&](ryvale::gui::Frm3010& d) {
      titles.push_back(d.windowTitle());
      d.cmdClose->click();
    });
    command->trigger();
  }
  EXPECT_EQ(titles, (std::vector<QString>{U("プログラム原稿出力"), U("プログラム原稿出力(旧式)"),
                                          U("プログラム原稿出力")}));

  QAction* teams = BuiltCommandOn(w, "mnuToolTeamWord", "C2000015");
  seen = false;
  WhenModal<ryvale::gui::Frm3090>([&](ryvale::gui::Frm3090& d) {
    seen = true;
    d.cmdClose->click();
  });
  teams->trigger();
  EXPECT_TRUE(seen);

  QAction* web = BuiltCommandOn(w, "mnuToolHTML", "C2000015");
  seen = false;
  WhenModal<ryvale::gui::Frm3050>([&](ryvale::gui::Frm3050& d) {
    seen = true;
    d.cmdClose->click();
  });
  web->trigger();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(prompter.error_boxes.empty());
  w.close();
}

TEST_F(MainWindowTest, TheMark5CommandsOpenTheirWindowsAndTheImportRebuildsTheTree) {
  const fs::path file = MeetWithEvents();
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString(file.string()));
  ShowExpanded(w);
  QAction* output = BuiltCommandOn(w, "mnuSpecialMark5", "C2000015");
  QAction* import = BuiltCommandOn(w, "mnuSpecialImportMark5", "C2000015");
  ASSERT_TRUE(output->isEnabled());
  ASSERT_TRUE(import->isEnabled());
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<Frm9250*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    dialog->cmdCancel->click();
  });
  output->trigger();
  EXPECT_TRUE(seen);

  // An event stored meanwhile shows once the import window has closed, also when its folder
  // choice was cancelled.
  ryvale::CompetitionDb.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類])"
      " VALUES (50, 9, '女子', '走幅跳', 2)");
  EXPECT_FALSE(w.treExplorer->Exists("C5000050"));
  // So does a meet name an import replaced, in the caption.
  ryvale::CompetitionDb.Execute(
      "UPDATE [マスタ_プロパティ] SET [値] = '取込後の大会' WHERE [プロパティ名] = '競技会名'");
  ryvale::test::WhenModal<QFileDialog>([](QFileDialog& d) { d.reject(); });
  import->trigger();
  Settle();
  EXPECT_TRUE(w.treExplorer->Exists("C5000050"));
  EXPECT_EQ(w.windowTitle().toStdString(), "取込後の大会 - Ryvale");
  EXPECT_TRUE(prompter.error_boxes.empty());
  w.close();
}

// The Special menu's text listings open their dialogs; the road export takes the event and round
// of the view, and the entry confirmation list's item stays hidden.
TEST_F(MainWindowTest, TheTextListingCommandsOpenTheirDialogs) {
  const fs::path file = MeetWithEvents(
      {"UPDATE [マスタ_実施競技] SET [組数0] = 0, [レーン数0] = 0, [組数1] = 0, [レーン数1] = 0,"
       " [組数2] = 0, [レーン数2] = 0",
       "UPDATE [マスタ_実施競技] SET [組数0] = 1, [レーン数0] = 8, [ラウンド呼称0] = '予選',"
       " [組数2] = 1, [レーン数2] = 8, [ラウンド呼称2] = '決勝' WHERE [ID] = 15"});
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString(file.string()));
  ShowExpanded(w);
  std::vector<std::string> seen;
  // Polled: a dialog may turn the event loop before it becomes modal. The newspaper dialog asks
  // for its file as soon as it is shown; cancelling that closes it.
  auto closes = [&](const char* name) {
    if (std::string_view(name) == "mnuSpecialBest3") {
      WhenModal<QFileDialog>([&seen](QFileDialog& d) {
        seen.push_back(d.parentWidget()->objectName().toStdString());
        d.reject();
      });
      return;
    }
    WhenModal<QDialog>([&seen](QDialog& d) {
      seen.push_back(d.objectName().toStdString());
      d.reject();
    });
  };
  for (const char* name :
       {"mnuSpecialBest3", "mnuSpecialExportSTL", "mnuSpecialKiroku", "mnuSpecialNewRec"}) {
    QAction* command = BuiltCommandOn(w, name, "C4000015");
    ASSERT_TRUE(command->isEnabled()) << name;
    closes(name);
    command->trigger();
    Settle();
  }
  // The hidden item is wired all the same.
  QAction* check = BuiltCommandOn(w, "mnuSpecialCheck", "C4000015");
  EXPECT_FALSE(check->isVisible());
  closes("mnuSpecialCheck");
  w.mnuSpecialCheck_Click();
  Settle();
  EXPECT_EQ(seen,
            (std::vector<std::string>{"Frm9020", "Frm9170", "Frm9280", "Frm9360", "Frm9320"}));

  // From the track results of the 100m on its first tab: that event and round.
  QAction* ekiden = BuiltCommandOn(w, "mnuSpecialExportEKD", "C4000015");
  bool shown = false;
  WhenModal<ryvale::gui::Frm9440>([&](ryvale::gui::Frm9440& d) {
    shown = true;
    EXPECT_EQ(d.pmlngEventID, 15);
    EXPECT_EQ(d.pmlngRound, 0);
    EXPECT_EQ(d.cboShumoku->currentText(), U("男子 100m 予選"));
    d.reject();
  });
  ekiden->trigger();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(prompter.error_boxes.empty());
  w.close();
}

TEST_F(MainWindowTest, TheRecordApplicationCommandsOpenTheirDialogs) {
  const fs::path file = MeetWithEvents({});
  ryvale::test::ScriptedPrompter prompter;
  Frm0000 w(env_, QString::fromStdString(file.string()));
  ShowExpanded(w);
  std::vector<std::string> seen;
  for (const char* name : {"mnuShinseiData", "mnuShinseiHeader"}) {
    QAction* command = BuiltCommandOn(w, name, "C4000015");
    ASSERT_TRUE(command->isEnabled()) << name;
    WhenModal<QDialog>([&seen](QDialog& d) {
      seen.push_back(d.objectName().toStdString());
      d.reject();
    });
    command->trigger();
    Settle();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Frm4080", "Frm4090"}));
  EXPECT_TRUE(prompter.error_boxes.empty());
  w.close();
}

// Commands another piece of work wires; they leave this list when it lands.
const std::set<std::string> kExpectedUnbuiltForNow = {};

TEST_F(MainWindowTest, EveryViewLeavesOnlyTheNeverShownCommandsUnbuilt) {
  const fs::path file = MeetWithEvents(
      {"UPDATE [マスタ_実施競技] SET [組数0] = 2, [レーン数0] = 8, [ラウンド呼称0] = '予選',"
       " [組数1] = 1, [レーン数1] = 8, [ラウンド呼称1] = '決勝'"});
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(file);
  const ryvale::gui::MainCommands& c = w->Commands();
  // Items that are never shown and have no command.
  std::set<std::string> expected = {"mnuEditPasteSpecial", "mnuSpecialFinal",
                                    "mnuPup1SortShigi",    "mnuPup1SortKiroku",
                                    "mnuHelpContents",     "mnuHelpSearchForHelpOn"};
  expected.insert(kExpectedUnbuiltForNow.begin(), kExpectedUnbuiltForNow.end());
  int views = 0;
  auto check = [&](const std::string& where) {
    ++views;
    std::set<std::string> unbuilt;
    for (const auto& [name, action] : c.menu_items) {
      if (action->actionGroup() && !action->actionGroup()->isEnabled()) unbuilt.insert(name);
    }
    for (const auto& [key, action] : c.buttons) {
      if (action->actionGroup() && !action->actionGroup()->isEnabled()) unbuilt.insert(key);
    }
    EXPECT_EQ(unbuilt, expected) << where;
  };
  check("no node");
  // The ground conditions would first offer their bulk rows.
  WhenModal<Frm4050>([](Frm4050& d) { d.reject(); });
  ClickNode(*w, ryvale::explorer::kConditionKey);
  check("ground conditions");
  for (const char* root : {"R1", "R2", "R3", "R4", "R5", "R6", "R7"}) {
    if (!w->treExplorer->Exists(root)) continue;
    std::vector<std::string> keys{root};
    for (const std::string& child : w->treExplorer->Children(root)) keys.push_back(child);
    for (const std::string& key : keys) {
      w->treExplorer->Select(key);
      Settle();
      ClickNode(*w, key.c_str());
      check(key);
      for (int t = 0; t < w->tabRound->count(); ++t) {
        w->tabRound->setCurrentIndex(t);
        Settle();
        check(key + " tab " + std::to_string(t));
      }
    }
  }
  EXPECT_GT(views, 15);
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

TEST_F(MainWindowTest, TheBatchButtonMarksTheRoundOnScreenAndAccessIsToldMissing) {
  const fs::path file = MeetWithEvents(
      {"UPDATE [マスタ_実施競技] SET [組数0] = 0, [レーン数0] = 0, [組数1] = 0,"
       " [レーン数1] = 0, [組数2] = 0, [レーン数2] = 0",
       "UPDATE [マスタ_実施競技] SET [組数0] = 2, [レーン数0] = 8, [ラウンド呼称0] = '予選'"
       " WHERE [ID] = 15"});
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(file);
  ClickNode(*w, "C4000015");
  ASSERT_GT(w->tabRound->count(), 0);
  w->tabRound->setCurrentIndex(0);
  Settle();
  ryvale::CompetitionDb.Execute(
      "INSERT INTO [マスタ_写真判定状況] ([種目ID], [ラウンド], [順序], [状況]) VALUES (15, 0, 1, "
      "'01')");
  const ryvale::BatchSettingsData saved = ryvale::BatchSettings;
  ryvale::BatchSettings = {};
  ryvale::BatchSettings.RecPrt = 0;
  ryvale::BatchSettings.Flag = 1;
  for (const char* key : {"一括処理", "一括処理実行"}) {
    QAction* batch = w->Commands().Button(key);
    EXPECT_EQ(batch->actionGroup(), nullptr) << key;
  }
  w->Commands().Button("一括処理実行")->trigger();
  Settle();
  ryvale::BatchSettings = saved;
  EXPECT_EQ(ryvale::CompetitionDb
                .QueryText("SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = 15")
                .value_or(""),
            "23");

  w->Commands().Item("mnuSpecialAccessOpen")->trigger();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text,
            "Microsoft Accessがインストールされていないため、処理できませんでした。");
  EXPECT_EQ(prompter.messages[0].icon, ryvale::MsgIcon::kCritical);
  // The two items without a command do nothing.
  for (const char* name : {"mnuSpecialTimeTable", "mnuSpetialTest"}) {
    EXPECT_EQ(w->Commands().Item(name)->actionGroup(), nullptr) << name;
    w->Commands().Item(name)->trigger();
  }
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

// 一括処理 printing while the queue refuses every job: each box names its document, and the start
// list of a final not built yet, which would be a page of empty lanes, is not sent; the batch
// says so. Once the final is built its start list is sent like the others.
TEST_F(MainWindowTest, TheBatchNamesEachDocumentItCouldNotPrintAndSendsNoEmptyOne) {
  const fs::path file = MeetWithHeatRun();
  const fs::path sent = dir_.path() / "lp.log";
  ryvale::office::SetProgramsForTesting(
      ryvale::test::QuickSoffice(dir_.path()),
      ryvale::test::StandIn(dir_.path(), "lp",
                            "echo job >> '" + sent.string() +
                                "'\necho 'lp: Error - Destination \"Office\" is not accepting "
                                "jobs.' >&2\nexit 1"),
      "");
  struct Restore {
    ryvale::BatchSettingsData settings = ryvale::BatchSettings;
    fs::path certificates = ryvale::CertificateDbPath1;
    ~Restore() {
      ryvale::BatchSettings = settings;
      ryvale::CertificateDbPath1 = certificates;
      ryvale::office::SetProgramsForTesting("", "", "");
    }
  } restore;
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(file);
  // After the start, which reads the settings file.
  ryvale::BatchSettings = {};
  ryvale::BatchSettings.RecPrt = 1;
  ryvale::BatchSettings.Busu = 1;
  ryvale::BatchSettings.StLstPrt = 1;
  ryvale::BatchSettings.BusuStLst = 1;
  ryvale::BatchSettings.Kirokusho = 1;
  ryvale::BatchSettings.BusuKojin = 1;
  ryvale::CertificateDbPath1 = fs::path(RYVALE_BUILD_DIR) / "Kirokusho.docx";
  ClickNode(*w, "C4000015");
  ASSERT_GT(w->tabRound->count(), 1);
  w->tabRound->setCurrentIndex(0);
  Settle();
  auto jobs = [&] { return ryvale::test::LinesIn(sent); };
  auto heads = [&] {
    std::vector<std::string> out;
    for (const auto& m : prompter.messages)
      out.push_back(m.text.substr(0, m.text.find('\n', m.text.find('\n') + 1)));
    return out;
  };
  const std::string refused = "\n印刷できませんでした。";
  w->Commands().Button("一括処理実行")->trigger();
  Settle();

  EXPECT_EQ(heads(), (std::vector<std::string>{"「男子 100m 予選 競技結果」" + refused,
                                               std::string("「男子 100m 決勝 スタートリスト」\n") +
                                                   Frm0000Print::kNothingToPrint,
                                               "「男子 100m 予選 記録証」" + refused}));
  EXPECT_EQ(jobs(), 2) << "the empty start list is not sent";

  // The final built: three jobs, three boxes, each of its own document.
  ryvale::CompetitionDb.Execute(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + [レーン], [競技者名] = '選手' ||"
      " (100 + [レーン]) WHERE [種目ID] = 15 AND [ラウンド] = 2");
  prompter.messages.clear();
  w->Commands().Button("一括処理実行")->trigger();
  Settle();
  EXPECT_EQ(heads(), (std::vector<std::string>{"「男子 100m 予選 競技結果」" + refused,
                                               "「男子 100m 決勝 スタートリスト」" + refused,
                                               "「男子 100m 予選 記録証」" + refused}));
  EXPECT_EQ(jobs(), 5);
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

// A round with entrants and no result yet: 印刷 → 競技結果, printed or previewed, and 一括処理's
// results print (past its warning, 無視して続行) send nothing to lp and open no preview, and say
// why, in boxes of the program's title; for the 100m final, the relay's round and the shot put.
// Once a result is there the same print is sent.
TEST_F(MainWindowTest, ResultsOfARoundWithoutResultsAreNeitherPrintedNorPreviewed) {
  const fs::path file = MeetWithHeatRun();
  {
    ryvale::Database db(file);
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + [レーン], [競技者名] = '選手' ||"
        " (100 + [レーン]) WHERE [種目ID] = 15 AND [ラウンド] = 2");
    db.Execute(
        "UPDATE [マスタ_実施競技] SET [組数0] = 1, [レーン数0] = 8, [ラウンド呼称0] = '決勝'"
        " WHERE [ID] = 21");
    EXPECT_TRUE(Mod0120::Entry_Add0(db, 21, 0, 1, 1, 8));
    db.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = '高校' || [レーン] WHERE [種目ID] = 21");
    db.Execute("UPDATE [マスタ_実施競技] SET [レーン数2] = 3 WHERE [ID] = 30");
    EXPECT_TRUE(Mod0120::Entry_Add1(db, 30, 2, 3));
    db.Execute(
        "UPDATE [マスタ_フィールド] SET [ナンバー] = 300 + [試技順], [競技者名] = '投擲' ||"
        " [試技順] WHERE [種目ID] = 30");
  }
  const fs::path sent = dir_.path() / "lp.log";
  const fs::path shown = dir_.path() / "viewer.log";
  ryvale::office::SetProgramsForTesting(
      ryvale::test::QuickSoffice(dir_.path()),
      ryvale::test::StandIn(dir_.path(), "lp", "echo job >> '" + sent.string() + "'"),
      ryvale::test::StandIn(dir_.path(), "viewer", "echo shown >> '" + shown.string() + "'"));
  struct Restore {
    ryvale::BatchSettingsData settings = ryvale::BatchSettings;
    ~Restore() {
      ryvale::BatchSettings = settings;
      ryvale::office::SetProgramsForTesting("", "", "");
    }
  } restore;
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(file);
  ryvale::BatchSettings = {};
  ryvale::BatchSettings.RecPrt = 1;
  ryvale::BatchSettings.Busu = 1;
  auto lines = [](const fs::path& log) { return ryvale::test::LinesIn(log); };
  // The batch's warning of the missing results, passed over as 無視して続行.
  auto past_the_warning = [] {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [] {
      if (auto* box = qobject_cast<Frm4060*>(QApplication::activeModalWidget())) {
        box->OKButton->click();
      }
    });
    poll->start(10);
    return std::unique_ptr<QTimer>(poll);
  };
  auto print_and_preview = [&] {
    WhenModal<ryvale::gui::Frm3070>([](ryvale::gui::Frm3070& d) {
      d.optSelect0->setChecked(true);
      d.cmdPrint->click();
      d.cmdPreview->click();
      d.reject();
    });
    w->Commands().Item("mnuToolPrint")->trigger();
    Settle();
  };
  struct Case {
    const char* node;
    const char* tab;  // "" for none
    const char* document;
  };
  const Case cases[] = {
      {"C4000015", "K2", "男子 100m 決勝 競技結果"},
      {"C4000021", "K0", "女子 4x100mR 決勝 競技結果"},
      {"C5000030", "", "男子 砲丸投[7.260kg] 競技結果"},
  };
  const std::string no_results = Frm0000Print::kNoResultsToPrint;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    ClickNode(*w, c.node);
    for (int t = 0; t < w->tabRound->count(); ++t) {
      if (w->tabRound->tabData(t).toString() == c.tab) w->tabRound->setCurrentIndex(t);
    }
    Settle();
    prompter.messages.clear();
    print_and_preview();
    {
      const auto poll = past_the_warning();
      w->Commands().Button("一括処理実行")->trigger();
      Settle();
    }
    std::vector<std::string> told;
    for (const auto& m : prompter.messages) {
      told.push_back(m.text);
      EXPECT_EQ(m.title, ryvale::kAppTitle);
    }
    EXPECT_EQ(told,
              (std::vector<std::string>{no_results, no_results,
                                        "「" + std::string(c.document) + "」\n" + no_results}));
    EXPECT_EQ(lines(sent), 0);
    EXPECT_EQ(lines(shown), 0);
  }

  // A time in the final: its results are sent.
  ryvale::CompetitionDb.Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = 4, [着順] = 1, [記録] = 1034 WHERE [種目ID] = 15"
      " AND [ラウンド] = 2 AND [画面表示順] = 1");
  ClickNode(*w, "C4000015");
  for (int t = 0; t < w->tabRound->count(); ++t) {
    if (w->tabRound->tabData(t).toString() == "K2") w->tabRound->setCurrentIndex(t);
  }
  Settle();
  prompter.messages.clear();
  print_and_preview();
  EXPECT_TRUE(prompter.messages.empty()) << prompter.messages[0].text;
  EXPECT_EQ(lines(sent), 1);
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

// The batch set to check the round and build the next one, nothing else; the operator's settings
// put back however the test ends.
struct BatchBuildsTheNextRound {
  ryvale::BatchSettingsData saved = ryvale::BatchSettings;
  BatchBuildsTheNextRound() {
    ryvale::BatchSettings = {};
    ryvale::BatchSettings.RecPrt = 0;
    ryvale::BatchSettings.Flag = 1;
    ryvale::BatchSettings.Banhen = 1;
  }
  ~BatchBuildsTheNextRound() { ryvale::BatchSettings = saved; }
};

// 一括処理 on the heats of a 100m builds its final unasked while the final is empty. Once the final
// holds results, a heat result corrected and the batch run again to reprint: it asks as
// 自動番組編成 asks (keys typed ahead of the box are not its answer), No keeps the final with its
// results and wind, Yes builds it again and it is no longer marked recorded.
TEST_F(MainWindowTest, TheBatchAsksBeforeItBuildsAgainARoundHoldingResults) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(MeetWithHeatRun());
  ShowHeatsOfThe100m(*w);
  const BatchBuildsTheNextRound batch_settings;
  auto& db = ryvale::CompetitionDb;
  auto final_rows = [&] {
    return db
        .QueryText(
            "SELECT GROUP_CONCAT(x, ' ') FROM (SELECT E.[レーン] || ':' || E.[ナンバー] || ':' ||"
            " IFNULL(T.[記録], '') AS x FROM [マスタ_エントリー] E JOIN [マスタ_トラック記録] T"
            " ON T.[種目ID] = E.[種目ID] AND T.[ラウンド] = E.[ラウンド] AND T.[組] = E.[組]"
            " AND T.[レーン] = E.[レーン] WHERE E.[種目ID] = 15 AND E.[ラウンド] = 2"
            " AND E.[ナンバー] IS NOT NULL ORDER BY E.[レーン])")
        .value_or("");
  };
  auto wind = [&] {
    return db.QueryInt(
        "SELECT [風] FROM [マスタ_トラック風] WHERE [種目ID] = 15 AND [ラウンド] = 2");
  };
  QAction* batch = w->Commands().Button("一括処理実行");
  batch->trigger();
  Settle();
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = 15 AND"
                        " [ラウンド] = 2 AND [ナンバー] IS NOT NULL"),
            5)
      << "the empty final is built";

  // The final run: five times and a wind.
  db.Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [記録] = 1000 + [画面表示順],"
      " [着順] = [画面表示順] WHERE [種目ID] = 15 AND [ラウンド] = 2 AND [画面表示順] IN"
      " (SELECT [レーン] FROM [マスタ_エントリー] WHERE [種目ID] = 15 AND [ラウンド] = 2"
      "  AND [ナンバー] IS NOT NULL)");
  db.Execute("UPDATE [マスタ_トラック風] SET [風] = 12 WHERE [種目ID] = 15 AND [ラウンド] = 2");
  db.Execute(
      "UPDATE [マスタ_写真判定状況] SET [状況] = '2' WHERE [種目ID] = 15 AND [ラウンド] = 2");
  const std::string run = final_rows();
  ASSERT_EQ(std::count(run.begin(), run.end(), ' '), 4) << run;
  // A heat result corrected after the final.
  db.Execute(
      "UPDATE [マスタ_トラック記録] SET [記録] = 1049 WHERE [種目ID] = 15 AND [ラウンド] = 0"
      " AND [画面表示順] = 1");
  // Asked among the batch's other steps, the question names the event and the round.
  const std::string question =
      "すでにエントリーと記録（5件）が入力されていますが、上書きしますか？\r男子 100m 決勝："
      "エントリーと記録（5件）";
  ryvale::test::KeyQueue keys;
  keys.Type("7");
  batch->trigger();
  Settle();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, question + "\n\n入力しなかった後続のキー: 7");
  EXPECT_EQ(prompter.messages[0].buttons, ryvale::MsgButtons::kYesNoDefaultNo);
  EXPECT_EQ(prompter.messages[0].icon, ryvale::MsgIcon::kExclamation);
  EXPECT_EQ(final_rows(), run) << "No keeps the final";
  EXPECT_EQ(wind(), 12);

  prompter.messages.clear();
  prompter.message_answers = {ryvale::MsgAnswer::kYes};
  batch->trigger();
  Settle();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, question);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = 15 AND"
                        " [ラウンド] = 2 AND [記録] IS NOT NULL"),
            0);
  EXPECT_FALSE(wind());
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = 15 AND"
                        " [ラウンド] = 2 AND [ナンバー] IS NOT NULL"),
            5);
  EXPECT_EQ(db.QueryText("SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = 15 AND"
                         " [ラウンド] = 2"),
            "0")
      << "the rebuilt final is no longer recorded";
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

// A heat's results taken away after its final was built: the batch, like 自動番組編成, says nobody
// goes on and keeps the final as built rather than empty it.
TEST_F(MainWindowTest, TheBatchKeepsABuiltFinalNobodyGoesOnTo) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(MeetWithHeatRun());
  ShowHeatsOfThe100m(*w);
  const BatchBuildsTheNextRound batch_settings;
  auto& db = ryvale::CompetitionDb;
  auto in_final = [&] {
    return db
        .QueryText(
            "SELECT GROUP_CONCAT([ナンバー], ' ') FROM (SELECT [ナンバー] FROM"
            " [マスタ_エントリー] WHERE [種目ID] = 15 AND [ラウンド] = 2 AND [ナンバー]"
            " IS NOT NULL ORDER BY [ナンバー])")
        .value_or("");
  };
  QAction* batch = w->Commands().Button("一括処理実行");
  batch->trigger();
  Settle();
  ASSERT_TRUE(prompter.messages.empty());
  const std::string built = in_final();
  ASSERT_EQ(std::count(built.begin(), built.end(), ' '), 4) << built;

  db.Execute(
      "UPDATE [マスタ_トラック記録] SET [記録] = NULL, [着順] = NULL WHERE [種目ID] = 15 AND"
      " [ラウンド] = 0");
  // The batch's build step, as it runs once the operator goes on past its check's warning of
  // the missing times.
  w->Banhen(15, 0);
  Settle();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_NE(prompter.messages[0].text.find("自動番組編成を行いませんでした"), std::string::npos)
      << prompter.messages[0].text;
  EXPECT_EQ(in_final(), built);
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

// The batch's quick-results page into a folder that is not there: the page is not written and
// the operator is told so, not left believing it published.
TEST_F(MainWindowTest, TheBatchTellsAQuickResultsFolderThatIsMissing) {
  const fs::path file = MeetWithEvents();
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(file);
  ClickNode(*w, "C4000015");
  const fs::path page = dir_.path() / "公開" / "Sokuho.htm";
  const ryvale::BatchSettingsData saved = ryvale::BatchSettings;
  ryvale::BatchSettings = {};
  ryvale::BatchSettings.RecPrt = 0;
  ryvale::BatchSettings.Sokuho = 1;
  ryvale::BatchSettings.SokuhoFile = page.string();
  w->Commands().Button("一括処理実行")->trigger();
  Settle();
  ryvale::BatchSettings = saved;
  EXPECT_FALSE(fs::exists(page));
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text,
            "速報HTMLを出力できませんでした。\r\nパスが見つかりません:" + page.string());
  EXPECT_EQ(prompter.messages[0].icon, ryvale::MsgIcon::kExclamation);
  EXPECT_TRUE(prompter.error_boxes.empty());

  // Into a folder that is there, the page is written and nothing is said.
  fs::create_directories(page.parent_path());
  prompter.messages.clear();
  ryvale::BatchSettings = {};
  ryvale::BatchSettings.RecPrt = 0;
  ryvale::BatchSettings.Sokuho = 1;
  ryvale::BatchSettings.SokuhoFile = page.string();
  w->Commands().Button("一括処理実行")->trigger();
  Settle();
  ryvale::BatchSettings = saved;
  EXPECT_TRUE(fs::exists(page));
  EXPECT_TRUE(prompter.messages.empty());
  w->close();
}

TEST_F(MainWindowTest, TheSendSimulationIsOneModelessWindowThatSendsTheTypedBlock) {
  int master = -1, slave = -1;
  char name[128] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  const fs::path file = MeetWithEvents();
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(file);
  ASSERT_TRUE(ryvale::SettingsFile.SaveIni("SlitVideo", "ComPort", name));
  ASSERT_TRUE(ryvale::SettingsFile.SaveIni("SlitVideo", "SlitVideo", "8"));
  QAction* item = w->Commands().Item("mnuSpetialSendHantei");
  item->trigger();
  Settle();
  auto* sim = w->findChild<ryvale::gui::Frm9340*>();
  ASSERT_NE(sim, nullptr);
  EXPECT_TRUE(sim->isVisible());
  EXPECT_FALSE(sim->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(sim->lblPort->text().contains(name));
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    sim->grab().save(QString(keep) + "/Frm9340.png");
  }
  sim->txtBlock->setPlainText("S\nW,-0.3\nR,1,4,1234,10.50\nE,1\n");
  sim->cmdSend->click();
  EXPECT_TRUE(sim->lblMessage->text().startsWith(U("送信しました")))
      << sim->lblMessage->text().toStdString();
  std::string got(256, '\0');
  const ssize_t n = read(master, got.data(), got.size());
  ASSERT_GT(n, 0);
  got.resize(static_cast<size_t>(n));
  EXPECT_EQ(got, "S\r\nW,-0.3\r\nR,1,4,1234,10.50\r\nE,1\r\n");
  // A second choice of the item brings the same window forward.
  item->trigger();
  Settle();
  EXPECT_EQ(w->findChildren<ryvale::gui::Frm9340*>().size(), 1);
  sim->close();
  close(slave);
  close(master);
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

// 自動プログラム編成 on the entries of the round on screen: while its question is open, another
// operator saves a time in the round. The draw, which clears the round's results, asks again
// naming it; No keeps it.
TEST_F(MainWindowTest, TheFirstDrawAsksAgainForATimeSavedWhileItsQuestionWasOpen) {
  const fs::path file = MeetWithOneHeat(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + [レーン], [競技者名] = '選手' ||"
      " (100 + [レーン]), [マスタ外] = 1 WHERE [種目ID] = 15 AND [レーン] <= 3");
  ryvale::test::ScriptedPrompter prompter;
  auto w = OpenExpanded(file);
  ClickNode(*w, "C2000015");
  ryvale::Database other(file);
  prompter.on_message = [&](const ryvale::test::ScriptedPrompter::Shown&) {
    if (prompter.messages.size() == 1) {
      other.Execute(
          "UPDATE [マスタ_トラック記録] SET [レーン] = 1, [記録] = 1050, [着順] = 1"
          " WHERE [種目ID] = 15 AND [ラウンド] = 0 AND [画面表示順] = 1");
    }
  };
  prompter.message_answers = {ryvale::MsgAnswer::kYes, ryvale::MsgAnswer::kNo};
  w->Commands().Item("mnuSpecialAutoPG")->trigger();
  Settle();
  ASSERT_EQ(prompter.messages.size(), 2u);
  EXPECT_EQ(prompter.messages[0].text,
            "すでにエントリーが入力されていますが、組とレーンを編成し直しますか？");
  EXPECT_EQ(prompter.messages[1].text,
            "前回の確認の後に、上書きされるエントリーや記録へさらに入力されました。\r"
            "すでにエントリーと記録（1件）が入力されていますが、組とレーンを編成し直し、記録を"
            "消去しますか？");
  EXPECT_EQ(other.QueryInt("SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = 15 AND"
                           " [ラウンド] = 0 AND [画面表示順] = 1"),
            1050);
  EXPECT_EQ(other.QueryText("SELECT GROUP_CONCAT([ナンバー]) FROM (SELECT [ナンバー] FROM"
                            " [マスタ_エントリー] WHERE [種目ID] = 15 AND [ナンバー] IS NOT NULL"
                            " ORDER BY [レーン])"),
            "101,102,103")
      << "not drawn";

  prompter.on_message = nullptr;
  prompter.messages.clear();
  prompter.message_answers = {ryvale::MsgAnswer::kYes};
  w->Commands().Item("mnuSpecialAutoPG")->trigger();
  Settle();
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(other.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = 15 AND"
                           " [記録] IS NOT NULL"),
            0);
  EXPECT_EQ(other.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = 15 AND"
                           " [ナンバー] IS NOT NULL"),
            3);
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

}  // namespace
