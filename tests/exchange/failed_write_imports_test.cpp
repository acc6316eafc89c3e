// The imports of results, each of their writes failing once in turn (a full disk, a write the
// shared folder did not take), answered 再試行 or 中止: all of the file is taken and settled (as a
// run without the failure takes it) or none of it, every table compared; the box says what
// happened and what to do. The meet's own results CSV and federation files, with 102's heat time
// 10.80 made 10.50 (he wins his heat and goes on).
//
// `make test` fails every few writes; RYVALE_FAILED_WRITES=all fails every one.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>

#include "core/transaction_lost.h"
#include "exchange/csv_import.h"
#include "exchange/federation_import.h"
#include "exchange/file_lines.h"
#include "exchange/import_fixture.h"
#include "exchange/mark5_fixture.h"
#include "exchange/mark5_import.h"
#include "exchange/nans_fixture.h"
#include "exchange/nans_import.h"
#include "exchange/own_files_fixture.h"
#include "exchange/own_files_io.h"
#include "support/every_row.h"
#include "support/failed_write_words.h"
#include "support/failing_writes.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;
using test::WriteFault;

struct WithFailingWrites {
  test::FailingWrites writes_;
};

class FailedWriteImports : public WithFailingWrites, public test::ImportTest {
 protected:
  void SetUp() override {
    test::ImportTest::SetUp();
    ids_ = test::BuildOwnFilesMeet(db_);
    other_ = Database(file());
    ASSERT_EQ(sqlite3_open(":memory:", &kept_), SQLITE_OK);
  }
  void TearDown() override {
    sqlite3_close(kept_);
    test::ImportTest::TearDown();
  }

  // Runs the import with each write failing once in turn, every `every`-th of them.
  void FailEachWrite(const std::function<bool()>& import, int every) {
    if (const char* all = std::getenv("RYVALE_FAILED_WRITES"); all && std::string(all) == "all") {
      every = 1;
    }
    test::CopyMeet(db_.handle(), kept_);
    const std::string before = test::EveryRow(other_);
    writes_.Arm(0, WriteFault::kDiskFull);
    ASSERT_TRUE(import());
    writes_.Disarm();
    const int count = writes_.writes();
    ::testing::Test::RecordProperty("writes", count);
    const std::string whole = test::EveryRow(other_);
    ASSERT_NE(whole, before);
    ASSERT_TRUE(prompter_.error_boxes.empty());
    int runs = 0;
    for (const WriteFault fault : {WriteFault::kDiskFull, WriteFault::kIoError}) {
      for (const int answer : {Mod0070::kRetry, Mod0070::kLeave}) {
        for (int k = 1 + runs % every; k <= count; k += every, ++runs) {
          SCOPED_TRACE("write " + std::to_string(k) + " of " + std::to_string(count) +
                       (fault == WriteFault::kDiskFull ? ", disk full" : ", I/O error") +
                       (answer == Mod0070::kRetry ? ", 再試行" : ", 中止"));
          test::CopyMeet(kept_, db_.handle());
          prompter_.error_boxes.clear();
          prompter_.error_box_answers = {answer};
          writes_.Arm(k, fault);
          const bool taken = import();
          writes_.Disarm();
          ASSERT_TRUE(writes_.failed()) << "fewer writes than the run without a failure";
          EXPECT_FALSE(TransactionOpen(db_));
          ASSERT_EQ(prompter_.error_boxes.size(), 1u);
          const std::string& box = prompter_.error_boxes[0];
          EXPECT_EQ(box.rfind(test::FailedSaveWords(fault), 0), 0u) << box;
          EXPECT_EQ(taken, answer == Mod0070::kRetry);
          const std::string after = test::EveryRow(other_);
          EXPECT_EQ(test::RowsDiffering(after, answer == Mod0070::kRetry ? whole : before), "")
              << (answer == Mod0070::kRetry ? "not whole" : "not as it was");
        }
      }
    }
  }

  test::OwnFilesMeet ids_;
  Database other_;
  sqlite3* kept_ = nullptr;
};

TEST_F(FailedWriteImports, ResultsCsvAllOrNone) {
  test::WriteCsv(db_, dir_.path() / "results.csv");
  test::ResultsCsvLines lines(test::ReadBytes(dir_.path() / "results.csv"));
  lines.Set({{"ナンバー", "102"}, {"記録", "10秒80"}}, "記録", "10秒50");
  const std::string bytes = lines.Bytes();
  FailEachWrite(
      [&] {
        CsvImport imp(db_);
        return imp.Data_Import(bytes);
      },
      3);
}

TEST_F(FailedWriteImports, FederationFilesAllOrNone) {
  const fs::path out = dir_.path() / "federation";
  fs::create_directories(out);
  std::vector<FederationImport::Input> files = test::FederationFiles(db_, out);
  test::FederationLines lines(1, files[0].bytes);
  lines.Set({{"ナンバー", "102"}, {"記録", "10.80*"}}, "記録", "10.50*");
  files[0].bytes = lines.Bytes();
  FailEachWrite(
      [&] {
        FederationImport imp(db_);
        return imp.RunBytes(files);
      },
      5);
}

// The 100m's heats as a NANS file, read into its 予選 with エントリー and 記録 ticked.
TEST_F(FailedWriteImports, NansFileAllOrNone) {
  test::WriteCsv(db_, dir_.path() / "results.csv");
  test::ResultsCsvLines lines(test::ReadBytes(dir_.path() / "results.csv"));
  lines.Set({{"ナンバー", "102"}, {"記録", "10秒80"}}, "記録", "10秒50");
  std::vector<std::string> file = {"header"};
  for (const std::vector<std::string>& f : lines.Fields()) {
    if (lines.Get(f, "種目名") == "100m" && lines.Get(f, "ラウンド名") == "予選") {
      file.push_back(test::NansCsv(test::NansFieldsOf(lines, f), 90));
    }
  }
  const fs::path path = dir_.path() / "nans.csv";
  std::ofstream(path, std::ios::binary) << test::Sjis(file);
  NansOptions o;
  o.entry = true;
  o.kiroku = true;
  FailEachWrite(
      [&] {
        const std::optional<NansEvent> ev = ReadNansEvent(db_, ids_.m100);
        return ev && ImportNans(db_, path, ids_.m100, 0, *ev, o);
      },
      3);
}

TEST_F(FailedWriteImports, Mark5FilesAllOrNone) {
  const test::Mark5Export files = test::SampleExport();
  FailEachWrite(
      [&] {
        Mark5Import imp(db_);
        return imp.Data_Import(test::SourceOf(files));
      },
      7);
}

}  // namespace
}  // namespace ryvale::exchange
