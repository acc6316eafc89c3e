#pragma once
// One record of a table the savers write, held in memory while a block is saved: read by ID,
// changed field by field by the grid's field names, written back once. The columns come from a
// fixed list per table, so a field name taken from a grid's metadata row only ever selects one
// of them and never becomes SQL text; an unknown name is an error.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale::views {

struct TableColumn {
  const char* name;
  bool numeric;  // INTEGER: typed text is stored as its number
};

struct TableLayout {
  const char* table;
  std::vector<TableColumn> columns;
};

// [マスタ_競技者詳細] and [マスタ_エントリー] as the savers see them.
const TableLayout& CompetitorTable();
const TableLayout& EntryTable();

// Prepared once per save: the read by ID, the update and the insert of one table.
class RecordStatements {
 public:
  RecordStatements(Database& db, const TableLayout& layout);
  const TableLayout& layout() const { return layout_; }
  Database& db() { return db_; }

 private:
  friend class TableRecord;
  Database& db_;
  const TableLayout& layout_;
  Statement select_, update_, insert_;
};

class TableRecord {
 public:
  explicit TableRecord(RecordStatements& st);
  // Reads the record; false when no row has that ID.
  bool Load(int64_t id);
  // A record not stored yet; Store inserts it.
  void New();
  bool IsNew() const { return id_ == 0; }
  int64_t Id() const { return id_; }

  const DbValue& Get(std::string_view field) const;
  std::optional<int64_t> GetInt(std::string_view field) const;
  // Grid text into a field: Null for nullopt; a numeric column takes the number the text reads
  // (a text that reads as none is an error).
  void SetText(std::string_view field, const std::optional<std::string>& text);
  void Set(std::string_view field, DbValue value);
  // Grid change test: unchanged only when the field holds exactly this text.
  bool SameText(std::string_view field, const std::optional<std::string>& text) const;

  // Writes the record (insert or update); a new record learns its ID.
  void Store();

 private:
  int Index(std::string_view field) const;
  RecordStatements& st_;
  int64_t id_ = 0;
  std::vector<DbValue> values_;
};

// Loads the record whose ID a grid row's hidden ID cell holds. An empty or unreadable cell, or a
// row another user has deleted since the drawing, is an error rather than a write elsewhere.
void LoadOrFail(TableRecord& rec, const std::string& id_text);

}  // namespace ryvale::views
