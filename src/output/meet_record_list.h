#pragma once
// The list of meet records set at the meet (Frm9480) as a .docx: the title "大会で樹立された記録"
// and one table of twelve columns with one row per result that the meet-record search finds,
// broken into pages by an estimate of the rows' heights. A caller fills a fresh Frm9480::Params
// for every run, makes a Writer on the competition connection and calls Timer1_Timer.

#include <cstdint>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/office_probes.h"
#include "core/progress.h"
#include "output/docx_job.h"
#include "output/meet_record_search.h"

namespace Frm9480 {

using RunOutcome = ryvale::output::DocxRunOutcome;

struct Params {
  std::string pmstrFileName;  // target .docx; "" = a work copy for print or preview
  int pmintAfterAction = 0;   // AfterAction: 0 save, 1 open, 2 print, 3 preview
  int pmintBusu = 1;
  std::vector<int32_t> pmstrFilter;  // the chosen meet-record masters; none: no master
  ryvale::ProgressPanel* pmOwnerProgress = nullptr;
  std::string printer;       // PrinterName at the time of the run
  ryvale::WaitHook waiting;  // called again and again while a program of the after-action runs
};

// The list as a receiver of the search: the title and table on opening, a row per hit (a new
// page with the heading row again when the estimate says the page is full), the table's end on
// closing. Lines end in CR LF.
class ListWriter : public ryvale::output::MeetRecordReceiver {
 public:
  // deflater: given the list as it grows (none: the list is only written).
  explicit ListWriter(std::string& out, Mod6001::PartDeflater* deflater = nullptr)
      : out_(out), start_(out.size()), deflater_(deflater) {}
  void Open() override;
  void Hit(const ryvale::output::MeetRecordHit& hit) override;
  void Close() override;

  // The estimated height used on the current page, in points.
  double msngPageFill = 0;

 private:
  void Line(std::string_view text);
  void TableStart();

  std::string& out_;
  size_t start_;
  Mod6001::PartDeflater* deflater_;
};

class Writer {
 public:
  Writer(ryvale::Database& db, Params params);

  // The run: work folder, body, fixed parts, package, target, after-action, clean-up.
  RunOutcome Timer1_Timer();

  // The body part into out. False when the operator abandoned it (nothing then gets packed).
  bool MakeXML_document(std::string& out);

  ryvale::ProgressPanel& Progress() { return own_progress_; }
  // Leaves the refresh of entries and ranks out (benchmarks, which measure it on its own).
  void SkipRefresh() { refresh_ = false; }

 private:
  ryvale::Database& db_;
  Params p_;
  ryvale::ProgressPanel own_progress_;
  bool refresh_ = true;
  Mod6001::PartDeflater* deflater_ = nullptr;  // during Timer1_Timer
};

}  // namespace Frm9480
