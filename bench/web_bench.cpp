// The quick-results page (the time table and the bulletin of every heat, kind 4) of a large meet
// at its end, every heat recorded, against reading the same result rows with one prepared query
// per round. Writing the page must stay within a small multiple (3x) of that read.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/named_queries.h"
#include "core/selection_helpers.h"
#include "output/web/web_writer.h"
#include "ranking/overall_ranking.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

using ryvale::Database;
using ryvale::Statement;

struct Meet {
  ryvale::test::TempDir dir;
  Database db;
  std::vector<ryvale::test::MeetRound> rounds;
  size_t page_bytes = 0;
  int64_t rows = 0;

  Meet() {
    db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    rounds = ryvale::test::BuildLargeMeet(db);
    ryvale::Transaction tx(db);
    db.Execute(
        "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('競技会名', '大記録会')");
    db.Execute(
        "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('ラウンド通過表示', '1')");
    // Every round timed, recorded heat by heat, with its wind rows.
    db.Execute(
        "UPDATE [マスタ_実施競技] SET [風計測] = 1, [開始時刻0] = '10:00', [開始時刻1] = '13:00',"
        " [開始時刻2] = '16:00', [日付0] = '05/03', [日付1] = '05/03', [日付2] = '05/04'");
    for (const auto& r : rounds) {
      const int heats = static_cast<int>(
          db.QueryInt(
                "SELECT MAX([組]) FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?",
                r.event_id, r.round)
              .value_or(0));
      db.Execute(
          "INSERT INTO [マスタ_写真判定状況] ([種目ID], [ラウンド], [順序], [状況]) VALUES (?, ?, "
          "0, ?)",
          r.event_id, r.round, std::string(heats, '2'));
      for (int h = 1; h <= heats; ++h) {
        db.Execute(
            "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, ?, ?, "
            "?)",
            r.event_id, r.round, h, h * 3 - 7);
      }
    }
    tx.Commit();
    // The meet ranked as the result views and the batch leave it.
    {
      Frm6120::Writer w(db, Frm6120::QuickResultsParams("", nullptr));
      std::string page;
      w.WritePage(page);
    }
    rows = db.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録]").value_or(0);
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

// The rows the bulletins show, read with one prepared query per round.
void BM_ReadResultRows(benchmark::State& state) {
  Meet& m = TheMeet();
  const std::string individual =
      "SELECT * FROM (" + Mod0200::QuerySql("トラック記録抽出個人") +
      ") WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [組],[着順補正],[総合順補正],[画面表示順]";
  const std::string relay =
      "SELECT * FROM (" + Mod0200::QuerySql("トラック記録抽出リレー") +
      ") WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [組],[着順補正],[総合順補正],[画面表示順]";
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& r : m.rounds) {
      Statement st = m.db.Prepare(r.event_id % 10 == 0 ? relay : individual);
      st.BindAll(r.event_id, r.round);
      sum += ryvale::bench::ReadTexts(st);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows"] = static_cast<double>(m.rows);
}

void BM_QuickResultsPage(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    Frm6120::Params p = Frm6120::QuickResultsParams("", nullptr);
    Frm6120::Writer w(m.db, p);
    std::string page;
    w.WritePage(page);
    m.page_bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["bytes"] = static_cast<double>(m.page_bytes);
}

// The ranking of every round, which the page runs before it reads a round (for the figure).
void BM_RankRounds(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    for (const auto& r : m.rounds) Mod0110::RankAll(m.db, r.event_id, r.round);
  }
}

BENCHMARK(BM_ReadResultRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickResultsPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankRounds)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 5);
  if (!medians) return 1;
  const double read = ryvale::bench::Median(*medians, "BM_ReadResultRows");
  const double page = ryvale::bench::Median(*medians, "BM_QuickResultsPage");
  if (read <= 0 || page <= 0) return 0;
  ryvale::bench::RatioTarget target;
  const double ratio = page / read;
  std::printf(
      "\nQuick-results page of the large meet: %.1f ms, reading its result rows once: %.1f ms\n",
      page, read);
  std::printf("  %-42s %6.2fx  target <= 3x: %s\n", "page / read", ratio, target.Judge(ratio));
  const double rank = ryvale::bench::Median(*medians, "BM_RankRounds");
  if (rank > 0) std::printf("  of which ranking every round: %.1f ms\n", rank);
  std::printf("Target (the page costs at most 3x reading its rows): %s\n", target.Verdict());
  return 0;
}
