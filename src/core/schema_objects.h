#pragma once
// What a competition file may hold besides its tables: the schema's own trigger and nothing else
// that runs or is read in a table's place. A file made by another program can carry triggers
// that would run at the program's every save.

#include <string>
#include <vector>

#include "core/database.h"

namespace ryvale::schema {

// Every trigger of the file other than the schema's (TR_実施競技_削除 exactly as the schema writes
// it), and every view that takes the name of a table of the schema (the schema defines no view;
// the program would read it as that table). Each as "トリガー「name」" or "ビュー「name」", a long
// name cut and each control character shown as <XX>, in the file's order; empty for a file made
// from the template.
std::vector<std::string> ForeignSchemaObjects(const Database& db);

}  // namespace ryvale::schema
