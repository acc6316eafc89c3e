#pragma once
// A minimal writer of Jet 4 database files, for test fixtures only: the program itself never
// writes Jet. It promises that libmdb (and so mdb-export) reads back what it was given, nothing
// more: new files only, 4 KiB pages, one table definition page per table, type-0 usage maps, no
// index, relation, OLE data, property, password or Jet 3.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace ryvale::test {

enum class JetType { kBoolean, kByte, kInteger, kLong, kDouble, kDateTime, kText, kMemo };

struct JetColumn {
  std::string name;
  JetType type = JetType::kLong;
  int text_chars = 255;  // kText only: at most 255 characters
  // kText and kMemo: values in Jet 4's compressed form (FF FE, one byte a character where the
  // high byte is 0, each 00 switching to two bytes and back), as Access stores a column with
  // Unicode compression; a value with a two-byte character that holds a 00 byte is stored plain.
  bool compressed = false;
  // kMemo only: 0 keeps each value in its row; n > 0 puts it on long-value pages, n bytes a part
  // (one part: a single long-value row, more: a chain of them).
  int memo_part_bytes = 0;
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

// Where the writer put a table: its definition page, its data pages and its long-value pages
// (4 KiB pages, numbered from 0), for tests that damage them.
struct JetTablePages {
  int definition = 0;
  std::vector<int> data;
  std::vector<int> long_values;
};

// The bytes of a Jet 4 file holding the tables in this order; `pages`, when given, receives
// where each table went, in the same order. Throws std::invalid_argument when a value does not
// fit its column or a table does not fit the writer's limits.
std::string JetFileBytes(const std::vector<JetTable>& tables,
                         std::vector<JetTablePages>* pages = nullptr);

// Where row `row` (from 0) of data page `page` lies in a file of JetFileBytes: its first and its
// last byte.
struct JetRowSpan {
  size_t start = 0;
  size_t last = 0;
};
JetRowSpan RowSpan(const std::string& file, int page, int row);

// Ways a row's layout can contradict itself, for the tests of what reads such a row.
enum class RowDamage {
  kColumnCount0xFF,      // a column count of 255
  kOneColumnMore,        // one column more than the row holds
  kFirstTextPastTheEnd,  // the offset of its first variable column past the row's end
  kTextsOutOfOrder,      // the offsets of its first two variable columns traded
};
// Damages row `row` of data page `page` of a file of JetFileBytes (a row of at least two variable
// columns for the offsets).
void DamageRow(std::string& file, int page, int row, RowDamage damage);

// Writes them to a new file; throws when the file exists or cannot be written.
void WriteJetFile(const std::filesystem::path& path, const std::vector<JetTable>& tables);

// The writer stores no character outside the basic plane: a test writes a stand-in of the same
// length in UTF-16 (of characters with no byte 00, so that a compressed value holds its bytes
// too) and then puts the bytes it wants in its place. Replaces every occurrence of the UTF-16LE
// bytes of `stand_in` in `file` by `utf16le` (of the same length); throws when there is none or
// the lengths differ.
void ReplaceUtf16(std::string& file, const std::string& stand_in, const std::string& utf16le);

}  // namespace ryvale::test
