#pragma once
// The run every .docx writer shares (Frm9460, Frm9470, Frm9480): the work folder, the body the
// writer makes, the fixed parts, the package, the target written whole, the after-action and the
// clean-up. Only the body differs between the writers; each passes its own as a function.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/office_probes.h"
#include "core/progress.h"
#include "office/docx_package.h"

namespace ryvale::output {

// What a run did.
struct DocxRunOutcome {
  bool written = false;        // the package was built and put in its place
  std::filesystem::path file;  // the target file, when one was given and written
  bool after_action_ok = true;
  std::string message;  // what failed (the target or the after-action), for the operator
  bool stopped = false;  // the operator said No to replacing the file: the status line tells it
};

// What the run does with the package.
struct DocxJob {
  std::string trace_name;  // "Frm9470.Timer1_Timer"
  std::string file_name;   // target .docx; "" = a work copy for print or preview
  int after_action = 0;    // AfterAction: 0 save, 1 open, 2 print, 3 preview
  int copies = 1;
  bool page_numbers = false;       // with the footer part
  ProgressPanel* owner = nullptr;  // mirrored after every step; null: none
  std::string printer;             // PrinterName at the time of the run
  WaitHook waiting;  // called again and again while a program of the after-action runs
};

// The job as a writer's parameters ask it (their pmstrFileName, pmintAfterAction, pmintBusu,
// pmOwnerProgress, printer and waiting); no page numbers.
template <typename Params>
DocxJob JobOf(std::string trace_name, const Params& p) {
  DocxJob job;
  job.trace_name = std::move(trace_name);
  job.file_name = p.pmstrFileName;
  job.after_action = p.pmintAfterAction;
  job.copies = p.pmintBusu;
  job.owner = p.pmOwnerProgress;
  job.printer = p.printer;
  job.waiting = p.waiting;
  return job;
}

// The body writes the whole of word/document.xml into out; false when it was abandoned, and a
// half document is then never packed, saved or printed.
using DocxBody = std::function<bool(std::string& out)>;

// A body that offers its document to the deflater as it goes (Offer after a row, Rewind when a
// step starts over), so the package is mostly deflated when the body ends.
using DocxStreamedBody = std::function<bool(std::string& out, Mod6001::PartDeflater& deflater)>;

// The run. A target that cannot be written is told to the operator (retry or cancel); the file
// that was there before stays whole, as the package replaces it in one rename.
DocxRunOutcome RunDocxJob(const DocxJob& job, ProgressPanel& own, const DocxBody& body);
DocxRunOutcome RunDocxJob(const DocxJob& job, ProgressPanel& own, const DocxStreamedBody& body);

}  // namespace ryvale::output
