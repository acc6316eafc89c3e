// Publishing a page: a reader never sees half a page, a killed writer leaves the old page whole,
// and a target that cannot be written reports in the owner's progress and keeps its old page.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/database.h"
#include "output/web_meet.h"
#include "support/kill_midway.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Whole(const std::string& page) {
  return page.size() > 9 && page.compare(page.size() - 9, 9, "</HTML>\r\n") == 0 &&
         page.rfind("<HTML lang=\"ja\">", 0) == 0;
}

class WebPublishTest : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    BuildWebMeet(*this);
  }
  Frm6120::RunOutcome Run(const fs::path& target, ProgressPanel* owner = nullptr) {
    SelectedEvents = {0};
    Frm6120::Params p = Kind(Frm6120::kTimeTableResult);
    p.pmstrFileName = target.string();
    p.pmblnIndex = true;
    p.pmOwnerProgress = owner;
    Frm6120::Writer w(db_, p);
    return w.Timer1_Timer();
  }
  // Temporary files left in a folder: TEMP work files, and hidden ones beside a target.
  static int Temps(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("TEMP", 0) == 0 || name.rfind(".", 0) == 0) ++n;
    }
    return n;
  }
};

TEST_F(WebPublishTest, WritesThePageReplacesTheOldOneAndLeavesNoWorkFile) {
  const fs::path target = dir_.path() / "site" / "Sokuho.htm";
  fs::create_directories(target.parent_path());
  std::ofstream(target) << "old";
  ProgressPanel owner;
  const Frm6120::RunOutcome r = Run(target, &owner);
  EXPECT_TRUE(r.written);
  EXPECT_EQ(r.error, 0);
  EXPECT_TRUE(Whole(ReadAll(target)));
  EXPECT_EQ(owner.Msg(), "処理が終了しました");
  EXPECT_EQ(owner.FileName(), target.string());
  EXPECT_EQ(Temps(dir_.path()), 0);
  EXPECT_EQ(Temps(target.parent_path()), 0);
}

TEST_F(WebPublishTest, FailuresReportInTheOwnersProgressAndKeepTheOldPage) {
  const fs::path site = dir_.path() / "site";
  fs::create_directories(site);
  const fs::path readOnly = site / "ro.htm";
  std::ofstream(readOnly) << "old page";
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const struct {
    fs::path target;
    int32_t number;
    const char* msg;
  } cases[] = {
      {dir_.path() / "missing" / "Sokuho.htm", 76, "76 パスが見つかりません。"},
      {readOnly, 75, "75 パス/ファイル アクセス エラーです。"},
      {site, 75, "75 パス/ファイル アクセス エラーです。"},  // a folder of that name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.string());
    ProgressPanel owner;
    const Frm6120::RunOutcome r = Run(c.target, &owner);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.error, c.number);
    EXPECT_EQ(owner.Msg(), c.msg);
    EXPECT_EQ(owner.FileName(), c.target.string());
    EXPECT_EQ(owner.ProgressValue(), 0);
    // The page stays in the work folder for the operator.
    EXPECT_TRUE(Whole(ReadAll(r.work_file))) << r.work_file;
    fs::remove(r.work_file);
  }
  EXPECT_EQ(ReadAll(readOnly), "old page");
  EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
}

TEST_F(WebPublishTest, AKindOutsideZeroToFourWritesNothing) {
  const fs::path target = dir_.path() / "site.htm";
  Frm6120::Params p = Kind(5);
  p.pmstrFileName = target.string();
  const Frm6120::RunOutcome r = Frm6120::Writer(db_, p).Timer1_Timer();
  EXPECT_FALSE(r.written);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(Temps(dir_.path()), 0);
}

TEST_F(WebPublishTest, AReaderPollingTheTargetNeverSeesHalfAPage) {
  const fs::path target = dir_.path() / "Sokuho.htm";
  ASSERT_TRUE(Run(target).written);
  const fs::path stop = dir_.path() / "stop";
  const fs::path verdict = dir_.path() / "verdict";
  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    long reads = 0, bad = 0;
    while (!fs::exists(stop)) {
      const std::string page = ReadAll(target);
      ++reads;
      if (!Whole(page)) ++bad;
    }
    std::ofstream(verdict) << reads << " " << bad;
    ::_exit(0);
  }
  for (int i = 0; i < 100; ++i) {
    // Each rewrite differs a little, so that the reader sees new pages.
    db_.Execute("UPDATE [マスタ_プロパティ] SET [値] = ? WHERE [プロパティ名] = '競技場名'",
                "競技場" + std::to_string(i));
    ASSERT_TRUE(Run(target).written);
  }
  std::ofstream(stop) << "";
  int status = 0;
  ::waitpid(reader, &status, 0);
  long reads = 0, bad = -1;
  std::ifstream(verdict) >> reads >> bad;
  EXPECT_GT(reads, 100);
  EXPECT_EQ(bad, 0);
  EXPECT_NE(cp932::Decode(ReadAll(target)).find("競技場99"), std::string::npos);
}

TEST_F(WebPublishTest, AWriterKilledMidwayLeavesTheOldPageWhole) {
  const fs::path target = dir_.path() / "Sokuho.htm";
  ASSERT_TRUE(Run(target).written);
  const std::string first = ReadAll(target);
  std::mt19937 rng(20261214);
  for (int kill = 0; kill < 12; ++kill) {
    const std::string before = ReadAll(target);
    const std::chrono::milliseconds moment(std::uniform_int_distribution<int>(5, 400)(rng));
    ASSERT_TRUE(KilledMidway(moment, [&](const auto& ready) {
      ScriptedPrompter quiet;
      Database own(file());
      ready();
      for (int i = 0;; ++i) {
        own.Execute("UPDATE [マスタ_プロパティ] SET [値] = ? WHERE [プロパティ名] = '競技場名'",
                    "子" + std::to_string(i));
        SelectedEvents = {0};
        Frm6120::Params p = Kind(Frm6120::kTimeTableResult);
        p.pmstrFileName = target.string();
        Frm6120::Writer(own, p).Timer1_Timer();
      }
    }));
    const std::string after = ReadAll(target);
    EXPECT_TRUE(Whole(after)) << "kill " << kill;
    EXPECT_TRUE(after == before || cp932::Decode(after).find("子") != std::string::npos)
        << "kill " << kill;
  }
  EXPECT_TRUE(Whole(first));
}

}  // namespace
}  // namespace ryvale::test
