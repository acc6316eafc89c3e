#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>

#include "app/startup.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "gui/app/main_menus.h"
#include "gui/core/twips.h"
#include "gui/setup/about_dialog.h"
#include "gui/setup/basic_settings_dialog.h"
#include "gui/setup/byte_limit_validator.h"
#include "gui/setup/competition_settings_dialog.h"
#include "gui/setup/printer_dialog.h"
#include "gui/setup/up_down.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

using ryvale::gui::Px;

QString U(const char* s) { return QString::fromUtf8(s); }

int DarkPixels(const QImage& img, const QRect& area) {
  int n = 0;
  for (int y = std::max(0, area.top()); y <= area.bottom() && y < img.height(); ++y)
    for (int x = std::max(0, area.left()); x <= area.right() && x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 110) ++n;
  return n;
}

// Grabs the window to <name>.png: in $RYVALE_SCREENSHOTS when set, else in a folder of the test.
QImage Shoot(QWidget* w, const char* name) {
  QApplication::processEvents();
  const QImage img = w->grab().toImage();
  static ryvale::test::TempDir scratch;
  const char* keep = std::getenv("RYVALE_SCREENSHOTS");
  const QString folder = keep ? QString(keep) : QString::fromStdString(scratch.path().string());
  EXPECT_TRUE(img.save(folder + "/" + name + ".png")) << name;
  return img;
}

void ProcessEventsFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// Where a widget lies in the dialog's picture.
QRect InDialog(QWidget* w, QWidget* dialog) {
  return QRect(w->mapTo(dialog, QPoint(0, 0)), w->size());
}

class SetupDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_work_ = ryvale::WorkFolder;
    ryvale::WorkFolder = dir_.path();
    path_ = dir_.path() / "meet.qrl";
    ryvale::schema::CreateTemplateFile(path_);
    db_ = ryvale::Database(path_);
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    ryvale::WorkFolder = saved_work_;
  }
  std::optional<std::string> Stored(const char* key) {
    return db_.QueryText("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?",
                         std::string(key));
  }

  ryvale::test::TempDir dir_;
  ryvale::test::ScriptedPrompter prompter_;
  std::filesystem::path path_;
  ryvale::Database db_;
  std::filesystem::path saved_work_;
};

// ---- Frm0020 -----------------------------------------------------------------------------

TEST_F(SetupDialogs, CompetitionSettingsRenderEveryTab) {
  const std::pair<const char*, const char*> rows[] = {
      {"競技会名", "第78回 県陸上競技選手権大会"},
      {"期日1", "2025/05/03"},
      {"期日2", "2025/05/05"},
      {"大会コード", "25170001"},
      {"競技場名", "県総合運動公園陸上競技場"},
      {"競技場コード", "171010"},
      {"陸協名", "県陸上競技協会"},
      {"陸協コード", "17"},
      {"主催団体", "県陸上競技協会"},
      {"審判長", "山田 太郎"},
      {"測定区分", "1"},
      {"氏名カナ", "1"},
      {"ＴＲ上位枠出力", "1"},
      {"非公認競技会", "1"},
  };
  for (const auto& [key, value] : rows) {
    db_.Execute("INSERT INTO [マスタ_プロパティ] VALUES (?, ?)", std::string(key),
                std::string(value));
  }
  Frm0020 d(db_);
  ASSERT_TRUE(d.Loaded());
  d.show();
  EXPECT_EQ(d.windowTitle(), U("競技会の設定"));
  EXPECT_EQ(d.size(), QSize(Px(7800), Px(6960)));
  const char* tabs[] = {"一覧表表示情報", "動作設定", "プロ出力既定値"};
  const char* files[] = {"Frm0020_tab0", "Frm0020_tab1", "Frm0020_tab2"};
  EXPECT_EQ(d.SSTab1->currentIndex(), 0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(tabs[i]);
    EXPECT_EQ(d.SSTab1->tabText(i), U(tabs[i]));
    d.SSTab1->setCurrentIndex(i);
    const QImage img = Shoot(&d, files[i]);
    // Every caption and every control of the tab shows on the picture.
    for (const ryvale::setup::PropertyKey& k : ryvale::setup::PropertyKeys()) {
      if (static_cast<int>(k.place) != i + 1) continue;
      QWidget* control = d.ControlOf(k.key);
      ASSERT_TRUE(control->isVisible()) << k.key;
      const QRect at = InDialog(control, &d);
      EXPECT_TRUE(d.rect().contains(at)) << k.key;
      QWidget* caption = d.CaptionOf(k.key) ? static_cast<QWidget*>(d.CaptionOf(k.key)) : control;
      EXPECT_GT(DarkPixels(img, InDialog(caption, &d)), 20) << k.key;
    }
  }
  EXPECT_EQ(d.txtProperty[0]->text(), U("第78回 県陸上競技選手権大会"));
  EXPECT_TRUE(d.chkProperty[11]->isChecked());
  EXPECT_EQ(d.cboProperty->currentText(), "1");
  EXPECT_EQ(d.txtProperty[6]->text(), "8");
}

TEST_F(SetupDialogs, CompetitionSettingsControlsFollowTheKeyTable) {
  Frm0020 d(db_);
  for (const ryvale::setup::PropertyKey& k : ryvale::setup::PropertyKeys()) {
    SCOPED_TRACE(std::string(k.key));
    QWidget* control = d.ControlOf(k.key);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->property("tag").toString().toStdString(), k.key);
    if (auto* check = qobject_cast<QCheckBox*>(control)) {
      EXPECT_EQ(check->text().toStdString(), k.caption);
      continue;
    }
    EXPECT_EQ(d.CaptionOf(k.key)->text().toStdString(), k.caption);
    QLineEdit* box = qobject_cast<QLineEdit*>(control);
    if (!box) box = qobject_cast<QComboBox*>(control)->lineEdit();
    auto* limit = qobject_cast<const ryvale::gui::ByteLimitValidator*>(box->validator());
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->limit(), k.limit_bytes);
  }
  EXPECT_EQ(d.cboProperty->count(), 4);
  EXPECT_EQ(d.chkProperty[5]->toolTip(), U(ryvale::setup::kUncertifiedTooltip));
  EXPECT_TRUE(d.cmdOK->isDefault());
  EXPECT_EQ(d.UpDown1->minimum(), 1);
  EXPECT_EQ(d.UpDown1->maximum(), 99);
}

TEST_F(SetupDialogs, TextBoxesCountCp932Bytes) {
  Frm0020 d(db_);
  QLineEdit* association = d.txtProperty[5];  // 陸協コード: 2 bytes
  association->insert(U("県"));
  EXPECT_EQ(association->text(), U("県"));
  association->insert("1");
  EXPECT_EQ(association->text(), U("県"));
  QLineEdit* venue_code = d.txtProperty[3];  // 競技場コード: 6 bytes
  venue_code->insert(U("県大会出場"));
  EXPECT_EQ(venue_code->text(), U("県大会"));
  QLineEdit* name = d.txtProperty[0];
  name->insert(U("大会①"));
  name->insert(U("걸"));
  EXPECT_EQ(name->text(), U("大会①"));
  // A stored text longer than its box is shown whole and can be shortened.
  ryvale::gui::ByteLimitValidator::SetText(association, U("県大会"));
  EXPECT_EQ(association->text(), U("県大会"));
  association->backspace();
  EXPECT_EQ(association->text(), U("県大"));
  // The spinner steps the places within 1..99.
  d.txtProperty[6]->setText("98");
  d.UpDown1->up->click();
  d.UpDown1->up->click();
  EXPECT_EQ(d.txtProperty[6]->text(), "99");
  d.txtProperty[6]->setText("");
  d.UpDown1->down->click();
  EXPECT_EQ(d.txtProperty[6]->text(), "99");
}

TEST_F(SetupDialogs, CompetitionSettingsOkSavesAndCloses) {
  Frm0020 d(db_);
  d.show();
  d.txtProperty[0]->setText(U("市民大会"));
  d.chkProperty[5]->setChecked(true);
  d.txtProperty[13]->setText("2025/5/3");
  d.cmdOK->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.Result().caption, "市民大会 - Ryvale");
  EXPECT_FALSE(d.Result().record_application_enabled);
  EXPECT_EQ(Stored("競技会名"), "市民大会");
  EXPECT_EQ(Stored("期日1"), "2025/05/03");
  EXPECT_EQ(d.txtProperty[13]->text(), "2025/05/03");
}

TEST_F(SetupDialogs, CompetitionSettingsEnterSavesEscapeKeepsTheTyping) {
  // Escape cancels nothing: the dialog stays with what was typed, from a box, the combo or a
  // check box. キャンセル and the window's close box close it and store nothing.
  const std::optional<std::string> before = Stored("大会コード");
  struct Case {
    const char* what;
    int tab;
    std::function<QWidget*(Frm0020&)> target;
    std::function<void(Frm0020&)> close;
  } cases[] = {
      {"a box, then キャンセル", 0, [](Frm0020& d) { return d.txtProperty[1]; },
       [](Frm0020& d) { d.cmdCancel->click(); }},
      {"the combo, then the close box", 0, [](Frm0020& d) { return d.cboProperty->lineEdit(); },
       [](Frm0020& d) { d.close(); }},
      {"a check box, then キャンセル", 2, [](Frm0020& d) { return d.chkProperty[3]; },
       [](Frm0020& d) { d.cmdCancel->click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frm0020 esc(db_);
    esc.show();
    QApplication::setActiveWindow(&esc);
    // Tab three times from the name to the meet code, and type there.
    for (int i = 0; i < 3; ++i) PressKey(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), esc.txtProperty[1]);
    for (const char* k : {"1", "2", "3"}) {
      QKeyEvent press(QEvent::KeyPress, k[0], Qt::NoModifier, QString(k));
      QApplication::sendEvent(esc.txtProperty[1], &press);
    }
    esc.SSTab1->setCurrentIndex(c.tab);
    QWidget* target = c.target(esc);
    target->setFocus();
    PressKey(target, Qt::Key_Escape);
    EXPECT_TRUE(esc.isVisible());
    EXPECT_EQ(esc.txtProperty[1]->text(), "123");
    c.close(esc);
    EXPECT_FALSE(esc.isVisible());
    EXPECT_EQ(esc.result(), QDialog::Rejected);
    EXPECT_EQ(Stored("大会コード"), before);
  }

  Frm0020 d(db_);
  d.show();
  QApplication::setActiveWindow(&d);
  // The operator types into the competition name first.
  EXPECT_EQ(d.focusWidget(), d.txtProperty[0]);
  d.txtProperty[2]->setFocus();
  d.txtProperty[2]->setText(U("陸上競技場"));
  PressKey(d.txtProperty[2], Qt::Key_Return);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(Stored("競技場名"), "陸上競技場");

  // Also from the combo box and from a check box.
  for (int from = 0; from < 2; ++from) {
    Frm0020 again(db_);
    again.show();
    QApplication::setActiveWindow(&again);
    QWidget* target = from == 0 ? static_cast<QWidget*>(again.cboProperty->lineEdit())
                                : static_cast<QWidget*>(again.chkProperty[3]);
    again.SSTab1->setCurrentIndex(from == 0 ? 0 : 2);
    target->setFocus();
    again.cboProperty->setEditText("2");
    PressKey(target, Qt::Key_Return);
    EXPECT_FALSE(again.isVisible()) << from;
    EXPECT_EQ(Stored("測定区分"), "2");
  }
}

TEST_F(SetupDialogs, CompetitionSettingsFailedSaveKeepsTheDialogOpen) {
  db_.ExecScript(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON [マスタ_プロパティ] "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  prompter_.error_box_answers = {Mod0070::kLeave};
  Frm0020 d(db_);
  d.show();
  d.txtProperty[0]->setText(U("市民大会"));
  d.cmdOK->click();
  EXPECT_TRUE(d.isVisible());
  ASSERT_FALSE(prompter_.messages.empty());
  EXPECT_EQ(prompter_.messages.back().text, "更新に失敗しました");
  EXPECT_EQ(d.txtProperty[0]->text(), U("市民大会"));
  d.cmdCancel->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_FALSE(d.Result().saved);
}

TEST_F(SetupDialogs, CompetitionSettingsOkOnAnUnreadableDateStaysOpenOnTheBox) {
  Frm0020 d(db_);
  d.show();
  QApplication::setActiveWindow(&d);
  d.txtProperty[0]->setText(U("市民大会"));
  d.txtProperty[13]->setText("2025/13/45");
  d.cmdOK->setFocus();
  d.cmdOK->click();
  ProcessEventsFor(50);
  EXPECT_TRUE(d.isVisible());
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].title, "日付エラー");
  EXPECT_EQ(Stored("期日1"), std::nullopt);
  EXPECT_EQ(Stored("競技会名"), std::nullopt);
  EXPECT_EQ(d.focusWidget(), d.txtProperty[13]);
  EXPECT_EQ(d.txtProperty[13]->text(), "2025/13/45");
  EXPECT_EQ(d.txtProperty[13]->selectedText(), "2025/13/45");
  Shoot(&d, "Frm0020_date_error");
  // Corrected in the box, Enter saves and closes.
  d.txtProperty[13]->setText("2025/5/3");
  PressKey(d.txtProperty[13], Qt::Key_Return);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(Stored("期日1"), "2025/05/03");
  EXPECT_EQ(Stored("競技会名"), "市民大会");
}

TEST_F(SetupDialogs, DateBoxIsNormalisedWhenItLosesTheFocus) {
  Frm0020 d(db_);
  d.show();
  QApplication::setActiveWindow(&d);
  QLineEdit* first_day = d.txtProperty[13];
  first_day->setFocus();
  QApplication::processEvents();
  first_day->setText("2025/5/3");
  d.txtProperty[14]->setFocus();
  ProcessEventsFor(50);
  EXPECT_EQ(first_day->text(), "2025/05/03");
  EXPECT_TRUE(prompter_.messages.empty());

  d.txtProperty[14]->setText("2025/2/30");
  d.txtProperty[1]->setFocus();
  ProcessEventsFor(50);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].title, "日付エラー");
  EXPECT_EQ(d.txtProperty[14]->text(), "2025/2/30");
}

TEST_F(SetupDialogs, UnreadablePropertiesShowNoDialog) {
  db_.ExecScript("DROP TABLE [マスタ_プロパティ]");
  prompter_.error_box_answers = {Mod0070::kLeave};
  const ryvale::setup::CompetitionSettingsResult r =
      ryvale::gui::ShowCompetitionSettings(nullptr, db_);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
}

// ---- Frm0030 -----------------------------------------------------------------------------

class BasicSettingsDialog : public SetupDialogs {
 protected:
  void SetUp() override {
    SetupDialogs::SetUp();
    saved_ini_ = ryvale::SettingsFile.FileName();
    saved_batch_ = ryvale::BatchSettings;
    saved_enter_ = ryvale::EnterDirection;
    saved_cert_ = ryvale::CertificateDbPath1;
    ryvale::SettingsFile.SetFileName(dir_.path() / "QUARLE.ini");
    ryvale::BatchSettings = {};
    ryvale::BatchSettings.Banhen = 0;
    ryvale::BatchSettings.BhnRep = 1;
    ryvale::BatchSettings.RecPrt = 1;
    ryvale::BatchSettings.SokuhoFile = "/srv/web/Sokuho.htm";
    ryvale::EnterDirection = {0, 0, 1, 0, 1, 2};
    ryvale::CertificateDbPath1 = "/opt/ryvale/Kirokusho.mdb";
  }
  void TearDown() override {
    ryvale::SettingsFile.SetFileName(saved_ini_);
    ryvale::BatchSettings = saved_batch_;
    ryvale::EnterDirection = saved_enter_;
    ryvale::CertificateDbPath1 = saved_cert_;
    SetupDialogs::TearDown();
  }
  std::string Key(const char* key) {
    return ryvale::SettingsFile.GetIni("Settings", key, "<missing>");
  }

  std::filesystem::path saved_ini_, saved_cert_;
  ryvale::BatchSettingsData saved_batch_;
  std::array<int16_t, 6> saved_enter_;
};

TEST_F(BasicSettingsDialog, RendersEveryTabAndOpensOnTheAskedOne) {
  Frm0030 d(0);
  d.show();
  EXPECT_EQ(d.windowTitle(), U("基本設定"));
  const char* tabs[] = {"起動設定", "フォルダ", "Enterキー", "一括処理"};
  const char* files[] = {"Frm0030_tab0", "Frm0030_tab1", "Frm0030_tab2", "Frm0030_tab3"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.SSTab1->tabText(i), U(tabs[i]));
    d.SSTab1->setCurrentIndex(i);
    const QImage img = Shoot(&d, files[i]);
    EXPECT_EQ(img.size(), QSize(Px(6840), Px(5580)));
    // Every child of the page lies inside the dialog and shows something.
    for (QWidget* w : d.SSTab1->widget(i)->findChildren<QWidget*>()) {
      if (!w->isVisible() || qobject_cast<QToolButton*>(w)) continue;
      const QRect at = InDialog(w, &d);
      EXPECT_TRUE(d.rect().contains(at)) << w->objectName().toStdString();
    }
  }
  EXPECT_GT(DarkPixels(Shoot(&d, "Frm0030_tab3"), InDialog(d.chkStLstPrt, &d)), 60);
  for (int16_t tab : {0, 2, 3}) {
    Frm0030 opened(tab);
    EXPECT_EQ(opened.SSTab1->currentIndex(), tab);
  }
}

TEST_F(BasicSettingsDialog, ShowsTheRunningValuesAndTheEnabling) {
  Frm0030 d(3);
  EXPECT_TRUE(d.chkTempClear->isChecked());
  EXPECT_EQ(d.txtFontSizeExplorer->text(), "12");
  EXPECT_EQ(d.txtKirokusho->text(), "/opt/ryvale/Kirokusho.mdb");
  EXPECT_TRUE(d.optEnter[0][0]->isChecked());
  EXPECT_TRUE(d.optEnter[1][1]->isChecked());
  EXPECT_TRUE(d.optEnter[4][2]->isChecked());
  EXPECT_EQ(d.optEnter[4][2]->text(), U("記録→風"));
  EXPECT_EQ(d.optEnter[0][2], nullptr);
  // BhnRep is checked but greyed out while Banhen is off.
  EXPECT_TRUE(d.chkBhnRep->isChecked());
  EXPECT_FALSE(d.chkBhnRep->isEnabled());
  EXPECT_TRUE(d.chkRecPrtBhn->isEnabled());
  d.chkBanhen->click();
  EXPECT_TRUE(d.chkBhnRep->isEnabled());
  d.chkRecPrt->click();
  EXPECT_FALSE(d.chkRecPrtBhn->isEnabled());
  EXPECT_EQ(d.txtSokuhoFile->text(), "/srv/web/Sokuho.htm");
}

TEST_F(BasicSettingsDialog, OkWritesTheFileAndTheRunningCopiesCancelNothing) {
  {
    Frm0030 d(0);
    d.show();
    d.chkTempClear->setChecked(false);
    d.optEnter[0][1]->click();
    d.txtBusu->setText("3.5");
    d.txtBusuKojin->setText("0");
    d.cmdCancel->click();
    EXPECT_FALSE(d.isVisible());
  }
  EXPECT_EQ(Key("TempClear"), "<missing>");
  EXPECT_EQ(ryvale::EnterDirection[1], 0);

  Frm0030 d(0);
  d.show();
  d.chkTempClear->setChecked(false);
  d.optEnter[0][1]->click();
  d.txtBusu->setText("3.5");
  d.txtBusuKojin->setText("0");
  d.chkBanhen->click();
  d.chkBanhen->click();  // off again: BhnRep greyed out, still checked
  d.cmdOK->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(Key("TempClear"), "0");
  EXPECT_EQ(Key("Enter1"), "1");
  EXPECT_EQ(Key("Busu"), "4");
  EXPECT_EQ(Key("BusuKojin"), "0");
  EXPECT_EQ(Key("BhnRep"), "1");
  EXPECT_EQ(ryvale::EnterDirection[1], 1);
  EXPECT_EQ(ryvale::BatchSettings.Busu, 4);
}

TEST_F(BasicSettingsDialog, ChoosersFillTheirBoxesAFolderNamedErrIncluded) {
  Frm0030 d(1);
  std::vector<std::filesystem::path> starts;
  d.BrowseFolder = [&](const std::filesystem::path& start, const std::string&) {
    starts.push_back(start);
    return std::optional<std::filesystem::path>("/data/ERRATA");
  };
  d.txtDefFolder->setText("/data/start");
  d.cmdSansho->click();
  EXPECT_EQ(d.txtDefFolder->text(), "/data/ERRATA");
  EXPECT_EQ(starts, std::vector<std::filesystem::path>{"/data/start"});

  struct Asked {
    QString preset, filter;
    bool must_exist;
  };
  std::vector<Asked> asked;
  std::optional<QString> answer = QString("/data/賞状.mdb");
  d.ChooseFile = [&](const QString& preset, const QString& filter, bool must_exist) {
    asked.push_back({preset, filter, must_exist});
    return answer;
  };
  d.txtKirokusho2->setText("/old/k2.mdb");
  d.cmdSansho22->click();
  EXPECT_EQ(d.txtKirokusho2->text(), U("/data/賞状.mdb"));
  answer.reset();  // cancelled
  d.cmdSanshoHTM->click();
  EXPECT_EQ(d.txtSokuhoFile->text(), "/srv/web/Sokuho.htm");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].preset, "/old/k2.mdb");
  EXPECT_EQ(asked[0].filter, U("Word文書(*.docx);;すべてのファイル(*.*)"));
  EXPECT_TRUE(asked[0].must_exist);
  EXPECT_EQ(asked[1].filter, U("HTMLファイル(*.htm);;すべてのファイル(*.*)"));
  EXPECT_FALSE(asked[1].must_exist);
}

// ---- Frm1060 -----------------------------------------------------------------------------

TEST_F(SetupDialogs, PrinterSettings) {
  const std::string saved = ryvale::PrinterName;
  auto installed = [] { return ryvale::office::PrinterList{true, {"Canon_LBP", "EPSON_PX"}}; };
  struct Case {
    const char* what;
    std::string before;
    int selected;
    int choose;  // -1: keep the selection
    bool ok;
    std::string after;
    QString extra;  // the entry of a chosen printer not listed
  };
  const Case cases[] = {
      {"first opening", "", 0, -1, true, "", {}},
      {"choose a printer", "", 0, 2, true, "EPSON_PX", {}},
      {"reopened on the choice", "EPSON_PX", 2, -1, true, "EPSON_PX", {}},
      {"back to the default", "EPSON_PX", 2, 0, true, "", {}},
      {"cancel keeps the name", "Canon_LBP", 1, 2, false, "Canon_LBP", {}},
      // A printer the service does not list now is shown and kept until the operator chooses.
      {"a removed printer", "HP_Gone", 3, -1, true, "HP_Gone", U("HP_Gone（見つかりません）")},
      {"a removed printer left for another", "HP_Gone", 3, 1, true, "Canon_LBP",
       U("HP_Gone（見つかりません）")},
      {"names compare with case", "epson_px", 3, -1, true, "epson_px",
       U("epson_px（見つかりません）")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ryvale::PrinterName = c.before;
    Frm1060 d(nullptr, installed);
    d.show();
    EXPECT_EQ(d.windowTitle(), U("プリンタ設定"));
    ASSERT_EQ(d.cboPrinter->count(), c.extra.isEmpty() ? 3 : 4);
    EXPECT_EQ(d.cboPrinter->itemText(0), U("(通常使うプリンタ)"));
    if (!c.extra.isEmpty()) {
      EXPECT_EQ(d.cboPrinter->itemText(3), c.extra);
    }
    EXPECT_EQ(d.cboPrinter->currentIndex(), c.selected);
    if (c.choose >= 0) d.cboPrinter->setCurrentIndex(c.choose);
    (c.ok ? d.cmdOK : d.cmdCancel)->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(ryvale::PrinterName, c.after);
  }
  ryvale::PrinterName = "EPSON_PX";
  Frm1060 d(nullptr, installed);
  d.show();
  const QImage img = Shoot(&d, "Frm1060");
  EXPECT_GT(DarkPixels(img, d.cboPrinter->geometry()), 40);
  ryvale::PrinterName = saved;
}

// ---- Frm0010 -----------------------------------------------------------------------------

TEST_F(SetupDialogs, AboutBoxShowsItsTextsAndTheProbedVersions) {
  auto probes = std::make_unique<ryvale::setup::OfficeProbes>([] { return std::string("7.4.7.2"); },
                                                              [] { return std::string("7.4.7.2"); },
                                                              [] { return std::string(); });
  Frm0010 box(nullptr, {}, std::move(probes));
  box.show();
  EXPECT_EQ(box.windowTitle(), U("バージョン情報"));
  EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(box.lblVersion->text(), U("バージョン 2025.2.0"));
  EXPECT_EQ(box.lblTitle->text(), "Ryvale");
  EXPECT_EQ(box.lblTitleYear->text(), U("2025年度版"));
  EXPECT_EQ(box.lblSubTitle->text(), U("陸上競技・記録処理支援ツール"));
  EXPECT_TRUE(
      box.lblDescription->text().startsWith(U("アプリケーションの説明\n本アプリケーションは")));
  EXPECT_TRUE(box.lblDisclaimer->text().contains(U("無保証")));
  EXPECT_EQ(box.lblOfficeVersion->text(), "Office Version");
  // The probes answer on threads of their own, as soon as the machine runs them.
  const QString probed = "Word Ver:7.4.7.2  Excel Ver:7.4.7.2  Access Ver:";
  QElapsedTimer t;
  t.start();
  while (box.lblOfficeVersion->text() != probed && t.elapsed() < 120000) ProcessEventsFor(10);
  EXPECT_EQ(box.lblOfficeVersion->text(), probed);
  const QImage img = Shoot(&box, "Frm0010");
  for (QWidget* w :
       {static_cast<QWidget*>(box.lblSubTitle), static_cast<QWidget*>(box.lblVersion),
        static_cast<QWidget*>(box.lblDescription), static_cast<QWidget*>(box.lblDisclaimer),
        static_cast<QWidget*>(box.lblOfficeVersion)}) {
    EXPECT_GT(DarkPixels(img, InDialog(w, &box)), 40) << w->objectName().toStdString();
  }
}

TEST_F(SetupDialogs, AboutBoxClosedAtOnceIsNeverTouchedAgain) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<bool> started{false};
  std::atomic<int> later{0};
  auto probes = std::make_unique<ryvale::setup::OfficeProbes>(
      [&] {
        started = true;
        gate.wait();
        return std::string("7.4");
      },
      [&] { return ++later, std::string("7.4"); }, [&] { return ++later, std::string(); });
  auto box = std::make_unique<Frm0010>(nullptr, std::function<void()>{}, std::move(probes));
  box->show();
  QElapsedTimer t;
  t.start();
  while (!started && t.elapsed() < 120000) QApplication::processEvents();
  ASSERT_TRUE(started);
  // The box answers while the probe runs.
  PressKey(box->cmdOK, Qt::Key_Escape);
  EXPECT_TRUE(box->Closed());
  EXPECT_FALSE(box->isVisible());
  release.set_value();
  ProcessEventsFor(200);
  EXPECT_EQ(box->lblOfficeVersion->text(), "Office Version");
  EXPECT_EQ(later, 0);
  // Destroying the box while nothing runs any more is safe too.
  box.reset();
  ProcessEventsFor(50);
}

TEST_F(SetupDialogs, AboutIconRevealsTheHiddenSpecialItems) {
  QMainWindow window;
  ryvale::gui::MainCommands commands = ryvale::gui::BuildMainCommands(window);
  int clicks = 0;
  Frm0010 box(
      nullptr,
      [&] {
        ++clicks;
        ryvale::gui::RevealHiddenSpecialItems(commands);
      },
      std::make_unique<ryvale::setup::OfficeProbes>([] { return std::string(); },
                                                    [] { return std::string(); },
                                                    [] { return std::string(); }));
  box.show();
  EXPECT_FALSE(commands.Item("mnuSpecialCertif")->isVisible());
  EXPECT_FALSE(commands.Item("mnuSpetialHoshu")->isVisible());
  const QPoint centre = box.picIcon->rect().center();
  for (int i = 0; i < 2; ++i) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, centre, box.picIcon->mapToGlobal(centre), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
      QApplication::sendEvent(box.picIcon, &e);
    }
  }
  EXPECT_EQ(clicks, 2);
  for (std::string_view name : ryvale::setup::HiddenSpecialItems()) {
    EXPECT_TRUE(commands.Item(std::string(name))->isVisible()) << name;
  }
  for (const char* stays : {"mnuSpecialFinal", "mnuSpecialBar1", "mnuSpecialCheck"}) {
    EXPECT_FALSE(commands.Item(stays)->isVisible()) << stays;
  }
  box.cmdOK->click();
  EXPECT_TRUE(commands.Item("mnuSpecialRankMatch")->isVisible());
}

}  // namespace
