// Ranking and qualifying every round of a large meet, against merely reading its result rows.
// The ranking runs before every overall view and every output, so ranking a meet, whether
// nothing changed or every rank is new, must stay within a small multiple (3x) of the read it
// cannot avoid. The whole meet is ranked in one transaction (RankMeet); ranking round by
// round, a transaction each, is measured beside it.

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
  std::vector<Mod0110::TrackRound> rounds;
  int64_t rows = 0;

  Meet() {
    db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    for (const MeetRound& r : ryvale::test::BuildLargeMeet(db)) {
      rounds.push_back({r.event_id, r.round});
    }
    rows = db.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録]").value_or(0);
  }

  // Every derived column gone, as in a meet that was never ranked.
  void ClearRanks() {
    db.Execute(
        "UPDATE [マスタ_トラック記録] SET [総合順位] = NULL, [順位集計部門] = NULL,"
        " [番組編成着順] = NULL, [次ラウンド進出] = NULL");
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

void RankMeet(Meet& m) { Mod0110::RankMeet(m.db, m.rounds); }

// The way a caller ranked many rounds before RankMeet existed: a transaction per round.
void RankEachRound(Meet& m) {
  for (const Mod0110::TrackRound& r : m.rounds) Mod0110::RankAll(m.db, r.eventId, r.round);
}

constexpr const char* kReadSql =
    "SELECT [ID], [組], [レーン], [着順], [記録], [記録詳細], [総合順位], [順位集計部門],"
    "       [番組編成着順], [次ラウンド進出]"
    "  FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?";

int64_t SumOfRow(const Statement& st) {
  return st.Int64(0) + st.OptInt64(1).value_or(0) + st.OptInt64(2).value_or(0) +
         st.OptInt64(3).value_or(0) + st.OptInt64(4).value_or(0) + st.OptInt64(5).value_or(0) +
         st.OptInt64(6).value_or(0) + static_cast<int64_t>(st.Text(7).size()) +
         st.OptInt64(8).value_or(0) + st.OptInt64(9).value_or(0);
}

// The columns of the result rows the ranking itself reads, round by round, the way every
// reader of a round does it (a statement prepared for the round).
void BM_ReadResultRows(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const Mod0110::TrackRound& r : m.rounds) {
      Statement st = m.db.Prepare(kReadSql);
      st.BindAll(r.eventId, r.round);
      while (st.Step()) sum += SumOfRow(st);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows"] = static_cast<double>(m.rows);
}

// The same read with one statement prepared once and reused for every round: a stricter
// yardstick than the reads the program does, shown beside the other.
void BM_ReadResultRowsOneStatement(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    int64_t sum = 0;
    Statement st = m.db.Prepare(kReadSql);
    for (const Mod0110::TrackRound& r : m.rounds) {
      st.Reset();
      st.BindAll(r.eventId, r.round);
      while (st.Step()) sum += SumOfRow(st);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows"] = static_cast<double>(m.rows);
}

// The usual case: the meet was ranked before and nothing changed since.
template <void (*Rank)(Meet&)>
void RankUnchanged(benchmark::State& state) {
  Meet& m = TheMeet();
  Rank(m);
  for (auto _ : state) Rank(m);
  state.counters["rows"] = static_cast<double>(m.rows);
}

// Every derived column of every round written anew.
template <void (*Rank)(Meet&)>
void RankFromScratch(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    state.PauseTiming();
    m.ClearRanks();
    state.ResumeTiming();
    Rank(m);
  }
  state.counters["rows"] = static_cast<double>(m.rows);
}

void BM_RankUnchangedMeet(benchmark::State& state) { RankUnchanged<RankMeet>(state); }
void BM_RankMeetFromScratch(benchmark::State& state) { RankFromScratch<RankMeet>(state); }
void BM_RankEachRoundUnchanged(benchmark::State& state) { RankUnchanged<RankEachRound>(state); }
// One committed transaction per round: bound by the disk's syncs rather than by the ranking.
void BM_RankEachRoundFromScratch(benchmark::State& state) { RankFromScratch<RankEachRound>(state); }

BENCHMARK(BM_ReadResultRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadResultRowsOneStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankUnchangedMeet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankMeetFromScratch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankEachRoundUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankEachRoundFromScratch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv);
  if (!medians) return 1;

  // Medians of this run; a benchmark left out by a filter is left out of the comparison.
  auto median = [&](const char* name) { return ryvale::bench::Median(*medians, name); };
  const double read = median("BM_ReadResultRows");
  const double lean_read = median("BM_ReadResultRowsOneStatement");
  if (read <= 0) return 0;

  struct Line {
    const char* what;
    const char* name;
    bool judged;  // counts for the target
  };
  const Line lines[] = {
      {"whole meet (RankMeet), unchanged", "BM_RankUnchangedMeet", true},
      {"whole meet (RankMeet), from scratch", "BM_RankMeetFromScratch", true},
      {"round by round (RankAll), unchanged", "BM_RankEachRoundUnchanged", false},
      {"round by round (RankAll), from scratch", "BM_RankEachRoundFromScratch", false},
  };
  std::printf("\nRanking time / time to read the result rows round by round (%.1f ms)", read);
  if (lean_read > 0) std::printf("; in brackets: / one reused statement (%.1f ms)", lean_read);
  std::printf("\n");
  ryvale::bench::RatioTarget target;
  for (const Line& line : lines) {
    const double t = median(line.name);
    if (t <= 0) continue;
    const double ratio = t / read;
    std::printf("  %-40s %8.1f ms %6.2fx", line.what, t, ratio);
    if (lean_read > 0) std::printf("  (%.2fx)", t / lean_read);
    if (line.judged) std::printf("  target <= 3x: %s", target.Judge(ratio));
    std::printf("\n");
  }
  if (target.judged) {
    std::printf("Target (ranking the whole meet costs at most 3x reading it): %s\n",
                target.Verdict());
  }
  return 0;
}
