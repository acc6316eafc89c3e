#pragma once
// A mended fault put back on purpose, to show that a soak finds it again: the soak sets
// `planted` from SOAK_PLANT, the window soak from WINDOW_SOAK_PLANT, each in its own process; the
// program never sets it, so nothing it does changes. Each site names the fault it puts back by its
// number.

namespace ryvale::fault_plant {

// 0: none; else the number of the fault put back.
inline int planted = 0;
inline bool Planted(int fault) { return planted == fault; }

}  // namespace ryvale::fault_plant
