#include "gui/ranking/check_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "core/globals.h"
#include "core/schema.h"
#include "gui/window_test_support.h"
#include "support/temp_dir.h"

namespace {

const std::string kSample =
    "●019 着順と記録の不整合が見つかりました\r\n"
    " 一般男子 100m 予選(2組3着1234,2組3着1236)\r\n"
    "●021 着順の抜けがあります\r\n"
    " 一般男子 100m 予選 1組(3着-4着)\r\n"
    "●013 オーダーが正しく入力されていません\r\n"
    " 高校女子 4x100mR 予選(2組5レーン 陸上クラブ)\r\n"
    "●016 フィールド競技の風速が入力されていません\r\n"
    " 一般男子 走幅跳 決勝(試技順:2)\r\n"
    "●009 ラウンドの日付が開催期間外です\r\n"
    " 一般男子 100m 予選(05/05)\r\n";

QString U(const char* s) { return QString::fromUtf8(s); }

// Saves the picture in a temporary folder, and in $RYVALE_SCREENSHOTS when set, to be looked at.
void SaveShot(QWidget& w, const char* name) {
  w.show();
  QApplication::processEvents();
  QImage img = w.grab().toImage();
  ryvale::test::TempDir dir;
  ASSERT_TRUE(img.save(QString::fromStdString((dir.path() / name).string())));
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) img.save(QString(keep) + "/" + name);
}

using ryvale::test::DarkPixels;

TEST(CheckDialogs, WarningBoxAnswersThroughItsTwoButtonsOnly) {
  struct Case {
    const char* button;
    int16_t answer;
  };
  for (const Case& c : {Case{"OKButton", 0}, Case{"CancelButton", 1}}) {
    ryvale::WarningAnswer = static_cast<int16_t>(1 - c.answer);
    Frm4060 box(QString::fromStdString(kSample));
    QTimer::singleShot(0, &box, [&] {
      box.reject();  // Escape: nothing happens
      box.close();   // nor from the window's close
      box.findChild<QPushButton*>(c.button)->click();
    });
    box.exec();
    EXPECT_EQ(ryvale::WarningAnswer, c.answer) << c.button;
  }
}

TEST(CheckDialogs, WarningBoxShowsTheMessagesAndRenders) {
  Frm4060 box(QString::fromStdString(kSample));
  EXPECT_EQ(box.windowTitle(), U("警告"));
  EXPECT_EQ(box.size(), QSize(424, 208));
  EXPECT_EQ(box.lblMsg->text(), U("入力データに不備があります。確認してください。"));
  EXPECT_EQ(box.OKButton->text(), U("無視して続行(&I)"));
  EXPECT_EQ(box.CancelButton->text(), U("処理を中止(&C)"));
  EXPECT_TRUE(box.txtMsg->isReadOnly());
  QString shown = QString::fromStdString(kSample);
  shown.replace("\r\n", "\n");
  EXPECT_EQ(box.txtMsg->toPlainText(), shown);
  SaveShot(box, "Frm4060.png");
  // The message list holds rendered glyphs.
  const QImage img = box.grab().toImage();
  EXPECT_GT(DarkPixels(img, box.txtMsg->geometry().adjusted(4, 4, -20, -4)), 500);
  box.close();
}

TEST(CheckDialogs, DataCheckBoxShowsTheIconAndTextOfItsType) {
  struct Case {
    int32_t type;
    const char* visible;  // nullptr: all three as designed
    const char* label;
  };
  const Case cases[] = {
      {0, "picCritical", "入力データに不備があるため、中止します"},
      {1, "picWarning", "警告があります"},
      {2, "picOK", "チェックOK"},
      {3, "picCritical", "入力データに不備がありました。修正してください。"},
      {7, nullptr, "入力データに不備があるため処理できません。"},
  };
  for (const Case& c : cases) {
    Frm4070 box(U("○000 チェックOK"), c.type);
    box.show();
    EXPECT_EQ(box.windowTitle(), U("データチェック"));
    EXPECT_EQ(box.size(), QSize(520, 248));
    EXPECT_EQ(box.lblMsg->text(), U(c.label)) << c.type;
    for (QLabel* icon : {box.picOK, box.picWarning, box.picCritical}) {
      const bool expected = c.visible == nullptr || icon->objectName() == c.visible;
      EXPECT_EQ(icon->isVisible(), expected) << c.type << " " << icon->objectName().toStdString();
    }
    box.close();
  }
}

TEST(CheckDialogs, DataCheckBoxRendersSampleMessages) {
  Frm4070 errors(QString::fromStdString(kSample), ryvale::data_check_type::kCorrect);
  SaveShot(errors, "Frm4070_errors.png");
  EXPECT_GT(DarkPixels(errors.grab().toImage(), errors.txtMsg->geometry().adjusted(4, 4, -20, -4)),
            500);
  errors.close();
  Frm4070 ok(U("○000 チェックOK"), ryvale::data_check_type::kOk);
  SaveShot(ok, "Frm4070_ok.png");
  ok.close();
}

TEST(CheckDialogs, RunsShowTheQtBoxes) {
  ryvale::gui::QtCheckDialogs boxes;
  ryvale::CheckDialogs* previous = ryvale::SetCheckDialogs(&boxes);

  // The warning box of a run shows CheckMessages; its answer is what the run sees.
  ryvale::CheckMessages = kSample;
  QString shown;
  // Once the box is up: it takes the keys typed ahead of it first.
  ryvale::test::WhenModal<Frm4060>([&](Frm4060& box) {
    shown = box.txtMsg->toPlainText();
    box.CancelButton->click();
  });
  ryvale::ShowWarningBox();
  EXPECT_EQ(ryvale::WarningAnswer, 1);
  EXPECT_TRUE(shown.startsWith(U("●019 着順と記録の不整合が見つかりました\n")));

  // The data-check command checks the open competition: a new one passes.
  ryvale::test::TempDir dir;
  ryvale::CompetitionDb =
      ryvale::Database(dir.path() / "meet.qrl", ryvale::Database::Mode::kCreate);
  ryvale::schema::CreateTables(ryvale::CompetitionDb);
  for (const auto& [name, value] : {std::pair{"競技会名", "記録会"},
                                    {"大会コード", "25123456"},
                                    {"競技場名", "競技場"},
                                    {"競技場コード", "1"},
                                    {"陸協名", "東京"},
                                    {"期日1", "2025/06/01"}}) {
    ryvale::CompetitionDb.Execute(
        "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name, value);
  }
  QString label, text;
  ryvale::test::WhenModal<Frm4070>([&](Frm4070& box) {
    label = box.lblMsg->text();
    text = box.txtMsg->toPlainText();
    box.OKButton->click();
  });
  ryvale::gui::RunDataCheckCommand(nullptr);
  EXPECT_EQ(label, U("チェックOK"));
  EXPECT_EQ(text, U("○000 チェックOK"));
  ryvale::CompetitionDb.Close();

  // Without an open competition the command does nothing.
  ryvale::gui::RunDataCheckCommand(nullptr);
  ryvale::SetCheckDialogs(previous);
  ryvale::CheckMessages.clear();
}

}  // namespace
