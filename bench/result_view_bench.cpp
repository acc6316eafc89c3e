// Drawing the largest result round of a large meet in the track result view, its heats tab (with
// wind and checker) and its overall-ranking tab (which ranks the round first), against reading
// the same rows with one prepared query. A draw must stay within a small multiple (3x) of the
// read it cannot avoid.

#include <benchmark/benchmark.h>

#include <optional>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/named_queries.h"
#include "core/schema.h"
#include "editing/grid_editor.h"
#include "ranking/overall_ranking.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"
#include "views/main_views.h"

namespace {

using ryvale::Database;
using ryvale::Statement;

using ryvale::bench::QuietHost;
using ryvale::bench::QuietWindow;

struct Meet {
  ryvale::test::TempDir dir;
  Database db;
  int32_t event_id = 0;
  int round = 0;
  int64_t rows = 0;
  Mod0130::Lock lock;
  QuietHost host;
  QuietWindow window;
  std::unique_ptr<ryvale::editing::GridEditor> editor;
  std::unique_ptr<ryvale::views::MainViews> views;

  Meet() {
    db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    ryvale::test::BuildLargeMeet(db);
    // The largest round of an individual event, with what the slot generation would have made
    // for it: counters, wind rows and the photo-finish status.
    Statement largest = db.Prepare(
        "SELECT r.[種目ID], r.[ラウンド], COUNT(*) AS n FROM [マスタ_トラック記録] AS r"
        "  JOIN [マスタ_実施競技] AS e ON e.[ID] = r.[種目ID] WHERE e.[種目種類] = 0"
        " GROUP BY r.[種目ID], r.[ラウンド] ORDER BY n DESC, r.[種目ID], r.[ラウンド] LIMIT 1");
    largest.Step();
    event_id = static_cast<int32_t>(largest.Int64(0));
    round = largest.Int(1);
    rows = largest.Int64(2);
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) SELECT [ID] FROM [マスタ_実施競技]");
    db.Execute("UPDATE [マスタ_実施競技] SET [風計測] = 1 WHERE [ID] = ?", event_id);
    const int heats = static_cast<int>(
        db.QueryInt(
              "SELECT MAX([組]) FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?",
              event_id, round)
            .value_or(0));
    std::string flags;
    for (int h = 1; h <= heats; ++h) {
      db.Execute(
          "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, ?, ?, ?)",
          event_id, round, h, h * 3 - 7);
      flags += h % 2 ? '2' : '1';
    }
    db.Execute(
        "INSERT INTO [マスタ_写真判定状況] ([種目ID], [ラウンド], [順序], [状況]) VALUES (?, ?, 0, "
        "?)",
        event_id, round, flags);
    editor = std::make_unique<ryvale::editing::GridEditor>(db, lock, host);
    views = std::make_unique<ryvale::views::MainViews>(db, *editor, lock, window);
    char key[16];
    std::snprintf(key, sizeof key, "C4%06d", event_id);
    views->track().Redraw_TrackRec(key, false);
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

// The rows the heats tab shows, read once with one statement prepared for the round.
void BM_ReadRoundRows(benchmark::State& state) {
  Meet& m = TheMeet();
  const std::string sql =
      "SELECT [ID], [集計部門], [組], [着順], [ナンバー], [レーン], [記録], [失格棄権], [備考],"
      " [記録詳細], [競技者名], [学年], [所属], [都道府県] FROM (" +
      Mod0200::QuerySql("トラック記録抽出個人") +
      ") WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [組], [画面表示順]";
  for (auto _ : state) {
    Statement st = m.db.Prepare(sql);
    st.BindAll(m.event_id, m.round);
    benchmark::DoNotOptimize(ryvale::bench::ReadTexts(st));
  }
  state.counters["rows"] = static_cast<double>(m.rows);
}

void Draw(benchmark::State& state, char tab) {
  Meet& m = TheMeet();
  m.window.tab = std::string(1, tab) + std::to_string(m.round);
  for (auto _ : state) m.views->track().DrawGrid(0, false);
  state.counters["rows"] = static_cast<double>(m.editor->vsgGrid(0).Rows() - 5);
}

void BM_DrawHeatsTab(benchmark::State& state) { Draw(state, 'K'); }
void BM_DrawOverallTab(benchmark::State& state) { Draw(state, 'S'); }

BENCHMARK(BM_ReadRoundRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawHeatsTab)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawOverallTab)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv);
  if (!medians) return 1;

  auto median = [&](const char* name) { return ryvale::bench::Median(*medians, name); };
  const double read = median("BM_ReadRoundRows");
  if (read <= 0) return 0;
  const struct {
    const char* what;
    const char* name;
  } lines[] = {
      {"heats tab (grid, wind, checker, status)", "BM_DrawHeatsTab"},
      {"overall tab (ranked afresh, banded)", "BM_DrawOverallTab"},
  };
  std::printf("\nTrack result view: draw time / time to read the round's rows once (%.1f us)\n",
              read);
  ryvale::bench::RatioTarget target;
  for (const auto& line : lines) {
    const double t = median(line.name);
    if (t <= 0) continue;
    const double ratio = t / read;
    std::printf("  %-42s %9.1f us %6.2fx  target <= 3x: %s\n", line.what, t, ratio,
                target.Judge(ratio));
  }
  std::printf("Target (drawing a round costs at most 3x reading it): %s\n", target.Verdict());
  return 0;
}
