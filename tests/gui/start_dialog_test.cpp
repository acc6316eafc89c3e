#include "gui/app/start_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <array>
#include <cstdlib>

#include "core/error_handling.h"
#include "gui/core/twips.h"
#include "support/temp_dir.h"

namespace {

using ryvale::app::kStartNew;
using ryvale::app::kStartNothing;
using ryvale::app::kStartOpenOther;
using ryvale::app::kStartOpenRecent;

const std::array<std::string, 5> kRecent = {"/home/u/ignored.qrl", "/home/u/陸上/県選手権2025.qrl",
                                            "", "/srv/meets/市民大会.qrl", ""};

QString U(const char* s) { return QString::fromUtf8(s); }

int DarkPixels(const QImage& img, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom() && y < img.height(); ++y)
    for (int x = area.left(); x <= area.right() && x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 110) ++n;
  return n;
}

void DoubleClick(QTreeWidget* list, int row) {
  QWidget* vp = list->viewport();
  const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                         QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    QMouseEvent e(t, at, vp->mapToGlobal(at), Qt::LeftButton,
                  t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
  }
}

class StartDialogWidget : public ::testing::Test {
 protected:
  void SetUp() override { Mod0070::ResetForTesting(); }
};

TEST_F(StartDialogWidget, ShowsTheChoicesAndTheRecentFiles) {
  Frm0040 d(kRecent);
  EXPECT_EQ(d.windowTitle(), "Ryvale");
  EXPECT_EQ(d.optNew->text(), U("新しい競技会データ"));
  EXPECT_EQ(d.optOpen->text(), U("既存の競技会データ"));
  EXPECT_EQ(d.cmdOK->text(), "OK");
  EXPECT_EQ(d.cmdCancel->text(), U("キャンセル"));
  EXPECT_TRUE(d.cmdOK->isDefault());
  EXPECT_EQ(d.lvwFiles->headerItem()->text(0), U("ファイル名"));
  EXPECT_EQ(d.lvwFiles->headerItem()->text(1), U("フォルダ"));
  EXPECT_EQ(d.lvwFiles->columnWidth(0), ryvale::gui::Px(3000));
  EXPECT_EQ(d.lvwFiles->columnWidth(1), ryvale::gui::Px(10000));

  ASSERT_EQ(d.lvwFiles->topLevelItemCount(), 3);
  EXPECT_EQ(d.lvwFiles->topLevelItem(0)->text(0), U("その他のファイル..."));
  EXPECT_EQ(d.lvwFiles->topLevelItem(0)->text(1), "");
  EXPECT_EQ(d.lvwFiles->topLevelItem(1)->text(0), U("県選手権2025.qrl"));
  EXPECT_EQ(d.lvwFiles->topLevelItem(1)->text(1), U("/home/u/陸上/"));
  EXPECT_EQ(d.lvwFiles->topLevelItem(2)->text(0), U("市民大会.qrl"));

  EXPECT_TRUE(d.optNew->isChecked());
  EXPECT_FALSE(d.optOpen->isChecked());
  EXPECT_FALSE(d.lvwFiles->isEnabled());
  EXPECT_TRUE(d.lvwFiles->selectedItems().isEmpty());
  EXPECT_EQ(d.ExecCommand(), kStartNothing);
}

TEST_F(StartDialogWidget, ChoosingExistingDataOffersTheListAndBackAgain) {
  Frm0040 d(kRecent);
  d.optOpen->click();
  EXPECT_TRUE(d.optOpen->isChecked());
  EXPECT_FALSE(d.optNew->isChecked());
  EXPECT_TRUE(d.lvwFiles->isEnabled());
  ASSERT_EQ(d.lvwFiles->selectedItems().size(), 1);
  EXPECT_EQ(d.lvwFiles->selectedItems()[0], d.lvwFiles->topLevelItem(0));

  // The list keeps one entry selected while it is offered.
  d.lvwFiles->clearSelection();
  ASSERT_EQ(d.lvwFiles->selectedItems().size(), 1);

  d.optNew->click();
  EXPECT_TRUE(d.optNew->isChecked());
  EXPECT_FALSE(d.optOpen->isChecked());
  EXPECT_FALSE(d.lvwFiles->isEnabled());
  EXPECT_TRUE(d.lvwFiles->selectedItems().isEmpty());
}

TEST_F(StartDialogWidget, ButtonsAndDoubleClickAnswer) {
  enum class Act { kOk, kDoubleClick, kCancel, kEscape, kClose, kEnter };
  struct Case {
    const char* what;
    bool open;
    int row;
    Act act;
    int32_t command;
    std::string file;
  };
  const Case cases[] = {
      {"OK with new", false, -1, Act::kOk, kStartNew, ""},
      {"Enter with new", false, -1, Act::kEnter, kStartNew, ""},
      {"OK on other files", true, 0, Act::kOk, kStartOpenOther, ""},
      {"OK on a recent file", true, 2, Act::kOk, kStartOpenRecent, "/srv/meets/市民大会.qrl"},
      {"double-click on other files", true, 0, Act::kDoubleClick, kStartOpenOther, ""},
      {"double-click on a recent file", true, 1, Act::kDoubleClick, kStartOpenRecent,
       "/home/u/陸上/県選手権2025.qrl"},
      {"Enter in the list", true, 1, Act::kEnter, kStartOpenRecent,
       "/home/u/陸上/県選手権2025.qrl"},
      {"cancel", true, 1, Act::kCancel, kStartNothing, ""},
      {"escape", true, 1, Act::kEscape, kStartNothing, ""},
      {"title-bar close", false, -1, Act::kClose, kStartNothing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frm0040 d(kRecent);
    d.show();
    QApplication::processEvents();
    if (c.open) d.optOpen->click();
    if (c.row >= 0) d.lvwFiles->setCurrentItem(d.lvwFiles->topLevelItem(c.row));
    switch (c.act) {
      case Act::kOk:
        d.cmdOK->click();
        break;
      case Act::kDoubleClick:
        DoubleClick(d.lvwFiles, c.row);
        break;
      case Act::kCancel:
        d.cmdCancel->click();
        break;
      case Act::kClose:
        d.close();
        break;
      case Act::kEscape:
      case Act::kEnter: {
        QWidget* target = c.open ? static_cast<QWidget*>(d.lvwFiles) : d.optNew;
        target->setFocus();
        const int key = c.act == Act::kEscape ? Qt::Key_Escape : Qt::Key_Return;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        break;
      }
    }
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), c.command == kStartNothing ? QDialog::Rejected : QDialog::Accepted);
    EXPECT_EQ(d.ExecCommand(), c.command);
    EXPECT_EQ(d.FileName(), c.file);
  }
}

TEST_F(StartDialogWidget, ModalShowReturnsTheChoiceToTheCaller) {
  Frm0040 d(kRecent);
  QTimer::singleShot(0, &d, [&] {
    d.optOpen->click();
    d.lvwFiles->setCurrentItem(d.lvwFiles->topLevelItem(2));
    d.cmdOK->click();
  });
  EXPECT_EQ(d.exec(), QDialog::Accepted);
  EXPECT_EQ(d.ExecCommand(), kStartOpenRecent);
  EXPECT_EQ(d.FileName(), "/srv/meets/市民大会.qrl");
}

TEST_F(StartDialogWidget, RendersWithJapaneseText) {
  Frm0040 d(kRecent);
  d.show();
  d.optOpen->click();
  d.lvwFiles->setCurrentItem(d.lvwFiles->topLevelItem(1));
  QApplication::processEvents();
  const QImage img = d.grab().toImage();
  ryvale::test::TempDir dir;
  ASSERT_TRUE(img.save(QString::fromStdString((dir.path() / "Frm0040.png").string())));
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS"))
    img.save(QString(keep) + "/Frm0040.png");
  EXPECT_EQ(img.size(), QSize(ryvale::gui::Px(7560), ryvale::gui::Px(5640)));
  // The option captions are drawn (Japanese glyphs need the IPA fonts).
  const QRect caption = d.optNew->geometry().translated(d.fraNew->pos());
  EXPECT_GT(DarkPixels(img, caption), 60);
  const QRect listed = d.lvwFiles->geometry().translated(d.fraOpen->pos());
  EXPECT_GT(DarkPixels(img, listed), 200);
}

}  // namespace
