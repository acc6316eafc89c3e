#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/cp932.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/schema.h"
#include "gui/devices/scoreboard_gui.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "gui/window_test_support.h"

namespace {

namespace fs = std::filesystem;

QString U(const char* s) { return QString::fromUtf8(s); }

using ryvale::test::Shot;

std::string Decoded(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return ryvale::cp932::Decode(s.str());
}

class ScoreboardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"st", "re"}) {
      fs::create_directories(dir_.path() / f);
    }
    ASSERT_TRUE(
        ryvale::SettingsFile.SaveIni("Denko", "FolderStLst", (dir_.path() / "st").string()));
    ASSERT_TRUE(
        ryvale::SettingsFile.SaveIni("Denko", "FolderReslut", (dir_.path() / "re").string()));
    ryvale::schema::CreateTemplateFile(dir_.path() / "meet.qrl");
    db_ = ryvale::Database(dir_.path() / "meet.qrl");
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [組数0], [レーン数0], [ラウンド呼称0], [組数1], [レーン数1], [ラウンド呼称1], [組数2],"
        " [レーン数2]) VALUES (7, 1, '男子', '400m', 0, 0, 3, 4, '予選', 1, 8, '決勝', 0, 0)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, 7, 0, 0, 3, 4));
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 * [組] + [レーン], [競技者名] = '選手',"
        " [所属] = '高校' WHERE [種目ID] = 7");
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [記録] = 4800 + [画面表示順]"
        " WHERE [種目ID] = 7 AND [組] = 2");
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [組数0], [レーン数0], [組数1], [レーン数1], [組数2], [レーン数2], [ラウンド呼称2])"
        " VALUES (9, 2, '女子', '砲丸投', 2, 0, 0, 0, 0, 0, 0, 0, '決勝')");
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名])"
        " VALUES (9, 1, 901, '投擲')");
  }
  void TearDown() override { db_.Close(); }

  // The dialog preset as F12 presets it on the view `node`, round tab `tab`, with `grid` as the
  // result grid on screen; then shown.
  void ShowPreset(ryvale::gui::Frm7020& dlg, const char* node, const char* tab,
                  const ryvale::editing::GridModel& grid = {}) {
    ryvale::editing::MainViewState view;
    view.CurrentNodeKey = node;
    view.RoundTabKey = tab;
    ryvale::gui::PresetFrm7020(dlg, db_, view, grid);
    dlg.show();
  }

  ryvale::test::TempDir dir_;
  ryvale::test::WorkFolderScope globals_{dir_.path()};
  ryvale::test::ScriptedPrompter prompter_;
  ryvale::Database db_;
};

TEST_F(ScoreboardWindowTest, F12OnATrackResultRowWritesThatHeat) {
  ryvale::editing::GridModel grid;
  grid.SetCols(6);
  grid.SetRows(12);
  grid.SetFixedRows(5);
  grid.SetTextMatrix(8, 3, "2組");
  grid.SetRow(8);

  ryvale::gui::Frm7020 dlg(db_, nullptr);
  ShowPreset(dlg, "C4000007", "K0", grid);
  EXPECT_TRUE(dlg.optSelect0->isChecked());
  EXPECT_EQ(dlg.cboShumoku->count(), 3);  // 400m 予選, 400m 決勝, 砲丸投 決勝
  EXPECT_EQ(dlg.cboShumoku->currentText(), U("男子 400m 予選"));
  EXPECT_EQ(dlg.cboKumi->count(), 3);
  EXPECT_TRUE(dlg.chkKumi->isChecked());
  EXPECT_EQ(dlg.cboKumi->currentText(), U("2組"));

  dlg.cmdOutput->click();
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].icon, ryvale::MsgIcon::kInformation);
  const fs::path file = dir_.path() / "re" / "000007_0_02.re";
  ASSERT_TRUE(fs::exists(file)) << prompter_.messages[0].text;
  EXPECT_EQ(Decoded(file).substr(0, Decoded(file).find("\r\n")),
            "競技結果\t男子 400m\t予選\t2組\t");
  EXPECT_NE(Decoded(file).find("\t48.01\t"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path() / "re"), fs::directory_iterator()), 1);
  Shot(dlg, "Frm7020.png");
}

TEST_F(ScoreboardWindowTest, WithoutTheHeatCheckEveryHeatOfTheRoundIsWritten) {
  ryvale::gui::Frm7020 dlg(db_, nullptr);
  ShowPreset(dlg, "C2000007", "K0");
  EXPECT_TRUE(dlg.optSelect1->isChecked());
  EXPECT_FALSE(dlg.chkKumi->isChecked());
  EXPECT_FALSE(dlg.cboKumi->isEnabled());
  dlg.cmdOutput->click();
  for (const char* name : {"000007_0_01.st", "000007_0_02.st", "000007_0_03.st"}) {
    EXPECT_TRUE(fs::exists(dir_.path() / "st" / name)) << name;
  }
  EXPECT_NE(dlg.lblMessage->text().indexOf(U("3 件")), -1);

  // A start-list folder that went away: reported, nothing claims success.
  fs::remove_all(dir_.path() / "st");
  dlg.cmdOutput->click();
  ASSERT_EQ(prompter_.messages.size(), 2u);
  EXPECT_EQ(prompter_.messages[1].icon, ryvale::MsgIcon::kCritical);
  EXPECT_NE(prompter_.messages[1].text.find("出力先フォルダがありません"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_.path() / "st"));
}

TEST_F(ScoreboardWindowTest, F12OnAFieldEventWithoutMarksOffersItsStartList) {
  ryvale::gui::Frm7020 dlg(db_, nullptr);
  ShowPreset(dlg, "C5000009", "F0");
  EXPECT_TRUE(dlg.optSelect1->isChecked());
  EXPECT_EQ(dlg.cboShumoku->currentText(), U("女子 砲丸投 決勝"));
  EXPECT_EQ(dlg.cboKumi->count(), 1);
}

}  // namespace
