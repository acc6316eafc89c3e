#pragma once
// Shared by the libFuzzer harnesses: a private temporary folder per process, removed at exit, the
// check that turns a broken property into a crash libFuzzer reports with its input, and a silent
// operator.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/prompter.h"
#include "support/utf8_check.h"
#include "views/round_settle.h"

namespace ryvale::fuzz {

// A harness's meet settles what it writes, as the program's does.
inline const bool kRoundSettleInstalled = (views::InstallRoundSettle(), true);

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "property broken at %s:%d: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(cond, what)                                     \
  do {                                                             \
    if (!(cond)) ::ryvale::fuzz::Fail((what), __FILE__, __LINE__); \
  } while (0)

// Answers every error box with "leave" and every message with its first button, silently.
class LeavingOperator : public Prompter {
 public:
  MsgAnswer Message(const std::string&, MsgButtons b, MsgIcon, const std::string&) override {
    return b == MsgButtons::kYesNo ? MsgAnswer::kNo : MsgAnswer::kOk;
  }
  int ErrorBox(const std::string&) override { return 2; }
};

// A folder of this process under the system's temporary folder. A run that ends normally removes
// it; one that crashes leaves it there, where the system cleans up.
inline const std::filesystem::path& TempFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "ryvale-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(TempFolder(), ec);
    });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

// Empties the folder between inputs, so that no input sees what an earlier one left.
inline void EmptyFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    std::filesystem::remove_all(e.path(), ec);
  }
}

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names and contents of every file in the folder, in name order.
inline std::vector<std::pair<std::string, std::string>> Snapshot(
    const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    files.emplace_back(e.path().filename().string(), ReadFile(e.path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// An input read as a database file and, from the first rollback journal header at a multiple of
// 512 bytes on, the journal a killed writer left beside it (empty when there is none).
struct FileWithJournal {
  std::string_view file;
  std::string_view journal;
};
inline FileWithJournal SplitAtJournal(std::string_view input) {
  static constexpr char kJournalMagic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
  for (size_t at = 512; at + 8 <= input.size(); at += 512) {
    if (input.compare(at, 8, std::string_view(kJournalMagic, 8)) == 0) {
      return {input.substr(0, at), input.substr(at)};
    }
  }
  return {input, {}};
}

// Strict UTF-8 (support/utf8_check.h), apart from the program's decoder.
using ::ryvale::test::IsValidUtf8;

}  // namespace ryvale::fuzz
