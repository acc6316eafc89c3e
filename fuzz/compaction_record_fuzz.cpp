// The record a compaction leaves beside the competition: whatever bytes it holds, the clean-up
// removes only files with a compaction's names that the record proves its own (by identity, or
// an empty copy it was about to make), never the competition, nor anything else in the folder;
// a record it cannot read stays as it is. "@0" to "@5" in the input stand for the identity of the
// files below, so that the removals are reached.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "fuzz_support.h"
#include "maintenance/compaction.h"

namespace {

namespace fs = std::filesystem;

std::string IdentityOf(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return "0 0";
  return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
}

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The names a compaction of meet.qrl gives its files.
bool IsCompactionName(const std::string& name) {
  if (name.starts_with("TEMP") && name.ends_with(".mdb")) {
    return IsDigits(std::string_view(name).substr(4, name.size() - 8));
  }
  return name.starts_with("meet.") && IsDigits(std::string_view(name).substr(5));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  using namespace ryvale::fuzz;
  const fs::path folder = TempFolder() / "meets";
  EmptyFolder(TempFolder());
  fs::create_directories(folder);
  const fs::path meet = folder / "meet.qrl";
  WriteFile(meet, "the competition");
  WriteFile(folder / "TEMP0000.mdb", "a copy");
  WriteFile(folder / "TEMP0001.mdb", "");
  WriteFile(folder / "TEMP0001.mdb-journal", "its journal");
  fs::create_hard_link(meet, folder / "meet.000");
  WriteFile(folder / "meet.001", "the old file");
  WriteFile(folder / "notes.txt", "");
  WriteFile(folder / "other.qrl", "another competition");
  WriteFile(folder / "other.qrl-compaction", "ryvale compaction 1\ntry 1\n");
  fs::create_symlink(meet, folder / "TEMP0002.mdb");
  const fs::path files[] = {meet,
                            folder / "TEMP0000.mdb",
                            folder / "TEMP0001.mdb",
                            folder / "meet.001",
                            folder / "notes.txt",
                            folder / "other.qrl"};

  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (size_t at = bytes.find('@'); at != std::string::npos && at + 1 < bytes.size();
       at = bytes.find('@', at + 1)) {
    const char k = bytes[at + 1];
    if (k < '0' || k > '5') continue;
    const std::string id = IdentityOf(files[k - '0']);
    bytes.replace(at, 2, id);
    at += id.size() - 1;
  }
  const fs::path record_path = maintenance::CompactionRecordPath(meet);
  WriteFile(record_path, bytes);

  const std::optional<maintenance::CompactionRecord> record =
      maintenance::ParseCompactionRecord(bytes);
  std::map<std::string, std::string> identities;
  for (const auto& e : fs::directory_iterator(folder)) {
    identities[e.path().filename().string()] = IdentityOf(e.path());
  }
  const auto before = Snapshot(folder);

  maintenance::RemoveCompactionLeftovers(meet);

  const auto after = Snapshot(folder);
  std::map<std::string, std::string> now(after.begin(), after.end());
  if (!record) {
    FUZZ_CHECK(after == before, "the clean-up acted on a record it could not read");
    return 0;
  }
  for (int n : record->copies) FUZZ_CHECK(n >= 0 && n <= 10000, "a copy number out of range");
  for (int n : record->old_names) FUZZ_CHECK(n >= 0 && n <= 1000, "an old number out of range");
  FUZZ_CHECK(!record->last_try || (*record->last_try >= 0 && *record->last_try <= 10000),
             "a number out of range");
  FUZZ_CHECK(!now.count(record_path.filename().string()), "a record it could act on stays");

  auto recorded = [&](const std::string& id) {
    for (const auto& f : record->files) {
      if (std::to_string(f.device) + " " + std::to_string(f.inode) == id) return true;
    }
    return false;
  };
  for (const auto& [name, content] : before) {
    if (now.count(name)) {
      FUZZ_CHECK(now[name] == content, "a file that stayed was changed");
      continue;
    }
    if (name == record_path.filename().string()) continue;
    FUZZ_CHECK(name != "meet.qrl", "the competition was removed");
    FUZZ_CHECK(IsCompactionName(name) || name.ends_with(".mdb-journal"),
               "a file without a compaction's name was removed");
    if (name.ends_with("-journal")) {
      const std::string copy = name.substr(0, name.size() - 8);
      FUZZ_CHECK(!now.count(copy), "a journal went without its copy");
      continue;
    }
    char tried[24] = "";
    if (record->last_try) std::snprintf(tried, sizeof tried, "TEMP%04d.mdb", *record->last_try);
    const bool empty_try = content.empty() && name == tried;
    FUZZ_CHECK(recorded(identities[name]) || empty_try,
               "a file the record does not prove its own was removed");
  }
  return 0;
}
