// The MARK5 exchange on a generated large meet (150 events of three rounds, 5 heats of 8 lanes,
// every slot filled, every event taking from a competitor master):
//   - the entry file against one query reading the rows it is made from; target at most 2x.
//     Timed on the meet whose entries are current with their master (the refresh finds nothing
//     to do); the first output of a meet, which refreshes every event, is shown beside it.
//   - the import of a MARK5 export of that meet (eleven files, 18,000 records, 7,200 relay runner
//     lines) into an empty competition, against inserting the same rows into the staging tables;
//     target at most 3x.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/cp932.h"
#include "core/database.h"
#include "exchange/mark5_import.h"
#include "exchange/mark5_output.h"
#include "exchange/mark5_staging.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::Statement;
using ryvale::exchange::Mark5Files;

// The rows the entry file is made from, in one query.
constexpr const char* kEntryRows =
    "SELECT e.[部門名], e.[種目名], e.[規格], s.[組], s.[レーン], s.[ナンバー], s.[競技者名],"
    "       s.[競技者名カナ], s.[学年], s.[所属], s.[所属カナ], s.[都道府県]"
    "  FROM [マスタ_実施競技] AS e JOIN [マスタ_エントリー] AS s"
    "    ON s.[種目ID] = e.[ID] AND s.[ラウンド] = 0 AND s.[競技者名] IS NOT NULL"
    " UNION ALL"
    " SELECT e.[部門名], e.[種目名], e.[規格], r.[組], r.[レーン], r.[ナンバー1], r.[競技者名1],"
    "       r.[チーム名], r.[学年1], r.[集計所属名], r.[チーム名カナ], r.[都道府県]"
    "  FROM [マスタ_実施競技] AS e JOIN [マスタ_Rエントリー] AS r"
    "    ON r.[種目ID] = e.[ID] AND r.[ラウンド] = 0"
    " UNION ALL"
    " SELECT NULL, NULL, NULL, NULL, NULL, NULL, [チーム名], [チーム名カナ], NULL, NULL, NULL,"
    "       [都道府県] FROM [マスタ_Rエントリー] WHERE [チーム名] IS NOT NULL"
    " GROUP BY [チーム名], [チーム名カナ], [都道府県]";

struct Setup {
  ryvale::test::TempDir dir;
  fs::path meet;    // the large meet, its entries current with the master
  fs::path cold;    // the same before its first refresh
  fs::path empty;   // an empty competition for the import
  fs::path folder;  // the MARK5 export
  std::map<std::string, std::vector<std::string>> lines;  // per file, UTF-8, header first
  size_t records = 0;

  Setup() {
    meet = dir.path() / "meet.qrl";
    cold = dir.path() / "cold.qrl";
    empty = dir.path() / "empty.qrl";
    folder = dir.path() / "mark5";
    { Database e = ryvale::bench::NewMeetFile(empty); }
    {
      Database db = ryvale::bench::NewMeetFile(meet);
      ryvale::test::BuildLargeMeet(db);
      ryvale::test::BuildLargeCompetitorMaster(db);
      db.Execute("UPDATE [マスタ_実施競技] SET [種目名] = [種目名] || '_' || [ID]");
      Export(db);
    }
    fs::copy_file(meet, cold, fs::copy_options::overwrite_existing);
    {
      // The first output brings every entry copy in step with the master.
      Database db(meet);
      ryvale::exchange::Mark5Output(db, nullptr).OutputMark5EntryMain(dir.path() / "warm.txt");
    }
    fs::create_directories(folder);
    for (const auto& [name, text] : lines) {
      std::string bytes;
      for (const std::string& l : text) bytes += ryvale::cp932::Encode(l) + "\r\n";
      std::ofstream(folder / name, std::ios::binary) << bytes;
    }
  }

  // The eleven files of the meet, as a MARK5 system would export it.
  void Export(Database& db) {
    auto& f = lines;
    for (const auto& file : Mark5Files()) f[file.FileName()] = {"header"};
    f["競技会情報.txt"].push_back("大記録会,33012345,県営,1,陸協,33,協会");
    f["クラス.txt"].push_back("1,一般男子");
    f["所属.txt"].push_back("S1,第一高校");
    f["都道府県.txt"].push_back("33,岡山");
    f["審判.txt"].push_back("1,審判長,山本 一郎");
    Statement events =
        db.Prepare("SELECT [ID], [種目名], [種目種類] FROM [マスタ_実施競技] ORDER BY [表示順]");
    while (events.Step()) {
      const std::string code = "E" + std::to_string(events.Int64(0));
      const bool relay = events.Int64(2) == 1;
      f["種目.txt"].push_back(code + "," + events.Text(1) + "," + (relay ? "7" : "1") + ",");
      for (const char* round : {"1", "3", "4"}) {
        f["スケジュール.txt"].push_back("2009/05/03,1," + code + "," + round +
                                        ",予選,5,8,2,2,10:00,09:40");
      }
    }
    Statement slots = db.Prepare(
        "SELECT e.[ID], e.[種目種類], t.[ラウンド], t.[組], t.[レーン], t.[着順], t.[記録],"
        "       IFNULL(s.[ナンバー], 0), r.[チーム名]"
        "  FROM [マスタ_トラック記録] AS t JOIN [マスタ_実施競技] AS e ON e.[ID] = t.[種目ID]"
        "  LEFT JOIN [マスタ_エントリー] AS s ON s.[種目ID] = t.[種目ID] AND s.[ラウンド] ="
        "       t.[ラウンド] AND s.[組] = t.[組] AND s.[レーン] = t.[レーン]"
        "  LEFT JOIN [マスタ_Rエントリー] AS r ON r.[種目ID] = t.[種目ID] AND r.[ラウンド] ="
        "       t.[ラウンド] AND r.[組] = t.[組] AND r.[レーン] = t.[レーン]"
        " ORDER BY e.[表示順], t.[ラウンド], t.[組], t.[レーン]");
    int runner = 0;
    while (slots.Step()) {
      const std::string code = "E" + std::to_string(slots.Int64(0));
      const bool relay = slots.Int64(1) == 1;
      static const char* const kRounds[] = {"1", "3", "4"};
      const std::string keys = "1," + code + "," + kRounds[slots.Int64(2)] + "," + slots.Text(3) +
                               "," + slots.Text(4) + ",";
      const std::string time = slots.IsNull(6) ? "" : slots.Text(6);
      const std::string result = (time.empty() ? "," : "10.xx,") + slots.Text(5) + "," + time +
                                 (time.empty() ? ",DNS,," : ",,,") + "+1.2";
      if (relay) {
        f["記録.txt"].push_back(keys + "," + slots.Text(8) + ",,33," + result);
        for (int n = 1; n <= 4; ++n) {
          const std::string p = "R" + std::to_string(++runner);
          f["選手.txt"].push_back(p + "," + std::to_string(20000 + runner) + ",走者" +
                                  std::to_string(runner) + ",,2,S1,33");
          f["リレー詳細.txt"].push_back(keys + std::to_string(n) + "," + std::to_string(n) + "," +
                                        p);
        }
      } else {
        const std::string p = "P" + slots.Text(7);
        f["選手.txt"].push_back(p + "," + slots.Text(7) + ",選手" + slots.Text(7) +
                                ",センシュ,3,S1,33");
        f["記録.txt"].push_back(keys + p + ",,,," + result);
      }
      ++records;
    }
  }
};

Setup& TheSetup() {
  static Setup s;
  return s;
}

void BM_Mark5EntryFile(benchmark::State& state) {
  Setup& s = TheSetup();
  Database db(s.meet);
  for (auto _ : state) {
    if (!ryvale::exchange::Mark5Output(db, nullptr).OutputMark5EntryMain(s.dir.path() / "e.txt")) {
      state.SkipWithError("not written");
    }
  }
}

void BM_Mark5EntryFileFirst(benchmark::State& state) {
  Setup& s = TheSetup();
  const fs::path work = s.dir.path() / "first.qrl";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(s.cold, work, fs::copy_options::overwrite_existing);
    {
      Database db(work);
      state.ResumeTiming();
      ryvale::exchange::Mark5Output(db, nullptr).OutputMark5EntryMain(s.dir.path() / "f.txt");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

void BM_ReadEntryRows(benchmark::State& state) {
  Setup& s = TheSetup();
  Database db(s.meet);
  int64_t bytes = 0;
  for (auto _ : state) {
    Statement st = db.Prepare(kEntryRows);
    bytes += ryvale::bench::ReadTexts(st);
  }
  benchmark::DoNotOptimize(bytes);
}

void BM_Mark5Import(benchmark::State& state) {
  Setup& s = TheSetup();
  const fs::path work = s.dir.path() / "import.qrl";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(s.empty, work, fs::copy_options::overwrite_existing);
    {
      Database db(work);
      state.ResumeTiming();
      ryvale::exchange::Mark5Import imp(db);
      const bool ok = imp.Data_Import(s.folder);
      state.PauseTiming();
      if (!ok || !imp.SkippedRows().empty()) state.SkipWithError("import failed");
    }
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(s.records);
}

// The same rows, already split, into the staging tables by prepared inserts in one transaction.
void BM_StagingInserts(benchmark::State& state) {
  Setup& s = TheSetup();
  std::vector<std::pair<const ryvale::exchange::Mark5FileLayout*,
                        std::vector<std::vector<std::optional<std::string>>>>>
      rows;
  for (const auto& file : Mark5Files()) {
    rows.push_back({&file, {}});
    const auto& text = s.lines.at(file.FileName());
    for (size_t i = 1; i < text.size(); ++i) {
      rows.back().second.push_back(ryvale::exchange::Mark5Fields(text[i]));
    }
  }
  for (auto _ : state) {
    ryvale::exchange::Mark5StagingDb staging;
    ryvale::Transaction tx(staging.db());
    for (const auto& [file, records] : rows) {
      std::string sql = "INSERT INTO [" + file->Table() + "] VALUES (";
      for (size_t c = 0; c <= file->columns.size(); ++c) sql += c ? ", ?" : "?";
      Statement st = staging.db().Prepare(sql + ")");
      for (const auto& fields : records) {
        st.Reset();
        for (size_t c = 0; c < file->columns.size(); ++c) {
          st.Bind(static_cast<int>(c) + 1, fields[c]);
        }
        st.Run();
      }
    }
    tx.Commit();
  }
}

BENCHMARK(BM_Mark5EntryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mark5EntryFileFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntryRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mark5Import)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StagingInserts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 7);
  if (!medians) return 1;
  auto median = [&](const char* name) { return ryvale::bench::Median(*medians, name); };
  const double entry = median("BM_Mark5EntryFile");
  const double first = median("BM_Mark5EntryFileFirst");
  const double read = median("BM_ReadEntryRows");
  const double import = median("BM_Mark5Import");
  const double staging = median("BM_StagingInserts");
  if (entry > 0 && read > 0) {
    ryvale::bench::RatioTarget target{2.0};
    std::printf(
        "\nMARK5 entry file of the large meet: %.1f ms (first output, refreshing every event:"
        " %.1f ms); one query reading its rows: %.1f ms\nRatio %.2fx, target (at most 2x): %s\n",
        entry, first, read, entry / read, target.Judge(entry / read));
  }
  if (import > 0 && staging > 0) {
    ryvale::bench::RatioTarget target{3.0};
    std::printf(
        "\nMARK5 import of the large meet's export: %.1f ms; the same rows inserted into the "
        "staging tables: %.1f ms\nRatio %.2fx, target (at most 3x): %s\n",
        import, staging, import / staging, target.Judge(import / staging));
  }
  return 0;
}
