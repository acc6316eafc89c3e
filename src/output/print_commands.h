#pragma once
// The main window's print procedures without a dialog: what they ask of the programme and
// results writer for the document of the event and round on screen.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "output/programme_docx.h"
#include "output/word_programme.h"

namespace Frm0000Print {

// Document kinds, by the view digit that shows them.
inline constexpr int kStartListKind = 2;
inline constexpr int kTrackResultKind = 4;
inline constexpr int kFieldResultKind = 5;

// The round of a tab key ("K1" gives 1, "S0" 0); -1 when the key holds no number.
int RoundOfTabKey(const std::string& key);

// ResultPrintOut: the start list (kind 2) or results (4 track, 5 field) of the event, printed
// (or previewed) on the chosen printer. Properties 氏名カナ and 所属カナ choose the readings.
Frm9460::Params ResultPrintParams(ryvale::Database& db, int kind, int32_t eventId, int round,
                                  bool preview, int copies, bool nextDisp);

// NextStLstPrintOut: the start list of the round of the tab right of the selected one, when that
// tab holds a higher round that is not the entry pool (9); nothing otherwise.
std::optional<Frm9460::Params> NextStartListParams(int32_t eventId,
                                                   const std::vector<std::string>& tabKeys,
                                                   int selected, bool preview, int copies);

// The name a document goes by in the boxes of the batch: the event, the round's name (none for
// round -1, every round) and the document's title, "男子 100m 決勝 スタートリスト".
std::string DocumentName(ryvale::Database& db, int32_t eventId, int round,
                         const std::string& title);

// Whether a round holds anyone to print: a slot naming a competitor or a relay team (a field
// event: a row of its trial order naming a competitor, whatever the round).
bool HasEntrants(ryvale::Database& db, int32_t eventId, int round);

// Whether a round holds a result to print, among the heats given (none: every heat): a result
// row linked to its lane (a field event, whatever the round: a row with a mark, or a status and
// a name), the rows the results and the heat-building material list.
bool HasResults(ryvale::Database& db, int32_t eventId, int round,
                const std::vector<int64_t>& heats = {});

// What the print dialog and the batch tell of a document they do not send, since it would print
// nothing: a round nobody is in yet, a round without a result yet.
inline constexpr const char* kNothingToPrint =
    "印刷する競技者がまだいないため、印刷しませんでした。";
inline constexpr const char* kNoResultsToPrint = "印刷する記録がまだないため、印刷しませんでした。";
// The same, told by the dialogs that save a file, of a document they did not write.
inline constexpr const char* kNothingToWrite =
    "出力する競技者がまだいないため、出力しませんでした。";
inline constexpr const char* kNoResultsToWrite = "出力する記録がまだないため、出力しませんでした。";

// Why the document of one event and round that these writer parameters ask for would print
// nothing, in the words above: results and the heat-building material need a result in the
// heats asked for, start lists and order lists someone in the round. nullopt when there is
// something to print (and for the documents of every round or of several events).
std::optional<std::string> NothingToPrint(ryvale::Database& db, const Frm9460::Params& p);

// Frm3070, the print dialog: the document kind ResultPrintOut takes for the view on screen
// ("2", "4" or "5") and the option chosen (results or start list).
int PrintDialogKind(const std::string& viewDigit, bool results);

// Frm4010.cmdShiryo_Click: the heat-building material "番組編成資料" of the event's start round,
// printed with the copies the text begins with (0 when none). Round 0 in B-final mode or with
// the first step chosen, 1 with the second; nullopt when no step is chosen.
std::optional<Frm9460::Params> MaterialPrintParams(int32_t eventId, bool bFinal, bool firstStep,
                                                   bool secondStep, bool onePage,
                                                   const std::string& copiesText);
// The same material in the older .doc form ("旧形式(.doc)" ticked), for the Word-HTML writer.
// Only printed: no file is kept, so none is named.
std::optional<Frm6100::Params> MaterialDocParams(int32_t eventId, bool bFinal, bool firstStep,
                                                 bool secondStep, bool onePage,
                                                 const std::string& copiesText);

}  // namespace Frm0000Print
