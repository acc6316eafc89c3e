#pragma once
// Shared by the import harnesses: the check that turns a broken property into a crash that
// libFuzzer reports with its input, a silent operator who leaves at every error box, and the
// rows of a staging table as text.

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/schema.h"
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

// Every text value in every table of the file is UTF-8.
inline bool TextIsUtf8(Database& db) {
  std::vector<std::string> tables;
  Statement names = db.Prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
  while (names.Step()) tables.push_back(names.Text(0));
  for (const std::string& t : tables) {
    Statement rows = db.Prepare("SELECT * FROM \"" + t + "\"");
    while (rows.Step()) {
      for (int i = 0; i < rows.ColumnCount(); ++i) {
        if (sqlite3_column_type(rows.handle(), i) == SQLITE_TEXT &&
            !fuzz::IsValidUtf8(rows.Text(i))) {
          return false;
        }
      }
    }
  }
  return true;
}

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

// The folders of one run under the temporary folder: prog/ holding the template (made once) and
// meets/, emptied.
struct MeetFolders {
  std::filesystem::path program;
  std::filesystem::path meets;
};
inline MeetFolders FreshMeetFolders() {
  const std::filesystem::path root = fuzz::TempFolder();
  MeetFolders f{root / "prog", root / "meets"};
  static const bool made = [&] {
    std::filesystem::create_directories(f.program);
    schema::CreateTemplateFile(f.program / "Shell.qrl");
    return true;
  }();
  (void)made;
  fuzz::EmptyFolder(f.meets);
  std::filesystem::create_directories(f.meets);
  return f;
}

// The input cut into texts: each a length byte, then up to that many bytes; "" once used up.
class Texts {
 public:
  Texts(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size;) {
      const size_t n = data[i++];
      const size_t take = n < size - i ? n : size - i;
      texts_.emplace_back(reinterpret_cast<const char*>(data) + i, take);
      i += take;
    }
  }
  std::string Next() { return next_ < texts_.size() ? texts_[next_++] : std::string(); }

 private:
  std::vector<std::string> texts_;
  size_t next_ = 0;
};

}  // namespace ryvale::fuzz_import
