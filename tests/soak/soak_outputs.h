#pragma once
// The meet's outputs as the soak writes them, by name.

#include <filesystem>
#include <string>
#include <vector>

#include "core/database.h"

namespace ryvale::soak {

// Every output the soak writes: the results and start-list CSV, the record page and newspaper
// texts, the web pages, the programme, results and start-list documents, the certificates, the
// road-relay file, the Excel result lists, the federation files, the MARK5 and NANS files, the
// field-input workbooks and the scoreboard files.
const std::vector<std::string>& OutputNames();

// Writes the output `name` of the whole meet into `folder` (its options chosen by `variant`).
// "" when it was written as it should be, else what went wrong.
std::string WriteOutput(Database& db, const std::string& name, const std::filesystem::path& folder,
                        int variant);

}  // namespace ryvale::soak
