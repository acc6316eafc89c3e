#include "app/temp_cleanup.h"

#include <vector>

#include "core/file_utils.h"

namespace ryvale::app {
namespace fs = std::filesystem;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Removes a folder with everything in it. Folders without write permission are opened up first:
// their entries cannot be unlinked otherwise. Links are removed as links.
void RemoveTree(const fs::path& folder) {
  std::error_code ec;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
  std::vector<fs::path> children;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    children.push_back(it->path());
  }
  for (const fs::path& child : children) {
    std::error_code child_ec;
    if (fs::symlink_status(child, child_ec).type() == fs::file_type::directory) {
      RemoveTree(child);
    } else {
      fs::remove(child, child_ec);
    }
  }
  fs::remove(folder, ec);
}

}  // namespace

bool IsTempName(std::string_view name) {
  if (name.size() < 8 || name.substr(0, 4) != "TEMP") return false;
  for (size_t i = 4; i < 8; ++i) {
    if (!IsDigit(name[i])) return false;
  }
  return name.size() == 8 || name[8] == '.';
}

void DeleteTempFiles(const fs::path& folder) {
  try {
    std::error_code ec;
    std::vector<fs::path> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (IsTempName(it->path().filename().string())) names.push_back(it->path());
    }
    // Another copy of the program working in the same folder holds its own.
    for (const fs::path& p : names) {
      RemoveUnheldTemp(p, [](const fs::path& held) {
        std::error_code e;
        if (fs::symlink_status(held, e).type() == fs::file_type::directory) {
          RemoveTree(held);
        } else {
          fs::remove(held, e);
        }
      });
    }
  } catch (...) {
    // The clean-up never stops the start of the program.
  }
}

}  // namespace ryvale::app
