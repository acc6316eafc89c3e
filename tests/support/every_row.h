#pragma once
// Every row of every table of a meet as one text, and a meet copied whole into another
// connection's file: how the tests of failing writes judge "as it was" and go back to it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <iterator>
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

// The rows of one dump that the other lacks, each side a few, for a failure's message.
inline std::string RowsDiffering(const std::string& got, const std::string& want) {
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      out.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> g = lines(got), w = lines(want);
  std::vector<std::string> extra, missing;
  std::set_difference(g.begin(), g.end(), w.begin(), w.end(), std::back_inserter(extra));
  std::set_difference(w.begin(), w.end(), g.begin(), g.end(), std::back_inserter(missing));
  std::string out;
  for (size_t i = 0; i < extra.size() && i < 4; ++i) out += "\n  + " + extra[i];
  for (size_t i = 0; i < missing.size() && i < 4; ++i) out += "\n  - " + missing[i];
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
