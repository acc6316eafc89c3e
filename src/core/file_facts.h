#pragma once
// What the open learns of an SQLite file before it decides whether the file is a competition it
// takes as it is. The same look judges a file as the rollback of a killed writer's journal will
// leave it, wherever such a journal is met (core/hot_journal.h, core/journal_guard.h).

#include <string>
#include <vector>

#include "core/database.h"

namespace ryvale {

struct FileFacts {
  // Fails the quick check, or lacks a table or column of the schema (MissingSchemaParts).
  bool damaged = false;
  bool old_system = false;
  // An SQLite file of something else: none of the tables a competition keeps its data in.
  bool foreign = false;
  std::string schema_date;
  // Expressions, triggers and views the schema does not define so (ForeignSchemaObjects, or
  // StoredExpressions for a file of the old system or none of a competition).
  std::vector<std::string> foreign_objects;
};

// Reads only: `db` is the file itself, or the copy its journal's rollback leaves.
FileFacts LookAt(const Database& db);

// The schema date of a competition file (table [更新日]); "" when it has none or it cannot be read.
std::string ReadSchemaDate(const Database& db);

// A database that does not open as one or fails its quick check.
bool IsDamage(const DbError& e);

// Refused whatever else the open finds: nothing of such a file is written.
bool Refused(const FileFacts& facts);

// Why the open refuses a file (Refused), in the operator's words, for a file a journal's rollback
// would make so; empty when it does not. A file of the old system or of an older schema date is
// no refusal: the rollback gives back a state the file had, and the open hands such a file on.
std::string WhyRefused(const FileFacts& facts);

}  // namespace ryvale
