// The field result view in the main window: a long jump in trial order and in ranking order,
// drawn from the explorer and rendered.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/competition_file.h"
#include "app/startup.h"
#include "core/cp932.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "gui/app/main_window.h"
#include "gui/window_test_support.h"
#include "support/older_schema.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::test::Settle;
using ryvale::test::Shot;

class FieldResultWindowTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    ryvale::Database db = Prepare(2400);
    ryvale::test::AddHighSchoolMaster(db);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [風計測], [使用マスタID]) VALUES (21, 1, '男子', '走幅跳', 2, 0, 1, 3)");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (21)");
    struct Row {
      int order, bib;
      const char* name;
      const char* team;
      std::optional<int> mark, wind;
      const char* status;
      bool out;
    } rows[] = {
        {1, 101, "山田太郎", "東高校", 712, 12, nullptr, false},
        {2, 102, "鈴木一郎", "西高校", 745, -5, nullptr, false},
        {3, 103, "佐藤健", "南高校", std::nullopt, std::nullopt, "失格", false},
        {4, 104, "高橋翔", "北高校", 698, 3, nullptr, true},
        {5, 105, "田中誠", "中央高校", 745, 0, nullptr, false},
        {6, 106, "伊藤大輝", "港高校", std::nullopt, std::nullopt, nullptr, false},
    };
    for (const Row& r : rows) {
      db.Execute(
          "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
          " [都道府県], [記録], [風], [失格棄権], [マスタ外]) VALUES (21, ?, ?, ?, ?, '東京', ?, ?,"
          " ?, ?)",
          r.order, r.bib, r.name, r.team, r.mark, r.wind,
          r.status ? std::optional<std::string>(r.status) : std::nullopt, r.out ? 1 : 0);
      // The master holds everyone not marked out of it, so a refresh of the copies keeps them.
      if (!r.out) {
        db.Execute(
            "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属],"
            " [都道府県]) VALUES (3, ?, ?, ?, '東京')",
            r.bib, r.name, r.team);
      }
    }
  }
};

TEST_F(FieldResultWindowTest, TrialOrderThenRankingOrder) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C5000021");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  ASSERT_EQ(w->tabRound->count(), 2);
  EXPECT_EQ(w->tabRound->tabText(0).toStdString(), "試技順");
  EXPECT_EQ(w->tabRound->tabText(1).toStdString(), "順位順");
  EXPECT_TRUE(w->fraGrid0->isVisible());
  EXPECT_FALSE(w->vsgChecker->isVisible());
  ASSERT_EQ(g.Rows(), 5 + 7);
  const int rec = g.ColIndex("REC");
  EXPECT_EQ(g.TextMatrix(5, rec), "7m12");
  EXPECT_EQ(g.TextMatrix(5, g.ColIndex("WIND")), "+1.2");
  Shot(*w, "field_result_trial_order.png");

  w->tabRound->setCurrentIndex(1);
  Settle();
  ASSERT_EQ(g.Rows(), 5 + 7);
  EXPECT_EQ(g.TextMatrix(5, rec), "7m45");
  EXPECT_EQ(g.TextMatrix(9, g.ColIndex("SK")), "失格");
  EXPECT_EQ(g.TextMatrix(10, g.ColIndex("SHIGI")), "6");
  Shot(*w, "field_result_ranking_order.png");
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// A competition of the 2006 or 2007 schema keeps no recorded state for field events (nor, before
// 2007, ranking groups): it opens with its limitations told, its field view is drawn on every tab
// with the title grey, and a mark typed is saved, without an error.
class OlderFieldResultWindowTest : public FieldResultWindowTest,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(OlderFieldResultWindowTest, AFieldViewDrawsWithItsTitleGrey) {
  const char* date = GetParam();
  {
    ryvale::Database db(file_);
    ryvale::test::DateCompetitionBack(db, date);
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text.rfind("このファイルは" + std::string(date, 4) + "年度版", 0),
            0u)
      << prompter.messages[0].text;
  Select(*w, "C5000021");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  for (int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    w->tabRound->setCurrentIndex(tab);
    Settle();
    ASSERT_EQ(g.Rows(), 5 + 7);
    EXPECT_EQ(w->lblTitle->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
  }
  // In ranking order: the two jumps of 7m45 first, the jumper without a mark last.
  EXPECT_EQ(g.TextMatrix(5, g.ColIndex("REC")), "7m45");
  EXPECT_EQ(g.TextMatrix(10, g.ColIndex("SHIGI")), "6");
  ryvale::test::TypeInto(*w, 10, g.ColIndex("REC"), "701");
  EXPECT_EQ(ryvale::CompetitionDb.QueryInt(
                "SELECT [記録] FROM [マスタ_フィールド] WHERE [種目ID] = 21 AND [試技順] = 6"),
            701);
  EXPECT_EQ(w->lblTitle->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
  Shot(*w, ("field_result_" + std::string(date, 4) + ".png").c_str());
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  w->close();
}

// In such a competition "記録済" of the grid's pop-up on a field event, and the marking of
// 一括処理, have nothing to mark: they end without a word, the title stays grey, and the batch goes
// on with its quick-results page, where the event shows as one not recorded.
TEST_P(OlderFieldResultWindowTest, TheRecordedMarkOfAFieldEventEndsWithoutAWord) {
  const char* date = GetParam();
  {
    ryvale::Database db(file_);
    ryvale::test::DateCompetitionBack(db, date);
    // Ranked and the jumper without a mark absent, so that the batch's result checks find
    // nothing to ask about.
    db.Execute(
        "UPDATE [マスタ_フィールド] SET [順位] = CASE [記録] WHEN 745 THEN 1 WHEN 712 THEN 3"
        " WHEN 698 THEN 4 END WHERE [種目ID] = 21");
    db.Execute(
        "UPDATE [マスタ_フィールド] SET [失格棄権] = '欠場' WHERE [種目ID] = 21 AND [試技順] = 6");
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  ASSERT_EQ(prompter.messages.size(), 1u);  // the limitations
  Select(*w, "C5000021");
  const ryvale::gui::MainCommands& c = w->Commands();
  emit c.menus.at("mnuPup1")->aboutToShow();
  QAction* recorded = c.Item("mnuPup1Kirokuzumi");
  ASSERT_TRUE(recorded->isVisible());
  ASSERT_TRUE(recorded->isEnabled());
  recorded->trigger();
  Settle();
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(w->lblTitle->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));

  const fs::path page = dir_.path() / "Sokuho.htm";
  struct Restore {
    ryvale::BatchSettingsData settings = ryvale::BatchSettings;
    ~Restore() { ryvale::BatchSettings = settings; }
  } restore;
  ryvale::BatchSettings = {};
  ryvale::BatchSettings.Flag = 1;
  ryvale::BatchSettings.RecPrt = 0;
  ryvale::BatchSettings.Sokuho = 1;
  ryvale::BatchSettings.SokuhoFile = page.string();
  c.Button("一括処理実行")->trigger();
  Settle();
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(w->lblTitle->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
  ASSERT_TRUE(fs::exists(page)) << "the batch went on";
  std::ifstream in(page, std::ios::binary);
  const std::string html = ryvale::cp932::Decode(
      std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  // The event's heading, and neither results nor start list (as a field event not recorded).
  EXPECT_NE(html.find("走幅跳"), std::string::npos);
  EXPECT_EQ(html.find("山田"), std::string::npos);
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  w->close();
}

INSTANTIATE_TEST_SUITE_P(Of2007And2006, OlderFieldResultWindowTest,
                         ::testing::Values("2007/01/02", "2006/01/26"));

// Tool > "フィールド順位付け": after a Yes the event's places are set afresh from the marks and the
// view is drawn again in the order of its tab; a No changes nothing, the undo history included.
TEST_F(FieldResultWindowTest, FieldRankingSetsThePlacesAfterAYes) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C5000021");
  QAction* rank = w->Commands().Item("mnuToolRankField");
  ASSERT_TRUE(rank->isEnabled());
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  const int place = g.ColIndex("CHAKU");
  const auto places = [&] {
    return ryvale::Database(file_)
        .QueryText(
            "SELECT GROUP_CONCAT(IFNULL([順位], '-'), ',') FROM (SELECT [順位]"
            " FROM [マスタ_フィールド] WHERE [種目ID] = 21 ORDER BY [試技順])")
        .value_or("");
  };
  ryvale::test::TypeInto(*w, 5, g.ColIndex("BIKO"), "メモ");
  ASSERT_TRUE(w->Commands().Item("mnuEditUndo")->isEnabled());

  prompter.message_answers = {ryvale::MsgAnswer::kNo};
  rank->trigger();
  Settle();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, "順位を付け直します。\rよろしいですか？");
  EXPECT_EQ(prompter.messages[0].buttons, ryvale::MsgButtons::kYesNo);
  EXPECT_EQ(prompter.messages[0].icon, ryvale::MsgIcon::kInformation);
  EXPECT_EQ(places(), "-,-,-,-,-,-");
  EXPECT_TRUE(w->Commands().Item("mnuEditUndo")->isEnabled());

  w->tabRound->setCurrentIndex(1);  // ranking order
  Settle();
  g.Select(7, place, 7, place);
  prompter.message_answers = {ryvale::MsgAnswer::kYes};
  rank->trigger();
  Settle();
  // 745 twice share 1st, 712 3rd, 698 4th; no place without a mark.
  EXPECT_EQ(places(), "3,1,-,4,1,-");
  EXPECT_EQ(w->tabRound->currentIndex(), 1);
  EXPECT_EQ(g.TextMatrix(5, g.ColIndex("REC")), "7m45");
  EXPECT_EQ(g.TextMatrix(5, place), "1");
  EXPECT_EQ(g.TextMatrix(7, place), "3");
  EXPECT_EQ(g.Row(), 7) << "the cursor stays where it was";
  EXPECT_FALSE(w->Commands().Item("mnuEditUndo")->isEnabled());
  Shot(*w, "field_result_ranked.png");

  // Anywhere else the command does nothing.
  Select(*w, "C1000003");
  rank->trigger();
  Settle();
  EXPECT_EQ(prompter.messages.size(), 2u);
}

// At the grid's font every column shows its caption and its widest usual value (a long throw
// with its wind, a wind against, a four-digit bib), and the operator can widen a column by
// dragging its edge; the width holds while the view is edited.
TEST_F(FieldResultWindowTest, MarksAndWindsShowWholeAndColumnsCanBeWidened) {
  {
    ryvale::Database db(file_);
    db.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
        " [記録], [風], [マスタ外]) VALUES (21, 7, 1234, '三段跳子', '東高校', 1542, -3, 1)");
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C5000021");
  ryvale::gui::GridView& v = *w->vsgGrid0;
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  const int row = 5 + 6;
  ASSERT_EQ(g.TextMatrix(row, g.ColIndex("REC")), "15m42");
  ASSERT_EQ(g.TextMatrix(row, g.ColIndex("WIND")), "-0.3");
  for (const char* key : {"NUMBER", "REC", "WIND"}) {
    EXPECT_TRUE(ryvale::test::ShowsWhole(v, row, g.ColIndex(key))) << key;
  }
  EXPECT_TRUE(ryvale::test::ShowsWhole(v, 5, g.ColIndex("WIND"))) << "+1.2";
  for (int c = 0; c < g.Cols(); ++c) {
    if (g.ColWidth(c) != 0) {
      EXPECT_TRUE(ryvale::test::CaptionWhole(v, c)) << g.ColKey(c);
    }
  }
  Shot(*w, "field_result_widths.png");

  const int biko = g.ColIndex("BIKO");
  QHeaderView* header = v.horizontalHeader();
  EXPECT_EQ(header->sectionResizeMode(biko), QHeaderView::Interactive);
  const int frame = w->fraGrid0->width();
  const int wider = v.columnWidth(biko) + 60;
  header->resizeSection(biko, wider);  // as a drag of the caption's edge ends
  Settle();
  EXPECT_EQ(g.ColWidth(biko), wider * 15);
  ryvale::test::TypeInto(*w, 5, biko, "メモ");
  EXPECT_EQ(v.columnWidth(biko), wider);
  EXPECT_GT(w->fraGrid0->width(), frame) << "the frame grows with the grid";
}

// The box "フリガナ表示" belongs to the field view: it stands in the tab row right of the last
// tab, starts unticked, and a click shows or hides the reading columns, in either order of the
// rows and across other views, until the operator clicks it again.
TEST_F(FieldResultWindowTest, TheReadingsBoxBesideTheTabsShowsTheReadings) {
  {
    ryvale::Database db(file_);
    for (const char* table : {"マスタ_フィールド", "マスタ_競技者詳細"}) {
      db.Execute(std::string("UPDATE [") + table +
                 "] SET [競技者名カナ] = 'ヤマダ タロウ', [所属カナ] = 'ヒガシコウコウ'"
                 " WHERE [ナンバー] = 101");
    }
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  QCheckBox* box = w->chkKana;
  EXPECT_FALSE(box->isVisible());
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  const auto click = [&] {
    const QPoint at = box->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, QPointF(at), QPointF(box->mapToGlobal(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
      QApplication::sendEvent(box, &e);
    }
    Settle();
  };
  // The readings as the grid shows them: the name reading's column width, and its text in the
  // row of trial order 1 wherever that row stands.
  const auto readings = [&] {
    const int kana = g.ColIndex("NAMEKN");
    for (int r = 5; r < g.Rows(); ++r) {
      if (g.TextMatrix(r, g.ColIndex("NUMBER")) == "101") {
        return std::to_string(g.ColWidth(kana) > 0) + ":" + g.TextMatrix(r, kana);
      }
    }
    return std::string("no row");
  };

  Select(*w, "C5000021");
  ASSERT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(readings(), "0:ヤマダ タロウ");
  EXPECT_EQ(g.FixedCols(), 6);
  // In the tab row, clear of the last tab.
  QTabBar* tabs = w->tabRound;
  const QRect last = tabs->tabRect(tabs->count() - 1).translated(tabs->mapTo(w.get(), QPoint()));
  const QRect at(box->mapTo(w.get(), QPoint()), box->size());
  EXPECT_GT(at.left(), last.right());
  EXPECT_LT(at.top(), last.bottom());
  EXPECT_GT(at.bottom(), last.top());
  EXPECT_GE(at.width(), box->sizeHint().width()) << "the caption shows whole";
  EXPECT_TRUE(w->rect().contains(at)) << "inside the window";

  click();
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(readings(), "1:ヤマダ タロウ");
  EXPECT_EQ(g.FixedCols(), 4);
  EXPECT_EQ(g.ColIndex("NAMEKN"), 6);
  Shot(*w, "field_result_readings.png");

  tabs->setCurrentIndex(1);
  Settle();
  EXPECT_EQ(readings(), "1:ヤマダ タロウ");

  // Another view hides the box and leaves it as it was.
  Select(*w, "C1000003");
  EXPECT_FALSE(box->isVisible());
  Select(*w, "C5000021");
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(readings(), "1:ヤマダ タロウ");

  click();
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(readings(), "0:ヤマダ タロウ");
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

}  // namespace
