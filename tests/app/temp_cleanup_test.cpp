#include "app/temp_cleanup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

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

TEST(TempCleanup, MissingFolderIsNoError) {
  DeleteTempFiles("/nonexistent/ryvale-work");
  DeleteTempFiles("");
}

}  // namespace
}  // namespace ryvale::app
