// The programme manuscript (kind 0, every round) of every event of a large meet as a Word-HTML
// work file, against reading the slots of the same rounds with one prepared query per round in
// the same run. The writer's own work (the entry refresh check, the page model, fitting and
// escaping every cell, the blank tables of the later rounds, the Shift-JIS file) must stay
// within 3x of the read.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "bench_support.h"
#include "core/cp932.h"
#include "core/database.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/selection_helpers.h"
#include "office/docx_package.h"
#include "office/word_html.h"
#include "output/word_programme.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;

struct Meet {
  ryvale::test::TempDir dir;
  Database db;
  std::string head;
  std::vector<ryvale::test::MeetRound> rounds;

  Meet() {
    db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    rounds = ryvale::test::BuildLargeMeet(db);
    head = Mod6001::ReadFileBytes(Mod6000::HeadTemplatePath());
    // One run first: the entries' copies are brought up to date once, as at any second print.
    Write();
  }

  // The work file of the programme of every event, as the job writes it before its conversion.
  size_t Write() {
    ryvale::SelectedEvents = {0};
    Frm6100::Params p;
    p.pmintKbn = Frm6100::kProgram;
    p.pmlngRound = -1;
    p.pmblnBest8 = true;
    p.pmstrTitle = "プログラム";
    Frm6100::Writer w(db, p);
    std::string bytes;
    bytes.reserve(std::size_t{1} << 25);
    if (!w.WriteBodyShiftJis(bytes)) std::fprintf(stderr, "the writer left the body\n");
    std::ofstream out(dir.path() / "TEMP0000.HTM", std::ios::binary | std::ios::trunc);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes.size();
  }

  // The rows of the same rounds, one prepared query per round: every round's slots, which the
  // programme shows as the start list of the first round and the tables of the later ones.
  int64_t Read() {
    ryvale::Statement individual = db.Prepare(
        "SELECT * FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
        " ORDER BY [組], [レーン]");
    ryvale::Statement relay = db.Prepare(
        "SELECT * FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
        " ORDER BY [組], [レーン]");
    ryvale::Statement kinds = db.Prepare("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?");
    int64_t sum = 0;
    for (const ryvale::test::MeetRound& r : rounds) {
      kinds.Reset();
      kinds.BindAll(r.event_id);
      const bool isRelay = kinds.Step() && kinds.Int64(0) == 1;
      ryvale::Statement& rows = isRelay ? relay : individual;
      rows.Reset();
      rows.BindAll(r.event_id, r.round);
      sum += ryvale::bench::ReadTexts(rows);
    }
    return sum;
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

void BM_ProgrammeWorkFile(benchmark::State& state) {
  Meet& m = TheMeet();
  size_t bytes = 0;
  for (auto _ : state) bytes = m.Write();
  state.counters["work_file_bytes"] = static_cast<double>(bytes);
}

void BM_ReadSameRows(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) benchmark::DoNotOptimize(m.Read());
}

BENCHMARK(BM_ProgrammeWorkFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSameRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!ryvale::bench::InputThere("word_programme_bench", Mod6000::HeadTemplatePath())) return 0;
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 5);
  if (!medians) return 1;
  const double write = ryvale::bench::Median(*medians, "BM_ProgrammeWorkFile");
  const double read = ryvale::bench::Median(*medians, "BM_ReadSameRows");
  if (write > 0 && read > 0) {
    ryvale::bench::RatioTarget target;
    std::printf(
        "programme of the large meet as a .doc work file: %.2fx reading the same rows (target: at "
        "most 3x, %s)\n",
        write / read, target.Judge(write / read));
  }
  return 0;
}
