// Drawing the competitor-master view with the 4,000 competitors of the generated large meet, and
// the grid of its largest entry round, against merely reading the same rows with one prepared
// statement. A view reads its rows with one query and fills the grid in one pass, so drawing it
// must stay within a small multiple (3x) of that read.

#include <benchmark/benchmark.h>

#include <optional>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "app/startup.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/update_counters.h"
#include "editing/grid_editor.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"
#include "views/main_views.h"

namespace {

using ryvale::Database;
using ryvale::Statement;

using ryvale::bench::QuietHost;
using ryvale::bench::QuietWindow;

std::string Key(const char* view, int64_t id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "C%s%06lld", view, static_cast<long long>(id));
  return buf;
}

struct Meet {
  ryvale::test::TempDir dir;
  Database db;
  int32_t master = 0;
  int64_t event = 0;
  int round = 0;
  int64_t competitors = 0, slots = 0;
  Mod0130::Lock lock;
  QuietHost host;
  QuietWindow window;
  std::unique_ptr<ryvale::editing::GridEditor> editor;
  std::unique_ptr<ryvale::views::MainViews> views;

  Meet() {
    db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    ryvale::GridFontSize = 9;
    ryvale::test::BuildLargeMeet(db);
    master = ryvale::test::BuildLargeCompetitorMaster(db);
    competitors = db.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細]").value_or(0);
    Statement largest = db.Prepare(
        "SELECT [種目ID], [ラウンド], COUNT(*) FROM [マスタ_エントリー] WHERE [ラウンド] < 9"
        " GROUP BY [種目ID], [ラウンド] ORDER BY COUNT(*) DESC, [種目ID], [ラウンド] LIMIT 1");
    if (largest.Step()) {
      event = largest.Int64(0);
      round = largest.Int(1);
      slots = largest.Int64(2);
    }
    editor = std::make_unique<ryvale::editing::GridEditor>(db, lock, host);
    views = std::make_unique<ryvale::views::MainViews>(db, *editor, lock, window);
    views->Register(dispatch, editor->savers());
    // The entry view once, for the event's properties; then the round's tab is selected.
    views->entries().Redraw_Entry(Key("2", event), false);
    window.tab = "K" + std::to_string(round);
    editor->view.RoundTabKey = window.tab;
  }
  ryvale::explorer::ViewDispatch dispatch;
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

void BM_ReadCompetitorRows(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    Statement st = m.db.Prepare(
        "SELECT [ID], [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [所属カナ],"
        " [都道府県], [無効] FROM [マスタ_競技者詳細] WHERE [マスタID] = ?"
        " ORDER BY [ナンバー], [ID]");
    st.BindAll(m.master);
    benchmark::DoNotOptimize(ryvale::bench::ReadTexts(st));
  }
  state.counters["rows"] = static_cast<double>(m.competitors);
}

void BM_DrawCompetitorMaster(benchmark::State& state) {
  Meet& m = TheMeet();
  const std::string key = Key("1", m.master);
  for (auto _ : state) m.views->competitors().Redraw_Competitor(key, false);
  state.counters["rows"] = static_cast<double>(m.editor->vsgGrid(0).Rows() - 6);
}

void BM_ReadEntryRows(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    Statement st = m.db.Prepare(
        "SELECT [ID], [マスタ外], [組], [レーン], [ナンバー], [競技者名], [競技者名カナ], [学年],"
        " [所属], [所属カナ], [都道府県], [参考記録], [集計部門]"
        "  FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
        " ORDER BY [組], [レーン]");
    st.BindAll(m.event, m.round);
    benchmark::DoNotOptimize(ryvale::bench::ReadTexts(st));
  }
  state.counters["rows"] = static_cast<double>(m.slots);
}

void BM_DrawEntryRound(benchmark::State& state) {
  Meet& m = TheMeet();
  m.editor->view.CurrentNodeKey = Key("2", m.event);
  for (auto _ : state) m.views->individual().Redraw_EntryGrid0(false);
  state.counters["rows"] = static_cast<double>(m.editor->vsgGrid(0).Rows() - 5);
}

BENCHMARK(BM_ReadCompetitorRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawCompetitorMaster)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntryRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawEntryRound)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv);
  if (!medians) return 1;

  auto median = [&](const char* name) { return ryvale::bench::Median(*medians, name); };
  struct Line {
    const char* what;
    const char* draw;
    const char* read;
  };
  const Line lines[] = {
      {"competitor master (4,000 competitors)", "BM_DrawCompetitorMaster", "BM_ReadCompetitorRows"},
      {"largest entry round", "BM_DrawEntryRound", "BM_ReadEntryRows"},
  };
  std::printf("\nDrawing a view / reading its rows with one prepared statement\n");
  ryvale::bench::RatioTarget target;
  for (const Line& line : lines) {
    const double draw = median(line.draw);
    const double read = median(line.read);
    if (draw <= 0 || read <= 0) continue;
    const double ratio = draw / read;
    std::printf("  %-40s %8.3f ms / %8.3f ms = %6.2fx  target <= 3x: %s\n", line.what, draw, read,
                ratio, target.Judge(ratio));
  }
  if (target.judged)
    std::printf("Target (a view draws in at most 3x its read): %s\n", target.Verdict());
  return 0;
}
