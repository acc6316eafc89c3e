// Building the next round of every event of a large meet, against ranking the rounds it is built
// from. Building re-ranks the round and then reads its qualifiers, clears the target round and
// writes the new heats, so it is compared with the ranking it cannot avoid (RankMeet of the same
// rounds, nothing changed since the last ranking). The program builds one event per command, a
// transaction each; building the whole meet in one transaction is measured beside it.
//
// An event a transaction commits 150 times, and each commit waits for the disk's syncs, which on
// a shared disk cost more than building the event: against a ranking that commits nothing the
// ratio measures the disk. It is judged against ranking the same rounds an event a transaction,
// each ranking its round afresh and committing what it wrote, so that both sides pay the same
// syncs; the ratio against the ranking in one transaction is printed for the record.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"
#include "programme/heat_building.h"
#include "programme/random_source.h"
#include "ranking/overall_ranking.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

using ryvale::Database;

struct Meet {
  ryvale::test::TempDir dir;
  Database db;
  std::vector<int32_t> events;
  std::vector<Mod0110::TrackRound> source_rounds;
  Mod4000::UniformRandom random{20250214};

  Meet() {
    db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    for (const ryvale::test::MeetRound& r : ryvale::test::BuildLargeMeet(db)) {
      if (r.round != 0) continue;
      events.push_back(r.event_id);
      source_rounds.push_back({r.event_id, 0});
    }
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) SELECT [ID] FROM [マスタ_実施競技]");
    Mod4000::SetRandom(&random);
    Mod0110::RankMeet(db, source_rounds);
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

void BM_RankSourceRounds(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) Mod0110::RankMeet(m.db, m.source_rounds);
  state.counters["events"] = static_cast<double>(m.events.size());
}

// Each source round ranked afresh in a transaction of its own: its derived columns cleared and
// worked out again, so that every commit writes and syncs as a build's does.
void BM_RankSourceRoundsEach(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    for (const Mod0110::TrackRound& r : m.source_rounds) {
      ryvale::Transaction tx(m.db);
      m.db.Execute(
          "UPDATE [マスタ_トラック記録] SET [総合順位] = NULL, [順位集計部門] = NULL,"
          " [番組編成着順] = NULL, [次ラウンド進出] = NULL WHERE [種目ID] = ? AND [ラウンド] = ?",
          r.eventId, r.round);
      Mod0110::RankAll(m.db, r.eventId, r.round);
      tx.Commit();
    }
  }
  state.counters["events"] = static_cast<double>(m.events.size());
}

void BM_BuildNextRounds(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    for (int32_t e : m.events) benchmark::DoNotOptimize(Mod4000::Banhen(m.db, e, 0, ""));
  }
  state.counters["events"] = static_cast<double>(m.events.size());
}

void BM_BuildNextRoundsOneTransaction(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    ryvale::Transaction tx(m.db);
    for (int32_t e : m.events) benchmark::DoNotOptimize(Mod4000::Banhen(m.db, e, 0, ""));
    tx.Commit();
  }
  state.counters["events"] = static_cast<double>(m.events.size());
}

BENCHMARK(BM_RankSourceRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankSourceRoundsEach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildNextRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildNextRoundsOneTransaction)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 5);
  if (!medians) return 1;

  auto median = [&](const char* name) { return ryvale::bench::Median(*medians, name); };
  const double rank = median("BM_RankSourceRounds");
  const double rank_each = median("BM_RankSourceRoundsEach");
  const double each = median("BM_BuildNextRounds");
  const double whole = median("BM_BuildNextRoundsOneTransaction");
  struct Line {
    const char* what;
    double t;
    const char* against;
    double base;
    double most;
  };
  const Line lines[] = {
      {"an event a transaction (as the dialog)", each,
       "ranking the same rounds afresh, an event a transaction", rank_each, 15.0},
      {"the whole meet in one transaction", whole,
       "ranking the same rounds in one transaction (RankMeet)", rank, 4.0},
  };
  std::printf("\nBuilding the next round of every event:\n");
  for (const Line& line : lines) {
    if (line.t <= 0 || line.base <= 0) continue;
    ryvale::bench::RatioTarget target{line.most};
    const double r = line.t / line.base;
    std::printf("  %-40s %8.1f ms / %s (%.1f ms): %6.2fx  target <= %.0fx: %s\n", line.what, line.t,
                line.against, line.base, r, line.most, target.Judge(r));
  }
  if (each > 0 && rank > 0) {
    std::printf(
        "  for the record, an event a transaction against RankMeet in one transaction (no sync): "
        "%.2fx\n",
        each / rank);
  }
  return 0;
}
