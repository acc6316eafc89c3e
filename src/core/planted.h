#pragma once
// Faults mended once, put back in a build configured for it (-DRYVALE_PLANTED=ON, its own build
// folder) so that the window soak can be shown to find them again: RYVALE_PLANTED in the
// environment names the faults put back (view-after-notice, menu-keeps-editor,
// forgotten-places). The program built as it ships compiles none of this: the test is false.

#ifdef RYVALE_PLANTED
#include <cstdlib>
#include <cstring>

namespace ryvale {

inline bool PlantedFault(const char* name) {
  const char* planted = std::getenv("RYVALE_PLANTED");
  return planted && std::strstr(planted, name);
}

}  // namespace ryvale

#define RYVALE_PLANTED_FAULT(name) (::ryvale::PlantedFault(name))
#else
#define RYVALE_PLANTED_FAULT(name) false
#endif
