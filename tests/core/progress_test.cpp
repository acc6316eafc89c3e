#include "core/progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace ryvale {
namespace {

struct RecordingDisplay : ProgressDisplay {
  void ProgressChanged() override { ++changes; }
  void PaintNow() override { ++paints; }
  int changes = 0;
  int paints = 0;
};

TEST(ProgressPanel, TheBarTakesOnlyValuesWithinItsRange) {
  struct Op {
    enum { kMax, kValue } what;
    int arg;
  };
  struct Case {
    const char* name;
    std::vector<Op> ops;
    int value;
    int max;
  } cases[] = {
      {"120 over a maximum of 100 is ignored", {{Op::kValue, 40}, {Op::kValue, 120}}, 40, 100},
      {"a negative value is ignored", {{Op::kValue, 7}, {Op::kValue, -1}}, 7, 100},
      {"maximum 10 then value 10 fills the bar", {{Op::kMax, 10}, {Op::kValue, 10}}, 10, 10},
      {"a maximum of 0 is ignored", {{Op::kMax, 0}}, 0, 100},
      {"a negative maximum is ignored", {{Op::kMax, 50}, {Op::kMax, -3}}, 0, 50},
      {"a larger maximum lets a larger value in", {{Op::kMax, 500}, {Op::kValue, 300}}, 300, 500},
      {"a smaller maximum brings the value down", {{Op::kValue, 80}, {Op::kMax, 30}}, 30, 30},
  };
  for (const Case& c : cases) {
    ProgressPanel p;
    for (const Op& op : c.ops) {
      if (op.what == Op::kMax)
        p.SetMax(op.arg);
      else
        p.SetProgressValue(op.arg);
    }
    EXPECT_EQ(p.ProgressValue(), c.value) << c.name;
    EXPECT_EQ(p.Max(), c.max) << c.name;
  }
}

TEST(ProgressPanel, ResetEmptiesTheLinesAndTheValueButKeepsTheMaximum) {
  ProgressPanel p;
  RecordingDisplay d;
  p.SetDisplay(&d);
  EXPECT_EQ(p.Msg(), "保存しています");
  EXPECT_EQ(p.FileName(), "保存ファイル名");
  p.SetMax(10);
  p.SetProgressValue(6);
  p.SetMsg("データ出力中...");
  p.SetFileName("/tmp/結果.docx");
  int before = d.changes;
  p.Reset();
  EXPECT_EQ(p.Msg(), "");
  EXPECT_EQ(p.FileName(), "");
  EXPECT_EQ(p.ProgressValue(), 0);
  EXPECT_EQ(p.Max(), 10);
  EXPECT_GT(d.changes, before);
  // Changes are shown, but only Refresh paints at once.
  EXPECT_EQ(d.paints, 0);
  p.Refresh();
  EXPECT_EQ(d.paints, 1);
}

TEST(WriterProgress, MirrorsEveryChangeIntoTheStartingDialogsPanel) {
  ProgressPanel own, dialog;
  RecordingDisplay shown;
  dialog.SetDisplay(&shown);
  dialog.SetMax(10);
  dialog.SetProgressValue(10);

  WriterProgress w(own);
  w.pmOwnerProgress = &dialog;
  w.Start();
  EXPECT_EQ(dialog.Msg(), "保存しています");
  EXPECT_EQ(dialog.Max(), 100);
  EXPECT_EQ(dialog.ProgressValue(), 0);

  w.Msg("データ出力中...");
  w.FileName("/home/u/結果.docx");
  w.Max(200);
  w.Value(150);  // above the dialog's old maximum: the maximum must travel first
  EXPECT_EQ(dialog.Msg(), "データ出力中...");
  EXPECT_EQ(dialog.FileName(), "/home/u/結果.docx");
  EXPECT_EQ(dialog.Max(), 200);
  EXPECT_EQ(dialog.ProgressValue(), 150);

  w.Max(5);  // below the dialog's value
  w.Step();
  EXPECT_EQ(own.ProgressValue(), 5);
  EXPECT_EQ(dialog.Max(), 5);
  EXPECT_EQ(dialog.ProgressValue(), 5);
  // The job does not yield, so each mirror paints the dialog's panel at once.
  EXPECT_EQ(shown.paints, 7);
}

TEST(WriterProgress, WithoutAnOwnerItMirrorsIntoItsOwnPanelQuietly) {
  ProgressPanel own;
  RecordingDisplay d;
  own.SetDisplay(&d);
  WriterProgress w(own);
  EXPECT_EQ(w.Sync(), 1);
  w.Start();
  EXPECT_EQ(w.pmOwnerProgress, &own);
  w.Max(3);
  w.Step();
  w.Step();
  w.Step();
  w.Step();  // beyond the maximum: ignored
  EXPECT_EQ(w.Sync(), 0);
  EXPECT_EQ(own.ProgressValue(), 3);
  EXPECT_GE(d.paints, 5);
}

}  // namespace
}  // namespace ryvale
