#pragma once
// Frm3090 "所属別出力" and its affiliation pick Frm3091 without their windows: which writer a
// button runs with which parameters, the affiliations to offer, and the choice of affiliations
// the competition keeps in its properties ("所属別選択" followed by the row of each name).

#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "output/writer_ports.h"

namespace Frm3090 {

// The kinds (TeamKbn 0 to 2), as the option buttons read.
inline constexpr const char* kKindCaptions[] = {"所属別競技結果", "所属別エントリー",
                                                "エントリー確認表"};
inline constexpr const char* kDocxFilter = "Wordファイル(*.docx)|*.docx|すべてのファイル(*.*)|*.*";
inline constexpr const char* kDocFilter = "Wordファイル(*.doc)|*.doc|すべてのファイル(*.*)|*.*";

enum class Button { kSave, kPrint, kPreview };
enum class Writer { kFrm9470, kFrm6110, kFrm9330 };

// What the operator set in the dialog.
struct Choice {
  int kind = ryvale::output::kTeamResults;
  bool old_form = false;  // "旧形式(.doc)"
  bool no_dns = false;    // "棄権･欠場は出力しない"
  int copies = 1;
};

struct Route {
  Writer writer = Writer::kFrm9470;
  ryvale::output::AffiliationParams params;
};

// The writer and its parameters for a button: the .docx writer of the three lists, or with the
// older form the .doc writer of the results and entries lists, or the .doc entry check list
// (which prints one copy). fileName is the file chosen for save. The choice of affiliations is
// SelectedTeams and the printer PrinterName, as they are now.
Route RouteFor(const Choice& choice, Button button, const std::string& fileName);

// Why the results list the route asks for would hold nothing: no result of the chosen
// affiliations (with "棄権･欠場は出力しない", none but withdrawn and absent ones), as the route's
// writer selects them. Told as the print dialog tells it, or, for a file to save, as a file not
// written. nullopt when there is something, and for the other lists.
std::optional<std::string> NothingToList(ryvale::Database& db, const Route& route);

// The save dialog's filter.
const char* SaveFilter(bool oldForm);

ryvale::output::WriterOutcome Run(ryvale::output::AffiliationWriters& writers, const Route& route);

// Form_Load: SelectedTeams becomes the saved choice (in the order of its rows) followed by "",
// or {""} (every affiliation) when none is saved.
void Form_Load(ryvale::Database& db);

}  // namespace Frm3090

namespace Frm3091 {

inline constexpr const char* kSavedKey = "所属別選択";
inline constexpr const char* kSavedMessage = "現在の選択を保存しました。";

// Every affiliation of the competition once: [所属] of the entries of rounds 0 to 2 and of the
// field rows, [集計所属名] of the relay teams; empty names left out; in the competition's text
// order.
std::vector<std::string> Affiliations(ryvale::Database& db);

// The rows of the list whose names stand in teams (SelectedTeams).
std::vector<bool> CheckedRows(const std::vector<std::string>& list,
                              const std::vector<std::string>& teams);

// OK: the ticked names in list order followed by ""; {""} when none is ticked.
std::vector<std::string> Result(const std::vector<std::string>& list,
                                const std::vector<bool>& checked);

// cmdSave_Click: the saved choice becomes the ticked rows, in one transaction (a failure keeps
// the old choice whole), and the operator is told. True when stored.
bool cmdSave_Click(ryvale::Database& db, const std::vector<std::string>& list,
                   const std::vector<bool>& checked);

}  // namespace Frm3091
