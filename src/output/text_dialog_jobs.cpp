#include "output/text_dialog_jobs.h"

#include "output/newspaper_text.h"
#include "output/start_list_csv.h"

namespace ryvale::output {

TextJobResult RunFrm9020Job(Database& db, ProgressPanel* progress,
                            const std::filesystem::path& file) {
  switch (Frm9020::Writer(db, progress).OutputBest3(file)) {
    case Frm9020::Outcome::kWritten:
      return TextJobResult::kWritten;
    case Frm9020::Outcome::kNoData:
      return TextJobResult::kNoData;
    case Frm9020::Outcome::kNotWritten:
      break;
  }
  return TextJobResult::kNotWritten;
}

TextJobResult RunFrm9170Job(Database& db, ProgressPanel* progress,
                            const std::filesystem::path& file, const std::string& kind,
                            const Frm9170::ResultOptions& options) {
  bool written = false;
  if (kind == "0") {
    written = Frm9170::ResultWriter(db, progress).OutputResultMain(file, 0, -1, options);
  } else if (kind == "1") {
    written = Frm9170::EntryWriter(db, progress).OutputEntryMain(file, 0, options.kikaku);
  }
  return written ? TextJobResult::kWritten : TextJobResult::kNotWritten;
}

}  // namespace ryvale::output
