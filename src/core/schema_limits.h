#pragma once
// Byte limits of the text columns of a competition file, counted in CP932 bytes (a full-width
// character counts 2). SQLite keeps any length, so imports cut to these sizes and grids and
// dialogs refuse longer text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/schema.h"

namespace ryvale::schema {

struct TextLimit {
  std::string table;
  std::string column;
  int bytes;        // under the current schema
  int older_bytes;  // under schema dates before older_before; equals bytes when unchanged
  std::string_view older_before;
};

// Every limited text column, per-round and per-member columns spelled out ([ラウンド呼称0],
// [競技者名8]).
const std::vector<TextLimit>& TextLimits();

// The limit of table.column in a file of the given schema date (compared as text, as the
// program compares schema dates); 0 when the column has no limit.
int TextByteLimit(std::string_view table, std::string_view column,
                  std::string_view schema_date = kCurrentSchemaDate);

// A text as it goes into a column of the open competition: cut to the column's byte limit under
// its schema date; empty as Null.
std::optional<std::string> FitToColumn(std::string_view table, std::string_view column,
                                       std::string_view text);

}  // namespace ryvale::schema
