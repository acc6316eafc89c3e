#pragma once
// The competition database schema and the template competition (Shell.qrl).

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/database.h"

namespace ryvale::schema {

// The schema date of the databases this program writes (table [更新日]).
inline constexpr const char* kCurrentSchemaDate = "2010/01/01";

// The tables a competition keeps its data in, parents before the tables that refer to them.
inline constexpr std::array<const char*, 14> kDataTables = {"マスタ_プロパティ",
                                                            "マスタ_競技者M名称",
                                                            "マスタ_競技者詳細",
                                                            "マスタ_実施競技",
                                                            "マスタ_エントリー",
                                                            "マスタ_Rエントリー",
                                                            "マスタ_トラック記録",
                                                            "マスタ_トラック風",
                                                            "マスタ_フィールド",
                                                            "マスタ_写真判定状況",
                                                            "マスタ_大会記録ヘッダ",
                                                            "マスタ_大会記録本体",
                                                            "マスタ_グラウンドコンディション",
                                                            "ログ_チェック日時"};

// Tables of the template that a file of the current date made before them lacks, after the data
// tables they refer to: whoever reads or writes them asks first whether the file keeps them
// (Keeps), and the rebuild carries them with what they refer to renumbered.
inline constexpr std::array<const char*, 3> kTablesAddedSince = {"保留_組外選手", "保留_単独着順",
                                                                 "保留_返上着順"};

// Whether a file of this schema date must be rebuilt before it is used: a date before the current
// one that is none of the older dates the program still works with.
bool NeedsRebuild(std::string_view schema_date);

// What later schema dates added, which a file of the 2006 or 2007 schema does not keep.
enum class LaterPart {
  kRecordedMark,      // [マスタ_実施競技].[記録済状況], the field events' marks (2008)
  kGroundConditions,  // table [マスタ_グラウンドコンディション] (2008)
  kCheckLog,          // table [ログ_チェック日時] (2008)
  kRoundTimes,  // [マスタ_実施競技].[開始時刻r], [招集時刻r], [バックr] (2007)
  kFieldGroup,  // [マスタ_フィールド].[集計部門] (2007)
  // Table [保留_組外選手]: the template carries it, a file made before it was added lacks it
  // under the same date.
  kHeldAside,
  // Table [保留_単独着順], the same.
  kAloneHiddenPlace,
  // Table [保留_返上着順], the same.
  kPlaceGivenUp,
};
// Whether the file keeps `part`. A reader takes a part the file does not keep for nothing kept
// (a field event not recorded, no start time); a writer leaves it alone.
bool Keeps(const Database& db, LaterPart part);
// A table as a reader's source: [table] itself, or, where the file of an older schema lacks
// columns later dates added to it ([マスタ_実施競技], [マスタ_フィールド]), a sub-query that gives
// each of them as Null.
std::string KeptSource(const Database& db, std::string_view table);

// Deletes an event with the rows kept of it: its entries, results, winds, field rows, photo-finish
// states and update counter. Files of older versions carry a trigger that did this; no trigger
// stored in a file runs (core/database.h).
void DeleteEvent(Database& db, int64_t event_id);
// Deletes what the file keeps aside of an event's results (an athlete set aside, a hidden place
// held alone, a place a status left given up) in `round`, -1 for every round: nobody is left to
// come back to it once they go.
void DeleteKeptAside(Database& db, int64_t event_id, int round = -1);

// Creates every table and index of a competition database, all empty.
void CreateTables(Database& db);
// Fills the rows the template carries: schema date, numbers, status codes, counter rows, and the
// event-name and division-name choices of the event dialog.
void FillTemplateRows(Database& db);
// Writes a new template file at path (tables + template rows), replacing nothing: throws when
// the file exists.
void CreateTemplateFile(const std::filesystem::path& path);

}  // namespace ryvale::schema
