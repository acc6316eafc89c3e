// The text files written for other people and systems: what a value may not carry into its
// field, the file in CP932 with CR LF, a target that cannot be written, a character CP932 cannot
// hold, and a kill while the file is being written.

#include "core/text_export.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::text_export {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// No temporary file of a write, hidden or not, beside the targets.
bool NoTempLeft(const fs::path& folder) {
  for (const std::string& name : Listing(folder)) {
    if (name.rfind("TEMP", 0) == 0 || name.rfind(".", 0) == 0) return false;
  }
  return true;
}

TEST(TextExport, AValueNeverMovesTheColumnsAfterIt) {
  using namespace std::string_view_literals;
  struct Case {
    Layout layout;
    std::string_view value;
    std::string_view field;
  } cases[] = {
      {Layout::kComma, "東高,A", "東高，A"},
      {Layout::kComma, "a\tb", "a b"},
      {Layout::kComma, "line\r\nbreak\n", "linebreak"},
      {Layout::kTab, "東高\tA", "東高 A"},
      {Layout::kTab, "a,b", "a,b"},
      {Layout::kTab, "\rCR", "CR"},
      {Layout::kFixed, "a,b\tc\r\nd", "a,b cd"},
      // Every other control character goes: C0, DEL, C1 (U+0080..U+009F); U+00A0 is no control.
      {Layout::kComma, "山田\x01太郎\x1f", "山田太郎"},
      {Layout::kTab, "\x7f東\xc2\x85高\xc2\x9f", "東高"},
      {Layout::kFixed,
       "a\0"
       "b\x1b[0m\xc2\x80"sv,
       "ab[0m"},
      {Layout::kFixed, "\xc2\xa0\xc3\x80", "\xc2\xa0\xc3\x80"},
      {Layout::kComma, "１，２", "１，２"},
      {Layout::kComma, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldValue(c.layout, c.value), c.field) << c.value;
    TextFile f(c.layout);
    f.Line({"x", c.value, "y"});
    const char sep = c.layout == Layout::kComma ? ',' : c.layout == Layout::kTab ? '\t' : 0;
    const std::string field(c.field);
    const std::string expected =
        sep ? std::string("x") + sep + field + sep + "y\r\n" : std::string("x") + field + "y\r\n";
    EXPECT_EQ(f.text(), expected) << c.value;
  }
}

TEST(TextExport, TheFileIsCp932WithCrLfAndReplacesTheTargetWhole) {
  test::TempDir dir;
  const fs::path target = dir.path() / "out.csv";
  std::ofstream(target, std::ios::binary) << "an earlier, longer file\r\n";
  TextFile f(Layout::kComma);
  f.Line({"①", "㍍", "ｶﾞ"});
  f.Line(std::vector<std::string>{"", ""});
  const WriteResult r = Write(f, target);
  EXPECT_EQ(r.status, WriteStatus::kWritten);
  EXPECT_EQ(ReadBytes(target), "\x87\x40,\x87\x62,\xb6\xde\r\n,\r\n");
  EXPECT_TRUE(NoTempLeft(dir.path()));
}

TEST(TextExport, ACharacterCp932CannotHoldIsNamedWithItsValueAndNothingIsWritten) {
  test::TempDir dir;
  test::ScriptedPrompter prompter;
  const fs::path target = dir.path() / "out.txt";
  std::ofstream(target, std::ios::binary) << "earlier";
  TextFile f(Layout::kTab);
  f.Line({"1", "山田 太郎"});
  f.Line({"2", "𠮷田 花子", "東高"});
  EXPECT_FALSE(WriteAndTell(f, target, "題"));
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text,
            "Shift-JIS で書けない文字「𠮷」があるため、出力しませんでした。\n2行目: 𠮷田 花子");
  EXPECT_EQ(prompter.messages[0].icon, MsgIcon::kCritical);
  EXPECT_EQ(prompter.messages[0].title, "題");
  EXPECT_EQ(ReadBytes(target), "earlier");
  EXPECT_TRUE(NoTempLeft(dir.path()));
}

// A target whose folder refuses new files is told as that, with what to do, and the file there
// stays.
TEST(TextExport, ATargetThatCannotBeCreatedIsToldAndTheOldFileKept) {
  test::TempDir dir;
  test::ScriptedPrompter prompter;
  TextFile f(Layout::kComma);
  f.Line({"a", "b"});
  // /sys refuses new files even to root.
  EXPECT_FALSE(WriteAndTell(f, "/sys/ryvale-export.csv"));
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text,
            Mod0070::TargetFailureText("/sys/ryvale-export.csv", EACCES));
  EXPECT_EQ(prompter.messages[0].icon, MsgIcon::kCritical);
  if (::geteuid() != 0) {  // root writes into any folder
    const fs::path folder = dir.path() / "locked";
    fs::create_directories(folder);
    std::ofstream(folder / "old.csv", std::ios::binary) << "the earlier file";
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(WriteAndTell(f, folder / "old.csv"));
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(folder / "old.csv"), "the earlier file");
    EXPECT_EQ(prompter.messages.size(), 2u);
  }
}

// A write that fails half-way (here: past the file size allowed) goes to the error box; leaving
// it keeps the earlier file whole, a retry after the cause is gone writes the file.
TEST(TextExport, AWriteFailingHalfWayKeepsTheEarlierFile) {
  test::TempDir dir;
  // The error log goes into the test's folder.
  struct FolderScope {
    fs::path saved = WorkFolder;
    ~FolderScope() { WorkFolder = saved; }
  } scope;
  WorkFolder = dir.path();
  const fs::path target = dir.path() / "out.txt";
  std::ofstream(target, std::ios::binary) << "the earlier file";
  TextFile f(Layout::kFixed);
  for (int i = 0; i < 100; ++i) f.Line({"0123456789"});
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  sighandler_t old = signal(SIGXFSZ, SIG_IGN);
  struct Lift : test::ScriptedPrompter {
    rlimit lifted;
    int ErrorBox(const std::string& text) override {
      ScriptedPrompter::ErrorBox(text);
      setrlimit(RLIMIT_FSIZE, &lifted);
      return error_boxes.size() == 1 ? 2 : 0;
    }
  } prompter;
  prompter.ExpectErrorBoxes();
  prompter.lifted = saved;
  for (int answer : {2, 0}) {
    rlimit l = saved;
    l.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &l);
    Mod0070::ResetForTesting();
    const bool written = WriteAndTell(f, target);
    setrlimit(RLIMIT_FSIZE, &saved);
    if (answer == 2) {
      EXPECT_FALSE(written);
      EXPECT_EQ(ReadBytes(target), "the earlier file");
    } else {
      EXPECT_TRUE(written);
      EXPECT_EQ(ReadBytes(target), cp932::Encode(f.text()));
    }
    EXPECT_TRUE(NoTempLeft(dir.path()));
  }
  signal(SIGXFSZ, old);
  ASSERT_EQ(prompter.error_boxes.size(), 2u);
  EXPECT_NE(prompter.error_boxes[0].find("ファイルに書き込めません"), std::string::npos);
  Mod0070::ResetForTesting();
}

// A process killed at any moment of a write leaves the target as it was or wholly new.
TEST(TextExport, AKillMidWriteLeavesTheFileWhole) {
  test::TempDir dir;
  const fs::path target = dir.path() / "out.csv";
  TextFile small(Layout::kComma), big(Layout::kComma);
  small.Line({"old", "file"});
  for (int i = 0; i < 200000; ++i) big.Line({"中学男子", "100m", std::to_string(i)});
  const std::string before = cp932::Encode(small.text());
  const std::string after = cp932::Encode(big.text());
  int killed_before = 0, killed_after = 0;
  for (int delay_us : {0, 200, 1000, 3000, 6000, 10000, 20000, 40000}) {
    ASSERT_EQ(Write(small, target).status, WriteStatus::kWritten);
    // What the kill before left beside the target went with this write.
    EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"out.csv"});
    const pid_t pid = ::fork();
    if (pid == 0) {
      Write(big, target);
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string found = ReadBytes(target);
    if (found == before) {
      ++killed_before;
    } else {
      EXPECT_EQ(found.size(), after.size()) << "killed after " << delay_us << " us";
      EXPECT_TRUE(found == after) << "killed after " << delay_us << " us";
      ++killed_after;
    }
    // A killed write may leave its temporary file, hidden and named for its target.
    for (const std::string& name : Listing(dir.path())) {
      if (name != "out.csv") {
        EXPECT_EQ(name.rfind(".out.csv~ryvale", 0), 0u) << name;
      }
    }
  }
  EXPECT_GT(killed_before, 0);
}

}  // namespace
}  // namespace ryvale::text_export
