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
#include "core/cp932.h"
#include "core/database.h"
#include "core/named_queries.h"
#include "core/selection_helpers.h"
#include "exchange/federation_output.h"
#include "ranking/overall_ranking.h"
#include "ranking/ranking_wiring.h"
#include "support/large_meet.h"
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

struct Meet {
  ryvale::test::TempDir dir;
  Database db;
  std::vector<ryvale::test::MeetRound> rounds;
  std::vector<int> kinds;  // per round: its event's kind
  int64_t lines = 0;

  Meet() {
    db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    rounds = ryvale::test::BuildLargeMeet(db);
    ryvale::InstallRankingHooks();
    for (const auto& r : rounds) {
      kinds.push_back(static_cast<int>(
          db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", r.event_id)
              .value_or(0)));
    }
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
    int64_t lines = 0, bytes = 0;
    for (size_t i = 0; i < m.rounds.size(); ++i) {
      const auto& r = m.rounds[i];
      Mod0110::RankAll(m.db, r.event_id, r.round);
      Statement st = m.db.Prepare(m.kinds[i] == 1 ? relay : individual);
      st.BindAll(r.event_id, r.round);
      std::string text;
      while (st.Step()) {
        for (int c = 0; c < st.ColumnCount(); ++c) {
          if (c) text += ',';
          text += st.Text(c);
        }
        text += "\r\n";
        ++lines;
      }
      bytes += static_cast<int64_t>(ryvale::cp932::Encode(text).size());
    }
    m.lines = lines;
    benchmark::DoNotOptimize(bytes);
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
