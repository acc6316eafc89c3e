// The settings file: whatever bytes it holds, a value saved to it reads back as the profile
// format reads it, no other key changes, and a refused save leaves the file as it was.

#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <optional>
#include <utility>

#include "core/cp932.h"
#include "core/error.h"
#include "core/ini_file.h"
#include "fuzz_support.h"

namespace ryvale::fuzz {
namespace {

bool IsLead(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string FoldAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// The value a read gives back for the stored bytes: blanks and one pair of quotes dropped, cut
// to the longest read without splitting a double-byte character.
std::string ExpectedRead(std::string_view stored) {
  std::string_view v = Trim(stored);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  size_t end = 0;
  while (end < v.size()) {
    size_t width = (IsLead(v[end]) && end + 1 < v.size()) ? 2 : 1;
    if (end + width > kIniValueMaxBytes) break;
    end += width;
  }
  return cp932::Decode(v.substr(0, end));
}

// Section and key names that lines of the file spell, decoded; a rough reading is enough, as
// each is only asked for before and after the save.
std::vector<std::pair<std::string, std::string>> NamesIn(std::string_view bytes) {
  std::vector<std::pair<std::string, std::string>> names;
  std::string section;
  size_t start = 0;
  while (start <= bytes.size() && names.size() < 64) {
    size_t lf = bytes.find('\n', start);
    std::string_view line = Trim(
        bytes.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
    try {
      if (!line.empty() && line.front() == '[') {
        size_t close = line.find(']');
        section = cp932::Decode(Trim(
            line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      } else if (size_t eq = line.find('='); eq != std::string_view::npos) {
        names.emplace_back(section, cp932::Decode(Trim(line.substr(0, eq))));
      }
    } catch (const EncodingError&) {
    }
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return names;
}

std::string ReadOrError(const clsIniIO& ini, const std::string& section, const std::string& key) {
  try {
    return ini.GetIni(section, key, "\x01(default)");
  } catch (const EncodingError&) {
    return "\x02(not CP932)";
  }
}

}  // namespace
}  // namespace ryvale::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  using namespace ryvale::fuzz;
  FuzzedDataProvider in(data, size);
  const std::string section = in.ConsumeRandomLengthString(40);
  const std::string key = in.ConsumeRandomLengthString(40);
  const std::string value = in.ConsumeRandomLengthString(1200);
  const std::string file_bytes = in.ConsumeRemainingBytesAsString();

  const std::filesystem::path folder = TempFolder();
  EmptyFolder(folder);
  const std::filesystem::path file = folder / "QUARLE.ini";
  WriteFile(file, file_bytes);
  clsIniIO ini(file);

  const auto names = NamesIn(file_bytes);
  std::vector<std::string> before;
  for (const auto& [s, k] : names) before.push_back(ReadOrError(ini, s, k));

  const bool saved = ini.SaveIni(section, key, value);
  const std::string after_bytes = ReadFile(file);
  const auto files = Snapshot(folder);
  FUZZ_CHECK(files.size() == 1 && files[0].first == "QUARLE.ini",
             "a save left another file beside the settings file");
  if (!saved) {
    FUZZ_CHECK(after_bytes == file_bytes, "a refused save changed the file");
    return 0;
  }
  // A value that cannot be stored as it is must have been refused.
  FUZZ_CHECK(IsValidUtf8(section) && IsValidUtf8(key) && IsValidUtf8(value),
             "malformed UTF-8 was saved");
  FUZZ_CHECK(value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
             "a value holding a line break was saved");
  const std::optional<std::string> stored = cp932::TryEncode(value);
  FUZZ_CHECK(stored.has_value(), "a value CP932 cannot hold was saved");
  FUZZ_CHECK(ReadOrError(ini, section, key) == ExpectedRead(*stored),
             "the saved value does not read back");

  const std::string fs = FoldAscii(section), fk = FoldAscii(key);
  for (size_t i = 0; i < names.size(); ++i) {
    const auto& [s, k] = names[i];
    if (FoldAscii(s) == fs && FoldAscii(k) == fk) continue;
    FUZZ_CHECK(ReadOrError(ini, s, k) == before[i], "a save changed another key");
  }
  return 0;
}
