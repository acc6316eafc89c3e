#include "gui/exchange/federation_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <filesystem>

#include "core/globals.h"
#include "core/schema.h"
#include "exchange/federation_output.h"
#include "exchange/federation_output_fixture.h"
#include "gui/core/progress_widget.h"
#include "gui/core/typed_ahead.h"
#include "gui/key_queue.h"
#include "gui/ranking/check_dialogs.h"
#include "gui/window_test_support.h"
#include "ranking/checks_fixture.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;

class FederationDialogTest : public ryvale::test::MeetDialogTest {
 protected:
  void SetUp() override { ryvale::test::BuildFederationMeet(db_); }

  ryvale::test::ScriptedCheckDialogs boxes_;
};

TEST_F(FederationDialogTest, LoadsTheKindsAndWritesTheTickedFiles) {
  Frm4080 d(db_);
  // Every kind the meet has is ticked, combined events never.
  for (int k : {1, 2, 3, 4, 6}) EXPECT_TRUE(d.chk[k]->isChecked()) << k;
  EXPECT_FALSE(d.chk[5]->isChecked());
  EXPECT_TRUE(d.optSelect[2]->isChecked());
  EXPECT_FALSE(d.txtImpFolder->isEnabled());
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  EXPECT_EQ(d.txtOutFolder->text().toStdString(), dir_.path().string());
  ryvale::test::Shot(d, "frm4080.png");

  prompter_.message_answers = {ryvale::MsgAnswer::kYes};
  boxes_.answers = {0};  // the federation checks may warn: continue
  d.chk[2]->setChecked(false);
  d.cmdExecute_Click();
  for (int k : {1, 3, 4, 6}) {
    EXPECT_TRUE(fs::exists(dir_.path() / ("24330123" + ryvale::exchange::FederationFileSuffix(k))))
        << k;
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "24330123_02REL.csv"));
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  EXPECT_EQ(d.ctlProgress1->progress().Msg(), "陸連申請データ出力が完了しました");
}

TEST_F(FederationDialogTest, PropertyErrorsStopBeforeAnythingIsWritten) {
  db_.Execute(
      "UPDATE [マスタ_プロパティ] SET [値] = '2433012' WHERE [プロパティ名] = '大会コード'");
  Frm4080 d(db_);
  d.cmdExecute_Click();
  EXPECT_FALSE(fs::exists(dir_.path() / "2433012_01TRK.csv"));
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  EXPECT_TRUE(d.cmdExecute->isEnabled());
  ASSERT_EQ(boxes_.data_checks.size(), 1u);
  EXPECT_EQ(boxes_.data_checks[0].first, "●003 競技会コードの桁数が違います\r\n");
  EXPECT_EQ(boxes_.data_checks[0].second, 0);
}

// A run whose writers warn (no field-input workbook in the folder named) ends with the warnings
// box, answered with Enter. The dialog then has the keyboard again, on its close button: an Enter
// meant for the main window closes the dialog and never runs the output a second time.
TEST_F(FederationDialogTest, AnEnterAfterTheWarningsBoxNeverRunsTheOutputAgain) {
  QWidget main;
  main.show();
  ryvale::gui::QtCheckDialogs shown(&main);
  ryvale::CheckDialogs* scripted = ryvale::SetCheckDialogs(&shown);
  const fs::path sheets = dir_.path() / "sheets";
  fs::create_directory(sheets);
  Frm4080 d(db_, &main);
  d.setWindowModality(Qt::ApplicationModal);
  d.show();
  d.activateWindow();
  ryvale::test::Settle();
  d.chkFieldDtl->click();
  d.txtImpFolder->setText(QString::fromStdString(sheets.string()));
  // Enter answers the box at once, as after a pause to read it.
  const auto pause = ryvale::gui::BlindTypingHold::SetReadingPause(std::chrono::milliseconds(0));
  int warnings = 0;
  QPointer<QWidget> last_box;
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [&] {
    QWidget* up = QApplication::activeModalWidget();
    if (auto* checks = dynamic_cast<Frm4060*>(up)) {
      checks->OKButton->click();  // the federation checks: go on
    } else if (auto* box = dynamic_cast<Frm4070*>(up); box && box != last_box) {
      ++warnings;
      last_box = box;
      ryvale::test::SendKey(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    } else if (box) {
      ADD_FAILURE() << "Enter did not answer the warnings box";
      box->reject();
    }
  });
  boxes.start(10);
  prompter_.message_answers = {ryvale::MsgAnswer::kYes, ryvale::MsgAnswer::kYes};
  ryvale::test::KeyQueue keys;
  keys.Press(Qt::Key_E, Qt::AltModifier);
  for (int i = 0;
       i < 3000 && d.ctlProgress1->progress().Msg() != "陸連申請データ出力が完了しました"; ++i) {
    QThread::msleep(10);
    ryvale::test::KeyQueue::Drain();
  }
  ASSERT_EQ(d.ctlProgress1->progress().Msg(), "陸連申請データ出力が完了しました");
  EXPECT_EQ(warnings, 1);
  // Where the window system gives the keys: to the dialog up, the main window below it.
  QWidget* up = QApplication::activeModalWidget();
  ASSERT_EQ(up, &d);
  ryvale::test::SendKey(up->focusWidget() ? up->focusWidget() : up, Qt::Key_Return);
  ryvale::test::Settle();
  boxes.stop();
  ryvale::gui::BlindTypingHold::SetReadingPause(pause);
  ryvale::SetCheckDialogs(scripted);
  int runs = 0;
  for (const auto& m : prompter_.messages) runs += m.text == "データ出力を開始しますか？";
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(warnings, 1);
  EXPECT_FALSE(d.isVisible());
}

}  // namespace
