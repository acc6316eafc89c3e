#pragma once
// The ranking record matching (window Frm9380, headless side): the reference marks [参考記録] of
// one event round's individual entries are filled with each entrant's best electronically timed
// mark found in the ranking system's database (a Jet .mdb, only read):
//
//   Tbl_種目        [種目], [表示順]                          the ranking events
//   Tbl_記録        [種目], [部門], [補正氏名], [記録], [手動計時]  current marks
//   Tbl_記録_過去   the same columns                          past marks
//   Tbl_文字変換    [変換前文字], [変換後文字]                 substitutions for names
//
// An entrant is found by the corrected name: the entry's name without half- and full-width
// spaces, then every substitution applied in the order of the table. Names, events and
// categories are compared exactly (case and width matter); a category keeps the marks whose
// [部門] begins with it. A mark is a whole number in hundredths (10.34 s = 1034); hand-timed
// marks are never used. The chosen event's marks are read once per run.
//
// A run writes the round's reference marks in one transaction and raises the round's entry
// counter once when any of them changed, so a view drawn before refuses its next save; after a
// failure nothing is written.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/table_source.h"

namespace ryvale::exchange {

inline constexpr const char* kMatchingCaption = "ランキング記録マッチング";
inline constexpr const char* kMatchingDone = "処理が終了しました";
inline constexpr const char* kRankingDatabaseName = "RANK.mdb";

// The ranking database the dialog starts with: the DefFolder setting (the personal documents
// folder when it is missing or empty) and "RANK.mdb".
std::filesystem::path DefaultRankingDatabase();

// The ranking events (Tbl_種目.[種目] by [表示順]). Never throws and tells nothing: a file that
// cannot be read gives none, a table that breaks off the events read before.
std::vector<std::string> RankingEvents(const std::filesystem::path& database);
std::vector<std::string> RankingEvents(TableSource& source);

// The category filter's choices: "" (every category), "小学生", "中学生", "高校生".
const std::vector<std::string>& MatchingCategories();

using Substitutions = std::vector<std::pair<std::string, std::string>>;
// The name without spaces, the substitutions applied in turn (an empty text to find changes
// nothing).
std::string CorrectedName(std::string_view name, const Substitutions& pairs);

// The text of a best mark: seconds and hundredths, with minutes from 1:00.00 on.
std::string ReferenceMarkText(int64_t mark);

// The best mark of every corrected name in one mark table, for the ranking event and category
// (""; every category). Rows without a usable mark (Null, not a number, negative, 99999999 or
// more) count for nothing.
std::map<std::string, int64_t> BestMarks(TableSource& source, std::string_view table,
                                         std::string_view ranking_event, std::string_view category);

// The event round the Special menu's "ランキングデータマッチング" opens on: the record ID of the
// explorer node (0 for none); for entries ("2") and track results ("4") the round of the round
// tab ("K9", the prefecture-meet list, gives 9, which the command refuses), for field results
// ("5") round 2, for any other view round 0.
struct MatchingStart {
  int32_t event_id = 0;
  int32_t round = 0;
};
MatchingStart MatchingStartFor(std::string_view node_key, std::string_view tab_key);

enum class MatchingOutcome {
  kUnreadable,  // the file could not be opened: "ファイルが見つかりません" was shown
  kLeft,        // a step failed and the operator did not retry it: nothing was written
  kDone,
};

// The run for one event round (Frm9380.Matching).
MatchingOutcome Matching(Database& db, const std::filesystem::path& database, int32_t event_id,
                         int round, const std::string& ranking_event, const std::string& category);
MatchingOutcome Matching(Database& db, TableSource& source, int32_t event_id, int round,
                         const std::string& ranking_event, const std::string& category);

}  // namespace ryvale::exchange
