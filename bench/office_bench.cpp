// What an official waits for when a document goes through LibreOffice, with the LibreOffice the
// program keeps running against a one-shot LibreOffice started for the one conversion (as every
// conversion did before), on the large meet: the programme .docx of its largest event to PDF
// (target: at most 0.2x; the programme of all 150 events is some 440 pages, which LibreOffice
// lays out for minutes whichever way it is started),
// the results of two of its 200 affiliations as .doc from the query to the file (at most 0.3x;
// all 200 take LibreOffice minutes again), and for the
// record the print preview of one heat's results (the viewer a stand-in that ends at once).
// Each kept run comes after one untimed conversion, as every print after the program's first.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <tuple>

#include "bench_support.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/selection_helpers.h"
#include "office/office_service.h"
#include "office/word_html.h"
#include "output/programme_docx.h"
#include "output/word_affiliation.h"
#include "ranking/ranking_wiring.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;

struct Meet {
  ryvale::test::TempDir dir;
  Database db;
  fs::path programme;
  int32_t event = 0, round = 0;

  Meet() {
    db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    ryvale::test::BuildLargeMeet(db);
    ryvale::InstallRankingHooks();
    Mod0190::ReNewEntryRank(db);
    // The track round with the most results: its event's programme is converted and its first
    // heat previewed.
    std::tie(event, round) = ryvale::bench::FullestTrackRound(db);
    ryvale::SelectedEvents = {0};
    programme = dir.path() / "programme.docx";
    Frm9460::Params p;
    p.pmintKbn = Frm9460::kProgram;
    p.pmlngEventID = event;
    p.pmlngRound = -1;
    p.pmstrTitle = "プログラム";
    p.pmstrFileName = programme.string();
    if (!Frm9460::Writer(db, p).Timer1_Timer().written) {
      std::fprintf(stderr, "the programme was not written\n");
    }
    // The viewer of the previews: nothing to look at here.
    ryvale::office::SetProgramsForTesting("", "", "/bin/true");
  }

  bool ProgrammePdf() {
    fs::path pdf;
    return ryvale::office::ConvertToPdf(programme, dir.path(), &pdf).ok;
  }

  bool AffiliationDoc() {
    Frm6110::Params p;
    p.pmintKbn = Frm6110::kResults;
    p.pmstrFileName = (dir.path() / "affiliation.doc").string();
    p.selectedTeams = {"第1高校", "第2高校"};
    return Frm6110::Writer(db, p).Timer1_Timer().converted;
  }

  bool HeatPreview() {
    ryvale::SelectedEvents = {0};
    Frm9460::Params p;
    p.pmintKbn = Frm9460::kResult;
    p.pmlngEventID = event;
    p.pmlngRound = round;
    p.pmstrFilter = "1";
    p.pmintAfterAction = 3;
    p.pmstrTitle = "結果";
    const Frm9460::RunOutcome r = Frm9460::Writer(db, p).Timer1_Timer();
    return r.written && r.after_action_ok;
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

using Job = bool (Meet::*)();

void Run(benchmark::State& state, Job job, bool kept) {
  Meet& m = TheMeet();
  ryvale::office::SetKeptOfficeForTesting(kept);
  if (kept && !(m.*job)()) state.SkipWithError("the conversion failed");
  for (auto _ : state) {
    if (!(m.*job)()) state.SkipWithError("the conversion failed");
  }
}

void BM_ProgrammePdfKept(benchmark::State& s) { Run(s, &Meet::ProgrammePdf, true); }
void BM_ProgrammePdfOneShot(benchmark::State& s) { Run(s, &Meet::ProgrammePdf, false); }
void BM_AffiliationDocKept(benchmark::State& s) { Run(s, &Meet::AffiliationDoc, true); }
void BM_AffiliationDocOneShot(benchmark::State& s) { Run(s, &Meet::AffiliationDoc, false); }
void BM_HeatPreviewKept(benchmark::State& s) { Run(s, &Meet::HeatPreview, true); }
void BM_HeatPreviewOneShot(benchmark::State& s) { Run(s, &Meet::HeatPreview, false); }

// One iteration each: a one-shot conversion takes seconds.
BENCHMARK(BM_ProgrammePdfKept)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ProgrammePdfOneShot)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_AffiliationDocKept)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_AffiliationDocOneShot)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HeatPreviewKept)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HeatPreviewOneShot)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!ryvale::bench::InputThere("office_bench", Mod6000::HeadTemplatePath())) return 0;
  std::vector<char*> args(argv, argv + argc);
  // Every kept run after the kept office's start, not between one-shot runs that end it.
  std::string sequential = "--benchmark_enable_random_interleaving=false";
  args.push_back(sequential.data());
  const std::optional<ryvale::bench::Medians> medians =
      ryvale::bench::RunForMedians(static_cast<int>(args.size()), args.data(), 3);
  ryvale::office::EndOffice();
  if (!medians) return 1;
  struct Pair {
    const char* kept;
    const char* one_shot;
    const char* what;
    double most;  // 0: no target
  } pairs[] = {
      {"BM_ProgrammePdfKept", "BM_ProgrammePdfOneShot",
       "programme .docx of the large meet's largest event to PDF", 0.2},
      {"BM_AffiliationDocKept", "BM_AffiliationDocOneShot",
       "results by affiliation (two of the large meet's) as .doc, end to end", 0.3},
      {"BM_HeatPreviewKept", "BM_HeatPreviewOneShot", "print preview of one heat's results", 0},
  };
  for (const Pair& p : pairs) {
    const double kept = ryvale::bench::Median(*medians, p.kept);
    const double one_shot = ryvale::bench::Median(*medians, p.one_shot);
    if (kept <= 0 || one_shot <= 0) continue;
    if (p.most > 0) {
      ryvale::bench::RatioTarget target;
      target.most = p.most;
      std::printf(
          "%s: kept LibreOffice %.2f s, one-shot %.2f s: %.2fx (target: at most %.1fx, %s)\n",
          p.what, kept / 1000, one_shot / 1000, kept / one_shot, p.most,
          target.Judge(kept / one_shot));
    } else {
      std::printf("%s: kept LibreOffice %.2f s, one-shot %.2f s: %.2fx\n", p.what, kept / 1000,
                  one_shot / 1000, kept / one_shot);
    }
  }
  return 0;
}
