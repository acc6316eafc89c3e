// The .doc writers' jobs around their bodies: the head template copied first (and a missing one
// ending the job before anything is converted), the .doc handed on through stand-in programs,
// nothing left in the work folder, and a job that waits for another user's write transaction.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "office/office_service.h"
#include "output/word_fixture.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

class WordJobTest : public WordWriterTest {
 protected:
  void SetUp() override {
    WordWriterTest::SetUp();
    log_ = dir_.path() / "soffice.log";
    // A converter that copies the package it is given to OUTDIR/name.EXT and logs each call.
    const fs::path script = dir_.path() / "soffice";
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << log_.string()
                          << "'\nwhile [ $# -gt 0 ]; do case \"$1\" in --convert-to) f=$2; shift;;"
                             " --outdir) o=$2; shift;; *) x=$1;; esac; shift; done\n"
                             "cp \"$x\" \"$o/$(basename \"$x\" .docx).${f%%:*}\"\n";
    ::chmod(script.c_str(), 0755);
    office::SetProgramsForTesting(script.string(), "", "");
    OutEvent e;
    e.heats0 = 2;
    e.lanes0 = 2;
    event_ = AddEvent(e);
    for (int h = 1; h <= 2; ++h) {
      for (int l = 1; l <= 2; ++l) AddResult(event_, 0, h, l, l, 1000 + h * 10 + l);
    }
  }
  void TearDown() override {
    office::SetProgramsForTesting("", "", "");
    Mod6000::SetHeadTemplateForTesting("");
    WordWriterTest::TearDown();
  }
  std::string Log() {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The work folder's files apart from the competition and the converter's profile.
  std::vector<std::string> Left() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(WorkFolder)) {
      const std::string name = entry.path().filename().string();
      if (name != "meet.qrl" && name != "soffice" && name != "soffice.log" &&
          name != "LibreOfficeProfile" && name.rfind("out", 0) != 0) {
        names.push_back(name);
      }
    }
    return names;
  }
  Frm6100::Params Results(const fs::path& target) {
    Frm6100::Params p;
    p.pmintKbn = Frm6100::kResult;
    p.pmlngEventID = event_;
    p.pmstrTitle = "競技結果";
    p.pmstrFileName = target.string();
    return p;
  }

  fs::path log_;
  int32_t event_ = 0;
};

TEST_F(WordJobTest, MakesTheDocAndLeavesNothingBehind) {
  const fs::path target = dir_.path() / "out結果.doc";
  ProgressPanel owner;
  Frm6100::Params p = Results(target);
  p.pmOwnerProgress = &owner;
  p.pmblnPage = false;
  p.pmintPageStart = 5;
  Frm6100::Writer w(db_, p);
  const Frm6100::RunOutcome out = w.Timer1_Timer();
  EXPECT_TRUE(out.converted);
  ASSERT_TRUE(out.after_action_ok) << out.message;
  EXPECT_NE(Log().find("--convert-to doc:MS Word 97"), std::string::npos);
  // The stand-in copied the package the converter made from the work file.
  ASSERT_TRUE(fs::exists(target));
  EXPECT_EQ(Mod6001::ReadFileBytes(target).substr(0, 2), "PK");
  EXPECT_TRUE(Left().empty()) << Left()[0];
  EXPECT_EQ(owner.Msg(), "処理が終了しました");
  // Without page numbers the page start reads -1 afterwards.
  EXPECT_EQ(w.Parameters().pmintPageStart, -1);
}

TEST_F(WordJobTest, AMissingHeadTemplateEndsTheJobBeforeAnything) {
  Mod6000::SetHeadTemplateForTesting(dir_.path() / "nowhere" / "HEAD.TXT");
  const fs::path target = dir_.path() / "out.doc";
  Mod6001::WriteFileBytes(target, "yesterday");
  const Frm6100::RunOutcome out = Frm6100::Writer(db_, Results(target)).Timer1_Timer();
  EXPECT_FALSE(out.converted);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "次のファイルが存在しないため処理できません。\r\n" +
                                            (dir_.path() / "nowhere" / "HEAD.TXT").string());
  EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Mod6001::ReadFileBytes(target), "yesterday");
  EXPECT_TRUE(Left().empty()) << Left()[0];

  // The lists by affiliation alike.
  prompter_.messages.clear();
  Frm6110::Params a;
  a.pmstrFileName = target.string();
  EXPECT_FALSE(Frm6110::Writer(db_, a).Timer1_Timer().converted);
  EXPECT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(Left().empty()) << Left()[0];
}

TEST_F(WordJobTest, AFailedConversionIsToldAndTheTargetStays) {
  const fs::path script = dir_.path() / "soffice";
  std::ofstream(script) << "#!/bin/sh\necho 'Error: source file could not be loaded' >&2\nexit 1\n";
  const fs::path target = dir_.path() / "out.doc";
  Mod6001::WriteFileBytes(target, "yesterday");
  ProgressPanel owner;
  Frm6100::Params p = Results(target);
  p.pmOwnerProgress = &owner;
  const Frm6100::RunOutcome out = Frm6100::Writer(db_, p).Timer1_Timer();
  EXPECT_TRUE(out.converted);
  EXPECT_FALSE(out.after_action_ok);
  EXPECT_NE(out.message.find("LibreOfficeで.docに変換できませんでした（終了コード 1）。"),
            std::string::npos)
      << out.message;
  EXPECT_NE(out.message.find("source file could not be loaded"), std::string::npos);
  // The progress ends with what failed, never with the finished message.
  EXPECT_EQ(owner.Msg(), ".doc（Word 97形式）に変換できませんでした。");
  EXPECT_EQ(Mod6001::ReadFileBytes(target), "yesterday");
  EXPECT_TRUE(Left().empty()) << Left()[0];
}

TEST_F(WordJobTest, WaitsForAnotherUsersWriteTransaction) {
  // Another user holds the write lock for a moment: the job's ranking (its only writing) waits
  // for it and the job finishes, with no error box.
  Database other(db_.path());
  other.ExecScript("BEGIN IMMEDIATE");
  other.Execute("UPDATE [マスタ_トラック記録] SET [備考] = '手動' WHERE [組] = 1 AND [レーン] = 1");
  std::thread commit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    other.ExecScript("COMMIT");
  });
  const Frm6100::RunOutcome out =
      Frm6100::Writer(db_, Results(dir_.path() / "out.doc")).Timer1_Timer();
  commit.join();
  ASSERT_TRUE(out.converted);
  EXPECT_TRUE(out.after_action_ok) << out.message;
  EXPECT_TRUE(prompter_.error_boxes.empty());
  // The ranking wrote its ranks once the other user had committed, and kept that user's write.
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [総合順位] IS NOT NULL"),
            4);
  EXPECT_EQ(
      db_.QueryText("SELECT [備考] FROM [マスタ_トラック記録] WHERE [組] = 1 AND [レーン] = 1"),
      "手動");
}

TEST_F(WordJobTest, ListsByAffiliationMakeTheirDoc) {
  const fs::path target = dir_.path() / "out所属.doc";
  for (int kind : {Frm6110::kResults, Frm6110::kEntries}) {
    fs::remove(target);
    Frm6110::Params p;
    p.pmintKbn = kind;
    p.pmstrFileName = target.string();
    p.selectedTeams = {"所属", ""};
    const Frm6110::RunOutcome out = Frm6110::Writer(db_, p).Timer1_Timer();
    EXPECT_TRUE(out.converted);
    EXPECT_TRUE(out.after_action_ok) << out.message;
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(Left().empty()) << Left()[0];
  }
  // A kind the writer does not make: nothing written, nothing converted, nothing told.
  Frm6110::Params p;
  p.pmintKbn = 2;
  EXPECT_FALSE(Frm6110::Writer(db_, p).Timer1_Timer().converted);
  EXPECT_TRUE(prompter_.messages.empty());
  EXPECT_TRUE(Left().empty());
}

}  // namespace
}  // namespace ryvale::test
