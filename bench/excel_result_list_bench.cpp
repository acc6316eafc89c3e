// The result list "全記録表8列" (every round, 8 results side by side) of a large meet: the four
// work files and the workbook made from them, against reading the same result rows with one
// prepared query per round. The output (ranking each round, laying out the lines, filling and
// formatting the sheets, packing the workbook) must stay within 3x of the reading.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "bench_support.h"
#include "core/named_queries.h"
#include "core/progress.h"
#include "core/selection_helpers.h"
#include "output/excel/result_list.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;

struct Meet {
  ryvale::test::TempDir dir;
  Database db;
  std::vector<ryvale::test::MeetRound> rounds;
  Meet() {
    db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    rounds = ryvale::test::BuildLargeMeet(db);
    Write();  // the ranks and the entries' copies are current from here on, as at a second output
  }
  bool Write() {
    ryvale::SelectedEvents = {0};
    ryvale::ProgressPanel panel;
    Frm3030::ResultList list(db, panel);
    list.options.kind = "3";
    const bool saved = list.Run(dir.path() / "list.xlsx");
    if (!saved) std::fprintf(stderr, "the result list wrote nothing\n");
    return saved;
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

void BM_ResultListAllRounds8(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) benchmark::DoNotOptimize(m.Write());
  std::error_code ec;
  state.counters["xlsx_bytes"] = static_cast<double>(fs::file_size(m.dir.path() / "list.xlsx", ec));
}

// The same rows read: one prepared query per round, every column of every row as text.
void BM_ReadSameRows(benchmark::State& state) {
  Meet& m = TheMeet();
  const std::string individual =
      "SELECT * FROM (" + Mod0200::QuerySql("トラック記録レーン順個人") +
      ") WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [組], [着順補正]";
  const std::string relay = "SELECT * FROM (" + Mod0200::QuerySql("トラック記録レーン順リレー") +
                            ") WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [組], [着順補正]";
  for (auto _ : state) {
    int64_t bytes = 0;
    ryvale::Statement ind = m.db.Prepare(individual);
    ryvale::Statement rel = m.db.Prepare(relay);
    for (const ryvale::test::MeetRound& r : m.rounds) {
      const int kind = static_cast<int>(
          m.db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", r.event_id)
              .value_or(0));
      ryvale::Statement& st = kind == 1 ? rel : ind;
      st.Reset();
      st.BindAll(r.event_id, r.round);
      bytes += ryvale::bench::ReadTexts(st);
    }
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(BM_ResultListAllRounds8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSameRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 5);
  if (!medians) return 1;
  const double write = ryvale::bench::Median(*medians, "BM_ResultListAllRounds8");
  const double read = ryvale::bench::Median(*medians, "BM_ReadSameRows");
  ryvale::bench::RatioTarget target;
  if (write > 0 && read > 0) {
    const double ratio = write / read;
    std::printf(
        "result list 全記録表8列 of the large meet (work files + workbook): %.2fx reading the same "
        "rows "
        "with one prepared query per round (target: at most 3x) %s\n",
        ratio, target.Judge(ratio));
  }
  return 0;
}
