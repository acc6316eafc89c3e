// The .doc writers' "出力中" windows: one run per show, the .doc written, a failure told to the
// operator; and the heat-building dialog's "旧形式(.doc)" printing its material through them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "gui/output/frm6100.h"
#include "gui/output/frm9460.h"
#include "gui/programme/heat_dialog.h"
#include "gui/window_test_support.h"
#include "office/docx_package.h"
#include "office/office_service.h"
#include "output/print_commands.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class WordWriterWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = ryvale::WorkFolder;
    ryvale::WorkFolder = dir_.path();
    ryvale::SchemaVersion = ryvale::schema::kCurrentSchemaDate;
    ryvale::CompetitionDb =
        ryvale::Database(dir_.path() / "meet.qrl", ryvale::Database::Mode::kCreate);
    ryvale::schema::CreateTables(ryvale::CompetitionDb);
    ryvale::schema::FillTemplateRows(ryvale::CompetitionDb);
    ryvale::CompetitionDb.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [組数0], "
        "[レーン数0],"
        " [組数2], [レーン数2], [ラウンド呼称0], [ラウンド呼称2], [通過着0], [通過プラス0])"
        " VALUES (1, '一般男子', '100m', 0, 2, 2, 1, 8, '予選', '決勝', 1, 2)");
    event_ = static_cast<int32_t>(ryvale::CompetitionDb.LastInsertId());
    for (int h = 1; h <= 2; ++h) {
      for (int l = 1; l <= 2; ++l) {
        ryvale::CompetitionDb.Execute(
            "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
            " [競技者名], [所属]) VALUES (?, 0, ?, ?, ?, '山田 太郎', '東高')",
            event_, h, l, h * 10 + l);
        ryvale::CompetitionDb.Execute(
            "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
            " [着順], [記録]) VALUES (?, 0, ?, ?, ?, ?, ?)",
            event_, h, l, l, l, 1050 + h * 5 + l);
      }
    }
    // Stand-ins: a converter that copies what it is given, and an lp that notes its arguments.
    Script(
        "soffice",
        "while [ $# -gt 0 ]; do case \"$1\" in --convert-to) f=$2; shift;; --outdir) o=$2;"
        " shift;; *) x=$1;; esac; shift; done\ncp \"$x\" \"$o/$(basename \"$x\" .docx).${f%%:*}\"");
    Script("lp", "printf '%s ' \"$@\" > '" + (dir_.path() / "lp.args").string() + "'");
    ryvale::office::SetProgramsForTesting((dir_.path() / "soffice").string(),
                                          (dir_.path() / "lp").string(), "");
  }
  void TearDown() override {
    ryvale::office::SetProgramsForTesting("", "", "");
    ryvale::CompetitionDb.Close();
    ryvale::WorkFolder = saved_folder_;
  }
  void Script(const std::string& name, const std::string& body) {
    const fs::path p = dir_.path() / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
  }
  std::string LpArgs() {
    std::ifstream in(dir_.path() / "lp.args");
    std::string line;
    std::getline(in, line);
    return line;
  }
  ryvale::test::TempDir dir_;
  ryvale::test::ScriptedPrompter prompter_;
  fs::path saved_folder_;
  int32_t event_ = 0;
};

TEST_F(WordWriterWindowTest, WritesTheDocAndCloses) {
  {
    ryvale::gui::WordWriterWindow window(nullptr, "Frm6100");
    window.show();
    QApplication::processEvents();
    const QImage img = window.grab().toImage();
    EXPECT_FALSE(img.isNull());
    if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
      img.save(QString(keep) + "/Frm6100.png");
    }
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("出力中"));
  }
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kResult;
  p.pmlngEventID = event_;
  p.pmstrFileName = (dir_.path() / "results.doc").string();
  const Frm6100::RunOutcome r = ryvale::gui::RunWordProgrammeWriter(nullptr, p);
  EXPECT_TRUE(r.converted);
  EXPECT_TRUE(r.after_action_ok) << r.message;
  EXPECT_TRUE(fs::exists(p.pmstrFileName));
  EXPECT_TRUE(prompter_.messages.empty());

  Frm6110::Params a;
  a.pmstrFileName = (dir_.path() / "teams.doc").string();
  EXPECT_TRUE(ryvale::gui::RunWordAffiliationWriter(nullptr, a).after_action_ok);
  EXPECT_TRUE(fs::exists(a.pmstrFileName));
}

TEST_F(WordWriterWindowTest, AFailureIsShown) {
  ryvale::office::SetProgramsForTesting((dir_.path() / "missing-soffice").string(), "", "");
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kResult;
  p.pmlngEventID = event_;
  p.pmintAfterAction = ryvale::office::kPreview;
  const Frm6100::RunOutcome r = ryvale::gui::RunWordProgrammeDirect(p);
  EXPECT_FALSE(r.after_action_ok);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, ryvale::office::kLibreOfficeMissing);
}

// No to replacing a file of the other form stops both forms alike: the question is the one box,
// the output dialog's status line says "処理を中止しました", and the file stays as it was.
TEST_F(WordWriterWindowTest, ANoToReplacingTheFileIsToldByTheStatusLineInBothForms) {
  std::string word97("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  word97 += std::string(504, '\0');
  for (char c : std::string("WordDocument")) word97 += std::string{c, '\0'};
  const fs::path docxTarget = dir_.path() / "programme.docx";  // the .doc form's target
  Mod6001::ZipEntries(
      docxTarget, {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w:document/>"}});
  const fs::path docTarget = dir_.path() / "programme.doc";  // the .docx form's target
  Mod6001::WriteFileBytes(docTarget, word97);
  for (const bool oldForm : {true, false}) {
    const fs::path target = oldForm ? docxTarget : docTarget;
    const std::string before = Mod6001::ReadFileBytes(target);
    prompter_.messages.clear();
    prompter_.message_answers = {ryvale::MsgAnswer::kNo};
    ryvale::ProgressPanel dialogPanel;  // the output dialog's own status line
    bool written = true;
    if (oldForm) {
      Frm6100::Params p;
      p.pmintKbn = Frm6100::kResult;
      p.pmlngEventID = event_;
      p.pmstrFileName = target.string();
      p.pmOwnerProgress = &dialogPanel;
      written = ryvale::gui::RunWordProgrammeWriter(nullptr, p).converted;
    } else {
      Frm9460::Params p;
      p.pmintKbn = Frm9460::kResult;
      p.pmlngEventID = event_;
      p.pmstrFileName = target.string();
      p.pmOwnerProgress = &dialogPanel;
      written = ryvale::gui::RunProgrammeWriter(nullptr, p).written;
    }
    EXPECT_FALSE(written) << oldForm;
    ASSERT_EQ(prompter_.messages.size(), 1u) << oldForm << " " << prompter_.messages.back().text;
    EXPECT_NE(prompter_.messages[0].text.find("置き換えますか？"), std::string::npos);
    EXPECT_EQ(dialogPanel.Msg(), "処理を中止しました") << oldForm;
    EXPECT_EQ(Mod6001::ReadFileBytes(target), before) << oldForm;
  }
}

TEST_F(WordWriterWindowTest, TheHeatBuildingDialogPrintsTheDocMaterial) {
  Frm4010 dlg(ryvale::CompetitionDb);
  dlg.pmlngSelID = event_;
  dlg.pmlngSelRound = 0;
  dlg.show();
  QApplication::processEvents();
  ASSERT_TRUE(dlg.chkDoc->isEnabled());
  dlg.chkDoc->setChecked(true);
  dlg.optRound[0]->setChecked(true);
  dlg.txtBusu->setText("2");
  dlg.cmdShiryo->click();
  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages[0].text;
  // Printed, two copies, on the default printer; nothing kept in the work folder.
  EXPECT_EQ(LpArgs().substr(0, 8), "-n 2 -- ");
  for (const auto& e : fs::directory_iterator(dir_.path())) {
    EXPECT_NE(e.path().filename().string().rfind("TEMP", 0), 0u) << e.path();
  }
  EXPECT_TRUE(dlg.isVisible());  // the dialog stays open
}

// 資料出力 of a round without results, or of a round nobody is in, sends no job in either form and
// says why in the dialog's own box; the dialog stays. With the results back both forms print.
TEST_F(WordWriterWindowTest, TheHeatBuildingDialogPrintsNoMaterialOfARoundWithoutResults) {
  const fs::path jobs = dir_.path() / "lp.jobs";
  Script("lp", "echo job >> '" + jobs.string() + "'");
  auto sent = [&] { return ryvale::test::LinesIn(jobs); };
  auto& db = ryvale::CompetitionDb;
  const struct {
    const char* round;  // what round 0 holds
    const char* sql;    // run on the fixture's round of four results, undone afterwards
    const char* undo;
    const char* told;
  } cases[] = {
      {"entrants, no result", "UPDATE [マスタ_トラック記録] SET [レーン] = NULL",
       "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順]", Frm0000Print::kNoResultsToPrint},
      {"nobody", "UPDATE [マスタ_エントリー] SET [ナンバー] = NULL, [競技者名] = NULL",
       "UPDATE [マスタ_エントリー] SET [ナンバー] = [組] * 10 + [レーン], [競技者名] = '山田 太郎'",
       Frm0000Print::kNothingToPrint},
  };
  Frm4010 dlg(db);
  dlg.pmlngSelID = event_;
  dlg.pmlngSelRound = 0;
  dlg.show();
  QApplication::processEvents();
  dlg.optRound[0]->setChecked(true);
  for (const auto& c : cases) {
    db.Execute(c.sql);
    for (const bool doc : {false, true}) {
      SCOPED_TRACE(std::string(c.round) + (doc ? " .doc" : " .docx"));
      prompter_.messages.clear();
      dlg.chkDoc->setChecked(doc);
      dlg.cmdShiryo->click();
      std::vector<std::string> told;
      for (const auto& m : prompter_.messages) told.push_back(m.title + ": " + m.text);
      EXPECT_EQ(told, std::vector<std::string>{std::string("自動番組編成: ") + c.told});
      EXPECT_EQ(sent(), 0);
      EXPECT_TRUE(dlg.isVisible());
    }
    db.Execute(c.undo);
  }
  prompter_.messages.clear();
  for (const bool doc : {false, true}) {
    dlg.chkDoc->setChecked(doc);
    dlg.cmdShiryo->click();
  }
  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages[0].text;
  EXPECT_EQ(sent(), 2);
}

}  // namespace
