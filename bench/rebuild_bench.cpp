// The database rebuild of a generated large meet: from the competition file against copying its
// fourteen tables into a copy of the template with INSERT ... SELECT (target: at most 3x), and
// from the same meet as a Jet file against one read of those tables through libmdb (target: at
// most 2x).

#include <benchmark/benchmark.h>
#include <mdbtools.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"
#include "maintenance/rebuild.h"
#include "support/jet_writer.h"
#include "support/large_meet.h"
#include "support/old_meet.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;

class QuietWindow : public ryvale::maintenance::RebuildWindow {
 public:
  ryvale::ProgressPanel& Progress() override { return panel; }
  void AppendMessage(const std::string&) override {}
  std::optional<std::string> AskTarget(const ryvale::maintenance::TargetDialog&) override {
    return std::nullopt;
  }
  ryvale::ProgressPanel panel;
};

struct Setup {
  ryvale::test::TempDir dir;
  fs::path program, sqlite, jet;
  int64_t rows = 0;

  Setup() {
    program = dir.path() / "prog";
    fs::create_directories(program);
    ryvale::schema::CreateTemplateFile(program / "Shell.qrl");
    sqlite = dir.path() / "meet.qrl";
    jet = dir.path() / "meet.mdb";
    Database db = ryvale::bench::NewMeetFile(sqlite);
    ryvale::test::BuildLargeMeet(db);
    ryvale::test::BuildLargeCompetitorMaster(db);
    std::vector<ryvale::test::JetTable> tables;
    for (ryvale::test::JetTable& t : ryvale::test::JetTablesOf(db)) {
      for (const char* name : ryvale::maintenance::kRebuildTables) {
        if (t.name == name) {
          rows += static_cast<int64_t>(t.rows.size());
          tables.push_back(std::move(t));
          break;
        }
      }
    }
    ryvale::test::WriteJetFile(jet, tables);
  }
};

Setup& TheSetup() {
  static Setup s;
  return s;
}

void Rebuild(benchmark::State& state, const fs::path& source) {
  Setup& s = TheSetup();
  const fs::path target = s.dir.path() / "rebuilt.qrl";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
    QuietWindow window;
    ryvale::maintenance::RebuildSetup setup;
    setup.source = source;
    setup.program_folder = s.program;
    ryvale::maintenance::Rebuild job(window, setup);
    job.pstrFileName = target.string();
    if (job.Timer1_Timer() != ryvale::maintenance::RebuildOutcome::kDone) {
      state.SkipWithError("the rebuild failed");
    }
  }
  state.counters["rows"] = static_cast<double>(s.rows);
}

void BM_RebuildFromSqlite(benchmark::State& state) { Rebuild(state, TheSetup().sqlite); }
void BM_RebuildFromJet(benchmark::State& state) { Rebuild(state, TheSetup().jet); }

// The plain copy: the template copied, the fourteen tables copied into it in one transaction.
void BM_InsertSelect(benchmark::State& state) {
  Setup& s = TheSetup();
  const fs::path target = s.dir.path() / "copied.qrl";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
    fs::copy_file(s.program / "Shell.qrl", target);
    Database db(target);
    db.Execute("ATTACH ? AS src", s.sqlite.string());
    ryvale::Transaction tx(db);
    for (const char* t : ryvale::maintenance::kRebuildTables) {
      db.ExecScript(std::string("INSERT INTO main.[") + t + "] SELECT * FROM src.[" + t + "]");
    }
    tx.Commit();
  }
}

// One read of the fourteen tables through libmdb: every column of every row as text.
void BM_LibmdbRead(benchmark::State& state) {
  Setup& s = TheSetup();
  int64_t read = 0;
  for (auto _ : state) {
    read = 0;
    MdbHandle* mdb = mdb_open(s.jet.c_str(), MDB_NOFLAGS);
    mdb_read_catalog(mdb, MDB_TABLE);
    for (const char* name : ryvale::maintenance::kRebuildTables) {
      std::string n = name;
      MdbTableDef* table = mdb_read_table_by_name(mdb, n.data(), MDB_TABLE);
      if (!table) continue;
      mdb_read_columns(table);
      std::vector<std::vector<char>> values(table->num_cols, std::vector<char>(MDB_BIND_SIZE));
      for (unsigned i = 0; i < table->num_cols; ++i) {
        mdb_bind_column(table, static_cast<int>(i) + 1, values[i].data(), nullptr);
      }
      mdb_rewind_table(table);
      while (mdb_fetch_row(table)) ++read;
      mdb_free_tabledef(table);
    }
    mdb_close(mdb);
  }
  if (read != TheSetup().rows) state.SkipWithError("libmdb read another number of rows");
  state.counters["rows"] = static_cast<double>(read);
}

BENCHMARK(BM_RebuildFromSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildFromJet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibmdbRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ryvale::test::TempDir work;
  ryvale::WorkFolder = work.path();
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 5);
  if (!medians) return 1;
  auto median = [&](const char* name) { return ryvale::bench::Median(*medians, name); };
  const double from_sqlite = median("BM_RebuildFromSqlite");
  const double copy = median("BM_InsertSelect");
  const double from_jet = median("BM_RebuildFromJet");
  const double read = median("BM_LibmdbRead");
  ryvale::bench::RatioTarget three{3.0}, two{2.0};
  std::printf("\nRebuild of the large meet (%lld rows in its fourteen tables):\n",
              static_cast<long long>(TheSetup().rows));
  if (from_sqlite > 0 && copy > 0) {
    std::printf(
        "  from the competition file %.1f ms; INSERT ... SELECT into a template copy "
        "%.1f ms: %.2fx, target (at most 3x): %s\n",
        from_sqlite, copy, from_sqlite / copy, three.Judge(from_sqlite / copy));
  }
  if (from_jet > 0 && read > 0) {
    std::printf(
        "  from the Jet file %.1f ms; one libmdb read of the tables %.1f ms: %.2fx, "
        "target (at most 2x): %s\n",
        from_jet, read, from_jet / read, two.Judge(from_jet / read));
  }
  return 0;
}
