// Replays a libFuzzer harness of fuzz/ over the inputs of its corpus, without a fuzzing engine:
// the ordinary build compiles every harness into this one program (each under a name of its
// own, see replay_harnesses.cpp.in) and `make test` runs it once per harness, so a change that
// breaks a harness's property fails the tests as it fails `make fuzz`. A broken property aborts,
// after the input's file is named.
//
//   ryvale_fuzz_replay HARNESS FILE_OR_FOLDER...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "replay_harnesses.h"

namespace {

namespace fs = std::filesystem;

// The files a command-line argument names: itself, or those of the folder, in name order.
std::vector<fs::path> InputsOf(const fs::path& arg) {
  if (!fs::is_directory(arg)) return {arg};
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(arg)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s HARNESS FILE_OR_FOLDER...\n", argv[0]);
    return 2;
  }
  const std::string_view name = argv[1];
  const ryvale::fuzz::ReplayedHarness* harness = nullptr;
  for (const ryvale::fuzz::ReplayedHarness& h : ryvale::fuzz::ReplayedHarnesses()) {
    if (h.name == name) harness = &h;
  }
  if (!harness) {
    std::fprintf(stderr, "no harness named %s\n", argv[1]);
    return 2;
  }
  if (harness->initialize) harness->initialize(&argc, &argv);
  int replayed = 0;
  for (int i = 2; i < argc; ++i) {
    const fs::path arg = argv[i];
    if (!fs::exists(arg)) {
      std::fprintf(stderr, "%s does not exist\n", argv[i]);
      return 2;
    }
    for (const fs::path& file : InputsOf(arg)) {
      std::ifstream in(file, std::ios::binary);
      const std::string bytes(std::istreambuf_iterator<char>(in), {});
      // Named first: a broken property ends the program inside the harness.
      std::fprintf(stderr, "%s: %s\n", argv[1], file.string().c_str());
      std::fflush(stderr);
      harness->test_one_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      ++replayed;
    }
  }
  if (replayed == 0) {
    std::fprintf(stderr, "%s: no input to replay\n", argv[1]);
    return 1;
  }
  std::printf("%s: %d inputs replayed, every property held\n", argv[1], replayed);
  return 0;
}
