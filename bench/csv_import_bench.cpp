// Importing an 8,000-line entry CSV file, against the sqlite3 shell's .import of the same file
// into a plain table. The file is written from a generated large meet, every bib taken from a
// competitor master so that every line is matched; it is imported into a copy of the meet whose
// slots were emptied. Target: the import costs at most 3x the plain .import.

#include <benchmark/benchmark.h>

#include <optional>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/cp932.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"
#include "exchange/csv_import.h"
#include "exchange/import_staging.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::Statement;

constexpr int kLines = 8000;

struct Setup {
  ryvale::test::TempDir dir;
  fs::path base;
  fs::path csv;
  std::string bytes;

  Setup() {
    base = dir.path() / "base.qrl";
    csv = dir.path() / "entries.csv";
    Database db = ryvale::bench::NewMeetFile(base);
    ryvale::test::LargeMeetShape shape;
    shape.events = 225;
    shape.rounds = 1;
    ryvale::test::BuildLargeMeet(db, shape);
    ryvale::Transaction tx(db);
    // One name per event, all taking competitors from master 1.
    db.Execute(
        "UPDATE [マスタ_実施競技] SET [種目名] = [種目名] || '_' || [ID], [使用マスタID] = 1");
    db.Execute(
        "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (1, '登録', 1)");
    Statement slots = db.Prepare(
        "SELECT e.[部門名], e.[種目名], s.[組], s.[レーン], s.[ナンバー], s.[競技者名], "
        "s.[集計部門]"
        "  FROM [マスタ_エントリー] AS s JOIN [マスタ_実施競技] AS e ON e.[ID] = s.[種目ID]"
        " WHERE s.[ラウンド] = 0 ORDER BY e.[表示順], s.[組], s.[レーン] LIMIT ?");
    slots.BindAll(kLines);
    Statement competitor = db.Prepare(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属], [無効])"
        " VALUES (1, ?, ?, ?, 0)");
    std::string text;
    int lines = 0;
    while (slots.Step()) {
      const std::string bib = slots.Text(4);
      const std::string name = slots.Text(5);
      const std::string team = "第" + std::to_string(slots.Int64(4) % 97) + "高校";
      competitor.Reset();
      competitor.BindAll(slots.Int64(4), name, team);
      competitor.Run();
      text += slots.Text(0) + ",男," + slots.Text(1) + "," + slots.Text(2) + "," + slots.Text(3) +
              ",0," + bib + "," + name + ",せんしゅ," + std::to_string(1 + lines % 3) + "," + team +
              ",こうこう,岡山," + slots.Text(6) + "\r\n";
      ++lines;
    }
    slots = Statement();
    competitor = Statement();
    // The copy the import goes into has its slots emptied.
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = NULL, [競技者名] = NULL, [競技者名カナ] = "
        "NULL,"
        " [学年] = NULL, [所属] = NULL, [所属カナ] = NULL, [都道府県] = NULL, [マスタ外] = 0");
    tx.Commit();
    if (lines != kLines) std::fprintf(stderr, "only %d lines\n", lines);
    bytes = ryvale::cp932::Encode(text);
    std::ofstream(csv, std::ios::binary) << bytes;
  }
};

Setup& TheSetup() {
  static Setup s;
  return s;
}

void BM_CsvImport(benchmark::State& state) {
  Setup& s = TheSetup();
  const fs::path work = s.dir.path() / "work.qrl";
  int64_t matched = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(s.base, work, fs::copy_options::overwrite_existing);
    {
      Database db(work);
      state.ResumeTiming();
      ryvale::exchange::CsvImport imp(db);
      // The file is read as the dialog reads it.
      const bool ok = imp.Data_Import(ryvale::exchange::ReadFileBytes(s.csv));
      state.PauseTiming();
      if (!ok || !imp.ImportErrorText().empty()) state.SkipWithError("import failed");
      matched = db.QueryInt(
                      "SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [マスタ外] = 0 AND"
                      " [競技者名] IS NOT NULL")
                    .value_or(0);
    }
    state.ResumeTiming();
  }
  state.counters["lines"] = kLines;
  state.counters["matched"] = static_cast<double>(matched);
}

// The sqlite3 shell imports the same file into a plain table of fourteen columns.
void BM_Sqlite3Import(benchmark::State& state) {
  Setup& s = TheSetup();
  const fs::path target = s.dir.path() / "plain.db";
  const std::string db_arg = target.string();
  const std::string import_cmd = ".import " + s.csv.string() + " t";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
    std::vector<std::string> args = {
        "sqlite3", db_arg,
        "-cmd",    "CREATE TABLE t (a, b, c, d, e, f, g, h, i, j, k, l, m, n);",
        "-cmd",    ".mode csv",
        import_cmd};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sqlite3", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("sqlite3 is missing (scripts/install-deps installs it)");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("sqlite3 failed");
  }
}

BENCHMARK(BM_CsvImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite3Import)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 7);
  if (!medians) return 1;

  auto median = [&](const char* name) { return ryvale::bench::Median(*medians, name); };
  const double ours = median("BM_CsvImport");
  const double plain = median("BM_Sqlite3Import");
  if (ours <= 0 || plain <= 0) return 0;
  const double ratio = ours / plain;
  std::printf(
      "\nEntry CSV import of %d lines: %.1f ms; sqlite3 .import of the same file: %.1f ms\n",
      kLines, ours, plain);
  std::printf("Ratio %.2fx, target (at most 3x): %s\n", ratio, ratio <= 3.0 ? "MET" : "NOT MET");
  return 0;
}
