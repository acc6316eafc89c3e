#pragma once
// What a competition file may hold besides its tables: the schema's own trigger and nothing else
// that runs or is read in a table's place. A file made by another program can carry triggers
// that would run at the program's every save.

#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale::schema {

// Every trigger of the file other than the schema's (TR_実施競技_削除 exactly as the schema writes
// it), every view that takes the name of a table of the schema (the schema defines no view;
// the program would read it as that table), and every table holding a CHECK constraint (the
// schema defines none; it could refuse the program's writes). Each as "トリガー「name」",
// "ビュー「name」" or "表「name」の CHECK 制約", a long
// name cut and each control character shown as <XX>, in the file's order; empty for a file made
// from the template.
std::vector<std::string> ForeignSchemaObjects(const Database& db);

// The tables of the schema the file lacks, as "[table]", and the columns its tables lack, as
// "[table].[column]", in the schema's order. A file of an older schema date lacks by right what
// later dates added; it is not asked for.
std::vector<std::string> MissingSchemaParts(const Database& db, std::string_view schema_date);

}  // namespace ryvale::schema
