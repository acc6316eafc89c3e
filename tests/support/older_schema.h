#pragma once
// A competition of the current schema turned into one of the 2006 or 2007 schema: the date
// written and what later schema dates added dropped, as a file of that year lacks it. A file
// dated back already is dated back further.

#include <string>

#include "core/database.h"

namespace ryvale::test {

inline void DateCompetitionBack(Database& db, const std::string& schema_date) {
  auto drop_column = [&](const char* table, const std::string& column) {
    if (db.ColumnExists(table, column)) {
      db.Execute(std::string("ALTER TABLE [") + table + "] DROP COLUMN [" + column + "]");
    }
  };
  db.Execute("UPDATE [更新日] SET [更新日] = ?", schema_date);
  if (schema_date < "2008/01/01") {
    db.ExecScript(
        "DROP TABLE IF EXISTS [ログ_チェック日時]; DROP TABLE IF EXISTS "
        "[マスタ_グラウンドコンディション];");
    drop_column("マスタ_実施競技", "記録済状況");
    for (int i = 1; i <= 8; ++i)
      drop_column("マスタ_Rエントリー", "競技者名カナ" + std::to_string(i));
  }
  if (schema_date < "2007/01/02") {
    for (const char* stem : {"開始時刻", "招集時刻", "バック"}) {
      for (int r = 0; r <= 2; ++r) drop_column("マスタ_実施競技", stem + std::to_string(r));
    }
    drop_column("マスタ_フィールド", "集計部門");
  }
}

}  // namespace ryvale::test
