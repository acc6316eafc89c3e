#include "core/competition_files.h"

#include <array>
#include <fstream>

namespace ryvale {
namespace fs = std::filesystem;

std::string CaptionFor(std::string_view competition_name) {
  std::string caption(competition_name);
  if (!caption.empty()) caption += " - ";
  return caption + kProductName;
}

FileKind ProbeFileKind(const fs::path& path) {
  std::array<char, 20> head{};
  std::ifstream in(path, std::ios::binary);
  in.read(head.data(), head.size());
  std::string_view h(head.data(), static_cast<size_t>(in.gcount()));
  if (h.size() >= 16 && h.substr(0, 16) == std::string_view("SQLite format 3\0", 16)) {
    return FileKind::kSqlite;
  }
  if (h.size() >= 19 &&
      (h.substr(4, 15) == "Standard Jet DB" || h.substr(4, 15) == "Standard ACE DB")) {
    return FileKind::kJetCompetition;
  }
  return FileKind::kOther;
}

}  // namespace ryvale
