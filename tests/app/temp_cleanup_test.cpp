#include "app/temp_cleanup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "core/file_utils.h"
#include "core/globals.h"
#include "support/temp_dir.h"

namespace ryvale::app {
namespace {

namespace fs = std::filesystem;

TEST(TempCleanup, NamesOfTheProgramsWorkFiles) {
  for (const char* name :
       {"TEMP0001", "TEMP0000.docx", "TEMP9999.MDB", "TEMP1234.", "TEMP0002.a.b"}) {
    EXPECT_TRUE(IsTempName(name)) << name;
  }
  for (const char* name : {"TEMPLATE.txt", "TEMP12345", "TEMP123", "TEMP12a4", "temp0001", "TEMP",
                           "TEMP0001x", "xTEMP0001", "TEMP１２３４"}) {
    EXPECT_FALSE(IsTempName(name)) << name;
  }
}

TEST(TempCleanup, RemovesOnlyTheWorkFilesAndFoldersOfTheFolder) {
  test::TempDir dir;
  const fs::path w = dir.path() / "work";
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directories(w);
  fs::create_directories(elsewhere / "TEMP0007");
  auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
  for (const char* f :
       {"TEMP0001.docx", "TEMP0002", "TEMPLATE.txt", "TEMP12345", "QUARLE.ini", "TEMP0009.MDB"}) {
    touch(w / f);
  }
  // A work folder with contents, a read-only file and a read-only sub-folder.
  fs::create_directories(w / "TEMP0003" / "word" / "_rels");
  touch(w / "TEMP0003" / "word" / "document.xml");
  touch(w / "TEMP0003" / "word" / "_rels" / "locked.rels");
  fs::permissions(w / "TEMP0003" / "word" / "_rels" / "locked.rels", fs::perms::owner_read,
                  fs::perm_options::replace);
  fs::permissions(w / "TEMP0003" / "word" / "_rels", fs::perms::owner_read | fs::perms::owner_exec,
                  fs::perm_options::replace);
  fs::create_directories(w / "TEMPLATES");
  // A link with a work name pointing outside: the link goes, the folder it points at stays.
  fs::create_directory_symlink(elsewhere, w / "TEMP0004");

  DeleteTempFiles(w);

  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(w)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"TEMPLATE.txt", "TEMP12345", "QUARLE.ini", "TEMPLATES"}));
  EXPECT_TRUE(fs::is_directory(elsewhere / "TEMP0007"));
}

// Two copies of the program started from one folder: the start-up of the second leaves the work
// file and folder the first is using, and removes what nobody holds. Once the first has ended,
// what it left goes at the next start.
TEST(TempCleanup, LeavesWhatARunningProgramHolds) {
  test::TempDir dir;
  const fs::path w = dir.path();
  const fs::path saved = WorkFolder;
  WorkFolder = w;
  std::ofstream(w / "TEMP0000.HTM") << "left by a killed run";
  fs::create_directories(w / "TEMP0001" / "word");
  int names[2], done[2];
  ASSERT_EQ(pipe(names), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(names[0]);
    close(done[1]);
    std::string made;
    try {
      made = Mod0000::NewTempFileName("HTM").filename().string() + "\n" +
             Mod0000::NewTempFolderName("").filename().string() + "\n";
      std::ofstream(w / made.substr(0, made.find('\n'))) << "<html>";
    } catch (...) {
      _exit(2);
    }
    if (write(names[1], made.data(), made.size()) != static_cast<ssize_t>(made.size())) _exit(3);
    close(names[1]);
    char c;
    (void)!read(done[0], &c, 1);  // until the parent is done
    _exit(0);
  }
  close(names[1]);
  close(done[0]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(names[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  close(names[0]);
  // The taken names are passed over: the running program's are new ones.
  EXPECT_EQ(out, "TEMP0001.HTM\nTEMP0000\n");

  DeleteTempFiles(w);
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(w)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"TEMP0001.HTM", "TEMP0000"}));
  std::ifstream in(w / "TEMP0001.HTM");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<html>");

  // Held by this process too (another open file description): it stays.
  const fs::path own = Mod0000::NewTempFileName("pdf");
  DeleteTempFiles(w);
  EXPECT_TRUE(fs::exists(own));

  close(done[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  DeleteTempFiles(w);
  EXPECT_FALSE(fs::exists(w / "TEMP0001.HTM"));
  EXPECT_FALSE(fs::exists(w / "TEMP0000"));
  EXPECT_TRUE(fs::exists(own));
  fs::remove(own);
  WorkFolder = saved;
}

TEST(TempCleanup, MissingFolderIsNoError) {
  DeleteTempFiles("/nonexistent/ryvale-work");
  DeleteTempFiles("");
}

}  // namespace
}  // namespace ryvale::app
