#include "core/journal_guard.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "core/database.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

namespace fs = std::filesystem;

// Whatever SQLite asks the program's file system to delete, only the journal or WAL file of a
// database open through it goes: a super-journal a journal names may be the meet itself or any
// file of the operator's.
TEST(JournalGuard, DeletesNoFileButTheJournalOfADatabaseOpenThroughIt) {
  test::TempDir dir;
  const fs::path meet = dir.path() / "meet.qrl";
  Database db(meet, Database::Mode::kCreate);
  db.ExecScript("CREATE TABLE [t] ([x])");
  sqlite3_vfs* vfs = sqlite3_vfs_find(GuardedVfsName());
  ASSERT_NE(vfs, nullptr);
  const struct {
    fs::path file;
    bool goes;
  } cases[] = {
      {meet.string() + "-journal", true},
      {meet.string() + "-wal", true},
      {meet, false},
      {dir.path() / "notes.txt", false},
      {dir.path() / "other.qrl-journal", false},
      {meet.string() + "-mj0A1B2C3D", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    if (c.file != meet) std::ofstream(c.file) << "bytes";
    const int rc = vfs->xDelete(vfs, c.file.c_str(), 0);
    EXPECT_EQ(rc == SQLITE_OK, c.goes);
    EXPECT_EQ(fs::exists(c.file), !c.goes);
  }
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [t]"), 0);
  // Closed, the meet's journal is no longer one the guard deletes.
  db.Close();
  const fs::path journal = meet.string() + "-journal";
  std::ofstream(journal) << "bytes";
  EXPECT_NE(vfs->xDelete(vfs, journal.c_str(), 0), SQLITE_OK);
  EXPECT_TRUE(fs::exists(journal));
}

}  // namespace
}  // namespace ryvale
