#include "output/docx_job.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/prompter.h"
#include "office/docx_package.h"
#include "office/office_service.h"
#include "office/target_format.h"

namespace fs = std::filesystem;

namespace ryvale::output {

namespace {
constexpr const char* kStoppedMessage = "処理を中止しました";
}  // namespace

DocxRunOutcome RunDocxJob(const DocxJob& job, ProgressPanel& own, const DocxBody& body) {
  return RunDocxJob(job, own, [&](std::string& out, Mod6001::PartDeflater&) { return body(out); });
}

DocxRunOutcome RunDocxJob(const DocxJob& job, ProgressPanel& own, const DocxStreamedBody& body) {
  DocxRunOutcome outcome;
  TraceScope trace(job.trace_name);
  auto sync = [&] { SyncOwnerProgress(own, job.owner); };
  own.SetMsg("データ出力中...");
  own.SetFileName("");
  own.Refresh();
  sync();
  fs::path W;
  auto removeWork = [&] {
    if (W.empty()) return;
    std::error_code ec;
    fs::remove_all(W, ec);
  };
  // A run that ends without its package ends with what went wrong, never "処理が終了しました".
  auto endWith = [&](const std::string& message) {
    own.SetMsg(message.substr(0, message.find('\n')));
    own.Refresh();
    sync();
  };
  // Asked before anything is built: the operator may still choose another name.
  if (!job.file_name.empty() &&
      !office::MayReplaceWith(job.file_name, office::FileFormat::kWordPackage)) {
    endWith(kStoppedMessage);
    outcome.stopped = true;
    return outcome;
  }
  try {
    Step([&] { W = Mod6001::NewTempFolder(); });
    if (W.empty()) return outcome;
    std::string document;
    document.reserve(std::size_t{1} << 24);  // untouched capacity costs nothing; regrowth copies do
    Mod6001::PartDeflater deflater;
    if (!body(document, deflater)) {
      // An abandoned body is never packed: a half document would look like a whole one.
      removeWork();
      return outcome;
    }
    // The parts go straight from memory into the archive; the work folder holds the archive
    // and the work copy.
    const bool toTarget = !job.file_name.empty();
    const fs::path zip = W / (toTarget ? "docx.zip" : "pro.docx");
    bool packed = Step([&] {
      // A body that handed nothing on is deflated here, as a whole.
      std::vector<Mod6001::ZipEntry> entries = Mod6001::PackageEntries({}, job.page_numbers);
      if (deflater.Started()) {
        entries.erase(entries.begin());
        Mod6001::ZipEntries(zip, deflater.Finish("word/document.xml", document), entries);
        return;
      }
      entries.front().second.swap(document);
      try {
        Mod6001::ZipEntries(zip, entries);
      } catch (...) {
        // Handed back, so that a retried step packs the document and not an empty one.
        document.swap(entries.front().second);
        throw;
      }
    });
    if (!packed) {
      removeWork();
      return outcome;
    }
    const fs::path target = toTarget ? fs::path(job.file_name) : zip;
    if (toTarget) {
      std::string bytes;
      if (!Step([&] { bytes = Mod6001::ReadFileBytes(zip); })) {
        removeWork();
        return outcome;
      }
      // Written beside the target and renamed over it: a reader, a crash or a full disk never
      // leaves half a document under the name, and the file that was there stays until then.
      for (;;) {
        const int err = ReplaceFileWhole(target, bytes);
        if (err == 0) break;
        const std::string message = Mod0070::TargetFailureText(target, err);
        if (MsgBox(message, MsgButtons::kRetryCancel, MsgIcon::kCritical) != MsgAnswer::kRetry) {
          outcome.message = message;
          removeWork();
          endWith(message);
          return outcome;
        }
      }
    }
    outcome.written = true;
    if (toTarget) outcome.file = target;

    // A long document's conversion goes in stages: the bar starts again and follows them.
    const StageHook stages = [&](int done, int total) {
      own.SetMax(std::max(total, 1));
      own.SetProgressValue(done);
      own.Refresh();
      sync();
    };
    office::ActionResult act;
    switch (job.after_action) {
      case office::kOpen:
        if (toTarget) act = office::Open(target, job.waiting);
        break;
      case office::kPrint:
        if (!toTarget) act = office::Print(target, job.printer, job.copies, job.waiting, stages);
        break;
      case office::kPreview:
        if (!toTarget) act = office::Preview(target, job.waiting, stages);
        break;
      default:
        break;
    }
    outcome.after_action_ok = act.ok;
    outcome.message = act.message;
    removeWork();
    // A failed print ends with what failed (its first line; the caller shows the whole of it).
    if (act.ok) {
      own.SetMsg("処理が終了しました");
      own.Refresh();
      sync();
    } else {
      endWith(act.message);
    }
  } catch (const LeaveProcedure&) {
    removeWork();
  }
  return outcome;
}

}  // namespace ryvale::output
