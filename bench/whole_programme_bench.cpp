// The programme printed before every meet day: プログラム原稿出力 of all 150 events of the large
// meet (some 435 pages) to PDF, in sections by offices side by side (one per core, four at
// most) and joined, against the one kept LibreOffice converting the same document whole, both in
// the same run (target on a machine of four or more cores: at most 0.4x). Every run after one
// untimed conversion of its kind, as every print after the program's first; the pages of both
// are counted (pdfinfo) and must agree.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "bench_support.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/office_probes.h"
#include "core/selection_helpers.h"
#include "office/office_service.h"
#include "office/word_html.h"
#include "output/output_options.h"
#include "output/programme_dialog_model.h"
#include "output/programme_docx.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;

struct Meet {
  ryvale::test::TempDir dir;
  fs::path programme;
  int pages_whole = 0, pages_sides = 0;

  Meet() {
    Database db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    ryvale::test::BuildLargeMeet(db);
    // The programme of every event as the dialog asks the writer for it.
    ryvale::SelectedEvents = {0};
    Frm3010::Choice c;
    c.ticks = ryvale::output::DefaultTicks(db, ryvale::output::ProgrammeDialogOptions());
    c.file = (dir.path() / "programme.docx").string();
    Frm3010::Route route = Frm3010::RouteFor(c, true);
    if (Frm9460::Writer(db, route.params).Timer1_Timer().written) programme = c.file;
  }

  static int Pages(const fs::path& pdf) {
    const ryvale::ProgramRun run =
        ryvale::RunProgram({"pdfinfo", pdf.string()}, std::chrono::seconds(60));
    const size_t at = run.output.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(run.output.c_str() + at + 6);
  }

  // The programme to PDF, whole by one office or in sections side by side.
  bool Convert(bool sides) {
    ryvale::office::SetSideBySideForTesting(sides ? 0 : 1, sides ? 0 : static_cast<size_t>(-1));
    const fs::path out = dir.path() / (sides ? "sides" : "whole");
    fs::create_directories(out);
    fs::path pdf;
    if (programme.empty() || !ryvale::office::ConvertToPdf(programme, out, &pdf).ok) return false;
    (sides ? pages_sides : pages_whole) = Pages(pdf);
    return true;
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

void Run(benchmark::State& state, bool sides) {
  Meet& m = TheMeet();
  if (!m.Convert(sides)) state.SkipWithError("the conversion failed");
  for (auto _ : state) {
    if (!m.Convert(sides)) state.SkipWithError("the conversion failed");
  }
}

void BM_ProgrammeOneOffice(benchmark::State& s) { Run(s, false); }
void BM_ProgrammeSideBySide(benchmark::State& s) { Run(s, true); }

// One iteration each: the whole programme takes a kept office a minute or so.
BENCHMARK(BM_ProgrammeOneOffice)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ProgrammeSideBySide)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!ryvale::bench::InputThere("whole_programme_bench", Mod6000::HeadTemplatePath())) return 0;
  ryvale::WorkFolder = TheMeet().dir.path();
  ryvale::office::SetProgramsForTesting("", "", "/bin/true");
  const std::optional<ryvale::bench::Medians> medians =
      ryvale::bench::RunForMedians(argc, argv, 3);
  ryvale::office::EndOffice();
  ryvale::office::SetSideBySideForTesting(0, 0);
  if (!medians) return 1;
  const double whole = ryvale::bench::Median(*medians, "BM_ProgrammeOneOffice");
  const double sides = ryvale::bench::Median(*medians, "BM_ProgrammeSideBySide");
  if (whole <= 0 || sides <= 0) return 0;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const int offices = std::clamp(cores, 1, 4);
  ryvale::bench::RatioTarget target;
  target.most = 0.4;
  const std::string judged = cores >= 4 ? target.Judge(sides / whole)
                                        : std::string("not judged on fewer than 4 cores");
  const Meet& m = TheMeet();
  std::printf(
      "whole programme: the large meet's 150 events (%d pages; %d side by side%s) to PDF, %d "
      "offices side by side %.1f s, one kept LibreOffice %.1f s: %.2fx (target: at most 0.4x "
      "on 4 or more cores, %s)\n",
      m.pages_whole, m.pages_sides, m.pages_sides == m.pages_whole ? "" : ", NOT the same",
      offices, sides / 1000, whole / 1000, sides / whole, judged.c_str());
  return 0;
}
