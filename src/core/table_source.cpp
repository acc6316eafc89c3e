#include "core/table_source.h"

#include <mdbtools.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <stdexcept>

#include "core/cp932.h"
#include "core/database.h"
#include "core/hot_journal.h"
#include "core/utf8.h"

namespace ryvale {
namespace fs = std::filesystem;

std::string FormatTableDate(const TableDate& d) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                d.minute, d.second);
  return text;
}

void TableSource::ReadColumns(std::string_view table, const std::vector<size_t>& positions,
                              const std::function<bool(const std::vector<TableValue>&)>& row) {
  const std::optional<std::vector<SourceColumn>> columns = Columns(table);
  if (!columns) return;
  for (size_t p : positions) {
    if (p >= columns->size()) throw std::out_of_range("column position past the table");
  }
  std::vector<TableValue> values(positions.size());
  ReadRows(table, [&](const std::vector<TableValue>& all) {
    for (size_t i = 0; i < positions.size(); ++i) values[i] = all[positions[i]];
    return row(values);
  });
}

namespace detail {
std::optional<int64_t> NextRowidStride(int64_t stride) {
  if (stride == 0) return 1;
  if (stride > INT64_MAX / 2) return std::nullopt;
  return stride * 2;
}

std::string Jet4Text(std::string_view bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  std::u16string units;
  units.reserve(n);
  bool leftover = false;
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    bool compressed = true;
    for (size_t i = 2; i < n;) {
      if (b[i] == 0) {
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        units.push_back(b[i]);
        ++i;
      } else if (i + 1 < n) {
        units.push_back(static_cast<char16_t>(b[i] | b[i + 1] << 8));
        i += 2;
      } else {
        leftover = true;
        break;
      }
    }
  } else {
    for (size_t i = 0; i + 1 < n; i += 2) {
      units.push_back(static_cast<char16_t>(b[i] | b[i + 1] << 8));
    }
    leftover = n % 2 != 0;
  }
  auto high = [](char32_t u) { return u >= 0xD800 && u <= 0xDBFF; };
  auto low = [](char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
  std::string out;
  out.reserve(units.size() * 3);
  for (size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (high(u) && i + 1 < units.size() && low(units[i + 1])) {
      cp932::AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      // A surrogate alone takes the three bytes UTF-8 would give its number, which no strict
      // reader of UTF-8 takes.
      cp932::AppendUtf8(out, u);
    }
  }
  if (leftover) out.push_back('\xFF');
  return out;
}

std::string Jet3Text(std::string_view bytes) {
  try {
    return cp932::Decode(bytes);
  } catch (const EncodingError&) {
  }
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const bool two =
        ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && i + 1 < bytes.size();
    const size_t len = two ? 2 : 1;
    try {
      out += cp932::Decode(bytes.substr(i, len));
    } catch (const EncodingError&) {
      out.push_back('\xFF');
    }
    i += len;
  }
  return out;
}
}  // namespace detail

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

namespace {

// An SQL identifier in double quotes, quotes inside doubled: the name can never end the
// identifier early.
std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// ---- SQLite -------------------------------------------------------------------------------

ColumnKind KindOfDeclared(std::string type) {
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (type.find("INT") != std::string::npos) return ColumnKind::kInteger;
  if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
      type.find("TEXT") != std::string::npos)
    return ColumnKind::kText;
  if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
      type.find("DOUB") != std::string::npos)
    return ColumnKind::kReal;
  return ColumnKind::kOther;
}

bool IsDamage(const DbError& e) {
  const int c = e.sqlite_code() & 0xff;
  return c == SQLITE_CORRUPT || c == SQLITE_NOTADB || c == SQLITE_IOERR || c == SQLITE_FORMAT;
}

// What is wrong with a file SQLite cannot read, in words for the operator (the engine's own text
// and the statement mean nothing to them). A file shorter than its header says is cut short.
std::string DamageText(const fs::path& path, const DbError& e) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[100] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (in.gcount() == sizeof head && !ec) {
    auto be32 = [&](int at) {
      return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) |
             (uint32_t{head[at + 2]} << 8) | uint32_t{head[at + 3]};
    };
    const uint32_t page_size = head[16] == 0 && head[17] == 1 ? 65536u : (head[16] << 8) | head[17];
    // The page count of the header holds when it was written with the change counter.
    const uint64_t pages = be32(24) == be32(92) ? be32(28) : 0;
    if (page_size >= 512 && pages > 0 && size < pages * page_size) {
      return "ファイルが途中で切れています（" + std::to_string(pages * page_size) +
             " バイトのうち " + std::to_string(size) + " バイトしかありません）";
    }
  }
  switch (e.sqlite_code() & 0xff) {
    case SQLITE_NOTADB:
      return "競技会のデータベースとして読めないファイルです";
    case SQLITE_IOERR:
      return "ファイルを読めません";
    default:
      return "ファイルの一部が壊れています";
  }
}

class SqliteSource final : public TableSource {
 public:
  explicit SqliteSource(const fs::path& path)
      : SqliteSource(path, Database(path, Database::Mode::kInspect)) {}
  SqliteSource(const fs::path& path, Database db) : path_(path), db_(std::move(db)) {
    // SQLite refuses a file shorter than its header says unless the schema is writable (which
    // a read-only connection never writes): so the pages that are there are read.
    db_.ExecScript("PRAGMA writable_schema = ON");
  }

  std::vector<std::string> TableNames() override {
    std::vector<std::string> out;
    try {
      Statement st = db_.Prepare(
          "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
          "ESCAPE '\\' ORDER BY rowid");
      while (st.Step()) out.push_back(st.Text(0));
    } catch (const DbError& e) {
      if (!IsDamage(e)) throw;
      throw SourceDamaged("表の一覧を読めません: " + DamageText(path_, e));
    }
    return out;
  }

  std::optional<std::vector<SourceColumn>> Columns(std::string_view table) override {
    const std::optional<std::string> stored = StoredName(table);
    if (!stored) return std::nullopt;
    std::vector<SourceColumn> out;
    try {
      Statement st = db_.Prepare("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
      st.Bind(1, *stored);
      while (st.Step()) out.push_back({st.Text(0), KindOfDeclared(st.Text(1)), 0});
    } catch (const DbError& e) {
      if (!IsDamage(e)) throw;
      throw SourceDamaged(*stored + " の列を読めません: " + DamageText(path_, e));
    }
    return out;
  }

  void ReadRows(std::string_view table,
                const std::function<bool(const std::vector<TableValue>&)>& row) override {
    const std::optional<std::string> stored = StoredName(table);
    if (!stored) return;
    const std::vector<SourceColumn> columns = *Columns(table);
    const size_t width = columns.size();
    // Rows come in rowid order; a damaged stretch is stepped over, ever further, so that what can
    // be read is read, and the loss is told at the end. The stored columns are named: a
    // generated one would be computed, and would shift the columns after it.
    std::string listed;
    for (const SourceColumn& c : columns) listed += ", " + QuoteIdentifier(c.name);
    const std::string sql = "SELECT rowid" + listed + " FROM " + QuoteIdentifier(*stored) +
                            " WHERE rowid > ? ORDER BY rowid";
    int64_t after = INT64_MIN;
    int64_t skip = 0;
    int attempts = 0;
    bool lost = false;
    std::string first_error;
    std::vector<TableValue> values(width);
    for (;;) {
      bool failed = false;
      try {
        Statement st = db_.Prepare(sql);
        st.Bind(1, skip == 0 || after > INT64_MAX - skip ? after : after + skip);
        while (st.Step()) {
          after = st.Int64(0);
          skip = 0;
          for (size_t i = 0; i < width; ++i) values[i] = ValueOf(st, static_cast<int>(i) + 1);
          if (!row(values)) return;
        }
      } catch (const DbError& e) {
        if (!IsDamage(e)) throw;
        failed = true;
        if (first_error.empty()) first_error = DamageText(path_, e);
      }
      if (!failed) break;
      lost = true;
      const std::optional<int64_t> stride = detail::NextRowidStride(skip);
      if (++attempts > 64 || !stride) break;
      skip = *stride;
      if (after == INT64_MIN) after = 0;
    }
    if (lost) throw SourceDamaged(*stored + " の一部を読めませんでした: " + first_error);
  }

  Database* SqliteDatabase() override { return &db_; }

  bool CatalogDamaged() override {
    try {
      db_.QueryInt("SELECT COUNT(*) FROM sqlite_master");
      return false;
    } catch (const DbError& e) {
      if (!IsDamage(e)) throw;
      return true;
    }
  }

 private:
  std::optional<std::string> StoredName(std::string_view table) {
    try {
      // The tables of the schema SQLite has read: with the schema writable its reading stops at
      // a lost page of the catalog instead of failing, so the tables named before it are read.
      Statement st = db_.Prepare(
          "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table'"
          " AND name = ? COLLATE NOCASE");
      st.Bind(1, std::string(table));
      if (st.Step()) return st.Text(0);
    } catch (const DbError& e) {
      if (!IsDamage(e)) throw;
      throw SourceDamaged("表の一覧を読めません: " + DamageText(path_, e));
    }
    return std::nullopt;
  }

  static TableValue ValueOf(const Statement& st, int col) {
    switch (sqlite3_column_type(st.handle(), col)) {
      case SQLITE_INTEGER:
        return st.Int64(col);
      case SQLITE_FLOAT:
        return st.Double(col);
      case SQLITE_TEXT:
        return st.Text(col);
      default:
        return std::monostate{};
    }
  }

  fs::path path_;
  Database db_;
};

// ---- Jet ----------------------------------------------------------------------------------

bool WellFormed(std::string_view utf8) {
  char32_t cp = 0;
  for (size_t i = 0; i < utf8.size();) {
    const size_t len = utf8::Sequence(utf8, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

constexpr int kTableType = 1;  // MSysObjects.Type of a table
constexpr long kSystemFlags = 0x80000002;

// Jet keeps a date as days since 1899-12-30, the fraction being the time of day (also for days
// before, where the fraction still counts forward from midnight).
std::optional<TableDate> DateOfDays(double td) {
  if (!std::isfinite(td) || td < -657434.0 || td >= 2958466.0) return std::nullopt;
  long day = static_cast<long>(td);
  long seconds = std::lround(std::fabs(td - static_cast<double>(day)) * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    day += td < 0 ? -1 : 1;
  }
  // civil_from_days (Howard Hinnant), counted from 1970-01-01.
  long z = day - 25569 + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  TableDate d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
  d.hour = static_cast<int>(seconds / 3600);
  d.minute = static_cast<int>(seconds / 60 % 60);
  d.second = static_cast<int>(seconds % 60);
  return d;
}

ColumnKind KindOfJet(int type) {
  switch (type) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_COMPLEX:
      return ColumnKind::kInteger;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
      return ColumnKind::kReal;
    case MDB_TEXT:
    case MDB_MEMO:
      return ColumnKind::kText;
    case MDB_DATETIME:
      return ColumnKind::kDate;
    default:
      return ColumnKind::kOther;
  }
}

struct TableDefDeleter {
  void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefDeleter>;

// Where a row lies on its page, and what its own bytes say of its layout.
struct RowLayout {
  int start = 0;         // its first byte
  int count_bytes = 2;   // of its column count, at its start
  int data_end = 0;      // past its values
  int mask = 0;          // its null mask, one bit a column (set: a value), at its end
  unsigned columns = 0;  // the columns it holds
  unsigned var_columns = 0;
};

class JetSource final : public TableSource {
 public:
  // bytes: the file held in memory (empty: read `path`).
  JetSource(const fs::path& path, std::string bytes) : bytes_(std::move(bytes)) {
    // The readers' character sets are taken from the environment when the file opens: Jet 3
    // text is Shift-JIS (CP932), everything comes out as UTF-8.
    ::setenv("MDB_JET3_CHARSET", "CP932", 1);
    ::setenv("MDB_ICONV", "UTF-8", 1);
    uint64_t size = 0;
    if (bytes_.empty() && path.empty()) throw SourceDamaged("空のファイルです");
    if (!path.empty()) {
      std::error_code ec;
      size = fs::file_size(path, ec);
      if (ec) throw Error(errnum::kFileNotFound, "ファイルを開けません: " + path.string());
      mdb_ = mdb_open(path.c_str(), MDB_NOFLAGS);
    } else {
      size = bytes_.size();
      mdb_ = mdb_open_buffer(bytes_.data(), bytes_.size(), MDB_NOFLAGS);
    }
    if (!mdb_) throw SourceDamaged("Access形式のデータベースとして読めません");
    const uint64_t page = static_cast<uint64_t>(mdb_->fmt->pg_size);
    if (size < 3 * page || size % page != 0) {
      Close();
      throw SourceDamaged("ファイルが途中で切れています");
    }
    pages_ = size / page;
    // The defaults write two-digit years.
    mdb_set_date_fmt(mdb_, "%Y/%m/%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb_, "%Y/%m/%d");
    try {
      ReadCatalog();
    } catch (...) {
      Close();
      throw;
    }
  }
  ~JetSource() override { Close(); }
  JetSource(const JetSource&) = delete;
  JetSource& operator=(const JetSource&) = delete;

  std::vector<std::string> TableNames() override {
    std::vector<std::string> out;
    for (const MdbCatalogEntry& e : entries_) out.push_back(e.object_name);
    return out;
  }

  std::optional<std::vector<SourceColumn>> Columns(std::string_view table) override {
    MdbCatalogEntry* entry = Find(table);
    if (!entry) return std::nullopt;
    auto cached = columns_.find(entry);
    if (cached != columns_.end()) return cached->second;
    TableDefPtr def = ReadTable(entry);
    std::vector<SourceColumn> out;
    for (unsigned i = 0; i < def->num_cols; ++i) {
      const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
      SourceColumn c{col->name, KindOfJet(col->col_type), col->col_size};
      if (col->col_type == MDB_TEXT && !IS_JET3(mdb_)) c.size = col->col_size / 2;
      out.push_back(std::move(c));
    }
    columns_[entry] = out;
    return out;
  }

  void ReadRows(std::string_view table,
                const std::function<bool(const std::vector<TableValue>&)>& row) override {
    MdbCatalogEntry* entry = Find(table);
    if (!entry) return;
    TableDefPtr def = ReadTable(entry);
    std::vector<MdbColumn*> cols(def->num_cols);
    for (unsigned i = 0; i < def->num_cols; ++i) {
      cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
    }
    Scan(entry->object_name, entry->table_pg, def.get(), cols, row);
  }

  void ReadColumns(std::string_view table, const std::vector<size_t>& positions,
                   const std::function<bool(const std::vector<TableValue>&)>& row) override {
    MdbCatalogEntry* entry = Find(table);
    if (!entry) return;
    TableDefPtr def = ReadTable(entry);
    std::vector<MdbColumn*> cols;
    for (size_t p : positions) {
      if (p >= def->num_cols) throw std::out_of_range("column position past the table");
      cols.push_back(static_cast<MdbColumn*>(g_ptr_array_index(def->columns, p)));
    }
    Scan(entry->object_name, entry->table_pg, def.get(), cols, row);
  }

 private:
  void Close() {
    if (mdb_) mdb_close(mdb_);
    mdb_ = nullptr;
  }

  MdbCatalogEntry* Find(std::string_view table) {
    for (MdbCatalogEntry& e : entries_) {
      if (SameName(e.object_name, table)) return &e;
    }
    return nullptr;
  }

  TableDefPtr ReadTable(MdbCatalogEntry* entry) {
    if (entry->table_pg == 0 || entry->table_pg >= pages_) {
      throw SourceDamaged(std::string(entry->object_name) + " の定義がファイルの外を指しています");
    }
    TableDefPtr def(mdb_read_table(entry));
    if (!def) throw SourceDamaged(std::string(entry->object_name) + " の定義を読めません");
    // A usage map of no bytes is never copied, and libmdb would follow it all the same.
    if (!def->usage_map || def->map_sz == 0) {
      throw SourceDamaged(std::string(entry->object_name) + " のページの一覧がありません");
    }
    if (!mdb_read_columns(def.get())) {
      throw SourceDamaged(std::string(entry->object_name) + " の列を読めません");
    }
    return def;
  }

  // MSysObjects read here rather than through mdb_read_catalog: the table properties it would
  // also follow are not needed, and its pages are checked as every table's are.
  void ReadCatalog() {
    entries_.clear();
    MdbCatalogEntry system{};
    system.mdb = mdb_;
    system.object_type = MDB_TABLE;
    system.table_pg = 2;
    std::snprintf(system.object_name, sizeof system.object_name, "%s", "MSysObjects");
    TableDefPtr def = ReadTable(&system);
    std::vector<MdbColumn*> cols;
    for (const char* name : {"Id", "Name", "Type", "Flags"}) {
      for (unsigned i = 0; i < def->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
        if (SameName(col->name, name)) {
          cols.push_back(col);
          break;
        }
      }
    }
    if (cols.size() != 4) throw SourceDamaged("データベースの目録がありません");
    auto number = [](const TableValue& v) -> int64_t {
      if (const auto* i = std::get_if<int64_t>(&v)) return *i;
      if (const auto* t = std::get_if<std::string>(&v))
        return std::strtoll(t->c_str(), nullptr, 10);
      return 0;
    };
    Scan("データベースの目録", system.table_pg, def.get(), cols,
         [&](const std::vector<TableValue>& row) {
           const int64_t kind = number(row[2]);
           const int64_t flag = number(row[3]);
           const auto* name = std::get_if<std::string>(&row[1]);
           // A name that is no UTF-16 names none of the tables the program reads.
           if ((kind & 0x7f) != kTableType || (flag & kSystemFlags) != 0 || !name ||
               !WellFormed(*name)) {
             return true;
           }
           MdbCatalogEntry e{};
           e.mdb = mdb_;
           e.object_type = MDB_TABLE;
           e.table_pg = static_cast<unsigned long>(number(row[0])) & 0x00FFFFFF;
           e.flags = static_cast<int>(flag);
           std::snprintf(e.object_name, sizeof e.object_name, "%s", name->c_str());
           entries_.push_back(e);
           return true;
         });
  }

  // A data page of the table whose definition lies on `owner`, read into the page buffer, as
  // libmdb would read its rows; the number of rows it holds. A page that is not the table's, or
  // whose row count or row offsets point outside it, is damaged: libmdb would read rows out of
  // whatever bytes lie there.
  int CheckDataPage(const std::string& shown, unsigned long owner, unsigned long page) {
    const unsigned char* p = mdb_->pg_buf;
    const int size = static_cast<int>(mdb_->fmt->pg_size);
    const int at = mdb_->fmt->row_count_offset;
    auto damaged = [&](const std::string& what) {
      throw SourceDamaged(shown + " のページ " + std::to_string(page) + " が壊れています（" + what +
                          "）");
    };
    if (p[0] != 0x01) damaged("データのページではありません");
    const uint32_t owned_by =
        uint32_t{p[4]} | uint32_t{p[5]} << 8 | uint32_t{p[6]} << 16 | uint32_t{p[7]} << 24;
    if (owned_by != owner) damaged("ほかの表のページです");
    const int rows = p[at] | p[at + 1] << 8;
    const int offsets_end = at + 2 + 2 * rows;
    if (offsets_end > size) damaged("行数 " + std::to_string(rows));
    int above = size;
    for (int r = 0; r < rows; ++r) {
      const int raw = p[at + 2 + 2 * r] | p[at + 3 + 2 * r] << 8;
      const int start = raw & 0x1FFF;
      const bool deleted = (raw & 0x4000) != 0;
      if (start < offsets_end || start > size || (!deleted && start > above)) {
        damaged("行 " + std::to_string(r + 1) + " の位置");
      }
      above = start;
    }
    return rows;
  }

  // The most columns a row of the table whose definition lies on `owner` can hold: the
  // definition counts the columns deleted since as well.
  unsigned MostColumns(unsigned long owner, const MdbTableDef* def) {
    unsigned most = def->num_cols;
    if (mdb_read_alt_pg(mdb_, owner) == mdb_->fmt->pg_size) {
      const int at = mdb_->fmt->tab_num_cols_offset - 4;
      most = std::max(most,
                      static_cast<unsigned>(mdb_->alt_pg_buf[at] | mdb_->alt_pg_buf[at + 1] << 8));
    }
    return most;
  }

  // Row r of the data page in the page buffer, as libmdb finds it, checked against what its own
  // bytes say of its layout: the column count (at least one, at most the table's), the null mask,
  // and in Jet 4 the offsets of the variable columns, in order and within the row's data. A row
  // whose layout contradicts itself is damaged: libmdb would read Nulls, or another value's
  // bytes, out of it. nullopt for a row libmdb passes over (deleted, or of no bytes).
  std::optional<RowLayout> CheckRow(const std::string& shown, unsigned long page, int r,
                                    const MdbTableDef* def, unsigned most_columns) {
    const unsigned char* p = mdb_->pg_buf;
    const int at = mdb_->fmt->row_count_offset;
    auto offset_of = [&](int row) { return p[at + 2 + 2 * row] | p[at + 3 + 2 * row] << 8; };
    const int raw = offset_of(r);
    if (raw & 0x4000) return std::nullopt;
    RowLayout row;
    row.start = raw & 0x1FFF;
    const int next = r == 0 ? static_cast<int>(mdb_->fmt->pg_size) : offset_of(r - 1) & 0x1FFF;
    if (next <= row.start) return std::nullopt;
    auto damaged = [&](const std::string& what) {
      throw SourceDamaged(shown + " のページ " + std::to_string(page) + " の行 " +
                          std::to_string(r + 1) + " が壊れています（" + what + "）");
    };
    auto u16 = [&](int i) { return p[i] | p[i + 1] << 8; };
    const bool jet3 = IS_JET3(mdb_);
    row.count_bytes = jet3 ? 1 : 2;
    const int size = next - row.start;
    if (size < row.count_bytes) damaged("列の数");
    row.columns = jet3 ? p[row.start] : static_cast<unsigned>(u16(row.start));
    if (row.columns == 0 || row.columns > most_columns) {
      damaged("列の数 " + std::to_string(row.columns));
    }
    const int mask_bytes = static_cast<int>((row.columns + 7) / 8);
    row.mask = next - mask_bytes;
    // A table of variable columns keeps their count before the null mask.
    const int var_count_bytes = def->num_var_cols == 0 ? 0 : jet3 ? 1 : 2;
    if (row.count_bytes + var_count_bytes + mask_bytes > size) {
      damaged("列の数 " + std::to_string(row.columns));
    }
    const int var_count_at = row.mask - var_count_bytes;
    row.data_end = var_count_at;
    if (var_count_bytes == 0) return row;
    row.var_columns = jet3 ? p[var_count_at] : static_cast<unsigned>(u16(var_count_at));
    if (!jet3) {
      // The end of the data, then each variable column's offset, last to first, before the count.
      const int table_at = var_count_at - 2 * (static_cast<int>(row.var_columns) + 1);
      if (row.var_columns > row.columns || table_at < row.start + row.count_bytes) {
        damaged("可変長の列の数 " + std::to_string(row.var_columns));
      }
      const int data_end = u16(table_at);
      if (data_end < row.count_bytes || row.start + data_end > table_at) {
        damaged("データの終わりの位置");
      }
      int above = row.count_bytes;
      for (unsigned i = 0; i < row.var_columns; ++i) {
        const int offset = u16(var_count_at - 2 - 2 * static_cast<int>(i));
        if (offset < above || offset > data_end) {
          damaged("可変長の列 " + std::to_string(i + 1) + " の位置");
        }
        above = offset;
      }
      row.data_end = row.start + data_end;
    }
    return row;
  }

  // Every row of the table's data pages, page by page, each page checked before its rows are
  // read and each row before its values; the values of `cols` of each row. Nothing is bound:
  // libmdb only notes where each value lies, and ValueOf converts it.
  void Scan(const std::string& shown, unsigned long owner, MdbTableDef* def,
            const std::vector<MdbColumn*>& cols,
            const std::function<bool(const std::vector<TableValue>&)>& row) {
    const unsigned most_columns = MostColumns(owner, def);
    mdb_rewind_table(def);
    std::vector<TableValue> values(cols.size());
    unsigned long count = 0;
    while (mdb_read_next_dpg(def)) {
      const unsigned long page = def->cur_phys_pg;
      const int rows = CheckDataPage(shown, owner, page);
      for (int r = 0; r < rows; ++r) {
        const std::optional<RowLayout> layout = CheckRow(shown, page, r, def, most_columns);
        if (!mdb_read_row(def, static_cast<unsigned>(r))) continue;
        ++count;
        if (layout) row_ = *layout;
        try {
          for (size_t i = 0; i < cols.size(); ++i) {
            // Where libmdb found a value, the value lies within the row's data.
            const MdbColumn* c = cols[i];
            if (layout && c->col_type != MDB_BOOL && c->cur_value_len != 0 &&
                (c->cur_value_len < 0 || c->cur_value_start < layout->start + layout->count_bytes ||
                 c->cur_value_start + c->cur_value_len > layout->data_end)) {
              throw SourceDamaged("ページ " + std::to_string(page) + " の行 " +
                                  std::to_string(r + 1) + " が壊れています（" + c->name +
                                  " の位置）");
            }
            values[i] = ValueOf(cols[i]);
          }
        } catch (const SourceDamaged& e) {
          throw SourceDamaged(shown + " の " + e.what());
        }
        if (!row(values)) return;
      }
    }
    if (count < def->num_rows) {
      throw SourceDamaged(shown + ": " + std::to_string(def->num_rows) + " 行のうち " +
                          std::to_string(count) + " 行しか読めません");
    }
  }

  // Whether the row holds a value of the column, as its null mask says (libmdb gives a value
  // of no bytes and Null alike).
  bool Present(const MdbColumn* col) const {
    const auto n = static_cast<unsigned>(col->col_num);
    if (n >= row_.columns || (!col->is_fixed && col->var_col_num >= row_.var_columns)) return false;
    return (mdb_->pg_buf[row_.mask + n / 8] >> (n % 8) & 1) != 0;
  }

  // The row's value of one column, read from the page the row lies on. A text of no characters is
  // one, not Null.
  TableValue ValueOf(MdbColumn* col) {
    if (col->col_type == MDB_BOOL) return int64_t{col->cur_value_len == 0 ? 1 : 0};
    const int len = col->cur_value_len;
    if (len == 0 && (col->col_type == MDB_TEXT || col->col_type == MDB_MEMO) && Present(col)) {
      return std::string();
    }
    if (len <= 0) return std::monostate{};
    const int start = col->cur_value_start;
    const unsigned char* p = mdb_->pg_buf;
    auto need = [&](int n) {
      if (start < 0 || len < n || start + n > static_cast<int>(sizeof mdb_->pg_buf)) {
        throw SourceDamaged(std::string(col->name) + " の値が壊れています");
      }
    };
    switch (col->col_type) {
      case MDB_BYTE:
        need(1);
        return int64_t{p[start]};
      case MDB_INT: {
        need(2);
        int16_t v;
        std::memcpy(&v, p + start, 2);
        return int64_t{v};
      }
      case MDB_LONGINT:
      case MDB_COMPLEX: {
        need(4);
        int32_t v;
        std::memcpy(&v, p + start, 4);
        return int64_t{v};
      }
      case MDB_FLOAT: {
        need(4);
        float v;
        std::memcpy(&v, p + start, 4);
        if (!std::isfinite(v)) return std::monostate{};
        return static_cast<double>(v);
      }
      case MDB_DOUBLE: {
        need(8);
        double v;
        std::memcpy(&v, p + start, 8);
        if (!std::isfinite(v)) return std::monostate{};
        return v;
      }
      case MDB_MONEY: {
        need(8);
        int64_t v;
        std::memcpy(&v, p + start, 8);
        return static_cast<double>(v) / 10000.0;
      }
      case MDB_NUMERIC: {
        need(17);
        char* text = mdb_numeric_to_string(mdb_, start, col->col_scale, col->col_prec);
        double v = text ? std::strtod(text, nullptr) : 0.0;
        g_free(text);
        if (!std::isfinite(v)) return std::monostate{};
        return v;
      }
      case MDB_DATETIME: {
        need(8);
        double v;
        std::memcpy(&v, p + start, 8);
        if (std::optional<TableDate> d = DateOfDays(v)) return *d;
        return std::monostate{};
      }
      case MDB_TEXT:
        return Text(col, start, len);
      case MDB_MEMO:
        return Memo(col);
      default:
        return std::monostate{};
    }
  }

  // A text value, decoded here: libmdb's conversion gives "?" for a character outside the
  // basic plane.
  std::string Text(MdbColumn* col, int start, int len) {
    if (start < 0 || start + len > static_cast<int>(sizeof mdb_->pg_buf)) {
      throw SourceDamaged(std::string(col->name) + " の値が壊れています");
    }
    return DecodeText(std::string_view(reinterpret_cast<const char*>(mdb_->pg_buf) + start, len));
  }

  std::string DecodeText(std::string_view bytes) const {
    return IS_JET3(mdb_) ? detail::Jet3Text(bytes) : detail::Jet4Text(bytes);
  }

  // A long text, followed through its pages by hand. A long value that is not where its row says,
  // or not as long, is damage: read as far as it goes it would be a text cut short, or another
  // row's bytes, where the file holds more.
  TableValue Memo(MdbColumn* col) {
    const int start = col->cur_value_start;
    const int len = col->cur_value_len;
    int32_t pg_row = 0;
    auto damaged = [&] {
      const uint32_t page = static_cast<uint32_t>(pg_row) >> 8;
      throw SourceDamaged(std::string(col->name) + " の長いテキストが壊れています" +
                          (page ? "（ページ " + std::to_string(page) + "）" : ""));
    };
    if (len < MDB_MEMO_OVERHEAD || start < 0 ||
        start + len > static_cast<int>(sizeof mdb_->pg_buf)) {
      damaged();
    }
    const unsigned char* p = mdb_->pg_buf + start;
    uint32_t head;
    std::memcpy(&head, p, 4);
    std::memcpy(&pg_row, p + 4, 4);
    // The long-value row at pg_row, checked against its page, appended to raw from `skip` bytes
    // in, at most `most` bytes; the row itself.
    std::string raw;
    auto long_row = [&](size_t skip, size_t most) {
      void* buf = nullptr;
      int off = 0;
      size_t part = 0;
      if (static_cast<uint32_t>(pg_row) >> 8 >= pages_ ||
          mdb_find_pg_row(mdb_, pg_row, &buf, &off, &part) != 0) {
        damaged();
      }
      const auto* page = static_cast<const unsigned char*>(buf);
      const int at = mdb_->fmt->row_count_offset;
      const int rows = page[at] | page[at + 1] << 8;
      if (page[0] != 0x01 || (pg_row & 0xff) >= rows || off < 0 || part < skip ||
          part - skip > most ||
          static_cast<size_t>(off) + part > static_cast<size_t>(mdb_->fmt->pg_size)) {
        damaged();
      }
      raw.append(static_cast<const char*>(buf) + off + skip, part - skip);
      return static_cast<const char*>(buf) + off;
    };
    if (head & 0x80000000u) {
      raw.assign(reinterpret_cast<const char*>(p + MDB_MEMO_OVERHEAD), len - MDB_MEMO_OVERHEAD);
    } else if (head & 0x40000000u) {
      const size_t total = head & 0x3FFFFFFFu;
      long_row(0, total);
      if (raw.size() != total) damaged();
    } else if ((head & 0xff000000u) == 0) {
      // A chain: each row starts with where the next lies.
      for (int hops = 0; raw.size() < head; ++hops) {
        if (pg_row == 0 || hops >= 4096) damaged();
        std::memcpy(&pg_row, long_row(4, head - raw.size()), 4);
      }
    } else {
      damaged();
    }
    return DecodeText(raw);
  }

  std::string bytes_;
  MdbHandle* mdb_ = nullptr;
  RowLayout row_;  // of the row being read
  uint64_t pages_ = 0;
  std::deque<MdbCatalogEntry> entries_;
  std::map<MdbCatalogEntry*, std::vector<SourceColumn>> columns_;
};

bool LooksLikeJet(const fs::path& path) {
  std::array<char, 20> head{};
  std::ifstream in(path, std::ios::binary);
  in.read(head.data(), head.size());
  if (in.gcount() < 19) return false;
  const std::string_view h(head.data(), 19);
  return h.substr(4, 15) == "Standard Jet DB" || h.substr(4, 15) == "Standard ACE DB";
}

}  // namespace

std::unique_ptr<TableSource> OpenSqliteTableSource(const fs::path& path) {
  // A killed writer's journal is judged as the open judges it, and its rollback read from a copy
  // in memory: the file and the journal are never written.
  JudgedFile judged = JudgeJournalBeside(path);
  if (judged.verdict.kind == JournalVerdict::Kind::kRefused) {
    throw Error(errnum::kDbGeneral,
                HotJournalUnplayableMessage(judged.verdict.record, judged.verdict.why));
  }
  if (judged.copy) return std::make_unique<SqliteSource>(path, std::move(*judged.copy));
  return std::make_unique<SqliteSource>(path);
}

std::unique_ptr<TableSource> OpenSqliteTableSource(Database db, const fs::path& shown_as) {
  return std::make_unique<SqliteSource>(shown_as, std::move(db));
}

std::unique_ptr<TableSource> OpenJetTableSource(const fs::path& path) {
  return std::make_unique<JetSource>(path, std::string());
}

std::unique_ptr<TableSource> OpenJetTableSourceBytes(std::string bytes) {
  return std::make_unique<JetSource>(fs::path(), std::move(bytes));
}

std::unique_ptr<TableSource> OpenTableSource(const fs::path& path) {
  if (LooksLikeJet(path)) return OpenJetTableSource(path);
  return OpenSqliteTableSource(path);
}

}  // namespace ryvale
