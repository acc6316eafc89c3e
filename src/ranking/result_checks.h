#pragma once
// Result data checks (module Mod4060): numbered error and warning messages about the stored data
// of a competition, collected in CheckMessages, and the four runs that combine them and ask the
// operator through the warning box Frm4060 or show the data-check box Frm4070.
//
// Message blocks: a header line "●nnn text" (error) or "△nnn text" (warning), then location lines
// that begin with one blank; every line ends with CR LF. A check only appends to CheckMessages
// and returns true when it found nothing.
//
// Filters are lists of IDs; an empty list means no restriction. Every check is traced: on an
// error the central handler decides, and "leave" makes the check return false (the lines it
// appended so far stay).

#include <cstdint>
#include <string>
#include <vector>

#include "core/database.h"

namespace ryvale {

// The messages of the current check run. Every run empties it first; checks only append.
extern std::string CheckMessages;
// The last answer of the warning box: 0 continue ("無視して続行(&I)"), 1 abort ("処理を中止(&C)").
// Kept until the next answer; the runs never reset it.
extern int16_t WarningAnswer;

// Frm4070's pmlngType.
namespace data_check_type {
inline constexpr int32_t kStop = 0;  // "入力データに不備があるため、中止します"
inline constexpr int32_t kWarning = 1;  // "警告があります"
inline constexpr int32_t kOk = 2;       // "チェックOK"
inline constexpr int32_t kCorrect = 3;  // "入力データに不備がありました。修正してください。"
}  // namespace data_check_type

// The two boxes as the headless code sees them. The GUI installs one that shows Frm4060 and
// Frm4070; tests install one that answers from a script.
class CheckDialogs {
 public:
  virtual ~CheckDialogs() = default;
  // Frm4060 over the messages; returns the answer (0 continue, 1 abort).
  virtual int16_t Warning(const std::string& messages) = 0;
  // Frm4070 with its text and pmlngType; returns when the operator closed it.
  virtual void DataCheck(const std::string& message, int32_t type) = 0;
};

// The installed boxes; without any, the messages go to standard error and the warning box is
// answered with "abort".
CheckDialogs& CurrentCheckDialogs();
// Installs b (not owned; nullptr restores the default). Returns the previous one.
CheckDialogs* SetCheckDialogs(CheckDialogs* b);

// Frm4060 over CheckMessages; its answer goes to WarningAnswer.
void ShowWarningBox();
// Frm4070 with a message list of the caller (the importers use it with types 0 and 1).
void ShowDataCheckBox(const std::string& message, int32_t type);

}  // namespace ryvale

namespace Mod4060 {

// Event IDs, round numbers or heat numbers; empty: all.
using IdList = std::vector<int32_t>;

// Competition properties the federation data needs: ●001-●008.
bool ChkMstProperty(ryvale::Database& db);
// A meet code whose year looks one behind the meet (January to March): △504.
bool ChkMstProperty_wng(ryvale::Database& db);

// Track results, per heat.
bool RankCheck_Track(ryvale::Database& db, const IdList& events, const IdList& rounds,
                     const IdList& heats);  // ●019
bool IllegalRankCheck_Track(ryvale::Database& db, const IdList& events, const IdList& rounds,
                            const IdList& heats);  // ●021, ●024
bool WindCheck_Track(ryvale::Database& db, const IdList& events, const IdList& rounds,
                     const IdList& heats);  // ●015
bool RCallCheck_Track(ryvale::Database& db, const IdList& events, const IdList& rounds,
                      const IdList& heats);  // ●017, ●018

// Who a track result belongs to.
bool OrderCheck(ryvale::Database& db, const IdList& events, const IdList& rounds,
                const IdList& heats);  // ●011, ●013, ●012
bool NameCheck(ryvale::Database& db, const IdList& events, const IdList& rounds,
               const IdList& heats);  // ●010

// Field results.
bool RankCheck_Field(ryvale::Database& db, const IdList& events);          // ●020
bool IllegalRankCheck_Field(ryvale::Database& db, const IdList& events);   // ●022
bool WindCheck_Field(ryvale::Database& db, const IdList& events);          // ●016
bool OfficialMarkCheck_Field(ryvale::Database& db, const IdList& events);  // ●023
bool NameCheck_Field(ryvale::Database& db, const IdList& events);          // ●010

// Event settings and completeness.
bool DateCheck(ryvale::Database& db, const IdList& events);    // ●009
bool NoRec_Check(ryvale::Database& db, const IdList& events);  // ●014
bool Kikaku_Check(ryvale::Database& db);                       // △501, △502
bool NoTime_Check(ryvale::Database& db);                       // △503

// The runs. The first three return true when nothing was found or the operator chose to
// continue in Frm4060, false when the operator aborted (or the run failed).
// Before documents, heat building, the scoreboard and the race-completion batch.
bool RankCheck(ryvale::Database& db, const IdList& events, const IdList& rounds,
               const IdList& heats);
// Before heats are marked recorded ("記録済").
bool RankCheck2(ryvale::Database& db, const IdList& events, const IdList& rounds,
                const IdList& heats);
// Before the federation record-application files are written.
bool RankCheckShinsei(ryvale::Database& db, const IdList& events);
// The data check of the whole competition; ends when Frm4070 is closed.
void AllDataChk(ryvale::Database& db);

}  // namespace Mod4060
