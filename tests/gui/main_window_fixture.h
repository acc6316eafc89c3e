#pragma once
// The main window on a competition made from the template, as its tests open it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/competition_file.h"
#include "app/recent_files.h"
#include "app/startup.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/schema.h"
#include "gui/app/main_window.h"
#include "gui/window_test_support.h"
#include "support/temp_dir.h"

namespace main_window_test {

namespace fs = std::filesystem;
using ryvale::app::StartupEnv;
using ryvale::test::Settle;
using ryvale::test::Shot;
using ryvale::test::WhenModal;

inline QString U(const char* s) { return QString::fromUtf8(s); }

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

  // A few events of every kind and a competitor master, so that every branch has nodes.
  static void AddEvents(const fs::path& file) {
    ryvale::Database db(file);
    db.Execute("INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (?, ?, ?)",
               3, "高校", 1);
    struct Event {
      int id;
      const char* division;
      const char* name;
      std::optional<std::string> standard;
      int kind;
    };
    const Event events[] = {{15, "男子", "100m", std::nullopt, 0},
                            {21, "女子", "4x100mR", std::nullopt, 1},
                            {30, "男子", "砲丸投", "7.260kg", 2},
                            {42, "共通", "道路", std::nullopt, 4}};
    int order = 0;
    for (const Event& e : events) {
      db.Execute(
          "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [規格], [種目種類])"
          " VALUES (?, ?, ?, ?, ?, ?)",
          e.id, ++order, e.division, e.name, e.standard, e.kind);
      // As the event dialog stores an event: with its update counters.
      db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", e.id);
    }
  }

  // A left click on the caption of a shown node, as the mouse makes it.
  static void ClickNode(Frm0000& w, const char* key) {
    const QRect r = w.treExplorer->NodeRect(key);
    ASSERT_TRUE(r.isValid()) << key << " is not shown";
    const QPointF local(r.left() + 30, r.center().y());
    const QPointF global(w.treExplorer->viewport()->mapToGlobal(local));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.treExplorer->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w.treExplorer->viewport(), &release);
    Settle();
  }

  // The window on the competition of `file`, shown and active.
  std::unique_ptr<Frm0000> Open(const fs::path& file) {
    auto w = std::make_unique<Frm0000>(env_, QString::fromStdString(file.string()));
    w->ShowAsPlaced();
    w->activateWindow();
    Settle();
    return w;
  }

  // The window of Open, its explorer expanded.
  std::unique_ptr<Frm0000> OpenExpanded(const fs::path& file) {
    return ryvale::test::OpenExpanded(env_, file);
  }

  // Shows the window as placed, then expands its explorer.
  static void ShowExpanded(Frm0000& w) {
    w.ShowAsPlaced();
    Settle();
    w.treExplorer->expandAll();
    Settle();
  }

  // The competition of AddEvents named 県選手権大会, with the statements `sql` run on it.
  fs::path MeetWithEvents(std::initializer_list<const char*> sql = {}) {
    const fs::path file = Competition("県選手権大会");
    AddEvents(file);
    ryvale::Database db(file);
    for (const char* statement : sql) db.Execute(statement);
    return file;
  }

  // MeetWithEvents whose 100m (event 15, master 高校) has one heat of 8 in its first round, 予選,
  // with `sql` run once its slots are made.
  fs::path MeetWithOneHeat(const char* sql) {
    const fs::path file = MeetWithEvents(
        {"UPDATE [マスタ_実施競技] SET [組数0] = 1, [レーン数0] = 8, [ラウンド呼称0] = '予選',"
         " [使用マスタID] = 3 WHERE [ID] = 15"});
    ryvale::Database db(file);
    EXPECT_TRUE(Mod0120::Entry_Add0(db, 15, 0, 0, 1, 8));
    db.Execute(sql);
    return file;
  }

  // MeetWithEvents whose 100m (event 15, master 高校) has run its first round, 予選, in one heat
  // of eight (bibs 101-108, every time taken, five to go on), and whose final, 決勝, one heat of
  // eight, is not built yet.
  fs::path MeetWithHeatRun() {
    const fs::path file = MeetWithEvents(
        {"UPDATE [マスタ_実施競技] SET [組数0] = 1, [レーン数0] = 8, [ラウンド呼称0] = '予選',"
         " [組数2] = 1, [レーン数2] = 8, [ラウンド呼称2] = '決勝', [通過着0] = 5, [通過プラス0] = "
         "0,"
         " [使用マスタID] = 3 WHERE [ID] = 15"});
    ryvale::Database db(file);
    EXPECT_TRUE(Mod0120::Entry_Add0(db, 15, 0, 0, 1, 8));
    EXPECT_TRUE(Mod0120::Entry_Add0(db, 15, 2, 0, 1, 8));
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + [レーン], [競技者名] = '選手' ||"
        " (100 + [レーン]), [マスタ外] = 1 WHERE [種目ID] = 15 AND [ラウンド] = 0");
    db.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順],"
        " [記録] = 1050 + [画面表示順] WHERE [種目ID] = 15 AND [ラウンド] = 0");
    return file;
  }

  // The heats of MeetWithHeatRun's 100m on screen.
  static void ShowHeatsOfThe100m(Frm0000& w) {
    ClickNode(w, "C2000015");
    ASSERT_GT(w.tabRound->count(), 1);
    w.tabRound->setCurrentIndex(0);
    Settle();
  }

  // The command `name`, which must be built, after a click on the node `key`.
  static QAction* BuiltCommandOn(Frm0000& w, const char* name, const char* key) {
    QAction* command = w.Commands().Item(name);
    EXPECT_EQ(command->actionGroup(), nullptr)
        << name << " is no longer among the unbuilt commands";
    ClickNode(w, key);
    return command;
  }

  ryvale::test::TempDir dir_;
  StartupEnv env_;
};

}  // namespace main_window_test
