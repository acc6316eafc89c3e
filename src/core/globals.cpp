#include "core/globals.h"

namespace ryvale {

Database CompetitionDb;
std::filesystem::path CompetitionDbPath;
std::filesystem::path WorkFolder;
std::filesystem::path DefaultFolder;
std::string SchemaVersion;

}  // namespace ryvale
