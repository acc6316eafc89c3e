// The six federation record-application files of the whole generated large meet (150 events of
// three rounds, 5 heats of 8 lanes, every slot filled), against ranking the same rounds and
// reading each round's rows with one prepared query, its lines joined and encoded in CP932, in
// the same run. The files also bring the entry copies up to date per round, count each round's
// rows for the progress, look up the heats' winds and relay runners' masters, and are written
// whole. Target: at most 2x.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/database.h"
#include "core/named_queries.h"
#include "core/selection_helpers.h"
#include "exchange/federation_output.h"
#include "ranked_meet.h"
#include "support/temp_dir.h"

namespace {

using ryvale::Database;
using ryvale::Statement;
using ryvale::exchange::FederationFileSuffix;
using ryvale::exchange::FederationOutput;

bool SixFiles(Database& db, const std::filesystem::path& folder) {
  FederationOutput run(db, nullptr);
  run.GetNewRecString();
  run.GetMstProperty();
  Mod3030::SelectAllEvents(db);
  bool all = true;
  for (int kind = 1; kind <= 6; ++kind) {
    all = run.OutputCSV_00Main(kind, folder, "24330123" + FederationFileSuffix(kind),
                               kind <= 2 ? 2 : 0, "") &&
          all;
  }
  return all;
}

struct Meet : ryvale::bench::RankedMeet {
  Meet() {
    // A first run ranks every round and brings the copies up to date, as a meet's earlier
    // outputs would have.
    SixFiles(db, dir.path());
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

void BM_FederationFiles(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    if (!SixFiles(m.db, m.dir.path())) state.SkipWithError("not written");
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
      ") AS Q WHERE Q.[種目ID] = ? AND Q.[ラウンド] = ? AND Q.[着順補正] < 9999"
      " ORDER BY Q.[組], Q.[総合順補正], Q.[着順補正], Q.[画面表示順]";
  const std::string relay =
      "SELECT Q.* FROM (" + Mod0200::QuerySql("トラック記録抽出リレー走者カナ付") +
      ") AS Q WHERE Q.[種目ID] = ? AND Q.[ラウンド] = ? AND Q.[着順補正] < 9999"
      " ORDER BY Q.[組], Q.[総合順補正], Q.[着順補正], Q.[画面表示順]";
  for (auto _ : state) {
    benchmark::DoNotOptimize(ryvale::bench::RankAndReadRounds(m, individual, relay));
  }
  state.counters["rows"] = static_cast<double>(m.lines);
}

BENCHMARK(BM_FederationFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankAndRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 3);
  if (!medians) return 1;
  const double files = ryvale::bench::Median(*medians, "BM_FederationFiles");
  const double read = ryvale::bench::Median(*medians, "BM_RankAndRead");
  if (files > 0 && read > 0) {
    ryvale::bench::RatioTarget target{2.0};
    std::printf(
        "\nFederation files of the large meet: %.1f ms; ranking the same rounds and reading their"
        " rows (one query each, lines encoded): %.1f ms\nRatio %.2fx, target (at most 2x): %s\n",
        files, read, files / read, target.Judge(files / read));
  }
  return 0;
}
