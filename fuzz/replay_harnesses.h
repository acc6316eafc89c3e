#pragma once
// The harnesses of fuzz/ as the replay program (replay_main.cpp) holds them: the build compiles
// each harness with its entry points renamed after it and lists them here
// (replay_harnesses.cpp.in).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ryvale::fuzz {

struct ReplayedHarness {
  std::string_view name;  // the harness's file name without "_fuzz.cpp"
  int (*test_one_input)(const uint8_t* data, size_t size);
  int (*initialize)(int* argc, char*** argv);  // null for a harness without one
};

const std::vector<ReplayedHarness>& ReplayedHarnesses();

}  // namespace ryvale::fuzz
