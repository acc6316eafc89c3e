// Opening an arbitrary file as a competition: the open either takes the file or refuses it, a
// file it takes holds every table and column of a competition and no trigger or view of its own,
// and a file it refuses is left byte for byte as it was, with nothing written beside it. An input
// holding a rollback journal's header at a multiple of 512 bytes is a file with the journal a
// killed writer left beside it from there on: a refused file keeps that journal as it was. The
// same journal put beside the meet once it is open is judged at the next read: refused, it leaves
// the folder byte for byte; played, it leaves a sound meet with nothing of its own that runs.
// Whatever a journal names, the operator's file beside the meet stays. A journal played, by the
// open or under the open meet, is one SQLite plays whole: its first page record's sum is right,
// and no synced part of it is left unplayed (every page a synced segment holds stands in the
// file as the playing leaves it).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "app/competition_file.h"
#include "app/fake_main_window.h"
#include "app/recent_files.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/memory_rollback.h"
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

// The pages of the segments of `journal` a writer had synced, as a writer lays a journal out: a
// header of one sector carrying the magic and the count of the page records after it, the next
// header at the sector boundary after them. Where something else stands in a header's place, a
// synced header of the writer's may still come at a later sector boundary; a header whose magic
// and count are still zero (one the writer had not synced) or a super-journal's trailer ends what
// was synced. A journal whose magic and count are zero holds nothing to play; one whose first
// byte alone is zero is no writer's (it puts the magic and the count in, and zeroes them,
// together), and neither is one that puts a page back twice (a writer journals a page once: the
// later image is none the file had before the write).
struct SyncedPages {
  uint32_t page_size = 0;
  std::map<uint32_t, size_t> image;  // page number: where its synced image begins
  // False when a synced record cannot be put back: past the journal's end, or numbered 0, a page
  // the file did not have before the write, the page SQLite marks a trailer with, or a page
  // another synced record puts back too; or when the journal's first byte alone is zero.
  bool all_playable = true;
};

SyncedPages SyncedOf(std::string_view file, std::string_view journal) {
  SyncedPages synced;
  if (!journal.empty() && journal[0] == '\0' &&
      journal.substr(0, 12).find_first_not_of('\0') != std::string_view::npos) {
    synced.all_playable = false;
    return synced;
  }
  if (journal.size() < 512 || journal[0] == '\0') return synced;
  const auto power_of_two = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
  uint32_t sector = Be32(journal, 20);
  if (sector < 32 || sector > 65536 || !power_of_two(sector)) sector = 512;
  uint32_t page = Be32(journal, 24);
  if (page == 0 && file.size() >= 18) {
    page = static_cast<uint32_t>(static_cast<unsigned char>(file[16])) << 8 |
           static_cast<unsigned char>(file[17]);
    if (page == 1) page = 65536;
  }
  if (page < 512 || page > 65536 || !power_of_two(page)) return synced;
  synced.page_size = page;
  const uint32_t pages_before = Be32(journal, 16);
  const uint32_t trailer_mark = 0x40000000 / page + 1;
  const std::string_view magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  for (size_t at = 0; at + 12 <= journal.size();) {
    if (journal.substr(at, 8) != magic) {
      if (journal.substr(at, 12) == std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0", 12) ||
          Be32(journal, at) == trailer_mark) {
        break;
      }
      at += sector;
      continue;
    }
    const uint32_t count = Be32(journal, at + 8);
    if (count == 0xFFFFFFFF) break;  // a writer that never syncs
    size_t record = at + sector;
    for (uint32_t n = 0; n < count; ++n, record += size_t{page} + 8) {
      if (record + page + 8 > journal.size()) {
        synced.all_playable = false;
        return synced;
      }
      const uint32_t number = Be32(journal, record);
      if (number == 0 || number > pages_before || number == trailer_mark ||
          !synced.image.emplace(number, record + 4).second) {
        synced.all_playable = false;
      }
    }
    at = (record + sector - 1) / sector * sector;
  }
  return synced;
}

// Whether `played`, the file as a playing of `journal` left it, holds every page the journal's
// synced segments hold.
bool NoSyncedPartUnplayed(std::string_view file, std::string_view journal,
                          std::string_view played) {
  const SyncedPages synced = SyncedOf(file, journal);
  if (!synced.all_playable) return false;
  for (const auto& [number, image] : synced.image) {
    const size_t at = size_t{number - 1} * synced.page_size;
    if (at + synced.page_size > played.size() ||
        played.substr(at, synced.page_size) != journal.substr(image, synced.page_size)) {
      return false;
    }
  }
  return true;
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
    FUZZ_CHECK(NoSyncedPartUnplayed(
                   input.file, input.journal,
                   RolledBackInMemory(std::string(input.file), std::string(input.journal))),
               "the open played a journal leaving a synced part of it unplayed");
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
      FUZZ_CHECK(NoSyncedPartUnplayed(meet, input.journal, ReadFile(file)),
                 "a journal played under an open meet left a synced part of it unplayed");
    }
  }
  SetPrompter(previous);
  app::DBDisConnect();
  CompetitionDbPath.clear();
  if (!opened) FUZZ_CHECK(Snapshot(files) == before, "the open wrote to a file it refused");
  FUZZ_CHECK(ReadFile(notes) == "an operator's notes", "a file beside the meet was written");
  return 0;
}
