#include "gui/exchange/mark5_dialogs.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/globals.h"
#include "core/schema.h"
#include "exchange/mark5_fixture.h"
#include "gui/core/progress_widget.h"
#include "gui/window_test_support.h"
#include "office/office_service.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::test::Shot;

class Mark5DialogsTest : public ryvale::test::MeetDialogTest {
 protected:
  void TearDown() override { ryvale::office::SetProgramsForTesting("", "", ""); }
  int64_t Events() { return db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]").value_or(-1); }
  static std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
};

TEST_F(Mark5DialogsTest, OutputDialogWritesTheChosenKindAndOpensWhatItWrote) {
  db_.Execute(
      "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('期日1', '2009/12/28')");
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [組数0], "
      "[レーン数0]) VALUES (1, '一般男子', '100m', 0, 1, 8), (2, '一般女子', '150m', 0, 1, 8)");
  Frm9250 w(db_);
  EXPECT_EQ(w.windowTitle(), "ＭＡＲＫ５データ出力");
  EXPECT_EQ(w.Frame2->title(), "出力するデータ");
  EXPECT_FALSE(w.cmdOpen->isEnabled());
  EXPECT_FALSE(w.cmdOutput1->isEnabled());  // nothing chosen yet
  EXPECT_TRUE(w.cmdOutput1->isDefault());
  for (QRadioButton* o : w.optSelect) EXPECT_FALSE(o->isChecked());
  // Nothing runs yet, so the status lines tell of no save.
  EXPECT_EQ(w.ctlProgress1->lblMsg->text(), "");
  EXPECT_EQ(w.ctlProgress1->lblFileName->text(), "");
  Shot(w, "Frm9250_open.png");

  std::vector<fs::path> suggested;
  std::optional<fs::path> answer = dir_.path() / "out" / "classes.txt";
  fs::create_directory(dir_.path() / "out");
  w.choose_file = [&](const fs::path& s) {
    suggested.push_back(s);
    return answer;
  };
  w.optSelect[0]->click();
  EXPECT_EQ(w.Tag, "0");
  ASSERT_TRUE(w.cmdOutput1->isEnabled());
  w.cmdOutput1->click();
  ASSERT_EQ(suggested.size(), 1u);
  EXPECT_EQ(suggested[0], dir_.path() / "091228MARK5クラス");
  EXPECT_EQ(Bytes(*answer), ryvale::cp932::Encode("1\t一般男子\t\t\t一般男子\t\t1\t\t\r\n"
                                                  "2\t一般女子\t\t\t一般女子\t\t2\t\t\r\n"));
  EXPECT_EQ(w.ctlProgress1->lblMsg->text(), "データ出力が完了しました");
  EXPECT_EQ(w.ctlProgress1->lblFileName->text().toStdString(), answer->string());
  EXPECT_TRUE(w.cmdOpen->isEnabled());
  EXPECT_TRUE(w.cmdCancel->isEnabled());
  EXPECT_EQ(w.LastOutputFile, answer->string());
  Shot(w, "Frm9250_done.png");

  // The opener is given the file as one argument.
  const fs::path opener = dir_.path() / "opener.sh";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (dir_.path() / "opened").string()
                        << "\"\n";
  fs::permissions(opener, fs::perms::owner_all);
  ryvale::office::SetProgramsForTesting("", "", opener.string());
  w.cmdOpen->click();
  EXPECT_EQ(Bytes(dir_.path() / "opened"), answer->string());
  EXPECT_TRUE(prompter_.messages.empty());

  // A cancelled save box writes nothing and leaves the open button off.
  answer.reset();
  w.optSelect[2]->click();
  w.cmdOutput1->click();
  EXPECT_EQ(suggested.back(), dir_.path() / "091228MARK5スケジュール");
  EXPECT_FALSE(w.cmdOpen->isEnabled());
  EXPECT_TRUE(w.cmdOutput1->isEnabled());

  // A writer with nothing to write: no completion, nothing to open.
  answer = dir_.path() / "out" / "events.txt";
  db_.Execute("UPDATE [マスタ_実施競技] SET [種目名] = '100m'");
  w.optSelect[1]->click();
  w.cmdOutput1->click();
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "出力するデータはありませんでした");
  EXPECT_FALSE(fs::exists(*answer));
  EXPECT_EQ(w.ctlProgress1->lblMsg->text(), "");
  EXPECT_FALSE(w.cmdOpen->isEnabled());
}

TEST_F(Mark5DialogsTest, ImportWindowReadsTheChosenFolder) {
  const fs::path folder = dir_.path() / "mark5";
  ryvale::test::WriteExport(folder, ryvale::test::SampleExport());
  Frm9260 w(db_);
  EXPECT_EQ(w.windowTitle(), "ＭＡＲＫ５データインポート");
  EXPECT_TRUE(w.cmdCancel->isDefault());
  fs::path started;
  w.choose_folder = [&](const fs::path& start) {
    started = start;
    return std::optional<fs::path>(folder);
  };
  w.Timer1_Timer();
  EXPECT_EQ(started, dir_.path());
  EXPECT_EQ(Events(), 3);
  EXPECT_EQ(w.ctlProgress1->lblMsg->text(), "インポートが完了しました");
  EXPECT_EQ(w.ctlProgress1->lblFileName->text().toStdString(), folder.string());
  EXPECT_EQ(w.ctlProgress1->ProgressBar1->value(), 100);
  EXPECT_TRUE(w.cmdCancel->isEnabled());
  Shot(w, "Frm9260.png");
}

TEST_F(Mark5DialogsTest, ImportWindowSaysNothingWasImportedWhenTheRunIsLeft) {
  const fs::path folder = dir_.path() / "mark5";
  ryvale::test::Mark5Export files = ryvale::test::SampleExport();
  files["記録.txt"][1] = "1,002,1,1,5,A3,,,,10.80,一位,1080,,,+0.4";
  ryvale::test::WriteExport(folder, files);
  prompter_.error_box_answers = {2};  // leave
  Frm9260 w(db_);
  w.choose_folder = [&](const fs::path&) { return std::optional<fs::path>(folder); };
  w.Timer1_Timer();
  EXPECT_EQ(Events(), 0);
  EXPECT_EQ(w.ctlProgress1->lblMsg->text(), "取込を中止しました。データは取り込まれていません。");
  EXPECT_TRUE(w.cmdCancel->isEnabled());
  Shot(w, "Frm9260_left.png");
}

TEST_F(Mark5DialogsTest, ImportWindowClosesWhenTheFolderChoiceIsCancelled) {
  Frm9260 w(db_);
  w.choose_folder = [](const fs::path&) { return std::optional<fs::path>(); };
  w.Timer1_Timer();
  EXPECT_EQ(w.result(), QDialog::Rejected);
  EXPECT_EQ(Events(), 0);
}

}  // namespace
