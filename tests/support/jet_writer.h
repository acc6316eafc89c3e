#pragma once
// A minimal writer of Jet 4 database files, for test fixtures only: the program itself never
// writes Jet. It promises that libmdb (and so mdb-export) reads back what it was given, nothing
// more: new files only, 4 KiB pages, one table definition page per table, type-0 usage maps, no
// index, relation, Memo/OLE data, property, password or Jet 3.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace ryvale::test {

enum class JetType { kBoolean, kByte, kInteger, kLong, kDouble, kDateTime, kText };

struct JetColumn {
  std::string name;
  JetType type = JetType::kLong;
  int text_chars = 255;  // kText only: at most 255 characters
};

struct JetDate {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};

// Null, a Boolean, an integer (Byte, Integer, Long), a double, UTF-8 text or a date; a column
// takes the alternatives of its type, and Null everywhere.
using JetValue = std::variant<std::monostate, bool, int64_t, double, std::string, JetDate>;

struct JetTable {
  std::string name;
  std::vector<JetColumn> columns;
  std::vector<std::vector<JetValue>> rows;
};

// The bytes of a Jet 4 file holding the tables in this order. Throws std::invalid_argument when
// a value does not fit its column or a table does not fit the writer's limits.
std::string JetFileBytes(const std::vector<JetTable>& tables);

// Writes them to a new file; throws when the file exists or cannot be written.
void WriteJetFile(const std::filesystem::path& path, const std::vector<JetTable>& tables);

}  // namespace ryvale::test
