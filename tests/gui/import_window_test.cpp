// The start and run the import windows share: the start fires once, after the window shows; while
// the import runs the close box and the close button wait; the closing message says whether
// anything was imported.

#include "gui/exchange/import_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QThread>

#include "gui/core/progress_widget.h"
#include "gui/window_test_support.h"

namespace {

class TestWindow : public ryvale::gui::ImportRunWindow {
 public:
  explicit TestWindow(bool commits) : ImportRunWindow(nullptr), commits_(commits) {
    ctlProgress1 = new ctlProgress(this);
    cmdCancel = new QPushButton(QStringLiteral("閉じる"), this);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  }

  void Timer1_Timer() override {
    ++starts;
    BeginStart();
    EndRun(RunImport([&](ryvale::exchange::ImportHooks& hooks) {
      hooks_progress = hooks.progress;
      button_during_run = cmdCancel->isEnabled();
      close();
      open_during_run = isVisible();
      return commits_;
    }));
  }

  int starts = 0;
  ryvale::ProgressPanel* hooks_progress = nullptr;
  bool button_during_run = true;
  bool open_during_run = false;

 private:
  bool commits_;
};

TEST(ImportRunWindowTest, StartsOnceWhenShownAndHoldsTheCloseBoxWhileTheImportRuns) {
  for (bool commits : {true, false}) {
    SCOPED_TRACE(commits);
    TestWindow w(commits);
    EXPECT_EQ(w.starts, 0);
    w.show();
    for (int i = 0; i < 200 && w.starts == 0; ++i) {
      QThread::msleep(5);
      ryvale::test::Settle();
    }
    ASSERT_EQ(w.starts, 1);
    EXPECT_EQ(w.hooks_progress, &w.ctlProgress1->progress());
    EXPECT_FALSE(w.button_during_run);
    EXPECT_TRUE(w.open_during_run);
    EXPECT_EQ(w.ctlProgress1->lblMsg->text().toStdString(),
              commits ? "インポートが完了しました" : ryvale::gui::kNothingImported);
    EXPECT_TRUE(w.cmdCancel->isEnabled());
    // Shown again, it does not start again; once the run is over the close box closes it.
    w.hide();
    w.show();
    QThread::msleep(20);
    ryvale::test::Settle();
    EXPECT_EQ(w.starts, 1);
    w.close();
    EXPECT_FALSE(w.isVisible());
  }
}

}  // namespace
