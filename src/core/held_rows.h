#pragma once
// Rows a writer is about to delete or empty, every column of each, read when the operator is
// asked and again under the writer's own write lock. Another user may type into those rows while
// the question is open: what they hold then that the operator was not asked about is found by
// comparing the two readings, and the writer asks again instead of writing over it.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/database.h"

namespace ryvale {

struct HeldRows {
  // Every column of each row, by table and [ID].
  std::map<std::pair<std::string, int64_t>, std::vector<DbValue>> held;

  // Adds the rows `where` selects from `table` (a fixed table name of the caller, bracketed)
  // and returns how many there were.
  template <typename... Args>
  int64_t Collect(const Database& db, const char* table, const std::string& where,
                  const Args&... args) {
    Statement st = db.Prepare(std::string("SELECT * FROM ") + table + " WHERE " + where);
    st.BindAll(args...);
    int64_t n = 0;
    while (st.Step()) {
      std::vector<DbValue> values;
      for (int i = 0; i < st.ColumnCount(); ++i) values.push_back(st.Value(i));
      held[{table, st.Int64("ID")}] = std::move(values);
      ++n;
    }
    return n;
  }

  // A row holds what `agreed` does not: a row that gained data, or a value typed into a row that
  // already held some. Rows emptied since lose nothing more.
  bool HoldsMoreThan(const HeldRows& agreed) const;
};

}  // namespace ryvale
