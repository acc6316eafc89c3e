#include "core/file_facts.h"

#include <sqlite3.h>

#include <algorithm>

#include "core/schema.h"
#include "core/schema_objects.h"

namespace ryvale {

bool IsDamage(const DbError& e) {
  const int c = e.sqlite_code() & 0xFF;
  return c == SQLITE_NOTADB || c == SQLITE_CORRUPT;
}

std::string ReadSchemaDate(const Database& db) {
  try {
    Statement st = db.Prepare("SELECT * FROM [更新日]");
    if (!st.Step()) return "";
    return st.Text(0);
  } catch (const DbError&) {
    return "";
  }
}

FileFacts LookAt(const Database& db) {
  FileFacts f;
  try {
    // What a file stores to be computed is judged from its schema before any row is read: the
    // quick check computes a generated column, as a read of its row does.
    f.old_system = db.TableExists("A_Mst_Class");
    f.foreign =
        !f.old_system && std::none_of(schema::kDataTables.begin(), schema::kDataTables.end(),
                                      [&](const char* table) { return db.TableExists(table); });
    f.foreign_objects = !f.old_system && !f.foreign ? schema::ForeignSchemaObjects(db)
                                                    : schema::StoredExpressions(db);
    if (!f.foreign_objects.empty()) return f;
    if (db.QueryText("PRAGMA quick_check").value_or("") != "ok") {
      f = {};
      f.damaged = true;
      return f;
    }
    f.schema_date = ReadSchemaDate(db);
    // A file the rebuild is asked for is read as far as it goes anyway; one opened as it is
    // must hold every table and column the program reads. A view in a table's place is told
    // by name.
    if (!f.old_system && !f.foreign && f.foreign_objects.empty() &&
        !schema::NeedsRebuild(f.schema_date)) {
      f.damaged = !schema::MissingSchemaParts(db, f.schema_date).empty();
    }
  } catch (const DbError& e) {
    // A schema SQLite cannot use (an index of an unknown collation) is one the program cannot.
    if (!IsDamage(e) && (e.sqlite_code() & 0xFF) != SQLITE_ERROR) throw;
    f = {};
    f.damaged = true;
  }
  return f;
}

bool Refused(const FileFacts& f) { return f.damaged || f.foreign || !f.foreign_objects.empty(); }

std::string WhyRefused(const FileFacts& f) {
  if (f.damaged) return "戻すとファイルが壊れた状態になる";
  if (f.foreign) return "戻すと競技会データベースではなくなる";
  if (!f.foreign_objects.empty()) {
    constexpr size_t kListed = 5;
    std::string listed;
    for (size_t i = 0; i < f.foreign_objects.size() && i < kListed; ++i) {
      listed += (i ? "、" : "") + f.foreign_objects[i];
    }
    if (f.foreign_objects.size() > kListed) {
      listed += "、ほか " + std::to_string(f.foreign_objects.size() - kListed) + " 件";
    }
    return "戻すと、競技会データベースにない処理（" + listed + "）が含まれる";
  }
  return "";
}

}  // namespace ryvale
