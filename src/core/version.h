#pragma once
#include <string>

namespace ryvale {
// major.minor.revision of the program, as the status bar and the about box show it.
inline std::string VersionText() {
  return std::to_string(RYVALE_VERSION_MAJOR) + "." + std::to_string(RYVALE_VERSION_MINOR) + "." +
         std::to_string(RYVALE_VERSION_PATCH);
}
}  // namespace ryvale
