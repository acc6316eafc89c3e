// The results CSV of the whole generated large meet (150 events of three rounds, 5 heats of 8
// lanes, every slot filled), against ranking the same rounds and reading each round's rows with
// one prepared query, its lines joined and encoded in CP932, in the same run. The writer also
// brings the entry copies up to date and looks up each heat's wind; the file is written whole.
// Target: at most 2x.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/database.h"
#include "core/named_queries.h"
#include "core/selection_helpers.h"
#include "output/results_csv.h"
#include "ranked_meet.h"
#include "support/temp_dir.h"

namespace {

using ryvale::Database;
using ryvale::Statement;

struct Meet : ryvale::bench::RankedMeet {
  Meet() {
    // A first export ranks every round and brings the copies up to date, as a meet's earlier
    // outputs would have.
    ryvale::SelectedEvents = {0};
    Frm9170::ResultWriter(db, nullptr).OutputResultMain(dir.path() / "first.csv", 0, -1, {});
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

void BM_ResultsCsv(benchmark::State& state) {
  Meet& m = TheMeet();
  const auto file = m.dir.path() / "results.csv";
  for (auto _ : state) {
    ryvale::SelectedEvents = {0};
    if (!Frm9170::ResultWriter(m.db, nullptr).OutputResultMain(file, 0, -1, {})) {
      state.SkipWithError("not written");
    }
  }
}

// Every round ranked, its rows read by one prepared query (slot, result and the heat's wind),
// each row joined into a line and the lines encoded.
void BM_RankAndRead(benchmark::State& state) {
  Meet& m = TheMeet();
  const std::string individual =
      "SELECT Q.*, (SELECT W.[風] FROM [マスタ_トラック風] AS W WHERE W.[種目ID] = Q.[種目ID]"
      " AND W.[ラウンド] = Q.[ラウンド] AND W.[組] = Q.[組]) FROM (" +
      Mod0200::QuerySql("トラック記録抽出個人") +
      ") AS Q WHERE Q.[種目ID] = ? AND Q.[ラウンド] = ?"
      " ORDER BY Q.[組], Q.[着順補正], Q.[総合順補正], Q.[画面表示順]";
  const std::string relay = "SELECT Q.* FROM (" +
                            Mod0200::QuerySql("トラック記録抽出リレー走者カナ付") +
                            ") AS Q WHERE Q.[種目ID] = ? AND Q.[ラウンド] = ?"
                            " ORDER BY Q.[組], Q.[総合順補正], Q.[着順補正], Q.[画面表示順]";
  for (auto _ : state) {
    benchmark::DoNotOptimize(ryvale::bench::RankAndReadRounds(m, individual, relay));
  }
  state.counters["rows"] = static_cast<double>(m.lines);
}

BENCHMARK(BM_ResultsCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankAndRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 7);
  if (!medians) return 1;
  const double csv = ryvale::bench::Median(*medians, "BM_ResultsCsv");
  const double read = ryvale::bench::Median(*medians, "BM_RankAndRead");
  if (csv > 0 && read > 0) {
    ryvale::bench::RatioTarget target{2.0};
    std::printf(
        "\nResults CSV of the large meet: %.1f ms; ranking the same rounds and reading their rows"
        " (one query each, lines encoded): %.1f ms\nRatio %.2fx, target (at most 2x): %s\n",
        csv, read, csv / read, target.Judge(csv / read));
  }
  return 0;
}
