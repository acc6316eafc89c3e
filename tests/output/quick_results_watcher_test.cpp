// The quick-results watcher: ticks driven by the test, marks written by a second connection on
// the same file.

#include "output/web/quick_results_watcher.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "core/properties.h"
#include "output/web_meet.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

class QuickResultsWatcherTest : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    BuildWebMeet(*this);
    saved_ = BatchSettings;
    target_ = dir_.path() / "site" / "Sokuho.htm";
    fs::create_directories(target_.parent_path());
    BatchSettings.SokuhoFile = target_.string();
    other_ = Database(file());
  }
  void TearDown() override {
    BatchSettings = saved_;
    WebTest::TearDown();
  }
  // A tick; true when the page was written by it.
  bool Tick(Frm9490::Watcher& w) {
    std::error_code ec;
    fs::remove(target_, ec);
    w.Timer1_Timer();
    return fs::exists(target_);
  }
  void Mark(CheckKind kind) { Mod5000::CheckDateInsert(other_, 1, 0, 1, kind); }

  BatchSettingsData saved_;
  fs::path target_;
  Database other_;
  ProgressPanel progress_;
};

TEST_F(QuickResultsWatcherTest, WritesOnTheFirstTickAndAfterEveryMarkOfAnotherUser) {
  Frm9490::Watcher w(db_, progress_);
  EXPECT_EQ(Frm9490::LastCheckId(db_), -1);
  EXPECT_TRUE(Tick(w));  // the first tick writes, also with an empty log
  EXPECT_EQ(w.mlngLastCheckID, -1);
  EXPECT_EQ(progress_.Msg(), "処理が終了しました");
  EXPECT_EQ(progress_.FileName(), target_.string());
  EXPECT_EQ(progress_.ProgressValue(), 100);

  // No change: no page, and the progress of the last output is cleared.
  EXPECT_FALSE(Tick(w));
  EXPECT_EQ(progress_.Msg(), "");
  EXPECT_EQ(progress_.FileName(), "");
  EXPECT_EQ(progress_.ProgressValue(), 0);

  const struct {
    CheckKind kind;
    bool writes;
  } marks[] = {{CheckKind::Recorded, true},
               {CheckKind::Received, false},
               {CheckKind::EntryDone, true},
               {CheckKind::Received, false}};
  for (const auto& m : marks) {
    SCOPED_TRACE(static_cast<int>(m.kind));
    Mark(m.kind);
    EXPECT_EQ(Tick(w), m.writes);
  }
  // Several marks within one period: one page.
  Mark(CheckKind::Recorded);
  Mark(CheckKind::EntryDone);
  EXPECT_TRUE(Tick(w));
  EXPECT_FALSE(Tick(w));

  // The newest mark deleted by the other user: the maximum goes down, the page is written.
  other_.Execute(
      "DELETE FROM [ログ_チェック日時] WHERE [ID] = (SELECT MAX([ID]) FROM [ログ_チェック日時]"
      " WHERE [チェック種類] IN (0, 1))");
  EXPECT_TRUE(Tick(w));
  EXPECT_FALSE(Tick(w));
}

TEST_F(QuickResultsWatcherTest, AMissingFolderIsShownAndNothingIsWritten) {
  BatchSettings.SokuhoFile = (dir_.path() / "gone" / "Sokuho.htm").string();
  Frm9490::Watcher w(db_, progress_);
  w.Timer1_Timer();
  EXPECT_EQ(progress_.Msg(), "パスが見つかりません:");
  EXPECT_EQ(progress_.FileName(), BatchSettings.SokuhoFile);
  EXPECT_FALSE(fs::exists(dir_.path() / "gone"));
  for (const auto& e : fs::directory_iterator(dir_.path())) {
    EXPECT_NE(e.path().filename().string().rfind("TEMP", 0), 0u) << e.path();
  }
  // The next tick without a change clears the message; the page comes with the next mark.
  w.Timer1_Timer();
  EXPECT_EQ(progress_.Msg(), "");
  BatchSettings.SokuhoFile = target_.string();
  EXPECT_FALSE(Tick(w));
  Mark(CheckKind::Recorded);
  EXPECT_TRUE(Tick(w));
}

TEST_F(QuickResultsWatcherTest, ForcedOutputWritesWithoutTouchingTheLastSeenMark) {
  Frm9490::Watcher w(db_, progress_);
  Mark(CheckKind::Recorded);
  const Frm6120::RunOutcome r = w.HTML_Output();
  EXPECT_TRUE(r.written);
  EXPECT_EQ(w.mlngLastCheckID, 0);
  // Every event of the competition, whatever was chosen before.
  EXPECT_EQ(SelectedEvents, (std::vector<int32_t>{1, 2, 3, 4, 0}));
}

}  // namespace
}  // namespace ryvale::test
