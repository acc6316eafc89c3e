#pragma once
// A file left as a writer killed mid-transaction leaves it: a write transaction whose pages
// spilled into the file (the cache is a few pages), the rollback journal beside it, then SIGKILL
// of the writing process. Only a read-write connection can read such a file again.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/database.h"
#include "support/kill_midway.h"

namespace ryvale::test {

// Runs `sql` and then enough writes to spill, in one transaction on `path`, in a child killed
// before it commits. True when the child was killed with the journal beside the file and the
// file's bytes changed.
inline bool LeaveHotJournal(const std::filesystem::path& path, const std::string& sql = "") {
  const auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes(path);
  const bool killed = KilledMidway(std::chrono::milliseconds(0), [&](const auto& ready) {
    try {
      Database db(path);
      db.ExecScript("PRAGMA cache_size = 2; PRAGMA cache_spill = 1; BEGIN IMMEDIATE;");
      if (!sql.empty()) db.ExecScript(sql);
      db.ExecScript(
          "CREATE TABLE [溢れ] ([x]);"
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
          " INSERT INTO [溢れ] SELECT randomblob(3000) FROM n;");
      ready();
      ::pause();
    } catch (...) {
    }
  });
  std::error_code ec;
  return killed &&
         std::filesystem::file_size(std::filesystem::path(path.string() + "-journal"), ec) > 0 &&
         bytes(path) != before;
}

// While it lives, the process acts as nobody, as an operator without the right to write would
// (root writes everywhere); a process that is not root stays as it is.
class AsNobody {
 public:
  AsNobody() {
    if (root_) {
      EXPECT_EQ(::seteuid(65534), 0);
    }
  }
  ~AsNobody() {
    if (root_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }
  AsNobody(const AsNobody&) = delete;
  AsNobody& operator=(const AsNobody&) = delete;

 private:
  bool root_ = ::geteuid() == 0;
};

// The trailer a writer of a transaction over several files puts at the end of each journal: the
// super-journal's name, its length, the sum of its bytes and the journal magic.
inline std::string SuperJournalTrailer(const std::string& name) {
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  uint32_t sum = 0;
  for (const char c : name) sum += static_cast<uint32_t>(static_cast<int>(c));
  // The page number SQLite writes before the name: the page of its lock byte, never a real one.
  return be32(0x40000000 / 4096 + 1) + name + be32(static_cast<uint32_t>(name.size())) + be32(sum) +
         std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
}

}  // namespace ryvale::test
