#pragma once
// Certificates (記録証・賞状): the filler of the certificate table (module Mod6090) and the job of
// the certificate window Frm6090, which fills the table for an event, merges its rows into the
// certificate template and prints or previews the result as one document.
//
// The certificate table [一時_記録証] lives in a scratch SQLite database of the work folder
// (TEMPnnnn.db), made for one job and deleted after it; its columns are the marker names of the
// templates (CertificateColumns).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/office_probes.h"
#include "core/progress.h"
#include "office/certificate_template.h"

namespace Mod6090 {

// The certificate table in the scratch database at path, made when missing.
void CreateTable(ryvale::Database& scratch);

// Deletes every row of the certificate table of the scratch database at path.
void TableClear(const std::filesystem::path& scratch);

// Writes the certificate rows of the results of an event into the scratch database: round -1
// every round with slots (a field event: its round 2), heats "" every heat (else a comma list),
// lane 0 every lane (a field event: the trial order), each row with copies as [記録証枚数].
// Every round is first brought up to date from the competitor master and ranked, unless rank
// is false. A track row gives a certificate only with a time, a field row only with a mark, and
// neither when it has a status (a disqualified row keeps its time).
// Answers the number of rows written.
int32_t OutputKirokusho(ryvale::ProgressPanel* progress, ryvale::Database& db,
                        const std::filesystem::path& scratch, int32_t eventId, int32_t round,
                        const std::string& heats, int32_t lane, int32_t copies, bool rank = true);

// The rows of the scratch database in the order they were written.
std::vector<ryvale::office::CertificateRow> ReadRows(const std::filesystem::path& scratch);

}  // namespace Mod6090

namespace Frm6090 {

inline constexpr const char* kNothingToPrint = "印刷できるものがありませんでした";

// The certificate window's parameters; a caller fills a fresh set for every run.
struct Params {
  std::string pmstrKirokushoFile;  // the template; "" = the first of the settings
  int32_t pmlngSelID = 0;          // event
  int32_t pmlngSelRound = -1;      // round, -1 every round
  int32_t pmlngSelLane = 0;        // lane (field: trial order), 0 every lane
  bool pmbolPreview = false;
  std::string pmstrFilter;      // heats, "" every heat
  std::string pmintBusu = "1";  // copies, as text
  ryvale::ProgressPanel* pmOwnerProgress = nullptr;
  std::string printer;       // PrinterName at the time of the run
  ryvale::WaitHook waiting;  // called while LibreOffice or lp runs
};

struct Outcome {
  int32_t rows = 0;      // certificates filled
  bool printed = false;  // printed or shown
};

// The copies a text asks for: its leading whole number, at least 1 and at most 99.
int CopiesOf(const std::string& text);

// The whole job: the template is checked, the table filled, the rows merged and printed on the
// printer (or previewed) as one document. Every failure is told to the operator (a template that
// cannot be used, nothing to print, a failed print), and no scratch file stays behind.
Outcome Run(ryvale::Database& db, const Params& p);

}  // namespace Frm6090
