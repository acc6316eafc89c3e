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
#include <map>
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

// The result of each track row that holds a lane (its time, status, place and remark) and of each
// field row that holds a mark, place or status, by table and row, with its athlete: the bib, else
// the name, of the individual slot of its lane or of the field row, the team of a relay slot;
// "" for nobody.
struct HeldResult {
  std::string result, athlete;
};
inline std::map<std::string, HeldResult> HeldResults(Database& db) {
  std::map<std::string, HeldResult> out;
  Statement track = db.Prepare(
      "SELECT r.[ID], IFNULL(r.[記録], '-') || '|' || IFNULL(r.[失格棄権], '-') || '|' ||"
      " IFNULL(r.[着順], '-') || '|' || IFNULL(r.[備考], '-'),"
      " IFNULL((SELECT IFNULL('#' || e.[ナンバー], e.[競技者名]) FROM [マスタ_エントリー] AS e"
      "  WHERE IFNULL(m.[種目種類], 0) <> 1 AND e.[種目ID] = r.[種目ID] AND e.[ラウンド] = "
      "r.[ラウンド]"
      "  AND e.[組] = r.[組] AND e.[レーン] = r.[レーン] ORDER BY e.[ID] LIMIT 1),"
      " IFNULL((SELECT e.[チーム名] FROM [マスタ_Rエントリー] AS e WHERE m.[種目種類] = 1"
      "  AND e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組]"
      "  AND e.[レーン] = r.[レーン] ORDER BY e.[ID] LIMIT 1), ''))"
      " FROM [マスタ_トラック記録] AS r JOIN [マスタ_実施競技] AS m ON m.[ID] = r.[種目ID]"
      " WHERE r.[レーン] IS NOT NULL");
  while (track.Step()) out["T" + track.Text(0)] = {track.Text(1), track.Text(2)};
  Statement field = db.Prepare(
      "SELECT [ID], IFNULL([記録], '-') || '|' || IFNULL([失格棄権], '-') || '|' ||"
      " IFNULL([順位], '-') || '|' || IFNULL([備考], '-'),"
      " IFNULL('#' || [ナンバー], IFNULL([競技者名], '')) FROM [マスタ_フィールド]"
      " WHERE [記録] IS NOT NULL OR [順位] IS NOT NULL OR [失格棄権] IS NOT NULL");
  while (field.Step()) out["F" + field.Text(0)] = {field.Text(1), field.Text(2)};
  return out;
}

// A result an import left as it was stays with the athlete it was for, in his lane or the one he
// moved to: no row keeps its time, status, place and remark beside another athlete or nobody.
inline bool ResultsStayWithTheirAthletes(const std::map<std::string, HeldResult>& before,
                                         const std::map<std::string, HeldResult>& after) {
  for (const auto& [id, was] : before) {
    const auto now = after.find(id);
    if (was.athlete.empty() || now == after.end()) continue;
    if (now->second.result == was.result && now->second.athlete != was.athlete) return false;
  }
  return true;
}

// The status a harness's base puts on a track row of nobody (a row without a lane): no import
// writes it, so a row of an athlete that holds it after a run took it from the row of nobody.
inline constexpr const char* kNobodysStatus = "無人";
inline bool NobodysStatusReachesNobody(Database& db) {
  return db.QueryInt(
               "SELECT COUNT(*) FROM [マスタ_トラック記録] AS r WHERE r.[失格棄権] = ? AND"
               " (EXISTS (SELECT 1 FROM [マスタ_エントリー] AS e WHERE e.[種目ID] = r.[種目ID]"
               "  AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]"
               "  AND (e.[ナンバー] IS NOT NULL OR e.[競技者名] IS NOT NULL))"
               " OR EXISTS (SELECT 1 FROM [マスタ_Rエントリー] AS e WHERE e.[種目ID] = r.[種目ID]"
               "  AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]"
               "  AND e.[チーム名] IS NOT NULL))",
               kNobodysStatus)
             .value_or(0) == 0;
}

// No bib stands in two individual slots of one round, in one heat or in two, nor in two rows of
// one field event.
inline bool NobodyStandsTwice(Database& db) {
  return db.QueryInt(
               "SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM [マスタ_エントリー] WHERE [ナンバー]"
               " IS NOT NULL GROUP BY [種目ID], [ラウンド], [ナンバー] HAVING COUNT(*) > 1))"
               " + (SELECT COUNT(*) FROM (SELECT 1 FROM [マスタ_フィールド] WHERE [ナンバー]"
               " IS NOT NULL GROUP BY [種目ID], [ナンバー] HAVING COUNT(*) > 1))")
             .value_or(0) == 0;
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
