// Writes the template competition (Shell.qrl) at the path given: built aside under a private
// name, then renamed over the old template in one step, so the program never copies half a file.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "core/schema.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_template OUTPUT\n");
    return 2;
  }
  const fs::path target = fs::absolute(argv[1]);
  const fs::path temp =
      target.parent_path() / (target.filename().string() + ".new" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove(temp, ec);
  try {
    ryvale::schema::CreateTemplateFile(temp);
    fs::rename(temp, target);
  } catch (const std::exception& e) {
    fs::remove(temp, ec);
    std::fprintf(stderr, "make_template: %s\n", e.what());
    return 1;
  }
  return 0;
}
