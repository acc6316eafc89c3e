#pragma once
// The writers the output dialogs run, behind one small interface per family, so that a dialog
// decides which writer gets which parameters and the program binds each call to the writer's
// window (the tests bind them to recorders). A writer that is not part of the program yet says
// so through its *Built() answer, and the dialogs keep its roads closed.

#include <cstdint>
#include <string>
#include <vector>

#include "core/office_probes.h"
#include "core/progress.h"
#include "output/programme_docx.h"

namespace ryvale::output {

// What a run did: written, the target file read back (empty when none was given or written),
// and an after-action failure for the operator.
using WriterOutcome = ::Frm9460::RunOutcome;

// The programme and results writers: the .docx writer and its twin of the older .doc form, which
// take the same parameters.
class ProgrammeWriters {
 public:
  virtual ~ProgrammeWriters() = default;
  virtual WriterOutcome Frm9460(const ::Frm9460::Params& p) = 0;
  virtual WriterOutcome Frm6100(const ::Frm9460::Params& p) = 0;
  virtual bool Frm6100Built() const = 0;
};

// TeamKbn: the kind of a list by affiliation.
enum TeamKbn { kTeamResults = 0, kTeamEntries = 1, kTeamCheckList = 2 };

// The parameters of the writers of the lists by affiliation (the .docx writer of the three lists,
// the .doc writer of the results and entries lists and the .doc writer of the entry check list).
struct AffiliationParams {
  int pmintKbn = kTeamResults;  // TeamKbn
  std::string pmstrFileName;    // target file; "" for print and preview
  int pmintAfterAction = 0;     // AfterAction: 0 save, 1 open, 2 print, 3 preview
  int pmintBusu = 1;
  std::vector<std::string> pmstrSelTeam;  // SelectedTeams: the names, then ""; {""} = all
  int pmbytNoDNS = 0;                     // 1: leave out withdrawn and absent (results only)
  ryvale::ProgressPanel* pmOwnerProgress = nullptr;
  std::string printer;       // PrinterName at the time of the run
  ryvale::WaitHook waiting;  // called while LibreOffice or lp runs
};

class AffiliationWriters {
 public:
  virtual ~AffiliationWriters() = default;
  virtual WriterOutcome Frm9470(const AffiliationParams& p) = 0;
  virtual WriterOutcome Frm6110(const AffiliationParams& p) = 0;
  virtual WriterOutcome Frm9330(const AffiliationParams& p) = 0;
  // The writers of the older .doc form are part of the program.
  virtual bool OldFormBuilt() const = 0;
};

// HtmlKbn: the kind of a web page.
enum HtmlKbn {
  kHtmlResult = 0,
  kHtmlStartList = 1,
  kHtmlTimeTable = 2,
  kHtmlTimeTableStartList = 3,
  kHtmlTimeTableResult = 4,
};

// The parameters of the web page writer.
struct HtmlParams {
  int pmintKbn = kHtmlResult;
  std::string pmstrFileName;
  int32_t pmlngEventID = 0;  // 0: the events of SelectedEvents
  int32_t pmlngRound = -1;   // -1: every round
  bool pmblnIndex = false;   // links to every event at the top (kinds 0 and 1)
  int pmbytDistOpen = 0;     // 1: open competitors get no place
  ryvale::ProgressPanel* pmOwnerProgress = nullptr;
};

class HtmlWriters {
 public:
  virtual ~HtmlWriters() = default;
  virtual WriterOutcome Frm6120(const HtmlParams& p) = 0;
};

}  // namespace ryvale::output
