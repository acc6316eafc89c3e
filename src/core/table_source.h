#pragma once
// Read-only tables of a database file the program does not write: a competition of another
// schema (SQLite) or a Jet competition file or a file of the old system (Jet, through
// mdbtools' libmdb). The rebuild and the old-system conversion read their sources through this.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.h"

namespace ryvale {

class Database;

// What a column holds. Booleans and the integer types read as kInteger (0/1 for a Boolean),
// Single, Double, Currency and Decimal as kReal; kOther (binary, OLE, GUID ...) reads as Null.
enum class ColumnKind { kInteger, kReal, kText, kDate, kOther };

struct SourceColumn {
  std::string name;
  ColumnKind kind = ColumnKind::kOther;
  int size = 0;  // text: the defined size in characters (0: not stated); others: bytes
  bool operator==(const SourceColumn&) const = default;
};

struct TableDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const TableDate&) const = default;
};
// "YYYY-MM-DD HH:MM:SS": text order is time order.
std::string FormatTableDate(const TableDate& d);

// Null, an integer, a real number, UTF-8 text or a date.
using TableValue = std::variant<std::monostate, int64_t, double, std::string, TableDate>;

// A file that cannot be read as it claims to be (truncated, damaged, foreign).
class SourceDamaged : public Error {
 public:
  explicit SourceDamaged(const std::string& text) : Error(errnum::kDbGeneral, text) {}
};

class TableSource {
 public:
  virtual ~TableSource() = default;
  // The user tables, in the file's order.
  virtual std::vector<std::string> TableNames() = 0;
  // The columns of a table in their stored order; nullopt when the file has no such table
  // (names compare without case for ASCII letters, as Jet compares them).
  virtual std::optional<std::vector<SourceColumn>> Columns(std::string_view table) = 0;
  // Calls `row` with each row in stored order (one value per column of Columns) until it returns
  // false. A missing table has no rows. Throws SourceDamaged when the rows cannot be read whole.
  virtual void ReadRows(std::string_view table,
                        const std::function<bool(const std::vector<TableValue>&)>& row) = 0;
  // As ReadRows, but each row holds only the values of the columns at `positions` (indices into
  // Columns, in the order given), so that a reader of a few columns of a long table does not pay
  // for converting the others. Throws std::out_of_range for a position past the table's columns.
  virtual void ReadColumns(std::string_view table, const std::vector<size_t>& positions,
                           const std::function<bool(const std::vector<TableValue>&)>& row);

  bool HasTable(std::string_view table) { return Columns(table).has_value(); }
  // True when part of the file's list of tables is lost: a table it does not name may be one
  // whose entry was lost.
  virtual bool CatalogDamaged() { return false; }

  // The read-only connection of a source that is an SQLite file, so that its tables can be
  // copied set-based; nullptr for any other source.
  virtual Database* SqliteDatabase() { return nullptr; }
};

// A competition file of this program, opened read-only; nothing is written to it or beside it. A
// journal a killed writer left beside it is judged as the open judges it (core/hot_journal.h):
// one taken is read as its rollback leaves the file (a copy in memory), one refused throws Error
// with what the operator is told. Throws DbError when it is no SQLite database.
std::unique_ptr<TableSource> OpenSqliteTableSource(const std::filesystem::path& path);
// The same over a read-only connection already open (a copy in memory); `shown_as` names the file
// in what the operator is told.
std::unique_ptr<TableSource> OpenSqliteTableSource(Database db,
                                                   const std::filesystem::path& shown_as);

// A Jet 3 or Jet 4 file. Jet 3 text is read as CP932. Throws SourceDamaged when the file is no
// Jet database or is cut short.
std::unique_ptr<TableSource> OpenJetTableSource(const std::filesystem::path& path);
// The same over bytes in memory (kept by the source; the caller's bytes are never touched).
std::unique_ptr<TableSource> OpenJetTableSourceBytes(std::string bytes);

// By the file's first bytes: Jet, else SQLite.
std::unique_ptr<TableSource> OpenTableSource(const std::filesystem::path& path);

namespace detail {
// The stride by which the scan of a damaged SQLite table steps over rows it cannot read: 1, then
// doubled; nullopt once it cannot grow. Exposed for the tests.
std::optional<int64_t> NextRowidStride(int64_t stride);

// Jet 4 text as UTF-8: UTF-16LE, or its compressed form (the bytes FF FE, then one byte a
// character, each byte 00 switching to UTF-16 and back). A surrogate pair is one character. What
// is no UTF-16 (a surrogate without its partner, a byte left over) comes out as bytes that are no
// UTF-8, which every text column refuses and names, never as a "?". Exposed for the fuzz harness.
std::string Jet4Text(std::string_view bytes);
// Jet 3 text (CP932) as UTF-8; a byte sequence that is no CP932 comes out as the byte FF, which
// is no UTF-8 either.
std::string Jet3Text(std::string_view bytes);
}  // namespace detail

// ASCII letters compared without case, everything else exactly.
bool SameName(std::string_view a, std::string_view b);

}  // namespace ryvale
