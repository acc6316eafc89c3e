// プログラム原稿出力's preview of a programme long enough to go to the offices in sections: the
// dialog's bar starts again once the document is written and follows the sections as they are
// laid out and stored, up to the end, and the viewer gets the joined PDF. Runs the real
// LibreOffice, with a stand-in viewer.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/office_probes.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "gui/core/progress_widget.h"
#include "gui/output/programme_dialog.h"
#include "office/office_service.h"
#include "support/large_meet.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the dialog's panel showed, change by change, passed on to the panel's widget.
class SeenProgress : public ryvale::ProgressDisplay {
 public:
  SeenProgress(ryvale::ProgressPanel& panel, ryvale::ProgressDisplay* shown)
      : panel_(panel), shown_(shown) {
    panel_.SetDisplay(this);
  }
  ~SeenProgress() override { panel_.SetDisplay(shown_); }
  void ProgressChanged() override {
    const std::pair<int, int> now{panel_.ProgressValue(), panel_.Max()};
    if (seen.empty() || seen.back() != now) seen.push_back(now);
    messages.push_back(panel_.Msg());
    shown_->ProgressChanged();
  }
  void PaintNow() override { shown_->PaintNow(); }
  std::vector<std::pair<int, int>> seen;  // value and maximum
  std::vector<std::string> messages;

 private:
  ryvale::ProgressPanel& panel_;
  ryvale::ProgressDisplay* shown_;
};

class ProgrammePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_folder_ = ryvale::WorkFolder;
    ryvale::WorkFolder = dir_.path();
    ryvale::SchemaVersion = ryvale::schema::kCurrentSchemaDate;
    ryvale::CompetitionDb =
        ryvale::Database(dir_.path() / "meet.qrl", ryvale::Database::Mode::kCreate);
    ryvale::schema::CreateTables(ryvale::CompetitionDb);
    ryvale::schema::FillTemplateRows(ryvale::CompetitionDb);
    ryvale::test::LargeMeetShape shape;
    shape.events = 4;
    ryvale::test::BuildLargeMeet(ryvale::CompetitionDb, shape);
  }
  void TearDown() override {
    ryvale::office::SetSideBySideForTesting(0, 0);
    ryvale::office::EndOffice();
    ryvale::office::SetProgramsForTesting("", "", "");
    ryvale::CompetitionDb.Close();
    ryvale::WorkFolder = saved_folder_;
  }
  ryvale::test::TempDir dir_;
  ryvale::test::ScriptedPrompter prompter_;
  fs::path saved_folder_;
};

TEST_F(ProgrammePreviewTest, TheBarFollowsTheSectionsOfALongProgrammeToTheViewer) {
  const fs::path shown = dir_.path() / "shown";
  const fs::path viewer = dir_.path() / "viewer";
  std::ofstream(viewer) << "#!/bin/sh\necho \"$1\" >> '" << shown.string() << "'\n";
  ::chmod(viewer.c_str(), 0755);
  ryvale::office::SetProgramsForTesting("", "", viewer.string());
  ryvale::office::SetSideBySideForTesting(2, 1);

  ryvale::gui::Frm3010 d(ryvale::CompetitionDb);
  d.show();
  ryvale::ProgressPanel& panel = d.ctlProgress1->progress();
  SeenProgress progress(panel, d.ctlProgress1);
  d.cmdPreview->click();

  std::ifstream in(shown);
  std::string pdf;
  std::getline(in, pdf);
  ASSERT_FALSE(pdf.empty()) << "nothing reached the viewer";
  EXPECT_EQ(fs::path(pdf).extension(), ".pdf");
  EXPECT_EQ(panel.Msg(), "処理が終了しました");
  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages[0].text;
  // After the document: from nothing up to the sections' stages (four sections, two for each
  // office, each laid out and stored), one by one, never a full bar standing still meanwhile.
  const auto start = std::find(progress.seen.begin(), progress.seen.end(), std::make_pair(0, 8));
  ASSERT_NE(start, progress.seen.end());
  std::vector<std::pair<int, int>> stages(start, progress.seen.end());
  std::vector<std::pair<int, int>> expected;
  for (int done = 0; done <= 8; ++done) expected.emplace_back(done, 8);
  EXPECT_EQ(stages, expected);
  // The document was written first, under the writer's own message.
  EXPECT_GT(start - progress.seen.begin(), 1);
  EXPECT_EQ(progress.messages.front(), "データ出力中...");
}

}  // namespace
