// Packs the sample certificate template kept as source (a folder of package parts) into the
// .docx at the path given: written aside under a private name, then renamed over the old one.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "office/docx_package.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_certificate_template SOURCE_FOLDER OUTPUT\n");
    return 2;
  }
  const fs::path source = argv[1];
  const fs::path target = fs::absolute(argv[2]);
  const fs::path temp =
      target.parent_path() / (target.filename().string() + ".new" + std::to_string(getpid()));
  std::error_code ec;
  try {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(source)) {
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), source));
    }
    // The content types first, as packages are usually laid out; then the rest by name.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
      const bool at = a.generic_string() == "[Content_Types].xml";
      const bool bt = b.generic_string() == "[Content_Types].xml";
      if (at != bt) return at;
      return a.generic_string() < b.generic_string();
    });
    std::vector<Mod6001::ZipEntry> entries;
    for (const fs::path& f : files) {
      entries.emplace_back(f.generic_string(), Mod6001::ReadFileBytes(source / f));
    }
    Mod6001::ZipEntries(temp, entries);
    fs::rename(temp, target);
  } catch (const std::exception& e) {
    fs::remove(temp, ec);
    std::fprintf(stderr, "make_certificate_template: %s\n", e.what());
    return 1;
  }
  return 0;
}
