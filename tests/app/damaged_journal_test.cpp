// A killed writer's journal damaged in a shape SQLite plays without a word, or passes over as
// none, while no writer ever leaves it: the meet would keep the killed write half-applied.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/competition_file.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/properties.h"
#include "fake_main_window.h"
#include "program_open.h"
#include "support/hot_journal.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::app {
namespace {

namespace fs = std::filesystem;
using test::FakeMainWindow;
using test::ScriptedPrompter;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t Be32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

void PutBe32(std::string& bytes, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

const std::string kMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

// The headers of a journal that hold the magic: the segments its writer had synced.
std::vector<size_t> SyncedHeaders(const std::string& journal) {
  std::vector<size_t> synced;
  for (const size_t at : test::JournalHeaders(journal)) {
    if (journal.compare(at, 8, kMagic) == 0) synced.push_back(at);
  }
  return synced;
}

// Where the page records of the synced segments begin, in order (the meet's pages are 4096 bytes
// and its journal's headers 512).
std::vector<size_t> SyncedRecords(const std::string& journal) {
  std::vector<size_t> records;
  for (const size_t header : SyncedHeaders(journal)) {
    for (uint32_t n = 0; n < Be32(journal, header + 8); ++n) {
      records.push_back(header + 512 + n * (4096 + 8));
    }
  }
  return records;
}

class DamagedJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    WorkFolder = dir_.path();
    SettingsFile.SetFileName(dir_.path() / "QUARLE.ini");
    folders_ = {(dir_.path() / "prog").string(), "/nonexistent/desktop", "/nonexistent/docs"};
  }
  void TearDown() override {
    DBDisConnect();
    CompetitionDbPath.clear();
  }
  fs::path Path(const std::string& name) const { return dir_.path() / name; }

  test::TempDir dir_;
  MruFolders folders_;
};

int64_t InvalidIn(const Database& db) {
  return db.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [無効] = 1").value_or(-1);
}

// Each shape is told from what a writer leaves: it journals a page once, writes no page into the
// file before the header has its magic and count (put in, and zeroed, together), writes its
// header whole, and leaves a count to be read from the length only as the one header of its
// journal. Refused, the meet and the journal stay byte for byte, at the open and at a read of a
// connection held open; the journal as its writer left it, also cut in the part it had not
// synced, is played.
TEST_F(DamagedJournalTest, AJournalNoWriterLeavesIsRefusedAtTheOpenAndUnderAHeldConnection) {
  const fs::path base = Path("base.qrl");
  test::MeetOf2000(base);
  const std::string committed = ReadBytes(base);
  ASSERT_EQ(InvalidIn(Database(base, Database::Mode::kReadOnly)), 0);

  struct Writer {
    std::string what;
    std::string file;     // as the kill left it
    std::string journal;  // as the kill left it
  };
  std::vector<Writer> writers;
  const auto leave = [&](const std::string& what,
                         const std::function<bool(const fs::path&)>& kill) {
    const fs::path copy = Path("writer.qrl");
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << committed;
    ASSERT_TRUE(kill(copy)) << what;
    writers.push_back({what, ReadBytes(copy), ReadBytes(copy.string() + "-journal")});
    fs::remove(copy);
    fs::remove(copy.string() + "-journal");
  };
  const std::string flag_all = "UPDATE [マスタ_競技者詳細] SET [無効] = 1";
  leave("a writer that spilled, killed in its transaction",
        [&](const fs::path& p) { return test::LeaveHotJournal(p, flag_all, false); });
  leave("a writer that spilled, killed inside its COMMIT",
        [&](const fs::path& p) { return test::LeaveKilledInCommit(p, flag_all, 2, 1); });
  leave("a writer killed inside the COMMIT of one segment", [&](const fs::path& p) {
    return test::LeaveKilledInCommit(p, flag_all + " WHERE [ID] <= 300", 2000, 2);
  });
  ASSERT_EQ(writers.size(), 3u);
  ASSERT_GE(SyncedHeaders(writers[0].journal).size(), 5u);
  ASSERT_LT(SyncedHeaders(writers[0].journal).size(),
            test::JournalHeaders(writers[0].journal).size())
      << "the spilled writer's last header is one it had not synced";
  ASSERT_GE(SyncedHeaders(writers[1].journal).size(), 3u);
  ASSERT_EQ(SyncedHeaders(writers[1].journal), test::JournalHeaders(writers[1].journal));
  ASSERT_EQ(test::JournalHeaders(writers[2].journal), std::vector<size_t>{0});

  const std::string garbled = "「meet.qrl-journal」の見出しが壊れている";
  using Journal = std::optional<std::string>;
  struct Shape {
    const char* what;
    std::function<Journal(const std::string&)>
        made;             // nullopt: the writer's journal has no such part
    std::string refused;  // empty: played
  };
  const Shape shapes[] = {
      {"as its writer left it", [](const std::string& j) { return j; }, ""},
      {"cut inside the part its writer had not synced",
       [](const std::string& j) -> Journal {
         const std::vector<size_t> headers = test::JournalHeaders(j);
         if (j.compare(headers.back(), 8, kMagic) == 0) return std::nullopt;
         return j.substr(0, headers.back() + 512 + 2000);
       },
       ""},
      {"its first byte zero",
       [](std::string j) -> Journal {
         j[0] = '\0';
         return j;
       },
       garbled},
      {"its magic zeroed, its count kept",
       [](std::string j) -> Journal {
         j.replace(0, 8, 8, '\0');
         return j;
       },
       garbled},
      {"cut to its magic", [](const std::string& j) -> Journal { return j.substr(0, 8); },
       "「meet.qrl-journal」が途中で切れている"},
      {"a first count of 0xFFFFFFFF, synced segments after it",
       [](std::string j) -> Journal {
         if (SyncedHeaders(j).size() < 2) return std::nullopt;
         PutBe32(j, 8, 0xFFFFFFFF);
         return j;
       },
       garbled},
      {"its second header's magic and count zeroed, segments after it",
       [](std::string j) -> Journal {
         const std::vector<size_t> headers = test::JournalHeaders(j);
         if (SyncedHeaders(j).size() < 2 || headers.size() < 3) return std::nullopt;
         j.replace(headers[1], 12, 12, '\0');
         return j;
       },
       garbled},
      {"a first count of 0 on its one segment",
       [](std::string j) -> Journal {
         if (test::JournalHeaders(j).size() != 1) return std::nullopt;
         PutBe32(j, 8, 0);
         return j;
       },
       garbled},
      {"its second synced page record numbered as the first",
       [](std::string j) -> Journal {
         const std::vector<size_t> records = SyncedRecords(j);
         if (records.size() < 2) return std::nullopt;
         PutBe32(j, records[1], Be32(j, records[0]));
         return j;
       },
       "「meet.qrl-journal」の2件目のページの記録が壊れている"},
  };

  const fs::path meets = Path("meets");
  fs::create_directory(meets);
  const fs::path file = meets / "meet.qrl";
  const fs::path journal = meets / "meet.qrl-journal";
  int refusals = 0;
  for (const Writer& w : writers) {
    for (const Shape& shape : shapes) {
      const Journal made = shape.made(w.journal);
      if (!made) continue;
      SCOPED_TRACE(w.what + ", its journal " + shape.what);
      const auto put = [&] {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << w.file;
        std::ofstream(journal, std::ios::binary | std::ios::trunc) << *made;
      };
      for (const auto& e : fs::directory_iterator(meets)) fs::remove(e.path());
      put();
      const auto before = test::FolderBytes(meets);
      {
        FakeMainWindow window;
        ScriptedPrompter prompter;
        prompter.ExpectErrorBoxes();
        prompter.message_answers = {MsgAnswer::kOk};
        const bool open = FileOpen(window, file.string(), folders_);
        std::vector<std::string> told;
        for (const auto& m : prompter.messages) told.push_back(m.text);
        EXPECT_EQ(prompter.error_boxes, std::vector<std::string>{});
        if (shape.refused.empty()) {
          EXPECT_TRUE(open);
          EXPECT_EQ(told, std::vector<std::string>{});
          if (CompetitionDb.IsOpen()) {
            EXPECT_EQ(InvalidIn(CompetitionDb), 0);
            EXPECT_EQ(CompetitionDb.QueryText("PRAGMA integrity_check"), "ok");
          }
          DBDisConnect();
          EXPECT_FALSE(fs::exists(journal));
        } else {
          ++refusals;
          EXPECT_FALSE(open);
          EXPECT_EQ(told.size(), 1u);
          for (const std::string& text : told) {
            EXPECT_NE(text.find("（" + shape.refused + "ため。"), std::string::npos) << text;
          }
          DBDisConnect();
          EXPECT_TRUE(test::FolderBytes(meets) == before) << "the open played the journal";
        }
      }

      // A connection held open on the meet meets the same journal at its next read.
      for (const auto& e : fs::directory_iterator(meets)) fs::remove(e.path());
      std::ofstream(file, std::ios::binary) << committed;
      {
        FakeMainWindow window;
        ScriptedPrompter opening;
        ASSERT_TRUE(FileOpen(window, file.string(), folders_));
      }
      put();
      {
        ScriptedPrompter held;
        held.ExpectErrorBoxes();
        Mod0140::Get_Property(CompetitionDb, "競技会名");
        if (shape.refused.empty()) {
          EXPECT_EQ(held.error_boxes, std::vector<std::string>{});
          EXPECT_EQ(InvalidIn(CompetitionDb), 0);
          EXPECT_FALSE(fs::exists(journal));
        } else {
          EXPECT_EQ(held.error_boxes.size(), 1u);
          for (const std::string& box : held.error_boxes) {
            EXPECT_NE(box.find(shape.refused), std::string::npos) << box;
            EXPECT_NE(box.find("読み込みと保存を中止しました"), std::string::npos) << box;
          }
          EXPECT_TRUE(test::FolderBytes(meets) == before)
              << "the held connection played the journal";
        }
      }
      DBDisConnect();
    }
  }
  // Every shape met every writer whose journal has the part it damages.
  EXPECT_EQ(refusals, 6 + 6 + 5);
}

}  // namespace
}  // namespace ryvale::app
