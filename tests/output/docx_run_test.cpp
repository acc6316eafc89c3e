// The writer's run: the package it leaves where asked, nothing left behind, an abandoned body
// never saved, and the after-actions through stand-in programs (argument vectors, reported
// failures). The conversion through the real LibreOffice is in docx_conversion_test.cpp.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <set>

#include "office/docx_package.h"
#include "office/office_service.h"
#include "output/docx_job.h"
#include "output/output_fixture.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

std::set<std::string> ZipNames(const fs::path& file) {
  std::set<std::string> names;
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
  if (!za) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.insert(zip_get_name(za, i, 0));
  zip_close(za);
  return names;
}

std::vector<std::pair<std::string, std::string>> ZipParts(const fs::path& file) {
  std::vector<std::pair<std::string, std::string>> parts;
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
  if (!za) return parts;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, i, 0, &st);
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, i, 0);
    if (f && zip_fread(f, bytes.data(), st.size) == static_cast<zip_int64_t>(st.size)) {
      parts.emplace_back(st.name, bytes);
    }
    if (f) zip_fclose(f);
  }
  zip_close(za);
  return parts;
}

bool NoTempLeft(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("TEMP", 0) == 0 && e.is_directory()) return false;
  }
  return true;
}

void WriteScript(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  ::chmod(path.c_str(), 0755);
}

class DocxRunTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    OutEvent e;
    event_ = AddEvent(e);
    AddEntry(event_, 0, {1, 1, 1, "山田 太郎", "", "", "A高", "", "", ""});
  }
  void TearDown() override {
    office::SetProgramsForTesting("", "", "");
    OutputTest::TearDown();
  }
  Frm9460::Params StartList() {
    Frm9460::Params p;
    p.pmintKbn = Frm9460::kStartList;
    p.pmlngEventID = event_;
    p.pmstrTitle = "スタートリスト";
    return p;
  }
  int32_t event_ = 0;
};

TEST_F(DocxRunTest, SavesThePackageAndLeavesNoWorkFolder) {
  for (bool pages : {false, true}) {
    Frm9460::Params p = StartList();
    p.pmstrFileName = (dir_.path() / "out.docx").string();
    Mod6001::WriteFileBytes(p.pmstrFileName, "old");  // replaced without a question
    p.pmblnPage = pages;
    p.pmintPageStart = pages ? 3 : -1;
    Frm9460::Writer w(db_, p);
    Frm9460::RunOutcome r = w.Timer1_Timer();
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.file, fs::path(p.pmstrFileName));
    std::set<std::string> names{"word/document.xml", "word/fontTable.xml",
                                "word/styles.xml",   "word/_rels/document.xml.rels",
                                "_rels/.rels",       "[Content_Types].xml"};
    if (pages) names.insert("word/footer.xml");
    EXPECT_EQ(ZipNames(p.pmstrFileName), names) << pages;
    // Every part as a strict reader, and one that checks the order of property elements, takes it.
    for (const auto& [name, bytes] : ZipParts(p.pmstrFileName)) {
      EXPECT_EQ(XmlProblem(bytes), "") << name;
      EXPECT_EQ(OoxmlProblem(bytes), "") << name;
    }
    EXPECT_TRUE(NoTempLeft(dir_.path()));
    EXPECT_EQ(w.Progress().Msg(), "処理が終了しました");
  }
}

// A package replaces a file of another format (here a Word 97 file) only when the operator says
// so, and is asked before anything is built; its own earlier package is replaced as before.
TEST_F(DocxRunTest, APackageOverAFileOfAnotherFormatAsksFirst) {
  std::string word97("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  word97 += std::string(504, '\0');
  for (char c : std::string("WordDocument")) word97 += std::string{c, '\0'};
  Frm9460::Params p = StartList();
  p.pmstrFileName = (dir_.path() / "h.docx").string();
  Mod6001::WriteFileBytes(p.pmstrFileName, word97);
  prompter_.message_answers = {MsgAnswer::kNo};
  {
    Frm9460::Writer w(db_, p);
    const Frm9460::RunOutcome r = w.Timer1_Timer();
    EXPECT_FALSE(r.written);
    EXPECT_EQ(Mod6001::ReadFileBytes(p.pmstrFileName), word97);
    EXPECT_EQ(w.Progress().Msg(), "処理を中止しました");
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text,
              "「h.docx」はWord 97-2003文書(.doc)です。\r\nWord文書(.docx)で置き換えますか？");
    EXPECT_TRUE(NoTempLeft(dir_.path()));
  }
  prompter_.message_answers = {MsgAnswer::kYes};
  for (int run = 0; run < 2; ++run) {
    Frm9460::Writer w(db_, p);
    EXPECT_TRUE(w.Timer1_Timer().written) << run;
    EXPECT_EQ(Mod6001::ReadFileBytes(p.pmstrFileName).substr(0, 2), "PK");
  }
  EXPECT_EQ(prompter_.messages.size(), 2u);
}

// A package that could not be made and is tried again holds the whole document: the retry must
// not pack a document already handed to the failed try.
TEST_F(DocxRunTest, APackingRetriedAfterAFailureHoldsTheWholeDocument) {
  const std::string document = "<w:document>" + std::string(50, 'x') + "</w:document>";
  output::DocxJob job;
  job.trace_name = "Test.Packing";
  job.file_name = (dir_.path() / "out.docx").string();
  ProgressPanel panel;
  fs::path blocker;
  // A folder where the archive goes keeps the first try from writing it.
  const output::DocxBody body = [&](std::string& out) {
    out = document;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      if (e.path().filename().string().rfind("TEMP", 0) == 0) blocker = e.path() / "docx.zip";
    }
    fs::create_directories(blocker / "inside");
    return true;
  };
  prompter_.error_box_answers = {Mod0070::kRetry};
  prompter_.on_error_box = [&] { fs::remove_all(blocker); };
  const output::DocxRunOutcome r = output::RunDocxJob(job, panel, body);
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_TRUE(r.written);
  std::string stored;
  for (const auto& [name, bytes] : ZipParts(job.file_name)) {
    if (name == "word/document.xml") stored = bytes;
  }
  EXPECT_EQ(stored, document);
  EXPECT_TRUE(NoTempLeft(dir_.path()));
}

// Texts from the database that XML cannot hold (a name with U+001A, a team with U+000B from an
// import, broken UTF-8) leave every part of every kind of document readable.
TEST_F(DocxRunTest, ControlCharactersInTheDatabaseLeaveEveryPartReadable) {
  const std::string junk = "\x1A\x0B\x01\xFF\xEF\xBF\xBE";
  db_.Execute(
      "UPDATE [マスタ_実施競技] SET [部門名] = ?, [種目名] = ?, [ラウンド呼称0] = ?, [日付0] = ?,"
      " [開始時刻0] = ?, [組数2] = 1, [レーン数2] = 8, [風計測] = 1 WHERE [ID] = ?",
      "一般" + junk, "100m" + junk, "予選" + junk, junk, "10:00" + junk, event_);
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [競技者名] = ?, [競技者名カナ] = ?, [学年] = ?, [所属] = ?,"
      " [所属カナ] = ?, [都道府県] = ?, [参考記録] = ? WHERE [種目ID] = ?",
      "山田\x1A太郎", "やまだ" + junk, junk, "東\x0B高", junk, junk, junk, event_);
  db_.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
      " [着順], [記録], [備考]) VALUES (?, 0, 1, 1, 1, 1, 1034, ?)",
      event_, "大会新" + junk);
  db_.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [表示順], [計測単位]) VALUES (?, 1, 0)",
      "大会記録" + junk);
  db_.Execute(
      "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録], [樹立日],"
      " [競技者名], [所属], [都道府県]) VALUES (?, ?, ?, 1000, ?, ?, ?, ?)",
      db_.LastInsertId(), "一般" + junk, "100m" + junk, junk, junk, junk, junk);
  const struct {
    int kind;
    const char* title;
  } kinds[] = {{Frm9460::kProgram, ""},
               {Frm9460::kDaily, ""},
               {Frm9460::kResult, "競技結果"},
               {Frm9460::kStartList, "スタートリスト"},
               {Frm9460::kShiryo, "番組編成資料"}};
  for (const auto& k : kinds) {
    Frm9460::Params p;
    p.pmintKbn = k.kind;
    p.pmstrTitle = k.title;
    p.pmlngRound = k.kind == Frm9460::kProgram || k.kind == Frm9460::kDaily ? -1 : 0;
    p.pmblnPrtGR = true;
    p.pmblnDspTime = true;
    p.pmblnSogo = true;
    p.pmbytRubyName = p.pmbytRubyTeam = 1;
    p.pmblnPage = true;
    p.pmintPageStart = 1;
    p.pmstrFileName = (dir_.path() / "junk.docx").string();
    ASSERT_TRUE(Frm9460::Writer(db_, p).Timer1_Timer().written) << k.kind;
    const auto parts = ZipParts(p.pmstrFileName);
    EXPECT_EQ(parts.size(), 7u) << k.kind;
    for (const auto& [name, bytes] : parts) {
      EXPECT_EQ(XmlProblem(bytes), "") << k.kind << " " << name;
      EXPECT_EQ(OoxmlProblem(bytes), "") << k.kind << " " << name;
    }
  }
}

TEST_F(DocxRunTest, WorkCopyOnlyIsDeleted) {
  Frm9460::Params p = StartList();
  Frm9460::Writer w(db_, p);
  EXPECT_TRUE(w.Timer1_Timer().written);
  EXPECT_TRUE(NoTempLeft(dir_.path()));
}

TEST_F(DocxRunTest, AbandonedBodyIsNotSaved) {
  db_.ExecScript("DROP TABLE [マスタ_実施競技]");
  prompter_.error_box_answers = {Mod0070::kLeave};
  Frm9460::Params p = StartList();
  p.pmstrFileName = (dir_.path() / "out.docx").string();
  Frm9460::Writer w(db_, p);
  Frm9460::RunOutcome r = w.Timer1_Timer();
  EXPECT_FALSE(r.written);
  EXPECT_FALSE(fs::exists(p.pmstrFileName));
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_TRUE(NoTempLeft(dir_.path()));
}

TEST_F(DocxRunTest, PrintRunsLpWithAnArgumentVector) {
  const fs::path log = dir_.path() / "lp.log";
  WriteScript(dir_.path() / "soffice",
              // --outdir DIR FILE are the last three arguments: write DIR/name.pdf.
              "for a; do last3=$last2; last2=$last1; last1=$a; done\n"
              "n=$(basename \"$last1\" .docx); echo pdf > \"$last2/$n.pdf\"\n");
  WriteScript(dir_.path() / "lp", "for a; do echo \"[$a]\"; done > '" + log.string() + "'\n");
  office::SetProgramsForTesting((dir_.path() / "soffice").string(), (dir_.path() / "lp").string(),
                                "");
  Frm9460::Params p = StartList();
  p.pmintAfterAction = office::kPrint;
  p.pmintBusu = 3;
  p.printer = "Office; rm -rf $HOME";
  Frm9460::Writer w(db_, p);
  Frm9460::RunOutcome r = w.Timer1_Timer();
  EXPECT_TRUE(r.written);
  EXPECT_TRUE(r.after_action_ok) << r.message;
  std::string args = Mod6001::ReadFileBytes(log);
  EXPECT_EQ(args.substr(0, args.find("[--]")), "[-d]\n[Office; rm -rf $HOME]\n[-n]\n[3]\n");
  EXPECT_NE(args.find("pro.pdf]"), std::string::npos);
  EXPECT_TRUE(NoTempLeft(dir_.path()));
}

TEST_F(DocxRunTest, AfterActionFailuresAreReported) {
  office::SetProgramsForTesting((dir_.path() / "no-soffice").string(), "", "");
  for (int action : {office::kPrint, office::kPreview}) {
    Frm9460::Params p = StartList();
    p.pmintAfterAction = action;
    Frm9460::Writer w(db_, p);
    Frm9460::RunOutcome r = w.Timer1_Timer();
    EXPECT_TRUE(r.written);
    EXPECT_FALSE(r.after_action_ok);
    EXPECT_EQ(r.message, office::kLibreOfficeMissing);
  }
  WriteScript(dir_.path() / "soffice", "exit 0\n");  // runs, but writes no PDF
  office::SetProgramsForTesting((dir_.path() / "soffice").string(), "", "");
  Frm9460::Params p = StartList();
  p.pmintAfterAction = office::kPrint;
  Frm9460::RunOutcome r = Frm9460::Writer(db_, p).Timer1_Timer();
  EXPECT_FALSE(r.after_action_ok);
  EXPECT_NE(r.message.find("PDFに変換できませんでした"), std::string::npos);
}

// A failed after-action is what the run ends with, in its own panel and in its owner's: the
// operator is never told that a refused print went well.
TEST_F(DocxRunTest, AFailedAfterActionDoesNotEndWithTheFinishedMessage) {
  WriteScript(dir_.path() / "soffice",
              "for a; do last2=$last1; last1=$a; done\n"
              "n=$(basename \"$last1\" .docx); echo pdf > \"$last2/$n.pdf\"\n");
  WriteScript(dir_.path() / "lp", "echo 'lp: Error - No default destination.' >&2; exit 1\n");
  struct Case {
    int action;
    std::string soffice;
    std::string shown;
  } cases[] = {
      {office::kPrint, (dir_.path() / "soffice").string(), "印刷できませんでした。"},
      {office::kPreview, (dir_.path() / "no-soffice").string(), office::kLibreOfficeMissing},
  };
  for (const Case& c : cases) {
    office::SetProgramsForTesting(c.soffice, (dir_.path() / "lp").string(), "");
    ProgressPanel owner;
    Frm9460::Params p = StartList();
    p.pmintAfterAction = c.action;
    p.pmOwnerProgress = &owner;
    Frm9460::Writer w(db_, p);
    Frm9460::RunOutcome r = w.Timer1_Timer();
    EXPECT_TRUE(r.written);
    EXPECT_FALSE(r.after_action_ok);
    EXPECT_EQ(w.Progress().Msg(), c.shown) << c.action;
    EXPECT_EQ(owner.Msg(), c.shown) << c.action;
    EXPECT_TRUE(NoTempLeft(dir_.path()));
  }
}

// The caller's wait hook keeps turning while LibreOffice converts, so a window can stay alive.
TEST_F(DocxRunTest, TheWaitHookTurnsWhileTheConversionRuns) {
  const fs::path busy = dir_.path() / "converting";
  WriteScript(dir_.path() / "soffice",
              "touch '" + busy.string() +
                  "'; sleep 1\n"
                  "for a; do last2=$last1; last1=$a; done\n"
                  "n=$(basename \"$last1\" .docx); echo pdf > \"$last2/$n.pdf\"\n"
                  "rm '" +
                  busy.string() + "'\n");
  WriteScript(dir_.path() / "lp", "exit 0\n");
  office::SetProgramsForTesting((dir_.path() / "soffice").string(), (dir_.path() / "lp").string(),
                                "");
  int turnsWhileConverting = 0;
  Frm9460::Params p = StartList();
  p.pmintAfterAction = office::kPrint;
  p.waiting = [&] {
    if (fs::exists(busy)) ++turnsWhileConverting;
  };
  Frm9460::RunOutcome r = Frm9460::Writer(db_, p).Timer1_Timer();
  EXPECT_TRUE(r.after_action_ok) << r.message;
  EXPECT_GE(turnsWhileConverting, 5);
}

}  // namespace
}  // namespace ryvale::test
