#include "output/text_dialog_rows.h"

#include "output/newspaper_text.h"
#include "output/start_list_csv.h"

namespace ryvale::output {

JobResult RunFrm9020Job(Database& db, ProgressPanel* progress, const std::filesystem::path& file) {
  switch (Frm9020::Writer(db, progress).OutputBest3(file)) {
    case Frm9020::Outcome::kWritten:
      return JobResult::kWritten;
    case Frm9020::Outcome::kNoData:
      return JobResult::kNoData;
    case Frm9020::Outcome::kNotWritten:
      break;
  }
  return JobResult::kNotWritten;
}

JobResult RunFrm9170Job(Database& db, ProgressPanel* progress, const std::filesystem::path& file,
                        const std::string& kind, const Frm9170::ResultOptions& options) {
  bool written = false;
  if (kind == "0") {
    written = Frm9170::ResultWriter(db, progress).OutputResultMain(file, 0, -1, options);
  } else if (kind == "1") {
    written = Frm9170::EntryWriter(db, progress).OutputEntryMain(file, 0, options.kikaku);
  }
  return written ? JobResult::kWritten : JobResult::kNotWritten;
}

}  // namespace ryvale::output
