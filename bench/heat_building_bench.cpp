// Building the next round of every event of a large meet, against ranking the rounds it is built
// from. Building re-ranks the round and then reads its qualifiers, clears the target round and
// writes the new heats, so it is compared with the ranking it cannot avoid (RankMeet of the same
// rounds, nothing changed since the last ranking). The program builds one event per command, a
// transaction each; building the whole meet in one transaction is measured beside it.

#include <benchmark/benchmark.h>

#include <optional>

#include <cstdio>
#include <map>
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
BENCHMARK(BM_BuildNextRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildNextRoundsOneTransaction)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 5);
  if (!medians) return 1;

  auto median = [&](const char* name) { return ryvale::bench::Median(*medians, name); };
  const double rank = median("BM_RankSourceRounds");
  if (rank <= 0) return 0;
  std::printf(
      "\nBuilding the next round of every event / ranking the same rounds (RankMeet, "
      "%.1f ms)\n",
      rank);
  const std::pair<const char*, const char*> lines[] = {
      {"an event a transaction (as the dialog)", "BM_BuildNextRounds"},
      {"the whole meet in one transaction", "BM_BuildNextRoundsOneTransaction"},
  };
  for (const auto& [what, name] : lines) {
    const double t = median(name);
    if (t > 0) std::printf("  %-40s %8.1f ms %6.2fx\n", what, t, t / rank);
  }
  return 0;
}
