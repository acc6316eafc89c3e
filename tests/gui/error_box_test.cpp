#include "gui/core/error_box.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "support/temp_dir.h"

namespace {

TEST(ErrorBox, ButtonsGiveTheirResponsesAndTheBoxRendersJapanese) {
  const QString text = QString::fromUtf8("-2147217900 構文エラー\r\nFrm0000.FileOpen\r\n");
  struct Case {
    const char* button;
    int response;
  };
  for (const Case& c : {Case{"cmdDebug", 3}, Case{"cmdRetry", 0}, Case{"OKButton", 1},
                        Case{"CancelButton", 2}}) {
    Frm0070 box(text);
    QTimer::singleShot(0, &box, [&] { box.findChild<QPushButton*>(c.button)->click(); });
    box.exec();
    EXPECT_EQ(box.response(), c.response) << c.button;
  }

  Frm0070 box(text);
  box.show();
  EXPECT_EQ(box.windowTitle(), "ERROR!!!");
  EXPECT_EQ(box.findChild<QPlainTextEdit*>("txtMsg")->toPlainText(),
            QString::fromUtf8("-2147217900 構文エラー\nFrm0000.FileOpen\n"));
  EXPECT_EQ(box.findChild<QPushButton*>("OKButton")->text(), QString::fromUtf8("無視して続行(&I)"));
  // Escape and the window's close do nothing: only a button answers.
  box.reject();
  EXPECT_TRUE(box.isVisible());

  ryvale::test::TempDir dir;
  QImage img = box.grab().toImage();
  ASSERT_TRUE(img.save(QString::fromStdString((dir.path() / "Frm0070.png").string())));
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    img.save(QString(keep) + "/Frm0070.png");
  }
  // The label is drawn in white on red: some white pixels must be there (glyphs rendered).
  int white = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 40; x < img.width(); ++x)
      if (img.pixelColor(x, y) == QColor(Qt::white)) ++white;
  EXPECT_GT(white, 50);
  box.close();
}

}  // namespace
