#include "core/memory_rollback.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/database.h"
#include "support/hot_journal.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// What SQLite's own rollback leaves of the file: the first read of a read-write connection.
std::string RolledBackOnDisk(const fs::path& file) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return Bytes(file);
}

// The copy in memory ends as SQLite's own rollback on the disk ends, for every journal a killed
// writer or a damaged disk can leave, and nothing on the disk is written or deleted meanwhile; also
// for a file of small pages, whose killed writer's journal is shorter than a disk sector.
struct KilledWrite {
  int page_size;
  const char* killed;  // the killed writer's work before its spilling inserts
};
class MemoryRollback : public ::testing::TestWithParam<KilledWrite> {};

TEST_P(MemoryRollback, EndsAsSqlitesOwnRollback) {
  const int page_size = GetParam().page_size;
  test::TempDir dir;
  const fs::path base = dir.path() / "base.db";
  {
    Database db(base, Database::Mode::kCreate);
    db.ExecScript("PRAGMA page_size = " + std::to_string(page_size) +
                  ";"
                  "CREATE TABLE [t] ([x]);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)"
                  " INSERT INTO [t] SELECT randomblob(500) FROM n;");
  }
  const std::string committed = Bytes(base);
  ASSERT_TRUE(test::LeaveHotJournal(base, GetParam().killed));
  const std::string file = Bytes(base);
  const std::string journal = Bytes(base.string() + "-journal");
  const fs::path super_there = dir.path() / "there.db-mj0123";
  const fs::path super_gone = dir.path() / "gone.db-mj0123";
  // A super-journal lists the journals of its transaction; an empty one counts as none.
  const std::string super_text("meet.db-journal\0", 16);
  Write(super_there, super_text);

  const struct {
    const char* what;
    std::function<std::string(std::string)> journal;
    bool rolled_back;  // else the file stays as the killed writer left it
    // The rollback on the disk touches nothing but the file and its journal.
    bool playable;
  } cases[] = {
      {"the killed writer's journal", [](std::string j) { return j; }, true, true},
      {"a journal cut inside its last page",
       [&](std::string j) { return j.substr(0, j.size() - page_size / 6); }, true, true},
      {"a garbled header", [](std::string j) { return j.replace(0, 8, "garbled!"); }, false, true},
      {"a header of zeros", [](std::string j) { return j.replace(0, 28, std::string(28, '\0')); },
       false, true},
      {"an empty journal", [](const std::string&) { return std::string(); }, false, true},
      // None of the journals it lists names it any more: SQLite deletes it.
      {"a super-journal that is there",
       [&](std::string j) { return j + test::SuperJournalTrailer(super_there.string()); }, true,
       false},
      // Its writer committed every file: the journal is no longer needed.
      {"a super-journal that is gone",
       [&](std::string j) { return j + test::SuperJournalTrailer(super_gone.string()); }, false,
       true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string this_journal = c.journal(journal);
    const std::string in_memory = RolledBackInMemory(file, this_journal);
    EXPECT_TRUE(fs::exists(super_there));

    const fs::path copy = dir.path() / ("copy" + std::to_string(++n) + ".db");
    Write(copy, file);
    Write(copy.string() + "-journal", this_journal);
    const InMemoryRollback checked = RollBackInMemory(file, this_journal, copy.string());
    EXPECT_TRUE(checked.bytes == in_memory);
    EXPECT_EQ(checked.unplayable.empty(), c.playable) << checked.unplayable;
    const std::string on_disk = RolledBackOnDisk(copy);
    if (c.playable) {
      EXPECT_TRUE(fs::exists(super_there)) << "the rollback on the disk deleted another file";
    }
    EXPECT_TRUE(in_memory == on_disk)
        << "in memory " << in_memory.size() << " bytes, on disk " << on_disk.size();
    EXPECT_EQ(in_memory == file, !c.rolled_back);
    if (c.rolled_back) {
      EXPECT_EQ(in_memory.size(), committed.size());
    }
    if (n == 1) {
      EXPECT_TRUE(in_memory == committed) << "the whole journal gives the last commit";
    }
    Write(super_there, super_text);
  }
}

INSTANTIATE_TEST_SUITE_P(Writes, MemoryRollback,
                         ::testing::Values(KilledWrite{4096, "DELETE FROM [t] WHERE rowid % 2 = 0"},
                                           KilledWrite{512, ""}));

}  // namespace
}  // namespace ryvale
