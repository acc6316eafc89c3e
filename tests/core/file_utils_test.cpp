#include "core/file_utils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "support/build_paths.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace ryvale {
namespace {

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- path pieces --------------------------------------------------------------------------------

TEST(FileUtils, PathPiecesSplitAtTheLastSlashOfEitherKind) {
  struct {
    const char* path;
    const char* folder;
    const char* file;
  } cases[] = {
      {"C:\\大会\\2025\\県選手権.qrl", "C:\\大会\\2025\\", "県選手権.qrl"},
      {"/home/user/meets/x.qrl", "/home/user/meets/", "x.qrl"},
      {"\"C:\\a b\\c.txt\"", "C:\\a b\\", "c.txt\""},
      {"/srv\\mixed/last\\name.csv", "/srv\\mixed/last\\", "name.csv"},
      {"plain.txt", "", "plain.txt"},
      {"folder/", "folder/", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mod0000::PathFolder(c.path), c.folder) << c.path;
    EXPECT_EQ(Mod0000::PathFileName(c.path), c.file) << c.path;
  }
}

// ---- temporary names ----------------------------------------------------------------------------

class TempNames : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = WorkFolder;
    WorkFolder = dir_.path();
  }
  void TearDown() override { WorkFolder = saved_; }
  test::TempDir dir_;
  fs::path saved_;
};

TEST_F(TempNames, TakesTheFirstFreeNumberAndCreatesTheFile) {
  WriteFile(dir_.path() / "TEMP0000.MDB", "x");
  WriteFile(dir_.path() / "TEMP0001.MDB", "x");
  fs::path a = Mod0000::NewTempFileName("MDB");
  EXPECT_EQ(a, dir_.path() / "TEMP0002.MDB");
  EXPECT_TRUE(fs::is_regular_file(a));
  EXPECT_EQ(fs::file_size(a), 0u);
  // The name is taken from now on, even before the caller writes anything.
  EXPECT_EQ(Mod0000::NewTempFileName("MDB"), dir_.path() / "TEMP0003.MDB");
  // Each extension counts on its own; existing files are never touched.
  EXPECT_EQ(Mod0000::NewTempFileName("htm"), dir_.path() / "TEMP0000.htm");
  EXPECT_EQ(ReadFile(dir_.path() / "TEMP0000.MDB"), "x");
}

TEST_F(TempNames, ProcessesRacingForNamesNeverShareOne) {
  constexpr int kProcesses = 4;
  constexpr int kNamesEach = 25;
  std::vector<std::pair<pid_t, int>> children;
  for (int p = 0; p < kProcesses; ++p) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      std::string names;
      try {
        for (int i = 0; i < kNamesEach; ++i)
          names += Mod0000::NewTempFileName("TXT").string() + "\n";
      } catch (...) {
        _exit(2);
      }
      ssize_t written = write(fds[1], names.data(), names.size());
      _exit(written == static_cast<ssize_t>(names.size()) ? 0 : 3);
    }
    close(fds[1]);
    children.emplace_back(pid, fds[0]);
  }
  std::multiset<std::string> names;
  for (auto [pid, fd] : children) {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, n);
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) names.insert(line);
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kProcesses * kNamesEach));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(names.count((dir_.path() / "TEMP0099.TXT").string()), 1u);
}

TEST_F(TempNames, AnUnusableWorkFolderIsAnErrorNotAName) {
  WorkFolder = dir_.path() / "missing";
  try {
    Mod0000::NewTempFileName("TXT");
    FAIL() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), errnum::kPathNotFound);
  }
  WorkFolder = dir_.path();
  EXPECT_THROW(Mod0000::NewTempFileName("../x"), Error);
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(TempNames, AllNamesTakenIsAnError) {
  for (int i = 0; i <= 9999; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "TEMP%04d.TXT", i);
    std::ofstream(dir_.path() / name);
  }
  try {
    Mod0000::NewTempFileName("TXT");
    FAIL() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), errnum::kFileAlreadyExists);
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "TEMP10000.TXT"));
}

// ---- checked copy -------------------------------------------------------------------------------

class RecordingPrompter : public Prompter {
 public:
  MsgAnswer Message(const std::string& text, MsgButtons, MsgIcon icon,
                    const std::string& title) override {
    texts.push_back(text);
    icons.push_back(icon);
    titles.push_back(title);
    return MsgAnswer::kOk;
  }
  int ErrorBox(const std::string&) override { return 2; }
  std::vector<std::string> texts;
  std::vector<MsgIcon> icons;
  std::vector<std::string> titles;
};

class CopyChecked : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = SetPrompter(&prompter_); }
  void TearDown() override { SetPrompter(saved_); }
  test::TempDir dir_;
  RecordingPrompter prompter_;
  Prompter* saved_ = nullptr;
};

TEST_F(CopyChecked, CopiesOverAnExistingTargetSilently) {
  fs::path src = dir_.path() / "a.qrl", dst = dir_.path() / "b.qrl";
  WriteFile(src, std::string("new\0bytes", 9));
  WriteFile(dst, "old and longer content");
  EXPECT_EQ(Mod0000::CopyFileChecked(src, dst), 0);
  EXPECT_EQ(ReadFile(dst), std::string("new\0bytes", 9));
  EXPECT_TRUE(prompter_.texts.empty());
}

TEST_F(CopyChecked, MissingSourceIsReportedAsNotFound) {
  fs::path src = dir_.path() / "nothing.qrl", dst = dir_.path() / "b.qrl";
  EXPECT_EQ(Mod0000::CopyFileChecked(src, dst), 53);
  ASSERT_EQ(prompter_.texts.size(), 1u);
  EXPECT_EQ(prompter_.texts[0], "次のファイルが存在しないため処理できません。\r\n" + src.string());
  EXPECT_EQ(prompter_.icons[0], MsgIcon::kCritical);
  EXPECT_EQ(prompter_.titles[0], "");
  EXPECT_FALSE(fs::exists(dst));
}

TEST_F(CopyChecked, OtherFailuresNameBothFilesAndReturnTheirNumber) {
  fs::path src = dir_.path() / "a.qrl";
  WriteFile(src, "data");
  struct {
    fs::path target;
    int32_t number;
  } cases[] = {
      {dir_.path() / "no" / "such" / "b.qrl", errnum::kPathNotFound},
      // Copying a file onto itself must fail, never truncate it.
      {src, 75},
      {dir_.path(), 75},
  };
  for (const auto& c : cases) {
    prompter_.texts.clear();
    EXPECT_EQ(Mod0000::CopyFileChecked(src, c.target), c.number) << c.target;
    ASSERT_EQ(prompter_.texts.size(), 1u);
    EXPECT_EQ(prompter_.texts[0], "ファイルコピー中にエラーが発生しました\r\n" + src.string() +
                                      "\r\n" + c.target.string());
    EXPECT_EQ(prompter_.icons[0], MsgIcon::kCritical);
  }
  EXPECT_EQ(ReadFile(src), "data");
}

TEST_F(CopyChecked, UnwritableTargetIsPermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  fs::path src = dir_.path() / "a.qrl", locked = dir_.path() / "locked";
  WriteFile(src, "data");
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(Mod0000::CopyFileChecked(src, locked / "b.qrl"), errnum::kPermissionDenied);
  fs::permissions(locked, fs::perms::owner_all);
}

// ---- special folders and the folder browser -----------------------------------------------------

class SpecialFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVars) {
      const char* v = std::getenv(name);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
    home_ = dir_.path() / "home";
    fs::create_directory(home_);
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kVars); ++i) {
      if (saved_[i]) {
        setenv(kVars[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kVars[i]);
      }
    }
  }
  static constexpr const char* kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
  std::vector<std::optional<std::string>> saved_;
  test::TempDir dir_;
  fs::path home_;
};

TEST_F(SpecialFolders, DesktopFollowsTheUserDirsFileAndIsNeverCreated) {
  EXPECT_EQ(Mod0000::SystemFolderPath(Mod0000::kCsidlDesktop), home_ / "Desktop");
  EXPECT_FALSE(fs::exists(home_ / "Desktop"));

  fs::create_directories(home_ / ".config");
  WriteFile(home_ / ".config" / "user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n");
  EXPECT_EQ(Mod0000::SystemFolderPath(Mod0000::kCsidlDesktop), home_ / "デスクトップ");
  EXPECT_FALSE(fs::exists(home_ / "デスクトップ"));
  // Looking folders up leaves the home folder as it was.
  EXPECT_EQ(Mod0000::SystemFolderPath(Mod0000::kCsidlPersonal), home_);
  EXPECT_EQ(Mod0000::SystemFolderPath(Mod0000::kCsidlAppData), home_ / ".local" / "share");
  std::vector<fs::path> made;
  for (const auto& e : fs::recursive_directory_iterator(home_)) made.push_back(e.path());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<fs::path>{home_ / ".config", home_ / ".config" / "user-dirs.dirs"}));
}

TEST_F(SpecialFolders, DocumentsFallBackToHomeWhenMissing) {
  EXPECT_EQ(Mod0000::SystemFolderPath(Mod0000::kCsidlPersonal), home_);
  fs::create_directory(home_ / "Documents");
  EXPECT_EQ(Mod0000::SystemFolderPath(Mod0000::kCsidlPersonal), home_ / "Documents");

  fs::path config = dir_.path() / "config";
  fs::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  WriteFile(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/nonexistent/ryvale-docs\"\n");
  EXPECT_EQ(Mod0000::SystemFolderPath(Mod0000::kCsidlPersonal), home_);
}

TEST_F(SpecialFolders, ApplicationDataAndProgramFolder) {
  EXPECT_EQ(Mod0000::SystemFolderPath(Mod0000::kCsidlAppData), home_ / ".local" / "share");
  EXPECT_FALSE(fs::exists(home_ / ".local"));
  setenv("XDG_DATA_HOME", (dir_.path() / "data").c_str(), 1);
  EXPECT_EQ(Mod0000::SystemFolderPath(Mod0000::kCsidlAppData), dir_.path() / "data");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(Mod0000::SystemFolderPath(Mod0000::kCsidlAppData), home_ / ".local" / "share");

  EXPECT_EQ(fs::canonical(Mod0000::SystemFolderPath(Mod0000::kCsidlProgramFiles)),
            fs::canonical(RYVALE_BUILD_DIR));
  EXPECT_TRUE(Mod0000::SystemFolderPath(7).empty());
}

TEST(FolderBrowser, ReturnsTheChoiceOrNothingAndSwallowsErrors) {
  EXPECT_FALSE(Mod0000::SelectFolder("/tmp", "フォルダを指定してください。").has_value());

  fs::path seen_initial;
  std::string seen_title;
  Mod0000::SetFolderBrowser([&](const fs::path& initial, const std::string& title) {
    seen_initial = initial;
    seen_title = title;
    return std::optional<fs::path>("/srv/ERRATA");
  });
  // A folder that happens to be called ERRATA is a choice like any other.
  EXPECT_EQ(Mod0000::SelectFolder("/tmp/start", "出力先フォルダを指定してください。"),
            fs::path("/srv/ERRATA"));
  EXPECT_EQ(seen_initial, fs::path("/tmp/start"));
  EXPECT_EQ(seen_title, "出力先フォルダを指定してください。");

  Mod0000::SetFolderBrowser(
      [](const fs::path&, const std::string&) -> std::optional<fs::path> { throw Error(5, "x"); });
  EXPECT_FALSE(Mod0000::SelectFolder("", "t").has_value());
  Mod0000::SetFolderBrowser(nullptr);
}

}  // namespace
}  // namespace ryvale

namespace ryvale {
namespace {

std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    out.insert(e.path().filename().string());
  }
  return out;
}

// The temporary file of a write lies hidden beside its target under a name that tells whose it
// is; the next write of that target removes what a stopped write left, never the file of a write
// that is still running, nor anything else.
TEST(SideTemps, TheNextWriteRemovesStaleOnesAndNothingElse) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  const fs::path target = dir.path() / "Sokuho.htm";
  auto make = [&](const std::string& name) { std::ofstream(dir.path() / name) << "x"; };
  const std::vector<std::string> stale = {
      ".Sokuho.htm~ryvale0001.tmp", ".Sokuho.htm~ryvale0001.tmp-journal",
      ".Sokuho.htm~ryvale9999.tmp-journal",  // its file already gone
  };
  const std::vector<std::string> kept = {
      ".Sokuho.htm~ryvale001.tmp",
      "Sokuho.htm~ryvale0002.tmp",
      ".Index.htm~ryvale0003.tmp",
      ".Sokuho.htm~ryvale0004.tmpx",
      "TEMP0005.htm",
      ".Sokuho.htm~ryvale0006.tmp-journalx",
  };
  // A write killed between writing and renaming (here by the file-size limit) leaves its
  // temporary file, hidden and named for its target.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit no_core{0, 0}, small{16, 16};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::signal(SIGXFSZ, SIG_DFL);
    ::setrlimit(RLIMIT_FSIZE, &small);
    ReplaceFileWhole(target, std::string(4096, 'x'));
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
  const std::set<std::string> killed = Names(dir.path());
  ASSERT_EQ(killed.size(), 1u);
  EXPECT_EQ(killed.begin()->rfind(".Sokuho.htm~ryvale", 0), 0u) << *killed.begin();
  EXPECT_TRUE(IsSideTempOf(*killed.begin(), "Sokuho.htm"));
  for (const auto& n : stale) make(n);
  for (const auto& n : kept) make(n);
  SideTemp running;
  ASSERT_EQ(running.Create(target), 0);
  const std::string own = running.path().filename().string();
  EXPECT_EQ(own.rfind(".Sokuho.htm~ryvale", 0), 0u) << own;
  EXPECT_TRUE(IsSideTempOf(own, "Sokuho.htm"));
  // A file written unnamed and then given a temporary name is held the same way.
  SideTemp adopted;
  const int unnamed = ::open(dir.path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  ASSERT_GE(unnamed, 0);
  ASSERT_EQ(adopted.Adopt(unnamed, target), 0);
  const std::string named = adopted.path().filename().string();
  EXPECT_TRUE(IsSideTempOf(named, "Sokuho.htm")) << named;

  ASSERT_EQ(ReplaceFileWhole(target, "page"), 0);
  std::set<std::string> expected(kept.begin(), kept.end());
  expected.insert("Sokuho.htm");
  expected.insert(own);
  expected.insert(named);
  EXPECT_EQ(Names(dir.path()), expected);

  // Once its write has ended (a kill gives it up the same way), the next write takes it.
  running.Release();
  adopted.Release();
  ASSERT_EQ(ReplaceFileWhole(target, "page 2"), 0);
  expected.erase(own);
  expected.erase(named);
  EXPECT_EQ(Names(dir.path()), expected);

  // A target name too long to carry whole is cut, the same way by the write and the clean-up.
  std::string long_name;
  for (int i = 0; i < 80; ++i) long_name += "記";
  long_name += ".htm";
  SideTemp cut;
  ASSERT_EQ(cut.Create(dir.path() / long_name), 0);
  EXPECT_LE(cut.path().filename().string().size() + 8, 255u);
  cut.Release();
  ASSERT_EQ(ReplaceFileWhole(dir.path() / long_name, "page"), 0);
  expected.insert(long_name);
  EXPECT_EQ(Names(dir.path()), expected);
}

}  // namespace
}  // namespace ryvale
