#include "gui/exchange/application_form_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "core/globals.h"
#include "core/ini_file.h"
#include "core/schema.h"
#include "core/settings_keys.h"
#include "exchange/federation_output_fixture.h"
#include "gui/core/progress_widget.h"
#include "gui/setup/byte_limit_validator.h"
#include "gui/window_test_support.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"
#include "ranking/checks_fixture.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;

class ApplicationFormDialogTest : public ryvale::test::MeetDialogTest {
 protected:
  void SetUp() override {
    ryvale::excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
    ryvale::test::BuildFederationMeet(db_);
    db_.Execute("UPDATE [マスタ_実施競技] SET [規格] = '7.260kg' WHERE [種目名] = '走幅跳'");
    ryvale::SettingsFile.SaveIni(ryvale::settings::kShinsei, "Kaicho", "陸連　会長");
    ryvale::SettingsFile.SaveIni(ryvale::settings::kShinsei, "Address1", "岡山市北区");
  }
  void TearDown() override { ryvale::excel::SetTemplateFolderForTesting({}); }
  // The dialog with its file dialog answered by `answer` and its requests kept.
  std::unique_ptr<Frm4090> Dialog(std::optional<fs::path> answer) {
    auto d = std::make_unique<Frm4090>(db_);
    d->choose_file = [this, answer](const Frm4090::SaveRequest& r) {
      requests_.push_back(r);
      return answer;
    };
    d->open_path = [this](const fs::path& p) { opened_.push_back(p); };
    return d;
  }

  ryvale::test::ScriptedCheckDialogs boxes_;
  std::vector<Frm4090::SaveRequest> requests_;
  std::vector<fs::path> opened_;
};

TEST_F(ApplicationFormDialogTest, LoadsTheSavedTextsAndWritesTheWorkbook) {
  auto d = Dialog(dir_.path() / "form");
  EXPECT_TRUE(d->chkSave->isChecked());
  EXPECT_EQ(d->txtKaicho->text().toStdString(), "陸連　会長");
  EXPECT_EQ(d->txtAddress1->text().toStdString(), "岡山市北区");
  EXPECT_EQ(d->txtShinseisha->text().toStdString(), "");
  EXPECT_EQ(d->txtDate->text().size(), 10);
  EXPECT_FALSE(d->cmdOpen->isEnabled());
  const struct {
    QLineEdit* box;
    int bytes;
  } limits[] = {{d->txtKaicho, 20},
                {d->txtDate, 10},
                {d->txtShinseisha, 20},
                {d->txtAddress1, 40},
                {d->txtAddress2, 40}};
  for (const auto& l : limits) {
    auto* v = dynamic_cast<const ryvale::gui::ByteLimitValidator*>(l.box->validator());
    ASSERT_NE(v, nullptr) << l.box->objectName().toStdString();
    EXPECT_EQ(v->limit(), l.bytes) << l.box->objectName().toStdString();
  }
  d->txtShinseisha->setText("記録　花子");
  d->txtDate->setText("2024-05-10");
  d->txtDate_LostFocus();
  EXPECT_EQ(d->txtDate->text().toStdString(), "2024/05/10");
  ryvale::test::Shot(*d, "frm4090.png");

  d->cmdExecute_Click();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].title, "記録公認申請書出力");
  EXPECT_EQ(requests_[0].file_name, "24330123_記録公認申請書");
  EXPECT_EQ(requests_[0].folder, dir_.path());
  EXPECT_NE(requests_[0].filter.find("*.xlsx"), std::string::npos);
  const fs::path written = dir_.path() / "form.xlsx";
  ASSERT_TRUE(fs::exists(written));
  ryvale::xlsx::Workbook wb = ryvale::xlsx::Workbook::Open(written);
  EXPECT_EQ(wb.sheet(0).Value(6, 8), "記録　花子");
  EXPECT_EQ(wb.sheet(0).Value(3, 9), "2024年5月10日");
  EXPECT_EQ(d->ctlProgress1->progress().Msg(), "記録公認申請書出力が完了しました");
  EXPECT_EQ(d->ctlProgress1->progress().ProgressValue(), 100);
  for (QPushButton* b : {d->cmdOpen, d->cmdExecute, d->cmdCancel, d->cmdSetting}) {
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
  }
  EXPECT_EQ(ryvale::SettingsFile.GetIni(ryvale::settings::kShinsei, "Shinseisha", ""),
            "記録　花子");
  d->cmdOpen->click();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], written);
  ryvale::test::Shot(*d, "frm4090_done.png");
}

TEST_F(ApplicationFormDialogTest, ACancelledSaveDialogWritesNothing) {
  auto d = Dialog(std::nullopt);
  d->txtKaicho->setText("別の会長");
  d->cmdExecute_Click();
  EXPECT_EQ(d->ctlProgress1->progress().Msg(), "処理を中断しました");
  EXPECT_FALSE(d->cmdOpen->isEnabled());
  for (QPushButton* b : {d->cmdExecute, d->cmdCancel, d->cmdSetting}) {
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
  }
  EXPECT_EQ(ryvale::SettingsFile.GetIni(ryvale::settings::kShinsei, "Kaicho", ""), "陸連　会長");
}

TEST_F(ApplicationFormDialogTest, ChecksStopBeforeTheFileIsAskedFor) {
  struct Case {
    const char* name;
    const char* sql;
    size_t data_checks;
    size_t warnings;
  } cases[] = {
      {"meet code of 7 digits",
       "UPDATE [マスタ_プロパティ] SET [値] = '2433012' WHERE [プロパティ名] = '大会コード'", 1, 0},
      {"a throw without its 規格, the warning answered abort",
       "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類])"
       " VALUES (99, '一般男子', '砲丸投', 2)",
       0, 1},
  };
  for (const Case& c : cases) {
    db_.Execute(c.sql);
    boxes_.data_checks.clear();
    boxes_.warnings.clear();
    requests_.clear();
    auto d = Dialog(dir_.path() / "form.xlsx");
    d->cmdExecute_Click();
    EXPECT_TRUE(requests_.empty()) << c.name;
    EXPECT_FALSE(fs::exists(dir_.path() / "form.xlsx")) << c.name;
    EXPECT_EQ(boxes_.data_checks.size(), c.data_checks) << c.name;
    if (c.data_checks) {
      EXPECT_EQ(boxes_.data_checks[0].second, 0) << c.name;
    }
    EXPECT_EQ(boxes_.warnings.size(), c.warnings) << c.name;
    EXPECT_TRUE(d->cmdExecute->isEnabled()) << c.name;
    EXPECT_FALSE(d->cmdOpen->isEnabled()) << c.name;
    db_.Execute(
        "UPDATE [マスタ_プロパティ] SET [値] = '24330123' WHERE [プロパティ名] = '大会コード'");
  }
  // The warning answered "continue" goes on to the file.
  boxes_.answers = {0};
  auto d = Dialog(dir_.path() / "form.xlsx");
  d->cmdExecute_Click();
  EXPECT_EQ(requests_.size(), 1u);
  EXPECT_TRUE(fs::exists(dir_.path() / "form.xlsx"));
}

}  // namespace
