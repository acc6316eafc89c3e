#pragma once
// The jobs of the two text writers that take their texts from the output dialog frame's rows
// (the newspaper results text Frm9020 and the CSV export Frm9170).

#include <filesystem>
#include <string>

#include "core/database.h"
#include "core/progress.h"
#include "output/output_dialog_frame.h"
#include "output/results_csv.h"

namespace ryvale::output {

// What a job did: written (the completion text and the open button follow), nothing to write
// (the dialog says kNoData), or not written (the operator was told why).
enum class TextJobResult { kWritten, kNoData, kNotWritten };

// Frm9020's job: Frm9020.OutputBest3.
TextJobResult RunFrm9020Job(Database& db, ProgressPanel* progress,
                            const std::filesystem::path& file);

// Frm9170's job by its kind ("0" results, "1" start lists; any other runs nothing and reports
// kNotWritten): OutputResultMain(file, 0, -1, options) or OutputEntryMain(file, 0, kikaku).
TextJobResult RunFrm9170Job(Database& db, ProgressPanel* progress,
                            const std::filesystem::path& file, const std::string& kind,
                            const Frm9170::ResultOptions& options);

}  // namespace ryvale::output
