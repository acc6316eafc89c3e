#pragma once
// A file left as a writer killed mid-transaction leaves it: a write transaction whose pages
// spilled into the file (the cache is a few pages), the rollback journal beside it, then SIGKILL
// of the writing process. Only a read-write connection can read such a file again.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

}  // namespace ryvale::test
