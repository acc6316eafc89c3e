// The recorded / entries-done marking dialog Frm5040 and the two photo-finish menu commands that
// open it on what the main window shows.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/competition_file.h"
#include "app/startup.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/globals.h"
#include "gui/app/main_menus.h"
#include "gui/app/main_window.h"
#include "gui/devices/photo_finish_gui.h"
#include "gui/window_test_support.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "views/heat_status.h"

namespace {

namespace fs = std::filesystem;
using ryvale::test::Settle;
using ryvale::views::HeatCellColor;
using ryvale::views::HeatState;

QString U(const char* s) { return QString::fromUtf8(s); }

// Runs `answer` on the marking dialog once it is up; fails instead of hanging without one.
template <typename F>
void WhenMarkingDialog(F answer) {
  ryvale::test::WhenModal<ryvale::gui::Frm5040>(std::move(answer));
}

class MarkingDialogTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    ryvale::Database db = Prepare(2400);
    struct Event {
      int id;
      const char* name;
      int kind;
      int heats0, heats1;
    } events[] = {{15, "100m", 0, 2, 0}, {21, "4x100mR", 1, 2, 2}, {30, "走幅跳", 2, 0, 0}};
    int order = 0;
    for (const Event& e : events) {
      db.Execute(
          "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
          " [タイム表示], [風計測], [組数0], [レーン数0], [組数1], [レーン数1], [組数2],"
          " [レーン数2], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2])"
          " VALUES (?, ?, '男子', ?, ?, 0, 0, ?, 4, ?, 4, 0, 0, '予選', '準決勝', '決勝')",
          e.id, ++order, e.name, e.kind, e.heats0, e.heats1);
      db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", e.id);
      for (int r = 0; r < 2; ++r) {
        const int heats = r == 0 ? e.heats0 : e.heats1;
        if (heats > 0) {
          ASSERT_TRUE(Mod0120::Entry_Add0(db, e.id, static_cast<int16_t>(r),
                                          static_cast<int16_t>(e.kind), static_cast<int16_t>(heats),
                                          4));
        }
      }
    }
  }
  static void SelectTab(Frm0000& w, const char* key) {
    for (int i = 0; i < w.tabRound->count(); ++i) {
      if (w.tabRound->tabData(i).toString() == key) w.tabRound->setCurrentIndex(i);
    }
    Settle();
    ASSERT_EQ(w.tabRound->tabData(w.tabRound->currentIndex()).toString(), QString(key));
  }
  // The colour of the first cell of heat `heat` of `heats` in column `col` of the main grid.
  static std::optional<uint32_t> HeatCell(Frm0000& w, int heats, int heat, int col) {
    ryvale::editing::GridModel& g = w.Editor().vsgGrid(0);
    const int row =
        ryvale::views::HeatFirstRow(g.FixedRows(), g.Rows() - g.FixedRows(), heats, heat);
    return g.CellBackColor(row, col);
  }
  static QColor Bgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, bgr >> 16); }
};

TEST_F(MarkingDialogTest, DialogListsTheRoundsAndMarksTheChosenHeats) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();  // the competition is open on the shared connection
  ryvale::gui::Frm5040 dlg(ryvale::CompetitionDb, 1, nullptr);
  dlg.pmlngEventID = 21;
  dlg.pmlngRound = 1;
  dlg.show();
  Settle();
  EXPECT_EQ(dlg.windowTitle(), U("エントリー済み設定"));
  EXPECT_EQ(dlg.cmdSet->text(), U("ｴﾝﾄﾘ済にする"));
  EXPECT_EQ(dlg.cmdReset->text(), U("済を解除する"));
  EXPECT_EQ(dlg.cmdClose->text(), U("閉じる"));
  EXPECT_EQ(dlg.cboShumoku->count(), 4);  // 100m 予選, 4x100mR 予選 and 準決勝, 走幅跳 決勝
  EXPECT_EQ(dlg.cboShumoku->currentText(), U("男子 4x100mR 準決勝"));
  ASSERT_EQ(dlg.List1->count(), 2);
  dlg.List1->item(1)->setSelected(true);
  dlg.cmdSet->click();
  EXPECT_EQ(dlg.List1->item(1)->text(), U("ｴﾝﾄﾘ済 2組"));
  EXPECT_EQ(ryvale::CompetitionDb.QueryText(
                "SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = 21 AND [ラウンド] = 1"),
            "04");
  const QImage img = dlg.grab().toImage();
  ASSERT_FALSE(img.isNull());
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS"))
    img.save(QString(keep) + "/Frm5040.png");

  // Choosing another round lists its heats.
  dlg.cboShumoku->setCurrentIndex(0);
  ASSERT_EQ(dlg.List1->count(), 2);
  EXPECT_EQ(dlg.List1->item(1)->text(), U("　　　 2組"));
  dlg.cmdClose->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(prompter.error_boxes.empty());
  w->close();
}

// Per view: the round the dialog opens on, and the heat column or title recoloured after it.
TEST_F(MarkingDialogTest, MenuCommandsOpenOnTheViewAndRecolourIt) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  const ryvale::gui::MainCommands& c = w->Commands();
  struct Case {
    const char* node;
    const char* tab;  // nullptr: as the view opens
    int flag;
    int32_t round;
    int line;  // the line the operator marks
    int col;   // the heat column recoloured; 0: the title
    HeatState state;
  } cases[] = {
      {"C2000015", "K0", 1, 0, 1, 3, HeatState::kEntryDone},
      {"C2000021", "K1", 1, 1, 1, 51, HeatState::kEntryDone},   // relay entries: column 51
      {"C4000021", "K0", 0, 0, 1, 3, HeatState::kRecorded},     // relay results: column 3
      {"C5000030", nullptr, 0, 2, 0, 0, HeatState::kRecorded},  // field: the title
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.node);
    Select(*w, k.node);
    if (k.tab) SelectTab(*w, k.tab);
    QAction* item = c.Item(k.flag == 0 ? "mnuHanteiChecked0" : "mnuHanteiChecked1");
    ASSERT_TRUE(item->isEnabled());
    if (k.col) {
      EXPECT_EQ(HeatCell(*w, 2, 2, k.col), HeatCellColor(HeatState::kNone));
    }
    bool shown = false;
    WhenMarkingDialog([&](ryvale::gui::Frm5040& d) {
      shown = true;
      EXPECT_EQ(d.pmlngEventID, std::stoi(std::string(k.node).substr(2)));
      EXPECT_EQ(d.pmlngRound, k.round);
      EXPECT_EQ(d.pmintFlag, k.flag);
      ASSERT_GT(d.List1->count(), k.line);
      d.List1->item(k.line)->setSelected(true);
      d.cmdSet->click();
      d.cmdClose->click();
    });
    item->trigger();
    EXPECT_TRUE(shown);
    if (k.col) {
      EXPECT_EQ(HeatCell(*w, 2, 2, k.col), HeatCellColor(k.state));
      EXPECT_EQ(HeatCell(*w, 2, 1, k.col), HeatCellColor(HeatState::kNone));
    } else {
      EXPECT_EQ(w->lblTitle->palette().color(QPalette::Window),
                Bgr(ryvale::views::TitleColor(ryvale::views::TitleState::kComplete)));
    }
  }

  // Another view: round 0, and nothing is recoloured.
  Select(*w, "C6000001");
  const QColor title = w->lblTitle->palette().color(QPalette::Window);
  ASSERT_TRUE(c.Item("mnuHanteiChecked0")->isEnabled());
  {
    bool shown = false;
    WhenMarkingDialog([&](ryvale::gui::Frm5040& d) {
      shown = true;
      EXPECT_EQ(d.pmlngRound, 0);
      d.cmdClose->click();
    });
    c.Item("mnuHanteiChecked0")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(w->lblTitle->palette().color(QPalette::Window), title);
  }
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  w->close();
}

}  // namespace
