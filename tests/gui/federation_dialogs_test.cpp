#include "gui/exchange/federation_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "core/globals.h"
#include "core/schema.h"
#include "exchange/federation_output.h"
#include "exchange/federation_output_fixture.h"
#include "gui/core/progress_widget.h"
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

}  // namespace
