#pragma once
// Every row of every table of a meet as one text, and a meet copied whole into another
// connection's file: how the tests of failing writes judge "as it was" and go back to it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/database.h"

namespace ryvale::test {

// Times of day (columns named …日時) are left out: a run again writes the time it runs at.
inline std::string EveryRow(Database& db) {
  std::vector<std::string> tables;
  {
    Statement st = db.Prepare(
        "SELECT [name] FROM sqlite_master WHERE [type] = 'table' AND [name] NOT LIKE 'sqlite%'"
        " ORDER BY 1");
    while (st.Step()) tables.push_back(st.Text(0));
  }
  const std::string kTime = "日時";
  std::string out;
  for (const std::string& t : tables) {
    Statement st = db.Prepare("SELECT * FROM [" + t + "] ORDER BY rowid");
    while (st.Step()) {
      out += t + ":";
      for (int c = 0; c < st.ColumnCount(); ++c) {
        const std::string name = st.ColumnName(c);
        if (name.size() >= kTime.size() &&
            name.compare(name.size() - kTime.size(), kTime.size(), kTime) == 0) {
          continue;
        }
        out += "|" + st.Text(c);
      }
      out += "\n";
    }
  }
  return out;
}

// The whole file of `from` written over that of `to` (neither inside a transaction).
inline void CopyMeet(sqlite3* from, sqlite3* to) {
  sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
  ASSERT_NE(b, nullptr) << sqlite3_errmsg(to);
  EXPECT_EQ(sqlite3_backup_step(b, -1), SQLITE_DONE);
  EXPECT_EQ(sqlite3_backup_finish(b), SQLITE_OK);
}

}  // namespace ryvale::test
