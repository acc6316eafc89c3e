#include "gui/setup/event_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "explorer/navigation.h"
#include "gui/explorer/explorer_tree_view.h"
#include "gui/setup/up_down.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

using ryvale::setup::EventClass;

QString U(const char* s) { return QString::fromUtf8(s); }

void Type(QWidget* box, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &press);
  }
}

void Leave(QWidget* box) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(box, &out);
}

void Pick(QComboBox* combo, const char* text) {
  const int i = combo->findText(U(text));
  ASSERT_GE(i, 0) << text;
  combo->setCurrentIndex(i);
  emit combo->activated(i);
}

class NoWindow : public ryvale::explorer::NavigationPort {
 public:
  void SetTitle(const std::string& text) override { title = text; }
  void SetGridHighlightFocusOnly(bool) override {}
  std::string SelectedTabKey() const override { return ""; }
  bool KanaChecked() const override { return true; }
  void ApplyMenuState(const ryvale::explorer::MenuState&) override {}
  std::string title;
};

class EventDialogWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_schema_ = ryvale::SchemaVersion;
    saved_folder_ = ryvale::WorkFolder;
    ryvale::WorkFolder = dir_.path();
    path_ = dir_.path() / "meet.qrl";
    ryvale::schema::CreateTemplateFile(path_);
    db_ = ryvale::Database(path_);
    ryvale::SchemaVersion = ryvale::schema::kCurrentSchemaDate;
    db_.Execute(
        "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('期日1', '2025/05/03')");
    db_.Execute(
        "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('期日2', '2025/05/04')");
    db_.Execute(
        "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('第3ラウンド呼称', "
        "'決勝')");
  }
  void TearDown() override {
    EXPECT_TRUE(prompter_.error_boxes.empty());
    ryvale::SchemaVersion = saved_schema_;
    ryvale::WorkFolder = saved_folder_;
    Mod0070::ResetForTesting();
  }

  void Shot(QWidget& w, const QString& name) {
    w.show();
    QApplication::processEvents();
    const QImage img = w.grab().toImage();
    ASSERT_TRUE(img.save(QString::fromStdString((dir_.path() / name.toStdString()).string())));
    if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) img.save(QString(keep) + "/" + name);
  }

  ryvale::test::TempDir dir_;
  std::filesystem::path path_;
  ryvale::Database db_;
  ryvale::test::ScriptedPrompter prompter_;

 private:
  std::string saved_schema_;
  std::filesystem::path saved_folder_;
};

TEST_F(EventDialogWidget, ShowsTheCaptionsAndTheDefaultsOfANewEvent) {
  Frm2010 d(db_, 0);
  ASSERT_TRUE(d.Loaded());
  EXPECT_EQ(d.windowTitle(), U("種目設定"));
  EXPECT_EQ(d.fraTorF->title(), U("トラック/フィールド"));
  EXPECT_EQ(d.fraRound->title(), U("ラウンド設定"));
  EXPECT_EQ(d.optTorF[1]->text(), U("トラック(リレー)"));
  EXPECT_EQ(d.optFormat[1]->text(), U("xx分xx秒xx"));
  EXPECT_EQ(d.cmdCancel->text(), U("キャンセル"));
  EXPECT_TRUE(d.cmdOK->isDefault());
  EXPECT_TRUE(d.optTorF[0]->isChecked());
  EXPECT_TRUE(d.optWind[0]->isChecked());
  EXPECT_EQ(d.cboCmpt->currentText(), U("(使用しない)"));
  EXPECT_EQ(d.txtKosho[2]->text(), U("決勝"));
  EXPECT_EQ(d.txtLanes[1]->text(), "8");
  EXPECT_EQ(d.cboDate[0]->count(), 2);
  EXPECT_EQ(d.cboDate[1]->itemText(1), "05/04");
  EXPECT_EQ(d.cboDate[1]->currentText(), "");
  EXPECT_TRUE(d.lblBS->toolTip().startsWith(U("ホームストレッチ")));
  EXPECT_EQ(d.txtLanes[2]->maxLength(), 3);
  EXPECT_EQ(d.udnLane[2]->maximum(), 899);
  EXPECT_EQ(d.udnKumi[0]->minimum(), 0);
}

TEST_F(EventDialogWidget, BoxesCountShiftJisBytes) {
  Frm2010 d(db_, 0);
  QLineEdit* division = d.cboBumon->lineEdit();
  Type(division, U("あいうえおかきくけこさ"));
  EXPECT_EQ(division->text(), U("あいうえおかきくけこ")) << "20 bytes: ten full-width characters";
  Type(d.txtKosho[0], U("ABCDEFGHIJK"));
  EXPECT_EQ(d.txtKosho[0]->text(), U("ABCDEFGHIJ"));
}

TEST_F(EventDialogWidget, SavesANewFieldEventAndSelectsItsNode) {
  ryvale::gui::ExplorerTreeView tree;
  NoWindow window;
  ryvale::explorer::Navigator nav(tree, window, db_);
  nav.Redraw_Tree();

  Frm2010 d(db_, 0);
  d.cboBumon->lineEdit()->setText(U("一般女子"));
  Pick(d.cboShumoku, "走幅跳");
  EXPECT_TRUE(d.optTorF[2]->isChecked());
  EXPECT_TRUE(d.optWind[0]->isChecked());
  EXPECT_FALSE(d.fraFormat->isEnabled());
  EXPECT_FALSE(d.txtKumi[0]->isEnabled());
  EXPECT_EQ(d.cboKikaku->count(), 0);
  d.cboDate[2]->lineEdit()->setText("503");
  Leave(d.cboDate[2]->lineEdit());
  EXPECT_EQ(d.cboDate[2]->currentText(), "05/03");
  d.txtTimeStat[2]->setText("930");
  Leave(d.txtTimeStat[2]);
  EXPECT_EQ(d.txtTimeStat[2]->text(), "09:30");

  d.cmdOK->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(prompter_.messages.empty());
  const ryvale::setup::EventDialogResult r = d.Result();
  ASSERT_EQ(r.outcome, ryvale::setup::EventDialogOutcome::kSaved);
  EXPECT_EQ(db_.QueryText("SELECT [日付2] FROM [マスタ_実施競技] WHERE [ID] = ?", r.event_id),
            "05/03");
  EXPECT_EQ(db_.QueryText("SELECT [開始時刻2] FROM [マスタ_実施競技] WHERE [ID] = ?", r.event_id),
            "09:30");

  ryvale::setup::ApplyEventDialogResult(nav, window, r);
  EXPECT_EQ(tree.SelectedKey(), ryvale::explorer::ViewKey(5, r.event_id));
  EXPECT_EQ(nav.CurrentNodeKey(), tree.SelectedKey());
  EXPECT_EQ(window.title, tree.Caption("R5") + " : 一般女子 走幅跳");
}

// Leaving a box by Tab, as the keyboard does it: the focus moves through the combo, not the box.
TEST_F(EventDialogWidget, DateAndTimeBoxesAreFormattedWhenTabLeavesThem) {
  Frm2010 d(db_, 0);
  d.show();
  d.activateWindow();
  QApplication::processEvents();
  struct Case {
    QWidget* focus;
    const char* typed;
    std::function<QString()> shown;
    const char* expected;
  } cases[] = {
      {d.cboDate[0], "0613", [&] { return d.cboDate[0]->currentText(); }, "06/13"},
      {d.cboDate[2], "503", [&] { return d.cboDate[2]->currentText(); }, "05/03"},
      {d.txtTimeStat[0], "930", [&] { return d.txtTimeStat[0]->text(); }, "09:30"},
  };
  for (const Case& c : cases) {
    c.focus->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QWidget* box = QApplication::focusWidget();
    ASSERT_NE(box, nullptr) << c.typed;
    Type(box, U(c.typed));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(box, &tab);
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), box) << c.typed;
    EXPECT_EQ(c.shown(), U(c.expected)) << c.typed;
  }
}

TEST_F(EventDialogWidget, EnterInAComboRunsTheChecksOfOk) {
  Frm2010 d(db_, 0);
  d.show();
  d.cboShumoku->lineEdit()->setText("100m");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(d.cboShumoku->lineEdit(), &enter);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "部門名を入力してください。");
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.optTorF[0]->isChecked(), true) << "a typed name applies no preset";
}

TEST_F(EventDialogWidget, EachClassEnablesItsControls) {
  struct Case {
    int option;
    bool wind, format, rows, lanes2, heats2;
    const char* png;
  };
  const Case cases[] = {
      {0, true, true, true, true, true, "event_dialog_track.png"},
      {1, false, true, true, true, true, "event_dialog_relay.png"},
      {2, true, false, false, false, false, "event_dialog_field.png"},
      {3, true, false, false, false, false, "event_dialog_combined.png"},
      {4, false, false, false, true, false, "event_dialog_road.png"},
  };
  Frm2010 d(db_, 0);
  d.cboBumon->lineEdit()->setText(U("高校男子"));
  d.cboShumoku->lineEdit()->setText(U("110mH"));
  d.txtKumi[0]->setText("3");
  d.txtChaku[0]->setText("2");
  d.txtPlus[0]->setText("2");
  d.cboDate[0]->lineEdit()->setText("05/03");
  d.txtTimeStat[0]->setText("10:00");
  for (const Case& c : cases) {
    d.optTorF[c.option]->click();
    ASSERT_TRUE(d.optTorF[c.option]->isChecked());
    EXPECT_EQ(d.fraWind->isEnabled(), c.wind) << c.png;
    EXPECT_EQ(d.fraFormat->isEnabled(), c.format) << c.png;
    EXPECT_EQ(d.chkHand[2]->isEnabled(), c.rows) << c.png;
    EXPECT_EQ(d.txtKumi[0]->isEnabled(), c.rows) << c.png;
    EXPECT_EQ(d.udnChaku[1]->isEnabled(), c.rows) << c.png;
    EXPECT_EQ(d.txtTimeMeet[1]->isEnabled(), c.rows) << c.png;
    EXPECT_EQ(d.txtLanes[2]->isEnabled(), c.lanes2) << c.png;
    EXPECT_EQ(d.txtKumi[2]->isEnabled(), c.heats2) << c.png;
    EXPECT_EQ(d.txtBanhen->isEnabled(), c.heats2) << c.png;
    EXPECT_TRUE(d.txtKosho[2]->isEnabled() && d.cboDate[2]->isEnabled()) << c.png;
    EXPECT_EQ(d.txtKumi[0]->text(), "3") << "values stay when disabled";
    const QColor base = d.txtKumi[0]->palette().color(QPalette::Base);
    EXPECT_EQ(base == QColor(0xC0, 0xC0, 0xC0), !c.rows) << c.png;
    if (!c.wind) {
      EXPECT_TRUE(d.optWind[1]->isChecked()) << c.png;
    }
    if (!c.format) {
      EXPECT_TRUE(d.optFormat[0]->isChecked()) << c.png;
    }
    Shot(d, c.png);
  }
}

// A hand-timing tick set before the class became road would be stored with the road race,
// greyed out of reach: the road class takes it away. Field classes keep theirs, greyed.
TEST_F(EventDialogWidget, TheRoadClassTakesTheHandTimingTickAway) {
  Frm2010 d(db_, 0);
  d.cboBumon->lineEdit()->setText(U("一般男子"));
  d.cboShumoku->lineEdit()->setText(U("ハーフマラソン"));
  d.chkHand[0]->click();
  d.chkHand[2]->click();
  d.optTorF[2]->click();
  EXPECT_TRUE(d.chkHand[2]->isChecked());
  EXPECT_FALSE(d.chkHand[2]->isEnabled());
  d.optTorF[4]->click();
  for (QCheckBox* hand : d.chkHand) {
    EXPECT_FALSE(hand->isChecked());
    EXPECT_FALSE(hand->isEnabled());
  }
  d.txtLanes[2]->setText("50");
  d.cmdOK->click();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(prompter_.messages.empty());
  EXPECT_EQ(db_.QueryText("SELECT [タイム表示] || '/' || [計測単位0] || [計測単位1] || [計測単位2]"
                          " FROM [マスタ_実施競技] WHERE [ID] = ?",
                          d.Result().event_id),
            "3/000");
}

TEST_F(EventDialogWidget, OlderSchemasLoseTheRoadClassAndTheTimes) {
  Frm2010 road_less(db_, 0, nullptr, "2009/01/01");
  EXPECT_FALSE(road_less.optTorF[4]->isEnabled());
  EXPECT_EQ(road_less.txtLanes[2]->maxLength(), 2);
  EXPECT_EQ(road_less.udnLane[2]->maximum(), 99);
  EXPECT_TRUE(road_less.txtTimeStat[0]->isEnabled());

  Frm2010 oldest(db_, 0, nullptr, "2006/01/26");
  for (int r = 0; r < 3; ++r) {
    EXPECT_FALSE(oldest.txtTimeStat[r]->isEnabled());
    EXPECT_FALSE(oldest.txtTimeMeet[r]->isEnabled());
    EXPECT_FALSE(oldest.chkBS[r]->isEnabled());
  }
  EXPECT_TRUE(oldest.txtKumi[0]->isEnabled());
}

TEST_F(EventDialogWidget, AnEditShowsTheStoredEventAndAFailedCheckKeepsItOpen) {
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [規格], [種目種類],"
      " [タイム表示], [レーン数2]) VALUES (4, 1, '一般男子', 'マラソン', NULL, 0, 3, 950)");
  db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (4)");
  Frm2010 d(db_, 4);
  ASSERT_TRUE(d.Loaded());
  EXPECT_TRUE(d.optTorF[4]->isChecked());
  EXPECT_EQ(d.txtLanes[2]->text(), "950");
  d.cmdOK->click();
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "人数は899人以下で設定してください。");
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.txtLanes[2]->text(), "950");
}

}  // namespace
