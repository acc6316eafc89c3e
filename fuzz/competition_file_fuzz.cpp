// Opening an arbitrary file as a competition: the open either takes the file or refuses it, a
// file it takes holds every table and column of a competition and no trigger or view of its own,
// and a file it refuses is left byte for byte as it was, with nothing written beside it. An input
// holding a rollback journal's header at a multiple of 512 bytes is a file with the journal a
// killed writer left beside it from there on: a refused file keeps that journal as it was. The
// same journal put beside the meet once it is open is judged at the next read: refused, it leaves
// the folder byte for byte; played, it leaves a sound meet with nothing of its own that runs.
// Whatever a journal names, the operator's file beside the meet stays. A journal played, by the
// open or under the open meet, is one SQLite plays whole: its first page record's sum is right.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/competition_file.h"
#include "app/fake_main_window.h"
#include "app/recent_files.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/properties.h"
#include "core/schema_objects.h"
#include "fuzz_support.h"
#include "import_fuzz_support.h"
#include "maintenance/rebuild.h"

namespace {

uint32_t Be32(std::string_view bytes, size_t at) {
  const auto b = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i]));
  };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// Whether SQLite stops at the first page record of the hot journal `journal` over `file`: a page
// of the file before the write whose sum, as SQLite sums it, is not the one recorded.
bool FirstRecordBroken(std::string_view file, std::string_view journal) {
  if (journal.size() < 512 || journal[0] == '\0' || Be32(journal, 8) == 0) return false;
  const uint32_t sector = Be32(journal, 20);
  uint32_t page = Be32(journal, 24);
  if (page == 0 && file.size() >= 18) {
    page = static_cast<uint32_t>(static_cast<unsigned char>(file[16])) << 8 |
           static_cast<unsigned char>(file[17]);
    if (page == 1) page = 65536;
  }
  if (page < 512 || page > 65536 || (page & (page - 1)) != 0 || sector < 32 || sector > 65536 ||
      (sector & (sector - 1)) != 0 || sector + size_t{page} + 8 > journal.size()) {
    return false;
  }
  const uint32_t number = Be32(journal, sector);
  if (number == 0 || number > Be32(journal, 16) || number == 0x40000000 / page + 1) return false;
  uint32_t sum = Be32(journal, 12);
  for (int64_t i = int64_t{page} - 200; i > 0; i -= 200) {
    sum += static_cast<unsigned char>(journal[sector + 4 + static_cast<size_t>(i)]);
  }
  return sum != Be32(journal, sector + 4 + page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  using namespace ryvale::fuzz;
  namespace fs = std::filesystem;
  const fs::path root = TempFolder();
  const fs::path files = root / "files";
  const fs::path work = root / "work";
  EmptyFolder(root);
  fs::create_directories(files);
  fs::create_directories(work);

  Mod0070::ResetForTesting();
  WorkFolder = work;  // the error log, if any, goes here
  SettingsFile.SetFileName(work / "QUARLE.ini");
  RecentFiles = {};
  DefaultFolder.clear();
  const app::MruFolders folders{(work / "prog").string(), (work / "desktop").string(),
                                (work / "docs").string()};

  const fs::path file = files / "meet.qrl";
  const fs::path journal = files / "meet.qrl-journal";
  const fs::path notes = files / "notes.txt";
  const FileWithJournal input =
      SplitAtJournal(std::string_view(reinterpret_cast<const char*>(data), size));
  WriteFile(file, input.file);
  if (!input.journal.empty()) WriteFile(journal, input.journal);
  WriteFile(notes, "an operator's notes");
  const auto before = Snapshot(files);

  // Every question is answered No, every message OK, the error box "leave" (the tests' scripted
  // prompter reports to Google Test, which a harness does not link).
  fuzz_import::LeavingOperator prompter;
  Prompter* previous = SetPrompter(&prompter);
  bool opened = false;
  {
    test::FakeMainWindow window;
    opened = app::FileOpen(window, file.string(), folders);
  }
  if (opened) {
    // Only a file holding a table of a competition is opened as one.
    bool competition = false;
    for (const char* table : maintenance::kRebuildTables) {
      competition = competition || CompetitionDb.TableExists(table);
    }
    FUZZ_CHECK(competition, "an SQLite file of something else opened as a competition");
    FUZZ_CHECK(schema::MissingSchemaParts(CompetitionDb, SchemaVersion).empty(),
               "a competition lacking a table or column opened");
    FUZZ_CHECK(schema::ForeignSchemaObjects(CompetitionDb).empty(),
               "a file with a trigger or view of its own opened");
  }
  std::error_code gone;
  if (opened && !input.journal.empty() && !fs::exists(fs::symlink_status(journal, gone))) {
    FUZZ_CHECK(!FirstRecordBroken(input.file, input.journal),
               "the open played a journal whose first page record is broken");
  }
  if (opened && !input.journal.empty()) {
    const std::string meet = ReadFile(file);
    WriteFile(journal, input.journal);
    const auto beside = Snapshot(files);
    Mod0140::Get_Property(CompetitionDb, "競技会名");
    std::error_code ec;
    if (fs::exists(journal, ec)) {
      FUZZ_CHECK(Snapshot(files) == beside, "a journal refused under an open meet was played");
    } else {
      bool sound = false;
      try {
        sound = CompetitionDb.QueryText("PRAGMA quick_check") == "ok" &&
                schema::ForeignSchemaObjects(CompetitionDb).empty();
      } catch (const Error&) {
      }
      FUZZ_CHECK(sound, "a journal played under an open meet left it unsound or with a trigger");
      FUZZ_CHECK(!FirstRecordBroken(meet, input.journal),
                 "a journal whose first page record is broken was played under an open meet");
    }
  }
  SetPrompter(previous);
  app::DBDisConnect();
  CompetitionDbPath.clear();
  if (!opened) FUZZ_CHECK(Snapshot(files) == before, "the open wrote to a file it refused");
  FUZZ_CHECK(ReadFile(notes) == "an operator's notes", "a file beside the meet was written");
  return 0;
}
