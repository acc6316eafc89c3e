// The NANS simple-data export of every event of a generated large meet (150 events, every slot
// filled, every event taking from a competitor master): the work file and the filled entrant
// sheet, against one query reading the rows the lines are made from; target at most 2x. Timed on
// the meet whose entries are current with their master (the refresh finds nothing to do).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "bench_support.h"
#include "core/database.h"
#include "core/selection_helpers.h"
#include "exchange/nans_export.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::Statement;

constexpr const char* kRows =
    "SELECT e.[部門名], e.[種目名], e.[規格], s.[組], s.[レーン], s.[ナンバー], s.[競技者名],"
    "       s.[競技者名カナ], s.[学年], s.[所属], s.[所属カナ], s.[都道府県]"
    "  FROM [マスタ_実施競技] AS e JOIN [マスタ_エントリー] AS s"
    "    ON s.[種目ID] = e.[ID] AND s.[ラウンド] = 0 AND s.[競技者名] IS NOT NULL"
    " UNION ALL"
    " SELECT e.[部門名], e.[種目名], e.[規格], 1, f.[試技順], f.[ナンバー], f.[競技者名],"
    "       f.[競技者名カナ], f.[学年], f.[所属], f.[所属カナ], f.[都道府県]"
    "  FROM [マスタ_実施競技] AS e JOIN [マスタ_フィールド] AS f"
    "    ON f.[種目ID] = e.[ID] AND f.[競技者名] IS NOT NULL"
    " UNION ALL"
    " SELECT e.[部門名], e.[種目名], r.[チーム名カナ], r.[組], r.[レーン], r.[ナンバー1],"
    "       r.[競技者名1], r.[競技者名2], r.[競技者名3], r.[競技者名4], r.[チーム名], r.[都道府県]"
    "  FROM [マスタ_実施競技] AS e JOIN [マスタ_Rエントリー] AS r"
    "    ON r.[種目ID] = e.[ID] AND r.[ラウンド] = 0 AND r.[チーム名] IS NOT NULL";

struct Setup {
  ryvale::test::TempDir dir;
  fs::path meet;
  fs::path sample;
  size_t lines = 0;

  Setup() {
    meet = dir.path() / "meet.qrl";
    std::error_code ec;
    sample = fs::read_symlink("/proc/self/exe", ec).parent_path() / "NANS入力見本.xlsx";
    Database db = ryvale::bench::NewMeetFile(meet);
    ryvale::test::BuildLargeMeet(db);
    ryvale::test::BuildLargeCompetitorMaster(db);
    // The first export brings every entry copy in step with the master.
    ryvale::SelectedEvents = {0};
    lines = ryvale::exchange::NansEntryExport(db, nullptr).Lines().size();
  }
};

Setup& TheSetup() {
  static Setup s;
  return s;
}

void BM_NansExport(benchmark::State& state) {
  Setup& s = TheSetup();
  Database db(s.meet);
  for (auto _ : state) {
    ryvale::SelectedEvents = {0};
    const ryvale::exchange::NansEntryLines lines =
        ryvale::exchange::NansEntryExport(db, nullptr).Lines();
    if (!ryvale::exchange::NansEntryExport::WriteWorkFile(lines, s.dir.path() / "TEMP0000.TXT")) {
      state.SkipWithError("work file not written");
    }
    ryvale::exchange::FillNansWorkbook(s.sample, lines, s.dir.path() / "TEMP0000.xlsx");
  }
  state.counters["lines"] = static_cast<double>(s.lines);
}

// The lines alone, without the files.
void BM_NansLines(benchmark::State& state) {
  Setup& s = TheSetup();
  Database db(s.meet);
  for (auto _ : state) {
    ryvale::SelectedEvents = {0};
    benchmark::DoNotOptimize(ryvale::exchange::NansEntryExport(db, nullptr).Lines().size());
  }
}

void BM_ReadNansRows(benchmark::State& state) {
  Setup& s = TheSetup();
  Database db(s.meet);
  for (auto _ : state) {
    Statement st = db.Prepare(kRows);
    benchmark::DoNotOptimize(ryvale::bench::ReadTexts(st));
  }
}

BENCHMARK(BM_NansExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NansLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNansRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::error_code ec;
  if (!ryvale::bench::InputThere(
          "nans_bench",
          fs::read_symlink("/proc/self/exe", ec).parent_path() / "NANS入力見本.xlsx")) {
    return 0;
  }
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 7);
  if (!medians) return 1;
  const double exp = ryvale::bench::Median(*medians, "BM_NansExport");
  const double read = ryvale::bench::Median(*medians, "BM_ReadNansRows");
  const double lines = ryvale::bench::Median(*medians, "BM_NansLines");
  std::printf("\nThe lines alone (refresh check, queries, layout): %.1f ms\n", lines);
  if (exp > 0 && read > 0) {
    ryvale::bench::RatioTarget target{2.0};
    std::printf(
        "\nNANS export of the large meet (work file and filled sheet): %.1f ms; one query reading "
        "its rows: %.1f ms\nRatio %.2fx, target (at most 2x): %s\n",
        exp, read, exp / read, target.Judge(exp / read));
  }
  return 0;
}
