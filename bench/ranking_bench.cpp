// Ranking and qualifying every round of a large meet, against merely reading its result rows.
// The ranking runs before every overall view and every output, so re-ranking a meet must stay
// within a small multiple (3x) of the read it cannot avoid.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"
#include "ranking/overall_ranking.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

using ryvale::Database;
using ryvale::Statement;
using ryvale::test::MeetRound;

struct Meet {
  ryvale::test::TempDir dir;
  Database db;
  std::vector<MeetRound> rounds;
  int64_t rows = 0;

  Meet() {
    ryvale::WorkFolder = dir.path();
    ryvale::SchemaVersion = ryvale::schema::kCurrentSchemaDate;
    db = Database(dir.path() / "large.qrl", Database::Mode::kCreate);
    ryvale::schema::CreateTables(db);
    ryvale::schema::FillTemplateRows(db);
    rounds = ryvale::test::BuildLargeMeet(db);
    rows = db.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録]").value_or(0);
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

void RankEveryRound(Meet& m) {
  for (const MeetRound& r : m.rounds) Mod0110::RankAll(m.db, r.event_id, r.round);
}

// The columns of the result rows the ranking itself reads, round by round.
void BM_ReadResultRows(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const MeetRound& r : m.rounds) {
      Statement st = m.db.Prepare(
          "SELECT [ID], [組], [レーン], [着順], [記録], [記録詳細], [総合順位], [順位集計部門],"
          "       [番組編成着順], [次ラウンド進出]"
          "  FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?");
      st.BindAll(r.event_id, r.round);
      while (st.Step()) {
        sum += st.Int64(0) + st.OptInt64(1).value_or(0) + st.OptInt64(2).value_or(0) +
               st.OptInt64(3).value_or(0) + st.OptInt64(4).value_or(0) +
               st.OptInt64(5).value_or(0) + st.OptInt64(6).value_or(0) +
               static_cast<int64_t>(st.Text(7).size()) + st.OptInt64(8).value_or(0) +
               st.OptInt64(9).value_or(0);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows"] = static_cast<double>(m.rows);
}

// The usual case: the meet was ranked before and nothing changed since.
void BM_RankUnchangedMeet(benchmark::State& state) {
  Meet& m = TheMeet();
  RankEveryRound(m);
  for (auto _ : state) RankEveryRound(m);
  state.counters["rows"] = static_cast<double>(m.rows);
}

// Every derived column written anew: one committed transaction per round, so this one is
// bound by the disk's syncs rather than by the ranking.
void BM_RankMeetFromScratch(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    state.PauseTiming();
    m.db.Execute(
        "UPDATE [マスタ_トラック記録] SET [総合順位] = NULL, [順位集計部門] = NULL,"
        " [番組編成着順] = NULL, [次ラウンド進出] = NULL");
    state.ResumeTiming();
    RankEveryRound(m);
  }
  state.counters["rows"] = static_cast<double>(m.rows);
}

BENCHMARK(BM_ReadResultRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankUnchangedMeet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankMeetFromScratch)->Unit(benchmark::kMillisecond);

// Keeps the median time of each benchmark for the comparison printed at the end (the median of
// several repetitions, since other work on the machine disturbs single runs).
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        seconds[name] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Iteration && !seconds.count(name)) {
        seconds[name] = run.GetAdjustedRealTime();
      }
    }
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  // Five repetitions unless the command line asks otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  bool asked = false;
  for (int i = 1; i < argc; ++i) {
    asked = asked || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
  }
  if (!asked) {
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
  }
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();

  auto read = recorder.seconds.find("BM_ReadResultRows");
  if (read == recorder.seconds.end() || read->second <= 0) return 0;
  for (const char* name : {"BM_RankUnchangedMeet", "BM_RankMeetFromScratch"}) {
    auto it = recorder.seconds.find(name);
    if (it == recorder.seconds.end()) continue;
    double ratio = it->second / read->second;
    if (std::string(name) == "BM_RankUnchangedMeet") {
      std::printf("%s / BM_ReadResultRows = %.2f (target <= 3: %s)\n", name, ratio,
                  ratio <= 3.0 ? "met" : "NOT met");
    } else {
      std::printf("%s / BM_ReadResultRows = %.2f\n", name, ratio);
    }
  }
  return 0;
}
