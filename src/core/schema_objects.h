#pragma once
// What a competition file may hold besides its tables: the trigger earlier versions wrote and
// nothing else that would run or be read in a table's place. A file made by another program can
// carry triggers that would run at the program's every save.

#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale::schema {

// The trigger files of earlier versions carry, as their template wrote it: nothing of the file's
// own, though it no longer runs (no trigger stored in a file does).
inline constexpr const char* kEarlierEventTrigger = "TR_実施競技_削除";
inline constexpr const char* kEarlierEventTriggerSql =
    R"sql(CREATE TRIGGER [TR_実施競技_削除] AFTER DELETE ON [マスタ_実施競技]
BEGIN
  DELETE FROM [マスタ_実施競技_更新回数] WHERE [ID] = OLD.[ID];
  DELETE FROM [マスタ_エントリー] WHERE [種目ID] = OLD.[ID];
  DELETE FROM [マスタ_Rエントリー] WHERE [種目ID] = OLD.[ID];
  DELETE FROM [マスタ_トラック記録] WHERE [種目ID] = OLD.[ID];
  DELETE FROM [マスタ_トラック風] WHERE [種目ID] = OLD.[ID];
  DELETE FROM [マスタ_フィールド] WHERE [種目ID] = OLD.[ID];
  DELETE FROM [マスタ_写真判定状況] WHERE [種目ID] = OLD.[ID];
END)sql";

// Every expression the file stores that SQLite would compute: a generated column (at every read
// of its row, and by the quick check), a column's default that is no plain value (at an insert),
// an index on an expression or with a condition (at every write of its table); the schema defines
// none. Each as "表「table」の生成列「column」", "表「table」の列「column」の既定値の式",
// "索引「name」の式" or "索引「name」の条件", in the file's order. Reads the schema only.
std::vector<std::string> StoredExpressions(const Database& db);

// The stored expressions (StoredExpressions), then every trigger of the file other than the one
// earlier versions wrote (TR_実施競技_削除 exactly as their template wrote it), every view that
// takes the name of a table of the schema (the schema defines no view; the program would read it
// as that table), and every table holding a CHECK constraint (the schema defines none; it could
// refuse the program's writes). Each as "トリガー「name」", "ビュー「name」" or "表「name」の CHECK
// 制約", a long name cut and each control character shown as <XX>, in the file's order; empty for
// a file made from the template.
std::vector<std::string> ForeignSchemaObjects(const Database& db);

// The tables of the schema the file lacks, as "[table]", and the columns its tables lack, as
// "[table].[column]", in the schema's order. A file of an older schema date lacks by right what
// later dates added; it is not asked for.
std::vector<std::string> MissingSchemaParts(const Database& db, std::string_view schema_date);

}  // namespace ryvale::schema
