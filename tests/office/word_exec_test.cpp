// Mod6000::ExecWord through stand-in programs: the .doc lands at its name whole, a print goes
// to lp with its copies, and whatever fails (a work file the converter refuses, LibreOffice
// missing or failing, a target that cannot be written) is told, leaves the target as it was and
// leaves no temporary behind.

#include "office/word_exec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/cp932.h"
#include "core/globals.h"
#include "office/docx_package.h"
#include "office/word_html_styles.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

class ExecWordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path() / "work";
    fs::create_directory(WorkFolder);
    log_ = dir_.path() / "calls.log";
  }
  void TearDown() override {
    office::SetProgramsForTesting("", "", "");
    WorkFolder = saved_folder_;
  }
  std::string Script(const std::string& name, const std::string& body) {
    const fs::path p = dir_.path() / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
    return p.string();
  }
  // A converter that writes OUTDIR/name.EXT for "--convert-to FILTER --outdir OUTDIR FILE",
  // EXT being the filter's part before ":" ("doc:MS Word 97" gives .doc), and logs the filter.
  std::string Soffice(const std::string& extra = "") {
    return Script("soffice",
                  extra +
                      "\nwhile [ $# -gt 0 ]; do case \"$1\" in --convert-to) filter=$2; shift;;"
                      " --outdir) out=$2; shift;; *) file=$1;; esac; shift; done\n"
                      "echo \"convert $filter\" >> '" +
                      log_.string() +
                      "'\n"
                      "ext=${filter%%:*}; n=$(basename \"$file\" .docx); cp \"$file\" "
                      "\"$out/$n.$ext\"");
  }
  fs::path WorkFile(const std::string& body) {
    const fs::path p = WorkFolder / "TEMP0000.HTM";
    Mod6001::WriteFileBytes(p, cp932::Encode(office::wordhtml::HeadTemplateText() + body));
    return p;
  }
  std::string Log() {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // What is left in the work folder.
  std::vector<std::string> Left() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(WorkFolder)) {
      const std::string name = e.path().filename().string();
      if (name != "LibreOfficeProfile") names.push_back(name);
    }
    return names;
  }

  TempDir dir_;
  ScriptedPrompter prompter_;
  fs::path saved_folder_, log_;
};

const char* kBody =
    "<body>\r\n<div class=Header1New>\r\n<p class=clsShmk>見出し</p>\r\n</div>\r\n</body>\r\n";

TEST_F(ExecWordTest, SavesAWord97DocWholeAndCleansUp) {
  office::SetProgramsForTesting(Soffice(), "", "");
  const fs::path target = dir_.path() / "結果.doc";
  Mod6000::WordJob job;
  job.workFile = WorkFile(kBody);
  job.fileName = target.string();
  job.title = "競技結果";
  ProgressPanel owner;
  const office::ActionResult r = Mod6000::ExecWord(&owner, job);
  ASSERT_TRUE(r.ok) << r.message;
  // The seconds it took were counted, and the bar stopped moving at the end.
  EXPECT_EQ(owner.Msg().rfind("Word処理中...（", 0), 0u) << owner.Msg();
  EXPECT_FALSE(owner.Busy());
  EXPECT_EQ(Log(), "convert doc:MS Word 97\n");
  // The stand-in copied the package: the target holds the converted document.
  const std::string bytes = Mod6001::ReadFileBytes(target);
  EXPECT_EQ(bytes.substr(0, 2), "PK");
  EXPECT_TRUE(Left().empty()) << Left()[0];
}

// A Word 97 file (an OLE compound file holding the WordDocument stream), as far as a reader of
// the first bytes and the directory sees it.
std::string Word97Bytes() {
  std::string bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  bytes += std::string(504, '\0');
  for (char c : std::string("WordDocument")) bytes += std::string{c, '\0'};
  return bytes;
}

// A .doc replaces a file of another format only when the operator says so, and is asked before
// LibreOffice runs; a Word 97 file there (the one the dialog wrote before) is replaced as before.
TEST_F(ExecWordTest, ADocOverAFileOfAnotherFormatAsksFirst) {
  office::SetProgramsForTesting(Soffice(), "", "");
  const fs::path target = dir_.path() / "h.docx";
  Mod6001::ZipEntries(
      target, {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w:document/>"}});
  const std::string docx = Mod6001::ReadFileBytes(target);
  Mod6000::WordJob job;
  job.workFile = WorkFile(kBody);
  job.fileName = target.string();
  prompter_.message_answers = {MsgAnswer::kNo};
  office::ActionResult r = Mod6000::ExecWord(nullptr, job);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(Mod6001::ReadFileBytes(target), docx);
  EXPECT_EQ(Log(), "");
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "「h.docx」はWord文書(.docx)です。\r\nWord 97-2003文書(.doc)で置き換えますか？");
  EXPECT_EQ(prompter_.messages[0].buttons, MsgButtons::kYesNo);
  EXPECT_TRUE(Left().empty()) << Left()[0];

  job.workFile = WorkFile(kBody);
  prompter_.message_answers = {MsgAnswer::kYes};
  r = Mod6000::ExecWord(nullptr, job);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(Log(), "convert doc:MS Word 97\n");
  EXPECT_NE(Mod6001::ReadFileBytes(target), docx);
  EXPECT_EQ(prompter_.messages.size(), 2u);

  const fs::path own = dir_.path() / "h.doc";
  Mod6001::WriteFileBytes(own, Word97Bytes());
  job.workFile = WorkFile(kBody);
  job.fileName = own.string();
  r = Mod6000::ExecWord(nullptr, job);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_NE(Mod6001::ReadFileBytes(own), Word97Bytes());
  EXPECT_EQ(prompter_.messages.size(), 2u);
}

TEST_F(ExecWordTest, PrintsWithTheCopiesOnThePrinter) {
  const fs::path lpArgs = dir_.path() / "lp.args";
  office::SetProgramsForTesting(Soffice(), Script("lp", "echo \"$@\" > '" + lpArgs.string() + "'"),
                                "");
  Mod6000::WordJob job;
  job.workFile = WorkFile(kBody);
  job.afterAction = office::kPrint;
  job.copies = 3;
  job.printer = "Office";
  const office::ActionResult r = Mod6000::ExecWord(nullptr, job);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(Log(), "convert pdf\n");
  std::ifstream in(lpArgs);
  std::string args;
  std::getline(in, args);
  EXPECT_EQ(args.substr(0, 20), "-d Office -n 3 -- /t");
  EXPECT_NE(args.find("doc.pdf"), std::string::npos);
  EXPECT_TRUE(Left().empty()) << Left()[0];
}

TEST_F(ExecWordTest, FailuresAreToldAndTouchNothing) {
  struct Case {
    const char* what;
    std::string soffice;  // "" : the stand-in that works
    std::string body;     // work file body; "missing" for none
    bool targetInNoFolder;
    std::string told;
    bool converterRan;
  } cases[] = {
      {"refused work file", "", "<body>\r\n<blink>x</blink>\r\n</body>\r\n", false,
       "文書を作成できませんでした。\n作業用ファイルを読めません: 知らないタグ <blink>", false},
      {"missing work file", "", "missing", false,
       "文書を作成できませんでした。\n作業用ファイルが見つかりません", false},
      {"LibreOffice missing", (fs::path("/nonexistent") / "soffice").string(), kBody, false,
       office::kLibreOfficeMissing, false},
      {"LibreOffice fails", "fail", kBody, false,
       ".doc（Word 97形式）に変換できませんでした。\nLibreOfficeで.docに変換できませんでした（終了"
       "コード 1）。",
       false},
      {"target cannot be written", "", kBody, true, "ファイルを保存できませんでした。", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(log_);
    std::string soffice = Soffice();
    if (c.soffice == "fail") {
      soffice = Script("soffice", "echo 'Error: source file could not be loaded' >&2; exit 1");
    } else if (!c.soffice.empty()) {
      soffice = c.soffice;
    }
    office::SetProgramsForTesting(soffice, "", "");
    const fs::path folder = dir_.path() / "out";
    fs::create_directories(folder);
    const fs::path target = folder / "old.doc";
    Mod6001::WriteFileBytes(target, "the document of yesterday");
    Mod6000::WordJob job;
    job.workFile = c.body == "missing" ? WorkFolder / "TEMP0000.HTM" : WorkFile(c.body);
    // A folder that is not there cannot take the file (as root, a read-only one would).
    job.fileName = c.targetInNoFolder ? (folder / "gone" / "new.doc").string() : target.string();
    const office::ActionResult r = Mod6000::ExecWord(nullptr, job);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.substr(0, c.told.size()), c.told) << r.message;
    EXPECT_EQ(Mod6001::ReadFileBytes(target), "the document of yesterday");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(!Log().empty(), c.converterRan) << Log();
    EXPECT_TRUE(Left().empty()) << Left()[0];
  }
}

}  // namespace
}  // namespace ryvale::test
