#pragma once
// Competitions of older schemas, written as SQLite files and as Jet competition files from one
// description, for the rebuild's tests and benchmarks.

#include <filesystem>
#include <string>
#include <vector>

#include "core/database.h"
#include "support/jet_writer.h"

namespace ryvale::test {

// A small meet of the schema date given: three masters (IDs 2, 5, 7), three events (100m with
// wind, a relay, a long jump), with ID gaps, a column the current schema lacks and columns it
// has that the file lacks, rows whose event or master is gone, and missing slot rows:
// heat 2 lane 5 of the 100m heats, result position 8 of heat 3, the wind of heat 2, and trial
// order 3 of the long jump. A name holds a control character.
std::vector<JetTable> OldMeetTables(const std::string& schema_date = "2004/03/01");

// The tables as an SQLite file (Boolean 0/1, dates as "YYYY-MM-DD HH:MM:SS").
void WriteSqliteTables(const std::filesystem::path& path, const std::vector<JetTable>& tables);

// Every table of an SQLite file as Jet tables (kinds from the declared types; integers that fit
// 32 bits as Long, others as Double; text as Text of up to 255 characters).
std::vector<JetTable> JetTablesOf(Database& db);

}  // namespace ryvale::test
