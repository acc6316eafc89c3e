// The CSV import under load.
//
// Entry files: a file of 8,000 lines into a meet of 225 events, and files two and four times as
// large into meets two and four times as large. Targets: the 4x file costs at most 4.4x the 1x
// file (the import grows with the file), and every size costs at most 3x a yardstick that does
// the same work in process (the file read and split, the same rows inserted into the same schema
// with one reused prepared statement in one transaction). The sqlite3 shell's .import of the 1x
// file is printed for the record only: about half of it is process start-up and disk syncs.
//
// Result files: a large result file into an empty meet, run in a child process of its own so
// that its peak memory (VmHWM) is the import's. Target: the peak stays within 4x the file's size
// over the program's base (VmRSS before the import). RYVALE_RESULT_LINES sets the size (default
// 200,000 lines; 1,000,000 takes about a minute). The same import into a connection that marks
// no round (round_marks::Never: no marking triggers, no settle at commit) is the yardstick of
// what marking and settling cost: target at most 1.3x. The two sides run under the same
// conditions, so that the ratio is the marking's and nothing else's: each run imports into a
// fresh copy of one empty meet (no file grown or journal left by a run before it), the yardstick's
// connection keeps its temporary store in memory as a marking one does (round_marks::Install),
// the pairs alternate which side goes first (the first of a pair finds the page cache as the run
// before left it), and five runs of each give the medians compared.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/cp932.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/round_marks.h"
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
constexpr int kEvents = 225;

ryvale::test::TempDir& Dir() {
  static ryvale::test::TempDir dir;
  return dir;
}

// A meet of `scale` x 225 events and its entry file of `scale` x 8,000 lines, every bib taken
// from a competitor master so that every line is matched; the file goes into a copy of the meet
// whose slots were emptied.
struct EntrySetup {
  fs::path base;
  fs::path csv;

  explicit EntrySetup(int scale) {
    const int lines_wanted = kLines * scale;
    base = Dir().path() / ("base" + std::to_string(scale) + ".qrl");
    csv = Dir().path() / ("entries" + std::to_string(scale) + ".csv");
    Database db = ryvale::bench::NewMeetFile(base);
    ryvale::test::LargeMeetShape shape;
    shape.events = kEvents * scale;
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
    slots.BindAll(lines_wanted);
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
    // The copy the import goes into has its slots and results emptied: the entries of a meet
    // not run yet, which the import writes without a question.
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = NULL, [競技者名] = NULL, [競技者名カナ] = "
        "NULL,"
        " [学年] = NULL, [所属] = NULL, [所属カナ] = NULL, [都道府県] = NULL, [マスタ外] = 0");
    db.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = NULL, [記録] = NULL, [記録詳細] = NULL,"
        " [失格棄権] = NULL");
    tx.Commit();
    if (lines != lines_wanted) std::fprintf(stderr, "only %d lines\n", lines);
    std::ofstream(csv, std::ios::binary) << ryvale::cp932::Encode(text);
  }
};

EntrySetup& Entries(int scale) {
  static std::map<int, std::unique_ptr<EntrySetup>> setups;
  std::unique_ptr<EntrySetup>& s = setups[scale];
  if (!s) s = std::make_unique<EntrySetup>(scale);
  return *s;
}

void BM_CsvImport(benchmark::State& state, int scale) {
  EntrySetup& s = Entries(scale);
  const fs::path work = Dir().path() / "work.qrl";
  int64_t matched = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(s.base, work, fs::copy_options::overwrite_existing);
    {
      Database db(work);
      state.ResumeTiming();
      ryvale::exchange::CsvImport imp(db);
      // The file is read as the dialog reads it.
      const bool ok = imp.Data_ImportFile(s.csv);
      state.PauseTiming();
      if (!ok || !imp.ImportErrorText().empty()) state.SkipWithError("import failed");
      matched = db.QueryInt(
                      "SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [マスタ外] = 0 AND"
                      " [競技者名] IS NOT NULL")
                    .value_or(0);
    }
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(kLines * scale);
  state.counters["matched"] = static_cast<double>(matched);
}

// The yardstick: the same file read and split, each line's event found in a map, its fields
// inserted as a new entry row through one prepared statement, all in one transaction.
void BM_InProcessInsert(benchmark::State& state, int scale) {
  EntrySetup& s = Entries(scale);
  const fs::path work = Dir().path() / "yardstick.qrl";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(s.base, work, fs::copy_options::overwrite_existing);
    {
      Database db(work);
      state.ResumeTiming();
      std::map<std::pair<std::string, std::string>, int64_t> events;
      {
        Statement st = db.Prepare("SELECT [ID], [部門名], [種目名] FROM [マスタ_実施競技]");
        while (st.Step()) events.emplace(std::make_pair(st.Text(1), st.Text(2)), st.Int64(0));
      }
      ryvale::Transaction tx(db);
      Statement insert = db.Prepare(
          "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
          " [競技者名], [競技者名カナ], [学年], [所属], [所属カナ], [都道府県], [集計部門])"
          " VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      for (const std::string& line :
           ryvale::exchange::ReadCp932Lines(ryvale::exchange::ReadFileBytes(s.csv))) {
        const std::vector<std::string> f = ryvale::exchange::SplitFields(line);
        if (f.size() < 14) continue;
        auto e = events.find({f[0], f[2]});
        insert.Reset();
        insert.BindAll(e == events.end() ? 0 : e->second, std::stoll(f[3]), std::stoll(f[4]),
                       std::stoll(f[6]), f[7], f[8], f[9], f[10], f[11], f[12], f[13]);
        insert.Run();
      }
      insert = Statement();
      tx.Commit();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// The sqlite3 shell imports the 1x file into a plain table of fourteen columns.
void BM_Sqlite3Import(benchmark::State& state) {
  EntrySetup& s = Entries(1);
  const fs::path target = Dir().path() / "plain.db";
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

BENCHMARK(BM_Sqlite3Import)->Unit(benchmark::kMillisecond);

// One benchmark per size, each under its own name.
void RegisterSizes() {
  for (int scale : {1, 2, 4}) {
    const std::string x = "_" + std::to_string(scale) + "x";
    benchmark::RegisterBenchmark(("BM_CsvImport" + x).c_str(), BM_CsvImport, scale)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_InProcessInsert" + x).c_str(), BM_InProcessInsert, scale)
        ->Unit(benchmark::kMillisecond);
  }
}

// ---- the result file and its peak memory ------------------------------------------------------

// A result file of about `lines` lines: track events of three rounds (20, 5 and 1 heats of eight).
std::string ResultFile(int64_t lines) {
  struct Round {
    const char* name;
    int heats;
  };
  static const Round kRounds[] = {{"予選", 20}, {"準決勝", 5}, {"決勝", 1}};
  std::string text;
  text.reserve(static_cast<size_t>(lines) * 96);
  int64_t n = 0;
  for (int event = 1; n < lines; ++event) {
    const std::string ev = "100m_" + std::to_string(event);
    for (const Round& r : kRounds) {
      for (int heat = 1; heat <= r.heats; ++heat) {
        for (int lane = 1; lane <= 8; ++lane, ++n) {
          const int bib = static_cast<int>(n % 9000) + 1;
          text += "一般男子," + ev + "," + r.name + "," + std::to_string(heat) + "," +
                  std::to_string(9 - lane) + "," + std::to_string(lane) + "," +
                  std::to_string(bib) + ",選手" + std::to_string(bib) + ",せんしゅ," +
                  std::to_string(1 + bib % 3) + ",第" + std::to_string(bib % 97) +
                  "高校,こうこう,岡山,1" + std::to_string(lane) + "." + std::to_string(10 + heat) +
                  ",+1.2\r\n";
        }
      }
    }
  }
  return ryvale::cp932::Encode(text);
}

int64_t StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line)) {
    if (line.compare(0, n, key) == 0) return std::atoll(line.c_str() + n + 1);
  }
  return 0;
}

// The child: imports the file into the meet and prints base and peak memory (kB) and seconds;
// `marked` false: on a connection that marks nothing.
int PeakChild(const char* csv, const char* meet, bool marked) {
  ryvale::WorkFolder = fs::path(meet).parent_path();
  ryvale::SchemaVersion = ryvale::schema::kCurrentSchemaDate;
  Database db{fs::path(meet)};
  if (!marked) {
    ryvale::round_marks::Never(db);
    // As a marking connection keeps it: where SQLite keeps its statement journals and sorts is
    // no part of what the yardstick leaves out.
    db.ExecScript("PRAGMA temp_store=MEMORY");
  }
  const int64_t base = StatusKb("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  ryvale::exchange::CsvImport imp(db);
  const bool ok = imp.Data_ImportFile(csv);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%lld %lld %.2f %d\n", static_cast<long long>(base),
              static_cast<long long>(StatusKb("VmHWM:")), seconds,
              ok && imp.ImportErrorText().empty() ? 1 : 0);
  return 0;
}

struct ChildRun {
  long long base = 0, peak = 0;  // kB
  double seconds = 0;
  bool ok = false;
};

// The import of `csv` into a fresh copy of the empty meet `empty` in a child process; nullopt
// when the child failed.
std::optional<ChildRun> ImportInChild(const fs::path& csv, const fs::path& empty, bool marked) {
  const fs::path meet = Dir().path() / "results_run.qrl";
  fs::remove(meet);
  fs::remove(fs::path(meet.string() + "-journal"));
  fs::copy_file(empty, meet);
  const fs::path out = Dir().path() / "peak.txt";
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> args = {self, marked ? "--peak-child" : "--unmarked-child", csv.string(),
                                   meet.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  ChildRun run;
  int ok = 0;
  std::ifstream in(out);
  in >> run.base >> run.peak >> run.seconds >> ok;
  run.ok = ok != 0;
  return run;
}

void ResultImportPeak() {
  const char* env = std::getenv("RYVALE_RESULT_LINES");
  const int64_t lines = env ? std::atoll(env) : 200000;
  const fs::path csv = Dir().path() / "results.csv";
  {
    std::string bytes = ResultFile(lines);
    std::ofstream(csv, std::ios::binary) << bytes;
  }
  const fs::path empty = Dir().path() / "results_empty.qrl";
  fs::remove(empty);
  { Database db = ryvale::bench::NewMeetFile(empty); }
  const double mb = static_cast<double>(fs::file_size(csv)) / (1024.0 * 1024.0);
  // One run of either kind swings with the load of the machine by more than the difference
  // measured: five of each, the pairs in alternating order, and the median of each.
  constexpr int kPairs = 5;
  std::vector<ChildRun> marked_runs, unmarked_runs;
  for (int i = 0; i < kPairs; ++i) {
    for (const bool marked : {i % 2 == 0, i % 2 != 0}) {
      const std::optional<ChildRun> run = ImportInChild(csv, empty, marked);
      if (!run || run->seconds <= 0) {
        std::printf("Result CSV import%s: the child failed\n", marked ? "" : " without marking");
        return;
      }
      (marked ? marked_runs : unmarked_runs).push_back(*run);
    }
  }
  const auto median = [](std::vector<ChildRun> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const ChildRun& a, const ChildRun& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
  };
  const ChildRun run = median(marked_runs);
  const ChildRun unmarked = median(unmarked_runs);
  const double over = static_cast<double>(run.peak - run.base) / 1024.0;
  const double ratio = over / mb;
  std::printf(
      "\nResult CSV import of %lld lines (%.1f MB): %.1f s (median of %d)%s; peak memory %.0f MB, "
      "%.0f MB over the base of %.0f MB = %.2fx the file; target (at most 4x): %s\n",
      static_cast<long long>(lines), mb, run.seconds, kPairs,
      run.ok ? "" : " (FAILED or row errors)", static_cast<double>(run.peak) / 1024.0, over,
      static_cast<double>(run.base) / 1024.0, ratio, ratio <= 4.0 ? "MET" : "NOT MET");
  const double cost = run.seconds / unmarked.seconds;
  std::printf(
      "Against the same import on a connection that marks no round (%.1f s, median of %d%s): "
      "%.2fx; target (at most 1.3x): %s\n",
      unmarked.seconds, kPairs, unmarked.ok ? "" : ", FAILED or row errors", cost,
      cost <= 1.3 ? "MET" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--peak-child") return PeakChild(argv[2], argv[3], true);
  if (argc == 4 && std::string(argv[1]) == "--unmarked-child") {
    return PeakChild(argv[2], argv[3], false);
  }
  RegisterSizes();
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 7);
  if (!medians) return 1;

  auto median = [&](const std::string& name) { return ryvale::bench::Median(*medians, name); };
  const double ours[3] = {median("BM_CsvImport_1x"), median("BM_CsvImport_2x"),
                          median("BM_CsvImport_4x")};
  const double yard[3] = {median("BM_InProcessInsert_1x"), median("BM_InProcessInsert_2x"),
                          median("BM_InProcessInsert_4x")};
  const double plain = median("BM_Sqlite3Import");
  if (ours[0] > 0 && ours[2] > 0) {
    std::printf("\nEntry CSV import of %d / %d / %d lines: %.1f / %.1f / %.1f ms\n", kLines,
                2 * kLines, 4 * kLines, ours[0], ours[1], ours[2]);
    const double growth = ours[2] / ours[0];
    std::printf("4x file against 1x: %.2fx, target (at most 4.4x): %s\n", growth,
                growth <= 4.4 ? "MET" : "NOT MET");
  }
  if (ours[0] > 0 && yard[0] > 0) {
    ryvale::bench::RatioTarget target;
    std::printf("Against the in-process yardstick (%.1f / %.1f / %.1f ms):", yard[0], yard[1],
                yard[2]);
    for (int i = 0; i < 3; ++i) {
      if (ours[i] > 0 && yard[i] > 0) {
        const double r = ours[i] / yard[i];
        std::printf(" %.2fx %s;", r, target.Judge(r));
      }
    }
    std::printf(" target (at most 3x): %s\n", target.Verdict());
  }
  if (ours[0] > 0 && plain > 0) {
    std::printf("For the record, sqlite3 .import of the 1x file: %.1f ms (%.2fx)\n", plain,
                ours[0] / plain);
  }
  ResultImportPeak();
  return 0;
}
