#pragma once
// Named queries (module Mod0200): the SELECT statements that join track results with their entry
// slots, list field rows, and list every round of every event for the time table. Many screens
// and writers read through them so that every list sorts results the same way.
//
// A caller never runs the text as it is: it wraps it, "SELECT * FROM (" + text + ")", and adds
// its own conditions (as bound parameters) and its own ORDER BY. The four track queries end in
// their last join, so a caller may also append " WHERE [エントリー].[レーン] IS NOT NULL" inside
// the parentheses; their aliases [記録], [エントリー] and [失棄] are visible there.
//
// Sort keys (smaller first): placed rows by place, then rows with a status code in the codes'
// display order (990 + [失棄表示順]), then rows without a place (999), then empty slots (9999).
//   [着順補正]  track queries: 9999 empty slot; no status: [着順] or 999; status: 990 + order
//   [総合順補正] track queries: [総合順位] when set; else 9999 empty slot, 999 otherwise
//   [順位補正]  field query: 9999 empty row; no mark: 999, or 990 + order with a status code;
//               with a mark: [推定順位], or 990 when it is not set
// A status code missing from [マスタ_失格棄権] has no display order, so its [着順補正] is NULL.
//
// "タイムテーブル" gives three rows per event (rounds 0, 1, 2, used or not). Its [順序] is -1
// when the round has no start time and 0 when it has one, so " ORDER BY [順序] DESC, [日付],
// [開始時刻], ..." lists the timed rounds first. Its [トラック] is 1 for every event kind but 2,
// like the program's stored yes/no columns.

#include <string>
#include <string_view>

#include "core/database.h"

namespace Mod0200 {

// The SQL text of the named query ("タイムテーブル" as a file of the current schema keeps the
// events; TimeTableQuery reads any file); "" for any other name
// (compared exactly: no case or width folding). No trailing semicolon, no ORDER BY.
std::string QuerySql(std::string_view name);

// The named query "タイムテーブル", over the events as the file keeps them: in a file of an older
// schema the event's mark and the round's times it lacks read as Null.
std::string TimeTableQuery(const ryvale::Database& db);

// A ranking group ([集計部門]) as every list groups and orders by it: Null and an empty text are
// one group, none, and texts compare as the database compares them. `column` is the column as the
// query names it.
std::string GroupKey(std::string_view column = "[集計部門]");

// SELECT of the number of named ranking groups among the slots of one round (event, round and
// the excluded group bound in that order): slots of no group never count, nor the excluded group.
std::string NamedGroupCountSql(bool relay);

}  // namespace Mod0200
