#pragma once
// The competition database schema and the template competition (Shell.qrl).

#include <filesystem>

#include "core/database.h"

namespace ryvale::schema {

// The schema date of the databases this program writes (table [更新日]).
inline constexpr const char* kCurrentSchemaDate = "2010/01/01";

// Creates every table and index of a competition database, all empty.
void CreateTables(Database& db);
// Fills the rows the template carries: schema date, numbers, status codes, counter rows, and the
// event-name and division-name choices of the event dialog.
void FillTemplateRows(Database& db);
// Writes a new template file at path (tables + template rows), replacing nothing: throws when
// the file exists.
void CreateTemplateFile(const std::filesystem::path& path);

}  // namespace ryvale::schema
