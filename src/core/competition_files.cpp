#include "core/competition_files.h"

#include <array>
#include <fstream>

namespace ryvale {
namespace fs = std::filesystem;

std::string CaptionFor(std::string_view competition_name) {
  // A file of another office may hold a name of any length; a window system takes a caption of a
  // few hundred bytes, and a name far past that ends the program.
  constexpr size_t kShownCharacters = 100;
  size_t end = 0;
  for (size_t chars = 0; end < competition_name.size() && chars < kShownCharacters; ++chars) {
    ++end;
    while (end < competition_name.size() &&
           (static_cast<unsigned char>(competition_name[end]) & 0xC0) == 0x80) {
      ++end;
    }
  }
  std::string caption(competition_name.substr(0, end));
  if (end < competition_name.size()) caption += "…";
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
