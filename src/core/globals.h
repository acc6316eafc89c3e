#pragma once
// State the whole program shares: the open competition, the work folder and the schema date.

#include <filesystem>
#include <string>

#include "core/database.h"

namespace ryvale {

// The one shared connection to the open competition (closed when none is open).
extern Database CompetitionDb;
// Its file.
extern std::filesystem::path CompetitionDbPath;
// Folder of the settings file, the logs and the temporary files.
extern std::filesystem::path WorkFolder;
// Start folder of file dialogs.
extern std::filesystem::path DefaultFolder;
// The schema date read from [更新日] at open ("2006/01/26" .. "2010/01/01"), compared as text.
extern std::string SchemaVersion;

}  // namespace ryvale
