// Writing the start lists of every event of a large meet as one .docx, against zipping the same
// XML parts with libzip in the same run. The writer's own work (reading entries, building runs
// and tables, writing the parts) must stay within 2x of packing what it produced.

#include <benchmark/benchmark.h>

#include <optional>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "office/docx_package.h"
#include "output/programme_docx.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;

struct Meet {
  ryvale::test::TempDir dir;
  Database db;
  std::vector<Mod6001::ZipEntry> parts;  // the parts of one written package

  Meet() {
    db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    ryvale::test::BuildLargeMeet(db);
    // One run first: the entries' copies are brought up to date once, as at any second print.
    Write();
    Frm9460::Params p = StartLists();
    p.pmstrFileName.clear();
    Frm9460::Writer w(db, p);
    std::string body;
    w.MakeXML_document(body);
    parts = {{"word/document.xml", body},
             {"word/fontTable.xml", Mod6001::FontTableXml()},
             {"word/styles.xml", Mod6001::StylesXml()},
             {"word/_rels/document.xml.rels", Mod6001::DocumentRelsXml(false)},
             {"_rels/.rels", Mod6001::RelsXml()},
             {"[Content_Types].xml", Mod6001::ContentTypesXml(false)}};
  }

  Frm9460::Params StartLists() {
    Frm9460::Params p;
    p.pmintKbn = Frm9460::kStartList;
    p.pmlngEventID = 0;
    p.pmlngRound = 0;
    p.pmstrTitle = "スタートリスト";
    p.pmstrFileName = (dir.path() / "start_lists.docx").string();
    return p;
  }

  void Write() {
    ryvale::SelectedEvents = {0};
    Frm9460::Writer w(db, StartLists());
    if (!w.Timer1_Timer().written) std::fprintf(stderr, "the writer wrote nothing\n");
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

void BM_WriteStartListsDocx(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) m.Write();
  state.counters["body_bytes"] = static_cast<double>(m.parts[0].second.size());
}

// The body alone (reading, building runs and tables), without packing.
void BM_BodyOnly(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    ryvale::SelectedEvents = {0};
    Frm9460::Writer w(m.db, m.StartLists());
    std::string body;
    w.MakeXML_document(body);
    benchmark::DoNotOptimize(body.data());
  }
}

void BM_ZipSameParts(benchmark::State& state) {
  Meet& m = TheMeet();
  const fs::path zip = m.dir.path() / "parts.zip";
  for (auto _ : state) Mod6001::ZipEntries(zip, m.parts);
}

BENCHMARK(BM_WriteStartListsDocx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipSameParts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 5);
  if (!medians) return 1;
  const double write = ryvale::bench::Median(*medians, "BM_WriteStartListsDocx");
  const double zip = ryvale::bench::Median(*medians, "BM_ZipSameParts");
  if (write > 0 && zip > 0) {
    std::printf("start lists of the large meet as .docx: %.2fx zipping the same parts (target: at most 2x)\n",
                write / zip);
  }
  return 0;
}
