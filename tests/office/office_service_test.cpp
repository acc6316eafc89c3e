// The after-actions through stand-in programs: what the operator is told when a conversion, lp
// or the viewer fails (the reason, what to do, and a few bounded lines of what the program said),
// and that a viewer which stays open does not hold the caller.

#include "office/office_service.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/globals.h"
#include "office/docx_package.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/utf8_check.h"
#include "support/without_root.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class OfficeServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path();
    document_ = dir_.path() / "pro.docx";
    std::ofstream(document_) << "docx";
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
  // A converter that writes DIR/name.pdf (--outdir DIR FILE are its last three arguments).
  std::string GoodSoffice() {
    return Script("soffice",
                  "for a; do last2=$last1; last1=$a; done\n"
                  "n=$(basename \"$last1\" .docx); echo pdf > \"$last2/$n.pdf\"");
  }
  TempDir dir_;
  ScriptedPrompter prompter_;
  fs::path saved_folder_;
  fs::path document_;
};

TEST_F(OfficeServiceTest, APrintFailureSaysWhatLpAnsweredAndWhatToDo) {
  struct Case {
    const char* printer;
    const char* lp;  // body of the stand-in lp
    std::vector<std::string> told;
  } cases[] = {
      {"",
       "echo 'lp: Error - No default destination.' >&2; exit 1",
       {"印刷できませんでした。\nプリンタが設定されていません（既定のプリンタがありません）。\n"
        "［設定］メニューの「プリンタ設定」でプリンタを選ぶか、システムに既定のプリンタを設定して"
        "ください。\nlp の応答: lp: Error - No default destination."}},
      {"Office",
       "echo 'lp: Error - The printer or class does not exist.' >&2; exit 1",
       {"印刷できませんでした。\nプリンタ「Office」が見つかりません。\n"
        "［設定］メニューの「プリンタ設定」でプリンタを選び直してください。\n"
        "lp の応答: lp: Error - The printer or class does not exist."}},
      {"Office",
       "echo 'lp: Error - Destination \"Office\" is not accepting jobs.' >&2; exit 1",
       {"印刷できませんでした。\nプリンタ「Office」が印刷を受け付けていません。\n"
        "プリンタの状態を確かめ、印刷の受け付けを再開してください。\n"
        "lp の応答: lp: Error - Destination \"Office\" is not accepting jobs."}},
      {"",
       "echo 'lp: Error - scheduler not responding.' >&2; exit 1",
       {"印刷できませんでした。\n印刷サービス（CUPS）が応答しません。\n"
        "印刷サービスが動いているか確かめてください。\n"
        "lp の応答: lp: Error - scheduler not responding."}},
      {"",
       "exit 2",
       {"印刷できませんでした。\nlp が印刷を受け付けませんでした（終了コード 2）。\n"
        "プリンタの設定を確かめてください。"}},
      // Whatever lp says, the box gets a few lines of it, as well-formed text.
      {"",
       "{ printf 'lp: Error - \\033[1mbad\\377\\n'; head -c 100000 /dev/urandom; } >&2; exit 1",
       {"印刷できませんでした。\nlp が印刷を受け付けませんでした（終了コード 1）。\n",
        "lp の応答: "}},
  };
  for (const Case& c : cases) {
    office::SetProgramsForTesting(GoodSoffice(), Script("lp", c.lp), "");
    office::ActionResult r = office::Print(document_, c.printer, 1);
    EXPECT_FALSE(r.ok) << c.lp;
    for (const std::string& part : c.told) {
      EXPECT_NE(r.message.find(part), std::string::npos) << r.message;
    }
    EXPECT_LE(r.message.size(), 600u) << c.lp;
    EXPECT_TRUE(HasUtf8Shape(r.message)) << c.lp;
    EXPECT_EQ(r.message.find('\033'), std::string::npos) << c.lp;
  }
}

// The printers are what the print service lists; a service that does not answer lists none and
// says so. Asked in English, so that the answers can be read whatever the desktop's language.
TEST_F(OfficeServiceTest, ThePrintersAreAskedOfThePrintService) {
  struct Case {
    const char* what;
    const char* lpstat;  // body of the stand-in lpstat; nullptr: none
    bool answered;
    std::vector<std::string> names;
  } cases[] = {
      {"two queues",
       "[ \"$LC_ALL\" = C.UTF-8 ] || exit 9\n"
       "case $1 in -r) echo 'scheduler is running';; -e) printf 'Canon_LBP\\nEPSON_PX\\n';; esac",
       true,
       {"Canon_LBP", "EPSON_PX"}},
      {"none", "case $1 in -r) echo 'scheduler is running';; esac", true, {}},
      {"stopped",
       "case $1 in -r) echo 'scheduler is not running';; -e) echo 'Canon_LBP';; esac",
       false,
       {}},
      {"refusing", "echo 'lpstat: Unable to connect to server' >&2; exit 1", false, {}},
      {"not installed", nullptr, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_.path() / "lpstat");
    if (c.lpstat) Script("lpstat", c.lpstat);
    office::SetProgramsForTesting(GoodSoffice(), Script("lp", "exit 0"), "");
    const office::PrinterList list = office::ListPrinters();
    EXPECT_EQ(list.answered, c.answered);
    EXPECT_EQ(list.names, c.names);
  }
}

// Without its service lp takes the printer named as missing, or finds no default printer: the
// operator is told that the service does not answer. With the service answering, lp is believed.
TEST_F(OfficeServiceTest, APrintRefusedWhileTheServiceDoesNotAnswerSaysSo) {
  struct Case {
    const char* printer;
    const char* lp;
    const char* scheduler;
    std::string told;
  } cases[] = {
      {"Canon_LBP", "echo 'lp: Error - The printer or class does not exist.' >&2; exit 1",
       "scheduler is not running", "印刷サービス（CUPS）が応答しません。"},
      {"", "echo 'lp: Error - No default destination.' >&2; exit 1", "scheduler is not running",
       "印刷サービス（CUPS）が応答しません。"},
      {"Canon_LBP", "echo 'lp: Error - The printer or class does not exist.' >&2; exit 1",
       "scheduler is running", "プリンタ「Canon_LBP」が見つかりません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheduler);
    Script("lpstat", std::string("echo '") + c.scheduler + "'");
    office::SetProgramsForTesting(GoodSoffice(), Script("lp", c.lp), "");
    const office::ActionResult r = office::Print(document_, c.printer, 1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.substr(0, r.message.find('\n', r.message.find('\n') + 1)),
              "印刷できませんでした。\n" + c.told);
  }
}

TEST_F(OfficeServiceTest, LpIsAskedInEnglishSoItsAnswerCanBeRead) {
  const fs::path log = dir_.path() / "lp.log";
  office::SetProgramsForTesting(GoodSoffice(),
                                Script("lp", "echo \"$LC_ALL\" > '" + log.string() + "'"), "");
  EXPECT_TRUE(office::Print(document_, "", 2).ok);
  EXPECT_EQ(Mod6001::ReadFileBytes(log), "C.UTF-8\n");
}

TEST_F(OfficeServiceTest, AConversionFailureSaysWhatLibreOfficeAnswered) {
  struct Case {
    const char* soffice;
    std::string told;
  } cases[] = {
      // It ends well but writes nothing; the Java warning it always prints is left out. A
      // document it cannot load fails again: no advice to try again.
      {"echo 'Warning: failed to launch javaldx - java may not function correctly' >&2\n"
       "echo 'Error: source file could not be loaded' >&2",
       "印刷できませんでした。\nLibreOfficeでPDFに変換できませんでした。\n"
       "LibreOffice の応答: Error: source file could not be loaded"},
      {"echo 'broken' >&2; exit 81",
       "印刷できませんでした。\nLibreOfficeでPDFに変換できませんでした（終了コード 81）。\n"
       "もう一度試してください。\nLibreOffice の応答: broken"},
      {"kill -9 $$",
       "印刷できませんでした。\nLibreOfficeが途中で止まりました（シグナル 9）。\n"
       "もう一度試してください。"},
  };
  for (const Case& c : cases) {
    office::SetProgramsForTesting(Script("soffice", c.soffice), Script("lp", "exit 0"), "");
    office::ActionResult r = office::Print(document_, "", 1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.substr(0, c.told.size()), c.told) << r.message;
    if (c.told.find("もう一度") == std::string::npos) {
      EXPECT_EQ(r.message.find("もう一度"), std::string::npos) << r.message;
    }
  }
  office::SetProgramsForTesting((dir_.path() / "not-installed").string(), "", "");
  EXPECT_EQ(office::Print(document_, "", 1).message, office::kLibreOfficeMissing);
}

// A preview stopped by a folder that takes no file (the temporary folder LibreOffice writes the
// PDF in first, or the work folder), or by a disk that fills while LibreOffice converts:
// LibreOffice answers only "Error Area:Io Class:Write", a copy only the system's words. The message
// says first what happened, which folder and what to do, in Japanese; their words below. Run as an
// operator without root's rights, who cannot write where the folders forbid it.
TEST_F(OfficeServiceTest, APreviewStoppedByAFolderSaysWhichAndWhatToDoFirst) {
  const fs::path work = dir_.path() / "work", temp = dir_.path() / "temp";
  // Where the stand-in and the test, both without root's rights, leave each other word.
  const fs::path words = dir_.path() / "words";
  fs::create_directories(words);
  ::chmod(words.c_str(), 0777);
  const fs::path started = words / "started", go = words / "go", hold = words / "hold";
  const std::string io_write =
      "Error: Please verify input parameters... (SfxBaseModel::impl_store <file:///x.pdf> failed:"
      " 0xc10(Error Area:Io Class:Write Code:16) at ./sfx2/source/doc/sfxbasemodel.cxx:3207)";
  // LibreOffice as it fails there: it says so and ends well, writing nothing; it first waits for
  // the test's word when asked to.
  const std::string soffice =
      Script("soffice", ": > '" + started.string() + "'\nwhile [ -e '" + hold.string() +
                            "' ] && [ ! -e '" + go.string() + "' ]; do sleep 0.02; done\necho '" +
                            io_write + "' >&2");
  const std::string full_head = "印刷プレビューを表示できませんでした。\n作業フォルダ「" +
                                work.string() + "」のあるディスクに空きがありません。\n" +
                                "不要なファイルを削除するなどして空き容量を作ってから、" +
                                "もう一度実行してください。\n";
  struct Case {
    const char* name;
    mode_t work_mode, temp_mode;
    bool fills;  // the disk fills while LibreOffice converts
    std::string head;
    const char* detail;
  } cases[] = {
      {"a temporary folder that takes no file", 0777, 0555, false,
       "印刷プレビューを表示できませんでした。\n一時ファイルのフォルダ「" + temp.string() +
           "」に書き込めません（書き込みが許可されていないか、読み取り専用です）。\n"
           "一時ファイルのフォルダに書き込めるようにしてから、もう一度実行してください。\n",
       "LibreOffice の応答: Error: Please verify"},
      {"a work folder that takes no file", 0555, 0777, false,
       "印刷プレビューを表示できませんでした。\n作業フォルダ「" + work.string() +
           "」に書き込めません（書き込みが許可されていないか、読み取り専用です）。\n"
           "作業フォルダに書き込めるようにしてから、もう一度実行してください。\n",
       "Permission denied"},
      {"a disk that fills while LibreOffice converts", 0777, 0777, true, full_head,
       "LibreOffice の応答: Error: Please verify"},
  };
  ::chmod(dir_.path().c_str(), 0755);
  ::chmod(document_.c_str(), 0644);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(work);
    fs::remove_all(temp);
    fs::create_directories(work);
    fs::create_directories(temp);
    ::chmod(work.c_str(), c.work_mode);
    ::chmod(temp.c_str(), c.temp_mode);
    fs::remove(started);
    fs::remove(go);
    if (c.fills) {
      std::ofstream(hold) << "";
    } else {
      fs::remove(hold);
    }
    const std::string told = InChildWithoutRoot([&] {
      WorkFolder = work;
      ::setenv("TMPDIR", temp.c_str(), 1);
      office::SetProgramsForTesting(soffice, "", Script("viewer", "exit 0"));
      std::thread filling;
      std::atomic<bool> done{false};
      if (c.fills) {
        // Once LibreOffice converts, no write of this process takes more than a byte.
        filling = std::thread([&] {
          while (!fs::exists(started)) {
            if (done) return;
            std::this_thread::sleep_for(10ms);
          }
          ::signal(SIGXFSZ, SIG_IGN);
          rlimit one{};
          ::getrlimit(RLIMIT_FSIZE, &one);
          one.rlim_cur = 1;
          ::setrlimit(RLIMIT_FSIZE, &one);
          std::ofstream(go) << "";
        });
      }
      const office::ActionResult r = office::Preview(document_);
      done = true;
      if (filling.joinable()) filling.join();
      return r.ok ? std::string("(shown)") : r.message;
    });
    EXPECT_EQ(told.substr(0, c.head.size()), c.head) << told;
    EXPECT_NE(told.find(c.detail, c.head.size()), std::string::npos) << told;
  }
  fs::remove(hold);
  ::chmod(work.c_str(), 0777);
  ::chmod(temp.c_str(), 0777);
}

TEST_F(OfficeServiceTest, APreviewViewerThatStaysOpenDoesNotHoldTheCaller) {
  const fs::path pid_file = dir_.path() / "viewer.pid";
  office::SetProgramsForTesting(
      GoodSoffice(), "", Script("viewer", "echo $$ > '" + pid_file.string() + "'\nexec sleep 300"));
  office::ActionResult r = office::Preview(document_);
  EXPECT_TRUE(r.ok) << r.message;
  pid_t pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0);
  EXPECT_EQ(::kill(pid, 0), 0);  // the viewer is still open
  ::kill(pid, SIGTERM);
}

// What the operator is told of a preview: the result's message, or, when the viewer failed after
// the preview returned, the message handed to the late-failure handler.
class ToldLate {
 public:
  ToldLate() {
    office::SetLateFailureHandler([this](const std::string& message) {
      std::lock_guard lock(mutex_);
      messages_.push_back(message);
      arrived_.notify_all();
    });
  }
  ~ToldLate() { office::SetLateFailureHandler({}); }
  // The next late message (empty when none came within a generous bound).
  std::string Next() {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, 120s, [this] { return !messages_.empty(); });
    if (messages_.empty()) return "";
    std::string m = messages_.front();
    messages_.erase(messages_.begin());
    return m;
  }
  size_t Waiting() {
    std::lock_guard lock(mutex_);
    return messages_.size();
  }
  std::string Of(const office::ActionResult& r) { return r.ok ? Next() : r.message; }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> messages_;
};

// The message without the PDF's place, which is a fresh TEMPnnnn.pdf at every preview.
std::string WithoutPlace(const std::string& message) {
  const size_t at = message.find("\nPDFの場所: ");
  if (at == std::string::npos) return message;
  const size_t end = message.find('\n', at + 1);
  return message.substr(0, at) + (end == std::string::npos ? "" : message.substr(end));
}

TEST_F(OfficeServiceTest, APreviewFailureSaysWhyAndWhereThePdfIs) {
  ToldLate late;
  office::SetProgramsForTesting(
      GoodSoffice(), "",
      Script("viewer", "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3"));
  office::ActionResult r = office::Preview(document_);
  const std::string told = late.Of(r);
  const std::string head =
      "印刷プレビューを表示できませんでした。\n"
      "PDFを表示するプログラムがエラーで終わりました（終了コード 3）。\n"
      "PDFビューアがインストールされているか確かめてください。\nPDFの場所: ";
  EXPECT_EQ(told.substr(0, head.size()), head) << told;
  EXPECT_NE(told.find("xdg-open の応答: xdg-open: no method available"), std::string::npos) << told;

  office::SetProgramsForTesting(GoodSoffice(), "", (dir_.path() / "no-viewer").string());
  r = office::Preview(document_);
  EXPECT_EQ(r.message.substr(0, r.message.find("\nPDFの場所")),
            "印刷プレビューを表示できませんでした。\n"
            "PDFを表示するプログラム（xdg-open）が見つかりません。\n"
            "xdg-utils とPDFビューアをインストールしてください。");
}

// xdg-open without a PDF viewer tries browsers for about 20 s and then fails: a viewer failing
// after the preview returned gives the message one failing at once gives, and one that ends
// well, or is still open, gives none. The stand-in waits for the test's word, so it is late
// however fast this machine is.
TEST_F(OfficeServiceTest, AViewerFailingLateIsToldLikeOneFailingAtOnce) {
  ToldLate late;
  const std::string fails = "echo 'xdg-open: no method available' >&2; exit 3";
  office::SetProgramsForTesting(GoodSoffice(), "", Script("viewer", fails));
  const std::string at_once = WithoutPlace(late.Of(office::Preview(document_)));
  ASSERT_NE(at_once.find("終了コード 3"), std::string::npos) << at_once;

  // A viewer that ends well says nothing: the first word after it is the failing one's.
  int n = 0;
  for (const std::string& end : {std::string("exit 0"), fails}) {
    const fs::path go = dir_.path() / ("go" + std::to_string(++n));
    office::SetProgramsForTesting(
        GoodSoffice(), "",
        Script("viewer" + std::to_string(n),
               "while [ ! -e '" + go.string() + "' ]; do sleep 0.05; done\n" + end));
    const office::ActionResult r = office::Preview(document_);
    EXPECT_TRUE(r.ok) << end << ": " << r.message;
    EXPECT_EQ(late.Waiting(), 0u) << end;
    std::ofstream(go) << "go";
  }
  EXPECT_EQ(WithoutPlace(late.Next()), at_once);
  EXPECT_EQ(late.Waiting(), 0u);
}

// An environment variable set (or removed: nullopt) for one test, then put back.
class EnvFor {
 public:
  EnvFor(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvFor() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(OfficeServiceTest, AViewersDesktopEntryBecomesAnArgumentVectorWithoutUnique) {
  const fs::path pdf = "/tmp/a b/プレビュー.pdf";
  struct Case {
    const char* entry;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nName=v\nExec=qpdfview --unique %F\n"
       "[Desktop Action Tab]\nExec=qpdfview --unique --choose-instance %F\n",
       {"qpdfview", pdf.string()}},
      {"[Desktop Entry]\r\nExec=\"/opt/My Viewer/view\" %u --page 1\r\n",
       {"/opt/My Viewer/view", pdf.string(), "--page", "1"}},
      {"[Desktop Entry]\nExec=evince %i\n", {"evince", pdf.string()}},
      {"[Desktop Entry]\nExec=view --title=100%% %k %f\n", {"view", "--title=100%", pdf.string()}},
      {"[Desktop Entry]\nExec=echo $(rm x); %f\n", {"echo", "$(rm", "x);", pdf.string()}},
      {"[Desktop Entry]\nName=no command\n", {}},
  };
  for (const Case& c : cases) {
    const fs::path entry = dir_.path() / "viewer.desktop";
    std::ofstream(entry, std::ios::binary | std::ios::trunc) << c.entry;
    EXPECT_EQ(office::ViewerCommand(entry, pdf), c.argv) << c.entry;
  }
}

// Without a session bus a viewer started as the desktop starts it ("--unique") ends at once: the
// preview runs the viewer of its desktop entry itself, without "--unique"; with a bus, a viewer
// that could not reach it is told as such, not as a viewer that is missing.
TEST_F(OfficeServiceTest, APreviewWithoutASessionBusRunsTheViewerItself) {
  ToldLate late;
  const fs::path args = dir_.path() / "args";
  const std::string viewer =
      Script("viewer", "for a; do echo \"$a\"; done > '" + args.string() + "'");
  const fs::path entry = dir_.path() / "viewer.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nExec=" << viewer << " --unique %F\n";
  const std::string no_bus = "echo 'qpdfview: Not connected to D-Bus server' >&2; exit 1";
  office::SetProgramsForTesting(GoodSoffice(), "", Script("opener", no_bus));
  office::SetPdfViewerEntryForTesting(entry);
  {
    EnvFor address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    EnvFor runtime("XDG_RUNTIME_DIR", dir_.path().string());
    const office::ActionResult r = office::Preview(document_);
    EXPECT_TRUE(r.ok) << r.message;
    for (int i = 0; i < 200 && !fs::exists(args); ++i) std::this_thread::sleep_for(50ms);
    std::ifstream in(args);
    std::string line;
    std::vector<std::string> given;
    while (std::getline(in, line)) given.push_back(line);
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(fs::path(given[0]).extension(), ".pdf");
  }
  {
    EnvFor address("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir_.path() / "bus").string());
    const std::string told = late.Of(office::Preview(document_));
    EXPECT_NE(told.find("D-Bus"), std::string::npos) << told;
    EXPECT_EQ(told.find("インストール"), std::string::npos) << told;
    EXPECT_NE(told.find("xdg-open の応答: qpdfview: Not connected to D-Bus server"),
              std::string::npos)
        << told;
  }
  office::SetPdfViewerEntryForTesting({});
}

// How many lines a stand-in's log holds.
int LinesIn(const fs::path& log) {
  std::ifstream in(log);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// A desktop without a session bus whose default PDF viewer, named by its `xdg-mime`, is the
// script `viewer`; the programs in `bin` come before the machine's own.
struct DesktopOfAViewer {
  DesktopOfAViewer(const fs::path& dir, const std::string& xdg_mime, const std::string& viewer)
      : bin(dir / "bin"),
        data(dir / "data"),
        config(dir / "config"),
        path("PATH", bin.string() + ":" + std::getenv("PATH")),
        address("DBUS_SESSION_BUS_ADDRESS", std::nullopt),
        runtime("XDG_RUNTIME_DIR", dir.string()),
        data_home("XDG_DATA_HOME", data.string()),
        config_home("XDG_CONFIG_HOME", config.string()) {
    fs::create_directories(bin);
    fs::create_directories(data / "applications");
    fs::create_directories(config);
    Program("xdg-mime", xdg_mime);
    std::ofstream(data / "applications" / "ryvale-viewer.desktop")
        << "[Desktop Entry]\nExec=" << viewer << " %f\n";
  }
  void Program(const char* name, const std::string& body) const {
    std::ofstream(bin / name) << "#!/bin/sh\n" << body;
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  const fs::path bin, data, config;
  EnvFor path, address, runtime, data_home, config_home;
};

// The desktop takes a good part of a second to name its PDF viewer: a preview without a session
// bus asks it once, and again only once the desktop's defaults have changed.
TEST_F(OfficeServiceTest, TheDesktopIsAskedForItsViewerOnlyWhenItsDefaultsChanged) {
  const fs::path asked = dir_.path() / "asked";
  const fs::path shown = dir_.path() / "shown";
  const DesktopOfAViewer desktop(
      dir_.path(), "echo \"$*\" >> '" + asked.string() + "'\necho ryvale-viewer.desktop\n",
      Script("viewer", "echo \"$1\" >> '" + shown.string() + "'"));
  const fs::path& config = desktop.config;
  office::SetProgramsForTesting(GoodSoffice(), "", "");
  const struct {
    const char* what;
    std::function<void()> before;
    int asked;
  } cases[] = {
      {"the first preview", [] {}, 1},
      {"the next", [] {}, 1},
      {"the default viewer chosen anew",
       [&] { std::ofstream(config / "mimeapps.list") << "[Default Applications]\n"; }, 2},
      {"the next after it", [] {}, 2},
      {"the defaults edited",
       [&] {
         std::ofstream(config / "mimeapps.list", std::ios::app)
             << "application/pdf=ryvale-viewer.desktop\n";
         // A file rewritten within the same tick of its clock still shows as changed.
         fs::last_write_time(config / "mimeapps.list",
                             fs::last_write_time(config / "mimeapps.list") + 1s);
       },
       3},
  };
  int previews = 0;
  for (const auto& c : cases) {
    c.before();
    const office::ActionResult r = office::Preview(document_);
    EXPECT_TRUE(r.ok) << c.what << ": " << r.message;
    ++previews;
    for (int i = 0; i < 200 && LinesIn(shown) < previews; ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(LinesIn(shown), previews) << c.what << ": the viewer got the PDF";
    EXPECT_EQ(LinesIn(asked), c.asked) << c.what;
  }
}

// A desktop that answers only after the time limit has its answer asked for again at the next
// preview, rather than every later preview going through the slower opener.
TEST_F(OfficeServiceTest, AViewerQuestionCutShortIsAskedAgainAtTheNextPreview) {
  const fs::path asked = dir_.path() / "asked";
  const fs::path shown = dir_.path() / "shown";
  const fs::path opened = dir_.path() / "opened";
  // The first question outlasts the limit; the later ones are answered at once.
  const DesktopOfAViewer desktop(
      dir_.path(),
      "[ -f '" + asked.string() + "' ] || { echo \"$*\" >> '" + asked.string() +
          "'; sleep 4; }\necho \"$*\" >> '" + asked.string() + "'\necho ryvale-viewer.desktop\n",
      Script("viewer", "echo \"$1\" >> '" + shown.string() + "'"));
  desktop.Program("xdg-open", "echo \"$1\" >> '" + opened.string() + "'\n");
  office::SetProgramsForTesting(GoodSoffice(), "", "");

  const office::ActionResult first = office::Preview(document_);
  EXPECT_TRUE(first.ok) << first.message;
  for (int i = 0; i < 200 && LinesIn(opened) < 1; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(LinesIn(opened), 1) << "the opener showed the first PDF";
  for (int round = 1; round <= 2; ++round) {
    const office::ActionResult r = office::Preview(document_);
    EXPECT_TRUE(r.ok) << r.message;
    for (int i = 0; i < 200 && LinesIn(shown) < round; ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(LinesIn(shown), round) << "preview " << round + 1 << " went to the desktop's viewer";
  }
  // The question cut short, then the one answered: the answer is kept from then on.
  EXPECT_EQ(LinesIn(asked), 2);
  EXPECT_EQ(LinesIn(opened), 1);
}

}  // namespace
}  // namespace ryvale::test
