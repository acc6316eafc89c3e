#include "gui/core/progress_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QProgressBar>

#include "core/progress.h"
#include "gui/window_test_support.h"
#include "support/temp_dir.h"

namespace {

struct PaintCounter : QObject {
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
  int paints = 0;
};

using ryvale::test::DarkPixels;

TEST(ProgressWidget, ShowsWhatTheJobReportsAndRendersIt) {
  ctlProgress w;
  EXPECT_EQ(w.size(), QSize(408, 48));
  EXPECT_EQ(w.lblMsg->text(), QString::fromUtf8("保存しています"));
  EXPECT_EQ(w.lblFileName->text(), QString::fromUtf8("保存ファイル名"));

  w.show();
  QApplication::processEvents();
  const QRect bar = w.ProgressBar1->geometry();
  QImage empty = w.grab().toImage();

  // A writer reporting to its own headless panel, mirrored into the widget's.
  ryvale::ProgressPanel own;
  ryvale::WriterProgress writer(own);
  writer.pmOwnerProgress = &w.progress();
  writer.Start();
  writer.Msg("データ出力中...");
  writer.FileName("/home/u/大会/結果.docx");
  writer.Max(10);
  writer.Value(10);
  EXPECT_EQ(w.lblMsg->text(), QString::fromUtf8("データ出力中..."));
  EXPECT_EQ(w.lblFileName->text(), QString::fromUtf8("/home/u/大会/結果.docx"));
  EXPECT_EQ(w.ProgressBar1->maximum(), 10);
  EXPECT_EQ(w.ProgressBar1->value(), 10);

  QImage full = w.grab().toImage();
  ryvale::test::TempDir dir;
  ASSERT_TRUE(full.save(QString::fromStdString((dir.path() / "ctlProgress.png").string())));
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS"))
    full.save(QString(keep) + "/ctlProgress.png");
  // The message is drawn (Japanese glyphs need the IPA fonts), and the full bar differs from
  // the empty one at its right end.
  EXPECT_GT(DarkPixels(full, QRect(0, 0, 200, 16)), 30);
  QRect right_end(bar.right() - 20, bar.top() + 4, 10, bar.height() - 8);
  EXPECT_NE(full.copy(right_end), empty.copy(right_end));

  w.progress().Reset();
  EXPECT_EQ(w.lblMsg->text(), "");
  EXPECT_EQ(w.lblFileName->text(), "");
  EXPECT_EQ(w.ProgressBar1->value(), 0);
  EXPECT_EQ(w.ProgressBar1->maximum(), 10);
}

TEST(ProgressWidget, RefreshPaintsWithoutTheEventLoop) {
  ctlProgress w;
  PaintCounter counter;
  w.lblMsg->installEventFilter(&counter);
  w.show();
  QApplication::processEvents();
  counter.paints = 0;
  w.progress().SetMsg("読込中");
  EXPECT_EQ(counter.paints, 0);  // a long job never gets back to the event loop...
  w.progress().Refresh();
  EXPECT_GT(counter.paints, 0);  // ...so Refresh must paint by itself
}

TEST(ProgressWidget, WideningThePanelWidensTheBarOnly) {
  ctlProgress w;
  const QPoint msg = w.lblMsg->pos(), file = w.lblFileName->pos();
  const int bar_height = w.ProgressBar1->height();
  w.show();
  w.resize(700, 60);
  EXPECT_EQ(w.ProgressBar1->width(), 700);
  EXPECT_EQ(w.ProgressBar1->height(), bar_height);
  EXPECT_EQ(w.lblMsg->pos(), msg);
  EXPECT_EQ(w.lblFileName->pos(), file);
  EXPECT_EQ(file, QPoint(0, 16));
}

}  // namespace
