#pragma once
// Shared by the import harnesses: the check that turns a broken property into a crash that
// libFuzzer reports with its input, a silent operator who leaves at every error box, and the
// rows of a staging table as text.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "fuzz_support.h"

namespace ryvale::fuzz_import {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "property broken at %s:%d: %s\n", file, line, what);
  std::abort();
}

#define IMPORT_FUZZ_CHECK(cond, what)                                     \
  do {                                                                    \
    if (!(cond)) ::ryvale::fuzz_import::Fail((what), __FILE__, __LINE__); \
  } while (0)

using ::ryvale::fuzz::LeavingOperator;

// Once per process: the operator above, and a private work folder for the error log.
inline void SetUpOnce() {
  static bool done = [] {
    static LeavingOperator op;
    SetPrompter(&op);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ryvale-import-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    WorkFolder = pattern;
    static const std::string folder = pattern;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return true;
  }();
  (void)done;
}

// Every row of the query, columns joined by a separator that no staged text holds.
inline std::vector<std::string> Rows(Database& db, const std::string& sql) {
  std::vector<std::string> out;
  Statement st = db.Prepare(sql);
  while (st.Step()) {
    std::string r;
    for (int i = 0; i < st.ColumnCount(); ++i) r += (st.IsNull(i) ? "<null>" : st.Text(i)) + "\x1f";
    out.push_back(r);
  }
  return out;
}

// The lines joined with the line end, each line ended by it.
inline std::string Joined(const std::vector<std::string>& lines, const char* eol) {
  std::string out;
  for (const std::string& l : lines) out += l + eol;
  return out;
}

}  // namespace ryvale::fuzz_import
